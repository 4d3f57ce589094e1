// module_menu.h - the entries of the Config and Logs pop-up menus of a row.
//
// MenuEntry: caption, hint (a path relative to the distribution root, as it
// stands), tag (kOpenInEditor 0 = a file for the editor, kOpenFolder 1 = a
// folder for the shell), children (only the "User defined" sub-menu has
// them). A separator has the caption "-".
//   ConfigMenu(id, cfg)   fixed files, the user's config files under the
//                         translated "User defined", a separator, the browse
//                         entries.
//   LogsMenu(id, cfg, filezilla_logs_exist)  the same for log files; the
//                         FileZilla browse entry only when its folder exists
//                         (the caller shows the warning box otherwise).
//   kFileZillaLogFolder   that folder, relative to the root.
// Captions "<浏览>", "<Browse>" and "User defined" are translated; the
// bracketed suffixes are added after translation.
#pragma once

#include <string>
#include <vector>

#include "core/config.h"
#include "panel/modules.h"

namespace control {

inline constexpr int kOpenInEditor = 0;
inline constexpr int kOpenFolder = 1;
inline constexpr char kFileZillaLogFolder[] = "FileZillaFTP\\Logs";

struct MenuEntry {
  std::string caption;
  std::string hint;
  int tag = kOpenInEditor;
  std::vector<MenuEntry> children;
  bool IsSeparator() const { return caption == "-"; }
  bool operator==(const MenuEntry&) const = default;
};

std::vector<MenuEntry> ConfigMenu(ModuleId id, const tConfig& cfg);
std::vector<MenuEntry> LogsMenu(ModuleId id, const tConfig& cfg, bool filezilla_logs_exist);

}  // namespace control

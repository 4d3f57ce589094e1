// modules.h - the five module rows of the main window and which controller
// serves each.
//
//   ModuleId            the rows, top to bottom: Apache, MySQL, FileZilla,
//                       Corvane, Tomcat (also the order of creation, status
//                       updates and destruction).
//   kModuleIds          the five ids in that order.
//   ModuleKey(id)       "Apache", "MySQL", "FileZilla", "Corvane", "Tomcat"
//                       (the name of the row's controls and settings keys).
//   ModuleBinding       how to make the controller of one row and refresh its
//                       service state (the controller's own CheckIsService).
//   FindBinding(id)     the binding of a row, or nullptr when no controller
//                       exists for it yet: such a row stays disabled like the
//                       row of a disabled module.
//   Settings accessors  EnableModules, AutoStart flag, ModuleNames entry,
//                       UserConfig and UserLogs lists of a row.
// Wiring a new controller is one line in the binding table of modules.cpp.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/base_module.h"
#include "core/config.h"

namespace control {

enum class ModuleId { kApache = 0, kMySQL, kFileZilla, kCorvane, kTomcat };
inline constexpr std::array<ModuleId, 5> kModuleIds = {ModuleId::kApache, ModuleId::kMySQL,
                                                       ModuleId::kFileZilla, ModuleId::kCorvane,
                                                       ModuleId::kTomcat};
inline constexpr std::size_t Index(ModuleId id) { return static_cast<std::size_t>(id); }

const char* ModuleKey(ModuleId id);

struct ModuleBinding {
  ModuleId id;
  std::unique_ptr<tBaseModule> (*make)(const ModuleEnv& env);
  void (*check_is_service)(tBaseModule& module);
};

// Makes the binding of controller class T (constructor T(const ModuleEnv&);
// its member void CheckIsService(), when it has one, refreshes the service
// state after the row's service command; a row whose controller has none
// offers no service command).
template <typename T>
constexpr ModuleBinding Bind(ModuleId id) {
  void (*check)(tBaseModule&) = nullptr;
  if constexpr (requires(T & t) { t.CheckIsService(); }) {
    check = [](tBaseModule& m) { static_cast<T&>(m).CheckIsService(); };
  }
  return {
      id,
      [](const ModuleEnv& env) -> std::unique_ptr<tBaseModule> { return std::make_unique<T>(env); },
      check};
}

const ModuleBinding* FindBinding(ModuleId id);

bool ModuleEnabled(const tConfig& cfg, ModuleId id);
bool ModuleAutoStart(const tConfig& cfg, ModuleId id);
const std::string& ModuleDisplayName(const tConfig& cfg, ModuleId id);
const StringList& UserConfigList(const tConfig& cfg, ModuleId id);
const StringList& UserLogsList(const tConfig& cfg, ModuleId id);

}  // namespace control

/*
 * Builds the entries of a row's Config and Logs pop-up menus from a fixed per-module table and the
 * user's own file lists in the settings. ConfigSpec and LogsSpec pick the module's table by its
 * index. Build lays out the fixed files, then the user's files under one translated sub-menu, then
 * an optional separator, then the browse entries. The two public functions supply the user list
 * and decide whether browse entries appear.
 */
#include "panel/module_menu.h"

#include "core/translate.h"
#include "panel/message_ids.h"

namespace control {

namespace {

struct Fixed {
  const char* caption;
  const char* path;
};

struct Browse {
  const char* caption_id;  // translated
  const char* suffix;      // appended after translation
  const char* folder;
};

struct MenuSpec {
  std::vector<Fixed> fixed;
  bool separator_before_browse;
  std::vector<Browse> browse;
};

// The browse captions are kept as untranslated ids and are translated each time Build runs.
constexpr const char* kBrowseCn = N_("<浏览>");
constexpr const char* kBrowseEn = N_("<Browse>");

const MenuSpec& ConfigSpec(ModuleId id) {
  // Rows are in ModuleId order (Apache, MySQL, FileZilla, Corvane, Tomcat) because the array is
  // indexed by Index(id), so a new module needs its row at the matching position.
  static const MenuSpec kSpecs[] = {
      {{{"Apache (httpd.conf)", "apache/conf/httpd.conf"},
        {"Apache (httpd-ssl.conf)", "apache/conf/extra/httpd-ssl.conf"},
        {"Apache (httpd-ostrel.conf)", "apache/conf/extra/httpd-ostrel.conf"},
        {"PHP (php.ini)", "php/php.ini"},
        {"phpMyAdmin (config.inc.php)", "phpMyAdmin/config.inc.php"}},
       true,
       {{kBrowseCn, " [Apache]", "apache"},
        {kBrowseCn, " [PHP]", "php"},
        {kBrowseCn, " [phpMyAdmin]", "phpMyAdmin"}}},
      {{{"my.ini", "mysql\\bin\\my.ini"}}, true, {{kBrowseEn, "", "mysql"}}},
      {{{"FileZilla Server.xml", "FileZillaFTP\\FileZilla Server.xml"}},
       true,
       {{kBrowseEn, "", "FileZillaFTP"}}},
      {{{"corvane.ini", "CorvaneMail\\corvane.ini"}}, true, {{kBrowseCn, "", "CorvaneMail"}}},
      {{{"server.xml", "Tomcat\\conf\\server.xml"},
        {"tomcat-users.xml", "Tomcat\\conf\\tomcat-users.xml"},
        {"web.xml", "Tomcat\\conf\\web.xml"},
        {"context.xml", "Tomcat\\conf\\context.xml"}},
       true,
       {{kBrowseCn, "", "Tomcat\\conf"}}},
  };
  return kSpecs[Index(id)];
}

const MenuSpec& LogsSpec(ModuleId id) {
  // Same order as ConfigSpec. FileZilla and Corvane have no fixed log files and no leading
  // separator, so their menus begin with the user's entries or the browse entry.
  static const MenuSpec kSpecs[] = {
      {{{"Apache (access.log)", "apache\\logs\\access.log"},
        {"Apache (error.log)", "apache\\logs\\error.log"},
        {"PHP (php_error_log)", "php\\logs\\php_error_log"}},
       true,
       {{kBrowseCn, " [Apache]", "apache\\logs"}, {kBrowseCn, " [PHP]", "php\\logs"}}},
      {{{"mysql_error.log", "mysql\\data\\mysql_error.log"}},
       true,
       {{kBrowseEn, "", "mysql\\data"}}},
      {{}, false, {{kBrowseEn, "", kFileZillaLogFolder}}},
      {{}, false, {{kBrowseCn, "", "CorvaneMail\\LOGS"}}},
      {{}, true, {{kBrowseCn, "", "tomcat\\logs"}}},
  };
  return kSpecs[Index(id)];
}

// Steps 2 to 5 of building the menu; `with_browse` false leaves the browse
// entries out.
std::vector<MenuEntry> Build(const MenuSpec& spec, const StringList& user, bool with_browse) {
  std::vector<MenuEntry> menu;
  for (const Fixed& f : spec.fixed) menu.push_back({f.caption, f.path, kOpenInEditor, {}});
  // Translated once per call; the same text is both the sub-menu's caption and the key used to
  // find it again.
  const std::string user_defined = _("User defined");
  for (const std::string& item : user) {
    MenuEntry* sub = nullptr;
    // The sub-menu is looked up by caption for each item rather than kept from the previous pass.
    // The first item creates it, preceded by a separator, so an empty user list adds neither.
    for (MenuEntry& e : menu) {
      if (e.caption == user_defined) sub = &e;
    }
    if (!sub) {
      menu.push_back({"-", "", kOpenInEditor, {}});
      menu.push_back({user_defined, "", kOpenInEditor, {}});
      sub = &menu.back();
    }
    // A user item is both caption and hint, so the path is shown as the user wrote it.
    sub->children.push_back({item, item, kOpenInEditor, {}});
  }
  // Example: Apache config with two user files gives 5 fixed entries, "-", "User defined" with 2
  // children, "-", and 3 browse entries, 11 top-level entries in all.
  if (spec.separator_before_browse) menu.push_back({"-", "", kOpenInEditor, {}});
  if (with_browse) {
    for (const Browse& b : spec.browse)
      menu.push_back({_(b.caption_id) + b.suffix, b.folder, kOpenFolder, {}});
  }
  return menu;
}

}  // namespace

std::vector<MenuEntry> ConfigMenu(ModuleId id, const tConfig& cfg) {
  return Build(ConfigSpec(id), UserConfigList(cfg, id), true);
}

std::vector<MenuEntry> LogsMenu(ModuleId id, const tConfig& cfg, bool filezilla_logs_exist) {
  // Browse entries are left out only for FileZilla when its log folder is missing; with no user
  // logs, that menu is then empty.
  return Build(LogsSpec(id), UserLogsList(cfg, id),
               id != ModuleId::kFileZilla || filezilla_logs_exist);
}

}  // namespace control

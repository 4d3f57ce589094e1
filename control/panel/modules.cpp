/*
 * Maps each module row to its controller factory and to its fields in the settings, so the rest of
 * the panel can handle rows by ModuleId alone. FindBinding searches the binding table, and each
 * settings accessor uses Pick to select, among five per-module fields, the one matching the id.
 */
#include "panel/modules.h"

#include "core/apache.h"
#include "core/corvane.h"
#include "core/filezilla.h"
#include "core/mysql.h"
#include "core/tomcat.h"

namespace control {

namespace {

// The controllers the panel has. A row without an entry here stays disabled.
const ModuleBinding kBindings[] = {
    Bind<tApache>(ModuleId::kApache),       Bind<tMySQL>(ModuleId::kMySQL),
    Bind<tFileZilla>(ModuleId::kFileZilla), Bind<tCorvane>(ModuleId::kCorvane),
    Bind<tTomcat>(ModuleId::kTomcat),
};

// Returns a reference to one of its arguments, so accessors hand back references into the tConfig
// they were given, valid only while it lives. kTomcat and any value outside the named cases reach
// the final return.
template <typename T>
const T& Pick(ModuleId id, const T& apache, const T& mysql, const T& filezilla, const T& corvane,
              const T& tomcat) {
  switch (id) {
    case ModuleId::kApache:
      return apache;
    case ModuleId::kMySQL:
      return mysql;
    case ModuleId::kFileZilla:
      return filezilla;
    case ModuleId::kCorvane:
      return corvane;
    case ModuleId::kTomcat:
      break;
  }
  return tomcat;
}

}  // namespace

const char* ModuleKey(ModuleId id) {
  // Indexed by the enum's value, so the order must match ModuleId.
  static const char* const kKeys[] = {"Apache", "MySQL", "FileZilla", "Corvane", "Tomcat"};
  return kKeys[Index(id)];
}

// Linear search in table order, where the first match wins; the table as shown binds all five ids.
const ModuleBinding* FindBinding(ModuleId id) {
  for (const ModuleBinding& b : kBindings) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

bool ModuleEnabled(const tConfig& c, ModuleId id) {
  const auto& e = c.EnableModules;
  return Pick(id, e.Apache, e.MySQL, e.FileZilla, e.Corvane, e.Tomcat);
}

bool ModuleAutoStart(const tConfig& c, ModuleId id) {
  return Pick(id, c.ASApache, c.ASMySQL, c.ASFileZilla, c.ASCorvane, c.ASTomcat);
}

const std::string& ModuleDisplayName(const tConfig& c, ModuleId id) {
  const auto& n = c.ModuleNames;
  return Pick(id, n.Apache, n.MySQL, n.FileZilla, n.Corvane, n.Tomcat);
}

const StringList& UserConfigList(const tConfig& c, ModuleId id) {
  const auto& l = c.UserConfig;
  return Pick(id, l.Apache, l.MySQL, l.FileZilla, l.Corvane, l.Tomcat);
}

const StringList& UserLogsList(const tConfig& c, ModuleId id) {
  const auto& l = c.UserLogs;
  return Pick(id, l.Apache, l.MySQL, l.FileZilla, l.Corvane, l.Tomcat);
}

}  // namespace control

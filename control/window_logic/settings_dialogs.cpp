/*
 * Moves the control values of three settings dialogs into tConfig and back, and saves through an
 * ISettingsStore. One table of member and field bindings drives the config dialog's check boxes in
 * both directions. The ServiceFields table drives the service dialog's edits, and its order fixes
 * the order of texts, checks and messages. Saving validates first and only then calls the store.
 * SettingsFileStore counts a save as failed exactly when an error box was shown during it.
 */
#include "window_logic/settings_dialogs.h"

#include <charconv>

#include "platform/messagebox.h"

namespace control {

namespace {

// Passes errors on to the real box and notes that one was shown.
class NotingBox : public IMessageBox {
 public:
  explicit NotingBox(IMessageBox& inner) : inner_(inner) {}
  // Records the failure before passing it on, so Save can tell afterwards whether SaveSettings
  // reported anything.
  void ShowError(const std::string& text) override {
    failed = true;
    inner_.ShowError(text);
  }
  bool failed = false;

 private:
  IMessageBox& inner_;
};

// Every byte up to and including space counts as blank, control characters included. The cast
// keeps bytes of 0x80 and above, which are negative as a signed char, from counting as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string TrimBlanks(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  // For example, "\t a b  " gives "a b"; blanks between other characters stay.
  return std::string(s.substr(a, b - a));
}

// Each macro fills the last two ServiceField members: a name accessor with a null port accessor,
// or the other way round.
#define NAME(expr) [](tConfig& c) -> std::string* { return &c.expr; }, nullptr
#define PORT(expr) nullptr, [](tConfig& c) -> int* { return &c.expr; }
constexpr auto kName = ServiceFieldKind::kName;
constexpr auto kPort = ServiceFieldKind::kPort;

}  // namespace

bool SettingsFileStore::Save(const tConfig& cfg) {
  NotingBox box(box_);
  SaveSettings(cfg, path_, box);
  return !box.failed;
}

// --- TfConfig ---------------------------------------------------------------

namespace {

// The check boxes of the dialog and the fields they edit.
struct BoxBinding {
  bool ConfigDialogFields::*box;
  // Returns the address of the matching tConfig field, so one table serves both filling and
  // applying.
  bool* (*field)(tConfig&);
};
#define BOX(control, expr)                                                    \
  {                                                                           \
    &ConfigDialogFields::control, [](tConfig& c) -> bool* { return &c.expr; } \
  }
const BoxBinding kBoxes[] = {
    BOX(ASApache, ASApache),
    BOX(ASMySQL, ASMySQL),
    BOX(ASFileZilla, ASFileZilla),
    BOX(ASCorvane, ASCorvane),
    BOX(ASTomcat, ASTomcat),
    BOX(Minimized, Minimized),
    BOX(TomcatVisible, TomcatVisible),
    BOX(CheckDefaultPorts, EnableChecks.CheckDefaultPorts),
    BOX(Debug, ShowDebug),
};
#undef BOX

}  // namespace

ConfigDialogFields FillConfigDialog(const tConfig& cfg) {
  tConfig& c = const_cast<tConfig&>(cfg);  // the accessors only read here
  ConfigDialogFields f;
  f.Editor = cfg.EditorApp;
  f.Browser = cfg.BrowserApp;
  for (const BoxBinding& b : kBoxes) f.*b.box = *b.field(c);
  const int items = static_cast<int>(std::size(kDebugDetailsItems));
  // A level outside the items' indices shows no chosen item. With two items, DebugLevel 2 or -3
  // gives -1.
  f.debug_details = (cfg.DebugLevel >= 0 && cfg.DebugLevel < items) ? cfg.DebugLevel : -1;
  return f;
}

void ApplyConfigDialog(const ConfigDialogFields& f, tConfig& cfg) {
  cfg.EditorApp = TrimBlanks(f.Editor);
  cfg.BrowserApp = TrimBlanks(f.Browser);
  // The check boxes are copied back through the same bindings. A debug_details of -1 sets
  // DebugLevel to -1 even while the list is hidden.
  for (const BoxBinding& b : kBoxes) *b.field(cfg) = f.*b.box;
  cfg.DebugLevel = f.debug_details;
}

bool SaveConfigDialog(const ConfigDialogFields& f, tConfig& cfg, ISettingsStore& store) {
  ApplyConfigDialog(f, cfg);
  return store.Save(cfg);
}

PickerStart PickerStartFor(std::string_view edit_text) {
  const std::size_t slash = edit_text.find_last_of("\\/:");
  if (slash == std::string_view::npos) return {"", std::string(edit_text)};
  // A drive root ("c:\") keeps its backslash; other folders lose the separator.
  std::size_t folder_end = slash;
  // For example, "c:\app.exe" gives folder "c:\" and file "app.exe", "c:app.exe" gives folder
  // "c:", and "d:\x\y.exe" gives folder "d:\x".
  if (edit_text[slash] == ':' || (slash > 0 && edit_text[slash - 1] == ':')) folder_end = slash + 1;
  return {std::string(edit_text.substr(0, folder_end)), std::string(edit_text.substr(slash + 1))};
}

// --- TfServiceSettings ------------------------------------------------------

const std::vector<ServiceField>& ServiceFields() {
  // Built once on the first call. Its order is the order of FillServiceSettings' texts and of
  // SaveServiceSettings' checks and messages.
  static const std::vector<ServiceField> kFields = {
      {"tApacheName", "Apache", "Service Name", kName, "Apache Name: \"",
       NAME(ServiceNames.Apache)},
      {"tApacheMain", "Apache", "Main Port", kPort, "Apache Main: \"", PORT(ServicePorts.Apache)},
      {"tApacheSSL", "Apache", "SSL Port", kPort, "Apache SSL: \"", PORT(ServicePorts.ApacheSSL)},
      {"tMySQLName", "MySQL", "Service Name", kName, "MySQL Name: \"", NAME(ServiceNames.MySQL)},
      {"tMySQLMain", "MySQL", "Main Port", kPort, "MySQL: \"", PORT(ServicePorts.MySQL)},
      {"tFileZillaName", "FileZilla", "Service Name", kName, "FileZilla Name: \"",
       NAME(ServiceNames.FileZilla)},
      {"tFileZillaMain", "FileZilla", "Main Port", kPort, "FileZilla Main: \"",
       PORT(ServicePorts.FileZilla)},
      {"tFileZillaAdmin", "FileZilla", "Admin Port", kPort, "FileZilla Admin: \"",
       PORT(ServicePorts.FileZillaAdmin)},
      {"tCorvaneP1", "Corvane", "Port 1", kPort, "Corvane1: \"", PORT(ServicePorts.Corvane1)},
      {"tCorvaneP2", "Corvane", "Port 2", kPort, "Corvane2: \"", PORT(ServicePorts.Corvane2)},
      {"tCorvaneP3", "Corvane", "Port 3", kPort, "Corvane3: \"", PORT(ServicePorts.Corvane3)},
      {"tCorvaneP4", "Corvane", "Port 4", kPort, "Corvane4: \"", PORT(ServicePorts.Corvane4)},
      {"tCorvaneP5", "Corvane", "Port 5", kPort, "Corvane5: \"", PORT(ServicePorts.Corvane5)},
      {"tCorvaneP6", "Corvane", "Port 6", kPort, "Corvane6: \"", PORT(ServicePorts.Corvane6)},
      {"tCorvaneP7", "Corvane", "Port 7", kPort, "Corvane7: \"", PORT(ServicePorts.Corvane7)},
      {"tTomcatName", "Tomcat", "Service Name", kName, "Tomcat Name: \"",
       NAME(ServiceNames.Tomcat)},
      {"tTomcatMain", "Tomcat", "Main Port", kPort, "Tomcat: \"", PORT(ServicePorts.Tomcat)},
      {"tTomcatHTTP", "Tomcat", "HTTP Port", kPort, "Tomcat: \"", PORT(ServicePorts.TomcatHTTP)},
      {"tTomcatAJP", "Tomcat", "AJP Port", kPort, "Tomcat: \"", PORT(ServicePorts.TomcatAJP)},
  };
  return kFields;
}

std::vector<std::string> FillServiceSettings(const tConfig& cfg) {
  tConfig& c = const_cast<tConfig&>(cfg);  // the accessors only read here
  std::vector<std::string> texts;
  for (const ServiceField& f : ServiceFields()) {
    // Each entry has only the accessor that its kind names, so the kind picks which pointer is
    // called.
    texts.push_back(f.kind == ServiceFieldKind::kName ? *f.name(c) : std::to_string(*f.port(c)));
  }
  return texts;
}

ServiceCheck CheckServiceName(std::string_view text) {
  // The checks run in this order, so an empty name reports kNameBlanksOnly rather than kNameBlank,
  // and "a b\"" reports the blank before the quote.
  if (TrimBlanks(text).empty()) return ServiceCheck::kNameBlanksOnly;
  for (char c : text) {
    if (IsBlank(c)) return ServiceCheck::kNameBlank;
    if (c == '"') return ServiceCheck::kNameQuote;
  }
  return ServiceCheck::kValid;
}

ServiceCheck CheckServicePort(std::string_view text, int* value) {
  // Only the emptiness test uses trimmed text. " 80" fails later as not a number, because
  // from_chars stops at the blank.
  if (TrimBlanks(text).empty()) return ServiceCheck::kPortEmpty;
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);  // from_chars takes "-" but not "+"
  // One leading plus is dropped, so "+80" gives 80, while "+" and "++80" are refused. A minus
  // stays, so "-5" is accepted as -5.
  if (digits.empty() || digits.front() == '+') return ServiceCheck::kPortNotNumber;
  int v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // A value beyond int sets an error code, and trailing characters leave end short of the text's
  // end. In both cases *value is left untouched.
  if (ec != std::errc() || end != digits.data() + digits.size())
    return ServiceCheck::kPortNotNumber;
  *value = v;
  return ServiceCheck::kValid;
}

ServiceSaveResult SaveServiceSettings(const std::vector<std::string>& texts, tConfig& cfg,
                                      ISettingsStore& store) {
  ServiceSaveResult result;
  const std::vector<ServiceField>& fields = ServiceFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const ServiceField& f = fields[i];
    // Texts missing at the end count as empty and so fail their check.
    const std::string& text = i < texts.size() ? texts[i] : std::string();
    if (f.kind == ServiceFieldKind::kName) {
      // A valid field is written to cfg at once, so cfg can hold new values even when the save is
      // refused.
      if (CheckServiceName(text) == ServiceCheck::kValid)
        *f.name(cfg) = text;
      else
        result.messages.push_back(f.error_label + text + kInvalidName);
    } else {
      int port = 0;
      if (CheckServicePort(text, &port) == ServiceCheck::kValid)
        *f.port(cfg) = port;
      else
        result.messages.push_back(f.error_label + text + kInvalidNumber);
    }
  }
  // Short-circuits, so the store is not called while any message exists.
  result.saved = result.messages.empty() && store.Save(cfg);
  return result;
}

// --- TfLogOptions -----------------------------------------------------------

LogFont LogFontOf(const tConfig& cfg) { return {cfg.LogSettings.Font, cfg.LogSettings.FontSize}; }

LogFontTextPair LogFontTexts(const LogFont& font) { return {font.name, std::to_string(font.size)}; }

bool SaveLogFont(const LogFont& font, tConfig& cfg, ISettingsStore& store) {
  // Both font members change before the store is called, so a failed save leaves them changed in
  // cfg.
  cfg.LogSettings.Font = font.name;
  cfg.LogSettings.FontSize = font.size;
  return store.Save(cfg);
}

}  // namespace control

// settings_dialogs.h - the fields, checks and saving of the settings dialog
// (TfConfig), the service and port settings dialog (TfServiceSettings) and
// the log font dialog (TfLogOptions), without any window.
//
// Saving goes through an ISettingsStore:
//   ISettingsStore::Save(cfg)    writes cfg; false when it failed (the store
//                                has reported the failure itself).
//   SettingsFileStore(path, box) the settings file (config.h SaveSettings):
//                                keys not changed stay byte for byte; a failure
//                                shows _("Error") + ": " + text through box.
//
// TfConfig:
//   FillConfigDialog(cfg)        the controls' values when the dialog shows;
//                                DebugDetails is DebugLevel when it is 0 or 1,
//                                else -1 (no item chosen).
//   DebugDetailsVisible(f)       the detail list shows exactly while Debug is
//                                ticked.
//   ApplyConfigDialog(f, cfg)    "保存" steps 1-2: editor and browser trimmed of
//                                blanks at both ends, the boxes, DebugLevel :=
//                                DebugDetails (-1 when none is chosen), also
//                                while the list is hidden.
//   SaveConfigDialog(f, cfg, store)  apply, then save. True when saved: the
//                                window then shows kConfigSavedText with the
//                                caption kConfigSavedCaption (not translated).
//                                On false the store has shown its error and
//                                the success box is not shown.
//   PickerStartFor(text)         folder and file part of an edit's text for the
//                                file picker (folder empty: no start folder).
// TfServiceSettings:
//   ServiceFields()              the 18 fields in the order they are checked.
//   FillServiceSettings(cfg)     the edits' texts in that order (ports decimal).
//   CheckServiceName / CheckServicePort  the first check a text fails.
//   SaveServiceSettings(texts, cfg, store)  checks every field in order; a
//                                valid one is stored in cfg at once, an invalid
//                                one keeps its old value and adds its message
//                                (error label + text + "\" is not a valid
//                                name." / "\" is not a valid number.", not
//                                translated). Saves only when all are valid.
// TfLogOptions:
//   LogFontOf(cfg), LogFontTexts(font)  the font and its two edit texts.
//   SaveLogFont(font, cfg, store)  LogSettings.Font/FontSize := font, save.
//   LogFontDialog                the dialog's state: Show(cfg) sets the
//                                chooser's font from the settings; the font
//                                chooser's Apply and its OK set it, its Cancel
//                                keeps it (with what was applied); the two
//                                edits always show it (Texts()). Save() stores
//                                it; the window first hands ChooserFont() to
//                                the main window's AdjustLogFont. "取消" of the
//                                dialog changes nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"

namespace control {

class IMessageBox;

class ISettingsStore {
 public:
  virtual ~ISettingsStore() = default;
  [[nodiscard]] virtual bool Save(const tConfig& cfg) = 0;
};

class SettingsFileStore : public ISettingsStore {
 public:
  SettingsFileStore(std::string path, IMessageBox& box) : path_(std::move(path)), box_(box) {}
  bool Save(const tConfig& cfg) override;

 private:
  std::string path_;
  IMessageBox& box_;
};

// --- TfConfig ---------------------------------------------------------------

inline constexpr char kConfigSavedText[] = "配置修改成功!";
inline constexpr char kConfigSavedCaption[] = "温馨提示:";
inline constexpr const char* kDebugDetailsItems[] = {"Details", "More Details"};
inline constexpr char kPickerDefaultExt[] = "exe";
// The picker's filter as (description, pattern) pairs.
inline constexpr const char* kPickerFilter[][2] = {{"Executables (*.exe)", "*.exe"},
                                                   {"All files (*.*)", "*.*"}};

struct ConfigDialogFields {
  std::string Editor, Browser;  // eEditor, eBrowser as typed
  bool ASApache = false, ASMySQL = false, ASFileZilla = false, ASCorvane = false, ASTomcat = false;
  bool Minimized = false;          // cbMinimized
  bool TomcatVisible = false;      // cbTomcatVisible
  bool CheckDefaultPorts = false;  // cbCheckDefaultPorts
  bool Debug = false;              // cbDebug
  int debug_details = -1;          // cbDebugDetails: index of the chosen item, -1 none
  bool operator==(const ConfigDialogFields&) const = default;
};

ConfigDialogFields FillConfigDialog(const tConfig& cfg);
inline bool DebugDetailsVisible(const ConfigDialogFields& f) { return f.Debug; }
void ApplyConfigDialog(const ConfigDialogFields& f, tConfig& cfg);
[[nodiscard]] bool SaveConfigDialog(const ConfigDialogFields& f, tConfig& cfg,
                                    ISettingsStore& store);

struct PickerStart {
  std::string folder, file;
  bool operator==(const PickerStart&) const = default;
};
PickerStart PickerStartFor(std::string_view edit_text);

// --- TfServiceSettings ------------------------------------------------------

enum class ServiceFieldKind { kName, kPort };

struct ServiceField {
  const char* edit;     // control name, e.g. "tApacheName"
  const char* page;     // "Apache", "MySQL", "FileZilla", "Corvane", "Tomcat"
  const char* caption;  // label beside the edit
  ServiceFieldKind kind;
  const char* error_label;         // start of its error message, ends in a double quote
  std::string* (*name)(tConfig&);  // kName: the tConfig field
  int* (*port)(tConfig&);          // kPort: the tConfig field
};

inline constexpr const char* kServicePages[] = {"Apache", "MySQL", "FileZilla", "Corvane",
                                                "Tomcat"};
inline constexpr int kFirstServicePage = 4;  // Tomcat, the first time the dialog shows
inline constexpr char kInvalidName[] = "\" is not a valid name.";
inline constexpr char kInvalidNumber[] = "\" is not a valid number.";

enum class ServiceCheck {
  kValid,
  kNameBlanksOnly,  // empty, or blanks only
  kNameBlank,       // a blank (or control character) inside
  kNameQuote,       // a double quote
  kPortEmpty,       // empty or blanks only
  kPortNotNumber,   // not a whole 32-bit decimal number
};

const std::vector<ServiceField>& ServiceFields();
std::vector<std::string> FillServiceSettings(const tConfig& cfg);
ServiceCheck CheckServiceName(std::string_view text);
ServiceCheck CheckServicePort(std::string_view text, int* value);

struct ServiceSaveResult {
  std::vector<std::string> messages;  // one per invalid field, in field order
  bool saved = false;                 // all valid and the store saved: close
};
ServiceSaveResult SaveServiceSettings(const std::vector<std::string>& texts, tConfig& cfg,
                                      ISettingsStore& store);

// --- TfLogOptions -----------------------------------------------------------

struct LogFont {
  std::string name;
  int size = 0;  // points
  bool operator==(const LogFont&) const = default;
};
struct LogFontTextPair {
  std::string font, size;  // tLogFont, tLogFontSize
  bool operator==(const LogFontTextPair&) const = default;
};
LogFont LogFontOf(const tConfig& cfg);
LogFontTextPair LogFontTexts(const LogFont& font);
[[nodiscard]] bool SaveLogFont(const LogFont& font, tConfig& cfg, ISettingsStore& store);

class LogFontDialog {
 public:
  void Show(const tConfig& cfg) { chooser_ = LogFontOf(cfg); }
  void ChooserApplied(const LogFont& font) { chooser_ = font; }
  // accepted: the font chosen with OK; nullptr when the chooser was cancelled.
  void ChooserClosed(const LogFont* accepted) {
    if (accepted) chooser_ = *accepted;
  }
  const LogFont& ChooserFont() const { return chooser_; }
  LogFontTextPair Texts() const { return LogFontTexts(chooser_); }
  [[nodiscard]] bool Save(tConfig& cfg, ISettingsStore& store) const {
    return SaveLogFont(chooser_, cfg, store);
  }

 private:
  LogFont chooser_;
};

}  // namespace control

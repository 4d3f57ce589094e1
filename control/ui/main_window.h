// main_window.h - MainWindow: the Win32 window of TfMain (client area
// 725 x 486, fixed border, close button only), its controls, tray icon and
// menus, the network listener window (netstat_window.h) its Netstat
// button shows, the settings dialogs (settings_windows.h) of its Config
// button and the help dialog (help_dialog.h) of its Help button; the Shell,
// Explorer and Services buttons and the logo call the launchers
// (window_logic/button_actions.h). It is the panel view and the log sink of the
// panel, and forwards every event to TfMain; handlers run inside the
// exception guard, which logs an exception that escapes them with module
// "EXCEPTION".
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panel/main_form.h"
#include "panel/panel_view.h"
#include "ui/control_ids.h"
#include "ui/glyphs.h"
#include "ui/help_dialog.h"
#include "ui/log_view.h"
#include "ui/netstat_window.h"
#include "ui/row_view.h"
#include "ui/settings_windows.h"

namespace control::ui {

// The one handling of a message, for the main loop and every wait: a key of
// a modeless dialog goes to that dialog, everything else to its window.
void DispatchOne(MSG& msg);
// Handles the pending messages; a WM_QUIT is posted again for the main loop
// and ends the run. A fault in one of its dispatches resumes this pump (its
// own recovery point, fault_log.h) and goes to on_fault, so the caller
// waiting below it carries on.
void PumpPending(
    const std::function<void(const std::string&, const std::vector<std::string>&)>& on_fault);

// The tray icon's callback message.
inline constexpr UINT kTrayMessage = WM_APP + kTrayCallbackOffset;

struct PanelServices {
  tProcesses& processes;
  tNetstatTable& netstat;
  ServiceQueries& services;
  Launch& launch;
  IMessageBox& box;
};

class MainWindow : public IPanelView, public ILogSink {
 public:
  explicit MainWindow(const PanelServices& services);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window and its controls, runs TfMain's creation and shows
  // the window unless it was hidden. False when the window could not be
  // made or the user chose to quit.
  bool Create(const SystemFacts& facts);
  HWND Handle() const { return hwnd_; }
  TfMain& Form() { return form_; }
  // Logs what reached the message loop: a C++ exception or a fault.
  void LogFault(const std::string& message, const std::vector<std::string>& frames);
  // A fault the outermost message loop recovered from: logged, and the
  // commands it abandoned are no longer running (fault_log.h).
  void RecoveredFault(const std::string& message, const std::vector<std::string>& frames);

  // IPanelView
  IModuleView& Row(ModuleId id) override;
  void HideMinimized() override;
  void SetLogFont(const std::string& name, int size) override;
  void SetBounds(const Bounds& b) override;
  Bounds GetBounds() override;
  void SetCaption(const std::string& text) override;
  void SetHeader(const std::string& text) override;
  bool AskAdminQuit(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  void Warn(const std::string& text, const std::string& caption) override;
  void DisableRow(ModuleId id) override;
  void DisableServiceButton(ModuleId id) override;
  void EnableAction(ModuleId id, bool enabled) override;
  void EnableTrayControl(ModuleId id, bool enabled) override;
  void EnableStatusTimer(bool enabled) override;
  void EnableNetworkTimer(bool enabled) override;
  void ShowPopup(const std::vector<MenuEntry>& entries) override;
  std::vector<std::string> LogLines() override;
  void ProcessMessages() override;
  void EndApplication() override;

  // ILogSink
  void AppendLogLine(const std::string& tag, const std::string& text, tLogType type) override;

 private:
  template <typename W>
  friend LRESULT CALLBACK ObjectProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void Bind(HWND hwnd) { hwnd_ = hwnd; }
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Guarded(UINT msg, WPARAM wp, LPARAM lp);
  void CreateControls();
  void CreateRow(int row);
  void CreateMenus();
  HWND Child(const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int w, int h,
             int id, HFONT font, DWORD ex_style = 0);
  void OnCommand(int id);
  void ShowHide();
  void AddTrayIcon();
  void TrayMenu();
  void FaultTest(WPARAM kind);
  void ShowNetstat();
  POINT Origin() const;

  // Saves Config() to the settings file of this run (Process().SettingsPath).
  class PanelSettingsStore : public ISettingsStore {
   public:
    explicit PanelSettingsStore(IMessageBox& box) : box_(box) {}
    bool Save(const tConfig& cfg) override;

   private:
    IMessageBox& box_;
  };

  PanelServices services_;
  TfMain form_;
  HWND hwnd_ = nullptr;
  HWND header_ = nullptr;
  HWND status_bar_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND logo_ = nullptr;
  Glyphs glyphs_;
  LogView log_;
  NetstatWindow netstat_window_;
  PanelSettingsStore settings_store_;
  ServiceSettingsDialog service_settings_;
  LogOptionsDialog log_options_;
  ConfigDialog config_dialog_;
  HelpDialog help_dialog_;
  std::array<std::unique_ptr<RowView>, 5> rows_;
  HMENU systray_ = nullptr, log_menu_ = nullptr, general_ = nullptr;
  std::vector<MenuEntry> general_items_;
  HFONT font_ = nullptr, header_font_ = nullptr, heading_font_ = nullptr;
  HBRUSH face_brush_ = nullptr;
  std::array<HBRUSH, 5> status_brushes_{};
  bool start_hidden_ = false;
  bool tray_added_ = false;   // false: added again at the next status tick
  UINT taskbar_created_ = 0;  // the shell's "TaskbarCreated": the icon is added anew
  bool log_file_ok_ = true;
};

}  // namespace control::ui

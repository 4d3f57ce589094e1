// settings_windows.h - the panel's settings dialogs over the dialog logic of
// settings_dialogs.h, each a PixelDialog at its designed client size:
//
//   ConfigDialog          TfConfig "配置管理" (343 x 397), not modal: made
//                         hidden at start-up, filled from Config() at every
//                         showing; "保存" applies and saves, shows the
//                         success box and closes; "取消" and Esc close
//                         without changes. Its buttons open the two below.
//   ServiceSettingsDialog TfServiceSettings "Service Settings" (475 x 235),
//                         modal, centred on the screen; one tab page per
//                         module (the Tomcat page the first time, then the
//                         page last shown); "保存" checks every field in
//                         order, one message box per invalid field, and
//                         saves and closes only when all are valid.
//   LogOptionsDialog      TfLogOptions "字体设置" (264 x 147), modal: the
//                         system's font chooser ("Apply" and OK change the
//                         chosen font, Cancel keeps it); "保存" hands the font
//                         to the log view, stores and saves it.
// Every save goes through the ISettingsStore the window passes in.
#pragma once

#include <functional>
#include <string>

#include "ui/pixel_dialog.h"
#include "window_logic/settings_dialogs.h"

namespace control::ui {

class ServiceSettingsDialog : public PixelDialog {
 public:
  ServiceSettingsDialog(ISettingsStore& store, FaultCallback on_fault);
  ~ServiceSettingsDialog() override;

 protected:
  std::string Caption() const override;
  void OnInit() override;
  void OnShow() override;
  void OnCommand(int id, int code, HWND control) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result) override;

 private:
  void ShowPage(int page);
  void Save();

  ISettingsStore& store_;
  HFONT explanation_font_ = nullptr;
  int page_ = kFirstServicePage;
};

class LogOptionsDialog : public PixelDialog {
 public:
  using AdjustLogFont = std::function<void(const std::string& name, int size)>;
  LogOptionsDialog(ISettingsStore& store, AdjustLogFont adjust, FaultCallback on_fault);

 protected:
  std::string Caption() const override;
  void OnInit() override;
  void OnShow() override;
  void OnCommand(int id, int code, HWND control) override;

 private:
  static UINT_PTR CALLBACK ChooserHook(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
  void ShowTexts();
  void Choose();

  ISettingsStore& store_;
  AdjustLogFont adjust_;
  LogFontDialog logic_;
};

class ConfigDialog : public PixelDialog {
 public:
  // `origin` answers the main window's left and top, where the log font
  // dialog is placed.
  ConfigDialog(ISettingsStore& store, ServiceSettingsDialog& services,
               LogOptionsDialog& log_options, std::function<POINT()> origin,
               FaultCallback on_fault);

 protected:
  std::string Caption() const override;
  void OnInit() override;
  void OnShow() override;
  void OnCommand(int id, int code, HWND control) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result) override;

 private:
  void ShowDetails();
  void PickFile(int edit_id);
  ConfigDialogFields Fields() const;
  void Save();

  ISettingsStore& store_;
  ServiceSettingsDialog& services_;
  LogOptionsDialog& log_options_;
  std::function<POINT()> origin_;
};

}  // namespace control::ui

// control_ids.h - the control and command ids of the main window, also used
// by the window tests to find controls and send commands.
//
// Module rows: kRowBase + row * kRowStride + part, rows 0..4 in the order
// Apache, MySQL, FileZilla, Corvane, Tomcat. Tray start/stop items:
// kTrayControlBase + row. puGeneral entries: kGeneralBase + index.
#pragma once

namespace control::ui {

inline constexpr wchar_t kMainWindowClass[] = L"TfMain";

enum RowPart {
  kPartService = 0,
  kPartStatus,
  kPartPIDs,
  kPartPorts,
  kPartAction,
  kPartAdmin,
  kPartConfig,
  kPartLogs
};
inline constexpr int kRowBase = 1000;
inline constexpr int kRowStride = 10;
constexpr int RowControlId(int row, RowPart part) { return kRowBase + row * kRowStride + part; }

inline constexpr int kLogo = 900;
inline constexpr int kHeader = 901;
inline constexpr int kModulesGroup = 902;
inline constexpr int kHeadingServices = 903;
inline constexpr int kHeadingModules = 904;
inline constexpr int kHeadingPIDs = 905;
inline constexpr int kHeadingPorts = 906;
inline constexpr int kHeadingActions = 907;

inline constexpr int kConfigButton = 950;
inline constexpr int kNetstatButton = 951;
inline constexpr int kShellButton = 952;
inline constexpr int kExplorerButton = 953;
inline constexpr int kServicesButton = 954;
inline constexpr int kHelpButton = 955;
inline constexpr int kQuitButton = 956;

inline constexpr int kLogView = 960;
inline constexpr int kStatusBar = 961;

// The network listener window (TfNetstat) and its controls.
inline constexpr wchar_t kNetstatWindowClass[] = L"TfNetstat";
inline constexpr int kNetList = 100;
inline constexpr int kNetRefresh = 101;
inline constexpr int kNetLegendActive = 102;
inline constexpr int kNetLegendNew = 103;
inline constexpr int kNetLegendOld = 104;
inline constexpr int kNetStatusBar = 105;

// The settings dialog (TfConfig). Its "取消" is IDCANCEL, so Esc presses it.
inline constexpr wchar_t kConfigDialogClass[] = L"TfConfig";
inline constexpr int kCfgEditorLabel = 100;
inline constexpr int kCfgEditor = 101;
inline constexpr int kCfgSelectEditor = 102;
inline constexpr int kCfgBrowserLabel = 103;
inline constexpr int kCfgBrowser = 104;
inline constexpr int kCfgSelectBrowser = 105;
inline constexpr int kCfgAutostartGroup = 110;
inline constexpr int kCfgASApache = 111;  // then MySQL, FileZilla, Corvane, Tomcat
inline constexpr int kCfgAutostartLabel = 116;
inline constexpr int kCfgMinimized = 120;
inline constexpr int kCfgTomcatVisible = 121;
inline constexpr int kCfgCheckDefaultPorts = 122;
inline constexpr int kCfgDebug = 123;
inline constexpr int kCfgDebugDetails = 124;
inline constexpr int kCfgLanguage = 130;
inline constexpr int kCfgServiceSettings = 131;
inline constexpr int kCfgUserDefined = 132;
inline constexpr int kCfgLogSettings = 133;
inline constexpr int kCfgSave = 140;

// The service and port settings dialog (TfServiceSettings): its edits are
// kSvcFieldBase + the field's place in the check order, their labels
// kSvcLabelBase + the same; "取消" is IDCANCEL, "保存" IDOK (the default).
inline constexpr wchar_t kServiceSettingsClass[] = L"TfServiceSettings";
inline constexpr int kSvcExplanation = 200;
inline constexpr int kSvcPages = 201;
inline constexpr int kSvcGroup = 202;
inline constexpr int kSvcFieldBase = 210;
inline constexpr int kSvcLabelBase = 240;

// The log font dialog (TfLogOptions); "取消" is IDCANCEL.
inline constexpr wchar_t kLogOptionsClass[] = L"TfLogOptions";
inline constexpr int kLogFontLabel = 300;
inline constexpr int kLogFontEdit = 301;
inline constexpr int kLogFontSizeLabel = 302;
inline constexpr int kLogFontSizeEdit = 303;
inline constexpr int kLogFontSelect = 304;
inline constexpr int kLogFontSave = 305;

// The help dialog (TfHelp); "关闭" is IDCANCEL.
inline constexpr wchar_t kHelpDialogClass[] = L"TfHelp";
inline constexpr int kHelpMainProg = 400;
inline constexpr int kHelpSecondProg = 401;
inline constexpr int kHelpEngLabel = 402;
inline constexpr int kHelpEngLink = 403;
inline constexpr int kHelpGerLabel = 404;
inline constexpr int kHelpGerLink = 405;
inline constexpr int kHelpReadMe = 406;

// The administrator question at start-up: one Yes button (IDYES); Esc and
// the close button answer IDCANCEL.
inline constexpr wchar_t kAdminQuestionClass[] = L"TAdminQuestion";
inline constexpr int kAdminQuestionIcon = 500;
inline constexpr int kAdminQuestionText = 501;

inline constexpr int kTrayShowHide = 2000;
inline constexpr int kTrayQuit = 2001;
inline constexpr int kTrayControlBase = 2010;
inline constexpr int kLogCopy = 2100;
inline constexpr int kLogSelectAll = 2101;
inline constexpr int kGeneralBase = 3000;

inline constexpr unsigned kTrayTimerStatus = 1;
inline constexpr unsigned kTrayTimerNetwork = 2;
inline constexpr unsigned kTimerMs = 500;

// Messages of the main window (WM_APP based): the tray icon's callback (the
// mouse message in lParam), the end of the application, and the fault test
// hook (honoured only when OSTREL_CONTROL_FAULT_TEST=1 in the environment:
// wParam 1 throws a C++ exception, 2 makes an access violation).
inline constexpr unsigned kTrayCallbackOffset = 1;
inline constexpr unsigned kEndOffset = 2;
inline constexpr unsigned kFaultTestOffset = 50;

// The service button keeps its image index (10 or 11) and the status panel
// its colour (0x00BBGGRR) in their window's user data, for tests to read.

}  // namespace control::ui

// control_ids.h - the control and command ids of the main window, also used
// by the window tests to find controls and send commands.
//
// Module rows: kRowBase + row * kRowStride + part, rows 0..4 in the order
// Apache, MySQL, FileZilla, Corvane, Tomcat. Tray start/stop items:
// kTrayControlBase + row. puGeneral entries: kGeneralBase + index.
#pragma once

namespace control::ui {

inline constexpr wchar_t kMainWindowClass[] = L"TfMain";

enum RowPart { kPartService = 0, kPartStatus, kPartPIDs, kPartPorts, kPartAction, kPartAdmin, kPartConfig, kPartLogs };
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

// The runs and window steps of the panel's GUI driver, one file each window
// (panel_gui_<window>.cpp). The driver's main calls the runs in a fixed
// order; MainRun calls the steps of the other windows in its own order. Each
// step prints one line per check (gui_check.h) and goes on after a failure
// where it can.
#pragma once

#include <string>

#include "panel_gui_fixture.h"

namespace panelgui {

// The main run: layout, start-up lines, service, start/stop, tray, menus,
// editor, close/show, quit and the log file (panel_gui_main_window.cpp).
void MainRun(const std::string& shots);

// Every row other than Apache's started and stopped from the window.
void OtherRowsSteps(const Panel& p, const Distribution& d, const ModuleServices& services,
                    const std::string& shots);

// The network listener window.
void NetstatSteps(const Panel& p, const std::string& shots);

// The settings dialog.
void ConfigDialogSteps(const Panel& p, const Distribution& d, const std::string& shots);

// The service and port settings dialog, opened from the settings dialog.
void ServiceSettingsSteps(const Panel& p, const Distribution& d, const std::string& shots);

// The log font dialog, opened from the settings dialog.
void LogFontSteps(const Panel& p, const Distribution& d, const std::string& shots);

// The help dialog.
void HelpSteps(const Panel& p, const Distribution& d, const std::string& shots);

// The modeless dialogs and a fault while a command waits. Needs
// OSTREL_CONTROL_FAULT_TEST.
void WaitingCommandSteps(Panel& p, const Distribution& d);

// Quit from the tray while a command waits for a script that does not end.
void QuitDuringWaitRun();

// Bad input: odd root, junk settings, binary read-me, no catalogue.
void BadInputRun(const std::string& shots);

// Without administrator rights: the question, then the panel's window.
void NoAdminRun(const std::string& shots);

// The demo on a root laid out by tools/demo.d/60-control.sh.
void DemoRun(const std::string& root, const std::string& shots);

}  // namespace panelgui

// Drives ostrel-control.exe through its main window under Wine, on a
// temporary distribution root whose Apache is the stand-in httpd.exe and
// whose editor is the stand-in editor. Prints one line per check and exits
// with the number of failed checks.
//
// Usage: panel_gui_driver [SCREENSHOT_FOLDER]
//        panel_gui_driver --demo ROOT SCREENSHOT_FOLDER
// The demo mode runs the panel already laid out in ROOT (tools/demo.d/
// 60-control.sh: every module's stand-in, the settings file naming the
// services and ports), installs each module's service and starts each module
// from its row, shows the menus and the network window, stops and removes
// everything again, saves panel-demo-NN-*.bmp screenshots (each cropped to
// the window or menu shown), prints the panel's log and quits it.
// The main run also clicks the shell and services buttons and opens the
// network listener window (its lines stay empty under Wine, whose port table
// gives every row owner 0).
// The programs are taken from beside this driver (ostrel_test_httpd.exe,
// ostrel_test_editor.exe) and from ..\ui (ostrel-control.exe and its
// locale folder). Screenshots panel-*.bmp go to the folder given, else
// beside this driver. The service is named "ostrelgui<process id>" and
// removed at the end whatever happened.
#include <windows.h>

#include <cstdio>
#include <string>

#include "panel_gui_steps.h"

using namespace panelgui;

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--demo") {
    DemoRun(argv[2], argv[3]);
    return FailedChecks();
  }
  const std::string shots = argc > 1 ? argv[1] : Utf8(guitest::ProgramFolderW());
  const ULONGLONG t0 = GetTickCount64();
  NoAdminRun(shots);
  QuitDuringWaitRun();
  MainRun(shots);
  BadInputRun(shots);
  std::printf("panel window test took %.1f s\n",
              static_cast<double>(GetTickCount64() - t0) / 1000.0);
  std::printf("%d failed\n", FailedChecks());
  return FailedChecks();
}

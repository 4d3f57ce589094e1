// system_facts.h - what the main window's creation logs about the system:
// the program's path, the Windows product name and service pack (registry,
// HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion), 64-bit or not, the
// GetVersionEx major and minor version, and the conversion of log text to
// the system's ANSI code page.
#pragma once

#include "panel/main_form.h"

namespace control::ui {

SystemFacts ReadSystemFacts();
std::string ProgramPath();

}  // namespace control::ui

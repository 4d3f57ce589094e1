// The configuration flow after the settings are loaded: fill the form, show
// the dialog owned by the host's window, and on OK store the settings and
// both pattern files. Write errors are thrown to the caller.
//
//   ShowConfigDialog(owner, form)  the modal dialog; true on OK with `form`
//       holding the values taken back from the controls. Only Windows has a
//       window: elsewhere it answers false (as Cancel).
#pragma once

#include <string>

#include "settings.h"
#include "swconfig.h"

namespace chaffguard {

bool ShowConfigDialog(const std::string& owner_window, swconfig::ConfigForm& form);

void ConfigureSettings(const Settings& settings, const std::string& base_dir,
                       const std::string& instance, const std::string& version,
                       bool job_file_interface, const std::string& owner_window);

}  // namespace chaffguard

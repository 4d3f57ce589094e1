// The configuration flow after the settings are loaded: fill the form, show
// the dialog owned by the host's window, and on OK store the settings and
// both pattern files.
//
//   ShowConfigDialog(owner, form, save)  the modal dialog. OK takes the
//       values back into `form` and calls `save`: an empty answer closes the
//       dialog (true); otherwise the answer (which names the file that could
//       not be written) is shown in a message box titled kSaveFailedTitle and
//       the dialog stays open. Cancel answers false. Only Windows has a
//       window: elsewhere it answers false (as Cancel).
//   SaveFormError(form, base_dir, instance)  SaveForm's error text, "" when
//       everything was written
#pragma once

#include <functional>
#include <string>

#include "dialog/swconfig.h"
#include "storage/settings.h"

namespace chaffguard {

inline constexpr char kSaveFailedTitle[] = "Chaffguard config - not saved";

using SaveFn = std::function<std::string(const swconfig::ConfigForm&)>;
bool ShowConfigDialog(const std::string& owner_window, swconfig::ConfigForm& form,
                      const SaveFn& save);
std::string SaveFormError(const swconfig::ConfigForm& form, const std::string& base_dir,
                          const std::string& instance);

void ConfigureSettings(const Settings& settings, const std::string& base_dir,
                       const std::string& instance, const std::string& version,
                       bool job_file_interface, const std::string& owner_window);

}  // namespace chaffguard

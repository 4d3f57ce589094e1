/*
 * Runs the configuration dialog for loaded settings. FillForm builds the form with the installed
 * plug-ins' descriptions, and the save callback turns SaveForm's failure into text that keeps the
 * dialog open.
 */
#include "dialog/configure.h"

#include <exception>

#include "dialog/plugin_infos.h"

namespace chaffguard {

void ConfigureSettings(const Settings& settings, const std::string& base_dir,
                       const std::string& instance, const std::string& version,
                       bool job_file_interface, const std::string& owner_window) {
  swconfig::ConfigForm form =
      swconfig::FillForm(settings, version, job_file_interface, InstalledPluginInfos());
  ShowConfigDialog(owner_window, form, [&](const swconfig::ConfigForm& taken) {
    return SaveFormError(taken, base_dir, instance);
  });
}

std::string SaveFormError(const swconfig::ConfigForm& form, const std::string& base_dir,
                          const std::string& instance) {
  // Only std::exception is caught. Its message, such as WriteOrThrow's "Cannot write <path>",
  // follows the fixed prefix, and other exceptions leave this function.
  try {
    swconfig::SaveForm(form, base_dir, instance);
    return std::string();
  } catch (const std::exception& e) {
    return std::string("The settings were not saved: ") + e.what();
  }
}

}  // namespace chaffguard

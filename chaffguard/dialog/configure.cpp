#include "configure.h"

#include "plugin_infos.h"

namespace chaffguard {

void ConfigureSettings(const Settings& settings, const std::string& base_dir,
                       const std::string& instance, const std::string& version,
                       bool job_file_interface, const std::string& owner_window) {
  swconfig::ConfigForm form =
      swconfig::FillForm(settings, version, job_file_interface, InstalledPluginInfos());
  if (ShowConfigDialog(owner_window, form)) swconfig::SaveForm(form, base_dir, instance);
}

}  // namespace chaffguard

// The information texts of the installed tokenizer plug-ins, one per plug-in,
// for the configuration dialog's "Plugins" page.
#pragma once

#include <string>
#include <vector>

namespace chaffguard {

std::vector<std::string> InstalledPluginInfos();

}  // namespace chaffguard

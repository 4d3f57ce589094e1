#include "plugin_infos.h"

namespace chaffguard {

// The tokenizer plug-in loader of this build loads no plug-in (see
// tokenizer_plugins.h), so there is nothing to describe.
std::vector<std::string> InstalledPluginInfos() { return {}; }

}  // namespace chaffguard

#include "dialog/plugin_infos.h"

#include "bayes/tokenizer_plugins.h"

namespace chaffguard {

// The plug-ins a decode run would load: those beside the running program.
std::vector<std::string> InstalledPluginInfos() {
  TBayPlugins plugins;
  plugins.Load(TBayPlugins::HostDirectory());
  std::vector<std::string> infos;
  infos.reserve(plugins.Count());
  for (std::size_t i = 0; i < plugins.Count(); ++i) infos.push_back(plugins[i].Description());
  return infos;
}

}  // namespace chaffguard

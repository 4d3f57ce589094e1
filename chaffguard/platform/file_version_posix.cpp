// The plug-in's own file version: the build's version (the native build has no
// version resource).
#include "file_version.h"
#include "cgversion.h"

namespace chaffguard {

std::string PluginFileVersion() { return CHAFFGUARD_VERSION; }

}  // namespace chaffguard

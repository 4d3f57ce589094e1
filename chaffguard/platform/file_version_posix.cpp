// The plug-in's own file version: the build's version (the native build has no
// version resource).
#include "cgversion.h"
#include "platform/file_version.h"

namespace chaffguard {

std::string PluginFileVersion() { return CHAFFGUARD_VERSION; }

}  // namespace chaffguard

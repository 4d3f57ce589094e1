// Makes a test plug-in import a function of another DLL, "cgtest-dep.dll"
// (built from the planted DLL of the iconv search test): the plug-in loads
// only where that DLL is found. The loader must find it beside the plug-in
// or in the system folder, never in the current folder.
#include <cstdint>

extern "C" __declspec(dllimport) void* libiconv_open(const char*, const char*);

extern "C" __declspec(dllexport) std::intptr_t CGP_TestUsesDependency() {
  return reinterpret_cast<std::intptr_t>(libiconv_open("", ""));
}

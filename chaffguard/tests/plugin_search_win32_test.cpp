// Where the imports of a tokenizer plug-in are looked for on Windows: beside
// the plug-in and in the system folder, never in the current folder. The test
// plug-in CGP_t_needsdep.dll imports from cgtest-dep.dll, which leaves a
// marker file "<its path>.loaded" when it is loaded (the planted DLL of the
// iconv search test under another name).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bayes/tokenizer_plugins.h"
#include "testutil.h"

namespace chaffguard {
namespace {

namespace fs = std::filesystem;

struct ImportCase {
  const char* label;
  const wchar_t* plugin_folder;  // inside the scratch folder
  bool dependency_beside;        // cgtest-dep.dll beside the plug-in
  size_t loaded;                 // plug-ins the loader keeps
};

std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

TEST(PluginSearch, AnImportPlantedOnlyInTheCurrentFolderIsNeverLoaded) {
  const fs::path bin = TBayPlugins::HostDirectory();
  const fs::path plugin = bin / "test-plugin-needsdep" / "CGP_t_needsdep.dll";
  const fs::path dependency = bin / "test-plugin-dep" / "cgtest-dep.dll";
  for (const fs::path& built : {plugin, dependency}) ASSERT_TRUE(fs::exists(built)) << built;

  const ImportCase cases[] = {
      {"import only in the current folder: the plug-in does not load", L"plugins", false, 0},
      {"import beside the plug-in", L"plugins", true, 1},
      {"import beside the plug-in, folder name beyond ASCII", L"pl\u00fcg-ins \u4e2d\u6587", true,
       1},
  };
  const fs::path before = fs::current_path();
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.label);
    testutil::ScratchDir scratch;
    const fs::path folder = scratch.Path() / c.plugin_folder;
    const fs::path current = scratch.Path() / L"current";
    fs::create_directory(folder);
    fs::create_directory(current);
    fs::copy_file(plugin, folder / plugin.filename());
    fs::copy_file(dependency, current / dependency.filename());
    if (c.dependency_beside) fs::copy_file(dependency, folder / dependency.filename());

    TBayPlugins list;
    fs::current_path(current);
    list.Load(Utf8(folder));
    fs::current_path(before);
    EXPECT_EQ(list.Count(), c.loaded) << "as any plug-in that does not load, it is left out";
    EXPECT_FALSE(fs::exists(current / L"cgtest-dep.dll.loaded"))
        << "the DLL in the current folder was loaded";
    EXPECT_EQ(fs::exists(folder / L"cgtest-dep.dll.loaded"), c.dependency_beside);
    list.Clear();  // unloads the plug-in and its import: the scratch folder can go
  }
}

}  // namespace
}  // namespace chaffguard

// A distribution root with fake platform pieces for one module controller,
// and a runner for a table of cases: each case arranges the root and fakes,
// creates the controller, acts on it, and compares the log lines, the
// launches and the row's state with what the case expects.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/module.h"
#include "core/module_view.h"
#include "core/text.h"
#include "core/translate.h"
#include "fakes.h"
#include "fakes_platform.h"
#include "recording_view.h"
#include "test_root.h"
#include "testutil.h"

namespace control_test {

using Lines = std::vector<LogEntry>;

struct Launched {
  std::string what, verb, file, params;
  int show;
  bool operator==(const Launched&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Launched& l) {
  return os << "{" << l.what << ", " << l.verb << ", " << l.file << ", " << l.params << ", "
            << l.show << "}";
}

class ModuleFixture {
 public:
  // folder: a sub-folder of the scratch directory to use as the root.
  explicit ModuleFixture(const std::string& folder = "root") {
    control::SetCatalogue({});
    control::Config() = control::tConfig{};
    control::Config().ShowDebug = true;
    control::Config().DebugLevel = 1;
    const auto path = dir.Path() / folder;
    std::filesystem::create_directories(path);
    control::Process().root = RootOf(path);
  }
  ~ModuleFixture() {
    control::Config() = control::tConfig{};
    control::Process() = control::ProcessValues{};
  }
  ModuleFixture(const ModuleFixture&) = delete;
  ModuleFixture& operator=(const ModuleFixture&) = delete;

  static std::string Root() { return control::Process().root; }
  // s with every "<root>" replaced by the root: tables of cases are written
  // before any root exists.
  static std::string Expand(std::string s) {
    const std::string mark = "<root>";
    for (std::size_t at = s.find(mark); at != std::string::npos;
         at = s.find(mark, at + Root().size())) {
      s.replace(at, mark.size(), Root());
    }
    return s;
  }
  // Creates (or removes) the file root + rel, rel written with backslashes.
  static void Touch(const std::string& rel) {
    const std::string path = Expand(rel.rfind("<root>", 0) == 0 ? rel : Root() + rel);
    MakeParentFolders(path);
    testutil::WriteFile(path, "MZ");
  }
  static void Remove(const std::string& rel) { std::filesystem::remove(Root() + rel); }

  void Service(const std::string& name, control::IServiceManager::State state,
               const std::string& path, std::uint32_t pid = 0) {
    scm.services[control::LowerAscii(name)] = {state, Expand(path), pid};
    if (state == control::IServiceManager::State::kRunning)
      scm.active_order.push_back(control::LowerAscii(name));
  }
  // A process, listening on the given ports.
  void Proc(const std::string& name, std::uint32_t pid, const std::string& path,
            std::vector<std::uint32_t> ports = {}) {
    procs.procs.push_back({name, pid, Expand(path)});
    for (auto port : ports) tcp.rows.push_back({2, 0, port, 0, 0, pid});
    Refresh();
  }
  void Refresh() {
    snap.UpdateList();
    table.UpdateTable();
  }
  void Tick(control::tBaseModule& m) {
    Refresh();
    m.UpdateStatus();
  }
  std::vector<Launched> Launches() const {
    std::vector<Launched> out;
    for (const auto& c : launcher.calls) out.push_back({c.what, c.verb, c.file, c.params, c.show});
    return out;
  }

  testutil::ScratchDir dir;
  RecordingLog log;
  FakeProcessList procs;
  control::tProcesses snap{procs};
  FakeTcpTable tcp;
  control::tNetstatTable table{tcp, snap};
  FakeServiceManager scm;
  control::ServiceQueries queries{scm};
  FakeLauncher launcher;
  control::Launch launch{launcher};
  RecordingView view;
  control::ModuleEnv env{snap, table, queries, launch, view};
};

// One case of a module's table. arrange runs before the controller is
// created; act (when given) runs after the creation lines are cleared, so
// the lines compared are those of act; without act they are the creation's.
template <class Module>
struct ModuleCase {
  const char* what;
  std::function<void(ModuleFixture&)> arrange;
  std::function<void(Module&, ModuleFixture&)> act;
  Lines log;
  std::vector<Launched> launches;
  std::optional<control::StatusColour> colour = std::nullopt;
  std::optional<bool> buttons = std::nullopt;  // start/stop, admin and service enabled
  std::optional<bool> main_service = std::nullopt;
};

// prepare lays out the module's files and fakes common to every case.
template <class Module>
void RunModuleCases(const std::vector<ModuleCase<Module>>& cases,
                    const std::function<void(ModuleFixture&)>& prepare,
                    const std::string& folder = "root") {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModuleFixture f(folder);
    prepare(f);
    if (c.arrange) c.arrange(f);
    Module m(f.env);
    if (c.act) {
      f.log.lines.clear();
      f.launcher.calls.clear();
      c.act(m, f);
    }
    Lines log = c.log;
    for (auto& l : log) l.text = ModuleFixture::Expand(l.text);
    std::vector<Launched> launches = c.launches;
    for (auto& l : launches) {
      l.file = ModuleFixture::Expand(l.file);
      l.params = ModuleFixture::Expand(l.params);
    }
    EXPECT_EQ(f.log.lines, log);
    EXPECT_EQ(f.Launches(), launches);
    if (c.colour) {
      EXPECT_EQ(f.view.colour, *c.colour);
    }
    if (c.buttons) {
      EXPECT_EQ(f.view.start_stop_enabled, *c.buttons);
      EXPECT_EQ(f.view.admin_enabled, *c.buttons);
      EXPECT_EQ(f.view.service_enabled, *c.buttons);
    }
    if (c.main_service) {
      EXPECT_EQ(f.view.main_service_enabled, *c.main_service);
    }
  }
}

}  // namespace control_test

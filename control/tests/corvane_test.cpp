/*
 * Runs table-driven cases against the Corvane module through the shared module fixture. Each case
 * has a name, an optional setup on the fixture, an optional action on the module, the expected log
 * lines and launcher calls, and in some cases a final status colour. RunModuleCases builds the
 * module for each case after a common setup that creates the executable under the root. Process
 * lists, kill results and exit codes are set on the fixture's fakes, and Tick runs one status
 * check. The second test repeats the start and missing-file cases under a root holding blanks, "&"
 * and percent signs.
 */
#include <gtest/gtest.h>

#include "core/corvane.h"
#include "module_fixture.h"

namespace {

using namespace control;
using control_test::Lines;
using control_test::ModuleFixture;
using Case = control_test::ModuleCase<tCorvane>;

// Builds the expected log entries under the "corvane" tag.
const control_test::Tagged kL{"corvane"};
const std::string kExe = "<root>CorvaneMail\\corvane.exe";

// Turns off the default-port check so the log holds only the lines of the action under test.
void NoPortChecks(ModuleFixture&) { Config().EnableChecks.CheckDefaultPorts = false; }

TEST(CorvaneModule, Cases) {
  const std::vector<Case> cases = {
      {"creation without any service: only the port header",
       nullptr,
       nullptr,
       {kL.D("检查默认端口...")},
       {},
       StatusColour::kButtonFace,
       true},
      {"missing executable: yellow, buttons off; Start refuses with the path in the text",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         // Removes the executable that the common setup created, so the module starts without it.
         ModuleFixture::Remove("CorvaneMail\\corvane.exe");
       },
       [](tCorvane& m, ModuleFixture& f) {
         EXPECT_EQ(f.view.colour, StatusColour::kYellow);
         EXPECT_FALSE(f.view.start_stop_enabled);
         // Start only logs the error with the path and launches nothing.
         m.Start();
       },
       {kL.E(kExe + "路径不存在! Corvane 应用无法启动")},
       {}},
      {"ports: own program on 25, a foreign one on 110 (no colon in the problem line), none on the rest",
       [](ModuleFixture& f) {
         // Two processes with the same name. The one at the module's path holds 25 and 2224, and
         // the one elsewhere holds 110. The check reports the module's own ports as running and
         // 110 as a problem, which ends in yellow.
         f.Proc("corvane.exe", 50, kExe, {25, 2224});
         f.Proc("corvane.exe", 60, "c:\\old\\CorvaneMail\\corvane.exe", {110});
       },
       nullptr,
       {kL.D("检查默认端口..."),
        kL.D("端口检测无法完成: corvane.exe"),
        kL.D("检查应用: " + kExe),
        kL.D("进程路径: " + kExe),
        kL.D("进程服务路径: "),
        kL.I("Ostrels Corvane 正在运行中 端口 25"),
        kL.D("端口检测无法完成: corvane.exe"),
        kL.D("检查应用: " + kExe),
        kL.D("进程路径: c:\\old\\CorvaneMail\\corvane.exe"),
        kL.D("进程服务路径: "),
        kL.E("检测到的问题"),
        kL.E("端口 110 被进程 \"c:\\old\\CorvaneMail\\corvane.exe\" PID 60 占用"),
        kL.E("Corvane 不会启动，没有配置端口信息!"),
        kL.E("你需要卸载/禁用/重新启动软件"),
        kL.E("或重新配置 Corvane 或者通过控制面板来使用不同的端口"),
        kL.D("端口检测无法完成: corvane.exe"),
        kL.D("检查应用: " + kExe),
        kL.D("进程路径: " + kExe),
        kL.D("进程服务路径: "),
        kL.I("Ostrels Corvane 正在运行中 端口 2224")},
       {},
       StatusColour::kYellow},
      {"start: a plain hidden process, its quoted path the whole command line",
       NoPortChecks,
       [](tCorvane& m, ModuleFixture&) {
         m.Start();
         // Right after Start the status is "Starting". The process is created hidden, and its
         // command line is only the quoted path.
         EXPECT_EQ(m.GlobalStatus, "Starting");
       },
       {kL.N("尝试启动 Corvane 功能..."), kL.D("命令执行 \"" + kExe + "\""), kL.D("返回代码: 0")},
       {{"create", "", "\"" + kExe + "\"", "", kSwHide}}},
      {"a start that exits at once is tried again and its code reported",
       NoPortChecks,
       [](tCorvane& m, ModuleFixture& f) {
         // Exit code 2 makes the created process end at once. The expected calls show a second
         // create, and the error line carries the code with its system text.
         f.launcher.exit_code = 2;
         m.Start();
       },
       {kL.N("尝试启动 Corvane 功能..."), kL.D("命令执行 \"" + kExe + "\""),
        kL.E("有可能是一个错误，返回代码: 2 - File not found.")},
       {{"create", "", "\"" + kExe + "\"", "", kSwHide},
        {"create", "", "\"" + kExe + "\"", "", kSwHide}}},
      {"stop always ends the processes by force; the next tick gives only the status line",
       NoPortChecks,
       [](tCorvane& m, ModuleFixture& f) {
         // Of the two processes, Stop kills only PID 10, the one at the module's path.
         f.Proc("corvane.exe", 10, kExe);
         f.Proc("corvane.exe", 11, "c:\\elsewhere\\corvane.exe");
         f.Tick(m);
         f.launcher.killable = {{10, true}};
         m.Stop();
         // After the process list empties, the next tick gives only the stopped line and no
         // unexpected-stop error, because Stop was requested.
         f.procs.procs.clear();
         f.Tick(m);
       },
       {kL.N("尝试停止 Corvane (PID: 10)"), kL.N("检测到状态变化: stopped")},
       {{"kill", "", "10", "", 0}},
       StatusColour::kButtonFace},
      {"stopped from outside: one unexpected-stop line; running again in lower case",
       NoPortChecks,
       [](tCorvane& m, ModuleFixture& f) {
         // The first tick finds it running: light green, the running tray image and "25" as the
         // port caption.
         f.Proc("corvane.exe", 10, kExe, {25});
         f.Tick(m);
         EXPECT_EQ(f.view.colour, StatusColour::kLightGreen);
         EXPECT_EQ(f.view.tray_image, kTrayRunning);
         EXPECT_EQ(f.view.port_caption, "25");
         // A process that vanishes without Stop gives the stopped line plus an error. When it
         // appears again as PID 12, the running line follows.
         f.procs.procs.clear();
         f.Tick(m);
         EXPECT_EQ(f.view.tray_image, kTrayStopped);
         f.Proc("corvane.exe", 12, kExe);
         f.Tick(m);
       },
       {kL.N("检测到状态变化: stopped"), kL.E("Corvane 已经被意外关闭."),
        kL.N("检测到状态变化: running")},
       {},
       StatusColour::kLightGreen},
      {"stop with nothing found",
       NoPortChecks,
       [](tCorvane& m, ModuleFixture&) { m.Stop(); },
       {kL.N("没有找到的进程PID!")},
       {}},
      {"admin shows the server's window; service commands do nothing",
       NoPortChecks,
       [](tCorvane& m, ModuleFixture&) {
         // Admin shows the window named "Corvane/32". The service commands make no launcher calls,
         // and isService stays false.
         m.Admin();
         m.ServiceInstall();
         m.ServiceUnInstall();
         EXPECT_FALSE(m.isService);
       },
       {},
       {{"window", "", "Corvane/32", "", kSwShow}}},
      {"auto-start starts the plain process",
       NoPortChecks,
       [](tCorvane& m, ModuleFixture& f) {
         // With AutoStart set, the next tick starts the plain process.
         m.AutoStart = true;
         f.Tick(m);
       },
       {kL.N("自动启动：开始进行..."), kL.N("尝试启动 Corvane 功能..."),
        kL.D("命令执行 \"" + kExe + "\""), kL.D("返回代码: 0")},
       {{"create", "", "\"" + kExe + "\"", "", kSwHide}}},
  };
  // Every case starts with the executable present under the root.
  control_test::RunModuleCases<tCorvane>(
      cases, [](ModuleFixture&) { ModuleFixture::Touch("CorvaneMail\\corvane.exe"); });
}

// A root holding blanks, "&" and "%d": the command line is still the one
// quoted path, and the missing-file line shows the path as it is.
TEST(CorvaneModule, RootWithShellCharacters) {
  const std::vector<Case> cases = {
      {"start",
       NoPortChecks,
       [](tCorvane& m, ModuleFixture&) { m.Start(); },
       {kL.N("尝试启动 Corvane 功能..."), kL.D("命令执行 \"" + kExe + "\""), kL.D("返回代码: 0")},
       {{"create", "", "\"" + kExe + "\"", "", kSwHide}}},
      {"missing",
       [](ModuleFixture& f) {
         NoPortChecks(f);
         ModuleFixture::Remove("CorvaneMail\\corvane.exe");
       },
       [](tCorvane& m, ModuleFixture&) { m.Start(); },
       {kL.E(kExe + "路径不存在! Corvane 应用无法启动")},
       {}},
  };
  // The extra argument is the root. The expected command line is still just the quoted path, with
  // no escaping of "&" or "%".
  control_test::RunModuleCases<tCorvane>(
      cases, [](ModuleFixture&) { ModuleFixture::Touch("CorvaneMail\\corvane.exe"); },
      "a b&c 100%d %s");
}

}  // namespace

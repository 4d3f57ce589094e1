// TfMain against a recording panel: the creation sequence with its log
// lines, the timers, quitting and the log file, and the row commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/apache.h"
#include "core/config.h"
#include "core/launch_helpers.h"
#include "core/text.h"
#include "core/translate.h"
#include "fakes.h"
#include "fakes_platform.h"
#include "panel/main_form.h"
#include "recording_message_box.h"
#include "recording_panel.h"
#include "test_root.h"
#include "testutil.h"

namespace {

using namespace control;
using control_test::FakeLauncher;
using control_test::FakeProcessList;
using control_test::FakeServiceManager;
using control_test::FakeTcpTable;
using control_test::LogEntry;
using control_test::RecordingLog;
using control_test::RecordingMessageBox;
using control_test::RecordingPanel;
using testutil::ScratchDir;
using Lines = std::vector<LogEntry>;
using State = IServiceManager::State;

// M builds an expected line under the form's own tag, with ltDefault unless a type is given. A
// builds one under the module's tag and always needs a type.
LogEntry M(std::string t, tLogType type = ltDefault) { return {"main", std::move(t), type}; }
LogEntry A(std::string t, tLogType type) { return {"Apache", std::move(t), type}; }

class MainForm : public ::testing::Test {
 protected:
  // Each test starts with an empty catalogue, default configuration and process values, and a root
  // in the scratch directory.
  void SetUp() override {
    SetCatalogue({});
    Config() = tConfig{};
    Process() = ProcessValues{};
    UseFolder(dir.Path());
  }
  void TearDown() override {
    Config() = tConfig{};
    Process() = ProcessValues{};
  }
  // The program lies in `folder`; its Apache is there too.
  void UseFolder(const std::filesystem::path& folder) {
    // The executable and settings paths both point into folder. The root is then derived from the
    // executable path the same way the form derives it, so expected lines can quote it.
    std::filesystem::create_directories(folder);
    facts.exe_path = (folder / "ostrel-control.exe").string();
    Process().settings_path = (folder / "ostrel-control.ini").string();
    root = RootFromExe();
    const std::string apache = root + "\\apache\\bin\\httpd.exe";
    control_test::MakeParentFolders(apache);
    // A two-byte file is written at the module's executable path under the root, so that row finds
    // an executable.
    testutil::WriteFile(apache, "MZ");
  }
  std::string RootFromExe() const {
    // Keeps everything up to and including the last slash or backslash, lowercased in ASCII, so
    // C:\X\a.exe gives c:\x\. With no separator, npos + 1 wraps to 0 and the root is empty.
    return LowerAscii(facts.exe_path.substr(0, facts.exe_path.find_last_of("\\/") + 1));
  }
  void WriteReadme(const std::string& text) { testutil::WriteFile(root + "readme_en.txt", text); }
  bool Create() {
    // The new form is built before the old one is released. FormCreate returns false when creation
    // ends the program.
    form = std::make_unique<TfMain>(env);
    return form->FormCreate(facts);
  }
  // Only the form's own lines, since the controllers log under their own tags.
  Lines Main() const {
    Lines out;
    for (const auto& l : log.lines) {
      if (l.tag == "main") out.push_back(l);
    }
    return out;
  }
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : panel.calls) {
      // rfind anchored at position 0 is a prefix test.
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    }
    return out;
  }

  ScratchDir dir;
  std::string root;
  // The executable path is empty until UseFolder sets it, and the version is 6.1 on a 64-bit
  // system. The last field wraps a string in angle brackets, and the log-file test expects every
  // written line wrapped that way.
  SystemFacts facts{
      "", "Windows 7 Professional", "Service Pack 1", true, 6, 1, [](const std::string& s) {
        return "<" + s + ">";
      }};
  RecordingLog log;
  FakeProcessList procs;
  // Each wrapper takes the fake declared just above it and env bundles them all. Members are
  // initialised in declaration order, so this order must be kept.
  tProcesses snap{procs};
  FakeTcpTable tcp;
  tNetstatTable table{tcp, snap};
  FakeServiceManager scm;
  ServiceQueries queries{scm};
  FakeLauncher launcher;
  Launch launch{launcher};
  RecordingPanel panel;
  RecordingMessageBox box;
  PanelEnv env{snap, table, queries, launch, panel, box};
  // Declared last so it is destroyed first, before the fakes it refers to.
  std::unique_ptr<TfMain> form;
};

TEST_F(MainForm, CreationLogsEveryStepInOrder) {
  // The readme supplies the distribution version (1.8.2) shown in the third line, and Edition is
  // appended to the panel version.
  WriteReadme("Ostrel for Windows Version 1.8.2 (built 2013)\r\n");
  Config().Edition = "Basic";
  ASSERT_TRUE(Create());
  const Lines expected = {
      M("Ostrels 控制面板开始工作!"),
      M("操作系统版本号: Windows 7 Professional Service Pack 1 64-bit"),
      M("Ostrels 版本号: 1.8.2"),
      M("Ostrels 控制面板版本号: 3.22 Basic [ 编译: 2013-06-22 ]"),
      M("正在使用管理员权限运行 - 正常"),
      M("Ostrels 安装目录: \"" + root + "\""),
      M("ostrels 检查软件运行条件"),
      M("初始化模块:"),
  };
  EXPECT_EQ(Main(), expected);  // the controllers' own lines are theirs
  // The root always ends with a backslash, so the module paths can be appended to it directly.
  EXPECT_EQ(Process().root.back(), '\\');
  EXPECT_EQ(Process().version_text, "3.22 Basic");
  EXPECT_EQ(Calls("caption"), std::vector<std::string>{"caption Ostrels 中文控制面板"});
  EXPECT_EQ(Calls("header"), std::vector<std::string>{"header Ostrels 控制面板 v3.22 Basic"});
  EXPECT_EQ(Calls("font"), std::vector<std::string>{"font Arial 10"});
  // Every row with a bound controller has it; the others stay disabled.
  ASSERT_NE(FindBinding(ModuleId::kApache), nullptr);
  // Expected disable calls are gathered in kModuleIds order, because the panel's calls are
  // compared as a sequence.
  std::vector<std::string> disabled;
  for (ModuleId id : kModuleIds) {
    EXPECT_EQ(form->Module(id) != nullptr, FindBinding(id) != nullptr) << ModuleKey(id);
    if (!FindBinding(id)) disabled.push_back(std::string("disable row ") + ModuleKey(id));
  }
  EXPECT_EQ(Calls("disable row"), disabled);
  EXPECT_TRUE(panel.status_timer);
  EXPECT_TRUE(panel.network_timer);
  // Turning on the network timer is the last panel call of creation.
  EXPECT_EQ(panel.calls.back(), "network timer on");
  // Not minimised and running with admin rights, so nothing is hidden and no service button is
  // disabled.
  EXPECT_TRUE(Calls("hide").empty());
  EXPECT_TRUE(Calls("disable service").empty());
}

TEST_F(MainForm, CreationVariantsAddOrLeaveOutLines) {
  // Each case edits a fresh configuration, a copy of the facts and the launcher. It then lists
  // entries that must appear and texts that must not appear anywhere in the log.
  struct Case {
    const char* name;
    void (*setup)(tConfig&, SystemFacts&, FakeLauncher&);
    std::vector<LogEntry> must_have;
    std::vector<std::string> must_not_have;
  };
  const Case cases[] = {
      {"old windows",
       [](tConfig&, SystemFacts& f, FakeLauncher&) { f.major = 5, f.minor = 0; },
       {M("WARNING: 您的操作系统是太旧了，Ostrels不支持服务", ltError)},
       {}},
      {"windows xp",
       [](tConfig&, SystemFacts& f, FakeLauncher&) {
         // Version 5.1 is not too old, unlike 5.0, and a 32-bit system changes the suffix of the
         // system line.
         f.major = 5, f.minor = 1;
         f.is_64bit = false;
       },
       {M("操作系统版本号: Windows 7 Professional Service Pack 1 32-bit")},
       {"WARNING: 您的操作系统是太旧了，Ostrels不支持服务"}},
      {"runtime check off",
       [](tConfig& c, SystemFacts&, FakeLauncher&) { c.EnableChecks.Runtimes = false; },
       {M("VC++ 检查被禁用", ltError)},
       {}},
      {"no readme", [](tConfig&, SystemFacts&, FakeLauncher&) {}, {M("Ostrels 版本号: 1.8.3")}, {}},
      {"disabled modules with autostart",
       [](tConfig& c, SystemFacts&, FakeLauncher&) {
         // A disabled module is reported under its configured display name, and its autostart flag
         // produces no autostart line.
         c.EnableModules.Apache = false;
         c.ASApache = true;
         c.EnableModules.Tomcat = false;
         c.ModuleNames.Tomcat = "Kater";
       },
       {M("Apache 模块 已经禁用", ltInfo), M("Kater 模块 已经禁用", ltInfo)},
       {"启用自动启动模块 \"Apache\""}},
      {"autostart",
       [](tConfig& c, SystemFacts&, FakeLauncher&) {
         c.ASApache = true;
         c.ASMySQL = true;
       },
       {M("启用自动启动模块 \"Apache\""), M("启用自动启动模块 \"MySQL\"")},
       {"启用自动启动模块 \"Tomcat\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The globals and the log are shared with the fixture and are reset per case. The form is
    // local, so every case gets a fresh one.
    Config() = tConfig{};
    Process() = ProcessValues{};
    log.lines.clear();
    // The case changes a copy, so the fixture's facts stay the same for the next case.
    SystemFacts f = facts;
    c.setup(Config(), f, launcher);
    TfMain form_under_test(env);
    ASSERT_TRUE(form_under_test.FormCreate(f));
    for (const auto& line : c.must_have)
      EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), line), log.lines.end()) << line;
    for (const auto& text : c.must_not_have) {
      for (const auto& l : log.lines) EXPECT_NE(l.text, text);
    }
  }
}

TEST_F(MainForm, SpecialCharactersInTheRootWarnOnceOrTwice) {
  const struct {
    const char* folder;
    int warnings;
  } cases[] = {{"plain", 0}, {"my tools(x86)", 2}, {"my tools", 1}, {"a&b", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    Process() = ProcessValues{};
    log.lines.clear();
    // Each case moves the root into a new subfolder, which changes both root and the settings
    // path.
    UseFolder(dir.Path() / c.folder);
    ASSERT_TRUE(Create());
    const auto n =
        std::count(log.lines.begin(), log.lines.end(),
                   M("WARNING: 你的安装目录中包含特殊字符。这可能会破坏程序或者脚本", ltInfo));
    EXPECT_EQ(n, c.warnings);
    // The install folder is always the sixth line, and a warning, if any, directly follows it as
    // ltInfo.
    EXPECT_EQ(log.lines[5], M("Ostrels 安装目录: \"" + root + "\""));
    if (c.warnings) {
      EXPECT_EQ(log.lines[6].type, ltInfo);
    }
  }
}

TEST_F(MainForm, WithoutAdminRightsYesQuitsAndNoDisablesServiceButtons) {
  launcher.admin = false;
  // Answering no to the admin question continues the creation but disables the service buttons.
  panel.answers = {false};
  ASSERT_TRUE(Create());
  EXPECT_EQ(panel.questions,
            std::vector<std::string>{"admin? 本软件需要管理员权限运行, 现在返回!"});
  // One service button is disabled for each of five rows.
  EXPECT_EQ(Calls("disable service").size(), 5u);
  EXPECT_FALSE(panel.ended);
  for (const auto& l : log.lines) EXPECT_NE(l.text, "正在使用管理员权限运行 - 正常");

  log.lines.clear();
  panel.calls.clear();
  // Answering yes ends the program, and FormCreate then returns false.
  panel.answers = {true};
  Process() = ProcessValues{};
  EXPECT_FALSE(Create());
  EXPECT_TRUE(panel.ended);
  EXPECT_TRUE(Process().quitting);
  EXPECT_EQ(log.lines.back().text,
            "Ostrels 控制面板版本号: 3.22  [ 编译: 2013-06-22 ]");  // nothing after the question
  // The status timer is never started after the program has ended.
  EXPECT_FALSE(panel.status_timer && Calls("status timer").size() > 0);
}

TEST_F(MainForm, WindowPositionAndMinimised) {
  panel.bounds = {10, 20, 731, 515};
  // A width and height of -1 keep the panel's own size (731 by 515), while the left and top are
  // applied.
  Config().WindowSettings = {300, 200, -1, -1};
  ASSERT_TRUE(Create());
  EXPECT_EQ(panel.bounds, (Bounds{300, 200, 731, 515}));

  Process() = ProcessValues{};
  // In the second run all four stored values reach the panel, including the -1 values.
  Config().WindowSettings = {-1, -1, 800, 600};
  Config().Minimized = true;
  panel.calls.clear();
  ASSERT_TRUE(Create());
  EXPECT_EQ(panel.bounds, (Bounds{-1, -1, 800, 600}));
  // With Minimized set, hiding is the first thing creation asks of the panel.
  EXPECT_EQ(panel.calls.front(), "hide minimized");
}

// A window placed at screen (300, 200) and then hidden reports its normal
// rectangle relative to the work area; with the taskbar at the top or left
// the stored position must still be (300, 200), run after run.
TEST(WindowPosition, HiddenWindowsPlaceIsStoredInScreenCoordinates) {
  const struct {
    const char* taskbar;
    int offset_x, offset_y;
  } cases[] = {{"bottom", 0, 0}, {"top", 0, 40}, {"left", 62, 0}, {"top and left", 62, 40}};
  const Bounds on_screen{300, 200, 731, 515};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taskbar);
    Bounds stored = on_screen;
    for (int run = 0; run < 3; ++run) {  // each run: SetBounds(stored), hidden, quit, store
      // The hidden window reports its place less the taskbar offsets, and ScreenFromWorkspace must
      // add them back. With the taskbar at the top, 300,160 becomes 300,200 again, so three rounds
      // do not drift.
      const Bounds workspace{stored.left - c.offset_x, stored.top - c.offset_y, stored.width,
                             stored.height};
      stored = ScreenFromWorkspace(workspace, c.offset_x, c.offset_y);
    }
    EXPECT_EQ(stored, on_screen);
  }
}

TEST_F(MainForm, TimersRefreshAndFilterTheirLines) {
  // ShowDebug is on but DebugLevel is 0, so the ltDebugDetails line of the network refresh is
  // filtered out at first.
  Config().ShowDebug = true;
  ASSERT_TRUE(Create());
  log.lines.clear();
  form->UpdateNetworking();
  EXPECT_TRUE(log.lines.empty());  // DebugLevel 0
  Config().DebugLevel = 1;
  form->UpdateNetworking();
  EXPECT_EQ(log.lines, Lines{M("更新网络表...", ltDebugDetails)});

  const std::string httpd = Process().root + "apache\\bin\\httpd.exe";
  // Two processes at the root's module path make row 0 running and light green. The caption joins
  // both pids with a carriage return.
  procs.procs = {{"httpd.exe", 40, httpd}, {"httpd.exe", 41, httpd}};
  form->UpdateStatusAll();
  EXPECT_TRUE(form->Module(ModuleId::kApache)->isRunning);
  EXPECT_EQ(panel.rows[0].colour, StatusColour::kLightGreen);
  EXPECT_EQ(panel.rows[0].pid_caption, "40\r41");
}

TEST_F(MainForm, QuitSavesPositionSettingsAndAppendsTheLog) {
  ASSERT_TRUE(Create());
  panel.bounds = {11, 22, 733, 520};
  panel.log_lines = {"10:00:00  [main] \tfirst", "10:00:01  [Apache] \tsecond"};
  const std::string log_path = root + "ostrel-control.log";
  EXPECT_EQ(form->LogFilePath(), log_path);
  // Existing content is kept. Each panel line is appended through the facts' wrap function and
  // ends with CRLF, and one empty line closes the block.
  testutil::WriteFile(log_path, "old\r\n");
  form->Quit();
  EXPECT_TRUE(Process().quitting);
  // Quit pumps pending messages exactly once before ending the panel.
  EXPECT_EQ(Calls("process messages").size(), 1u);
  EXPECT_TRUE(panel.ended);
  log.lines.clear();
  EXPECT_TRUE(form->FormDestroy());
  // Destruction logs two lines and frees the controllers.
  EXPECT_EQ(log.lines, (Lines{M("Ostrels 模块"), M("Ostrels 管理中心")}));
  EXPECT_EQ(form->Module(ModuleId::kApache), nullptr);
  EXPECT_EQ(testutil::ReadFile(log_path),
            "old\r\n<10:00:00  [main] \tfirst>\r\n<10:00:01  [Apache] \tsecond>\r\n\r\n");
  tConfig saved;
  // Reading the settings back into a fresh tConfig shows the saved bounds, and the empty box shows
  // loading raised no message.
  LoadSettings(saved, Process().settings_path, box);
  EXPECT_EQ(saved.WindowSettings.Left, 11);
  EXPECT_EQ(saved.WindowSettings.Top, 22);
  EXPECT_EQ(saved.WindowSettings.Width, 733);
  EXPECT_EQ(saved.WindowSettings.Height, 520);
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(MainForm, LogFileThatCannotBeWrittenIsReported) {
  ASSERT_TRUE(Create());
  std::filesystem::create_directories(std::filesystem::path(std::u8string(
      form->LogFilePath().begin(), form->LogFilePath().end())));  // a folder in its place
  // A folder at the log path makes the write fail, so FormDestroy reports false.
  EXPECT_FALSE(form->FormDestroy());
  tConfig saved;
  LoadSettings(saved, Process().settings_path, box);
  EXPECT_EQ(saved.WindowSettings.Left, panel.bounds.left);  // settings were saved before
}

TEST_F(MainForm, CloseOnlyDuringLogOff) {
  ASSERT_TRUE(Create());
  // Closing is refused until a session end is queried, and that query also ends the panel.
  EXPECT_FALSE(form->CloseAllowed());
  form->QueryEndSession();
  EXPECT_TRUE(form->CloseAllowed());
  EXPECT_TRUE(panel.ended);
}

TEST_F(MainForm, ExceptionsAreLoggedWithTheirFrames) {
  ASSERT_TRUE(Create());
  log.lines.clear();
  // The message and each frame become separate ltError lines under the EXCEPTION tag, in order.
  form->LogException("boom", {"[0001] ostrel-control.exe", "[0002] KERNEL32.dll"});
  EXPECT_EQ(log.lines, (Lines{{"EXCEPTION", "boom", ltError},
                              {"EXCEPTION", "[0001] ostrel-control.exe", ltError},
                              {"EXCEPTION", "[0002] KERNEL32.dll", ltError}}));
}

class RowCommands : public MainForm {
 protected:
  // Every row test starts with a created form and the module's controller at hand. The log and
  // panel calls are cleared, so only the command's own effects remain.
  void SetUp() override {
    MainForm::SetUp();
    ASSERT_TRUE(Create());
    apache = form->Module(ModuleId::kApache);
    log.lines.clear();
    panel.calls.clear();
  }
  // The launched installer registers the service.
  void InstallerSucceeds() {
    // on_wait runs while the launcher waits. It registers the service as stopped with pid 0, so
    // the next query finds it installed.
    launcher.on_wait = [this] { scm.services["apache"] = {State::kStopped, "\"x\"", 0}; };
  }
  // The form owns this controller. Destroying or recreating the form frees it, so tests that
  // recreate the form fetch it again.
  tBaseModule* apache = nullptr;
};

TEST_F(RowCommands, RunningModuleRefusesTheServiceCommandWithoutAsking) {
  // The service command is refused whether or not the module is a service, as long as it runs.
  for (bool service : {false, true}) {
    log.lines.clear();
    apache->isRunning = true;
    apache->isService = service;
    form->ServiceClick(ModuleId::kApache);
    EXPECT_EQ(log.lines, Lines{A("服务无法卸载, 该服务正在运行中..", ltError)});
    EXPECT_TRUE(panel.questions.empty());
    EXPECT_TRUE(launcher.calls.empty());
  }
}

TEST_F(RowCommands, AnsweringNoChangesNothing) {
  // No answer is queued, so the question gets a no. Nothing is logged or launched, and the status
  // timer is left alone.
  form->ServiceClick(ModuleId::kApache);
  EXPECT_EQ(panel.questions, std::vector<std::string>{"confirm? 请确认安装 Apache 服务!"});
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_TRUE(Calls("status timer").empty());
}

TEST_F(RowCommands, InstallReportsSuccessInBlueWithTheModulesTag) {
  InstallerSucceeds();
  panel.answers = {true};
  form->ServiceClick(ModuleId::kApache);
  EXPECT_TRUE(apache->isService);
  EXPECT_EQ(log.lines.back(), A("Apache 服务安装 Or 卸载成功!", ltInfo));
  // The status timer is stopped around the command and restarted after it.
  EXPECT_EQ(Calls("status timer"),
            (std::vector<std::string>{"status timer off", "status timer on"}));
  ASSERT_FALSE(launcher.calls.empty());
  EXPECT_NE(launcher.calls[0].params.find("-k install"), std::string::npos);
  EXPECT_EQ(panel.rows[0].service_image, kImageService);

  // And removed again: the question changes.
  launcher.on_wait = [this] { scm.services.clear(); };
  panel.answers = {true};
  form->ServiceClick(ModuleId::kApache);
  EXPECT_EQ(panel.questions.back(), "confirm? 请确认卸载 Apache 服务?");
  EXPECT_FALSE(apache->isService);
  EXPECT_EQ(log.lines.back(), A("Apache 服务安装 Or 卸载成功!", ltInfo));
}

TEST_F(RowCommands, UnchangedStateIsReportedWithTheHintOnWindowsFive) {
  // No installer registers the service here, so its state stays unchanged. Only a major version of
  // 5 adds the hint line.
  for (std::uint32_t major : {6u, 5u}) {
    SCOPED_TRACE(major);
    facts.major = major;
    Process() = ProcessValues{};
    // Recreating the form frees the previous controllers, so apache is fetched again.
    ASSERT_TRUE(Create());
    apache = form->Module(ModuleId::kApache);
    log.lines.clear();
    panel.answers = {true};
    form->ServiceClick(ModuleId::kApache);
    // If the failure line is missing, from is end(), the tail is empty and the comparison fails.
    auto from = std::find(log.lines.begin(), log.lines.end(),
                          A("Apache服务没有安装或者卸载成功!", ltError));
    const Lines tail(from, log.lines.end());
    Lines expected{A("Apache服务没有安装或者卸载成功!", ltError)};
    if (major == 5) {
      expected.push_back(A(
          "一个可能的故障原因：在Windows安全设置! 必须取消: \"保护我的计算机和数据不受未授权程序的活动\"复选框",
          ltError));
    }
    EXPECT_EQ(tail, expected);
  }
}

// Quit (tray, Quit button, log-off) delivered by the pump of a command that
// waits for "net" or an installer: the wait ends, the command finishes with
// its controller alive, and only then does the program end (the window's
// destruction frees the controllers).
TEST_F(RowCommands, QuitDuringAWaitEndsTheProgramOnlyAfterTheCommand) {
  struct Case {
    const char* name;
    bool running;
    void (*click)(TfMain&);
    const char* last_row_call;  // the command's own last call on the panel
  };
  const Case cases[] = {
      {"start", false, [](TfMain& f) { f.ActionClick(ModuleId::kApache); }, "enable action Apache"},
      {"stop", true, [](TfMain& f) { f.ActionClick(ModuleId::kApache); }, "enable action Apache"},
      {"tray stop", true, [](TfMain& f) { f.TrayControlClick(ModuleId::kApache); },
       "enable tray Apache"},
      {"service", false, [](TfMain& f) { f.ServiceClick(ModuleId::kApache); }, "status timer on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Process() = ProcessValues{};
    ASSERT_TRUE(Create());
    apache = form->Module(ModuleId::kApache);
    // The service case starts from no service and runs the installer. The others run as services,
    // so start and stop launch net and wait for it.
    const bool service_click = std::string(c.name) == "service";
    apache->isService = !service_click;
    apache->isRunning = c.running;
    panel.calls.clear();
    panel.ended = false;
    panel.answers = {true};
    log.lines.clear();
    if (service_click) InstallerSucceeds();
    // Twenty timeouts keep the wait going, so only the quit can end it.
    launcher.waits.assign(20, ILauncher::WaitResult::kTimeout);
    launcher.messages_processed = 0;
    bool quit_sent = false;
    // The first message pump during the wait sends one Quit.
    launcher.on_messages = [&] {
      if (quit_sent) return;
      quit_sent = true;
      form->Quit();
    };
    // Ending the panel destroys the form as the window's destruction would, freeing the
    // controllers.
    panel.on_end = [&] { EXPECT_TRUE(form->FormDestroy()); };
    c.click(*form);
    launcher.on_messages = nullptr;
    panel.on_end = nullptr;
    EXPECT_TRUE(quit_sent);
    EXPECT_EQ(launcher.messages_processed, 1);  // the wait ended at the quit
    EXPECT_TRUE(panel.ended);
    const auto end = std::find(panel.calls.begin(), panel.calls.end(), "end");
    const auto last = std::find(panel.calls.begin(), panel.calls.end(), c.last_row_call);
    EXPECT_LT(last - panel.calls.begin(), end - panel.calls.begin())
        << "the program ended inside the command";
    EXPECT_EQ(form->Module(ModuleId::kApache), nullptr);  // freed once the command had returned
    for (const auto& l : log.lines) {  // the helper reported 0: a quit is no failure
      EXPECT_EQ(l.text.find("返回代码"), std::string::npos) << l.text;
    }
  }
}

TEST_F(RowCommands, StartStopDisablesTheButtonMeanwhile) {
  form->ActionClick(ModuleId::kApache);
  // The module is not a service and none is installed, so only the hint is logged. The button is
  // still disabled and enabled again around the command.
  EXPECT_EQ(panel.calls,
            (std::vector<std::string>{"disable action Apache", "enable action Apache"}));
  EXPECT_EQ(log.lines, Lines{A("请先安装 Apache 服务", ltError)});
  panel.calls.clear();
  form->TrayControlClick(ModuleId::kApache);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"disable tray Apache", "enable tray Apache"}));
  // A disabled module's row has no controller: its commands do nothing.
  Config().EnableModules.MySQL = false;
  Process() = ProcessValues{};
  ASSERT_TRUE(Create());
  EXPECT_EQ(form->Module(ModuleId::kMySQL), nullptr);
  panel.calls.clear();
  log.lines.clear();
  form->ActionClick(ModuleId::kMySQL);
  form->ServiceClick(ModuleId::kMySQL);
  form->ConfigClick(ModuleId::kMySQL);
  form->LogsClick(ModuleId::kMySQL);
  EXPECT_TRUE(panel.calls.empty());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(RowCommands, ConfigAndLogsPopUpTheirMenus) {
  // The two user files become the children of menu entry 6.
  Config().UserConfig.Apache = {"a.conf", "b.conf"};
  form->ConfigClick(ModuleId::kApache);
  form->LogsClick(ModuleId::kApache);
  ASSERT_EQ(panel.popups.size(), 2u);
  EXPECT_EQ(panel.popups[0], ConfigMenu(ModuleId::kApache, Config()));
  EXPECT_EQ(panel.popups[0][6].children.size(), 2u);
  EXPECT_EQ(panel.popups[1], LogsMenu(ModuleId::kApache, Config(), true));
}

TEST_F(RowCommands, MenuEntriesOpenTheEditorWithTheQuotedPathOrTheFolder) {
  // With ShowDebug on, the launch line is logged as ltDebug. The relative path is joined to the
  // root and passed quoted to the editor.
  Config().ShowDebug = true;
  Config().EditorApp = "notepad.exe";
  form->GeneralClick({"my.ini", "mysql\\bin\\my.ini", kOpenInEditor, {}});
  const std::string full = Process().root + "mysql\\bin\\my.ini";
  ASSERT_EQ(launcher.calls.size(), 1u);
  EXPECT_EQ(launcher.calls[0].what, "open");
  EXPECT_EQ(launcher.calls[0].file, "notepad.exe");
  EXPECT_EQ(launcher.calls[0].params, "\"" + full + "\"");
  EXPECT_EQ(launcher.calls[0].show, kSwShow);
  EXPECT_EQ(log.lines, Lines{M("Executing notepad.exe \"" + full + "\"", ltDebug)});

  log.lines.clear();
  // A folder entry opens the joined path itself with no parameters, and its line is logged as
  // ltDefault.
  form->GeneralClick({"<Browse>", "mysql", kOpenFolder, {}});
  ASSERT_EQ(launcher.calls.size(), 2u);
  EXPECT_EQ(launcher.calls[1].file, Process().root + "mysql");
  EXPECT_EQ(launcher.calls[1].params, "");
  EXPECT_EQ(log.lines, Lines{M("Executing \"" + Process().root + "mysql\"")});

  // An entry with an empty path launches nothing.
  form->GeneralClick({"-", "", kOpenInEditor, {}});
  EXPECT_EQ(launcher.calls.size(), 2u);
}

TEST_F(RowCommands, AnEditorOrFolderThatCannotBeOpenedIsReported) {
  Config().EditorApp = "c:\\no\\such-editor.exe";
  // A result of 2 from opening is logged as an error together with its system text.
  launcher.open_result = 2;
  form->GeneralClick({"my.ini", "mysql\\bin\\my.ini", kOpenInEditor, {}});
  EXPECT_EQ(log.lines, Lines{M("无法启动 c:\\no\\such-editor.exe: 2 - File not found.", ltError)});
  log.lines.clear();
  form->GeneralClick({"<Browse>", "mysql", kOpenFolder, {}});
  // For a folder, the launch line is logged before the failure.
  EXPECT_EQ(log.lines,
            (Lines{M("Executing \"" + Process().root + "mysql\""),
                   M("无法启动 " + Process().root + "mysql: 2 - File not found.", ltError)}));
}

}  // namespace

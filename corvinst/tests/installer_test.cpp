/*
 * Drives Install against FakeServiceManager and RecordingNotifier, checking the service it
 * registers, the order of its calls on the manager and the one message it shows. Each test builds
 * a fresh manager and notifier, so the recorded services, calls and messages start empty. The
 * success tests check the stored properties, and check that a failure to set the description or
 * restart policy still counts as installed. The failure tests run as a parameter table and check
 * that nothing is created, which calls were made and which error text appears. The last test pins
 * the command-line limit at 255 characters.
 */
#include "core/installer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fake_service_manager.h"

namespace {

using namespace corvinst;
using corvinst_test::FakeServiceManager;
using corvinst_test::RecordingNotifier;
using Calls = std::vector<std::string>;
using Shown = std::vector<std::pair<std::string, std::string>>;

// Install receives this as the installer's own module path; the expected binary paths show a
// quoted corvane.exe in the same folder, not this file.
const char kModule[] = R"(C:\Corvane\corvinst.exe)";

// Sets all three fields, for tests that need something other than the defaults (Corvane32, no
// desktop, no auto start).
InstallChoice Choice(std::string name, bool desktop, bool auto_start) {
  InstallChoice choice;
  choice.service_name = std::move(name);
  choice.desktop = desktop;
  choice.auto_start = auto_start;
  return choice;
}

// With both options on, the service type becomes 0x110 and the start type 2, and the switch
// becomes -sw instead of -s.
TEST(InstallSucceeds, CreatesTheServiceWithDescriptionAndRestartPolicy) {
  FakeServiceManager manager;
  RecordingNotifier notifier;
  const InstallResult result =
      Install(Choice("Corvane32", true, true), kModule, "-x test", manager, notifier);

  EXPECT_EQ(result, InstallResult::kInstalled);
  ASSERT_EQ(manager.services.count("Corvane32"), 1u);
  const auto& service = manager.services.at("Corvane32");
  EXPECT_EQ(service.properties.display_name, "Corvane32");
  EXPECT_EQ(service.properties.desired_access, 0xF01FFu);
  EXPECT_EQ(service.properties.service_type, 0x110u);
  EXPECT_EQ(service.properties.start_type, 2u);
  EXPECT_EQ(service.properties.error_control, 1u);
  // The caller's arguments follow the switch after one blank, so "-x test" ends the path.
  EXPECT_EQ(service.properties.binary_path, R"("C:\Corvane\corvane.exe" -sw -x test)");
  EXPECT_EQ(service.description, "Corvane Mail Transport System core process");
  ASSERT_TRUE(service.failure_actions.has_value());
  EXPECT_EQ(service.failure_actions->reset_period_s, 6000u);
  // This loop also passes when no actions are stored; only the type and delay of stored actions
  // are checked.
  for (const FailureAction& action : service.failure_actions->actions) {
    EXPECT_EQ(action.type, 1u);  // restart the service
    EXPECT_EQ(action.delay_ms, 60000u);
  }
  // Each shown entry is (text, caption); success uses a different caption from the error cases.
  EXPECT_EQ(notifier.shown,
            (Shown{{"Corvane/32 Service successfully installed.", "Corvane Service Installer"}}));
}

TEST(InstallSucceeds, UsesThePlainSwitchAndDemandStartByDefault) {
  FakeServiceManager manager;
  RecordingNotifier notifier;
  ASSERT_EQ(Install(InstallChoice{}, kModule, "", manager, notifier), InstallResult::kInstalled);
  const auto& properties = manager.services.at("Corvane32").properties;
  // With empty arguments the path ends at -s with no trailing blank.
  EXPECT_EQ(properties.binary_path, R"("C:\Corvane\corvane.exe" -s)");
  EXPECT_EQ(properties.service_type, 0x10u);
  EXPECT_EQ(properties.start_type, 3u);
}

TEST(InstallSucceeds, ClosesTheServiceAndTheManagerInOrder) {
  FakeServiceManager manager;
  RecordingNotifier notifier;
  Install(InstallChoice{}, kModule, "", manager, notifier);
  // The description is set before the failure actions, and the service handle is closed before the
  // manager.
  EXPECT_EQ(manager.calls, (Calls{"Open", "CreateNewService", "SetDescription", "SetFailureActions",
                                  "CloseService", "Close"}));
}

// Both setter failures are ignored: the result, the closing Close call and the success message are
// unchanged.
TEST(InstallSucceeds, EvenWhenDescriptionAndRestartPolicyCannotBeSet) {
  FakeServiceManager manager;
  manager.fail_description = true;
  manager.fail_failure_actions = true;
  RecordingNotifier notifier;
  EXPECT_EQ(Install(InstallChoice{}, kModule, "", manager, notifier), InstallResult::kInstalled);
  EXPECT_EQ(manager.services.count("Corvane32"), 1u);
  EXPECT_EQ(manager.calls.back(), "Close");
  EXPECT_EQ(notifier.shown,
            (Shown{{"Corvane/32 Service successfully installed.", "Corvane Service Installer"}}));
}

// argument_length only sets how many 'a' characters the test passes as arguments; what names the
// instance.
struct FailureCase {
  const char* what;
  bool refuse_open;
  bool refuse_create;
  std::size_t argument_length;
  InstallResult result;
  Calls calls;
  const char* text;
};

class InstallFails : public testing::TestWithParam<FailureCase> {};

TEST_P(InstallFails, ShowsOneErrorAndCreatesNothing) {
  const FailureCase& c = GetParam();
  FakeServiceManager manager;
  manager.refuse_open = c.refuse_open;
  manager.refuse_create = c.refuse_create;
  RecordingNotifier notifier;
  const std::string arguments(c.argument_length, 'a');

  EXPECT_EQ(Install(InstallChoice{}, kModule, arguments, manager, notifier), c.result);
  EXPECT_TRUE(manager.services.empty());
  EXPECT_EQ(manager.calls, c.calls);
  // Every failure shows exactly one message, under the error caption.
  EXPECT_EQ(notifier.shown, (Shown{{c.text, "Corvane/32 Service Installer Error"}}));
}

// NoServiceManager stops right after Open, with no Close. CreateRefused closes the manager without
// a CloseService call. CommandLineTooLong is rejected after Open and before CreateNewService: 28 +
// 228 = 256 characters is one over the limit. The last two share their text but return different
// results.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallFails,
    testing::Values(FailureCase{"NoServiceManager",
                                true,
                                false,
                                0,
                                InstallResult::kNoManager,
                                {"Open"},
                                "Unable to open Windows Service Manager (check rights)."},
                    FailureCase{"CreateRefused",
                                false,
                                true,
                                0,
                                InstallResult::kCreateFailed,
                                {"Open", "CreateNewService", "Close"},
                                "Failed while creating service."},
                    // "C:\Corvane\corvane.exe" -s + blank = 28 characters; 228 more make 256.
                    FailureCase{"CommandLineTooLong",
                                false,
                                false,
                                228,
                                InstallResult::kNoCommandLine,
                                {"Open", "Close"},
                                "Failed while creating service."}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

// The first install uses desktop and no auto start; the second asks for the opposite, which would
// reveal an overwrite.
TEST(InstallFailsToo, WhenTheNameIsTakenTheSecondTime) {
  FakeServiceManager manager;
  RecordingNotifier notifier;
  ASSERT_EQ(Install(Choice("Mail", true, false), kModule, "", manager, notifier),
            InstallResult::kInstalled);
  EXPECT_EQ(Install(Choice("Mail", false, true), kModule, "", manager, notifier),
            InstallResult::kCreateFailed);
  // One success message from the first install, then the error from the second.
  ASSERT_EQ(notifier.shown.size(), 2u);
  EXPECT_EQ(notifier.shown[1],
            (std::pair<std::string, std::string>{"Failed while creating service.",
                                                 "Corvane/32 Service Installer Error"}));
  // The first service is left as it was.
  EXPECT_EQ(manager.services.at("Mail").properties.service_type, 0x110u);
  EXPECT_EQ(manager.services.at("Mail").properties.start_type, 3u);
}

TEST(InstallFailsToo, WhenTheInstallersOwnPathIsUnknown) {
  FakeServiceManager manager;
  RecordingNotifier notifier;
  // An empty module path gives no command line, so the manager is opened and closed without
  // creating anything.
  EXPECT_EQ(Install(InstallChoice{}, "", "", manager, notifier), InstallResult::kNoCommandLine);
  EXPECT_TRUE(manager.services.empty());
  EXPECT_EQ(manager.calls, (Calls{"Open", "Close"}));
  EXPECT_EQ(notifier.shown,
            (Shown{{"Failed while creating service.", "Corvane/32 Service Installer Error"}}));
}

TEST(InstallLimit, Accepts255CharacterCommandLine) {
  FakeServiceManager manager;
  RecordingNotifier notifier;
  // "C:\Corvane\corvane.exe" -s + blank = 28 characters, and 227 more.
  EXPECT_EQ(Install(InstallChoice{}, kModule, std::string(227, 'a'), manager, notifier),
            InstallResult::kInstalled);
  // 28 + 227 = 255 is accepted, and the stored length shows the path was kept whole.
  EXPECT_EQ(manager.services.at("Corvane32").properties.binary_path.size(), 255u);
}

}  // namespace

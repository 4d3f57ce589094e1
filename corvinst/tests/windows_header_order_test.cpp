// The installer's core interface in a file that includes <windows.h> after
// it. With UNICODE, <windows.h> defines names such as CreateService as
// macros; a method of ServiceManager named like one of them would be spelt
// one way here and another way in the core (which never sees <windows.h>):
// two definitions of one class, and an override below that overrides nothing.
// This file compiles only while the interface's names are free of those
// macros, and the install below goes through each method.
#include "core/installer.h"
#include "core/service_manager.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_service_manager.h"

namespace {

TEST(ServiceManagerAfterWindowsHeader, RunsTheWholeInstallThroughTheFake) {
  corvinst_test::FakeServiceManager manager;
  corvinst_test::RecordingNotifier notifier;
  corvinst::InstallChoice choice;
  EXPECT_EQ(corvinst::Install(choice, R"(C:\Mail Server\corvinst.exe)", "", manager, notifier),
            corvinst::InstallResult::kInstalled);
  EXPECT_EQ(manager.calls.size(), 6u);
  ASSERT_EQ(manager.services.count("Corvane32"), 1u);
  EXPECT_EQ(manager.services.at("Corvane32").properties.binary_path,
            R"("C:\Mail Server\corvane.exe" -s)");
}

}  // namespace

/*
 * Drives the command tasks directly through a Recorded context and checks the exact text they
 * emit. It covers the separator chosen from the log length passed in, the message number kept as
 * status, and the repair-then-ID-check sequence. It also covers the path helpers behind the file
 * pickers and the validation and success paths of the move task, which reports through TaskUi
 * callbacks instead of the log.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "run_fixture.h"
#include "command/tasks.h"
#include "testutil.h"

using namespace foldmend;
using namespace foldmend_test;
using namespace testutil;

TEST(Tasks, SeparatorOnlyAfterTheLogHoldsText) {
  Recorded r;
  // The third argument is the current log length: 0 and 2 give no separator and 3 gives one, so
  // the boundary lies between 2 and 3.
  CheckTask(r.ctx, "", 0);
  EXPECT_EQ(r.text, "#041 No matching folder files found.\r\n");
  // The number of the "#041" message is kept as the output's status.
  EXPECT_EQ(r.ctx.out.Status(), 41);
  r.text.clear();
  CheckTask(r.ctx, "", 2);
  EXPECT_EQ(r.text, "#041 No matching folder files found.\r\n");
  r.text.clear();
  CheckTask(r.ctx, "", 3);
  EXPECT_EQ(r.text, std::string(kSeparator) + "#041 No matching folder files found.\r\n");
}

TEST(Tasks, RepairThenFixIdsLines) {
  ScratchDir dir;
  Recorded r;
  // One folder named IN with a single message; f.master is the path of its master file.
  Folder f = WriteFolder(dir.Str(), "IN", {{SimpleMessage("a")}});
  std::string tmp = dir.Str();
  // The lambda answers getenv calls: only TEMP resolves, to the scratch folder, so the repair's
  // temporary files land there.
  RepairTask(r.ctx, f.master, 0, [&](const char* n) -> const char* {
    return std::string(n) == "TEMP" ? tmp.c_str() : nullptr;
  });
  EXPECT_EQ(
      r.text,
      "Repairing folder '" + f.master +
          "'...\r\nIndex rebuilt from the master file: 1 message(s), 1 of them given a new ID.\r\n"
          "Folder repair completed normally - checking message IDs...\r\n"
          "No ID corrections were required in folder 'IN.VTM'.\r\n"
          "ID checking and correction completed without errors.\r\n"
          "** Repair process completed normally. **\r\n");
  r.text.clear();
  // A master that does not exist; only the closing line is checked, and the stream is shown on
  // failure.
  RepairTask(r.ctx, dir.File("NONE.VTM"), 0, [](const char*) -> const char* { return nullptr; });
  EXPECT_TRUE(EndsWith(r.text, "** Errors occurred while repairing the folder.\r\n")) << r.text;
}

TEST(Tasks, SettingsPickerKeepsTheRootsBackslash) {
  struct Case {
    const char* chosen;
    const char* dir;
  } cases[] = {
      {"C:\\VMAIL.INI", "C:\\"},
      {"C:\\USERS\\ANN\\VMAIL.INI", "C:\\USERS\\ANN"},
      {"\\\\SERVER\\SHARE\\VMAIL.INI", "\\\\SERVER\\SHARE"},
      {"VMAIL.INI", ""},
  };
  // SettingsDirectory drops the file name. A drive root keeps its backslash ("C:\\"), a UNC share
  // does not, and a bare name gives "".
  for (const auto& c : cases) EXPECT_EQ(SettingsDirectory(c.chosen), c.dir) << c.chosen;
  // An empty field makes the picker start from the last chosen path.
  EXPECT_EQ(PickerStart("", "C:\\LAST.VTM"), "C:\\LAST.VTM");
  // A field longer than the picker's buffer is cut to its first 254 characters.
  EXPECT_EQ(PickerStart(std::string(300, 'x'), "C:\\LAST.VTM"), std::string(254, 'x'));
}

namespace {

// settings and box exist as folders, dst does not. ui records each message box text in boxes and
// counts the not-accessible dialog in not_accessible.
struct MovePage : Recorded {
  ScratchDir root;
  std::string settings = root.File("settings"), box = root.File("box"), dst = root.File("new");
  std::vector<std::string> boxes;
  int not_accessible = 0;
  TaskUi ui{[this](const std::string& t) { boxes.push_back(t); }, [this] { ++not_accessible; }};
  MovePage() {
    std::filesystem::create_directories(settings);
    std::filesystem::create_directories(box);
    ctx.quiet = true;
  }
};

}  // namespace

TEST(Tasks, MovePageStopsWithItsMessages) {
  {
    MovePage p;
    // Each of the four failing calls returns 0 and adds exactly one message box, in the order
    // listed below.
    EXPECT_EQ(MoveTask(p.ctx, "", p.dst, 0, p.ui), 0);
    EXPECT_EQ(MoveTask(p.ctx, p.settings, "", 0, p.ui), 0);
    EXPECT_EQ(MoveTask(p.ctx, p.settings, p.dst, 0, p.ui), 0);
    WriteAll(p.settings + "/VMAIL.INI", "[GENERAL]\r\nOther=1\r\n");
    EXPECT_EQ(MoveTask(p.ctx, p.settings, p.dst, 0, p.ui), 0);
    EXPECT_EQ(p.boxes, (std::vector<std::string>{
                           "Must enter values in both fields.", "Must enter values in both fields.",
                           "There is no VMAIL.INI in the source directory you have entered.",
                           "Unable to determine mailbox location."}));
    // A mailbox location that does not exist triggers the not-accessible callback instead of a
    // message box, and the destination is never created.
    WriteAll(p.settings + "/VMAIL.INI",
             "[GENERAL]\r\nHome mailbox location = " + p.root.File("gone") + "\r\n");
    EXPECT_EQ(MoveTask(p.ctx, p.settings, p.dst, 0, p.ui), 0);
    EXPECT_EQ(p.not_accessible, 1);
    EXPECT_FALSE(std::filesystem::exists(p.dst));
  }
  {
    MovePage p;
    WriteAll(p.box + "/IN.VTM", "m");
    WriteAll(p.settings + "/VMAIL.INI", "[GENERAL]\r\nHome mailbox location = " + p.box + "\r\n");
    // Success returns 1, copies the mailbox file and rewrites the location line in VMAIL.INI to
    // the destination, with no message box.
    EXPECT_EQ(MoveTask(p.ctx, p.settings, p.dst, 0, p.ui), 1);
    EXPECT_EQ(ReadAll(p.dst + "/IN.VTM"), "m");
    EXPECT_EQ(ReadAll(p.settings + "/VMAIL.INI"),
              "[GENERAL]\r\nHome mailbox location = " + p.dst + "\r\n");
    EXPECT_TRUE(p.boxes.empty());
  }
}

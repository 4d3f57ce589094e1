/*
 * Runs MoveMailbox and the settings-file helpers against scratch directories, then checks the
 * files on disk and the text and status the context records. MoveRun gives each test a fresh root
 * holding an existing source directory "old" and a destination path "new/deep/box" that is not
 * created beforehand. Recorder hangs on the context's progress pointer and logs every callback as
 * a string, so a test can pin the exact order of open, per-file, gauge, cleanup and close events.
 * Nothing is shared between tests.
 */
#include <gtest/gtest.h>

#include "platform/fileio.h"
#include "fixture.h"
#include "ops/move.h"
#include "folder/format.h"
#include "run_fixture.h"
#include "testutil.h"

using namespace foldmend;
using namespace foldmend_test;
using namespace testutil;

namespace {

// Logs each MoveProgress callback in arrival order; Open drops its arguments, and Gauge becomes
// "done/total", so one 2048-byte file shows as "2048/2048".
struct Recorder : MoveProgress {
  std::vector<std::string> events;
  void Open(const std::string&, const std::string&) override { events.push_back("open"); }
  void CurrentFile(const std::string& n) override { events.push_back(n); }
  void Gauge(std::uint64_t d, std::uint64_t t) override {
    events.push_back(std::to_string(d) + "/" + std::to_string(t));
  }
  void Close() override { events.push_back("close"); }
};

// Members initialise in declaration order, so root exists before tmp, src and dst are derived from
// it.
struct MoveRun : Recorded {
  ScratchDir root;
  std::string tmp = root.Str();
  std::string src = root.File("old"), dst = root.File("new/deep/box");
  // Only the source is created; none of the destination's directories exist until the move makes
  // them.
  MoveRun() { std::filesystem::create_directories(src); }
};

}  // namespace

// Only the .VTM file moves: the settings file, HOMEBOX.VT, the .cnm file and the subdirectory stay
// in the source. A null settings pointer means no settings file is patched.
TEST(Move, MovesFolderFilesAndLeavesTheRest) {
  MoveRun m;
  WriteAll(m.src + "/IN.VTM", std::string(2048, 'm'));
  WriteAll(m.src + "/VMAIL.INI", "[GENERAL]\r\nHome mailbox location = C:\\OLD\r\n");
  WriteAll(m.src + "/HOMEBOX.VT", "h");
  WriteAll(m.src + "/NEW1.cnm", "n");
  std::filesystem::create_directories(m.src + "/sub");
  Recorder pr;
  // Set before the call so that every event, from open onward, is captured.
  m.ctx.progress = &pr;
  EXPECT_EQ(MoveMailbox(m.ctx, m.src, m.dst, nullptr, true), 1);
  EXPECT_EQ(ReadAll(m.dst + "/IN.VTM"), std::string(2048, 'm'));
  EXPECT_FALSE(std::filesystem::exists(m.src + "/IN.VTM"));
  for (const char* left : {"VMAIL.INI", "HOMEBOX.VT", "NEW1.cnm", "sub"})
    EXPECT_TRUE(std::filesystem::exists(m.src + "/" + left)) << left;
  // Compared whole, with CRLF line ends; the single 2048-byte file is reported as "1 files, 2KB".
  EXPECT_EQ(
      m.text,
      "Moving mailbox from '" + m.src + "' to '" + m.dst +
          "'...\r\nPreparing to move data...\r\nMoving 1 files, 2KB\r\n"
          "Moving 'IN.VTM'...\r\nCleaning up source directory...\r\nMailbox successfully moved.\r\n");
  // The cleanup step arrives through CurrentFile as its own name, after the last gauge and before
  // close.
  EXPECT_EQ(pr.events, (std::vector<std::string>{"open", "IN.VTM", "2048/2048",
                                                 "*** Cleaning up...", "close"}));
}

// Moving a directory onto itself fails at its first copy with status 4 and returns -1, leaving the
// file as it was.
TEST(Move, SameDirectoryFailsAtTheFirstFileAndDeletesNothing) {
  MoveRun m;
  WriteAll(m.src + "/A.VTM", "a");
  m.ctx.quiet = true;
  EXPECT_EQ(MoveMailbox(m.ctx, m.src, m.src, nullptr, true), -1);
  EXPECT_EQ(ReadAll(m.src + "/A.VTM"), "a");
  EXPECT_EQ(m.ctx.out.Status(), 4);
  EXPECT_NE(m.text.find("#004 MOVE: An error occurred copying 'A.VTM' - move aborted.\r\n"),
            std::string::npos);
  // Cleared so the second call's output is compared whole; quiet is still set, yet the #003 line
  // is written.
  m.text.clear();
  EXPECT_EQ(MoveMailbox(m.ctx, m.root.File("none"), m.dst, nullptr, true), -1);
  EXPECT_EQ(m.text, "#003 MOVE: source directory does not exist.\r\n");
}

// Only the location line under [General] is rewritten; the same key under [OTHER] stays, and the
// LF line ends come back as CRLF.
TEST(Move, PatchesTheSettingsFileOnlyInGeneral) {
  MoveRun m;
  std::string settings = m.root.File("settings");
  std::filesystem::create_directories(settings);
  WriteAll(
      settings + "/VMAIL.INI",
      "[OTHER]\nHome mailbox location = C:\\OLD\n[General]\nHome mailbox location = C:\\OLD\nX=1\n");
  std::string loc;
  EXPECT_TRUE(ReadMailboxLocation(m.ctx, settings + "/VMAIL.INI", loc));
  EXPECT_EQ(loc, "C:\\OLD");
  // The pointer names the directory that holds VMAIL.INI; an empty source still succeeds and
  // reports 0 files, 0KB.
  EXPECT_EQ(MoveMailbox(m.ctx, m.src, m.dst, &settings, true), 1);
  EXPECT_EQ(ReadAll(settings + "/VMAIL.INI"),
            "[OTHER]\r\nHome mailbox location = C:\\OLD\r\n[General]\r\nHome mailbox location = " +
                m.dst + "\r\nX=1\r\n");
  EXPECT_NE(m.text.find("Moving 0 files, 0KB"), std::string::npos);
}

// A file of a mailbox file's name already in the destination is the user's:
// the move is refused before anything is copied, and that file, the source
// and the rest of the destination stay as they were. copy_file never
// truncates a file that is there (a file that appears during the move).
TEST(Move, AFileInTheWayRefusesTheMoveAndIsKept) {
  MoveRun m;
  WriteAll(m.src + "/A.VTM", "mailbox a");
  WriteAll(m.src + "/B.VTM", "mailbox b");
  std::filesystem::create_directories(m.dst);
  WriteAll(m.dst + "/B.VTM", "the user's own b");
  m.ctx.quiet = true;
  EXPECT_EQ(MoveMailbox(m.ctx, m.src, m.dst, nullptr, true), -1);
  EXPECT_EQ(m.ctx.out.Status(), 4);
  EXPECT_NE(
      m.text.find(
          "#004 MOVE: 'B.VTM' already exists in the destination - move refused, nothing was copied.\r\n"),
      std::string::npos)
      << m.text;
  EXPECT_EQ(ReadAll(m.dst + "/B.VTM"), "the user's own b");
  // The destination holds only the user's file, so A.VTM was not copied either: the clash is found
  // before any copy starts.
  EXPECT_EQ(ScratchDir::View(m.dst).List(), std::vector<std::string>{"B.VTM"});
  EXPECT_EQ(ReadAll(m.src + "/A.VTM"), "mailbox a");
  EXPECT_EQ(ReadAll(m.src + "/B.VTM"), "mailbox b");

  // Starts true so the check below shows CopyFile clearing it.
  bool written = true;
  // Destination first, source second: with the destination already there, CopyFile returns 0,
  // reports nothing written and keeps the file's bytes.
  EXPECT_EQ(CopyFile(JoinPath(m.dst, "B.VTM"), m.src + "/A.VTM", &written), 0);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadAll(m.dst + "/B.VTM"), "the user's own b");
}

// Lines of any length are read and written whole.
TEST(Move, LongSettingsLinesStayWhole) {
  MoveRun m;
  std::string settings = m.root.File("settings");
  std::filesystem::create_directories(settings);
  std::string ini = settings + "/VMAIL.INI";
  std::string long_value(3000, 'v'), long_location = "C:\\" + std::string(1500, 'L');
  // A rotating alphabet makes any dropped, repeated or shifted piece of the 3000-character line
  // show in the comparison.
  for (auto& c : long_value) c = static_cast<char>('a' + (&c - long_value.data()) % 26);
  WriteAll(ini, "[GENERAL]\r\nSignature=" + long_value +
                    "\r\nHome mailbox location = " + long_location + "\r\n[Other]\r\nX=1\r\n");
  std::string loc;
  EXPECT_TRUE(ReadMailboxLocation(m.ctx, ini, loc));
  EXPECT_EQ(loc, long_location);
  // Returns 1 and changes only the location value; the long line before it and the later section
  // keep their bytes.
  EXPECT_EQ(PatchSettings(m.ctx, ini, "D:\\NEW"), 1);
  EXPECT_EQ(ReadAll(ini), "[GENERAL]\r\nSignature=" + long_value +
                              "\r\nHome mailbox location = D:\\NEW\r\n[Other]\r\nX=1\r\n");
}

/*
 * Tests RepairFolder, which rebuilds a folder's index from its master file, and CleanMaster, which
 * copies a master while dropping NUL bytes and repeated Ctrl+Z after the 128-byte header.
 * RepairRun gives each test a folder directory, a separate TEMP directory handed to the repair
 * through an environment lookup, and recorded output. Tests read rebuilt records by byte offset,
 * check the master header's counters, the ".old" backup, the numbered error lines and final
 * status, and that no temporary or ".new" file remains. A fault hook makes a rename look
 * cross-volume or fails chosen writes to drive the copy paths.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "ops/check.h"
#include "platform/fileio.h"
#include "fixture.h"
#include "folder/format.h"
#include "ops/repair.h"
#include "run_fixture.h"
#include "testutil.h"

using namespace foldmend;
using namespace foldmend_test;
using namespace testutil;

namespace {

// env answers only TEMP and returns nullptr for any other name; it reads tmpdir at call time, so a
// test may repoint tmpdir before repairing.
struct RepairRun : Recorded {
  ScratchDir dir, tmp;
  std::string tmpdir = tmp.Str();
  std::function<const char*(const char*)> env = [this](const char* n) -> const char* {
    return std::string(n) == "TEMP" ? tmpdir.c_str() : nullptr;
  };
};

// Splits the index file into fixed-size records; a trailing partial record is dropped by the
// integer division.
std::vector<Record> Records(const std::string& index) {
  std::string b = ReadAll(index);
  std::vector<Record> out(b.size() / kRecordSize);
  for (std::size_t i = 0; i < out.size(); ++i)
    std::memcpy(out[i].b.data(), &b[i * kRecordSize], kRecordSize);
  return out;
}

}  // namespace

// The first message, after the 128-byte header, has X-VTFLAGS and keeps its id; the second has
// none and is given a new one. The master needs no cleaning, so no ".old" is made and TEMP stays
// empty.
TEST(Repair, RebuildsTheIndexFromTheMaster) {
  RepairRun r;
  std::string m1 =
      "X-VTFLAGS: 4194432 5 196608 KEEP1.CNM\r\nFrom: \"Ann\" <ann@x>\r\n"
      "Subject: Hello\r\nDate: Mon, 7 Mar 2011 09:05:00 +0100\r\n\r\nbody\r\n";
  std::string m2 = "Subject: no flags\r\n\r\nbody\r\n";
  Folder f = WriteFolder(r.dir.Str(), "IN", {{m1}, {m2}});
  WriteAll(f.index, "garbage");
  std::string before = ReadAll(f.master);
  RepairSummary summary;
  EXPECT_EQ(RepairFolder(r.ctx, f.master, r.env, &summary), 1);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(summary.records, 2u);
  EXPECT_EQ(summary.new_ids, 1u);  // the message without X-VTFLAGS
  auto recs = Records(f.index);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].Flags(), 0x02000080u);  // 0x00400000 cleared, From bit added after
  EXPECT_EQ(recs[0].Id(), "KEEP1.CNM");
  EXPECT_EQ(recs[0].Offset(), 128u);
  // One byte more than the message text, the byte WriteFolder puts after each message.
  EXPECT_EQ(recs[0].Length(), m1.size() + 1);
  EXPECT_EQ(recs[0].Sequence(), 0);
  // From, subject and date text are NUL-terminated strings at offsets 24, 54 and 90; +0100 is
  // stored as -60 at 106, and 108 and 109 hold the 5 and the 3 of 196608, which is 3 shifted left
  // 16 bits.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&recs[0].b[24])), "Ann");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&recs[0].b[54])), "Hello");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&recs[0].b[90])), "7 Mar 11 9:05");
  EXPECT_EQ(static_cast<std::int16_t>(Get16(&recs[0].b[106])), -60);
  EXPECT_EQ(recs[0].b[108], 5);
  EXPECT_EQ(recs[0].b[109], 3);
  EXPECT_EQ(static_cast<std::int32_t>(Get32(&recs[0].b[110])), 11349125);
  // A generated id is 12 characters ending in ".CNR".
  EXPECT_EQ(recs[1].Id().size(), 12u);
  EXPECT_EQ(recs[1].Id().substr(8), ".CNR");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&recs[1].b[24])), "Unknown");
  EXPECT_EQ(static_cast<std::int32_t>(Get32(&recs[1].b[110])), -48255840);
  std::string after = ReadAll(f.master);
  // Message bytes are left untouched; only header counters from offset 56 on are rewritten.
  EXPECT_EQ(after.substr(128), before.substr(128));
  EXPECT_EQ(Get16(reinterpret_cast<const unsigned char*>(&after[56])), 1);  // one without 0x80
  for (int off : {58, 80, 82})
    EXPECT_EQ(Get16(reinterpret_cast<const unsigned char*>(&after[off])), 0);
  EXPECT_EQ(Get32(reinterpret_cast<const unsigned char*>(&after[60])), 0u);
  EXPECT_EQ(after.substr(0, 56), before.substr(0, 56));
  EXPECT_FALSE(std::filesystem::exists(f.master + ".old"));
  EXPECT_TRUE(r.tmp.List().empty());
  std::string line;
  EXPECT_EQ(CheckFolder(r.ctx, f.master, line), 0);
}

// Both kinds of damage force cleaning: the damaged master is kept as ".old" and the cleaned one
// holds no NUL after the header and no doubled Ctrl+Z.
TEST(Repair, CleansNulAndDoubledCtrlZIntoABackup) {
  for (Damage d : {Damage::kNulBytes, Damage::kDoubledCtrlZ}) {
    RepairRun r;
    Folder f = WriteFolder(r.dir.Str(), "IN", {{SimpleMessage("a")}, {SimpleMessage("b")}}, d);
    std::string damaged = ReadAll(f.master);
    EXPECT_EQ(RepairFolder(r.ctx, f.master, r.env), 1);
    EXPECT_EQ(ReadAll(f.master + ".old"), damaged);
    std::string clean = ReadAll(f.master);
    EXPECT_EQ(clean.find('\0', 128), std::string::npos);
    EXPECT_EQ(clean.find("\x1A\x1A"), std::string::npos);
    EXPECT_EQ(Records(f.index).size(), 2u);
    // A second repair that needs cleaning while the backup exists fails.
    WriteAll(f.master, damaged);
    r.text.clear();
    // With ".old" already there, cleaning cannot save the original, so the repair stops with #075
    // before changing the master.
    EXPECT_EQ(RepairFolder(r.ctx, f.master, r.env), 0);
    EXPECT_EQ(r.text, "#075 Error renaming damaged master folder.\r\nThe backup file '" + f.master +
                          ".old' already exists: move it away, then repair again.\r\n");
    EXPECT_EQ(ReadAll(f.master), damaged);
  }
}

// The SMF-71 message is rejected with #008 yet the repair succeeds; the next message gets sequence
// 1, so sequences count records, not messages.
TEST(Repair, RejectedMessageGetsNoRecordAndLastMessageRunsToTheEnd) {
  RepairRun r;
  Folder f = WriteFolder(r.dir.Str(), "IN",
                         {{"Subject: a\r\n\r\n"}, {"SMF-71 x\r\n\r\n"}, {"Subject: c\r\n\r\nend"}});
  std::string m = ReadAll(f.master);
  // Removing the last byte leaves the final message unterminated; its record must still run to the
  // end of the file.
  m.pop_back();
  WriteAll(f.master, m);
  EXPECT_EQ(RepairFolder(r.ctx, f.master, r.env), 1);
  EXPECT_EQ(r.text,
            "#008 Parser failure during rebuild operation (badly corrupt master file?)\r\n");
  auto recs = Records(f.index);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].Sequence(), 1);
  EXPECT_EQ(recs[1].Offset() + recs[1].Length(), m.size());
}

// A missing master reports #072 then #074, and the status keeps the last number.
TEST(Repair, FailuresReportTheirNumbers) {
  RepairRun r;
  EXPECT_EQ(RepairFolder(r.ctx, r.dir.File("NONE.VTM"), r.env), 0);
  EXPECT_EQ(r.text,
            "#072 Could not open the specified folder master file.\r\n"
            "#074 Unable to proceed with rebuild operation.\r\n");
  EXPECT_EQ(r.ctx.out.Status(), 74);
}

// A file that holds no folder header and messages is refused and left byte
// for byte as it was, without an index beside it. A header alone, or one
// followed by a message, is a folder (also without a final Ctrl+Z).
TEST(Repair, RefusesAFileThatHoldsNoFolder) {
  std::string notes;
  for (int i = 1; i <= 20; ++i) notes += "my notes line " + std::to_string(i) + "\n";
  std::string header = FolderHeaderBytes();
  struct Case {
    const char* name;
    std::string bytes;
    bool folder;
  } cases[] = {
      {"text file", notes, false},
      {"shorter than a header", "abc", false},
      {"empty", "", false},
      {"text after a header's worth", std::string(128, 'x') + "no header line here\r\n", false},
      {"header only", header, true},
      {"header and a cut message", header + "Subject: a\r\n\r\nbody", true},
      {"header and a message after NUL bytes",
       header + std::string(3, '\0') + "From: b\r\n\r\nx\x1A", true},
      {"header and a message that ends in Ctrl+Z", header + "no header line\r\n\r\nx\x1A", true},
  };
  for (const auto& c : cases) {
    RepairRun r;
    std::string m = r.dir.File("N.VTM");
    WriteAll(m, c.bytes);
    int got = RepairFolder(r.ctx, m, r.env);
    if (c.folder) {
      EXPECT_EQ(got, 1) << c.name << "\n" << r.text;
      continue;
    }
    EXPECT_EQ(got, 0) << c.name;
    EXPECT_EQ(
        r.text,
        "#078 'N.VTM' does not hold a mail folder (no folder header and messages) - left unchanged.\r\n")
        << c.name;
    EXPECT_EQ(r.ctx.out.Status(), 78) << c.name;
    EXPECT_EQ(ReadAll(m), c.bytes) << c.name;
    // Nothing is written beside the file, no index included, and TEMP stays empty.
    EXPECT_EQ(r.dir.List(), std::vector<std::string>{"N.VTM"}) << c.name;
    EXPECT_TRUE(r.tmp.List().empty()) << c.name;
  }
}

// With TEMP on another volume the cleaned copy reaches the master's name by
// a committed copy beside it and a rename: no partial copy ever stands under
// the master's name, and nothing of the copy is left over.
TEST(Repair, CleanedCopyFromAnotherVolume) {
  // Each pass makes the rename out of TEMP look cross-volume; the second also fails writing the
  // ".new" copy, which must end with status 77 and the master unchanged.
  for (bool copy_fails : {false, true}) {
    RepairRun r;
    Folder f = WriteFolder(r.dir.Str(), "IN", {{SimpleMessage("a")}, {SimpleMessage("b")}},
                           Damage::kNulBytes);
    std::string damaged = ReadAll(f.master);
    SetFaultHook([&](FileOp op, const std::string& path) {
      return (op == FileOp::kCrossVolume && EndsWith(path, ".TMP")) ||
             (copy_fails && op == FileOp::kWrite && EndsWith(path, ".new"));
    });
    int got = RepairFolder(r.ctx, f.master, r.env);
    SetFaultHook(nullptr);
    if (copy_fails) {
      EXPECT_EQ(got, 0);
      EXPECT_EQ(r.ctx.out.Status(), 77) << r.text;
      EXPECT_EQ(ReadAll(f.master), damaged);
    } else {
      EXPECT_EQ(got, 1) << r.text;
      EXPECT_EQ(ReadAll(f.master + ".old"), damaged);
      EXPECT_EQ(ReadAll(f.master).find('\0', 128), std::string::npos);
      EXPECT_EQ(Records(f.index).size(), 2u);
      EXPECT_TRUE(r.tmp.List().empty());
    }
    // In both passes no ".new" file is left in the folder directory.
    for (const auto& n : r.dir.List()) EXPECT_FALSE(EndsWith(n, ".new")) << n;
  }
}

// The same with TEMP really on another file system (FOLDMEND_OTHER_VOLUME,
// else /dev/shm, Z:\dev\shm under Wine): a rename there cannot be atomic,
// and a failed copy must not leave anything under the master's name.
TEST(Repair, TempOnAnotherFileSystem) {
  const char* given = std::getenv("FOLDMEND_OTHER_VOLUME");
  // FOLDMEND_OTHER_VOLUME overrides the default, which follows the path separator: a Wine drive
  // path on Windows builds, /dev/shm elsewhere.
  std::string base = given ? given : (kNativeSeparator == '\\' ? "Z:\\dev\\shm" : "/dev/shm");
  ASSERT_TRUE(FsIsDir(base)) << base
                             << ": set FOLDMEND_OTHER_VOLUME to a folder on another file system";
  for (bool copy_fails : {false, true}) {
    RepairRun r;
    // Named after the scratch directory so that separate runs use separate directories.
    std::string other = JoinPath(base, "fm-" + r.dir.Path().filename().string());
    std::filesystem::create_directories(other);
    r.tmpdir = other;
    Folder f = WriteFolder(r.dir.Str(), "IN", {{SimpleMessage("a")}, {SimpleMessage("b")}},
                           Damage::kNulBytes);
    std::string damaged = ReadAll(f.master);
    int fired = 0;
    // Fails every write into the folder's directory except the index's, counting them in fired so
    // the test can prove the failing path ran.
    SetFaultHook([&](FileOp op, const std::string& path) {
      if (!copy_fails || op != FileOp::kWrite ||
          path.compare(0, r.dir.Str().size(), r.dir.Str()) != 0 || EndsWith(path, ".VTI"))
        return false;
      return ++fired > 0;  // every write of a copy into the folder's directory
    });
    int got = RepairFolder(r.ctx, f.master, r.env);
    SetFaultHook(nullptr);
    // Listed before removal, so a success can be checked for leftovers in TEMP.
    std::vector<std::string> left = ScratchDir::View(other).List();
    std::filesystem::remove_all(other);
    if (copy_fails) {
      EXPECT_EQ(got, 0) << r.text;
      EXPECT_GT(fired, 0);
      EXPECT_EQ(r.ctx.out.Status(), 77) << r.text;
      EXPECT_EQ(ReadAll(f.master), damaged);
    } else {
      EXPECT_EQ(got, 1) << r.text;
      EXPECT_EQ(ReadAll(f.master + ".old"), damaged);
      EXPECT_EQ(ReadAll(f.master).find('\0', 128), std::string::npos);
      EXPECT_TRUE(left.empty());
    }
    for (const auto& n : r.dir.List()) EXPECT_FALSE(EndsWith(n, ".new")) << n;
  }
}

// Reference: the first 128 bytes are copied as they are, after that NUL is dropped and so is any
// Ctrl+Z after a kept one; a drop leaves last_z as it was, so "Z NUL Z" keeps one Z. CleanMaster
// must return 1 and match this output when something drops, and 2 otherwise.
TEST(CleanMaster, DropsExactlyWhatABytewiseCopyDrops) {
  auto reference = [](const std::string& in, bool& dropped) {
    std::string out = in.substr(0, std::min<std::size_t>(in.size(), 128));
    bool last_z = false;
    dropped = false;
    for (std::size_t i = 128; i < in.size(); ++i) {
      char c = in[i];
      if (c == '\0' || (c == '\x1A' && last_z)) {
        dropped = true;
        continue;
      }
      last_z = c == '\x1A';
      out += c;
    }
    return out;
  };
  std::mt19937 gen(3);
  // Edge inputs: a file shorter than the header, NUL bytes inside the header (kept), and a single
  // Ctrl+Z (kept).
  std::vector<std::string> inputs = {std::string(127, '\x1A'), std::string(128, '\0') + "\x1A\x1A",
                                     std::string(128, 'h') + "\x1A" + "a"};
  // 65536 and 65536 + 128 place the pair at a boundary counted from the file's start and from the
  // header's end.
  for (std::size_t at : {std::size_t(65536), std::size_t(65536 + 128), std::size_t(70000)}) {
    std::string big(140000, 'x');
    big[at - 1] = '\x1A';
    big[at] = '\x1A';  // a pair across (or beside) the read boundary
    inputs.push_back(big);
    std::string nul(140000, 'y');
    nul[at] = '\0';
    inputs.push_back(nul);
  }
  for (int k = 0; k < 40; ++k) {
    std::string s(128 + gen() % 300, 'a');
    // Five choices with Ctrl+Z listed twice, so runs of Ctrl+Z mixed with NUL come up often.
    for (auto& c : s) c = "ab\x1A\x1A\0"[gen() % 5];
    inputs.push_back(s);
  }
  for (const auto& in : inputs) {
    RepairRun r;
    WriteAll(r.dir.File("M.VTM"), in);
    bool dropped;
    std::string expect = reference(in, dropped);
    int got = CleanMaster(r.ctx, r.dir.File("M.VTM"), r.dir.File("T.TMP"));
    EXPECT_EQ(got, dropped ? 1 : 2);
    if (dropped) {
      EXPECT_TRUE(ReadAll(r.dir.File("T.TMP")) == expect) << "input size " << in.size();
    }
  }
}

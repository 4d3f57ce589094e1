// The readers of chaffguard-train: mbox splitting and unquoting (LF and
// CR LF), the message check, the file kinds, the digest, and foldmend's
// folder reader on folders written by foldmend's generator code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "folder/folder_reader.h"
#include "folder/format.h"
#include "testutil.h"
#include "train/digest.h"
#include "train/readers.h"

namespace chaffguard::train {
namespace {

// LF written as "\n"; each case is run again with CR LF line ends.
struct MboxCase {
  // Printed with a failing expectation and followed by "(LF)" or "(CR LF)", so the message names
  // both the case and the line-end style that broke.
  const char* name;
  std::string mbox;
  // The expected messages in order, written with LF. The CR LF run passes them through Crlf too,
  // so the splitter must keep each message's own line ends.
  std::vector<std::string> messages;
};

// Puts a '\r' before every '\n', so "a\nb\n" becomes "a\r\nb\r\n". An existing '\r' is not looked
// at, which is why the cases are written with LF only.
std::string Crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The "From " separator line never belongs to a message. One empty line just before the next
// separator, or at the end, is dropped: "b\n\n\nFrom" keeps "b\n\n". Only ">From" loses a '>',
// while "> From" and a bare "From" stay as they are.
TEST(MboxReader, SplitsUnquotesAndKeepsLineEnds) {
  const MboxCase cases[] = {
      {"two messages, separator line dropped",
       "From a@b Mon Jan  1 00:00:00 2024\nSubject: one\n\nbody 1\n\n"
       "From c@d Mon Jan  1 00:00:01 2024\nSubject: two\n\nbody 2\n",
       {"Subject: one\n\nbody 1\n", "Subject: two\n\nbody 2\n"}},
      {"quoted From lines lose one >",
       "From a@b x\nSubject: q\n\n>From here\n>>From there\n> From not quoted\nFrom\n",
       {"Subject: q\n\nFrom here\n>From there\n> From not quoted\nFrom\n"}},
      {"From inside a line is no separator",
       "From a@b x\nSubject: s\n\nsee From here\n",
       {"Subject: s\n\nsee From here\n"}},
      {"the last message is followed by a separator line too",
       "From a@b x\nSubject: s\n\nend\n\n",
       {"Subject: s\n\nend\n"}},
      {"last message without a final line end",
       "From a@b x\nSubject: s\n\nend",
       {"Subject: s\n\nend"}},
      {"text before the first From line is no message; empty messages are dropped",
       "junk\nFrom a@b x\n\nFrom c@d y\nSubject: t\n\nb\n",
       {"Subject: t\n\nb\n"}},
      {"a body ending in an empty line keeps it",
       "From a@b x\nSubject: e\n\nb\n\n\nFrom c@d y\nSubject: f\n\nc\n",
       {"Subject: e\n\nb\n\n", "Subject: f\n\nc\n"}},
      {"no From line at all", "Subject: x\n\nbody\n", {}},
  };
  // Each case runs twice, and the CR LF run converts both the input and the expectation. A failure
  // in only the second run points at line-end handling.
  for (const auto& c : cases) {
    EXPECT_EQ(SplitMbox(c.mbox), c.messages) << c.name << " (LF)";
    std::vector<std::string> crlf;
    for (const auto& m : c.messages) crlf.push_back(Crlf(m));
    EXPECT_EQ(SplitMbox(Crlf(c.mbox)), crlf) << c.name << " (CR LF)";
  }
}

// CheckMessage returns an empty string for a message it accepts, and otherwise the reason text.
// The run prints that text after "skipped PATH: ", as the input tests in train_test.cpp expect.
TEST(MessageCheck, NamesWhyAMessageCannotBeLearnt) {
  struct Case {
    std::string bytes;
    std::string why;  // empty: accepted
  };
  // Whitespace alone counts as empty, and a NUL anywhere is refused. 100 bytes of 0x01 fail as not
  // text, yet 100 ESC bytes with a form feed and a tab pass. The first line must be a name before
  // a colon: a leading empty line, an empty name, a name with a space, or JSON fails. Folded
  // header lines and an underscore in a name pass. The big case is the header plus
  // kMaxMessageBytes bytes of body, so it is over the limit.
  const Case cases[] = {
      {"Subject: hi\r\n\r\nbody\r\n", ""},
      {"Received: from x\n\tby y\nFrom: a@b\n\nbody", ""},
      {"", "empty"},
      {" \r\n\t\n", "empty"},
      {std::string("Subject: a\r\n\r\nb") + '\0' + "c", "binary (holds NUL bytes)"},
      {"Subject: a\n\n" + std::string(100, '\x01'), "binary (not text)"},
      {"Subject: a\n\n" + std::string(100, '\x1b') + "\f\t", ""},
      {"just some text\nwithout a header\n", "does not start with a header line"},
      {"\r\nSubject: after the empty line\r\n", "does not start with a header line"},
      {": no name\n\nbody", "does not start with a header line"},
      {"{\"id\":\"00001\",\"text\":\"From: x\"}\n", "does not start with a header line"},
      {"Dear friend:\nSubject: x\n", "does not start with a header line"},
      {"X-Spam_Flag: YES\r\n\r\nb", ""},
      {"Subject: big\n\n" + std::string(kMaxMessageBytes, 'x'), "larger than 10 MiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckMessage(c.bytes), c.why) << c.bytes.substr(0, 40);
}

// A .vtm name in either case makes a folder whatever the content, even empty or starting with
// "From ". Otherwise a first line starting "From " followed by a space makes an mbox even under
// .eml. Anything else, "From:" included, is one message.
TEST(FileKinds, FolderByNameMboxByFirstLineElseMessage) {
  EXPECT_EQ(KindOfFile("INBOX.VTM", ""), FileKind::kFolder);
  EXPECT_EQ(KindOfFile("dir/inbox.vtm", "From x"), FileKind::kFolder);
  EXPECT_EQ(KindOfFile("spam.mbox", "From a@b x\n"), FileKind::kMbox);
  EXPECT_EQ(KindOfFile("spam.eml", "From a@b x\n"), FileKind::kMbox);
  EXPECT_EQ(KindOfFile("m.eml", "From: a@b\n"), FileKind::kMessage);
  EXPECT_EQ(KindOfFile("1234.QDF", "Received: x\n"), FileKind::kMessage);
}

TEST(Digest, Sha256OfKnownTexts) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the padding needs a second block.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes runs through many blocks in one call, not only the one or two blocks of the
  // texts above.
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// The fixture writes three records with the middle one flagged deleted. ReadFolder leaves it out
// but counts it in deleted, and it keeps each message's record position (0 and 2), not its place
// in the result.
TEST(FolderReader, MessagesOfAGeneratedFolderWithoutTheDeletedOnes) {
  testutil::ScratchDir dir;
  using foldmend_test::Message;
  const std::vector<Message> msgs = {
      {foldmend_test::SimpleMessage("first"), 0},
      {foldmend_test::SimpleMessage("deleted"), foldmend::kFlagDeleted},
      {foldmend_test::SimpleMessage("third", "Line one.\r\nLine two.\r\n"), foldmend::kFlagUnread},
  };
  const auto f = foldmend_test::WriteFolder(dir.Str(), "INBOX", msgs);
  const std::string master = testutil::ReadFile(f.master), index = testutil::ReadFile(f.index);
  const auto c = foldmend::ReadFolder(master, index);
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(c.messages.size(), 2u);
  EXPECT_EQ(c.deleted, 1u);
  EXPECT_EQ(c.messages[0].text, msgs[0].text);
  EXPECT_EQ(c.messages[0].record, 0u);
  EXPECT_EQ(c.messages[1].text, msgs[2].text);
  EXPECT_EQ(c.messages[1].record, 2u);

  // A length without the Ctrl+Z (as compaction stores it) reads the same.
  std::string short_index = index;
  // Only the length field of record 0 in a copy of the index changes. The master text stays the
  // same, so the reader must accept either stored length for the same text.
  foldmend::Put32(reinterpret_cast<unsigned char*>(&short_index[foldmend::kRecLength]),
                  static_cast<std::uint32_t>(msgs[0].text.size()));
  EXPECT_EQ(foldmend::ReadFolder(master, short_index).messages[0].text, msgs[0].text);
}

// Each damage the fixture can write either rejects the whole folder, with ok false, a non-empty
// error and no messages, or reads normally. Duplicate ids still read.
TEST(FolderReader, RejectsFoldersItCannotRead) {
  testutil::ScratchDir dir;
  using foldmend_test::Damage;
  const std::vector<foldmend_test::Message> msgs = {{foldmend_test::SimpleMessage("a"), 0},
                                                    {foldmend_test::SimpleMessage("b"), 0}};
  struct Case {
    Damage damage;
    bool ok;
  };
  const Case cases[] = {{Damage::kNone, true},
                        {Damage::kTruncatedIndex, false},
                        {Damage::kOffsetOutOfBounds, false},
                        {Damage::kDuplicateIds, true}};
  for (const auto& c : cases) {
    const auto f = foldmend_test::WriteFolder(dir.Str(), "F", msgs, c.damage);
    const auto r = foldmend::ReadFolder(testutil::ReadFile(f.master), testutil::ReadFile(f.index));
    EXPECT_EQ(r.ok, c.ok) << static_cast<int>(c.damage) << " " << r.error;
    if (!r.ok) {
      EXPECT_FALSE(r.error.empty());
      EXPECT_TRUE(r.messages.empty());
    }
  }
  // A 127-byte master with an empty index is refused.
  EXPECT_FALSE(foldmend::ReadFolder(std::string(127, 'x'), "").ok);
  // A deleted record may point anywhere: it is not read.
  std::string index(foldmend::kRecordSize, '\0');
  foldmend::Put32(reinterpret_cast<unsigned char*>(&index[0]), foldmend::kFlagDeleted);
  foldmend::Put32(reinterpret_cast<unsigned char*>(&index[foldmend::kRecOffset]), 99999);
  const auto d = foldmend::ReadFolder(std::string(128, 'h'), index);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.deleted, 1u);
}

}  // namespace
}  // namespace chaffguard::train

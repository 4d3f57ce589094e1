/*
 * Builds folders on disk for the tests. The master is a header patterned by byte position,
 * followed by each message's text ending in a Ctrl-Z byte. The index holds one fixed-size record
 * per message giving its offset, length, sequence, flags, ID and a short subject. A Damage value
 * plants one known defect in the first or second message or in the index. ReadAll and WriteAll
 * move raw bytes in binary mode, so CR LF pairs pass through unchanged.
 */
#include "fixture.h"

#include <fstream>
#include <sstream>

#include "folder/format.h"

namespace foldmend_test {

using namespace foldmend;

std::string FolderHeaderBytes() {
  std::string h(kHeaderSize, '\0');
  // Each byte depends on its position (byte 2 is 17), so a misplaced or altered header shows up in
  // byte comparisons.
  for (std::size_t i = 0; i < kHeaderSize; ++i) h[i] = static_cast<char>(i * 7 + 3);
  return h;
}

std::string SimpleMessage(const std::string& subject, const std::string& body) {
  return "From: Tester <tester@example.com>\r\nSubject: " + subject +
         "\r\nDate: Mon, 7 Mar 2011 09:05:00 +0100\r\n\r\n" + body;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

Folder WriteFolder(const std::string& dir, const std::string& base,
                   const std::vector<Message>& msgs, Damage damage) {
  std::string master = FolderHeaderBytes();
  std::string index;
  for (std::size_t i = 0; i < msgs.size(); ++i) {
    std::string text = msgs[i].text;
    if (i == 0 && damage == Damage::kNulBytes) text.insert(text.size() / 2, std::string("\0\0", 2));
    Record r;
    r.SetFlags(msgs[i].flags);
    // The offset is the master's length before this text is added, so the first message starts
    // right after the header.
    r.SetOffset(static_cast<std::uint32_t>(master.size()));
    r.SetSequence(static_cast<std::uint32_t>(i));
    r.SetId(msgs[i].id.empty() ? "M" + std::to_string(i) + ".CNM" : msgs[i].id);
    std::string subj = "S" + std::to_string(i);
    std::memcpy(&r.b[54], subj.data(), subj.size());
    master += text;
    master += static_cast<char>(kCtrlZ);
    if (i == 0 && damage == Damage::kDoubledCtrlZ) master += static_cast<char>(kCtrlZ);
    if (i == 0 && damage == Damage::kMissingCtrlZ) master.back() = 'X';
    // The length counts the text, including any two inserted NUL bytes, plus one terminator. A
    // doubled Ctrl-Z is not counted.
    r.SetLength(static_cast<std::uint32_t>(text.size() + 1));
    if (i == 1 && damage == Damage::kBadSequence) r.SetSequence(7);
    if (i == 1 && damage == Damage::kDuplicateIds)
      r.SetId(msgs[0].id.empty() ? "M0.CNM" : msgs[0].id);
    index.append(reinterpret_cast<const char*>(r.b.data()), kRecordSize);
  }
  // Writes a value five past the master's end into bytes 4 to 7 of the second record.
  if (damage == Damage::kOffsetOutOfBounds && msgs.size() > 1)
    Put32(reinterpret_cast<unsigned char*>(&index[kRecordSize + 4]),
          static_cast<std::uint32_t>(master.size() + 5));
  if (damage == Damage::kTruncatedIndex && index.size() >= 10) index.resize(index.size() - 10);
  Folder f{dir + "/" + base + ".VTM", dir + "/" + base + ".VTI"};
  WriteAll(f.master, master);
  WriteAll(f.index, index);
  return f;
}

}  // namespace foldmend_test

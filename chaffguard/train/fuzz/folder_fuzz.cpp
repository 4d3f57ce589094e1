// libFuzzer target: foldmend's folder reader as chaffguard-train uses it.
// The first two bytes say where the master ends and the index begins.
// Properties: an accepted folder's messages lie inside the master after its
// header, hold no Ctrl+Z, and with the deleted records make up the index;
// written into a new folder pair (header, each message and a Ctrl+Z, one
// record each) they read back the same. A rejected folder says why and
// gives no message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "folder/folder_reader.h"
#include "folder/format.h"
#include "fuzz_check.h"

using namespace foldmend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t split = static_cast<std::size_t>(data[0]) | (static_cast<std::size_t>(data[1]) << 8);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (split > rest.size()) split = rest.size();
  const std::string_view master = rest.substr(0, split), index = rest.substr(split);

  const FolderContents c = ReadFolder(master, index);
  if (!c.ok) {
    FUZZ_CHECK(!c.error.empty() && c.messages.empty());
    return 0;
  }
  FUZZ_CHECK(c.messages.size() + c.deleted == index.size() / kRecordSize);
  std::string master2(kHeaderSize, 'h'), index2;
  for (const auto& m : c.messages) {
    FUZZ_CHECK(m.text.data() >= master.data() + kHeaderSize);
    FUZZ_CHECK(m.text.data() + m.text.size() <= master.data() + master.size());
    FUZZ_CHECK(m.text.find(static_cast<char>(kCtrlZ)) == std::string_view::npos);
    Record r;
    r.SetOffset(static_cast<std::uint32_t>(master2.size()));
    r.SetLength(static_cast<std::uint32_t>(m.text.size() + 1));
    master2.append(m.text);
    master2 += static_cast<char>(kCtrlZ);
    index2.append(reinterpret_cast<const char*>(r.b.data()), kRecordSize);
  }
  const FolderContents again = ReadFolder(master2, index2);
  FUZZ_CHECK(again.ok && again.deleted == 0 && again.messages.size() == c.messages.size());
  for (std::size_t i = 0; i < c.messages.size(); ++i)
    FUZZ_CHECK(again.messages[i].text == c.messages[i].text);
  return 0;
}

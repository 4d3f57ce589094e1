/*
 * Turns master and index bytes into the list of undeleted messages without copying: each message
 * is a view into master, so master must outlive the result.
 */
#include "folder/folder_reader.h"

#include "folder/format.h"

namespace foldmend {

namespace {
FolderContents Rejected(std::string error) {
  FolderContents c;
  c.error = std::move(error);
  return c;
}
}  // namespace

FolderContents ReadFolder(std::string_view master, std::string_view index) {
  if (master.size() < kHeaderSize)
    return Rejected("the master file is shorter than its 128-byte header");
  if (index.size() % kRecordSize != 0) return Rejected("the index length is not a multiple of 118");
  FolderContents c;
  const std::size_t records = index.size() / kRecordSize;
  for (std::size_t i = 0; i < records; ++i) {
    const auto* rec = reinterpret_cast<const unsigned char*>(index.data() + i * kRecordSize);
    if ((Get32(rec + kRecFlags) & kFlagDeleted) != 0) {
      ++c.deleted;
      continue;
    }
    const std::uint64_t offset = Get32(rec + kRecOffset), length = Get32(rec + kRecLength);
    // offset is compared with master.size() first so master.size() - offset cannot wrap; offset
    // 200 with length 0 in a 200-byte master is accepted as an empty message.
    if (offset < kHeaderSize || offset > master.size() || length > master.size() - offset)
      return Rejected("record " + std::to_string(i) + " points outside the master file");
    std::string_view text =
        master.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    // Ending at the first Ctrl+Z hides the separator whether or not the record's length includes
    // it.
    const std::size_t end = text.find(static_cast<char>(kCtrlZ));
    if (end != std::string_view::npos) text = text.substr(0, end);
    c.messages.push_back(FolderMessage{static_cast<std::uint32_t>(i), text});
  }
  // Reached only when every record passed; any rejection returns with no messages.
  c.ok = true;
  return c;
}

}  // namespace foldmend

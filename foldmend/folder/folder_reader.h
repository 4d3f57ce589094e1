// The folder reader: the messages of a folder pair (master and index bytes)
// as the mail client and the mail server see them, for programs that only
// read folders (chaffguard-train). A pure function over bytes; it opens no
// file and changes nothing.
//
//   read_folder(master, index)  every index record in index order whose flags
//     lack the deleted bit (kFlagDeleted) gives one message: the master bytes
//     from the record's offset, at most its length (with or without the
//     Ctrl+Z, as format.h allows), ended at the first Ctrl+Z. Deleted records
//     are counted, not returned.
//
// The folder is rejected (ok false, `error` says why, no messages) when the
// master is shorter than its 128-byte header, the index length is not a
// whole number of 118-byte records, or a record that is not deleted points
// outside the master (offset below 128 or past its end, or a length that
// runs past its end). Invariants of an accepted folder: every message lies
// inside the master at or after byte 128 and holds no Ctrl+Z; messages plus
// deleted records equal the number of records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace foldmend {

struct FolderMessage {
  std::uint32_t record = 0;  // index position
  std::string_view text;     // a view into the master bytes
};

struct FolderContents {
  bool ok = false;
  std::string error;
  std::vector<FolderMessage> messages;
  std::size_t deleted = 0;
};

FolderContents ReadFolder(std::string_view master, std::string_view index);

}  // namespace foldmend

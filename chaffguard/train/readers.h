// The readers of chaffguard-train: what messages a file's bytes hold. Pure
// functions over bytes (no file access), so that each can be fuzzed.
//
//   KindOfFile(name, bytes)  which reader a file needs: a folder master
//       (".VTM"; its index is the ".VTI" beside it), an mbox (a file whose
//       first line starts with "From "), otherwise a single message file
//       (.eml, .msg, the server's queue files .QDF and .CNM, any other name)
//   SplitMbox(bytes)  the messages of a Unix mbox: a message starts after
//       each "From " line at the start of the file or after a line end; that
//       line is dropped; the one empty line after each message (before the
//       next "From " line or at the end of the file) is the separator, not
//       part of the message; in every line, ">From ",
//       ">>From ", ... lose one ">" (mboxrd). CR LF and LF files alike; line
//       ends are kept as they are. Bytes before the first "From " line (none
//       in a real mbox) are not a message. Empty messages are dropped.
//   MboxSpans(bytes), MboxText(bytes, span)  the same in two steps: where
//       each message's raw lines lie (so a large mbox need not be held as
//       messages), and one message's text from them; SplitMbox(b) is
//       MboxText of every span of b, blank ones dropped.
//   CheckMessage(bytes)  why a message cannot be learnt, or empty: empty or
//       blank; binary (a NUL byte, or more than 10 % control characters other
//       than TAB, CR, LF, FF and ESC in its first 64 KiB); longer than
//       kMaxMessageBytes; a first line that is no header line ("Name:
//       value", the name of letters, digits, "-" and "_").
//
// Folder files are read by foldmend's folder reader (folder_reader.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace chaffguard::train {

// The largest message learnt. The plug-in reads a queued message whole into
// memory with no limit of its own; the trainer, which may be handed any
// file, skips larger ones (10 MiB).
inline constexpr std::size_t kMaxMessageBytes = 10u * 1024 * 1024;

enum class FileKind { kMessage, kMbox, kFolder };

struct MboxSpan {
  std::size_t begin = 0, end = 0;  // the raw lines after the "From " line
  bool separated = true;           // drop the separator line at its end
};

FileKind KindOfFile(std::string_view name, std::string_view bytes);
std::vector<MboxSpan> MboxSpans(std::string_view bytes);
std::string MboxText(std::string_view bytes, const MboxSpan& span);
std::vector<std::string> SplitMbox(std::string_view bytes);
std::string CheckMessage(std::string_view bytes);

}  // namespace chaffguard::train

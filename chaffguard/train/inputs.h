// The input walk of chaffguard-train: the messages that the paths named for
// one class (spam or ham) hold, found without learning anything.
//
//   CollectInputs(paths, inputs, problems)
//       each path in the order given: a file is read by its kind (readers.h:
//       a folder master with its ".VTI" beside it, an mbox, a message file);
//       a folder is walked recursively, its entries sorted by name, leaving
//       out the folder files' companions and the mail server's work files
//       (".VTI", ".VNM", ".LCK", ".OLD", ".CMP", ".$$$", ".TMP", ".INI",
//       ".LST") and names starting with "."; a folder master's index is
//       read with it. Each message becomes one MessageRef (file, position,
//       byte range) in file order; deleted folder messages are left out.
//       A path that does not exist, a file that cannot be read, a folder
//       master without its index and a folder the reader rejects each add
//       one Problem and are skipped; the rest goes on.
//   MessageSource  reads the text of a MessageRef, keeping the last file
//       read (messages of one file come one after the other). The text of a
//       folder message or a message file is its bytes; an mbox message's is
//       unquoted (readers.h). Where() names the message for the user: the
//       path, and for folders and mboxes ", message N" (N from 1).
//
// Paths are the program's 8-bit paths (on Windows in the ANSI code page, as
// the plug-in's own file names are).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "train/readers.h"

namespace chaffguard::train {

struct InputFile {
  std::string path;
  FileKind kind = FileKind::kMessage;
};

struct MessageRef {
  std::uint32_t file = 0;    // index into ClassInputs::files
  std::uint32_t number = 0;  // position in its file, from 1
  std::uint64_t begin = 0, end = 0;
  bool separated = false;  // mbox: a separator line follows (MboxSpan)
};

struct ClassInputs {
  std::vector<InputFile> files;
  std::vector<MessageRef> messages;
};

struct Problem {
  std::string where;
  std::string why;
};

void CollectInputs(const std::vector<std::string>& paths, ClassInputs& inputs,
                   std::vector<Problem>& problems);

class MessageSource {
 public:
  explicit MessageSource(const ClassInputs& inputs) : inputs_(inputs) {}
  // False (and `why` says it) when the file cannot be read any more.
  bool Text(const MessageRef& m, std::string& text, std::string& why);
  std::string Where(const MessageRef& m) const;

 private:
  const ClassInputs& inputs_;
  std::uint32_t cached_ = UINT32_MAX;
  std::string bytes_;
};

}  // namespace chaffguard::train

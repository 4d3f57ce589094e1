// The files addrmap reads and writes, and the system calls behind them
// (one half per system: alias_files_posix.cpp, alias_files_win32.cpp).
//
// AliasFileWriter makes the alias file the mail server reads without ever
// showing it half made: the records go to a new file beside the final one,
// "<alias file>.<process number>.tmp" (the number counted up while a name is
// taken; created exclusively, never through a link), which is flushed,
// committed to disk (fsync / FlushFileBuffers) and closed, each step checked,
// and only then renamed over the final name. Until then an alias file that
// was already there stays as it was; on any failure the new file is removed.
// A final name that is a symbolic link (POSIX) is followed, so the file the
// link points to is the one replaced and the link stays.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace addrmap {

enum class PathKind { kMissing, kFile, kFolder, kOther };

// What `path` names, links followed (kOther: a device, pipe and the like).
PathKind KindOf(const std::string& path);

// Whether the open `file` and the file that `path` names (links followed)
// are one and the same file, whatever the names. False when `path` names
// nothing.
bool IsSameFile(std::FILE* file, const std::string& path);

class AliasFileWriter {
 public:
  AliasFileWriter() = default;
  ~AliasFileWriter() { Abandon(); }
  AliasFileWriter(const AliasFileWriter&) = delete;
  AliasFileWriter& operator=(const AliasFileWriter&) = delete;

  // Creates the new file beside `final_path`, open for reading and writing
  // with a large buffer. False with the reason in `why`.
  bool Create(const std::string& final_path, std::string* why);
  std::FILE* Stream() const { return stream_; }
  // Flushes, commits to disk and closes the new file, then renames it over
  // the final name. False with the reason in `why` (the new file is removed).
  bool Commit(std::string* why);
  // Closes and removes the new file, if any; nothing else is touched.
  void Abandon();

 private:
  std::FILE* stream_ = nullptr;
  std::vector<char> buffer_;
  std::string temp_path_, final_path_;
};

// System pieces behind the above, one implementation per system.
namespace sys {
// `path` with a symbolic link at its end followed to what it names (as far
// as it resolves); other paths as they are.
std::string FollowLink(const std::string& path);
// Creates `path` only when nothing exists under that name and opens it as a
// stream for reading and writing in binary mode; the permissions of
// `like` are copied when it is a file. Null with `*taken` set when the name
// exists, or with the reason in `why`.
std::FILE* CreateNewStream(const std::string& path, const std::string& like, bool* taken,
                           std::string* why);
// Commits the stream's written data to the disk (after fflush).
bool SyncStream(std::FILE* f, std::string* why);
// Renames `from` over `to`, replacing it, and commits the rename.
bool RenameOver(const std::string& from, const std::string& to, std::string* why);
void RemoveFile(const std::string& path);
unsigned long ProcessNumber();
}  // namespace sys

}  // namespace addrmap

// The work files of one operation: the new files it writes before they take
// the place of old ones (compaction's new index and master, repair's cleaned
// master). A work file is removed when the operation lets go of it, unless
// it was committed.
//
//   Create(path, mode)  opens a new work file (File::open's mode); only a
//                       file that opened is kept track of, and so removed
//   Adopt(path)         a work file made elsewhere (by clean_master)
//   Discard()           now: closes every file, then removes each, in the
//                       order they were added; nothing is left to remove
//   Commit()            the files stay under whatever names they have now
//                       (they took their places, or are kept on purpose)
//
// Invariants: a path is removed at most once, and only a path of a file
// that opened or was adopted. The destructor discards what was neither
// committed nor discarded, except while an exception unwinds the stack: an
// operation stopped that way (the tests' stand-in for a killed process)
// leaves its files as a kill would. Open files are closed before removal.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/fileio.h"

namespace foldmend {

class WorkFiles {
 public:
  WorkFiles() = default;
  WorkFiles(const WorkFiles&) = delete;
  WorkFiles& operator=(const WorkFiles&) = delete;
  ~WorkFiles();

  // The opened file, or nullptr when it could not be opened.
  File* Create(const std::string& path, const char* mode);
  void Adopt(const std::string& path);
  void Discard();
  void Commit();

  std::size_t Size() const { return files_.size(); }
  const std::string& Path(std::size_t i) const { return files_[i]->path; }
  File& FileAt(std::size_t i) { return files_[i]->file; }

 private:
  struct Entry {
    std::string path;
    File file;
  };
  std::vector<std::unique_ptr<Entry>> files_;  // stable addresses for Create's result
  int unwinding_at_start_ = std::uncaught_exceptions();
};

}  // namespace foldmend

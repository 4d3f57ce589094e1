/*
 * Tracks one operation's work files by path: Discard closes and removes each, Commit just forgets
 * them, and the destructor discards whatever is left.
 */
#include "ops/work_files.h"

namespace foldmend {

WorkFiles::~WorkFiles() {
  // A count above the one seen at construction means an exception is unwinding, so the files stay
  // on disk as after a kill.
  if (std::uncaught_exceptions() == unwinding_at_start_) Discard();
}

File* WorkFiles::Create(const std::string& path, const char* mode) {
  auto entry = std::make_unique<Entry>();
  if (!entry->file.Open(path, mode)) return nullptr;
  entry->path = path;
  files_.push_back(std::move(entry));
  return &files_.back()->file;
}

void WorkFiles::Adopt(const std::string& path) {
  auto entry = std::make_unique<Entry>();
  entry->path = path;
  files_.push_back(std::move(entry));
}

void WorkFiles::Discard() {
  for (auto& e : files_) e->file.Close();
  for (auto& e : files_) FsRemove(e->path);
  files_.clear();
}

void WorkFiles::Commit() { files_.clear(); }

}  // namespace foldmend

/*
 * Moves a RunFile's handle into another RunFile, closing the target's own handle first and leaving
 * the source empty, so that only one destructor ever closes it.
 */
#include "platform/run_file.h"

#include <utility>

namespace extsort {

RunFile::RunFile(RunFile&& other) noexcept { *this = std::move(other); }

RunFile& RunFile::operator=(RunFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

}  // namespace extsort

// file_layer.h - the whole-file operations of the panel's windows, behind an
// interface so that tests can make any call fail.
//
//   IFileLayer::Exists(path)            true when path names an existing file.
//   IFileLayer::WriteWhole(path, bytes) creates or truncates path, writes
//                      bytes and commits them to the disk before the close;
//                      every write, the flush and the close are checked. On
//                      failure the answer carries the system's text for the
//                      error, and `opened` tells whether the file was opened
//                      first (it may then hold part of bytes).
//   IFileLayer::Remove(path)            deletes the file.
//   IFileLayer::Rename(from, to)        puts `from` in the place of `to` in
//                      one step, replacing `to` when it exists.
//   DiskFiles()        the real layer (UTF-8 path names, see fileio.h); its
//                      error texts are the C library's (strerror).
// Tests use a layer that fails its Nth call (control/tests/fake_files.h).
#pragma once

#include <string>
#include <string_view>

namespace control {

struct FileStatus {
  bool ok = true;
  std::string error;    // the failure's own message when !ok
  bool opened = false;  // a failed write had opened (created or emptied) the file
  static FileStatus Ok() { return {}; }
  static FileStatus Failed(std::string message, bool opened = false) {
    return {false, std::move(message), opened};
  }
};

class IFileLayer {
 public:
  virtual ~IFileLayer() = default;
  virtual bool Exists(const std::string& path) = 0;
  [[nodiscard]] virtual FileStatus WriteWhole(const std::string& path, std::string_view bytes) = 0;
  [[nodiscard]] virtual FileStatus Remove(const std::string& path) = 0;
  [[nodiscard]] virtual FileStatus Rename(const std::string& from, const std::string& to) = 0;
};

IFileLayer& DiskFiles();

}  // namespace control

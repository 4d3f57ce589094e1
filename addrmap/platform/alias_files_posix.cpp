/*
 * POSIX half of alias_files.h. stat and fstat tell what a path is, and they identify a file by its
 * device and inode pair. The sys functions create, sync, rename and remove the temporary alias
 * file with open, fsync and rename. AliasFileWriter calls FollowLink, then CreateNewStream,
 * SyncStream and RenameOver, in that order.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/alias_files.h"

namespace addrmap {

PathKind KindOf(const std::string& path) {
  struct stat st;
  // stat follows links, so a dangling link counts as kMissing.
  if (::stat(path.c_str(), &st) != 0) return PathKind::kMissing;
  if (S_ISREG(st.st_mode)) return PathKind::kFile;
  if (S_ISDIR(st.st_mode)) return PathKind::kFolder;
  return PathKind::kOther;
}

bool IsSameFile(std::FILE* file, const std::string& path) {
  struct stat a, b;
  if (::fstat(::fileno(file), &a) != 0 || ::stat(path.c_str(), &b) != 0) return false;
  // The device and inode pair names one file whatever path or hard link reached it.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace sys {

std::string FollowLink(const std::string& path) {
  struct stat st;
  // Only a path that is itself a link is resolved. realpath then resolves every link on the way
  // and gives an absolute path.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;  // a dangling link: it is replaced itself
  std::string resolved = real;
  std::free(real);
  return resolved;
}

std::FILE* CreateNewStream(const std::string& path, const std::string& like, bool* taken,
                           std::string* why) {
  *taken = false;
  // O_EXCL with O_NOFOLLOW fails with EEXIST on any existing name, a link included, which makes
  // the caller try the next number. Mode 0666 is cut by the umask unless fchmod replaces it below.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    *taken = errno == EEXIST;
    *why = std::strerror(errno);
    return nullptr;
  }
  // The replaced alias file's permissions carry over to the new one.
  struct stat st;
  // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
  // bits of st_mode.
  if (::stat(like.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
  std::FILE* f = ::fdopen(fd, "w+b");
  if (!f) {
    *why = std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());
  }
  return f;
}

bool SyncStream(std::FILE* f, std::string* why) {
  if (::fsync(::fileno(f)) == 0) return true;
  *why = std::strerror(errno);
  return false;
}

bool RenameOver(const std::string& from, const std::string& to, std::string* why) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    *why = std::strerror(errno);
    return false;
  }
  // Commit the new directory entry too; a folder that cannot be synced
  // (some file systems) leaves the rename as the system keeps it.
  const std::size_t slash = to.rfind('/');
  // Examples: "aliases" gives ".", "/aliases" gives "/", and "/etc/mail/aliases" gives
  // "/etc/mail".
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
  // Errors while opening or syncing the folder are ignored, because the rename has already
  // succeeded.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

unsigned long ProcessNumber() { return static_cast<unsigned long>(::getpid()); }

}  // namespace sys

}  // namespace addrmap

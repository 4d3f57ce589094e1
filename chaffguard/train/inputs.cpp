/*
 * Turns the paths named for one class into a flat list of files and message byte ranges, then
 * reads a message's text back on demand. A Collector takes each path in turn: directories are
 * walked recursively in sorted order, and each file is read whole and split by the kind KindOfFile
 * gives it (a folder master through ReadFolder with its index, an mbox through MboxSpans, anything
 * else as one message). A failure adds a Problem and the walk goes on. MessageSource rereads a
 * file only when the requested message lies in a different file from the last one read.
 */
#include "train/inputs.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "folder/folder_reader.h"
#include "platform/native_path.h"
#include "platform/wholefile.h"
#include "text/cgtext.h"

namespace chaffguard::train {

namespace fs = std::filesystem;

namespace {
// Kept in lower case because LeftOutOfWalk compares them with Lower of the file's extension.
constexpr std::string_view kLeftOut[] = {".vti", ".vnm", ".lck", ".old", ".cmp",
                                         ".$$$", ".tmp", ".ini", ".lst"};

bool LeftOutOfWalk(const fs::path& p) {
  const std::string name = FromFsPath(p.filename());
  // An empty name or one starting with '.' (".hidden", ".git") is left out along with everything
  // under it.
  if (name.empty() || name[0] == '.') return true;
  const std::string ext = Lower(FromFsPath(p.extension()));
  return std::find(std::begin(kLeftOut), std::end(kLeftOut), ext) != std::end(kLeftOut);
}

// The index beside a folder master: its extension replaced by ".VTI" (or
// ".vti" where only that exists: names are compared without case on the
// mail server's file system, not on every other).
std::string IndexPath(const std::string& master) {
  // replace_extension swaps only the last extension, so "INBOX.VTM" gives the candidates
  // "INBOX.VTI" and "INBOX.vti".
  fs::path upper = ToFsPath(master), lower = upper;
  upper.replace_extension(".VTI");
  lower.replace_extension(".vti");
  std::error_code ec;
  // When neither candidate exists the upper-case path is returned, so the failing read reports a
  // name that was really looked for; the exists errors land in ec and count as not existing.
  return FromFsPath(!fs::exists(upper, ec) && fs::exists(lower, ec) ? lower : upper);
}

class Collector {
 public:
  Collector(ClassInputs& in, std::vector<Problem>& problems) : in_(in), problems_(problems) {}

  // Anything that exists and is not a directory goes to File, even if it is not a regular file.
  void Path(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(ToFsPath(path), ec);
    if (ec || !fs::exists(st)) return NoteProblem(path, "not found");
    if (fs::is_directory(st)) return Folder(path);
    File(path);
  }

 private:
  void NoteProblem(const std::string& where, const std::string& why) {
    problems_.push_back(Problem{where, why});
  }

  void Folder(const std::string& dir) {
    std::vector<fs::path> entries;
    std::error_code ec;
    // A read error stops the listing, and the whole folder becomes one problem with none of its
    // entries walked.
    for (fs::directory_iterator it(ToFsPath(dir), ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(it->path());
    if (ec) return NoteProblem(dir, "folder cannot be read: " + ec.message());
    // Sorting by path makes the message order the same on every run.
    std::sort(entries.begin(), entries.end());
    for (const auto& e : entries) {
      if (LeftOutOfWalk(e)) continue;
      std::error_code ec2;
      // An entry whose type cannot be read, or which is neither a directory nor a regular file, is
      // skipped without a problem.
      if (fs::is_directory(e, ec2))
        Folder(FromFsPath(e));
      else if (fs::is_regular_file(e, ec2))
        File(FromFsPath(e));
    }
  }

  void File(const std::string& path) {
    std::string bytes;
    if (ReadWholeFile(path, bytes) != FileRead::kOk) return NoteProblem(path, "cannot be read");
    // Taken before any push_back, this is the index the InputFile will get; a rejected file pushes
    // nothing and leaves the index to the next file.
    const auto file = static_cast<std::uint32_t>(in_.files.size());
    const FileKind kind = KindOfFile(path, bytes);
    switch (kind) {
      case FileKind::kFolder: {
        std::string index;
        const std::string index_path = IndexPath(path);
        if (ReadWholeFile(index_path, index) != FileRead::kOk)
          return NoteProblem(path, "folder file without a readable index " + index_path);
        const foldmend::FolderContents c = foldmend::ReadFolder(bytes, index);
        if (!c.ok) return NoteProblem(path, "folder file rejected: " + c.error);
        in_.files.push_back(InputFile{path, kind});
        for (const auto& m : c.messages) {
          // The message's text views into bytes, so this subtraction gives its offset in the
          // master; its number is the reader's record plus one, not its place in c.messages.
          const auto begin = static_cast<std::uint64_t>(m.text.data() - bytes.data());
          in_.messages.push_back(
              MessageRef{file, m.record + 1, begin, begin + m.text.size(), false});
        }
        return;
      }
      case FileKind::kMbox: {
        in_.files.push_back(InputFile{path, kind});
        std::uint32_t n = 0;
        // separated is kept so that MboxText can rebuild the same text later.
        for (const MboxSpan& s : MboxSpans(bytes))
          in_.messages.push_back(MessageRef{file, ++n, s.begin, s.end, s.separated});
        return;
      }
      case FileKind::kMessage:
        in_.files.push_back(InputFile{path, kind});
        in_.messages.push_back(MessageRef{file, 1, 0, bytes.size(), false});
        return;
    }
  }

  ClassInputs& in_;
  std::vector<Problem>& problems_;
};
}  // namespace

void CollectInputs(const std::vector<std::string>& paths, ClassInputs& inputs,
                   std::vector<Problem>& problems) {
  Collector c(inputs, problems);
  for (const auto& p : paths) c.Path(p);
}

bool MessageSource::Text(const MessageRef& m, std::string& text, std::string& why) {
  // cached_ is cleared before the read, so a failed read does not leave bytes_ claimed for this
  // file, and the next call tries again.
  if (cached_ != m.file) {
    cached_ = UINT32_MAX;
    bytes_.clear();
    if (ReadWholeFile(inputs_.files[m.file].path, bytes_) != FileRead::kOk) {
      why = "cannot be read";
      return false;
    }
    cached_ = m.file;
  }
  // The file is read afresh, so it may have shrunk: a range ending at 5000 in a file now 4000
  // bytes long is refused instead of being cut.
  if (m.end > bytes_.size() || m.begin > m.end) {
    why = "changed since it was listed";
    return false;
  }
  const std::string_view all(bytes_);
  if (inputs_.files[m.file].kind == FileKind::kMbox) {
    text = MboxText(all, MboxSpan{static_cast<std::size_t>(m.begin),
                                  static_cast<std::size_t>(m.end), m.separated});
  } else {
    text.assign(
        all.substr(static_cast<std::size_t>(m.begin), static_cast<std::size_t>(m.end - m.begin)));
  }
  return true;
}

std::string MessageSource::Where(const MessageRef& m) const {
  const InputFile& f = inputs_.files[m.file];
  if (f.kind == FileKind::kMessage) return f.path;
  return f.path + ", message " + std::to_string(m.number);
}

}  // namespace chaffguard::train

/*
 * Compiles the source into the alias file in a fixed order. Run opens the source, has
 * AliasFileWriter create the new file beside the alias file's name, and lets CompileSource write
 * the header and one 360-byte record per accepted line. SortAliasFile then sorts those records in
 * place, and only then does Commit put the file in place. CompileSource takes line chunks from
 * LineReader and splits them with ClassifyLine into views, which BuildRecord copies before the
 * line buffer is reused. Every failure after the output was created ends in Abandon.
 */
#include "core/alias.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/text_case.h"
#include "extsort/extsort.h"
#include "platform/alias_files.h"

namespace addrmap {

namespace {

inline unsigned char Upper(unsigned char c) {
  return static_cast<unsigned char>(common::AsciiUpperChar(static_cast<char>(c)));
}

// Trailing trimming drops only space, tab, CR and LF, while leading trimming also drops VT and FF,
// so a field that ends in VT or FF keeps them.
bool IsTrailBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLeadSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Trims the end first, then the start: "  bob \t" becomes "bob".
std::string_view TrimField(std::string_view s) {
  while (!s.empty() && IsTrailBlank(s.back())) s.remove_suffix(1);
  while (!s.empty() && IsLeadSpace(s.front())) s.remove_prefix(1);
  return s;
}

void PrintReason(std::FILE* messages, const std::string& why) {
  std::fprintf(messages, "Reason: %s\n", why.c_str());
}

}  // namespace

// Returns at the first byte whose folded values differ, or 0 at a shared zero byte.
int CompareAliases(const unsigned char* a, const unsigned char* b) {
  std::size_t i = 0;
  // Equal bytes stay equal after folding, so whole words that match and hold
  // no terminating zero are skipped at once; byte 179 is always zero, so the
  // byte loop below always ends inside the field.
  constexpr std::uint64_t kLow = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  // Words cover bytes 0 to 175; the byte loop handles whatever is left, at most bytes 176 to 179.
  for (; i + 8 <= kFieldLen; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    // The expression is nonzero when some byte of x is zero. A word that differs may still fold
    // equal, as with 'a' and 'A', so the byte loop makes the decision.
    if (x != y || ((x - kLow) & ~x & kHigh) != 0) break;
  }
  for (; i < kFieldLen; ++i) {
    unsigned char x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

// The first byte goes to the top, so the numeric order follows the byte order: alias "ab" gives
// 0x4142000000000000.
std::uint64_t AliasPrefixKey(const unsigned char* record) {
  std::uint64_t key = 0;
  bool ended = false;
  for (std::size_t i = 0; i < 8; ++i) {
    ended = ended || record[i] == 0;  // bytes after the terminator do not count
    key = (key << 8) | (ended ? 0 : Upper(record[i]));
  }
  return key;
}

ParsedLine ClassifyLine(std::string_view line) {
  ParsedLine r;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  while (line.size() > 1 && IsTrailBlank(line.back())) line.remove_suffix(1);
  if (line.empty() || line[0] == ';' || line[0] == '*' || line[0] == '#') return r;
  // The first "==" splits the line: "a == b == c" gives alias "a" and target "b == c".
  std::size_t sep = line.find("==");
  // A NUL byte cannot be part of an alias or target: such a line is refused
  // whole rather than cut at the NUL.
  if (sep == std::string_view::npos || line.find('\0') != std::string_view::npos) {
    r.kind = LineKind::kMalformed;
    return r;
  }
  r.alias = TrimField(line.substr(0, sep));
  r.target = TrimField(line.substr(sep + 2));
  // The alias is checked first, so a bare "==" is reported as an empty alias.
  r.kind = r.alias.empty()    ? LineKind::kEmptyAlias
           : r.target.empty() ? LineKind::kEmptyTarget
                              : LineKind::kAlias;
  return r;
}

void BuildRecord(std::string_view alias, std::string_view target, unsigned char* record) {
  // Zero-filling leaves bytes 179 and 359 zero and the tail after each text zero, which the
  // comparison and prefix key depend on. Two aliases that differ only after byte 179 therefore
  // compare equal.
  std::memset(record, 0, kRecordLen);
  std::memcpy(record, alias.data(), std::min(alias.size(), kMaxFieldText));
  std::memcpy(record + kFieldLen, target.data(), std::min(target.size(), kMaxFieldText));
}

// Refills only when the buffer is used up. Bytes come back as 0 to 255, so -1 can only mean end of
// input.
int LineReader::Get() {
  if (pos_ == end_) {
    end_ = std::fread(buf_.data(), 1, buf_.size(), in_);
    pos_ = 0;
    if (end_ == 0) return -1;
  }
  return static_cast<unsigned char>(buf_[pos_++]);
}

bool LineReader::Next(std::string* line) {
  line->clear();
  // Chunks of one long line keep the same number. The first call moves the number from 0 to 1.
  if (line_ended_) ++number_;
  line_ended_ = true;
  for (;;) {
    int c = Get();
    // A last line without a line end is still returned; an empty remainder ends the input.
    if (c < 0) return !line->empty();
    if (c == '\r') {
      // Text mode: CR LF is one line end; a lone CR is an ordinary character.
      if (pos_ == end_ && Get() >= 0) --pos_;  // make the next byte visible
      if (pos_ < end_ && buf_[pos_] == '\n') {
        ++pos_;
        return true;
      }
    } else if (c == '\n') {
      return true;
    }
    line->push_back(static_cast<char>(c));
    // A line of exactly 511 characters followed by LF yields a next chunk that is empty and has
    // the same number. ClassifyLine treats that chunk as a comment.
    if (line->size() == kLineChunk) {  // the rest follows as the next chunk
      line_ended_ = false;
      return true;
    }
  }
}

bool CompileSource(std::FILE* source, std::FILE* out, std::FILE* messages) {
  unsigned char header[kHeaderLen] = {};
  // kHeaderText fills the first 27 bytes, and the rest of the 128 stays zero.
  std::memcpy(header, kHeaderText.data(), kHeaderText.size());
  bool ok = std::fwrite(header, 1, kHeaderLen, out) == kHeaderLen;

  LineReader reader(source);
  std::string line;
  unsigned char record[kRecordLen];
  // Stops reading at the first failed write.
  while (ok && reader.Next(&line)) {
    const auto number = static_cast<unsigned long long>(reader.LineNumber());
    ParsedLine p = ClassifyLine(line);
    switch (p.kind) {
      case LineKind::kComment:
        break;
      case LineKind::kMalformed:
        std::fprintf(messages, "Line %llu is malformed - ignored.\n", number);
        break;
      case LineKind::kEmptyAlias:
        std::fprintf(messages, "Line %llu has an empty alias - ignored.\n", number);
        break;
      case LineKind::kEmptyTarget:
        std::fprintf(messages, "Line %llu has an empty target - ignored.\n", number);
        break;
      case LineKind::kAlias:
        BuildRecord(p.alias, p.target, record);
        // Cleared so that a stale errno is never given as the reason.
        errno = 0;
        ok = std::fwrite(record, 1, kRecordLen, out) == kRecordLen;
        break;
    }
  }
  if (ok) {
    errno = 0;
    ok = std::fflush(out) == 0;
  }
  if (!ok) {
    const int e = errno;
    std::fprintf(messages, "Error writing to output file.\n");
    PrintReason(messages, e != 0 ? std::strerror(e) : "input/output error");
    return false;
  }
  return true;
}

bool SortAliasFile(std::FILE* out, std::FILE* messages, const char* temp_dir) {
  extsort::SortParams p;
  p.header_len = kHeaderLen;
  p.record_len = kRecordLen;
  p.compare = CompareAliases;
  p.prefix_key = AliasPrefixKey;
  p.temp_dir = temp_dir;
  p.messages = messages;
  return extsort::SortRecords(out, p);
}

namespace {

// Opens the source for reading; refuses a folder. Null after a message.
std::FILE* OpenSource(const char* name, std::FILE* messages) {
  std::string why;
  std::FILE* source = nullptr;
  // A folder is refused before fopen is tried.
  if (KindOf(name) == PathKind::kFolder) {
    why = "it is a folder, not a file";
  } else {
    errno = 0;
    source = std::fopen(name, "rb");
    if (!source) why = errno != 0 ? std::strerror(errno) : "it cannot be opened";
  }
  if (!source) {
    std::fprintf(messages, "Error opening source file '%s'.\n", name);
    PrintReason(messages, why);
  }
  return source;
}

// Checks that `name` may be replaced by the alias file made from `source`
// and creates the new file beside it. False after a message.
bool CreateOutput(std::FILE* source, const char* source_name, const char* name,
                  AliasFileWriter* out, std::FILE* messages) {
  // This is checked before anything is created, so the source is never replaced by its own output.
  if (IsSameFile(source, name)) {
    std::fprintf(messages,
                 "Error: the source file '%s' and the alias file '%s' are the same file.\n",
                 source_name, name);
    return false;
  }
  std::string why;
  const PathKind kind = KindOf(name);
  if (kind == PathKind::kFolder || kind == PathKind::kOther)
    why = kind == PathKind::kFolder ? "it is a folder, not a file" : "it is not a regular file";
  else if (out->Create(name, &why))
    return true;
  std::fprintf(messages, "Error opening output file '%s'.\n", name);
  PrintReason(messages, why);
  return false;
}

}  // namespace

int Run(int argc, const char* const* argv, std::FILE* messages) {
  std::fprintf(messages,
               "\nCorvane Mail Transport System,\n"
               "Alias compiler of the Ostrel distribution.\n"
               "addrmap - create alias file for Corvane, v1.03 (Win32).\n\n");
  if (argc < 3) {
    std::fprintf(
        messages,
        "Usage: addrmap <source_file_name> <alias_file_name>\n"
        "Exit status: 0 done, 1 usage, 2 a file cannot be opened or used, 3 the alias file\n"
        "could not be written or sorted (an alias file already there is left as it was).\n");
    return kExitUsage;
  }
  // The banner is printed before the arguments are checked, so it appears even on a usage error.
  std::FILE* source = OpenSource(argv[1], messages);
  if (!source) return kExitFiles;
  AliasFileWriter out;
  if (!CreateOutput(source, argv[1], argv[2], &out, messages)) {
    std::fclose(source);
    return kExitFiles;
  }
  bool ok = CompileSource(source, out.Stream(), messages);
  // The sort runs only after a complete compile.
  if (ok && !SortAliasFile(out.Stream(), messages)) {
    std::fprintf(messages, "Error sorting output file.\n");
    ok = false;
  }
  // The source is closed before Commit, and on every path that reaches this point.
  std::fclose(source);
  std::string why;
  if (ok && !out.Commit(&why)) {
    std::fprintf(messages, "Error writing to output file.\n");
    PrintReason(messages, why);
    ok = false;
  }
  // Covers failures in compiling, sorting and committing alike. Each of them returns
  // kExitNotWritten.
  if (!ok) {
    out.Abandon();
    std::fprintf(messages, "The alias file '%s' was not changed.\n", argv[2]);
  }
  std::fflush(messages);
  return ok ? kExitDone : kExitNotWritten;
}

}  // namespace addrmap

// Alias source compiler: turns "alias == target" lines into the fixed
// records of the Corvane alias file.
//
// Alias file (binary):
//   offset  size     content
//   0       26       "v1.0 Corvane Alias File.\r\n"
//   26      1        0x1A
//   27      101      zero bytes
//   128     360 * n  records, sorted by CompareAliases after SortAliasFile
// Record (360 bytes): alias at 0 and target at 180, each at most 179 bytes
// followed by zero bytes, so bytes 179 and 359 are always zero.
//
// Source lines (see ClassifyLine): read in chunks of at most 511 characters
// (the rest of a longer line is taken as a line of its own, under the same
// line number), CR LF or LF ends; an empty line or one whose first character
// is ';', '*' or '#' is a comment; every other line needs "==" between a
// non-empty alias and a non-empty target, else it is reported with its line
// number (source lines counted from 1) and skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace addrmap {

inline constexpr std::size_t kHeaderLen = 128;
inline constexpr std::size_t kRecordLen = 360;
inline constexpr std::size_t kFieldLen = 180;
inline constexpr std::size_t kMaxFieldText = kFieldLen - 1;  // 179
inline constexpr std::size_t kLineChunk = 511;               // characters taken per read
inline constexpr std::string_view kHeaderText = "v1.0 Corvane Alias File.\r\n\x1a";

// Compares two records by their alias fields: byte by byte as unsigned
// values up to the first difference or terminating zero, a-z taken as A-Z.
int CompareAliases(const unsigned char* a, const unsigned char* b);

// The first eight bytes of a record's alias, folded as CompareAliases folds
// them, as a big-endian number: its order agrees with CompareAliases.
std::uint64_t AliasPrefixKey(const unsigned char* record);

enum class LineKind { kComment, kAlias, kMalformed, kEmptyAlias, kEmptyTarget };

struct ParsedLine {
  LineKind kind = LineKind::kComment;
  std::string_view alias;  // valid for kAlias: views into the line
  std::string_view target;
};

// Classifies one line as read (its line end still attached or not).
ParsedLine ClassifyLine(std::string_view line);

// Builds the 360-byte record for alias and target, each cut to 179 bytes.
void BuildRecord(std::string_view alias, std::string_view target, unsigned char* record);

// Reads source lines with the chunking and CR LF rules above.
class LineReader {
 public:
  explicit LineReader(std::FILE* in) : in_(in), buf_(kBufferSize) {}
  // The next line (or chunk) without its line end; false at end of input.
  bool Next(std::string* line);
  // The number (from 1) of the source line the last chunk came from.
  std::uint64_t LineNumber() const { return number_; }

 private:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 16;
  int Get();  // next byte, or -1 at end of input
  std::FILE* in_;
  std::vector<char> buf_;
  std::size_t pos_ = 0, end_ = 0;
  std::uint64_t number_ = 0;
  bool line_ended_ = true;  // the last chunk ended its source line
};

// Writes the header and one record per valid line of `source` to `out`,
// reporting skipped lines to `messages`:
//   "Line %llu is malformed - ignored.\n"
//   "Line %llu has an empty alias - ignored.\n"
//   "Line %llu has an empty target - ignored.\n"
// False (after printing "Error writing to output file.\nReason: %s\n") when
// the output could not be written.
bool CompileSource(std::FILE* source, std::FILE* out, std::FILE* messages);

// Sorts the records of an alias file in place (see extsort.h); a failure
// has been reported to `messages` with its reason.
// `temp_dir` null means TMP, else TEMP, else the current directory.
bool SortAliasFile(std::FILE* out, std::FILE* messages, const char* temp_dir = nullptr);

// Exit statuses of Run.
inline constexpr int kExitDone =
    0;  // the alias file was written (skipped lines are only warned about)
inline constexpr int kExitUsage = 1;  // fewer than two arguments
inline constexpr int kExitFiles = 2;  // the source cannot be read, or the alias file cannot be made
                                      // (not a file, or the source itself)
inline constexpr int kExitNotWritten = 3;  // writing or sorting failed; an alias file already there
                                           // is left as it was

// The whole program: banner, arguments, compile, sort, and the alias file
// put in place (alias_files.h). Returns the exit status.
int Run(int argc, const char* const* argv, std::FILE* messages);

}  // namespace addrmap

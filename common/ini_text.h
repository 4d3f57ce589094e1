// ini_text.h - the ini editor every program uses: it holds the text as its
// lines, each with its own line ending, and changes only the lines an edit
// names, so that every other line (comments, blanks, junk, keys of other
// sections) keeps its bytes.
//
//   IniText(bytes, rules)   splits the text into lines by rules.line_ends
//   Get(section, key)       value of the first matching key in the first
//                           matching section (names compared without regard
//                           to ASCII case); nullopt when either is missing
//   Has(section, key)       whether Get finds the key
//   Replace(section, key, v)  rewrites the value of an existing key by
//                           rules.rewrite; false (nothing changed) when the key
//                           is missing
//   Set(section, key, v)    Replace, or else a new "key=v" line after the last
//                           non-blank line of the section (after its header
//                           when it has none); a missing section is added at
//                           the end of the text with the key
//   Delete(section, key)    removes the first matching key's line; false when
//                           missing
//   Text()                  every line followed by its line ending (or by
//                           rules.every_line_end when that is set): the input
//                           byte for byte until something is changed
//   Lines()                 every line without its ending, in order
// Keys before the first section header belong to the unnamed section "".
// New lines end with the text's first line ending, or "\r\n" when it has none.
// Limits: none beyond memory.
//
// IniRules says how a program's files are read and written. Its defaults are
// the byte-preserving rules of the control panel's settings; a program whose
// files follow other rules names its own IniRules beside the code that edits
// them, so that each program's output stays what it was.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

struct IniRules {
  enum class LineEnds {
    kCrLfCrOrLf,  // CR LF, a lone CR or a lone LF ends a line
    kAlsoCrCrLf,  // as kCrLfCrOrLf, and CR CR LF is one line ending
    kLfAfterCrs,  // only LF ends a line; the CRs just before it (or before
                  // the end of the text) belong to the ending
  };
  enum class Blanks {
    kSpaceTab,          // space and tab
    kControlsAndSpace,  // every byte up to and including space
  };
  enum class Headers {
    kBracketedName,  // "[name]" with blanks around it; the name is what stands
                     // between '[' and the first ']', trimmed; a line without
                     // ']' is no header
    kBracketFirst,   // every line whose first byte is '['; its name is what
                     // stands between '[' and the first ']', untrimmed (no
                     // name at all without ']')
  };
  enum class Keys {
    kWholeName,           // "key = value": the key (trimmed) equals the name
    kLineStartsWithName,  // the line itself starts with the name and has '='
  };
  enum class Rewrite {
    kAfterEquals,       // bytes up to '=' kept, the new value follows it
    kAfterValueBlanks,  // bytes up to the value (blanks after '=' included) kept
    kWholeLine,         // the line becomes "key=value" in the caller's spelling
  };

  LineEnds line_ends = LineEnds::kCrLfCrOrLf;
  // The blanks trimmed around section names, keys and values.
  Blanks blanks = Blanks::kSpaceTab;
  Headers headers = Headers::kBracketedName;
  Keys keys = Keys::kWholeName;
  // A line whose first non-blank byte is one of these is no key line.
  std::string_view comment_leads = ";#[";
  // Whether "= value" is a key line with the key "".
  bool empty_key = true;
  // Whether blanks at the end of a value are trimmed when it is read.
  bool trim_value_end = true;
  // With kAfterEquals and kAfterValueBlanks a line whose value already reads
  // as the new value is left alone; kWholeLine always rewrites it.
  Rewrite rewrite = Rewrite::kAfterEquals;
  // Whether a written key line ends before its first CR or LF (a line break
  // inside a value would start a new line).
  bool cut_at_line_break = false;
  // Whether a new section is put after one blank line when the text's last
  // line is not blank.
  bool blank_line_before_new_section = false;
  // Whether Get searches every section of the name (not only the first) and
  // Replace and Set change every matching key in them (not only the first).
  bool every_match = false;
  // When not empty, Text() ends every line with it instead of its own ending.
  std::string_view every_line_end = {};
};

class IniText {
 public:
  IniText() = default;
  explicit IniText(std::string_view bytes, const IniRules& rules = IniRules());

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  bool Has(std::string_view section, std::string_view key) const;
  bool Replace(std::string_view section, std::string_view key, std::string_view value);
  void Set(std::string_view section, std::string_view key, std::string_view value);
  bool Delete(std::string_view section, std::string_view key);
  std::string Text() const;
  std::vector<std::string> Lines() const;

 private:
  struct Line {
    std::string body;  // without line ending
    std::string eol;   // the ending as read ("" for a last line without one)
  };
  // Index range [first, end) of the lines of a section, header excluded.
  struct Range {
    std::size_t first;
    std::size_t end;
  };
  // The sections named `section`: the first one, or every one with
  // rules_.every_match.
  std::vector<Range> FindSections(std::string_view section) const;
  // The matching key lines of a range: the first one, or every one with
  // rules_.every_match (`every` false asks for the first only).
  std::vector<std::size_t> FindKeys(const Range& r, std::string_view key, bool every) const;
  std::string KeyLine(std::string_view key, std::string_view value) const;
  std::string NewEol() const;

  IniRules rules_;
  std::vector<Line> lines_;
};

}  // namespace common

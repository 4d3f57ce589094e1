/*
 * Turns the start of one message into a MessageSummary. ParseMessage pulls logical header lines
 * with ReadHeaderLine, and HeaderLine splits each into an upper-cased name and a value, matches
 * the name against kNames and hands it to Apply. Apply sets flags and fields in the summary
 * directly, and records facts in State that only count once the header has ended. After the
 * header, ParseMessage turns those facts into the confirm-reading flag. It scans a few raw body
 * lines for enclosure markers and then puts defaults into the sender and subject.
 */
#include "parser/header_parser.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <tuple>

#include "common/text_case.h"
#include "files/winfs.h"
#include "parser/header_values.h"

namespace foldmend {

namespace {

// Cap for both line readers: a header line drops characters past it, while a raw line stops there
// and the rest of it is read as the next raw line.
constexpr std::size_t kLineMax = 511;
constexpr unsigned char kRejectedMark = 0x03;  // first byte of a message the parser rejects

// The header names the parser knows, by their position in kNames.
enum HeaderName {
  kFrom,
  kSubj,
  kSubject,
  kReplyTo,
  kDate,
  kSent,
  kXFile,
  kXVtUue,
  kXVtEnc,
  kXVtRqc,
  kXCs,
  kTo,
  kResentFrom,
  kPriority,
  kMimeVersion,
  kXBinHex,
  kExpiryDate,
  kXVtFlags,
  kXConfirmReadingTo,
  kXEnclosureInfo,
  kContentType,
  kXVtEncryptor,
  kXVtCirculateTo,
  kXVtDFrom,
  kXVtDSubject,
  kXPriority,
  kImportance,
  kReturnPath,
  kReceived,
  kHeaderNames
};

// All upper case because HeaderLine upper-cases the name before comparing; a header whose name is
// not listed here has no effect.
const char* const kNames[kHeaderNames] = {"FROM",
                                          "SUBJ",
                                          "SUBJECT",
                                          "REPLY-TO",
                                          "DATE",
                                          "SENT",
                                          "X-FILE",
                                          "X-VTUUE",
                                          "X-VTENC",
                                          "X-VTRQC",
                                          "X-CS",
                                          "TO",
                                          "RESENT-FROM",
                                          "PRIORITY",
                                          "MIME-VERSION",
                                          "X-BINHEX",
                                          "EXPIRY-DATE",
                                          "X-VTFLAGS",
                                          "X-CONFIRM-READING-TO",
                                          "X-ENCLOSURE-INFO",
                                          "CONTENT-TYPE",
                                          "X-VT-ENCRYPTOR",
                                          "X-VT-CIRCULATE-TO",
                                          "X-VTDFROM",
                                          "X-VTDSUBJECT",
                                          "X-PRIORITY",
                                          "IMPORTANCE",
                                          "RETURN-PATH",
                                          "RECEIVED"};

// One logical header line; false for the empty line (end of header).
bool ReadHeaderLine(ByteReader& in, std::string& line, bool& at_end) {
  line.clear();
  if (at_end) return false;
  bool any = false;
  for (;;) {
    int c = in.Get();
    // End of input or Ctrl+Z ends the header for good: at_end makes every later call return false,
    // and a partial line read before it still counts as a line.
    if (c < 0 || c == kCtrlZ) {
      at_end = true;
      return any;
    }
    // CR is dropped wherever it appears, so CRLF and a bare LF both end a line.
    if (c == '\r') continue;
    if (c == '\n') {
      // An LF with no other byte before it on this logical line is the blank line that ends the
      // header.
      if (!any) return false;
      // Folding: the continuation's leading space or tab is kept, so "Subject: a\n b" yields
      // "Subject: a b".
      int n = in.Peek();
      if (n == ' ' || n == '\t') {
        in.Get();
        if (line.size() < kLineMax) line += static_cast<char>(n);
        continue;
      }
      return true;
    }
    // A byte past the 511 cap is not stored, but it still marks the line as non-empty.
    any = true;
    if (line.size() < kLineMax) line += static_cast<char>(c);
  }
}

// fgets with a 512-byte buffer: up to 511 bytes or through the LF.
bool ReadRawLine(ByteReader& in, std::string& line) {
  // Unlike header lines, CR and Ctrl+Z are kept here and the LF is part of the line; false only
  // when input ends before any byte is read.
  line.clear();
  while (line.size() < kLineMax) {
    int c = in.Get();
    if (c < 0) break;
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !line.empty();
}

// Facts gathered across all header lines: confirm and resent combine into the confirm-reading flag
// at the end. trace_names is cleared by the first Return-Path or Received, so HeaderLine skips any
// later one.
struct State {
  bool confirm = false, resent = false, trace_names = true;
};

// Tries in order the display name of the decoded encoded words, then the display name of the raw
// value, then the bare address, each only when the step before gave empty text.
void FromRule(MessageSummary& s, const std::string& v) {
  std::string decoded;
  if (v.find("=?") != std::string::npos && DecodeWords(v, decoded)) {
    s.from = DisplayName(decoded);
    if (!s.from.empty()) return;
  }
  s.from = DisplayName(v);
  if (!s.from.empty()) return;
  s.from = AddressOf(v);
}

// The decoded text is used when decoding succeeds, else the raw value; either is cut to 49 bytes.
void SubjectRule(MessageSummary& s, const std::string& v) {
  std::string decoded;
  if (v.find("=?") != std::string::npos && DecodeWords(v, decoded))
    s.subject = decoded;
  else
    s.subject = v;
  if (s.subject.size() > 49) s.subject.resize(49);
}

// Reads "flags a b id", each separated by a space; a missing field leaves what was there before.
// Example: "5 -2 300 ABC" gives flags 5, client_a -2 (0xFE as int8), client_b_source 256 (300 with
// its low byte cleared) and id "ABC".
void VtflagsRule(MessageSummary& s, const std::string& v) {
  const char* p = v.c_str();
  const char* e;
  s.flags = static_cast<std::uint32_t>(ParseNumber(p, &e));
  p = e;
  // Only a single space right after the flags number lets the other fields be read; a tab or an
  // end stops here.
  if (*p != ' ') return;
  ++p;
  s.client_a = static_cast<std::int8_t>(static_cast<std::uint8_t>(ParseNumber(p) & 0xFF));
  p = std::strchr(p, ' ');
  if (!p) return;
  ++p;
  s.client_b_source = static_cast<std::uint32_t>(ParseNumber(p)) & ~0xFFu;
  p = std::strchr(p, ' ');
  if (!p) return;
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return;
  s.id = std::string(p).substr(0, 13);
}

// Only the start of the value is compared, case-insensitively, so parameters after the type don't
// matter; substr(9) skips "MULTIPART" to test the subtype, e.g. "multipart/alternative;
// boundary=x" sets both flags.
void ContentTypeRule(MessageSummary& s, const std::string& v) {
  if (IstartsWith(v, "MULTIPART")) {
    s.flags |= kFlagMultipart;
    if (IstartsWith(v.substr(9), "/ALTERNATIVE")) s.flags |= kFlagAlternative;
  } else if (IstartsWith(v, "TEXT/HTML")) {
    s.flags |= kFlagHtml;
  } else if (IstartsWith(v, "TEXT/ENRICHED")) {
    s.flags |= kFlagEnriched;
  } else if (IstartsWith(v, "TEXT/X-RTF") || IstartsWith(v, "TEXT/RTF")) {
    s.flags |= kFlagRtf;
  } else if (IstartsWith(v, "MESSAGE/RFC822")) {
    s.flags |= kFlagForwarded;
  }
}

void Apply(MessageSummary& s, State& st, int no, const std::string& v, const ClockFields& now) {
  switch (no) {
    case kFrom:
      // Order-dependent: From sets the sender only until an X-CS line has been seen; after that,
      // To supplies it instead.
      if (!(s.flags & kFlagInternet) && v.find('@') != std::string::npos) s.flags |= kFlagInternet;
      if (!(s.flags & kFlagCopyToSelf)) FromRule(s, v);
      break;
    case kSubj:
    case kSubject:
    case kXVtDSubject:
      SubjectRule(s, v);
      break;
    case kDate:
    case kSent:
      s.date = ParseDate(v);
      break;
    case kXFile:
      s.flags |= kFlagFile;
      break;
    case kXVtUue:
      s.flags |= kFlagUuencoded;
      break;
    case kXVtEnc:
      s.flags |= kFlagEncrypted;
      break;
    case kXVtRqc:
    case kXConfirmReadingTo:
      st.confirm = true;
      break;
    case kXCs:
      s.flags |= kFlagCopyToSelf;
      break;
    case kTo:
      // After X-CS, the raw To value, cut to 41 characters, replaces the sender without any name
      // or address extraction.
      if (s.flags & kFlagCopyToSelf) s.from = v.substr(0, 41);
      break;
    case kResentFrom:
      st.resent = true;
      break;
    case kPriority:
      if (IstartsWith(v, "URGENT")) s.flags |= kFlagPriority;
      break;
    case kMimeVersion:
      s.flags |= kFlagMime;
      break;
    case kXBinHex:
      s.flags |= kFlagBinHex;
      break;
    case kExpiryDate: {
      // Expired when the stated date is earlier than now, compared field by field from year down
      // to second; zone and weekday play no part.
      StatedDate x = ParseDate(v);
      if (std::tie(x.year, x.month, x.day, x.hour, x.minute, x.second) <
          std::tie(now.year, now.month, now.day, now.hour, now.minute, now.second))
        s.flags |= kFlagExpired;
      break;
    }
    case kXVtFlags:
      VtflagsRule(s, v);
      break;
    case kXEnclosureInfo:
      s.flags |= kFlagEnclosure;
      break;
    case kContentType:
      ContentTypeRule(s, v);
      break;
    case kXVtCirculateTo:
      s.flags |= kFlagCirculate;
      break;
    // Unlike From, this sets the sender even after X-CS.
    case kXVtDFrom:
      FromRule(s, v);
      break;
    case kXPriority:
      if (ParseNumber(v.c_str()) == 1) s.flags |= kFlagPriority;
      break;
    case kImportance:
      if (IstartsWith(v, "HIGH")) s.flags |= kFlagPriority;
      break;
    // Either trace header marks the message as Internet mail, and clearing trace_names makes
    // HeaderLine skip every later Return-Path and Received line.
    case kReturnPath:
    case kReceived:
      s.flags |= kFlagInternet;
      st.trace_names = false;
      break;
    default:
      break;
  }
}

void HeaderLine(MessageSummary& s, State& st, const std::string& line, const ClockFields& now) {
  // Lines that start with a blank and lines without a colon are ignored. The name is trimmed on
  // the right, and the value loses only its leading blanks.
  if (line.empty() || line[0] == ' ' || line[0] == '\t') return;
  std::size_t colon = line.find(':');
  if (colon == std::string::npos) return;
  std::string name = line.substr(0, colon);
  while (!name.empty() &&
         (name.back() == ' ' || name.back() == '\t' || name.back() == '\r' || name.back() == '\n'))
    name.pop_back();
  std::size_t v = colon + 1;
  while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
  name = common::AsciiUpper(name);
  // Linear search in kNames order; the first match is applied and the line ends there.
  for (int no = 0; no < kHeaderNames; ++no) {
    if ((no == kReturnPath || no == kReceived) && !st.trace_names) continue;
    if (name == kNames[no]) {
      Apply(s, st, no, line.substr(v), now);
      return;
    }
  }
}

}  // namespace

bool ParseMessage(ByteReader& in, MessageSummary& s, const ClockFields& now) {
  std::string line;
  bool at_end = false;
  // Only the first logical line is tested for the rejection marks. A message that opens with a
  // blank line has no header lines, yet is still scanned and given defaults.
  bool more = ReadHeaderLine(in, line, at_end);
  if (!line.empty() &&
      (static_cast<unsigned char>(line[0]) == kRejectedMark || IstartsWith(line, "SMF-71")))
    return false;
  State st;
  while (more) {
    HeaderLine(s, st, line, now);
    more = ReadHeaderLine(in, line, at_end);
  }
  // A read-receipt request sets the flag unless the message was resent, but a circulated message
  // keeps it even when resent.
  if (st.confirm && ((s.flags & kFlagCirculate) || !st.resent)) s.flags |= kFlagConfirmReading;
  // The reader now stands after the blank line. At most 20 raw lines are looked at, stopping at
  // the first uuencode or BinHex marker, while an RTF marker only sets its flag and the scan goes
  // on.
  if (!(s.flags & kFlagMultipart)) {
    for (int i = 0; i < 20 && ReadRawLine(in, line); ++i) {
      if (line.compare(0, 6, "begin ") == 0) {
        // k starts at the space after "begin", so "begin 644 f" reaches '6' and counts as
        // uuencoded, while "begin x" does not.
        std::size_t k = 5;
        while (k < line.size() && line[k] == ' ') ++k;
        if (k < line.size() && std::isdigit(static_cast<unsigned char>(line[k]))) {
          s.flags |= (kFlagEnclosure | kFlagUuencoded);
          break;
        }
      }
      if (IstartsWith(line, "(THIS FILE MUST BE CONVERTED WITH BINHEX")) {
        s.flags |= (kFlagEnclosure | kFlagBinHex);
        break;
      }
      if (line.find("{\\rtf") != std::string::npos) s.flags |= kFlagRtf;
    }
  }
  // Defaults go in last, so a sender or subject that parsed to empty text is stored as these
  // placeholders.
  if (s.from.empty()) s.from = "Unknown";
  if (s.subject.empty()) s.subject = "(None)";
  return true;
}

}  // namespace foldmend

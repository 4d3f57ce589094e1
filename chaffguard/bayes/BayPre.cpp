// The MIME part model: see BayPre.h.
#include "bayes/BayPre.h"

#include <utility>

#include "bayes/tokenizer_plugins.h"
#include "mime/charset_convert.h"
#include "mime/encoded_words.h"
#include "mime/transfer_codecs.h"
#include "text/cgtext.h"
#include "text/mystrlist.h"

namespace chaffguard {

namespace {

// Joins the lines with CRLF between them and none after the last, so {"a","b"} gives "a\r\nb" and
// an empty vector gives an empty string; the reserve counts two separator bytes per line, one pair
// more than is used.
std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  std::size_t total = 0;
  for (const auto& l : lines) total += l.size() + 2;
  out.reserve(total);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\r\n";
    out += lines[i];
  }
  return out;
}

std::vector<std::string> SplitLines(const std::string& data) {
  TMyStringList l;
  l.SetText(data);
  return std::move(l.lines);
}

// Returns the trimmed text after the first colon, or an empty string when the header has none.
std::string AfterColon(const std::string& header) {
  const auto p = header.find(':');
  return p == std::string::npos ? std::string() : Trim(std::string_view(header).substr(p + 1));
}

// When there is no ';', find gives npos and the whole value is trimmed and returned.
std::string BeforeSemicolon(const std::string& value) {
  return Trim(std::string_view(value).substr(0, value.find(';')));
}

// Keeps only what follows the last '/' or '\\', so both Unix and Windows style paths reduce to the
// bare name.
std::string StripDirectory(const std::string& name) {
  const auto p = name.find_last_of("/\\");
  return p == std::string::npos ? name : name.substr(p + 1);
}

}  // namespace

// Returns the first parameter whose name matches case-insensitively, with one leading and one
// trailing quote removed, or an empty string if none does. Items without '=' are skipped, such as
// the type itself. Example: value `multipart/mixed; boundary="a;b"` and name "Boundary" give the
// items `multipart/mixed` and `boundary="a;b"`, and the result is `a;b`, because the ';' inside
// the quotes does not split.
std::string HeaderParameter(std::string_view value, std::string_view name) {
  // Split at ";" outside double quotes.
  std::size_t i = 0;
  // `<=` lets a trailing empty item be examined; after the last item i becomes size + 1 and the
  // loop ends.
  while (i <= value.size()) {
    std::size_t j = i;
    bool quoted = false;
    while (j < value.size() && (quoted || value[j] != ';')) {
      if (value[j] == '"') quoted = !quoted;
      ++j;
    }
    const std::string item = Trim(value.substr(i, j - i));
    const auto eq = item.find('=');
    if (eq != std::string::npos && EqualsNoCase(Trim(std::string_view(item).substr(0, eq)), name)) {
      std::string v = Trim(std::string_view(item).substr(eq + 1));
      if (!v.empty() && v.front() == '"') v.erase(0, 1);
      if (!v.empty() && v.back() == '"') v.pop_back();
      return v;
    }
    i = j + 1;
  }
  return {};
}

// Cuts a header into pieces of at most width characters where possible, each continuation starting
// with one space; when no usable separator remains, the rest is left longer than width. Example
// with width 10 and "To: a, bb, ccc": ", " is searched from position 8 and found at 5, giving the
// pieces "To: a," and " bb, ccc".
std::vector<std::string> FoldHeaderLine(const std::string& line, std::size_t width) {
  std::vector<std::string> out;
  std::string rest = line;
  bool continuation = false;
  while (rest.size() > width) {
    // The last separator that ends before the width, "; " before ", " before " ".
    std::size_t cut = std::string::npos, skip = 0;
    // A continuation begins with its own space; a cut at position 0 would emit an empty piece and
    // rebuild the same rest, looping forever.
    const std::size_t from = continuation ? 1 : 0;  // never at a continuation's own space
    // The separators are tried in this order, and the first kind found wins even if a later kind
    // lies further right.
    for (std::string_view sep :
         {std::string_view("; "), std::string_view(", "), std::string_view(" ")}) {
      // Skipping here keeps width - sep.size() from wrapping around below zero.
      if (width < sep.size()) continue;
      const std::size_t p = rest.rfind(sep, width - sep.size());
      if (p != std::string::npos && p > from) {
        cut = p + sep.size() - 1;  // keep the punctuation, drop the space
        skip = 1;
        break;
      }
    }
    if (cut == std::string::npos) break;
    out.push_back(rest.substr(0, cut));
    rest = " " + TrimLeft(std::string_view(rest).substr(cut + skip));
    continuation = true;
  }
  out.push_back(rest);
  return out;
}

// Restores the parse results to the header's defaults but keeps lines, level, target_charset,
// max_line_length, convert_charset and forced_html, because TakeApart calls it before parsing
// lines.
void TMimePart::Reset() {
  headers.clear();
  primary_type = "TEXT";
  secondary_type = "PLAIN";
  primary = MimePrimary::kText;
  encoding_text = "7BIT";
  encoding = MimeEncoding::k7Bit;
  charset = "US-ASCII";
  file_name.clear();
  boundary.clear();
  disposition.clear();
  content_id.clear();
  description.clear();
  preamble.clear();
  epilogue.clear();
  body.clear();
  data.clear();
  children.clear();
  too_deep = false;
}

void TMimePart::ReadHeaders(std::size_t& index) {
  while (index < lines.size() && !lines[index].empty())
    headers.push_back(UnfoldHeader(lines, index));
  if (index < lines.size()) ++index;  // the empty line

  std::string type_value, disposition_value;
  for (const auto& h : headers) {
    // 27 characters cover the longest name tested, "CONTENT-TRANSFER-ENCODING:" (26); when a
    // header repeats, the last one wins.
    const std::string up = Upper(h.substr(0, 27));
    if (up.starts_with("CONTENT-TYPE:")) {
      type_value = AfterColon(h);
    } else if (up.starts_with("CONTENT-TRANSFER-ENCODING:")) {
      encoding_text = Upper(AfterColon(h));
    } else if (up.starts_with("CONTENT-DESCRIPTION:")) {
      description = AfterColon(h);
    } else if (up.starts_with("CONTENT-DISPOSITION:")) {
      disposition_value = AfterColon(h);
      disposition = BeforeSemicolon(disposition_value);
    } else if (up.starts_with("CONTENT-ID:")) {
      content_id = AfterColon(h);
    }
  }
  // Without a Content-Type the part stays TEXT/PLAIN; a type without '/' leaves secondary_type
  // empty.
  if (!type_value.empty()) {
    const std::string type = Upper(BeforeSemicolon(type_value));
    const auto slash = type.find('/');
    primary_type = Trim(std::string_view(type).substr(0, slash));
    secondary_type =
        slash == std::string::npos ? std::string() : Trim(std::string_view(type).substr(slash + 1));
  }
  // The matches are by prefix, and anything unrecognised is treated as binary.
  if (primary_type.starts_with("TEXT"))
    primary = MimePrimary::kText;
  else if (primary_type.starts_with("MULTIPART"))
    primary = MimePrimary::kMultipart;
  else if (primary_type.starts_with("MESSAGE"))
    primary = MimePrimary::kMessage;
  else
    primary = MimePrimary::kBinary;

  if (primary == MimePrimary::kText) {
    const std::string cs = Upper(HeaderParameter(type_value, "charset"));
    if (!cs.empty()) charset = cs;
  }
  // Only non-multipart parts take a name from Content-Type; Content-Disposition's filename is the
  // fallback for every kind.
  if (primary == MimePrimary::kMultipart)
    boundary = HeaderParameter(type_value, "Boundary");
  else
    file_name = HeaderParameter(type_value, "name");
  if (file_name.empty() && !disposition_value.empty())
    file_name = HeaderParameter(disposition_value, "FileName");
  // Encoded words are decoded before the directory is stripped, so a path hidden inside an encoded
  // word is also reduced to its base name.
  if (!file_name.empty()) file_name = StripDirectory(mime::DecodeEncodedWords(file_name, "UTF-8"));

  // An absent header keeps the default "7BIT", and any unknown encoding also falls back to 7bit.
  if (encoding_text.starts_with("8BIT"))
    encoding = MimeEncoding::k8Bit;
  else if (encoding_text.starts_with("QUOTED-PRINTABLE"))
    encoding = MimeEncoding::kQuotedPrintable;
  else if (encoding_text.starts_with("BASE64"))
    encoding = MimeEncoding::kBase64;
  else if (encoding_text.starts_with("X-UU"))
    encoding = MimeEncoding::kUu;
  else if (encoding_text.starts_with("X-XX"))
    encoding = MimeEncoding::kXx;
  else
    encoding = MimeEncoding::k7Bit;
}

// Moves the content of lines into headers, preamble, children, epilogue or body; lines is empty
// afterwards, so a second call finds nothing to parse.
void TMimePart::TakeApart() {
  Reset();
  std::size_t i = 0;
  ReadHeaders(i);
  const bool container = primary == MimePrimary::kMultipart || primary == MimePrimary::kMessage;
  // Each child gets level + 1, so a container at level 64 keeps its remaining lines as raw body
  // and the recursion stops there.
  if (container && level >= kMaxMimeNesting) {
    too_deep = true;
    body.assign(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
  } else if (primary == MimePrimary::kMultipart) {
    const std::string delim = "--" + boundary;
    const std::string close = delim + "--";
    while (i < lines.size() && TrimRight(lines[i]) != delim) preamble.push_back(lines[i++]);
    bool closed = false;
    // Each pass skips one delimiter line and gives the child every line up to the next line
    // starting with the delimiter. If that line is the closing one, the loop ends; otherwise the
    // next pass skips it. If no delimiter ever appears, there are no children; if the closing line
    // is missing, the last child takes the rest and the epilogue stays empty.
    while (i < lines.size() && !closed) {
      ++i;  // the delimiter line
      auto child = std::make_unique<TMimePart>();
      child->level = level + 1;
      while (i < lines.size() && !lines[i].starts_with(delim))
        child->lines.push_back(std::move(lines[i++]));
      if (i < lines.size() && TrimRight(lines[i]) == close) {
        closed = true;
        ++i;
      }
      child->TakeApart();
      children.push_back(std::move(child));
    }
    for (; i < lines.size(); ++i) epilogue.push_back(std::move(lines[i]));
  } else if (primary == MimePrimary::kMessage) {
    while (i < lines.size() && lines[i].empty()) ++i;
    auto child = std::make_unique<TMimePart>();
    child->level = level + 1;
    for (; i < lines.size(); ++i) child->lines.push_back(TrimRight(lines[i]));
    child->TakeApart();
    children.push_back(std::move(child));
  } else {
    body.assign(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(i)),
                std::make_move_iterator(lines.end()));
  }
  // The moved-from strings are released; from here on the part lives only in headers, body and
  // children.
  lines.clear();
  lines.shrink_to_fit();
}

// Joins the body with CRLF and undoes the transfer encoding, copying 7bit and 8bit unchanged.
// Charset conversion follows only for text parts with convert_charset set.
void TMimePart::DecodePart() {
  const std::string text = JoinCrLf(body);
  switch (encoding) {
    case MimeEncoding::kQuotedPrintable:
      data = mime::DecodeQuotedPrintable(text);
      break;
    case MimeEncoding::kBase64:
      data = mime::DecodeBase64(text);
      break;
    case MimeEncoding::kUu:
      data = mime::DecodeUuencode(text);
      break;
    case MimeEncoding::kXx:
      data = mime::DecodeXxencode(text);
      break;
    default:
      data = text;
      break;
  }
  if (primary != MimePrimary::kText || !convert_charset) return;
  bool convert = true;
  // Unless forced_html is set, an HTML part whose head (up to the end of the data if "</HEAD>" is
  // missing) declares its own content type is left unconverted. For example, `<meta
  // http-equiv="Content-Type" ...>` becomes `<METAHTTP-EQUIV=CONTENT-TYPE...` once quotes and
  // spaces are removed.
  if (secondary_type == "HTML" && !forced_html) {
    std::string up = Upper(data);
    const auto head = up.find("<HEAD>");
    std::string head_text;
    if (head != std::string::npos) {
      const auto end = up.find("</HEAD>", head + 6);
      head_text =
          up.substr(head + 6, end == std::string::npos ? std::string::npos : end - head - 6);
    }
    std::erase_if(head_text, [](char c) { return c == '"' || c == '\'' || c == ' '; });
    convert = head_text.find("HTTP-EQUIV=CONTENT-TYPE") == std::string::npos;
  }
  if (convert) data = mime::ConvertCharset(data, charset, target_charset);
}

// The reverse of DecodePart: containers split data into body lines as they are; other parts turn
// data back into body lines under their transfer encoding.
void TMimePart::EncodePart() {
  if (primary == MimePrimary::kMultipart || primary == MimePrimary::kMessage) {
    body = SplitLines(data);
    return;
  }
  std::string bytes = data;
  // The conversion back to the part's charset happens only when the encoding is not 7bit.
  if (primary == MimePrimary::kText && convert_charset && encoding != MimeEncoding::k7Bit)
    bytes = mime::ConvertCharset(bytes, target_charset, charset);
  // uuencode and xxencode are written back as base64, and both encoding fields are updated to
  // match.
  if (encoding == MimeEncoding::kUu || encoding == MimeEncoding::kXx) {
    encoding = MimeEncoding::kBase64;
    encoding_text = "BASE64";
  }
  switch (encoding) {
    case MimeEncoding::kBase64:
      body = mime::EncodeBase64Lines(bytes);
      break;
    case MimeEncoding::kQuotedPrintable:
      body = mime::EncodeQuotedPrintableLines(bytes);
      break;
    default:
      if (primary == MimePrimary::kBinary)
        body.assign(1, bytes);
      else
        body = SplitLines(bytes);
      // Keeps at least one body line even when data is empty.
      if (body.empty()) body.emplace_back();
      break;
  }
}

// A pre-order walk in which every part can be offered to the plug-ins. Binary parts lose their
// bytes; text parts come back as UTF-8 8bit lines.
void TMimePart::Walk(const MimeWalkOptions& options, mime::TmwQuickAndDirtyHashStrings& tokens) {
  if (primary == MimePrimary::kMultipart) {
    preamble.clear();
    epilogue.clear();
  }
  if (!too_deep) {
    if (options.plugins && body.size() < kMaxOfferedLines) {
      const auto dot = file_name.rfind('.');
      // The extension keeps its dot, so "report.PDF" gives ".PDF"; a name without a dot gives an
      // empty extension.
      options.plugins(primary_type + "/" + secondary_type,
                      dot == std::string::npos ? std::string() : file_name.substr(dot), *this,
                      tokens);
    }
    if (primary == MimePrimary::kBinary) {
      // Clears any data a plug-in decoded, so the image hook decodes afresh and EncodePart then
      // writes an empty body in place of the bytes.
      data.clear();
      if (options.image_parser && options.image_tokens && body.size() < kMaxOfferedLines) {
        DecodePart();
        options.image_tokens(data, file_name, tokens);
      }
      data.clear();
      EncodePart();
    } else if (primary == MimePrimary::kText) {
      target_charset = "UTF-8";
      // forced_html skips the HTML meta check, so every text part is converted to UTF-8. With
      // conversion then off and the encoding set to 8bit, EncodePart splits data into lines
      // unchanged.
      forced_html = true;
      DecodePart();
      convert_charset = false;
      encoding = MimeEncoding::k8Bit;
      encoding_text = "8BIT";
      EncodePart();
      data.clear();
    }
  }
  for (auto& c : children) c->Walk(options, tokens);
}

// Writes the folded headers, then the blank line, then the content for this kind of part. A
// multipart always ends with the closing delimiter, even with no children.
void TMimePart::PutTogetherInto(std::vector<std::string>& out) const {
  for (const auto& h : headers)
    for (auto& l : FoldHeaderLine(h, max_line_length)) out.push_back(std::move(l));
  out.emplace_back();
  if (too_deep) {
    out.insert(out.end(), body.begin(), body.end());
  } else if (primary == MimePrimary::kMultipart) {
    out.insert(out.end(), preamble.begin(), preamble.end());
    for (const auto& c : children) {
      out.push_back("--" + boundary);
      c->PutTogetherInto(out);
    }
    out.push_back("--" + boundary + "--");
    out.insert(out.end(), epilogue.begin(), epilogue.end());
  } else if (primary == MimePrimary::kMessage) {
    for (const auto& c : children) c->PutTogetherInto(out);
  } else {
    out.insert(out.end(), body.begin(), body.end());
  }
}

std::vector<std::string> TMimePart::PutTogether() const {
  std::vector<std::string> out;
  PutTogetherInto(out);
  return out;
}

// The plugins list is captured by reference. The getter decodes the part only when a plug-in calls
// it and returns part.data.
decltype(MimeWalkOptions::plugins) PluginHook(const TBayPlugins& plugins) {
  return [&plugins](const std::string& type, const std::string& extension, TMimePart& part,
                    mime::TmwQuickAndDirtyHashStrings& tokens) {
    plugins.Offer(
        type, extension,
        [&part]() -> const std::string& {
          part.DecodePart();
          return part.data;
        },
        tokens);
  };
}

void DecodeMessage(std::vector<std::string>& lines, mime::TmwQuickAndDirtyHashStrings& tokens,
                   const MimeWalkOptions& options) {
  TBayPlugins plugins;
  // Plug-ins are loaded from the program's folder only when the caller supplied no hook. If none
  // load, the caller's options are used as they are.
  if (!options.plugins) plugins.Load(TBayPlugins::HostDirectory());
  const MimeWalkOptions* walk = &options;
  MimeWalkOptions with_plugins;
  if (!plugins.Empty()) {
    with_plugins = options;
    with_plugins.plugins = PluginHook(plugins);
    walk = &with_plugins;
  }
  TMimePart root;
  // The caller's lines are moved into the tree and replaced by the rebuilt message, so they are
  // unusable in between.
  root.lines = std::move(lines);
  root.TakeApart();
  root.Walk(*walk, tokens);
  lines = root.PutTogether();
}

}  // namespace chaffguard

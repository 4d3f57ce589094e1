// Token extraction: see baytokens.h.
#include "bayes/baytokens.h"

#include <algorithm>

#include "text/cgtext.h"
#include "text/mystrlist.h"

namespace chaffguard {

namespace {

// Zero or negative settings become a limit of 0.
std::size_t Positive(int v) { return v > 0 ? static_cast<std::size_t>(v) : 0; }

void RemoveAll(std::string& text, const std::string& what) {
  // An empty pattern would match at every position and never end the loop.
  if (what.empty()) return;
  // After each erase the search resumes at the erase point. A new occurrence formed across that
  // point is not looked for again: removing "ab" from "aabb" leaves "ab".
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p))
    text.erase(p, what.size());
}

}  // namespace

mime::TokenLimits LimitsOf(const Settings& s) {
  mime::TokenLimits l;
  l.max_length = Positive(s.bayMaxLength);
  l.min_token_length = Positive(s.bayMinTokenLength);
  l.max_token_length = Positive(s.bayMaxTokenLength);
  return l;
}

// The name and the list are both wrapped in commas, so only whole entries match. "X-Spam: yes"
// against "x-spam,x-foo" finds ",X-SPAM," in ",X-SPAM,X-FOO,". Spaces after the commas in the list
// are not trimmed, so they stop a match.
bool IsCustomHeader(std::string_view line, std::string_view custom_headers) {
  const auto colon = line.find(':');
  // A line without a colon has npos here, so the whole line is taken as the name.
  if (colon == 0 || line.empty()) return false;  // no name to look for
  const std::string name = "," + Upper(line.substr(0, colon)) + ",";
  const std::string list = "," + Upper(custom_headers) + ",";
  return list.find(name) != std::string::npos;
}

std::string DecodedFilteredText(const std::vector<std::string>& lines, const Settings& s,
                                const MimeWalkOptions& options,
                                mime::TmwQuickAndDirtyHashStrings& list) {
  // DecodeMessage changes the lines it is given, so it works on a copy and the caller's lines stay
  // unchanged.
  std::vector<std::string> copy = lines;
  DecodeMessage(copy, list, options);
  std::string text;
  for (const auto& l : FilterHeaders(copy, s)) (text += l) += "\r\n";
  return text;
}

std::vector<std::string> FilterHeaders(const std::vector<std::string>& lines, const Settings& s) {
  std::string out;
  // With an empty Subject setting the tag is empty, and RemoveAll leaves the subject as it is.
  const std::string tag = s.Subject.empty() ? std::string() : "[" + s.Subject + "]";
  std::size_t i = 0;
  // The loop ends only because UnfoldHeader moves i past each header's lines. It stops at the
  // first empty line.
  while (i < lines.size() && !lines[i].empty()) {
    std::string h = UnfoldHeader(lines, i);
    // Seven letters are enough for the longest name tested. Because only prefixes are compared, a
    // header such as "Sender-Id" also counts as Sender.
    const std::string up = Upper(std::string_view(h).substr(0, 7));
    const bool subject = up.starts_with("SUBJECT");
    if (subject || up.starts_with("FROM") || up.starts_with("SENDER") ||
        IsCustomHeader(h, s.CustomHeaders)) {
      if (subject) RemoveAll(h, tag);
      out += h;
      out += "\r\n";
    }
  }
  // The empty line keeps the kept headers apart from the body, which TokenizeMessage relies on.
  out += "\r\n";
  // The body: after the first blank line of the whole text.
  std::string whole;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k) whole += "\r\n";
    whole += lines[k];
  }
  // The body is found again in the rejoined text, apart from the header loop. Without any blank
  // line, no body is added.
  const auto blank = whole.find("\r\n\r\n");
  // The body is cut to bayMaxLength bytes. A setting of 0 or below gives an empty body.
  if (blank != std::string::npos)
    out.append(std::string_view(whole).substr(blank + 4, Positive(s.bayMaxLength)));
  TMyStringList result;
  result.SetText(out);
  return std::move(result.lines);
}

void TokenizeMessage(std::string_view text, const Settings& s,
                     mime::TmwQuickAndDirtyHashStrings& list) {
  const mime::TokenLimits limits = LimitsOf(s);
  TMyStringList l;
  l.SetText(text);
  std::size_t i = 0;
  for (; i < l.lines.size(); ++i) {
    const std::string& line = l.lines[i];
    const std::string up = Upper(std::string_view(line).substr(0, 7));
    std::string_view prefix;
    if (up.starts_with("SUBJECT")) prefix = "su*";
    if (up.starts_with("FROM")) prefix = "fr*";
    if (up.starts_with("SENDER")) prefix = "se*";
    // Later tests override earlier ones, so a Subject header that is also listed as custom is
    // tokenized with "ch*". The empty check keeps the blank line from being tested.
    if (!line.empty() && IsCustomHeader(line, s.CustomHeaders)) prefix = "ch*";
    if (!prefix.empty()) {
      const auto colon = line.find(':');
      // A header line without a colon is tokenized with an empty value.
      const std::string_view value = colon == std::string::npos
                                         ? std::string_view()
                                         : std::string_view(line).substr(colon + 1);
      mime::TokenizeText(value, prefix, mime::TokenMode::kCounting, limits, list);
    }
    // The break comes after the blank line has been checked, so i rests on it and the body text
    // starts with that empty line.
    if (line.empty()) break;
  }
  std::string body;
  for (std::size_t k = i; k < l.lines.size(); ++k) {
    if (k > i) body += "\r\n";
    body += l.lines[k];
  }
  mime::TokenizeText(body, "", mime::TokenMode::kCounting, limits, list);
  const std::string stripped = mime::StripHtmlTags(mime::RemoveHtmlComments(body));
  // kNoIncrement adds the words found only after HTML removal without counting again the words
  // already counted from the raw body.
  mime::TokenizeText(stripped, "", mime::TokenMode::kNoIncrement, limits, list);
}

}  // namespace chaffguard

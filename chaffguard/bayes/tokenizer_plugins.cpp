// Tokenizer plug-ins: see tokenizer_plugins.h.
#include "bayes/tokenizer_plugins.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/plugin_library.h"

namespace chaffguard {
namespace {

// Looks `name` up plain, then in the two stdcall-decorated forms 32-bit
// Windows compilers export ("_name@N" and "name@N").
template <typename F>
bool BindExport(const std::function<void*(const char*)>& lookup, const char* name,
                int argument_bytes, F& target) {
  // The decorated forms carry the arguments' byte count, which is why the callers pass 8 for
  // CGP_Info and CGP_Handled and 16 for CGP_Tokenize.
  const std::string suffix = "@" + std::to_string(argument_bytes);
  void* p = lookup(name);
  if (p == nullptr) p = lookup(("_" + std::string(name) + suffix).c_str());
  if (p == nullptr) p = lookup((std::string(name) + suffix).c_str());
  if (p == nullptr) return false;
  target = reinterpret_cast<F>(p);
  return true;
}

// Calls `fill(buffer, size)` with a zeroed buffer of `size` bytes plus slack
// and keeps as many bytes as it answers, within the buffer.
template <typename Fill>
std::string Answer(std::int32_t size, Fill fill) {
  // The plug-in is told `size`, but the zeroed buffer is kPluginBufferSlack bytes longer, so a
  // write a little past `size` still lands inside the string.
  std::string buffer(static_cast<std::size_t>(size) + kPluginBufferSlack, '\0');
  const std::int32_t n = fill(buffer.data(), size);
  // Example: with size 100, an answer of -5 keeps 0 bytes and one of 500 keeps 100; the slack
  // bytes are never returned.
  buffer.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(n, 0, size)));
  return buffer;
}

bool IsSeparator(char c) { return c == ',' || static_cast<unsigned char>(c) <= ' '; }

}  // namespace

TBayPlug::~TBayPlug() {
  if (handle != nullptr) plugins::ClosePluginLibrary(handle);
}

std::string TBayPlug::Description() const {
  // Without a NUL inside the kept bytes, find gives npos and the min keeps the whole answer.
  std::string text = Answer(kCgpInfoSize, [this](char* b, std::int32_t n) { return info(b, n); });
  // A description is text: it ends at a NUL the plug-in counted in.
  text.resize(std::min(text.size(), text.find('\0')));
  return text;
}

bool TBayPlug::Handles(const std::string& mime_type, const std::string& extension) const {
  return handled(mime_type.c_str(), extension.c_str()) > 0;
}

std::string TBayPlug::Tokenize(std::string_view data) const {
  // Offer skips parts above the int32 maximum before calling this, so on that path the count is
  // never negative.
  const auto count = static_cast<std::int32_t>(data.size());
  return Answer(kCgpTokenSize,
                [&](char* b, std::int32_t n) { return tokenize(data.data(), count, b, n); });
}

bool BindPluginExports(const std::function<void*(const char* name)>& lookup, TBayPlug& plug) {
  // Binding into a scratch object first means `plug` gets all three entry points or none: a
  // missing export leaves it untouched.
  TBayPlug bound;
  if (!BindExport(lookup, "CGP_Info", 8, bound.info) ||
      !BindExport(lookup, "CGP_Handled", 8, bound.handled) ||
      !BindExport(lookup, "CGP_Tokenize", 16, bound.tokenize))
    return false;
  plug.info = bound.info;
  plug.handled = bound.handled;
  plug.tokenize = bound.tokenize;
  return true;
}

std::vector<std::string> SplitPluginAnswer(std::string_view answer) {
  std::vector<std::string> items;
  std::size_t i = 0;
  const std::size_t n = answer.size();
  while (i < n) {
    if (IsSeparator(answer[i])) {
      ++i;
      continue;
    }
    std::string item;
    // Inside quotes a doubled quote yields one quote and a single one ends the item; an unclosed
    // quote runs to the end, and text right after a closing quote starts a new item. Example: a,
    // "b ""c""",d gives a, b "c" and d.
    if (answer[i] == '"') {
      for (++i; i < n; ++i) {
        if (answer[i] != '"') {
          item += answer[i];
        } else if (i + 1 < n && answer[i + 1] == '"') {
          item += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      const std::size_t start = i;
      while (i < n && !IsSeparator(answer[i])) ++i;
      item.assign(answer.substr(start, i - start));
    }
    if (!item.empty()) items.push_back(std::move(item));
  }
  return items;
}

void TBayPlugins::Load(const std::string& directory) {
  // Clearing first frees the earlier plug-ins, whose destructors close their libraries.
  plugs_.clear();
  if (directory.empty()) return;  // never the current folder
  for (const std::string& path : plugins::PluginFiles(directory)) {
    auto plug = std::make_unique<TBayPlug>();
    plug->file_name = path;
    plug->handle = plugins::OpenPluginLibrary(path);
    // On continue the plug is freed: a null handle closes nothing, while a library that opened but
    // lacks an export is closed by the destructor.
    if (plug->handle == nullptr) continue;
    void* const lib = plug->handle;
    if (!BindPluginExports([lib](const char* name) { return plugins::PluginSymbol(lib, name); },
                           *plug))
      continue;
    plugs_.push_back(std::move(plug));
  }
}

std::string TBayPlugins::HostDirectory() { return plugins::HostProgramDirectory(); }

bool TBayPlugins::Offer(const std::string& mime_type, const std::string& extension,
                        const std::function<const std::string&()>& decode,
                        mime::TmwQuickAndDirtyHashStrings& tokens) const {
  bool any = false;
  const std::string* data = nullptr;
  for (const auto& plug : plugs_) {
    if (!plug->Handles(mime_type, extension)) continue;
    any = true;
    // Decoding is lazy: there is no call when no plug-in handles the part and one call when
    // several do, and `data` keeps the reference decode() returns for the rest of the loop.
    if (data == nullptr) data = &decode();
    // A part that is too large is skipped, yet the result stays true because `any` was already
    // set.
    if (data->size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) continue;
    for (const std::string& item : SplitPluginAnswer(plug->Tokenize(*data)))
      tokens.AddOccurrence("pl*" + item, true);
  }
  return any;
}

std::string TBayPlugins::Describe() const {
  std::string text;
  for (std::size_t i = 0; i < plugs_.size(); ++i) {
    // Separators go only between descriptions; an empty list gives an empty string.
    if (i) text += "\r\n";
    text += plugs_[i]->Description();
  }
  return text;
}

}  // namespace chaffguard

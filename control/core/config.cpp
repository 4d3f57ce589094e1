/*
 * Maps every setting to a section and key through one table, so loading and saving walk the same
 * list in the same order. Loading reads the whole file, turns it into UTF-8, parses it as ini text
 * and fills each field from its key or from a default-constructed tConfig. Saving rereads the
 * current file and sets every key into that text. It then encodes the text back to the file's
 * encoding and replaces the file through a temporary file beside it. The code-page converters sit
 * in one process-wide object that both decoding and encoding consult.
 */
#include "core/config.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

#include "common/ini_text.h"
#include "core/file_layer.h"
#include "core/text.h"
#include "core/translate.h"
#include "platform/fileio.h"
#include "platform/messagebox.h"

namespace control {

namespace {

// Tells load and save how to parse and format the field.
enum class Kind { kString, kBool, kInt, kList };

struct Entry {
  const char* section;
  const char* key;
  Kind kind;
  // Returns the address of the field inside the given tConfig, so one entry serves both the object
  // being filled and the defaults object.
  void* (*field)(tConfig&);
};

// A capture-less lambda, so it converts to the plain function pointer that Entry::field expects.
#define F(expr) [](tConfig& c) -> void* { return &(c.expr); }

// Every key in the order it is written.
const Entry kEntries[] = {
    {"Common", "Edition", Kind::kString, F(Edition)},
    {"Common", "Editor", Kind::kString, F(EditorApp)},
    {"Common", "Browser", Kind::kString, F(BrowserApp)},
    {"Common", "Debug", Kind::kBool, F(ShowDebug)},
    {"Common", "Debuglevel", Kind::kInt, F(DebugLevel)},
    {"Common", "Language", Kind::kString, F(Language)},
    {"Common", "TomcatVisible", Kind::kBool, F(TomcatVisible)},
    {"Common", "Minimized", Kind::kBool, F(Minimized)},
    {"LogSettings", "Font", Kind::kString, F(LogSettings.Font)},
    {"LogSettings", "FontSize", Kind::kInt, F(LogSettings.FontSize)},
    {"WindowSettings", "Left", Kind::kInt, F(WindowSettings.Left)},
    {"WindowSettings", "Top", Kind::kInt, F(WindowSettings.Top)},
    {"WindowSettings", "Width", Kind::kInt, F(WindowSettings.Width)},
    {"WindowSettings", "Height", Kind::kInt, F(WindowSettings.Height)},
    {"Autostart", "Apache", Kind::kBool, F(ASApache)},
    {"Autostart", "MySQL", Kind::kBool, F(ASMySQL)},
    {"Autostart", "FileZilla", Kind::kBool, F(ASFileZilla)},
    {"Autostart", "Corvane", Kind::kBool, F(ASCorvane)},
    {"Autostart", "Tomcat", Kind::kBool, F(ASTomcat)},
    {"Checks", "CheckRuntimes", Kind::kBool, F(EnableChecks.Runtimes)},
    {"Checks", "CheckDefaultPorts", Kind::kBool, F(EnableChecks.CheckDefaultPorts)},
    {"ModuleNames", "Apache", Kind::kString, F(ModuleNames.Apache)},
    {"ModuleNames", "MySQL", Kind::kString, F(ModuleNames.MySQL)},
    {"ModuleNames", "FileZilla", Kind::kString, F(ModuleNames.FileZilla)},
    {"ModuleNames", "Corvane", Kind::kString, F(ModuleNames.Corvane)},
    {"ModuleNames", "Tomcat", Kind::kString, F(ModuleNames.Tomcat)},
    {"EnableModules", "Apache", Kind::kBool, F(EnableModules.Apache)},
    {"EnableModules", "MySQL", Kind::kBool, F(EnableModules.MySQL)},
    {"EnableModules", "FileZilla", Kind::kBool, F(EnableModules.FileZilla)},
    {"EnableModules", "Corvane", Kind::kBool, F(EnableModules.Corvane)},
    {"EnableModules", "Tomcat", Kind::kBool, F(EnableModules.Tomcat)},
    {"EnableServices", "Apache", Kind::kBool, F(EnableServices.Apache)},
    {"EnableServices", "MySQL", Kind::kBool, F(EnableServices.MySQL)},
    {"EnableServices", "FileZilla", Kind::kBool, F(EnableServices.FileZilla)},
    {"EnableServices", "Tomcat", Kind::kBool, F(EnableServices.Tomcat)},
    {"BinaryNames", "Apache", Kind::kString, F(BinaryNames.Apache)},
    {"BinaryNames", "MySQL", Kind::kString, F(BinaryNames.MySQL)},
    {"BinaryNames", "FileZilla", Kind::kString, F(BinaryNames.FileZilla)},
    {"BinaryNames", "FileZillaAdmin", Kind::kString, F(BinaryNames.FileZillaAdmin)},
    {"BinaryNames", "Corvane", Kind::kString, F(BinaryNames.Corvane)},
    {"BinaryNames", "Tomcat", Kind::kString, F(BinaryNames.Tomcat)},
    {"ServiceNames", "Apache", Kind::kString, F(ServiceNames.Apache)},
    {"ServiceNames", "MySQL", Kind::kString, F(ServiceNames.MySQL)},
    {"ServiceNames", "FileZilla", Kind::kString, F(ServiceNames.FileZilla)},
    {"ServiceNames", "Tomcat", Kind::kString, F(ServiceNames.Tomcat)},
    {"ServicePorts", "Apache", Kind::kInt, F(ServicePorts.Apache)},
    {"ServicePorts", "ApacheSSL", Kind::kInt, F(ServicePorts.ApacheSSL)},
    {"ServicePorts", "MySQL", Kind::kInt, F(ServicePorts.MySQL)},
    {"ServicePorts", "FileZilla", Kind::kInt, F(ServicePorts.FileZilla)},
    {"ServicePorts", "FileZillaAdmin", Kind::kInt, F(ServicePorts.FileZillaAdmin)},
    {"ServicePorts", "Corvane1", Kind::kInt, F(ServicePorts.Corvane1)},
    {"ServicePorts", "Corvane2", Kind::kInt, F(ServicePorts.Corvane2)},
    {"ServicePorts", "Corvane3", Kind::kInt, F(ServicePorts.Corvane3)},
    {"ServicePorts", "Corvane4", Kind::kInt, F(ServicePorts.Corvane4)},
    {"ServicePorts", "Corvane5", Kind::kInt, F(ServicePorts.Corvane5)},
    {"ServicePorts", "Corvane6", Kind::kInt, F(ServicePorts.Corvane6)},
    {"ServicePorts", "Corvane7", Kind::kInt, F(ServicePorts.Corvane7)},
    {"ServicePorts", "TomcatHTTP", Kind::kInt, F(ServicePorts.TomcatHTTP)},
    {"ServicePorts", "TomcatAJP", Kind::kInt, F(ServicePorts.TomcatAJP)},
    {"ServicePorts", "Tomcat", Kind::kInt, F(ServicePorts.Tomcat)},
    {"UserConfigs", "Apache", Kind::kList, F(UserConfig.Apache)},
    {"UserConfigs", "MySQL", Kind::kList, F(UserConfig.MySQL)},
    {"UserConfigs", "FileZilla", Kind::kList, F(UserConfig.FileZilla)},
    {"UserConfigs", "Corvane", Kind::kList, F(UserConfig.Corvane)},
    {"UserConfigs", "Tomcat", Kind::kList, F(UserConfig.Tomcat)},
    {"UserLogs", "Apache", Kind::kList, F(UserLogs.Apache)},
    {"UserLogs", "MySQL", Kind::kList, F(UserLogs.MySQL)},
    {"UserLogs", "FileZilla", Kind::kList, F(UserLogs.FileZilla)},
    {"UserLogs", "Corvane", Kind::kList, F(UserLogs.Corvane)},
    {"UserLogs", "Tomcat", Kind::kList, F(UserLogs.Tomcat)},
};

#undef F

// Decimal with an optional sign, or hexadecimal after "$" or "0x".
std::optional<int> ParseInt(std::string_view s) {
  // The sign is taken before any "$" or "0x" prefix, so "-$10" gives -16.
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // Nothing left after the sign and prefix, as with "-" or "0x", is not a number.
  if (s.empty()) return std::nullopt;
  long long v = 0;
  for (char ch : s) {
    int d;
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else if (base == 16 && ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else
      return std::nullopt;
    v = v * base + d;
    // Stops once the value passes 2^32, which keeps v far from long long overflow however many
    // digits follow.
    if (v > 0x100000000LL) return std::nullopt;
  }
  if (neg) v = -v;
  // Unsigned hex may fill all 32 bits and is read as two's complement: "0xFFFFFFFF" gives -1 and
  // "$80000000" gives INT_MIN. Decimal gets no such wrap, so "4294967295" fails the range check.
  if (base == 16 && !neg && v > INT_MAX && v <= 0xFFFFFFFFLL) v -= 0x100000000LL;
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

// Empty items get no quotes here; EncodeList handles a list made of one empty item itself.
bool NeedsQuotes(const std::string& item) {
  if (item.empty()) return false;
  for (unsigned char ch : item) {
    // DecodeList would split at any byte up to space and would read a quote or pipe as syntax, so
    // these force quoting.
    if (ch <= ' ' || ch == '"' || ch == '|') return true;
  }
  return false;
}

enum class ReadResult { kOk, kMissing, kError };

ReadResult ReadWhole(const std::string& path, std::string& out, std::string& error) {
  std::FILE* f = OpenFile(path, "rb");
  if (!f) {
    // Only a missing file is told apart; callers go on with empty text for it.
    if (errno == ENOENT) return ReadResult::kMissing;
    error = std::strerror(errno);
    return ReadResult::kError;
  }
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool failed = std::ferror(f) != 0;
  // errno is saved before fclose, which may change it.
  int err = errno;
  std::fclose(f);
  if (failed) {
    error = std::strerror(err);
    return ReadResult::kError;
  }
  return ReadResult::kOk;
}

// A name in the folder of `path` that no other save (of this or another
// process) uses at the same moment.
std::string TemporaryNameBeside(const std::string& path) {
  // The atomic counter separates saves within this process, and the random part makes clashes with
  // other processes unlikely, e.g. "panel.ini.3141-1.new".
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  return path + "." + std::to_string(random()) + "-" + std::to_string(++counter) + ".new";
}

SettingsCodePage& CodePage() {
  // Empty converters by default, so text passes unchanged until SetSettingsCodePage is called.
  static SettingsCodePage code_page;
  return code_page;
}

constexpr std::string_view kUtf8Signature = "\xEF\xBB\xBF";

// The file's text in UTF-8, and whether the file itself is UTF-8.
struct SettingsText {
  std::string utf8;
  bool utf8_file = false;
};

// A file that starts with the UTF-8 signature is a UTF-8 file, even where a
// byte in it is not valid UTF-8: such bytes pass through unchanged (a value
// that holds one is written back as it was). Read as ANSI instead, the
// signature would glue itself to the first line and hide its section, so a
// stray byte anywhere would cost the user the whole [Common] section.
SettingsText DecodeSettings(const std::string& bytes) {
  const std::string_view v(bytes);
  if (v.substr(0, kUtf8Signature.size()) == kUtf8Signature) {
    // The signature is dropped from the text and remembered, so EncodeSettings can put it back.
    return {std::string(v.substr(kUtf8Signature.size())), true};
  }
  if (CodePage().to_utf8) return {CodePage().to_utf8(bytes), false};
  return {bytes, false};
}

std::string EncodeSettings(const std::string& utf8, bool utf8_file) {
  std::string ansi;
  // Without a converter an ANSI file gets the text as it is, with no signature added.
  if (!utf8_file && !CodePage().from_utf8) return utf8;
  // A failed conversion falls through to UTF-8 with the signature rather than losing the
  // character.
  if (!utf8_file && CodePage().from_utf8(utf8, &ansi)) return ansi;
  return std::string(kUtf8Signature) + utf8;  // every character kept
}

void ReportError(IMessageBox& box, const std::string& text) {
  box.ShowError(_("Error") + ": " + text);
}

}  // namespace

tConfig& Config() {
  // Created on first call and shared by the whole process.
  static tConfig config;
  return config;
}

ProcessValues& Process() {
  static ProcessValues values;
  return values;
}

void SetSettingsCodePage(SettingsCodePage code_page) { CodePage() = std::move(code_page); }

std::string SettingsPathFor(std::string_view exe_path) {
  // A path shorter than three characters gives just "ini"; "C:\p\panel.exe" gives
  // "C:\p\panel.ini".
  std::string_view stem =
      exe_path.size() >= 3 ? exe_path.substr(0, exe_path.size() - 3) : std::string_view();
  return std::string(stem) + "ini";
}

std::string EncodeList(const StringList& items) {
  // One empty item is written as "" so it reads back as one item; an empty list gives an empty
  // string, which reads back as no items.
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += '|';
    if (!NeedsQuotes(items[i])) {
      out += items[i];
      continue;
    }
    out += '"';
    for (char ch : items[i]) {
      // Inner quotes are doubled: the item a"b is written "a""b".
      if (ch == '"') out += '"';
      out += ch;
    }
    out += '"';
  }
  return out;
}

StringList DecodeList(std::string_view v) {
  StringList items;
  std::size_t p = 0;
  auto blank = [&](std::size_t i) {
    // A NUL ends the value as if the text ended there; blanks are the other bytes up to space.
    return i < v.size() && v[i] != '\0' && static_cast<unsigned char>(v[i]) <= ' ';
  };
  while (blank(p)) ++p;
  while (p < v.size() && v[p] != '\0') {
    std::string item;
    // In a quoted item a doubled quote yields one quote, a single quote closes the item, and a
    // missing closing quote takes the rest of the value.
    if (v[p] == '"') {
      ++p;
      while (p < v.size()) {
        if (v[p] == '"') {
          if (p + 1 < v.size() && v[p + 1] == '"') {
            item += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += v[p++];
      }
    } else {
      while (p < v.size() && static_cast<unsigned char>(v[p]) > ' ' && v[p] != '|') item += v[p++];
    }
    // An unquoted item ends at a blank or pipe, so "a b" reads as two items just as "a|b" does; an
    // empty slot, as at the start of "|a", pushes an empty item here.
    items.push_back(std::move(item));
    while (blank(p)) ++p;
    if (p < v.size() && v[p] == '|') {
      // A pipe as the last character stands for a trailing empty item: "a|" gives a and "",
      // matching what EncodeList writes for {"a", ""}.
      if (p + 1 >= v.size() || v[p + 1] == '\0') items.emplace_back();
      do ++p;
      while (blank(p));
    }
  }
  return items;
}

void LoadSettings(tConfig& cfg, const std::string& path, IMessageBox& box) {
  std::string bytes, error;
  ReadResult r = ReadWhole(path, bytes, error);
  // On a read error cfg is left untouched; a missing file parses as empty text, so every field
  // gets its default.
  if (r == ReadResult::kError) {
    ReportError(box, error);
    return;
  }
  const common::IniText ini(DecodeSettings(bytes).utf8);
  const tConfig defaults;
  // The accessors take a non-const tConfig; the defaults are only read.
  tConfig& def = const_cast<tConfig&>(defaults);
  for (const Entry& e : kEntries) {
    std::optional<std::string> v = ini.Get(e.section, e.key);
    void* dst = e.field(cfg);
    const void* dflt = e.field(def);
    switch (e.kind) {
      case Kind::kString:
        *static_cast<std::string*>(dst) = v ? *v : *static_cast<const std::string*>(dflt);
        break;
      case Kind::kInt: {
        std::optional<int> n = v ? ParseInt(*v) : std::nullopt;
        *static_cast<int*>(dst) = n ? *n : *static_cast<const int*>(dflt);
        break;
      }
      case Kind::kBool: {
        std::optional<int> n = v ? ParseInt(*v) : std::nullopt;
        *static_cast<bool*>(dst) = n ? *n != 0 : *static_cast<const bool*>(dflt);
        break;
      }
      case Kind::kList:
        *static_cast<StringList*>(dst) = v ? DecodeList(*v) : StringList{};
        break;
    }
  }
}

void SaveSettings(const tConfig& cfg, const std::string& path, IMessageBox& box) {
  // Saves through the real disk layer.
  SaveSettings(cfg, path, box, DiskFiles());
}

void SaveSettings(const tConfig& cfg, const std::string& path, IMessageBox& box,
                  IFileLayer& files) {
  std::string bytes, error;
  // A file that exists but cannot be read is not overwritten; a missing one is written fresh.
  if (ReadWhole(path, bytes, error) == ReadResult::kError) {
    ReportError(box, error);
    return;
  }
  const SettingsText text = DecodeSettings(bytes);
  common::IniText ini(text.utf8);
  // Only read, through the non-const accessors.
  tConfig& c = const_cast<tConfig&>(cfg);
  for (const Entry& e : kEntries) {
    const void* src = e.field(c);
    std::string value;
    switch (e.kind) {
      case Kind::kString:
        value = *static_cast<const std::string*>(src);
        break;
      case Kind::kInt:
        value = std::to_string(*static_cast<const int*>(src));
        break;
      case Kind::kBool:
        value = *static_cast<const bool*>(src) ? "1" : "0";
        break;
      case Kind::kList:
        value = EncodeList(*static_cast<const StringList*>(src));
        break;
    }
    // Keys are set in table order into the text just read from disk, not the text loaded at start.
    ini.Set(e.section, e.key, value);
  }
  // The text is written back in the encoding the file was read in, unless the code page cannot
  // hold it.
  const std::string out = EncodeSettings(ini.Text(), text.utf8_file);
  // The new text goes to a file of its own beside the old one, committed to
  // the disk, and then takes the old file's place in one step: a failure on
  // the way leaves the old file as it was.
  const std::string fresh = TemporaryNameBeside(path);
  FileStatus status = files.WriteWhole(fresh, out);
  // The rename is tried only after the whole write succeeded.
  if (status.ok) status = files.Rename(fresh, path);
  if (!status.ok) {
    (void)files.Remove(fresh);  // a failed cleanup leaves only a stray temporary file
    ReportError(box, status.error);
  }
}

void StartSettings(const std::string& exe_path, const std::string& locale_dir, IMessageBox& box) {
  // The path is stored first because the load and the save below both use it.
  Process().settings_path = SettingsPathFor(exe_path);
  LoadSettings(Config(), Process().settings_path, box);
  // The language is set after loading, replacing any value from the file, and is saved before
  // UseLanguage switches the catalogues.
  Config().Language = GetLanguage();
  SaveSettings(Config(), Process().settings_path, box);
  UseLanguage(locale_dir, Config().Language);
}

}  // namespace control

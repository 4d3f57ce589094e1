#include "ops/move.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "common/ini_text.h"
#include "files/winfs.h"
#include "folder/format.h"
#include "platform/fileio.h"

namespace foldmend {

namespace {

// One whole line, however long (read in 1024-byte pieces), trailing CR and
// LF removed.
bool ReadIniLine(File& f, std::string& line) {
  char buf[1024];
  line.clear();
  bool any = false;
  while (f.Gets(buf, sizeof buf)) {
    any = true;
    line += buf;
    if (line.back() == '\n') break;
  }
  if (!any) return false;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return true;
}

// The file's lines as the C library's text mode reads them, each ended by
// CR LF as the patched file has them.
std::string ReadIniText(File& f) {
  std::string text, line;
  while (ReadIniLine(f, line)) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// How VMAIL.INI is read and patched: a section starts at every line whose
// first byte is '[' and is named by what stands before its first ']'
// ("[GENERAL]" and "[general] x" alike); the key is the start of its line
// ("Home mailbox location" followed by anything up to '='); the value starts
// after the blanks that follow '=' and runs to the end of the line. Every
// such key of every [GENERAL] section takes the new value, with the bytes
// before the value kept. The patched lines are written one by one, each
// with CR LF.
constexpr common::IniRules kVmailIniRules = [] {
  common::IniRules rules;
  rules.line_ends = common::IniRules::LineEnds::kLfAfterCrs;
  rules.headers = common::IniRules::Headers::kBracketFirst;
  rules.keys = common::IniRules::Keys::kLineStartsWithName;
  rules.comment_leads = "";
  rules.trim_value_end = false;
  rules.rewrite = common::IniRules::Rewrite::kAfterValueBlanks;
  rules.every_match = true;
  return rules;
}();
constexpr char kSection[] = "GENERAL";
constexpr char kKey[] = "Home mailbox location";

std::uint64_t FileTime(const std::string& p) {
  std::error_code ec;
  auto t = std::filesystem::last_write_time(p, ec);
  return ec ? 0 : static_cast<std::uint64_t>(t.time_since_epoch().count());
}

}  // namespace

bool ReadMailboxLocation(OpContext& ctx, const std::string& ini, std::string& location) {
  ctx.Emit(0, "Attempting to read mailbox location from '%.40s'...\r\n", ini.c_str());
  File f;
  if (!f.Open(ini, "rt")) {
    ctx.Emit(0, "Could not open '%.60s'.\r\n", ini.c_str());
    return false;
  }
  const common::IniText settings(ReadIniText(f), kVmailIniRules);
  const auto value = settings.Get(kSection, kKey);
  if (!value) return false;
  location = *value;
  return true;
}

// The patched copy is written beside the settings file, so that it can take
// the settings file's place in one step.
static std::string DrawPatchName(OpContext& ctx, const std::string& ini) {
  std::string dir = DirPart(ini), path;
  for (int i = 0; i < 20; ++i) {
    path = dir + ctx.Draw8(IdCounter::kOther) + ".TMP";
    if (!FsExists(path)) break;
  }
  return path;
}

int PatchSettings(OpContext& ctx, const std::string& ini, const std::string& new_dir) {
  ctx.Emit(0, "Patching user's VMAIL.INI settings file to use new location...\r\n");
  File in;
  if (!in.Open(ini, "rt")) {
    ctx.Emit(0, "#002 Could not open user's existing VMAIL.INI for patching.\r\n");
    return 0;
  }
  std::string temp = DrawPatchName(ctx, ini);
  File out;
  if (!out.CreateNew(temp)) {
    ctx.Emit(0, "#001 Could not create temporary file for INI patching.\r\n");
    return 0;
  }
  common::IniText settings(ReadIniText(in), kVmailIniRules);
  settings.Replace(kSection, kKey, new_dir);
  bool ok = true;
  for (std::string line : settings.Lines()) {
    line += "\r\n";
    ok = out.Write(line.data(), line.size()) == line.size();
    if (!ok) break;
  }
  ok = ok && !in.Error() && out.Sync();
  in.Close();
  ok = out.Close() && ok;
  if (!ok) {
    FsRemove(temp);
    ctx.Emit(0,
             "#001 Could not write temporary file for INI patching - VMAIL.INI is unchanged.\r\n");
    return 0;
  }
  if (!FsReplace(temp, ini)) {
    FsRemove(temp);
    ctx.Emit(
        0,
        "#002 Could not replace user's VMAIL.INI with the patched copy - VMAIL.INI is unchanged.\r\n");
    return 0;
  }
  FsSyncDir(DirPart(ini));
  return 1;
}

// One file under two names: the same name, size and time stamp.
static bool SameFile(const std::string& dst, const std::string& src) {
  std::uint64_t ds = 0, ss = 0;
  return Iequals(NamePart(dst), NamePart(src)) && FsSize(dst, ds) && FsSize(src, ss) && ds == ss &&
         FileTime(dst) == FileTime(src);
}

int CopyFile(const std::string& dst, const std::string& src, bool* dst_written) {
  if (dst_written) *dst_written = false;
  if (SameFile(dst, src)) return 0;
  File in, out;
  if (!in.Open(src, "rb")) return 0;
  if (!out.CreateNew(dst)) return 0;  // a file already there is never touched
  if (dst_written) *dst_written = true;
  std::vector<unsigned char> buf(20480);
  for (;;) {
    std::size_t n = in.Read(buf.data(), buf.size());
    if (in.Error()) return 0;
    if (out.Write(buf.data(), n) != n) return 0;
    if (n < buf.size()) break;
  }
  // On the disk before the caller may remove the source.
  return out.CommitAndClose() ? 1 : 0;
}

void CreateDirectoryPath(const std::string& path) {
  std::size_t i = 0;
  if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]) && path[2] != ':') {
    i = 3;
  } else if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
             (path[1] == '\\' || path[1] == '/')) {
    // \\server\share\ stays as it is
    int parts = 0;
    i = 2;
    while (i < path.size() && parts < 2) {
      if (path[i] == '\\' || path[i] == '/') ++parts;
      ++i;
    }
  } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
    i = 1;
  }
  while (i <= path.size()) {
    std::size_t e = i;
    while (e < path.size() && path[e] != '\\' && path[e] != '/') ++e;
    if (e > i) FsMkdir(path.substr(0, e));
    i = e + 1;
  }
}

// The settings file a move patches: "VMAIL.INI" in the settings directory,
// else in the source, else in the destination; empty when there is none.
static std::string SettingsFile(const std::string& settings_dir, const std::string& src,
                                const std::string& dst) {
  for (const std::string* d : {&settings_dir, &src, &dst}) {
    std::string p = JoinPath(*d, "VMAIL.INI");
    if (FsIsFile(p)) return p;
  }
  return {};
}

int MoveMailbox(OpContext& ctx, const std::string& src, const std::string& dst,
                const std::string* settings_dir, bool patch) {
  if (!FsIsDir(src)) {
    ctx.Emit(2, "#003 MOVE: source directory does not exist.\r\n");
    return -1;
  }
  if (!FsIsDir(dst)) {
    CreateDirectoryPath(dst);
    if (!FsIsDir(dst)) {
      ctx.Emit(2, "#004 MOVE: cannot create destination directory.\r\n");
      return -1;
    }
  }
  ctx.Emit(0, "Moving mailbox from '%s' to '%s'...\r\n", src.c_str(), dst.c_str());
  MoveProgress* pr = ctx.IsQuiet() ? nullptr : ctx.ProgressOfMove();
  if (!ctx.IsQuiet()) {
    ctx.Emit(0, "Preparing to move data...");
    if (pr) pr->Open(src, dst);
  }
  std::vector<std::string> files;
  std::uint64_t total = 0;
  for (const auto& name : ListMatches(JoinPath(src, "*.*"))) {
    if (Iequals(name, "VMAIL.INI") || Iequals(name, "HOMEBOX.VT")) continue;
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && Iequals(name.substr(dot), ".CNM")) continue;
    files.push_back(name);
    std::uint64_t sz = 0;
    FsSize(JoinPath(src, name), sz);
    total += sz;
  }
  if (!ctx.IsQuiet())
    ctx.Emit(0, "\r\nMoving %d files, %dKB\r\n", static_cast<int>(files.size()),
             static_cast<int>(total / 1024));
  // A file of the mailbox's names already in the destination is the user's:
  // it is neither overwritten nor, on a failure, removed.
  for (const auto& name : files) {
    std::string there = JoinPath(dst, name);
    if (FsExists(there) && !SameFile(there, JoinPath(src, name))) {
      if (pr) pr->Close();
      ctx.Emit(
          2,
          "#004 MOVE: '%.40s' already exists in the destination - move refused, nothing was copied.\r\n",
          name.c_str());
      return -1;
    }
  }
  std::vector<std::string> copied;
  auto remove_copies = [&] {
    for (const auto& c : copied) FsRemove(JoinPath(dst, c));
  };
  std::uint64_t done = 0;
  for (const auto& name : files) {
    if (pr) pr->CurrentFile(name);
    if (!ctx.IsQuiet()) ctx.Emit(0, "Moving '%s'...\r\n", name.c_str());
    bool written = false;
    if (!CopyFile(JoinPath(dst, name), JoinPath(src, name), &written)) {
      if (pr) pr->Close();
      remove_copies();
      if (written) FsRemove(JoinPath(dst, name));  // the incomplete copy
      ctx.Emit(2, "#004 MOVE: An error occurred copying '%.40s' - move aborted.\r\n", name.c_str());
      return -1;
    }
    std::uint64_t sz = 0;
    FsSize(JoinPath(src, name), sz);
    done += sz;
    if (pr) pr->Gauge(done, total);
    copied.push_back(name);
  }
  // The new names are on the disk too before anything at the source goes.
  if (!FsSyncDir(dst)) {
    if (pr) pr->Close();
    remove_copies();
    ctx.Emit(2, "#004 MOVE: The copies could not be committed to the disk - move aborted.\r\n");
    return -1;
  }
  // The settings are patched while the source is still complete: when that
  // fails, the copies go and settings and mailbox still agree.
  if (patch && settings_dir) {
    std::string ini = SettingsFile(*settings_dir, src, dst);
    bool patched = false;
    if (ini.empty())
      ctx.Emit(0, "#005 Could not locate user's VMAIL.INI for patching.\r\n");
    else
      patched = PatchSettings(ctx, ini, dst) == 1;
    if (!patched) {
      if (pr) pr->Close();
      remove_copies();
      ctx.Emit(
          2,
          "#004 MOVE: VMAIL.INI could not be patched - move aborted, the mailbox stays in '%.40s'.\r\n",
          src.c_str());
      return -1;
    }
  }
  if (pr) pr->CurrentFile("*** Cleaning up...");
  if (!ctx.IsQuiet()) ctx.Emit(0, "Cleaning up source directory...\r\n");
  for (const auto& c : copied) FsRemove(JoinPath(src, c));
  ctx.WaitMs(500);
  if (pr) pr->Close();
  ctx.Emit(0, "Mailbox successfully moved.\r\n");
  return 1;
}

}  // namespace foldmend

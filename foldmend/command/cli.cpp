/*
 * Turns a command line or a command file into calls of the folder operations. ProgramEntry looks
 * at the first token: none opens the main window or prints usage, a leading '-' parses the whole
 * line, and anything else is read as a command file, one line at a time. ParseCommandLine returns
 * 1 on success, 0 for a missing or unknown option (usage is shown) and -1 for a failed option (its
 * error goes to the message box). A numbered error becomes the status that ProgramEntry returns as
 * the exit code.
 */
#include "command/cli.h"

#include <cstdio>

#include "files/winfs.h"
#include "folder/format.h"
#include "ops/check.h"
#include "ops/compact.h"
#include "ops/fixids.h"
#include "ops/move.h"
#include "ops/repair.h"
#include "platform/fileio.h"

namespace foldmend {

const char* const kCaption = "Vantric Mail Mailbox Maintenance";

const char* const kUsageLines[10] = {
    "FOLDMEND option [option...]",
    "-MO[ve] <source_path> <dest_path>",
    "-RE[pair] <path_to_folder_vtm_file>",
    "-FI[x] <path_to_folder_vtm_file> (fix unique IDs as required)",
    "-CH[eck] <directory_path_for_vtm_files_with_optional_wildcards>",
    "-CO[mpress] <path_to_vtm_files_with_optional_wildcards>",
    "-WA[it] <directory> (Wait until no lock file is present before proceeding)",
    "Only the first two letters of command names are significant.",
    "For the \"-MOVE\" command, the destination directory need not already exist.",
    "If there is only one option on the commandline and it does not start with '-', it is taken to be a "
    "response file containing individual commands, one per line. To start the program in interactive mode, run "
    "FOLDMEND.EXE without options.",
};

std::string UsageText() {
  constexpr std::size_t kWidth = 79;
  std::string out = "Using FOLDMEND from the commandline\n\n";
  auto wrapped = [&](const std::string& text, const std::string& indent) {
    std::string line = indent;
    std::size_t p = 0;
    while (p < text.size()) {
      std::size_t end = text.find(' ', p);
      if (end == std::string::npos) end = text.size();
      std::string word = text.substr(p, end - p);
      // A word starts a new line only when the line already holds one, so an overlong word sits
      // alone. For example, with a 4-blank indent, a 75-character line and a 4-character word,
      // 75+1+4=80 exceeds 79 and the word wraps.
      if (line.size() > indent.size() && line.size() + 1 + word.size() > kWidth) {
        out += line + "\n";
        line = indent;
      }
      if (line.size() > indent.size()) line += ' ';
      line += word;
      p = end + 1;
    }
    out += line + "\n";
  };
  // As the dialog groups them: the syntax, the options indented, the notes.
  wrapped(kUsageLines[0], "  ");
  out += "\n";
  // Entries 1 to 6 are the options, indented further; entries 7 to 9 are notes, each preceded by a
  // blank line.
  for (int i = 1; i <= 6; ++i) wrapped(kUsageLines[i], "    ");
  for (int i = 7; i <= 9; ++i) {
    out += "\n";
    wrapped(kUsageLines[i], "  ");
  }
  return out;
}

constexpr std::size_t kOptionMax = 510, kPathMax = 254, kUserMax = 78;

bool Tokenizer::Next(std::string& tok, std::size_t max) {
  tok.clear();
  while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
  if (p_ >= s_.size()) return false;
  if (s_[p_] == '"') {
    std::size_t i = p_ + 1;
    std::string t;
    while (i < s_.size() && s_[i] != '"') {
      char c = s_[i];
      // Inside quotes a backslash keeps the next character literally, except r and n, which become
      // carriage return and newline.
      if (c == '\\' && i + 1 < s_.size()) {
        char n = s_[++i];
        c = n == 'r' ? '\r' : n == 'n' ? '\n' : n;
      }
      t += c;
      ++i;
    }
    // An unclosed quote consumes the rest of the line and yields no token, so the caller sees the
    // line as ended.
    if (i >= s_.size()) {
      p_ = s_.size();
      return false;
    }
    p_ = i + 1;
    tok = t.substr(0, max);
    return true;
  }
  std::size_t st = p_;
  while (p_ < s_.size() && s_[p_] != ' ' && s_[p_] != '\t') ++p_;
  // The scan has already passed the whole word, so the characters beyond max are dropped and do
  // not become the next token.
  tok = s_.substr(st, std::min(p_ - st, max));
  return true;
}

namespace {

int LockWait(Context& ctx, const std::string& dir, std::string& error) {
  std::string pattern = JoinPath(dir, "MAILBOX*.LCK");
  std::int64_t start = ctx.now_seconds();
  while (AnyEntryMatches(pattern)) {
    ctx.WaitMs(250);
    // Time is counted in whole seconds, so the wait gives up only once more than 10 seconds have
    // passed; with no lock file present it returns at once.
    if (ctx.now_seconds() - start > 10) {
      error = "#035 -WAIT command timed out waiting for lock to expire";
      return -1;
    }
  }
  return 1;
}

}  // namespace

int ParseCommandLine(Context& ctx, Platform& pf, const std::string& line, std::string& error) {
  Tokenizer tk(line);
  std::string tok, a, b;
  if (!tk.Next(tok, kOptionMax)) {
    error = "#028 No commands to process.";
    return 0;
  }
  for (;;) {
    if (tok.size() < 3 || tok[0] != '-') {
      error = "#029 Invalid command on commandline.";
      return 0;
    }
    // Only the two letters after '-' are compared, so -MOVE, -MO and -moxyz all select the move
    // option.
    std::string key = tok.substr(1, 2);
    if (Iequals(key, "QU")) {
      ctx.quiet = !ctx.quiet;
    } else if (Iequals(key, "US")) {
      // The comma operator sets error and returns -1 in one expression.
      if (!tk.Next(a, kUserMax)) return error = "#030 -USER command incomplete or invalid", -1;
      ctx.user = a;
    } else if (Iequals(key, "MO")) {
      if (!tk.Next(a, kPathMax) || !tk.Next(b, kPathMax))
        return error = "#031 -MOVE command incomplete or invalid", -1;
      if (MoveMailbox(ctx, a, b, nullptr, ctx.patch) != 1)
        return error = "-MOVE command failed.", -1;
    } else if (Iequals(key, "RE")) {
      if (!tk.Next(a, kPathMax)) return error = "#032 -REPAIR command incomplete or invalid", -1;
      if (RepairFolder(ctx, a, pf.getenv) == 0) return error = "-REPAIR command failed.", -1;
      if (FixIdsFolder(ctx, a) == -1)
        return error = "** Errors occurred while checking message IDs.", -1;
    } else if (Iequals(key, "CH")) {
      if (!tk.Next(a, kPathMax)) return error = "#033 -CHECK command incomplete or invalid", -1;
      // Check, compact and fix-IDs results are not tested here; they reach the status only through
      // the numbered lines they emit.
      CheckMatching(ctx, a);
    } else if (Iequals(key, "WA")) {
      if (!tk.Next(a, kPathMax)) return error = "#034 -WAIT command incomplete or invalid", -1;
      if (LockWait(ctx, a, error) != 1) return -1;
    } else if (Iequals(key, "RU")) {
      // -RU takes the raw remainder and ends the line, so later options become part of the
      // program's command; with no run_program hook it still returns 1.
      std::string rest = tk.Rest();
      while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.pop_back();
      std::size_t s = rest.find_first_not_of(" \t");
      rest = s == std::string::npos ? "" : rest.substr(s);
      if (pf.run_program && !pf.run_program(rest))
        return error = "#037 -RU command could not start the program", -1;
      return 1;
    } else if (Iequals(key, "DE")) {
      ctx.delete_command_file = !ctx.delete_command_file;
    } else if (Iequals(key, "PA")) {
      // Only the first letter of the next token is read: Y or N set the flag, and any other word
      // is consumed without changing it.
      if (tk.Next(a, kOptionMax)) {
        if (a[0] == 'n' || a[0] == 'N')
          ctx.patch = false;
        else if (a[0] == 'y' || a[0] == 'Y')
          ctx.patch = true;
      } else {
        ctx.patch = !ctx.patch;
      }
    } else if (Iequals(key, "CO")) {
      if (!tk.Next(a, kPathMax)) return error = "#036 -COMPRESS command incomplete or invalid", -1;
      CompactMatching(ctx, a);
    } else if (Iequals(key, "FI")) {
      if (!tk.Next(a, kPathMax)) return error = "#038 -FIXIDS command incomplete or invalid", -1;
      FixIdsMatching(ctx, a);
    } else {
      error = "#029 Invalid command on commandline.";
      return 0;
    }
    if (!tk.Next(tok, kOptionMax)) return 1;
  }
}

namespace {

// A failure's numbered text becomes the status number, so that the exit
// code tells the caller which failure it was (its box shows the same text).
void TakeNumber(Context& ctx, const std::string& error) {
  if (int n = MessageNumber(error); n >= 0) ctx.out.SetStatus(n);
}

// The command file could not be opened or read: a numbered failure.
int CommandFileFailed(Context& ctx, Platform& pf, const char* what, const std::string& name,
                      bool show) {
  char buf[128];
  // The name is cut to 60 characters, which keeps the whole message well inside the 128-byte
  // buffer.
  std::snprintf(buf, sizeof buf, "#027 Could not %s command file '%.60s'", what, name.c_str());
  if (show && pf.message_box) pf.message_box(buf);
  TakeNumber(ctx, buf);
  return ctx.out.Status();
}

}  // namespace

int ProgramEntry(Context& ctx, Platform& pf, const std::string& command_line) {
  Tokenizer tk(command_line);
  std::string first;
  if (!tk.Next(first, kOptionMax)) {
    if (pf.main_window)
      pf.main_window();
    else if (pf.usage)
      pf.usage();
    return 0;
  }
  std::string error;
  if (first[0] == '-') {
    int r = ParseCommandLine(ctx, pf, command_line, error);
    // The whole line is parsed again from the start, its first token included.
    if (r == -1 && !ctx.quiet && pf.message_box) pf.message_box(error);
    if (r == 0 && !ctx.quiet && pf.usage) pf.usage();
    if (r != 1) TakeNumber(ctx, error);
    return ctx.out.Status();
  }
  // Shown also when quiet: the quiet switch can only be set by the file.
  File f;
  if (FsIsDir(first) || !f.Open(first, "rt"))
    return CommandFileFailed(ctx, pf, "open", first, true);
  char buf[256];
  while (f.Gets(buf, sizeof buf)) {
    std::string line = buf;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // The context carries over between lines, so a -QU or -PA on one line holds for the lines
    // after it.
    int r = ParseCommandLine(ctx, pf, line, error);
    if (r != 1) {
      f.Close();
      if (!ctx.quiet) {
        if (r == 0 && pf.usage) pf.usage();
        if (r == -1 && pf.message_box) pf.message_box(error);
      }
      TakeNumber(ctx, error);
      return ctx.out.Status();
    }
  }
  bool read_failed = f.Error();
  f.Close();
  if (read_failed) return CommandFileFailed(ctx, pf, "read", first, !ctx.quiet);
  // The file is deleted only when every line succeeded and it was read without error; -DE toggles,
  // so two of them cancel out.
  if (ctx.delete_command_file) FsRemove(first);
  return ctx.out.Status();
}

}  // namespace foldmend

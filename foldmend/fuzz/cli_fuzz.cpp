// libFuzzer target over the command mode: any bytes as a command line and as
// a command file (one command line a line), parsed and run in a private
// scratch folder that the process works in.
//
// Every path the commands can name stays inside that folder: inputs with a
// slash, backslash, colon, ".." or an empty quoted token are left out (no
// escape can make those characters, as escapes need a backslash). Programs
// (-RU) are recorded, not started; waiting takes no time.
//
// Checks: the tokenizer gives, for a line without quotes, exactly the runs
// between blanks and tabs, cut to the length asked for; no token is longer
// than asked for and rest() is always an end part of the line; a parse
// answers -1, 0 or 1 with an error text exactly when it does not answer 1.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "command/cli.h"
#include "command/context.h"
#include "scratch_dir.h"
#include "fuzz_check.h"

namespace {

// The scratch folder, made once and entered (the working directory): the
// corpus folders must be given as absolute paths (tools/fuzz does).
const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    const std::string& made = ostrel_fuzz::ScratchDir::Get("fm-cli-fuzz");
    if (chdir(made.c_str()) != 0) std::abort();
    return std::filesystem::path(made);
  }();
  return dir;
}

void EmptyScratch() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(Scratch(), ec))
    std::filesystem::remove_all(e.path(), ec);
  if (std::filesystem::current_path(ec) != Scratch()) std::abort();
}

bool StaysInside(std::string_view input) {
  return input.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos &&
         input.find("..") == std::string_view::npos && input.find("\"\"") == std::string_view::npos;
}

std::vector<std::string> BlankRuns(std::string_view line, std::size_t max) {
  std::vector<std::string> runs;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    runs.emplace_back(line.substr(start, std::min(i - start, max)));
  }
  return runs;
}

void TokenizerChecks(const std::string& line, std::size_t max) {
  foldmend::Tokenizer tk(line);
  std::vector<std::string> tokens;
  std::string tok;
  while (tk.Next(tok, max)) {
    FUZZ_CHECK(tok.size() <= max);
    const std::string rest = tk.Rest();
    FUZZ_CHECK(rest.size() <= line.size() &&
               line.compare(line.size() - rest.size(), rest.size(), rest) == 0);
    tokens.push_back(tok);
  }
  FUZZ_CHECK(tk.Rest().empty() || tk.Rest().find_first_not_of(" \t") == std::string::npos);
  if (line.find('"') == std::string::npos) FUZZ_CHECK(tokens == BlankRuns(line, max));
}

foldmend::Platform QuietPlatform(std::vector<std::string>& programs) {
  foldmend::Platform pf;
  pf.message_box = [](const std::string&) {};
  pf.usage = [] {};
  pf.run_program = [&programs](const std::string& p) {
    programs.push_back(p);
    return true;
  };
  pf.getenv = [](const char*) -> const char* { return nullptr; };
  return pf;
}

foldmend::Context QuickContext() {
  foldmend::Context ctx;
  ctx.quiet = true;
  ctx.sleep = [](unsigned) {};
  ctx.now_seconds = [t = std::int64_t{0}]() mutable { return ++t; };
  return ctx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  EmptyScratch();
  const std::string whole(input);
  for (std::size_t max : {1, 3, 78, 254, 510}) TokenizerChecks(whole, max);
  if (!StaysInside(input)) return 0;

  // A small mailbox to work on: a folder pair the commands may name.
  std::filesystem::create_directory(Scratch() / "box");
  for (const char* name : {"box/F.VTM", "box/F.VTI", "MAILBOX1.LCK"}) {
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) std::abort();
    std::fclose(f);
  }

  std::vector<std::string> programs;
  foldmend::Platform pf = QuietPlatform(programs);
  const std::string first_line(input.substr(0, input.find_first_of("\r\n")));
  {
    foldmend::Context ctx = QuickContext();
    std::string error;
    const int r = foldmend::ParseCommandLine(ctx, pf, first_line, error);
    FUZZ_CHECK(r == -1 || r == 0 || r == 1);
    FUZZ_CHECK((r == 1) == error.empty());
  }
  {
    std::FILE* f = std::fopen("commands.txt", "wb");
    if (f == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
    foldmend::Context ctx = QuickContext();
    const int status = foldmend::ProgramEntry(ctx, pf, "commands.txt");
    FUZZ_CHECK(status >= 0);
  }
  return 0;
}

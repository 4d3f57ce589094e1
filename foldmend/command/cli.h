// Command mode: the tokenizer, the option parser, command files and the
// program entry. Exit code: the status number (the number of the last
// numbered message) after the last option or command-file line. A failure
// never ends with 0: a failed option's numbered error text ("#028".."#038")
// becomes the status number and ends the line (in a command file, the
// file); a command file that cannot be opened or read (a folder, say) is
// "#027 Could not open/read command file '...'".
//
// Options (only "-" and the next two letters count, any case):
//   -QU  toggle quiet          -US name     user name (unused)
//   -MO src dst  move mailbox  -RE master   repair, then fix IDs
//   -CH path     check         -WA dir      wait for MAILBOX*.LCK to go
//   -RU rest     start a program with the rest of the line ("#037" when
//                it cannot be started)
//   -DE  toggle delete-command-file         -PA [Y|N]  patch flag
//   -CO path     compact       -FI path     fix IDs
// Errors of the parser are shown through the message box hook (unless
// quiet), never emitted through the message output.
#pragma once

#include <functional>
#include <string>

#include "command/context.h"
#include "platform/platform.h"

namespace foldmend {

class Tokenizer {
 public:
  explicit Tokenizer(const std::string& line) : s_(line) {}
  // Next token cut to max characters; false when there is none (also for a
  // quoted token without its closing quote).
  bool Next(std::string& tok, std::size_t max);
  std::string Rest() const { return s_.substr(p_); }

 private:
  std::string s_;
  std::size_t p_ = 0;
};

extern const char* const kUsageLines[10];
// The usage text for a console: the dialog's lines grouped as the dialog
// shows them (syntax, options indented, notes), each note a paragraph of
// its own wrapped at 79 columns.
std::string UsageText();
extern const char* const kCaption;

int ParseCommandLine(Context& ctx, Platform& pf, const std::string& line, std::string& error);
int ProgramEntry(Context& ctx, Platform& pf, const std::string& command_line);

}  // namespace foldmend

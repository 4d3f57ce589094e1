// launch_helpers.h - the launch helpers of the panel (class Launch), over an
// ILauncher (platform/launcher.h), and the quoting of command lines.
//
//   RunProcess(cmd, show, wait, pid*)  exit code; 259 (still running) and
//                      "could not be created" give 0. Fills *pid when not
//                      waiting.
//   ShellOpen(file, params, dir, show) the shell's value; dir empty means the
//                      distribution root. Texts are passed whole (no
//                      truncation).
//   ExecuteFile(verb, file, params, wait, show, dir)  exit code or -1; waits
//                      in 500 ms steps, handling window messages.
//   RunAsAdmin(file, params, show)  0 when the started program has ended;
//                      the shell's error code when it could not start (1223:
//                      elevation refused); -1 (all bits set) when the wait
//                      failed; 1 on an unexpected error. Verb "runas" unless
//                      Windows major <= 5 and already admin.
//   KillProcess(pid)   true when the process was terminated.
//   IsAdmin(), SystemErrorMessage(code)  (the latter trimmed of blanks and
//                      line breaks at both ends).
//   ShowWindowTitled(title, show), AskOkCancel(title, text)  the launcher's
//                      desktop operations; false on an error.
// Every helper catches errors, logs "EXCEPTION: ..." (tag "Tools", ltError)
// and returns its failure value. When the quitting flag (Process().Quitting)
// is set, waiting helpers stop within one step and report 0.
// Quoting, written once for every module:
//   QuoteArgument(s)   s as one argument of a command line under the usual
//                      Windows rules (quotes escaped, backslashes before them
//                      doubled). Safe wherever no command interpreter reads
//                      the line ("net", a server's own installer, a new
//                      process's command line).
//   PlainArgument(s)   s as it is when it holds nothing but letters, digits
//                      and characters no parser treats specially, else
//                      QuoteArgument(s).
//   InterpreterParams(script, args)  the parameters of the command
//                      interpreter for running script with args:
//                      /c ""script" args" - the interpreter takes away the
//                      outer pair of quotes, so the script path stays one
//                      quoted word whatever "&", "(" or blanks it holds.
//   SafeForInterpreter(s, kind)  whether s may appear in such a line: a
//                      path inside the quotes (kQuotedPath) must not hold
//                      "%", "!", "^", a double quote or a control character
//                      (the interpreter expands or escapes those even
//                      inside quotes); an argument that a batch file
//                      receives and re-parses (kBatchArgument) must in
//                      addition hold none of & | < > ( ). There is no
//                      quoting that makes those safe for every batch file,
//                      so such texts are refused by the callers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/launcher.h"

namespace control {

inline constexpr int kSwHide = 0;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShow = 5;
inline constexpr int kSwMinimize = 6;
inline constexpr std::uint32_t kStillActive = 259;
inline constexpr std::uint32_t kWaitStep = 500;

class Launch {
 public:
  explicit Launch(ILauncher& platform) : p_(platform) {}

  std::uint32_t RunProcess(const std::string& command_line, int show, bool wait,
                           std::uint32_t* pid = nullptr);
  int ShellOpen(const std::string& file, const std::string& params = "",
                const std::string& dir = "", int show = kSwShow);
  long long ExecuteFile(const std::string& verb, const std::string& file, const std::string& params,
                        bool wait, int show, const std::string& dir = "");
  long long RunAsAdmin(const std::string& file, const std::string& params, int show);
  bool KillProcess(std::uint32_t pid);
  bool IsAdmin();
  std::string SystemErrorMessage(long long code);
  bool ShowWindowTitled(const std::string& title, int show);
  bool AskOkCancel(const std::string& title, const std::string& text);

 private:
  ILauncher& p_;
};

std::string QuoteArgument(const std::string& s);
std::string PlainArgument(const std::string& s);
std::string InterpreterParams(const std::string& script, const std::string& args);

enum class InterpreterText { kQuotedPath, kBatchArgument };
bool SafeForInterpreter(const std::string& s, InterpreterText kind);

}  // namespace control

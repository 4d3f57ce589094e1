/*
 * Wraps ILauncher so that each helper turns exceptions into a logged "EXCEPTION" line and a
 * failure value, and closes any process handle it obtained. Waiting helpers poll in kWaitStep
 * steps while handling window messages, and give up when the panel is quitting. The free functions
 * build arguments for programs and for the command interpreter.
 */
#include "core/launch_helpers.h"

#include <exception>
#include <string_view>

#include "core/config.h"
#include "core/log.h"
#include "core/text.h"

namespace control {

namespace {

void ToolsError(const std::string& text) { AddLog("Tools", text, ltError); }

std::string Trimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  std::size_t a = s.find_first_not_of(blanks);
  // An all-blank text gives an empty result.
  if (a == std::string::npos) return "";
  std::size_t b = s.find_last_not_of(blanks);
  return s.substr(a, b - a + 1);
}

}  // namespace

std::uint32_t Launch::RunProcess(const std::string& command_line, int show, bool wait,
                                 std::uint32_t* pid) {
  ProcHandle h = 0;
  std::uint32_t code = 0;
  try {
    std::uint32_t new_pid = 0;
    if (p_.NewProcess(command_line, show, &h, &new_pid)) {
      if (wait) {
        // Blocks until the wait returns anything but a timeout; no window messages are handled
        // meanwhile.
        while (p_.Wait(h, 0xFFFFFFFFu) == ILauncher::WaitResult::kTimeout) {
        }
      } else if (pid) {
        *pid = new_pid;
      }
      // A process that is still running reports kStillActive, which the return maps to 0, the same
      // as a failed read.
      if (!p_.ExitCode(h, &code)) code = 0;
    }
  } catch (const std::exception&) {
    ToolsError(Format("EXCEPTION: 无法运行进程: %s", {command_line}));
    code = 0;
  }
  if (h) p_.Close(h);
  return code == kStillActive ? 0 : code;
}

int Launch::ShellOpen(const std::string& file, const std::string& params, const std::string& dir,
                      int show) {
  try {
    // An empty dir means the distribution root.
    return p_.ShellOpen(file, params, dir.empty() ? Process().root : dir, show);
  } catch (const std::exception&) {
    ToolsError(Format("EXCEPTION: 无法执行文件: %s", {file}));
    return 0;
  }
}

long long Launch::ExecuteFile(const std::string& verb, const std::string& file,
                              const std::string& params, bool wait, int show,
                              const std::string& dir) {
  ProcHandle h = 0;
  long long result = -1;
  try {
    ILauncher::ShellResult r = p_.ShellRun(verb, file, params, dir, show);
    h = r.process;
    if (r.ok) {
      if (wait) {
        while (p_.Wait(h, kWaitStep) == ILauncher::WaitResult::kTimeout) {
          // Messages are handled between steps so the window keeps responding during long waits.
          p_.ProcessMessages();
          if (Process().quitting) break;
        }
      }
      std::uint32_t code = 0;
      if (p_.ExitCode(h, &code)) result = code;
    }
  } catch (const std::exception&) {
    ToolsError(Format("EXCEPTION: Problem shell executing %s", {file}));
    result = -1;
  }
  if (h) p_.Close(h);
  // While quitting, 0 replaces any result, including -1.
  return Process().quitting ? 0 : result;
}

long long Launch::RunAsAdmin(const std::string& file, const std::string& params, int show) {
  ProcHandle h = 0;
  long long result = 1;
  try {
    std::string verb = "runas";
    // On major versions 5 and below, an administrator runs the file with the default verb instead
    // of "runas".
    if (p_.WindowsMajor() <= 5 && p_.IsAdmin()) verb.clear();
    ILauncher::ShellResult r = p_.ShellRun(verb, file, params, "", show);
    h = r.process;
    if (!r.ok) {
      // The shell's own error code, such as a refused elevation, is passed back unchanged.
      result = r.error;
    } else {
      ILauncher::WaitResult w;
      for (;;) {
        w = p_.Wait(h, kWaitStep);
        if (w != ILauncher::WaitResult::kTimeout) break;
        p_.ProcessMessages();
        if (Process().quitting) break;
      }
      // kEnded gives 0 whatever the program's exit code was; that code is never read.
      result = w == ILauncher::WaitResult::kEnded     ? 0
               : w == ILauncher::WaitResult::kTimeout ? 258
                                                      : -1;
    }
  } catch (const std::exception&) {
    ToolsError(Format("EXCEPTION: 以管理员身份运行的问题 %s", {file}));
    result = 1;
  }
  if (h) p_.Close(h);
  return Process().quitting ? 0 : result;
}

bool Launch::KillProcess(std::uint32_t pid) {
  ProcHandle h = 0;
  bool done = false;
  try {
    h = p_.OpenForTerminate(pid);
    // Terminates with exit code 0. If no handle could be opened, the result stays false.
    if (h) done = p_.Terminate(h, 0);
  } catch (const std::exception&) {
    ToolsError(Format("EXCEPTION: 问题终止PID %d", {static_cast<long long>(pid)}));
    done = false;
  }
  if (h) p_.Close(h);
  return done;
}

bool Launch::IsAdmin() { return p_.IsAdmin(); }

std::string Launch::SystemErrorMessage(long long code) {
  // Trimmed so blanks and line breaks at the ends of the system text do not break the log line.
  return Trimmed(p_.SystemMessage(static_cast<std::uint32_t>(code)));
}

bool Launch::ShowWindowTitled(const std::string& title, int show) {
  try {
    return p_.ShowTopLevelWindow(title, show);
  } catch (const std::exception&) {
    ToolsError(Format("EXCEPTION: %s", {title}));
    return false;
  }
}

bool Launch::AskOkCancel(const std::string& title, const std::string& text) {
  try {
    return p_.AskOkCancel(title, text);
  } catch (const std::exception&) {
    ToolsError(Format("EXCEPTION: %s", {title}));
    return false;
  }
}

std::string QuoteArgument(const std::string& s) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char ch : s) {
    if (ch == '\\') {
      ++backslashes;
      continue;
    }
    if (ch == '"') {
      // Backslashes before a quote are doubled, and one more escapes the quote: a\"b becomes
      // "a\\\"b".
      out.append(backslashes * 2 + 1, '\\');
      out += '"';
    } else {
      // Backslashes not followed by a quote stay literal.
      out.append(backslashes, '\\');
      out += ch;
    }
    backslashes = 0;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string PlainArgument(const std::string& s) {
  // An empty text must still be one argument, so it becomes a pair of quotes.
  if (s.empty()) return QuoteArgument(s);
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    // Any blank, control byte, DEL or listed special character forces quoting: My Server becomes
    // "My Server".
    if (c <= ' ' || c == 0x7F ||
        std::string_view("\"&|<>^%!(),;=`'").find(ch) != std::string_view::npos) {
      return QuoteArgument(s);
    }
  }
  return s;
}

std::string InterpreterParams(const std::string& script, const std::string& args) {
  // Example: script C:\a b\x.bat with args 1 gives /c ""C:\a b\x.bat" 1".
  return "/c \"\"" + script + "\"" + (args.empty() ? "" : " " + args) + "\"";
}

bool SafeForInterpreter(const std::string& s, InterpreterText kind) {
  const std::string_view never = "%!^\"";
  const std::string_view unquoted = "&|<>()";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    // Tab and the other control characters are refused; the space is allowed.
    if (c < ' ' || c == 0x7F || never.find(ch) != std::string_view::npos) return false;
    // Only batch arguments are re-parsed outside quotes, so & | < > ( ) are refused only for them.
    if (kind == InterpreterText::kBatchArgument && unquoted.find(ch) != std::string_view::npos)
      return false;
  }
  return true;
}

}  // namespace control

// The program's Platform outside Windows: texts to standard error and
// standard output, programs started through /bin/sh.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "app/wiring.h"
#include "command/cli.h"

extern char** environ;

namespace foldmend {

Platform MakePlatform(Context&) {
  Platform pf;
  pf.message_box = [](const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kCaption, text.c_str());
  };
  pf.usage = [] { std::fputs(UsageText().c_str(), stdout); };
  pf.run_program = [](const std::string& cmd) {
    pid_t pid;
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    return posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
  };
  pf.getenv = [](const char* name) -> const char* { return std::getenv(name); };
  return pf;
}

}  // namespace foldmend

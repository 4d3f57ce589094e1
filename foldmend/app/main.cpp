// foldmend: folder maintenance from the command line or a command file.
// With FOLDMEND_ECHO set in the environment, the message output is also
// written to standard output (it is otherwise shown only in the window).
// With FOLDMEND_STOP_AT=N the process ends itself abruptly (as if killed)
// just before its N-th file-system change (create, rename, remove), N >= 1:
// used by the test that checks what an interrupted operation leaves behind.
#include "app/main.h"

#include <cstdio>
#include <cstdlib>

#include "app/wiring.h"
#include "command/cli.h"
#include "platform/clock.h"
#include "platform/fileio.h"

namespace foldmend {

static void StopAtFromEnvironment(void (*kill_self)()) {
  const char* v = std::getenv("FOLDMEND_STOP_AT");
  if (!v) return;
  long n = std::strtol(v, nullptr, 10);
  if (n < 1) return;
  SetMutationHook([n, kill_self, count = 0L]() mutable {
    if (++count < n) return;
    kill_self();
  });
}

int Run(const std::string& command_line, void (*kill_self)()) {
  StopAtFromEnvironment(kill_self);
  Context ctx;
  ctx.rng.Seed(TickCount());
  if (std::getenv("FOLDMEND_ECHO"))
    ctx.out.SetSink([](int, const std::string& text) {
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
    });
  Platform pf = MakePlatform(ctx);
  ctx.progress = pf.progress;
  return ProgramEntry(ctx, pf, command_line);
}

}  // namespace foldmend

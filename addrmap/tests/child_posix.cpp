/*
 * POSIX half of child.h. It finds the addrmap program two folders above the running test through
 * /proc/self/exe and starts it with posix_spawn, sending standard output and error to one file.
 * The handle is the process id, which WaitChild reaps with waitpid.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "child.h"

extern char** environ;

namespace addrmap_test {

namespace {

std::string ProgramPath() {
  // Two parent_path calls: the first drops the test program's name, the second its folder.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "addrmap")
      .string();
}

}  // namespace

long long StartChild(const std::vector<std::string>& args, const std::string& output) {
  const std::string exe = ProgramPath();
  std::vector<char*> argv;
#ifdef ADDRMAP_TEST_RUNNER
  static char runner[] = ADDRMAP_TEST_RUNNER;
  // With a runner, argv[0] is the runner, which posix_spawn runs with the addrmap path as its
  // first argument.
  argv.push_back(runner);
#endif
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // This comes after the open, so standard error shares the file just opened as descriptor 1.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int WaitChild(long long handle) {
  if (handle < 0) return -1;
  int status = 0;
  if (waitpid(static_cast<pid_t>(handle), &status, 0) < 0) return -1;
  // A child that was ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace addrmap_test

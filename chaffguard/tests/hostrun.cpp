#include "hostrun.h"

#include <cstdio>
#include <filesystem>

#include "host/stand_in.h"
#include "testutil.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace cg_test {

namespace fs = std::filesystem;

HostResult RunHostHere(const std::vector<std::string>& args, const std::string& scratch_dir) {
  // argv[0] is a program name, so RunHost reads the test's arguments from index 1, as on a real
  // command line; the pointers stay valid while `args` lives.
  std::vector<const char*> argv{"chaffguard-host"};
  for (const auto& a : args) argv.push_back(a.c_str());
  const std::string out_path = (fs::path(scratch_dir) / "host-out.txt").string();
  const std::string err_path = (fs::path(scratch_dir) / "host-err.txt").string();
  // Binary mode keeps the host's "\r\n" line ends as written, so tests can match them exactly.
  std::FILE* out = std::fopen(out_path.c_str(), "wb");
  std::FILE* err = std::fopen(err_path.c_str(), "wb");
  HostResult r;
  r.status = cg_host::RunHost(static_cast<int>(argv.size()), argv.data(), out, err);
  // Closing first flushes everything the host wrote before the files are read back.
  std::fclose(out);
  std::fclose(err);
  r.out = testutil::ReadFile(out_path);
  r.err = testutil::ReadFile(err_path);
  // Removing the capture files leaves the scratch folder holding only what the host and the test
  // put there.
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return r;
}

namespace {
// The host program is looked for in the folder of the running test executable; on Linux,
// /proc/self/exe names that executable.
std::string HostExe() {
#ifdef _WIN32
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return (fs::path(path).parent_path() / "chaffguard-host.exe").string();
#else
  return (fs::read_symlink("/proc/self/exe").parent_path() / "chaffguard-host").string();
#endif
}
}  // namespace

long long StartHost(const std::vector<std::string>& args, const std::string& host_exe) {
  const std::string exe = host_exe.empty() ? HostExe() : host_exe;
#ifdef _WIN32
  std::string cmd = "\"" + exe + "\"";
  for (const auto& a : args) cmd += " \"" + a + "\"";  // test arguments hold no quotes
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessA may write into its command-line argument, so it gets a writable, NUL-terminated
  // copy of cmd.
  std::vector<char> buf(cmd.begin(), cmd.end());
  buf.push_back('\0');
  if (!CreateProcessA(exe.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return -1;
  // Only the process handle is kept, for WaitHost to wait on and close.
  CloseHandle(pi.hThread);
  return reinterpret_cast<long long>(pi.hProcess);
#else
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
#ifdef CG_TEST_HOST_RUNNER
  // A cross build's host is started through the runner the tests run under
  // (the kernel may refuse the target's programs).
  static char runner[] = CG_TEST_HOST_RUNNER;
  // The runner becomes argv[0], so posix_spawn starts the runner with the host's path as its first
  // argument.
  argv.insert(argv.begin(), runner);
#endif
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawn does no PATH search, so argv[0] must be a usable path; the child inherits this
  // process's environment.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
#endif
}

int WaitHost(long long handle) {
  // -1 from a failed start comes straight back without waiting.
  if (handle < 0) return -1;
#ifdef _WIN32
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  // Waits at most 120 seconds; a host still running then yields the still-running code rather than
  // an exit status.
  WaitForSingleObject(h, 120000);
  // Starts at 1 so that a failed GetExitCodeProcess still reads as a failure.
  DWORD code = 1;
  GetExitCodeProcess(h, &code);
  CloseHandle(h);
  return static_cast<int>(code);
#else
  int status = 0;
  waitpid(static_cast<pid_t>(handle), &status, 0);
  // A host ended by a signal rather than a normal exit gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

}  // namespace cg_test

/*
 * Windows half of child.h. It starts the addrmap.exe above the test program's folder with
 * CreateProcessA, giving standard output and error one inheritable handle to the output file. The
 * process handle is returned as the child handle, and WaitChild waits on it and reads the exit
 * code.
 */
#include <windows.h>

#include <filesystem>

#include "child.h"

namespace addrmap_test {

namespace {

std::string ProgramPath() {
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return (std::filesystem::path(path).parent_path().parent_path() / "addrmap.exe").string();
}

}  // namespace

long long StartChild(const std::vector<std::string>& args, const std::string& output) {
  const std::string exe = ProgramPath();
  std::string cmd = "\"" + exe + "\"";
  for (const auto& a : args) cmd += " \"" + a + "\"";  // test arguments hold no quotes
  // The handle must be inheritable, and CreateProcessA below is told to pass on inheritable
  // handles, or the child could not write to the file.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return -1;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = out;
  PROCESS_INFORMATION pi{};
  // CreateProcessA may write into its command line, so it gets a writable copy.
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back('\0');
  BOOL started = CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &si, &pi);
  // The child holds its own inherited copy, so the parent's handle can be closed at once.
  CloseHandle(out);
  if (!started) return -1;
  // Only the process handle is needed for waiting.
  CloseHandle(pi.hThread);
  return reinterpret_cast<long long>(pi.hProcess);
}

int WaitChild(long long handle) {
  if (handle < 0) return -1;
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  DWORD code = 0;
  bool ok = WaitForSingleObject(h, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(h, &code);
  // The handle is closed after the wait, so a child can be waited on only once.
  CloseHandle(h);
  return ok ? static_cast<int>(code) : -1;
}

}  // namespace addrmap_test

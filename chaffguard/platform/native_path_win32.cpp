/*
 * Converts 8-bit ANSI paths to wide filesystem paths and back with the text_encoding helpers. The
 * program folder is read into a 32768-character buffer, and a filled buffer counts as failure.
 */
#include <windows.h>

#include "common/text_encoding.h"
#include "platform/native_path.h"

namespace chaffguard::train {

std::filesystem::path ToFsPath(const std::string& path) {
  return std::filesystem::path(common::AnsiToWide(path));
}

std::string FromFsPath(const std::filesystem::path& path) {
  return common::WideToAnsi(path.native());
}

std::string ProgramFolder() {
  std::wstring buf(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  if (n == 0 || n >= buf.size()) return {};
  buf.resize(n);
  return FromFsPath(std::filesystem::path(buf).parent_path());
}

}  // namespace chaffguard::train

// gui_remote.h - RemoteBlock: a block of memory in the process that owns a
// window, for messages whose arguments point to memory (rich-text and
// list-view queries of another program). Freed on scope exit.
#pragma once

#include <windows.h>

namespace guitest {

class RemoteBlock {
 public:
  RemoteBlock(HWND window, SIZE_T size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_)
      address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBlock() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;
  bool Ok() const { return address_ != nullptr; }
  LPARAM At(SIZE_T offset = 0) const {
    return reinterpret_cast<LPARAM>(static_cast<char*>(address_) + offset);
  }
  bool Write(const void* data, SIZE_T n, SIZE_T offset = 0) {
    return WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, n, nullptr) !=
           FALSE;
  }
  bool Read(void* data, SIZE_T n, SIZE_T offset = 0) const {
    return ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, n, nullptr) !=
           FALSE;
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
};

}  // namespace guitest

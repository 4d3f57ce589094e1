#include "gui_richedit.h"

#include <richedit.h>

#include "gui_text.h"

namespace guitest {

namespace {

// A block of memory in the process that owns `window`, freed on scope exit.
class RemoteBlock {
 public:
  RemoteBlock(HWND window, SIZE_T size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBlock() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;
  bool ok() const { return address_ != nullptr; }
  LPARAM at(SIZE_T offset = 0) const { return reinterpret_cast<LPARAM>(static_cast<char*>(address_) + offset); }
  bool Write(const void* data, SIZE_T n, SIZE_T offset = 0) {
    return WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, n, nullptr) != FALSE;
  }
  bool Read(void* data, SIZE_T n, SIZE_T offset = 0) const {
    return ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, n, nullptr) != FALSE;
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  SIZE_T size_;
};

std::wstring WideText(HWND edit) {
  GETTEXTLENGTHEX gl{GTL_DEFAULT, 1200};
  RemoteBlock len(edit, sizeof gl);
  if (!len.ok() || !len.Write(&gl, sizeof gl)) return {};
  const LRESULT n = SendMessageW(edit, EM_GETTEXTLENGTHEX, static_cast<WPARAM>(len.at()), 0);
  if (n <= 0) return {};
  const SIZE_T bytes = (static_cast<SIZE_T>(n) + 1) * sizeof(wchar_t);
  RemoteBlock block(edit, sizeof(GETTEXTEX) + bytes);
  GETTEXTEX gt{};
  gt.cb = static_cast<DWORD>(bytes);
  gt.flags = GT_DEFAULT;
  gt.codepage = 1200;
  if (!block.ok() || !block.Write(&gt, sizeof gt)) return {};
  const LRESULT got = SendMessageW(edit, EM_GETTEXTEX, static_cast<WPARAM>(block.at()), block.at(sizeof gt));
  std::wstring text(static_cast<std::size_t>(got > 0 ? got : 0), L'\0');
  if (!text.empty() && !block.Read(text.data(), text.size() * sizeof(wchar_t), sizeof gt)) return {};
  return text;
}

}  // namespace

std::string RichText(HWND edit) { return Utf8(WideText(edit)); }

std::vector<ColourRun> RichRuns(HWND edit, int from, int to) {
  const std::wstring text = WideText(edit);
  std::vector<ColourRun> runs;
  RemoteBlock block(edit, sizeof(CHARFORMAT2W));
  if (!block.ok()) return runs;
  std::wstring current;
  COLORREF colour = CLR_INVALID;
  const int end = to < 0 || to > static_cast<int>(text.size()) ? static_cast<int>(text.size()) : to;
  for (int i = from; i < end; ++i) {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR;
    block.Write(&cf, sizeof cf);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(i), static_cast<LPARAM>(i + 1));
    SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION, block.at());
    block.Read(&cf, sizeof cf);
    const COLORREF c = (cf.dwEffects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : cf.crTextColor;
    if (c != colour && !current.empty()) {
      runs.push_back({Utf8(current), colour});
      current.clear();
    }
    colour = c;
    current += text[static_cast<std::size_t>(i)];
  }
  if (!current.empty()) runs.push_back({Utf8(current), colour});
  // Back to the view the user had: the caret at the end, scrolled left.
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);
  SendMessageW(edit, WM_HSCROLL, SB_LEFT, 0);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  return runs;
}

}  // namespace guitest

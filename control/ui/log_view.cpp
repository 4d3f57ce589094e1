/*
 * Hosts the panel's log in a RichEdit control and hides its messages behind a small API. Create
 * must run first, since every other method sends to the handle it stores and does nothing useful
 * while that handle is null. SetFont and Append format the text, and Lines reads it back as UTF-8.
 * Copy and SelectAll act on the selection.
 */
#include "ui/log_view.h"

#include <richedit.h>

#include "common/shared_library.h"
#include "common/text_encoding.h"

namespace control::ui {

// Returns false when the RichEdit library cannot be loaded or the window cannot be made; in both
// cases edit_ stays null.
bool LogView::Create(HWND parent, int id, const RECT& r) {
  if (!common::LoadSystemLibrary(L"Msftedit.dll")) return false;  // from the system folder only
  edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                              ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                          r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), nullptr);
  if (!edit_) return false;
  SendMessageW(edit_, EM_SETTARGETDEVICE, 0, 1);  // no word wrap
  // Lifts the control's default text limit so a long-running log is not cut off.
  SendMessageW(edit_, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
  return true;
}

// SCF_ALL restyles the text already present and SCF_DEFAULT styles text added later, so both are
// needed. lstrcpynW truncates a face name longer than LF_FACESIZE - 1 characters. For example, 10
// points becomes 200 twips.
void LogView::SetFont(const std::string& name, int points) {
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET;
  lstrcpynW(cf.szFaceName, common::Utf8ToWide(name).c_str(), LF_FACESIZE);
  cf.yHeight = points * 20;  // twips
  cf.bCharSet = GB2312_CHARSET;
  SendMessageW(edit_, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
  SendMessageW(edit_, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
}

// Each run collapses the selection, sets only the colour of that empty selection, and then inserts
// the run's text there, so earlier runs keep their colours.
void LogView::Append(const std::vector<LogRun>& runs) {
  for (const LogRun& run : runs) {
    SendMessageW(edit_, EM_SETSEL, -1, -1);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = RGB(run.colour.r, run.colour.g, run.colour.b);
    SendMessageW(edit_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageW(edit_, EM_REPLACESEL, FALSE,
                 reinterpret_cast<LPARAM>(common::Utf8ToWide(run.text).c_str()));
  }
  SendMessageW(edit_, EM_SETSEL, -1, -1);
  SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

// Reads the text as UTF-16 (code page 1200); the extra character gives room for the terminator.
// The split accepts "\r", "\n" or "\r\n" as one break. For example, "a\r\nb\r" gives "a" and "b",
// and "a\r\rb" gives "a", "", "b".
std::vector<std::string> LogView::Lines() const {
  GETTEXTLENGTHEX gl{GTL_DEFAULT, 1200};
  const LRESULT n = SendMessageW(edit_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&gl), 0);
  std::wstring text(static_cast<std::size_t>(n < 0 ? 0 : n) + 1, L'\0');
  GETTEXTEX gt{};
  gt.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  gt.flags = GT_DEFAULT;
  gt.codepage = 1200;
  const LRESULT got = SendMessageW(edit_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&gt),
                                   reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(common::WideToUtf8(text.substr(start, end - start)));
    start = end + 1;
    if (end < text.size() && text[end] == L'\r' && start < text.size() && text[start] == L'\n')
      ++start;
  }
  return lines;
}

void LogView::Copy() { SendMessageW(edit_, WM_COPY, 0, 0); }

// Start 0 with end -1 selects the whole text.
void LogView::SelectAll() { SendMessageW(edit_, EM_SETSEL, 0, -1); }

}  // namespace control::ui

#include "gui_richedit.h"

#include <richedit.h>

#include "gui_remote.h"
#include "gui_text.h"

namespace guitest {

namespace {

std::wstring WideText(HWND edit) {
  GETTEXTLENGTHEX gl{GTL_DEFAULT, 1200};
  RemoteBlock len(edit, sizeof gl);
  if (!len.Ok() || !len.Write(&gl, sizeof gl)) return {};
  const LRESULT n = SendMessageW(edit, EM_GETTEXTLENGTHEX, static_cast<WPARAM>(len.At()), 0);
  if (n <= 0) return {};
  const SIZE_T bytes = (static_cast<SIZE_T>(n) + 1) * sizeof(wchar_t);
  RemoteBlock block(edit, sizeof(GETTEXTEX) + bytes);
  GETTEXTEX gt{};
  gt.cb = static_cast<DWORD>(bytes);
  gt.flags = GT_DEFAULT;
  gt.codepage = 1200;
  if (!block.Ok() || !block.Write(&gt, sizeof gt)) return {};
  const LRESULT got =
      SendMessageW(edit, EM_GETTEXTEX, static_cast<WPARAM>(block.At()), block.At(sizeof gt));
  std::wstring text(static_cast<std::size_t>(got > 0 ? got : 0), L'\0');
  if (!text.empty() && !block.Read(text.data(), text.size() * sizeof(wchar_t), sizeof gt))
    return {};
  return text;
}

}  // namespace

std::string RichText(HWND edit) { return Utf8(WideText(edit)); }

std::vector<ColourRun> RichRuns(HWND edit, int from, int to) {
  const std::wstring text = WideText(edit);
  std::vector<ColourRun> runs;
  RemoteBlock block(edit, sizeof(CHARFORMAT2W));
  if (!block.Ok()) return runs;
  std::wstring current;
  COLORREF colour = CLR_INVALID;
  const int end = to < 0 || to > static_cast<int>(text.size()) ? static_cast<int>(text.size()) : to;
  for (int i = from; i < end; ++i) {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR;
    block.Write(&cf, sizeof cf);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(i), static_cast<LPARAM>(i + 1));
    SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION, block.At());
    block.Read(&cf, sizeof cf);
    const COLORREF c =
        (cf.dwEffects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : cf.crTextColor;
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

RichFont RichFontAt(HWND edit, int index) {
  RemoteBlock block(edit, sizeof(CHARFORMAT2W));
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_FACE | CFM_SIZE;
  if (!block.Ok() || !block.Write(&cf, sizeof cf)) return {};
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(index), static_cast<LPARAM>(index + 1));
  SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION, block.At());
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);
  if (!block.Read(&cf, sizeof cf)) return {};
  constexpr int kTwipsPerPoint = 20;
  return {Utf8(cf.szFaceName), static_cast<int>(cf.yHeight / kTwipsPerPoint)};
}

}  // namespace guitest

/*
 * Reads a list view owned by another process: the record a message fills and its text buffer are
 * placed in one block of that process's memory, the message is sent, and the answer is read back
 * and converted to UTF-8. Columns are requested one index after another until the list refuses
 * one.
 */
#include "gui_listview.h"

#include <commctrl.h>

#include "gui_remote.h"
#include "gui_text.h"

namespace guitest {

namespace {

constexpr int kTextChars = 512;

// Sends `message` with `record` (LVCOLUMNW) whose text buffer follows it in
// the other program's memory; false when the list answers 0.
using Record = LVCOLUMNW;
bool AskWithText(HWND list, UINT message, WPARAM wp, Record record, Record* answer,
                 std::wstring* text) {
  // One block holds the record followed by its 512-character buffer, so pszText points at offset
  // sizeof(Record) in the block.
  RemoteBlock block(list, sizeof(Record) + kTextChars * sizeof(wchar_t));
  if (!block.Ok()) return false;
  record.pszText = reinterpret_cast<LPWSTR>(block.At(sizeof(Record)));
  record.cchTextMax = kTextChars;
  const wchar_t none = L'\0';
  // The buffer starts with a terminator, so an answer that writes no text reads back as empty.
  if (!block.Write(&record, sizeof record) || !block.Write(&none, sizeof none, sizeof(Record)))
    return false;
  const LRESULT got = SendMessageW(list, message, wp, block.At());
  if (!got) return false;
  std::wstring buffer(kTextChars, L'\0');
  if (!block.Read(answer, sizeof(Record)) ||
      !block.Read(buffer.data(), kTextChars * sizeof(wchar_t), sizeof(Record))) {
    return false;
  }
  // Terminates the last character in case the list filled the buffer without one; c_str then stops
  // at the first terminator.
  buffer[kTextChars - 1] = L'\0';
  *text = buffer.c_str();
  return true;
}

// The text of one cell: LVM_GETITEMTEXTW with the item record and its text
// buffer in the other program's memory.
std::string CellText(HWND list, int item, int column) {
  RemoteBlock block(list, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
  if (!block.Ok()) return {};
  LVITEMW record{};
  record.iSubItem = column;
  record.pszText = reinterpret_cast<LPWSTR>(block.At(sizeof(LVITEMW)));
  record.cchTextMax = kTextChars;
  if (!block.Write(&record, sizeof record)) return {};
  const LRESULT n = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), block.At());
  // The message returns the number of characters copied; a cell that is empty or reports 512 or
  // more characters comes back as an empty string.
  if (n <= 0 || n >= kTextChars) return {};
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  if (!block.Read(text.data(), static_cast<SIZE_T>(n) * sizeof(wchar_t), sizeof(LVITEMW)))
    return {};
  return Utf8(text);
}

}  // namespace

std::vector<std::vector<std::string>> ListViewRows(HWND list, int columns) {
  std::vector<std::vector<std::string>> rows;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> row;
    // Each cell costs its own block in the other process and its own message.
    for (int c = 0; c < columns; ++c) row.push_back(CellText(list, i, c));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ListColumn> ListViewColumns(HWND list) {
  std::vector<ListColumn> out;
  for (int i = 0;; ++i) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    LVCOLUMNW answer{};
    std::wstring text;
    if (!AskWithText(list, LVM_GETCOLUMNW, static_cast<WPARAM>(i), col, &answer, &text)) break;
    out.push_back({Utf8(text), answer.cx, (answer.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT});
  }
  return out;
}

}  // namespace guitest

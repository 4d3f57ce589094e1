// log_view.h - reLog, the rich-text log view (RichEdit 4.1, msftedit.dll).
//
//   Create(parent, id, rect)  both scroll bars, no word wrap, selection kept
//                             when the view loses focus, not read-only.
//   SetFont(name, points)     the whole text and what follows, GB2312 set.
//   Append(runs)              each run in its own colour at the end; then the
//                             caret is scrolled into view.
//   Lines()                   every line of the text (UTF-8), without the
//                             empty rest after the last line break.
//   Copy() / SelectAll()      the puLog commands.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/log.h"

namespace control::ui {

class LogView {
 public:
  bool Create(HWND parent, int id, const RECT& r);
  HWND Handle() const { return edit_; }
  void SetFont(const std::string& name, int points);
  void Append(const std::vector<LogRun>& runs);
  std::vector<std::string> Lines() const;
  void Copy();
  void SelectAll();

 private:
  HWND edit_ = nullptr;
};

}  // namespace control::ui

// foldmend's windows: the main window MAIN with its five task pages, the
// usage dialog USAGE, the mailbox move's progress dialog MOVE and its error
// dialog E_MOVE, and the file and directory pickers of the task pages.
//
//   init_windows(instance)        window classes and the bold font, at start
//   run_main_window(ctx, getenv)  MAIN, modal; the message output goes to
//                                 its log pane while it is open
//   show_usage(parent)            USAGE, modal
//   show_mailbox_not_accessible(parent)  E_MOVE, modal
//   MoveDialog                    MOVE as the move's progress (modeless)
//   task_proc                     the dialog procedure of every task page
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "command/context.h"

namespace foldmend::ui {

void InitWindows(HINSTANCE instance);
void RunMainWindow(Context& ctx, const std::function<const char*(const char*)>& getenv_fn);
void ShowUsage(HWND parent);
void ShowMailboxNotAccessible(HWND parent);

class MoveDialog : public MoveProgress {
 public:
  void Open(const std::string& from, const std::string& to) override;
  void CurrentFile(const std::string& name) override;
  void Gauge(std::uint64_t done, std::uint64_t total) override;
  void Close() override;

 private:
  HWND dialog_ = nullptr;
  HWND gauge_ = nullptr;
};

}  // namespace foldmend::ui

extern "C" INT_PTR CALLBACK TaskProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

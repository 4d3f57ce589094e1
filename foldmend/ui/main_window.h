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

void init_windows(HINSTANCE instance);
void run_main_window(Context& ctx, const std::function<const char*(const char*)>& getenv_fn);
void show_usage(HWND parent);
void show_mailbox_not_accessible(HWND parent);

class MoveDialog : public MoveProgress {
 public:
  void open(const std::string& from, const std::string& to) override;
  void current_file(const std::string& name) override;
  void gauge(std::uint64_t done, std::uint64_t total) override;
  void close() override;

 private:
  HWND dialog_ = nullptr;
  HWND gauge_ = nullptr;
};

}  // namespace foldmend::ui

extern "C" INT_PTR CALLBACK task_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

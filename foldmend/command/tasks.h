// What the buttons of the main window's task pages do, apart from the
// windows themselves, so that it runs and is tested everywhere.
//
//   kSeparator                the line put between two tasks in the log pane
//   separate(ctx, log_length) emits it when the log holds more than 2 characters
//   check_task, repair_task, compact_task, fix_ids_task (ctx, field, log_length)
//                             the Check, Repair, Compact and Fix IDs buttons
//   move_task(ctx, settings_dir, destination, log_length, ui)
//                             the Move button: message boxes and the error
//                             dialog go through ui; returns the move's result,
//                             or 0 when it stopped before moving
//   settings_directory(path)  the settings-file picker's result: the chosen
//                             file's directory, keeping its backslash when no
//                             more than 3 characters remain ("C:\")
//   picker_start(text, last)  the name a file picker starts from: the edit's
//                             text (up to 254 characters), else the last path
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "command/context.h"

namespace foldmend {

extern const char* const kSeparator;

struct TaskUi {
  std::function<void(const std::string&)> message_box;  // caption kCaption, OK button
  std::function<void()> mailbox_not_accessible;         // the E_MOVE dialog
};

void Separate(Context& ctx, std::size_t log_length);
void CheckTask(Context& ctx, const std::string& field, std::size_t log_length);
void RepairTask(Context& ctx, const std::string& field, std::size_t log_length,
                const std::function<const char*(const char*)>& getenv_fn);
void CompactTask(Context& ctx, const std::string& field, std::size_t log_length);
void FixIdsTask(Context& ctx, const std::string& field, std::size_t log_length);
int MoveTask(Context& ctx, const std::string& settings_dir, const std::string& destination,
             std::size_t log_length, const TaskUi& ui);

std::string SettingsDirectory(const std::string& chosen_file);
std::string PickerStart(const std::string& edit_text, const std::string& last_path);

}  // namespace foldmend

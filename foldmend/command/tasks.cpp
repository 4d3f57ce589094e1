/*
 * Runs the maintenance tasks on the text of their input fields. Each task cuts its field to a
 * fixed length and writes a separator first when the log already holds text. Repair follows a
 * successful rebuild with a fix-IDs pass and reports each step. Move finds the mailbox through
 * VMAIL.INI in the settings directory before moving it.
 */
#include "command/tasks.h"

#include "folder/format.h"
#include "ops/check.h"
#include "ops/compact.h"
#include "ops/fixids.h"
#include "ops/move.h"
#include "ops/repair.h"
#include "platform/fileio.h"

namespace foldmend {

const char* const kSeparator = "-----------------------------------------------------\r\n";

namespace {
constexpr std::size_t kFieldMax = 255, kDestinationMax = 511, kPickerMax = 254;
}  // namespace

void Separate(Context& ctx, std::size_t log_length) {
  // A log of two characters or fewer counts as empty, so the first task's output starts without a
  // separator.
  if (log_length > 2) ctx.out.EmitText(0, kSeparator);
}

void CheckTask(Context& ctx, const std::string& field, std::size_t log_length) {
  Separate(ctx, log_length);
  CheckMatching(ctx, field.substr(0, kFieldMax));
}

void RepairTask(Context& ctx, const std::string& field, std::size_t log_length,
                const std::function<const char*(const char*)>& getenv_fn) {
  std::string path = field.substr(0, kFieldMax);
  Separate(ctx, log_length);
  ctx.out.Emit(0, "Repairing folder '%s'...\r\n", path.c_str());
  RepairSummary rebuilt;
  if (RepairFolder(ctx, path, getenv_fn, &rebuilt) == 0) {
    ctx.out.Emit(0, "** Errors occurred while repairing the folder.\r\n");
    return;
  }
  ctx.out.Emit(0,
               "Index rebuilt from the master file: %u message(s), %u of them given a new ID.\r\n",
               rebuilt.records, rebuilt.new_ids);
  ctx.out.Emit(0, "Folder repair completed normally - checking message IDs...\r\n");
  if (FixIdsFolder(ctx, path) != -1) {
    ctx.out.Emit(0, "ID checking and correction completed without errors.\r\n");
    ctx.out.Emit(0, "** Repair process completed normally. **\r\n");
  } else {
    ctx.out.Emit(0, "** Errors occurred while checking message IDs.\r\n");
  }
}

void CompactTask(Context& ctx, const std::string& field, std::size_t log_length) {
  Separate(ctx, log_length);
  CompactMatching(ctx, field.substr(0, kFieldMax));
}

void FixIdsTask(Context& ctx, const std::string& field, std::size_t log_length) {
  Separate(ctx, log_length);
  FixIdsMatching(ctx, field.substr(0, kFieldMax));
}

int MoveTask(Context& ctx, const std::string& settings_dir, const std::string& destination,
             std::size_t log_length, const TaskUi& ui) {
  std::string dir = settings_dir.substr(0, kFieldMax), dst = destination.substr(0, kDestinationMax);
  // Both fields are checked after truncation, and the check stops the task before anything is
  // logged.
  if (dir.empty() || dst.empty()) {
    ui.message_box("Must enter values in both fields.");
    return 0;
  }
  std::string ini = JoinPath(dir, "VMAIL.INI");
  if (!FsIsFile(ini)) {
    ui.message_box("There is no VMAIL.INI in the source directory you have entered.");
    return 0;
  }
  Separate(ctx, log_length);
  std::string location;
  if (!ReadMailboxLocation(ctx, ini, location)) {
    ui.message_box("Unable to determine mailbox location.");
    return 0;
  }
  // An empty location read from the INI means the mailbox is in the settings directory itself.
  if (location.empty()) location = dir;
  if (!FsIsDir(location)) {
    ui.mailbox_not_accessible();
    return 0;
  }
  return MoveMailbox(ctx, location, dst, &dir, ctx.patch);
}

std::string SettingsDirectory(const std::string& chosen_file) {
  std::string dir = DirPart(chosen_file);
  if (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir;
}

std::string PickerStart(const std::string& edit_text, const std::string& last_path) {
  // An empty edit falls back to the last path; otherwise the edit text is used, cut to 254
  // characters.
  return edit_text.empty() ? last_path : edit_text.substr(0, kPickerMax);
}

}  // namespace foldmend

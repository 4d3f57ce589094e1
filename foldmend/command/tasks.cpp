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

void separate(Context& ctx, std::size_t log_length) {
  if (log_length > 2) ctx.out.emit_text(0, kSeparator);
}

void check_task(Context& ctx, const std::string& field, std::size_t log_length) {
  separate(ctx, log_length);
  check_matching(ctx, field.substr(0, kFieldMax));
}

void repair_task(Context& ctx, const std::string& field, std::size_t log_length,
                 const std::function<const char*(const char*)>& getenv_fn) {
  std::string path = field.substr(0, kFieldMax);
  separate(ctx, log_length);
  ctx.out.emit(0, "Repairing folder '%s'...\r\n", path.c_str());
  RepairSummary rebuilt;
  if (repair_folder(ctx, path, getenv_fn, &rebuilt) == 0) {
    ctx.out.emit(0, "** Errors occurred while repairing the folder.\r\n");
    return;
  }
  ctx.out.emit(0, "Index rebuilt from the master file: %u message(s), %u of them given a new ID.\r\n",
               rebuilt.records, rebuilt.new_ids);
  ctx.out.emit(0, "Folder repair completed normally - checking message IDs...\r\n");
  if (fix_ids_folder(ctx, path) != -1) {
    ctx.out.emit(0, "ID checking and correction completed without errors.\r\n");
    ctx.out.emit(0, "** Repair process completed normally. **\r\n");
  } else {
    ctx.out.emit(0, "** Errors occurred while checking message IDs.\r\n");
  }
}

void compact_task(Context& ctx, const std::string& field, std::size_t log_length) {
  separate(ctx, log_length);
  compact_matching(ctx, field.substr(0, kFieldMax));
}

void fix_ids_task(Context& ctx, const std::string& field, std::size_t log_length) {
  separate(ctx, log_length);
  fix_ids_matching(ctx, field.substr(0, kFieldMax));
}

int move_task(Context& ctx, const std::string& settings_dir, const std::string& destination, std::size_t log_length,
              const TaskUi& ui) {
  std::string dir = settings_dir.substr(0, kFieldMax), dst = destination.substr(0, kDestinationMax);
  if (dir.empty() || dst.empty()) {
    ui.message_box("Must enter values in both fields.");
    return 0;
  }
  std::string ini = join_path(dir, "VMAIL.INI");
  if (!fs_is_file(ini)) {
    ui.message_box("There is no VMAIL.INI in the source directory you have entered.");
    return 0;
  }
  separate(ctx, log_length);
  std::string location;
  if (!read_mailbox_location(ctx, ini, location)) {
    ui.message_box("Unable to determine mailbox location.");
    return 0;
  }
  if (location.empty()) location = dir;
  if (!fs_is_dir(location)) {
    ui.mailbox_not_accessible();
    return 0;
  }
  return move_mailbox(ctx, location, dst, &dir, ctx.patch);
}

std::string settings_directory(const std::string& chosen_file) {
  std::string dir = dir_part(chosen_file);
  if (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir;
}

std::string picker_start(const std::string& edit_text, const std::string& last_path) {
  return edit_text.empty() ? last_path : edit_text.substr(0, kPickerMax);
}

}  // namespace foldmend

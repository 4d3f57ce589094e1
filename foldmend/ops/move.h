// Mailbox move: copies a mailbox directory's files (not subdirectories, not
// "VMAIL.INI", "HOMEBOX.VT" or new-mail files "*.CNM") to another directory,
// deletes them from the old one, and optionally points the user's
// "VMAIL.INI" ("Home mailbox location" in "[GENERAL]") at the new place.
//
//   move_mailbox(ctx, src, dst, settings_dir, patch)  1 or -1
//     (#003, #004, #005). A file of a mailbox file's name already in the
//     destination refuses the move before anything is copied (#004): the
//     move never overwrites or removes a file it did not create. A failed
//     copy removes the copies made so far and the incomplete one. Every
//     copy is committed to the disk and closed, and the destination's
//     entries committed, before anything at the source is removed. With a settings directory and
//     the patch flag the settings file is patched after the copies and before the source is cleaned
//     up: when that fails the copies are removed and the move fails, so the settings always name a
//     complete mailbox.
//   read_mailbox_location(ctx, ini, location)   true when found
//   patch_settings(ctx, ini, new_dir)           1 or 0 (#001, #002); the
//     patched copy is written completely beside the settings file and then
//     takes its place in one step: on any failure the file is unchanged
//   copy_file(dst, src, dst_written)            1 or 0; refuses one file
//     under two names and a dst that exists; the copy is committed to the
//     disk and closed; dst_written tells whether dst was created (so a
//     failed copy left an incomplete file there)
// Lines of VMAIL.INI are read and written whole, whatever their length; the
// patch edits them through common::IniText (kVmailIniRules in move.cpp), so
// that every other line keeps its bytes (each written with CR LF).
//   create_directory_path(path)                 every missing directory
// Progress goes to ctx.move_progress() when it is set and the quiet switch is off.
#pragma once

#include <string>

#include "ops/op_context.h"

namespace foldmend {

int MoveMailbox(OpContext& ctx, const std::string& src, const std::string& dst,
                const std::string* settings_dir, bool patch);
bool ReadMailboxLocation(OpContext& ctx, const std::string& ini, std::string& location);
int PatchSettings(OpContext& ctx, const std::string& ini, const std::string& new_dir);
int CopyFile(const std::string& dst, const std::string& src, bool* dst_written = nullptr);
void CreateDirectoryPath(const std::string& path);

}  // namespace foldmend

// button_actions.h - what the main window's shell, Explorer, services and
// logo buttons and the help dialog's links and read-me button do, over the
// launch helpers (core/launch_helpers.h) and a file layer (core/file_layer.h).
//
//   ShellBatchText()        the 35 lines of "ostrels_shell.bat", each ending in
//                           CR LF (the last one too). The text is plain ASCII,
//                           so its bytes are the same in every ANSI code page.
//   EnsureShellBatch(path, files, &error)  writes that text to path when no
//                           file exists there; an existing file (also one the
//                           user edited) is never rewritten. False with the
//                           failure's own message when it cannot be written;
//                           a file left half written is removed, so that the
//                           next click writes it whole.
//   OstrelShellClick(root, files, launch, box)  "   命令行": ensures root +
//                           "ostrels_shell.bat"; a failure shows the error box
//                           _("Error") + ": " + message and goes on; then opens
//                           the file through the shell (no parameters, the
//                           root as working directory, SW_SHOW).
//   ExplorerClick(root, launch)   opens the root, then logs the translated
//                           line Executing "%s" with it (tag "main", ltDefault).
//   SCMClick(launch)        opens "services.msc", logs the same line with it.
//   OpenAddress(address, browser, launch)  logo and help links: BrowserApp
//                           with the address as its parameter text when
//                           browser is not empty, else the address itself
//                           (the default browser).
//   OpenReadme(path, files, launch)  the help dialog's "说明": opens path
//                           through the shell when it exists; otherwise
//                           answers the message to show, "readme_en.txt
//                           文件不存在!" (not translated).
// Every opening goes through Launch::ShellOpen; its failures are logged there.
#pragma once

#include <optional>
#include <string>

namespace control {

class IFileLayer;
class IMessageBox;
class Launch;

inline constexpr char kShellBatchName[] = "ostrels_shell.bat";
inline constexpr int kShellBatchLineCount = 35;
inline constexpr char kServicesConsole[] = "services.msc";
inline constexpr char kReadmeName[] = "readme_en.txt";
inline constexpr char kReadmeMissing[] = "readme_en.txt 文件不存在!";

// The addresses behind the logo and the help dialog's two link labels.
inline constexpr char kOstrelSiteAddress[] = "https://www.ostrels.org/";
inline constexpr char kHelpTutorialAddress[] = "https://www.ostrels.org/tutorial/";
inline constexpr char kHelpSupportAddress[] = "https://www.ostrels.org/support/";

std::string ShellBatchText();
bool EnsureShellBatch(const std::string& path, IFileLayer& files, std::string* error);
void OstrelShellClick(const std::string& root, IFileLayer& files, Launch& launch, IMessageBox& box);
void ExplorerClick(const std::string& root, Launch& launch);
void SCMClick(Launch& launch);
void OpenAddress(const std::string& address, const std::string& browser, Launch& launch);
std::optional<std::string> OpenReadme(const std::string& path, IFileLayer& files, Launch& launch);

}  // namespace control

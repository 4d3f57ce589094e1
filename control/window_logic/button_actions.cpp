/*
 * Carries out the main window's shell, Explorer, services and address buttons over a file layer
 * and Launch, which does every opening. The shell button first makes sure the batch file exists,
 * writing it from the fixed line table only when no file is there.
 */
#include "window_logic/button_actions.h"

#include <string_view>

#include "core/file_layer.h"
#include "core/launch_helpers.h"
#include "core/log.h"
#include "core/text.h"
#include "core/translate.h"
#include "platform/messagebox.h"

namespace control {

namespace {

// Every batch line ends in CR LF, the last one included, which is the line ending batch files use
// on Windows.
constexpr std::string_view kCrLf = "\r\n";

// The shell batch file, line by line.
constexpr std::string_view kShellBatchLines[kShellBatchLineCount] = {
    R"(@ECHO OFF)",
    R"()",
    R"(GOTO weiter)",
    R"(:setenv)",
    R"(SET "MIBDIRS=%~dp0php\extras\mibs")",
    R"(SET "MIBDIRS=%MIBDIRS:\=/%")",
    R"(SET "MYSQL_HOME=%~dp0mysql\bin")",
    R"(SET "OPENSSL_CONF=%~dp0apache\bin\openssl.cnf")",
    R"(SET "OPENSSL_CONF=%OPENSSL_CONF:\=/%")",
    R"(SET "PHP_PEAR_SYSCONF_DIR=%~dp0php")",
    R"(SET "PHP_PEAR_BIN_DIR=%~dp0php")",
    R"(SET "PHP_PEAR_TEST_DIR=%~dp0php\tests")",
    R"(SET "PHP_PEAR_WWW_DIR=%~dp0php\www")",
    R"(SET "PHP_PEAR_CFG_DIR=%~dp0php\cfg")",
    R"(SET "PHP_PEAR_DATA_DIR=%~dp0php\data")",
    R"(SET "PHP_PEAR_DOC_DIR=%~dp0php\docs")",
    R"(SET "PHP_PEAR_PHP_BIN=%~dp0php\php.exe")",
    R"(SET "PHP_PEAR_INSTALL_DIR=%~dp0php\pear")",
    R"(SET "PHPRC=%~dp0php")",
    R"(SET "TMP=%~dp0tmp")",
    R"(SET "PERL5LIB=")",
    R"(SET "Path=%~dp0;%~dp0php;%~dp0perl\site\bin;%~dp0perl\bin;%~dp0apache\bin;%~dp0mysql\bin;%~dp0FileZillaFTP;%~dp0CorvaneMail;%~dp0sendmail;%~dp0webalizer;%~dp0tomcat\bin;%Path%")",
    R"(GOTO :EOF)",
    R"(:weiter)",
    R"()",
    R"(IF "%1" EQU "setenv" ()",
    R"(    ECHO.)",
    R"(    ECHO Setting environment for using Ostrels for Windows.)",
    R"(    CALL :setenv)",
    R"() ELSE ()",
    R"(    SETLOCAL)",
    R"(    TITLE Ostrels for Windows)",
    R"(    PROMPT %username%@%computername%$S$P$_#$S)",
    R"(    START "" /B %COMSPEC% /K "%~f0" setenv)",
    R"())",
};

void LogExecuting(const std::string& what) {
  AddLog("main", Format(_("Executing \"%s\""), {what}), ltDefault);
}

}  // namespace

std::string ShellBatchText() {
  std::string text;
  // Each line adds its text and then CR LF, so 35 lines give 35 line endings.
  for (std::string_view line : kShellBatchLines) {
    text += line;
    text += kCrLf;
  }
  return text;
}

bool EnsureShellBatch(const std::string& path, IFileLayer& files, std::string* error) {
  // An existing file is kept as it is, even if it differs from the table; only deleting it makes
  // the next click write it again.
  if (files.Exists(path)) return true;
  const FileStatus written = files.WriteWhole(path, ShellBatchText());
  if (written.ok) return true;
  *error = written.error;
  // A torn file would be taken as the user's own from now on. Removing it is
  // all that can be done; the write error is the one to report.
  if (written.opened) (void)files.Remove(path);
  return false;
}

void OstrelShellClick(const std::string& root, IFileLayer& files, Launch& launch,
                      IMessageBox& box) {
  // root is used as given, so it must end in a path separator for the file to land inside it.
  const std::string path = root + kShellBatchName;
  std::string error;
  // A failed write is reported, but the open is still attempted; Launch logs its own failure.
  if (!EnsureShellBatch(path, files, &error)) box.ShowError(_("Error") + ": " + error);
  launch.ShellOpen(path, "", root, kSwShow);
}

void ExplorerClick(const std::string& root, Launch& launch) {
  launch.ShellOpen(root, "", root, kSwShow);
  // The log line is written after the open has been requested, whether or not it succeeded.
  LogExecuting(root);
}

void SCMClick(Launch& launch) {
  launch.ShellOpen(kServicesConsole, "", "", kSwShow);
  LogExecuting(kServicesConsole);
}

void OpenAddress(const std::string& address, const std::string& browser, Launch& launch) {
  // With a browser set, the address is passed as the browser's parameter. Otherwise the shell
  // opens the address with its default handler.
  if (!browser.empty())
    launch.ShellOpen(browser, address, "", kSwShow);
  else
    launch.ShellOpen(address, "", "", kSwShow);
}

std::optional<std::string> OpenReadme(const std::string& path, IFileLayer& files, Launch& launch) {
  // A missing file returns the message instead of opening anything, and nothing is logged here;
  // nullopt means the file was handed to the shell.
  if (!files.Exists(path)) return std::string(kReadmeMissing);
  launch.ShellOpen(path, "", "", kSwShow);
  return std::nullopt;
}

}  // namespace control

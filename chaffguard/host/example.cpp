/*
 * Lays out a fresh example folder for the host: mailboxes bob, spam and nospam under MAIL, a
 * settings file that enables the plug-in and logs to an absolute path, and one sample message from
 * outside. LayOutExample refuses any existing path and reports each failure as text in *error,
 * adding the std::error_code message when there is one.
 */
#include "host/example.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace cg_host {

namespace {
namespace fs = std::filesystem;

// CRLF lines, with the blank line ending the headers.
const char kMessage[] =
    "Received: from client.example.net (203.0.113.9) by mail.example.com with SMTP\r\n"
    "From: Eve <eve@example.net>\r\n"
    "To: Bob <bob@localhost>\r\n"
    "Subject: A first message for chaffguard\r\n"
    "Date: Sun, 13 Dec 2026 10:00:00 +0000\r\n"
    "Message-ID: <first-try@example.net>\r\n"
    "\r\n"
    "Hello Bob,\r\n"
    "this message comes from outside: its first Received header names the\r\n"
    "client 203.0.113.9, which is not in LocalIP, so the plug-in tests it and\r\n"
    "marks the queued copy with its verdict.\r\n";

// Writes a file that did not exist (its folder is new); false on any failure.
bool WriteFresh(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  // fail() after close covers both a failed open and a failed write or flush.
  return !out.fail();
}
}  // namespace

Example LayOutExample(const std::string& dir, std::string* error) {
  std::error_code ec;
  const fs::path base(dir);
  const auto fail = [&](const std::string& what) {
    *error = what + (ec ? ": " + ec.message() : std::string());
    return Example::kFailed;
  };
  // error must not be null: fail and the kExists branch write through it.
  if (dir.empty()) return fail("--init needs a folder");
  // create_directory tells an existing folder from a new one in one step.
  if (fs::exists(fs::symlink_status(base, ec)) || (!fs::create_directory(base, ec) && !ec)) {
    *error = dir + " exists already; --init lays out a new folder";
    return Example::kExists;
  }
  if (ec) return fail("cannot create " + dir);
  for (const char* box : {"bob", "spam", "nospam"}) {
    fs::create_directories(base / "MAIL" / box, ec);
    if (ec) return fail("cannot create " + (base / "MAIL" / box).string());
  }
  // Absolute, so the log path still holds whatever current folder the host runs in; make_preferred
  // turns its separators into the native ones.
  fs::path log = fs::absolute(base, ec) / "chaffguard.log";
  if (ec) return fail("cannot find the full path of " + dir);
  log.make_preferred();
  const std::string settings = "[chaffguard]\r\nEnabled=1\r\nLogFile=" + log.string() + "\r\n";
  if (!WriteFresh(base / "chaffguard.ini", settings))
    return fail("cannot write " + (base / "chaffguard.ini").string());
  if (!WriteFresh(base / kExampleMessage, kMessage))
    return fail("cannot write " + (base / kExampleMessage).string());
  return Example::kLaidOut;
}

}  // namespace cg_host

// chaffguard-host --init DIR: a ready-to-run example base folder for a first
// try of the plug-in through the stand-in host.
//
// LayOutExample(dir) creates the folder `dir` (which must not exist yet; its
// parent must) and writes in it:
//   chaffguard.ini      Enabled=1 (filtering is off by default) and LogFile
//                       naming dir's full path, so the plug-in's log lands in
//                       the example folder whatever the current folder is (a
//                       relative LogFile is taken from the host's current
//                       folder)
//   MAIL/bob            the recipient's mailbox: bob@localhost is a local user
//   MAIL/spam, MAIL/nospam
//                       the correction mailboxes (spam@ and nospam@)
//   inbound.eml         a message whose first Received header names a client
//                       outside LocalIP (203.0.113.9): only such a message is
//                       tested; without any Received header a message counts
//                       as made by the server itself and is left alone
// kExampleFrom / kExampleTo are the envelope addresses to run it with.
//
// Nothing that existed before is touched: an existing `dir` (even an empty
// one) is refused with kExists. kFailed: a folder or file could not be
// written (a partly written folder may be left behind). `error` says what
// went wrong in both cases.
#pragma once

#include <string>

namespace cg_host {

inline constexpr char kExampleFrom[] = "eve@example.net";
inline constexpr char kExampleTo[] = "bob@localhost";
inline constexpr char kExampleMessage[] = "inbound.eml";

enum class Example { kLaidOut, kExists, kFailed };

Example LayOutExample(const std::string& dir, std::string* error);

}  // namespace cg_host

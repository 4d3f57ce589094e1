// chaffguard-host: loads the plug-in, fills the interface block and runs
// STARTUP, DAEMON once per message file, CLOSEDOWN.
//
//   chaffguard-host --base DIR [--plugin PATH] [--instance NAME]
//       [--host-version 4.1] [--domain localhost] [--hostname NAME] [--flags N]
//       --from ADDR --to ADDR [--to ADDR ...] MESSAGE_FILE...
//       [[--flags N] [--from ADDR] [--to ADDR ...] MESSAGE_FILE...]...
//
// Each message file goes with the sender, recipients and flags given before
// it (files before the first of these options take the first ones given), so
// one host process can hand over mail of several senders: after a message
// file, --flags and --from replace the previous values and the next --to
// options make up a new recipient list.
// Each message is copied into DIR/QUEUE as a new job (<job ID>.QDF before host
// version 4.1, <job ID>.MSG handed out by JobFilePath from 4.1 on), and one
// line "<message file>\t<DAEMON result>\t<job file>" is printed.
//
//   chaffguard-host --configure --base DIR [--plugin PATH] [--instance NAME]
//       [--host-version 4.1]
//
// --configure shows a window of the host's own ("Chaffguard host"), calls
// CONFIGURE with it as the owner (host value 6) and prints "CONFIGURE\t<result>".
//
// DIR must be an existing folder: a mistyped one is an error, never created.
//
//   chaffguard-host --init DIR      lays out a new example folder (example.h)
//                                   and prints the command that runs it
//   chaffguard-host --help | -h     prints the usage on standard output
//
// Exit codes: 0 done (also --help), 2 wrong arguments (also a missing base
// folder, or an --init folder that exists), 3 plug-in not loadable or lacking
// an export, 4 missing message file, 5 queue or --init folder not writable.
#pragma once

#include <cstdio>

namespace cg_host {

int RunHost(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace cg_host

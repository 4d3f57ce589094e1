#include "host/stand_in.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/path_rules.h"
#include "host/example.h"
#include "host/host_ops.h"
#include "platform/host_process.h"
#include "platform/owner_window.h"

namespace cg_host {

namespace {
using StartupFn = int16_t(CG_CDECL*)(void*);
using DaemonFn = int16_t(CG_CDECL*)(void*, void*, void*, const char*);
using ClosedownFn = int16_t(CG_CDECL*)(void);
using ConfigureFn = int16_t(CG_CDECL*)(void*, void*, const char*);

constexpr size_t kHostBlockBytes = 1024;  // more than either layout needs

// What the host hands the plug-in with a message besides its file.
struct Envelope {
  uint32_t flags = 0;
  // Tells an unset sender apart from an empty one: "--from ''" still counts as given.
  bool have_from = false;
  std::string from;
  std::vector<std::string> to;
};

struct Message {
  std::string file;
  // Fixed when the file is read, so options that follow never change the envelope of an earlier
  // file.
  size_t envelope;  // index into Options::envelopes
};

struct Options {
  std::string base, plugin, instance, domain = "localhost", hostname = "mail.example.com";
  int major = 4, minor = 1;
  bool configure = false;
  bool help = false;
  bool have_init = false;
  std::string init;
  // Every message file takes the envelope given before it; files before the
  // first envelope option take the first envelope. An envelope option after
  // a message file begins the next envelope: it keeps the sender, the flags
  // and the recipients until they are given anew, and the first --to after
  // that file begins a new recipient list.
  std::vector<Envelope> envelopes = std::vector<Envelope>(1);
  std::vector<Message> messages;
  bool envelope_given = false;  // an option went into the last envelope
  bool envelope_used = false;   // a message file took the last envelope
  bool recipients_new = false;  // the next --to starts the recipient list

  // Worked example for "--from a --to x m1 --to y m2". m1 takes envelope 0 and marks it used.
  // "--to y" then finds it both given and used, so it copies envelope 0 (sender a, recipients x)
  // and clears the copy's recipients to y. m2 takes envelope 1. A file before any option leaves
  // envelope_given false, so the next option still changes envelope 0 along with that file.
  Envelope& EnvelopeToChange() {
    if (envelope_given && envelope_used) {
      envelopes.push_back(envelopes.back());
      envelope_used = false;
      recipients_new = true;
    }
    envelope_given = true;
    return envelopes.back();
  }
};

// The exit codes listed here are the values RunHost and InitExample return.
const char kUsage[] =
    "usage: chaffguard-host --base DIR [--plugin PATH] [--instance NAME] [--host-version 4.1]\n"
    "       [--domain localhost] [--hostname NAME] [--flags N] --from ADDR --to ADDR\n"
    "       [--to ADDR ...] MESSAGE_FILE... [[--flags N] [--from ADDR] [--to ADDR ...]\n"
    "       MESSAGE_FILE...]...\n"
    "       chaffguard-host --configure --base DIR [--plugin PATH] [--instance NAME]\n"
    "       [--host-version 4.1]\n"
    "       chaffguard-host --init DIR\n"
    "       chaffguard-host --help | -h\n"
    "DIR is the mail server's base folder and must exist: chaffguard.ini, the\n"
    "databases, QUEUE and the mailboxes MAIL/<user> are in it. A message is tested\n"
    "only when chaffguard.ini says Enabled=1 and the message's first Received header\n"
    "names a client address outside LocalIP (127.0.0.1/8); a relative LogFile is\n"
    "taken from the current folder. --init DIR lays out such a folder, new, with a\n"
    "message to try and the command that runs it.\n"
    "Exit codes: 0 done, 2 wrong arguments (a missing base folder, an --init folder\n"
    "that exists), 3 plug-in not loadable, 4 missing message file, 5 a folder or\n"
    "file that cannot be written.\n";

// Without --plugin, the plug-in is looked for in the executable's own folder.
std::string DefaultPlugin() { return common::JoinPath(ExecutableFolder(), PluginFileName()); }

// Needs digits on both sides of the first dot, each 0..255 because FillBlock keeps one byte for
// each. "4.1" gives 4 and 1. "4." and ".1" fail the position check. "4.1.2" fails because the
// second number does not end the text. "4x.1" fails because the first number stops before the dot.
bool ParseVersion(const std::string& text, int* major, int* minor) {
  size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) return false;
  char* end = nullptr;
  long a = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + dot) return false;
  long b = std::strtol(text.c_str() + dot + 1, &end, 10);
  if (*end != '\0' || a < 0 || a > 255 || b < 0 || b > 255) return false;
  *major = static_cast<int>(a);
  *minor = static_cast<int>(b);
  return true;
}

// Returns an error message, empty when the options are complete.
std::string Parse(int argc, const char* const* argv, Options* o) {
  // "--help" or "-h" ends parsing at once with no error, whatever came before or after it, so it
  // also wins over a wrong argument that follows it.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it, so a value is never read
    // as a message file. It fails when the option is the last argument.
    auto value = [&](std::string* dst) {
      if (i + 1 >= argc) return false;
      *dst = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o->help = true;
      return std::string();
    }
    if (a == "--base") {
      if (!value(&o->base)) return "--base needs a directory";
    } else if (a == "--init") {
      if (!value(&o->init)) return "--init needs a folder";
      o->have_init = true;
    } else if (a == "--plugin") {
      if (!value(&o->plugin)) return "--plugin needs a path";
    } else if (a == "--configure") {
      o->configure = true;
    } else if (a == "--instance") {
      if (!value(&o->instance)) return "--instance needs a name";
    } else if (a == "--domain") {
      if (!value(&o->domain)) return "--domain needs a name";
    } else if (a == "--hostname") {
      if (!value(&o->hostname)) return "--hostname needs a name";
    } else if (a == "--host-version") {
      if (!value(&v) || !ParseVersion(v, &o->major, &o->minor))
        return "--host-version needs MAJOR.MINOR";
    } else if (a == "--flags") {
      char* end = nullptr;
      // The empty check is needed because strtoul on "" stops at the terminator and would pass as
      // 0.
      if (!value(&v) || v.empty()) return "--flags needs a number";
      // Base 0 takes decimal, "0x" hex and leading-zero octal: "0x10" and "16" both give 16, and
      // "010" gives 8. The upper bound matters where unsigned long is wider than 32 bits.
      unsigned long f = std::strtoul(v.c_str(), &end, 0);
      if (*end != '\0' || f > 0xFFFFFFFFul) return "--flags needs a number";
      o->EnvelopeToChange().flags = static_cast<uint32_t>(f);
    } else if (a == "--from") {
      if (!value(&v)) return "--from needs an address";
      Envelope& e = o->EnvelopeToChange();
      e.from = v;
      e.have_from = true;
    } else if (a == "--to") {
      if (!value(&v)) return "--to needs an address";
      Envelope& e = o->EnvelopeToChange();
      if (o->recipients_new) e.to.clear();
      o->recipients_new = false;
      e.to.push_back(v);
    } else if (a.size() > 1 && a.rfind("--", 0) == 0) {
      return "unknown option " + a;
    } else {
      o->messages.push_back({a, o->envelopes.size() - 1});
      o->envelope_used = true;
    }
  }
  // argc == 3 means exactly the program, --init and its folder; anything else beside --init is
  // refused.
  if (o->have_init) return argc == 3 ? std::string() : "--init takes the folder only";
  if (o->base.empty()) return "--base is required";
  if (o->configure) {
    if (o->envelopes.size() > 1 || o->envelopes[0].have_from || !o->envelopes[0].to.empty() ||
        !o->messages.empty())
      return "--configure takes no addresses and no message files";
    return std::string();
  }
  // Every envelope needs a sender and a recipient. Copies inherit both, so in practice the first
  // envelope's --from and --to cover later ones.
  for (const Envelope& e : o->envelopes) {
    if (!e.have_from) return "--from is required";
    if (e.to.empty()) return "at least one --to is required";
  }
  if (o->messages.empty()) return "at least one message file is required";
  return std::string();
}

template <typename Fn>
Fn As(void* p) {
  Fn fn;
  std::memcpy(&fn, &p, sizeof fn);
  return fn;
}

// --init DIR: the example folder and the command that runs it.
int InitExample(const std::string& dir, std::FILE* out, std::FILE* err) {
  std::string error;
  const Example made = LayOutExample(dir, &error);
  if (made != Example::kLaidOut) {
    std::fprintf(err, "chaffguard-host: %s\n", error.c_str());
    // An existing folder counts as a wrong argument (2); a write failure gives 5.
    return made == Example::kExists ? 2 : 5;
  }
  // The printed command uses the example's own sender, recipient and message path, so it can be
  // run as shown.
  std::fprintf(out,
               "Laid out %s: chaffguard.ini (Enabled=1, the log in that folder), the mailboxes\n"
               "MAIL/bob, MAIL/spam and MAIL/nospam, and %s, a message from outside.\n"
               "Try it: chaffguard-host --base %s --from %s --to %s %s\n",
               dir.c_str(), kExampleMessage, dir.c_str(), kExampleFrom, kExampleTo,
               common::JoinPath(dir, kExampleMessage).c_str());
  std::fflush(out);
  return 0;
}
}  // namespace

// The checks run in this order, and the first failure decides the exit code: arguments, base
// folder, message files, queue, plug-in, exports.
int RunHost(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  Options o;
  const std::string problem = Parse(argc, argv, &o);
  if (!problem.empty()) {
    std::fprintf(err, "chaffguard-host: %s\n%s", problem.c_str(), kUsage);
    return 2;
  }
  if (o.help) {
    std::fputs(kUsage, out);
    std::fflush(out);
    return 0;
  }
  if (o.have_init) return InitExample(o.init, out, err);
  std::error_code ec;
  // The base folder is the user's: a mistyped one is reported, not created.
  if (!std::filesystem::is_directory(o.base, ec)) {
    std::fprintf(err,
                 "chaffguard-host: base folder not found: %s (--init %s lays out an example)\n",
                 o.base.c_str(), o.base.c_str());
    return 2;
  }
  // All message files are checked before anything is written, so a missing one leaves QUEUE
  // untouched.
  for (const auto& m : o.messages) {
    if (!std::filesystem::is_regular_file(m.file, ec)) {
      std::fprintf(err, "chaffguard-host: message file not found: %s\n", m.file.c_str());
      return 4;
    }
  }
  HostSettings& h = HostConfig();
  h.base = o.base;
  h.domain = o.domain;
  h.hostname = o.hostname;
  h.queue = common::JoinPath(o.base, "QUEUE");
  // The error here is ignored: an existing QUEUE also fails to be created, so the is_directory
  // check that follows decides.
  std::filesystem::create_directory(h.queue, ec);
  if (!std::filesystem::is_directory(h.queue, ec)) {
    std::fprintf(err, "chaffguard-host: cannot create the queue %s\n", h.queue.c_str());
    return 5;
  }

  const std::string plugin_path = o.plugin.empty() ? DefaultPlugin() : o.plugin;
  PluginModule plugin;
  if (!plugin.Load(plugin_path)) {
    std::fprintf(err, "chaffguard-host: cannot load plug-in %s: %s\n", plugin_path.c_str(),
                 plugin.Error().c_str());
    return 3;
  }
  // An export that is missing gives a null function. The check below names the first one missing,
  // in the order listed.
  auto startup = As<StartupFn>(plugin.Symbol("STARTUP"));
  auto daemon = As<DaemonFn>(plugin.Symbol("DAEMON"));
  auto closedown = As<ClosedownFn>(plugin.Symbol("CLOSEDOWN"));
  auto configure = As<ConfigureFn>(plugin.Symbol("CONFIGURE"));
  const char* missing = !startup     ? "STARTUP"
                        : !daemon    ? "DAEMON"
                        : !closedown ? "CLOSEDOWN"
                        : !configure ? "CONFIGURE"
                                     : nullptr;
  if (missing) {
    std::fprintf(err, "chaffguard-host: plug-in %s lacks the export %s\n", plugin_path.c_str(),
                 missing);
    return 3;
  }

  // Zero-filled, so the bytes FillBlock does not write reach the plug-in as zeros.
  std::vector<unsigned char> block(kHostBlockBytes, 0);
  FillBlock(block.data(), o.major, o.minor);
  if (o.configure) {
    // The window exists only for the CONFIGURE call. Clearing the handle afterwards makes host
    // value 6 answer "" again.
    OwnerWindow owner;
    h.owner_window = owner.Handle();
    const int16_t result = configure(block.data(), nullptr, o.instance.c_str());
    h.owner_window.clear();
    // The exit code is 0 whatever CONFIGURE returns; its result is only printed.
    std::fprintf(out, "CONFIGURE\t%d\n", static_cast<int>(result));
    std::fflush(out);
    return 0;
  }
  // Compares major first, then minor: 5.0 and 4.1 give .MSG names, while 4.0 and 3.9 give .QDF
  // names.
  const bool job_file = o.major > 4 || (o.major == 4 && o.minor >= 1);

  startup(block.data());
  // The counter is static, so a second RunHost in the same process keeps counting upward instead
  // of starting again at 1.
  static int counter = 0;
  int status = 0;
  for (const auto& m : o.messages) {
    const Envelope& envelope = o.envelopes[m.envelope];
    Job job;
    // Job files that an earlier process of the same number left in the
    // queue are passed over, never overwritten.
    do {
      // Worked example: in process 1234 the first try is "J1234-1". If J1234-1.MSG already exists,
      // the next try is J1234-2.
      job.id = "J" + std::to_string(ProcessId()) + "-" + std::to_string(++counter);
      job.file_path = common::JoinPath(h.queue, job.id + (job_file ? ".MSG" : ".QDF"));
    } while (std::filesystem::exists(job.file_path, ec));
    job.flags = envelope.flags;
    job.sender = envelope.from;
    job.recipients = envelope.to;
    // Without an overwrite option, copy_file fails if the target exists, which the loop above has
    // ruled out. A failed copy stops the loop with status 5, skips the remaining messages and
    // still reaches CLOSEDOWN.
    std::filesystem::copy_file(m.file, job.file_path, ec);
    if (ec) {
      std::fprintf(err, "chaffguard-host: cannot queue %s: %s\n", m.file.c_str(),
                   ec.message().c_str());
      status = 5;
      break;
    }
    // The Job goes over as an opaque pointer, and the host operations cast it back. DAEMON's
    // result is only printed and does not change the exit status.
    int16_t result = daemon(&job, block.data(), nullptr, o.instance.c_str());
    std::fprintf(out, "%s\t%d\t%s\n", m.file.c_str(), static_cast<int>(result),
                 job.file_path.c_str());
    std::fflush(out);
  }
  closedown();
  return status;
}

}  // namespace cg_host

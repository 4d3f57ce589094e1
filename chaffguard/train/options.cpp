/*
 * Parses the command line into Options and returns the first problem as a message for the user, or
 * an empty string on success. Arguments are scanned left to right: an option that takes a value
 * consumes the next argument whatever it looks like, while --spam and --ham take every following
 * argument up to the next one that looks like an option. "--help" ends parsing at once, so a later
 * bad argument goes unreported. Repeating an option overrides its earlier value, except --spam and
 * --ham, which append.
 */
#include "train/options.h"

#include <charconv>

namespace chaffguard::train {

const char kUsage[] =
    "usage: chaffguard-train [--base DIR] [--holdout PERCENT] [--seed N]\n"
    "                        [--order mixed|ham-first|spam-first] [--until-agree]\n"
    "                        [--batch N] --spam PATH... --ham PATH...\n"
    "\n"
    "Trains the plug-in's databases from mail you name as spam or as ham, as if\n"
    "each message had been sent to the spam or nospam correction address.\n"
    "DIR is the mail server's base folder holding chaffguard.ini (default: the\n"
    "folder of this program); the databases are those of its data folder\n"
    "(bayDataDir). A PATH is a mail folder file (.VTM, with its .VTI), a message\n"
    "file (.eml, .msg, a queue file), a Unix mbox file, or a folder of these.\n"
    "Deleted messages in mail folders are left out. chaffguard.ini is never\n"
    "changed.\n"
    "\n"
    "  --holdout PERCENT  set aside this share of each class (default 10) and\n"
    "                     test the trained databases on it; 0 learns everything\n"
    "  --seed N           which messages are set aside (default 0)\n"
    "  --order ORDER      mixed (default): the classes interleaved in proportion;\n"
    "                     ham-first or spam-first: one class after the other\n"
    "  --until-agree      learn only the messages the databases get wrong\n"
    "  --batch N          messages per commit (default 200; at most one second)\n"
    "\n"
    "It can be stopped at any point (Ctrl-C, a kill): nothing is half-counted,\n"
    "and a second run with the same paths carries on without learning any\n"
    "message twice (the data folder's cgtrain.db3 records what was learnt).\n"
    "\n"
    "Exit codes: 0 done, 1 done but some input was skipped (a line names each),\n"
    "2 wrong arguments or a base or data folder that cannot be used (nothing\n"
    "learnt), 3 stopped early (what was committed stays; run again to carry on).\n";

namespace {
// Needs "--" and at least one more character, so "-x" and a lone "--" count as paths.
bool IsOption(const std::string& a) { return a.size() > 2 && a[0] == '-' && a[1] == '-'; }

// The whole text must be digits: "12x" fails, "-1" fails for an unsigned type, and a value above
// 2^64-1 fails as out of range.
bool ParseCount(const std::string& text, std::uint64_t& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return !text.empty() && r.ec == std::errc() && r.ptr == end;
}
}  // namespace

std::string ParseOptions(const std::vector<std::string>& args, Options& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances i past the consumed argument, so the loop does not see it again.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
      return {};
    } else if (a == "--base") {
      if (!value(o.base) || o.base.empty()) return "--base needs a folder";
    } else if (a == "--holdout") {
      // On failure ParseHoldoutPercent leaves the percent as it was, but the error ends parsing
      // anyway.
      if (!value(v) || !ParseHoldoutPercent(v, o.holdout.percent))
        return "--holdout needs a percentage from 0 to 100";
    } else if (a == "--seed") {
      if (!value(v) || !ParseCount(v, o.holdout.seed)) return "--seed needs a whole number";
    } else if (a == "--order") {
      // A missing value becomes nullopt, so both cases give the same message.
      const auto order = value(v) ? ParseOrder(v) : std::nullopt;
      if (!order) return "--order needs mixed, ham-first or spam-first";
      o.order = *order;
    } else if (a == "--until-agree") {
      o.until_agree = true;
    } else if (a == "--batch") {
      std::uint64_t n = 0;
      // The range is checked on the 64-bit value before it is narrowed to size_t.
      if (!value(v) || !ParseCount(v, n) || n == 0 || n > 1000000)
        return "--batch needs a number from 1 to 1000000";
      o.batch = static_cast<std::size_t>(n);
    } else if (a == "--spam" || a == "--ham") {
      auto& list = a == "--spam" ? o.spam : o.ham;
      const std::size_t before = list.size();
      while (i + 1 < args.size() && !IsOption(args[i + 1])) list.push_back(args[++i]);
      if (list.size() == before) return a + " needs at least one path";
    } else {
      return "unknown argument: " + a;
    }
  }
  // Only one class needs a path; either alone is accepted.
  if (o.spam.empty() && o.ham.empty())
    return "name the mail to learn with --spam PATH... and --ham PATH...";
  return {};
}

}  // namespace chaffguard::train

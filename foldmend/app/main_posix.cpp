// The POSIX entry point: the arguments become one command line again;
// arguments with blanks are quoted for the tokenizer (backslashes and quotes
// escaped).
#include <csignal>
#include <string>

#include "app/main.h"

static void KillSelf() { std::raise(SIGKILL); }

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i > 1) line += ' ';
    if (a.find_first_of(" \t\"") != std::string::npos || a.empty()) {
      line += '"';
      for (char c : a) {
        if (c == '\\' || c == '"') line += '\\';
        line += c;
      }
      line += '"';
    } else {
      line += a;
    }
  }
  return foldmend::Run(line, KillSelf);
}

// The names of the first run files of every run, as the program draws them
// (TempNamer's sequence, "%04x%04x.$$$"): the tests plant files under them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "extsort/extsort.h"

namespace addrmap_test {

inline std::vector<std::string> FirstRunFileNames(int n) {
  extsort::TempNamer namer;
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    char name[16];
    int a = namer.Next();
    int b = namer.Next();
    std::snprintf(name, sizeof name, "%04x%04x.$$$", a, b);
    names.push_back(name);
  }
  return names;
}

}  // namespace addrmap_test

// Test helpers for a rich-text control of another process: its text and its
// coloured runs, read through memory lent in that process (EM_GETTEXTEX,
// EM_SETSEL + EM_GETCHARFORMAT one character at a time).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace guitest {

struct ColourRun {
  std::string text;  // UTF-8; paragraph ends are "\r"
  COLORREF colour;
};

// The text with "\r" line ends, "" when it cannot be read.
std::string RichText(HWND edit);
// The runs of equal colour of the characters from `from` up to `to`
// (exclusive; -1: the end). Each character costs two messages to the other
// process: read the range that matters. The selection is left at the end of
// the text and the view scrolled to the left.
std::vector<ColourRun> RichRuns(HWND edit, int from = 0, int to = -1);

struct RichFont {
  std::string face;  // UTF-8
  int points = 0;
  bool operator==(const RichFont&) const = default;
};
// The font of the character at `index` (its face and size in whole points);
// an empty face when it cannot be read.
RichFont RichFontAt(HWND edit, int index);

}  // namespace guitest

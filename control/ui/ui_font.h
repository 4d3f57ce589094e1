// ui_font.h - the fonts of the panel's windows.
//   MakeFont(face, pixels, weight, underline)  a font of that face whose
//       characters are `pixels` high (the caller deletes it).
//   ScreenDpi()  the screen's dots per inch, for sizes given in points.
#pragma once

#include <windows.h>

namespace control::ui {

inline HFONT MakeFont(const wchar_t* face, int pixels, int weight = FW_NORMAL,
                      bool underline = false) {
  return CreateFontW(-pixels, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, face);
}

inline int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

}  // namespace control::ui

// glyphs.h - the main window's image list (ImageList), drawn at start-up.
//
// Images used: 7 module (tray sub-menus at start), 10 not a service (grey
// cross), 11 service (green tick), 15 running (green dot), 16 stopped (red
// dot). Every index below kGlyphCount exists. Icon(i) and MenuBitmap(i) are
// made once and owned by the Glyphs object; AppIcon() is the window and tray
// icon (also the 32 x 32 logo).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>

namespace control::ui {

inline constexpr int kGlyphCount = 20;
inline constexpr int kGlyphModule = 7;

class Glyphs {
 public:
  Glyphs();
  ~Glyphs();
  Glyphs(const Glyphs&) = delete;
  Glyphs& operator=(const Glyphs&) = delete;

  HIMAGELIST List() const { return list_; }
  HICON Icon(int index) const;
  HBITMAP MenuBitmap(int index) const;
  HICON AppIcon() const { return app_icon_; }
  HICON Logo() const { return logo_; }

 private:
  HIMAGELIST list_ = nullptr;
  std::array<HICON, kGlyphCount> icons_{};
  std::array<HBITMAP, kGlyphCount> bitmaps_{};
  HICON app_icon_ = nullptr;
  HICON logo_ = nullptr;
};

}  // namespace control::ui

/*
 * Draws the main window's small images with GDI at start-up instead of loading them. Each glyph
 * index has a painter. PaintBitmap fills a 32-bit DIB with a magenta key, lets the painter draw on
 * it, then makes the key pixels transparent and gives every other pixel full alpha. For each index
 * the constructor keeps one bitmap for menus, turns a second into an icon and adds that icon to
 * the image list; it also builds the program's icon at 16 and 32 pixels. Glyphs owns every handle
 * it creates, and indexes without a painter get a blank image.
 */
#include "ui/glyphs.h"

#include <functional>

namespace control::ui {

namespace {

using Painter = std::function<void(HDC, int size)>;

// A 32-bit top-down DIB section of size x size, painted by `paint` on a
// transparent background (alpha 0 where nothing was drawn).
HBITMAP PaintBitmap(int size, const Painter& paint) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = size;
  // A negative height makes the DIB top-down, so px[0] is the top-left pixel.
  bi.bmiHeader.biHeight = -size;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  // The bits pointer gives direct access to the pixels; the screen DC only supplies the format and
  // is released right away.
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!bmp) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  auto* px = static_cast<DWORD*>(bits);
  const DWORD kKey = 0x00FF00FF;  // magenta marks the background
  for (int i = 0; i < size * size; ++i) px[i] = kKey;
  paint(dc, size);
  // GDI may batch drawing, so it is flushed before the pixels are read back.
  GdiFlush();
  // For example, key 0x00FF00FF becomes 0 (fully transparent), and RGB(0,200,0), stored as
  // 0x0000C800, becomes 0xFF00C800; a painter that draws exact magenta would have those pixels
  // made transparent.
  for (int i = 0; i < size * size; ++i) px[i] = px[i] == kKey ? 0 : (px[i] | 0xFF000000u);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

HICON IconFrom(HBITMAP colour, int size) {
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  // CreateIconIndirect needs a mask, but transparency comes from the colour bitmap's alpha; the
  // icon keeps its own copies, so the mask can be deleted right after.
  ICONINFO ii{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(mask);
  return icon;
}

// Runs `shape` with a solid brush `fill` and a one-pixel pen `edge`.
template <typename Shape>
void Filled(HDC dc, COLORREF fill, COLORREF edge, Shape shape) {
  HBRUSH b = CreateSolidBrush(fill);
  HPEN p = CreatePen(PS_SOLID, 1, edge);
  HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
  shape();
  // The original objects are selected back in before the brush and pen are deleted, because an
  // object still selected into a DC cannot be deleted.
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(b);
  DeleteObject(p);
}

void Disc(HDC dc, int size, COLORREF fill, COLORREF edge) {
  // The disc is inset by 2 pixels; at size 16 its box is (2,2)-(14,14).
  Filled(dc, fill, edge, [&] { Ellipse(dc, 2, 2, size - 2, size - 2); });
}

// The first point only moves the pen; each later point draws a segment from the previous one.
void Lines(HDC dc, COLORREF colour, int width, std::initializer_list<POINT> pts) {
  HPEN p = CreatePen(PS_SOLID, width, colour);
  HGDIOBJ op = SelectObject(dc, p);
  bool first = true;
  for (POINT pt : pts) {
    if (first)
      MoveToEx(dc, pt.x, pt.y, nullptr);
    else
      LineTo(dc, pt.x, pt.y);
    first = false;
  }
  SelectObject(dc, op);
  DeleteObject(p);
}

void Box(HDC dc, int size, COLORREF fill, COLORREF edge) {
  // At size 16 the box spans (2,3)-(14,13).
  Filled(dc, fill, edge, [&] { Rectangle(dc, 2, 3, size - 2, size - 3); });
}

Painter PainterFor(int index) {
  switch (index) {
    case kGlyphModule:
      return [](HDC dc, int s) {
        Box(dc, s, RGB(230, 230, 240), RGB(90, 90, 120));
        Lines(dc, RGB(90, 90, 120), 1, {{4, 7}, {s - 4, 7}});
      };
    case 10:  // not a service: grey cross
      return [](HDC dc, int s) {
        Lines(dc, RGB(150, 40, 40), 2, {{4, 4}, {s - 4, s - 4}});
        Lines(dc, RGB(150, 40, 40), 2, {{s - 4, 4}, {4, s - 4}});
      };
    case 11:  // service: green tick
      return [](HDC dc, int s) {
        // At s = 16 the tick runs (3,8) to (7,12) to (13,3).
        Lines(dc, RGB(0, 150, 0), 3, {{3, s / 2}, {s / 2 - 1, s - 4}, {s - 3, 3}});
      };
    case 15:
      return [](HDC dc, int s) { Disc(dc, s, RGB(0, 200, 0), RGB(0, 100, 0)); };
    case 16:
      return [](HDC dc, int s) { Disc(dc, s, RGB(220, 0, 0), RGB(110, 0, 0)); };
    // Any other index gets a painter that draws nothing, so its image is fully transparent.
    default:
      return [](HDC, int) {};
  }
}

// The program's sign: a dark blue square with a white "O".
void PaintApp(HDC dc, int s) {
  HBRUSH b = CreateSolidBrush(RGB(20, 60, 140));
  RECT r{1, 1, s - 1, s - 1};
  FillRect(dc, &r, b);
  DeleteObject(b);
  // The pen width grows with size (16 gives 3, 32 gives 5), and the ring is inset by a quarter, so
  // at 16 its box is (4,4)-(12,12).
  HPEN p = CreatePen(PS_SOLID, s / 8 + 1, RGB(255, 255, 255));
  // NULL_BRUSH makes Ellipse draw only the ring; stock objects are never deleted.
  HGDIOBJ op = SelectObject(dc, p), ob = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, s / 4, s / 4, s - s / 4, s - s / 4);
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(p);
}

}  // namespace

Glyphs::Glyphs() {
  constexpr int kSize = 16;
  list_ = ImageList_Create(kSize, kSize, ILC_COLOR32, kGlyphCount, 0);
  for (int i = 0; i < kGlyphCount; ++i) {
    bitmaps_[i] = PaintBitmap(kSize, PainterFor(i));
    HBITMAP for_icon = PaintBitmap(kSize, PainterFor(i));
    icons_[i] = IconFrom(for_icon, kSize);
    DeleteObject(for_icon);
    // Icons are appended in index order, so a position in the list matches the glyph index as long
    // as every add succeeds.
    if (list_) ImageList_AddIcon(list_, icons_[i]);
  }
  HBITMAP app = PaintBitmap(kSize, PaintApp);
  app_icon_ = IconFrom(app, kSize);
  DeleteObject(app);
  HBITMAP logo = PaintBitmap(32, PaintApp);
  logo_ = IconFrom(logo, 32);
  DeleteObject(logo);
}

Glyphs::~Glyphs() {
  // Any handle may be null if its creation failed, so each one is checked before release.
  for (HICON i : icons_) {
    if (i) DestroyIcon(i);
  }
  for (HBITMAP b : bitmaps_) {
    if (b) DeleteObject(b);
  }
  if (app_icon_) DestroyIcon(app_icon_);
  if (logo_) DestroyIcon(logo_);
  if (list_) ImageList_Destroy(list_);
}

HICON Glyphs::Icon(int index) const {
  return index >= 0 && index < kGlyphCount ? icons_[index] : nullptr;
}

HBITMAP Glyphs::MenuBitmap(int index) const {
  return index >= 0 && index < kGlyphCount ? bitmaps_[index] : nullptr;
}

}  // namespace control::ui

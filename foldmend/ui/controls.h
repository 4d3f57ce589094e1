// foldmend's two custom controls and the conventions every one of its
// dialogs follows.
//
//   apply_dialog_conventions(dialog)  the default GUI font on every control,
//       its bold variant on the group boxes 7001-7050; the dialog centred
//       over its parent (the screen when it has none), never closer than 5
//       pixels to the top or left edge
//   Gauge ("FoldmendGauge"): a frame with a 2-pixel inner margin, filled
//       from the left in proportion to position / maximum (100 until a
//       kGaugeSetPos supplies another; wParam position, lParam maximum or 0)
//   PageContainer ("FoldmendPages"): a tab strip over a list of child
//       dialog pages, all created at once; a selected tab shows its page and
//       gives the focus back to the control that last had it there (else to
//       the page's first tab stop)
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace foldmend::ui {

void ApplyDialogConventions(HWND dialog);
void ApplyControlFonts(HWND dialog);  // the fonts alone (child dialogs)
HFONT BoldGuiFont();

constexpr UINT kGaugeSetPos = WM_USER + 1;
void RegisterGaugeClass(HINSTANCE instance);
// Replaces the placeholder control by a gauge of the same place and size.
HWND CreateGauge(HWND dialog, int placeholder_id, int gauge_id);
// Sets a gauge from 64-bit counts (scaled to fit a message's parameters).
void SetGauge(HWND gauge, std::uint64_t position, std::uint64_t maximum);

struct Page {
  const char* template_name;
  UINT title_id;  // string resource
  DLGPROC procedure;
};
void RegisterPageContainerClass(HINSTANCE instance);
// Over the rectangle of `placeholder` (a control of `parent`), with `id`.
HWND CreatePageContainer(HWND parent, int placeholder_id, int id, const std::vector<Page>& pages);
// The page dialogs, in order.
std::vector<HWND> ContainerPages(HWND container);

}  // namespace foldmend::ui

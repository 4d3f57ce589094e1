// The block that the menu probe (ostrel_gui_probe.dll, loaded into the
// program under test) fills: one line per item, "depth\tseparator\tenabled\t
// id\tcaption\n", sub-menu items after their parent with depth + 1.
#pragma once

#include <windows.h>

namespace guitest {

inline constexpr char kProbeExport[] = "OstrelProbeMenu";
inline constexpr wchar_t kProbeDll[] = L"ostrel_gui_probe.dll";
inline constexpr DWORD kProbeTextChars = 16384;

struct ProbeBlock {
  HMENU menu;
  DWORD used;  // characters written to text
  wchar_t text[kProbeTextChars];
};

}  // namespace guitest

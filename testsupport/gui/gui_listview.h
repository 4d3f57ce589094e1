// gui_listview.h - reading a report list view of another program.
//   ListViewColumns(list)  heading, width and alignment per column.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace guitest {

struct ListColumn {
  std::string heading;
  int width = 0;
  bool right_aligned = false;
};

std::vector<ListColumn> ListViewColumns(HWND list);

}  // namespace guitest

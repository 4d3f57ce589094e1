// gui_listview.h - reading a report list view of another program.
//   ListViewColumns(list)  heading, width and alignment per column.
//   ListViewRows(list, columns)  the texts of the first `columns` columns of
//                          every line, in display order.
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
std::vector<std::vector<std::string>> ListViewRows(HWND list, int columns);

}  // namespace guitest

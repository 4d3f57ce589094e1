// A message box that records the errors it is asked to show.
#pragma once

#include <string>
#include <vector>

#include "platform/messagebox.h"

namespace control_test {

class RecordingMessageBox : public control::IMessageBox {
 public:
  void ShowError(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

}  // namespace control_test

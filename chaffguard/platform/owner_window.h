// The stand-in host's own window, which owns the plug-in's configuration
// dialog: a small top-level window "Chaffguard host" shown while it lives.
// Handle() is its handle as decimal text (the form host value 6 takes), ""
// where there is no window system (natively).
#pragma once

#include <cstdint>
#include <string>

namespace cg_host {

class OwnerWindow {
 public:
  OwnerWindow();
  ~OwnerWindow();
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  std::string Handle() const { return window_ ? std::to_string(window_) : std::string(); }

 private:
  std::uintptr_t window_ = 0;  // the HWND; 0 where there is none
};

}  // namespace cg_host

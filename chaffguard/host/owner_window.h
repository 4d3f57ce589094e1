// The stand-in host's own window, which owns the plug-in's configuration
// dialog: a small top-level window "Chaffguard host" shown while it lives.
// Handle() is its handle as decimal text (the form host value 6 takes), ""
// where there is no window system (natively).
#pragma once

#include <string>

namespace cg_host {

class OwnerWindow {
 public:
  OwnerWindow();
  ~OwnerWindow();
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  std::string Handle() const { return handle_; }

 private:
  void* window_ = nullptr;
  std::string handle_;
};

}  // namespace cg_host

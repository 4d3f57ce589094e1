// A module view that keeps the row's state and records every call.
#pragma once

#include <string>
#include <vector>

#include "core/module_view.h"

namespace control_test {

// Implements IModuleView for tests. Each setter stores its argument in the matching public field
// and appends one short text to calls, so a test can check both the row's final state and the
// order of the updates. GetStatusColour is the only getter: it answers from colour and records
// nothing. The enabled flags start true and both images start at -1 until set, and
// DisableMainServiceButton can only clear main_service_enabled.
class RecordingView : public control::IModuleView {
 public:
  control::StatusColour colour = control::StatusColour::kButtonFace;
  std::string pid_caption, port_caption, start_stop_caption, tray_caption;
  bool start_stop_enabled = true, admin_enabled = true, service_enabled = true,
       main_service_enabled = true;
  int service_image = -1, tray_image = -1;
  // One entry per setter call, in call order; nothing here ever clears it.
  std::vector<std::string> calls;

  void SetStatusColour(control::StatusColour c) override {
    colour = c;
    // Any colour other than yellow and light green, not only kButtonFace, is recorded as "colour
    // buttonface".
    calls.push_back(c == control::StatusColour::kYellow       ? "colour yellow"
                    : c == control::StatusColour::kLightGreen ? "colour green"
                                                              : "colour buttonface");
  }
  control::StatusColour GetStatusColour() override { return colour; }
  void SetPIDCaption(const std::string& t) override {
    pid_caption = t;
    calls.push_back("pid " + t);
  }
  void SetPortCaption(const std::string& t) override {
    port_caption = t;
    calls.push_back("port " + t);
  }
  void SetStartStopCaption(const std::string& t) override {
    start_stop_caption = t;
    calls.push_back("caption " + t);
  }
  void EnableStartStop(bool e) override {
    start_stop_enabled = e;
    calls.push_back(e ? "startstop on" : "startstop off");
  }
  void EnableAdmin(bool e) override {
    admin_enabled = e;
    calls.push_back(e ? "admin on" : "admin off");
  }
  void EnableService(bool e) override {
    service_enabled = e;
    calls.push_back(e ? "service on" : "service off");
  }
  void SetServiceImage(int i) override {
    service_image = i;
    calls.push_back("service image " + std::to_string(i));
  }
  void SetTrayImage(int i) override {
    tray_image = i;
    calls.push_back("tray image " + std::to_string(i));
  }
  void SetTrayControlCaption(const std::string& t) override {
    tray_caption = t;
    calls.push_back("tray " + t);
  }
  void DisableMainServiceButton() override {
    main_service_enabled = false;
    calls.push_back("main service off");
  }
};

}  // namespace control_test

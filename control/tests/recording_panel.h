// A panel view that keeps the window's state, records every call and answers
// the questions from a script.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "panel/panel_view.h"
#include "recording_view.h"

namespace control_test {

// Tests drive the panel logic against this view. Window state lives in public fields that tests
// set and read, and every command appends a line to calls, so a test can check the order of calls.
class RecordingPanel : public control::IPanelView {
 public:
  // Row hands out a reference into this array at control::Index(id), so each module row's view
  // lives as long as the panel.
  std::array<RecordingView, 5> rows;
  std::vector<std::string> calls;
  std::deque<bool> answers;  // Confirm/AskAdminQuit answers; default No
  std::vector<std::string> questions;
  // GetBounds returns whatever SetBounds stored last, starting from these values.
  control::Bounds bounds{100, 100, 731, 515};
  std::vector<std::vector<control::MenuEntry>> popups;
  std::vector<std::string> log_lines;
  // Each timer flag holds the value its Enable call set last; ended turns true at the first
  // EndApplication.
  bool status_timer = false, network_timer = false, ended = false;
  std::function<void()> on_end;  // what ending does next (the window's destruction)

  control::IModuleView& Row(control::ModuleId id) override { return rows[control::Index(id)]; }
  void HideMinimized() override { calls.push_back("hide minimized"); }
  void SetLogFont(const std::string& name, int size) override {
    calls.push_back("font " + name + " " + std::to_string(size));
  }
  void SetBounds(const control::Bounds& b) override {
    bounds = b;
    calls.push_back("bounds " + std::to_string(b.left) + " " + std::to_string(b.top) + " " +
                    std::to_string(b.width) + " " + std::to_string(b.height));
  }
  control::Bounds GetBounds() override { return bounds; }
  void SetCaption(const std::string& t) override { calls.push_back("caption " + t); }
  void SetHeader(const std::string& t) override { calls.push_back("header " + t); }
  // Both questions go through Answer, which records the prefixed text in both questions and calls.
  bool AskAdminQuit(const std::string& t) override { return Answer("admin? " + t); }
  bool Confirm(const std::string& t) override { return Answer("confirm? " + t); }
  void Warn(const std::string& t, const std::string& caption) override {
    calls.push_back("warn " + caption + ": " + t);
  }
  void DisableRow(control::ModuleId id) override {
    calls.push_back(std::string("disable row ") + ModuleKey(id));
  }
  void DisableServiceButton(control::ModuleId id) override {
    calls.push_back(std::string("disable service ") + ModuleKey(id));
  }
  void EnableAction(control::ModuleId id, bool on) override {
    calls.push_back(std::string(on ? "enable action " : "disable action ") + ModuleKey(id));
  }
  void EnableTrayControl(control::ModuleId id, bool on) override {
    calls.push_back(std::string(on ? "enable tray " : "disable tray ") + ModuleKey(id));
  }
  void EnableStatusTimer(bool on) override {
    status_timer = on;
    calls.push_back(on ? "status timer on" : "status timer off");
  }
  void EnableNetworkTimer(bool on) override {
    network_timer = on;
    calls.push_back(on ? "network timer on" : "network timer off");
  }
  void ShowPopup(const std::vector<control::MenuEntry>& e) override {
    popups.push_back(e);
    calls.push_back("popup");
  }
  // Returns a copy of the lines a test has put into log_lines.
  std::vector<std::string> LogLines() override { return log_lines; }
  void ProcessMessages() override { calls.push_back("process messages"); }
  void EndApplication() override {
    // ended and the "end" call are recorded before on_end runs, so on_end already sees them.
    ended = true;
    calls.push_back("end");
    if (on_end) on_end();
  }

 private:
  // Takes answers in order from the front of the script; once the script is empty, every question
  // is answered No.
  bool Answer(const std::string& q) {
    questions.push_back(q);
    calls.push_back(q);
    if (answers.empty()) return false;
    bool a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace control_test

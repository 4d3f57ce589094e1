// The module rows other than Apache's: each started and stopped from the
// main window, run as a service where the module can be one.
#include "panel_gui_steps.h"

namespace panelgui {

namespace {

// Start from the row: light green by pixel, PIDs shown, "Stop"; then Stop:
// PIDs gone, back to the button face.
void StartAndStopRow(const Panel& p, int row, const std::string& name, const std::string& shots) {
  ClickAsync(p.RowCtl(row, ui::kPartAction));
  CheckStatusSoon(p, row, kLightGreen, name + " Start: status panel light green (pixel)");
  Check(WaitUntil([&] { return !TextOf(p.RowCtl(row, ui::kPartPIDs)).empty(); }, kWaitMs),
        name + " Start: PIDs shown");
  CheckText(TextOf(p.RowCtl(row, ui::kPartAction)), "Stop",
            name + " Start: action button says Stop");
  SaveShot(p.Window(), shots, "panel-" + Lower(name) + "-running");
  ClickAsync(p.RowCtl(row, ui::kPartAction));
  Check(WaitUntil([&] { return TextOf(p.RowCtl(row, ui::kPartPIDs)).empty(); }, kWaitMs),
        name + " Stop: PIDs gone");
  CheckStatusSoon(p, row, GetSysColor(COLOR_BTNFACE),
                  name + " Stop: status panel back to the button face (pixel)");
}

// A module run as a service: the row's service button installs it (Yes),
// Start and Stop, then the service button removes it.
void ServiceRowSteps(const Panel& p, int row, const std::string& name, const std::string& service,
                     const std::string& shots) {
  ClickAsync(p.RowCtl(row, ui::kPartService));
  AnswerConfirm(p.Id(), "Install the " + name + " service?", IDYES);
  Check(WaitUntil([&] { return ServiceExists(service); }, kWaitMs),
        name + " service installed from its row");
  Check(WaitUntil([&] { return UserData(p.RowCtl(row, ui::kPartService)) == 11; }, kWaitMs),
        name + " service image 11");
  StartAndStopRow(p, row, name, shots);
  ClickAsync(p.RowCtl(row, ui::kPartService));
  AnswerConfirm(p.Id(), "Uninstall the " + name + " service?", IDYES);
  Check(WaitUntil([&] { return !ServiceExists(service); }, kWaitMs),
        name + " service removed from its row");
  Check(WaitUntil([&] { return UserData(p.RowCtl(row, ui::kPartService)) == 10; }, kWaitMs),
        name + " service image 10");
}

// Tomcat counts as running when the owner of its HTTP port is its process;
// under Wine that owner is always process 0 (the TCP table names no owner),
// so the row never turns green here and keeps offering Start, and Stop
// cannot be clicked. What can be seen: the service installed from the row,
// Start logging its attempt and starting the service program, and the row
// not claiming a running module.
void TomcatRowSteps(const Panel& p, const Distribution& d, const std::string& service) {
  const std::wstring server = d.root + L"tomcat\\bin\\tomcat7.exe";
  ClickAsync(p.RowCtl(4, ui::kPartService));
  AnswerConfirm(p.Id(), "Install the Tomcat service?", IDYES);
  Check(WaitUntil([&] { return ServiceExists(service); }, kWaitMs),
        "Tomcat service installed from its row");
  const std::size_t mark = p.LogLines().size();
  ClickAsync(p.RowCtl(4, ui::kPartAction));
  const bool attempt = p.WaitForMessage("Tomcat: Attempting to start the Tomcat service...", mark);
  Check(attempt, "Tomcat Start: the attempt logged");
  Check(WaitUntil([&] { return ProcessesOf(server).size() == 1; }, kWaitMs),
        "Tomcat Start: its service program runs");
  if (!attempt) Join(p.Messages(mark), "Tomcat lines");
  Check(!StatusIs(p, 4, kLightGreen) && TextOf(p.RowCtl(4, ui::kPartAction)) == "Start",
        "Tomcat: not shown running under Wine (port owner 0)");
  // The row cannot stop it, so the driver ends the service program by id;
  // then the row's service button removes the stopped service.
  EndProcessesOf(server);
  Check(ProcessesOf(server).empty(), "Tomcat: service program ended by the driver");
  const std::size_t removal = p.LogLines().size();
  ClickAsync(p.RowCtl(4, ui::kPartService));
  AnswerConfirm(p.Id(), "Uninstall the Tomcat service?", IDYES);
  Check(p.WaitForMessage("Tomcat: Tomcat service installed or removed successfully!", removal),
        "Tomcat service removal: success line");
  Check(WaitUntil([&] { return !ServiceExists(service); }, kWaitMs),
        "Tomcat service removed from its row");
  Check(WaitUntil([&] { return UserData(p.RowCtl(4, ui::kPartService)) == 10; }, kWaitMs),
        "Tomcat service image 10");
}

}  // namespace

// Every row other than Apache's started and stopped from the window.
void OtherRowsSteps(const Panel& p, const Distribution& d, const ModuleServices& services,
                    const std::string& shots) {
  ServiceRowSteps(p, 1, "MySQL", services.mysql, shots);
  ServiceRowSteps(p, 2, "FileZilla", services.filezilla, shots);
  StartAndStopRow(p, 3, "Corvane", shots);
  TomcatRowSteps(p, d, services.tomcat);
}

}  // namespace panelgui

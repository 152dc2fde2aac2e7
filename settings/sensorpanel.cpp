/*
 * Lays out the sensor page in two columns and keeps it in step with the current device. AddRow
 * makes a panel for each switchable group and enters it in rows under its kind number, so that
 * ShowSensorRows can show or hide it by asking the device table about that kind. After
 * construction, commands drive the page: a channel change renews the port and the rows, a serial
 * number renews its label, and an added sensor has the rows evaluated again. The handlers share
 * shownDevice, which only ShowSensorRows sets.
 */
#include "settings/sensorpanel.h"

#include <wx/statline.h>

#include "core/commands.h"
#include "core/varcommand.h"
#include "devices/devices.h"
#include "settings/sensorcalibration.h"
#include "ui/checkboxes.h"
#include "ui/commandtext.h"
#include "ui/selectors.h"
#include "ui/settingfield.h"
#include "ui/viewfield.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/pagescroll.h"
#include "ui/widgets/statictext.h"

namespace {

constexpr int kPhotomultiplierCurrent = 199;  // "cPMI"
constexpr int kCommentLength = 20;

// The variables on which the calibration buttons block. The pH and auxiliary lists differ only in
// their first entry, the calibration variable itself; the oxygen list also has NOOXY at its end.
const char* const kOxygenBlocking[] = {"OXYSCALIB", "LC", "LCR", "IC", "ICR", "AY", "S", "C", "NOOXY"};
const char* const kPhBlocking[] = {"PHSCALIB", "LC", "LCR", "IC", "ICR", "AY", "S", "C"};
const char* const kAuxBlocking[] = {"AUXSCALIB", "LC", "LCR", "IC", "ICR", "AY", "S", "C"};
const char* const kEparDependency[] = {"EPAR"};

struct cChoice {
  const char* label;
  int value;
};
// Each label carries its EPARSEL value explicitly, so the value does not depend on the position in
// the list.
constexpr cChoice kEparChoices[] = {
    {"Leaf Clip Ch. 1",        0},
    {"Leaf Clip Ch. 2",        1},
    {"Spectrometer",           2},
    {"LED Panel",              3},
    {"Fenro TOV",              4},
    {"Ext. Proximity Sensor",  5},
};

// Without a device table the port name is empty and the label reads just " at ".
wxString PortText() { return " at " + (cDevices::Instance ? cDevices::Instance->CurrentDevicePortName() : wxString()); }

// Without a device table no sensor counts as present, which hides every row.
bool HasSensor(int deviceNumber, int kind) {
  return cDevices::Instance && cDevices::Instance->DeviceQuery(deviceNumber, kind);
}

void Gap(wxSizer* sizer) { sizer->Add(1, 5); }

// The array is taken by reference so that the compiler deduces its length: kOxygenBlocking passes
// 9, kPhBlocking 8. An entry added to a list is thus counted without a change here.
template <size_t N>
cSensorCalibrationButton* CalibrationButton(wxWindow* parent, const char* variable, const char* const (&names)[N]) {
  return new cSensorCalibrationButton(variable, parent, int(N), names);
}

}  // namespace

cSensorPanel::cSensorPanel(wxWindow* parent, cDeviceCommand* command)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
  SetDoubleBuffered(true);
  auto* main = new wxBoxSizer(wxVERTICAL);
  auto* header = new wxBoxSizer(wxHORIZONTAL);
  header->Add(new cCurrentChannelSelector(this), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  portLabel = new cStaticText(this, wxID_ANY, PortText());
  header->Add(portLabel, 0, wxALIGN_CENTER_VERTICAL);
  header->Add(new cStaticText(this, wxID_ANY, " - Ser.-Nr: "), 0, wxALIGN_CENTER_VERTICAL);
  serialLabel = new cStaticText(this, wxID_ANY, "");
  header->Add(serialLabel, 0, wxALIGN_CENTER_VERTICAL);
  header->Add(new cStaticText(this, wxID_ANY, " with Comment "), 0, wxALIGN_CENTER_VERTICAL);
  header->Add(new cCommandTextCtrl("DeviceComment", this, wxDefaultPosition, wxDefaultSize, kCommentLength,
                                   ch_OtherVars, -1),
              0, wxALIGN_CENTER_VERTICAL);
  main->Add(header, 0, wxALL, 5);

  // Needed before the columns are built, because their panels are created as children of its
  // content window.
  scrolledArea = new cPageScrollArea(this);
  rowSizer = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* right = new wxBoxSizer(wxVERTICAL);
  BuildLeftColumn(left);
  BuildRightColumn(right);
  rowSizer->Add(left);
  rowSizer->Add(right);
  scrolledArea->SetContentSizer(rowSizer);
  // Comes after both columns are in rowSizer, since the rows are looked up through that sizer.
  // Without a command the page starts with device -1 until a channel command names another.
  ShowSensorRows(command ? command->GetDeviceAddress() : -1);
  main->Add(scrolledArea, 1, wxEXPAND);
  // Subscribed after the labels and rows exist, because the handlers use them without a null
  // check.
  Subscribe({ch_CCProcess, ch_OtherVars}, cc_None, true);
  SetSizerAndFit(main);
}

// Hands back two things: the sizer inside the group box, and through panel the window that must be
// the parent of the group's controls. The kind is used as an index unchecked, so it must lie in 0
// to 12. A second row under the same kind would take over the entry, and the first panel would no
// longer be switched.
wxSizer* cSensorPanel::AddRow(wxSizer* column, int kind, const wxString& title, wxWindow*& panel) {
  panel = new wxPanel(scrolledArea->Content(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  auto* box = new wxStaticBoxSizer(new cStaticBox(panel, wxID_ANY, title), wxVERTICAL);
  panel->SetSizer(box);
  column->Add(panel, 0, wxEXPAND | wxALL, 10);
  rows[size_t(kind)] = panel;
  return box;
}

void cSensorPanel::BuildLeftColumn(wxSizer* column) {
  wxWindow* area = scrolledArea->Content();
  // This group sits directly on the content window and is not entered in rows, so it stays visible
  // whatever sensors the device has.
  auto* epar = new wxStaticBoxSizer(new cStaticBox(area, wxID_ANY, "Ext. PAR Sensor"), wxVERTICAL);
  epar->Add(new cStatusCheckbox("EPAR", area, "Active"), 0, wxALL, 5);
  epar->Add(new cStatusCheckbox("EPARONLY", area, "Without int. PAR", wxDefaultPosition, wxDefaultSize, false, 1,
                                kEparDependency, true),
            0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  auto* eparSelector = new cValueSelector(area, "EPARSEL", ch_Setting, false);
  for (const cChoice& choice : kEparChoices) eparSelector->AddChoice(choice.label, choice.value);
  // Called after the last AddChoice, so that the selector has its full list by then.
  eparSelector->ListenIfDeferred();
  epar->Add(eparSelector, 0, wxEXPAND | wxALL, 5);
  column->Add(epar, 0, wxEXPAND | wxALL, 10);

  // Reused for every group below: each AddRow points it at a new panel, so a group's controls must
  // be added before the next call.
  wxWindow* panel = nullptr;
  wxSizer* oxygen = AddRow(column, 0, "Oxygen Sensor", panel);
  Gap(oxygen);
  oxygen->Add(new cShowStatusCheckbox("NOOXY", panel, "Sensor is attached", true));
  Gap(oxygen);
  oxygen->Add(CalibrationButton(panel, "OXYSCALIB", kOxygenBlocking), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  const std::pair<const char*, const char*> states[] = {
      {"OXYLS", "Signal low"}, {"OXYBGR", "Background too high"}, {"OXYLR", "Low Reference"},
      {"OXYHR", "High Reference"}};
  for (const auto& [name, label] : states) {
    Gap(oxygen);
    oxygen->Add(new cShowStatusCheckbox(name, panel, label));
  }
  Gap(oxygen);
  oxygen->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
              wxEXPAND);
  Gap(oxygen);
  oxygen->Add(new cStaticText(panel, wxID_ANY, "Ext. Act. Light Settings"), 0, wxALL, 3);
  Gap(oxygen);
  oxygen->Add(new cStatusCheckbox("LOM", panel, "LED-off Mode"));
  Gap(oxygen);
  oxygen->Add(new cSettingPanel(panel, "Meas. Interval (s)", wxDefaultPosition, wxSize(100, 30), "OXYMI"), 0,
              wxEXPAND);

  // The optical pH button blocks on the oxygen list: its own variable is not in it.
  wxSizer* pyro = AddRow(column, 2, "pH Sensor", panel);
  Gap(pyro);
  pyro->Add(CalibrationButton(panel, "PYPHCALIB", kOxygenBlocking), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  Gap(pyro);

  // Has the same title as the group above but kind 1 instead of 2. The two are switched
  // separately, so a device that reports both kinds shows two boxes named "pH Sensor".
  wxSizer* ph = AddRow(column, 1, "pH Sensor", panel);
  Gap(ph);
  ph->Add(CalibrationButton(panel, "PHSCALIB", kPhBlocking), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  wxSizer* aux = AddRow(column, 3, "Auxiliary Sensor", panel);
  Gap(aux);
  aux->Add(CalibrationButton(panel, "AUXSCALIB", kAuxBlocking), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

// Adds the groups of kinds 4, 8 and 5, in that order from top to bottom. The kind number only
// selects the entry in rows; the position on the page follows the order of the AddRow calls.
void cSensorPanel::BuildRightColumn(wxSizer* column) {
  wxWindow* panel = nullptr;
  wxSizer* leafclip = AddRow(column, 4, "Leafclip", panel);
  const std::pair<const char*, const char*> states[] = {
      {"LCC", "Leafclip is attached"}, {"LCADC", "ADC Error"}, {"LCTE", "Thermocouple Error"}};
  for (const auto& [name, label] : states) {
    Gap(leafclip);
    leafclip->Add(new cShowStatusCheckbox(name, panel, label));
  }
  Gap(leafclip);

  wxSizer* multiplier = AddRow(column, 8, "Photo Multiplier", panel);
  multiplier->Add(new cSettingPanel(panel, "Gain", wxDefaultPosition, wxSize(100, 30), "PMG"), 0, wxEXPAND | wxTOP, 5);
  auto* current = new wxBoxSizer(wxHORIZONTAL);
  current->Add(new cStaticText(panel, wxID_ANY, "Current: "), 0, wxALIGN_CENTER_VERTICAL);
  current->AddStretchSpacer();
  current->Add(new cValueViewField(kPhotomultiplierCurrent, panel));
  multiplier->Add(current, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

  wxSizer* density = AddRow(column, 5, "Optical Dens.", panel);
  Gap(density);
  auto* unit = new cValueSelector(panel, "ODUNIT", ch_Setting, false);
  unit->AddChoice("% Transmission", 0);
  unit->AddChoice("OD log", 1);
  unit->ListenIfDeferred();
  density->Add(unit, 0, wxEXPAND | wxALL, 5);
  Gap(density);
  density->Add(new cStatusButton("ODCALIBRATE", panel, "Calib. 100%"));
}

// Records the device before anything else, so that later serial numbers and added sensors are
// matched against it. Freeze and Thaw keep the intermediate states off the screen.
void cSensorPanel::ShowSensorRows(int deviceNumber) {
  shownDevice = deviceNumber;
  Freeze();
  // Kinds 0 to 5 and 8 have a panel; the entries for 6, 7 and 9 to 12 are null and skipped. The
  // last argument makes the search recursive, which is needed because the panels lie in the column
  // sizers and not directly in rowSizer.
  for (int kind = 0; kind < kSensorKinds; ++kind)
    if (wxWindow* row = rows[size_t(kind)]) rowSizer->Show(row, HasSensor(deviceNumber, kind), true);
  // From the inside out: first the rows, then the scroll range that depends on their size, then
  // the page.
  rowSizer->Layout();
  scrolledArea->FitInside();
  Layout();
  Thaw();
}

// The port text is read from the device table, while the rows follow the device number in the
// command. The layout in ShowSensorRows also makes room for the new port text.
void cSensorPanel::OnCurrentChannelCommand(cCurrentChannelCommand* command) {
  if (command->channel != ch_CCProcess) return;
  portLabel->SetLabel(PortText());
  command->handled = true;
  ShowSensorRows(command->device);
}

// Accepts a number sent for device -1 or for the shown device. With device 3 shown, commands for 3
// and -1 set the label, and one for 5 returns with handled untouched.
void cSensorPanel::OnVariableCommand(cVarCommand* command) {
  if (command->name != "DeviceSerialNr") return;
  // A serial number of another device than the one shown leaves the label as it is.
  if (command->device != -1 && command->device != shownDevice) return;
  command->handled = true;
  serialLabel->SetLabel(command->text);
  // A longer or shorter number moves the comment field that follows it in the header.
  Layout();
  Refresh();
}

// The command names no device here, so the shown one is queried again and a newly attached sensor
// gets its row.
void cSensorPanel::OnPlainCommand(cCommand* command) {
  if (command->text != "CurrentChannelSensorAdded") return;
  ShowSensorRows(shownDevice);
  command->handled = true;
}

/*
 * Turns the table row of a calibration variable into a modal frame with readings, stored values,
 * an optional settings page and two calibration steps. The factory finds the row, chooses the
 * frame class by its kind, calls BuildContent and then puts the row's own labels on the step
 * buttons. Construction has two phases: the constructor stores the names, and the controls exist
 * only after BuildContent. A confirmed step goes out as a command on ch_SettingsAdmin, while
 * closing posts the calibration variable as 0 and does not destroy the frame here.
 */
#include "settings/sensorcalibration.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "core/valuetypes.h"
#include "core/varcommand.h"
#include "settings/calibrationtable.h"
#include "ui/checkboxes.h"
#include "ui/dataprompts_gui.h"
#include "ui/settingfield.h"
#include "ui/viewfield.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

namespace {

// The box says what the frame knows: that the step went out, not that the device carried it out.
const char kSentLabel[] = "sent";

// Adds one titled group per box. Without a setting the group starts with a "Calib. value:" line
// for valueField; with one, the choices become radio buttons that share the setting and differ in
// their value.
void BuildSettingsBoxes(wxWindow* page, const std::vector<cSettingsBox>& boxes) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  for (const cSettingsBox& box : boxes) {
    auto* boxSizer = new wxStaticBoxSizer(new cStaticBox(page, wxID_ANY, box.title), wxVERTICAL);
    if (!box.setting) {
      auto* line = new wxBoxSizer(wxHORIZONTAL);
      line->Add(new cStaticText(page, wxID_ANY, "Calib. value:"), 1, wxALIGN_CENTER_VERTICAL);
      line->Add(new cSettingField(page, wxDefaultPosition, wxDefaultSize, box.valueField, -1));
      boxSizer->Add(line, 0, wxEXPAND);
    }
    for (size_t i = 0; i < box.choices.size(); ++i) {
      const cSourceChoice& choice = box.choices[i];
      auto* radio = new cSettingRadioButton(page, choice.label, wxDefaultPosition, wxDefaultSize, i == 0, box.setting,
                                            -1, choice.value);
      // The value field belongs to the first choice and shares its line. With three choices and a
      // valueField, choice 0 gets the field at its right and choices 1 and 2 get plain lines.
      if (i == 0 && box.valueField) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(radio, 1, wxALIGN_CENTER_VERTICAL);
        line->Add(new cSettingField(page, wxDefaultPosition, wxDefaultSize, box.valueField, -1));
        boxSizer->Add(line, 0, wxEXPAND);
      } else {
        boxSizer->Add(radio);
      }
    }
    sizer->Add(boxSizer, 0, wxEXPAND | wxALL, 5);
  }
  page->SetSizer(sizer);
  page->Fit();
}

}  // namespace

// Leaves the button and box pointers null. CalibrateButton, SentBox and CloseButton dereference
// them, so BuildContent has to run before any of these is called.
cSensorCalibrationDialog::cSensorCalibrationDialog(wxWindow* parent, const wxString& calibrationVariable,
                                                   const wxString& commandStem)
    : cModalFrame(parent, wxID_ANY, "Calibration"), calibrationVariable(calibrationVariable), commandStem(commandStem) {}

// Lays out everything in the frame. names and labels are parallel: labels[i] is read for each
// index of names, so labels must be at least as long. Each entry fills two cells of the two-column
// grid, so two live values and one name make three rows.
void cSensorCalibrationDialog::BuildContent(const std::vector<int>& liveValueTypes, const std::vector<wxString>& names,
                                            const std::vector<wxString>& labels) {
  const wxString title = CalibrationTitle(calibrationVariable);
  SetTitle(title);
  auto* content = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxGridSizer(2, 0, 0);
  for (int type : liveValueTypes) {
    grid->Add(new cStaticText(content, wxID_ANY, GetValueTypes().GetLabel(type)), 0, wxALIGN_CENTER_VERTICAL | wxALL,
              5);
    grid->Add(new cValueViewField(type, content), 0, wxALL, 5);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    grid->Add(new cStaticText(content, wxID_ANY, labels[i]), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(new cSettingField(content, wxDefaultPosition, wxDefaultSize, names[i], -1), 0, wxALL, 5);
  }
  sizer->Add(grid);
  // Both calls are virtual and reach the derived classes because BuildContent runs on a finished
  // object. Called from the base constructor, they would find the base versions, and no page would
  // appear.
  if (HasSettingsPage()) {
    auto* page = new wxPanel(content, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    BuildSettingsPage(page);
    sizer->Add(page, 0, wxEXPAND);
  }
  auto* stepBox = new wxStaticBoxSizer(new cStaticBox(content, wxID_ANY, title), wxVERTICAL);
  // The pointers are taken by reference, so the one lambda fills both pairs of members.
  auto addStep = [&](const char* label, cButton*& button, cCheckbox*& box) {
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    button = new cButton(content, wxID_ANY, label);
    box = new cCheckbox(content, wxID_ANY, kSentLabel);
    // Disabled, so that the user cannot tick it; only OnBalibrationButtonClicked sets it.
    box->Disable();
    line->Add(button, 0, wxALL, 2);
    line->AddStretchSpacer();
    line->Add(box, 0, wxALL, 2);
    stepBox->Add(line, 0, wxEXPAND | wxALL, 5);
  };
  // Default captions, which the factory replaces with those of the row.
  addStep("Calibrate 0%", firstButton, firstBox);
  addStep("Calibrate 100%", secondButton, secondBox);
  sizer->Add(stepBox, 0, wxEXPAND | wxALL, 1);
  closeButton = new cButton(content, wxID_ANY, "Close");
  sizer->Add(closeButton);
  firstButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBalibrationButtonClicked(1); });
  secondButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBalibrationButtonClicked(2); });
  closeButton->Bind(wxEVT_BUTTON, &cSensorCalibrationDialog::OnCloseButton, this);
  content->SetSizer(sizer);
  content->Fit();
  auto* frameSizer = new wxBoxSizer(wxVERTICAL);
  frameSizer->Add(content);
  SetSizerAndFit(frameSizer);
  Subscribe({ch_OtherVars}, cc_None, true);
}

// The number is checked first because SentBox takes every number but 1 as the second step: a 3
// would otherwise be posted and tick the second box.
void cSensorCalibrationDialog::OnBalibrationButtonClicked(int number) {
  if (number != 1 && number != 2) {
    SendError("SensorCalibrationDialog OnBalibrationButtonClicked called with Nr: " + wxString::Format("%d", number));
    return;
  }
  if (!GetControlPrompts().AskOkCancel(this, "Calibrate", "Are you sure you want to execute\n the calibration?"))
    return;
  // Reached only after OK, so a cancelled prompt leaves the box as it was. Nothing here unticks
  // the box, so a repeated step is posted again while it stays ticked.
  PostCommand(std::make_unique<cCommand>(ch_SettingsAdmin, CalibrationStepCommand(commandStem, number)));
  SentBox(number).SetValue(true);
}

// The button and the window system's close request both end here, so the variable does not stay on
// after either of them.
void cSensorCalibrationDialog::PostClose() {
  PostCommand(std::make_unique<cVarCommand>(ch_Status, calibrationVariable, 0, -1));
}

void cSensorCalibrationDialog::OnCloseButton(wxCommandEvent&) { PostClose(); }

void cSensorCalibrationDialog::OnCloseRequest() { PostClose(); }

// Takes effect only together with HasSettingsPage returning true, since BuildContent asks that
// first.
void cOxySensorCalibrationDialog::BuildSettingsPage(wxWindow* page) { BuildSettingsBoxes(page, OxygenSettingsPage()); }

void cPyPHSensorCalibrationDialog::BuildSettingsPage(wxWindow* page) {
  BuildSettingsBoxes(page, OpticalPhSettingsPage());
}

cSensorCalibrationDialog* CreateSensorCalibrationDialog(wxWindow* parent, const wxString& calibrationVariable) {
  const cSensorCalibration* row = FindSensorCalibration(calibrationVariable);
  if (!row) return nullptr;
  // Filled in the same loop, which keeps the two lists parallel as BuildContent needs them.
  std::vector<wxString> names;
  std::vector<wxString> labels;
  for (const cCalibrationValue& value : row->values) {
    names.emplace_back(value.name);
    labels.emplace_back(value.label);
  }
  cSensorCalibrationDialog* frame = nullptr;
  // Kinds 1 and 2 have a settings page; every other kind gets the plain frame. A new kind with its
  // own page needs a case here.
  switch (row->frameKind) {
    case 1: frame = new cOxySensorCalibrationDialog(parent, calibrationVariable, row->stem); break;
    case 2: frame = new cPyPHSensorCalibrationDialog(parent, calibrationVariable, row->stem); break;
    default: frame = new cSensorCalibrationDialog(parent, calibrationVariable, row->stem); break;
  }
  frame->BuildContent(row->liveValueTypes, names, labels);
  // Possible only after BuildContent has made the buttons. The new captions can be wider or
  // narrower than the defaults, hence the second layout and fit.
  frame->CalibrateButton(1).SetLabel(row->firstButton);
  frame->CalibrateButton(2).SetLabel(row->secondButton);
  frame->Layout();
  frame->Fit();
  return frame;
}

cSensorCalibrationButton::cSensorCalibrationButton(const wxString& calibrationVariable, wxWindow* parent, int count,
                                                   const char* const* names)
    : cModalFrameButton(calibrationVariable, parent, "Start Calibration", count, names),
      calibrationVariable(calibrationVariable) {}

// Passes on the factory's null when the variable has no table row.
cModalFrame* cSensorCalibrationButton::CreateFrame() {
  return CreateSensorCalibrationDialog(ModalFrameParent(), calibrationVariable);
}

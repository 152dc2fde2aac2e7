/*
 * Answers the questions of a download start from the data object, the devices and the variable
 * store, and carries out its steps. Each method stands alone; the order is up to the caller. A
 * missing data object counts as empty, but clearing or merging then reports false.
 */
#include "ui/memory/downloadsteps.h"

#include <memory>

#include "core/channels.h"
#include "core/commandprocessor.h"
#include "core/varcommand.h"
#include "core/variablestore.h"
#include "data/windata.h"
#include "devices/devices.h"
#include "ui/dataprompts_gui.h"

// The panel and the poster are held by reference and must outlive this object.
cPanelDownloadSteps::cPanelDownloadSteps(wxWindow& panel, cCommandProcessor& poster, const wxString& clearText,
                                         const wxString& mergeText, std::function<void()> start)
    : panel(panel), poster(poster), clearText(clearText), mergeText(mergeText), start(std::move(start)) {}

bool cPanelDownloadSteps::DataEmpty() {
  cData* data = cData::First();
  return !data || data->Entries().IsEmpty();
}

cDataPrompts::eDownloadTarget cPanelDownloadSteps::AskTarget() {
  return GetControlPrompts().ChooseDownloadTarget(&panel, clearText, mergeText);
}

// Any value other than zero counts as running.
bool cPanelDownloadSteps::MeasureRunning() { return GetVariableStore()->GetVariableValue("S", -1) != 0; }

void cPanelDownloadSteps::TellMeasureRunning() {
  GetControlPrompts().ShowMessage(&panel, "Measure running", "Please do not start downloading while a measure is running.");
}

bool cPanelDownloadSteps::ClockRunning() { return cDevices::Instance && cDevices::Instance->ClockRunning(); }

void cPanelDownloadSteps::SwitchClock(bool on) {
  poster.PostCommand(std::make_unique<cVarCommand>(ch_Status, "C", on ? 1 : 0, -1));
}

bool cPanelDownloadSteps::ClearData() {
  cData* data = cData::First();
  return data && data->AskClearData(&panel, false);
}

bool cPanelDownloadSteps::ArmMerge() {
  // Merging needs a cWinData; another kind of data object gives false, just as none does.
  auto* data = dynamic_cast<cWinData*>(cData::First());
  return data && data->MergeMeasures(&panel);
}

void cPanelDownloadSteps::SetLoadingMode() {
  if (cData* data = cData::First()) data->SetMode(cData::kModeLoading);
}

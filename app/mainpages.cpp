/*
 * Gives each notebook slot its title and its page. Titles come from one table and most pages from
 * another; both are searched by slot, so the order of rows carries no meaning. MakePage first
 * tries the two pages that need the factory's data object, then the maker table, and ends with an
 * empty panel, so a caller gets a window in every case. The key and close handlers must therefore
 * cope with a plain panel where a report or batch page was expected.
 */
#include "app/mainpages.h"

#include <wx/panel.h>

#include "charts/chartgraph.h"
#include "charts/pulsespanel.h"
#include "core/guitexts.h"
#include "data/windata.h"
#include "engine/editor/batchframe.h"
#include "report/report.h"
#include "settings/sensorpanel.h"
#include "settings/settingspages.h"
#include "ui/memory/memorypanel.h"
#include "spectrum/algaepanel.h"
#include "spectrum/algaesettingspanel.h"
#include "spectrum/spectrumwindow.h"

namespace {

// Negative because 0 is a real GUI text number, the one of the chart page.
constexpr int kNoGuiText = -1;

// title is read only when guiText is kNoGuiText; in the other rows it is an unused empty string.
struct cMainPageRow {
  int slot;
  int guiText;        // kNoGuiText: the fixed title
  const char* title;  // the fixed title
};

// clang-format off
constexpr cMainPageRow kMainPages[] = {
    {ns_Chart,          0,          ""},
    {ns_InductionCurve, 1,          ""},
    {ns_LightCurve,     2,          ""},
    {ns_SatChart,       3,          ""},
    {ns_AlgaeAnalysis,  12,         ""},
    {ns_AlgaeSettings,  kNoGuiText, "Algae Analysis Settings"},
    {ns_Spectrum,       4,          ""},
    {ns_Report,         5,          ""},
    {ns_Memory,         6,          ""},
    {ns_SarnBus,        kNoGuiText, "Sarn-Bus"},
    {ns_Batch,          7,          ""},
    {ns_Warnings,       11,         ""},
    {ns_StatusCard,     kNoGuiText, "Status"},
    {ns_Control,        8,          ""},
    {ns_Sensors,        9,          ""},
    {ns_Settings,       10,         ""},
    {ns_SystemSettings, kNoGuiText, "System Sett."},
};
// clang-format on

using cPageMaker = wxWindow* (*)(wxWindow* parent, cDeviceCommand* device);

// A chart page on the program's data object; none (the slot stays empty) before there is one.
wxWindow* MakeChartPage(wxWindow* parent, int kind) {
  // The cast gives null both when there is no data object and when the first one is of another
  // class. MakePage takes that null as a request for the empty panel.
  cWinData* data = dynamic_cast<cWinData*>(cData::First());
  return data ? new cChartGraph(parent, kind, *data) : nullptr;
}

// The makers are lambdas without captures, which convert to plain function pointers; their
// spelled-out wxWindow* result is needed for that conversion. A maker sees only parent and device,
// so the report and saturation pages, which need the factory's data, have no row and are made in
// MakePage itself.
struct cPageMakerRow {
  int slot;
  cPageMaker make;
};

// The pages whose classes exist; every other slot gets an empty panel.
// clang-format off
constexpr cPageMakerRow kPageMakers[] = {
    {ns_Chart,           [](wxWindow* parent, cDeviceCommand*) -> wxWindow* { return MakeChartPage(parent, ck_Chart); }},
    {ns_LightCurve,      [](wxWindow* parent, cDeviceCommand*) -> wxWindow* { return MakeChartPage(parent, ck_LightCurve); }},
    {ns_InductionCurve,  [](wxWindow* parent, cDeviceCommand*) -> wxWindow* { return MakeChartPage(parent, ck_InductionCurve); }},
    {ns_Memory,          [](wxWindow* parent, cDeviceCommand* device) -> wxWindow* { return new cMemoryPanel(parent, device); }},
    {ns_AlgaeAnalysis,   [](wxWindow* parent, cDeviceCommand*) -> wxWindow* { return new cAlgaeAnalysisPanel(parent); }},
    {ns_AlgaeSettings,   [](wxWindow* parent, cDeviceCommand*) -> wxWindow* { return new cAlgaeAnalysisSettingsPanel(parent); }},
    {ns_Control,         [](wxWindow* parent, cDeviceCommand*) -> wxWindow* { return new cAlgaeSettingsPanel(parent); }},
    {ns_Sensors,         [](wxWindow* parent, cDeviceCommand* device) -> wxWindow* { return new cSensorPanel(parent, device); }},
    {ns_Settings,        [](wxWindow* parent, cDeviceCommand*) -> wxWindow* { return new cSettingsPanel(parent, true); }},
    {ns_SystemSettings,  [](wxWindow* parent, cDeviceCommand*) -> wxWindow* { return new cSystemSettingsPanel(parent); }},
    {ns_Spectrum,        [](wxWindow* parent, cDeviceCommand*) -> wxWindow* { return new cSpectrumWindow(parent); }},
    {ns_Batch,           [](wxWindow* parent, cDeviceCommand*) -> wxWindow* { return new cBatchFrame(parent); }},
};
// clang-format on

}  // namespace

// For example, ns_AlgaeAnalysis yields GUI text 12, while ns_SarnBus yields its fixed title
// without a lookup. A slot without a row falls out of the loop to the empty string.
wxString MainPageTitle(int slot) {
  for (const cMainPageRow& row : kMainPages) {
    if (row.slot != slot) continue;
    if (row.guiText == kNoGuiText) return row.title;
    // The lookup can give null, which becomes an empty title.
    const wxString* text = GetGuiText(row.guiText);
    return text ? *text : wxString();
  }
  return wxString();
}

wxWindow* cProgramPageFactory::MakePage(int slot, wxWindow* parent, cDeviceCommand* device) {
  // Without a data object of its own, the program's is the first one made; the pages that show it are made
  // after it.
  cWinData* shown = data != nullptr ? data : dynamic_cast<cWinData*>(cData::First());
  // With no data object both tests fail, no maker row matches either, and the slot ends up with
  // the empty panel.
  if (slot == ns_Report && shown) return new cReport(parent, *shown);
  if (slot == ns_SatChart && shown) return new cPulsesPanel(parent, *shown);
  // A maker that returns null does not end the search; the loop runs out and the panel below is
  // made.
  for (const cPageMakerRow& row : kPageMakers)
    if (row.slot == slot)
      if (wxWindow* page = row.make(parent, device)) return page;
  // The title goes in as the window's name, not as visible text.
  return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                     MainPageTitle(slot));
}

// The report slot may hold the empty panel, made while there was no data; the cast then fails and
// the key is dropped.
void cProgramPageFactory::HandleReportKey(wxWindow* report, int keyCode, bool shift, bool control, bool alt) {
  if (auto* page = dynamic_cast<cReport*>(report)) page->HandleKey(keyCode, shift, control, alt);
}

// Null or a window of another class has no batch programs to ask, so it never vetoes.
bool cProgramPageFactory::BatchPagesMayClose(wxWindow* batchPage) {
  auto* batch = dynamic_cast<cBatchFrame*>(batchPage);
  return batch == nullptr || batch->QueryCloseAll();
}

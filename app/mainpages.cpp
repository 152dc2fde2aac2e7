#include "app/mainpages.h"

#include <wx/panel.h>

#include "charts/pulsespanel.h"
#include "core/guitexts.h"
#include "data/windata.h"

namespace {

constexpr int kNoGuiText = -1;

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

}  // namespace

wxString MainPageTitle(int slot) {
  for (const cMainPageRow& row : kMainPages) {
    if (row.slot != slot) continue;
    if (row.guiText == kNoGuiText) return row.title;
    const wxString* text = GetGuiText(row.guiText);
    return text ? *text : wxString();
  }
  return wxString();
}

wxWindow* cPlaceholderPageFactory::MakePage(int slot, wxWindow* parent, cDeviceCommand*) {
  // The program's data object is the first one made; the pages that show it are made after it.
  if (auto* data = dynamic_cast<cWinData*>(cData::First()); data && slot == ns_SatChart)
    return new cPulsesPanel(parent, *data);
  return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                     MainPageTitle(slot));
}

#include "app/mainpages.h"

#include <wx/panel.h>

#include "core/guitexts.h"
#include "spectrum/algaepanel.h"
#include "spectrum/algaesettingspanel.h"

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

// The pages whose own classes have come; every other slot gets an empty panel.
struct cBuiltPageRow {
  int slot;
  wxWindow* (*make)(wxWindow* parent);
};
const cBuiltPageRow kBuiltPages[] = {
    {ns_AlgaeAnalysis,  [](wxWindow* parent) -> wxWindow* { return new cAlgaeAnalysisPanel(parent); }},
    {ns_AlgaeSettings,  [](wxWindow* parent) -> wxWindow* { return new cAlgaeAnalysisSettingsPanel(parent); }},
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
  for (const cBuiltPageRow& row : kBuiltPages)
    if (row.slot == slot) return row.make(parent);
  return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                     MainPageTitle(slot));
}

/*
 * Turns constant row tables into the main window's menu bar and later adds the items that are not
 * there from the start. BuildMainMenus makes a menu from each table, nests the temperature and
 * plug-in menus in "Accessories" and hands back plain pointers. Each menu belongs to the bar or
 * menu it was appended to, so the pointers are for access only. The two later functions work on
 * those same menus and count on the row order laid down here.
 */
#include "app/mainmenus.h"

#include <wx/menu.h>

namespace {

// The item positions in "View" before which the panel items go: after the four page switches.
constexpr size_t kControlPanelPosition = 4;
// The control item goes in first and pushes the separator from 4 to 5, so inserting at 5 lands
// right behind it: four switches, control, sensor, separator, tray item.
constexpr size_t kSensorPanelPosition = 5;

// MakeMenu tests kind, not id, to recognise a separator; checked counts only for check and radio
// rows.
struct cMenuRow {
  int id;  // 0: a separator
  const char* label;
  wxItemKind kind;
  bool checked;
};

// clang-format off
constexpr cMenuRow kFileMenu[] = {
    {mi_LoadData,          "Load Data",           wxITEM_NORMAL, false},
    {mi_SaveData,          "Save Data",           wxITEM_NORMAL, false},
    {mi_SaveSettings,      "Save Settings",       wxITEM_NORMAL, false},
    {0,                    "",                    wxITEM_SEPARATOR, false},
    {mi_ExportReport,      "Export Report",       wxITEM_NORMAL, false},
    {mi_ExportChartRecord, "Export Chart Record", wxITEM_NORMAL, false},
    {0,                    "",                    wxITEM_SEPARATOR, false},
    {mi_Quit,              "Quit",                wxITEM_NORMAL, false},
};
constexpr cMenuRow kViewMenu[] = {
    {mi_ResultsPanel,   "Results Panel",           wxITEM_CHECK,  true},
    {mi_StatusPanel,    "Status Panel",            wxITEM_CHECK,  true},
    {mi_Warnings,       "Warnings",                wxITEM_CHECK,  false},
    {mi_BatchWindow,    "Batch Window",            wxITEM_CHECK,  true},
    {0,                 "",                        wxITEM_SEPARATOR, false},
    {mi_MinimizeToTray, "Minimize to System Tray", wxITEM_NORMAL, false},
};
// Adjacent radio rows form one group in wxWidgets; a separator between them would split it.
constexpr cMenuRow kTemperatureMenu[] = {
    {mi_Celsius,    "Celsius",    wxITEM_RADIO, true},
    {mi_Fahrenheit, "Fahrenheit", wxITEM_RADIO, false},
};
constexpr cMenuRow kPluginsMenu[] = {
    {mi_LoadPlugins, "Load", wxITEM_NORMAL, false},
};
// clang-format on

template <size_t N>
wxMenu* MakeMenu(const cMenuRow (&rows)[N]) {
  auto* menu = new wxMenu;
  for (const cMenuRow& row : rows) {
    if (row.kind == wxITEM_SEPARATOR) {
      menu->AppendSeparator();
      continue;
    }
    wxMenuItem* item = menu->Append(row.id, row.label, wxString(), row.kind);
    // wxWidgets allows Check only on checkable items, so normal rows must be left out.
    if (row.kind != wxITEM_NORMAL) item->Check(row.checked);
  }
  return menu;
}

}  // namespace

cMainMenus BuildMainMenus() {
  cMainMenus menus;
  menus.bar = new wxMenuBar;
  wxMenu* file = MakeMenu(kFileMenu);
  menus.view = MakeMenu(kViewMenu);
  menus.bar->Append(file, "File");
  menus.bar->Append(menus.view, "View");
  menus.accessories = new wxMenu;
  menus.temperature = MakeMenu(kTemperatureMenu);
  menus.accessories->Append(0, "Temperature Units", menus.temperature);
  menus.bar->Append(menus.accessories, "Accessories");
  menus.plugins = MakeMenu(kPluginsMenu);
  menus.accessories->Append(0, "Plugins", menus.plugins);
  return menus;
}

void AddPanelMenuItems(wxMenu& view, bool controlChecked, bool sensorChecked) {
  // Both items go in together, so finding the first stands for both. The menu must already hold
  // its first four rows, or the insert position lies past the end.
  if (view.FindItem(mi_ControlPanel)) return;
  view.InsertCheckItem(kControlPanelPosition, mi_ControlPanel, "Control Panel")->Check(controlChecked);
  view.InsertCheckItem(kSensorPanelPosition, mi_SensorPanel, "Sensor Panel")->Check(sensorChecked);
}

void AppendRecordFileItem(wxMenu& accessories) {
  // Nothing here looks for an existing item, so every call adds another separator and item.
  accessories.AppendSeparator();
  accessories.AppendCheckItem(mi_RecordFile, "Record File", wxString())->Check(false);
}

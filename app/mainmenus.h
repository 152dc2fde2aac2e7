// The main window's menu bar: its item ids, the menus that later items go into, and the items that come
// and go while the program runs.
#pragma once
#include <wx/string.h>

class wxMenu;
class wxMenuBar;

// clang-format off
enum eMainMenuId : int {
  mi_LoadData          = 1042,
  mi_SaveData          = 1043,
  mi_SaveSettings      = 1044,
  mi_ExportReport      = 1045,
  mi_ExportChartRecord = 1046,
  mi_Warnings          = 1050,
  mi_BatchWindow       = 1051,
  mi_ResultsPanel      = 1052,
  mi_StatusPanel       = 1053,
  mi_ControlPanel      = 1054,
  mi_SensorPanel       = 1055,
  mi_Celsius           = 1056,
  mi_Fahrenheit        = 1057,
  mi_Quit              = 1061,
  mi_RecordFile        = 1063,
  mi_MinimizeToTray    = 1066,
  mi_LoadPlugins       = 1069,
  mi_FirstPlugin       = 1070,
};
// clang-format on

struct cMainMenus {
  wxMenuBar* bar = nullptr;
  wxMenu* view = nullptr;
  wxMenu* accessories = nullptr;
  wxMenu* plugins = nullptr;
  wxMenu* temperature = nullptr;
};

// "File", "View" and "Accessories" with its "Temperature Units" and "Plugins" submenus; not yet attached.
cMainMenus BuildMainMenus();
// "Control Panel" and "Sensor Panel" before the separator of "View", once: a menu that has them keeps them.
void AddPanelMenuItems(wxMenu& view, bool controlChecked, bool sensorChecked);
// A separator and the unchecked "Record File" item at the end of "Accessories".
void AppendRecordFileItem(wxMenu& accessories);

/*
 * Maps channel codes to names and class kinds, and names back to codes, from one constant table.
 * ChannelName and ChannelClassKind use the code as the index, so each row must stand at the
 * position of its own code.
 */
#include "core/channels.h"

namespace {

// A new channel needs its row and a higher kChannelCount together: too many rows do not compile,
// and too few leave a zeroed row with a null name.
struct ChannelRow {
  int code;
  const wchar_t* name;
  int kind;
};

// clang-format off
constexpr ChannelRow kChannels[kChannelCount] = {
  { 0, L"Unknown",            cc_Plain          },
  { 1, L"ChannelList",        cc_Device         },
  { 2, L"DataDelivery",       cc_DataDelivery   },
  { 3, L"DataStringDelivery", cc_StringDelivery },
  { 4, L"Sync",               cc_Plain          },
  { 5, L"Comment",            cc_Plain          },
  { 6, L"SlowMeasure",        cc_Plain          },
  { 7, L"FastMeasure",        cc_Plain          },
  { 8, L"Selection",          cc_Plain          },
  { 9, L"DevSetting",         cc_Plain          },
  {10, L"Status",             cc_Variable       },
  {11, L"Setting",            cc_Variable       },
  {12, L"ValueVar",           cc_Variable       },
  {13, L"VarRequest",         cc_Variable       },
  {14, L"Devices",            cc_Variable       },
  {15, L"SettingsAdmin",      cc_Plain          },
  {16, L"OtherVars",          cc_Variable       },
  {17, L"MemDev",             cc_Variable       },
  {18, L"StringVar",          cc_String         },
  {19, L"StringArray",        cc_String         },
  {20, L"Internet",           cc_Plain          },
  {21, L"ValList",            cc_Plain          },
  {22, L"Progress",           cc_Plain          },
  {23, L"DevGroup",           cc_Plain          },
  {24, L"Info",               cc_Warning        },
  {25, L"CCRequest",          cc_CurrentChannel },
  {26, L"CCProcess",          cc_CurrentChannel },
  {27, L"CCFinish",           cc_CurrentChannel },
  {28, L"UserVar",            cc_Variable       },
  {29, L"Sidebar",            cc_Sidebar        },
  {30, L"RecordMacro",        cc_String         },
};

// Indexed by eClassKind, so the labels follow the order of its values from 0 to 8.
constexpr const wchar_t* kKindLabels[cc_None] = {
  L"Plain", L"Variable", L"String", L"DataDelivery", L"StringDelivery", L"CurrentChannel", L"Device",
  L"Warning", L"Sidebar",
};
// clang-format on

}  // namespace

wxString ChannelName(int code) {
  if (!IsChannelCode(code)) return "Lonely and forgotten type...";
  return kChannels[code].name;
}

// Compares case and all, row by row: "Sync" gives 4, while "sync" gives kNoChannel.
int ChannelFromName(const wxString& name) {
  for (const ChannelRow& row : kChannels)
    if (name == row.name) return row.code;
  return kNoChannel;
}

int ChannelClassKind(int code) { return IsChannelCode(code) ? kChannels[code].kind : cc_None; }

// The range test keeps cc_None, which is 9, from reading past the nine labels.
wxString ClassKindLabel(int kind) { return kind >= 0 && kind < cc_None ? kKindLabels[kind] : L""; }

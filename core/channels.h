// The 31 channels of the command bus, their names and the class kind that each one carries.
#pragma once
#include <wx/string.h>

// Which handler of a receiver a command reaches. cc_None selects no channel when subscribing and is what the
// name table answers for an unknown name.
enum eClassKind : int {
  cc_Plain = 0,
  cc_Variable = 1,
  cc_String = 2,
  cc_DataDelivery = 3,
  cc_StringDelivery = 4,
  cc_CurrentChannel = 5,
  cc_Device = 6,
  cc_Warning = 7,
  cc_Sidebar = 8,
  cc_None = 9,
};

inline constexpr int kChannelCount = 31;
// The answer of every channel look-up that finds nothing; never posted.
inline constexpr int kNoChannel = 31;

inline constexpr int ch_Unknown = 0;
inline constexpr int ch_ChannelList = 1;
inline constexpr int ch_DataDelivery = 2;
inline constexpr int ch_DataStringDelivery = 3;
inline constexpr int ch_Sync = 4;
inline constexpr int ch_Comment = 5;
inline constexpr int ch_SlowMeasure = 6;
inline constexpr int ch_FastMeasure = 7;
inline constexpr int ch_Selection = 8;
inline constexpr int ch_DevSetting = 9;
inline constexpr int ch_Status = 10;
inline constexpr int ch_Setting = 11;
inline constexpr int ch_ValueVar = 12;
inline constexpr int ch_VarRequest = 13;
inline constexpr int ch_Devices = 14;
inline constexpr int ch_SettingsAdmin = 15;
inline constexpr int ch_OtherVars = 16;
inline constexpr int ch_MemDev = 17;
inline constexpr int ch_StringVar = 18;
inline constexpr int ch_StringArray = 19;
inline constexpr int ch_Internet = 20;
inline constexpr int ch_ValList = 21;
inline constexpr int ch_Progress = 22;
inline constexpr int ch_DevGroup = 23;
inline constexpr int ch_Info = 24;
inline constexpr int ch_CCRequest = 25;
inline constexpr int ch_CCProcess = 26;
inline constexpr int ch_CCFinish = 27;
inline constexpr int ch_UserVar = 28;
inline constexpr int ch_Sidebar = 29;
inline constexpr int ch_RecordMacro = 30;

inline bool IsChannelCode(int code) { return code >= 0 && code < kChannelCount; }

// The channel's name; "Lonely and forgotten type..." for any code outside 0-30.
wxString ChannelName(int code);
// The first code whose name equals the text exactly; kNoChannel when none does.
int ChannelFromName(const wxString& name);
// The class kind of a channel; cc_None outside 0-30.
int ChannelClassKind(int code);
// The label under which the debug view lists a class kind; "" for values outside 0-8.
wxString ClassKindLabel(int kind);

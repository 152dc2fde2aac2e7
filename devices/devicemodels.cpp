/*
 * Describes the known model types in a fixed table and finds the constructor and EPARSEL setter
 * for each. The table rows themselves hold no constructors; those arrive at run time in two maps
 * keyed by type, one for registered models and one for replacements. A lookup tries the
 * replacement first, then the registration, then the row. CreateDevice finds the row first and
 * then asks for its maker, so a type must be registered before a device of it can be created. A
 * maker for a type without a row is stored but is not reached that way.
 */
#include "devices/devicemodels.h"

#include <cstddef>
#include <iterator>
#include <map>

namespace {

// A null pointer constant that fits both function pointer types in the last two columns.
constexpr std::nullptr_t none = nullptr;
constexpr unsigned kNoCur = ms_NoCurrentStep;
// With this step CreateDevice drops the row for any device number but 0, and nothing is built.
constexpr unsigned kZero = ms_OnlyNumberZero;
constexpr unsigned kLogger = ms_SetsLoggerFirst;
constexpr unsigned kEarlyClock = ms_ClockBeforeAnnounce;
// Rows that combine this with kEparsel rely on CreateDevice calling the setter before it builds
// the settings list, because the flag decides what the list defines.
constexpr unsigned kSettings = ms_SettingsWhenReal;
constexpr unsigned kEparsel = ms_Eparsel;
constexpr unsigned kTraceAdd = ms_TraceAnnounce;
constexpr unsigned kTraceBuild = ms_TraceBuild;

// One row per model type. model: the number the object stores (passed on by the based and classic forms);
// clock: the row clears the collection's clock-by-collection flag; fw: the lowest firmware taken live;
// make: the constructor, filled in as the model classes are built.
// clang-format off
// type code class                arguments     model clock fw   steps                     make  eparsel
const cModelRow kRows[] = {
  {0,  "00", "cBramelTov",        ma_SpareZero, 0,  false, 0,    0,                        none, none},
  {1,  "01", "cSarnTov",          ma_LoggerCw,  1,  false, 0,    0,                        none, none},
  {2,  "02", "cQuadSarnTov",      ma_LoggerCw,  1,  false, 0,    0,                        none, none},
  {3,  "04", "cPilvoTov",         ma_Standard,  3,  true,  0,    0,                        none, none},
  {4,  "03", "cOmbrelTov",        ma_Standard,  4,  true,  0,    0,                        none, none},
  {5,  "50", "cWoldeTov",         ma_Standard,  5,  true,  0,    0,                        none, none},
  {6,  "70", "cNembTov",          ma_Standard,  6,  true,  0,    0,                        none, none},
  {7,  "71", "cNembTovBlue",      ma_Standard,  6,  true,  0,    0,                        none, none},
  {8,  "72", "cNembTovRed",       ma_Standard,  6,  true,  0,    0,                        none, none},
  {9,  "88", "cSarnDA",           ma_Logger,    9,  true,  0,    kZero | kNoCur | kLogger, none, none},
  {12, "86", "cPex485pH",         ma_Sensor,    12, false, 0,    0,                        none, none},
  {13, "81", "cPex500",           ma_Sensor,    13, true,  0,    kEarlyClock,              none, none},
  {14, "82", "cMeteo",            ma_Station,   14, false, 0,    kNoCur,                   none, none},
  {16, "84", "cDov",              ma_Sensor,    16, false, 0,    0,                        none, none},
  {17, "40", "cBramel2Tov",       ma_SpareZero, 17, false, 0,    0,                        none, none},
  {18, "51", "cOldTarvikTov",     ma_Based,     18, true,  0,    0,                        none, none},
  {19, "c0", "cVellTov",          ma_Classic,   19, true,  0,    0,                        none, none},
  {20, "42", "cMultiplexTov",     ma_Standard,  20, true,  0,    0,                        none, none},
  {21, "c1", "cTovHalv",          ma_Classic,   21, true,  0,    0,                        none, none},
  {22, "c2", "cKr470",            ma_Classic,   22, true,  0,    0,                        none, none},
  {23, "c4", "cKarselTov",        ma_Classic,   23, true,  0,    0,                        none, none},
  {24, "c3", "cQoTov",            ma_Classic,   24, true,  0,    0,                        none, none},
  {25, "c5", "cBramelTovClassic", ma_Classic,   25, true,  0,    0,                        none, none},
  {26, "05", "cVell2Tov",         ma_Standard,  26, true,  0x87, kTraceAdd,                none, none},
  {27, "06", "cKarsel2Tov",       ma_Standard,  27, true,  0x87, 0,                        none, none},
  {28, "0a", "cBramel3Tov",       ma_Standard,  28, false, 0x88, 0,                        none, none},
  {29, "0b", "cLunTov",           ma_Based,     29, false, 0,    kSettings,                none, none},
  {30, "0e", "cLunTov",           ma_Based,     29, false, 0,    kSettings,                none, none},
  {31, "0c", "cTeskorTov",        ma_Standard,  31, false, 0,    0,                        none, none},
  {32, "89", "cUserDevice",       ma_User,      32, false, 0,    kNoCur,                   none, none},
  {33, "0b", "cLunTov",           ma_Based,     29, false, 0,    kSettings,                none, none},
  {34, "0e", "cLunTov",           ma_Based,     29, false, 0,    kSettings,                none, none},
  {35, "c6", "cZekTov",           ma_Classic,   35, true,  0,    0,                        none, none},
  {36, "11", "cGorveTov",         ma_Based,     36, false, 0,    kSettings | kEparsel,     none, none},
  {37, "13", "cFenroTov",         ma_NoComment, 37, true,  0,    0,                        none, none},
  {38, "12", "cMirdoTov",         ma_Standard,  1,  false, 0,    kTraceBuild,              none, none},
  {39, "14", "cGorveTovS",        ma_Based,     36, false, 0,    kSettings | kEparsel,     none, none},
  {40, "09", "cTarvikTov",        ma_Based,     40, true,  0,    kSettings,                none, none},
};
// clang-format on

std::map<int, cModelMaker>& Overrides() {
  // Created on first use, so the map is ready even when a call comes from the initialisation of a
  // static object in another source file.
  static std::map<int, cModelMaker> overrides;
  return overrides;
}

// Constructor and setter are kept together, so registering or removing a type changes both at
// once. The setter is null for models that have none.
struct RegisteredMaker {
  cModelMaker maker;
  cEparselSetter eparsel;
};

std::map<int, RegisteredMaker>& Registered() {
  static std::map<int, RegisteredMaker> registered;
  return registered;
}

}  // namespace

// Searches by type, not by the stored model number, which several rows share: types 29, 30, 33 and
// 34 all carry 29, and type 38 carries 1. The row lives in a static table, so the pointer stays
// valid and must not be freed.
const cModelRow* FindModelRow(int type) {
  for (const cModelRow& row : kRows)
    if (row.type == type) return &row;
  return nullptr;
}

const cModelRow* ModelRows(int& count) {
  count = static_cast<int>(std::size(kRows));
  return kRows;
}

// May return null, which the caller must check before calling. A replacement hides the registered
// constructor without removing it.
cModelMaker ModelMaker(const cModelRow& row) {
  auto found = Overrides().find(row.type);
  if (found != Overrides().end()) return found->second;
  auto registered = Registered().find(row.type);
  return registered != Registered().end() ? registered->second.maker : row.maker;
}

// Replacements carry no setter, so a type with a replaced constructor still gets the registered
// one. A registration with a null setter falls back to the row's entry, which may be null as well.
cEparselSetter ModelEparsel(const cModelRow& row) {
  auto registered = Registered().find(row.type);
  return registered != Registered().end() && registered->second.eparsel ? registered->second.eparsel : row.eparsel;
}

// A second call for the same type replaces both entries, so leaving out the setter drops one given
// earlier. A null maker removes the registration together with its setter, even if a setter is
// passed.
void RegisterModelMaker(int type, cModelMaker maker, cEparselSetter eparsel) {
  if (maker)
    Registered()[type] = {maker, eparsel};
  else
    Registered().erase(type);
}

// Null removes just the replacement; the registered constructor, if there is one, then applies
// again before the row's own.
void SetModelMakerOverride(int type, cModelMaker maker) {
  if (maker)
    Overrides()[type] = maker;
  else
    Overrides().erase(type);
}

// Registrations stay, so after this each type is back to its registered constructor or the row's.
void ClearModelMakerOverrides() { Overrides().clear(); }

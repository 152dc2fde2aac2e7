// The device-type table: type; code written to data files; every code read as the type; model name.
// The last row stands for type 41 and every number or code that the others do not cover.
#include "core/devicetypes.h"

namespace {

// RowOf uses the type number as index, so row n must describe type n and the unknown row must stay
// at 41. DeviceTypeFromCode searches rows 0 to 40 from the top, so a code listed twice would go to
// the lower type. Written and read codes need not agree: type 33 is written as "0b", which reads
// back as 29, and type 30 as "0e", which also reads as 29. "FF" is in no read list, so types 10
// and 15 come back as 41. Case counts: "M" is 19, "m" is unknown.
const cDeviceTypeRow kDeviceTypeRows[kDeviceTypeRowCount] = {
    // clang-format off
  // type code  codes read                    model name
  {  0, "00", {"00"},                       "BRAMEL-TOV"},
  {  1, "01", {"01", "0d", "41"},           "SARN-HEAD"},
  {  2, "02", {"02"},                       "QUAD-SARN-TOV"},
  {  3, "04", {"04"},                       "Other"},
  {  4, "03", {"03"},                       "Other"},
  {  5, "50", {"50", "10"},                 "Other"},
  {  6, "70", {"70"},                       "Other"},
  {  7, "71", {"71"},                       "Other"},
  {  8, "72", {"72"},                       "Other"},
  {  9, "88", {"88"},                       "Other"},
  { 10, "FF", {},                           "Other"},
  { 11, "85", {"85"},                       "Other"},
  { 12, "86", {"86"},                       "Other"},
  { 13, "81", {"81"},                       "PEX-500"},
  { 14, "82", {"82"},                       "Other"},
  { 15, "FF", {},                           "Other"},
  { 16, "84", {"84"},                       "Other"},
  { 17, "40", {"40"},                       "BRAMEL-TOV-II"},
  { 18, "51", {"51"},                       "Other"},
  { 19, "c0", {"c0", "M"},                  "VELL-TOV"},
  { 20, "42", {"42"},                       "Other"},
  { 21, "c1", {"c1", "I"},                  "TOV-HALV"},
  { 22, "c2", {"c2", "P"},                  "Other"},
  { 23, "c4", {"c4", "D"},                  "KARSEL-TOV"},
  { 24, "c3", {"c3", "X"},                  "Other"},
  { 25, "c5", {"c5", "j"},                  "Other"},
  { 26, "05", {"05", "07", "08", "1f"},     "VELL-TOV-II"},
  { 27, "06", {"06"},                       "Other"},
  { 28, "0a", {"0a"},                       "BRAMEL-TOV-III"},
  { 29, "0b", {"0b", "0e", "0f"},           "LUN-TOV"},
  { 30, "0e", {},                           "LUN-TOV"},
  { 31, "0c", {"0c"},                       "TESKOR-TOV"},
  { 32, "89", {"89"},                       "User-Device"},
  { 33, "0b", {"1b"},                       "LUN-TOV"},
  { 34, "0e", {"1e"},                       "LUN-TOV"},
  { 35, "c6", {"c6", "G"},                  "RX-7146"},
  { 36, "11", {"11"},                       "GORVE-TOV"},
  { 37, "13", {"13"},                       "FENRO-TOV-II"},
  { 38, "12", {"12"},                       "MIRDO-TOV"},
  { 39, "14", {"14"},                       "WOLDE-TOV"},
  { 40, "09", {"09"},                       "TARVIK-TOV"},
  { 41, "FF", {},                           "Other"},
    // clang-format on
};

}  // namespace

// The rows hold only literals and are in place before any constructor runs, so look-ups work
// during static initialisation too. Callers get a pointer to the constant array itself and must
// keep their index below kDeviceTypeRowCount.
const cDeviceTypeRow* DeviceTypeRows() { return kDeviceTypeRows; }

#include "devices/bustov/replylengths.h"

namespace {

// clang-format off
const cItemRule kBusTovRules[] = {
  {"KC", &itemshapes::Words},                                                   // chart samples
  {"KP", &itemshapes::Words},                                                   // pulse trace
  {"KO", [](const wxString& d) { return itemshapes::Blocks(d, 2); }},           // sensor data: type, then length
  {"KS", [](const wxString& d) { return itemshapes::Blocks(d, 2); }},           // sensor configuration: the same
  {"KR", [](const wxString& d) { return itemshapes::Blocks(d, 0); }},           // sensor values: length, then code
  {"KT", &itemshapes::Bytes},                                                   // a waiting text message: its bytes
  {"XCNR", &itemshapes::Bytes},                                                 // algae reference comments
  {"SE", &itemshapes::Fixed},                                                   // extended settings
  {"AR", &itemshapes::Fixed},                                                   // the clock
  {"MI", &itemshapes::Fixed},                                                   // memory size
  {"ML", &itemshapes::Fixed},                                                   // memory limits or file list
  {"MR", &itemshapes::Fixed},                                                   // memory records or file data
  {"XS", &itemshapes::Fixed},                                                   // spectrometer record
  {"XC", &itemshapes::Fixed},                                                   // algae analysis
  {"XP", &itemshapes::Fixed},                                                   // porometer result
  {"YS", &itemshapes::Fixed},                                                   // the multiplexer's head
  {"O",  &itemshapes::Fixed},                                                   // status
  {"R",  &itemshapes::Fixed},                                                   // pulse result
  {"S",  &itemshapes::Fixed},                                                   // settings
  {"T",  &itemshapes::Fixed},                                                   // identity
  {"L",  &itemshapes::Fixed},                                                   // light list
  {"G",  &itemshapes::Fixed},                                                   // gain of old instruments
};
// clang-format on

}  // namespace

std::span<const cItemRule> BusTovItemRules() { return kBusTovRules; }

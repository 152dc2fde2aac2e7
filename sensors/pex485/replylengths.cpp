// The items the sensor modules' replies carry, by their letters, with the shape each must keep from reply to
// reply. The bus fluorometer's items of the same letters are laid out otherwise, so the modules judge their
// replies by this table alone.
#include "sensors/pex485/pex485.h"

namespace {

// clang-format off
const cItemRule kModuleRules[] = {
  {"KX", [](const wxString& d) { return itemshapes::Samples(d, kPexChartSampleDigits); }},  // chart samples
  {"TR", &itemshapes::Fixed},                                                          // identity and comment
  {"SR", &itemshapes::Fixed},                                                          // settings registers
  {"XR", &itemshapes::Fixed},                                                          // a PAR calibration
  {"O",  &itemshapes::Fixed},                                                          // status, online values
  {"R",  &itemshapes::Fixed},                                                          // stored measurement
};
// clang-format on

}  // namespace

std::span<const cItemRule> PexModuleItemRules() { return kModuleRules; }

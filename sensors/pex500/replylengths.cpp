// The items the light meter's replies carry, by their letters, with the shape each must keep from reply to
// reply. The bus fluorometer's items of the same letters are laid out otherwise, so the meter judges its
// replies by this table alone.
#include "sensors/pex500/pex500.h"

namespace {

constexpr size_t kBlockAddressDigits = 4;

// A memory block: its place, then whole records; what a short place or a part record leaves must repeat.
cItemShape MemoryBlock(const wxString& digits) {
  if (digits.length() < kBlockAddressDigits) return {long(digits.length()) - long(kBlockAddressDigits), false};
  return itemshapes::Samples(digits.Mid(kBlockAddressDigits), kPex500RecordChars);
}

// clang-format off
const cItemRule kMeterRules[] = {
  {"KX", [](const wxString& d) { return itemshapes::Samples(d, kPex500ChartSampleDigits); }},  // chart samples
  {"KC", &itemshapes::Words},                                                             // fast samples
  {"MR", &MemoryBlock},                                                                   // memory block
  {"ML", &itemshapes::Fixed},                                                             // memory limits
  {"TR", &itemshapes::Fixed},                                                             // identity texts
  {"SR", &itemshapes::Fixed},                                                             // settings
  {"XR", &itemshapes::Fixed},                                                             // a PAR profile
  {"O",  &itemshapes::Fixed},                                                             // status
  {"R",  &itemshapes::Fixed},                                                             // measurement
};
// clang-format on

}  // namespace

std::span<const cItemRule> Pex500ItemRules() { return kMeterRules; }

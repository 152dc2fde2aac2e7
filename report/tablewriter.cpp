#include "report/tablewriter.h"

#include <array>
#include <charconv>
#include <string>

#include "core/tools/fixedpoint.h"
#include "core/tools/novalue.h"

namespace Export {

namespace {

// Up to 10^22 every power of ten is a double, so one division rounds value / 10^decimals to the double
// nearest it, as reading its decimal text does.
constexpr std::array<double, 23> kTablePowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

void cExport::SetFixedPoint(uint32_t row, uint32_t col, int32_t value, uint32_t decimals) {
  if (value == NO_VALUE) return SetNumber(row, col, double(value), decimals);
  if (decimals < kTablePowersOfTen.size())
    return SetNumber(row, col, double(value) / kTablePowersOfTen[decimals], decimals);
  const std::string text = FormatFixedPointRaw(value, int(decimals), false);
  double exact = 0;
  std::from_chars(text.data(), text.data() + text.size(), exact);
  SetNumber(row, col, exact, decimals);
}

}  // namespace Export

#include "batch/literals.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace {

// The "C" locale, so that a locale set by the window toolkit (LC_NUMERIC) never changes how a number reads.
locale_t ClassicLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

double ReadCDouble(const std::string& text) { return strtod_l(text.c_str(), nullptr, ClassicLocale()); }

cNumber ReadNumberLiteral(const std::string& text) {
  cNumber n;
  n.SetFromDouble(ReadCDouble(text));
  return n;
}

cNumber ReadTimeLiteral(const std::string& text) {
  std::vector<double> parts;
  size_t start = 0;
  for (;;) {
    size_t colon = text.find(':', start);
    parts.push_back(std::trunc(ReadCDouble(text.substr(start, colon - start))));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  // Hours and minutes, as users write 8:00 for eight o'clock; a third part adds the seconds.
  if (parts.size() == 2) parts.push_back(0);
  double total = 0;
  for (double part : parts) {
    if (!std::isfinite(part)) return cNumber::None();
    total = total * 60 + part;
  }
  if (std::fabs(total) > 2147483647.0) return cNumber::None();
  return cNumber(static_cast<int32_t>(total), 0);
}

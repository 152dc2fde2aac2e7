/*
 * Compares names by up to three keys: whether there is a "(", then the device number, then the
 * whole text, which orders names whose numbers are equal.
 */
#include "core/tools/varnames.h"

#include "core/tools/decimaltext.h"

namespace {

// The number of a device copy "Name(#n)": from two places after the first "(" up to the next ")".
int32_t DeviceNumber(const wxString& name, size_t open) {
  // Skips "(#": in "Hb(#12)" open is 2, start 4 and close 6, so "12" is parsed. Without a ")" the
  // rest of the name is taken.
  size_t start = open + 2;
  if (start >= name.length()) return ParseIntOrNone(wxString(), true);
  size_t close = name.find(')', start);
  size_t length = close == wxString::npos ? wxString::npos : close - start;
  return ParseIntOrNone(name.substr(start, length), true);
}

}  // namespace

int CompareVariableNames(const wxString& a, const wxString& b) {
  size_t openA = a.find('(');
  size_t openB = b.find('(');
  bool deviceA = openA != wxString::npos;
  bool deviceB = openB != wxString::npos;
  if (deviceA != deviceB) return deviceA ? 1 : -1;
  if (deviceA) {
    int32_t numberA = DeviceNumber(a, openA);
    int32_t numberB = DeviceNumber(b, openB);
    if (numberA != numberB) return numberA < numberB ? -1 : 1;
  }
  int plain = a.compare(b);
  return plain < 0 ? -1 : plain > 0 ? 1 : 0;
}

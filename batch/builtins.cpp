#include "batch/builtins.h"

#include "batch/batchclock.h"
#include "batch/suntimes.h"
#include "batch/variables.h"
#include "core/devicecollection.h"
#include "core/variablestore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct cBuiltInName {
  const wchar_t* name;  // wide, so that a comparison converts nothing
  eBuiltIn which;
};

// In the order in which names are compared.
const cBuiltInName builtInNames[] = {
    // clang-format off
    {L"NOW",             eBuiltIn::Now},
    {L"CurrentChannel",  eBuiltIn::CurrentChannel},
    {L"YEAR",            eBuiltIn::Year},
    {L"DAYOFMONTH",      eBuiltIn::DayOfMonth},
    {L"MONTH",           eBuiltIn::Month},
    {L"DATE",            eBuiltIn::Date},
    {L"DAYOFWEEK",       eBuiltIn::DayOfWeek},
    {L"TIMER",           eBuiltIn::Timer},
    {L"CALCSUNRISE",     eBuiltIn::CalcSunrise},
    {L"CALCSUNSET",      eBuiltIn::CalcSunset},
    // clang-format on
};

uint32_t ClockLow32() { return static_cast<uint32_t>(BatchClock().NowMs()); }

cNumber Whole(int64_t v) { return cNumber(static_cast<int32_t>(v), 0); }

// The value in thousandths, exact; the value must have one.
int64_t Thousandths(cNumber v) {
  int64_t t = v.scaled;
  for (int32_t d = v.decimals; d < 3; ++d) t *= 10;
  for (int32_t d = v.decimals; d > 3; --d) t /= 10;
  return t;
}

// Halves away from zero: 2.5 gives 3, -2.5 gives -3.
int32_t RoundToInteger(cNumber v) {
  int64_t t = Thousandths(v);
  int64_t q = t / 1000, r = t % 1000;
  if (r >= 500) ++q;
  if (r <= -500) --q;
  return static_cast<int32_t>(q);
}

cLocalTime LocalNow() {
  const cBatchClock& clock = BatchClock();
  return clock.Local(clock.NowMs());
}

}  // namespace

eBuiltIn FindBuiltIn(const wxString& fullName) {
  // Every read of a variable passes here: most names are not built-in and differ at the first characters.
  const std::wstring& name = fullName.ToStdWstring();
  for (const auto& row : builtInNames)
    if (name == row.name) return row.which;
  return eBuiltIn::None;
}

cNumber ReadBuiltIn(eBuiltIn which, cVariables& scope) {
  switch (which) {
    case eBuiltIn::CurrentChannel: return Whole(GetVariableStore()->CurrentDevice());
    case eBuiltIn::Timer: {
      uint32_t elapsed = ClockLow32() - static_cast<uint32_t>(scope.GetTimerBase());
      cNumber n;
      n.SetFromDouble(elapsed / 1000.0);
      return n;
    }
    case eBuiltIn::CalcSunrise:
    case eBuiltIn::CalcSunset:
      return CalcSunTime(scope.GetStoredValue("DEVICELONGITUDE"), scope.GetStoredValue("DEVICELATITUDE"),
                         which == eBuiltIn::CalcSunrise);
    case eBuiltIn::None: return cNumber();
    default: break;
  }
  cLocalTime t = LocalNow();
  switch (which) {
    // clang-format off
    case eBuiltIn::Now:        return Whole(t.hour * 3600 + t.minute * 60 + t.second);
    case eBuiltIn::Year:       return Whole(t.year);
    case eBuiltIn::DayOfMonth: return Whole(t.day);
    case eBuiltIn::Month:      return Whole(t.month);
    case eBuiltIn::Date:       return Whole(int64_t(t.year) * 10000 + t.month * 100 + t.day);
    case eBuiltIn::DayOfWeek:  return Whole(t.weekday);
    default:                   return cNumber();
      // clang-format on
  }
}

void WriteBuiltIn(eBuiltIn which, cNumber value, cVariables& scope) {
  // A value-less assignment has nothing to make current or to restart at.
  if (!value.HasValue()) return;
  if (which == eBuiltIn::CurrentChannel) {
    scope.SetCurrentChannel(RoundToInteger(value), false);
  } else if (which == eBuiltIn::Timer) {
    scope.SetTimerBase(static_cast<int32_t>(ClockLow32() - static_cast<uint32_t>(Thousandths(value))));
  }
}

void StepBuiltIn(eBuiltIn which, bool up, cVariables& scope) {
  if (which == eBuiltIn::CurrentChannel) {
    if (cDeviceCollection* devices = GetDeviceCollection()) devices->SelectAdjacentDevice(up);
  } else if (which == eBuiltIn::Timer) {
    // One second more on the stopwatch means a base one second earlier.
    uint32_t base = static_cast<uint32_t>(scope.GetTimerBase());
    scope.SetTimerBase(static_cast<int32_t>(up ? base - 1000u : base + 1000u));
  }
}

bool IsBuiltInString(const wxString& name) { return name == "DATE" || name == "TIME"; }

wxString ReadBuiltInString(const wxString& name) {
  cLocalTime t = LocalNow();
  if (name == "DATE") return wxString::Format("%04d-%02d-%02d", t.year, t.month, t.day);
  if (name == "TIME") return wxString::Format("%02d:%02d:%02d", t.hour, t.minute, t.second);
  return wxString();
}

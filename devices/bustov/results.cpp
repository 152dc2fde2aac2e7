// The pulse result item "R": one fixed-layout record per saturation pulse, which becomes the pending record
// (completed by its trace) and the last record (kept for display).
#include "core/tools/hexparse.h"
#include "core/tools/timestamps.h"
#include "core/tools/traceline.h"
#include "core/valuetypeids.h"
#include "data/satmeasure.h"
#include "devices/bustov/bustov.h"
#include "devices/replyfields.h"

namespace {

// Field positions of the result item, after its letter.
enum : int {
  srFirst = 0,
  srSecond = 4,
  srMeasureNumber = 8,
  srPar = 12,
  srTemperature = 16,
  srTimeFlag = 20,
  srFlags = 21,
  srMark = 22,
  srFoPrime = 24,
  srAge = 28,
};

}  // namespace

void cBusTov::ParseSatResult(const wxString& item, int64_t answerTime) {
  int flags = ParseHexUnsigned(item.Mid(srFlags, 1));
  bool foFm = flags & 0x01;
  if (flags & 0x02) SendWarning(wxString::Format("Ft signal overflow in SAT-pulse on device #%d", deviceNumber));
  bool timedNow = ParseHexUnsigned(item.Mid(srTimeFlag, 1)) & 0x01;
  int first = SignedWordOrNone(item, srFirst);
  int second = SignedWordOrNone(item, srSecond);
  if (foFm && second == NO_VALUE) {
    referenceValid = false;
    referenceFo = referenceFm = NO_VALUE;
  } else if (foFm) {
    referenceValid = true;
    referenceFo = first;
    referenceFm = second;
  }
  auto mark = static_cast<char>(ParseHexUnsigned(item.Mid(srMark, 2)));
  if (FileSafeMark(mark) != mark) {
    WriteTraceLine("Pulse mark " + std::to_string(uint8_t(mark)) + " is no printable character: taken as blank");
    mark = ' ';
  }
  int foPrime = ParseHexUnsigned(item.Mid(srFoPrime, 4));
  if (foPrime == 0x7fff || foFm || !HasFeature(fwFoPrime)) foPrime = NO_VALUE;
  lastSat.reset();
  if (!timedNow && HasFeature(fwPulseAge))
    pulseTime = answerTime - 10 * static_cast<int64_t>(ParseHexUnsigned(item.Mid(srAge, 4))) + 400;
  else if (timedNow && !(owedOverLoss && pulseTime != 0))
    // "Now" is the fetch: the result of a pulse taken before the device was lost keeps the time it had.
    pulseTime = NowMs();
  // A pulse shorter than the poll cycle was never seen by a status poll: it is timed by its answer.
  if (pulseTime == 0) pulseTime = answerTime;
  int par = HexWordValue(item.Mid(srPar), hexPlain, 1);
  int temperature = HexWordValue(item.Mid(srTemperature), hexPlain, 1);
  int ef = VariableValue("EF");
  if (ReportsMeasureNumber())
    measureNumber = ParseHexUnsigned(item.Mid(srMeasureNumber, 4));
  else if (pulseResultOwed && owedPulseNumbered)
    measureNumber = owedMeasureNumber;
  auto make = [&] {
    if (referenceValid)
      return std::make_unique<cSatMeasure>(pulseTime, deviceNumber, modelNumber, measureNumber, first, second, par,
                                           temperature, ef, foPrime, referenceFo, referenceFm, foFm, mark, !timedNow);
    return std::make_unique<cSatMeasure>(pulseTime, deviceNumber, modelNumber, measureNumber, first, second, par,
                                         temperature, ef, foPrime, foFm, mark, !timedNow);
  };
  pendingSat = make();
  lastSat = make();
  if (foFm) referenceFvFm = pendingSat->GetValue(vt_Fv);
  pulseTime = 0;
  pulseResultOwed = false;
  owedPulseNumbered = false;
  owedOverLoss = false;
  resultFetchAsked = false;
}

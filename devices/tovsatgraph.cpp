// The pulse trace of a saturation pulse: it completes the pending record, which then goes to the data, and
// ends the pulse and a curve that waited for it.
#include <string>

#include "core/commands.h"
#include "core/tools/hexparse.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "data/satmeasure.h"
#include "devices/tov.h"

namespace {

wxString Decimal(int value) { return value == NO_VALUE ? wxString("-") : wxString(std::to_string(value)); }

}  // namespace

void cTov::OnSatGraph(const wxString& text) {
  // The extra values join the records before lastSat is posted below, so that they can go out
  // together with its own values.
  if (!extraSatIds.empty()) {
    if (pendingSat) pendingSat->AddExtraValues(extraSatIds, extraSatValues);
    if (lastSat) lastSat->AddExtraValues(extraSatIds, extraSatValues);
  }
  if (lastSat) SendMeasureCommands(*lastSat, false);
  if (!text.empty()) {
    // Four hex digits make one sample: 10 characters give 2 samples, and the 2 left over are
    // dropped.
    size_t n = text.length() / 4;
    std::vector<int32_t> samples;
    wxString list;
    for (size_t i = 0; i < n; ++i) {
      int32_t sample = ParseHex(text.Mid(i * 4, 4), true);
      samples.push_back(sample);
      if (i > 0) list += ",";
      list += Decimal(sample);
    }
    // F 350, Fm' 900 and the samples 348 and 351 end up as 50:[350:900],348,351, with a dash for a
    // missing value.
    if (lastSat)
      list = "[" + Decimal(lastSat->GetValue(vt_F)) + ":" + Decimal(lastSat->GetValue(vt_FmPrime)) + "]," + list;
    satGraphText = "50:" + list;
    PostPlainCommand(wxString::Format("SATGraph(#%d)=", deviceNumber) + satGraphText, false);
    if (current) PostPlainCommand("SATGraph=" + satGraphText, false);
    if (pendingSat)
      pendingSat->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(0, deviceNumber, modelNumber, measureNumber, 50, 1,
                                                                    std::move(samples)));
  }
  if (!pendingSat) return;
  // The move leaves pendingSat null, so a further trace without a new pulse still refreshes the
  // graph text but returns above, before any delivery or switching off.
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(pendingSat)));
  EndCurveRun();
  for (const char* name : {"S", "FOFM"})
    if (SettingValue(name) == 1) StoreSwitch(name, 0);
}

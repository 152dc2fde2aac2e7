// A saturation pulse of a light curve with its PAR and ETR set directly (NO_VALUE for a missing one).
#pragma once
#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "data/measure.h"

namespace datatest {

class LightPulse : public cMeasure {
 public:
  LightPulse(int64_t time, int device, int number, int32_t par, int32_t etr)
      : cMeasure(kTypeSatMeasure, time, number, device, 26, false, {par, etr}) {}
  int32_t GetValue(int id) const override { return id == 8 ? values[0] : id == 11 ? values[1] : NO_VALUE; }
  const int32_t* GetValueTypeIds() const override { return kIds; }
  wxString GetTypeTag() const override { return "F"; }
  wxString ToFileLine(bool) const override { return "F"; }

 private:
  static constexpr int32_t kIds[2] = {vt_PAR, vt_ETR};
};

}  // namespace datatest

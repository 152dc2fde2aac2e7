#include "data/satmeasure.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "data/pulsearithmetic.h"

namespace {

constexpr int32_t kShortIds[] = {vt_F, vt_FmPrime, vt_PAR, vt_YII, vt_EtrFactor, vt_ETR, vt_Temp, vt_FoPrime};
constexpr int32_t kExtendedIds[] = {vt_F,  vt_FmPrime, vt_PAR,     vt_YII, vt_YNO, vt_YNPQ, vt_EtrFactor, vt_ETR, vt_Fo,
                                    vt_Fm, vt_Fv,      vt_FoPrime, vt_qP,  vt_qL,  vt_qN,   vt_NPQ,       vt_Temp};

// The place of each fixed id in a pulse's values, as every layout of the list gives it, -1 for the other ids:
// known when compiling, so that a pulse's own values are placed without asking its layout.
template <size_t N>
constexpr std::array<int8_t, kValueTypeCount> FixedPositions(const int32_t (&ids)[N]) {
  std::array<int8_t, kValueTypeCount> positions{};
  for (auto& position : positions) position = -1;
  for (size_t i = 0; i < N; ++i) positions[size_t(ids[i])] = int8_t(i);
  return positions;
}
constexpr std::array<int8_t, kValueTypeCount> kShortPositions = FixedPositions(kShortIds);
constexpr std::array<int8_t, kValueTypeCount> kExtendedPositions = FixedPositions(kExtendedIds);

// Never freed: records that outlive everything else still point into the layouts.
cLayoutRegistry& Registry(bool extended) {
  static auto* shortLayouts = new cLayoutRegistry({std::begin(kShortIds), std::end(kShortIds)});
  static auto* extendedLayouts = new cLayoutRegistry({std::begin(kExtendedIds), std::end(kExtendedIds)});
  return extended ? *extendedLayouts : *shortLayouts;
}

// The layouts without extra values; the first of each registry.
const cValueLayout& BaseLayout(bool extended) {
  static const cValueLayout* shortLayout = &Registry(false).Find({});
  static const cValueLayout* extendedLayout = &Registry(true).Find({});
  return extended ? *extendedLayout : *shortLayout;
}

// The underwater record's ids: the depth, then a pulse layout.
std::vector<int32_t> WithDepth(const std::vector<int32_t>& ids) {
  std::vector<int32_t> list{vt_Depth};
  list.insert(list.end(), ids.begin(), ids.end());
  return list;
}

}  // namespace

const std::vector<int32_t>& ShortPulseIds() { return Registry(false).FixedIds(); }
const std::vector<int32_t>& ExtendedPulseIds() { return Registry(true).FixedIds(); }

cSatMeasure::cSatMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber, int32_t f,
                         int32_t fmPrime, int32_t par, int32_t temperature, int32_t etrFactor, int32_t foPrime,
                         bool foFm, char mark, bool regular)
    : cMeasure(kTypeSatMeasure, time, measureNumber, deviceNumber, modelNumber, false, {}),
      layout(&BaseLayout(false)),
      regular(regular) {
  this->foFm = foFm;
  this->mark = mark;
  StoreShortValues(f, fmPrime, par, temperature, etrFactor, foPrime);
}

cSatMeasure::cSatMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber, int32_t f,
                         int32_t fmPrime, int32_t par, int32_t temperature, int32_t etrFactor, int32_t foPrime,
                         int32_t fo, int32_t fm, bool foFm, char mark, bool regular)
    : cMeasure(kTypeSatMeasure, time, measureNumber, deviceNumber, modelNumber, false, {}),
      layout(&BaseLayout(true)),
      extended(true),
      regular(regular) {
  this->foFm = foFm;
  this->mark = mark;
  // Stored in the extended layout at once, as the short record would be moved there.
  StoreShortValues(f, fmPrime, par, temperature, etrFactor, foPrime);
  StoreQuenching(fo, fm);
  foPrimeCalculated = foPrime == NO_VALUE && Pulse(vt_FoPrime) != NO_VALUE;
}

cSatMeasure::~cSatMeasure() = default;

void cSatMeasure::StoreShortValues(int32_t f, int32_t fmPrime, int32_t par, int32_t temperature, int32_t etrFactor,
                                   int32_t foPrime) {
  values.assign(size_t(layout->ValueCount()), NO_VALUE);
  const cPulseSlots pulse = PulseSlots();
  pulse[vt_F] = f;
  pulse[vt_FmPrime] = fmPrime;
  pulse[vt_PAR] = par;
  pulse[vt_Temp] = temperature;
  pulse[vt_FoPrime] = foPrime;
  // ETR is computed with the factor as stored, so that a reader recomputing it from the file agrees.
  pulse[vt_EtrFactor] = StoredEtrFactor(etrFactor);
  pulse[vt_YII] = EffectiveYield(f, fmPrime);
  pulse[vt_ETR] = ElectronTransportRate(pulse[vt_YII], par, pulse[vt_EtrFactor]);
}

cSatMeasure::cPulseSlots cSatMeasure::PulseSlots() {
  return {values.data() + leading, (extended ? kExtendedPositions : kShortPositions).data()};
}

// Moves the short values, and the extra values behind them, to their places in the extended layout.
void cSatMeasure::ConvertToExtended() {
  if (extended) return;
  const cValueLayout& shortLayout = BaseLayout(false);
  const cValueLayout& extendedLayout = BaseLayout(true);
  const cValueLayout& target = extraAttached ? Registry(true).Find(layout->dynamicIds) : extendedLayout;
  // In the record's own kind of array: a vector would be copied into it once more.
  cValueArray moved;
  moved.assign(size_t(leading + target.ValueCount()), NO_VALUE);
  std::copy(values.begin(), values.begin() + leading, moved.begin());
  for (int32_t id : kShortIds)
    moved[size_t(leading + kExtendedPositions[size_t(id)])] = values[size_t(leading + kShortPositions[size_t(id)])];
  for (size_t k = 0; k < layout->dynamicIds.size(); ++k) {
    const int32_t id = layout->dynamicIds[k];
    moved[size_t(leading + target.DynamicPosition(id))] = values[size_t(leading + shortLayout.ValueCount()) + k];
  }
  values = std::move(moved);
  layout = &target;
  extended = true;
}

void cSatMeasure::StoreQuenching(int32_t fo, int32_t fm) {
  const cPulseSlots pulse = PulseSlots();
  pulse[vt_Fo] = fo;
  pulse[vt_Fm] = fm;
  const cQuenching q =
      ComputeQuenching({pulse[vt_F], pulse[vt_FmPrime], pulse[vt_YII], pulse[vt_FoPrime], foFm}, fo, fm);
  pulse[vt_Fv] = q.fvFm;
  pulse[vt_qP] = q.qP;
  pulse[vt_qN] = q.qN;
  pulse[vt_NPQ] = q.npq;
  pulse[vt_qL] = q.qL;
  pulse[vt_YNO] = q.yNo;
  pulse[vt_YNPQ] = q.yNpq;
  pulse[vt_FoPrime] = q.foPrime;
}

// An estimate made here is marked as one, or the next save would write it as a measured Fo'.
void cSatMeasure::SetFoFm(int32_t fo, int32_t fm) {
  ConvertToExtended();
  const bool foPrimeMissing = Pulse(vt_FoPrime) == NO_VALUE;
  StoreQuenching(fo, fm);
  if (foPrimeMissing && Pulse(vt_FoPrime) != NO_VALUE) foPrimeCalculated = true;
}

void cSatMeasure::AddExtraValues(const std::vector<int32_t>& ids, const std::vector<int32_t>& extraValues) {
  if (extraAttached || leading > 0) return;
  const cValueLayout& target = Registry(extended).Find(ids);
  values.resize(size_t(target.ValueCount()), NO_VALUE);
  for (size_t i = 0; i < ids.size() && i < extraValues.size(); ++i)
    values[size_t(target.DynamicPosition(ids[i]))] = extraValues[i];
  layout = &target;
  extraAttached = true;
}

void cSatMeasure::SetSatGraph(std::unique_ptr<cMultiOnlineMeasure> newTrace) { trace = std::move(newTrace); }

wxString cSatMeasure::GetTypeTag() const {
  if (!regular) return L"*";
  return foFm ? L"FO" : L"F";
}

const int32_t* cSatMeasure::GetValueTypeIds() const { return layout->ids.data(); }

void cSatMeasure::PutInFront(int32_t value) {
  values.insert_front(value);
  ++leading;
}

cNembSatMeasure::cNembSatMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber,
                                 int32_t f, int32_t fmPrime, int32_t par, int32_t temperature, int32_t etrFactor,
                                 int32_t foPrime, int32_t depth, bool foFm, char mark)
    : cSatMeasure(time, deviceNumber, modelNumber, measureNumber, f, fmPrime, par, temperature, etrFactor, foPrime,
                  foFm, mark, true) {
  PutInFront(depth);
}

cNembSatMeasure::cNembSatMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber,
                                 int32_t f, int32_t fmPrime, int32_t par, int32_t temperature, int32_t etrFactor,
                                 int32_t foPrime, int32_t depth, int32_t fo, int32_t fm, bool foFm, char mark)
    : cSatMeasure(time, deviceNumber, modelNumber, measureNumber, f, fmPrime, par, temperature, etrFactor, foPrime, fo,
                  fm, foFm, mark, true) {
  PutInFront(depth);
}

int32_t cNembSatMeasure::GetValue(int id) const { return id == vt_Depth ? values.front() : cSatMeasure::GetValue(id); }

const int32_t* cNembSatMeasure::GetValueTypeIds() const {
  static const auto* shortIds = new std::vector<int32_t>(WithDepth(ShortPulseIds()));
  static const auto* extendedIds = new std::vector<int32_t>(WithDepth(ExtendedPulseIds()));
  return IsExtended() ? extendedIds->data() : shortIds->data();
}

// Records whose value list comes from a shared definition: the fixed value types of their kind followed by
// the dynamic ids that a device or a file line names. Records of one layout share its tables.
#pragma once
#include <memory>
#include <wx/arrstr.h>

#include "data/measure.h"
#include "data/valuelayout.h"

// The definition of one kind: its fixed ids and the layouts registered over them. One per kind, made on first
// use and kept until the program ends.
class cDynMeasAdmin {
 public:
  static cDynMeasAdmin& ForKind(int kind);
  // The kind's fixed value-type ids, in position order.
  static std::vector<int32_t> FixedIdsOfKind(int kind);

  const cValueLayout& FindLayout(const std::vector<int32_t>& dynamicIds) { return registry.Find(dynamicIds); }
  const std::vector<int32_t>& FixedIds() const { return registry.FixedIds(); }
  size_t LayoutCount() const { return registry.LayoutCount(); }

 private:
  explicit cDynMeasAdmin(int kind) : registry(FixedIdsOfKind(kind)) {}

  cLayoutRegistry registry;
};

// Definition kinds.
inline constexpr int kDynKindLightMeter = 0;
inline constexpr int kDynKindPex500Old = 1;
inline constexpr int kDynKindPex485pH = 2;
inline constexpr int kDynKindPex485pHOnline = 3;
inline constexpr int kDynKindPex500 = 4;
inline constexpr int kDynKindTovOnline = 5;
inline constexpr int kDynKindUserDevice = 6;
inline constexpr int kDynKindAlgaeAnalysis = 7;
inline constexpr int kDynKindPorometer = 8;

// A stored light-meter reading: every value is named by its id (definition kind 0, no fixed ids).
class cLightMeterMeasure : public cMeasure {
 public:
  // values[i] is the value of ids[i]; a missing one is NO_VALUE, values beyond the ids are dropped.
  cLightMeterMeasure(int64_t time, int32_t deviceNumber, int32_t measureNumber, const std::vector<int32_t>& ids,
                     const std::vector<int32_t>& values);

  wxString GetTypeTag() const override { return L"LM"; }
  wxString ToFileLine(bool utc) const override;
  void AppendFileBytes(std::string& out, bool utc) const override;
  int32_t GetValue(int id) const override;
  const int32_t* GetValueTypeIds() const override { return layout->ids.data(); }
  const std::vector<int32_t>& GetDynamicIds() const { return layout->dynamicIds; }

 private:
  const cValueLayout* layout;
};

class cDynMeasure : public cMeasure {
 public:
  wxString ToFileLine(bool utc) const override;
  void AppendFileBytes(std::string& out, bool utc) const override;
  int32_t GetValue(int id) const override;
  const int32_t* GetValueTypeIds() const override { return layout->ids.data(); }
  // Ignored for an id that the record does not carry.
  virtual void SetValue(int id, int32_t value);

  // The ids after the kind's fixed ones, in position order; FixedCount() values come before them.
  const std::vector<int32_t>& GetDynamicIds() const { return layout->dynamicIds; }
  int32_t FixedCount() const { return GetValueCount() - int32_t(layout->dynamicIds.size()); }

 protected:
  // values: the kind's fixed values in fixed-list order, then one per dynamic id. Exactly the kind's fixed
  // count is taken: missing fixed values are NO_VALUE, extra ones are dropped. slow gives type 17, else 22.
  cDynMeasure(int64_t time, int32_t modelNumber, int32_t deviceNumber, int32_t measureNumber,
              const std::vector<int32_t>& dynamicIds, const std::vector<int32_t>& values, int kind, bool slow);

 private:
  const cValueLayout* layout;
};

// The record classes of the dynamic family; they differ only in their tag.
template <const char* kTag>
class cTaggedDynMeasure : public cDynMeasure {
 public:
  cTaggedDynMeasure(int64_t time, int32_t modelNumber, int32_t deviceNumber, int32_t measureNumber,
                    const std::vector<int32_t>& dynamicIds, const std::vector<int32_t>& values, int kind, bool slow)
      : cDynMeasure(time, modelNumber, deviceNumber, measureNumber, dynamicIds, values, kind, slow) {}
  wxString GetTypeTag() const override { return wxString::FromAscii(kTag); }
};

inline constexpr char kTagPex500[] = "PEX";
inline constexpr char kTagPex500Old[] = "LM5";
inline constexpr char kTagPex485pH[] = "PH";
inline constexpr char kTagPex485pHOnline[] = "PHO";
inline constexpr char kTagDynTovOnline[] = "DO";
inline constexpr char kTagAlgaeAnalysis[] = "AA";
inline constexpr char kTagPorometer[] = "P";
inline constexpr char kTagUserDevice[] = "US";

// clang-format off
using cPex500Measure          = cTaggedDynMeasure<kTagPex500>;
using cPex500MeasureOld       = cTaggedDynMeasure<kTagPex500Old>;
using cPex485pHMeasure        = cTaggedDynMeasure<kTagPex485pH>;
using cPex485pHOnlineMeasure  = cTaggedDynMeasure<kTagPex485pHOnline>;
using cDynTovOnlineMeasure    = cTaggedDynMeasure<kTagDynTovOnline>;
using cAlgaeAnalysisMeasure   = cTaggedDynMeasure<kTagAlgaeAnalysis>;
using cPorometerMeasure       = cTaggedDynMeasure<kTagPorometer>;
using cUserDeviceMeasure      = cTaggedDynMeasure<kTagUserDevice>;
// clang-format on

// The dynamic record of a data-file line with one of the tags "DO", "PEX", "LM5", "PH", "PHO", "AA" and "P";
// fields are those after the device number. None for any other tag.
std::unique_ptr<cDynMeasure> CreateDynMeasureFromFields(int64_t time, const wxString& tag, int32_t measureNumber,
                                                        int32_t deviceNumber, int32_t modelNumber,
                                                        const wxArrayString& fields);

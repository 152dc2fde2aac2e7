// Records that carry values: a positional array of fixed-point values, each named by a value-type id.
#pragma once
#include <vector>

#include "data/record.h"
#include "data/valuearray.h"

class cSatMeasure;

// Type codes of the measures.
inline constexpr int32_t kTypeSatMeasure = 15;
inline constexpr int32_t kTypeLightMeterMeasure = 16;
inline constexpr int32_t kTypeSlowDynMeasure = 17;
inline constexpr int32_t kTypeOnlineMeasure = 19;
inline constexpr int32_t kTypeMultiOnlineMeasure = 20;
inline constexpr int32_t kTypeUniversalOnlineMeasure = 21;
inline constexpr int32_t kTypeFastDynMeasure = 22;

class cMeasure : public cRecord {
 public:
  const cMeasure* AsMeasure() const override { return this; }
  // The measure as a saturation pulse (of any pulse class), none for the other measures: cheaper than a
  // dynamic_cast where the report rows ask it.
  virtual const cSatMeasure* AsPulse() const { return nullptr; }
  // The value whose value type has this display label; NO_VALUE for a label that no type has.
  virtual int32_t GetValueByName(const wxString& label) const;
  // NO_VALUE when the record has no value of this type.
  virtual int32_t GetValue(int id) const = 0;
  // True when the value was estimated rather than measured.
  virtual bool IsValueCalculated(int id) const;
  // GetValueCount() values in position order.
  const int32_t* GetValues() const { return values.data(); }
  // The value type of each position (a sample series names all its samples with one id).
  virtual const int32_t* GetValueTypeIds() const = 0;
  bool HasValueType(int id) const;
  // The value of id as a data-file field: the type's decimals, "~" before a calculated value, "-" for
  // NO_VALUE; raw keeps the stored unit (files always hold Celsius).
  wxString FormatValue(int id, bool raw) const;

  int32_t GetValueCount() const { return int32_t(values.size()); }
  int32_t GetMeasureNumber() const { return measureNumber; }
  // The data object renumbers the measures of a data set.
  void SetMeasureNumber(int32_t number) { measureNumber = number; }
  int32_t GetDeviceNumber() const { return deviceNumber; }
  int32_t GetModelNumber() const { return modelNumber; }
  bool IsFoFm() const { return foFm; }
  bool IsFast() const { return fast; }
  char GetMark() const { return mark; }
  void SetMark(char newMark) { mark = newMark; }

 protected:
  cMeasure(int32_t typeCode, int64_t time, int32_t measureNumber, int32_t deviceNumber, int32_t modelNumber, bool fast,
           cValueArray values);
  // How many entries GetValueTypeIds holds.
  virtual int32_t GetValueTypeIdCount() const { return GetValueCount(); }

  // The numbers first: they fill the record's tail behind its time, so that the record stays small.
 private:
  int32_t measureNumber;
  int32_t deviceNumber;  // the bus address or channel of the device that measured
  int32_t modelNumber;   // that device's type number

 protected:
  cValueArray values;
  bool foFm = false;  // a dark-adapted Fo/Fm pulse
  char mark = ' ';    // the user's mark character

 private:
  bool fast;  // an online record: renumbering gives it the number of its group
};

// values resized to count: what is missing becomes NO_VALUE, what is beyond is dropped.
std::vector<int32_t> FitValues(std::vector<int32_t> values, size_t count);

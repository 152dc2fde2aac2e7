// Online records: samples that a device sends while it measures, between the saturation pulses.
#pragma once
#include "data/measure.h"

// One online sample of a fluorometer: PAR (id 2), temperature (id 3) and, when given, Ft (id 1).
class cOnlineMeasure : public cMeasure {
 public:
  cOnlineMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber, int32_t par,
                 int32_t temperature, int32_t ft);
  cOnlineMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber, int32_t par,
                 int32_t temperature);

  wxString GetTypeTag() const override { return L"O"; }
  wxString ToFileLine(bool utc) const override;
  void AppendFileBytes(std::string& out, bool utc) const override;
  int32_t GetValue(int id) const override;
  // Always 2, 3, 1; only the first GetValueCount() of them are carried.
  const int32_t* GetValueTypeIds() const override;
};

// Equally spaced samples of one value type, oldest first; also the pulse trace of a saturation pulse.
class cMultiOnlineMeasure : public cMeasure {
 public:
  cMultiOnlineMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber,
                      int32_t intervalMs, int32_t valueTypeId, std::vector<int32_t> samples);

  wxString GetTypeTag() const override { return L"MO"; }
  wxString ToFileLine(bool utc) const override;
  void AppendFileBytes(std::string& out, bool utc) const override;
  // The first sample for its own id.
  int32_t GetValue(int id) const override;
  const int32_t* GetValueTypeIds() const override { return &valueTypeId; }

  int32_t GetValueTypeId() const { return valueTypeId; }
  int32_t GetInterval() const { return intervalMs; }

 protected:
  int32_t GetValueTypeIdCount() const override { return 1; }

 private:
  int32_t valueTypeId;
  int32_t intervalMs;
};

// Any list of value types with their values.
class cUniversalOnlineMeasure : public cMeasure {
 public:
  // values is fitted to the ids: a missing value is NO_VALUE, values beyond the ids are dropped.
  cUniversalOnlineMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber,
                          std::vector<int32_t> ids, std::vector<int32_t> values);

  wxString GetTypeTag() const override { return L"UO"; }
  wxString ToFileLine(bool utc) const override;
  void AppendFileBytes(std::string& out, bool utc) const override;
  int32_t GetValue(int id) const override;
  const int32_t* GetValueTypeIds() const override { return ids.data(); }

 private:
  std::vector<int32_t> ids;
};

// Saturation-pulse records: the measured F, Fm', PAR, temperature, ETR factor and Fo' with the values derived
// from them (Y(II), ETR) and, once a dark-adapted reference pair Fo, Fm is known, Fv/Fm and the quenching
// values. A record holds the 8 short values or the 17 extended ones, optionally followed by extra values.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/valuetypeids.h"
#include "data/onlinemeasure.h"
#include "data/valuelayout.h"

// The data-file field that counts a pulse's extra values: this tag, then the count. Reader and writer share it.
inline constexpr std::string_view kExtraValuesTag = "Spec:";

// A field that a reader found in the form the writer gives value with decimals: the size bytes at at. Where
// a record would write the same value with the same decimals at the same place, the field needs no second look.
struct cWrittenField {
  const char* at;
  uint32_t size;
  int32_t value;
  int decimals;
};

// The mark as a data-file field can carry it and give back: a printable character other than ';' (which would
// end the field) and '"'; any other byte becomes ' '.
char FileSafeMark(char mark);

class cSatMeasure : public cMeasure {
 public:
  // A short record. regular is clear for pulses that the device did not make on its own schedule.
  cSatMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber, int32_t f,
              int32_t fmPrime, int32_t par, int32_t temperature, int32_t etrFactor, int32_t foPrime, bool foFm,
              char mark, bool regular);
  // An extended record with its reference pair; a missing Fo' is estimated from it.
  cSatMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber, int32_t f,
              int32_t fmPrime, int32_t par, int32_t temperature, int32_t etrFactor, int32_t foPrime, int32_t fo,
              int32_t fm, bool foFm, char mark, bool regular);
  ~cSatMeasure() override;
  const cSatMeasure* AsPulse() const override { return this; }

  wxString GetTypeTag() const override;
  // GetTypeTag as the data file's bytes.
  std::string_view TypeTagBytes() const { return !regular ? "*" : foFm ? "FO" : "F"; }
  wxString ToFileLine(bool utc) const override;
  void AppendFileBytes(std::string& out, bool utc) const override;
  // The line up to the trace's tag, without the separator before it: the fields of a pulse without trace.
  void AppendFileBytesBeforeTrace(std::string& out, bool utc) const;
  // Whether bytes are what AppendFileBytesBeforeTrace writes from the mark on; compared as it would write them,
  // without building them. read: fields among bytes already found in the writer's form, in line order.
  bool WritesFromMark(std::string_view bytes, std::span<const cWrittenField> read = {}) const;
  std::string ToBinaryRecord() const override;
  int32_t GetValue(int id) const override { return PulseValue(id); }
  // True for Fo' (id 12) when it was estimated from the reference pair.
  bool IsValueCalculated(int id) const override { return PulseValueCalculated(id); }
  // The two without a virtual call, for a writer of the values that every pulse class holds alike (the
  // underwater class adds only its depth).
  int32_t PulseValue(int id) const { return layout->ValueOf(PulseValues(), id); }
  bool PulseValueCalculated(int id) const { return id == vt_FoPrime && foPrimeCalculated; }
  // The pulse values, where Layout's positions give each (the underwater depth before them).
  const int32_t* PulseValues() const { return values.data() + leading; }
  const cValueLayout& Layout() const { return *layout; }
  const int32_t* GetValueTypeIds() const override;
  // Stores the reference pair and computes the quenching values; a short record becomes extended and keeps
  // its extra values.
  virtual void SetFoFm(int32_t fo, int32_t fm);

  // Attaches extra values once; a later call does nothing. values[i] is the value of ids[i].
  void AddExtraValues(const std::vector<int32_t>& ids, const std::vector<int32_t>& values);
  // Takes the pulse trace, deleting an earlier one.
  void SetSatGraph(std::unique_ptr<cMultiOnlineMeasure> trace);
  const cMultiOnlineMeasure* GetSatGraph() const { return trace.get(); }

  bool IsExtended() const { return extended; }
  bool IsRegular() const { return regular; }
  bool HasExtraValues() const { return extraAttached; }
  // The extra value types in the order of their registered layout; empty without extra values.
  const std::vector<int32_t>& GetExtraIds() const { return layout->dynamicIds; }

 protected:
  // For records that hold a value of their own in front of the pulse values.
  void PutInFront(int32_t value);
  int32_t LeadingCount() const { return leading; }

 private:
  void StoreShortValues(int32_t f, int32_t fmPrime, int32_t par, int32_t temperature, int32_t etrFactor,
                        int32_t foPrime);
  void ConvertToExtended();
  void StoreQuenching(int32_t fo, int32_t fm);
  // The pulse value of id at its place in the short or extended layout.
  int32_t& Pulse(int id) { return PulseSlots()[id]; }
  // The pulse values by id as the layout stands now: the array and the places found once for many values.
  struct cPulseSlots {
    int32_t* values;
    const int8_t* places;
    int32_t& operator[](int id) const { return values[places[id]]; }
  };
  cPulseSlots PulseSlots();

  const cValueLayout* layout;                  // short or extended, with the extra ids once attached
  std::unique_ptr<cMultiOnlineMeasure> trace;  // the pulse trace, or none
  bool extended = false;
  bool regular;
  bool foPrimeCalculated = false;
  bool extraAttached = false;
  uint8_t leading = 0;  // values in front of the pulse values
};

// A saturation pulse of the underwater model: the water depth (id 14) in front of the pulse values. Only read
// from data files; it carries no extra values.
class cNembSatMeasure : public cSatMeasure {
 public:
  cNembSatMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber, int32_t f,
                  int32_t fmPrime, int32_t par, int32_t temperature, int32_t etrFactor, int32_t foPrime, int32_t depth,
                  bool foFm, char mark);
  cNembSatMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber, int32_t f,
                  int32_t fmPrime, int32_t par, int32_t temperature, int32_t etrFactor, int32_t foPrime, int32_t depth,
                  int32_t fo, int32_t fm, bool foFm, char mark);

  wxString GetTypeTag() const override { return IsFoFm() ? "AFO" : "AF"; }
  wxString ToFileLine(bool utc) const override;
  void AppendFileBytes(std::string& out, bool utc) const override;
  int32_t GetValue(int id) const override;
  const int32_t* GetValueTypeIds() const override;
};

// The value-type ids of the two pulse layouts, in position order.
const std::vector<int32_t>& ShortPulseIds();
const std::vector<int32_t>& ExtendedPulseIds();

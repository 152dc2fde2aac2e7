// What the algae pages do with reference spectra beyond showing them: the page's copies of the three
// references, the recalculation of stored algae measurements, the chlorophyll of a newly assigned reference,
// the normalised reference values, and the ".prs" file of one group's reference.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include <wx/string.h>

class cDataEntryList;

// Groups 0 cyano, 1 green, 2 brown, as their bus names carry them.
extern const char* const kAlgaeGroupNames[3];

// The references as the bus last reported them; NO_VALUE until reported.
struct cAlgaeReferenceCopies {
  cAlgaeReferenceCopies();
  // Every value of the group reported: only such a group takes part in a recalculation.
  bool IsSet(int group) const;

  int32_t f[3][4];
  int32_t gain[3];
  int32_t chlorophyll[3];  // 2 decimals
};

// Recalculates every "AA" record of the list with the groups chosen (all three when none is), marking the list
// modified for each. A record lacking a measured value or its gain is left as it is, with a trace line.
// Answers the number of records recalculated.
int RecalculateAlgaeRecords(cDataEntryList& entries, const cAlgaeReferenceCopies& references,
                            const std::array<bool, 3>& chosen);

// The chlorophyll of a spectrum summing to sum taken at gain step gain, in hundredths of µg/l: 27244 at step
// 30 is 1.00, and each step below 30 doubles it every two steps.
int32_t AssignmentChlorophyll(int32_t sum, int32_t gain);

// A reference spectrum scaled so that its largest value reads 1000, with 0 decimals; "-" for a missing value,
// and for all four when the 450 nm value is missing or the largest value is not above 0.
std::array<wxString, 4> NormalisedReferenceTexts(const int32_t (&values)[4]);

// One group's reference as a ".prs" file: seven lines "Key=value" ending in CR LF, UTF-8 without a
// byte-order mark.
std::string FormatReferenceFile(const wxString& description, const int32_t (&f)[4], int32_t gain,
                                int32_t chlorophyll);

// What loading a ".prs" file posts, in file order: each "Chlorophyll=" and "Description=" line at once, the
// numbers once after the last line.
struct cReferenceFileLine {
  enum eKind { k_Chlorophyll, k_Description } kind;
  wxString value;
};
struct cReferenceFileContent {
  std::vector<cReferenceFileLine> lines;
  // F450, F520, F630, F660, Gain; NO_VALUE for a key that the file lacks or gives as "-" (no value, as a
  // missing value is saved).
  std::array<int32_t, 5> numbers;
  // Empty for a whole file; else the first key that the file lacks (the description may be left out) or whose
  // value is neither a number nor "-", as a line of the message: a damaged file must not reach the instrument.
  wxString fault;
};
// Keys match without regard to case and with nothing trimmed; a byte-order mark is honoured, otherwise the
// bytes read as UTF-8, or through the fixed code page when they are not UTF-8. Any line end is taken.
cReferenceFileContent ParseReferenceFile(const std::string& bytes);

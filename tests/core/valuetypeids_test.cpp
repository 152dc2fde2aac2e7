#include "core/valuetypeids.h"

#include <gtest/gtest.h>

#include "core/valuetypes.h"

namespace valuetypeids_test {

struct NamedId {
  int id;
  int expected;
  const char* name;
};

// The generated constants against the catalogue's names: the first and the last row, a row after each group
// heading, two names that differ only in case, and ids the decoders count on being consecutive.
const NamedId kNamedIds[] = {
    // clang-format off
  {vt_cFt,                  1,   "cFt"},
  {vt_F,                    6,   "F"},
  {vt_FmPrime,              7,   "FmPrime"},
  {vt_Fv,                   25,  "Fv"},
  {vt_cpH,                  66,  "cpH"},
  {vt_cOD3,                 73,  "cOD3"},
  {vt_cPoroGS,              92,  "cPoroGS"},
  {vt_cPoroFlowOutPercent,  102, "cPoroFlowOutPercent"},
  {vt_ciAxB12,              132, "ciAxB12"},
  {vt_PMGain,               176, "PMGain"},
  {vt_cUbat,                197, "cUbat"},
  {vt_PmGain,               201, "PmGain"},
  {vt_Ubat,                 210, "Ubat"},
    // clang-format on
};

TEST(ValueTypeIds, NameTheCatalogueRows) {
  const cValueTypes& types = GetValueTypes();
  for (const NamedId& row : kNamedIds) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.id, row.expected);
    EXPECT_EQ(types.GetName(row.id), row.name);
  }
}

}  // namespace valuetypeids_test

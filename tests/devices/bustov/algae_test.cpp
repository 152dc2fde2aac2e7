// The algae-analysis answer "XC" of a bus fluorometer: the record with its value types, the published result
// list with the reference values of absent groups blanked, the computed total, the reference read-back into
// the device settings, and answers cut short.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/valuetypeids.h"
#include "data/dynmeasure.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace algae_test {

constexpr int N = NO_VALUE;

// The fields of one "XC" text, in the order the instrument sends them.
struct AlgaeFields {
  int recordNumber = 0x0123;
  int cyanoRef[4] = {0x0101, 0x0102, 0x0103, 0x0104};
  // -10 goes out as fff6 and has to come back as -10, since a reference word is signed. The
  // measured words are unsigned: 0xfff0 below has to stay 65520.
  int greenRef[4] = {0x0201, -10, 0x0203, 0x0204};
  int brownRef[4] = {0x0301, 0x0302, N, 0x0304};
  int gains[3] = {0x11, 0x12, 0x13};
  int refChlorophyll[3] = {70000, -5, 90000};
  int measured[4] = {0x4001, 0x4002, 0x4003, 0xfff0};
  int pmGain = 0x21;
  int error = 0x0007;
  int further[3] = {-1, 0x0602, N};
  int chlorophyll[3] = {1500, 2500, 3500};
};

// The word 8000 stands for a missing value in the text.
std::string Word(int value) { return value == N ? "8000" : WordToHexRaw(value); }

// The full text is 144 characters: 8 up to the record number, 48 for the twelve reference words, 6
// for the gains, 24 for the reference chlorophylls, 16 for the measured words, 2 for the PM gain,
// 4 for the error, 12 for the further words and 24 for the chlorophylls. AnswerCutShort cuts at
// these offsets, so a change of order or width here changes what its rows mean.
std::string AlgaeText(const AlgaeFields& f) {
  std::string text =
      "00"
      "5a" +
      WordToHexRaw(f.recordNumber);
  for (const int* group : {f.cyanoRef, f.greenRef, f.brownRef})
    for (int k = 0; k < 4; ++k) text += Word(group[k]);
  for (int gain : f.gains) text += ByteToHexRaw(gain);
  for (int value : f.refChlorophyll) text += LongToHexRaw(value);
  for (int value : f.measured) text += WordToHexRaw(value);
  text += ByteToHexRaw(f.pmGain) + WordToHexRaw(f.error);
  for (int value : f.further) text += Word(value);
  for (int value : f.chlorophyll) text += LongToHexRaw(value);
  return text;
}

// The result lists and record values that reach the bus.
class ResultCatcher : public cCommandProcessor {
 public:
  ResultCatcher() { Subscribe({ch_OtherVars}, cc_None, false); }
  void OnVariableCommand(cVarCommand* c) override {
    // Other commands on the channel are passed over: both the list type and the name have to
    // match.
    if (auto* list = dynamic_cast<cVarListCommand*>(c); list && c->name == "AlgaeAnalysisResult") {
      lists.push_back(list->values);
      devices.push_back(c->device);
    }
  }
  std::vector<std::vector<int>> lists;
  std::vector<int> devices;
};

class BusAlgaeTest : public BusTovFixture {
 protected:
  // A gtest ASSERT cannot be used in a function that returns a value, so a wrong record count is
  // reported with EXPECT and gives nullptr. Callers have to check for that before they use the
  // record.
  const cDynMeasure* Only() const {
    EXPECT_EQ(data.records.size(), 1u);
    return data.records.size() == 1 ? dynamic_cast<const cDynMeasure*>(data.records[0].get()) : nullptr;
  }
};

TEST_F(BusAlgaeTest, RecordCarriesEveryFieldUnderItsValueType) {
  Make();
  ResultCatcher results;
  const AlgaeFields f;
  Answer("XC" + AlgaeText(f));
  const cDynMeasure* record = Only();
  ASSERT_NE(record, nullptr);
  EXPECT_NE(dynamic_cast<const cAlgaeAnalysisMeasure*>(record), nullptr);
  EXPECT_EQ(record->GetModelNumber(), 37);
  EXPECT_EQ(record->GetTypeCode(), 17) << "a slow record";
  EXPECT_EQ(record->GetDeviceNumber(), kTovAddress);
  EXPECT_EQ(record->GetMeasureNumber(), 0x0123);
  ASSERT_EQ(record->GetValueCount(), 28);
  for (int k = 0; k < 28; ++k) EXPECT_EQ(record->GetValueTypeIds()[k], 168 + k) << "position " << k;
  // The record regroups the answer: the four references of a group are followed by its gain and
  // its reference chlorophyll, as in 178 to 183 for cyano. Type 175 is not sent but computed, 1500
  // + 2500 + 3500 = 7500.
  const std::pair<int, int> expected[] = {
      // clang-format off
      {168, 0x4001}, {169, 0x4002}, {170, 0x4003}, {171, 0xfff0}, {172, 1500},  {173, 2500}, {174, 3500},
      {175, 7500},   {176, 0x21},   {177, 7},      {178, 0x0101}, {179, 0x0102}, {180, 0x0103}, {181, 0x0104},
      {182, 0x11},   {183, 70000},  {184, 0x0201}, {185, -10},   {186, 0x0203}, {187, 0x0204}, {188, 0x12},
      {189, -5},     {190, 0x0301}, {191, 0x0302}, {192, N},     {193, 0x0304}, {194, 0x13},  {195, 90000},
      // clang-format on
  };
  for (auto [id, value] : expected) EXPECT_EQ(record->GetValue(id), value) << "value type " << id;
  ASSERT_EQ(results.lists.size(), 1u);
  EXPECT_EQ(results.devices[0], -1);
  // The list keeps the order of the answer but leaves out the record number, gains, reference
  // chlorophylls, PM gain and error, which makes 12 + 4 + 3 + 3 = 22 values.
  EXPECT_EQ(results.lists[0],
            (std::vector<int>{0x0101, 0x0102, 0x0103, 0x0104, 0x0201, -10, 0x0203, 0x0204, 0x0301, 0x0302, N,
                              0x0304, 0x4001, 0x4002, 0x4003, 0xfff0, -1,  0x0602, N,      1500,   2500,   3500}));
  // The total is kept in hundredths, so 7500 is shown as 75.00.
  const std::vector<std::string> values = recorder->Lines({ch_ValueVar});
  EXPECT_NE(std::find(values.begin(), values.end(), "12 ChlTotal=75.00 @2"), values.end())
      << testing::PrintToString(values);
}

// A missing chlorophyll counts as 0 in the total as long as one group is present; with none the
// total has no value. The sum 0x7fffff00 + 0x7fffff00 is too large for an int and is held at
// 0x7fffffff.
TEST_F(BusAlgaeTest, TotalAndBlankedReferencesByGroupsPresent) {
  struct Row {
    const char* name;
    int cyano, green, brown;
    int total;
    bool blanked[3];  // the group's four reference values go out as no value
  };
  const Row rows[] = {
      // clang-format off
      {"all three",                1000, 200,  30,   1230, {false, false, false}},
      {"cyano and green, no brown", 1000, 200,  N,    1200, {false, false, true}},
      {"none of the three",        N,    N,    N,    N,    {true, true, true}},
      {"only green",               N,    200,  N,    200,  {true, false, true}},
      {"no cyano counts as 0",     N,    200,  30,   230,  {true, false, false}},
      {"negative values add up",   -50,  20,   N,    -30,  {false, false, true}},
      // clang-format on
      {"a sum past 32 bits stays inside", 0x7fffff00, 0x7fffff00, N, 0x7fffffff, {false, false, true}},
  };
  Make();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only() expects exactly one record, and the rows share one device.
    data.records.clear();
    ResultCatcher results;
    AlgaeFields f;
    f.chlorophyll[0] = row.cyano;
    f.chlorophyll[1] = row.green;
    f.chlorophyll[2] = row.brown;
    Answer("XC" + AlgaeText(f));
    const cDynMeasure* record = Only();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetValue(vt_ChlTotal), row.total);
    EXPECT_EQ(record->GetValue(vt_ChlCyano), row.cyano);
    EXPECT_EQ(record->GetValue(vt_RefCyanoF450), 0x0101) << "the record keeps the reference values";
    ASSERT_EQ(results.lists.size(), 1u);
    const std::vector<int>& list = results.lists[0];
    ASSERT_EQ(list.size(), 22u);
    const int* refs[] = {f.cyanoRef, f.greenRef, f.brownRef};
    // Entry 4 * g + k is value k of group g, so the third green reference is at 6. The third brown
    // one is N by default and looks the same blanked or not.
    for (int g = 0; g < 3; ++g)
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(list[size_t(4 * g + k)], row.blanked[g] ? N : refs[g][k]) << "group " << g << ", " << k;
    EXPECT_EQ(std::vector<int>(list.end() - 3, list.end()), (std::vector<int>{row.cyano, row.green, row.brown}));
  }
}

TEST_F(BusAlgaeTest, ReferenceModeStoresTheEighteenSettingsInOrder) {
  // Six settings per group: four references, then chlorophyll and gain. The answer sends the gains
  // and chlorophylls in blocks of their own, so this order checks that they are put back with
  // their group.
  const char* const order[] = {
      "ALGAE_REF_CYANO_F450",        "ALGAE_REF_CYANO_F520", "ALGAE_REF_CYANO_F630",        "ALGAE_REF_CYANO_F660",
      "ALGAE_REF_CYANO_CHLOROPHYLL", "ALGAE_REF_CYANO_GAIN", "ALGAE_REF_GREEN_F450",        "ALGAE_REF_GREEN_F520",
      "ALGAE_REF_GREEN_F630",        "ALGAE_REF_GREEN_F660", "ALGAE_REF_GREEN_CHLOROPHYLL", "ALGAE_REF_GREEN_GAIN",
      "ALGAE_REF_BROWN_F450",        "ALGAE_REF_BROWN_F520", "ALGAE_REF_BROWN_F630",        "ALGAE_REF_BROWN_F660",
      "ALGAE_REF_BROWN_CHLOROPHYLL", "ALGAE_REF_BROWN_GAIN",
  };
  // clang-format off
  const int values[] = {0x0101, 0x0102, 0x0103, 0x0104, 70000, 0x11, 0x0201, -10,   0x0203,
                        0x0204, -5, 0x12, 0x0301, 0x0302, 0x0303, 0x0304, 90000, 0x13};
  // clang-format on
  cBusTov& device = Make();
  // The settings are defined first, with a range wide enough for values such as -10 and 90000.
  for (const char* name : order) {
    cVariableDefinition d;
    d.name = name;
    d.min = -1'000'000;
    d.max = 1'000'000;
    device.AddVariable(d);
  }
  ResultCatcher results;
  AlgaeFields f;
  // Replaces the default N, so that all eighteen settings have a value to store.
  f.brownRef[2] = 0x0303;
  Answer("XC" + AlgaeText(f), busIdReference);
  EXPECT_TRUE(data.records.empty()) << "reference mode makes no record";
  EXPECT_TRUE(results.lists.empty()) << "and posts no result list";
  std::vector<std::string> stored;
  // Cuts the name out of a line, from the fourth character up to the equals sign: a line shaped
  // like "12 ChlTotal=75.00 @2" would give "ChlTotal".
  for (const std::string& line : recorder->Lines({ch_Setting}))
    if (line.find(" @2") != std::string::npos) stored.push_back(line.substr(3, line.find('=') - 3));
  EXPECT_EQ(stored, std::vector<std::string>(std::begin(order), std::end(order)));
  for (size_t k = 0; k < 18; ++k) EXPECT_EQ(device.VariableValue(order[k]), values[k]) << order[k];
}

// A field the answer does not hold whole has no value; the fields before it keep theirs.
TEST_F(BusAlgaeTest, AnswerCutShort) {
  struct Row {
    const char* name;
    size_t keep;  // characters of the text kept
    int f660, pmGain, chlCyano, chlBrown, total;
  };
  // The PM gain takes characters 102 and 103 counted from 0, so keeping 103 leaves one of its two
  // digits, and half a field counts as none. Keeping 140 leaves four of the eight digits of the
  // brown chlorophyll, and the total is then 1500 + 2500 = 4000.
  const Row rows[] = {
      // clang-format off
      {"whole",                         144, 0xfff0, 0x21, 1500, 3500, 7500},
      {"inside the brown chlorophyll",  140, 0xfff0, 0x21, 1500, N,    4000},
      {"without the chlorophylls",      120, 0xfff0, 0x21, N,    N,    N},
      {"inside the PM gain",            103, 0xfff0, N,    N,    N,    N},
      {"inside the measured F660",      100, N,      N,    N,    N,    N},
      // clang-format on
  };
  Make();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    data.records.clear();
    Answer("XC" + AlgaeText(AlgaeFields()).substr(0, row.keep));
    const cDynMeasure* record = Only();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetValue(vt_F660), row.f660);
    EXPECT_EQ(record->GetValue(vt_PMGain), row.pmGain);
    EXPECT_EQ(record->GetValue(vt_ChlCyano), row.chlCyano);
    EXPECT_EQ(record->GetValue(vt_ChlBrown), row.chlBrown);
    EXPECT_EQ(record->GetValue(vt_ChlTotal), row.total);
    EXPECT_EQ(record->GetValue(vt_F630), 0x4003) << "a field before the cut";
  }
}

}  // namespace algae_test
}  // namespace qvtest

// What the pH module sends when a setting changes, as one table of name and value against the exact command
// and its expected echo; the PAR inputs attached and removed; the ratio of the inputs against python3; the
// comment upload.
#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "sensors/sensorfields.h"
#include "support/testsupport.h"
#include "tests/sensors/pex485/phfixture.h"

namespace qvtest {
namespace writes_test {

// Checks the commands that a changed setting puts on the bus, from direct calls and from posted
// commands. The table tests compare each job with its full text, including the reply it waits for.
// The input tests follow attach and remove commands to the comment record, the sensor flags and
// the list of value types; a reduced module makes added types visible there. The ratio function is
// compared with a Python reference, and the comment upload is checked to the tick. Several tables
// run on one module, so their row order is part of the test.
struct WriteCase {
  const char* name;
  int value;
  const char* job;  // null: nothing is sent
};

// clang-format off
const WriteCase kWrites[] = {
  {"TG",        15,       "SW030f id=-1 reply=SW"},
  {"TO",        -1,       "SW01ff id=-1 reply=SW"},
  {"TCO",       -100,     "SW009c id=-1 reply=SW"},
  {"TCG",       100,      "SW0264 id=-1 reply=SW"},
  {"PAR2CAL",   10000,    "XW01002710 id=-1 reply=XW"},
  {"PAR1CAL",   0,        "XW00000000 id=-1 reply=XW"},
  {"PAR1CAL",   100000,   "XW000186a0 id=-1 reply=XW"},
  {"PH2G",      10,       "SW090a id=-1 reply=SW"},
  {"PH1TO",     -25,      "SW0de7 id=-1 reply=SW"},
  {"PH3G",      12,       "SW0a0c id=-1 reply=SW"},
  {"PH1O",      -128,     "SW0480 id=-1 reply=SW"},
  {"PH4TG",     1,        "SW1401 id=-1 reply=SW"},
  // A cleared setting leaves the module's own value alone.
  {"TG",        NO_VALUE, nullptr},
  {"PAR1CAL",   NO_VALUE, nullptr},
  {"PH4TG",     NO_VALUE, nullptr},
  {"CW",        60,       nullptr},
  {"PH5G",      1,        nullptr},
};
// clang-format on

class PhWrites : public PhFixture {};

// An SW job carries a register byte and a value byte, with negative values in two's complement: TG
// 15 gives 03 0f, and TCO -100 gives 00 9c, because 256 - 100 = 156 = 0x9c. An XW job carries the
// input number and a 24-bit calibration: 10000 for PAR2CAL gives 01 002710.
TEST_F(PhWrites, TableOfWrites) {
  Make();
  for (const WriteCase& c : kWrites) {
    port.Clear();
    recorder->Run([&] { ph->SetNumericSetting(c.name, c.value); });
    // A null job becomes an empty list, so those rows demand that nothing at all is queued. CW is
    // such a row although the module has that setting, and PH5G is a name outside its list.
    const std::vector<std::string> expected = c.job ? std::vector<std::string>{c.job} : std::vector<std::string>{};
    EXPECT_EQ(Jobs(), expected) << c.name << " = " << c.value;
  }
  recorder->Run([&] { ph->Virtualize(); });
  port.Clear();
  recorder->Run([&] { ph->SetNumericSetting("TG", 15); });
  EXPECT_TRUE(Jobs().empty()) << "a virtual module sends nothing";
}

TEST_F(PhWrites, SettingCommandsFromTheBus) {
  Make();
  // Gives the setting a value before the commands arrive.
  ph->SetVariable("PH1G", 5, false, false);
  struct BusCase {
    const char* text;
    std::vector<std::string> jobs;
  } cases[] = {
      {"1.5", {"SW080f id=-1 reply=SW"}},
      {"12.0", {"SW0864 id=-1 reply=SW"}},  // clamped to 10.0
      {"-", {}},                             // cleared from a settings file or a batch
  };
  // The text has one decimal and the register holds tenths: 1.5 is sent as 15 = 0f, and 12.0 is
  // limited to 100 = 64 hex.
  for (const BusCase& c : cases) {
    port.Clear();
    Post(std::make_unique<cVarCommand>(ch_Setting, "PH1G", wxString(c.text), kPhAddress));
    EXPECT_EQ(Jobs(), c.jobs) << c.text;
  }
  // The dash row comes last, so it has to remove the value that the row before it left behind.
  EXPECT_EQ(ph->VariableValue("PH1G"), NO_VALUE);
}

// cPex485 with the ids of its inputs taken away, so that attaching an input adds them again.
class BareModule : public cPex485 {
 public:
  // Building the settings list here completes the module within its own constructor. The overrides
  // below return empty results, as these tests need no measurements.
  BareModule() : cPex485(70, kPhPort, false, "", kPhAddress, false) { BuildSettingsList(); }
  std::unique_ptr<cMeasure> BuildMeasure(int, const wxString&) override { return nullptr; }
  std::unique_ptr<cMeasure> CopyLastMeasure() const override { return nullptr; }
  int64_t MeasureAgeMs(const wxString&) const override { return 0; }
  // Replaces the list directly, without any post, so whatever the recorder shows later comes from
  // the call under test.
  void KeepOnly(std::vector<int> ids) { valueTypes = std::move(ids); }
  // Sets both flags without a setting command, which would write a comment and add value types
  // itself.
  void SetInputs(int one, int two) {
    par1Sensor = one;
    par2Sensor = two;
  }
};

// The rows build on each other from both inputs attached. The value is reduced to a flag: -3
// removes, 5 attaches and is stored as 1. Repeating a state writes no comment, and input numbers 0
// and 3 or another device's address change nothing.
TEST_F(PhWrites, InputsAttachedAndRemoved) {
  Make();
  struct InputCase {
    const char* name;
    int value;
    int device;
    bool current;
    std::vector<std::string> comments;
    int par1;
    int par2;
  } cases[] = {
      {"PAR1SENSOR", -3, kPhAddress, false, {"#3 Input 1(PAR) removed"}, 0, 1},
      {"PAR1SENSOR", 0, kPhAddress, false, {}, 0, 1},
      {"PAR1SENSOR", 5, kPhAddress, false, {"#3 Input 1(PAR) attached"}, 1, 1},
      {"PAR2SENSOR", 0, -1, false, {}, 1, 1},
      {"PAR2SENSOR", 0, -1, true, {"#3 Input 2(PAR) removed"}, 1, 0},
      {"PAR3SENSOR", 1, kPhAddress, false, {}, 1, 0},
      {"PAR0SENSOR", 0, kPhAddress, false, {}, 1, 0},
      {"PAR2SENSOR", 1, 7, false, {}, 1, 0},
  };
  for (const InputCase& c : cases) {
    // The module stays current for the remaining rows. Before this, a command with address -1
    // leaves input 2 alone; afterwards the same command removes it.
    if (c.current) MakeCurrent();
    data.records.clear();
    recorder->Clear();
    Post(std::make_unique<cVarCommand>(ch_Setting, c.name, c.value, c.device));
    std::vector<std::string> comments;
    for (size_t i = 0; i < data.records.size(); ++i)
      if (const cSync* s = data.Comment(i)) {
        EXPECT_EQ(s->GetTypeCode(), kSyncComment);
        EXPECT_EQ(s->GetDescription(), "");
        comments.push_back(s->GetText().utf8_string());
      }
    EXPECT_EQ(comments, c.comments) << c.name << " " << c.value;
    EXPECT_EQ(ph->Par1Sensor(), c.par1) << c.name << " " << c.value;
    EXPECT_EQ(ph->Par2Sensor(), c.par2) << c.name << " " << c.value;
    EXPECT_TRUE(recorder->Lines({ch_ValList}).empty()) << "the module has the ids of both inputs from the start";
  }
  EXPECT_TRUE(Jobs().empty()) << "the inputs are not written to the module";

  // Without the collection, which answers new value types with a rebuilt list of its own.
  ph.reset();
  collection.reset();
  BareModule bare;
  bare.KeepOnly({vt_uTemp, vt_cuTemp});
  recorder->Clear();
  // Removes input 2 first, so that attaching it is a real change.
  for (int value : {0, 1}) {
    cVarCommand input(ch_Setting, "PAR2SENSOR", value, kPhAddress);
    recorder->Run([&] { bare.OnVariableCommand(&input); });
    EXPECT_TRUE(input.handled);
    if (value == 0) {
      EXPECT_TRUE(recorder->Lines({ch_ValList}).empty()) << "removing adds nothing";
    }
  }
  // Attaching input 2 adds its own 32 and 47, then the ratio ids 48 and 33, since input 1 is
  // attached too. The ids of input 1, 30 and 45, stay out because the command concerned the other
  // input.
  EXPECT_EQ(bare.ValueTypes(), (std::vector<int>{46, 31, 32, 47, 48, 33}));
  EXPECT_EQ(recorder->Lines({ch_OtherVars, ch_ValList}),
            (std::vector<std::string>{"16 NewValueTypes= @3", "21 RebuildValueList"}));
}

TEST_F(PhWrites, InputValueTypesAreAddedOnlyWhenMissing) {
  collection.reset();
  BareModule bare;
  struct Case {
    const char* name;
    int par1, par2;
    int input;
    bool added;
    std::vector<int> ids;
  } cases[] = {
      {"input not attached", 0, 1, 0, false, {46, 31}},
      {"only input 1 attached: no ratio", 1, 0, 0, true, {46, 31, 30, 45}},
      {"all its ids present", 1, 0, 0, false, {46, 31, 30, 45}},
      {"both attached: the ratio", 1, 1, 1, true, {46, 31, 30, 45, 32, 47, 48, 33}},
  };
  // Set once before the loop, so the list grows from row to row and the third row finds the ids
  // that the second one added.
  bare.KeepOnly({vt_uTemp, vt_cuTemp});
  for (const Case& c : cases) {
    bare.SetInputs(c.par1, c.par2);
    recorder->Clear();
    bool added = false;
    recorder->Run([&] { added = bare.AddInputValueTypes(c.input); });
    EXPECT_EQ(added, c.added) << c.name;
    EXPECT_EQ(bare.ValueTypes(), c.ids) << c.name;
    // The call itself accounts for one line when it adds something and for none otherwise. Adding
    // by name, further down, gives two.
    EXPECT_EQ(recorder->Lines().size(), c.added ? 1u : 0u) << c.name;
  }
  EXPECT_EQ(bare.GetValueIds(), (std::vector<int>{30, 32, 31, 33})) << "whatever is attached";
  recorder->Clear();
  recorder->Run([&] { bare.AddValueTypesByName(wxArrayString(1, "cph1")); });
  EXPECT_EQ(recorder->Lines(), (std::vector<std::string>{"16 NewValueTypes= @3", "21 RebuildValueList"}));
  recorder->Clear();
  recorder->Run([&] { bare.AddValueTypesByName(wxArrayString(1, "cph1")); });
  EXPECT_TRUE(recorder->Lines().empty()) << "a type it has already";
}

// Feeds edge values and repeatable pseudo-random pairs to a Python reference and compares each
// result with the C++ function.
TEST_F(PhWrites, RatioOfTheInputsMatchesPython) {
  std::ostringstream input;
  const int64_t edges[][2] = {{0, 0}, {0, 500}, {500, 0}, {250, 1000}, {1000, 1000}, {0xffffff, 0xffffff},
                              {1, 0xffffff}, {0xffffff, 1}, {0xfffffe, 0xffffff}, {0, 0xffffff}, {3, 7}};
  for (const auto& e : edges) input << e[0] << " " << e[1] << "\n";
  uint32_t state = 12345;
  for (int i = 0; i < 200; ++i) {
    // Unsigned arithmetic wraps at 32 bits, and the fixed start value gives the same pairs on
    // every run. Shifting right by 8 leaves 24 bits, so the inputs stay within 0 to 0xffffff like
    // the edge values.
    state = state * 1664525u + 1013904223u;
    const int64_t a = state >> 8;
    state = state * 1664525u + 1013904223u;
    input << a << " " << (state >> 8) << "\n";
  }
  ProcessResult ref = RunPython("tests/sensors/pex485/attenuation_reference.py", {}, input.str());
  // Stops here if Python failed, because its output would be no reference.
  ASSERT_EQ(ref.status, 0);
  std::istringstream lines(ref.out);
  int rows = 0;
  // The reference repeats each pair before its result. The result is read as text, because it can
  // be the word none, which corresponds to NO_VALUE.
  for (int64_t a, b; lines >> a >> b;) {
    std::string expected;
    lines >> expected;
    const int32_t got = AttenuationPerMille(a, b);
    EXPECT_EQ(got == NO_VALUE ? std::string("none") : std::to_string(got), expected) << a << " " << b;
    ++rows;
  }
  // 11 edge pairs and 200 generated ones. Without this count, output that is empty or cut short
  // would pass.
  EXPECT_EQ(rows, 211);
}

// The comment travels as 20 bytes in hex: longer text is cut, here after "characte", and shorter
// text is filled with zero bytes, so an empty comment sends 40 zeros.
TEST_F(PhWrites, CommentUploadAfterTheLastChange) {
  struct CommentCase {
    std::string comment;
    std::string upload;
  } cases[] = {
      {"Twenty-five characters!!", "Z5477656e74792d66697665206368617261637465"},
      {"abc", "Z6162630000000000000000000000000000000000"},
      {"", "Z0000000000000000000000000000000000000000"},
  };
  for (const CommentCase& c : cases) {
    Make();
    Post(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", wxString("first"), kPhAddress));
    Ticks(100);
    // The second change restarts the wait of 150 ticks. Had the wait run on from the first change,
    // the upload would fall 50 ticks into the next 149.
    Post(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", wxString(c.comment), kPhAddress));
    port.Clear();
    Ticks(149);
    // Looks for the Z command alone, as polls may be queued in the meantime.
    for (const std::string& job : JobTexts()) EXPECT_NE(job[0], 'Z') << c.comment;
    port.Clear();
    Ticks(1);
    EXPECT_EQ(Jobs(), std::vector<std::string>{c.upload + " tag=Z id=-1 quiet"}) << c.comment;
    port.Clear();
    Ticks(300);
    for (const std::string& job : JobTexts()) EXPECT_NE(job[0], 'Z') << "written once";
  }
  Make();
  // Goes beyond ASCII: the first two special characters have a byte in Windows-1252, the last has
  // none.
  ExpectCommentUploadAsPython("Teich \u00e4 \u20ac \u0141");
}

}  // namespace writes_test
}  // namespace qvtest

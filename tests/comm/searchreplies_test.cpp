// Reading probe replies into id texts, short and broken replies included, and the table of USB adapters.
#include "comm/searchreplies.h"
#include "comm/usbdescriptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace searchreplies_test {

struct ClassicRow {
  const char* name;
  const char* reply;
  bool passes;
};

// A reply passes with a model letter, a digit, a dot and two digits, and may be followed by CR LF.
// Most failing rows break one position of that pattern or cut it short, so a loosened check shows
// by row name.
const ClassicRow kClassicRows[] = {
    {"version with CR LF", "M2.05\r\n", true},
    {"exactly five characters", "X1.23", true},
    {"every model letter: I", "I3.10\r\n", true},
    {"every model letter: P", "P0.00\r\n", true},
    {"every model letter: D", "D9.99\r\n", true},
    {"every model letter: j", "j1.01\r\n", true},
    {"every model letter: G", "G4.56\r\n", true},
    {"upper J is no model letter", "J1.01\r\n", false},
    {"comma for the dot", "M2,05\r\n", false},
    {"letter for the major digit", "MA.05\r\n", false},
    {"letter in the minor digits", "M2.0x\r\n", false},
    {"bare LF", "\n", false},
    {"empty", "", false},
    {"four characters", "M2.0", false},
    {"three characters", "M2.", false},
};

TEST(ClassicVersionReply, PassesOnlyAModelLetterDigitDotTwoDigits) {
  for (const auto& row : kClassicRows)
    EXPECT_EQ(IsClassicVersionReply(wxString::FromUTF8(row.reply)), row.passes) << row.name;
}

struct ListRow {
  const char* name;
  const char* answer;
  std::vector<std::string> ids;
};

// The head "00D" and the three-character tail are cut off, and the rest is split into groups of
// six: "05a1b2" becomes "05Va1b2", the address, a V and the other four characters. The tail is the
// same for different bodies, so this step does not check it.
const std::vector<ListRow> kListRows = {
    {"two entries", "00D05a1b207c3d43f\r", {"05Va1b2", "07Vc3d4"}},
    {"a rest shorter than six is dropped", "00D05a1b207c3f\r", {"05Va1b2"}},
    {"a body of five characters gives nothing", "00D05a1b3f\r", {}},
    {"no body at all", "00D3f\r", {}},
    {"shorter than head and tail", "00D\r", {}},
    {"empty", "", {}},
};

TEST(LoggerList, CutsWholeGroupsOfSixAndNeverReadsPastTheEnd) {
  for (const auto& row : kListRows) {
    const wxArrayString got = LoggerListIds(wxString::FromUTF8(row.answer));
    std::vector<std::string> ids;
    for (const auto& id : got) ids.push_back(id.ToStdString());
    EXPECT_EQ(ids, row.ids) << row.name;
  }
}

TEST(UsbDescriptions, TableMatchesTheFixtureRowByRow) {
  std::ifstream in(std::string(QV_TEST_SOURCE_DIR) + "/fixtures/usbdescriptions.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::vector<std::string> expected;
  // Blank lines and lines starting with # in the fixture are skipped.
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') expected.push_back(line);
  std::vector<std::string> got;
  for (const auto& row : UsbDescriptionRows()) {
    std::ostringstream s;
    // Each table row is written in the fixture's form, with bars between the fields. Content and
    // order must both agree, so a change to the table needs the same change in the fixture.
    s << row.description << '|' << row.statusText << '|' << row.baudRate << '|' << row.probe;
    got.push_back(s.str());
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(FindUsbDescription("BRAMEL-TOV")->statusText, std::string("USB Bramel-TOV found"));
  EXPECT_EQ(FindUsbDescription("bramel-tov"), nullptr) << "descriptions compare case and all";
  // An adapter whose description could not be read has the empty one, so it must match no row.
  EXPECT_EQ(FindUsbDescription(""), nullptr);
}

}  // namespace searchreplies_test

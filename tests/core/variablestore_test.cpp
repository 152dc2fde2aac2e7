/*
 * Checks the store that keeps the latest value and text of each variable per device, with -1 used
 * where no device is named. Updates pass through Put as commands, and the tests read them back by
 * name and device or by a single text such as "CW(#3)". Whether an update is accepted depends on
 * the device collection and on the variable table, so several tests fill those first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "busfakes.h"
#include "core/tools/novalue.h"

namespace variablestore_test {

using bustest::BusTest;
using ::testing::UnorderedElementsAre;

class Store : public BusTest {
 protected:
  // Returns the store's answer, false when the update was refused. With intValued set, readers by
  // name get the number instead of the text.
  bool Put(const wxString& name, int value, const wxString& text, int device, bool intValued = false) {
    return store.Update(cVarCommand(ch_OtherVars, name, value, text, device, intValued));
  }
};

TEST_F(Store, LatestUpdateWins) {
  EXPECT_TRUE(Put("Fresh", 1, "one", -1));
  const cVarEntry* first = store.Find("Fresh", -1);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Put("Fresh", 2, "two", -1));
  EXPECT_EQ(store.GetVariableText("Fresh", -1), "two");
  EXPECT_EQ(store.GetVariableValue("Fresh", -1), 2);
}

TEST_F(Store, DeclaredVariableReadsNeutral) {
  EXPECT_EQ(store.Find("ROP", -1), nullptr);
  // Without an entry the number reads as 0, not NO_VALUE, and the text as empty.
  EXPECT_EQ(store.GetVariableValue("ROP", -1), 0);
  EXPECT_EQ(store.GetVariableText("ROP", -1), "");
  EXPECT_EQ(store.GetValueText("NeverSeen(#9)"), "");
}

TEST_F(Store, UnknownDeviceIsAcceptedOnceItHasAMap) {
  EXPECT_FALSE(Put("S", 1, "1", 7));
  EXPECT_EQ(store.Find("S", 7), nullptr);
  // Registering another name for device 7 is enough: the map belongs to the device, so "S" is
  // accepted too.
  table->Register("Gain(#7)", ch_Setting, true);
  EXPECT_TRUE(Put("S", 1, "1", 7));
  EXPECT_EQ(store.GetVariableText("S", 7), "1");
}

TEST_F(Store, KnownDeviceIsAcceptedAndKeptAfterItIsGone) {
  {
    // Ends with the braces, so the second update for device 5 runs without it.
    bustest::FakeDeviceCollection only;
    only.Add(5);
    EXPECT_TRUE(Put("S", 1, "1", 5));
  }
  EXPECT_TRUE(Put("S", 2, "2", 5)) << "the device's map stays without asking the collection";
}

TEST_F(Store, ValueTextByName) {
  devices.Add(3);
  Put("CW", -5, "-0:05", -1, true);
  Put("CW", NO_VALUE, "-", 3, true);
  Put("Label", 0, "leaf", 3);
  Put("WIFI_PW", 0, "s3cr3t", 3);
  Put("GPRSPassword", 0, "geheim", -1);
  struct Case {
    const char* name;
    const char* text;
  };
  // CW was stored as integer valued, so -5 reads "- 5" and its text "-0:05" is passed over. "(#-
  // 1)" is read as device -1, the same entry as the plain name. A password without an entry, as
  // for device 4, gives an empty text, not stars.
  const Case cases[] = {
      // clang-format off
      {"CW",            "- 5" },
      {"CW(#3)",        "-"   },
      {"Label(#3)",     "leaf"},
      {"Label(#3",      ""    },  // no ")" after "(#": the whole text is a plain name
      {"Label(#x)",     ""    },
      {"CW(#- 1)",      "- 5" },
      {"WIFI_PW(#3)",   "***" },  // what DDE and HTTP readers ask for: never the password
      {"GPRSPassword",  "***" },
      {"WIFI_PW(#4)",   ""    },
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(store.GetValueText(c.name), c.text) << c.name;
  EXPECT_EQ(store.GetVariableText("WIFI_PW", 3), "***");
}

TEST_F(Store, CurrentDeviceRefusesVirtualAndUnknown) {
  devices.Add(2);
  devices.Add(4, true);
  EXPECT_FALSE(store.SetCurrentDevice(4));
  EXPECT_FALSE(store.SetCurrentDevice(9));
  // Both refused calls left the current device as it was.
  EXPECT_EQ(store.CurrentDevice(), 0);
  EXPECT_TRUE(store.SetCurrentDevice(2));
  EXPECT_EQ(store.CurrentDevice(), 2);
}

TEST_F(Store, StringVariablesChangeOnlyWhenTheyExist) {
  std::unique_ptr<cBaseCommand> known = std::make_unique<cStringVarCommand>("SoftwareVersion", "3.1");
  std::unique_ptr<cBaseCommand> unknown = std::make_unique<cStringVarCommand>("NotThere", "x");
  std::unique_ptr<cBaseCommand> other = std::make_unique<cStringCommand>(ch_RecordMacro, "SoftwareVersion");
  EXPECT_TRUE(store.UpdateStringVariable(known.get()));
  // True means that the command was of the right kind, not that something was stored: the unknown
  // name is not created. The command after it carries a known name but is of another kind, so it
  // is refused.
  EXPECT_TRUE(store.UpdateStringVariable(unknown.get()));
  EXPECT_FALSE(store.UpdateStringVariable(other.get()));
  EXPECT_FALSE(store.UpdateStringVariable(nullptr));
  EXPECT_EQ(store.GetStringVariable("SoftwareVersion"), "3.1");
  EXPECT_FALSE(store.HasStringVariable("NotThere"));
}

TEST_F(Store, ListsNamesTheTableKnows) {
  devices.Add(2);
  table->Register("Gain", ch_Setting, true);
  table->RegisterForDevice("Gain", 2);
  table->Register("Hidden", ch_Setting, false);
  table->RegisterForDevice("Hidden", 2);
  Put("Unregistered", 1, "1", -1);
  wxArrayString all = store.ListVariableNames();
  wxArrayString common = store.ListCommonVariableNames();
  std::vector<std::string> commonNames;
  for (const wxString& name : common) commonNames.push_back(name.utf8_string());
  EXPECT_NE(all.Index("Hidden(#2)"), wxNOT_FOUND);
  EXPECT_EQ(all.Index("Unregistered"), wxNOT_FOUND);
  // The match is exact, so a further common name in the fixture's table must be added here. It
  // also proves that "Hidden", registered with false, is missing from this list though the full
  // one has it.
  EXPECT_THAT(commonNames, UnorderedElementsAre("ROP", "ChartResolution", "DeviceComment", "CC", "PC", "OVCount",
                                                "Gain", "Gain(#2)"));
}

}  // namespace variablestore_test

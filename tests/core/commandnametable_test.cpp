/*
 * Checks the table that maps command names to a channel, a class and a common flag, together with
 * the variables that registering names declares in the store. The expected built-in names come
 * from a text file read by ReadFixture, and two tests compare against it. The others register
 * further names on top of the built-in ones and look them up again. They rest on one rule: the
 * first registration of a name holds, and a device form such as "ROP(#3)" is an entry of its own
 * that takes channel and flag from the plain name.
 */
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "busfakes.h"
#include "core/builtinnames.h"
#include "core/valuetypes.h"

namespace commandnametable_test {

using bustest::BusTest;

struct FixtureName {
  std::string name;
  int channel;
  bool common;
};

std::vector<FixtureName> ReadFixture() {
  std::vector<FixtureName> rows;
  // The directory is a string literal joined to the file name at compile time. A file that does
  // not open gives no rows, which the size checks of the callers then report.
  std::ifstream in(QV_TEST_SOURCE_DIR "/builtin_names.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    FixtureName row;
    std::string flag;
    fields >> row.name >> row.channel >> flag;
    // A row without a third field leaves the flag empty and therefore counts as not common.
    row.common = flag == "common";
    rows.push_back(row);
  }
  return rows;
}

class NameTable : public BusTest {};

TEST_F(NameTable, BuiltinNamesMatchTheFixture) {
  std::vector<FixtureName> expected = ReadFixture();
  // The loop below indexes both lists with the same i, so differing sizes have to end the test
  // here.
  ASSERT_EQ(expected.size(), 109u);
  std::span<const cBuiltinName> builtin = BuiltinCommandNames();
  ASSERT_EQ(builtin.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const FixtureName& row = expected[i];
    SCOPED_TRACE(row.name);
    // Compared position by position, so the order of the built-in names matters as well as their
    // content.
    EXPECT_EQ(wxString(builtin[i].name), wxString(row.name));
    EXPECT_EQ(table->GetChannel(row.name), row.channel);
    EXPECT_EQ(table->IsCommon(row.name), row.common);
  }
}

TEST_F(NameTable, ConstructionDeclaresTheVariablesOfVariableChannels) {
  std::vector<std::string> expected;
  for (const FixtureName& row : ReadFixture())
    if (ChannelClassKind(row.channel) == cc_Variable) expected.push_back(row.name);
  EXPECT_EQ(expected.size(), 32u);
  std::vector<std::string> declared;
  for (const wxString& name : store.ListVariableNames()) declared.push_back(name.utf8_string());
  // Compared without regard to order: what counts is that the store holds the names of the
  // variable channels, no more and no fewer.
  EXPECT_THAT(declared, ::testing::UnorderedElementsAreArray(expected));
  // String variables are kept apart from the numeric ones listed above; these four exist from the
  // start with empty text.
  for (const char* name :
       {"CurrentFilename", "CurrentFilenameWithoutExtension", "SoftwareVersion", "SoftwareRevision"}) {
    EXPECT_TRUE(store.HasStringVariable(name)) << name;
    EXPECT_EQ(store.GetStringVariable(name), "") << name;
  }
}

TEST_F(NameTable, FirstRegistrationWins) {
  table->Register("ROP", ch_Setting, false);
  // The device form copies ch_Status and the common flag from the built-in "ROP", so the direct
  // registration in the next line comes too late to change it.
  table->RegisterForDevice("ROP", 3);
  table->Register("ROP(#3)", ch_Setting, false);
  EXPECT_EQ(table->GetChannel("ROP"), ch_Status);
  EXPECT_TRUE(table->IsCommon("ROP"));
  EXPECT_EQ(table->GetChannel("ROP(#3)"), ch_Status);
  EXPECT_TRUE(table->IsCommon("ROP(#3)"));
}

TEST_F(NameTable, DeviceSettingNamedLikeABuiltinKeepsTheBuiltin) {
  table->Register("Mode", ch_Setting, true);
  // The built-in "Mode" blocks the plain name, but "Mode(#4)" was still free, so the same
  // arguments succeed here.
  table->Register("Mode(#4)", ch_Setting, true);
  EXPECT_EQ(table->GetChannel("Mode"), ch_DevGroup);
  EXPECT_FALSE(table->IsCommon("Mode"));
  EXPECT_EQ(table->GetChannel("Mode(#4)"), ch_Setting);
}

TEST_F(NameTable, LookUps) {
  table->RegisterStatus("S");
  struct Case {
    const char* name;
    int channel;
    int kind;
    bool common;
  };
  // "AddWarning" and "AddError" share channel and class and differ in the common flag alone. "rop"
  // shows that case counts, and an unknown name gives kNoChannel and cc_None instead of failing.
  const Case cases[] = {
      // clang-format off
      {"AddWarning", ch_Info,     cc_Warning,  true },
      {"AddError",   ch_Info,     cc_Warning,  false},
      {"ROP",        ch_Status,   cc_Variable, true },
      {"rop",        kNoChannel,  cc_None,     false},
      {"S",          ch_Status,   cc_Variable, true },
      {"",           kNoChannel,  cc_None,     false},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(table->GetChannel(c.name), c.channel);
    EXPECT_EQ(table->GetClassKind(c.name), c.kind);
    EXPECT_EQ(table->IsCommon(c.name), c.common);
  }
}

TEST_F(NameTable, RegisterForDeviceNeedsThePlainName) {
  // The refusal adds nothing, as the lookup in the next line shows.
  EXPECT_FALSE(table->RegisterForDevice("Nothing", 2));
  EXPECT_EQ(table->GetChannel("Nothing(#2)"), kNoChannel);
  EXPECT_TRUE(table->RegisterForDevice("DeviceComment", 2));
  EXPECT_EQ(table->GetChannel("DeviceComment(#2)"), ch_OtherVars);
  EXPECT_TRUE(table->IsCommon("DeviceComment(#2)"));
  // Registering the device form of a variable also declares it in the store under its full name.
  EXPECT_NE(store.ListVariableNames().Index("DeviceComment(#2)"), wxNOT_FOUND);
}

TEST_F(NameTable, ValueTypeNamesLandOnChannel12NotCommon) {
  wxString name = GetValueTypes().GetName(3);
  // An empty name would make the lookups below say nothing about value types.
  ASSERT_FALSE(name.empty());
  table->RegisterValueTypeNames(3, 5);
  EXPECT_EQ(table->GetClassKind(name), cc_Variable);
  EXPECT_EQ(table->GetChannel(name + "(#5)"), ch_ValueVar);
  EXPECT_FALSE(table->IsCommon(name));
}

TEST_F(NameTable, EnsureUserVariable) {
  EXPECT_TRUE(table->EnsureUserVariable("myCounter"));
  EXPECT_EQ(table->GetChannel("myCounter"), ch_UserVar);
  // A name already taken by a non-variable command is refused and keeps its channel.
  EXPECT_FALSE(table->EnsureUserVariable("AddError"));
  EXPECT_EQ(table->GetChannel("AddError"), ch_Info);
}

TEST_F(NameTable, CollectByChannelRefersToTheTablesEntries) {
  cCommandNameMap map;
  // The map goes in with two null entries to show that collecting adds and overwrites but does not
  // clear: "ROP" is filled, "Stale" stays null.
  map["Stale"] = nullptr;
  map["ROP"] = nullptr;
  table->CollectByChannel(ch_Status, map);
  // Has to come before the lookups, because operator[] inserts a name it does not find. The three
  // are "ROP", "BatchRunning" and "Stale".
  ASSERT_EQ(map.size(), 3u);
  ASSERT_NE(map["ROP"], nullptr);
  EXPECT_EQ(map["ROP"]->channel, ch_Status);
  EXPECT_NE(map["BatchRunning"], nullptr);
  EXPECT_EQ(map["Stale"], nullptr);
}

TEST_F(NameTable, SecretNamesInEveryForm) {
  struct Case {
    const char* name;
    bool secret;
  };
  // The whole name has to match, apart from a device suffix: "WIFI_PW(#12)" counts as secret,
  // "WIFI_PW2" does not. "(#- 1)" is covered because negative numbers are formatted with a blank
  // after the minus.
  const Case cases[] = {
      // clang-format off
      {"GPRSPassword",          true },
      {"GPRSPassword(#3)",      true },
      {"WIFI_PW",               true },
      {"WIFI_PW(#12)",          true },
      {"UPLOAD_PASSWORD",       true },
      {"UPLOAD_PASSWORD(#- 1)", true },
      {"GPRSAccessCode",        true },
      {"GPRSAccessCode(#2)",    true },
      {"GPRSLogin",             false},
      {"gprspassword",          false},
      {"WIFI_PW2",              false},
      {"",                      false},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(cCommandNameTable::IsSecret(c.name), c.secret) << c.name;
  EXPECT_EQ(table->GetChannel("GPRSPassword"), ch_Unknown) << "the built-in registration stays on channel 0";
}

}  // namespace commandnametable_test

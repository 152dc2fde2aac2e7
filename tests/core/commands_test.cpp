/*
 * Checks the channel table and the command classes on their own, without a router or subscribers.
 * The channel tests compare codes, names and classes with a text file and probe codes outside the
 * table. The variable tests follow the conversion between value and text in both directions, and
 * the description tests check what may be shown of a command and what is masked. The remaining
 * tests cover ownership of carried records and lists, the device data a command reads through its
 * pointer, and the sidebar constructors.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "busfakes.h"
#include "core/channels.h"
#include "core/commands.h"
#include "core/tools/novalue.h"
#include "core/varcommand.h"

namespace commands_test {

using bustest::CountingEntry;
using bustest::FakeDevice;

TEST(Channels, TableMatchesFixture) {
  std::ifstream in(QV_TEST_SOURCE_DIR "/channels.txt");
  // Stops with a clear failure at the file itself instead of a row count of 0 further down.
  ASSERT_TRUE(in);
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int code;
    std::string name, kind;
    fields >> code >> name >> kind;
    SCOPED_TRACE(line);
    // Ties the code to the position of the row, so the file has to list the codes from 0 upwards
    // without gaps. With the row count at the end, this covers the whole table.
    EXPECT_EQ(code, rows);
    EXPECT_EQ(ChannelName(code), wxString(name));
    EXPECT_EQ(ClassKindLabel(ChannelClassKind(code)), wxString(kind));
    EXPECT_EQ(ChannelFromName(name), code);
    ++rows;
  }
  EXPECT_EQ(rows, kChannelCount);
}

TEST(Channels, OutsideTheTable) {
  // A code outside the table, above or below, gives this text instead of an invalid access; the
  // class of such a code is cc_None.
  EXPECT_EQ(ChannelName(31), "Lonely and forgotten type...");
  EXPECT_EQ(ChannelName(-1), "Lonely and forgotten type...");
  // Names are compared with case, so "setting" is unknown while "Setting" is found.
  EXPECT_EQ(ChannelFromName("setting"), kNoChannel);
  EXPECT_EQ(ChannelFromName("Setting"), ch_Setting);
  EXPECT_EQ(ChannelClassKind(31), cc_None);
  EXPECT_EQ(CommandChannelName(cBaseCommand(ch_Info)), "Info");
}

struct TextCase {
  const char* label;
  const char* text;
  int value;
  const char* storedText;
};

TEST(VarCommand, FromText) {
  // Text made up of blanks and minus signs means "no value" and is stored as a single minus. Other
  // text is kept as given while the number is read from its start: "12.7" gives 12, "5-" gives 5,
  // and empty text gives 0.
  const TextCase cases[] = {
      // clang-format off
      {"lone minus",            "-",     NO_VALUE, "-"    },
      {"blanks and minus signs", " - - ", NO_VALUE, "-"    },
      {"empty",                 "",      0,        ""     },
      {"negative number",       "-5",    -5,       "-5"   },
      {"minus behind digits",   "5-",    5,        "5-"   },
      {"fraction",              "12.7",  12,       "12.7" },
      // clang-format on
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.label);
    cVarCommand command(ch_Setting, "IntTime", wxString(c.text), 3);
    EXPECT_EQ(command.value, c.value);
    EXPECT_EQ(command.text, c.storedText);
    // Stays false even where a number could be read, because the caller supplied text and not a
    // value.
    EXPECT_FALSE(command.valueGiven);
    EXPECT_FALSE(command.integerValued);
    EXPECT_EQ(command.kind, cc_Variable);
  }
}

TEST(VarCommand, FromValueAndAllFields) {
  struct Case {
    int value;
    const char* text;
  };
  // In this direction the text is made from the number: -5 becomes "- 5" with a blank, unlike the
  // text "-5" above, which is kept as it was.
  for (const Case& c : {Case{-5, "- 5"}, Case{0, "0"}, Case{17, "17"}, Case{NO_VALUE, "-"}}) {
    cVarCommand command(ch_Status, "S", c.value, 2);
    EXPECT_EQ(command.text, c.text) << c.value;
    EXPECT_TRUE(command.valueGiven);
  }
  // Value and text are both given, so neither is derived from the other.
  cVarCommand all(ch_OtherVars, "CC", 75, "1:15", -1, true);
  EXPECT_EQ(all.value, 75);
  EXPECT_EQ(all.text, "1:15");
  EXPECT_TRUE(all.integerValued);
  EXPECT_TRUE(all.valueGiven);
}

TEST(VarCommand, ListOfValues) {
  cVarListCommand list(ch_MemDev, "MemContent", {1, 20, 300}, 4);
  EXPECT_EQ(list.text, "1 20 300");
  // A list has no single value; the numbers are in the text alone, so a reader has to use that.
  EXPECT_EQ(list.value, 0);
  EXPECT_TRUE(list.valueGiven);
  EXPECT_EQ(list.GetDescription(), "Name = <MemContent>");
  // The blank after a minus is also the separator between the numbers, so two numbers appear here
  // as three pieces.
  EXPECT_EQ(cVarListCommand(ch_MemDev, "MemContent", {-3, 4}, 4).text, "- 3 4");
  EXPECT_EQ(cVarListCommand(ch_MemDev, "MemContent", {}, 4).text, "");
}

TEST(Descriptions, ShowTextsAndHideSecrets) {
  struct Case {
    const char* label;
    // Owned by the row, so a row can be moved but not copied; the loop below therefore goes
    // through them by reference.
    std::unique_ptr<cBaseCommand> command;
    const char* description;
  };
  // A plain command is judged by the name before the first equals sign, with or without a device
  // suffix, and everything behind that sign is masked: "x=y" becomes "***" as a whole. A secret
  // name on the value side hides nothing. The two pass-through replies share one name and differ
  // in their content, which decides there.
  Case cases[] = {
      // clang-format off
      {"variable",                std::make_unique<cVarCommand>(ch_Status, "S", wxString("1"), 3),
       "Name = <S> ; DevId = 3 ; ValueStr = 1"},
      {"system-wide variable",    std::make_unique<cVarCommand>(ch_Status, "S", 1, -1),
       "Name = <S> ; DevId = - 1 ; ValueStr = 1"},
      {"secret variable",         std::make_unique<cVarCommand>(ch_OtherVars, "GPRSPassword", wxString("pw"), -1),
       "Name = <GPRSPassword> ; DevId = - 1 ; ValueStr = ***"},
      {"secret device variable",  std::make_unique<cVarCommand>(ch_Setting, "WIFI_PW", wxString("pw"), 5),
       "Name = <WIFI_PW> ; DevId = 5 ; ValueStr = ***"},
      {"plain command",           std::make_unique<cCommand>("LoadSettings a.set"), "LoadSettings a.set"},
      {"secret plain command",    std::make_unique<cCommand>("GPRSPassword=geheim"), "GPRSPassword=***"},
      {"secret in device form",   std::make_unique<cCommand>("UPLOAD_PASSWORD(#3)=x=y"), "UPLOAD_PASSWORD(#3)=***"},
      {"secret only as value",    std::make_unique<cCommand>("Card=GPRSPassword"), "Card=GPRSPassword"},
      // clang-format on
      {"pass-through settings reply", std::make_unique<cCommand>("ReceivedBatchBusComJobResponse(7)=S0102KS80776966"),
       "ReceivedBatchBusComJobResponse(7)=***"},
      {"pass-through status reply", std::make_unique<cCommand>("ReceivedBatchBusComJobResponse(7)=O0102"),
       "ReceivedBatchBusComJobResponse(7)=O0102"},
      // clang-format off
      {"GPRS access code",        std::make_unique<cCommand>("GPRSAccessCode=1234"), "GPRSAccessCode=***"},
      {"warning",                 std::make_unique<cWarningCommand>("AddError", "x", 0, false),
       "Look at the warnings window if you want to know what this command said!"},
      {"string variable",         std::make_unique<cStringVarCommand>("CurrentFilename", "a.dat"), ""},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(c.command->GetDescription(), c.description) << c.label;
}

TEST(DataDelivery, RecordNotTakenDiesWithItsCommand) {
  CountingEntry::alive = 0;
  {
    // Lives in a block of its own, so that the count after the block shows what its destruction
    // did to the record.
    cDataDeliveryCommand command(std::make_unique<CountingEntry>());
    EXPECT_EQ(CountingEntry::alive, 1);
  }
  EXPECT_EQ(CountingEntry::alive, 0);

  std::unique_ptr<cDataEntry> taken;
  {
    cDataDeliveryCommand command(std::make_unique<CountingEntry>());
    // Hands over ownership, marks the command as handled and leaves it without an entry, so the
    // end of the block no longer touches the record.
    taken = command.TakeEntry();
    EXPECT_TRUE(command.handled);
    EXPECT_EQ(command.Entry(), nullptr);
  }
  EXPECT_EQ(CountingEntry::alive, 1);
  taken.reset();
  EXPECT_EQ(CountingEntry::alive, 0);
}

TEST(StringDelivery, TakenListOutlivesItsCommand) {
  std::unique_ptr<wxArrayString> taken;
  {
    auto lines = std::make_unique<wxArrayString>();
    lines->Add("M;1");
    cStringDeliveryCommand command(std::move(lines));
    // The list moves out of the command instead of being copied, and is read below after the
    // command is gone.
    taken = command.TakeLines();
    EXPECT_TRUE(command.handled);
  }
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->Item(0), "M;1");
}

TEST(DeviceCommand, ReadsTheCarriedDevice) {
  FakeDevice device;
  device.deviceNumber = 3;
  device.modelNumber = 41;
  device.firmwareVersion = 212;
  device.comment = "greenhouse";
  device.category = 2;
  device.memoryKind = 2;
  // The command keeps a pointer to the device and does not own it, so the device has to live at
  // least as long as the command.
  cDeviceCommand command("AddChannel", &device);
  EXPECT_EQ(command.GetDeviceAddress(), 3);
  EXPECT_EQ(command.GetDeviceType(), 41);
  EXPECT_EQ(command.GetFirmwareVersion(), 212);
  EXPECT_FALSE(command.IsVirtual());
  EXPECT_EQ(command.GetDeviceCategory(), 2);
  EXPECT_EQ(command.GetShortLabel(), "#3: VELL-TOV-II");
  EXPECT_EQ(command.GetLongLabel(), "#3, VELL-TOV-II");
  EXPECT_EQ(command.GetDeviceLine(), "D;VELL-TOV-II");
  EXPECT_EQ(command.GetDeviceComment(), "greenhouse");
  EXPECT_TRUE(command.HasMemory());
  EXPECT_EQ(command.GetDownloadType(), 2);
  EXPECT_FALSE(command.HasSensors());
  EXPECT_FALSE(command.HasAlgaeSettings());

  // Changed after the command was built: the getters read the device at the time of the call, so
  // the same command now reports the new state. The long label adds the serial number in brackets
  // once there is one.
  device.serialNumber = "1234";
  device.sensors = 1;
  device.isVirtual = true;
  EXPECT_EQ(command.GetLongLabel(), "#3, VELL-TOV-II (1234)");
  EXPECT_TRUE(command.HasSensors());
  EXPECT_TRUE(command.IsVirtual());
}

TEST(SidebarCommand, ConstructorsSetModeAndType) {
  struct Case {
    const char* label;
    cSidebarCommand command;
    int mode;
    int valueType;
  };
  // The middle argument selects the constructor: 42 is taken as a value type, sb_AllTypes as a
  // mode. Where no single type applies, the value type is 0 for the bar itself and -1 for all
  // types.
  const Case cases[] = {
      // clang-format off
      {"bar itself",  cSidebarCommand(3, true),              sb_Bar,      0 },
      {"one type",    cSidebarCommand(0, 42, false),         sb_OneType,  42},
      {"all types",   cSidebarCommand(1, sb_AllTypes, true), sb_AllTypes, -1},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.command.mode, c.mode) << c.label;
    EXPECT_EQ(c.command.valueType, c.valueType) << c.label;
    EXPECT_EQ(c.command.channel, ch_Sidebar) << c.label;
  }
}

}  // namespace commands_test

// The algae reference sets: the settings list, spectra, chlorophyll and flags to their commands, comments in
// and out (bytes above 0x7f through the code page, cut to 20 bytes), the reset, what reaches another device,
// and the hidden sensor values shown again when the last such device goes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commands.h"
#include "core/valuetypes.h"
#include "core/varcommand.h"
#include "tests/models/download/downloadfixture.h"

namespace qvtest {
namespace fenrotov_test {

class ReferenceSets : public DownloadFixture {
 public:
  // Build clears the start-up jobs here, so Sent() holds only what the test itself causes. The
  // start-up test calls Build directly with clear set to false to see them.
  cFenroTov& Make(int number = kStoreAddress) {
    auto* device = dynamic_cast<cFenroTov*>(Build(37, false, number));
    EXPECT_NE(device, nullptr);
    return *device;
  }
};

TEST_F(ReferenceSets, StartUpSettingsAndCommands) {
  cDownloadVell2Tov* fresh = Build(37, false, kStoreAddress, false);
  ASSERT_NE(fresh, nullptr);
  const std::vector<std::string> startup = Sent();
  EXPECT_NE(std::find(startup.begin(), startup.end(), "XC"), startup.end());
  EXPECT_NE(std::find(startup.begin(), startup.end(), "XCNR"), startup.end());
  cFenroTov& device = *dynamic_cast<cFenroTov*>(fresh);
  EXPECT_GE(device.Definitions().IndexOf("ALGAE_REF_BROWN_ACTIVE"), 0);
  EXPECT_GE(device.Definitions().IndexOf("MLCOL"), 0);
  EXPECT_TRUE(device.HasDeviceVariable("Pseudo_Autogain"));
  EXPECT_EQ(device.GetValueIdsReduced(), (std::vector<int>{vt_cFt, vt_cPar, vt_cTemp, vt_cUbat}));
  Clear();
  struct Row {
    const char* name;
    int value;
    std::string sent;
  };
  // A chlorophyll command is "XCC", the set's index in two digits (CYANO 0, GREEN 1, BROWN 2) and
  // the value in eight: 123456 is 0001e240. A flag command ends in two masks, the first with a 0
  // for the bit to clear and the second with a 1 for the bit to set. BROWN off is fffb and 0000,
  // GREEN on ffff and 0002, so the other flags keep their state.
  const Row rows[] = {
      {"ALGAE_REF_CYANO_CHLOROPHYLL", 123456, "XCC000001e240"},
      {"ALGAE_REF_GREEN_CHLOROPHYLL", 2000000000, "XCC0177359400"},  // the top of the range, in all 8 digits
      {"ALGAE_REF_BROWN_CHLOROPHYLL", 5, "XCC0200000005"},
      {"ALGAE_REF_GREEN_ACTIVE", 1, "KF002301ffff0002"},
      {"ALGAE_REF_BROWN_ACTIVE", 0, "KF002301fffb0000"},
      {"ALGAE_INCLUDE_SAT_PULSE", 1, "KF002301ffff0020"},
      {"ALGAE_INCLUDE_SAT_PULSE", 0, "KF002301ffdf0000"},
      {"ALGAE_REF_BROWN_CHLOROPHYLL", NO_VALUE, ""},  // cleared: nothing to send
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Clear();
    recorder->Run([&] { device.SetVariable(row.name, row.value, true, true); });
    EXPECT_EQ(Sent(), row.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.sent});
  }
}

TEST_F(ReferenceSets, SpectraAndComments) {
  cFenroTov& device = Make();
  struct Row {
    const char* name;
    std::vector<int> values;  // a spectrum; empty: a comment
    const char* text;
    std::string sent;
  };
  // A spectrum needs exactly what the command holds, four values of four digits and the gain in
  // two: 1000 is 03e8 and gain 8 is 08. Too few values, or one without a value, send nothing at
  // all rather than a part. The set's name may be in lower case. Comments are filled with zeros to
  // 40 digits, and the euro sign takes one byte, 80, so the limit of 20 counts code page bytes.
  const Row rows[] = {
      {"ALGAE_REF_SPECTRUM_GREEN", {1000, 2000, 3000, 4000, 8}, "", "XCS0103e807d00bb80fa008"},
      {"ALGAE_REF_SPECTRUM_cyano", {1, 2, 3, 4, 5}, "", "XCS000001000200030004" "05"},
      {"ALGAE_REF_SPECTRUM_BROWN", {1, 2, 3}, "", ""},
      {"ALGAE_REF_SPECTRUM_BROWN", {1, 2, NO_VALUE, 4, 5}, "", ""},
      {"ALGAE_REF_SPECTRUM_BROWN", {1, 2, 3, 4, NO_VALUE}, "", ""},
      {"ALGAE_REF_COMMENT_BROWN", {}, "abc", "XCNW02616263" + std::string(34, '0')},
      {"ALGAE_REF_COMMENT_CYANO", {}, "K\u00fcste \u20ac", "XCNW004bfc73746520" "80" + std::string(26, '0')},
      {"ALGAE_REF_COMMENT_GREEN", {}, "0123456789abcdefghijKL", "XCNW01" + BytesToHexRaw("0123456789abcdefghij")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Clear();
    // A row without values goes out as a text command. The address -1 means every device, which
    // here reaches the one current device.
    if (row.values.empty())
      Post(std::make_unique<cVarCommand>(ch_OtherVars, row.name, wxString::FromUTF8(row.text), -1));
    else
      Post(std::make_unique<cVarListCommand>(ch_OtherVars, row.name, row.values, -1));
    EXPECT_EQ(Sent(), row.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.sent});
  }
  // The device keeps what it sent: the third value of the GREEN spectrum is F630 and the fifth the
  // gain.
  EXPECT_EQ(device.VariableValue("ALGAE_REF_GREEN_F630"), 3000);
  EXPECT_EQ(device.VariableValue("ALGAE_REF_GREEN_GAIN"), 8);
  EXPECT_EQ(device.ReferenceComment(2), "abc");
  EXPECT_EQ(device.ReferenceComment(0), wxString::FromUTF8("K\u00fcste \u20ac"));
  EXPECT_EQ(device.ReferenceComment(1), "0123456789abcdefghij") << "cut to 20 bytes";
}

TEST_F(ReferenceSets, CommentsReadBackAndTheReset) {
  cFenroTov& device = Make();
  // The reply holds the three comments one after the other, 40 digits each. Zeros end a text, so
  // the first is "abc" and the second the single byte e9. The third has just "41", to show that a
  // reply ending inside a field still gives its text.
  const std::string fields = "6162630000" + std::string(30, '0') + "e9" + std::string(38, '0') + "41";
  Answer(device, "XCNR" + fields);
  EXPECT_EQ(device.ReferenceComment(0), "abc");
  EXPECT_EQ(device.ReferenceComment(1), wxString::FromUTF8("\u00e9"));
  EXPECT_EQ(device.ReferenceComment(2), "A") << "a field cut short";
  const std::vector<std::string> lines = Lines({ch_OtherVars});
  EXPECT_NE(std::find(lines.begin(), lines.end(), "16 ALGAE_REF_COMMENT_CYANO=abc @2"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "16 ALGAE_REF_COMMENT_CYANO=abc @-1"), lines.end())
      << "the current device's also for every device";
  // Text after the command's name is allowed, but a longer name isn't the same command.
  for (const char* text : {"ALGAE_REF_RESET now", "ALGAE_REF_RESETX"}) {
    SCOPED_TRACE(text);
    Clear();
    Post(std::make_unique<cCommand>(ch_Unknown, text));
    const bool reset = std::string(text) == "ALGAE_REF_RESET now";
    // The reset has to go out before the two reads, because they fetch what the instrument
    // restored.
    EXPECT_EQ(Sent(), reset ? (std::vector<std::string>{"B66", "XCNR", "XC"}) : std::vector<std::string>{});
  }
}

TEST_F(ReferenceSets, AnotherDeviceTakesNothingAndTheHiddenTypesComeBack) {
  // The first device made is the current one. Both references end with the collection replaced
  // below and must not be used after that.
  cFenroTov& first = Make(2);
  cFenroTov& second = Make(3);
  ASSERT_TRUE(first.IsCurrent());
  EXPECT_TRUE(GetValueTypes().IsHidden(vt_cOxyg));
  Clear();
  // A comment that was read is posted on the same channel that carries comments to be written. If
  // the first device took it, it would write the text to its own instrument, so the post must be
  // limited to device 3.
  Answer(second, "XCNR" "787878" + std::string(34, '0'));
  EXPECT_EQ(second.ReferenceComment(0), "xxx");
  EXPECT_EQ(first.ReferenceComment(0), "") << "posted for the device that read them only";
  EXPECT_TRUE(Sent().empty()) << "no comment written to the other instrument";
  Post(std::make_unique<cVarCommand>(ch_OtherVars, "ALGAE_REF_COMMENT_GREEN", wxString("g"), -1));
  ASSERT_EQ(port.Jobs().size(), 1u);
  EXPECT_EQ(port.Jobs()[0].address, 2) << "every device means the current one";
  // Both devices go here. The list of value types is shared by the whole program, so types left
  // hidden would stay so for whatever runs next.
  collection = std::make_unique<TestCollection>();
  EXPECT_FALSE(GetValueTypes().IsHidden(vt_cOxyg)) << "the last one gone";
}

}  // namespace fenrotov_test
}  // namespace qvtest

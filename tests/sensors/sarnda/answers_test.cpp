// The logger's replies as one table: reply text in; the posts with channel, device id and text, and what the
// logger keeps, out. Then the clock reading against python3 in two zones, and the state replay.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tools/durations.h"
#include "support/testsupport.h"
#include "tests/data/testzone.h"
#include "tests/sensors/sarnda/sarndafixture.h"

namespace qvtest {
namespace answers_test {

// What the logger keeps of its replies, in one line.
std::string Kept(const cSarnDA& d) {
  // The GPRS password is not part of this line, so a change in how it is kept shows only in the
  // replay test at the end.
  std::string line = std::string("clock=") + (d.ClockOn() ? "on" : "off");
  // The time is left out until a status reply has brought one, which keeps the expected text short
  // for all other replies.
  if (d.HasDeviceTime()) line += " time=" + std::to_string(d.DeviceTime());
  // A size without a value prints as a dash. A fresh logger has size 0 instead, so the two states
  // stay apart.
  line += " file=" + d.FileName().utf8_string() + " size=" +
          (d.FileSize() == NO_VALUE ? std::string("-") : std::to_string(d.FileSize()));
  line += " login=" + d.GprsLogin().utf8_string() + " ap=" + d.GprsAccessPoint().utf8_string();
  line += " descr=" + d.ModelDescription().utf8_string() + " nr=" + d.ModelNumberText().utf8_string() +
          " serial=" + d.SerialNumber().utf8_string() + " comment=" + d.Comment().utf8_string();
  line += " CW=" + std::to_string(d.VariableValue("CW")) + " TIMEOFF=" + std::to_string(d.VariableValue("TIMEOFF")) +
          " SCOS=" + std::to_string(d.StatusValue("SCOS"));
  return line;
}

std::string Identity(const std::string& number, const std::string& serial, const std::string& descr,
                     const std::string& comment) {
  // The order on the wire is number, serial, description, comment, while the logger posts the
  // description first. Each field is twenty bytes, forty hex digits.
  return "T" + SarnTextField(number) + SarnTextField(serial) + SarnTextField(descr) + SarnTextField(comment);
}
// "SR": SCOS at 8-9, CW at 18-21, TIMEOFF in quarter hours at 22-23 (frame positions).
std::string Settings(const std::string& scos, const std::string& cw, const std::string& quarters) {
  // Positions in the frame are two higher than in this string, where SCOS starts at 6. The
  // interval is in seconds, 0e10 for 3600, and the offset is a signed byte: fc is -4 quarters, -60
  // minutes, and d0 is -48 quarters, -720 minutes.
  return "SR0000" + scos + "00000000" + cw + quarters;
}
// Bit 0x01 of the flags says that the clock runs and bit 0x08 asks for a pulse. The countdown is
// in seconds, so 65 is posted as 1:05. The other fields keep the defaults of SarnStatus.
std::string Status(int flags, int countdown = 0) {
  SarnStatus s;
  s.flags = flags;
  s.countdown = countdown;
  return SarnStatusBody(s);
}
// The size takes eight hex digits, so 00001000 is 4096 bytes, and the rest of the reply is the
// name. With 80000000 the logger keeps no size.
std::string FileReply(const std::string& size, const std::string& name) { return "AR" + size + BytesToHexRaw(name); }

// Every status reply posts the full set of values again, changed or not, so a row with n replies
// expects the set n times.
std::vector<std::string> Times(const std::vector<std::string>& lines, int n) {
  std::vector<std::string> all;
  for (int i = 0; i < n; ++i) all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

// Numbers not yet reported hold NO_VALUE and the switch reads -1, while the file size starts at 0.
const std::string kFresh = "clock=off file= size=0 login= ap= descr= nr= serial= comment= CW=" +
                           std::to_string(NO_VALUE) + " TIMEOFF=" + std::to_string(NO_VALUE) + " SCOS=-1";

// The replies are given to one logger in turn, and the expectations cover the whole sequence, so a
// row can check what happens between two replies.
struct Row {
  const char* what;
  bool current;
  std::vector<std::string> replies;
  std::vector<std::string> posts;  // every channel but the value variables of 12
  std::vector<std::string> values;  // channel 12
  std::string kept;                 // Kept() after the replies; empty: as fresh but for the clock reading
  std::vector<std::string> jobs;
};

class SarnAnswers : public SarnFixture {};

TEST_F(SarnAnswers, EveryReplyAsATable) {
  // The values that the defaults of SarnStatus lead to, in the order in which the logger posts
  // them.
  const std::string kStatusValues[] = {"12 cUbat=12.3 @0", "12 Usat=4.5 @0", "12 Icharge=0.06 @0",
                                       "12 Idischarge=0.07 @0", "12 intT=21.5 @0", "12 intRelHum=55 @0"};
  const std::vector<std::string> statusValues(std::begin(kStatusValues), std::end(kStatusValues));
  // Posts to -1 double those to the logger's id only while it is current; the clock switch C and
  // the countdown CC go to -1 in any case. CC is posted only while the clock runs, and once more
  // as 0:00 when it stops, before C=0. The serial number literal is split after ff, because the A
  // would otherwise be read as a further hex digit, and its length of 4 is given, because the text
  // would otherwise end at the zero byte.
  const Row rows[] = {
      {"identity",
       true,
       {Identity("TOV-DA", "SN 42", "Sarn logger", "field 3")},
       {"16 DeviceModelDescr=Sarn logger @0", "16 DeviceModelDescr=Sarn logger @-1", "16 DeviceModelNr=TOV-DA @0",
        "16 DeviceModelNr=TOV-DA @-1", "16 DeviceSerialNr=SN 42 @0", "16 DeviceSerialNr=SN 42 @-1",
        "16 DeviceComment=field 3 @0", "16 DeviceComment=field 3 @-1"},
       {},
       "clock=off file= size=0 login= ap= descr=Sarn logger nr=TOV-DA serial=SN 42 comment=field 3 CW=" +
           std::to_string(NO_VALUE) + " TIMEOFF=" + std::to_string(NO_VALUE) + " SCOS=-1",
       {}},
      {"identity: zero and ff bytes left out, code page, trailing blanks trimmed",
       false,
       {"T" + std::string(40, 'f') + SarnTextField(std::string("\xff" "A\0B", 4)) +
        SarnTextField("Caf\xe9  \t") + std::string(40, '0')},
       {"16 DeviceModelDescr=Caf\xc3\xa9 @0", "16 DeviceSerialNr=AB @0", "16 DeviceComment= @0"},
       {},
       "clock=off file= size=0 login= ap= descr=Caf\xc3\xa9 nr= serial=AB comment= CW=" + std::to_string(NO_VALUE) +
           " TIMEOFF=" + std::to_string(NO_VALUE) + " SCOS=-1",
       {}},
      {"settings",
       false,
       {Settings("01", "0e10", "fc")},
       {"10 SCOS=1 @0"},
       {},
       "clock=off file= size=0 login= ap= descr= nr= serial= comment= CW=3600 TIMEOFF=-60 SCOS=1",
       {}},
      {"settings: the lowest offset, batch autostart",
       false,
       {Settings("00", "003c", "d0")},
       {"10 SCOS=0 @0"},
       {},
       "clock=off file= size=0 login= ap= descr= nr= serial= comment= CW=60 TIMEOFF=-720 SCOS=0",
       {}},
      {"GPRS texts, one empty",
       false,
       {"SY00", "SY02" + BytesToHexRaw("internet.tov") + "0000"},
       {"16 GPRSLogin= @0", "16 GPRSAccessPoint=internet.tov @0"},
       {},
       "clock=off file= size=0 login= ap=internet.tov descr= nr= serial= comment= CW=" + std::to_string(NO_VALUE) +
           " TIMEOFF=" + std::to_string(NO_VALUE) + " SCOS=-1",
       {}},
      {"clock off, on, on, off",
       false,
       {Status(0x00, 5), Status(0x01, 65), Status(0x01, 64), Status(0x00, 63)},
       {"17 DeviceTime=00:00:00 @0", "17 DeviceDate=1970-01-01 @0", "10 C=1 @-1", "16 CC=1:05 @-1",
        "17 DeviceTime=00:00:00 @0", "17 DeviceDate=1970-01-01 @0", "16 CC=1:04 @-1", "17 DeviceTime=00:00:00 @0",
        "17 DeviceDate=1970-01-01 @0", "16 CC=0:00 @-1", "10 C=0 @-1", "17 DeviceTime=00:00:00 @0",
        "17 DeviceDate=1970-01-01 @0"},
       Times(statusValues, 4),
       "",
       {}},
      {"status while current, with no temperature and no humidity",
       true,
       {[] {
         SarnStatus s;
         // The lowest number of each width, 8000 in two bytes and 80 in one, marks a missing
         // reading and is shown as a dash.
         s.temperature = "8000";
         s.humidity = "80";
         // One day plus 1 hour, 2 minutes and 3 seconds, which gives 1970-01-02 and 01:02:03.
         s.seconds = 86400 + 3723;
         return SarnStatusBody(s);
       }()},
       {"17 DeviceTime=01:02:03 @0", "17 DeviceDate=1970-01-02 @0", "17 DeviceTime=01:02:03 @-1",
        "17 DeviceDate=1970-01-02 @-1"},
       {"12 cUbat=12.3 @0", "12 Usat=4.5 @0", "12 Icharge=0.06 @0", "12 Idischarge=0.07 @0", "12 intT=- @0",
        "12 intRelHum=- @0", "12 cUbat=12.3 @-1", "12 Usat=4.5 @-1", "12 Icharge=0.06 @-1", "12 Idischarge=0.07 @-1",
        "12 intT=- @-1", "12 intRelHum=- @-1"},
       "",
       {}},
      {"status: a negative temperature",
       false,
       {[] {
         SarnStatus s;
         // Two's complement in tenths of a degree: ff9c is -100, so -10.0. The posted text has a
         // blank after the minus sign.
         s.temperature = "ff9c";
         return SarnStatusBody(s);
       }()},
       {"17 DeviceTime=00:00:00 @0", "17 DeviceDate=1970-01-01 @0"},
       {"12 cUbat=12.3 @0", "12 Usat=4.5 @0", "12 Icharge=0.06 @0", "12 Idischarge=0.07 @0", "12 intT=- 10.0 @0",
        "12 intRelHum=55 @0"},
       "",
       {}},
      {"status: a pulse request",
       false,
       {Status(0x08)},
       {"10 S=1 @-1", "17 DeviceTime=00:00:00 @0", "17 DeviceDate=1970-01-01 @0"},
       statusValues,
       "",
       {"Ff700 id=-1 quiet"}},
      {"status cut short: what it does not reach reads 0",
       false,
       {"O01" + SarnTime(0x01020304)},
       {"10 C=1 @-1", "16 CC=0:00 @-1", "17 DeviceTime=16:57:40 @0", "17 DeviceDate=1970-07-15 @0"},
       {"12 cUbat=0.0 @0", "12 Usat=0.0 @0", "12 Icharge=0.00 @0", "12 Idischarge=0.00 @0", "12 intT=0.0 @0",
        "12 intRelHum=0 @0"},
       "",
       {}},
      {"file",
       false,
       {FileReply("00001000", "LOG00001.CSV")},
       {"0 SarnDAFilename=LOG00001.CSV", "0 SarnDAFilesize=4096"},
       {},
       "clock=off file=LOG00001.CSV size=4096 login= ap= descr= nr= serial= comment= CW=" + std::to_string(NO_VALUE) +
           " TIMEOFF=" + std::to_string(NO_VALUE) + " SCOS=-1",
       {}},
      {"file without a size, a name with a byte above 127",
       false,
       {FileReply("80000000", "M\xfc" "ller.txt  ")},
       {"0 SarnDAFilename=M\xc3\xbcller.txt  ", "0 SarnDAFilesize=-"},
       {},
       "clock=off file=M\xc3\xbcller.txt   size=- login= ap= descr= nr= serial= comment= CW=" +
           std::to_string(NO_VALUE) + " TIMEOFF=" + std::to_string(NO_VALUE) + " SCOS=-1",
       {}},
      {"replies that are not read",
       true,
       {"X00", "SY03abcd", "", "Q1234"},
       {},
       {},
       kFresh,
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new logger for each row, since the clock posts and the kept texts depend on earlier
    // replies.
    Make();
    // This has to come before the replies, because the copies to -1 are posted while a reply is
    // read.
    if (row.current) MakeCurrent();
    for (const std::string& reply : row.replies) Answer(reply);
    std::vector<std::string> posts;
    // Channel 11, the settings, is dropped here as well as 12. The settings rows therefore say
    // nothing about it, and the next test checks it.
    for (const std::string& line : recorder->Lines())
      if (line.rfind("12 ", 0) != 0 && line.rfind("11 ", 0) != 0) posts.push_back(line);
    EXPECT_EQ(posts, row.posts);
    EXPECT_EQ(recorder->Lines({ch_ValueVar}), row.values);
    // A row without a kept text skips this comparison altogether, so its clock state is checked
    // only through the posts.
    if (!row.kept.empty()) {
      EXPECT_EQ(Kept(*logger), row.kept);
    }
    EXPECT_EQ(Jobs(), row.jobs);
  }
}

TEST_F(SarnAnswers, SettingsReplyAnnouncesWithoutWritingBack) {
  Make();
  MakeCurrent();
  Answer(Settings("01", "0e10", "fc"));
  // The reply changes the same variables that a user can set, so reading it must not queue a write
  // to the logger.
  EXPECT_TRUE(port.Jobs().empty()) << "what the logger reports is not sent back";
  const auto settings = recorder->Lines({ch_Setting});
  // One notation serves two units: 3600 seconds appear as 60:00, minutes and seconds, and -60
  // minutes as -1:00, hours and minutes.
  EXPECT_EQ(settings, (std::vector<std::string>{"11 CW=60:00 @0 deferred", "11 CW=60:00 @-1 deferred",
                                                "11 TIMEOFF=-1:00 @0 deferred", "11 TIMEOFF=-1:00 @-1 deferred"}));
}

// Logger times against python3 in UTC and Berlin, around both changes of 2025.
class SarnClockZones : public SarnFixture, public testing::WithParamInterface<const char*> {};

TEST_P(SarnClockZones, DeviceTimeIsTheReadingAsUtc) {
  // The zone has to be in force before the logger formats a time.
  datatest::cZone zone(GetParam());
  // Includes the leap day of 2000 and the largest signed and unsigned 32-bit numbers; the last
  // would turn negative if the reading passed through a signed 32-bit type.
  std::vector<uint32_t> seconds{0, 59, 86399, 951782400, 2147483647, 4294967295u};
  for (uint32_t turn : {1743296400u, 1761440400u})
    for (int half = -4; half <= 6; ++half) seconds.push_back(turn + half * 1800);
  std::ostringstream input;
  for (uint32_t s : seconds) input << s << "\n";
  // The script gets no zone, so both runs compare with the same UTC texts. A logger that used
  // local time would fail in Berlin.
  const ProcessResult ref = RunPython("tests/sensors/sarnda/sarndatime_reference.py", {}, input.str());
  ASSERT_EQ(ref.status, 0);
  std::istringstream lines(ref.out);
  Make();
  for (uint32_t s : seconds) {
    SCOPED_TRACE(s);
    std::string time, date;
    // The script prints one line for each input in the same order, the date before the time, so
    // the lines must be read in step with the loop.
    ASSERT_TRUE(lines >> date >> time);
    SarnStatus status;
    status.seconds = s;
    // The logger is kept for all readings, so the earlier posts have to go before each comparison.
    recorder->Clear();
    Answer(SarnStatusBody(status));
    EXPECT_EQ(recorder->Lines({ch_MemDev}),
              (std::vector<std::string>{"17 DeviceTime=" + time + " @0", "17 DeviceDate=" + date + " @0"}));
  }
}

// Names of test instances may hold only letters and digits, so Europe/Berlin is cut to Eur.
INSTANTIATE_TEST_SUITE_P(Zones, SarnClockZones, testing::Values("UTC", "Europe/Berlin"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

TEST_F(SarnAnswers, ReplayCarriesFileAndEachGprsText) {
  Make();
  Answer(FileReply("00000200", "DATA0001.TXT"));
  // The digits after SY select the text: 00 the login, 01 the password, 02 the access point. Each
  // is replayed as a command of its own.
  Answer("SY00" + BytesToHexRaw("user"));
  Answer("SY01" + BytesToHexRaw("s3cret"));
  Answer("SY02" + BytesToHexRaw("apn.example"));
  std::vector<std::string> replay;
  // The state holds other commands too, so the filter keeps the file and GPRS entries and the
  // comparison still checks their order.
  for (const std::string& line : StateLines(logger->GetStateCommands()))
    if (line.find("Sarn") != std::string::npos || line.find("GPRS") != std::string::npos) replay.push_back(line);
  EXPECT_EQ(replay, (std::vector<std::string>{"0 SarnDAFilename=DATA0001.TXT", "0 SarnDAFilesize=512",
                                              "16 GPRSLogin=user @0", "16 GPRSPassword=s3cret @0",
                                              "16 GPRSAccessPoint=apn.example @0"}));
}

}  // namespace answers_test
}  // namespace qvtest

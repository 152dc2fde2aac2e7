// What the program writes into the logger, as one table of commands in and jobs and posts out, the rule of
// which device id rewrites the logger's access, the clock setting, and the GPRS password kept out of every
// trace.
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tools/timestamps.h"
#include "devices/devicetime.h"
#include "tests/sensors/sarnda/sarndafixture.h"

namespace qvtest {
namespace writes_test {

// Posts one command at a time to a freshly made logger and compares what lands on its port with
// the expected job lines. A table covers the usual writes: each row holds a factory for its
// command, and the loop brings the logger to a known state, clears port and recorder, posts, then
// compares jobs and remaining posts. Separate tests take what a row can't express: two jobs
// pending together, a payload that depends on the clock, and a search through captured output.
struct Row {
  const char* what;
  bool current;
  std::function<std::unique_ptr<cBaseCommand>()> command;
  std::vector<std::string> jobs;
  std::vector<std::string> posts;  // besides what the recorder posted itself; the setting channel left out
};

// Returns a factory, not a command, because the post takes ownership of the command, so it has to
// be built when its row runs. Device 0 is the logger's own number here; -1 stands for the current
// device.
std::function<std::unique_ptr<cBaseCommand>()> Setting(const char* name, int value, int device = 0) {
  return [=] { return std::make_unique<cVarCommand>(ch_Setting, name, value, device); };
}
// The default differs from Setting: with -1, the C rows expect a job even though the logger is not
// current, while the same -1 on an access point expects none.
std::function<std::unique_ptr<cBaseCommand>()> Status(const char* name, int value, int device = -1) {
  return [=] { return std::make_unique<cVarCommand>(ch_Status, name, value, device); };
}
// No default device, since the outcome hangs on it: 0 writes at once, -1 writes only while the
// logger is current, another number does nothing. The text is read as UTF-8 so that a row can hold
// characters outside ASCII.
std::function<std::unique_ptr<cBaseCommand>()> Text(const char* name, const char* text, int device) {
  return [=] { return std::make_unique<cVarCommand>(ch_OtherVars, name, wxString::FromUTF8(text), device); };
}

class SarnWrites : public SarnFixture {};

TEST_F(SarnWrites, EveryWriteAsATable) {
  // Expected payloads are hex. TIMEOFF goes out in steps of 15 as one signed byte: -720 / 15 = -48
  // = d0, 840 / 15 = 56 = 38, and -7 / 15 gives 0. CW goes out as two bytes, high byte first:
  // 14400 = 3840. Texts go out one byte per character, so "ab" is 6162, and the two characters of
  // the code page row, five bytes in UTF-8, become e9 and 80.
  const Row rows[] = {
      {"TIMEOFF lowest", false, Setting("TIMEOFF", -720), {"SW07d0 id=-1 quiet"}, {}},
      {"TIMEOFF highest", false, Setting("TIMEOFF", 840), {"SW0738 id=-1 quiet"}, {}},
      {"TIMEOFF not a multiple of 15 is stepped to 0", false, Setting("TIMEOFF", -7), {"SW0700 id=-1 quiet"}, {}},
      {"TIMEOFF for the current device", true, Setting("TIMEOFF", 60, -1), {"SW0704 id=-1 quiet"}, {}},
      {"CW highest", false, Setting("CW", 14400), {"SC3840 id=-1 quiet"}, {}},
      {"CW lowest", false, Setting("CW", 60), {"SC003c id=-1 quiet"}, {}},
      {"CW for another device", false, Setting("CW", 60, 3), {}, {}},
      {"SCOS on", false, Status("SCOS", 1, 0), {"SW0201 id=-1"}, {}},
      {"SCOS off", true, Status("SCOS", 0, -1), {"SW0200 id=-1"}, {"10 SCOS=0 @0"}},
      {"C off", false, Status("C", 0), {"Ffe00 id=-1 quiet"}, {"16 CC=0:00 @-1"}},
      {"C on", false, Status("C", 1), {"Fff01 id=-1 quiet"}, {}},
      {"C for the logger's own number", false, Status("C", 1, 0), {"Fff01 id=-1 quiet"}, {}},
      {"C for another device", false, Status("C", 1, 4), {}, {}},
      {"login ab", false, Text("GPRSLogin", "ab", 0), {"SX006162 tag=SX00 id=-1 quiet"}, {}},
      {"access point while current", true, Text("GPRSAccessPoint", "apn", -1), {"SX0261706e tag=SX02 id=-1 quiet"}, {}},
      {"access point for every device while not current", false, Text("GPRSAccessPoint", "apn", -1), {}, {}},
      {"login for another device", true, Text("GPRSLogin", "ab", 2), {}, {}},
      {"login in the code page", false, Text("GPRSLogin", "\xc3\xa9\xe2\x82\xac", 0), {"SX00e980 tag=SX00 id=-1 quiet"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Make();
    // CW and TIMEOFF start at values that no row requests, so each of those writes is a real
    // change.
    Answer("SR0000ff000000000078" "01");  // SCOS unknown (ff), CW 120, TIMEOFF 15
    if (row.current) MakeCurrent();
    // Clearing comes after the answer and the switch to current, so that jobs and posts from the
    // set-up are not counted for the row.
    port.Clear();
    recorder->Clear();
    Post(row.command());
    EXPECT_EQ(Jobs(), row.jobs);
    std::vector<std::string> posts;
    for (const std::string& line : recorder->Lines())
      // The collection's word on a command for a device it does not have is not the logger's.
      if (line.rfind("11 ", 0) != 0 && line.find("doesn't exist") == std::string::npos) posts.push_back(line);
    EXPECT_EQ(posts, row.posts);
  }
}

// The second job must not displace the first: both carry the command SX, and the tag with the
// field number keeps them apart.
TEST_F(SarnWrites, TwoCredentialsEachUnderItsOwnTag) {
  Make();
  Post(std::make_unique<cVarCommand>(ch_OtherVars, "GPRSPassword", wxString("pw"), 0));
  Post(std::make_unique<cVarCommand>(ch_OtherVars, "GPRSAccessPoint", wxString("ap"), 0));
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"SX017077 tag=SX01 id=-1 quiet", "SX026170 tag=SX02 id=-1 quiet"}));
  EXPECT_EQ(logger->GprsAccessPoint(), "") << "kept only as the logger reads it back";
}

TEST_F(SarnWrites, SyncTimeSetsTheClockToUtc) {
  // Fixes the format first: 60000 ms are 60 s = 3c, written as four bytes with the lowest first.
  // The comparisons below build on this helper.
  EXPECT_EQ(DeviceTimeHexAt(60000, false), "3c000000");
  Make();
  recorder->WatchHandled();
  // The clock is read on both sides of the post because a second may turn in between; either
  // reading is accepted.
  const int64_t before = NowMs();
  EXPECT_TRUE(recorder->Post(std::make_unique<cCommand>(ch_Unknown, "SyncTime")));
  const int64_t after = NowMs();
  ASSERT_EQ(port.Jobs().size(), 1u);
  const std::string sent = Jobs()[0];
  EXPECT_TRUE(sent == "AW" + DeviceTimeHexAt(before, false).ToStdString() + " tag=AW id=-1 quiet" ||
              sent == "AW" + DeviceTimeHexAt(after, false).ToStdString() + " tag=AW id=-1 quiet")
      << sent;
  port.Clear();
  auto handled = std::make_unique<cCommand>(ch_Unknown, "SyncTime");
  // The flag is set before posting, so the command arrives already marked as taken.
  handled->handled = true;
  Post(std::move(handled));
  EXPECT_EQ(port.Jobs().size(), 1u) << "also when another device took it";
  port.Clear();
  // The name has to match as a whole; a longer one that merely starts with SyncTime queues
  // nothing.
  Post(std::make_unique<cCommand>(ch_Unknown, "SyncTime now"));
  Post(std::make_unique<cCommand>(ch_Unknown, "++TIMEOFF"));
  EXPECT_TRUE(port.Jobs().empty()) << "other plain commands are ignored";
}

// A known password reaches the logger only as its secret job, and no trace, description or post.
TEST_F(SarnWrites, PasswordInNoTrace) {
  const std::string password = "Pa55-w0rd";
  const std::string hex = BytesToHexRaw(password);
  std::ostringstream out;
  // From here on, whatever is written to cout is collected for the search below.
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  Make();
  MakeCurrent();
  // The logger reports the password back first, so its state commands are built while it knows the
  // value.
  Answer("SY01" + hex);
  std::vector<std::string> descriptions;
  auto command = std::make_unique<cVarCommand>(ch_OtherVars, "GPRSPassword", wxString(password), -1);
  // Has to be read before the move on the next line, which leaves the pointer empty.
  descriptions.push_back(command->GetDescription().utf8_string());
  Post(std::move(command));
  for (const auto& state : logger->GetStateCommands()) descriptions.push_back(state->GetDescription().utf8_string());
  // Restored before the first ASSERT, which may leave the function: cout would otherwise keep
  // pointing into a destroyed local buffer.
  std::cout.rdbuf(saved);
  ASSERT_EQ(port.Jobs().size(), 1u);
  EXPECT_EQ(port.Jobs()[0].text, "SX01" + hex);
  EXPECT_TRUE(port.Jobs()[0].secret);
  std::vector<std::string> seen = descriptions;
  seen.push_back(out.str());
  for (const RecordedCommand& c : recorder->log) seen.push_back(c.name.utf8_string());
  // Both forms are searched for, since the hex text gives the password away as much as the plain
  // one.
  for (const std::string& text : seen) {
    EXPECT_EQ(text.find(password), std::string::npos) << text;
    EXPECT_EQ(text.find(hex), std::string::npos) << text;
  }
}

}  // namespace writes_test
}  // namespace qvtest

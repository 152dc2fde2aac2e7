// Error-flag bytes of the oxygen optode and the leaf clip, one after the other as status answers bring them:
// the presence value on every byte, and for each watched bit that changed its status value and one warning
// (owning model name first, level 2 when set, 0 when cleared), in bit order.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/sensor.h"
#include "tests/sensors/support/sensorowner.h"

namespace qvtest {
namespace errorflags_test {

// One status byte and what it alone must post, given the bytes before it.
struct Step {
  unsigned char flags;
  // An empty list is an expectation too: the byte must post nothing. The presence value is listed
  // only where it differs from the step before, so 0x81 after 0x80 lists OXYLS but not NOOXY.
  std::vector<std::string> lines;  // what the byte posts: status values, then warnings as they come
};

// The steps run on one sensor and build on each other, so their order matters. From 0x8f to 0x06
// bits 0, 3 and 7 change: NOOXY turns 1, OXYLS and OXYHR turn 0, and bits 1 and 2, still set, post
// nothing.
struct Sequence {
  // Also becomes the test's name, so it must stay unique once everything but letters and digits is
  // dropped.
  const char* name;
  int kind;
  std::vector<Step> steps;
};

// clang-format off
const Sequence kSequences[] = {
  {"optode: first byte without the probe", 0, {
    {0x00, {"10 NOOXY=1 @6"}},
  }},
  {"optode: signal low comes and goes", 0, {
    {0x80, {"10 NOOXY=0 @6"}},
    {0x81, {"10 OXYLS=1 @6", "24 AddWarning Owner-TOV - Oxygen Sensor Error: Signal low L2"}},
    {0x81, {}},
    {0x80, {"10 OXYLS=0 @6", "24 AddWarning Owner-TOV - Oxygen Sensor: Signal ok L0"}},
  }},
  {"optode: four bits at once, in bit order", 0, {
    {0x80, {"10 NOOXY=0 @6"}},
    {0x8f, {"10 OXYLS=1 @6", "24 AddWarning Owner-TOV - Oxygen Sensor Error: Signal low L2",
            "10 OXYBGR=1 @6", "24 AddWarning Owner-TOV - Oxygen Sensor Error: Background too high L2",
            "10 OXYLR=1 @6", "24 AddWarning Owner-TOV - Oxygen Sensor Error: Low Reference L2",
            "10 OXYHR=1 @6", "24 AddWarning Owner-TOV - Oxygen Sensor Error: High Reference L2"}},
    {0x06, {"10 NOOXY=1 @6",
            "10 OXYLS=0 @6", "24 AddWarning Owner-TOV - Oxygen Sensor: Signal ok L0",
            "10 OXYHR=0 @6", "24 AddWarning Owner-TOV - Oxygen Sensor: Reference no longer high L0"}},
    {0x80, {"10 NOOXY=0 @6",
            "10 OXYBGR=0 @6", "24 AddWarning Owner-TOV - Oxygen Sensor: Background ok L0",
            "10 OXYLR=0 @6", "24 AddWarning Owner-TOV - Oxygen Sensor: Reference no longer low L0"}},
  }},
  {"optode: bits 4-6 are not watched", 0, {
    {0x80, {"10 NOOXY=0 @6"}},
    {0xf0, {}},
    {0x80, {}},
  }},
  {"leaf clip: attached, then both errors", 4, {
    {0x80, {"10 LCC=128 @6"}},
    {0x81, {"10 LCADC=1 @6", "24 AddWarning Owner-TOV - Leafclip: ADC Error L2"}},
    {0x83, {"10 LCTE=1 @6", "24 AddWarning Owner-TOV - Leafclip: Thermocouple Error L2"}},
    {0x00, {"10 LCC=0 @6",
            "10 LCADC=0 @6", "24 AddWarning Owner-TOV - Leafclip: ADC Error fixed L0",
            "10 LCTE=0 @6", "24 AddWarning Owner-TOV - Leafclip: Thermocouple Error fixed L0"}},
  }},
  {"leaf clip: bits 2-6 say nothing", 4, {
    {0x80, {"10 LCC=128 @6"}},
    {0xfc, {}},
    {0x7c, {"10 LCC=0 @6"}},
  }},
};
// clang-format on

class ErrorFlagsTest : public SensorFixture, public testing::WithParamInterface<Sequence> {};

TEST_P(ErrorFlagsTest, BytesGiveStatusValuesAndWarningsInOrder) {
  const Sequence& sequence = GetParam();
  // The 6 given here is the "@6" at the end of the expected status lines.
  SensorOwner& owner = Owner(6);
  cSensor* sensor = MakeAttachedSensor(sequence.kind, &owner);
  owner.Sensors().Add(sensor, sensor->IdText());
  sensor->RegisterVariables();
  int index = 0;
  for (const Step& step : sequence.steps) {
    // Only the recorder is emptied between steps; the sensor keeps the last byte's state, which
    // the next one is compared with.
    recorder->Clear();
    recorder->Run([&] { sensor->CheckErrorFlags(step.flags); });
    // Both kinds are fetched in one list, so the way status values and warnings alternate is
    // checked as well.
    EXPECT_EQ(recorder->Lines({ch_Status, ch_Info}), step.lines) << sequence.name << ", byte " << index++;
  }
}

// Each sequence becomes a test of its own with a new fixture, so no flags carry over from one to
// the next.
INSTANTIATE_TEST_SUITE_P(Sequences, ErrorFlagsTest, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& info) {
                           // GoogleTest does not accept spaces or punctuation in these names:
                           // "optode: bits 4-6 are not watched" becomes
                           // "optodebits46arenotwatched".
                           std::string name;
                           // The cast to unsigned char is needed because std::isalnum is undefined
                           // for negative values, which a plain char can hold.
                           for (char c : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

}  // namespace errorflags_test
}  // namespace qvtest

// One address read as the look and the search read it: what each reading heard, and how many questions it took,
// against devices that answer, fail their check, keep quiet or answer late.
#include <gtest/gtest.h>

#include "tests/updater/engine/fwtestbed.h"
#include "updater/engine/addressreading.h"

namespace addressreading_test {

using namespace fwupdate;

TEST(UpdaterReading, WhatEachReadingHeard) {
  fwtestbed::ShortWaits waits;
  const auto at5 = [](const std::string& faults) {
    return fwtestbed::Scripted(5, R"("V": "V4146")", faults);
  };
  const std::string bad = R"({"kind": "bad_crc", "match": "V", "count": )";
  const std::string quiet = R"({"kind": "silence", "match": "V", "count": )";
  struct Row {
    const char* name;
    std::string device;  // at 5, or none
    cSilence silence;
    cHeard heard;
    std::size_t asked;  // questions that reached the line
  } rows[] = {
      // clang-format off
      {"an answer",                          at5(""),                  {1, 2}, cHeard::kVersion,    1},
      {"two answers that fail their check",  at5(bad + "2}"),          {1, 2}, cHeard::kVersion,    3},
      {"every answer fails its check",       at5(bad + "3}"),          {2, 2}, cHeard::kUnreadable, 3},
      // Once something was heard, every try is made, whatever the silence allows.
      {"a bad answer, then silence",         at5(bad + "1}, " + quiet + "2}"), {1, 2}, cHeard::kUnreadable, 3},
      {"one lost answer, one try",           at5(quiet + "1}"),        {1, 2}, cHeard::kNothing,    1},
      {"one lost answer, two tries",         at5(quiet + "1}"),        {2, 2}, cHeard::kVersion,    2},
      {"nothing there, two tries",           "",                       {2, 2}, cHeard::kNothing,    2},
      {"nothing there, three tries",         "",                       {3, 5}, cHeard::kNothing,    3},
      // An answer after the try's wait for its first byte is taken by the next try.
      {"a late answer",                      at5(R"({"kind": "delay", "match": "V", "ms": 40, "count": 1})"),
                                                                       {2, 2}, cHeard::kVersion,    2},
      // clang-format on
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> line;
    if (!row.device.empty()) line.push_back(row.device);
    fwtestbed::Bench bench({{"com1", line}}, "reading" + std::to_string(n++), false);
    ASSERT_TRUE(bench.Ready());
    const cReading reading = ReadAddress(0, 5, row.silence);
    EXPECT_EQ(reading.heard, row.heard);
    EXPECT_EQ(reading.answer, row.heard == cHeard::kVersion ? "05V4146" : "");
    EXPECT_EQ(bench.Log("RX ").size(), row.asked);
  }
}

// The answer of an address asked before that comes while the next one is asked names its own address, and is
// no sign of anything at the one asked.
TEST(UpdaterReading, LateAnswerNamesItsAddress) {
  fwtestbed::ShortWaits waits;
  fwtestbed::Bench bench(
      {{"com1", {fwtestbed::Scripted(6, R"("V": "V4146")", R"({"kind": "delay", "match": "V", "ms": 30})")}}}, "late",
      false);
  ASSERT_TRUE(bench.Ready());
  EXPECT_EQ(ReadAddress(0, 6, {1, 2}).heard, cHeard::kNothing);
  const cReading next = ReadAddress(0, 7, {2, 2});
  EXPECT_EQ(next.heard, cHeard::kNothing);
  EXPECT_EQ(next.lateFrom, 6);
  EXPECT_EQ(next.lateAnswer, "06V4146");
}

}  // namespace addressreading_test

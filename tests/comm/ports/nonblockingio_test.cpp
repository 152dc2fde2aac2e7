/*
 * Tests two helpers for streams that must not block: DrainChunks gathers what is waiting, and
 * cWriteBacklog keeps what a stream did not take. Both reach the stream through a callable, so
 * plain lambdas can play the device. In the WriteBacklog fixture, `writer` passes bytes to
 * `stream`, and a test raises `room` to let kept bytes through.
 */
#include "comm/ports/nonblockingio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace nonblockingio_test {

TEST(DrainChunks, ReadsUntilAShortChunk) {
  // A full chunk of 128 bytes may have more behind it, so another call follows: 128 bytes take two
  // calls, the second empty, and 300 take three (128, 128, 44).
  const struct {
    long waiting;
    bool failsAtEnd;  // the stream reports "nothing now" instead of a short read
    int calls;
  } cases[] = {
      {0, false, 1},   {5, false, 1},   {127, false, 1}, {128, false, 2}, {129, false, 2},
      {256, false, 3}, {300, false, 3}, {0, true, 1},    {128, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.waiting) + (c.failsAtEnd ? " failing" : ""));
    std::string source(c.waiting, '\0');
    for (long i = 0; i < c.waiting; ++i) source[i] = static_cast<char>(i * 7);
    std::size_t at = 0;
    int calls = 0;
    const std::string got = DrainChunks([&](char* buffer, std::size_t size) -> long {
      ++calls;
      const std::size_t n = std::min(size, source.size() - at);
      // A failure must end the drain like a short chunk does, without losing the bytes gathered
      // before it.
      if (n == 0 && c.failsAtEnd) return -1;
      std::memcpy(buffer, source.data() + at, n);
      at += n;
      return static_cast<long>(n);
    });
    EXPECT_EQ(got, source);
    EXPECT_EQ(calls, c.calls);
  }
}

// A peer that never stops sending gives at most maxDrainSize bytes per drain; the rest waits for the next one.
TEST(DrainChunks, AnEndlessStreamIsTakenInBoundedDrains) {
  long sent = 0;
  const auto endless = [&sent](char* buffer, std::size_t size) -> long {
    std::memset(buffer, 'a', size);
    sent += static_cast<long>(size);
    return static_cast<long>(size);
  };
  for (int drain = 0; drain < 3; ++drain) EXPECT_EQ(DrainChunks(endless).size(), maxDrainSize);
  // Equal totals show that nothing was taken from the stream and then thrown away.
  EXPECT_EQ(sent, static_cast<long>(3 * maxDrainSize));
}

// A stream that takes at most `room` bytes until the far side drains it.
struct cNarrowStream {
  std::string arrived;
  std::size_t room = 0;
  bool dead = false;
  // Returning 0 means full for now, so the bytes are kept; -1 means dead, so they are dropped.
  long Take(const char* data, std::size_t size) {
    if (dead) return -1;
    const std::size_t n = std::min(size, room);
    arrived.append(data, n);
    room -= n;
    return static_cast<long>(n);
  }
};

class WriteBacklog : public testing::Test {
 protected:
  cWriteBacklog::WriteSome writer = [this](const char* d, std::size_t n) {
    return stream.Take(d, n);
  };
  cNarrowStream stream;
  cWriteBacklog backlog;
};

TEST_F(WriteBacklog, TailNotTakenIsWrittenFirstLater) {
  stream.room = 4;
  backlog.Write("B01\r", writer);
  backlog.Write("0aO12\r", writer);
  EXPECT_EQ(stream.arrived, "B01\r");
  // The first write used up all the room, so the second is kept whole.
  EXPECT_EQ(backlog.Size(), 6u);
  stream.room = 2;
  backlog.Flush(writer);
  EXPECT_EQ(backlog.Size(), 4u);
  stream.room = 100;
  backlog.Write("x", writer);
  EXPECT_EQ(stream.arrived, "B01\r0aO12\rx");
  EXPECT_EQ(backlog.Size(), 0u);
}

TEST_F(WriteBacklog, LargeWriteArrivesWholeOverManyFlushes) {
  std::string big(100000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
  backlog.Write(big, writer);
  while (backlog.Size() > 0) {
    // At 777 bytes a flush, 100000 bytes take 129 rounds.
    stream.room = 777;
    backlog.Flush(writer);
  }
  EXPECT_EQ(stream.arrived, big);
}

TEST_F(WriteBacklog, DeadStreamDropsWhatIsKept) {
  backlog.Write("lost", writer);
  stream.dead = true;
  backlog.Flush(writer);
  EXPECT_EQ(backlog.Size(), 0u);
  // Reviving the stream shows that the dropped bytes do not come back: only "new" arrives.
  stream.dead = false;
  stream.room = 10;
  backlog.Write("new", writer);
  EXPECT_EQ(stream.arrived, "new");
}

}  // namespace nonblockingio_test

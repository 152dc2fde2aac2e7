// Where records and report rows keep their parts: values inside the record while they are few, the first
// device numbers inside the row, row tags as indexes, and the blocks of the record pool.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

#include "core/valuetypeids.h"
#include "data/onlinemeasure.h"
#include "data/recordpool.h"
#include "data/reportrow.h"
#include "data/satmeasure.h"

namespace recordstorage_test {

std::vector<int32_t> Counting(size_t n, int32_t from) {
  std::vector<int32_t> values(n);
  std::iota(values.begin(), values.end(), from);
  return values;
}

std::vector<int32_t> Values(const cValueArray& a) { return {a.begin(), a.end()}; }

// Sizes on both sides of the inline room: copies and moves keep the values and leave the source whole or empty.
TEST(ValueArray, CopiesAndMovesInlineAndOnTheHeap) {
  for (size_t n : {size_t(0), size_t(3), size_t(cValueArray::kInline), size_t(cValueArray::kInline + 1), size_t(17)}) {
    SCOPED_TRACE(n);
    const std::vector<int32_t> expected = Counting(n, 100);
    cValueArray a(expected);
    cValueArray copy(a);
    EXPECT_EQ(Values(copy), expected);
    if (n > 0) {
      copy[0] = -1;
      EXPECT_EQ(a[0], 100) << "a copy has values of its own";
    }
    cValueArray moved(std::move(copy));
    EXPECT_EQ(moved.size(), n);
    EXPECT_TRUE(copy.empty());  // NOLINT: the moved-from array is empty
    cValueArray assigned = Counting(20, 0);
    assigned = a;
    EXPECT_EQ(Values(assigned), expected);
    cValueArray moveAssigned{1, 2};
    moveAssigned = std::move(assigned);
    EXPECT_EQ(Values(moveAssigned), expected);
    moveAssigned = moveAssigned;  // NOLINT: assigning to itself keeps the values
    EXPECT_EQ(Values(moveAssigned), expected);
  }
}

TEST(ValueArray, GrowsShrinksAndPutsInFront) {
  cValueArray a{1, 2, 3};
  a.resize(10, -5);
  EXPECT_EQ(Values(a), (std::vector<int32_t>{1, 2, 3, -5, -5, -5, -5, -5, -5, -5}));
  a.insert_front(9);
  EXPECT_EQ(a.front(), 9);
  EXPECT_EQ(a.size(), 11u);
  a.resize(2, 0);
  EXPECT_EQ(Values(a), (std::vector<int32_t>{9, 1}));
  a.assign(4, 7);
  EXPECT_EQ(Values(a), (std::vector<int32_t>(4, 7)));
  cValueArray b(Counting(8, 0));
  b.insert_front(-1);
  EXPECT_EQ(Values(b), Counting(9, -1)) << "an inline array full to the brim moves to the heap";
}

// An extended pulse's values grown by two extra values stay in their block; growth beyond its room moves them
// and keeps them.
TEST(ValueArray, GrowsWithinItsRoomInPlace) {
  cValueArray a(Counting(17, 0));
  const int32_t* block = a.data();
  a.resize(19, -1);
  EXPECT_EQ(a.data(), block);
  std::vector<int32_t> expected = Counting(17, 0);
  expected.resize(19, -1);
  EXPECT_EQ(Values(a), expected);
  a.resize(21, -2);
  expected.resize(21, -2);
  EXPECT_EQ(Values(a), expected);
  a.insert_front(-3);
  expected.insert(expected.begin(), -3);
  EXPECT_EQ(Values(a), expected);
}

// A record copied or moved carries its values; an extended pulse's values outgrow the record and still read.
TEST(ValueArray, RecordsKeepTheirValues) {
  const cOnlineMeasure online(1000, 1, 26, 5, 100, 235, 300);
  cOnlineMeasure copy(online);
  EXPECT_EQ(std::vector<int32_t>(copy.GetValues(), copy.GetValues() + copy.GetValueCount()),
            (std::vector<int32_t>{100, 235, 300}));
  cSatMeasure pulse(1000, 1, 26, 5, 500, 1000, 250, 235, 84, NO_VALUE, false, ' ', true);
  const int32_t yield = pulse.GetValue(vt_YII);
  pulse.SetFoFm(300, 1200);
  EXPECT_EQ(pulse.GetValueCount(), 17);
  EXPECT_EQ(pulse.GetValue(vt_YII), yield);
  EXPECT_EQ(pulse.GetValue(vt_Fm), 1200);
}

TEST(DeviceList, KeepsOrderPastTheInlineRoomAndCopies) {
  cDeviceList list;
  std::vector<int> expected;
  for (int device : {4, 1, 7, 2, 9, 3, 250, 5, 6}) {
    list.push_back(device);
    expected.push_back(device);
    EXPECT_EQ(list, expected);
  }
  cDeviceList copy(list);
  EXPECT_EQ(copy, expected);
  cDeviceList small;
  small.push_back(8);
  copy = small;
  EXPECT_EQ(copy, std::vector<int>{8});
  small = list;
  EXPECT_EQ(small, expected);
}

// The join of a row's tags as the report has always shown it; unknown tags keep their text.
TEST(RowTag, JoinsAsTheReportShowsIt) {
  const struct {
    const char* row;
    const char* joining;
    const char* shown;
  } rows[] = {
      {"F", "FO", "F/FO"}, {"FO", "F", "F/FO"}, {"F/FO", "P", "P"}, {"P", "F", "F"},  {"*", "F", "F"},
      {"F", "*", "F"},     {"XYZ", "LM", "LM"}, {"LM", "XYZ", "LM"}, {"O", "MO", "O"}, {"F", "F", "F"},
  };
  for (const auto& r : rows) {
    cReportRow row(0, 1, 1, false, wxString(r.row));
    row.AddTag(wxString(r.joining));
    EXPECT_EQ(row.tag, r.shown) << r.row << " + " << r.joining;
    EXPECT_EQ(wxString(row.tag), wxString(r.shown));
  }
  EXPECT_TRUE(cRowTag().empty());
  EXPECT_EQ(cRowTag(wxString("REG7")), cRowTag(wxString("REG7")));
}

// Blocks of every size, freed and taken again, never overlap and keep what was written into them.
TEST(BlockPool, BlocksOfEverySizeStayApart) {
  cBlockPool pool;
  struct cBlock {
    unsigned char* at;
    size_t size;
    unsigned char fill;
  };
  std::vector<cBlock> live;
  auto takeAll = [&](unsigned char round) {
    for (size_t size = 1; size <= cBlockPool::kLargestBlock + 40; size += 7) {
      auto* at = static_cast<unsigned char*>(pool.Take(size));
      ASSERT_EQ(reinterpret_cast<uintptr_t>(at) % alignof(int64_t), 0u) << size;
      const auto fill = static_cast<unsigned char>(size + round);
      std::memset(at, fill, size);
      live.push_back({at, size, fill});
    }
  };
  takeAll(0);
  std::vector<cBlock> kept;
  for (size_t i = 0; i < live.size(); ++i) {
    if (i % 2 == 0)
      pool.Give(live[i].at, live[i].size);
    else
      kept.push_back(live[i]);
  }
  live = kept;
  takeAll(1);
  takeAll(2);
  for (const cBlock& block : live)
    for (size_t k = 0; k < block.size; ++k) ASSERT_EQ(block.at[k], block.fill) << "block of " << block.size;
  for (const cBlock& block : live) pool.Give(block.at, block.size);
  EXPECT_GT(pool.SlabBytes(), 0u);
}

// Once every block is back the slabs are cut again from their start: the same number of blocks, several slabs'
// worth, then needs no slab more, and blocks taken while one is still out never overlap it.
TEST(BlockPool, AllBlocksBackCutsTheSlabsAgain) {
  cBlockPool pool;
  constexpr size_t kSize = 48, kCount = 100'000;  // about two and a half slabs
  std::vector<unsigned char*> blocks;
  auto takeAll = [&](unsigned char fill) {
    for (size_t i = 0; i < kCount; ++i) {
      blocks.push_back(static_cast<unsigned char*>(pool.Take(kSize)));
      std::memset(blocks.back(), fill, kSize);
    }
  };
  auto giveAll = [&] {
    for (unsigned char* block : blocks) pool.Give(block, kSize);
    blocks.clear();
  };
  takeAll(1);
  const size_t slabs = pool.SlabBytes();
  giveAll();
  for (int round = 0; round < 3; ++round) {
    takeAll(2);
    EXPECT_EQ(pool.SlabBytes(), slabs) << "round " << round;
    std::vector<unsigned char*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(sorted[i] - sorted[i - 1], ptrdiff_t(kSize));
    giveAll();
  }
  // One block of another size stays out: the others come back through their lists, and none lands on it.
  auto* kept = static_cast<unsigned char*>(pool.Take(16));
  std::memset(kept, 9, 16);
  takeAll(3);
  giveAll();
  takeAll(4);
  for (unsigned char* block : blocks) ASSERT_TRUE(block + kSize <= kept || block >= kept + 16);
  for (int k = 0; k < 16; ++k) ASSERT_EQ(kept[k], 9);
  giveAll();
  pool.Give(kept, 16);
  EXPECT_EQ(pool.SlabBytes(), slabs);
}

// A hold lets its thread take and give without the lock and keeps other threads out until it ends: a thread
// that takes while the hold lives gets its block afterwards, apart from the held thread's blocks. A hold made
// while one lives (on the same pool or another) changes nothing, and every lock is free once they end.
TEST(BlockPool, HoldKeepsOtherThreadsOutUntilItEnds) {
  cBlockPool pool, other;
  std::vector<void*> mine;
  std::atomic<void*> theirs{nullptr};
  std::thread taker;
  {
    const cBlockPool::cHold hold(&pool);
    taker = std::thread([&] { theirs = pool.Take(64); });
    for (int i = 0; i < 10'000; ++i) mine.push_back(pool.Take(64));
    for (size_t i = 0; i < mine.size(); i += 2) pool.Give(mine[i], 64);
    {
      const cBlockPool::cHold again(&pool), another(&other);
      other.Give(other.Take(32), 32);
      mine.push_back(pool.Take(64));
    }
    mine.push_back(pool.Take(64));
    EXPECT_EQ(theirs.load(), nullptr);
  }
  taker.join();
  ASSERT_NE(theirs.load(), nullptr);
  for (size_t i = 1; i < mine.size(); i += 2) EXPECT_NE(mine[i], theirs.load());
  std::thread([&] { other.Give(other.Take(32), 32); }).join();
  for (size_t i = 1; i < mine.size(); i += 2) pool.Give(mine[i], 64);
  pool.Give(theirs.load(), 64);
  const cBlockPool::cHold none(nullptr);
  pool.Give(pool.Take(8), 8);
}

// Blocks of a pool that no two takers may share: filled with their own byte, checked apart and for what they
// hold.
struct cLiveBlocks {
  struct cBlock {
    unsigned char* at;
    size_t size;
    unsigned char fill;
  };
  std::vector<cBlock> blocks;
  void Take(cBlockPool& pool, size_t size, unsigned char fill) {
    auto* at = static_cast<unsigned char*>(pool.Take(size));
    std::memset(at, fill, size);
    blocks.push_back({at, size, fill});
  }
  void GiveFrom(cBlockPool& pool, size_t first) {
    for (size_t i = first; i < blocks.size(); ++i) pool.Give(blocks[i].at, blocks[i].size);
    blocks.resize(std::min(first, blocks.size()));
  }
  // No block overlaps another, and each still holds its byte.
  void Check(const char* what) const {
    std::vector<cBlock> sorted = blocks;
    std::sort(sorted.begin(), sorted.end(), [](const cBlock& a, const cBlock& b) { return a.at < b.at; });
    for (size_t i = 1; i < sorted.size(); ++i)
      ASSERT_GE(sorted[i].at, sorted[i - 1].at + sorted[i - 1].size) << what;
    for (const cBlock& block : blocks)
      for (size_t k = 0; k < block.size; ++k) ASSERT_EQ(block.at[k], block.fill) << what;
  }
};

// A run cuts its blocks from stretches of its own: they stay apart from the blocks other threads and the
// lists give meanwhile, also when every block taken so far is back while the run could still cut (the slabs
// are not cut again under it) and after the run ends with blocks still out (its count of them is kept).
TEST(BlockPool, RunCutsApartFromEveryOtherTaker) {
  struct cCase {
    const char* what;
    size_t before;  // blocks taken in the run before every one of them goes back
    size_t kept;    // of those taken in the run at the end, kept out after it
  } cases[] = {
      {"none given back", 0, 3000},
      {"all back during the run", 1, 3000},
      {"many back during the run", 2500, 3000},
      {"half kept after the run", 0, 1500},
  };
  for (const cCase& c : cases) {
    cBlockPool pool;
    cLiveBlocks live;
    {
      const cBlockPool::cRun run(&pool);
      for (size_t i = 0; i < c.before; ++i) live.Take(pool, 48, 1);
      live.GiveFrom(pool, 0);
      std::thread([&] {
        for (int i = 0; i < 2000; ++i) live.Take(pool, 48, 2);
      }).join();
      for (int i = 0; i < 3000; ++i) live.Take(pool, 24 + size_t(i % 5) * 8, 3);
      live.Check(c.what);
    }
    live.GiveFrom(pool, 2000 + c.kept);
    for (int i = 0; i < 5000; ++i) live.Take(pool, 24 + size_t(i % 5) * 8, 4);
    live.Check(c.what);
    live.GiveFrom(pool, 0);
  }
}

// What a run leaves: the uncut rest of its stretch is what the slab cuts next, and once every block is back
// the slabs are cut again from their start, the next load in the memory of the last. A run made while the
// thread has one, or for no pool, changes nothing; a run of one pool leaves the takes of another as they were.
TEST(BlockPool, RunGivesItsRestBackAndLetsTheSlabsStartAgain) {
  cBlockPool pool, other;
  void* first = nullptr;
  void* last = nullptr;
  {
    const cBlockPool::cRun run(&pool), again(&pool), none(nullptr);
    first = pool.Take(48);
    last = pool.Take(40);
    other.Give(other.Take(40), 40);
  }
  void* after = pool.Take(40);
  EXPECT_EQ(after, static_cast<char*>(last) + 40);
  for (void* block : {first, last, after}) pool.Give(block, 48);
  {
    // Every block back before the run ends.
    const cBlockPool::cRun run(&pool);
    pool.Give(pool.Take(48), 48);
  }
  // The first load cuts from the one slab there was; each after it starts where the one before started.
  void* start = first;
  size_t slabs = 0;
  for (int round = 0; round < 3; ++round) {
    std::vector<void*> blocks;
    {
      const cBlockPool::cRun run(&pool);
      for (int i = 0; i < 100'000; ++i) blocks.push_back(pool.Take(48));
    }
    if (round != 1) EXPECT_EQ(blocks.front(), start) << "round " << round;
    if (round > 0) EXPECT_EQ(pool.SlabBytes(), slabs) << "round " << round;
    start = blocks.front();
    slabs = pool.SlabBytes();
    for (void* block : blocks) pool.Give(block, 48);
  }
  std::thread([&] {
    const cBlockPool::cRun run(&pool);
    void* block = pool.Take(48);
    EXPECT_EQ(block, start) << "a run of its own on another thread";
    pool.Give(block, 48);
  }).join();
}

}  // namespace recordstorage_test

// The ring of owned pointers against a reference queue, with every element's destruction counted.
#include <algorithm>
#include <deque>
#include <random>
#include <vector>
#include <gtest/gtest.h>

#include "data/ringarray.h"

namespace ringarray_test {

struct cCounted {
  cCounted(int value, std::vector<int>& deleted) : value(value), deleted(deleted) {}
  virtual ~cCounted() { deleted.push_back(value); }
  int value;
  std::vector<int>& deleted;
};

struct cCountedChild : cCounted {
  using cCounted::cCounted;
  ~cCountedChild() override { deleted.push_back(-value); }
};

TEST(RingArray, HundredOfHundredAndOneSlotsThenDropsTheOldest) {
  std::vector<int> deleted;
  cRArray<cCounted> ring(101);
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(ring.Push(new cCounted(i, deleted))) << i;
  EXPECT_EQ(ring.Size(), 100u);
  EXPECT_TRUE(ring.Push(new cCounted(100, deleted)));
  EXPECT_EQ(ring.Size(), 100u);
  EXPECT_EQ(deleted, std::vector<int>{0});
  EXPECT_EQ(ring.At(0)->value, 1);
  EXPECT_EQ(ring.At(99)->value, 100);
}

TEST(RingArray, ClearAfterWrapDeletesEachOnceAndRestartsAtSlotZero) {
  std::vector<int> deleted;
  cRArray<cCounted> ring(5);
  for (int i = 0; i < 11; ++i) ring.Push(new cCounted(i, deleted));
  deleted.clear();
  ring.Clear();
  std::sort(deleted.begin(), deleted.end());
  EXPECT_EQ(deleted, (std::vector<int>{7, 8, 9, 10}));
  EXPECT_EQ(ring.Size(), 0u);
  ring.Push(new cCounted(42, deleted));
  EXPECT_EQ(ring.At(0)->value, 42);
  ring.Clear();
  EXPECT_EQ(deleted.back(), 42);
}

TEST(RingArray, DestructionDeletesThroughTheVirtualDestructor) {
  std::vector<int> deleted;
  {
    cRArray<cCounted> ring(4);
    ring.Push(new cCountedChild(1, deleted));
    ring.Push(new cCounted(2, deleted));
  }
  EXPECT_EQ(deleted, (std::vector<int>{-1, 1, 2}));
}

TEST(RingArray, FollowsAReferenceQueueOverSeededPushesAtBothEndsAndClears) {
  for (unsigned seed : {1u, 7u, 2026u}) {
    std::mt19937 random(seed);
    std::vector<int> deleted;
    std::deque<int> reference;
    size_t capacity = 1 + random() % 12;
    cRArray<cCounted> ring(capacity);
    int next = 0;
    for (int step = 0; step < 2000; ++step) {
      if (random() % 50 == 0) {
        ring.Clear();
        reference.clear();
      } else if (random() % 3 == 0) {
        // In front: a full ring drops its newest element instead.
        const bool dropped = ring.PushFront(new cCounted(next, deleted));
        reference.push_front(next++);
        const bool expectDrop = reference.size() >= capacity;
        if (expectDrop) reference.pop_back();
        ASSERT_EQ(dropped, expectDrop) << "seed " << seed << " step " << step;
      } else {
        const bool dropped = ring.Push(new cCounted(next, deleted));
        reference.push_back(next++);
        const bool expectDrop = reference.size() >= capacity;
        if (expectDrop) reference.pop_front();
        ASSERT_EQ(dropped, expectDrop) << "seed " << seed << " step " << step;
      }
      ASSERT_EQ(ring.Size(), reference.size()) << "seed " << seed << " step " << step;
      for (size_t i = 0; i < reference.size(); ++i) ASSERT_EQ(ring.At(i)->value, reference[i]) << seed;
    }
    const size_t before = deleted.size();
    ring.Clear();
    EXPECT_EQ(deleted.size() - before, reference.size());
    EXPECT_EQ(size_t(next), deleted.size()) << "every element deleted exactly once, seed " << seed;
  }
}

}  // namespace ringarray_test

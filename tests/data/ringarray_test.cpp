// The ring of owned pointers against a reference queue, with every element's destruction counted.
#include <algorithm>
#include <deque>
#include <random>
#include <vector>
#include <gtest/gtest.h>

#include "data/ringarray.h"

namespace ringarray_test {

// Each destructor call appends the value, so the list shows which elements died, in what order,
// and shows a double delete as a repeated number. The vector is held by reference and must outlive
// every element, which is why the tests declare it before the ring.
struct cCounted {
  cCounted(int value, std::vector<int>& deleted) : value(value), deleted(deleted) {}
  virtual ~cCounted() { deleted.push_back(value); }
  int value;
  std::vector<int>& deleted;
};

// Writes the negated value before the base destructor writes the plain one, so deleting a child
// that holds 1 leaves -1, 1. A delete that missed the derived part could not produce that pair.
struct cCountedChild : cCounted {
  using cCounted::cCounted;
  ~cCountedChild() override { deleted.push_back(-value); }
};

// A ring holds one element fewer than its slots: 101 slots take 100 elements, and the next Push
// returns true because it deleted the oldest.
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

// Five slots hold four elements, so eleven pushes drop 0 to 6 and leave 7 to 10.
TEST(RingArray, ClearAfterWrapDeletesEachOnceAndRestartsAtSlotZero) {
  std::vector<int> deleted;
  cRArray<cCounted> ring(5);
  for (int i = 0; i < 11; ++i) ring.Push(new cCounted(i, deleted));
  // Forgets the seven drops, so that the list below holds only what Clear deletes.
  deleted.clear();
  ring.Clear();
  // Sorted because the order in which Clear deletes is not part of this check.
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
    // The inner scope ends the ring's life before the check, while the vector it reports to is
    // still alive.
    cRArray<cCounted> ring(4);
    ring.Push(new cCountedChild(1, deleted));
    ring.Push(new cCounted(2, deleted));
  }
  // Not sorted here: the older element is expected to go first, the child's own destructor ahead
  // of its base.
  EXPECT_EQ(deleted, (std::vector<int>{-1, 1, 2}));
}

TEST(RingArray, FollowsAReferenceQueueOverSeededPushesAtBothEndsAndClears) {
  // Fixed seeds make every run repeat the same steps, so the seed and step in a failure message
  // are enough to reproduce it.
  for (unsigned seed : {1u, 7u, 2026u}) {
    std::mt19937 random(seed);
    std::vector<int> deleted;
    std::deque<int> reference;
    // Gives 1 to 12 slots. With a single slot nothing can be stored, and every push has to delete
    // the element it was just given.
    size_t capacity = 1 + random() % 12;
    cRArray<cCounted> ring(capacity);
    // Serves both as the value of the next element and as the count of elements created so far,
    // which the last check relies on.
    int next = 0;
    for (int step = 0; step < 2000; ++step) {
      // About one step in fifty clears. Of the others, a third push in front and the rest push at
      // the back.
      if (random() % 50 == 0) {
        ring.Clear();
        reference.clear();
      } else if (random() % 3 == 0) {
        // In front: a full ring drops its newest element instead.
        const bool dropped = ring.PushFront(new cCounted(next, deleted));
        reference.push_front(next++);
        // The reference already holds the new element, so reaching the capacity means the ring was
        // full before the push: with capacity 6 and five stored, the size is now 6 and one must
        // go.
        const bool expectDrop = reference.size() >= capacity;
        if (expectDrop) reference.pop_back();
        ASSERT_EQ(dropped, expectDrop) << "seed " << seed << " step " << step;
      } else {
        const bool dropped = ring.Push(new cCounted(next, deleted));
        reference.push_back(next++);
        const bool expectDrop = reference.size() >= capacity;
        // A push at the back costs the element at the opposite end, the oldest.
        if (expectDrop) reference.pop_front();
        ASSERT_EQ(dropped, expectDrop) << "seed " << seed << " step " << step;
      }
      ASSERT_EQ(ring.Size(), reference.size()) << "seed " << seed << " step " << step;
      for (size_t i = 0; i < reference.size(); ++i) ASSERT_EQ(ring.At(i)->value, reference[i]) << seed;
    }
    // Only the elements still stored may be deleted by the final Clear. The reference is left
    // uncleared to supply their number.
    const size_t before = deleted.size();
    ring.Clear();
    EXPECT_EQ(deleted.size() - before, reference.size());
    EXPECT_EQ(size_t(next), deleted.size()) << "every element deleted exactly once, seed " << seed;
  }
}

// A ring of capacity 6 whose head has wrapped: 0 to 8 pushed, so 4..8 stand in slots 4, 5, 0, 1, 2.
struct cWrappedRing {
  // Declared before the ring, so it is destroyed after it and can still take entries from elements
  // the ring deletes on destruction.
  std::vector<int> deleted;
  cRArray<cCounted> ring{6};
  cWrappedRing() {
    // Six slots hold five elements, so pushes 5 to 8 each drop one, 0 to 3.
    for (int i = 0; i < 9; ++i) ring.Push(new cCounted(i, deleted));
    // The four drops of the setup are removed, leaving each case with its own deletions only.
    deleted.clear();
  }
  // Reads through At from oldest to newest, so the result is independent of the slots the elements
  // stand in.
  std::vector<int> Values() const {
    std::vector<int> values;
    for (size_t i = 0; i < ring.Size(); ++i) values.push_back(ring.At(i)->value);
    return values;
  }
};

enum eRingOp { ro_PushFront, ro_Insert, ro_RemoveAt, ro_RemoveFirst, ro_RemoveLast, ro_Reserve };

struct cRingCase {
  const char* name;
  eRingOp op;
  size_t argument;  // the position, the count or the capacity
  // Stays false for the operations that return no result.
  bool dropped;     // the result of the push operations
  // Contents from oldest to newest.
  std::vector<int> after;
  // Values deleted by the operation alone, in ascending order, since the test sorts before
  // comparing.
  std::vector<int> deleted;
};

// The position decides which end a full ring gives up: inserting at 5, the size, drops the oldest,
// 4, while inserting at 2 shifts 6 and 7 back and drops 8. An insert beyond the size still takes
// ownership, so the refused element 100 is deleted.
TEST(RingArray, EditsOnAWrappedHeadDeleteEachElementOnce) {
  // New elements carry 100.
  const cRingCase cases[] = {
      {"push front when full drops the newest", ro_PushFront, 0, true, {100, 4, 5, 6, 7}, {8}},
      {"insert at 0 is a push front", ro_Insert, 0, true, {100, 4, 5, 6, 7}, {8}},
      {"insert at the size is a push", ro_Insert, 5, true, {5, 6, 7, 8, 100}, {4}},
      {"insert inside when full drops the newest", ro_Insert, 2, true, {4, 5, 100, 6, 7}, {8}},
      {"insert beyond the size stores nothing", ro_Insert, 6, false, {4, 5, 6, 7, 8}, {100}},
      {"remove at 0 advances the head", ro_RemoveAt, 0, false, {5, 6, 7, 8}, {4}},
      {"remove inside closes the gap", ro_RemoveAt, 2, false, {4, 5, 7, 8}, {6}},
      {"remove the last", ro_RemoveAt, 4, false, {4, 5, 6, 7}, {8}},
      {"remove at the size does nothing", ro_RemoveAt, 5, false, {4, 5, 6, 7, 8}, {}},
      {"remove the first two", ro_RemoveFirst, 2, false, {6, 7, 8}, {4, 5}},
      {"remove first as many as stored clears", ro_RemoveFirst, 5, false, {}, {4, 5, 6, 7, 8}},
      {"remove the last three", ro_RemoveLast, 3, false, {4, 5}, {6, 7, 8}},
      {"remove last more than stored clears", ro_RemoveLast, 9, false, {}, {4, 5, 6, 7, 8}},
      {"reserve keeps the order", ro_Reserve, 10, false, {4, 5, 6, 7, 8}, {}},
      {"reserve smaller does nothing", ro_Reserve, 3, false, {4, 5, 6, 7, 8}, {}},
  };
  for (const cRingCase& c : cases) {
    // A fresh ring for each case, so no case depends on the one before it.
    cWrappedRing w;
    bool dropped = false;
    switch (c.op) {
      case ro_PushFront: dropped = w.ring.PushFront(new cCounted(100, w.deleted)); break;
      case ro_Insert: dropped = w.ring.Insert(new cCounted(100, w.deleted), c.argument); break;
      case ro_RemoveAt: w.ring.RemoveAt(c.argument); break;
      case ro_RemoveFirst: w.ring.RemoveFirst(c.argument); break;
      case ro_RemoveLast: w.ring.RemoveLast(c.argument); break;
      case ro_Reserve: w.ring.Reserve(c.argument); break;
    }
    EXPECT_EQ(dropped, c.dropped) << c.name;
    EXPECT_EQ(w.Values(), c.after) << c.name;
    // A copy is sorted, and the original goes on collecting for the totals below.
    std::vector<int> deleted = w.deleted;
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, c.deleted) << c.name;
    // The ring goes on working from its new state: it fills up to capacity - 1 and deletes all at the end.
    const size_t capacity = w.ring.Capacity();
    // One push more than the ring can hold flushes out all earlier elements and the first new one.
    // With capacity 6, 200 to 205 go in, 201 to 205 stay, and the newest stands at index 4.
    for (int i = 0; i < int(capacity); ++i) w.ring.Push(new cCounted(200 + i, w.deleted));
    EXPECT_EQ(w.ring.Size(), capacity - 1) << c.name;
    EXPECT_EQ(w.ring.At(capacity - 2)->value, 200 + int(capacity) - 1) << c.name;
    w.ring.Clear();
    std::vector<int> all = w.deleted;
    std::sort(all.begin(), all.end());
    // All values in a case differ, so after sorting two equal neighbours can only come from one
    // element deleted twice.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an element deleted twice: " << c.name;
    // Five elements from the setup, one more if the operation brought its own, and the pushes that
    // filled the ring: push front on capacity 6 gives 5 + 1 + 6 = 12.
    EXPECT_EQ(all.size(), 5 + (c.op == ro_PushFront || c.op == ro_Insert ? 1u : 0u) + capacity) << c.name;
  }
}

TEST(RingArray, FollowsAReferenceDequeOverSeededEditsAtBothEnds) {
  for (unsigned seed : {3u, 11u, 2027u}) {
    std::mt19937 random(seed);
    std::vector<int> deleted;
    std::deque<int> reference;
    // Gives 2 to 10 slots, so at least one element can be stored.
    size_t capacity = 2 + random() % 9;
    cRArray<cCounted> ring(capacity);
    int next = 0;
    for (int step = 0; step < 3000; ++step) {
      const unsigned op = random() % 7;
      // Runs up to and including the size, so that inserting at the end and removing just past it
      // are both tried.
      const size_t position = reference.empty() ? 0 : random() % (reference.size() + 1);
      if (op == 0) {
        ring.Push(new cCounted(next, deleted));
        reference.push_back(next++);
        if (reference.size() >= capacity) reference.pop_front();
      } else if (op == 1) {
        ring.PushFront(new cCounted(next, deleted));
        reference.push_front(next++);
        if (reference.size() >= capacity) reference.pop_back();
      } else if (op == 2) {
        ring.Insert(new cCounted(next, deleted), position);
        reference.insert(reference.begin() + long(position), next++);
        if (reference.size() >= capacity) {
          // After the insert, the last index of the reference equals the old size. An element
          // placed there acted as a push and costs the oldest; at any other position the newest
          // goes.
          if (position == reference.size() - 1) reference.pop_front();
          else reference.pop_back();
        }
      } else if (op == 3) {
        ring.RemoveAt(position);
        if (position < reference.size()) reference.erase(reference.begin() + long(position));
      } else if (op == 4) {
        const size_t n = random() % 3;
        ring.RemoveFirst(n);
        // The count may exceed what is stored. It is limited for the reference, where erasing past
        // the end is undefined, but handed to the ring as it is.
        reference.erase(reference.begin(), reference.begin() + long(std::min(n, reference.size())));
      } else if (op == 5) {
        const size_t n = random() % 3;
        ring.RemoveLast(n);
        reference.erase(reference.end() - long(std::min(n, reference.size())), reference.end());
      } else if (random() % 20 == 0) {
        // Growth is kept rare so that the ring spends most steps near full. The reference's limit
        // moves along with it, or the expected drops would be wrong.
        capacity += 1 + random() % 3;
        ring.Reserve(capacity);
      }
      ASSERT_EQ(ring.Size(), reference.size()) << "seed " << seed << " step " << step;
      for (size_t i = 0; i < reference.size(); ++i) ASSERT_EQ(ring.At(i)->value, reference[i]) << seed << " " << step;
    }
    ring.Clear();
    EXPECT_EQ(size_t(next), deleted.size()) << "every element deleted exactly once, seed " << seed;
  }
}

}  // namespace ringarray_test

// The node pool (which the sanitizer builds exercise only here): blocks of every size class are distinct, aligned and
// writable in full, a freed block serves the next request of its class, and sizes beyond the classes come from the
// heap.
#include "batch/nodepool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace nodepool_test {

TEST(NodePool, BlocksAreDistinctAlignedAndReused) {
  for (std::size_t size : {1U, 8U, 16U, 17U, 120U, 256U, 257U, 4000U}) {
    std::vector<void*> blocks;
    std::set<void*> distinct;
    // More than one slab's worth, so that refilling is crossed.
    for (int i = 0; i < 3000; ++i) {
      void* block = nodepool::Allocate(size);
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0U) << size;
      std::memset(block, 0xA5, size);
      blocks.push_back(block);
      distinct.insert(block);
    }
    EXPECT_EQ(distinct.size(), blocks.size()) << size;
    for (void* block : blocks) nodepool::Free(block, size);
    void* again = nodepool::Allocate(size);
    if (size <= 256) {
      EXPECT_EQ(again, blocks.back()) << "the block freed last serves first: " << size;
    }
    nodepool::Free(again, size);
  }
  nodepool::Free(nullptr, 16);
}

TEST(NodePool, ChildListsUseIt) {
  std::vector<int, nodepool::Allocator<int>> list;
  for (int i = 0; i < 1000; ++i) list.push_back(i);
  int sum = 0;
  for (int v : list) sum += v;
  EXPECT_EQ(sum, 999 * 1000 / 2);
}

}  // namespace nodepool_test

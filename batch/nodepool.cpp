#include "batch/nodepool.h"

#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QV_POOL_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define QV_POOL_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define QV_POOL_POISON(at, bytes) ((void)(at), (void)(bytes))
#define QV_POOL_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace nodepool {

// Zero before any code runs, and never destroyed, so a node deleted late at exit still finds its list.
constinit detail::FreeBlock* detail::freeHeads[detail::kClasses] = {};

namespace {

using detail::ClassOf;
using detail::FreeBlock;
using detail::kClasses;
using detail::kGrain;
using detail::Pooled;

constexpr std::size_t kSlabBytes = 16 * 1024;

struct Pool {
  FreeBlock** heads = detail::freeHeads;
  // Never given back, so that a node deleted late at exit still lands in live memory.
  std::vector<char*> slabs;
};

Pool& ThePool() {
  static Pool* pool = new Pool();
  return *pool;
}

std::size_t BlockBytes(std::size_t sizeClass) { return (sizeClass + 1) * kGrain; }

// A free block is poisoned for the address sanitizer, all but while its link is written or read, so that a
// block used after it was freed is caught as on the heap.
void Push(Pool& pool, std::size_t sizeClass, void* at) {
  auto block = static_cast<FreeBlock*>(at);
  QV_POOL_UNPOISON(block, sizeof(FreeBlock));
  block->next = pool.heads[sizeClass];
  pool.heads[sizeClass] = block;
  QV_POOL_POISON(block, BlockBytes(sizeClass));
}

void Refill(Pool& pool, std::size_t sizeClass) {
  const std::size_t blockBytes = BlockBytes(sizeClass);
  char* slab = static_cast<char*>(::operator new(kSlabBytes));
  pool.slabs.push_back(slab);
  for (std::size_t at = 0; at + blockBytes <= kSlabBytes; at += blockBytes) Push(pool, sizeClass, slab + at);
}

}  // namespace

void* Allocate(std::size_t size) {
  if (!Pooled(size)) return ::operator new(size);
  Pool& pool = ThePool();
  const std::size_t sizeClass = ClassOf(size);
  if (pool.heads[sizeClass] == nullptr) Refill(pool, sizeClass);
  FreeBlock* block = pool.heads[sizeClass];
  QV_POOL_UNPOISON(block, BlockBytes(sizeClass));
  pool.heads[sizeClass] = block->next;
  return block;
}

void Free(void* block, std::size_t size) {
  if (block == nullptr) return;
  if (!Pooled(size)) {
    ::operator delete(block);
    return;
  }
  Push(ThePool(), ClassOf(size), block);
}

}  // namespace nodepool

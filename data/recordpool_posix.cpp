#include "data/recordpool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/tools/presentmemory.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_RECORDS_FROM_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_RECORDS_FROM_HEAP 1
#endif

cBlockPool::~cBlockPool() {
  while (slabs) {
    void* before = *static_cast<void**>(slabs);
    munmap(slabs, kSlabBytes);
    slabs = before;
  }
}

bool cBlockPool::NewSlab() {
  // Twice the size taken and all but one aligned slab given back, so that the slab is one large page where the
  // system offers them: a load of many records then takes a fault and the kernel's page bookkeeping per 2 MiB,
  // not per 4 KiB.
  void* taken = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (taken == MAP_FAILED) return false;
  const auto start = uintptr_t(taken);
  const uintptr_t aligned = (start + kSlabBytes - 1) & ~uintptr_t(kSlabBytes - 1);
  if (aligned > start) munmap(taken, aligned - start);
  if (start + kSlabBytes > aligned) munmap(reinterpret_cast<void*>(aligned + kSlabBytes), start + kSlabBytes - aligned);
  void* slab = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(slab, kSlabBytes, MADV_HUGEPAGE);
#endif
  MakePagesPresent(slab, kSlabBytes);
  *static_cast<void**>(slab) = slabs;
  slabs = slab;
  next = static_cast<char*>(slab) + kGrain;
  end = static_cast<char*>(slab) + kSlabBytes;
  slabBytes.fetch_add(kSlabBytes, std::memory_order_relaxed);
  return true;
}

namespace {

// The pool the thread holds, or none.
thread_local cBlockPool* heldPool = nullptr;
// The thread's run, or none.
thread_local cBlockPool::cRun* threadRun = nullptr;

}  // namespace

cBlockPool::cHold::cHold(cBlockPool* pool) : pool(heldPool ? nullptr : pool) {
  if (!this->pool) return;
  this->pool->Lock();
  heldPool = this->pool;
}

cBlockPool::cHold::~cHold() {
  if (!pool) return;
  heldPool = nullptr;
  pool->Unlock();
}

cBlockPool::cRun::cRun(cBlockPool* pool) : pool(threadRun ? nullptr : pool) {
  if (this->pool) threadRun = this;
}

cBlockPool::cRun::~cRun() {
  if (!pool) return;
  threadRun = nullptr;
  const bool held = heldPool == pool;
  if (!held) pool->Lock();
  pool->EndStretch(*this);
  if (!held) pool->Unlock();
}

void cBlockPool::Restart() {
  for (cFreeBlock*& list : freed) list = nullptr;
  next = end = nullptr;
  unused = slabs;
}

bool cBlockPool::SlabRoom(size_t bytes) {
  if (size_t(end - next) >= bytes) return true;
  // The rest of a slab too small for the block is left unused.
  if (unused) {
    next = static_cast<char*>(unused) + kGrain;
    end = static_cast<char*>(unused) + kSlabBytes;
    unused = *static_cast<void**>(unused);
    return true;
  }
  return NewSlab();
}

void cBlockPool::EndStretch(cRun& run) {
  if (!run.end) return;
  if (run.end == next) next = run.next;
  const size_t uncut = run.uncut;
  run.next = run.end = nullptr;
  run.uncut = 0;
  outstanding -= uncut;
  if (uncut > 0 && outstanding == 0) Restart();
}

void* cBlockPool::NextStretch(cRun& run, size_t bytes) {
  const bool held = heldPool == this;
  if (!held) Lock();
  EndStretch(run);
  if (!SlabRoom(bytes)) {
    if (!held) Unlock();
    throw std::bad_alloc();
  }
  // A slab's rest smaller than a stretch is a stretch of its own.
  const size_t stretch = std::min(kStretchBytes, size_t(end - next));
  run.next = next;
  run.end = next + stretch;
  run.uncut = stretch / kGrain;
  next += stretch;
  outstanding += run.uncut;
  if (!held) Unlock();
  void* block = run.next;
  run.next += bytes;
  --run.uncut;
  return block;
}

void* cBlockPool::Take(size_t size) {
  if (size > kLargestBlock) return ::operator new(size);
  const size_t kind = SizeOf(size);
  const size_t bytes = kind * kGrain;
  if (cRun* run = threadRun; run && run->pool == this) {
    if (size_t(run->end - run->next) < bytes) return NextStretch(*run, bytes);
    void* block = run->next;
    run->next += bytes;
    --run->uncut;
    return block;
  }
  const bool held = heldPool == this;
  if (!held) Lock();
  ++outstanding;
  if (cFreeBlock* block = freed[kind]) {
    freed[kind] = block->next;
    if (!held) Unlock();
    return block;
  }
  if (!SlabRoom(bytes)) {
    --outstanding;
    if (!held) Unlock();
    throw std::bad_alloc();
  }
  void* block = next;
  next += bytes;
  if (!held) Unlock();
  return block;
}

void cBlockPool::Give(void* block, size_t size) {
  if (!block) return;
  if (size > kLargestBlock) {
    ::operator delete(block);
    return;
  }
  const size_t kind = SizeOf(size);
  const bool held = heldPool == this;
  if (!held) Lock();
  auto* given = static_cast<cFreeBlock*>(block);
  given->next = freed[kind];
  freed[kind] = given;
  if (--outstanding == 0) Restart();
  if (!held) Unlock();
}

namespace {

// Never destroyed, as records that outlive everything else still live in it; made when the program is
// loaded, so that a record's allocation asks no guard of a static first.
union cLastingPool {
  constexpr cLastingPool() : pool() {}
  ~cLastingPool() {}
  cBlockPool pool;
};
constinit cLastingPool recordBlocks;

cBlockPool& RecordBlocks() { return recordBlocks.pool; }

}  // namespace

namespace recordpool {

#ifdef QV_RECORDS_FROM_HEAP
void* Take(size_t size) { return ::operator new(size); }
void Give(void* block, size_t) { ::operator delete(block); }
cBlockPool* Blocks() { return nullptr; }
#else
void* Take(size_t size) { return RecordBlocks().Take(size); }
void Give(void* block, size_t size) { RecordBlocks().Give(block, size); }
cBlockPool* Blocks() { return &RecordBlocks(); }
#endif

size_t SlabBytes() { return RecordBlocks().SlabBytes(); }

}  // namespace recordpool

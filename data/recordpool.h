// The memory of records and report rows: blocks of a few sizes cut from large slabs, each slab taken from the
// system in one step with its pages made present at once. A large load then costs neither a heap header per
// record nor a page fault per page. A freed block waits for the next one of its size; slabs are kept until
// the program ends, ready for the next load. A build with the address sanitizer takes every block from the
// heap instead, so that the sanitizer sees each record. Once every block is back (a data set cleared before the
// next load), the slabs are cut afresh from their start: the next load then walks memory in order instead of
// following freed blocks scattered over it, each a cache miss.
#pragma once
#include <atomic>
#include <cstddef>

// Blocks of the sizes up to kLargestBlock in steps of 8 bytes (no record holds anything aligned wider than a
// pointer or a 64-bit time), each size with its own list of freed blocks; larger blocks from the heap.
class cBlockPool {
 public:
  static constexpr size_t kLargestBlock = 256;
  static constexpr size_t kGrain = 8;

  constexpr cBlockPool() = default;
  cBlockPool(const cBlockPool&) = delete;
  cBlockPool& operator=(const cBlockPool&) = delete;
  // Gives the slabs back: every block must have been given back before.
  ~cBlockPool();

  // A block of size bytes; throws std::bad_alloc when the system has no memory left.
  void* Take(size_t size);
  // Gives back a block that Take gave for the same size.
  void Give(void* block, size_t size);
  size_t SlabBytes() const { return slabBytes.load(std::memory_order_relaxed); }

  // While one lives, the thread that made it keeps the pool's lock, so that its takes and gives take none of
  // their own: a locked instruction each, which also keeps the processor from reading the next record before
  // the last one's step is done. Other threads wait until it ends: only for a loop over many records that
  // waits on nothing else, such as deleting a data set. None for a null pool; one made while the thread holds
  // a pool already does nothing (a thread holds one pool at a time).
  class cHold {
   public:
    explicit cHold(cBlockPool* pool);
    ~cHold();
    cHold(const cHold&) = delete;
    cHold& operator=(const cHold&) = delete;

   private:
    cBlockPool* pool;  // the one this hold locked, or none
  };

  // While one lives, the thread that made it cuts the blocks it takes from a stretch of a slab of its own,
  // taken under the lock one stretch at a time: a load that makes a record a line takes the lock once in
  // hundreds of records instead of for each, and holds it never, so other threads take and give meanwhile
  // (the load may start a device that does). Freed blocks go to the lists as ever; the stretch's uncut rest
  // goes back when the run ends. None for a null pool; one made while the thread has a run does nothing.
  class cRun {
   public:
    explicit cRun(cBlockPool* pool);
    ~cRun();
    cRun(const cRun&) = delete;
    cRun& operator=(const cRun&) = delete;

   private:
    friend class cBlockPool;
    cBlockPool* pool;  // the one this run cuts from, or none
    char* next = nullptr;  // the uncut rest of the stretch
    char* end = nullptr;
    // Blocks counted out for the stretch and not cut yet: the stretch counts as every block it could hold, so
    // the pool never starts cutting its slabs again (every block back) while a run can still cut from it.
    size_t uncut = 0;
  };

 private:
  struct cFreeBlock {
    cFreeBlock* next;
  };
  static constexpr size_t kSizes = kLargestBlock / kGrain + 1;
  static constexpr size_t kSlabBytes = size_t(2) << 20;  // one large page
  static constexpr size_t kStretchBytes = size_t(64) << 10;
  static size_t SizeOf(size_t size) { return (size + kGrain - 1) / kGrain; }
  // Records are made and dropped on any thread, but each step under the lock is a few instructions.
  void Lock() {
    while (busy.test_and_set(std::memory_order_acquire)) {
    }
  }
  void Unlock() { busy.clear(std::memory_order_release); }
  bool NewSlab();
  // Room for bytes at the slab's next, from a slab not cut yet or a new one when the rest is too small; false
  // when the system has no memory left. Under the lock.
  bool SlabRoom(size_t bytes);
  // A new stretch of at least bytes for the run. Throws std::bad_alloc.
  void* NextStretch(cRun& run, size_t bytes);
  // The run's stretch back: its rest is cut no more, and the slab takes it back when nothing came after it.
  // Under the lock.
  void EndStretch(cRun& run);
  // Starts cutting the slabs again from the newest one's start; every block must be back.
  void Restart();

  std::atomic_flag busy = ATOMIC_FLAG_INIT;
  cFreeBlock* freed[kSizes] = {};
  char* next = nullptr;  // the unused rest of the slab being cut
  char* end = nullptr;
  void* slabs = nullptr;   // the newest slab; each one begins with a pointer to the one before
  void* unused = nullptr;  // since a restart, the newest of the slabs not cut yet, all older ones uncut too
  size_t outstanding = 0;  // blocks cut from the slabs and not given back
  std::atomic<size_t> slabBytes{0};
};

namespace recordpool {

inline constexpr size_t kLargestBlock = cBlockPool::kLargestBlock;

// The process's pool: a block of size bytes, aligned for any record.
void* Take(size_t size);
// Gives back a block that Take gave for the same size.
void Give(void* block, size_t size);
// The bytes of the slabs taken from the system so far, for benchmarks that count memory.
size_t SlabBytes();
// The process's pool for a cBlockPool::cHold; none where the records come from the heap.
cBlockPool* Blocks();

}  // namespace recordpool

// What a class puts in its body to live in the pool (a class with a virtual destructor gets its own size back).
#define QV_RECORD_POOL_OPERATORS                                                                       \
  static void* operator new(std::size_t size) { return recordpool::Take(size); }                       \
  static void operator delete(void* block, std::size_t size) { recordpool::Give(block, size); }

// The heap's high-water mark, for a benchmark that reports the memory a step needs: every allocation passes
// through the replaced operators here. Call StartHeapPeak() before the step and read HeapPeakBytes() after.
// Include it in one file of a benchmark program only, and not together with allocationcount.h.
#pragma once
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace heappeak {
inline std::atomic<long> liveBytes{0};
inline std::atomic<long> peakBytes{0};
inline long startBytes = 0;

inline void* Take(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) return nullptr;
  const long live = liveBytes.fetch_add(long(malloc_usable_size(p)), std::memory_order_relaxed) +
                    long(malloc_usable_size(p));
  long peak = peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return p;
}
inline void Give(void* p) {
  if (!p) return;
  liveBytes.fetch_sub(long(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
}  // namespace heappeak

inline void StartHeapPeak() {
  heappeak::startBytes = heappeak::liveBytes.load(std::memory_order_relaxed);
  heappeak::peakBytes.store(heappeak::startBytes, std::memory_order_relaxed);
}
// The most the heap held beyond what it held at StartHeapPeak().
inline long HeapPeakBytes() { return heappeak::peakBytes.load(std::memory_order_relaxed) - heappeak::startBytes; }

// The replaced operators are malloc and free underneath, which GCC takes for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = heappeak::Take(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return heappeak::Take(size); }
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { heappeak::Give(p); }
void operator delete(void* p, std::size_t) noexcept { heappeak::Give(p); }
void operator delete[](void* p) noexcept { heappeak::Give(p); }
void operator delete[](void* p, std::size_t) noexcept { heappeak::Give(p); }
#pragma GCC diagnostic pop

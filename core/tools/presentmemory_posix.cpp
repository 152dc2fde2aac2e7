#include "core/tools/presentmemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void MakePagesPresent(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0 || !data) return;
  const auto mask = uintptr_t(page) - 1;
  const uintptr_t first = (uintptr_t(data) + mask) & ~mask;
  const uintptr_t last = (uintptr_t(data) + bytes) & ~mask;
  // A kernel without it faults the pages as they are used.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

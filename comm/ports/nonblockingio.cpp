/*
 * Moves bytes through read and write functions given by the caller, and ends each loop as soon as
 * the stream gives or takes nothing more.
 */
#include "comm/ports/nonblockingio.h"

std::string DrainChunks(const std::function<long(char* buffer, std::size_t size)>& readSome) {
  std::string got;
  char chunk[readChunkSize];
  // Only full chunks lead to another round, so the size here is a multiple of 128 and the result
  // never exceeds 65536 bytes.
  while (got.size() < maxDrainSize) {
    const long n = readSome(chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < sizeof chunk) break;
  }
  return got;
}

void cWriteBacklog::Write(const std::string& bytes, const WriteSome& writeSome) {
  pending.append(bytes);
  Flush(writeSome);
}

void cWriteBacklog::Flush(const WriteSome& writeSome) {
  while (taken < pending.size()) {
    const long n = writeSome(pending.data() + taken, pending.size() - taken);
    if (n < 0) {
      pending.clear();
      taken = 0;
      return;
    }
    if (n == 0) break;
    taken += static_cast<std::size_t>(n);
  }
  if (taken == pending.size()) {
    pending.clear();
    taken = 0;
  } else if (taken > pending.size() / 2) {
    // Cutting only when more than half is taken saves moving the tail after each partial write: of
    // 100 bytes, 51 taken are erased, 50 only move the offset.
    pending.erase(0, taken);
    taken = 0;
  }
}

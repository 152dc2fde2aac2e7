// The two halves of talking to a stream that must never wait: reads drained in chunks, and writes whose
// untaken tail is kept and pushed on later.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

inline constexpr std::size_t readChunkSize = 128;
// The most that one drain takes: a peer that sends without end must not fill memory in one call. What is left
// stays with the system for the next drain.
inline constexpr std::size_t maxDrainSize = 64 * 1024;

// Reads chunks of up to 128 bytes until one comes back short or maxDrainSize bytes are got. readSome returns
// the count got, 0 at end of stream, or a negative value when nothing can be read now.
std::string DrainChunks(const std::function<long(char* buffer, std::size_t size)>& readSome);

// Bytes written but not yet taken by the system, in order.
class cWriteBacklog {
 public:
  // writeSome returns the count taken, 0 when the stream would block, or a negative value when the stream is
  // dead (what is kept can never be delivered and is dropped).
  using WriteSome = std::function<long(const char* data, std::size_t size)>;

  // Queues the bytes behind what is kept and pushes as much as the stream takes.
  void Write(const std::string& bytes, const WriteSome& writeSome);
  void Flush(const WriteSome& writeSome);
  std::size_t Size() const { return pending.size() - taken; }

 private:
  std::string pending;
  std::size_t taken = 0;  // bytes at the front of pending already written
};

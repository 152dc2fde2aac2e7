// Memory for syntax-tree nodes: a subroutine call copies its whole tree, thousands of small nodes at once,
// which the general heap hands out and takes back many times slower than a free list per size. Freed blocks
// are kept for the next copy, so the pool holds what the largest program needed at one time. GUI thread only,
// as the nodes themselves.
#pragma once
#include <cstddef>
#include <new>

namespace nodepool {

void* Allocate(std::size_t size);
// size is what Allocate was asked for.
void Free(void* block, std::size_t size);

// Nodes and child lists take their memory here only outside the sanitizer builds, whose heap checks must see
// every node: one leaked, or used after its delete.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kForNodes = false;
#else
inline constexpr bool kForNodes = true;
#endif

namespace detail {
inline constexpr std::size_t kGrain = 16;
inline constexpr std::size_t kClasses = 16;  // blocks of up to 256 bytes; larger ones come from the heap

struct FreeBlock {
  FreeBlock* next;
};

// The first free block of each size class. Kept where the inline paths below reach it without a call: a
// subroutine's copy takes and gives back thousands of blocks at once.
extern FreeBlock* freeHeads[kClasses];

constexpr bool Pooled(std::size_t size) { return size != 0 && size <= kClasses * kGrain; }
constexpr std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }
}  // namespace detail

inline void* AllocateNode(std::size_t size) {
  if constexpr (kForNodes) {
    if (detail::Pooled(size)) {
      detail::FreeBlock*& head = detail::freeHeads[detail::ClassOf(size)];
      if (detail::FreeBlock* block = head) {
        head = block->next;
        return block;
      }
    }
    return Allocate(size);
  } else {
    return ::operator new(size);
  }
}
inline void FreeNode(void* block, std::size_t size) {
  if constexpr (kForNodes) {
    if (block != nullptr && detail::Pooled(size)) {
      auto freed = static_cast<detail::FreeBlock*>(block);
      detail::FreeBlock*& head = detail::freeHeads[detail::ClassOf(size)];
      freed->next = head;
      head = freed;
      return;
    }
    Free(block, size);
  } else {
    ::operator delete(block);
  }
}

// For the nodes' child lists, which a copy makes as often as nodes.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  explicit Allocator(const Allocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateNode(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { FreeNode(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const {
    return true;
  }
};

}  // namespace nodepool

// The values of a record, kept inside the record while they are few: a short saturation pulse or an online
// sample is one allocation, not two. More than kInline values go to the records' pool, as the records do
// (a large load then takes no heap page for a trace or an extended pulse), the largest to the heap.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "data/recordpool.h"

class cValueArray {
 public:
  static constexpr uint32_t kInline = 8;  // the short pulse's values

  cValueArray() = default;
  cValueArray(std::initializer_list<int32_t> values) { Take(values.begin(), values.size()); }
  cValueArray(const std::vector<int32_t>& values) { Take(values.data(), values.size()); }  // NOLINT: as a vector
  cValueArray(const cValueArray& other) { Take(other.data(), other.size()); }
  cValueArray(cValueArray&& other) noexcept { Steal(other); }
  cValueArray& operator=(const cValueArray& other) {
    if (this != &other) assign(other.data(), other.data() + other.size());
    return *this;
  }
  cValueArray& operator=(cValueArray&& other) noexcept {
    if (this != &other) {
      Release();
      Steal(other);
    }
    return *this;
  }
  ~cValueArray() { Release(); }

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  int32_t* data() { return OnHeap() ? heap : local; }
  const int32_t* data() const { return OnHeap() ? heap : local; }
  int32_t* begin() { return data(); }
  int32_t* end() { return data() + count; }
  const int32_t* begin() const { return data(); }
  const int32_t* end() const { return data() + count; }
  int32_t& operator[](size_t i) { return data()[i]; }
  int32_t operator[](size_t i) const { return data()[i]; }
  int32_t front() const { return data()[0]; }

  void assign(size_t n, int32_t value) {
    count = 0;
    resize(n, value);
  }
  void assign(const int32_t* first, const int32_t* last) {
    const size_t n = size_t(last - first);
    Reserve(n);
    if (n > 0) std::memmove(data(), first, n * sizeof(int32_t));
    count = uint32_t(n);
  }
  // New values are value; values beyond n are dropped.
  void resize(size_t n, int32_t value) {
    Reserve(n);
    if (n > count) std::fill(data() + count, data() + n, value);
    count = uint32_t(n);
  }
  // Puts value in front of the others.
  void insert_front(int32_t value) {
    Reserve(size_t(count) + 1);
    int32_t* values = data();
    std::memmove(values + 1, values, count * sizeof(int32_t));
    values[0] = value;
    ++count;
  }

 private:
  bool OnHeap() const { return capacity > kInline; }
  void Take(const int32_t* values, size_t n) {
    Reserve(n);
    if (n > 0) std::memcpy(data(), values, n * sizeof(int32_t));
    count = uint32_t(n);
  }
  // Room on the heap for four values more at most: an extended pulse's values (17) then grow by the extra
  // values a file gives it without a second block.
  static constexpr size_t kHeapStep = 4;
  void Reserve(size_t n) {
    if (n <= capacity) return;
    const size_t room = (n + kHeapStep - 1) / kHeapStep * kHeapStep;
    auto* grown = static_cast<int32_t*>(recordpool::Take(room * sizeof(int32_t)));
    std::memcpy(grown, data(), count * sizeof(int32_t));
    Release();
    heap = grown;
    capacity = uint32_t(room);
  }
  void Release() {
    if (OnHeap()) recordpool::Give(heap, capacity * sizeof(int32_t));
    capacity = kInline;
  }
  void Steal(cValueArray& other) {
    count = other.count;
    capacity = other.capacity;
    if (other.OnHeap())
      heap = other.heap;
    else
      std::memcpy(local, other.local, other.count * sizeof(int32_t));
    other.count = 0;
    other.capacity = kInline;
  }

  union {
    int32_t local[kInline];
    int32_t* heap;
  };
  uint32_t count = 0;
  uint32_t capacity = kInline;
};

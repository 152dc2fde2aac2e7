// The element storage of Matrix and Vektor: up to N doubles inside the object, more on the heap, so that the
// short-lived matrices and vectors of a fit's size never reach the heap.
#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

template <int N>
class ElementStorage {
 public:
  ElementStorage() = default;
  ElementStorage(const ElementStorage&) = delete;
  ElementStorage& operator=(const ElementStorage&) = delete;

  double* get() const { return p; }
  double& operator[](size_t i) const { return p[i]; }
  explicit operator bool() const { return p != nullptr; }

  // count elements, all 0.0 when zeroed; false, holding nothing, when the heap has none left.
  bool allocate(size_t count, bool zeroed) {
    release();
    if (count <= static_cast<size_t>(N)) {
      p = local;
      if (zeroed) std::fill_n(p, count, 0.0);
      return true;
    }
    heap.reset(zeroed ? new (std::nothrow) double[count]() : new (std::nothrow) double[count]);
    p = heap.get();
    return p != nullptr;
  }

  void release() {
    heap.reset();
    p = nullptr;
  }

  // Takes the count elements of other: heap storage moves over, inline storage is copied; other ends empty.
  void takeFrom(ElementStorage& other, size_t count) {
    if (this == &other) return;
    release();
    if (other.heap) {
      heap = std::move(other.heap);
      p = heap.get();
    } else if (other.p) {
      p = local;
      std::copy_n(other.p, count, p);
    }
    other.release();
  }

 private:
  double* p = nullptr;  // local or heap; nullptr when empty
  std::unique_ptr<double[]> heap;
  double local[N];
};

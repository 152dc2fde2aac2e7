// A fixed-capacity ring of owned object pointers for scrolling views: it keeps the newest elements and drops
// the oldest when it overflows. It holds at most capacity - 1 elements.
#pragma once
#include <cstddef>
#include <memory>

template <typename T>
class cRArray {
 public:
  explicit cRArray(size_t capacity) : capacity(capacity < 1 ? 1 : capacity), slots(new T*[this->capacity]()) {}
  cRArray(const cRArray&) = delete;
  cRArray& operator=(const cRArray&) = delete;
  virtual ~cRArray() { DeleteAll(); }

  // Takes ownership; true when the oldest element had to go to make room.
  bool Push(T* element) {
    slots[(head + size) % capacity] = element;
    if (size + 1 < capacity) {
      ++size;
      return false;
    }
    delete slots[head];
    slots[head] = nullptr;
    head = (head + 1) % capacity;
    return true;
  }

  // Takes ownership and puts the element in front of the oldest; true when the newest had to go to make room.
  bool PushFront(T* element) {
    head = (head + capacity - 1) % capacity;
    slots[head] = element;
    if (size + 1 < capacity) {
      ++size;
      return false;
    }
    const size_t newest = (head + size) % capacity;
    delete slots[newest];
    slots[newest] = nullptr;
    return true;
  }

  void Clear() {
    DeleteAll();
    head = 0;
    size = 0;
  }

  size_t Size() const { return size; }
  size_t Capacity() const { return capacity; }
  // Element i counted from the oldest; i must be below Size().
  T* At(size_t i) const { return slots[(head + i) % capacity]; }

 private:
  void DeleteAll() {
    for (size_t i = 0; i < capacity; ++i) {
      delete slots[i];
      slots[i] = nullptr;
    }
  }

  size_t size = 0;
  size_t head = 0;  // slot of the oldest element
  size_t capacity;
  std::unique_ptr<T*[]> slots;  // null or owning
};

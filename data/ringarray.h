// A ring of owned object pointers for scrolling views: it keeps a window of consecutive elements, grows at
// either end and drops from the other end when it overflows. It holds at most capacity - 1 elements; the
// capacity can be raised (a taller view) without losing the stored elements.
#pragma once
#include <cstddef>
#include <memory>
#include <utility>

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

  // Takes ownership and stores the element in front of element 0; true when the newest element had to go.
  bool PushFront(T* element) {
    const bool full = size + 1 >= capacity;
    if (full) DeleteSlot(size - 1);
    head = (head + capacity - 1) % capacity;
    slots[head] = element;
    if (!full) ++size;
    return full;
  }

  // Takes ownership and stores the element at position (0 to Size()); the result is that of the push it
  // needed. A position beyond the size stores nothing: the element is deleted and the result is false.
  bool Insert(T* element, size_t position) {
    if (position == 0) return PushFront(element);
    if (position == size) return Push(element);
    if (position > size) {
      delete element;
      return false;
    }
    const bool dropped = PushFront(element);
    // The new element stands at 0: move the first position elements one place towards the front.
    for (size_t i = 0; i < position; ++i) std::swap(Slot(i), Slot(i + 1));
    return dropped;
  }

  // Deletes the element at position and closes the gap; positions at or beyond the size do nothing.
  void RemoveAt(size_t position) {
    if (position >= size) return;
    DeleteSlot(position);
    if (position == 0) {
      head = (head + 1) % capacity;
    } else {
      for (size_t i = position; i + 1 < size; ++i) std::swap(Slot(i), Slot(i + 1));
    }
    --size;
  }

  // Deletes the n first (oldest) elements; n not below the size clears the ring.
  void RemoveFirst(size_t n) {
    if (n >= size) return Clear();
    for (size_t i = 0; i < n; ++i) DeleteSlot(i);
    head = (head + n) % capacity;
    size -= n;
  }

  // Deletes the n last (newest) elements; n not below the size clears the ring.
  void RemoveLast(size_t n) {
    if (n >= size) return Clear();
    for (size_t i = size - n; i < size; ++i) DeleteSlot(i);
    size -= n;
  }

  void Clear() {
    DeleteAll();
    head = 0;
    size = 0;
  }

  // Raises the capacity, keeping every element in its order from slot 0 on; a smaller value does nothing.
  void Reserve(size_t newCapacity) {
    if (newCapacity <= capacity) return;
    std::unique_ptr<T*[]> grown(new T*[newCapacity]());
    for (size_t i = 0; i < size; ++i) grown[i] = Slot(i);
    slots = std::move(grown);
    capacity = newCapacity;
    head = 0;
  }

  size_t Size() const { return size; }
  size_t Capacity() const { return capacity; }
  // Element i counted from the oldest; i must be below Size().
  T* At(size_t i) const { return slots[(head + i) % capacity]; }

 private:
  T*& Slot(size_t i) { return slots[(head + i) % capacity]; }
  void DeleteSlot(size_t i) {
    delete Slot(i);
    Slot(i) = nullptr;
  }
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

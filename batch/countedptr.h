// Shared ownership for the values of a batch program: a pointer and a separately
// allocated count; the last holder deletes the object through its virtual destructor. GUI thread only.
#pragma once
#include <cstdint>

template <class T>
class cCountedPtrBI {
 public:
  cCountedPtrBI() : object(nullptr), count(new int32_t(1)) {}
  // Takes ownership of a fresh object that nothing else holds.
  explicit cCountedPtrBI(T* fresh) : object(fresh), count(new int32_t(1)) {}
  cCountedPtrBI(const cCountedPtrBI& other) : object(other.object), count(other.count) { ++*count; }
  cCountedPtrBI& operator=(const cCountedPtrBI& other) {
    // Same pointee: nothing to do, which also covers self-assignment.
    if (object == other.object) return *this;
    Release();
    object = other.object;
    count = other.count;
    ++*count;
    return *this;
  }
  virtual ~cCountedPtrBI() { Release(); }

  void Reset(T* fresh) {
    // Handing back the object already held must not make a second owner that deletes it.
    if (fresh != nullptr && fresh == object) return;
    *this = cCountedPtrBI(fresh);
  }

  T* Get() const { return object; }
  T* operator->() const { return object; }
  T& operator*() const { return *object; }
  explicit operator bool() const { return object != nullptr; }
  bool IsEmpty() const { return object == nullptr; }
  // The number of counted pointers that share this one's count.
  int32_t UseCount() const { return *count; }

 private:
  void Release() {
    if (*count > 1) {
      --*count;
      return;
    }
    delete object;
    delete count;
  }

  T* object;       // may be null
  int32_t* count;  // never null, shared by every copy
};

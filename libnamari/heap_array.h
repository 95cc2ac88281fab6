// An array on the C heap for plain values: the library allocates with
// malloc, so that it needs nothing of the C++ runtime, and a failed
// allocation is an error the caller reports instead of an abort.
#ifndef NAMARI_LIBNAMARI_HEAP_ARRAY_H
#define NAMARI_LIBNAMARI_HEAP_ARRAY_H

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace namari {

template <class T>
class heap_array {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  heap_array() = default;
  heap_array(const heap_array&) = delete;
  heap_array& operator=(const heap_array&) = delete;
  heap_array(heap_array&& other) noexcept { swap(other); }
  heap_array& operator=(heap_array&& other) noexcept {
    swap(other);
    return *this;
  }
  ~heap_array() { std::free(data_); }

  // Makes room for `n` elements in all; false when memory ran out (the
  // array is then as it was).
  bool reserve(std::size_t n) {
    if (n <= capacity_) {
      return true;
    }
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) {
      return false;
    }
    void* grown = std::realloc(data_, n * sizeof(T));
    if (grown == nullptr) {
      return false;
    }
    data_ = static_cast<T*>(grown);
    capacity_ = n;
    return true;
  }

  // `n` elements, each a copy of `value`; false when memory ran out.
  bool assign(std::size_t n, const T& value) {
    if (!reserve(n)) {
      return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
      data_[i] = value;
    }
    size_ = n;
    return true;
  }

  bool push_back(const T& value) {
    if (size_ == capacity_ && !reserve(capacity_ < 8 ? 8 : capacity_ + capacity_ / 2)) {
      return false;
    }
    data_[size_++] = value;
    return true;
  }

  // Appends n values from `from`.
  bool append(const T* from, std::size_t n) {
    if (capacity_ - size_ < n && !reserve(size_ + (n > size_ / 2 ? n : size_ / 2))) {
      return false;
    }
    if (n > 0) {
      std::memcpy(data_ + size_, from, n * sizeof(T));
    }
    size_ += n;
    return true;
  }

  void clear() { size_ = 0; }
  void resize_down(std::size_t n) { size_ = n < size_ ? n : size_; }

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  // Bytes held, for measuring.
  std::size_t allocated() const { return capacity_ * sizeof(T); }

 private:
  void swap(heap_array& other) noexcept {
    T* d = data_;
    data_ = other.data_;
    other.data_ = d;
    const std::size_t s = size_;
    size_ = other.size_;
    other.size_ = s;
    const std::size_t c = capacity_;
    capacity_ = other.capacity_;
    other.capacity_ = c;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace namari

#endif

// A vector that keeps its first N elements inside itself. The lists that
// nearly always hold one or two elements (the edges at a vertex, an item's
// attributes) then cost no allocation of their own: a preview makes thousands
// of each. The elements are contiguous and its iterators are pointers; an
// insertion or an erasure moves the elements after it, as in std::vector.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace host {

template <class T, std::size_t N>
class SmallVector {
  static_assert(N > 0, "a small vector keeps at least one element in place");
  static_assert(std::is_nothrow_move_constructible_v<T>, "elements move without throwing");

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;

  SmallVector() noexcept {}  // NOLINT(modernize-use-equals-default): the place inside stays raw
  SmallVector(const SmallVector& other) {
    reserve(other.size_);
    for (const T& x : other) push_back(x);
  }
  SmallVector(SmallVector&& other) noexcept { take(other); }
  SmallVector& operator=(const SmallVector& other) {
    if (this != &other) {
      SmallVector copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  SmallVector& operator=(SmallVector&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~SmallVector() { release(); }

  T* data() { return heap_ ? heap_ : std::launder(reinterpret_cast<T*>(place_)); }
  const T* data() const { return heap_ ? heap_ : std::launder(reinterpret_cast<const T*>(place_)); }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_type i) { return data()[i]; }
  const T& operator[](size_type i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }

  void reserve(size_type n) {
    if (n > capacity_) regrow(n);
  }
  // x is taken by value, so an element of this vector may be pushed.
  void push_back(T x) { emplace_back(std::move(x)); }
  // Made in place; args may name an element of this vector, so a full vector
  // makes the new element before it grows.
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) {
      T x = make(std::forward<Args>(args)...);
      regrow(2 * capacity_);
      new (data() + size_) T(std::move(x));
    } else {
      new (data() + size_) T(make(std::forward<Args>(args)...));
    }
    ++size_;
    return back();
  }
  T* insert(const T* at, T x) {
    size_type i = static_cast<size_type>(at - data());
    push_back(std::move(x));
    std::rotate(data() + i, end() - 1, end());
    return data() + i;
  }
  T* erase(const T* at) { return erase(at, at + 1); }
  T* erase(const T* first, const T* last) {
    T* from = data() + (first - data());
    T* to = data() + (last - data());
    if (from == to) return from;  // nothing moves onto itself
    T* kept_end = std::move(to, end(), from);
    for (T* p = kept_end; p != end(); ++p) p->~T();
    size_ -= static_cast<std::uint32_t>(to - from);
    return from;
  }
  void clear() noexcept {
    for (T& x : *this) x.~T();
    size_ = 0;
  }
  // Removes every element for which pred holds, keeping the order of the rest.
  template <class Pred>
  friend size_type erase_if(SmallVector& v, Pred pred) {
    T* kept_end = std::remove_if(v.begin(), v.end(), pred);
    size_type n = static_cast<size_type>(v.end() - kept_end);
    v.erase(kept_end, v.end());
    return n;
  }

 private:
  // An aggregate (an element without constructors) is made from braces, as
  // not every compiler makes one from parentheses. The result is made in
  // place where it is returned to.
  template <class... Args>
  static T make(Args&&... args) {
    if constexpr (std::is_constructible_v<T, Args&&...>)
      return T(std::forward<Args>(args)...);
    else
      return T{std::forward<Args>(args)...};
  }
  void regrow(size_type capacity) {
    auto* block = static_cast<T*>(::operator new (capacity * sizeof(T), std::align_val_t{alignof(T)}));
    T* old = data();
    for (size_type i = 0; i < size_; ++i) {
      new (block + i) T(std::move(old[i]));
      old[i].~T();
    }
    free_block();
    heap_ = block;
    capacity_ = static_cast<std::uint32_t>(capacity);
  }
  void free_block() noexcept {
    if (heap_) ::operator delete (heap_, std::align_val_t{alignof(T)});
    heap_ = nullptr;
  }
  // other's elements; other is left empty.
  void take(SmallVector& other) noexcept {
    if (other.heap_) {
      heap_ = std::exchange(other.heap_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, N);
      return;
    }
    for (size_type i = 0; i < other.size_; ++i) {
      new (data() + i) T(std::move(other.data()[i]));
      other.data()[i].~T();
    }
    size_ = std::exchange(other.size_, 0);
  }
  void release() noexcept {
    clear();
    free_block();
    capacity_ = N;
  }

  T* heap_ = nullptr;  // the elements once they have outgrown the place inside
  // Counts of 32 bits: a small vector is small, and thousands of them are.
  std::uint32_t size_ = 0, capacity_ = N;
  alignas(T) unsigned char place_[N * sizeof(T)];
};

}  // namespace host

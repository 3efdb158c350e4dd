#include "host/model/attribute.h"

#include <utility>

namespace host {

Attributes::Attributes(const Attributes& other) {
  for (const Attribute& a : other) push_back(a);
}

Attributes& Attributes::operator=(const Attributes& other) {
  if (this != &other) {
    Attributes copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Attributes& Attributes::operator=(Attributes&& other) noexcept {
  if (this != &other) {
    release();
    take(other);
  }
  return *this;
}

void Attributes::take(Attributes& other) noexcept {
  if (other.heap_) {
    heap_ = std::exchange(other.heap_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 1);
    return;
  }
  heap_ = nullptr;
  capacity_ = 1;
  size_ = 0;
  if (other.size_ == 1) {
    new (first_) Attribute(std::move(other.data()[0]));
    size_ = 1;
    other.data()[0].~Attribute();
    other.size_ = 0;
  }
}

void Attributes::release() noexcept {
  for (Attribute& a : *this) a.~Attribute();
  if (heap_) ::operator delete(heap_);
  heap_ = nullptr;
  size_ = 0;
  capacity_ = 1;
}

void Attributes::push_back(Attribute a) {
  if (size_ == capacity_) {
    std::size_t grown = 2 * capacity_;
    auto* block = static_cast<Attribute*>(::operator new(grown * sizeof(Attribute)));
    Attribute* old = data();
    for (std::size_t i = 0; i < size_; ++i) {
      new (block + i) Attribute(std::move(old[i]));
      old[i].~Attribute();
    }
    if (heap_) ::operator delete(heap_);
    heap_ = block;
    capacity_ = grown;
  }
  new (data() + size_) Attribute(std::move(a));
  ++size_;
}

Attribute* Attributes::erase(const Attribute* at) {
  Attribute* p = data() + (at - data());
  std::move(p + 1, end(), p);
  data()[size_ - 1].~Attribute();
  --size_;
  return p;
}

}  // namespace host

// An item attribute as the model keeps it: a name, a value list of the
// model's own, and what the geometry area's operations do with it.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>

#include "host/lisp/bridge.h"

namespace host {

// What an attribute does when the operations of the geometry area copy, merge,
// split or transform its item, and how it is filed: the names of the keywords
// the caller gave ("COPY", "DETACH", "MAINTAIN", "HOST-FILE"); "" = host's default.
struct AttributeOptions {
  std::string on_copy, on_merge, on_split, on_xform, filing;
  bool operator==(const AttributeOptions&) const = default;
};

// An attribute's options, shared by the copies of the attribute, and nothing
// at all for the defaults that most attributes have: an attribute stays
// small, so a part with thousands of marked entities is cheap to make, copy
// and drop.
class SharedAttributeOptions {
 public:
  SharedAttributeOptions() = default;
  SharedAttributeOptions(const AttributeOptions& options)  // NOLINT: stands for the options
      : shared_(options == AttributeOptions{} ? nullptr : std::make_shared<const AttributeOptions>(options)) {}
  const AttributeOptions& operator*() const { return shared_ ? *shared_ : defaults(); }
  const AttributeOptions* operator->() const { return &**this; }

 private:
  static const AttributeOptions& defaults() {
    static const AttributeOptions none;
    return none;
  }
  std::shared_ptr<const AttributeOptions> shared_;
};

// A named item attribute. Its value list is stored as a private copy and
// handed out as a fresh copy, so callers that change what they read in place
// never change the model (nor a checkpoint that shares the value).
struct Attribute {
  std::string name;
  lisp::Ref values;
  SharedAttributeOptions options;
};

// An item's attributes, in attach order. Nearly every marked entity carries
// one attribute, so the first is kept in place and only a second one takes
// an allocation: a build that marks thousands of entities makes no block per
// entity for its list.
class Attributes {
 public:
  using value_type = Attribute;
  using iterator = Attribute*;
  using const_iterator = const Attribute*;

  Attributes() noexcept = default;
  Attributes(const Attributes& other);
  Attributes(Attributes&& other) noexcept { take(other); }
  Attributes& operator=(const Attributes& other);
  Attributes& operator=(Attributes&& other) noexcept;
  ~Attributes() { release(); }

  Attribute* begin() { return data(); }
  Attribute* end() { return data() + size_; }
  const Attribute* begin() const { return data(); }
  const Attribute* end() const { return data() + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Attribute& operator[](std::size_t i) { return data()[i]; }
  const Attribute& operator[](std::size_t i) const { return data()[i]; }

  void push_back(Attribute a);
  // Removes the attribute at, keeping the order of the rest; answers what follows it.
  Attribute* erase(const Attribute* at);

 private:
  Attribute* data() { return heap_ ? heap_ : std::launder(reinterpret_cast<Attribute*>(first_)); }
  const Attribute* data() const { return heap_ ? heap_ : std::launder(reinterpret_cast<const Attribute*>(first_)); }
  void take(Attributes& other) noexcept;  // other's attributes, other left empty
  void release() noexcept;                // destroys every attribute, frees the block

  Attribute* heap_ = nullptr;  // the list when it has outgrown the place of the first
  std::size_t size_ = 0, capacity_ = 1;
  alignas(Attribute) unsigned char first_[sizeof(Attribute)];
};

}  // namespace host

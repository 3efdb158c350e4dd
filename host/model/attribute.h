// An item attribute as the model keeps it: a name, a value list of the
// model's own, and what the geometry area's operations do with it.
#pragma once

#include <memory>
#include <string>

#include "host/geometry/small_vector.h"
#include "host/lisp/bridge.h"

namespace host {

// What an attribute does when the operations of the geometry area copy, merge,
// split or transform its item, and how it is filed: the names of the keywords
// the caller gave ("COPY", "DETACH", "MAINTAIN", "HOST-FILE"); "" = host's default.
struct AttributeOptions {
  std::string on_copy, on_merge, on_split, on_xform, filing;
  bool operator==(const AttributeOptions&) const = default;
};

// An attribute's options, one copy of each distinct set for the process,
// and nothing at all for the defaults that most attributes have: an
// attribute stays small, so a part with thousands of marked entities is
// cheap to make, copy and drop.
class SharedAttributeOptions {
 public:
  SharedAttributeOptions() = default;
  SharedAttributeOptions(const AttributeOptions& options)  // NOLINT: stands for the options
      : kept_(options == AttributeOptions{} ? nullptr : &kept(options)) {}
  const AttributeOptions& operator*() const { return kept_ ? *kept_ : defaults(); }
  const AttributeOptions* operator->() const { return &**this; }

 private:
  static const AttributeOptions& defaults() {
    static const AttributeOptions none;
    return none;
  }
  // The process's copy of options (the keywords' names of a few operations:
  // few distinct sets are ever made).
  static const AttributeOptions& kept(const AttributeOptions& options);
  const AttributeOptions* kept_ = nullptr;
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
// one attribute, which the list keeps in place.
using Attributes = SmallVector<Attribute, 1>;

}  // namespace host

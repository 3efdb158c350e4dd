// What a part's contents hold of geometry (a solid, a wire body, a
// workplane's 2D profile ...). The model holds it through this interface and
// copies it for checkpoints; the geometry area provides the concrete kinds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

// A face, edge or vertex of a part's geometry: chosen by the geometry area,
// unique within a contents.
using EntityId = std::uint64_t;

class Geometry {
 public:
  virtual ~Geometry() = default;
  // A deep copy: a checkpoint keeps it while the original changes.
  virtual std::unique_ptr<Geometry> clone() const = 0;
  // A text that two equal geometries share (for model digests).
  virtual std::string digest() const = 0;
  // The text model files saved before a solid was told at its own
  // resolution carry (the same as digest() but for a solid).
  virtual std::string earlier_digest() const { return digest(); }
  // "solid", "wire", "workplane" ...
  virtual std::string kind() const = 0;
};

}  // namespace host

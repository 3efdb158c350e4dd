// A solid of a part: an immutable kernel shape whose faces and edges carry
// stable entity ids, so that colours, attributes and features the model keeps
// by id stay on their faces. Copies share the shape and the ids (checkpoints
// cost nothing). A kernel operation that makes a new shape from old ones
// (a boolean, a lift) hands its history to carry_ids(): a face that goes on
// keeps its id, the first piece of a split face keeps the id and the other
// pieces get new ones, faces new to the result get new ids.
#pragma once

#include <BRepBuilderAPI_MakeShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/geometry/geometry.h"
#include "host/geometry/wire_body.h"

namespace host {

class SolidBody final : public Geometry {
 public:
  // Every face and edge of shape gets a new id.
  explicit SolidBody(TopoDS_Shape shape);
  // The given ids, one per face and per edge in the kernel's exploration order.
  SolidBody(TopoDS_Shape shape, std::vector<EntityId> face_ids, std::vector<EntityId> edge_ids);

  const TopoDS_Shape& shape() const { return data_->shape; }
  const std::vector<EntityId>& face_ids() const { return data_->face_ids; }
  const std::vector<EntityId>& edge_ids() const { return data_->edge_ids; }
  // Faces and edges in exploration order (1-based), parallel to the ids.
  const TopTools_IndexedMapOfShape& face_map() const { return data_->faces; }
  const TopTools_IndexedMapOfShape& edge_map() const { return data_->edges; }
  // Null when the id names no face (edge) of this solid.
  TopoDS_Face face(EntityId id) const;
  TopoDS_Edge edge(EntityId id) const;
  // The id of a face or edge of the shape (as the shape holds it).
  std::optional<EntityId> id_of(const TopoDS_Shape& face_or_edge) const;
  // The same solid moved by t (same ids).
  SolidBody moved(const gp_Trsf& t) const;
  // The solid's volume and centre of mass, worked out once for its shape
  // (the model's digest and the volume inquiry both read them).
  struct MassProperties {
    double volume = 0;
    gp_Pnt centre;
  };
  const MassProperties& mass_properties() const;
  // The same for any kernel solid: the kernel's quick integration misses a
  // tube swept along a spline by up to a few percent, so a solid with a
  // free-form face is integrated to a relative precision of 1e-9.
  // Measured under the kernel's net (kernel_guard.h).
  static MassProperties measure(const TopoDS_Shape& solid);
  // Whether the kernel's check finds the shape a valid one (not null), under
  // its net.
  static bool valid(const TopoDS_Shape& shape);

  std::unique_ptr<Geometry> clone() const override { return std::make_unique<SolidBody>(*this); }
  std::string digest() const override;
  std::string earlier_digest() const override;
  std::string kind() const override { return "solid"; }

 private:
  struct Data {
    TopoDS_Shape shape;
    TopTools_IndexedMapOfShape faces, edges;
    std::vector<EntityId> face_ids, edge_ids;
    mutable std::once_flag mass_once;
    mutable MassProperties mass;
    mutable std::once_flag digest_once;
    mutable std::string digest_text;
  };
  std::shared_ptr<const Data> data_;
};

// A face (or edge) of an operation's result that came from an input entity.
struct CarriedEntity {
  EntityId from = 0;
  EntityId to = 0;
  bool split = false;  // a further piece of a split entity (to is a new id)
};

// The result of op (done) as a solid with ids carried from the inputs; every
// carried face and edge is reported (unchanged ones with from == to).
SolidBody carry_ids(BRepBuilderAPI_MakeShape& op, const std::vector<const SolidBody*>& inputs,
                    std::vector<CarriedEntity>& carried);

}  // namespace host

#include "host/geometry/solid_body.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/geometry/kernel_guard.h"
#include "host/geometry/shape_bounds.h"

namespace host {
namespace {

std::vector<EntityId> fresh_ids(int n) {
  std::vector<EntityId> ids;
  for (int i = 0; i < n; ++i) ids.push_back(new_entity_id());
  return ids;
}

}  // namespace

SolidBody::SolidBody(TopoDS_Shape shape) {
  auto d = std::make_shared<Data>();
  d->shape = std::move(shape);
  TopExp::MapShapes(d->shape, TopAbs_FACE, d->faces);
  TopExp::MapShapes(d->shape, TopAbs_EDGE, d->edges);
  d->face_ids = fresh_ids(d->faces.Extent());
  d->edge_ids = fresh_ids(d->edges.Extent());
  data_ = std::move(d);
}

SolidBody::SolidBody(TopoDS_Shape shape, std::vector<EntityId> face_ids, std::vector<EntityId> edge_ids) {
  auto d = std::make_shared<Data>();
  d->shape = std::move(shape);
  TopExp::MapShapes(d->shape, TopAbs_FACE, d->faces);
  TopExp::MapShapes(d->shape, TopAbs_EDGE, d->edges);
  if (face_ids.size() != static_cast<std::size_t>(d->faces.Extent()) ||
      edge_ids.size() != static_cast<std::size_t>(d->edges.Extent()))
    throw GeometryError("the solid's entity ids do not match its faces and edges");
  d->face_ids = std::move(face_ids);
  d->edge_ids = std::move(edge_ids);
  data_ = std::move(d);
}

TopoDS_Face SolidBody::face(EntityId id) const {
  for (std::size_t i = 0; i < data_->face_ids.size(); ++i)
    if (data_->face_ids[i] == id) return TopoDS::Face(data_->faces(static_cast<int>(i) + 1));
  return {};
}

TopoDS_Edge SolidBody::edge(EntityId id) const {
  for (std::size_t i = 0; i < data_->edge_ids.size(); ++i)
    if (data_->edge_ids[i] == id) return TopoDS::Edge(data_->edges(static_cast<int>(i) + 1));
  return {};
}

std::optional<EntityId> SolidBody::id_of(const TopoDS_Shape& s) const {
  if (s.IsNull()) return std::nullopt;
  if (s.ShapeType() == TopAbs_FACE) {
    if (int i = data_->faces.FindIndex(s)) return data_->face_ids[static_cast<std::size_t>(i) - 1];
  } else if (s.ShapeType() == TopAbs_EDGE) {
    if (int i = data_->edges.FindIndex(s)) return data_->edge_ids[static_cast<std::size_t>(i) - 1];
  }
  return std::nullopt;
}

SolidBody SolidBody::moved(const gp_Trsf& t) const {
  return SolidBody(data_->shape.Moved(TopLoc_Location(t)), data_->face_ids, data_->edge_ids);
}

const SolidBody::MassProperties& SolidBody::mass_properties() const {
  std::call_once(data_->mass_once, [d = data_.get()] {
    if (!d->shape.IsNull()) d->mass = measure(d->shape);
  });
  return data_->mass;
}

SolidBody::MassProperties SolidBody::measure(const TopoDS_Shape& solid) {
  // The quick integration is exact on the elementary surfaces and on
  // extrusions and revolutions of their curves; a face of a free-form
  // surface (a tube swept along a spline) is integrated to the precision
  // asked.
  return guarded("host_volume", "measuring a solid's volume", [&](KernelKeep& keep) {
    bool free_form = false;
    auto& surface = keep.make<BRepAdaptor_Surface>();
    for (auto& x = keep.make<TopExp_Explorer>(solid, TopAbs_FACE); x.More() && !free_form; x.Next()) {
      surface.Initialize(TopoDS::Face(x.Current()), Standard_False);
      const GeomAbs_SurfaceType type = surface.GetType();
      free_form = type == GeomAbs_BezierSurface || type == GeomAbs_BSplineSurface || type == GeomAbs_OffsetSurface ||
                  type == GeomAbs_OtherSurface;
    }
    auto& props = keep.make<GProp_GProps>();
    if (free_form)
      BRepGProp::VolumeProperties(solid, props, 1.0e-9);
    else
      BRepGProp::VolumeProperties(solid, props);
    return MassProperties{props.Mass(), props.CentreOfMass()};
  });
}

bool SolidBody::valid(const TopoDS_Shape& shape) {
  return !shape.IsNull() && guarded("host_solid_check", "checking the solid", [&](KernelKeep& keep) {
    return keep.make<BRepCheck_Analyzer>(shape).IsValid() == Standard_True;
  });
}

namespace {

std::string entity_ids(const std::vector<EntityId>& faces, const std::vector<EntityId>& edges) {
  std::string out = " faces";
  for (EntityId id : faces) out += " " + std::to_string(id);
  out += " edges";
  for (EntityId id : edges) out += " " + std::to_string(id);
  return out;
}

// How far the solid reaches from the origin (its bounding box's farthest
// coordinate); never zero.
double reach_of(const TopoDS_Shape& solid, const SolidBody::MassProperties& m) {
  const Bnd_Box box = shape_bounds(solid, {.use_triangulation = false});
  double reach = 0;
  if (!box.IsVoid()) {
    double lo[3], hi[3];
    box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    for (int i = 0; i < 3; ++i) reach = std::max({reach, std::abs(lo[i]), std::abs(hi[i])});
  }
  if (!(reach > 0) || !std::isfinite(reach)) reach = m.centre.XYZ().Modulus() + std::cbrt(std::abs(m.volume));
  return reach > 0 && std::isfinite(reach) ? reach : 1;
}

}  // namespace

// The solid at a resolution of its own reach: the volume to nine digits,
// and the centre of mass counted in steps of a billionth of how far the
// solid reaches from the origin (rounded down to a power of ten). The same
// solid read back from a model file may carry its placement rounded in the
// last bits, and the kernel's centre of it then differs by rounding, far
// inside such a step; but a coordinate that is zero (a solid centred in an
// axis plane or on the origin) is nothing but that rounding, and nine digits
// of its own would tell the two apart.
std::string SolidBody::digest() const {
  if (data_->shape.IsNull()) return "solid empty";
  std::call_once(data_->digest_once, [this] {
    const MassProperties& m = mass_properties();
    int exponent = static_cast<int>(std::floor(std::log10(reach_of(data_->shape, m)))) - 9;
    double step = std::pow(10.0, exponent);
    const gp_Pnt& c = m.centre;
    char buf[200];
    std::snprintf(buf, sizeof buf, "solid volume %.9g centre %lld %lld %lld e%d", m.volume, std::llround(c.X() / step),
                  std::llround(c.Y() / step), std::llround(c.Z() / step), exponent);
    data_->digest_text = buf + entity_ids(data_->face_ids, data_->edge_ids);
  });
  return data_->digest_text;
}

std::string SolidBody::earlier_digest() const {
  if (data_->shape.IsNull()) return "solid empty";
  const MassProperties& m = mass_properties();
  char buf[160];
  const gp_Pnt& c = m.centre;
  std::snprintf(buf, sizeof buf, "solid volume %.9g centre %.9g %.9g %.9g", m.volume, c.X(), c.Y(), c.Z());
  return buf + entity_ids(data_->face_ids, data_->edge_ids);
}

SolidBody carry_ids(BRepBuilderAPI_MakeShape& op, const std::vector<const SolidBody*>& inputs,
                    std::vector<CarriedEntity>& carried) {
  const TopoDS_Shape& result = op.Shape();
  TopTools_IndexedMapOfShape faces, edges;
  TopExp::MapShapes(result, TopAbs_FACE, faces);
  TopExp::MapShapes(result, TopAbs_EDGE, edges);
  std::vector<EntityId> face_ids(static_cast<std::size_t>(faces.Extent()), 0);
  std::vector<EntityId> edge_ids(static_cast<std::size_t>(edges.Extent()), 0);

  auto carry = [&](const TopoDS_Shape& s, EntityId id, const TopTools_IndexedMapOfShape& into,
                   std::vector<EntityId>& ids) {
    if (op.IsDeleted(s)) return;
    const TopTools_ListOfShape& pieces = op.Modified(s);
    if (pieces.IsEmpty()) {
      int i = into.FindIndex(s);
      if (i > 0 && ids[static_cast<std::size_t>(i) - 1] == 0) {
        ids[static_cast<std::size_t>(i) - 1] = id;
        carried.push_back({id, id, false});
      }
      return;
    }
    bool first = true;
    for (const TopoDS_Shape& piece : pieces) {
      int i = into.FindIndex(piece);
      if (i <= 0 || ids[static_cast<std::size_t>(i) - 1] != 0) continue;
      EntityId to = first ? id : new_entity_id();
      ids[static_cast<std::size_t>(i) - 1] = to;
      carried.push_back({id, to, !first});
      first = false;
    }
  };
  for (const SolidBody* in : inputs) {
    for (std::size_t i = 0; i < in->face_ids().size(); ++i)
      carry(in->face_map()(static_cast<int>(i) + 1), in->face_ids()[i], faces, face_ids);
    for (std::size_t i = 0; i < in->edge_ids().size(); ++i)
      carry(in->edge_map()(static_cast<int>(i) + 1), in->edge_ids()[i], edges, edge_ids);
  }
  for (EntityId& id : face_ids)
    if (id == 0) id = new_entity_id();
  for (EntityId& id : edge_ids)
    if (id == 0) id = new_entity_id();
  return SolidBody(result, face_ids, edge_ids);
}

}  // namespace host

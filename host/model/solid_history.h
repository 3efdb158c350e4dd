// How a part's solid came to be, kept with the part so an item united into
// it can be turned afterwards: the solid as it stood before the first step,
// and each step since (an item united, a face lifted), each with the tool
// solid as it was placed and the face data the tool brought. Replaying the
// steps with one tool turned gives the part as if the item had been turned
// before it was united (host/modeling/solid_replay.h).
//
// A history is never changed in place: a step makes a new one, so
// checkpoints and copies share it safely.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/geometry/geometry.h"
#include "host/model/attribute.h"
#include "host/model/entity_attributes.h"

namespace host {

// What the model keeps on the entities of a solid, by entity id: the fields
// a part's contents holds for them.
struct FaceData {
  std::optional<int> color;  // the part colour faces without their own show
  std::map<EntityId, int> face_colors;
  std::map<EntityId, std::string> entity_names;
  EntityAttributes entity_attributes;
  std::map<std::string, std::vector<EntityId>> features;
};

// A solid with the data of its entities.
struct SolidSnapshot {
  std::shared_ptr<const Geometry> solid;  // a solid body, in the part's space
  FaceData data;
};

struct SolidStep {
  enum class Kind { unite, add, remove };
  Kind kind = Kind::unite;
  // unite: the items united at once, each under its item feature's name
  // (a feature over all its faces); add/remove: the one tool.
  std::vector<SolidSnapshot> tools;
  // add/remove of a face lift: the face that moved keeps its id on the face
  // that lies in this plane afterwards.
  struct MovedFace {
    EntityId id = 0;
    std::array<double, 3> point{}, normal{};
  };
  std::optional<MovedFace> moved;
};

struct SolidHistory {
  SolidSnapshot base;  // the solid before the first step
  std::vector<SolidStep> steps;
  // The solid the last step made; the history speaks for the part only while
  // the part still holds it (null: not known, as after a file whose part
  // had changed since).
  std::shared_ptr<const Geometry> result;
};

// Copies the data of entity from of src to entity to of dst (both FaceData
// or Contents). A piece split off keeps no name; data merged in from another
// solid follows its attributes' merge rules and keeps the colour it showed.
template <class From, class To>
void copy_face_data(const From& src, EntityId from, To& dst, EntityId to, bool split, bool merge) {
  auto colour = src.face_colors.find(from);
  if (colour != src.face_colors.end())
    dst.face_colors[to] = colour->second;
  else if (merge && src.color && src.color != dst.color)
    dst.face_colors[to] = *src.color;
  if (auto n = src.entity_names.find(from); n != src.entity_names.end() && !split) dst.entity_names[to] = n->second;
  if (auto a = src.entity_attributes.find(from); a != src.entity_attributes.end()) {
    Attributes kept;
    for (const Attribute& attr : a->second) {
      const std::string& rule = split ? attr.options->on_split : merge ? attr.options->on_merge : "";
      if (rule != "DETACH") kept.push_back(attr);
    }
    if (!kept.empty()) dst.entity_attributes[to] = std::move(kept);
  }
  for (const auto& [name, faces] : src.features) {
    if (std::find(faces.begin(), faces.end(), from) == faces.end()) continue;
    auto& into = dst.features[name];
    if (std::find(into.begin(), into.end(), to) == into.end()) into.push_back(to);
  }
}

}  // namespace host

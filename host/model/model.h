// The host's model: parts, assemblies and workplanes placed as instances over
// shared contents, their names, pathnames and system ids, the current part,
// item attributes, face colours, and checkpoints that bring the whole model
// back. This is the C++ seam of the model for every other area (geometry
// commands, dialog item pickers, the Lisp commands in model_lisp.cpp).
//
// Shape of the data:
//  - An Instance is a place in the tree: a name under its owner, pointing at a
//    Contents. Two instances may share one Contents (the same part placed
//    twice): what is on the contents is seen from both.
//  - A Contents is a part, an assembly or a workplane: its own name (the part
//    number), its children (instances, in order), its geometry, colours and
//    attributes. The root is an assembly instance named "" ("/").
//  - Entities (faces, edges, vertices) live in the geometry; the model keeps
//    only their attributes, colours and names, keyed by the entity id the
//    geometry area chose.
//  - A Path is the list of instance ids from the root to an item: with shared
//    contents an instance id alone does not fix a place in the tree.
//
// Every failure throws lisp::Error with a message a person can read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/geometry/geometry.h"
#include "host/lisp/bridge.h"
#include "host/model/attribute.h"
#include "host/model/entity_attributes.h"
#include "host/model/solid_history.h"
#include "host/tables/vectors.h"

namespace host {

using ItemId = std::uint64_t;      // instances and contents share one id space; 0 = none
using Path = std::vector<ItemId>;  // instance ids from the root to the item

enum class ContentsKind { part, assembly, workplane };
enum class Attachment { instance, contents };

struct Instance {
  ItemId id = 0;
  ItemId contents = 0;
  ItemId owner = 0;  // the owning contents; 0 for the root
  std::string name;
  std::string sysid;
  bool read_only = false;
  Placement placement;  // the item's own space in its owner's space
  Attributes attributes;
  EntityAttributes entity_attributes;
};

struct Contents {
  ItemId id = 0;
  ContentsKind kind = ContentsKind::part;
  std::string name;
  std::string sysid;
  bool read_only = false;
  std::vector<ItemId> children;         // instance ids, in child order
  std::shared_ptr<Geometry> geometry;   // null: nothing yet (an empty part)
  std::optional<int> color;             // packed RGB of the part's faces
  std::map<EntityId, int> face_colors;  // faces coloured apart from the part
  std::map<EntityId, std::string> entity_names;
  Attributes attributes;
  EntityAttributes entity_attributes;
  // Named face sets of a part (its features), faces in definition order.
  std::map<std::string, std::vector<EntityId>> features;
  std::optional<double> resolution;  // the part's geometric resolution (mm); none: the host's default
  // How the part's solid came to be (its unites and lifts); null: not known.
  std::shared_ptr<const SolidHistory> history;
};

// An entity of a part's geometry as the model names it.
struct EntityRef {
  ItemId contents = 0;
  EntityId entity = 0;
  bool operator==(const EntityRef&) const = default;
};

// Where an attribute, a system id or a name is read or written: an instance
// (given by its path), a contents, or an entity of a contents.
struct ItemTarget {
  Path path;  // empty when only the contents is known
  ItemId contents = 0;
  std::optional<EntityId> entity;
};

class Model {
 public:
  Model();

  // ------------------------------------------------------------ the tree
  ItemId root() const { return root_; }
  Path root_path() const { return {root_}; }
  const Instance* instance(ItemId id) const;
  const Contents* contents(ItemId id) const;
  Contents* contents(ItemId id);  // for the geometry area's changes
  const Contents& contents_of(const Path& path) const;
  // Children of the item at path, as paths, in child order.
  std::vector<Path> children(const Path& path) const;
  // Instances that share the contents of the item at path (the item included).
  std::vector<Path> shared_instances(ItemId contents) const;
  bool is_valid(const Path& path) const;
  // The contents whose geometry slot holds g (null: none).
  std::optional<ItemId> contents_holding(const Geometry* g) const;
  // The first path (in tree order) that reaches the instance, or empty.
  Path path_of(ItemId instance) const;

  // ------------------------------------------------------------ pathnames
  // "/a/b" -> {"a", "b"}; "/" -> {}; a pathname without a leading "/" is
  // taken from the root too. nullopt for text that is no pathname (an empty
  // component, as in "/a//b" or "/a/").
  static std::optional<std::vector<std::string>> parse_pathname(std::string_view text);
  static std::string make_pathname(const std::vector<std::string>& names);
  static bool is_valid_name(std::string_view name);
  std::optional<Path> find(std::string_view pathname) const;
  std::string pathname(const Path& path) const;

  // ------------------------------------------------------------ changes
  // A new part becomes the current part; assemblies and workplanes do not
  // change it. An empty name is replaced by a generated one.
  Path create_part(const Path& owner, std::string name);
  Path create_assembly(const Path& owner, std::string name);
  Path create_workplane(const Path& owner, std::string name);
  // A further instance of existing contents under owner.
  Path add_instance(ItemId contents, const Path& owner, std::string name);
  // Removes the instance at path with everything below it; contents no
  // instance refers to any more go too. The current part moves up to the
  // nearest owner that stays.
  // Refuses (fails) what remove would refuse, changing nothing.
  void check_removable(const Path& path) const;
  void remove(const Path& path);
  void rename(const Path& path, std::string name);
  void rename_contents(ItemId contents, std::string name);
  // Moves the instance at path under new_owner, as its last child.
  Path move(const Path& path, const Path& new_owner);
  void set_read_only(const ItemTarget& target, Attachment level, bool on);

  // ------------------------------------------------------------ names and ids
  bool name_used(const Path& owner, std::string_view name) const;
  // prefix followed by the smallest number from 1 that no child of owner bears.
  std::string generate_name(const Path& owner, std::string_view prefix) const;
  const std::string& sysid(const ItemTarget& target, Attachment level) const;
  void set_sysid(const ItemTarget& target, Attachment level, std::string sysid);

  // ------------------------------------------------------------ current part and workplane
  Path current_part() const;
  void set_current_part(const Path& path);  // a part or an assembly
  // Empty when there is no current workplane (none made yet, or it was removed).
  Path current_workplane() const;
  void set_current_workplane(const Path& path);  // a workplane

  // ------------------------------------------------------------ placement
  // Where the item at path stands: its own placement in its owner's space,
  // and composed from the root (its space in model coordinates). Instances
  // that share contents keep placements of their own.
  const Placement& placement(const Path& path) const;
  Placement global_placement(const Path& path) const;
  void set_placement(const Path& path, const Placement& placement);

  // ------------------------------------------------------------ entity data
  // The geometry area calls these when an operation replaces a contents'
  // entities: data of an entity that goes (colours, names, attributes,
  // feature membership) is dropped; an entity made from another one (a face
  // split or carried over by a boolean) takes a copy of its data.
  void retire_entities(ItemId contents, const std::function<bool(EntityId)>& alive);
  void copy_entity_data(const EntityRef& from, const EntityRef& to, bool split = false);

  // ------------------------------------------------------------ attributes
  // level: where the attribute sits (entities of a contents use the
  // contents level unless told otherwise).
  const Attribute* find_attribute(const ItemTarget& target, Attachment level, std::string_view name) const;
  // Adds or replaces the attribute; values are copied in.
  void attach_attribute(const ItemTarget& target, Attachment level, std::string name, LAOBJ* values,
                        const AttributeOptions& options);
  // Sets each key of plist in the attribute's value list (in place when the
  // key is there, added at the end otherwise); a missing attribute is made.
  void add_attribute_values(const ItemTarget& target, Attachment level, std::string_view name, LAOBJ* plist);
  bool detach_attribute(const ItemTarget& target, Attachment level, std::string_view name);

  // ------------------------------------------------------------ colours and entity names
  int default_part_color() const { return default_part_color_; }
  void set_default_part_color(int rgb) {
    touch();
    default_part_color_ = rgb;
  }
  void set_part_color(ItemId contents, int rgb);  // clears faces coloured apart
  void set_face_color(const EntityRef& face, int rgb);
  std::optional<int> face_color(const EntityRef& face) const;       // the face's or the part's
  void set_entity_name(const EntityRef& entity, std::string name);  // "" clears

  // ------------------------------------------------------------ checkpoints and digest
  // A token for the whole model as it is now (tree, geometry, attributes,
  // names, colours, current part).
  std::uint64_t set_checkpoint();
  // Brings the model back to the checkpoint; the checkpoint stays usable.
  void return_to_checkpoint(std::uint64_t token);
  bool has_checkpoint(std::uint64_t token) const;
  // Forgets every checkpoint set after token (the future of a return).
  void drop_checkpoints_after(std::uint64_t token);
  void drop_checkpoint(std::uint64_t token);
  std::size_t checkpoint_count() const { return checkpoints_.size(); }
  // Runs body on a scratch copy of the whole model, then puts back the model
  // as it was: the very items and geometry objects it held (a handle kept
  // across the trial still names its body), the current part and workplane,
  // and every contents' version, so a reader keeps what it worked out before.
  // Ids and system ids made in the trial are never made again; checkpoints
  // set in it are forgotten. Also when body throws.
  void trial(const std::function<void()>& body);
  // A text that two equal models share: names, kinds, order, sharing,
  // system ids, attributes, colours, geometry digests and the current part.
  std::string digest() const;
  // The digest in its parts, each with what it describes in words ("the
  // attribute \"note\" of \"/a/p\"", "the geometry of \"/a/p\"", "the item
  // \"/a\"", "the current part") and a hash of its own: two models whose
  // parts differ name what differs. The digest is the hash of the parts
  // together.
  struct DigestPart {
    std::string what;
    std::string hash;
  };
  std::string digest(std::vector<DigestPart>* parts) const;
  // The same as model files saved before solids were told at their own
  // resolution carry it (Geometry::earlier_digest).
  std::string earlier_digest() const;

  // Starts an empty model (root only). Checkpoints are forgotten.
  void clear();

  // Grows with every change the model's own calls make (and every hand-out of
  // a contents for the geometry area's changes), never repeating: a reader
  // that keeps what it worked out from the model keeps it while this stays.
  // A wire body changed through its own calls has a version of its own.
  std::uint64_t version() const { return version_; }
  // The version at which the data of one contents last changed (its
  // geometry slot, children, names, flags, colours, attributes and its
  // entities' data) or was handed out writable; a checkpoint's return or a
  // whole model replaced changes every contents. An instance's own data (its
  // placement, name, flags, attributes) is no contents' data: a reader of a
  // part's geometry and marks keeps its answer while this stays, checking
  // the part's placement itself.
  std::uint64_t contents_version(ItemId contents) const;

  // ------------------------------------------------------------ the whole model as data
  // What a model file keeps: every instance and contents (ids are the data's
  // own), the root instance, the current part and workplane (0: none).
  struct Data {
    std::map<ItemId, Instance> instances;
    std::map<ItemId, Contents> contents;
    ItemId root = 0, current = 0, current_wp = 0;
  };
  Data data() const;  // a copy whose geometry the model does not share
  // Replaces the whole model by data, as a fresh session's: items get new
  // ids, checkpoints are forgotten, later system ids never repeat a loaded
  // one. Data that is no tree (a missing id, an instance under two owners)
  // is refused and the model stays as it was.
  void replace(const Data& data);

 private:
  struct State {
    std::map<ItemId, Instance> instances;
    std::map<ItemId, Contents> contents;
    ItemId current = 0;     // instance id of the current part
    ItemId current_wp = 0;  // instance id of the current workplane; 0: none
  };
  static State clone(const State& state);
  std::string digest_of(bool earlier, std::vector<DigestPart>* parts) const;

  Instance& instance_ref(ItemId id);
  Contents& contents_ref(ItemId id);
  const Instance& instance_ref(ItemId id) const;
  const Contents& contents_ref(ItemId id) const;
  Contents& owner_for_new(const Path& owner, std::string& name, std::string_view prefix);
  Path add(const Path& owner, ContentsKind kind, std::string name, std::string_view prefix);
  void check_writable_instance(const Instance& i) const;
  void check_writable_contents(const Contents& c) const;
  Attributes& attribute_list(const ItemTarget& target, Attachment level);
  const Attributes* attribute_list(const ItemTarget& target, Attachment level) const;
  void drop_unreferenced(ItemId contents);
  std::string new_sysid();
  // A change of no contents' data; of that contents' data; of every contents' data.
  void touch() { ++version_; }
  void touch(ItemId contents) { contents_versions_[contents] = ++version_; }
  void touch_level(const ItemTarget& target, Attachment level) {
    if (level == Attachment::contents)
      touch(target.contents);
    else
      touch();
  }
  void touch_all() {
    all_contents_version_ = ++version_;
    contents_versions_.clear();
  }

  State state_;
  ItemId root_ = 0;
  ItemId next_id_ = 1;  // never reset by a checkpoint return: ids are never reused
  std::uint64_t next_sysid_ = 1;
  std::uint64_t next_token_ = 1;
  std::map<std::uint64_t, State> checkpoints_;
  int default_part_color_ = 0xB4B4B4;
  std::uint64_t version_ = 0;
  std::unordered_map<ItemId, std::uint64_t> contents_versions_;  // those changed since all_contents_version_
  std::uint64_t all_contents_version_ = 0;
};

// The one model of the host.
Model& model();

}  // namespace host

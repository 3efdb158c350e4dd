// The model's tree, names, placements, entity data and attributes (see
// model.h); its state as a whole is in model_state.cpp.
#include "host/model/model.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "host/model/model_values.h"
#include "host/plugin/model_texts.h"

namespace host {
namespace {

// The text is an argument of "~A" and not the format itself, so names containing a tilde come out
// as they are.
[[noreturn]] void fail(const std::string& text) { lisp::error("~A", {lisp::string(text)}); }

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A name the model file cannot hold is never taken: every save after it
// would be refused. what says what the name names ("name", "part number").
void check_name_text(const char* what, std::string_view name) {
  if (std::string why = model_name_problem(name); !why.empty())
    fail(std::string("the ") + what + " " + text_as_read(name) + " cannot be kept in the model: " + why);
}

const char* default_prefix(ContentsKind k) {
  switch (k) {
    case ContentsKind::part:
      return "p";
    case ContentsKind::assembly:
      return "a";
    case ContentsKind::workplane:
      return "w";
  }
  return "p";
}

// The pointer leads into the list and holds only until the list next changes. Attaching looks here
// first, which keeps each name once in a list.
Attribute* find_in(Attributes& list, std::string_view name) {
  for (Attribute& a : list)
    if (a.name == name) return &a;
  return nullptr;
}

const Attribute* find_in(const Attributes& list, std::string_view name) {
  for (const Attribute& a : list)
    if (a.name == name) return &a;
  return nullptr;
}

}  // namespace

Model& model() {
  // Never destroyed: the collector's last run at exit finalizes checkpoint
  // handles, and each tells the model it is dropped.
  static Model* the_model = new Model();
  return *the_model;
}

Model::Model() { clear(); }

// Starts an empty model holding only a root: an assembly contents and one instance of it. The id
// counters are not set back, so a handle from before the clear cannot come to name a new item.
void Model::clear() {
  touch_all();
  state_ = State{};
  checkpoints_.clear();
  Contents root_contents;
  root_contents.id = next_id_++;
  root_contents.kind = ContentsKind::assembly;
  root_contents.sysid = new_sysid();
  Instance root;
  root.id = next_id_++;
  root.contents = root_contents.id;
  root.sysid = new_sysid();
  root_ = root.id;
  // With no part made yet, the root itself is the current item.
  state_.current = root.id;
  state_.contents.emplace(root_contents.id, std::move(root_contents));
  state_.instances.emplace(root.id, std::move(root));
}

std::string Model::new_sysid() {
  // Sixteen hex digits and the closing null need 17 of the 24 bytes. A counter value of 10 gives
  // "5E1D00000000000A".
  char out[24];
  std::snprintf(out, sizeof out, "%016llX", static_cast<unsigned long long>(0x5E1D000000000000ull + next_sysid_++));
  return out;
}

// ------------------------------------------------------------ lookups

const Instance* Model::instance(ItemId id) const {
  auto it = state_.instances.find(id);
  return it == state_.instances.end() ? nullptr : &it->second;
}

// A contents with no version of its own answers with the version common to all, so its number can
// change without an entry in the table.
std::uint64_t Model::contents_version(ItemId contents) const {
  auto it = contents_versions_.find(contents);
  return it == contents_versions_.end() ? all_contents_version_ : it->second;
}

const Contents* Model::contents(ItemId id) const {
  auto it = state_.contents.find(id);
  return it == state_.contents.end() ? nullptr : &it->second;
}

// Touches the contents before handing out a pointer that can change it, even if the caller then
// only reads. Code that just looks should go through a const Model.
Contents* Model::contents(ItemId id) {
  touch(id);
  auto it = state_.contents.find(id);
  return it == state_.contents.end() ? nullptr : &it->second;
}

// Throws where instance() would answer null. It does not touch anything, so a method that changes
// the instance has to do that itself.
Instance& Model::instance_ref(ItemId id) {
  auto it = state_.instances.find(id);
  if (it == state_.instances.end()) fail("the item no longer exists in the model");
  return it->second;
}

// Casting const away holds only as long as the other overload does nothing but look up and throw.
const Instance& Model::instance_ref(ItemId id) const { return const_cast<Model*>(this)->instance_ref(id); }

// Unlike contents(), this leaves the contents untouched; each caller that changes it calls touch
// first.
Contents& Model::contents_ref(ItemId id) {
  auto it = state_.contents.find(id);
  if (it == state_.contents.end()) fail("the item no longer exists in the model");
  return it->second;
}

const Contents& Model::contents_ref(ItemId id) const { return const_cast<Model*>(this)->contents_ref(id); }

// A path is valid when it starts at the root and each id is a child in the contents of the one
// before. For 2, 5, 9 that means 5 among the children of 2's contents and 9 among those of 5's.
bool Model::is_valid(const Path& path) const {
  if (path.empty() || path.front() != root_) return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Instance* inst = instance(path[i]);
    if (!inst) return false;
    // The last id has no successor to check; it only has to exist.
    if (i + 1 < path.size()) {
      const Contents* c = contents(inst->contents);
      if (!c || std::find(c->children.begin(), c->children.end(), path[i + 1]) == c->children.end()) return false;
    }
  }
  return true;
}

// Validates the whole path, not just its last id, so an item moved elsewhere is refused under its
// old path.
const Contents& Model::contents_of(const Path& path) const {
  if (!is_valid(path)) fail("the item no longer exists in the model");
  return contents_ref(instance_ref(path.back()).contents);
}

std::vector<Path> Model::children(const Path& path) const {
  std::vector<Path> out;
  for (ItemId child : contents_of(path).children) {
    Path p = path;
    p.push_back(child);
    out.push_back(std::move(p));
  }
  return out;
}

Path Model::path_of(ItemId target) const {
  // Spares a walk over the whole tree for an id that names no instance, such as a deleted item or
  // a contents.
  if (!instance(target)) return {};
  Path path{root_};
  // Searches depth first with path as the stack. On success nothing is popped, so path is then the
  // answer. An instance under shared contents has several paths, and the first in child order is
  // returned.
  std::function<bool()> walk = [&]() -> bool {
    if (path.back() == target) return true;
    for (ItemId child : contents_ref(instance_ref(path.back()).contents).children) {
      path.push_back(child);
      if (walk()) return true;
      path.pop_back();
    }
    return false;
  };
  // An instance that exists but cannot be reached from the root also gives an empty path.
  return walk() ? path : Path{};
}

std::vector<Path> Model::shared_instances(ItemId contents_id) const {
  std::vector<Path> out;
  Path path{root_};
  // Visits every place in the tree, depth first, so the results come in tree order and callers may
  // take the front as the first place. An instance inside an assembly that is placed twice appears
  // twice, with two paths ending in the same id.
  std::function<void()> walk = [&] {
    const Instance& inst = instance_ref(path.back());
    if (inst.contents == contents_id) out.push_back(path);
    for (ItemId child : contents_ref(inst.contents).children) {
      path.push_back(child);
      walk();
      path.pop_back();
    }
  };
  walk();
  return out;
}

// ------------------------------------------------------------ pathnames

std::optional<std::vector<std::string>> Model::parse_pathname(std::string_view text) {
  std::vector<std::string> names;
  if (text.empty()) return std::nullopt;
  // The leading slash is optional: "/a/b" and "a/b" both give a, b, counted from the root.
  std::size_t i = text.front() == '/' ? 1 : 0;
  if (i == text.size()) return names;  // "/"
  while (true) {
    std::size_t slash = text.find('/', i);
    std::string_view name = text.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
    // Empty steps are refused here. For "a/" the second round starts at 2, the end of the text,
    // takes an empty name and answers nullopt; "a//b" fails the same way.
    if (!is_valid_name(name)) return std::nullopt;
    names.emplace_back(name);
    if (slash == std::string_view::npos) break;
    i = slash + 1;
  }
  return names;
}

std::string Model::make_pathname(const std::vector<std::string>& names) {
  // No names means the root, matching how parse_pathname reads "/".
  if (names.empty()) return "/";
  std::string out;
  for (const std::string& n : names) out += "/" + n;
  return out;
}

bool Model::is_valid_name(std::string_view name) { return !name.empty() && name.find('/') == std::string_view::npos; }

std::optional<Path> Model::find(std::string_view pathname) const {
  auto names = parse_pathname(pathname);
  if (!names) return std::nullopt;
  Path path{root_};
  for (const std::string& name : *names) {
    const Contents& c = contents_ref(instance_ref(path.back()).contents);
    // Sibling names are checked against name_used when items are added, moved or renamed, so the
    // first match is enough.
    auto it = std::find_if(c.children.begin(), c.children.end(),
                           [&](ItemId child) { return instance_ref(child).name == name; });
    if (it == c.children.end()) return std::nullopt;
    path.push_back(*it);
  }
  return path;
}

std::string Model::pathname(const Path& path) const {
  if (!is_valid(path)) fail("the item no longer exists in the model");
  std::vector<std::string> names;
  // Begins at 1 because the root has no name in a pathname; a path of the root alone becomes "/".
  for (std::size_t i = 1; i < path.size(); ++i) names.push_back(instance_ref(path[i]).name);
  return make_pathname(names);
}

// ------------------------------------------------------------ changes

bool Model::name_used(const Path& owner, std::string_view name) const {
  for (ItemId child : contents_of(owner).children)
    if (instance_ref(child).name == name) return true;
  return false;
}

std::string Model::generate_name(const Path& owner, std::string_view prefix) const {
  // Takes the lowest free number, so gaps are filled again: with p1 and p3 in the owner, the next
  // name is p2.
  for (unsigned n = 1;; ++n) {
    std::string name = std::string(prefix) + std::to_string(n);
    if (!name_used(owner, name)) return name;
  }
}

void Model::check_writable_instance(const Instance& i) const {
  // The message gives the first place of the instance in the tree, which under shared contents may
  // not be the one the caller used.
  if (i.read_only) fail("the item " + in_quotes(pathname(path_of(i.id))) + " is read-only");
}

void Model::check_writable_contents(const Contents& c) const {
  if (c.read_only) fail("the contents " + in_quotes(c.name) + " are read-only");
}

// Makes every check for a new child before anything in the tree changes. An empty name is replaced
// in the caller's string, so the caller reads the final name from there afterwards.
Contents& Model::owner_for_new(const Path& owner, std::string& name, std::string_view prefix) {
  const Contents& c = contents_of(owner);
  if (c.kind == ContentsKind::workplane) fail("a workplane cannot own other items");
  check_writable_contents(c);
  if (name.empty()) name = generate_name(owner, prefix);
  check_name_text("name", name);
  if (!is_valid_name(name)) fail("the name " + in_quotes(name) + " is not a valid name (it contains a \"/\")");
  if (name_used(owner, name)) fail("the name " + in_quotes(name) + " is already used in " + in_quotes(pathname(owner)));
  // Comes after the last check, so a refused name does not touch the owner's contents.
  touch(c.id);
  return contents_ref(c.id);
}

Path Model::add(const Path& owner, ContentsKind kind, std::string name, std::string_view prefix) {
  // Comes before the counters are used, so a refused item takes no ids.
  Contents& parent = owner_for_new(owner, name, prefix);
  Contents c;
  c.id = next_id_++;
  c.kind = kind;
  c.name = name;
  c.sysid = new_sysid();
  if (kind == ContentsKind::part) c.color = default_part_color_;
  Instance inst;
  inst.id = next_id_++;
  inst.contents = c.id;
  // The link upwards is a contents id, while the children list downwards holds instance ids. Both
  // have to be kept in step, since remove and move find the parent through owner.
  inst.owner = parent.id;
  inst.name = std::move(name);
  inst.sysid = new_sysid();
  // parent refers into state_.contents and is finished with before the new contents goes into that
  // table.
  parent.children.push_back(inst.id);
  Path path = owner;
  path.push_back(inst.id);
  state_.contents.emplace(c.id, std::move(c));
  state_.instances.emplace(inst.id, std::move(inst));
  return path;
}

Path Model::create_part(const Path& owner, std::string name) {
  touch();
  Path path = add(owner, ContentsKind::part, std::move(name), default_prefix(ContentsKind::part));
  // Only a new part becomes current; new assemblies and workplanes leave the current one as it
  // was.
  state_.current = path.back();
  return path;
}

Path Model::create_assembly(const Path& owner, std::string name) {
  touch();
  return add(owner, ContentsKind::assembly, std::move(name), default_prefix(ContentsKind::assembly));
}

Path Model::create_workplane(const Path& owner, std::string name) {
  touch();
  return add(owner, ContentsKind::workplane, std::move(name), default_prefix(ContentsKind::workplane));
}

Path Model::add_instance(ItemId contents_id, const Path& owner, std::string name) {
  touch();
  // Throws on an unknown contents id before anything else is looked at.
  const Contents& shared = contents_ref(contents_id);
  if (contents_id == contents_ref(instance_ref(root_).contents).id) fail("the root cannot be placed again");
  // An assembly placed inside itself would make the tree endless.
  for (ItemId id : owner)
    if (instance(id) && instance_ref(id).contents == contents_id) fail("an item cannot be placed inside itself");
  // The default name follows the kind of the shared contents: placing a part again beside p1 gives
  // p2 when no name is passed.
  Contents& parent = owner_for_new(owner, name, default_prefix(shared.kind));
  Instance inst;
  inst.id = next_id_++;
  inst.contents = contents_id;
  inst.owner = parent.id;
  inst.name = std::move(name);
  inst.sysid = new_sysid();
  // No contents is made: the new instance points at the existing one, so changes to that contents
  // show in all its places.
  parent.children.push_back(inst.id);
  Path path = owner;
  path.push_back(inst.id);
  state_.instances.emplace(inst.id, std::move(inst));
  return path;
}

// Deletes a contents once no instance uses it, and then whatever only it held. The caller has to
// erase its own instance first, or that instance would still count as a user.
void Model::drop_unreferenced(ItemId contents_id) {
  for (const auto& [id, inst] : state_.instances)
    if (inst.contents == contents_id) return;
  auto it = state_.contents.find(contents_id);
  if (it == state_.contents.end()) return;
  // A copy, because erasing the contents destroys its child list.
  std::vector<ItemId> children = it->second.children;
  state_.contents.erase(it);
  for (ItemId child : children) {
    auto ci = state_.instances.find(child);
    if (ci == state_.instances.end()) continue;
    ItemId child_contents = ci->second.contents;
    // Erased before the recursion so that this child no longer counts. For an assembly holding one
    // part twice, the first round finds the second instance still using the part and keeps it; the
    // second round drops it.
    state_.instances.erase(ci);
    drop_unreferenced(child_contents);
  }
}

void Model::check_removable(const Path& path) const {
  if (!is_valid(path)) fail("the item no longer exists in the model");
  if (path.size() == 1) fail("the root \"/\" cannot be deleted");
  const Instance& inst = instance_ref(path.back());
  check_writable_instance(inst);
  // Removing an item changes the child list of the contents that owns it, so that contents has to
  // be writable as well.
  check_writable_contents(contents_ref(inst.owner));
}

void Model::remove(const Path& path) {
  touch();
  check_removable(path);
  const Instance& inst = instance_ref(path.back());
  Contents& owner = contents_ref(inst.owner);
  touch(owner.id);
  touch(inst.contents);
  // The current part survives unless it lies at or below the removed item.
  Path current = path_of(state_.current);
  // The search returns the beginning exactly when path is a prefix of current. With current 2, 5,
  // 9, removing 2, 5 takes it along, while removing 2, 7 finds nothing. An empty current also
  // compares equal, since beginning and end coincide. This has to be worked out while the tree is
  // still whole.
  bool current_goes = std::search(current.begin(), current.end(), path.begin(), path.end()) == current.begin();
  // The owner's contents may be placed several times; the item disappears from all those places at
  // once.
  owner.children.erase(std::find(owner.children.begin(), owner.children.end(), path.back()));
  // Copied out because inst refers to the entry erased on the next line.
  ItemId contents_id = inst.contents;
  state_.instances.erase(path.back());
  drop_unreferenced(contents_id);
  // The second test covers shared owners. If item 9 is current and its owner's contents stands at
  // both 5 and 6, path_of may give 2, 5, 9 while 2, 6, 9 is removed; the prefix test misses, yet 9
  // is gone. The removed item's owner then becomes current.
  if (current_goes || !instance(state_.current)) state_.current = path[path.size() - 2];
}

void Model::rename(const Path& path, std::string name) {
  touch();
  if (!is_valid(path)) fail("the item no longer exists in the model");
  if (path.size() == 1) fail("the root \"/\" cannot be renamed");
  Instance& inst = instance_ref(path.back());
  check_writable_instance(inst);
  // Has to come before name_used, which would find the item itself and refuse its own name.
  if (name == inst.name) return;
  check_name_text("name", name);
  if (!is_valid_name(name)) fail("the name " + in_quotes(name) + " is not a valid name");
  Path owner(path.begin(), path.end() - 1);
  if (name_used(owner, name)) fail("the name " + in_quotes(name) + " is already used in " + in_quotes(pathname(owner)));
  // Changes this instance's name only; the name kept on the contents is set by rename_contents.
  inst.name = std::move(name);
}

// Renames the contents behind all its instances. No test is made here for a slash or for a name
// already in use, since pathnames are built from instance names.
void Model::rename_contents(ItemId contents_id, std::string name) {
  touch(contents_id);
  Contents& c = contents_ref(contents_id);
  check_writable_contents(c);
  if (name.empty()) fail("a contents name cannot be empty");
  check_name_text("part number", name);
  c.name = std::move(name);
}

// Relinks the same instance under another owner, so its id, handles and attributes stay. Its
// placement is also kept as it is and from then on counts relative to the new owner, so the global
// position can change.
Path Model::move(const Path& path, const Path& new_owner) {
  touch();
  if (!is_valid(path) || !is_valid(new_owner)) fail("the item no longer exists in the model");
  if (path.size() == 1) fail("the root \"/\" cannot be moved");
  Instance& inst = instance_ref(path.back());
  check_writable_instance(inst);
  // Compares contents and not instance ids, so a move into another instance of the same contents
  // is refused too.
  for (ItemId id : new_owner)
    if (instance_ref(id).contents == inst.contents)
      fail("the item " + in_quotes(pathname(path)) + " cannot be moved into itself");
  Contents& to = contents_ref(instance_ref(new_owner.back()).contents);
  if (to.kind == ContentsKind::workplane) fail("a workplane cannot own other items");
  check_writable_contents(to);
  Contents& from = contents_ref(inst.owner);
  check_writable_contents(from);
  // Two paths can lead to the same shared contents, and then there is nothing to move. The old
  // path is returned, and the name test below, which would find the item itself, is not reached.
  if (from.id == to.id) return path;
  if (name_used(new_owner, inst.name))
    fail("the name " + in_quotes(inst.name) + " is already used in " + in_quotes(pathname(new_owner)));
  // Both contents are touched only once every check has passed, as the lists of both change.
  touch(from.id);
  touch(to.id);
  from.children.erase(std::find(from.children.begin(), from.children.end(), inst.id));
  to.children.push_back(inst.id);
  // Has to change together with the two child lists, because later removals and moves look for the
  // item in this owner's list.
  inst.owner = to.id;
  Path moved = new_owner;
  moved.push_back(inst.id);
  return moved;
}

// Does not ask whether the target is writable, since otherwise a flag once set could not be taken
// off again. On the instance level it marks one instance; otherwise it marks the contents and
// thereby all its instances.
void Model::set_read_only(const ItemTarget& target, Attachment level, bool on) {
  touch_level(target, level);
  if (level == Attachment::instance) {
    if (target.path.empty() || !is_valid(target.path)) fail("an instance flag needs an item in the tree");
    instance_ref(target.path.back()).read_only = on;
  } else {
    contents_ref(target.contents).read_only = on;
  }
}

// ------------------------------------------------------------ system ids

const std::string& Model::sysid(const ItemTarget& target, Attachment level) const {
  if (level == Attachment::instance) {
    if (target.path.empty() || !is_valid(target.path)) fail("an instance system id needs an item in the tree");
    return instance_ref(target.path.back()).sysid;
  }
  return contents_ref(target.contents).sysid;
}

void Model::set_sysid(const ItemTarget& target, Attachment level, std::string id) {
  // Checked first, so a refused id neither touches nor changes the target.
  check_name_text("system id", id);
  touch_level(target, level);
  if (level == Attachment::instance) {
    if (target.path.empty() || !is_valid(target.path)) fail("an instance system id needs an item in the tree");
    instance_ref(target.path.back()).sysid = std::move(id);
  } else {
    contents_ref(target.contents).sysid = std::move(id);
  }
}

// ------------------------------------------------------------ current part

std::optional<ItemId> Model::contents_holding(const Geometry* g) const {
  // Null has to be turned away here: it would compare equal to the first contents that has no
  // geometry.
  if (!g) return std::nullopt;
  for (const auto& [id, c] : state_.contents)
    if (c.geometry.get() == g) return id;
  return std::nullopt;
}

// The answer may be the root or an assembly, as clear, remove and set_current_part can all leave
// one as current.
Path Model::current_part() const { return path_of(state_.current); }

// Zero stands for no workplane. remove does not reset this id, but once the workplane is deleted
// path_of finds no instance and the answer is empty as well.
Path Model::current_workplane() const { return state_.current_wp ? path_of(state_.current_wp) : Path{}; }

void Model::set_current_workplane(const Path& path) {
  touch();
  // Asking is_valid first gives a stale path the same message as an item of another kind;
  // contents_of alone would throw its own.
  if (!is_valid(path) || contents_of(path).kind != ContentsKind::workplane) fail("the item is not a workplane");
  state_.current_wp = path.back();
}

// ------------------------------------------------------------ placement

const Placement& Model::placement(const Path& path) const {
  if (!is_valid(path)) fail("the path names no item of the model");
  return instance_ref(path.back()).placement;
}

Placement Model::global_placement(const Path& path) const {
  if (!is_valid(path)) fail("the path names no item of the model");
  Placement out;
  // Goes from the root down, passing the placement so far as the first argument, so each item's
  // placement is taken relative to its owner. Swapping the arguments would change the result.
  for (ItemId id : path) out = compose(out, instance_ref(id).placement);
  return out;
}

void Model::set_placement(const Path& path, const Placement& placement) {
  touch();
  if (!is_valid(path)) fail("the path names no item of the model");
  Instance& i = instance_ref(path.back());
  // The root is refused here, so a global placement keeps the same starting point.
  if (i.id == root_) fail("the root cannot be moved");
  check_writable_instance(i);
  i.placement = placement;
}

// ------------------------------------------------------------ entity data

void Model::retire_entities(ItemId id, const std::function<bool(EntityId)>& alive) {
  touch(id);
  Contents& c = contents_ref(id);
  // The unqualified call finds the right erase_if from the table's type; with std:: in front, the
  // friend of EntityAttributes would not be found. alive can be asked about the same id once per
  // table, so it has to answer consistently.
  auto prune = [&](auto& map) { erase_if(map, [&](const auto& entry) { return !alive(entry.first); }); };
  prune(c.face_colors);
  prune(c.entity_names);
  prune(c.entity_attributes);
  // A feature that loses all its faces keeps its name with an empty list.
  for (auto& [name, faces] : c.features) std::erase_if(faces, [&](EntityId e) { return !alive(e); });
  // Instances carry entity attributes of their own for the same entity ids, so every instance of
  // this contents is pruned too.
  for (auto& [iid, inst] : state_.instances)
    if (inst.contents == id) prune(inst.entity_attributes);
}

void Model::copy_entity_data(const EntityRef& from, const EntityRef& to, bool split) {
  touch(to.contents);
  const Contents& src = contents_ref(from.contents);
  Contents& dst = contents_ref(to.contents);
  // src and dst can be the same object when a face is copied or split within one part; the last
  // argument says whether the data crosses to another contents.
  copy_face_data(src, from.entity, dst, to.entity, split, src.id != dst.id);
}

void Model::set_current_part(const Path& path) {
  touch();
  // contents_of throws on a stale path, so path.back() below names an item in the tree.
  const Contents& c = contents_of(path);
  if (c.kind == ContentsKind::workplane) fail("a workplane cannot be the current part");
  state_.current = path.back();
}

// ------------------------------------------------------------ attributes

const Attributes* Model::attribute_list(const ItemTarget& target, Attachment level) const {
  // The reading form makes nothing: a missing item, or an entity without attributes, gives null.
  // An item that exists with no attributes gives its empty list.
  if (level == Attachment::instance) {
    if (target.path.empty()) return nullptr;
    const Instance* inst = instance(target.path.back());
    if (!inst) return nullptr;
    if (!target.entity) return &inst->attributes;
    auto it = inst->entity_attributes.find(*target.entity);
    return it == inst->entity_attributes.end() ? nullptr : &it->second;
  }
  const Contents* c = contents(target.contents);
  if (!c) return nullptr;
  if (!target.entity) return &c->attributes;
  auto it = c->entity_attributes.find(*target.entity);
  return it == c->entity_attributes.end() ? nullptr : &it->second;
}

Attributes& Model::attribute_list(const ItemTarget& target, Attachment level) {
  // The writing form throws for a missing or read-only target. Its operator[] makes an empty entry
  // for an entity that has none, so callers either fill it or go through find_attribute first. The
  // reference holds until that table next changes.
  if (level == Attachment::instance) {
    if (target.path.empty()) fail("an instance attribute needs an item in the tree, not its contents");
    Instance& inst = instance_ref(target.path.back());
    check_writable_instance(inst);
    return target.entity ? inst.entity_attributes[*target.entity] : inst.attributes;
  }
  Contents& c = contents_ref(target.contents);
  check_writable_contents(c);
  return target.entity ? c.entity_attributes[*target.entity] : c.attributes;
}

const Attribute* Model::find_attribute(const ItemTarget& target, Attachment level, std::string_view name) const {
  const Attributes* list = attribute_list(target, level);
  return list ? find_in(*list, name) : nullptr;
}

void Model::attach_attribute(const ItemTarget& target, Attachment level, std::string name, LAOBJ* values,
                             const AttributeOptions& options) {
  touch_level(target, level);
  if (name.empty()) fail("an attribute needs a name");
  check_name_text("attribute name", name);
  // Copied before the list is asked for, so a value refused here leaves no empty entity entry
  // behind.
  lisp::Ref copy = kept_value(values);
  Attributes& list = attribute_list(target, level);
  if (Attribute* a = find_in(list, name)) {
    a->values = std::move(copy);
    // Attaching under an existing name replaces values and options but keeps the attribute's
    // position in the list.
    a->options = options;
  } else {
    list.push_back(Attribute{std::move(name), std::move(copy), options});
  }
}

void Model::add_attribute_values(const ItemTarget& target, Attachment level, std::string_view name, LAOBJ* plist) {
  touch_level(target, level);
  Attributes& list = attribute_list(target, level);
  Attribute* a = find_in(list, name);
  // Begins with the values already kept, or an empty list for a new attribute. Adding (:b 3 :c 4)
  // to (:a 1 :b 2) leaves :a at 1, sets :b to 3 and brings in :c with 4.
  lisp::Ref merged = a ? a->values : lisp::Ref();
  for (LAOBJ* l = plist; lisp::is_cons(l); l = lisp::cdr(lisp::cdr(l)))
    merged = lisp::plist_put(merged, lisp::car(l), lisp::car(lisp::cdr(l)));
  merged = kept_value(merged);  // the list as a model file holds it, or refused with the kept one unchanged
  if (a) {
    // Only the values change; the options given at attachment stay, unlike in attach_attribute.
    a->values = std::move(merged);
  } else {
    list.push_back(Attribute{std::string(name), std::move(merged), {}});
  }
}

bool Model::detach_attribute(const ItemTarget& target, Attachment level, std::string_view name) {
  touch_level(target, level);
  // Uses the reading look-up first, because the writing form would make an entry for an entity
  // that has none. A missing name therefore answers false even on a read-only target.
  if (!find_attribute(target, level, name)) return false;
  Attributes& list = attribute_list(target, level);
  list.erase(std::find_if(list.begin(), list.end(), [&](const Attribute& a) { return a.name == name; }));
  if (list.empty() && target.entity) {  // an entity without attributes leaves no trace
    // list refers into the entry erased here, so it must not be used after this point.
    if (level == Attachment::instance)
      instance_ref(target.path.back()).entity_attributes.erase(*target.entity);
    else
      contents_ref(target.contents).entity_attributes.erase(*target.entity);
  }
  return true;
}

// ------------------------------------------------------------ colours and entity names

void Model::set_part_color(ItemId contents_id, int rgb) {
  touch(contents_id);
  Contents& c = contents_ref(contents_id);
  check_writable_contents(c);
  c.color = rgb;
  // The new colour applies to the whole part, so colours of single faces go. A caller that wants
  // both has to set the part's colour first.
  c.face_colors.clear();
}

void Model::set_face_color(const EntityRef& face, int rgb) {
  touch(face.contents);
  Contents& c = contents_ref(face.contents);
  check_writable_contents(c);
  c.face_colors[face.entity] = rgb;
}

std::optional<int> Model::face_color(const EntityRef& face) const {
  const Contents& c = contents_ref(face.contents);
  auto it = c.face_colors.find(face.entity);
  // A face without a colour of its own takes the part's.
  return it != c.face_colors.end() ? std::optional<int>(it->second) : c.color;
}

void Model::set_entity_name(const EntityRef& entity, std::string name) {
  touch(entity.contents);
  Contents& c = contents_ref(entity.contents);
  check_writable_contents(c);
  // An empty name is a request to remove the entry, so it skips the text check.
  if (!name.empty()) check_name_text("name", name);
  if (name.empty())
    c.entity_names.erase(entity.entity);
  else
    c.entity_names[entity.entity] = std::move(name);
}

}  // namespace host

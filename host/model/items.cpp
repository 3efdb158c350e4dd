// Lisp handles of model items and selection items (see items.h).
#include "host/model/items.h"

#include <cstdint>
#include <unordered_map>

#include "host/plugin/text.h"

namespace host {
namespace {

constexpr const char* kItemTag = "MODEL-ITEM";
constexpr const char* kEntityTag = "MODEL-ENTITY";

struct EntityData {
  EntityRef entity;
  SelType type;
};

// Given to lisp::wrap together with the EntityData that entity_handle allocates, so the cast here
// has to name the type that was wrapped there.
void delete_entity(void* p) { delete static_cast<EntityData*>(p); }

// ELAN::SEL_ITEM, made and read natively: selection items are made and taken
// apart on almost every host call. Slots: item, path, type. The structure is
// defined when the first one is made (a quarter of a millisecond, once): its
// functions wait for it from the model's start-up step on.
constexpr const char* kSelItemLisp = R"LISP(
(in-package "ELAN")
(defstruct (sel_item (:constructor make-sel_item (&key item path type))) item path type)
(in-package "CL-USER")
)LISP";

lisp::DeferredDefinitions& sel_item_structure() {
  static auto* s = new lisp::DeferredDefinitions(kSelItemLisp);  // lives for the process
  return *s;
}

LAOBJ* sel_item_type() {
  static const lisp::Ref* type = new lisp::Ref(lisp::kept_symbol("SEL_ITEM", "ELAN"));  // lives for the process
  return *type;
}

struct SelTypeName {
  SelType type;
  const char* keyword;
};
constexpr SelTypeName kSelTypes[] = {
    {SelType::part, "PART"},           {SelType::assembly, "ASSEMBLY"}, {SelType::workplane, "WORKPLANE"},
    {SelType::face_3d, "FACE_3D"},     {SelType::edge_3d, "EDGE_3D"},   {SelType::vertex_3d, "VERTEX_3D"},
    {SelType::plane, "PLANE"},         {SelType::edge_2d, "EDGE_2D"},   {SelType::c_edge_2d, "C_EDGE_2D"},
    {SelType::vertex_2d, "VERTEX_2D"},
};

SelType type_of_contents(const Contents& c) {
  switch (c.kind) {
    case ContentsKind::part:
      return SelType::part;
    case ContentsKind::assembly:
      return SelType::assembly;
    case ContentsKind::workplane:
      return SelType::workplane;
  }
  return SelType::part;
}

// A path list of item handles, checked against the tree; empty when stale.
Path path_from_list(LAOBJ* list) {
  Path path;
  // The walk ends at the first value that is not a cons, so nil gives an empty path, which
  // is_valid refuses below.
  for (LAOBJ* l = list; lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* h = lisp::car(l);
    // One element that is no item handle discards the whole list; a shortened path could name an
    // item higher up the tree.
    if (!lisp::is_wrapped(h, kItemTag)) return {};
    path.push_back(reinterpret_cast<std::uintptr_t>(lisp::unwrap(h, kItemTag)));
  }
  return model().is_valid(path) ? path : Path{};
}

// Looks the id up as an instance first, then as a contents. Both kinds draw their ids from the
// model's one counter, so an id never means two things.
std::optional<ResolvedItem> from_item_id(ItemId id, LAOBJ* path_list, const char* caller, Missing missing) {
  const Model& m = model();
  if (const Instance* inst = m.instance(id)) {
    Path path = path_from_list(path_list);
    // The caller's path tells apart the places of an item under shared contents. Where it is stale
    // or ends at another item, path_of supplies the first place found in the tree.
    if (path.empty() || path.back() != id) path = m.path_of(id);
    if (!path.empty()) return ResolvedItem{{path, inst->contents, std::nullopt}, type_of_contents(m.contents_of(path))};
  } else if (const Contents* c = m.contents(id)) {
    // A bare contents resolves with an empty path, which is how resolve_path recognises and
    // refuses it.
    return ResolvedItem{{{}, c->id, std::nullopt}, type_of_contents(*c)};
  }
  if (missing == Missing::error) lisp::error("~A: the item no longer exists in the model", {lisp::string(caller)});
  return std::nullopt;
}

// Made on first use, so a reader can be set while other files' statics are still being
// constructed. It stays empty until then, and resolve_item tests it before calling.
ForeignEntityReader& foreign_reader() {
  static ForeignEntityReader* reader = new ForeignEntityReader();
  return *reader;
}

// The part that holds a foreign entity: the one its path names, else the
// one whose geometry holds it.
std::optional<ResolvedItem> from_foreign(const ForeignEntity& f, LAOBJ* path_list) {
  const Model& m = model();
  Path p = path_from_list(path_list);
  // path_from_list gives either a valid path or an empty one, so contents_of cannot fail here. A
  // path to an assembly or a workplane is put aside like a stale one.
  if (p.empty() || m.contents_of(p).kind != ContentsKind::part) {
    p.clear();
    if (std::optional<ItemId> c = m.contents_holding(f.geometry)) {
      std::vector<Path> places = m.shared_instances(*c);
      // Under shared contents the geometry has several places; the first in tree order is taken.
      if (!places.empty()) p = places.front();
    }
  }
  if (p.empty()) return std::nullopt;
  return ResolvedItem{{p, m.contents_of(p).id, f.id}, f.type};
}

}  // namespace

void set_foreign_entity_reader(ForeignEntityReader reader) { foreign_reader() = std::move(reader); }

// The returned body keeps caller as a pointer and copies no text, so the string has to outlive the
// body, as a literal does.
lisp::Body named_call(const char* caller, lisp::Body body) {
  return [caller, body = std::move(body)](const lisp::Args& args) -> lisp::Values {
    std::string text;
    try {
      return body(args);
    } catch (const lisp::Error& e) {
      // Only a match at position 0 counts as already named: with caller "CREATE_PART", the text
      // "CREATE_PART: the name ..." passes through unchanged. Errors of other kinds also pass
      // through as they are.
      if (e.kind() != lisp::Error::Kind::formatted || std::string_view(e.what()).rfind(caller, 0) == 0) throw;
      text = std::string(caller) + ": " + e.what();
    }
    // The text goes in as an argument of "~A", so a tilde inside it is not read as a format
    // directive.
    lisp::error("~A", {lisp::string(text)});
  };
}

void bad_argument(const char* caller, const char* what, LAOBJ* value) {
  lisp::error("~A: ~S is not ~A", {lisp::string(caller), value, lisp::string(what)});
}

LAOBJ* seltype_keyword(SelType type) {
  for (const SelTypeName& s : kSelTypes)
    if (s.type == type) return lisp::keyword(s.keyword);
  return lisp::nil();
}

// Takes keywords only and compares the name exactly; the looser spellings are the business of
// seltype_named.
std::optional<SelType> seltype_of(LAOBJ* keyword) {
  if (!lisp::is_keyword(keyword)) return std::nullopt;
  std::string name = lisp::symbol_name(keyword);
  for (const SelTypeName& s : kSelTypes)
    if (name == s.keyword) return s.type;
  return std::nullopt;
}

std::optional<SelType> seltype_named(std::string_view name) {
  std::string n;
  for (char c : name) {
    if (c == ':' || c == '*') continue;
    // Brings the spellings together before any comparison: ":edge-3d" becomes "EDGE_3D", and
    // "*host-edge-3d-seltype*" becomes "HOST_EDGE_3D_SELTYPE".
    n += c == '-' ? '_' : text::upper(c);
  }
  const std::string prefix = "HOST_", suffix = "_SELTYPE";
  // The size test requires at least one character between prefix and suffix, 5 and 8 long.
  // "HOST_SELTYPE" has 12 characters and both ends match by sharing an underscore; without the
  // test the length 12 - 5 - 8 would wrap around.
  if (n.size() > prefix.size() + suffix.size() && n.rfind(prefix, 0) == 0 &&
      n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) {
    n = n.substr(prefix.size(), n.size() - prefix.size() - suffix.size());
    // Only the variable's form has this short name; a plain "FACE" matches no entry of the table.
    if (n == "FACE") n = "FACE_3D";
  }
  for (const SelTypeName& s : kSelTypes)
    if (n == s.keyword) return s.type;
  return std::nullopt;
}

bool is_entity_type(SelType type) {
  return type != SelType::part && type != SelType::assembly && type != SelType::workplane;
}

LAOBJ* item_handle(ItemId id) {
  // One handle per id for the process, so handles of one item are eq.
  static auto* handles = new std::unordered_map<ItemId, lisp::Ref>();  // lives for the process
  auto it = handles->find(id);
  if (it != handles->end()) return it->second;
  // The id itself is stored as the pointer value, so there is nothing to free and no deleter.
  // Entries are never taken out of the table, so an item that comes back gets its old handle
  // again.
  LAOBJ* handle = lisp::wrap(reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)), kItemTag, nullptr);
  handles->emplace(id, lisp::Ref(handle));
  return handle;
}

// Makes a new handle on each call, so two handles of one entity are not eq, unlike item handles.
// Compare them by what entity_of_handle returns.
LAOBJ* entity_handle(const EntityRef& entity, SelType type) {
  return lisp::wrap(new EntityData{entity, type}, kEntityTag, delete_entity);
}

std::optional<std::pair<EntityRef, SelType>> entity_of_handle(LAOBJ* x) {
  if (!lisp::is_wrapped(x, kEntityTag)) return std::nullopt;
  auto* data = static_cast<EntityData*>(lisp::unwrap(x, kEntityTag));
  return std::make_pair(data->entity, data->type);
}

LAOBJ* path_list(const Path& path) {
  LAOBJ* list = lisp::nil();
  // Cons adds at the front, so the path is walked backwards: 2, 5, 9 is built as (9), (5 9), (2 5
  // 9), root first.
  for (auto it = path.rbegin(); it != path.rend(); ++it) list = lisp::cons(item_handle(*it), list);
  return list;
}

std::optional<Path> path_of_list(LAOBJ* list) {
  Path path = path_from_list(list);
  if (path.empty()) return std::nullopt;
  return path;
}

// Says nothing about whether the id still names an item; the caller has to look it up in the
// model.
std::optional<ItemId> id_of_handle(LAOBJ* x) {
  if (!lisp::is_wrapped(x, kItemTag)) return std::nullopt;
  return reinterpret_cast<std::uintptr_t>(lisp::unwrap(x, kItemTag));
}

namespace {

// An instance from its slots, the structure defined first when this is the first one.
LAOBJ* new_sel_item(LAOBJ* item, LAOBJ* path, SelType type) {
  sel_item_structure().make();
  return lisp::make_structure(sel_item_type(), {item, path, seltype_keyword(type)});
}

}  // namespace

LAOBJ* make_sel_item(const Path& path) {
  // contents_of throws on an empty or stale path, so path.back() below has an element to return.
  SelType type = type_of_contents(model().contents_of(path));
  LAOBJ* item = item_handle(path.back());
  return new_sel_item(item, path_list(path), type);
}

// Neither the path nor the type is checked here. An empty path gives a nil path slot, and
// resolve_item then looks for a place of the entity's contents.
LAOBJ* make_sel_item(const Path& path, const EntityRef& entity, SelType type) {
  LAOBJ* item = entity_handle(entity, type);
  return new_sel_item(item, path_list(path), type);
}

// Only constructs the deferred definitions; the structure itself is made by new_sel_item.
void define_sel_item_type() { sel_item_structure(); }

bool is_sel_item(LAOBJ* x) { return lisp::is_structure(x, sel_item_type()); }

LAOBJ* sel_item_item(LAOBJ* s) { return lisp::structure_slot(s, sel_item_type(), 0); }
LAOBJ* sel_item_path(LAOBJ* s) { return lisp::structure_slot(s, sel_item_type(), 1); }

std::optional<ResolvedItem> resolve_item(LAOBJ* x, const char* caller, Missing missing, bool allow_pathname) {
  const Model& m = model();
  LAOBJ* path = lisp::nil();
  LAOBJ* item = x;
  if (is_sel_item(x)) {
    item = sel_item_item(x);
    path = sel_item_path(x);
  }
  if (lisp::is_wrapped(item, kItemTag)) {
    return from_item_id(reinterpret_cast<std::uintptr_t>(lisp::unwrap(item, kItemTag)), path, caller, missing);
  }
  if (auto e = entity_of_handle(item)) {
    if (m.contents(e->first.contents)) {
      Path p = path_from_list(path);
      // The path counts only if it ends at an instance of the contents the handle names. Otherwise
      // the first place of those contents is used, or an empty path when they stand nowhere in the
      // tree; contents and entity are returned either way.
      if (p.empty() || m.instance(p.back())->contents != e->first.contents) {
        std::vector<Path> places = m.shared_instances(e->first.contents);
        p = places.empty() ? Path{} : places.front();
      }
      return ResolvedItem{{p, e->first.contents, e->first.entity}, e->second};
    }
    if (missing == Missing::error) lisp::error("~A: the item no longer exists in the model", {lisp::string(caller)});
    return std::nullopt;
  }
  // Asked after the model's own two handle kinds and before strings; a reader that answers nullopt
  // lets the value go on to the pathname test.
  if (foreign_reader())
    if (std::optional<ForeignEntity> f = foreign_reader()(item)) {
      if (auto r = from_foreign(*f, path)) return r;
      if (missing == Missing::error) lisp::error("~A: ~S belongs to no part of the model", {lisp::string(caller), x});
      return std::nullopt;
    }
  if (allow_pathname && lisp::is_string(item)) {
    std::string text = lisp::to_utf8(item);
    if (auto found = m.find(text)) {
      const Contents& c = m.contents_of(*found);
      return ResolvedItem{{*found, c.id, std::nullopt}, type_of_contents(c)};
    }
    if (missing == Missing::error) lisp::error("~A: no item is named ~S", {lisp::string(caller), item});
    return std::nullopt;
  }
  // Reached only by a value of a wrong type, so it throws whatever missing says.
  bad_argument(caller, allow_pathname ? "a model item or a pathname" : "a model item", x);
}

Path resolve_path(LAOBJ* x, const char* caller, bool allow_pathname) {
  // With Missing::error a failed look-up throws, so the optional holds a value when it is
  // dereferenced.
  ResolvedItem r = *resolve_item(x, caller, Missing::error, allow_pathname);
  if (r.target.path.empty() || r.target.entity) bad_argument(caller, "a part, an assembly or a workplane", x);
  return r.target.path;
}

}  // namespace host

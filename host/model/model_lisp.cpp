// The model's Lisp surface: the modeling commands and inquiries the plug-ins
// call, each registered under its name in its home package and re-exported
// bare through OLI, so `create_part` and `elan-ui::create_part` are one symbol.
//
// Commands that fail throw lisp::Error with the call's name in front; the
// action-call wrapper turns that into the shown message. Inquiries answer NIL
// for an item that names nothing (an unknown pathname, a deleted item) and
// throw only for values of a wrong type.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "host/model/items.h"
#include "host/model/model.h"
#include "host/model/model_values.h"
#include "host/model/selection.h"
#include "host/plugin/model_texts.h"
#include "host/runtime/action_call.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

// Makes the model usable from Lisp. The startup step at the end first evaluates the Lisp
// definitions below, then registers C++ lambdas that turn Lisp arguments into paths, contents and
// entities, call the one shared model(), and wrap the answer as a selection item, string, handle
// or list. An item has two levels throughout: an instance, identified by the last id of its path,
// and its contents, which several instances can share. An item without a path is bare contents,
// and one with an entity is a face, edge or the like inside contents. Functions registered through
// command also record an action result.
constexpr const char* kModelLisp = R"LISP(
(in-package "ELAN")
(deftype npart3 () '(satisfies %npart3-p))
(defvar s_part :part)
(defvar s_edge_3d :edge_3d)
(defvar s_part_assembly :part_assembly)
(in-package "OLI")
(defvar *model-value-digits*)
(defun %copy-model-value (x &optional (depth 0))
  (when (> depth 1000) (error "it is nested more than 1000 deep"))
  (typecase x
    (cons (let* ((head (cons (%copy-model-value (car x) (1+ depth)) nil)) (tail head))
            (do ((rest (cdr x) (cdr rest))) ((not (consp rest)) (setf (cdr tail) (%copy-model-value rest (1+ depth))))
              (setf tail (setf (cdr tail) (cons (%copy-model-value (car rest) (1+ depth)) nil))))
            head))
    (string (copy-seq x))
    (vector (let ((v (copy-seq x)))
              (unless (typep v '(or bit-vector (vector number)))
                (dotimes (i (length v)) (setf (aref v i) (%copy-model-value (aref v i) (1+ depth)))))
              v))
    (structure-object
     (let ((copy (copy-structure x)))
       (dolist (s (clos:class-slots (class-of copy)) copy)
         (let ((name (clos:slot-definition-name s)))
           (setf (slot-value copy name) (%copy-model-value (slot-value copy name) (1+ depth)))))))
    (real (%model-number x))
    (complex (error "the complex number ~S cannot be kept: a value holds real numbers only" x))
    (t x)))
;; A number as a model file carries it and gives it back: an integer or a
;; ratio of at most *model-value-digits* digits, a single or double float as it
;; is, a long float as the double it rounds to; a float that is not finite,
;; or a long float beyond the largest double, is refused.
(defun %digits-within-p (n)
  (or (< (integer-length n) (* 3 *model-value-digits*))
      (<= (length (let ((*print-base* 10) (*print-radix* nil)) (princ-to-string (abs n)))) *model-value-digits*)))
(defun %model-number (x)
  (etypecase x
    (integer (if (%digits-within-p x) x
                 (error "an integer of more than ~D digits cannot be kept" *model-value-digits*)))
    (ratio (if (and (%digits-within-p (numerator x)) (%digits-within-p (denominator x))) x
               (error "a ratio of more than ~D digits over or under its bar cannot be kept" *model-value-digits*)))
    (float (cond ((or (/= x x) (> (abs x) most-positive-long-float))
                  (error "a number that is not finite (an infinity or no number) cannot be kept"))
                 ((typep x '(or single-float double-float)) x)
                 ((> (abs x) most-positive-double-float)
                  (error "the number ~A is beyond the largest double float (~A) and cannot be kept"
                         x most-positive-double-float))
                 (t (coerce x 'double-float))))))
(defvar *host-part-seltype* :part)
(defvar *host-workplane-seltype* :workplane)
(defvar *host-face-seltype* :face_3d)
(defvar *host-edge-3d-seltype* :edge_3d)
(defvar *host-vertex-3d-seltype* :vertex_3d)
(defvar *host-edge-2d-seltype* :edge_2d)
(defvar *host-c-edge-2d-seltype* :c_edge_2d)
(defvar *host-vertex-2d-seltype* :vertex_2d)
(defvar *host-coord-sys-object-seltype* :coord_sys)
(in-package "K2")
(defvar *k2-state-manager* :host-state-manager)
(in-package "CL-USER")
)LISP";

// Ties the wrapped token to its reader: HOST-SET-MODEL-CHECKPOINT wraps under this tag, and
// token_arg accepts nothing else.
constexpr const char* kCheckpointTag = "MODEL-CHECKPOINT";

LAOBJ* kw(const char* name) { return lisp::keyword(name); }
bool is(LAOBJ* x, const char* keyword) { return lisp::eq(x, kw(keyword)); }
LAOBJ* boolean(bool b) { return b ? lisp::t() : lisp::nil(); }

// Registers body under name in package, inside named_call, and then re-exports the symbol through
// OLI. Functions whose home is already OLI take the same route, so a caller need not know which
// package a name comes from.
void def(const char* package, const char* name, const char* lambda_list, lisp::Body body) {
  LAOBJ* symbol = lisp::defun(package, name, lambda_list, named_call(name, std::move(body)));
  lisp::reexport(symbol, "OLI");
}

// A modeling command: what it answers is also the action result that an
// enclosing action-call wrapper answers.
void command(const char* package, const char* name, const char* lambda_list, lisp::Body body) {
  // The result is recorded only after body returns. A body that throws leaves the action result as
  // it was, and one that returns no values records NIL. When there are several values only the
  // first is recorded, though all of them go back to the caller.
  def(package, name, lambda_list, [body = std::move(body)](const lisp::Args& a) -> lisp::Values {
    lisp::Values v = body(a);
    set_action_result(v.n > 0 ? v.v[0] : lisp::nil());
    return v;
  });
}

std::string text_arg(LAOBJ* x, const char* caller, const char* what) {
  // Names the caller and the expected kind in the error, so what should read as a noun phrase such
  // as "a name (a string)".
  if (!lisp::is_string(x)) bad_argument(caller, what, x);
  return lisp::to_utf8(x);
}

// A name given to a new or renamed item: a string, or NIL for a generated one.
std::string name_arg(LAOBJ* x, const char* caller) {
  // An empty string stands for NIL from here on, so a caller that passes "" is treated the same as
  // one that passes NIL. Commands that must have a name call text_arg instead, which refuses NIL.
  if (lisp::is_nil(x)) return {};
  return text_arg(x, caller, "a name (a string)");
}

// Where an owner is optional, NIL means the root of the model.
Path owner_arg(LAOBJ* x, const char* caller) { return lisp::is_nil(x) ? model().root_path() : resolve_path(x, caller); }

LAOBJ* sel_item_or_nil(const std::optional<Path>& path) { return path ? make_sel_item(*path) : lisp::nil(); }

LAOBJ* sel_items(const std::vector<Path>& paths) {
  std::vector<lisp::Ref> items;
  for (const Path& p : paths) items.emplace_back(make_sel_item(p));
  return lisp::list(items);
}

std::optional<ResolvedItem> lookup(LAOBJ* x, const char* caller) {
  // For inquiries: both NIL and an item that names nothing come back as nullopt, so one test of
  // the result covers both. Callers must make that test before they touch target.
  if (lisp::is_nil(x)) return std::nullopt;
  return resolve_item(x, caller, Missing::nil);
}

ResolvedItem require(LAOBJ* x, const char* caller) {
  // For calls that cannot go on without an item. NIL is refused here, and the dereference below
  // relies on Missing::error throwing rather than returning an empty result.
  if (lisp::is_nil(x)) bad_argument(caller, "a model item", x);
  return *resolve_item(x, caller, Missing::error);
}

Attachment attachment_arg(const lisp::Args& args, const ResolvedItem& item, const char* caller) {
  // Without :attachment the level follows from the item: a part reached by a path gives instance,
  // while a face or a bare contents handle gives contents, because neither has an instance of its
  // own to carry the data.
  LAOBJ* a = args["attachment"];
  if (lisp::is_nil(a)) {
    // The item itself, unless all the caller has is contents or an entity.
    return item.target.path.empty() || item.target.entity ? Attachment::contents : Attachment::instance;
  }
  if (is(a, "INSTANCE")) return Attachment::instance;
  if (is(a, "CONTENTS")) return Attachment::contents;
  lisp::error("~A: the attachment ~S is neither :instance nor :contents", {lisp::string(caller), a});
}

std::string option_arg(LAOBJ* x, const char* caller) {
  // Options are kept as plain symbol names, with the empty string for one not given. option_value
  // turns them back, so :keep is stored as "KEEP" and answered as :keep, and NIL comes back as
  // NIL.
  if (lisp::is_nil(x)) return {};
  if (!lisp::is_keyword(x)) bad_argument(caller, "an option keyword", x);
  return lisp::symbol_name(x);
}

LAOBJ* option_value(const std::string& name) { return name.empty() ? lisp::nil() : lisp::keyword(name); }

// ------------------------------------------------------------ checkpoints

void forget_token(void* p) {
  // Called when Lisp gives up the wrapped token. The number is read for the model before the
  // memory that holds it is freed.
  auto* token = static_cast<std::uint64_t*>(p);
  model().drop_checkpoint(*token);
  delete token;
}

std::uint64_t token_arg(LAOBJ* x, const char* caller) {
  // The tag has to be checked before the cast, since the cast itself cannot tell a checkpoint from
  // some other wrapped pointer.
  if (!lisp::is_wrapped(x, kCheckpointTag)) bad_argument(caller, "a model checkpoint", x);
  return *static_cast<std::uint64_t*>(lisp::unwrap(x, kCheckpointTag));
}

// ------------------------------------------------------------ registration

void register_tree_functions() {
  def("OLI", "HOST-PATHNAME-TO-OBJ", "(pathname)", [](const lisp::Args& a) -> lisp::Values {
    LAOBJ* x = a["pathname"];
    if (lisp::is_nil(x)) return lisp::nil();
    return sel_item_or_nil(model().find(text_arg(x, "HOST-PATHNAME-TO-OBJ", "a pathname string")));
  });
  def("OLI", "HOST-INQ-OBJ-PATHNAME", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["obj"], "HOST-INQ-OBJ-PATHNAME");
    // Only the path is used, so a face or edge selected in a part answers the pathname of that
    // part. Bare contents have no place in the tree and answer NIL.
    if (!r || r->target.path.empty()) return lisp::nil();
    return lisp::string(model().pathname(r->target.path));
  });
  def("OLI", "HOST-PATHNAME-TO-PATHLIST", "(pathname)", [](const lisp::Args& a) -> lisp::Values {
    std::string text = text_arg(a["pathname"], "HOST-PATHNAME-TO-PATHLIST", "a pathname string");
    // Parsing needs no matching item in the model; only text that is malformed as a pathname is an
    // error.
    auto names = Model::parse_pathname(text);
    if (!names) lisp::error("~S is not a pathname", {a["pathname"]});
    std::vector<lisp::Ref> out;
    for (const std::string& n : *names) out.emplace_back(lisp::string(n));
    return lisp::list(out);
  });
  def("OLI", "HOST-PATHLIST-TO-PATHNAME", "(pathlist)", [](const lisp::Args& a) -> lisp::Values {
    LAOBJ* list = a["pathlist"];
    if (!lisp::is_list(list)) bad_argument("HOST-PATHLIST-TO-PATHNAME", "a list of names", list);
    std::vector<std::string> names;
    for (LAOBJ* l = list; lisp::is_cons(l); l = lisp::cdr(l)) {
      std::string n = text_arg(lisp::car(l), "HOST-PATHLIST-TO-PATHNAME", "a name (a string)");
      // Each name is checked by itself before joining, so that the pathname built from the list
      // cannot contain a name the model would not accept.
      if (!Model::is_valid_name(n)) lisp::error("~S is not a valid name", {lisp::car(l)});
      names.push_back(std::move(n));
    }
    return lisp::string(Model::make_pathname(names));
  });
  def("OLI", "IS_LOCAL_NAME", "(text)", [](const lisp::Args& a) -> lisp::Values {
    // A name a new part can be given: one a person can read, so not blanks only.
    LAOBJ* x = a["text"];
    // A value that is not a string answers NIL here instead of throwing, which lets the function
    // serve as a plain test on any input.
    if (!lisp::is_string(x)) return lisp::nil();
    std::string name = lisp::to_utf8(x);
    return boolean(Model::is_valid_name(name) && name.find_first_not_of(" \t") != std::string::npos);
  });
  def("OLI", "HOST-INQ-OBJ-BASENAME", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["obj"], "HOST-INQ-OBJ-BASENAME");
    if (!r) return lisp::nil();
    // Three kinds of item take their name from three places: an entity from the name table of its
    // contents, bare contents from the contents themselves, and anything else from the last
    // instance of its path. An entity that was never named answers NIL. The entity test comes
    // first because an entity may come with or without a path.
    const Contents* c = model().contents(r->target.contents);
    if (r->target.entity) {
      auto it = c->entity_names.find(*r->target.entity);
      return it == c->entity_names.end() ? lisp::nil() : lisp::string(it->second);
    }
    if (r->target.path.empty()) return lisp::string(c->name);
    return lisp::string(model().instance(r->target.path.back())->name);
  });
  def("OLI", "HOST-INQ-OBJ-CONTENTS-NAME", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    // Answers the name of the shared contents, which can differ from the instance name that
    // HOST-INQ-OBJ-BASENAME gives for the same part. For an entity it is the name of the contents
    // it lies in.
    auto r = lookup(a["obj"], "HOST-INQ-OBJ-CONTENTS-NAME");
    return r ? lisp::string(std::as_const(model()).contents(r->target.contents)->name) : lisp::nil();
  });
  def("OLI", "HOST-GEN-OBJ-BASENAME", "(kind &key parent prefix)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "HOST-GEN-OBJ-BASENAME";
    LAOBJ* kind = a["kind"];
    // The kind must be one of these three even when a prefix is given; it only supplies the
    // default. So :part without a prefix asks for a generated name starting from "p", and without
    // a parent the name is generated for the root.
    const char* fallback = is(kind, "PART") ? "p" : is(kind, "ASSEMBLY") ? "a" : is(kind, "WORKPLANE") ? "w" : nullptr;
    if (!fallback) lisp::error("~A: the kind ~S is not :part, :assembly or :workplane", {lisp::string(caller), kind});
    std::string prefix = lisp::is_nil(a["prefix"]) ? fallback : text_arg(a["prefix"], caller, "a prefix (a string)");
    return lisp::string(model().generate_name(owner_arg(a["parent"], caller), prefix));
  });
  def("ELAN", "DUPLICATE_NAME", "(parent name &optional mode)", [](const lisp::Args& a) -> lisp::Values {
    Path owner = resolve_path(a["parent"], "DUPLICATE_NAME");
    return boolean(model().name_used(owner, text_arg(a["name"], "DUPLICATE_NAME", "a name (a string)")));
  });

  def("OLI", "HOST-INQ-PART-P", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["obj"], "HOST-INQ-PART-P");
    return boolean(r && !r->target.entity && r->type == SelType::part);
  });
  def("OLI", "HOST-INQ-WORKPLANE-P", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["obj"], "HOST-INQ-WORKPLANE-P");
    return boolean(r && !r->target.entity && r->type == SelType::workplane);
  });
  def("OLI", "HOST-INQ-EMPTY-PART-P", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["obj"], "HOST-INQ-EMPTY-PART-P");
    // NIL has two meanings here: the item is no part at all, or it is a part that holds something.
    // Callers that need to tell them apart ask HOST-INQ-PART-P as well.
    if (!r || r->target.entity || r->type != SelType::part) return lisp::nil();
    const Contents* c = model().contents(r->target.contents);
    // Both must be absent: a part without a body of its own but with items below it is not empty.
    return boolean(!c->geometry && c->children.empty());
  });
  def("OLI", "HOST-INQ-WIRE-PART-P", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["obj"], "HOST-INQ-WIRE-PART-P");
    if (!r || r->target.entity || r->type != SelType::part) return lisp::nil();
    const Contents* c = model().contents(r->target.contents);
    // The geometry pointer is tested first because an empty part has none; such a part answers
    // NIL.
    return boolean(c->geometry && c->geometry->kind() == "wire");
  });
  def("OLI", "HOST-INQ-OBJ-CHILDREN", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    return sel_items(model().children(resolve_path(a["obj"], "HOST-INQ-OBJ-CHILDREN")));
  });
  def("OLI", "HOST-INQ-PARENT-OBJ", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["obj"], "HOST-INQ-PARENT-OBJ");
    if (!r || r->target.path.empty()) return lisp::nil();
    // Works on a copy of the path. For a path of two ids (a b) the parent is (a); for an item
    // directly below the root the path becomes empty and the answer is NIL, not the root.
    Path path = r->target.path;
    if (!r->target.entity) path.pop_back();  // an entity's parent is its part
    return path.empty() ? lisp::nil() : make_sel_item(path);
  });
  def("OLI", "HOST-INQ-OBJ-SHARED-OBJECTS", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    // Looks up by contents, so the answer covers the instances that show the same contents
    // wherever they stand in the tree. Unlike most inquiries here it refuses NIL and unknown
    // items, because it goes through require.
    ResolvedItem r = require(a["obj"], "HOST-INQ-OBJ-SHARED-OBJECTS");
    return sel_items(model().shared_instances(r.target.contents));
  });
  def("ELAN", "INQ_SHARED_DATA", "(item)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["item"], "INQ_SHARED_DATA");
    // The handle stands for the contents, not the instance, so two parts that share contents are
    // answered with handles of the same contents. CONVERT-PARCEL below answers by the same rule.
    return r && !r->target.entity ? item_handle(r->target.contents) : lisp::nil();
  });
  def("ELAN", "CONVERT-PARCEL", "(item)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["item"], "CONVERT-PARCEL");
    return r && !r->target.entity ? item_handle(r->target.contents) : lisp::nil();
  });
  // A workplane's 2D edge or vertex (an entity handle, or a selection item of
  // one); anything else, a value of any kind included, is not.
  lisp::defun("PPG", "TWO-D-EDGE-OR-VERTEX-P", "(item)", [](const lisp::Args& a) -> lisp::Values {
    // Takes the handle out of a selection item so that both accepted forms go through one test.
    // The item is not looked up in the model, which is why any other value simply answers NIL.
    LAOBJ* x = is_sel_item(a["item"]) ? sel_item_item(a["item"]) : a["item"];
    auto e = entity_of_handle(x);
    if (!e) return lisp::nil();
    SelType t = e->second;
    return boolean(t == SelType::edge_2d || t == SelType::c_edge_2d || t == SelType::vertex_2d);
  });
  lisp::defun("ELAN", "%NPART3-P", "(x)", [](const lisp::Args& a) -> lisp::Values {
    LAOBJ* x = a["x"];
    // This is the predicate behind the npart3 type, so a type test can hand it any Lisp object at
    // all. Values that are neither a handle nor a selection item are answered here, before
    // resolve_item can throw on them.
    if (!id_of_handle(x) && !is_sel_item(x)) return lisp::nil();
    auto r = resolve_item(x, "NPART3", Missing::nil, false);
    return boolean(r && !r->target.entity && r->type == SelType::part);
  });
  def("CUST_FEAT", "SAME-ENTITY", "(a b)", [](const lisp::Args& a) -> lisp::Values {
    auto x = lookup(a["a"], "SAME-ENTITY");
    auto y = lookup(a["b"], "SAME-ENTITY");
    if (!x || !y) return lisp::nil();
    // Entities are equal when id and contents agree, so one face seen through two instances that
    // share contents counts as the same. An entity never equals a part, since the optional ids
    // then differ.
    if (x->target.entity || y->target.entity)
      return boolean(x->target.entity == y->target.entity && x->target.contents == y->target.contents);
    // Bare contents compare by contents id, and never equal an item that has a path, even when
    // that item shows those very contents.
    if (x->target.path.empty() || y->target.path.empty())
      return boolean(x->target.path.empty() && y->target.path.empty() && x->target.contents == y->target.contents);
    // Only the last instance id counts: the same instance reached through two different parents is
    // the same entity, while two instances that merely share contents are not.
    return boolean(x->target.path.back() == y->target.path.back());
  });
  def("ELAN", "INQ_CHILD_POSITION", "(owner part &optional start)", [](const lisp::Args& a) -> lisp::Values {
    Path owner = resolve_path(a["owner"], "INQ_CHILD_POSITION");
    auto part = lookup(a["part"], "INQ_CHILD_POSITION");
    // A start that is missing or not an integer means 0, and a negative one is raised to 0 below.
    long long start = lisp::is_integer(a["start"]) ? lisp::to_integer(a["start"]) : 0;
    if (!part || part->target.path.empty()) return lisp::integer(-1);
    const auto& children = model().contents_of(owner).children;
    // Positions count from 0. With children (5 9 7) and a part whose path ends in 7 the answer is
    // 2; with start 3 nothing is left to search and it is -1. Only direct children of the owner
    // are compared.
    for (std::size_t i = static_cast<std::size_t>(std::max(0LL, start)); i < children.size(); ++i)
      if (children[i] == part->target.path.back()) return lisp::integer(static_cast<long long>(i));
    return lisp::integer(-1);
  });
  def("ELAN", "ELIMINATE_CHILD", "(owner position)", [](const lisp::Args& a) -> lisp::Values {
    Path owner = resolve_path(a["owner"], "ELIMINATE_CHILD");
    LAOBJ* pos = a["position"];
    const auto& children = model().contents_of(owner).children;
    // Positions are those INQ_CHILD_POSITION answers, so three children allow 0 to 2. Its -1 for
    // "not found" is refused here and cannot delete anything.
    if (!lisp::is_integer(pos) || lisp::to_integer(pos) < 0 ||
        lisp::to_integer(pos) >= static_cast<long long>(children.size()))
      lisp::error("ELIMINATE_CHILD: ~S is not a child position of ~S", {pos, a["owner"]});
    // The child's id is copied into a path before the removal, because children is a reference
    // into the very contents that remove changes.
    Path child = owner;
    child.push_back(children[static_cast<std::size_t>(lisp::to_integer(pos))]);
    model().remove(child);
    return lisp::t();
  });
}

void register_commands() {
  command("ELAN-UI", "CREATE_PART", "(&key name owner)", [](const lisp::Args& a) -> lisp::Values {
    Path owner = owner_arg(a["owner"], "CREATE_PART");
    return make_sel_item(model().create_part(owner, name_arg(a["name"], "CREATE_PART")));
  });
  command("OLI", "CREATE_ASSEMBLY", "(&key owner name)", [](const lisp::Args& a) -> lisp::Values {
    Path owner = owner_arg(a["owner"], "CREATE_ASSEMBLY");
    return make_sel_item(model().create_assembly(owner, name_arg(a["name"], "CREATE_ASSEMBLY")));
  });
  command("ELAN-UI", "3DCV-MAKE-NEW-PART-FROM-STRING", "(pathname)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "3DCV-MAKE-NEW-PART-FROM-STRING";
    auto names = Model::parse_pathname(text_arg(a["pathname"], caller, "a pathname string"));
    if (!names || names->empty())
      lisp::error("~A: ~S is not a pathname of a new part", {lisp::string(caller), a["pathname"]});
    // The last name is the new part and the names before it are its owner: (a b p1) creates p1
    // below a/b. The owner has to exist already, as no missing levels are created. With a single
    // name the owner is looked up by the pathname of an empty list.
    std::string name = names->back();
    names->pop_back();
    auto owner = model().find(Model::make_pathname(*names));
    if (!owner)
      lisp::error("~A: no item is named ~S", {lisp::string(caller), lisp::string(Model::make_pathname(*names))});
    return make_sel_item(model().create_part(*owner, name));
  });
  command("OLI", "DELETE_3D", "(obj &rest more)", [](const lisp::Args& a) -> lisp::Values {
    // All items are found and checked before any goes, so one bad item deletes nothing.
    std::vector<Path> doomed{resolve_path(a["obj"], "DELETE_3D")};
    for (LAOBJ* l = a.rest(); lisp::is_cons(l); l = lisp::cdr(l))
      doomed.push_back(resolve_path(lisp::car(l), "DELETE_3D"));
    for (const Path& p : doomed) model().check_removable(p);
    // The validity test is repeated before each removal for a second reason: an item listed twice
    // is gone by its second turn and must be skipped, not reported.
    for (const Path& p : doomed)
      if (model().is_valid(p)) model().remove(p);  // an item below one deleted before is gone already
    return lisp::t();
  });
  command("OLI", "CHANGE_NAME_PA", "(&key part_asmb name)", [](const lisp::Args& a) -> lisp::Values {
    Path path = resolve_path(a["part_asmb"], "CHANGE_NAME_PA");
    std::string name = text_arg(a["name"], "CHANGE_NAME_PA", "a name (a string)");
    // A path is made of instance ids and not of names, so the path found before the renaming still
    // leads to the item and can be answered as it is.
    model().rename(path, name);
    return make_sel_item(path);
  });
  command("ELAN", "CHANGE_PA_ID", "(obj id)", [](const lisp::Args& a) -> lisp::Values {
    ResolvedItem r = require(a["obj"], "CHANGE_PA_ID");
    if (r.target.entity) bad_argument("CHANGE_PA_ID", "a part or an assembly", a["obj"]);
    // Renames the contents, so the new name holds for all instances that share them.
    // CHANGE_NAME_PA changes the name of the single instance instead.
    model().rename_contents(r.target.contents, text_arg(a["id"], "CHANGE_PA_ID", "a name (a string)"));
    return lisp::t();
  });
  command("OLI", "CHANGE_PA_OWNER", "(&key new_owner parts_assemblies)", [](const lisp::Args& a) -> lisp::Values {
    Path owner = resolve_path(a["new_owner"], "CHANGE_PA_OWNER");
    LAOBJ* items = a["parts_assemblies"];
    // Selection items are tested for separately so that one is never walked as if it were a list
    // of items. The flag is needed again at the end to choose the form of the answer.
    bool one = !lisp::is_cons(items) || is_sel_item(items);
    std::vector<Path> paths;
    if (one)
      paths.push_back(resolve_path(items, "CHANGE_PA_OWNER"));
    else
      for (LAOBJ* l = items; lisp::is_cons(l); l = lisp::cdr(l))
        paths.push_back(resolve_path(lisp::car(l), "CHANGE_PA_OWNER"));
    // A failure part way leaves the items moved so far where they were.
    std::uint64_t undo = model().set_checkpoint();
    std::vector<Path> moved;
    try {
      for (const Path& p : paths) moved.push_back(model().move(p, owner));
    } catch (...) {
      // Order matters: the model must go back while the checkpoint still exists, and only then may
      // the checkpoint be dropped. The original error is passed on unchanged.
      model().return_to_checkpoint(undo);
      model().drop_checkpoint(undo);
      throw;
    }
    // The success path has to drop the checkpoint too; it has no Lisp token whose release would do
    // so later.
    model().drop_checkpoint(undo);
    // The answer has the form of the request: a single item gives a single item, and a list gives
    // a list, even a list of one. In the single case exactly one path was pushed above, so front()
    // exists. The paths are the new ones that move returned.
    return one ? make_sel_item(moved.front()) : sel_items(moved);
  });
  command("ELAN", "CURRENT_PART", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    Path path = resolve_path(a["obj"], "CURRENT_PART");
    model().set_current_part(path);
    return make_sel_item(path);
  });
  command("ELAN", "SET_CURR_NPARCEL", "(path)", [](const lisp::Args& a) -> lisp::Values {
    LAOBJ* x = a["path"];
    // A list is read as a path in itself, not as several items; everything else is resolved as an
    // item. Only the list form can leave path empty, which the next check reports.
    std::optional<Path> path =
        lisp::is_cons(x) && !is_sel_item(x) ? path_of_list(x) : resolve_path(x, "SET_CURR_NPARCEL");
    if (!path) lisp::error("SET_CURR_NPARCEL: ~S is not a path of the model", {x});
    model().set_current_part(*path);
    return make_sel_item(*path);
  });
  command("OLI", "HOST-INQ-CURR-PART", "()",
          [](const lisp::Args&) -> lisp::Values { return make_sel_item(model().current_part()); });
  command("ELAN", "ASSIGN_NAME", "(item name)", [](const lisp::Args& a) -> lisp::Values {
    ResolvedItem r = require(a["item"], "ASSIGN_NAME");
    std::string name = name_arg(a["name"], "ASSIGN_NAME");
    // NIL and "" reach an entity as the empty name, but are ignored for a part, which keeps the
    // name it has. Bare contents are not renamed here either; CHANGE_PA_ID does that. The answer
    // is T in all these cases.
    if (r.target.entity)
      model().set_entity_name(EntityRef{r.target.contents, *r.target.entity}, name);
    else if (!name.empty() && !r.target.path.empty())
      model().rename(r.target.path, name);
    return lisp::t();
  });
}

void register_flags_and_ids() {
  def("OLI", "HOST-INQ-OBJ-INSTANCE-READ-ONLY-P", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["obj"], "HOST-INQ-OBJ-INSTANCE-READ-ONLY-P");
    // The instance flag and the contents flag are independent, so a part can be read-only at one
    // level and not at the other. A caller that wants to know whether a change is allowed has to
    // ask both. Bare contents have no instance flag and answer NIL.
    return boolean(r && !r->target.path.empty() && model().instance(r->target.path.back())->read_only);
  });
  def("OLI", "HOST-INQ-OBJ-CONTENTS-READ-ONLY-P", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["obj"], "HOST-INQ-OBJ-CONTENTS-READ-ONLY-P");
    return boolean(r && std::as_const(model()).contents(r->target.contents)->read_only);
  });
  def("OLI", "HOST-SET-OBJ-FLAGS", "(&key sel-item attachment host-read-only)",
      [](const lisp::Args& a) -> lisp::Values {
        const char* caller = "HOST-SET-OBJ-FLAGS";
        ResolvedItem r = require(a["sel-item"], caller);
        Attachment level = attachment_arg(a, r, caller);
        // Whether the key was given decides, not its value: leaving it out changes nothing, while
        // giving NIL clears the flag.
        if (a.supplied("host-read-only")) {
          LAOBJ* v = a["host-read-only"];
          // NIL and :off clear the flag; any other value sets it, T and :on alike.
          bool on = !(lisp::is_nil(v) || is(v, "OFF"));
          model().set_read_only(r.target, level, on);
        }
        return lisp::t();
      });
  def("OLI", "HOST-INQ-OBJ-SYSID", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["obj"], "HOST-INQ-OBJ-SYSID");
    // An instance id needs a path, so bare contents answer NIL here but do get an answer from
    // HOST-INQ-OBJ-CONTENTS-SYSID.
    if (!r || r->target.path.empty() || r->target.entity) return lisp::nil();
    return lisp::string(model().sysid(r->target, Attachment::instance));
  });
  def("OLI", "HOST-INQ-OBJ-CONTENTS-SYSID", "(obj)", [](const lisp::Args& a) -> lisp::Values {
    auto r = lookup(a["obj"], "HOST-INQ-OBJ-CONTENTS-SYSID");
    if (!r || r->target.entity) return lisp::nil();
    return lisp::string(model().sysid(r->target, Attachment::contents));
  });
  def("OLI", "HOST-INQ-DEFAULT-PART-COLOR", "()",
      [](const lisp::Args&) -> lisp::Values { return lisp::integer(model().default_part_color()); });
  def("ELAN", "INQUIRE-DEFAULT-PART-COLOR", "()",
      [](const lisp::Args&) -> lisp::Values { return lisp::integer(model().default_part_color()); });
  def("ELAN", "SET-DEFAULT-PART-COLOR", "(color)", [](const lisp::Args& a) -> lisp::Values {
    LAOBJ* c = a["color"];
    // The limit is 24 bits, 0 to 16777215, and it is tested before the cast so that a larger
    // integer cannot be cut down to a wrong colour.
    if (!lisp::is_integer(c) || lisp::to_integer(c) < 0 || lisp::to_integer(c) > 0xFFFFFF)
      bad_argument("SET-DEFAULT-PART-COLOR", "a colour (an RGB integer)", c);
    model().set_default_part_color(static_cast<int>(lisp::to_integer(c)));
    return c;
  });
}

// set_face_color, in the forms callers use (the colour is always last):
//   (set_face_color faces c)                       the given faces
//   (set_face_color :in_part item c)               the whole part
//   (set_face_color :current_part :face_3d :all_3d c)
//   (set_face_color :start :selected_part item :all_3d :remove faces :select_done c)
//   (set_face_color :by_feature feature c)
lisp::Values set_face_color(const lisp::Args& a) {
  const char* caller = "SET_FACE_COLOR";
  std::vector<lisp::Ref> args = lisp::to_vector(a.rest());
  if (args.empty()) lisp::error("~A: no colour given", {lisp::string(caller)});
  // The colour is checked and taken off first, so the loop below sees nothing but options and
  // faces. An integer left among them would be treated as a face and refused.
  LAOBJ* color = args.back();
  if (!lisp::is_integer(color) || lisp::to_integer(color) < 0 || lisp::to_integer(color) > 0xFFFFFF)
    bad_argument(caller, "a colour (an RGB integer)", color);
  args.pop_back();
  // The loop only gathers into these variables and colours nothing, so an unknown option or a bad
  // face raises its error before the model has changed. If several options name a part, the last
  // one wins.
  std::optional<Path> scope;
  bool all_faces = false, whole_part = false;
  std::vector<EntityRef> faces, removed;
  // Accepts one face or a list of them by wrapping a single item in a list. Anything that is not a
  // 3D face is refused, 2D and 3D edges included.
  auto add_faces = [&](LAOBJ* x, std::vector<EntityRef>& into) {
    LAOBJ* list = lisp::is_cons(x) && !is_sel_item(x) ? x : lisp::list({x});
    for (LAOBJ* l = list; lisp::is_cons(l); l = lisp::cdr(l)) {
      ResolvedItem r = require(lisp::car(l), caller);
      if (!r.target.entity || r.type != SelType::face_3d) bad_argument(caller, "a face", lisp::car(l));
      into.push_back(EntityRef{r.target.contents, *r.target.entity});
    }
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    LAOBJ* x = args[i];
    // Fetches the value that follows an option and moves i onto it, so the loop does not read that
    // value again as a face. For (:in_part item c) i is 0 at :in_part, value() answers args[1] and
    // leaves i at 1, and the loop ends.
    auto value = [&]() -> LAOBJ* {
      if (i + 1 >= args.size()) lisp::error("~A: ~S needs a value", {lisp::string(caller), x});
      return args[++i];
    };
    // These words only structure the call and carry no value, so they are skipped wherever they
    // appear.
    if (is(x, "START") || is(x, "SELECT_DONE") || is(x, "FACE_3D")) continue;
    if (is(x, "ALL_3D")) {
      all_faces = true;
    } else if (is(x, "CURRENT_PART")) {
      scope = model().current_part();
    } else if (is(x, "SELECTED_PART")) {
      scope = resolve_path(value(), caller);
    } else if (is(x, "IN_PART")) {
      scope = resolve_path(value(), caller);
      whole_part = true;
    } else if (is(x, "REMOVE")) {
      add_faces(value(), removed);
    } else if (is(x, "BY_FEATURE")) {
      add_faces(value(), faces);  // a feature is the list of its faces (select_by_name)
    } else if (lisp::is_keyword(x)) {
      lisp::error("~A: unknown option ~S", {lisp::string(caller), x});
    } else {
      add_faces(x, faces);
    }
  }
  int rgb = static_cast<int>(lisp::to_integer(color));
  // :in_part alone sets one colour on the contents and touches no single face. As soon as :all_3d
  // or explicit faces are given as well, the call colours face by face instead.
  if (whole_part && !all_faces && faces.empty()) {
    model().set_part_color(model().contents_of(*scope).id, rgb);
    return lisp::t();
  }
  if (all_faces) {
    // :all_3d needs one of :current_part, :selected_part or :in_part somewhere in the call; before
    // or after makes no difference, as this runs once all options are read.
    if (!scope) lisp::error("~A: no part given for :all_3d", {lisp::string(caller)});
    const Contents& part = model().contents_of(*scope);
    for (EntityId id : list_entities(part, EntityFilter{SelType::face_3d, std::nullopt, std::nullopt, std::nullopt}))
      faces.push_back(EntityRef{part.id, id});
  }
  // Removal is applied last, so :remove works whether it stands before or after the faces it takes
  // away. With faces 1, 2 and 3 gathered and 2 removed, only 1 and 3 are coloured.
  for (const EntityRef& f : faces)
    if (std::find(removed.begin(), removed.end(), f) == removed.end()) model().set_face_color(f, rgb);
  return lisp::t();
}

void register_attributes() {
  // Registered with def and not command, so colouring faces leaves the action result of an
  // enclosing action call alone.
  def("ELAN", "SET_FACE_COLOR", "(&rest options)", set_face_color);
  // The model file's rule for texts, for the writers of Lisp and of the
  // value encoder: NIL when a model file holds the text (as a name with
  // :name), else why not.
  def("OLI", "HOST-MODEL-TEXT-PROBLEM", "(text &key name)", [](const lisp::Args& a) -> lisp::Values {
    std::string text = text_arg(a["text"], "HOST-MODEL-TEXT-PROBLEM", "a text (a string)");
    std::string why = lisp::is_nil(a["name"]) ? model_text_problem(text) : model_name_problem(text);
    return why.empty() ? lisp::nil() : lisp::string(why);
  });
  def("OLI", "HOST-TEXT-AS-READ", "(text)", [](const lisp::Args& a) -> lisp::Values {
    return lisp::string(text_as_read(text_arg(a["text"], "HOST-TEXT-AS-READ", "a text (a string)")));
  });
  def("OLI", "HOST-ATTACH-ITEM-ATTRIBUTE",
      "(item name &key attachment on-copy on-merge on-split on-xform filing values)",
      [](const lisp::Args& a) -> lisp::Values {
        const char* caller = "HOST-ATTACH-ITEM-ATTRIBUTE";
        ResolvedItem r = require(a["item"], caller);
        std::string name = text_arg(a["name"], caller, "an attribute name (a string)");
        LAOBJ* values = a["values"];
        // NIL is a list, so an attribute without values can be attached.
        if (!lisp::is_list(values)) bad_argument(caller, "a value list", values);
        // The five options are filled in by position, so their order here must stay that of the
        // fields: on_copy, on_merge, on_split, on_xform, filing. Since all of them are strings, a
        // swapped pair would still compile.
        AttributeOptions options{option_arg(a["on-copy"], caller), option_arg(a["on-merge"], caller),
                                 option_arg(a["on-split"], caller), option_arg(a["on-xform"], caller),
                                 option_arg(a["filing"], caller)};
        model().attach_attribute(r.target, attachment_arg(a, r, caller), name, values, options);
        return lisp::t();
      });
  def("OLI", "HOST-ADD-ITEM-ATTRIBUTE-VALUES", "(item name plist &key attachment)",
      [](const lisp::Args& a) -> lisp::Values {
        const char* caller = "HOST-ADD-ITEM-ATTRIBUTE-VALUES";
        ResolvedItem r = require(a["item"], caller);
        std::string name = text_arg(a["name"], caller, "an attribute name (a string)");
        LAOBJ* plist = a["plist"];
        // Keys and values must pair up: (:a 1 :b 2) has length 4 and passes, (:a 1 :b) has length
        // 3 and is refused.
        if (!lisp::is_list(plist) || lisp::length(plist) % 2 != 0) bad_argument(caller, "a property list", plist);
        model().add_attribute_values(r.target, attachment_arg(a, r, caller), name, plist);
        return lisp::t();
      });
  // (item name [what] &key attachment): what is :values (the default), :all
  // or one key of the value list.
  def("OLI", "HOST-INQ-ITEM-ATTRIBUTE", "(item name &rest options)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "HOST-INQ-ITEM-ATTRIBUTE";
    LAOBJ* options = a.rest();
    // The optional key is recognised by count, since the options after it come in pairs. (:all)
    // and (:all :attachment :contents) have odd lengths, so their first element is the key;
    // (:attachment :contents) has length 2 and leaves the default :values.
    LAOBJ* what = kw("VALUES");
    if (lisp::length(options) % 2 == 1) {
      what = lisp::car(options);
      options = lisp::cdr(options);
    }
    LAOBJ* attachment = lisp::nil();
    // The length is even at this point, so stepping by two always finds a value beside its key.
    for (LAOBJ* l = options; lisp::is_cons(l); l = lisp::cdr(lisp::cdr(l))) {
      if (!is(lisp::car(l), "ATTACHMENT")) lisp::error("~A: unknown option ~S", {lisp::string(caller), lisp::car(l)});
      attachment = lisp::car(lisp::cdr(l));
    }
    std::string name = text_arg(a["name"], caller, "an attribute name (a string)");
    if (!lisp::is_keyword(what)) bad_argument(caller, ":values, :all or a key", what);
    // An item that names nothing answers NIL before the attachment is looked at, so a wrong
    // attachment is reported only for an item that exists.
    auto r = lookup(a["item"], caller);
    if (!r) return lisp::nil();
    // The same default as in attachment_arg, written out because the attachment here comes from
    // the rest list and not from a declared key. The two have to change together, or an attribute
    // attached without :attachment would no longer be found without it.
    Attachment level = r->target.path.empty() || r->target.entity ? Attachment::contents : Attachment::instance;
    if (is(attachment, "CONTENTS"))
      level = Attachment::contents;
    else if (is(attachment, "INSTANCE"))
      level = Attachment::instance;
    else if (!lisp::is_nil(attachment))
      lisp::error("~A: the attachment ~S is neither :instance nor :contents", {lisp::string(caller), attachment});
    const Attribute* attr = model().find_attribute(r->target, level, name);
    if (!attr) return lisp::nil();
    // :values and :all are taken before any key lookup, so an entry stored under one of these two
    // keys can be read only as part of the whole list. Stored values go out through copy_value in
    // all three answers, not as attr->values itself.
    if (is(what, "VALUES")) return copy_value(attr->values).get();
    if (is(what, "ALL")) {
      const AttributeOptions& o = *attr->options;
      // The attachment reported is the level that was searched, so a caller that relied on the
      // default learns which one it was.
      return lisp::list({kw("NAME"), lisp::string(attr->name), kw("ATTACHMENT"),
                         kw(level == Attachment::instance ? "INSTANCE" : "CONTENTS"), kw("ON-COPY"),
                         option_value(o.on_copy), kw("ON-MERGE"), option_value(o.on_merge), kw("ON-SPLIT"),
                         option_value(o.on_split), kw("ON-XFORM"), option_value(o.on_xform), kw("FILING"),
                         option_value(o.filing), kw("VALUES"), copy_value(attr->values).get()});
    }
    return copy_value(lisp::plist_get(attr->values, what)).get();
  });
  def("OLI", "HOST-DETACH-ITEM-ATTRIBUTE", "(item name &key attachment)", [](const lisp::Args& a) -> lisp::Values {
    const char* caller = "HOST-DETACH-ITEM-ATTRIBUTE";
    ResolvedItem r = require(a["item"], caller);
    std::string name = text_arg(a["name"], caller, "an attribute name (a string)");
    return boolean(model().detach_attribute(r.target, attachment_arg(a, r, caller), name));
  });
}

void register_checkpoints() {
  def("OLI", "HOST-SET-MODEL-CHECKPOINT", "()", [](const lisp::Args&) -> lisp::Values {
    // The number gets a heap cell of its own because the Lisp object holds only a pointer;
    // forget_token frees that cell.
    std::uint64_t token = model().set_checkpoint();
    // The checkpoint lives as long as its token: a forgotten token frees it.
    return lisp::wrap(new std::uint64_t(token), kCheckpointTag, forget_token);
  });
  def("OLI", "HOST-RETURN-TO-MODEL-CHECKPOINT", "(checkpoint)", [](const lisp::Args& a) -> lisp::Values {
    // Returning does not use the checkpoint up: nothing is dropped here, so the same token can be
    // returned to again while Lisp holds it.
    model().return_to_checkpoint(token_arg(a["checkpoint"], "HOST-RETURN-TO-MODEL-CHECKPOINT"));
    return lisp::t();
  });
  def("OLI", "HOST-MODEL-DIGEST", "()",
      [](const lisp::Args&) -> lisp::Values { return lisp::string(model().digest()); });
  def("DSM", "NOTE-STATE", "(manager &rest more)", [](const lisp::Args&) -> lisp::Values {
    return lisp::t();  // every change is already part of the model; checkpoints copy it whole
  });
  def("DSM", "RM-FUTURE", "(manager checkpoint)", [](const lisp::Args& a) -> lisp::Values {
    // The given checkpoint itself stays. Tokens of the dropped ones can live on in Lisp, and
    // forget_token still calls drop_checkpoint for each when it goes, so that call will meet
    // numbers that have already been dropped.
    model().drop_checkpoints_after(token_arg(a["checkpoint"], "RM-FUTURE"));
    return lisp::t();
  });
}

// Runs as one startup step, and the order inside it counts: the selection item type and the Lisp
// definitions come first, then the variable they depend on, then the exports, and the C++
// functions last.
StartupStep step("model", 30, [] {
  define_sel_item_type();
  // Among these definitions %copy-model-value makes the deep copy. It loops along a list and
  // recurses only into the elements, so the limit of 1000 counts nesting and not length: a flat
  // list of 5000 numbers stays at depth 1. The npart3 type names %npart3-p before that function
  // exists, which works because it is called only when the type is tested.
  lisp::checked(lisp::eval_definitions(kModelLisp), "model");
  // The defvar leaves this variable unbound, so it must be set before any number is copied.
  // %digits-within-p first compares bits with three times the limit, which avoids printing small
  // numbers. With a limit of 4, anything under 12 bits (at most 2047) passes at once; 9999 has 14
  // bits, is printed, and passes with 4 digits; 10000 has 5 and is refused. The sign is not
  // counted.
  lisp::set_symbol_value(lisp::symbol("*MODEL-VALUE-DIGITS*", "OLI"),
                         lisp::integer(static_cast<long long>(kMaxValueDigits)));
  // These names come from the type definition and the Lisp text and not from def, so they have to
  // be re-exported by hand. A new ELAN name defined that way belongs in this list.
  for (const char* name : {"SEL_ITEM", "MAKE-SEL_ITEM", "SEL_ITEM-ITEM", "SEL_ITEM-PATH", "SEL_ITEM-TYPE", "SEL_ITEM-P",
                           "NPART3", "S_PART", "S_EDGE_3D", "S_PART_ASSEMBLY"})
    lisp::reexport(lisp::symbol(name, "ELAN"), "OLI");
  // These variables are at home in OLI already, so exporting them is enough.
  for (const char* name : {"*HOST-PART-SELTYPE*", "*HOST-WORKPLANE-SELTYPE*", "*HOST-FACE-SELTYPE*",
                           "*HOST-EDGE-3D-SELTYPE*", "*HOST-VERTEX-3D-SELTYPE*", "*HOST-EDGE-2D-SELTYPE*",
                           "*HOST-C-EDGE-2D-SELTYPE*", "*HOST-VERTEX-2D-SELTYPE*", "*HOST-COORD-SYS-OBJECT-SELTYPE*"})
    lisp::export_symbol(lisp::symbol(name, "OLI"));
  lisp::reexport(lisp::symbol("*K2-STATE-MANAGER*", "K2"), "OLI");
  register_tree_functions();
  register_commands();
  register_flags_and_ids();
  register_attributes();
  register_checkpoints();
});

}  // namespace
}  // namespace host

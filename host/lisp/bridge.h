// The host's half of the bridge to the embedded Lisp: boot, the collector,
// the host's own structures and foreign data. Plug-ins see only the other half,
// host/plugin/lisp.h, which this header includes.
#pragma once

#include "host/plugin/lisp.h"

namespace lisp {

// Boots the Lisp environment once per process (later calls do nothing), with
// the implementation's SIGFPE, SIGSEGV and SIGINT traps off.
void boot();
bool booted();

// Number of values pinned by live Refs (for tests of the holder).
std::size_t pinned_count();
// Runs a full garbage collection.
void collect_garbage();
// Holds the collector's own collections (not collect_garbage) until the
// matching resume: for work that leaves all its garbage for one collection
// after it. Holds nest; a heap grown past 64 MB meanwhile is collected as
// usual again.
void hold_collections();
void resume_collections();
// How many collections the collector has run in the process.
std::size_t collection_count();

// (setf (gethash key table) value), made here: for tables the host fills by
// the hundred at start. A type error when table is no hash table.
void hash_set(LAOBJ* table, LAOBJ* key, LAOBJ* value);

// ---------------------------------------------------------------- structures

// Instances of a DEFSTRUCT type named by a symbol, made and read here without
// a call into Lisp: for the host's own structures (points, selection items)
// that are made and read on every call. Slots count from 0 in the order the
// structure lists them, those of an included structure first.
bool is_structure(LAOBJ* x, LAOBJ* type) noexcept;  // as (typep x type)
// The slot's value; a type error when x is not of the type.
LAOBJ* structure_slot(LAOBJ* x, LAOBJ* type, int index);
// A new instance with these slot values, one per slot of the type; an error
// when the type names no structure or the count differs.
LAOBJ* make_structure(LAOBJ* type, std::initializer_list<LAOBJ*> slots);

// Structure definitions (a text of DEFSTRUCT forms, IN-PACKAGE between them)
// made on first use instead of at start. Every function the forms define is
// fbound at once by a stand-in that makes the definitions and calls the real
// function; make() makes them now, for code that makes instances natively.
// Until then each structure's name is a type of what its predicate accepts.
class DeferredDefinitions {
 public:
  explicit DeferredDefinitions(std::string_view text);
  void make();
  // The functions that wait for the definitions, in the forms' order.
  const std::vector<Ref>& stand_ins() const { return names_; }
  // Whether fn is a stand-in of some definitions' (made or not): a keeper of
  // function definitions keeps the real function that replaced it instead.
  static bool is_stand_in(LAOBJ* fn);

 private:
  int index_ = 0;
  std::vector<Ref> names_;
};

// Makes now every definition eval_definitions left waiting for its first use
// and still defining its name, as that use would: a check that each of them
// reads and compiles. Raises lisp::Error naming the first one that does not.
void make_waiting_definitions();
// Whether fn is the stand-in of a definition not made yet.
bool is_waiting_definition(LAOBJ* fn);

// ---------------------------------------------------------------- foreign data

// Wraps a C++ object for Lisp with a type tag; the deleter runs when the Lisp
// value is collected (or never, when null).
LAOBJ* wrap(void* object, std::string_view tag, void (*deleter)(void*));
// The object of a wrapped value of that tag; a type error otherwise.
void* unwrap(LAOBJ* x, std::string_view tag);
bool is_wrapped(LAOBJ* x, std::string_view tag) noexcept;

}  // namespace lisp

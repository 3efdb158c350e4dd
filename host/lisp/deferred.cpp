// Structure definitions made on their first use. Defining a structure makes
// a class, which costs the Lisp implementation more than registering a
// hundred C++ functions; the host's inquiry results (curve, edge and face
// properties) are structures that a start-up without geometry never makes.
//
// At start only the functions the definitions would define are made, each a
// stand-in that makes all the definitions of its text and then calls the real
// function, which has replaced it. Calls by name, FBOUNDP and FUNCTION see the
// same names as before. Until a definition is made, each structure's name is a
// type of the values its predicate's stand-in accepts, so TYPEP answers as
// it will after; the definitions take the names over when they are made.
#include <cstring>
#include <map>
#include <vector>

#include "host/lisp/bridge_internal.h"

namespace lisp {
namespace {

// A text of definitions, whether it was evaluated, and the structure names
// that stand as types until it is.
struct Deferred {
  Ref text;
  bool made = false;
  std::vector<Ref> types;
};

std::vector<Deferred>& deferred() {
  static auto* all = new std::vector<Deferred>();  // lives for the process
  return *all;
}

// Evaluates the text of the index unless it was. Runs inside Lisp (from a
// stand-in, or from C++ through the protected call) and has no destructible
// locals: a failed definition unwinds from here as a Lisp error. The text's
// IN-PACKAGE forms change nothing of the caller's.
void make_now(cl_index index) {
  if (deferred()[index].made) return;
  cl_env_ptr env = ecl_process_env();
  static const cl_object package = ecl_make_symbol("*PACKAGE*", "CL");            // interned: kept by its package
  static const cl_object forget = ecl_make_symbol("REM-SYSPROP", "SI");           // interned: kept by its package
  static const cl_object expander = ecl_make_symbol("DEFTYPE-DEFINITION", "SI");  // interned: kept by its package
  static const cl_object type_form = ecl_make_symbol("DEFTYPE-FORM", "SI");       // interned: kept by its package
  for (const Ref& type : deferred()[index].types) {
    cl_funcall(3, forget, type.get(), expander);
    cl_funcall(3, forget, type.get(), type_form);
  }
  ecl_bds_bind(env, package, ECL_SYM_VAL(env, package));
  cl_funcall(3, bridge_symbol("EVAL-STRING"), deferred()[index].text.get(), ECL_NIL);
  ecl_bds_unwind1(env);
  deferred()[index].made = true;
}

// HOST-BRIDGE::%MAKE-DEFERRED, for C++.
cl_object make_entry(cl_object index) {
  make_now(ecl_fixnum(index));
  ecl_process_env()->nvalues = 0;
  return ECL_NIL;
}

// A stand-in: its closure data is (name . index).
cl_object stand_in(cl_narg narg, ...) {
  cl_env_ptr env = ecl_process_env();
  cl_object self = env->function;
  cl_object data = self->cclosure.env;
  ecl_va_list va;
  ecl_va_start(va, narg, narg, 0);
  cl_object args = cl_grab_rest_args(va);
  ecl_va_end(va);
  make_now(ecl_fixnum(ecl_cdr(data)));
  cl_object real = cl_fdefinition(ecl_car(data));
  if (real == self) FEerror("~S was not made by its structure definitions.", 1, ecl_car(data));
  return cl_apply(2, real, args);
}

// What a DEFSTRUCT form defines: the structure's name, its predicate (NIL:
// none), and every function (constructors, copier, predicate, the accessors
// of its own and its included slots).
struct Defined {
  Ref type, predicate;
  std::vector<Ref> functions;
};

// The names a DEFSTRUCT form defines, interned in package as the form would
// intern them. Only what the host's forms use is read: the name with its
// options, slot names with or without defaults.
class Names {
 public:
  Names(std::string package, std::map<cl_object, std::vector<std::string>>& slots)
      : package_(std::move(package)), slots_(slots) {}

  Defined of(cl_object form) {
    cl_object head = ecl_car(ecl_cdr(form));
    cl_object type = ECL_CONSP(head) ? ecl_car(head) : head;
    std::string name = text_of(type);
    std::string conc = name + "-";
    std::vector<cl_object> constructors;
    bool default_constructor = true, named_default = false;
    cl_object copier = intern("COPY-" + name), predicate = intern(name + "-P");
    std::vector<std::string> all;
    for (cl_object l = ECL_CONSP(head) ? ecl_cdr(head) : ECL_NIL; ECL_CONSP(l); l = ecl_cdr(l)) {
      cl_object option = ecl_car(l);
      cl_object key = ECL_CONSP(option) ? ecl_car(option) : option;
      cl_object args = ECL_CONSP(option) ? ecl_cdr(option) : ECL_NIL;
      std::string k = ECL_SYMBOLP(key) ? text_of(key) : "";
      cl_object first = ECL_CONSP(args) ? ecl_car(args) : ECL_NIL;
      if (k == "CONC-NAME") {
        conc = Null(first) ? "" : text_of(first);
      } else if (k == "CONSTRUCTOR") {
        if (!ECL_CONSP(args)) {
          named_default = true;
        } else if (Null(first)) {
          default_constructor = false;
        } else {
          default_constructor = named_default;
          constructors.push_back(first);
        }
      } else if (k == "COPIER" && ECL_CONSP(args)) {
        copier = first;
      } else if (k == "PREDICATE" && ECL_CONSP(args)) {
        predicate = first;
      } else if (k == "INCLUDE") {
        all = slots_[first];
      }
    }
    cl_object slot_forms = ecl_cdr(ecl_cdr(form));
    if (ECL_CONSP(slot_forms) && ecl_stringp(ecl_car(slot_forms))) slot_forms = ecl_cdr(slot_forms);
    for (cl_object l = slot_forms; ECL_CONSP(l); l = ecl_cdr(l)) {
      cl_object slot = ecl_car(l);
      all.push_back(text_of(ECL_CONSP(slot) ? ecl_car(slot) : slot));
    }
    slots_[type] = all;
    Defined out{type, predicate, {}};
    std::vector<Ref>& names = out.functions;
    if (default_constructor) names.emplace_back(intern("MAKE-" + name));
    for (cl_object c : constructors) names.emplace_back(c);
    for (cl_object f : {copier, predicate})
      if (!Null(f)) names.emplace_back(f);
    for (const std::string& s : all) names.emplace_back(intern(conc + s));
    return out;
  }

 private:
  static std::string text_of(cl_object designator) {
    cl_object s = ECL_SYMBOLP(designator) ? ecl_symbol_name(designator) : designator;
    return to_utf8(s);
  }
  cl_object intern(const std::string& name) const { return symbol(name, package_); }

  std::string package_;
  std::map<cl_object, std::vector<std::string>>& slots_;
};

}  // namespace

bool DeferredDefinitions::is_stand_in(LAOBJ* fn) {
  return fn && ecl_t_of(fn) == t_cclosure && fn->cclosure.entry == reinterpret_cast<cl_objectfn>(stand_in);
}

DeferredDefinitions::DeferredDefinitions(std::string_view text) {
  if (deferred().empty())
    ecl_def_c_function(bridge_symbol("%MAKE-DEFERRED"),
                       reinterpret_cast<cl_objectfn_fixed>(reinterpret_cast<void (*)()>(make_entry)), 1);
  Ref source(string(text));
  // The forms, read as evaluating them would read them.
  static const cl_object package_var = ecl_make_symbol("*PACKAGE*", "CL");    // interned: kept by its package
  static const cl_object read_eval = ecl_make_symbol("*READ-EVAL*", "CL");    // interned: kept by its package
  static const cl_object reader = ecl_make_symbol("READ-FROM-STRING", "CL");  // interned: kept by its package
  std::string package = package_name(symbol_value(package_var));
  std::vector<std::pair<Ref, std::string>> forms;
  static const cl_object eof = ecl_make_keyword("%DEFERRED-EOF");
  cl_object in_package = ecl_make_symbol("IN-PACKAGE", "CL"), defstruct = ecl_make_symbol("DEFSTRUCT", "CL");
  for (cl_index start = 0;;) {
    Result r;
    with_bindings({{package_var, find_package(package)}, {read_eval, ECL_NIL}}, [&] {
      r = call(reader, {source.get(), ECL_NIL, eof, ecl_make_keyword("START"), ecl_make_fixnum(start)});
    });
    checked(r, "deferred definitions");
    cl_object form = r.values.at(0).get();
    if (form == eof) break;
    start = ecl_fixnum(r.values.at(1).get());
    if (ECL_CONSP(form) && ecl_car(form) == in_package && ECL_CONSP(ecl_cdr(form))) {
      cl_object designator = ecl_car(ecl_cdr(form));
      cl_object p = ECL_SYMBOLP(designator) || ecl_stringp(designator) ? find_package(to_utf8(designator)) : ECL_NIL;
      if (Null(p)) throw Error(Error::Kind::formatted, "deferred definitions: no package " + shown(form));
      package = package_name(p);
    } else if (ECL_CONSP(form) && ecl_car(form) == defstruct && ECL_CONSP(ecl_cdr(form))) {
      forms.emplace_back(Ref(form), package);
    } else {
      throw Error(Error::Kind::formatted, "Only structure definitions wait for their first use, not " + shown(form));
    }
  }
  index_ = static_cast<int>(deferred().size());
  deferred().push_back(Deferred{std::move(source), false, {}});
  std::map<cl_object, std::vector<std::string>> slots;
  static const cl_object fset = ecl_make_symbol("FSET", "SI");  // interned: kept by its package
  for (const auto& [form, in] : forms) {
    Defined defined = Names(in, slots).of(form.get());
    for (const Ref& name : defined.functions) {
      if (!Null(cl_fboundp(name.get()))) continue;
      cl_object fn = ecl_make_cclosure_va(stand_in, ecl_cons(name.get(), ecl_make_fixnum(index_)), ECL_NIL, 0);
      cl_object out = ECL_NIL;
      if (protected_apply(fset, cl_list(2, name.get(), fn), &out) != 0)
        throw Error(Error::Kind::formatted, "Cannot define " + shown(name.get()));
      names_.push_back(name);
    }
    // The name is a type at once: the values its predicate's stand-in takes.
    if (Null(defined.predicate.get())) continue;
    static const cl_object deftype = ecl_make_symbol("DO-DEFTYPE", "SI");   // interned: kept by its package
    static const cl_object satisfies = ecl_make_symbol("SATISFIES", "CL");  // interned: kept by its package
    static const cl_object quote = ecl_make_symbol("QUOTE", "CL");          // interned: kept by its package
    cl_object type = defined.type.get(), expansion = cl_list(2, satisfies, defined.predicate.get());
    cl_object definition = cl_list(4, ecl_make_symbol("DEFTYPE", "CL"), type, ECL_NIL, cl_list(2, quote, expansion));
    cl_object out = ECL_NIL;
    if (protected_apply(deftype, cl_list(3, type, definition, expansion), &out) != 0)
      throw Error(Error::Kind::formatted, "Cannot name the type " + shown(type));
    deferred()[index_].types.emplace_back(type);
  }
}

void DeferredDefinitions::make() {
  if (!deferred()[index_].made) call_helper("%MAKE-DEFERRED", {ecl_make_fixnum(index_)});
}

}  // namespace lisp

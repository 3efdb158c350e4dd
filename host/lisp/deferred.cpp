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
//
// Functions and macros of a text of definitions wait the same way, each on
// its own (eval_definitions): the form's text is kept, unread, until the
// first call of the name.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "host/lisp/bridge_internal.h"
#include "host/plugin/text.h"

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

// ---------------------------------------------------------------- functions and macros

namespace {

// A function's or macro's stand-in: its closure data is (name macro-p . state),
// the state (text package readtable . float-format) until the definition is
// made, then the function the definition made, which every later call through
// the stand-in reaches. The text is the definition's own, read as the whole
// text would have read it there (in base 10, with *READ-EVAL* off). Runs
// inside Lisp and has no destructible locals (see make_now).
// The reader's globals a definition's text is read under: *PACKAGE*,
// *READTABLE*, *READ-DEFAULT-FLOAT-FORMAT*, *READ-BASE*, *READ-EVAL*.
cl_object reader_symbol(int i) {
  static const cl_object symbols[] = {ecl_make_symbol("*PACKAGE*", "CL"), ecl_make_symbol("*READTABLE*", "CL"),
                                      ecl_make_symbol("*READ-DEFAULT-FLOAT-FORMAT*", "CL"),
                                      ecl_make_symbol("*READ-BASE*", "CL"),
                                      ecl_make_symbol("*READ-EVAL*", "CL")};  // interned: kept by their package
  return symbols[i];
}

// What the name is defined as now, as a macro or a function; NIL when unbound.
cl_object defined_as(cl_object name, bool macro) {
  if (Null(cl_fboundp(name))) return ECL_NIL;
  return macro ? cl_macro_function(1, name) : cl_fdefinition(name);
}

cl_object made_definition(cl_object self) {
  cl_object data = self->cclosure.env;
  cl_object name = ecl_car(data), state = ecl_cdr(ecl_cdr(data));
  if (!ECL_CONSP(state)) return state;
  cl_env_ptr env = ecl_process_env();
  static const cl_object reader = ecl_make_symbol("READ-FROM-STRING", "CL");  // interned: kept by its package
  static const cl_object fset = ecl_make_symbol("FSET", "SI");                // interned: kept by its package
  bool macro = !Null(ecl_cadr(data));
  // Redefined since: the text's definition is made aside, and the name keeps its own.
  bool replaced = defined_as(name, macro) != self;
  cl_object now = ECL_NIL, now_macro = ECL_NIL;
  if (replaced && !Null(cl_fboundp(name))) {
    now_macro = cl_macro_function(1, name);
    now = Null(now_macro) ? cl_fdefinition(name) : now_macro;
  }
  cl_object reading = ecl_cdr(state);
  ecl_bds_bind(env, reader_symbol(0), ecl_car(reading));
  ecl_bds_bind(env, reader_symbol(1), ecl_cadr(reading));
  ecl_bds_bind(env, reader_symbol(2), ecl_cddr(reading));
  ecl_bds_bind(env, reader_symbol(3), ecl_make_fixnum(10));
  ecl_bds_bind(env, reader_symbol(4), ECL_NIL);
  si_eval_with_env(1, cl_funcall(2, reader, ecl_car(state)));
  ecl_bds_unwind_n(env, 5);
  cl_object made = defined_as(name, macro);
  if (replaced) Null(now) ? cl_fmakunbound(name) : cl_funcall(4, fset, name, now, Null(now_macro) ? ECL_NIL : ECL_T);
  ECL_RPLACD(ecl_cdr(data), made);
  return made;
}

cl_object definition_stand_in(cl_narg narg, ...) {
  cl_object self = ecl_process_env()->function;
  ecl_va_list va;
  ecl_va_start(va, narg, narg, 0);
  cl_object args = cl_grab_rest_args(va);
  ecl_va_end(va);
  return cl_apply(2, made_definition(self), args);
}

// HOST-BRIDGE::%MAKE-DEFINITION, for C++.
cl_object make_definition_entry(cl_object stand_in) {
  made_definition(stand_in);
  ecl_process_env()->nvalues = 0;
  return ECL_NIL;
}

// Every stand-in eval_definitions made, newest first.
Ref& stand_ins() {
  static auto* all = new Ref(ECL_NIL);  // lives for the process
  return *all;
}

// Finds, without reading, where top-level forms end and which are definitions
// that can wait: (DEFUN name (...) ...) or (DEFMACRO ...), the name a plain
// token, no documentation string. Anything it does not know is left to the
// reader.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : t_(text) {}

  // The next form's start at or after at (past blanks and comments).
  std::size_t next_form(std::size_t at) const {
    for (;;) {
      while (at < t_.size() && is_blank(t_[at])) ++at;
      if (at < t_.size() && t_[at] == ';') {
        while (at < t_.size() && t_[at] != '\n') ++at;
      } else if (t_.compare(at, 2, "#|") == 0) {
        std::size_t end = block_comment_end(at);
        if (end == kNone) return at;
        at = end;
      } else {
        return at;
      }
    }
  }

  struct Waiting {
    std::size_t end;        // one past the closing parenthesis
    std::string_view name;  // the name token as written
    bool macro;
  };
  // (DEFVAR name value), the name a plain token and the value a keyword, an
  // integer, NIL or T: a definition made without the evaluator.
  struct PlainVariable {
    std::size_t end;
    std::string_view name, value;
  };
  std::optional<PlainVariable> plain_variable(std::size_t at) const {
    std::size_t p = at + 1;
    if (!head_is(p, "defvar") || p + 6 >= t_.size() || !is_blank(t_[p + 6])) return std::nullopt;
    p = next_form(p + 6);
    std::string_view name = symbol_token(p);
    if (name.empty()) return std::nullopt;
    p = next_form(p);
    std::size_t value_start = p;
    if (p < t_.size() && (t_[p] == ':' || t_[p] == '-')) ++p;
    while (p < t_.size() && is_name_char(t_[p])) ++p;
    std::string_view value = t_.substr(value_start, p - value_start);
    p = next_form(p);
    if (p >= t_.size() || t_[p] != ')' || !is_plain_value(value)) return std::nullopt;
    return PlainVariable{p + 1, name, value};
  }

  // (IN-PACKAGE "NAME"): the package's name.
  std::optional<std::pair<std::size_t, std::string_view>> in_package(std::size_t at) const {
    std::size_t p = at + 1;
    if (!head_is(p, "in-package") || p + 10 >= t_.size() || !is_blank(t_[p + 10])) return std::nullopt;
    p = next_form(p + 10);
    if (p >= t_.size() || t_[p] != '"') return std::nullopt;
    std::size_t close = t_.find('"', p + 1);
    if (close == kNone) return std::nullopt;
    std::string_view name = t_.substr(p + 1, close - p - 1);
    if (name.empty() || name.find('\\') != kNone) return std::nullopt;
    std::size_t end = next_form(close + 1);
    if (end >= t_.size() || t_[end] != ')') return std::nullopt;
    return std::pair{end + 1, name};
  }

  // The definition starting at `at`, when it is one that can wait.
  std::optional<Waiting> waiting(std::size_t at) const {
    bool macro = false;
    std::size_t p = at + 1;
    if (head_is(p, "defun")) {
      p += 5;
    } else if (head_is(p, "defmacro")) {
      p += 8;
      macro = true;
    } else {
      return std::nullopt;
    }
    if (p >= t_.size() || !is_blank(t_[p])) return std::nullopt;
    p = next_form(p);
    std::string_view name = symbol_token(p);
    if (name.empty() || p >= t_.size() || !is_blank(t_[p])) return std::nullopt;
    p = next_form(p);
    if (p >= t_.size() || t_[p] != '(') return std::nullopt;  // the lambda list
    p = form_end(p);
    if (p == kNone) return std::nullopt;
    std::size_t body = next_form(p);
    if (body < t_.size() && t_[body] == '"') {
      std::size_t after = next_form(form_end(body));
      if (after < t_.size() && t_[after] != ')') return std::nullopt;  // documented
    }
    std::size_t end = form_end(at);
    if (end == kNone) return std::nullopt;
    return Waiting{end, name, macro};
  }

 private:
  static constexpr std::size_t kNone = std::string_view::npos;
  static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
  static bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || (c != 0 && std::strchr("-*%+<>=/!?_.$&~", c) != nullptr);
  }
  // A token at p that can only be a symbol's name (no package prefix, no
  // escapes, not a potential number: it starts with a letter or holds a
  // character no number has); p is left past it. Empty when there is none.
  std::string_view symbol_token(std::size_t& p) const {
    std::size_t start = p;
    while (p < t_.size() && is_name_char(t_[p])) ++p;
    std::string_view token = t_.substr(start, p - start);
    if (p < t_.size() && !is_blank(t_[p]) && t_[p] != ')' && t_[p] != '(') return {};
    if (token.empty()) return {};
    bool symbol = std::isalpha(static_cast<unsigned char>(token[0])) ||
                  token.find_first_of("*%&<>=!?_$~") != std::string_view::npos;
    return symbol ? token : std::string_view{};
  }
  // A keyword, a decimal integer, NIL or T.
  static bool is_plain_value(std::string_view v) {
    if (v.size() > 1 && v[0] == ':') {
      return std::all_of(v.begin() + 1, v.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
    }
    std::string_view digits = !v.empty() && v[0] == '-' ? v.substr(1) : v;
    if (!digits.empty() && digits.size() < 18 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      return true;
    std::string upper = text::upper(v);
    return upper == "NIL" || upper == "T";
  }
  bool head_is(std::size_t p, const char* word) const {
    std::size_t n = std::strlen(word);
    if (p + n > t_.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(t_[p + i])) != word[i]) return false;
    return true;
  }
  std::size_t block_comment_end(std::size_t at) const {
    int depth = 0;
    for (std::size_t p = at; p + 1 < t_.size(); ++p) {
      if (t_[p] == '#' && t_[p + 1] == '|') {
        ++depth;
        ++p;
      } else if (t_[p] == '|' && t_[p + 1] == '#') {
        ++p;
        if (--depth == 0) return p + 1;
      }
    }
    return kNone;
  }
  // One past the end of the string, list or token starting at `at`; kNone
  // when the text ends first.
  std::size_t form_end(std::size_t at) const {
    if (at >= t_.size()) return kNone;
    int depth = 0;
    std::size_t p = at;
    while (p < t_.size()) {
      char c = t_[p];
      if (c == '"' || c == '|') {
        for (++p; p < t_.size() && t_[p] != c; ++p)
          if (t_[p] == '\\') ++p;
        if (p >= t_.size()) return kNone;
        ++p;
      } else if (c == '\\') {
        p += 2;
      } else if (c == ';') {
        while (p < t_.size() && t_[p] != '\n') ++p;
      } else if (c == '#' && p + 1 < t_.size() && t_[p + 1] == '\\') {
        p += 3;  // a character: the one after #\ is never syntax
      } else if (c == '#' && p + 1 < t_.size() && t_[p + 1] == '|') {
        p = block_comment_end(p);
        if (p == kNone) return kNone;
      } else if (c == '(') {
        ++depth;
        ++p;
      } else if (c == ')') {
        ++p;
        if (--depth <= 0) return depth == 0 ? p : kNone;
      } else {
        ++p;
      }
      if (depth == 0 && (p >= t_.size() || is_blank(t_[p]) || t_[p] == '(' || t_[p] == ')')) return p;
    }
    return depth == 0 ? p : kNone;
  }

  std::string_view t_;
};

// The value of a token Scanner::is_plain_value accepts.
cl_object plain_value(std::string_view token) {
  std::string upper = text::upper(token);
  if (upper[0] == ':') return ecl_make_keyword(upper.c_str() + 1);
  if (upper == "NIL") return ECL_NIL;
  if (upper == "T") return ECL_T;
  return ecl_make_int64_t(std::stoll(upper));
}

}  // namespace

Result eval_definitions(std::string_view source) {
  static const cl_object read_eval = ecl_make_symbol("*READ-EVAL*", "CL");    // interned: kept by its package
  static const cl_object read_base = ecl_make_symbol("*READ-BASE*", "CL");    // interned: kept by its package
  static const cl_object package = ecl_make_symbol("*PACKAGE*", "CL");        // interned: kept by its package
  static const cl_object reader = ecl_make_symbol("READ-FROM-STRING", "CL");  // interned: kept by its package
  static const cl_object fset = ecl_make_symbol("FSET", "SI");                // interned: kept by its package
  static const cl_object eof = ecl_make_keyword("%DEFINITIONS-EOF");
  Scanner scanner(source);
  Ref text(string(source));
  Result last{true, {}, {}};
  for (std::size_t start = 0;;) {
    start = scanner.next_form(start);
    bool plain = start < source.size() && source[start] == '(' && symbol_value(read_base) == ecl_make_fixnum(10);
    try {
      if (auto in = plain ? scanner.in_package(start) : std::nullopt) {
        cl_object found = find_package(in->second);
        if (!Null(found)) {
          set_symbol_value(package, found);
          last = Result{true, {Ref(found)}, {}};
          start = in->first;
          continue;
        }
      }
      if (auto var = plain && !symbol_value(package)->pack.locked ? scanner.plain_variable(start) : std::nullopt) {
        cl_object name = symbol_in(symbol_value(package), text::upper(var->name));
        define_special(name, plain_value(var->value), Definition::when_unbound);
        last = Result{true, {Ref(name)}, {}};
        start = var->end;
        continue;
      }
    } catch (const Error& e) {
      return Result{false, {}, e.what()};
    }
    std::optional<Scanner::Waiting> waiting;
    if (plain) waiting = scanner.waiting(start);
    cl_object name = ECL_NIL;
    if (waiting && symbol_value(package)->pack.locked) waiting.reset();
    if (waiting) {
      name = symbol_in(symbol_value(package), text::upper(waiting->name));
      if (!Null(cl_fboundp(name)) || name == ECL_T || Null(name)) waiting.reset();
    }
    if (waiting) {
      cl_object reading =
          ecl_cons(symbol_value(package), ecl_cons(symbol_value(reader_symbol(1)), symbol_value(reader_symbol(2))));
      cl_object state = ecl_cons(string(source.substr(start, waiting->end - start)), reading);
      cl_object macro = waiting->macro ? ECL_T : ECL_NIL;
      cl_object fn = ecl_make_cclosure_va(definition_stand_in, ecl_cons(name, ecl_cons(macro, state)), ECL_NIL, 0);
      cl_object out = ECL_NIL;
      if (protected_apply(fset, cl_list(3, name, fn, macro), &out) != 0) return result_of(1, out);
      stand_ins() = Ref(ecl_cons(fn, stand_ins().get()));
      last = Result{true, {Ref(name)}, {}};
      start = waiting->end;
      continue;
    }
    Result r;
    with_bindings({{read_eval, ECL_NIL}}, [&] {
      r = call(reader,
               {text.get(), ECL_NIL, eof, ecl_make_keyword("START"), ecl_make_fixnum(static_cast<cl_fixnum>(start))});
    });
    if (!r.ok) return r;
    cl_object form = r.values.at(0).get();
    if (form == eof) return last;
    start = static_cast<std::size_t>(ecl_fixnum(r.values.at(1).get()));
    last = eval(form);
    if (!last.ok) return last;
  }
}

bool is_waiting_definition(LAOBJ* fn) {
  return fn && ecl_t_of(fn) == t_cclosure && fn->cclosure.entry == reinterpret_cast<cl_objectfn>(definition_stand_in) &&
         ECL_CONSP(ecl_cdr(ecl_cdr(fn->cclosure.env)));
}

void make_waiting_definitions() {
  static bool entry = false;
  if (!entry) {
    ecl_def_c_function(bridge_symbol("%MAKE-DEFINITION"),
                       reinterpret_cast<cl_objectfn_fixed>(reinterpret_cast<void (*)()>(make_definition_entry)), 1);
    entry = true;
  }
  for (cl_object l = stand_ins().get(); ECL_CONSP(l); l = ECL_CONS_CDR(l)) {
    cl_object fn = ECL_CONS_CAR(l), name = ecl_car(fn->cclosure.env);
    if (!is_waiting_definition(fn) || defined_as(name, !Null(ecl_cadr(fn->cclosure.env))) != fn) continue;
    try {
      call_helper("%MAKE-DEFINITION", {fn});
    } catch (const Error& e) {
      throw Error(Error::Kind::formatted, "The definition of " + shown(name) + ": " + e.text());
    }
  }
}

}  // namespace lisp

// Boot, holder, conversions, packages, specials and the protected call.
//
// Only this file and dispatch.cpp see the Lisp implementation's headers. Any
// implementation call that can signal a Lisp error is made through the
// protected core below, never bare from a C++ frame with live objects.
#include <fenv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "host/lisp/bridge.h"
#include "host/lisp/bridge_internal.h"

namespace lisp {
namespace {

bool g_booted = false;

// The prelude: a few Lisp helpers the bridge calls through the protected core.
constexpr const char* kPrelude = R"LISP(
(defpackage "HOST-BRIDGE" (:use "COMMON-LISP"))
(in-package "HOST-BRIDGE")
(defvar *pinned* (make-array 256 :initial-element nil))
(define-condition host-program-error (simple-error program-error) ())
(defun signal-native-error (kind a b c)
  (ecase kind
    (0 (error 'host-program-error :format-control "~A" :format-arguments (list a)))
    (1 (error 'simple-type-error :datum a :expected-type b
              :format-control "~S is not of type ~S." :format-arguments (list a b)))
    (2 (error 'simple-error :format-control a :format-arguments b))
    (3 (error 'simple-error :format-control "~A" :format-arguments (list a)))))
(defun condition-text (c)
  (handler-case (princ-to-string c)
    (serious-condition () (format nil "Unprintable error of type ~S" (type-of c)))))
(defun eval-string (text read-eval)
  (let ((*read-eval* read-eval) (values '()) (eof '#:eof) (start 0))
    (loop
      (multiple-value-bind (form next) (read-from-string text nil eof :start start)
        (when (eq form eof) (return))
        (setq start next)
        (setq values (multiple-value-list (eval form)))))
    (values-list values)))
(defun reexport (symbol package)
  (let ((p (find-package package)))
    (unless (eq (find-symbol (symbol-name symbol) p) symbol)
      (shadowing-import (list symbol) p))
    (export (list symbol) p)
    symbol))
(defun print-value (x escape) (write-to-string x :pretty nil :escape escape))
(defun read-whole (text)
  (let ((*read-eval* nil))
    (multiple-value-bind (object end) (read-from-string text)
      (if (= end (length text))
          object
          (error "Unexpected text after ~S in ~S" object text)))))
(defun read-one (text read-eval)
  (let ((*read-eval* read-eval)) (values (read-from-string text))))
(defun ensure-package (name nicknames uses)
  (let ((p (find-package name)))
    (if p
        (let ((missing (remove-if (lambda (n) (member n (package-nicknames p) :test #'string=))
                                  nicknames)))
          (when missing
            (let ((locked (si::package-locked-p p)))
              (when locked (si::package-lock p nil))
              (unwind-protect
                   (rename-package p (package-name p) (append (package-nicknames p) missing))
                (when locked (si::package-lock p t)))))
          (use-package uses p)
          p)
        (make-package name :nicknames nicknames :use uses))))
(defun define-special (symbol value kind)
  (ecase kind
    (0 (proclaim (list 'special symbol)) (setf (symbol-value symbol) value))
    (1 (proclaim (list 'special symbol))
       (unless (boundp symbol) (setf (symbol-value symbol) value)))
    (2 (unless (and (constantp symbol) (boundp symbol) (equal (symbol-value symbol) value))
         (si::*make-constant symbol value))))
  symbol)
)LISP";

cl_object g_serious_condition = ECL_NIL;  // interned: kept by its package
cl_object g_structure_class = ECL_NIL;    // likewise
// The protected core's catch tag and handler cluster, made at boot; their
// places are registered with the collector as roots.
cl_object g_handler_tag = ECL_NIL;
cl_object g_handler_cluster = ECL_NIL;

}  // namespace

// ------------------------------------------------------------------ protected core

// The one place where C++ enters Lisp. It has no destructible locals, so an
// unwind that ends in it skips nothing. Answers 0 with *out = the list of
// values, 1 with *out = the condition, 2 after a non-local exit was stopped.
//
// What ECL_HANDLER_CASE does, with its handler made once at boot (ECL's own
// simple handler for SERIOUS-CONDITION, throwing to one fixed tag) instead of
// a fresh tag, closure and cluster per call: every host call and every call
// by name passes here. The innermost protected frame catches the throw, as
// the innermost handler is the one that runs.
int protected_apply(cl_object fn, cl_object args, cl_object* out) {
  cl_env_ptr env = ecl_process_env();
  volatile int status = 0;
  *out = ECL_NIL;
  ECL_CATCH_ALL_BEGIN(env) {
    ecl_bds_bind(env, ECL_HANDLER_CLUSTERS, ecl_cons(g_handler_cluster, ECL_SYM_VAL(env, ECL_HANDLER_CLUSTERS)));
    ecl_frs_push(env, g_handler_tag);
    if (__ecl_frs_push_result == 0) {
      cl_object first = cl_apply(2, fn, args);
      cl_index n = env->nvalues;
      cl_object values = ECL_NIL;
      for (cl_index i = n; i > 0; --i) values = ecl_cons(i == 1 ? first : env->values[i - 1], values);
      *out = values;
    } else if (env->values[0] == ecl_make_fixnum(1)) {
      status = 1;
      *out = env->values[1];
    }
    ecl_frs_pop(env);
    ecl_bds_unwind1(env);
  }
  ECL_CATCH_ALL_IF_CAUGHT { status = 2; }
  ECL_CATCH_ALL_END;
  return status;
}

cl_object bridge_symbol(const char* name) {
  return _ecl_intern(name, ecl_find_package_nolock(ecl_make_constant_base_string("HOST-BRIDGE", -1)));
}

namespace {

Result make_result(int status, cl_object out) {
  Result r;
  if (status == 0) {
    r.ok = true;
    for (cl_object l = out; !Null(l); l = ECL_CONS_CDR(l)) r.values.emplace_back(ECL_CONS_CAR(l));
    return r;
  }
  if (status == 2) {
    r.error = "A non-local exit tried to pass through native code and was stopped.";
    return r;
  }
  cl_object text = ECL_NIL;
  int s = protected_apply(bridge_symbol("CONDITION-TEXT"), ecl_list1(out), &text);
  r.error = (s == 0 && !Null(text)) ? to_utf8(ECL_CONS_CAR(text)) : std::string("Unprintable error");
  return r;
}

// Calls a bridge helper and turns a failure into a C++ lisp::Error.
cl_object helper(const char* name, std::initializer_list<cl_object> args) {
  cl_object list = ECL_NIL;
  for (auto it = std::rbegin(args); it != std::rend(args); ++it) list = ecl_cons(*it, list);
  cl_object out = ECL_NIL;
  int status = protected_apply(bridge_symbol(name), list, &out);
  if (status != 0) throw Error(Error::Kind::formatted, make_result(status, out).error);
  return Null(out) ? ECL_NIL : ECL_CONS_CAR(out);
}

// ------------------------------------------------------------------ pinning

struct Pins {
  std::vector<std::int32_t> free;
  std::int32_t next = 0;
  std::size_t live = 0;
  cl_object symbol = ECL_NIL;  // HOST-BRIDGE::*PINNED*, interned
};
Pins& pins() {
  static Pins* p = new Pins();  // lives for the process, past static destruction
  return *p;
}

// Conses are tagged pointers too, so only fixnums, characters and NIL go unpinned.
bool needs_pin(cl_object o) { return !Null(o) && !ECL_FIXNUMP(o) && !ECL_CHARACTERP(o); }

std::int32_t pin(cl_object o) {
  Pins& p = pins();
  cl_object vec = ecl_symbol_value(p.symbol);
  std::int32_t slot;
  if (!p.free.empty()) {
    slot = p.free.back();
    p.free.pop_back();
  } else {
    slot = p.next++;
    if (static_cast<cl_index>(slot) >= vec->vector.dim) {
      cl_index dim = vec->vector.dim * 2;
      cl_object bigger = ecl_alloc_simple_vector(dim, ecl_aet_object);
      for (cl_index i = 0; i < dim; ++i)
        bigger->vector.self.t[i] = i < vec->vector.dim ? vec->vector.self.t[i] : ECL_NIL;
      cl_set(p.symbol, bigger);
      vec = bigger;
    }
  }
  vec->vector.self.t[slot] = o;
  ++p.live;
  return slot;
}

void unpin(std::int32_t slot) {
  Pins& p = pins();
  if (!g_booted) return;
  cl_object vec = ecl_symbol_value(p.symbol);
  vec->vector.self.t[slot] = ECL_NIL;
  p.free.push_back(slot);
  --p.live;
}

// ------------------------------------------------------------------ strings

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c >> 3) == 30) {
      cp = c & 0x07;
      extra = 3;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (i + extra >= s.size() + (extra == 0 ? 1 : 0) && extra > 0 && i + extra >= s.size()) {
      out.push_back(0xFFFD);
      break;
    }
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) {
        bad = true;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (bad) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80)
    out.push_back(static_cast<char>(cp));
  else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

cl_object make_lisp_string(const char32_t* chars, std::size_t n) {
  bool base = true;
  for (std::size_t i = 0; i < n; ++i)
    if (chars[i] > 0x7F) {
      base = false;
      break;
    }
  if (base) {
    cl_object s = ecl_alloc_simple_base_string(n);
    for (std::size_t i = 0; i < n; ++i) s->base_string.self[i] = static_cast<ecl_base_char>(chars[i]);
    return s;
  }
  cl_object s = ecl_alloc_simple_extended_string(n);
  for (std::size_t i = 0; i < n; ++i) s->string.self[i] = static_cast<ecl_character>(chars[i]);
  return s;
}

// The characters of a string, or of a symbol's name.
std::u32string chars_of(cl_object x) {
  if (ECL_SYMBOLP(x)) x = ecl_symbol_name(x);
  if (!ECL_STRINGP(x)) throw Error(Error::Kind::type, "Not a string", x, ecl_make_symbol("STRING", "CL"));
  std::u32string out;
  cl_index n = ecl_length(x);
  out.reserve(n);
  for (cl_index i = 0; i < n; ++i) out.push_back(static_cast<char32_t>(ecl_char(x, i)));
  return out;
}

cl_object upcase_name(std::string_view s) {
  return ecl_make_simple_base_string(s.data(), static_cast<cl_fixnum>(s.size()));
}

// ------------------------------------------------------------------ foreign data

// The tags of wrapped objects, each with its keyword and deleter. Few tags
// exist and handles are made on nearly every call: a short list, searched by
// text when wrapping and by keyword when finalizing.
struct Tag {
  std::string name;
  Ref keyword;
  void (*deleter)(void*) = nullptr;
};
std::vector<Tag>& tags() {
  static auto* t = new std::vector<Tag>();  // lives for the process
  return *t;
}

}  // namespace

// ------------------------------------------------------------------ boot

void boot() {
  if (g_booted) return;
  ecl_set_option(ECL_OPT_TRAP_SIGFPE, 0);
  ecl_set_option(ECL_OPT_TRAP_SIGSEGV, 0);
  ecl_set_option(ECL_OPT_TRAP_SIGINT, 0);
  ecl_set_option(ECL_OPT_TRAP_SIGBUS, 0);
  ecl_set_option(ECL_OPT_SIGNAL_HANDLING_THREAD, 0);
  static char arg0[] = "modeler";
  static char* argv[] = {arg0, nullptr};
  cl_boot(1, argv);
  // C++ arithmetic keeps IEEE semantics: no floating-point traps.
  fedisableexcept(FE_ALL_EXCEPT);
  g_serious_condition = ecl_make_symbol("SERIOUS-CONDITION", "CL");
  g_structure_class = ecl_make_symbol("STRUCTURE-CLASS", "CL");
  ecl_register_root(&g_handler_tag);
  ecl_register_root(&g_handler_cluster);
  g_handler_tag = ecl_list1(ECL_NIL);  // a fresh cons: eq to nothing else
  g_handler_cluster = ECL_CONS_CAR(si_bind_simple_handlers(g_handler_tag, ecl_list1(g_serious_condition)));
  g_booted = true;

  // The prelude is read and evaluated form by form from a constant text.
  cl_object stream = cl_make_string_input_stream(1, ecl_make_simple_base_string(kPrelude, -1));
  cl_object eof = ecl_make_keyword("%BRIDGE-EOF");
  cl_object read = ecl_make_symbol("READ", "CL");
  cl_object evalf = ecl_make_symbol("EVAL", "CL");
  for (;;) {
    cl_object out = ECL_NIL;
    if (protected_apply(read, cl_list(4, stream, ECL_NIL, eof, ECL_NIL), &out) != 0) std::abort();
    cl_object form = ECL_CONS_CAR(out);
    if (form == eof) break;
    if (protected_apply(evalf, ecl_list1(form), &out) != 0) std::abort();
  }
  pins().symbol = bridge_symbol("*PINNED*");
  // Leave the user in CL-USER, as a fresh image would.
  cl_set(ecl_make_symbol("*PACKAGE*", "CL"), ecl_find_package_nolock(ecl_make_constant_base_string("CL-USER", -1)));
  register_dispatch();
}

bool booted() { return g_booted; }

// ------------------------------------------------------------------ Ref

Ref::Ref() noexcept : object_(ECL_NIL), slot_(-1) {}
Ref::Ref(LAOBJ* object) : object_(object ? object : ECL_NIL), slot_(-1) {
  if (needs_pin(object_)) slot_ = pin(object_);
}
Ref::Ref(const Ref& other) : Ref(other.object_) {}
Ref::Ref(Ref&& other) noexcept : object_(other.object_), slot_(other.slot_) {
  other.object_ = ECL_NIL;
  other.slot_ = -1;
}
Ref& Ref::operator=(const Ref& other) {
  if (this != &other) {
    Ref copy(other);
    *this = std::move(copy);
  }
  return *this;
}
Ref& Ref::operator=(Ref&& other) noexcept {
  if (this != &other) {
    release();
    object_ = other.object_;
    slot_ = other.slot_;
    other.object_ = ECL_NIL;
    other.slot_ = -1;
  }
  return *this;
}
Ref::~Ref() { release(); }
void Ref::release() noexcept {
  if (slot_ >= 0) unpin(slot_);
  slot_ = -1;
  object_ = ECL_NIL;
}

std::size_t pinned_count() { return pins().live; }
void collect_garbage() {
  cl_object out;
  protected_apply(ecl_make_symbol("GC", "SI"), ecl_list1(ECL_T), &out);
}

// ------------------------------------------------------------------ makers and readers

LAOBJ* nil() noexcept { return ECL_NIL; }
LAOBJ* t() noexcept { return ECL_T; }
bool is_nil(LAOBJ* x) noexcept { return x == nullptr || Null(x); }
bool eq(LAOBJ* a, LAOBJ* b) noexcept { return a == b; }
bool equal(LAOBJ* a, LAOBJ* b) { return ecl_equal(a, b); }

// Keywords are named in code on nearly every call; interning them anew each
// time would cost more than most calls.
LAOBJ* keyword(std::string_view name) { return kept_symbol(name, "KEYWORD"); }

LAOBJ* symbol(std::string_view name, std::string_view package) {
  cl_object pkg = find_package(package);
  if (Null(pkg)) throw Error(Error::Kind::formatted, "There is no package named " + std::string(package));
  std::u32string chars = decode_utf8(name);
  int flag = 0;
  return ecl_intern(make_lisp_string(chars.data(), chars.size()), pkg, &flag);
}

LAOBJ* kept_symbol(std::string_view name, std::string_view package) {
  struct Kept {
    std::string package, name;
    Ref symbol;
  };
  // By package, a NUL and the name. The key's buffer is reused: no allocation.
  static auto* table = new std::unordered_map<std::string, Kept>();  // lives for the process
  static auto* key = new std::string();
  // Names are mostly written in code, each passed from one place: a small
  // cache by that place answers without hashing the text. The text is still
  // compared, so a buffer that later holds another name is never mistaken.
  struct Place {
    const char* name = nullptr;
    const char* package = nullptr;
    const Kept* kept = nullptr;
  };
  static auto* places = new std::array<Place, 1024>();
  auto at = [](const char* p) { return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(p)); };
  Place& place = (*places)[((at(name.data()) >> 2) ^ (at(package.data()) >> 4)) % places->size()];
  if (place.name == name.data() && place.package == package.data() && place.kept->name == name &&
      place.kept->package == package)
    return place.kept->symbol;
  key->assign(package).push_back('\0');
  key->append(name);
  auto it = table->find(*key);
  if (it == table->end())
    it = table->emplace(*key, Kept{std::string(package), std::string(name), Ref(symbol(name, package))}).first;
  place = {name.data(), package.data(), &it->second};
  return it->second.symbol;
}

LAOBJ* find_symbol(std::string_view name, LAOBJ* package, bool* found) {
  if (found) *found = false;
  if (Null(package)) return ECL_NIL;
  std::u32string chars = decode_utf8(name);
  int flag = 0;
  cl_object s = ecl_find_symbol(make_lisp_string(chars.data(), chars.size()), package, &flag);
  if (found) *found = flag != 0;
  return flag ? s : ECL_NIL;
}

LAOBJ* find_symbol(std::string_view name, std::string_view package, bool* found) {
  return find_symbol(name, find_package(package), found);
}

std::string symbol_name(LAOBJ* symbol) { return to_utf8(ecl_symbol_name(symbol)); }
std::string package_name(LAOBJ* package) { return to_utf8(package->pack.name); }

LAOBJ* string(std::string_view utf8) {
  std::u32string chars = decode_utf8(utf8);
  return make_lisp_string(chars.data(), chars.size());
}

LAOBJ* wstring(std::wstring_view text) {
  std::u32string chars(text.begin(), text.end());
  return make_lisp_string(chars.data(), chars.size());
}

std::string to_utf8(LAOBJ* x) {
  std::string out;
  for (char32_t c : chars_of(x)) append_utf8(out, c);
  return out;
}

std::wstring to_wide(LAOBJ* x) {
  std::u32string c = chars_of(x);
  return std::wstring(c.begin(), c.end());
}

LAOBJ* integer(long long value) { return ecl_make_int64_t(value); }
LAOBJ* real(double value) { return ecl_make_double_float(value); }

long long to_integer(LAOBJ* x) {
  if (ECL_FIXNUMP(x)) return ecl_fixnum(x);
  if (!is_integer(x)) type_error(x, "INTEGER");
  if (!ecl_numberp(x) || cl_integer_length(x) > ecl_make_fixnum(63)) type_error(x, "(SIGNED-BYTE 64)");
  return ecl_to_int64_t(x);
}

double to_double(LAOBJ* x) {
  if (!is_real(x)) type_error(x, "REAL");
  return ecl_to_double(x);
}

bool is_symbol(LAOBJ* x) noexcept { return ECL_SYMBOLP(x); }
bool is_keyword(LAOBJ* x) noexcept { return !Null(x) && ECL_SYMBOLP(x) && ecl_keywordp(x); }
bool is_string(LAOBJ* x) noexcept { return ECL_STRINGP(x); }
bool is_integer(LAOBJ* x) noexcept { return ECL_FIXNUMP(x) || (!ECL_IMMEDIATE(x) && x->d.t == t_bignum); }
bool is_real(LAOBJ* x) noexcept { return ECL_REAL_TYPE_P(ecl_t_of(x)); }
bool is_cons(LAOBJ* x) noexcept { return ECL_CONSP(x); }
bool is_list(LAOBJ* x) noexcept { return ECL_LISTP(x); }
bool is_function(LAOBJ* x) noexcept {
  cl_type t = ecl_t_of(x);
  return t == t_bytecodes || t == t_bclosure || t == t_cfun || t == t_cfunfixed || t == t_cclosure || t == t_instance;
}
bool is_package(LAOBJ* x) noexcept { return ecl_t_of(x) == t_package; }

LAOBJ* cons(LAOBJ* a, LAOBJ* d) { return ecl_cons(a, d); }
LAOBJ* car(LAOBJ* x) { return ECL_CONSP(x) ? ECL_CONS_CAR(x) : ECL_NIL; }
LAOBJ* cdr(LAOBJ* x) { return ECL_CONSP(x) ? ECL_CONS_CDR(x) : ECL_NIL; }

LAOBJ* list(std::initializer_list<LAOBJ*> items) {
  cl_object l = ECL_NIL;
  for (auto it = std::rbegin(items); it != std::rend(items); ++it) l = ecl_cons(*it ? *it : ECL_NIL, l);
  return l;
}

LAOBJ* list(const std::vector<Ref>& items) {
  cl_object l = ECL_NIL;
  for (auto it = items.rbegin(); it != items.rend(); ++it) l = ecl_cons(it->get(), l);
  return l;
}

std::vector<Ref> to_vector(LAOBJ* l) {
  std::vector<Ref> out;
  for (; ECL_CONSP(l); l = ECL_CONS_CDR(l)) out.emplace_back(ECL_CONS_CAR(l));
  return out;
}

std::size_t length(LAOBJ* l) {
  std::size_t n = 0;
  for (; ECL_CONSP(l); l = ECL_CONS_CDR(l)) ++n;
  return n;
}

LAOBJ* nth(LAOBJ* l, std::size_t n) {
  for (; ECL_CONSP(l); l = ECL_CONS_CDR(l), --n)
    if (n == 0) return ECL_CONS_CAR(l);
  return ECL_NIL;
}

LAOBJ* reverse(LAOBJ* l) {
  cl_object r = ECL_NIL;
  for (; ECL_CONSP(l); l = ECL_CONS_CDR(l)) r = ecl_cons(ECL_CONS_CAR(l), r);
  return r;
}

LAOBJ* plist_get(LAOBJ* plist, LAOBJ* key, LAOBJ* fallback) {
  for (cl_object l = plist; ECL_CONSP(l) && ECL_CONSP(ECL_CONS_CDR(l)); l = ECL_CONS_CDR(ECL_CONS_CDR(l)))
    if (ECL_CONS_CAR(l) == key) return ECL_CONS_CAR(ECL_CONS_CDR(l));
  return fallback ? fallback : ECL_NIL;
}

bool plist_has(LAOBJ* plist, LAOBJ* key) {
  for (cl_object l = plist; ECL_CONSP(l) && ECL_CONSP(ECL_CONS_CDR(l)); l = ECL_CONS_CDR(ECL_CONS_CDR(l)))
    if (ECL_CONS_CAR(l) == key) return true;
  return false;
}

LAOBJ* plist_put(LAOBJ* plist, LAOBJ* key, LAOBJ* value) {
  // Copy the list, replacing the first entry of key, or append the pair.
  cl_object head = ECL_NIL, tail = ECL_NIL;
  bool done = false;
  auto push = [&](cl_object x) {
    cl_object c = ecl_cons(x, ECL_NIL);
    if (Null(head))
      head = c;
    else
      ECL_RPLACD(tail, c);
    tail = c;
  };
  cl_object l = plist;
  for (; ECL_CONSP(l) && ECL_CONSP(ECL_CONS_CDR(l)); l = ECL_CONS_CDR(ECL_CONS_CDR(l))) {
    push(ECL_CONS_CAR(l));
    if (!done && ECL_CONS_CAR(l) == key) {
      push(value);
      done = true;
    } else {
      push(ECL_CONS_CAR(ECL_CONS_CDR(l)));
    }
  }
  if (!done) {
    push(key);
    push(value);
  }
  return head;
}

LAOBJ* plist_set(LAOBJ* plist, LAOBJ* key, LAOBJ* value) {
  cl_object last = ECL_NIL;
  for (cl_object l = plist; ECL_CONSP(l) && ECL_CONSP(ECL_CONS_CDR(l)); l = ECL_CONS_CDR(ECL_CONS_CDR(l))) {
    if (ECL_CONS_CAR(l) == key) {
      ECL_RPLACA(ECL_CONS_CDR(l), value);
      return plist;
    }
    last = ECL_CONS_CDR(l);
  }
  cl_object pair = ecl_cons(key, ecl_cons(value, ECL_NIL));
  if (Null(last)) return pair;
  ECL_RPLACD(last, pair);
  return plist;
}

void set_car(LAOBJ* c, LAOBJ* value) {
  if (!ECL_CONSP(c)) type_error(c, "CONS");
  ECL_RPLACA(c, value);
}

void set_cdr(LAOBJ* c, LAOBJ* value) {
  if (!ECL_CONSP(c)) type_error(c, "CONS");
  ECL_RPLACD(c, value);
}

std::string prin1(LAOBJ* x) {
  cl_object out;
  if (protected_apply(bridge_symbol("PRINT-VALUE"), cl_list(2, x, ECL_T), &out) != 0) return "#<unprintable>";
  return to_utf8(ECL_CONS_CAR(out));
}

std::string princ(LAOBJ* x) {
  cl_object out;
  if (protected_apply(bridge_symbol("PRINT-VALUE"), cl_list(2, x, ECL_NIL), &out) != 0) return "#<unprintable>";
  return to_utf8(ECL_CONS_CAR(out));
}

// ------------------------------------------------------------------ packages and specials

LAOBJ* find_package(std::string_view name) { return ecl_find_package_nolock(upcase_name(name)); }

LAOBJ* make_package(std::string_view name, const std::vector<std::string>& nicknames,
                    const std::vector<std::string>& uses) {
  cl_object nicks = ECL_NIL, use = ECL_NIL;
  for (auto it = nicknames.rbegin(); it != nicknames.rend(); ++it) nicks = ecl_cons(upcase_name(*it), nicks);
  for (auto it = uses.rbegin(); it != uses.rend(); ++it) use = ecl_cons(upcase_name(*it), use);
  return helper("ENSURE-PACKAGE", {upcase_name(name), nicks, use});
}

void export_symbol(LAOBJ* sym) {
  cl_object out;
  int status = protected_apply(ecl_make_symbol("EXPORT", "CL"), cl_list(2, sym, cl_symbol_package(sym)), &out);
  if (status != 0) throw Error(Error::Kind::formatted, make_result(status, out).error);
}

void reexport(LAOBJ* sym, std::string_view package) {
  export_symbol(sym);
  helper("REEXPORT", {sym, upcase_name(package)});
}

LAOBJ* current_package() { return ecl_symbol_value(ecl_make_symbol("*PACKAGE*", "CL")); }
void set_current_package(LAOBJ* package) { cl_set(ecl_make_symbol("*PACKAGE*", "CL"), package); }

void define_special(LAOBJ* sym, LAOBJ* value, Definition kind) {
  int k = kind == Definition::every_load ? 0 : kind == Definition::when_unbound ? 1 : 2;
  helper("DEFINE-SPECIAL", {sym, value, ecl_make_fixnum(k)});
}

bool boundp(LAOBJ* sym) { return ECL_SYMBOLP(sym) && ecl_boundp(ecl_process_env(), sym); }
LAOBJ* symbol_value(LAOBJ* sym) { return boundp(sym) ? ecl_symbol_value(sym) : ECL_NIL; }
void set_symbol_value(LAOBJ* sym, LAOBJ* value) {
  cl_object out;
  int status = protected_apply(ecl_make_symbol("SET", "CL"), cl_list(2, sym, value), &out);
  if (status != 0) throw Error(Error::Kind::formatted, make_result(status, out).error);
}

// ------------------------------------------------------------------ calling Lisp

Result apply(LAOBJ* fn, LAOBJ* arglist) {
  cl_object out = ECL_NIL;
  int status = protected_apply(fn, arglist, &out);
  return make_result(status, out);
}

Result call(LAOBJ* fn, std::initializer_list<LAOBJ*> args) { return apply(fn, list(args)); }

Result eval(LAOBJ* form) { return apply(ecl_make_symbol("EVAL", "CL"), ecl_list1(form)); }

Result eval_string(std::string_view source, bool read_eval) {
  return call(bridge_symbol("EVAL-STRING"), {string(source), read_eval ? ECL_T : ECL_NIL});
}

Result read_whole(std::string_view text) { return call(bridge_symbol("READ-WHOLE"), {string(text)}); }

Result read_from_string(std::string_view text, bool read_eval) {
  return call(bridge_symbol("READ-ONE"), {string(text), read_eval ? ECL_T : ECL_NIL});
}

// ------------------------------------------------------------------ errors

namespace {
std::string formatted_message(const std::string& control, LAOBJ* args) {
  if (Null(args)) return control;
  // The arguments are spread, as the Lisp error will spread them.
  Result r = apply(ecl_make_symbol("FORMAT", "CL"), ecl_cons(ECL_NIL, ecl_cons(string(control), args)));
  return r.ok ? to_utf8(r.value()) : control;
}
}  // namespace

Error::Error(Kind kind, std::string text, Ref datum, Ref expected, Ref format_args)
    : std::runtime_error(kind == Kind::formatted ? formatted_message(text, format_args.get()) : text),
      kind_(kind),
      text_(std::move(text)),
      datum_(std::move(datum)),
      expected_(std::move(expected)),
      format_args_(std::move(format_args)) {}

void wrong_argument_count(std::string_view function_name) {
  throw Error(Error::Kind::argument_count,
              "Wrong number of arguments passed to function " + std::string(function_name) + ".");
}

void type_error(LAOBJ* datum, std::string_view expected_type) {
  Result r = read_from_string(expected_type);
  cl_object type = r.ok ? r.value() : ECL_T;
  throw Error(Error::Kind::type, prin1(datum) + " is not of type " + std::string(expected_type) + ".", datum, type);
}

void error(std::string format_control, std::initializer_list<LAOBJ*> args) {
  throw Error(Error::Kind::formatted, std::move(format_control), {}, {}, Ref(list(args)));
}

const Result& checked(const Result& result, std::string_view context) {
  if (result.ok) return result;
  std::string text = context.empty() ? result.error : std::string(context) + ": " + result.error;
  // The text goes as an argument: a tilde in it is not a format directive.
  error("~A", {string(text)});
}

Result call_checked(LAOBJ* function_or_symbol, std::initializer_list<LAOBJ*> args, std::string_view context) {
  Result r = call(function_or_symbol, args);
  checked(r, context);
  return r;
}

Values::Values(std::initializer_list<LAOBJ*> many) : v{}, n(0) {
  for (LAOBJ* x : many)
    if (n < kMax) v[n++] = x ? x : ECL_NIL;
}

// ------------------------------------------------------------------ structures

bool is_structure(LAOBJ* x, LAOBJ* type) noexcept {
  return !ECL_IMMEDIATE(x) && !Null(x) && ECL_SYMBOLP(type) && !Null(si_structure_subtype_p(x, type));
}

LAOBJ* structure_slot(LAOBJ* x, LAOBJ* type, int index) {
  if (!is_structure(x, type))
    throw Error(Error::Kind::type, prin1(x) + " is not of type " + prin1(type) + ".", x, type);
  if (index < 0 || static_cast<cl_index>(index) >= ECL_STRUCT_LENGTH(x))
    throw Error(Error::Kind::formatted, "A " + prin1(type) + " has no slot " + std::to_string(index));
  return ECL_STRUCT_SLOT(x, index);
}

namespace {

// The class of a structure type, looked up once per type: finding a class
// takes the class table's lock, and structures are made on every call.
cl_object structure_class(cl_object type) {
  struct Known {
    Ref type, clas;
  };
  static auto* known = new std::vector<Known>();  // lives for the process
  for (const Known& k : *known)
    if (k.type.get() == type) return k.clas;
  cl_object clas = ECL_SYMBOLP(type) ? cl_find_class(2, type, ECL_NIL) : ECL_NIL;
  if (Null(clas) || ECL_CLASS_NAME(ECL_CLASS_OF(clas)) != g_structure_class) return ECL_NIL;
  known->push_back({Ref(type), Ref(clas)});
  return clas;
}

}  // namespace

LAOBJ* make_structure(LAOBJ* type, std::initializer_list<LAOBJ*> slots) {
  // What the structure's own constructor does: SI:MAKE-STRUCTURE of its class.
  cl_object clas = structure_class(type);
  if (Null(clas)) throw Error(Error::Kind::formatted, prin1(type) + " names no structure type");
  std::size_t count = 0;
  for (cl_object l = ECL_CLASS_SLOTS(clas); ECL_CONSP(l); l = ECL_CONS_CDR(l)) ++count;
  if (count != slots.size())
    throw Error(Error::Kind::formatted,
                "A " + prin1(type) + " has " + std::to_string(count) + " slots, not " + std::to_string(slots.size()));
  cl_object v[8];
  std::size_t n = 0;
  for (LAOBJ* x : slots) {
    if (n == 8) throw Error(Error::Kind::formatted, "Structures of more than 8 slots are made in Lisp");
    v[n++] = x ? x : ECL_NIL;
  }
  switch (n) {
    case 0:
      return si_make_structure(1, clas);
    case 1:
      return si_make_structure(2, clas, v[0]);
    case 2:
      return si_make_structure(3, clas, v[0], v[1]);
    case 3:
      return si_make_structure(4, clas, v[0], v[1], v[2]);
    case 4:
      return si_make_structure(5, clas, v[0], v[1], v[2], v[3]);
    case 5:
      return si_make_structure(6, clas, v[0], v[1], v[2], v[3], v[4]);
    case 6:
      return si_make_structure(7, clas, v[0], v[1], v[2], v[3], v[4], v[5]);
    case 7:
      return si_make_structure(8, clas, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    default:
      return si_make_structure(9, clas, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  }
}

// ------------------------------------------------------------------ foreign data

LAOBJ* wrap(void* object, std::string_view tag, void (*deleter)(void*)) {
  auto& all = tags();
  auto it = std::find_if(all.begin(), all.end(), [&](const Tag& t) { return t.name == tag; });
  if (it == all.end()) it = all.insert(all.end(), Tag{std::string(tag), Ref(keyword(tag)), nullptr});
  if (deleter) it->deleter = deleter;
  cl_object f = ecl_make_foreign_data(it->keyword, 0, object);
  if (deleter) {
    static const Ref* finalizer = new Ref(kept_symbol("%FINALIZE-FOREIGN", "HOST-BRIDGE"));  // lives for the process
    si_set_finalizer(f, *finalizer);
  }
  return f;
}

bool is_wrapped(LAOBJ* x, std::string_view tag) noexcept {
  if (ecl_t_of(x) != t_foreign) return false;
  cl_object t = x->foreign.tag;
  if (!ECL_SYMBOLP(t) || Null(t)) return false;
  cl_object name = ecl_symbol_name(t);
  cl_index n = ecl_length(name);
  if (n != tag.size()) return false;
  if (ecl_t_of(name) == t_base_string) return std::memcmp(name->base_string.self, tag.data(), n) == 0;
  for (cl_index i = 0; i < n; ++i)
    if (ecl_char(name, i) != static_cast<unsigned char>(tag[i])) return false;
  return true;
}

void* unwrap(LAOBJ* x, std::string_view tag) {
  if (!is_wrapped(x, tag)) type_error(x, "SI:FOREIGN-DATA");
  return x->foreign.data;
}

void finalize_foreign(cl_object f) {
  if (ecl_t_of(f) != t_foreign || !ECL_SYMBOLP(f->foreign.tag)) return;
  const auto& all = tags();
  auto it = std::find_if(all.begin(), all.end(), [&](const Tag& t) { return t.keyword.get() == f->foreign.tag; });
  if (it != all.end() && it->deleter && f->foreign.data) it->deleter(f->foreign.data);
  f->foreign.data = nullptr;
}

}  // namespace lisp

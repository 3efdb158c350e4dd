// The plug-ins' half of the one door between C++ and the embedded Lisp: values
// and their holder, makers and readers, calls into Lisp, errors, and the
// registration of C++ functions. The host's own half (boot, collection,
// structures, foreign data) is host/lisp/bridge.h; only host/lisp/ sees the
// Lisp implementation's headers.
//
// The rules that keep the process sound:
//  - C++ calls Lisp only through call()/apply()/eval_*()/with_bindings(): a
//    Lisp error, or any non-local exit, stops there and comes back as a Result
//    (or a lisp::Error), never as a jump over C++ frames.
//  - Readers and conversions check their argument: a wrong type is the host's
//    type error (lisp::Error), raised in C++.
//  - C++ functions registered with defun() run guarded: a C++ exception becomes
//    a Lisp error after every C++ object of the body is gone.
//  - A Lisp value kept beyond the current call lives in a Ref (which pins it
//    where the collector looks), never as a raw LAOBJ* in heap or static memory.
//    Raw LAOBJ* locals on the stack are fine.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/plugin/laobj.h"

namespace lisp {

// ---------------------------------------------------------------- holder

// NIL, fixnums and characters: values held in the pointer itself, which the
// collector never moves or frees (the tags are checked where the pins live).
inline bool is_immediate(LAOBJ* x) noexcept {
  auto bits = reinterpret_cast<std::uintptr_t>(x);
  return bits == 1 || (bits & 3) >= 2;
}

// Keeps one Lisp value alive for as long as the Ref exists; may live in any
// C++ container. Copies pin the value again; a default Ref holds NIL.
class Ref {
 public:
  Ref() noexcept : object_(nil_object()), slot_(-1) {}
  // NOLINTNEXTLINE(google-explicit-constructor): a Ref stands for its value
  Ref(LAOBJ* object) : object_(object ? object : nil_object()), slot_(-1) {
    if (!is_immediate(object_)) slot_ = pin(object_);
  }
  Ref(const Ref& other) : Ref(other.object_) {}
  Ref(Ref&& other) noexcept : object_(other.object_), slot_(other.slot_) { other.clear(); }
  Ref& operator=(const Ref& other);
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      release();
      object_ = other.object_;
      slot_ = other.slot_;
      other.clear();
    }
    return *this;
  }
  ~Ref() { release(); }

  LAOBJ* get() const noexcept { return object_; }
  operator LAOBJ*() const noexcept { return object_; }  // NOLINT(google-explicit-constructor)

 private:
  // Moves and ends are inline: a value is handed on many times for each
  // time it is pinned. NIL is the Lisp's immediate value 1 (checked where
  // the pins live).
  static LAOBJ* nil_object() noexcept { return reinterpret_cast<LAOBJ*>(std::uintptr_t{1}); }
  static std::int32_t pin(LAOBJ* object);
  static void unpin(std::int32_t slot) noexcept;
  void clear() noexcept {
    object_ = nil_object();
    slot_ = -1;
  }
  void release() noexcept {
    if (slot_ >= 0) unpin(slot_);
    clear();
  }
  LAOBJ* object_;
  std::int32_t slot_;  // -1: nothing pinned (NIL or an immediate value)
};

// ---------------------------------------------------------------- makers and readers

LAOBJ* nil() noexcept;
LAOBJ* t() noexcept;
bool is_nil(LAOBJ* x) noexcept;
bool eq(LAOBJ* a, LAOBJ* b) noexcept;
bool equal(LAOBJ* a, LAOBJ* b);

LAOBJ* keyword(std::string_view name);
// Interns name (taken as is: pass upper case for ordinary symbols) in package.
// A new name in a locked package (COMMON-LISP, say) is refused with
// lisp::Error; a symbol already there is answered.
LAOBJ* symbol(std::string_view name, std::string_view package);
// The symbol accessible in package under name, or NIL; second value via *found.
LAOBJ* find_symbol(std::string_view name, std::string_view package, bool* found = nullptr);
LAOBJ* find_symbol(std::string_view name, LAOBJ* package, bool* found = nullptr);
// symbol(name, package), interned on first use and kept for the process: for
// the names code calls or reads on every call, where interning anew would cost
// more than the call itself. A symbol later uninterned stays the one answered.
LAOBJ* kept_symbol(std::string_view name, std::string_view package);
std::string symbol_name(LAOBJ* symbol);
std::string package_name(LAOBJ* package);

LAOBJ* string(std::string_view utf8);
LAOBJ* wstring(std::wstring_view text);
std::string to_utf8(LAOBJ* string_or_symbol);
std::wstring to_wide(LAOBJ* string_or_symbol);

LAOBJ* integer(long long value);
LAOBJ* real(double value);
long long to_integer(LAOBJ* x);
double to_double(LAOBJ* x);  // any real number

bool is_symbol(LAOBJ* x) noexcept;
bool is_keyword(LAOBJ* x) noexcept;
bool is_string(LAOBJ* x) noexcept;
bool is_integer(LAOBJ* x) noexcept;
bool is_real(LAOBJ* x) noexcept;
bool is_double_float(LAOBJ* x) noexcept;  // what real() makes
bool is_cons(LAOBJ* x) noexcept;
bool is_list(LAOBJ* x) noexcept;
bool is_function(LAOBJ* x) noexcept;
bool is_package(LAOBJ* x) noexcept;

LAOBJ* cons(LAOBJ* car, LAOBJ* cdr);
LAOBJ* car(LAOBJ* x);  // NIL for NIL and for non-conses
LAOBJ* cdr(LAOBJ* x);
LAOBJ* list(std::initializer_list<LAOBJ*> items);
LAOBJ* list(const std::vector<Ref>& items);
std::vector<Ref> to_vector(LAOBJ* list);  // of a proper list
std::size_t length(LAOBJ* list);          // of a proper list
LAOBJ* nth(LAOBJ* list, std::size_t n);   // NIL past the end
LAOBJ* reverse(LAOBJ* list);

// Conses for a build that makes thousands of short lists: the collector hands
// out a block of cells at a time, instead of being called for each. A batch
// lives on the stack only: the cells not yet handed out hang from the
// pointer it keeps there, where the collector looks, and are the collector's
// again once the batch is gone.
class ConsBatch {
 public:
  ConsBatch() = default;
  ConsBatch(const ConsBatch&) = delete;
  ConsBatch& operator=(const ConsBatch&) = delete;
  static void* operator new(std::size_t) = delete;
  static void* operator new[](std::size_t) = delete;
  LAOBJ* cons(LAOBJ* car, LAOBJ* cdr);

 private:
  void* free_ = nullptr;
};

// Property lists: fresh lists, the argument is never changed.
LAOBJ* plist_get(LAOBJ* plist, LAOBJ* key, LAOBJ* fallback = nullptr);
bool plist_has(LAOBJ* plist, LAOBJ* key);
LAOBJ* plist_put(LAOBJ* plist, LAOBJ* key, LAOBJ* value);
// Destructive: changes key's value in place when present, else appends the
// pair at the end. Answers the list (a new one only when plist was empty).
LAOBJ* plist_set(LAOBJ* plist, LAOBJ* key, LAOBJ* value);
void set_car(LAOBJ* cons, LAOBJ* value);
void set_cdr(LAOBJ* cons, LAOBJ* value);

std::string prin1(LAOBJ* x);  // printed as READ would take it back
std::string princ(LAOBJ* x);  // printed for a person
// Printed into a message (as prin1, or as princ when !escape), bounded: shared
// and circular structure marked #n=, lists cut short after 32 elements and
// 8 levels. Error texts print the values they show the same way.
std::string shown(LAOBJ* x, bool escape = true);
// A result printed whole for a person, as prin1 but never without end:
// lists cut short only after 10000 elements and 100 levels, and a circular
// list marked #n= (shared parts of one that is none are printed plainly).
std::string shown_result(LAOBJ* x);

// ---------------------------------------------------------------- packages and specials

LAOBJ* find_package(std::string_view name);  // NIL when there is none
// Makes the package (or answers the existing one, adding any missing
// nicknames and uses).
LAOBJ* make_package(std::string_view name, const std::vector<std::string>& nicknames,
                    const std::vector<std::string>& uses);
// Sizes the empty symbol tables of package for count symbols at once: a
// table grown step by step hashes every name again at each step.
void reserve_symbols(LAOBJ* package, std::size_t count);
void export_symbol(LAOBJ* symbol);
// Makes symbol accessible in package (importing it, shadowing any other
// symbol of that name there) and exports it from package: one symbol, two
// spellings (bare in OLI users, qualified in its home package).
void reexport(LAOBJ* symbol, std::string_view package);
LAOBJ* current_package();
void set_current_package(LAOBJ* package);

enum class Definition {
  every_load,    // set on every load: a reload restores the factory value
  when_unbound,  // set only when unbound: a reload keeps the value
  constant,      // fixed at load
};
void define_special(LAOBJ* symbol, LAOBJ* value, Definition kind);
bool boundp(LAOBJ* symbol);
LAOBJ* symbol_value(LAOBJ* symbol);  // NIL when unbound
void set_symbol_value(LAOBJ* symbol, LAOBJ* value);

// ---------------------------------------------------------------- calling Lisp

struct Result {
  bool ok = false;
  std::vector<Ref> values;
  std::string error;  // the condition's text when !ok
  LAOBJ* value() const { return values.empty() ? nil() : values.front().get(); }
};

Result call(LAOBJ* function_or_symbol, std::initializer_list<LAOBJ*> args);
Result apply(LAOBJ* function_or_symbol, LAOBJ* arglist);
Result eval(LAOBJ* form);
// Reads every form of source and evaluates it in the current package; the
// values of the last form. read_eval governs #. in the text.
Result eval_string(std::string_view source, bool read_eval);
// As eval_string with *read-eval* off, for a text of definitions: each
// top-level DEFUN or DEFMACRO of a name not yet defined (and with no
// documentation string) is made on its first use. The name is defined at once
// by a stand-in that makes the definition, then does what it does; a stand-in
// kept from before a redefinition goes on doing what the text's definition
// does. Most of the host's and plug-ins' own functions are never called in a
// session, and compiling them is most of what loading their texts costs.
Result eval_definitions(std::string_view source);
// Reads one object from text with *read-eval* off (unless asked).
Result read_from_string(std::string_view text, bool read_eval = false);
// Reads exactly one object that takes the whole text, *read-eval* off; any
// other text (trailing characters, an unbalanced parenthesis) fails.
Result read_whole(std::string_view text);

// The call's Result when it succeeded; otherwise raises lisp::Error with the
// condition's text, after context and ": " when context is given.
const Result& checked(const Result& result, std::string_view context = {});
Result call_checked(LAOBJ* function_or_symbol, std::initializer_list<LAOBJ*> args, std::string_view context = {});

// ---------------------------------------------------------------- dynamic bindings

// A special variable and the value it is bound to.
using Binding = std::pair<LAOBJ*, LAOBJ*>;
// Runs body with each symbol bound as a special variable to its value (as
// PROGV binds), seen by everything body calls; the bindings end however body
// ends, with no restore left to a destructor. An exception thrown by body is
// thrown on after the bindings are undone. A symbol that cannot be bound (a
// constant, a non-symbol) is refused with lisp::Error before body runs.
void with_bindings(std::initializer_list<Binding> bindings, const std::function<void()>& body);

// ---------------------------------------------------------------- errors raised from C++

// Thrown by C++ code (also by a registered body); becomes the Lisp error of
// its kind when it leaves a registered function, or a failed Result text.
class Error : public std::runtime_error {
 public:
  enum class Kind { argument_count, type, formatted };
  Error(Kind kind, std::string text, Ref datum = {}, Ref expected = {}, Ref format_args = {});
  Kind kind() const noexcept { return kind_; }
  LAOBJ* datum() const noexcept { return datum_; }
  LAOBJ* expected_type() const noexcept { return expected_; }
  LAOBJ* format_args() const noexcept { return format_args_; }
  // The format control for formatted errors; the message for the others.
  const std::string& text() const noexcept { return text_; }

 private:
  Kind kind_;
  std::string text_;
  Ref datum_, expected_, format_args_;
};

[[noreturn]] void wrong_argument_count(std::string_view function_name);
// expected_type is a type specifier in Lisp syntax ("KEYWORD", "(OR NULL STRING)").
[[noreturn]] void type_error(LAOBJ* datum, std::string_view expected_type);
[[noreturn]] void error(std::string format_control, std::initializer_list<LAOBJ*> args = {});

// ---------------------------------------------------------------- registering C++ functions

// Up to eight Lisp values answered by a registered function.
struct Values {
  static constexpr int kMax = 8;
  LAOBJ* v[kMax];
  int n = 0;
  Values() : v{}, n(0) {}
  Values(LAOBJ* one) : v{one}, n(1) {}  // NOLINT(google-explicit-constructor)
  Values(std::initializer_list<LAOBJ*> many);
  static Values none() {
    Values r;
    r.n = 0;
    return r;
  }
};

struct Signature;

// The arguments of one call, parsed against the registered lambda list. Lives
// on the dispatcher's stack only.
class Args {
 public:
  static constexpr int kMaxParams = 24;
  // By parameter name (as written in the lambda list, any case): required,
  // &optional, &key or &rest. NIL when not given.
  LAOBJ* operator[](std::string_view name) const;
  // By position among required and &optional parameters.
  LAOBJ* at(int index) const;
  bool supplied(std::string_view name) const;
  LAOBJ* rest() const { return rest_; }
  int count() const { return count_; }  // arguments actually passed
  const std::string& function_name() const;

 private:
  friend struct Dispatch;
  const Signature* signature_ = nullptr;
  LAOBJ* slot_[kMaxParams] = {};
  bool supplied_[kMaxParams] = {};
  LAOBJ* rest_ = nullptr;
  int count_ = 0;
};

using Body = std::function<Values(const Args&)>;

// Registers name in package as a Lisp function of the given lambda list, e.g.
// "(obj &optional (n 1) &key attachment (sysid nil sysid-p) &rest more)".
// Defaults in the list are ignored (absent parameters read NIL; ask
// supplied()). A function of OLI is exported from it. Answers the symbol.
LAOBJ* defun(std::string_view package, std::string_view name, std::string_view lambda_list, Body body);
LAOBJ* defun(LAOBJ* package, std::string_view name, std::string_view lambda_list, Body body);
// An anonymous Lisp function of the given lambda list running body, guarded as
// defun's are; name is used in its error texts. Each call records one more
// entry for the life of the process: make functions at load, not per call.
LAOBJ* function(std::string_view name, std::string_view lambda_list, Body body);

}  // namespace lisp

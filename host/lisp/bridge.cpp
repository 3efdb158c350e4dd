// Boot and the protected call: the one place where C++ enters Lisp, and the
// calls built on it (call, apply, eval, reading, dynamic bindings).
//
// Only host/lisp/ sees the Lisp implementation's headers. Any implementation
// call that can signal a Lisp error is made through the protected core below,
// never bare from a C++ frame with live objects. The other files of the
// bridge: values.cpp (makers and readers), packages.cpp (symbols, packages,
// specials), pins.cpp (the holder), errors.cpp (lisp::Error), foreign.cpp
// (structures and foreign data), dispatch.cpp (registered C++ functions).
#include <fenv.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <unordered_map>

#include "host/lisp/bridge_internal.h"
#include "host/lisp/quit.h"

namespace lisp {
namespace {

bool g_booted = false;

// The prelude: the bridge's package and the pins' vector.
constexpr const char* kPrelude = R"LISP(
(unless (find-package "HOST-BRIDGE") (make-package "HOST-BRIDGE" :use '("COMMON-LISP")))
(in-package "HOST-BRIDGE")
(defvar *pinned* (make-array 256 :initial-element nil))
(define-condition host-program-error (simple-error program-error) ())
)LISP";

// The helpers themselves, each made when first called.
constexpr const char* kHelpers = R"LISP(
(in-package "HOST-BRIDGE")
(defun signal-native-error (kind a b c)
  (ecase kind
    (0 (error 'host-program-error :format-control "~A" :format-arguments (list a)))
    (1 (error 'simple-type-error :datum a :expected-type b
              :format-control "~S is not of type ~S." :format-arguments (list a b)))
    (2 (error 'simple-error :format-control a :format-arguments b))
    (3 (error 'simple-error :format-control "~A" :format-arguments (list a)))))
(defmacro with-bounded-printing (&body body)
  `(let ((*print-circle* t) (*print-length* 32) (*print-level* 8) (*print-readably* nil)) ,@body))
(defun condition-text (c)
  (handler-case (with-bounded-printing (princ-to-string c))
    (serious-condition () (format nil "Unprintable error of type ~S" (type-of c)))))
(defun eval-string (text read-eval)
  (let ((*read-eval* read-eval) (values '()) (eof '#:eof) (start 0))
    (loop
      (multiple-value-bind (form next) (read-from-string text nil eof :start start)
        (when (eq form eof) (return))
        (setq start next)
        (setq values (multiple-value-list (eval form)))))
    (values-list values)))
(defun print-value (x escape) (write-to-string x :pretty nil :escape escape))
(defun format-bounded (control args) (with-bounded-printing (apply #'format nil control args)))
(defun show-value (x escape) (with-bounded-printing (write-to-string x :pretty nil :escape escape)))
(defun circular-list-p (x)
  (let ((path (make-hash-table :test 'eq)) (done (make-hash-table :test 'eq)))
    (labels ((walk (x depth)
               (when (> depth 1000) (return-from circular-list-p t))
               (let ((chain '()))
                 (loop while (and (consp x) (not (gethash x done)))
                       do (when (gethash x path) (return-from circular-list-p t))
                          (setf (gethash x path) t)
                          (push x chain)
                          (walk (car x) (1+ depth))
                          (setq x (cdr x)))
                 (dolist (c chain) (remhash c path) (setf (gethash c done) t)))))
      (walk x 0)
      nil)))
(defun show-result (x)
  (let ((*print-circle* (circular-list-p x)) (*print-length* 10000) (*print-level* 100) (*print-readably* nil))
    (write-to-string x :pretty nil :escape t)))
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

// The protected core's catch tag and handler cluster, made at boot; their
// places are registered with the collector as roots.
cl_object g_handler_tag = ECL_NIL;
cl_object g_handler_cluster = ECL_NIL;

// The exit status a Lisp program asked for with QUIT, -1 while none did.
int g_quit_status = -1;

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
  ECL_CATCH_ALL_IF_CAUGHT {
    status = 2;
    // QUIT unwinds to the outermost frame and would end the process from
    // there; stopped here, it is kept as a request the program obeys.
    if (env->nlj_fr == env->frs_org) {
      cl_object code = ECL_SYM_VAL(env, ecl_make_symbol("*PROGRAM-EXIT-CODE*", "EXT"));
      g_quit_status = ECL_FIXNUMP(code) ? static_cast<int>(ecl_fixnum(code) & 0xff) : 0;
      status = 3;
    }
  }
  ECL_CATCH_ALL_END;
  return status;
}

std::optional<int> quit_requested() {
  if (g_quit_status < 0) return std::nullopt;
  return g_quit_status;
}

void forget_quit_request() { g_quit_status = -1; }

// The bridge's helpers are named on every call through them: each name is
// interned once. The pins behind lisp::Ref are found through here, so the
// symbols are kept raw, not as Refs (kept_symbol); their package keeps them.
cl_object bridge_symbol(const char* name) {
  static auto* known = new std::unordered_map<std::string, cl_object>();  // lives for the process
  auto it = known->find(name);
  if (it != known->end()) return it->second;
  cl_object s = _ecl_intern(name, ecl_find_package_nolock(ecl_make_constant_base_string("HOST-BRIDGE", -1)));
  known->emplace(name, s);
  return s;
}

Result result_of(int status, cl_object out) {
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
  if (status == 3) {
    r.error = "The Lisp program quit.";
    return r;
  }
  cl_object text = ECL_NIL;
  int s = protected_apply(bridge_symbol("CONDITION-TEXT"), ecl_list1(out), &text);
  r.error = (s == 0 && !Null(text)) ? to_utf8(ECL_CONS_CAR(text)) : std::string("Unprintable error");
  return r;
}

cl_object call_helper(const char* name, std::initializer_list<cl_object> args) {
  cl_object list = ECL_NIL;
  for (auto it = std::rbegin(args); it != std::rend(args); ++it) list = ecl_cons(*it, list);
  cl_object out = ECL_NIL;
  int status = protected_apply(bridge_symbol(name), list, &out);
  if (status != 0) throw Error(Error::Kind::formatted, result_of(status, out).error);
  return Null(out) ? ECL_NIL : ECL_CONS_CAR(out);
}

// ------------------------------------------------------------------ dynamic bindings

namespace {

// What a bound body needs, on with_bindings' stack.
struct BoundBody {
  const std::function<void()>* body;
  std::exception_ptr failure;
};

// Runs the body. Nothing it throws leaves here: it would cross the Lisp frame
// that holds the bindings.
void run_bound_body(BoundBody* bound) noexcept {
  try {
    (*bound->body)();
  } catch (...) {
    bound->failure = std::current_exception();
  }
}

// HOST-BRIDGE::%CALL-WITH-BINDINGS: binds the symbols to the values as PROGV
// does, runs the body the foreign pointer names, and undoes the bindings. No
// destructible locals: a failed binding unwinds from here to the protected
// core, which undoes whatever was bound.
cl_object call_with_bindings_entry(cl_object symbols, cl_object values, cl_object body) {
  cl_env_ptr env = ecl_process_env();
  cl_index bound = ecl_progv(env, symbols, values);
  run_bound_body(reinterpret_cast<BoundBody*>(body->foreign.data));
  ecl_bds_unwind(env, bound);
  env->nvalues = 0;
  return ECL_NIL;
}

}  // namespace

void with_bindings(std::initializer_list<Binding> bindings, const std::function<void()>& body) {
  cl_object symbols = ECL_NIL, values = ECL_NIL;
  for (auto it = std::rbegin(bindings); it != std::rend(bindings); ++it) {
    cl_object symbol = it->first ? it->first : ECL_NIL;
    if (!ECL_SYMBOLP(symbol)) type_error(symbol, "SYMBOL");
    symbols = ecl_cons(symbol, symbols);
    values = ecl_cons(it->second ? it->second : ECL_NIL, values);
  }
  // Interned: its package keeps it.
  static const cl_object entry = bridge_symbol("%CALL-WITH-BINDINGS");
  BoundBody bound{&body, nullptr};
  cl_object out = ECL_NIL;
  int status = protected_apply(entry, cl_list(3, symbols, values, ecl_make_foreign_data(ECL_NIL, 0, &bound)), &out);
  if (bound.failure) std::rethrow_exception(bound.failure);
  if (status != 0) throw Error(Error::Kind::formatted, result_of(status, out).error);
}

// ------------------------------------------------------------------ boot

void boot() {
  if (g_booted) return;
  ecl_set_option(ECL_OPT_TRAP_SIGFPE, 0);
  ecl_set_option(ECL_OPT_TRAP_SIGSEGV, 0);
  ecl_set_option(ECL_OPT_TRAP_SIGINT, 0);
  ecl_set_option(ECL_OPT_TRAP_SIGBUS, 0);
  ecl_set_option(ECL_OPT_SIGNAL_HANDLING_THREAD, 0);
  // One marker: the collector marks in the thread that collects. The host's
  // heap is small (a few to some tens of megabytes), so a thread per core
  // costs more to start and wake than it saves, and on a busy machine a
  // collection waits for the slowest of them. GC_MARKERS in the environment
  // still decides where it is set.
  GC_set_markers_count(1);
  static char arg0[] = "modeler";
  static char* argv[] = {arg0, nullptr};
  cl_boot(1, argv);
  // C++ arithmetic keeps IEEE semantics: no floating-point traps.
  fedisableexcept(FE_ALL_EXCEPT);
  ecl_register_root(&g_handler_tag);
  ecl_register_root(&g_handler_cluster);
  g_handler_tag = ecl_list1(ECL_NIL);  // a fresh cons: eq to nothing else
  g_handler_cluster =
      ECL_CONS_CAR(si_bind_simple_handlers(g_handler_tag, ecl_list1(ecl_make_symbol("SERIOUS-CONDITION", "CL"))));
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
  init_pins();
  ecl_def_c_function(bridge_symbol("%CALL-WITH-BINDINGS"),
                     reinterpret_cast<cl_objectfn_fixed>(reinterpret_cast<void (*)()>(call_with_bindings_entry)), 3);
  if (!eval_definitions(kHelpers).ok) std::abort();
  // Leave the user in CL-USER, as a fresh image would.
  cl_set(ecl_make_symbol("*PACKAGE*", "CL"), ecl_find_package_nolock(ecl_make_constant_base_string("CL-USER", -1)));
  register_dispatch();
}

bool booted() { return g_booted; }

void collect_garbage() {
  cl_object out;
  protected_apply(ecl_make_symbol("GC", "SI"), ecl_list1(ECL_T), &out);
}

namespace {

// While collections are held, a heap grown past this is collected as usual
// again: a start that makes more garbage than this (a large customization's
// load, say) is not left to grow without bound.
constexpr GC_word kHeldHeapLimit = GC_word{64} << 20;
int g_holds = 0;
bool g_released = false;
GC_on_heap_resize_proc g_previous_on_resize = nullptr;

// Called by the collector as the heap grows, with its lock held (so
// GC_enable, which takes the lock, cannot be called here).
void release_when_large(GC_word heap_size) {
  if (g_previous_on_resize) g_previous_on_resize(heap_size);
  if (g_holds > 0 && !g_released && heap_size > kHeldHeapLimit) {
    g_released = true;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    --GC_dont_gc;  // what GC_enable does under the lock
#pragma GCC diagnostic pop
  }
}

}  // namespace

void hold_collections() {
  if (g_holds++ > 0) return;
  g_released = false;
  g_previous_on_resize = GC_get_on_heap_resize();
  GC_set_on_heap_resize(release_when_large);
  GC_disable();
}

void resume_collections() {
  if (g_holds == 0 || --g_holds > 0) return;
  GC_set_on_heap_resize(g_previous_on_resize);
  if (!g_released) GC_enable();
}
std::size_t collection_count() { return GC_get_gc_no(); }

// ------------------------------------------------------------------ calling Lisp

Result apply(LAOBJ* fn, LAOBJ* arglist) {
  cl_object out = ECL_NIL;
  int status = protected_apply(fn, arglist, &out);
  return result_of(status, out);
}

Result call(LAOBJ* fn, std::initializer_list<LAOBJ*> args) { return apply(fn, list(args)); }

Result eval(LAOBJ* form) {
  static const cl_object evalf = ecl_make_symbol("EVAL", "CL");  // interned: kept by its package
  return apply(evalf, ecl_list1(form));
}

Result eval_string(std::string_view source, bool read_eval) {
  return call(bridge_symbol("EVAL-STRING"), {string(source), read_eval ? ECL_T : ECL_NIL});
}

Result read_whole(std::string_view text) { return call(bridge_symbol("READ-WHOLE"), {string(text)}); }

Result read_from_string(std::string_view text, bool read_eval) {
  return call(bridge_symbol("READ-ONE"), {string(text), read_eval ? ECL_T : ECL_NIL});
}

}  // namespace lisp

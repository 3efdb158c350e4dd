// Model files (see model_file.h): the documents are made and read in the
// exchange library (model_file_xcaf.cpp), opened the first time a model file
// is saved or opened; the Lisp functions stay here.
//
// OLI: (host-save-model file) -> T; (host-open-model file) -> T.
#include "host/modeling/model_file.h"

#include <string>

#include "host/geometry/exchange.h"
#include "host/model/model_values.h"
#include "host/modeling/modeling.h"
#include "host/plugin/data_reader.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

using Entry = void (*)(const std::filesystem::path*);

[[noreturn]] void raise(const std::string& text) { lisp::error("~A", {lisp::string(text)}); }

// An attribute value is kept as plain data that the safe data reader takes
// back (never the Lisp reader: a model file comes from outside the process).
// Numbers that are integers, ratios or double floats, strings, NIL and
// keywords with plain names stand as they are; everything else is a list
// whose first element says what it is:
//   (:list e ...)                  a proper list
//   (:dotted e ... tail)           a list ending in a non-NIL atom
//   (:symbol "PACKAGE" "NAME")     any other symbol (T among them)
//   (:single d)                    a single float, as the double of its value
//   (:character code)
//   (:structure "PACKAGE" "NAME" slot ...)  a structure, its slots in order
// Saving refuses what cannot be so written (a circular list, a non-finite
// float, a function, a symbol without a package); opening refuses what does
// not name an existing package, symbol or structure.
constexpr const char* kValuesLisp = R"LISP(
(host-bridge::ensure-package "HOST-MODEL-FILE" () '("COMMON-LISP"))
(in-package "HOST-MODEL-FILE")
(defvar *budget* 0)
(defun plain-name-p (name)
  (and (plusp (length name))
       (notany (lambda (c) (or (lower-case-p c) (> (char-code c) 126) (< (char-code c) 33)
                               (find c "()'`,;\"|\\#:")))
               name)
       (notevery (lambda (c) (char= c #\.)) name)
       (not (and (find (char name 0) "0123456789+-.^_") (find-if #'digit-char-p name)))))
(defun finite-p (x) (and (= x x) (<= (abs x) most-positive-double-float)))
(defun encode (x depth)
  (when (> depth 60) (error "it is nested too deeply"))
  (when (minusp (decf *budget*)) (error "it is too large or circular"))
  (typecase x
    (null nil)
    (keyword (if (plain-name-p (symbol-name x)) x (list :symbol "KEYWORD" (symbol-name x))))
    (symbol (let ((p (symbol-package x)))
              (unless p (error "the symbol ~S has no package" x))
              (list :symbol (package-name p) (symbol-name x))))
    ((or integer ratio) x)
    (double-float (if (finite-p x) x (error "the number ~S is not finite" x)))
    (single-float (if (finite-p x) (list :single (coerce x 'double-float)) (error "the number ~S is not finite" x)))
    (string (coerce x '(simple-array character (*))))
    (character (list :character (char-code x)))
    (cons (let ((items '()) (tail x))
            (loop while (consp tail)
                  do (push (encode (car tail) (1+ depth)) items)
                     (setf tail (cdr tail))
                     (when (minusp (decf *budget*)) (error "it is too large or circular")))
            (if (null tail)
                (list* :list (nreverse items))
                (list* :dotted (nreverse (cons (encode tail (1+ depth)) items))))))
    (structure-object
     (let* ((class (class-of x)) (name (class-name class)))
       (list* :structure (package-name (symbol-package name)) (symbol-name name)
              (mapcar (lambda (s) (encode (slot-value x (clos:slot-definition-name s)) (1+ depth)))
                      (clos:class-slots class)))))
    (t (error "a ~S is no data that can be saved" (type-of x)))))
(defun encode-text (x)
  (let ((*budget* (expt 2 20)))
    (let ((data (encode x 0)))
      (with-standard-io-syntax
        (let ((*print-readably* nil) (*print-circle* nil)) (prin1-to-string data))))))
(defun text-arg (x) (if (stringp x) x (error "~S is not a name" x)))
(defun decode (x)
  (if (atom x)
      (if (or (null x) (keywordp x) (realp x) (stringp x)) x (error "~S is no saved value" x))
      (let ((args (cdr x)))
        (case (car x)
          (:list (mapcar #'decode args))
          (:dotted (let ((items (mapcar #'decode args)))
                     (when (< (length items) 2) (error "a dotted list of fewer than two values"))
                     (setf (cdr (last items 2)) (car (last items)))
                     items))
          (:symbol (destructuring-bind (package name) args
                     (let ((p (find-package (text-arg package))))
                       (unless p (error "there is no package ~A" package))
                       (values (intern (text-arg name) p)))))
          (:single (destructuring-bind (d) args
                     (unless (and (realp d) (<= (abs d) most-positive-single-float)) (error "~S is no single float" d))
                     (coerce d 'single-float)))
          (:character (destructuring-bind (code) args
                        (unless (and (integerp code) (< -1 code char-code-limit) (code-char code))
                          (error "~S is no character" code))
                        (code-char code)))
          (:structure (destructuring-bind (package name &rest slots) args
                        (let* ((p (find-package (text-arg package)))
                               (symbol (and p (find-symbol (text-arg name) p)))
                               (class (and symbol (find-class symbol nil))))
                          (unless (typep class 'structure-class) (error "there is no structure ~A::~A" package name))
                          (let ((defs (clos:class-slots class)) (object (allocate-instance class)))
                            (unless (= (length defs) (length slots)) (error "the structure ~A has other slots" name))
                            (loop for s in defs for v in slots
                                  do (setf (slot-value object (clos:slot-definition-name s)) (decode v)))
                            object))))
          (t (error "~S is no saved value" x))))))
)LISP";

// Plain data reads with integers of any length a value may hold (the model
// refuses longer ones when they are written), and a saved -0.0 is -0.0.
plain_data::Limits value_limits() {
  plain_data::Limits limits;
  limits.max_digits = kMaxValueDigits;
  limits.keep_negative_zero = true;
  return limits;
}

// The text an attribute value is saved as; a Lisp error naming what cannot be saved.
std::string value_text(const std::string& attribute, LAOBJ* value) {
  lisp::Result r = lisp::call(lisp::kept_symbol("ENCODE-TEXT", "HOST-MODEL-FILE"), {value});
  if (!r.ok) raise("the attribute \"" + attribute + "\" holds a value that cannot be saved: " + r.error);
  std::string text = lisp::to_utf8(r.value());
  plain_data::ReadResult back = plain_data::read(text, lisp::find_package("KEYWORD"), value_limits());
  if (!back.ok) raise("the attribute \"" + attribute + "\" holds a value that cannot be read back: " + back.error);
  return text;
}

lisp::Ref read_value(const std::string& text) {
  plain_data::ReadResult data = plain_data::read(text, lisp::find_package("KEYWORD"), value_limits());
  if (!data.ok) raise("an attribute value cannot be read: " + data.error);
  lisp::Result r = lisp::call(lisp::kept_symbol("DECODE", "HOST-MODEL-FILE"), {data.value()});
  if (!r.ok) raise("an attribute value cannot be read: " + r.error);
  return r.value();
}

// The encoder and decoder are defined the first time a model file is saved
// or opened: start-up does not pay for them.
void define_value_functions() {
  static bool defined = false;
  if (defined) return;
  // Its in-package forms change only the binding made here, never the
  // package the session's next form is read in.
  lisp::with_bindings({{lisp::symbol("*PACKAGE*", "COMMON-LISP"), lisp::find_package("CL-USER")}},
                      [] { lisp::checked(lisp::eval_definitions(kValuesLisp), "model file values"); });
  defined = true;
}

std::filesystem::path file_arg(LAOBJ* x, const char* caller) {
  if (lisp::is_string(x)) return lisp::to_utf8(x);
  lisp::Result r = lisp::call(lisp::symbol("NAMESTRING", "COMMON-LISP"), {x});
  if (!r.ok) bad_argument(caller, "a file name", x);
  return lisp::to_utf8(r.value());
}

lisp::Values host_save_model(const lisp::Args& a) {
  save_model(file_arg(a["file"], "HOST-SAVE-MODEL"));
  return lisp::t();
}

lisp::Values host_open_model(const lisp::Args& a) {
  open_model(file_arg(a["file"], "HOST-OPEN-MODEL"));
  return lisp::t();
}

StartupStep step("modeling-model-file", 36, [] {
  modeling_inquiry("OLI", "HOST-SAVE-MODEL", "(file)", host_save_model);
  modeling_command("OLI", "HOST-OPEN-MODEL", "(file)", host_open_model);
});

}  // namespace

std::string saved_value_text(LAOBJ* value, const std::string& attribute) {
  define_value_functions();
  return value_text(attribute, value);
}

lisp::Ref read_saved_value(std::string_view text) {
  define_value_functions();
  return read_value(std::string(text));
}

void save_model(const std::filesystem::path& file) {
  reinterpret_cast<Entry>(exchange_entry("host_exchange_save_model"))(&file);
}

namespace {
ModelInUse model_in_use = nullptr;
}  // namespace

void set_model_in_use(ModelInUse answer) { model_in_use = answer; }

void open_model(const std::filesystem::path& file) {
  if (model_in_use)
    if (std::string why = model_in_use(); !why.empty()) raise("The model was not opened: " + why);
  reinterpret_cast<Entry>(exchange_entry("host_exchange_open_model"))(&file);
}

}  // namespace host

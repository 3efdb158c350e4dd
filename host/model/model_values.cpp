// The values the model keeps (see model_values.h): private copies of what a
// writer gives, and the plain-data form a model file carries them in.
#include "host/model/model_values.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "host/plugin/data_reader.h"

namespace host {
namespace {

LAOBJ* oli(const char* name) { return lisp::kept_symbol(name, "OLI"); }

// Lists of symbols and numbers, what attribute values mostly hold, are copied
// here, as %COPY-MODEL-VALUE would copy them: attributes are written and read
// on every step of a path walk. Anything else is copied by it.
// A circular list (a mark that goes at half the pace is met) or one nested
// deeper than any value is refused, never copied without end.
constexpr int kMaxValueDepth = 10000;

// A number as the model keeps it: what a model file carries and gives back
// (%MODEL-NUMBER says the rest): integers and doubles as they are.
LAOBJ* kept_number(LAOBJ* x) {
  if (lisp::is_immediate(x)) return x;
  if (lisp::is_double_float(x) && std::isfinite(lisp::to_double(x))) return x;
  return lisp::call_checked(oli("%MODEL-NUMBER"), {x}, "cannot keep the value").value();
}

LAOBJ* copied(LAOBJ* x, int depth = 0) {
  if (lisp::is_nil(x) || lisp::is_symbol(x)) return x;
  if (lisp::is_real(x)) return kept_number(x);
  if (!lisp::is_cons(x)) {
    return lisp::call_checked(oli("%COPY-MODEL-VALUE"), {x}, "cannot keep the value").value();
  }
  if (depth > kMaxValueDepth)
    lisp::error("cannot keep a value nested more than ~A deep", {lisp::integer(kMaxValueDepth)});
  LAOBJ* head = lisp::cons(copied(lisp::car(x), depth + 1), lisp::nil());
  LAOBJ* tail = head;
  LAOBJ* rest = lisp::cdr(x);
  LAOBJ* mark = x;
  for (bool step = false; lisp::is_cons(rest); rest = lisp::cdr(rest), step = !step) {
    if (step) mark = lisp::cdr(mark);
    if (lisp::eq(rest, mark)) lisp::error("cannot keep a circular list");
    LAOBJ* next = lisp::cons(copied(lisp::car(rest), depth + 1), lisp::nil());
    lisp::set_cdr(tail, next);
    tail = next;
  }
  lisp::set_cdr(tail, copied(rest, depth + 1));
  return head;
}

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
//   (:nul-joined "text" ...)       a string holding NULs, as its stretches
//                                  between them (a file's texts end at a NUL)
//   (:structure "PACKAGE" "NAME" slot ...)  a structure, its slots in order
// This is the one rule of what a value may hold: the model's attribute
// writers prove each value they keep with it (kept_value), so a save never
// meets a value it cannot write. It refuses, in words, what cannot be so
// written (a circular list, a non-finite float, a vector other than a string,
// a hash table, a function, a pathname, a symbol without a package, ...);
// opening refuses what does not name an existing package, symbol or
// structure.
constexpr const char* kValuesLisp = R"LISP(
(host-bridge::ensure-package "HOST-MODEL-FILE" () '("COMMON-LISP"))
(in-package "HOST-MODEL-FILE")
(defvar *budget* 0)
(defconstant +depth+ 60)
(defconstant +items+ (expt 2 20))
(defun too-many () (error "it holds more than ~D elements, or is circular" +items+))
(defun kind-words (x)
  (typecase x
    (vector "a vector other than a string")
    (hash-table "a hash table")
    (function "a function")
    (pathname "a pathname")
    (package "a package")
    (stream "a stream")
    (float "a long float")
    (t (let ((type (type-of x))) (format nil "a ~(~A~)" (if (consp type) (car type) type))))))
(defun plain-name-p (name)
  (and (plusp (length name))
       (notany (lambda (c) (or (lower-case-p c) (> (char-code c) 126) (< (char-code c) 33)
                               (find c "()'`,;\"|\\#:")))
               name)
       (notevery (lambda (c) (char= c #\.)) name)
       (not (and (find (char name 0) "0123456789+-.^_") (find-if #'digit-char-p name)))))
(defun finite-p (x) (and (= x x) (<= (abs x) most-positive-double-float)))
;; A model file's texts end at a NUL character: a string holding one is
;; written as its stretches between NULs.
(defun nul-stretches (x)
  (loop for from = 0 then (1+ nul)
        for nul = (position (code-char 0) x :start from)
        collect (coerce (subseq x from nul) '(simple-array character (*)))
        while nul))
(defun encode (x depth)
  (when (> depth +depth+) (error "it is nested more than ~D deep" +depth+))
  (when (minusp (decf *budget*)) (too-many))
  (typecase x
    (null nil)
    (keyword (if (plain-name-p (symbol-name x)) x (list :symbol "KEYWORD" (symbol-name x))))
    (symbol (let ((p (symbol-package x)))
              (unless p (error "a symbol without a package (~S) cannot be saved in a model file" x))
              (list :symbol (package-name p) (symbol-name x))))
    ((or integer ratio) x)
    (double-float (if (finite-p x) x (error "the number ~S is not finite" x)))
    (single-float (if (finite-p x) (list :single (coerce x 'double-float)) (error "the number ~S is not finite" x)))
    (string (let ((why (oli::host-model-text-problem x)))
              (when why (error "the text ~A cannot be saved in a model file: ~A" (oli::host-text-as-read x) why)))
            (if (find (code-char 0) x)
                (cons :nul-joined (nul-stretches x))
                (coerce x '(simple-array character (*)))))
    (character (list :character (char-code x)))
    (cons (let ((items '()) (tail x))
            (loop while (consp tail)
                  do (push (encode (car tail) (1+ depth)) items)
                     (setf tail (cdr tail))
                     (when (minusp (decf *budget*)) (too-many)))
            (if (null tail)
                (list* :list (nreverse items))
                (list* :dotted (nreverse (cons (encode tail (1+ depth)) items))))))
    (structure-object
     (let* ((class (class-of x)) (name (class-name class)))
       (unless (symbol-package name)
         (error "a structure of a type without a package (~A) cannot be saved in a model file" name))
       (list* :structure (package-name (symbol-package name)) (symbol-name name)
              (mapcar (lambda (s) (encode (slot-value x (clos:slot-definition-name s)) (1+ depth)))
                      (clos:class-slots class)))))
    (t (error "~A cannot be saved in a model file, which holds real numbers, strings, characters, ~
               symbols with a package, lists and structures" (kind-words x)))))
(defun encode-text (x)
  (let ((*budget* +items+))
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
          (:nul-joined (unless (and args (every #'stringp args)) (error "~S is no saved text" x))
                       (with-output-to-string (out)
                         (loop for (stretch . more) on args
                               do (write-string stretch out)
                                  (when more (write-char (code-char 0) out)))))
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

// The encoder and decoder are defined the first time a value is kept, saved
// or read: start-up does not pay for them.
void define_value_functions() {
  static bool defined = false;
  if (defined) return;
  // Its in-package forms change only the binding made here, never the
  // package the session's next form is read in.
  lisp::with_bindings({{lisp::symbol("*PACKAGE*", "COMMON-LISP"), lisp::find_package("CL-USER")}},
                      [] { lisp::checked(lisp::eval_definitions(kValuesLisp), "model file values"); });
  defined = true;
}

// Plain data reads with integers of any length a value may hold (the model
// refuses longer ones when they are written), and a saved -0.0 is -0.0.
plain_data::Limits value_limits() {
  plain_data::Limits limits;
  limits.max_digits = kMaxValueDigits;
  limits.keep_negative_zero = true;
  return limits;
}

[[noreturn]] void raise(const std::string& text) { lisp::error("~A", {lisp::string(text)}); }

// The text a value is saved as, proved to read back; nothing, with why, when
// a model file cannot hold the value.
std::optional<std::string> file_text(LAOBJ* value, std::string& why) {
  define_value_functions();
  lisp::Result r = lisp::call(lisp::kept_symbol("ENCODE-TEXT", "HOST-MODEL-FILE"), {value});
  if (!r.ok) {
    why = r.error;
    return std::nullopt;
  }
  std::string text = lisp::to_utf8(r.value());
  plain_data::ReadResult back = plain_data::read(text, lisp::find_package("KEYWORD"), value_limits());
  if (!back.ok) {
    why = "it cannot be read back: " + back.error;
    return std::nullopt;
  }
  return text;
}

lisp::Ref read_value(const std::string& text) {
  plain_data::ReadResult data = plain_data::read(text, lisp::find_package("KEYWORD"), value_limits());
  if (!data.ok) raise("an attribute value cannot be read: " + data.error);
  lisp::Result r = lisp::call(lisp::kept_symbol("DECODE", "HOST-MODEL-FILE"), {data.value()});
  if (!r.ok) raise("an attribute value cannot be read: " + r.error);
  return r.value();
}

}  // namespace

lisp::Ref copy_value(LAOBJ* value) { return lisp::is_immediate(value) ? lisp::Ref(value) : lisp::Ref(copied(value)); }

bool plainly_held(LAOBJ* value) {
  auto atom = [](LAOBJ* x) {
    if (lisp::is_nil(x) || (lisp::is_immediate(x) && lisp::is_integer(x))) return true;
    if (!lisp::is_keyword(x)) return false;
    const std::string name = lisp::symbol_name(x);
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
    for (char c : name)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
  };
  std::size_t items = 0;
  for (; lisp::is_cons(value); value = lisp::cdr(value))
    if (++items > kMostPlainItems || !atom(lisp::car(value))) return false;
  return atom(value);  // a proper list ends in NIL
}

lisp::Ref kept_value(LAOBJ* value) {
  lisp::Ref copy = copy_value(value);
  if (plainly_held(copy.get())) return copy;
  std::string why;
  if (!file_text(copy.get(), why)) raise("cannot keep the value: " + why);
  return copy;
}

std::string saved_value_text(LAOBJ* value, const std::string& attribute) {
  std::string why;
  std::optional<std::string> text = file_text(value, why);
  if (!text) raise("the attribute \"" + attribute + "\" holds a value that cannot be saved: " + why);
  return *text;
}

lisp::Ref read_saved_value(std::string_view text) {
  define_value_functions();
  return read_value(std::string(text));
}

}  // namespace host

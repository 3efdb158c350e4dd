// Structure definitions made on their first use. Defining a structure makes
// a class, which costs the Lisp implementation more than registering a
// hundred C++ functions; the host's inquiry results (curve, edge and face
// properties) are structures that a start-up without geometry never makes.
//
// At start only the functions the definitions would define are made, each a
// stand-in that makes all the definitions of its text and then calls the real
// function, which has replaced it. Calls by name, FBOUNDP and FUNCTION see the
// same names as before; the types themselves exist once a definition is made.
#include "host/lisp/bridge_internal.h"

namespace lisp {
namespace {

// The names a DEFSTRUCT form defines as functions: constructors, copier,
// predicate and the accessors of its own and its included slots, interned as
// the form would intern them. Only what the host's forms use is read.
constexpr const char* kDeferredLisp = R"LISP(
(in-package "HOST-BRIDGE")
(defvar *deferred* (make-array 0 :adjustable t :fill-pointer t))
(defun structure-function-names (form slot-table)
  (let* ((head (second form))
         (name (if (consp head) (car head) head))
         (options (if (consp head) (cdr head) '()))
         (slots (cddr form))
         (conc (concatenate 'string (symbol-name name) "-"))
         (constructors '())
         (default-constructor t)
         (copier (intern (concatenate 'string "COPY-" (symbol-name name))))
         (predicate (intern (concatenate 'string (symbol-name name) "-P")))
         (included '()))
    (when (stringp (car slots)) (pop slots))
    (dolist (o options)
      (let ((key (if (consp o) (car o) o)) (args (if (consp o) (cdr o) '())))
        (case key
          (:conc-name (setq conc (if (car args) (string (car args)) "")))
          (:constructor (cond ((null args) (setq default-constructor :named))
                              ((null (car args)) (setq default-constructor nil))
                              (t (unless (eq default-constructor :named) (setq default-constructor nil))
                                 (push (car args) constructors))))
          (:copier (when args (setq copier (car args))))
          (:predicate (when args (setq predicate (car args))))
          (:include (setq included (gethash (car args) slot-table))))))
    (let ((all (append included (mapcar (lambda (s) (if (consp s) (car s) s)) slots))))
      (setf (gethash name slot-table) all)
      (remove nil (append (and default-constructor
                               (list (intern (concatenate 'string "MAKE-" (symbol-name name)))))
                          constructors (list copier predicate)
                          (mapcar (lambda (s) (intern (concatenate 'string conc (symbol-name s)))) all))))))
;; Made whenever first needed, inside whatever runs: the text's IN-PACKAGE
;; forms change nothing of the caller's.
(defun make-deferred (index)
  (let ((entry (aref *deferred* index)))
    (unless (cdr entry)
      (let ((*package* *package*)) (eval-string (car entry) nil))
      (setf (cdr entry) t))
    nil))
(defun stand-in (name index)
  (labels ((self (&rest args)
             (make-deferred index)
             (let ((real (fdefinition name)))
               (when (eq real #'self) (error "~S was not made by its structure definitions." name))
               (apply real args))))
    (setf (fdefinition name) #'self)))
(defun defer-definitions (text)
  (let ((index (vector-push-extend (cons text nil) *deferred*))
        (*package* *package*) (*read-eval* nil) (slot-table (make-hash-table)) (names '()))
    (with-input-from-string (in text)
      (do ((form (read in nil in) (read in nil in))) ((eq form in))
        (cond ((and (consp form) (eq (car form) 'in-package))
               (setq *package* (find-package (second form))))
              ((and (consp form) (eq (car form) 'defstruct))
               (dolist (name (structure-function-names form slot-table))
                 (unless (fboundp name) (stand-in name index) (push name names))))
              (t (error "Only structure definitions wait for their first use, not ~S" form)))))
    (values index (nreverse names))))
(in-package "CL-USER")
)LISP";

}  // namespace

DeferredDefinitions::DeferredDefinitions(std::string_view text) {
  static bool ready = false;
  if (!ready) {
    checked(eval_string(kDeferredLisp, false), "deferred definitions");
    ready = true;
  }
  Result r = call(bridge_symbol("DEFER-DEFINITIONS"), {string(text)});
  checked(r, "deferred definitions");
  index_ = static_cast<int>(ecl_fixnum(r.values.at(0).get()));
  for (cl_object l = r.values.at(1).get(); !Null(l); l = ECL_CONS_CDR(l)) names_.emplace_back(ECL_CONS_CAR(l));
}

void DeferredDefinitions::make() {
  if (made_) return;
  call_helper("MAKE-DEFERRED", {ecl_make_fixnum(index_)});
  made_ = true;
}

}  // namespace lisp

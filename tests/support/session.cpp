/*
 * Copies the state that the tests of one process share and puts it back between them, in two
 * halves: C++ copies of the host's areas in a Kept, and Lisp tables in the package TEST-SESSION
 * for globals and function definitions. keep_session loads the Lisp text on its first call and
 * then fills both halves; restore_session writes them back and does nothing before the first keep.
 * The halves age differently: each keep replaces the C++ copies whole, but adds to the Lisp tables
 * only symbols not yet in them. note_module_load, called before a load, makes the next keep record
 * anew what that load changed.
 */
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "host/dialogs/engine_internal.h"
#include "host/dialogs/panel.h"
#include "host/lisp/bridge.h"
#include "host/lisp/quit.h"
#include "host/model/model.h"
#include "host/runtime/events.h"
#include "host/runtime/modules.h"
#include "host/tables/logical_table.h"
#include "host/tables/units.h"
#include "host/ui/browsers.h"
#include "host/ui/controls.h"
#include "host/ui/copilot.h"
#include "host/ui/gui_values.h"
#include "host/ui/mini_toolbar.h"
#include "host/ui/user_interface.h"
#include "host/ui/viewport.h"

namespace test {
namespace {

// The Lisp half: every symbol of the host's and the plug-ins' packages (and
// CL-USER) with its global value and function definition, kept at first
// sight. A kept value is a private copy of its lists and hash tables, so one
// a test changed in place is found changed and put back as it was.
constexpr const char* kSessionLisp = R"LISP(
(in-package "TEST-SESSION")
(defvar *values* (make-hash-table :test 'eq))     ; symbol -> (value . copy) or :unbound
(defvar *functions* (make-hash-table :test 'eq))  ; symbol -> definition or :none
(defvar *user* (find-package "COMMON-LISP-USER"))
(defvar *skipped*
  (remove nil (mapcar #'find-package '("COMMON-LISP" "KEYWORD" "SI" "EXT" "CLOS" "FFI" "MP" "GRAY" "C"
                                       "WALKER" "ECL-CDB" "HOST-BRIDGE" "TEST-SESSION"))))
;; A structure's functions made on first use (STAND-IN-P) are kept as made.
;; The reader's and printer's globals a test may change.
(defvar *standard*
  '(*package* *read-default-float-format* *read-eval* *read-base* *readtable* *print-base* *print-case*
    *print-circle* *print-escape* *print-length* *print-level* *print-pretty* *print-readably*))

(defun copy-state (x seen)
  (cond ((consp x)
         (or (gethash x seen)
             (let ((head (cons nil nil)))
               (setf (gethash x seen) head)
               (setf (car head) (copy-state (car x) seen))
               (let ((tail head) (rest (cdr x)))
                 (loop while (and (consp rest) (not (gethash rest seen)))
                       do (let ((c (cons nil nil)))
                            (setf (gethash rest seen) c)
                            (setf (car c) (copy-state (car rest) seen))
                            (setf (cdr tail) c tail c rest (cdr rest))))
                 (setf (cdr tail) (if (consp rest) (gethash rest seen) (copy-state rest seen))))
               head)))
        ((hash-table-p x)
         (or (gethash x seen)
             (let ((h (make-hash-table :test (hash-table-test x) :size (max 16 (hash-table-count x)))))
               (setf (gethash x seen) h)
               (maphash (lambda (k v) (setf (gethash k h) (copy-state v seen))) x)
               h)))
        (t x)))

(defun same-state (a b seen)
  (cond ((eq a b) t)
        ((and (consp a) (consp b))
         (loop
           (when (gethash a seen) (return t))
           (setf (gethash a seen) t)
           (unless (same-state (car a) (car b) seen) (return nil))
           (setq a (cdr a) b (cdr b))
           (unless (and (consp a) (consp b)) (return (same-state a b seen)))))
        ((and (numberp a) (numberp b)) (eql a b))
        ((and (stringp a) (stringp b)) (string= a b))
        ((and (hash-table-p a) (hash-table-p b))
         (or (gethash a seen)
             (progn
               (setf (gethash a seen) t)
               (and (= (hash-table-count a) (hash-table-count b))
                    (block compare
                      (maphash (lambda (k v)
                                 (multiple-value-bind (w found) (gethash k b)
                                   (unless (and found (same-state v w seen)) (return-from compare nil))))
                               a)
                      t)))))
        (t nil)))

(defun keep-value (s)
  (unless (nth-value 1 (gethash s *values*))
    (setf (gethash s *values*)
          (if (boundp s)
              (let ((v (symbol-value s))) (cons v (copy-state v (make-hash-table :test 'eq))))
              :unbound))))

(defun plain-function-p (s)
  (and (fboundp s) (not (macro-function s)) (not (special-operator-p s))))

(defun function-entry (s)
  (cond ((not (plain-function-p s)) :none)
        ((stand-in-p (fdefinition s)) :made-on-first-use)
        (t (fdefinition s))))

(defvar *host-packages* nil)  ; as the host's start left them
(defvar *kept-packages* nil)  ; as the last keep found them

;; A module's load fills the host's globals (the dialogs' hook table, the
;; action lists) and defines functions on the host's symbols: what it changed
;; is kept anew at the keep that follows, as a fresh process has it.
(defvar *unbound* (make-symbol "UNBOUND"))
(defvar *before-load* nil)  ; symbol -> (value copy function) before the load

(defun note-before-load ()
  (let ((h (make-hash-table :test 'eq)))
    (dolist (p (list-all-packages))
      (unless (member p *skipped*)
        (do-symbols (s p)
          (when (and (eq (symbol-package s) p) (not (constantp s)))
            (setf (gethash s h)
                  (if (boundp s)
                      (list (symbol-value s) (copy-state (symbol-value s) (make-hash-table :test 'eq)) (function-entry s))
                      (list *unbound* nil (function-entry s))))))))
    (setq *before-load* h)
    t))

(defun keep-what-the-load-changed ()
  (maphash (lambda (s before)
             (destructuring-bind (value copy fn) before
               (unless (if (boundp s)
                           (and (eq (symbol-value s) value) (same-state copy value (make-hash-table :test 'eq)))
                           (eq value *unbound*))
                 (remhash s *values*))
               (unless (eq (function-entry s) fn) (remhash s *functions*))))
           *before-load*)
  (setq *before-load* nil))

(defun keep ()
  (unless *host-packages* (setq *host-packages* (list-all-packages)))
  (when *before-load* (keep-what-the-load-changed))
  (setq *kept-packages* (list-all-packages))
  (dolist (p (list-all-packages))
    (unless (member p *skipped*)
      (do-symbols (s p)
        (when (and (eq (symbol-package s) p) (not (constantp s)))
          (keep-value s)
          (unless (nth-value 1 (gethash s *functions*))
            (setf (gethash s *functions*) (function-entry s)))))))
  (mapc #'keep-value *standard*)
  t)

(defun tests-own-p (p)
  "CL-USER and the packages tests make; the host makes its HOST-... packages
on first use."
  (or (eq p *user*)
      (and (not (member p *kept-packages*))
           (not (eql (search "HOST-" (package-name p)) 0)))))

(defun made-by-test-p (p)
  "Whether a global that was not there when kept is the test's: one of the
plug-ins' packages or the tests' own. The host's packages may make theirs on
first use."
  (or (tests-own-p p) (not (member p *host-packages*))))

(defun put-back ()
  (maphash (lambda (s kept)
             (cond ((consp kept)
                    (unless (and (boundp s) (eq (symbol-value s) (car kept))
                                 (same-state (car kept) (cdr kept) (make-hash-table :test 'eq)))
                      (let ((fresh (copy-state (cdr kept) (make-hash-table :test 'eq))))
                        (setf (symbol-value s) fresh (car kept) fresh))))
                   ((and (boundp s) (made-by-test-p (symbol-package s))) (makunbound s))))
           *values*)
  (maphash (lambda (s kept)
             (cond ((eq kept :made-on-first-use))
                   ((eq kept :none)
                    (when (and (tests-own-p (symbol-package s)) (plain-function-p s)) (fmakunbound s)))
                   ((not (and (fboundp s) (eq (fdefinition s) kept)))
                    (setf (fdefinition s) kept))))
           *functions*)
  ;; Globals made after the keep.
  (dolist (p (list-all-packages))
    (when (and (not (member p *skipped*)) (made-by-test-p p))
      (do-symbols (s p)
        (when (and (eq (symbol-package s) p) (not (nth-value 1 (gethash s *values*))))
          (when (and (boundp s) (not (constantp s))) (makunbound s))
          (when (and (tests-own-p p) (plain-function-p s) (not (nth-value 1 (gethash s *functions*))))
            (fmakunbound s))))))
  t)
)LISP";

// The host's half: its areas as kept.
struct Kept {
  // keep_session fills these members by position, so their order must match its braces. A new area
  // needs a member here, its place in those braces and a line in restore_session, or tests go on
  // seeing each other's changes to it.
  host::Units units;
  host::LogicalTables tables;
  host::UserInterface ui;
  host::Viewports viewports;
  host::MiniToolbar toolbar;
  host::GuiValues gui_values;
  host::Browsers browsers;
  host::Copilots copilots;
  host::Controls controls;
  host::dialogs::Panels panels;
  host::EventSubscribers events;
  host::dialogs::detail::DialogValues dialog_values;  // the values dialogs keep from run to run
  std::optional<host::Model::Data> model;             // none: the empty model
  // restore_session compares this with the current count: kept at 1 and now 2 means a test loaded
  // a module itself, so the session is kept as it stands instead of being put back.
  std::size_t modules = 0;                            // loaded when kept
};

// Holds null until the first keep, which is how the other functions tell that there is nothing to
// restore. Only a pointer is static, so the host objects inside are not destroyed at exit, when
// other statics may already be gone.
std::unique_ptr<Kept>& kept() {
  static auto* k = new std::unique_ptr<Kept>();  // lives for the process
  return *k;
}

// A Lisp error is recorded as a non-fatal test failure, so the caller carries on with its
// remaining steps.
void lisp_step(const char* form) {
  lisp::Result r = lisp::eval_string(form, false);
  if (!r.ok) ADD_FAILURE() << form << ": " << r.error;
}

}  // namespace

void keep_session() {
  if (!lisp::find_package("TEST-SESSION") || lisp::is_nil(lisp::find_package("TEST-SESSION"))) {
    // The package must exist before the text is evaluated, since the text opens with in-package
    // and also looks TEST-SESSION up to leave its own symbols out of the keeping.
    lisp::make_package("TEST-SESSION", {}, {"COMMON-LISP"});
    lisp::defun("TEST-SESSION", "STAND-IN-P", "(fn)", [](const lisp::Args& a) -> lisp::Values {
      return lisp::DeferredDefinitions::is_stand_in(a["fn"]) ? lisp::t() : lisp::nil();
    });
    // The text switches to TEST-SESSION, so the caller's package is noted here and set again after
    // the evaluation, whether or not it succeeded. The keep below records *PACKAGE* too, and would
    // otherwise hand every later test the wrong one.
    LAOBJ* package = lisp::current_package();
    lisp::Result r = lisp::eval_string(kSessionLisp, false);
    lisp::set_current_package(package);
    if (!r.ok) ADD_FAILURE() << "the test session keeper did not load: " << r.error;
  }
  // Visits each symbol only in its home package and passes over constants. Lists and hash tables
  // are copied deep, with every cons and table noted before it is entered, so shared and circular
  // structure keeps its shape and the copying ends; other objects are shared with the original.
  lisp_step("(test-session::keep)");
  auto k = std::make_unique<Kept>(Kept{
      host::units(), host::logical_tables(), host::user_interface(), host::viewports(), host::mini_toolbar(),
      host::gui_values(), host::browsers(), host::copilots(), host::controls(), host::dialogs::panels(),
      host::event_subscribers(), host::dialogs::detail::dialog_values(), std::nullopt, host::loaded_modules().size()});
  // An empty model is left as no value, which restore_session answers with a clear instead of a
  // replace.
  if (!host::model().children(host::model().root_path()).empty()) k->model = host::model().data();
  // The new copies take the old ones' place only once they are complete.
  kept() = std::move(k);
}

void note_module_load() {
  // Before the first keep the package TEST-SESSION may not exist, and the form could not be read.
  // Example: a global kept as 1 is set to 2 by the load; the snapshot taken here holds 1, so the
  // next keep drops the old entry and records 2. Without it, the next restore would set 1 again.
  if (kept()) lisp_step("(test-session::note-before-load)");
}

void restore_session() {
  if (!kept()) return;
  // A module a test loaded by itself stays: what it made is kept from here.
  if (host::loaded_modules().size() != kept()->modules) return keep_session();
  // The areas are assigned from a const reference, so the kept copies stay whole for the restores
  // that follow.
  const Kept& k = *kept();
  host::units() = k.units;
  host::logical_tables() = k.tables;
  host::user_interface() = k.ui;
  host::viewports() = k.viewports;
  host::mini_toolbar() = k.toolbar;
  host::gui_values() = k.gui_values;
  host::browsers() = k.browsers;
  host::copilots() = k.copilots;
  host::controls() = k.controls;
  host::dialogs::panels() = k.panels;
  host::replace_event_subscribers(k.events);
  host::dialogs::detail::dialog_values() = k.dialog_values;
  if (k.model)
    host::model().replace(*k.model);
  else
    host::model().clear();
  // A global counts as unchanged only if it is the same object and still equals its private copy.
  // If a test turns the kept list (1 2) into (1 9) in place, the object is the same but the copy
  // differs, so the global gets a fresh copy of (1 2). That fresh list becomes the object to
  // compare with next time, and the private copy is never handed out.
  lisp_step("(test-session::put-back)");
  // Reached even when put-back failed, so a quit requested in one test does not carry over into
  // the next.
  lisp::forget_quit_request();
}

}  // namespace test

// Dialog callbacks of other modules: a module registers a function for a
// dialog and a key, and the dialog's run calls it with the property list of
// its values at that moment. Keys: :before-ok-action (OK pressed; an answer
// of NIL refuses the OK and the dialog stays open), :after-ok-action,
// :after-ok-action-defer-termination (an OK was refused), :exception, or a
// variable keyword (an input of that variable ended).
//
//   (pers:add-dialog-callback 'rigid_cable :before-ok-action
//                             (lambda (values) (getf values :bend_rad)))
//
// Lisp (PERS, also OLI): add-dialog-callback, remove-dialog-callback; the
// runtime's own pers::dialog-callbacks-exist-p and pers::call-dialog-callbacks.
// The registry is a Lisp hash table keyed by the dialog's name (any case)
// and the key, so the functions live where the collector sees them.
#include <string>
#include <vector>

#include "host/lisp/bridge.h"
#include "host/runtime/message_log.h"
#include "host/runtime/startup.h"

namespace host::dialogs {
namespace {

constexpr const char* kCallbacksLisp = R"LISP(
(in-package "PERS")
(defvar *dialog-callbacks* (make-hash-table :test 'equal))
(defun dialog-callback-key (dialog key)
  (let ((name (cond ((stringp dialog) (string-upcase dialog))
                    ((and dialog (symbolp dialog)) (symbol-name dialog))
                    (t (error "A dialog is named by its symbol or its name, not ~S" dialog)))))
    (unless (and key (symbolp key))
      (error "A dialog callback's key is :before-ok-action, :after-ok-action, :after-ok-action-defer-termination, :exception or a variable keyword, not ~S" key))
    ;; The four fixed keys are one key whichever package names them.
    (if (member (symbol-name key) '("BEFORE-OK-ACTION" "AFTER-OK-ACTION" "AFTER-OK-ACTION-DEFER-TERMINATION" "EXCEPTION")
                :test #'string=)
        (cons name (symbol-name key))
        (cons name key))))
(defun add-dialog-callback (dialog key function)
  (unless (or (functionp function) (and function (symbolp function)))
    (error "A dialog callback is a function or a function's name, not ~S" function))
  (let ((k (dialog-callback-key dialog key)))
    (setf (gethash k *dialog-callbacks*) (append (remove function (gethash k *dialog-callbacks*)) (list function)))
    function))
(defun remove-dialog-callback (dialog key &optional (function nil function-p))
  (let* ((k (dialog-callback-key dialog key))
         (left (and function-p (remove function (gethash k *dialog-callbacks*)))))
    (if left (setf (gethash k *dialog-callbacks*) left) (remhash k *dialog-callbacks*))
    t))
(defun dialog-callbacks-exist-p (dialog key)
  (and (gethash (dialog-callback-key dialog key) *dialog-callbacks*) t))
(defun dialog-callbacks-of (dialog key) (gethash (dialog-callback-key dialog key) *dialog-callbacks*))
(export '(add-dialog-callback remove-dialog-callback))
(in-package "CL-USER")
)LISP";

std::string key_text(LAOBJ* key) { return lisp::is_symbol(key) ? lisp::symbol_name(key) : lisp::prin1(key); }

// Every callback runs, in the order registered. One that signals is shown
// and counts as NIL; the answer is NIL when any said NIL, else the last one's.
lisp::Values call_dialog_callbacks(const lisp::Args& a) {
  LAOBJ* fns = lisp::call_checked(lisp::symbol("DIALOG-CALLBACKS-OF", "PERS"), {a["dialog"], a["key"]}).value();
  lisp::Ref answer(lisp::t());
  bool refused = false;
  for (const lisp::Ref& fn : lisp::to_vector(fns)) {
    lisp::Result r = lisp::call(fn, {a["values"]});
    if (!r.ok) {
      message_log().add(MessageKind::error, "A callback of the dialog " + key_text(a["dialog"]) + " for " +
                                                key_text(a["key"]) + " failed: " + r.error);
      refused = true;
      continue;
    }
    answer = r.value();
    if (lisp::is_nil(answer)) refused = true;
  }
  return refused ? lisp::nil() : answer.get();
}

StartupStep step("dialog callbacks", 32, [] {
  lisp::checked(lisp::eval_definitions(kCallbacksLisp), "dialog callbacks");
  lisp::defun("PERS", "CALL-DIALOG-CALLBACKS", "(dialog key values)", call_dialog_callbacks);
  for (const char* name : {"ADD-DIALOG-CALLBACK", "REMOVE-DIALOG-CALLBACK"})
    lisp::reexport(lisp::symbol(name, "PERS"), "OLI");
});

}  // namespace
}  // namespace host::dialogs

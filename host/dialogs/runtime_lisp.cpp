// The dialog runtime's Lisp functions: the input buffer (host-put-buffer,
// frame2::put-buffer, frame2::input-buffer-is-empty-p), running dialogs
// (host-call-dialog, host-inq-curr-cmds, frame2::host-call-action-active-p),
// the GUI-update table and the pers:: texts, checks and stored values the
// generated pieces call.
#include "host/dialogs/action_runtime.h"
#include "host/dialogs/dialog_action.h"
#include "host/dialogs/engine_internal.h"
#include "host/dialogs/panel.h"
#include "host/dialogs/runtime_texts.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/startup.h"

namespace host::dialogs {
namespace {

constexpr const char* kRuntimeLisp = R"LISP(
(in-package "HOST-DIALOGS")
(defun put (symbol property value) (setf (get symbol property) value))
(defun store-hook (key fn) (setf (gethash key frame2::*gui-update-table*) (list fn)) key)
(in-package "FRAME2")
(defvar *gui-update-table* (make-hash-table :test 'equal))
(defun set-action-frame-type-from-action-definition (action frame-type)
  (setf (get action 'action-frame-type) frame-type))
(defun declare-subaction (action)
  (setf (get action 'action-eval) (list 'subaction 0))
  (setq pers::*subactions* (adjoin action pers::*subactions*))
  action)
;; Runs the hooks stored under key. Keys raised under a symbol of another
;; package (the complete-button focus) find the PERS symbol of that name.
(defun exec-pers-entry (key)
  (let ((hooks (gethash key *gui-update-table*)))
    (when (and (null hooks) key (symbolp key) (not (eq (symbol-package key) (find-package "PERS"))))
      (let ((s (find-symbol (symbol-name key) "PERS")))
        (when s (setq hooks (gethash s *gui-update-table*)))))
    (let ((value nil))
      (dolist (h hooks value) (setq value (funcall h))))))
(in-package "PERS")
(defun update-input-tool-ui (dialog keyword mode)
  (let* ((ui (getf (getf (get dialog 'dialog-ui-data) :variables-ui) keyword))
         (fn (getf ui (if (eq mode :show) :show-input-tool-function-name :hide-input-tool-function-name))))
    (when (and fn (fboundp fn)) (funcall fn))))
(defun dialog-callbacks-exist-p (dialog key) (declare (ignore dialog key)) nil)
(in-package "CL-USER")
)LISP";

LAOBJ* text_of(const lisp::Args& a, const char* name) {
  LAOBJ* t = a[name];
  if (!lisp::is_string(t)) lisp::type_error(t, "STRING");
  return t;
}

void put_buffer(LAOBJ* text) {
  input_buffer().put_next(lisp::to_utf8(text));
  runtime().process();
}

DialogAction* innermost_dialog() {
  for (const Action* a : runtime().running())
    if (a->is_dialog()) return const_cast<DialogAction*>(static_cast<const DialogAction*>(a));
  return nullptr;
}

void define(const char* package, const char* name, const char* lambda_list, lisp::Body body, bool to_oli) {
  LAOBJ* sym = lisp::defun(package, name, lambda_list, std::move(body));
  if (std::string(package) == "OLI")
    lisp::export_symbol(sym);
  else if (to_oli)
    lisp::reexport(sym, "OLI");
}

StartupStep step("dialogs", 30, [] {
  lisp::make_package("HOST-DIALOGS", {}, {"LISP"});
  register_panel_functions();
  lisp::checked(lisp::eval_string(kRuntimeLisp, false), "dialog runtime");

  define(
      "OLI", "HOST-PUT-BUFFER", "(text)",
      [](const lisp::Args& a) -> lisp::Values {
        put_buffer(text_of(a, "text"));
        return lisp::t();
      },
      false);
  define(
      "FRAME2", "PUT-BUFFER", "(text)",
      [](const lisp::Args& a) -> lisp::Values {
        put_buffer(text_of(a, "text"));
        return lisp::t();
      },
      false);
  define(
      "FRAME2", "INPUT-BUFFER-IS-EMPTY-P", "()",
      [](const lisp::Args&) -> lisp::Values { return input_buffer().empty() ? lisp::t() : lisp::nil(); }, true);
  define(
      "OLI", "HOST-CALL-DIALOG", "(text)",
      [](const lisp::Args& a) -> lisp::Values {
        put_buffer(text_of(a, "text"));
        return lisp::t();
      },
      false);
  define(
      "OLI", "HOST-INQ-CURR-CMDS", "()",
      [](const lisp::Args&) -> lisp::Values {
        std::vector<lisp::Ref> names;
        for (const std::string& n : runtime().running_names()) names.emplace_back(lisp::string(n));
        return lisp::list(names);
      },
      false);
  define(
      "FRAME2", "HOST-CALL-ACTION-ACTIVE-P", "()",
      [](const lisp::Args&) -> lisp::Values {
        LAOBJ* wrapper = lisp::symbol("*ACTION-CALL-ACTIVE*", "FRAME2");
        bool in_wrapper = lisp::boundp(wrapper) && !lisp::is_nil(lisp::symbol_value(wrapper));
        return runtime().programmatic() || in_wrapper ? lisp::t() : lisp::nil();
      },
      true);
  define(
      "FRAME2", "HOST-CMD-IS-INTERACTIVE-P", "(&optional action)",
      [](const lisp::Args&) -> lisp::Values { return runtime().programmatic() ? lisp::nil() : lisp::t(); }, false);
  define(
      "FRAME2", "LAST_TRANSF_RESULT", "()",
      [](const lisp::Args&) -> lisp::Values { return runtime().last_transfer_result(); }, false);
  define(
      "PERS", "GET-TOP-PROMPT-DEFAULT-TEXT", "()",
      [](const lisp::Args&) -> lisp::Values { return lisp::string(text::kTopPromptDefault); }, false);
  define(
      "PERS", "DISABLED-INPUT-ERROR-TEXT", "()",
      [](const lisp::Args&) -> lisp::Values { return lisp::string(text::kDisabledInput); }, false);
  define(
      "PERS", "GET-DIALOG-PRECONDITION-ERROR-TEXT", "()",
      [](const lisp::Args&) -> lisp::Values { return lisp::string(text::kPreconditionDefault); }, false);
  define(
      "PERS", "CHECK-INTEGER", "(value)",
      [](const lisp::Args& a) -> lisp::Values {
        if (lisp::is_integer(a["value"])) return lisp::keyword("OK");
        return lisp::Values{lisp::keyword("ERROR"), lisp::string(text::not_an_integer(display_text(a["value"], "")))};
      },
      false);
  define(
      "PERS", "STORE-DIALOG-VALUES-TO-PERSISTENT-DATA-STORAGE", "(dialog plist)",
      [](const lisp::Args& a) -> lisp::Values {
        if (!lisp::is_symbol(a["dialog"])) lisp::type_error(a["dialog"], "SYMBOL");
        detail::store_dialog_values(a["dialog"], a["plist"]);
        return lisp::t();
      },
      false);
  define(
      "PERS", "HOST-DISABLE-DIALOG-PDS", "(&key initialize store)",
      [](const lisp::Args& a) -> lisp::Values {
        DialogAction* run = innermost_dialog();
        if (!run) lisp::error("pers::host-disable-dialog-pds: no dialog is running");
        run->disable_pds(!lisp::is_nil(a["initialize"]), !lisp::is_nil(a["store"]));
        return lisp::t();
      },
      false);
});

}  // namespace
}  // namespace host::dialogs

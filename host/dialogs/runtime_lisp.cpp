// The dialog runtime's Lisp functions: the input buffer (host-put-buffer,
// frame2::put-buffer, frame2::input-buffer-is-empty-p), running dialogs
// (host-call-dialog, host-inq-curr-cmds, frame2::host-call-action-active-p),
// the GUI-update table and the pers:: texts, checks and stored values the
// generated pieces call.
#include <filesystem>
#include <system_error>
#include "host/dialogs/action_runtime.h"
#include "host/dialogs/dialog_action.h"
#include "host/dialogs/engine_internal.h"
#include "host/dialogs/panel.h"
#include "host/dialogs/runtime_texts.h"

#include "host/model/items.h"
#include "host/model/model.h"
#include "host/modeling/model_file.h"
#include "host/plugin/file_names.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/runtime/startup.h"

namespace host::dialogs {
namespace {

constexpr const char* kRuntimeLisp = R"LISP(
(in-package "HOST-DIALOGS")
(defun put (symbol property value) (setf (get symbol property) value))
(defun store-hook (key fn) (setf (gethash key frame2::*gui-update-table*) (list fn)) key)
(in-package "FRAME2")
;; Sized for the hooks the plug-ins' dialogs store at start (about a thousand).
(defvar *gui-update-table* (make-hash-table :test 'equal :size 1024))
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
(in-package "CL-USER")
)LISP";

LAOBJ* text_of(const lisp::Args& a, const char* name) {
  LAOBJ* t = a[name];
  if (!lisp::is_string(t)) lisp::type_error(t, "STRING");
  return t;
}

void put_buffer(LAOBJ* text) {
  input_buffer().put_next(lisp::to_utf8(text));
  // What the dialogs put while they read it is theirs, not the act's that
  // made this put (a control's action).
  InputBuffer::Act act = input_buffer().set_act({});
  runtime().process();
  input_buffer().set_act(std::move(act));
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

// frame2::eval-action-*: runs a dialog function's action body with its
// start arguments. The dialog must be declared with that kind of action.
lisp::Values eval_action(const lisp::Args& a, DialogKind kind, LAOBJ* args) {
  LAOBJ* dialog = a["dialog"];
  if (!lisp::is_symbol(dialog)) lisp::type_error(dialog, "SYMBOL");
  std::shared_ptr<const DialogDecl> decl = find_dialog(lisp::symbol_name(dialog));
  if (!decl || decl->kind != kind) lisp::error("~S is no dialog of this kind of action", {dialog});
  lisp::Result r = lisp::call_checked(a["body"], {args});
  return r.value();
}

// A pers:: check's answer for a value it refuses: :error and the text.
lisp::Values refusal(const std::string& text) { return lisp::Values{lisp::keyword("ERROR"), lisp::string(text)}; }

// pers::check-file-status: a name file_name_problem refuses names no file;
// a file name for reading must name an existing file (a directory is no
// file); one for writing must not name a directory and needs its folder; an
// existing output file answers :exists when asked to confirm overwriting.
lisp::Values check_file_status(const lisp::Args& a) {
  LAOBJ* name = a["name"];
  if (!lisp::is_string(name)) lisp::type_error(name, "STRING");
  std::string file = lisp::to_utf8(name);
  if (std::string why = host::file_name_problem(file); !why.empty()) return refusal(why);
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status st = fs::status(file, ec);
  bool exists = fs::exists(st);
  bool output = lisp::eq(a["direction"], lisp::keyword("OUTPUT"));
  if (exists && fs::is_directory(st)) return refusal(file + " is a directory, not a file");
  if (!output) {
    if (!exists) return refusal("The file " + file + " does not exist");
    return lisp::keyword("OK");
  }
  fs::path parent = fs::path(file).parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec))
    return refusal("The folder " + parent.string() + " does not exist");
  if (exists && lisp::eq(a["if-exists"], lisp::keyword("CONFIRM-OVERWRITE")))
    return lisp::Values{lisp::keyword("EXISTS"), lisp::string("The file " + file + " exists already")};
  return lisp::keyword("OK");
}

// pers::check-modifiable: the item (its contents with :contents) may be
// changed; with :secondary-transition-pattern :string a string (a new
// name) passes too.
lisp::Values check_modifiable(const lisp::Args& a) {
  LAOBJ* value = a["value"];
  if (lisp::is_string(value) && lisp::eq(a["secondary-transition-pattern"], lisp::keyword("STRING")))
    return lisp::keyword("OK");
  std::optional<ResolvedItem> item = resolve_item(value, "CHECK-MODIFIABLE", Missing::nil);
  if (!item) return refusal(display_text(value, "") + " is no item of the model");
  const Model& m = model();
  const Contents* c = m.contents(item->target.contents);
  bool read_only = c && c->read_only;
  if (!item->target.path.empty() && lisp::is_nil(a["contents"])) {
    const Instance* i = m.instance(item->target.path.back());
    read_only = read_only || (i && i->read_only);
  }
  if (read_only) return refusal("The item " + display_text(value, "") + " is read-only");
  return lisp::keyword("OK");
}

// A dialog runs on the model it started on: its checkpoints, items and
// stored records are that model's. Replacing the model under it (opening a
// model file) is refused while one runs, in words naming it.
std::string model_in_use() {
  std::vector<const Action*> running = runtime().running();
  for (auto it = running.rbegin(); it != running.rend(); ++it) {
    if (!(*it)->is_dialog()) continue;
    const DialogDecl& d = static_cast<const DialogAction*>(*it)->decl();
    return "the dialog " + (d.title.empty() ? d.name : d.title) +
           " is running on the model open now. End it with OK or cancel, then open the model";
  }
  return {};
}

StartupStep step("dialogs", 30, [] {
  // What a control or menu entry puts as typed input is read when it is used.
  input_buffer().set_reader([] { runtime().process(); });
  set_model_in_use(model_in_use);
  lisp::make_package("HOST-DIALOGS", {}, {"LISP"});
  register_panel_functions();
  lisp::checked(lisp::eval_definitions(kRuntimeLisp), "dialog runtime");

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
  // ---- host calls the dialogs make
  define("PERS", "CHECK-FILE-STATUS", "(name &key direction if-exists)", check_file_status, false);
  define("PERS", "CHECK-MODIFIABLE", "(value &key contents secondary-transition-pattern)", check_modifiable, false);
  // The feature browser and the part's modified mark are drawn by a host
  // with windows; here the calls are checked and logged.
  define(
      "ELAN", "UPDATE-FEAT-BROWSER", "(&rest args)",
      [](const lisp::Args&) -> lisp::Values {
        message_log().add(MessageKind::status, "Feature browser updated");
        return lisp::t();
      },
      false);
  define(
      "PERS", "SET-PATH-MODIFIED", "(&rest args)",
      [](const lisp::Args& a) -> lisp::Values {
        // (:contents item [selection-type] [:no-timestamp])
        std::vector<lisp::Ref> args = lisp::to_vector(a["args"]);
        if (args.size() < 2 || !lisp::eq(args[0], lisp::keyword("CONTENTS")))
          lisp::error("SET-PATH-MODIFIED: expected :contents and an item, got ~S", {a["args"]});
        std::optional<ResolvedItem> item = resolve_item(args[1], "SET-PATH-MODIFIED", Missing::error);
        LAOBJ* path = lisp::call_checked(lisp::symbol("HOST-INQ-OBJ-PATHNAME", "OLI"), {args[1].get()}).value();
        message_log().add(MessageKind::status, "Modified: " + display_text(path, ""));
        return lisp::t();
      },
      false);
  define(
      "OLI", "HOST-CALL-WIN-COMMAND-BY-SYSID", "(sysid)",
      [](const lisp::Args& a) -> lisp::Values {
        if (!lisp::is_integer(a["sysid"])) lisp::type_error(a["sysid"], "INTEGER");
        message_log().add(MessageKind::status, "Window command " + lisp::princ(a["sysid"]));
        return lisp::t();
      },
      false);
  // The items of a range variable for the running dialog's run.
  define(
      "PERS", "HOST-SET-RANGE", "(dialog keyword range)",
      [](const lisp::Args& a) -> lisp::Values {
        DialogAction* run = innermost_dialog();
        if (!run || !lisp::eq(run->symbol(), a["dialog"])) lisp::error("~S is not running", {a["dialog"]});
        if (!lisp::is_keyword(a["keyword"])) lisp::type_error(a["keyword"], "KEYWORD");
        run->set_range(lisp::symbol_name(a["keyword"]), a["range"]);
        return a["range"];
      },
      false);
  // ---- end of the host calls the dialogs make
  // The sub-action protocol. The call-setup value is opaque to the caller:
  // it hands it to the sub-action as its first argument.
  define(
      "FRAME2", "SETUP-SUBACTION-ARGS", "(argument ignored marker)",
      [](const lisp::Args&) -> lisp::Values { return lisp::list({lisp::keyword("SUBACTION-ARGS")}); }, false);
  define(
      "FRAME2", "FIXUP-SUBACTION-ARGS", "(argument record)",
      [](const lisp::Args&) -> lisp::Values { return lisp::nil(); }, false);
  // True when the sub-action has delivered a result.
  define(
      "FRAME2", "GET-SUBACTION-RESULT", "(value input)",
      [](const lisp::Args& a) -> lisp::Values { return lisp::is_nil(a["value"]) ? lisp::nil() : lisp::t(); }, false);
  define(
      "FRAME2", "EVAL-ACTION-TERMINATEAL", "(dialog body args)",
      [](const lisp::Args& a) -> lisp::Values {
        return eval_action(a, DialogKind::terminating, lisp::is_cons(a["args"]) ? lisp::car(a["args"]) : lisp::nil());
      },
      false);
  define(
      "FRAME2", "EVAL-ACTION-INTERRUPT", "(dialog body args)",
      [](const lisp::Args& a) -> lisp::Values {
        return eval_action(a, DialogKind::interrupt, lisp::is_cons(a["args"]) ? lisp::car(a["args"]) : lisp::nil());
      },
      false);
  // A sub-dialog's function hands its keyword arguments (:exit-state-inputs,
  // :default) after the call-setup value.
  define(
      "FRAME2", "EVAL-ACTION-SUBACTION", "(dialog body input &optional args)",
      [](const lisp::Args& a) -> lisp::Values { return eval_action(a, DialogKind::subaction, a["args"]); }, false);
  // (value error): what a sub-action produced and whether it ended
  // abnormally. A sub-dialog answers (exit-input value): an exit input is
  // the error indication. A colour of qualifiers::none is no colour.
  define(
      "PERS", "EXTRACT-SUBACTION-RETURN-VALUE", "(subaction result)",
      [](const lisp::Args& a) -> lisp::Values {
        LAOBJ* id = a["subaction"];
        LAOBJ* result = a["result"];
        if (!lisp::is_symbol(id)) lisp::type_error(id, "SYMBOL");
        std::shared_ptr<const DialogDecl> decl = find_dialog(lisp::symbol_name(id));
        if (decl && decl->kind == DialogKind::subaction) {
          if (!lisp::is_cons(result)) return lisp::Values{lisp::nil(), lisp::keyword("NO-RESULT")};
          LAOBJ* rest = lisp::cdr(result);
          return lisp::Values{lisp::is_cons(rest) ? lisp::car(rest) : lisp::nil(), lisp::car(result)};
        }
        if (lisp::is_symbol(result) && !lisp::is_nil(result) && lisp::symbol_name(result) == "NONE")
          return lisp::Values{lisp::nil(), lisp::nil()};
        return lisp::Values{result, lisp::nil()};
      },
      false);
  define(
      "PERS", "GET-AFTER-SUBACTION-TRANSITION-TOKEN", "(value &optional error)",
      [](const lisp::Args& a) -> lisp::Values {
        if (!lisp::is_nil(a["error"])) return a["error"];
        return lisp::symbol("OK", "PERS");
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

// The action-call wrapper. The dynamic part (special bindings, the catch of
// FRAME2::ACTION-CALL-ERROR, turning any Lisp error of the body into a throw
// there) is a small Lisp frame, since only Lisp can bind specials around a
// body; everything else (refusal, decoding, the result, the failure handling)
// is here. A C++ body runs inside that frame through %NATIVE-BODY, which
// catches the body's C++ exceptions and hands a stop back to Lisp as values,
// so no Lisp unwind ever passes a C++ frame.
#include "host/runtime/action_call.h"

#include <vector>

#include "host/plugin/error_text.h"
#include "host/runtime/messages.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

// The handler turns an error into a throw at the point where it is signalled. The done flag, not
// the caught value, tells a normal end from a throw, since a body may itself throw NIL. GLAR is
// read while its binding is still in force, so each frame returns its own result and a nested call
// cannot overwrite the outer one's. %native-step has an inner catch for the same tag: a throw from
// one command stops there and goes back to C++ as values, and %run-native-body throws it again
// once the C++ body has returned.
constexpr const char* kActionLisp = R"LISP(
(in-package "FRAME2")
(defvar *action-call-allowed* t)
(defvar *enable-terminate-action-test* t)
(defvar *action-call-active* nil)
(defvar *force-user-units* nil)
(defvar *host-action-result* nil)
(defconstant act-unbound 'act-unbound)
(defvar glar act-unbound)

;; (values :done glar) when the body ends, (values :thrown value) after a
;; throw to the tag; any error of the body becomes such a throw.
(defun %action-call-frame (body)
  (let ((*action-call-active* t) (*force-user-units* nil) (glar act-unbound) (done nil))
    (let ((thrown (catch 'action-call-error
                    (let ((*display-error-hook* 'catch-display-error))
                      (handler-bind ((error (lambda (c) (throw 'action-call-error c))))
                        (if (integerp body) (%run-native-body body) (funcall body))))
                    (setq done t)
                    nil)))
      (if done (values :done glar) (values :thrown thrown)))))

(defun %run-native-body (id)
  (multiple-value-bind (tag value) (%native-body id)
    (when (eq tag :stop) (throw 'action-call-error value))))

;; One command of a C++ body: (values :done value) or (values :thrown value).
(defun %native-step (fn args)
  (let ((thrown (catch 'action-call-error
                  (handler-bind ((error (lambda (c) (throw 'action-call-error c))))
                    (return-from %native-step (values :done (values (apply fn args))))))))
    (values :thrown thrown)))

(defun %decode-thrown (x)
  (cond ((typep x 'condition)
         (values :failure (handler-case (host-bridge::with-bounded-printing (princ-to-string x))
                            (error () (format nil "Error of type ~S" (type-of x))))))
        ((stringp x) (values :failure x))
        ((and (consp x) (eq (car x) :ok)) (values :ok (cadr x)))
        (t (values :other (host-bridge::with-bounded-printing (princ-to-string x))))))

(defmacro with-action-call ((&rest options) &body body)
  `(call-with-action-call (lambda () ,@body) ,@options))
(export '(with-action-call call-with-action-call glar act-unbound action-call-error))
(in-package "CL-USER")
)LISP";

LAOBJ* frame2(const char* name) { return lisp::kept_symbol(name, "FRAME2"); }
LAOBJ* kw(const char* name) { return lisp::keyword(name); }

// Allocated on first use and never deleted, so no destructor ends it at exit while something may
// still read the message.
std::optional<PendingError>& pending() {
  static auto* error = new std::optional<PendingError>();
  return *error;
}
// Kept apart from the message: resetting this flag leaves the pending text readable, and
// decode_action_call_error uses the flag to tell whether that text still stands for an error not
// yet dealt with.
bool g_error_active = false;
// The pending error's text began with a function's name, left out: shown
// alone, it is a sentence of its own and begins with a capital letter.
bool g_caller_left_out = false;

// The C++ bodies running now, innermost last; %NATIVE-BODY finds its body by
// index. Bodies are C++ objects of live wrapper frames, never Lisp values.
std::vector<const ActionBodyFn*>& native_bodies() {
  static auto* bodies = new std::vector<const ActionBodyFn*>();
  return *bodies;
}

// One key has a sentence of its own; any other pair is spelled out, so key "X" of module "M" reads
// "Error X of module M."
std::string module_message(const std::string& key, const std::string& module) {
  if (module == "OLI" && key == "HOST-CALL-ACTION-ILLEGAL-CALL") return "This command cannot be called at this moment.";
  return "Error " + key + " of module " + module + ".";
}

// NIL is a symbol too, but it is refused as a name and ends in the type error like a number would.
std::string name_of(LAOBJ* x) {
  if (lisp::is_symbol(x) && !lisp::is_nil(x)) return lisp::symbol_name(x);
  if (lisp::is_string(x)) return lisp::to_utf8(x);
  lisp::type_error(x, "(OR SYMBOL STRING)");
}

// Reads the pending message, so the failure must have been recorded before this is called. The
// text is copied first, because a recovery may run further commands that replace the pending
// error.
void handle_failure(const OnFailure& on_failure) {
  const std::string message = pending() ? pending()->message : std::string("The command failed.");
  switch (on_failure.kind) {
    case OnFailure::Kind::silent:
      return;
    case OnFailure::Kind::show: {
      std::string shown = message;
      // Only the plain display is capitalised; a custom message gets the text unchanged, as it may
      // stand in the middle of a sentence.
      if (g_caller_left_out && pending() && !shown.empty()) shown[0] = ::text::upper(shown[0]);
      display_error(shown);
      return;
    }
    case OnFailure::Kind::custom:
      break;
  }
  std::string text = message;
  if (!on_failure.message.empty()) {
    // The custom message is a FORMAT control string with the error text as its argument: "No bend:
    // ~A" with "too tight" gives "No bend: too tight". A tilde meant literally has to be doubled.
    // If FORMAT fails, the two texts are joined with a space, so the person still sees both.
    lisp::Result r = lisp::call(lisp::symbol("FORMAT", "COMMON-LISP"),
                                {lisp::nil(), lisp::string(on_failure.message), lisp::string(message)});
    text = r.ok ? lisp::to_utf8(r.value()) : on_failure.message + " " + message;
  }
  display_error(text);
  // Recovery runs after the message is shown, and what it throws is reported here instead of
  // reaching the caller of the failed command.
  if (!on_failure.then) return;
  try {
    on_failure.then();
  } catch (const std::exception& e) {
    show_error(std::string("The recovery after a failed command failed: ") + e.what());
  } catch (...) {
    show_error("The recovery after a failed command failed.");
  }
}

// The wrapper over a Lisp body (a function, or the index of a C++ body).
ActionOutcome run(LAOBJ* body, const OnFailure& on_failure) {
  ActionOutcome out;
  // Refusal needs both variables: calls disallowed and the test enabled. The body is then not run
  // at all, and modinfo_set_error both records the message and supplies the false.
  if (lisp::is_nil(lisp::symbol_value(frame2("*ACTION-CALL-ALLOWED*"))) &&
      !lisp::is_nil(lisp::symbol_value(frame2("*ENABLE-TERMINATE-ACTION-TEST*")))) {
    out.ok = modinfo_set_error("HOST-CALL-ACTION-ILLEGAL-CALL", "OLI");
  } else {
    lisp::Result r = lisp::call(frame2("%ACTION-CALL-FRAME"), {body});
    if (!r.ok) {
      // Only a serious condition that is no error (a stack overflow) ends here.
      out = decode_action_call_error(lisp::string(r.error));
    } else if (lisp::eq(r.value(), kw("DONE"))) {
      out.ok = true;
      LAOBJ* result = r.values.size() > 1 ? r.values[1].get() : lisp::nil();
      // A body that set no result answers NIL, so callers cannot tell that from a result
      // explicitly set to NIL.
      out.result = lisp::eq(result, frame2("ACT-UNBOUND")) ? lisp::nil() : result;
    } else {
      // A throw is not necessarily a failure: a thrown list (:ok 5) decodes to success with the
      // result 5.
      out = decode_action_call_error(r.values.size() > 1 ? r.values[1].get() : lisp::nil());
    }
  }
  // GLAR's binding ended with the Lisp frame; this global keeps the result readable from Lisp
  // afterwards.
  lisp::set_symbol_value(frame2("*HOST-ACTION-RESULT*"), out.result);
  if (!out.ok) {
    // Clears only the flag. The message stays, because handle_failure reads it next and Lisp may
    // ask for it later.
    reset_lisp_error_active();
    out.result = lisp::nil();
    handle_failure(on_failure);
  }
  return out;
}

lisp::Values native_body(const lisp::Args& a) {
  long long id = lisp::to_integer(a["id"]);
  auto& bodies = native_bodies();
  // An id is an index into the bodies now running, so it means nothing once its action_call has
  // returned.
  if (id < 0 || id >= static_cast<long long>(bodies.size())) lisp::error("~S names no running action body", {a["id"]});
  lisp::Ref thrown;
  try {
    ActionBody body;
    (*bodies[static_cast<std::size_t>(id)])(body);
    return kw("DONE");
  } catch (const ActionStopped& stop) {
    // The thrown Lisp value is passed on as it is, so a condition or an (:ok value) list is still
    // decoded by its kind; the handlers below have only text to give, which decodes as a failure.
    thrown = stop.thrown;
  } catch (const std::exception& e) {
    thrown = lisp::string(e.what());
  } catch (...) {
    thrown = lisp::string("Unknown internal error in a command");
  }
  return {kw("STOP"), thrown.get()};
}

lisp::Values call_with_action_call(const lisp::Args& a) {
  LAOBJ* fn = a["function"];
  // Besides giving an early type error, this keeps integers out: %action-call-frame would take one
  // for the index of a C++ body.
  if (!lisp::is_function(fn) && !(lisp::is_symbol(fn) && !lisp::is_nil(fn))) lisp::type_error(fn, "FUNCTION");
  OnFailure on_failure;
  if (!lisp::is_nil(a["silent"])) {
    // :silent wins over :message and :on-failure when they are given together.
    on_failure = OnFailure::silent();
  } else if (a.supplied("message") || a.supplied("on-failure")) {
    LAOBJ* message = a["message"];
    if (!lisp::is_nil(message) && !lisp::is_string(message)) lisp::type_error(message, "(OR NULL STRING)");
    std::function<void()> then;
    if (!lisp::is_nil(a["on-failure"])) {
      lisp::Ref recover = a["on-failure"];
      then = [recover] {
        lisp::Result r = lisp::call(recover, {});
        if (!r.ok) show_error("The recovery after a failed command failed: " + r.error);
      };
    }
    on_failure = OnFailure::custom(lisp::is_nil(message) ? "" : lisp::to_utf8(message), std::move(then));
  }
  // A failed call answers NIL, like a call whose result is NIL; the pending error holds what went
  // wrong.
  return run(fn, on_failure).result.get();
}

// Shared by two Lisp readers that differ only in the key they accept. The text remains available
// after the active flag is reset.
lisp::Values error_text(const lisp::Args& a, const char* key) {
  if (!lisp::eq(a["key"], kw(key)))
    lisp::error("~A: unknown key ~S (only :~A)", {lisp::string(a.function_name()), a["key"], lisp::string(key)});
  return pending() ? lisp::string(pending()->message) : lisp::nil();
}

// The Lisp definitions come first, as they create the variables used below; %run-native-body may
// name %NATIVE-BODY before it exists, since Lisp looks the function up when it is called.
// Re-exporting comes last, when the three symbols have their definitions.
StartupStep step("action-call", 3, [] {
  lisp::checked(lisp::eval_definitions(kActionLisp), "action-call");
  lisp::defun("FRAME2", "%NATIVE-BODY", "(id)", native_body);
  lisp::defun("FRAME2", "CALL-WITH-ACTION-CALL", "(function &key silent message on-failure)", call_with_action_call);
  lisp::defun("FRAME2", "HOST-MODINFO-SET-ERROR", "(key module)", [](const lisp::Args& a) -> lisp::Values {
    return {modinfo_set_error(name_of(a["key"]), name_of(a["module"])) ? lisp::t() : lisp::nil(), lisp::nil()};
  });
  // Decoding is not a pure query: for a failure it also replaces the pending error.
  lisp::defun("FRAME2", "DECODE-ACTION-CALL-ERROR", "(thrown)", [](const lisp::Args& a) -> lisp::Values {
    ActionOutcome out = decode_action_call_error(a["thrown"]);
    return {out.ok ? lisp::t() : lisp::nil(), out.result.get()};
  });
  lisp::defun("FRAME2", "READ-ERROR-OBJECT", "(key)", [](const lisp::Args& a) { return error_text(a, "ERROR-MESG"); });
  lisp::defun("OLI", "HOST-INQ-ERROR-OBJ", "(key)", [](const lisp::Args& a) { return error_text(a, "MESSAGE"); });
  lisp::defun("SYSTEM", "RESET-LISP-ERROR-ACTIVE", "()", [](const lisp::Args&) -> lisp::Values {
    reset_lisp_error_active();
    return lisp::nil();
  });
  for (const char* name : {"*HOST-ACTION-RESULT*", "READ-ERROR-OBJECT", "HOST-MODINFO-SET-ERROR"})
    lisp::reexport(frame2(name), "OLI");
});

}  // namespace

// Runs one Lisp command for a C++ body and answers its first value only. A throw or error arrives
// as values and goes on as ActionStopped, which unwinds the C++ frames normally until native_body
// catches it.
LAOBJ* ActionBody::apply(LAOBJ* function_or_symbol, LAOBJ* arglist) {
  lisp::Result r = lisp::call(frame2("%NATIVE-STEP"), {function_or_symbol, arglist});
  if (!r.ok) throw ActionStopped{lisp::string(r.error)};
  LAOBJ* value = r.values.size() > 1 ? r.values[1].get() : lisp::nil();
  if (!lisp::eq(r.value(), kw("DONE"))) throw ActionStopped{value};
  return value;
}

LAOBJ* ActionBody::call(LAOBJ* function_or_symbol, std::initializer_list<LAOBJ*> args) {
  return apply(function_or_symbol, lisp::list(args));
}

void ActionBody::set_result(LAOBJ* value) { set_action_result(value); }

ActionOutcome action_call(const ActionBodyFn& body, const OnFailure& on_failure) {
  // Pushes the body before its index is taken and pops it on every way out, exceptions included.
  // Calls nest strictly: an outer body at index 0 that starts another action gives that one index
  // 1, and 0 is innermost again afterwards.
  struct Running {
    explicit Running(const ActionBodyFn* body) { native_bodies().push_back(body); }
    ~Running() { native_bodies().pop_back(); }
  } running(&body);
  return run(lisp::integer(static_cast<long long>(native_bodies().size() - 1)), on_failure);
}

ActionOutcome action_call(LAOBJ* lisp_function, const OnFailure& on_failure) { return run(lisp_function, on_failure); }

// Sets the innermost binding of GLAR, so the value belongs to the action running now. Outside an
// action it changes only the global value, which the next frame hides with its own binding.
void set_action_result(LAOBJ* value) { lisp::set_symbol_value(frame2("GLAR"), value); }

bool action_call_active() { return !lisp::is_nil(lisp::symbol_value(frame2("*ACTION-CALL-ACTIVE*"))); }

const std::optional<PendingError>& pending_error() { return pending(); }

// The left-out mark is cleared for each new error; decode_action_call_error therefore sets it
// after this call, not before.
void set_pending_error(PendingError error) {
  g_caller_left_out = false;
  pending() = std::move(error);
  g_error_active = true;
}

void clear_pending_error() {
  pending().reset();
  g_error_active = false;
}

bool lisp_error_active() { return g_error_active; }
void reset_lisp_error_active() { g_error_active = false; }

// Always returns false, so a caller can record the error and fail in one statement.
bool modinfo_set_error(const std::string& key, const std::string& module) {
  set_pending_error({module_message(key, module), key, module});
  return false;
}

// Turns a thrown value into an outcome and, unless it means success, makes sure an error is
// pending. If the Lisp decoder itself fails, its error text is treated as the failure.
ActionOutcome decode_action_call_error(LAOBJ* thrown) {
  ActionOutcome out;
  lisp::Result r = lisp::call(frame2("%DECODE-THROWN"), {thrown});
  LAOBJ* kind = r.ok ? r.value() : kw("FAILURE");
  std::string text = !r.ok ? r.error : r.values.size() > 1 ? lisp::princ(r.values[1]) : std::string();
  if (lisp::eq(kind, kw("OK"))) {
    out.ok = true;
    out.result = r.values[1];
  } else if (lisp::eq(kind, kw("FAILURE"))) {
    // What a person reads, and a caller words into its own message: no
    // function's name.
    std::string said = ::text::without_function_names(text);
    set_pending_error({said, {}, {}});
    // A throw of any other kind, such as a bare symbol, keeps an error already active and pending,
    // as that says more than the printed value. With the flag reset, the old text belongs to an
    // earlier failure and is replaced.
    g_caller_left_out = said != text;
  } else if (!g_error_active || !pending()) {
    set_pending_error({"The command failed: " + ::text::without_function_names(text), {}, {}});
  }
  return out;
}

}  // namespace host

// The action-call wrapper: the guard around modeling commands. A body runs one
// or several commands; the first that fails ends the body, the host's message
// is shown (or not, or replaced by the caller's), and the wrapper answers NIL.
// A failed command never reaches the caller as an error. Wrappers nest; each
// catches the failures of its own body.
//
// What counts as a failure of the body: any Lisp error signalled in it (a C++
// command throwing lisp::Error, Lisp code calling ERROR), a C++ exception out
// of a C++ body, and a throw to FRAME2::ACTION-CALL-ERROR (the value is decoded
// by FRAME2::DECODE-ACTION-CALL-ERROR, which may also declare success).
//
// The result of a body that ends normally is FRAME2::GLAR, which each wrapper
// binds to FRAME2::ACT-UNBOUND (no result) and commands set through
// set_action_result(). After every wrapper, FRAME2::*HOST-ACTION-RESULT* (bare
// *HOST-ACTION-RESULT* through OLI) holds the result, NIL when there is none.
//
// While the body runs, FRAME2::*ACTION-CALL-ACTIVE* is T,
// FRAME2::*FORCE-USER-UNITS* NIL and FRAME2::*DISPLAY-ERROR-HOOK*
// FRAME2::CATCH-DISPLAY-ERROR. When FRAME2::*ACTION-CALL-ALLOWED* is NIL and
// FRAME2::*ENABLE-TERMINATE-ACTION-TEST* is not, the body is refused: the
// error :HOST-CALL-ACTION-ILLEGAL-CALL of module :OLI is recorded instead.
//
// From Lisp: (frame2:with-action-call (&key silent message on-failure) body...)
// or (frame2:call-with-action-call function &key silent message on-failure);
// MESSAGE is a format text with one ~A for the host's message, ON-FAILURE a
// function of no arguments (the return to a model checkpoint).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/plugin/lisp.h"

namespace host {

// What a failed action call does after the host's error state is reset.
struct OnFailure {
  enum class Kind { show, silent, custom };
  Kind kind = Kind::show;
  // custom: a format text with one ~A for the host's message, shown in the
  // error box; empty shows the host's message as it is.
  std::string message;
  // custom: runs after the message, e.g. the return to a model checkpoint.
  std::function<void()> then;

  // The host's pending error message in the error box.
  static OnFailure show() { return {}; }
  // Nothing shown.
  static OnFailure silent() { return {Kind::silent, {}, {}}; }
  static OnFailure custom(std::string message, std::function<void()> then = {}) {
    return {Kind::custom, std::move(message), std::move(then)};
  }
};

struct ActionOutcome {
  bool ok = false;
  lisp::Ref result;  // NIL after a failure, or when the body gave none
};

// Thrown by ActionBody when a command fails: it ends a C++ body and is caught
// by the wrapper. Bodies must let it pass (no catch (...) around commands).
struct ActionStopped {
  lisp::Ref thrown;  // the value for FRAME2::DECODE-ACTION-CALL-ERROR
};

// What a C++ body uses to call commands.
class ActionBody {
 public:
  // Calls a command (or any Lisp function) and answers its first value; when
  // it fails, the body ends here (ActionStopped).
  LAOBJ* call(LAOBJ* function_or_symbol, std::initializer_list<LAOBJ*> args);
  LAOBJ* apply(LAOBJ* function_or_symbol, LAOBJ* arglist);
  // Sets the body's result (FRAME2::GLAR).
  void set_result(LAOBJ* value);
};

using ActionBodyFn = std::function<void(ActionBody&)>;

// Runs a C++ body inside the wrapper.
ActionOutcome action_call(const ActionBodyFn& body, const OnFailure& on_failure = OnFailure::show());
// Runs a Lisp function of no arguments inside the wrapper.
ActionOutcome action_call(LAOBJ* lisp_function, const OnFailure& on_failure = OnFailure::show());

// For commands: the result their action call answers (FRAME2::GLAR).
void set_action_result(LAOBJ* value);
bool action_call_active();

}  // namespace host

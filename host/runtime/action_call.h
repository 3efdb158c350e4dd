// The host's side of the action-call wrapper: its error state, shared by the
// wrapper, the message functions and the host's own commands. Plug-ins see the
// wrapper through host/plugin/action_call.h.
#pragma once

#include <optional>
#include <string>

#include "host/plugin/action_call.h"

namespace host {

// ------------------------------------------------------------ the host's error state

// The host's pending error: the message of the last failure, kept after the
// wrapper ends so that a caller may show it in its own words.
struct PendingError {
  std::string message;
  std::string key;     // e.g. "HOST-CALL-ACTION-ILLEGAL-CALL"; empty for a Lisp error
  std::string module;  // e.g. "OLI"
};
const std::optional<PendingError>& pending_error();
// Records a failure: the pending error, and the Lisp error state active.
void set_pending_error(PendingError error);
void clear_pending_error();
// Set by every recorded failure; reset by the wrapper after a failure
// (SYSTEM::RESET-LISP-ERROR-ACTIVE). The pending message stays.
bool lisp_error_active();
void reset_lisp_error_active();

// FRAME2::HOST-MODINFO-SET-ERROR: records the error key of a module as the
// pending error. Answers the success flag (false) of the refused call.
bool modinfo_set_error(const std::string& key, const std::string& module);

// FRAME2::DECODE-ACTION-CALL-ERROR: a value thrown to FRAME2::ACTION-CALL-ERROR
// as (success result). A condition or a string records a failure with its
// text; (:OK result) is a success; anything else a failure, keeping the
// pending error when the error state is active (whoever threw recorded it
// first), else recording a message that names the thrown value.
ActionOutcome decode_action_call_error(LAOBJ* thrown);

}  // namespace host

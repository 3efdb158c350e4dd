/*
 * Answers a build call made while the main cable dialog runs. The checks go from the dialog's
 * state to the call's arguments, then to whether the dialog's cable can be built, and the first
 * that fails shows its message and ends the call. The build takes its values from the dialog's
 * run, never from the request, which is only compared with it.
 */
#include "cables/dialogs/main/caller_build.h"

#include <optional>
#include <string>

#include "cables/build/build_arguments.h"
#include "cables/build/dialog_build_call.h"
#include "cables/dialogs/main/main_run.h"
#include "cables/dialogs/main/rigid_cable_build.h"
#include "cables/model/package.h"
#include "host/plugin/text.h"

namespace cables::main_dialog {
namespace {

constexpr const char* kHead = "The cable is not built: the cable dialog runs";

// Shows the message and returns a filled optional holding NIL: the call is answered, unlike the
// empty optional, which says that no dialog runs.
std::optional<lisp::Ref> refused(LAOBJ* message) {
  show_error(message);
  return lisp::Ref(lisp::nil());
}

std::optional<lisp::Ref> refused(const std::string& message) { return refused(lisp::string(message)); }

// The dialog is the command that waits for input (no other dialog over it).
bool dialog_waits() {
  // With no current command, or a first one that is not a string, the dialog counts as not waiting
  // and the build is refused.
  LAOBJ* first = lisp::car(host_call("HOST-INQ-CURR-CMDS"));
  return lisp::is_string(first) && text::equal_ignoring_case(lisp::to_utf8(first), "rigid_cable");
}

LAOBJ* given(const std::optional<lisp::Ref>& x) { return x ? x->get() : lisp::nil(); }

std::optional<lisp::Ref> answer(const BuildRequest& r) {
  if (!main_dialog_running()) return std::nullopt;
  if (building_now()) return refused(std::string(kHead) + " and is building it now");
  if (!dialog_waits())
    return refused(std::string(kHead) + " with another dialog over it: end that dialog first, then build");
  // Arguments the caller left out are checked as NIL. This comes before the comparison, so a
  // malformed value is reported as such and not as a difference.
  LAOBJ* malformed = malformed_build_argument({given(r.shape_params), given(r.conn1_data), given(r.conn2_data),
                                               given(r.cable_color), given(r.comp_list), given(r.builder)});
  if (!lisp::is_nil(malformed)) return refused(malformed);
  DialogRun& run = main_dialog_run();
  if (std::string differs = request_difference(r, dialog_build_request(run)); !differs.empty())
    return refused(std::string(kHead) + ", and a build while it runs builds the cable it holds: " + differs +
                   ". Change the value in the dialog; then Build or OK builds the cable");
  CheckResult missing = check_buildable(run, true);
  if (!missing.is("OK")) return refused(missing.message);
  return lisp::Ref(build_rigid_cable(run));
}

}  // namespace

void answer_caller_builds() { set_dialog_build_answer(answer); }

}  // namespace cables::main_dialog

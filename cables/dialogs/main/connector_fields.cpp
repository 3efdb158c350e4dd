#include "cables/dialogs/main/connector_fields.h"

#include <string>

#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/model/built_stamp.h"
#include "cables/model/cable_state.h"
#include "cables/model/catalog_values.h"
#include "cables/model/package.h"
#include "cables/model/solid_members.h"
#include "cables/preview/path_feedback.h"
#include "host/plugin/action_call.h"
#include "host/plugin/text.h"

namespace cables::main_dialog {

namespace {

bool is_ok(LAOBJ* x) { return lisp::is_keyword(x) && lisp::symbol_name(x) == "OK"; }

double angle_of(LAOBJ* x) { return lisp::is_real(x) ? lisp::to_double(x) : 0.0; }

}  // namespace

// The catalog's check, then the size the catalog offers the connector for
// (the rule a stored connector and the build meet): a refusal names the
// part number.
CheckResult check_conn(DialogRun& run, LAOBJ* value, const char* key) {
  // The word "none" (as the refusals advise) is no connector.
  if (lisp::is_string(value) && text::equal_ignoring_case(lisp::to_utf8(value), "none")) {
    lisp::Ref none(lisp::string(kNoConnector));
    return check_conn(run, none, key).checked_value(none);
  }
  lisp::Ref uid(get_cable_var(kw("SHAPE-UID")));
  lisp::Result r = lisp::call_checked(ksym("CHECK-VALID-CONN-FOR-CABLE"), {uid, value});
  if (lisp::is_string(value))
    if (std::string why = typed_connector_refusal(uid, get_cable_var(kw("CURRENT-SHAPE-PARAMS")), value); !why.empty())
      return CheckResult::error(why);
  if (!is_ok(r.value())) return from_values(r);
  LAOBJ* v = kcall("KRO-CHECK-MIN-STR-DIST-TO-CONN", {kw("CONN-KEY"), kw(key), kw("CONN-NAME"), value});
  if (is_ok(v)) return CheckResult::ok();
  run.set_local("confirmation_mesg", lisp::is_cons(v) ? lisp::nth(v, 1) : v);
  return CheckResult::confirm();
}

void after_conn(DialogRun& run, const char* key) {
  set_cable_var(kw(key), run.get(text::lower(key)));
  reset_user_vars(run, key);
  update_len_display(run);
  need_cable_build(run, true);
  // A connector's room is what the path's end segment leaves beside its bend.
  word_path_preview_again();
}

bool rotate_connector(LAOBJ* end, LAOBJ* angle) {
  bool first = lisp::is_keyword(end) && lisp::symbol_name(end) == "CONN1";
  lisp::Ref p1(kcall("GET-CABLE-POINT", {first ? lisp::integer(1) : kw("LAST")}));
  lisp::Ref p2(kcall("GET-CABLE-POINT", {first ? lisp::integer(2) : lisp::integer(-1)}));
  if (lisp::is_nil(p1) || lisp::is_nil(p2)) return false;
  return !lisp::is_nil(kcall("KRO-ROTATE-ITEM", {first ? kw("CONN1") : kw("CONN2"), angle, p1, p2}));
}

namespace {

// The run local that keeps the angle a connector's solid still stands at
// after a turn it refused ("conn1_rot-in-solid"); NIL while the solid is at
// the cable's angle.
std::string in_solid_local(const char* key) { return text::lower(key) + "-in-solid"; }

}  // namespace

void after_conn_rot(DialogRun& run, const char* key) {
  std::string var = text::lower(key);
  need_cable_build(run, true);
  lisp::Ref now(run.get(var));
  lisp::Ref part(kcall("GET-KRO-CABLE-VAR-PART"));
  // A turn is measured from the angle the connector stands at in the solid:
  // after a refused turn that is not the cable's angle.
  lisp::Ref refused_at(run.local(in_solid_local(key)));
  lisp::Ref in_solid(lisp::is_nil(refused_at) ? get_cable_var(kw(key)) : refused_at.get());
  double delta = angle_of(now) - angle_of(in_solid);
  bool shown = solid_members::shown_in_solid(part, kw(key));
  bool turned = true;
  // A connector united into the cable's solid turns its faces: the stamp
  // keeps the solid the build made as it is now. A connector not in the
  // solid has nothing to turn: the build takes the angle.
  if (delta != 0.0)
    built_stamp::change_in_solid(part, [&] {
      bool done = rotate_connector(kw(std::string(key).substr(0, 5)), lisp::real(delta));
      turned = done || !shown;
      return done;
    });
  set_cable_var(kw(key), now);
  reset_user_vars(run, key);
  if (!turned) {
    // The solid did not take the turn (the host said why): the record keeps
    // the angle the solid stands at, and the cable is built at the angle
    // entered by Build or OK.
    run.set_local(in_solid_local(key), in_solid);
    return;
  }
  run.set_local(in_solid_local(key), lisp::nil());
  // The angle is stored at once only where a connector is turned by it; a
  // connector not in the solid (deleted, or not built yet) takes it at the
  // next build.
  if (!shown) return;
  host::action_call(
      [&](host::ActionBody&) {
        kcall("KRO-ATTACH-CABLE-DATA", {kw("CABLE-VAR"), kw(key)});
      },
      host::OnFailure::show());
}

void forget_refused_turns(DialogRun& run) {
  for (const char* key : {"CONN1_ROT", "CONN2_ROT"}) run.set_local(in_solid_local(key), lisp::nil());
}

}  // namespace cables::main_dialog

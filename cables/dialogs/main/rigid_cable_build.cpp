#include "cables/dialogs/main/rigid_cable_build.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "cables/build/build_cable.h"
#include "cables/build/cable_items.h"
#include "cables/build/end_faces.h"
#include "cables/dialogs/curves/rigid_cable_export_curve.h"
#include "cables/dialogs/main/colour_fields.h"
#include "cables/dialogs/main/connector_fields.h"
#include "cables/dialogs/main/held_items.h"
#include "cables/dialogs/main/point_entry.h"
#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/dialogs/main/rigid_cable_start.h"
#include "cables/model/built_stamp.h"
#include "cables/model/cable_data.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"
#include "cables/model/stored_values.h"
#include "cables/preview/path_geometry.h"
#include "cables/preview/path_refusals.h"
#include "cables/preview/path_wire.h"
#include "cables/preview/preview_messages.h"
#include "host/plugin/action_call.h"
#include "host/plugin/held_error.h"

namespace cables::main_dialog {

namespace {

// The steps that end every run, OK or cancel: point input and its markers
// end, the points panel is usable again, no component row is being edited.
void end_steps(DialogRun& run) {
  enable_pt_ds(true);
  run.set_local("3d-copilot-edit", lisp::nil());
  end_point_input(run);
  run.set("components", lisp::integer(0));
  run.value_to_gui("components");
}

// A cable state value, or the setting that stands for it when it is unset.
LAOBJ* cable_var_or(const char* key, const char* setting) {
  LAOBJ* v = get_cable_var(kw(key));
  return lisp::is_nil(v) ? kvalue(setting) : v;
}

// Returns the model to the run's checkpoint once per cancelled run.
bool undo_once(DialogRun& run) {
  if (frame::truthy(run.local("cable_state_undone"))) return true;
  bool ok = guarded([&] { undo_cable_state(run); });
  if (ok)
    run.set_local("cable_state_undone", lisp::t());
  else
    show_error(lisp::string("The model could not be put back as it was before the dialog: the cancel failed"));
  return ok;
}

// How many of the dialog's builds are under way (a step the build runs,
// a customization's, may call for another).
int g_building = 0;

// An item handle kept from before a model change still names an item.
bool still_in_model(LAOBJ* item) {
  return !lisp::is_nil(item) && lisp::is_string(host_call("HOST-INQ-OBJ-PATHNAME", {item}));
}

// The run local that keeps the cable part as the dialog found it: its
// record and its solid, whether or not they were found to agree. What OK
// changed is weighed against it.
constexpr const char* kFound = "cable-as-found";
// The run local that keeps the cable part as the run's checkpoint keeps it:
// as found, or as the last build in the run made it. An ending returns the
// model to it.
constexpr const char* kKept = "cable-as-kept";

// The record a run local (kFound or kKept) noted for the part, where the
// part is the one noted (the same pathname); else NIL.
lisp::Ref noted_record(DialogRun& run, LAOBJ* part, const char* local) {
  lisp::Ref noted(run.local(local));
  if (!lisp::is_cons(noted) || !is_sel_item(part)) return lisp::Ref(lisp::nil());
  lisp::Ref path(host_call("HOST-INQ-OBJ-PATHNAME", {part}));
  if (!lisp::is_string(path) || !lisp::equal(path, lisp::car(noted))) return lisp::Ref(lisp::nil());
  return lisp::Ref(lisp::car(lisp::cdr(noted)));
}

// The record the dialog found the part with.
lisp::Ref found_record(DialogRun& run, LAOBJ* part) { return noted_record(run, part, kFound); }

// The part's pathname, a copy of its record and the measures of its solid,
// as a run local keeps them.
lisp::Ref noted_now(LAOBJ* part) {
  lisp::Ref held(part);
  lisp::Ref record(frame::call(frame::cl("COPY-TREE"), {cable_obj_p(held)}));
  lisp::Ref solid(built_stamp::solid_now(held));
  return lisp::Ref(lisp::list({host_call("HOST-INQ-OBJ-PATHNAME", {held}), record, solid}));
}

// Whether the dialog noted the part as it found it (the same pathname).
bool found_noted(DialogRun& run, LAOBJ* part) { return !lisp::is_nil(found_record(run, part)); }

// Whether the cable part now is the one the dialog found: the same
// pathname, a record of the same meaning (its build's stamp with it) and
// a solid of the same measures and members. A rebuild of an identical
// cable is no change; one that made the solid its record describes out of
// another (a member missing, another cable's solid) is.
bool as_found(DialogRun& run, LAOBJ* part) {
  lisp::Ref found(found_record(run, part));
  if (lisp::is_nil(found)) return false;
  lisp::Ref noted(run.local(kFound));
  lisp::Ref record(cable_obj_p(part));
  lisp::Ref solid(built_stamp::solid_now(part));
  return stored_values::same_meaning(record, found) &&
         built_stamp::same_solid(solid, lisp::car(lisp::cdr(lisp::cdr(noted))));
}

// The dialog takes the cable built: it is due no build, the part current
// before it is current again, and the dialog edits the cable.
void take_built_cable(DialogRun& run, const lisp::Ref& built, const lisp::Ref& current, bool whole) {
  need_cable_build(run, !whole);
  // The solid was made anew at the cable's angles.
  forget_refused_turns(run);
  run.set_local("size-chosen", lisp::t());
  run.set_local("built-in-run", lisp::t());
  // The part current before the build is current again, unless the build
  // took it away (the cable itself rebuilt as an assembly, or as a part, or
  // a member it replaced): the built cable then takes its place.
  bool keep = frame::truthy(kvalue("*KRO-KEEP-CURRENT-PART*")) && still_in_model(current.get());
  lisp::Ref made_current(keep ? current : built);
  if (frame::truthy(made_current))
    host::action_call([&](host::ActionBody& body) { body.call(oli("CURRENT_PART"), {made_current}); },
                      host::OnFailure::show());
  if (whole) {
    // The cable part taken anew reads the cable's data back from it; the
    // dialog found the cable as it was before the build.
    set_cable_state(run, true);
    lisp::Ref found(run.local(kFound));
    run.set_value("cable_part", built);
    run.set_local(kFound, found);
    hold_members(run);
    return;
  }
  // The dialog edits the part built, with its data as entered: read back
  // from the part, they would lose what was left out. What the build made
  // stands all the same: cancel returns to it. The dialog holds the cable
  // as its record's part (an assembly, not its cable member).
  set_cable_state(run, true);
  lisp::Ref cable(kcall("FIND-KRO-CABLE-OBJ", {built}));
  run.set("cable_part", is_sel_item(cable) ? cable : built);
  run.value_to_gui("cable_part");
  hold_members(run);
}

// The run local that keeps what the dialog held where the run's checkpoint
// was taken (the cable opened, or built): the cable part's pathname, the
// cable state but for the build's flag and the fields OK alone stores, and
// the rows of the points table. What was typed since is what it holds now
// that differs.
constexpr const char* kHeld = "cable-held-as-kept";

// The fields OK alone stores (no build is due for them), and the build's
// flag, which is the run's: not weighed as what the dialog holds.
constexpr const char* kNotHeld[] = {"NEED_BUILD", "CREATOR", "CREATE_DATE", "PART_REV"};

lisp::Ref held_now() {
  lisp::Ref vars(frame::call(frame::cl("COPY-TREE"), {kvalue("*CABLE-VARS*")}));
  for (const char* key : kNotHeld) vars = lisp::Ref(lisp::plist_put(vars, kw(key), lisp::nil()));
  std::vector<lisp::Ref> rows;
  for (long long i = 0, n = table_rows(); i < n; ++i)
    rows.emplace_back(host_call("HOST-READ-LOGICAL-TABLE-ROW", {kvalue("*KRO-POINTS-TABLE*"), kw("ROW"),
                                                                lisp::integer(i), kw("UNITS"), kw("INTERNAL")}));
  lisp::Ref part(kcall("GET-KRO-CABLE-VAR-PART"));
  lisp::Ref path(is_sel_item(part) ? host_call("HOST-INQ-OBJ-PATHNAME", {part}) : lisp::nil());
  return lisp::Ref(lisp::list({path, vars, frame::call(frame::cl("COPY-TREE"), {lisp::list(rows)})}));
}

// Whether the dialog holds what it held where the run's checkpoint was
// taken, and the cable's record is as the checkpoint keeps it: nothing was
// typed since that an ending would lose (a value typed back to what it was
// is no change). A cable not yet built (a new name, or a part holding no
// record) is kept by nothing in the model: its points live in the dialog
// alone, however they came there (typed, or kept from the cable the
// dialog held before the name was given).
bool holds_as_kept(DialogRun& run) {
  lisp::Ref part(kcall("GET-KRO-CABLE-VAR-PART"));
  if (!is_sel_item(part) || !lisp::is_cons(cable_obj_p(part))) return table_rows() == 0;
  lisp::Ref kept(run.local(kHeld));
  if (!lisp::is_cons(kept) || !frame::truthy(frame::call(frame::cl("EQUALP"), {held_now(), kept}))) return false;
  lisp::Ref record(noted_record(run, part, kKept));
  return !lisp::is_nil(record) && stored_values::same_meaning(lisp::Ref(cable_obj_p(part)), record);
}

// The cable as the build just made it is the one the run's checkpoint keeps.
void note_cable_as_built(DialogRun& run) {
  lisp::Ref part(kcall("GET-KRO-CABLE-VAR-PART"));
  run.set_local(kKept, is_sel_item(part) ? noted_now(part).get() : lisp::nil());
  note_held_as_kept(run);
}

}  // namespace

void note_held_as_kept(DialogRun& run) { run.set_local(kHeld, held_now()); }

void note_cable_as_found(DialogRun& run, LAOBJ* part, bool /*holds_built_solid*/) {
  lisp::Ref held(part);
  lisp::Ref noted;
  if (is_sel_item(held) && lisp::is_cons(cable_obj_p(held))) noted = noted_now(held);
  // Found as it is, built or due for a build: OK is weighed against it.
  run.set_local(kFound, noted);
  // The checkpoint keeps the cable as found.
  run.set_local(kKept, noted);
}

BuildRequest dialog_build_request(DialogRun& run) {
  BuildRequest r;
  LAOBJ* part = kcall("GET-KRO-CABLE-VAR-PART");
  r.cable = lisp::Ref(lisp::is_nil(part) ? kcall("GET-KRO-CABLE-VAR-PART", {kw("RETURN-NAME"), lisp::t()}) : part);
  r.wire_feedback = lisp::Ref(kcall("GET-KRO-VAR-WIRE-FEEDBACK"));
  r.shape_params = lisp::Ref(
      lisp::list({kw("UID"), get_cable_var(kw("SHAPE-UID")), kw("ANGLE"), get_cable_var(kw("SHAPE_ROT")), kw("PARAMS"),
                  get_cable_var(kw("CURRENT-SHAPE-PARAMS")), kw("MATERIAL"), get_cable_var(kw("CABLE_MATERIAL"))}));
  r.conn1_data =
      lisp::Ref(lisp::list({kw("NAME"), get_cable_var(kw("CONN1")), kw("ROT-ANGLE"), get_cable_var(kw("CONN1_ROT")),
                            kw("COLOR"), cable_var_or("CONN1_COL", "*KRO-CONN1-COLOR*")}));
  r.conn2_data =
      lisp::Ref(lisp::list({kw("NAME"), get_cable_var(kw("CONN2")), kw("ROT-ANGLE"), get_cable_var(kw("CONN2_ROT")),
                            kw("COLOR"), cable_var_or("CONN2_COL", "*KRO-CONN2-COLOR*")}));
  r.build_method = lisp::Ref(run.get("build_method"));
  r.part_number = lisp::Ref(get_kro_var(kw("PART_NUMBER")));
  r.cable_color = lisp::Ref(cable_var_or("CABLE_COL", "*KRO-CABLE-COLOR*"));
  r.comp_list = lisp::Ref(get_cable_var(kw("COMP-LIST")));
  return r;
}

bool building_now() { return g_building > 0; }

LAOBJ* build_rigid_cable(DialogRun& run) {
  lisp::Ref current(host_call("HOST-INQ-CURR-PART"));
  BuildRequest r = dialog_build_request(run);
  // A build that fails returns the model to where it began; the cable being
  // edited must follow it, or the dialog would go on with a part the return
  // took away (a new cable's part is made by the build).
  lisp::Ref edited(get_kro_var(kw("CABLE_PART"))), edited_name(get_kro_var(kw("CABLE_PART_STRING")));
  lisp::Ref built;
  ++g_building;
  try {
    guarded([&] { built = cables::build_rigid_cable(r); });
  } catch (...) {
    --g_building;
    throw;
  }
  --g_building;
  if (lisp::is_nil(built)) {
    set_kro_var(kw("CABLE_PART"), edited);
    set_kro_var(kw("CABLE_PART_STRING"), edited_name);
    return lisp::nil();
  }

  // Components declined at the build's question were left out: the dialog
  // keeps them as entered, so it differs from what was built and Build and OK
  // build again. The cable built stands all the same, as any build's does:
  // the run's checkpoint is taken after it, and cancel keeps it.
  bool whole = lisp::is_nil(components_taken_back());
  // The path was just drawn and built: what a drawing of it after the build
  // refuses (a fault that passed) is told only when no later drawing stands.
  std::vector<std::string> refused;
  {
    RefusalsKept kept;
    take_built_cable(run, built, current, whole);
    note_cable_as_built(run);
    refused = kept.refusals();
  }
  if (lisp::is_nil(kcall("GET-KRO-VAR-WIRE-FEEDBACK")))
    for (const std::string& text : refused) show_error(lisp::string(text));
  return built;
}

std::string points_refusal(LAOBJ* part) {
  LAOBJ* text = kcall("KRO-HAS-DUPLICATE-POINTS", {part});
  if (lisp::is_string(text)) return lisp::to_utf8(text);
  if (lisp::to_integer(kcall("KRO-NUM-TABLE-ROWS")) < 2)
    return "A cable needs at least two points: enter the next point of its path";
  // Points that are not consecutive repeats may still leave one place only,
  // or a path that comes back to where it started.
  std::vector<lisp::Ref> points = lisp::to_vector(kcall("KRO-GET-POINTS-LIST", {kcall("GET-KRO-CABLE-VAR-PART")}));
  bool apart = false;
  for (const lisp::Ref& p : points) apart = apart || !vec_equal(p.get(), points.front().get());
  if (!apart) return "A cable needs at least two different points: enter a point away from the first";
  if (vec_equal(points.front().get(), points.back().get()))
    return std::string("The cable's path ends where it starts: ") + kOpenThePath;
  return {};
}

CheckResult check_buildable(DialogRun& run, bool build_due) {
  LAOBJ* part = run.get("cable_part");
  if (lisp::is_nil(part) || (lisp::is_string(part) && lisp::to_utf8(part).empty()))
    return CheckResult::error("Select the cable's part, or enter a name for a new cable, first");
  if (std::string refused = points_refusal(part); !refused.empty()) return CheckResult::error(refused);
  if (!build_due) return CheckResult::ok();
  // A cable whose stored size was refused with no size to keep has none
  // until one is chosen.
  if (!lisp::is_cons(get_cable_var(kw("CURRENT-SHAPE-PARAMS"))))
    return CheckResult::error("The cable has no size: enter a size, then build");
  // A row that makes no segment from its own data is named: the preview
  // could not be drawn for it, or stands from before the row was changed.
  if (std::string unmade = path_table_problem(kcall("CREATE-POINTS-RAD-LIST")); !unmade.empty())
    return CheckResult::error("The cable cannot be built: " + unmade);
  // The build sweeps the preview and stores the table: a preview that no
  // longer shows the table (written behind the dialog's back), or none (an
  // earlier drawing was refused, perhaps for a fault that has passed), is
  // drawn again from it first, so what is built is what is stored and no
  // refusal of an earlier drawing is told again. A refusal of this drawing
  // is the build's own, told once in its words.
  std::vector<std::string> refused;
  if (lisp::is_nil(kcall("GET-KRO-VAR-WIRE-FEEDBACK")) || !preview_shows_table()) {
    RefusalsKept kept;
    kcall("KRO-UPDATE-CABLE-FEEDBACK");
    update_len_display(run);
    refused = kept.refusals();
  }
  if (!lisp::is_nil(kcall("GET-KRO-VAR-WIRE-FEEDBACK"))) return CheckResult::ok();
  // The build sweeps along the preview wire: without one the path could
  // not be drawn. A segment the preview could not make is named as the
  // preview named it, any other refusal as it was told.
  if (std::string unmade = table_refusal(); !unmade.empty())
    return CheckResult::error("The cable cannot be built: " + unmade);
  if (!refused.empty()) return CheckResult::error(refused.front());
  return CheckResult::error(
      "The cable's path could not be drawn from its points: change the point the path refused, then build again");
}

std::string record_refusal_now() {
  std::string why;
  write_as_built([&why] { why = cable_data_write_problem(kw("PROP_LIST")); });
  return why;
}

// While the dialog's build runs, its last error is held back: a build
// refused deep inside (by the profile, the end faces, a component) names
// what was typed after Build in that one message, as a refusal told at once
// does.
void push_build_cable(DialogRun& run) {
  CheckResult missing = check_buildable(run, true);
  if (!missing.is("OK")) {
    refuse_input(missing.message);
    return;
  }
  host::dialogs::HeldError held;
  if (lisp::is_nil(build_rigid_cable(run))) held.refuse(run);
}

namespace {

// The fields whose values OK alone stores (no build is due for them), as
// the run found them or last kept them: the run local holding them.
constexpr const char* kStoredByOk[] = {"creator", "create_date", "part_number", "part_rev"};
constexpr const char* kFieldsKept = "fields-kept";

// A field's value as a person reads it: a text by its text, no value as
// an empty one.
lisp::Ref field_value(LAOBJ* value) { return lisp::Ref(lisp::is_nil(value) ? lisp::string("") : value); }

// The titles of the fields OK alone stores that hold another value than
// the one the model keeps, in the panel's order.
std::vector<std::string> fields_not_kept(DialogRun& run) {
  std::vector<std::string> titles;
  std::vector<lisp::Ref> kept = lisp::to_vector(run.local(kFieldsKept));
  if (kept.size() != std::size(kStoredByOk)) return titles;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (lisp::equal(field_value(run.get(kStoredByOk[i])), kept[i])) continue;
    const int at = run.decl().index_of(kStoredByOk[i]);
    titles.push_back(at < 0 ? kStoredByOk[i] : run.decl().vars[static_cast<std::size_t>(at)].title);
  }
  return titles;
}

std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i)
    out += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return out;
}

}  // namespace

namespace {

// Whether the cable being edited already stands as the dialog holds it: its
// record holds what the dialog holds, as values, and its part the solid that
// record was built as. Values typed back to what the cable holds (30 for
// 30, the size it has) and an editor left without a change mark a build due
// all the same; OK then builds nothing, and a run ended otherwise loses
// nothing unbuilt. The keys set aside are not weighed.
bool stands_as_held(DialogRun& run, const std::vector<const char*>& set_aside = {}) {
  if (!is_sel_item(run.get("cable_part"))) return false;
  bool stands = false;
  guarded([&] {
    lisp::Ref edited(kcall("GET-KRO-CABLE-VAR-PART"));
    stands = !built_stamp::state_not_built(edited) && record_holds_state(edited, set_aside) &&
             built_stamp::holds_built_solid(edited);
  });
  return stands;
}

// Whether a run ends losing nothing a build was due for: the cable stands
// as the run's checkpoint keeps it, as it was found or as the run's last
// build made it (a field writes the record at once, a colour, and the
// ending takes that back), and as the dialog holds it. The fields OK alone
// stores are named apart: they mark no build. After a build in the run
// (its question answered no, components left out), the record as that
// build stored it holds what the dialog holds: the entries not built are
// stored, and the cable opens naming them.
bool nothing_unbuilt(DialogRun& run) {
  lisp::Ref part(kcall("GET-KRO-CABLE-VAR-PART"));
  lisp::Ref kept(noted_record(run, part, kKept));
  if (lisp::is_nil(kept) || !stored_values::same_meaning(lisp::Ref(cable_obj_p(part)), kept)) return false;
  // The cable stands as the checkpoint keeps it, built or due for a build
  // it was opened with (entries declined at an earlier build): the run
  // loses nothing where the dialog holds what the record holds.
  return record_holds_state(part, {"CREATOR", "CREATE_DATE", "PART_REV"});
}

// Whether OK finds a record of an earlier release (no stamp of its build)
// as the dialog found it, nothing typed since: no build in the run, its
// record and solid as found, the dialog holding what the opening left it
// holding and no field OK alone stores typed, no build due but the one the
// opening made for a value it completed without a word, and every value
// the record stores the one the dialog holds (not a stored length a
// caller's length mode left behind). Its values stand: OK builds nothing
// and writes nothing, and the record keeps the form it is stored in (an
// early release's too, which that release's readers, the revision rule and
// the stored files rely on), so the cable opens again as it did. A record
// with a stamp is written as before: the write keeps its form.
bool kept_as_found(DialogRun& run) {
  lisp::Ref part(run.get("cable_part"));
  if (!is_sel_item(part) || frame::truthy(run.local("built-in-run"))) return false;
  if (!lisp::is_cons(cable_obj_p(part)) || !lisp::is_nil(lisp::plist_get(cable_obj_p(part), kw("BUILT")))) return false;
  if (frame::truthy(get_cable_var(kw("NEED_BUILD"))) && !frame::truthy(run.local("due-as-completed"))) return false;
  bool kept = false;
  guarded([&] {
    kept = !built_stamp::state_not_built(part) && found_noted(run, part) && as_found(run, part) && holds_as_kept(run) &&
           fields_not_kept(run).empty() && record_values_stand(part);
  });
  return kept;
}

}  // namespace

lisp::Ref do_it(DialogRun& run) {
  end_steps(run);
  // Whatever the answer, a refused OK goes back to point input.
  run.set_next_variable("points");
  // A new cable's part made by this OK is not reported modified.
  bool existed = is_sel_item(run.get("cable_part"));
  // What the dialog holds is built before it is stored: never a record over
  // a solid built at another size or profile angle.
  bool building = frame::truthy(get_cable_var(kw("NEED_BUILD"))) ||
                  (existed && built_stamp::state_not_built(run.get("cable_part")));
  // Values typed back to what the cable holds change nothing: nothing is
  // built and the record keeps the form it was stored in.
  bool as_stored = existed && ((building && stands_as_held(run)) || kept_as_found(run));
  if (as_stored) {
    building = false;
    need_cable_build(run, false);
  }
  lisp::Ref refused(run.programmatic() ? lisp::nil() : kw("DEFER-DIALOG-TERMINATION"));
  // The colours OK stores are the faces' (a build colours them itself):
  // where faces refuse the colour the record holds, OK builds the cable in
  // its colours rather than store one the solid does not show.
  lisp::Ref part(run.get("cable_part"));
  lisp::Ref before;
  bool recoloured = false;
  if (!building && is_sel_item(part)) {
    before = lisp::Ref(kcall("GET-KRO-CABLE-ATTR", {part, kw("XFORM"), lisp::nil()}));
    ColoursShown shown;
    guarded([&] { shown = apply_colours_to_faces(); });
    recoloured = shown.recoloured;
    if (shown.refused) {
      building = true;
      as_stored = false;
    }
  }
  // A build refuses a record the check would refuse and leaves the model as
  // it was; without one, the check is asked here: a refused value is a
  // message, nothing is stored, and the dialog goes on.
  if (building) {
    host::dialogs::HeldError held;
    if (lisp::is_nil(build_rigid_cable(run))) {
      held.refuse(run);
      return refused;
    }
  }
  if (std::string why = building ? std::string() : record_refusal_now(); !why.empty()) {
    run.refuse(why);
    return refused;
  }
  // Components declined at its build's question stay in the cable's list,
  // stored as entered: the build's stamp says which stand, so the cable
  // opens naming the others, and its next build builds them. The run ends
  // with no build due of its own.
  if (building && !lisp::is_nil(components_taken_back())) need_cable_build(run, false);
  part = lisp::Ref(run.get("cable_part"));
  if (building)
    before = lisp::Ref(is_sel_item(part) ? kcall("GET-KRO-CABLE-ATTR", {part, kw("XFORM"), lisp::nil()}) : lisp::nil());
  if (!as_stored)
    guarded([] { write_as_built([] { kcall("KRO-ATTACH-CABLE-DATA", {kw("CABLE-VAR"), kw("PROP_LIST")}); }); });
  // The part is marked modified only for a change made to it: its record
  // or its solid as OK leaves them are not as the dialog found them, however
  // they came to be so (a build in the run or at OK, a field that wrote at
  // once, faces recoloured). A part the dialog noted nothing of (it held no
  // record) is weighed by what OK and the run's builds did.
  if (existed && is_sel_item(part)) {
    lisp::Ref after(kcall("GET-KRO-CABLE-ATTR", {part, kw("XFORM"), lisp::nil()}));
    bool changed =
        recoloured || (found_noted(run, part) ? !as_found(run, part)
                                              : frame::truthy(run.local("built-in-run")) ||
                                                    !frame::truthy(frame::call(frame::cl("EQUALP"), {before, after})));
    if (changed)
      guarded([&] {
        lisp::call_checked(frame::sym("PERS", "SET-PATH-MODIFIED"),
                           {kw("CONTENTS"), part, lisp::symbol_value(frame::sym("ELAN", "S_PART_ASSEMBLY"))});
      });
  }
  return lisp::Ref(run.get("cable_part"));
}

lisp::Ref cancel_it(DialogRun& run) {
  run.set_local("dialog_cancelled", lisp::t());
  guarded([&] { end_steps(run); });
  return lisp::Ref(undo_once(run) ? lisp::t() : lisp::nil());
}

std::string exports_taken_back(DialogRun& run) {
  std::vector<lisp::Ref> noted = lisp::to_vector(run.local("curves-exported"));
  for (const CurveExported& e : take_curves_exported())
    noted.emplace_back(lisp::list({lisp::string(e.part), frame::boolean(e.made_part)}));
  run.set_local("curves-exported", lisp::list(noted));
  std::vector<std::string> made, into;
  for (const lisp::Ref& e : noted) {
    const std::string part = lisp::to_utf8(lisp::car(e));
    if (lisp::is_nil(host_call("HOST-PATHNAME-TO-OBJ", {lisp::car(e)}))) continue;
    std::vector<std::string>& kind = frame::truthy(lisp::nth(e, 1)) ? made : into;
    if (std::find(kind.begin(), kind.end(), part) == kind.end()) kind.push_back(part);
  }
  std::string said;
  if (!made.empty())
    said = made.size() == 1 ? "the part " + made.front() + " made by an export was removed"
                            : "the parts " + listed(made) + " made by exports were removed";
  if (!into.empty())
    said += (said.empty() ? "" : ", and ") + (into.size() == 1
                                                  ? "the curve exported into " + into.front() + " was removed"
                                                  : "the curves exported into " + listed(into) + " were removed");
  return said;
}

namespace {

// What the ending loses of the cable: its points or changes not built, the
// fields OK alone stores that were typed; empty when nothing.
// A change is not kept only where one was typed since the run's
// checkpoint and not built: a build due that the opening found (a record
// changed after its build, entries declined) loses nothing the ending does
// not keep. A cable is named by its record's part (an assembly, never its
// cable member).
std::string cable_not_kept(DialogRun& run, const std::string& ended, LAOBJ* held) {
  const long long rows = table_rows();
  const bool unbuilt =
      rows > 0 && frame::truthy(get_cable_var(kw("NEED_BUILD"))) && !holds_as_kept(run) && !nothing_unbuilt(run);
  const std::vector<std::string> typed = fields_not_kept(run);
  if (!unbuilt && typed.empty()) return {};
  const std::string fields = typed.empty() ? std::string() : "the " + listed(typed) + " typed";
  const std::string were = typed.size() == 1 ? " was" : " were";
  lisp::Ref part(held);
  if (is_sel_item(part)) {
    lisp::Ref cable(kcall("FIND-KRO-CABLE-OBJ", {part}));
    if (is_sel_item(cable)) part = cable;
  }
  // A part holding a cable's record: what was not built are changes to it.
  // An empty part holds none: the points placed on it are a new cable's.
  const bool stored = is_sel_item(part) && frame::truthy(kcall("GET-KRO-CABLE-ATTR", {part, kw("XFORM"), lisp::nil()}));
  lisp::Ref path(is_sel_item(part) ? host_call("HOST-INQ-OBJ-PATHNAME", {part}) : part.get());
  if (is_sel_item(part)) {
    const std::string name = lisp::is_string(path) ? lisp::to_utf8(path.get()) : "the cable";
    const std::string stays = ": " + name + " stays as it was";
    if (!unbuilt) return ended + fields + " for " + name + were + " not kept" + stays;
    if (stored) {
      const std::string changes = "the changes to " + name + " that were not built were not kept";
      return ended + changes + (fields.empty() ? std::string() : ", nor " + fields) + stays;
    }
  }
  const std::string named = lisp::is_string(path) ? lisp::to_utf8(path.get()) : "";
  const std::string name = named.find_first_not_of(" \t") == std::string::npos ? "" : " " + named;
  if (!unbuilt) return ended + fields + " for the cable" + name + were + " not kept";
  // What the cable not built held, each named: its points, each entry of
  // its components, the fields typed.
  std::vector<std::string> items{rows == 1 ? "its point" : "its " + std::to_string(rows) + " points"};
  const std::vector<lisp::Ref> entries = lisp::to_vector(get_cable_var(kw("COMP-LIST")));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    LAOBJ* comp = lisp::is_cons(entries[i]) ? lisp::plist_get(entries[i], kw("COMPONENT")) : lisp::nil();
    items.push_back("component " + std::to_string(i + 1) +
                    (lisp::is_string(comp) ? " (" + lisp::to_utf8(comp) + ")" : std::string()));
  }
  if (!fields.empty()) items.push_back(fields);
  return ended + "the cable" + name + " was not built: " + listed(items) +
         (items.size() == 1 && rows == 1 ? " was" : " were") + " not kept";
}

}  // namespace

void note_fields_kept(DialogRun& run) {
  std::vector<lisp::Ref> values;
  for (const char* var : kStoredByOk) values.push_back(field_value(run.get(var)));
  run.set_local(kFieldsKept, lisp::list(values));
}

std::string ended_by_command(DialogRun& run, const std::string& command) {
  const std::string ended = "The cable dialog was ended by " + command + ", and ";
  const std::string cable = cable_not_kept(run, ended, run.get("cable_part"));
  const std::string exported = exports_taken_back(run);
  if (exported.empty()) return cable;
  return cable.empty() ? ended + exported : cable + "; " + exported;
}

std::string lost_to_part_taken(DialogRun& run, LAOBJ* taken, const std::string& ended) {
  lisp::Ref part(taken);
  // A new name raised the question whose answer kept or cleared the data.
  if (!is_sel_item(part)) return {};
  if (lisp::Ref cable(kcall("FIND-KRO-CABLE-OBJ", {part})); is_sel_item(cable)) part = cable;
  // The taking reads the part's record, or starts it anew: an empty part
  // takes what the dialog holds where the data are kept for new cables.
  const bool has_data = frame::truthy(kcall("GET-KRO-CABLE-ATTR", {part, kw("XFORM"), lisp::nil()}));
  const bool carried =
      frame::truthy(kcall("SAME-KRO-CABLE-PART", {part})) || frame::truthy(kvalue("*KRO-USE-PREVIOUS-CABLEDATA*"));
  if (!has_data && carried) return {};
  // The cable held until now: its part, or the name a new one was given.
  lisp::Ref held(kcall("GET-KRO-CABLE-VAR-PART"));
  if (!is_sel_item(held)) held = lisp::Ref(kcall("GET-KRO-CABLE-VAR-PART", {kw("RETURN-NAME"), lisp::t()}));
  return cable_not_kept(run, ended, held);
}

void shared_cleanup(DialogRun& run) {
  if (frame::truthy(run.local("dialog_cancelled"))) undo_once(run);
  lisp::Ref part(run.get("cable_part"));
  guarded([] { lisp::call_checked(frame::sym("ELAN", "UPDATE-FEAT-BROWSER"), {}); });
  guarded([] { kcall("SET-KRO-CABLE-VAR-PART", {lisp::string("")}); });
  guarded([&] {
    if (is_sel_item(part)) kcall("KRO-ADD-PART-TO-DRAWLIST", {part});
  });
  guarded([] { host_call("HOST-HIDE-DIALOG-SHELL", {lisp::string("KRO-POINTS"), kw("IGNOREPIN"), lisp::t()}); });
  guarded([] { kcall("KRO-DELETE-PREVIEW-SHAPE"); });
  guarded([] { kcall("TURN-CABLE-LINE-FEEDBACK-OFF"); });
}

}  // namespace cables::main_dialog

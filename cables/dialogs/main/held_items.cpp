/*
 * Checks that the items a dialog run refers to (the reference cable, the cable part and the
 * members of an assembly cable) still stand in the model, and brings the run back to a usable
 * state when one was deleted. hold_members() records the members in a run local;
 * held_items_present() later tests each item by asking for its pathname. A lost reference is let
 * go, while a lost cable part or member makes the cable due for a build and yields a sentence for
 * the person. Members are noticed only if hold_members() ran while they existed.
 */
#include "cables/dialogs/main/held_items.h"

#include <string>
#include <vector>

#include "cables/dialogs/main/rigid_cable_fields.h"
#include "cables/model/cable_data.h"
#include "cables/model/cable_objects.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/solid_members.h"
#include "host/plugin/text.h"

namespace cables::main_dialog {

namespace {

// The run local that holds the members of an assembly cable: a list of
// (type pathname item), one per member, the pathname as last seen.
constexpr const char* kHeldMembers = "held-members";

LAOBJ* pathname_of(LAOBJ* item) { return host_call("HOST-INQ-OBJ-PATHNAME", {item}); }

// An item handle that names nothing in the model any more.
bool gone(LAOBJ* item) { return is_sel_item(item) && !lisp::is_string(pathname_of(item)); }

void let_reference_go(DialogRun& run) {
  show_error(lisp::string(
      "The reference cable no longer exists: it was deleted while the dialog ran. The length shown is the cable's "
      "own again"));
  run.set("ref_cable", lisp::nil());
  run.value_to_gui("ref_cable");
  run.set_variable_title("ref_cable", "Cable Length");
  frame::call(frame::sym("PERS", "HILITE-CLEAR-ALL"), {});
  update_len_display(run);
}

// Why the input goes: said only when it is dropped; an input a sub-dialog
// has carried out already stands.
std::string input_dropped(const DialogRun& run) {
  return run.input_carried_out() ? "" : ", so that input was not carried out";
}

// Takes the name from the cable state, since the deleted item has no pathname left to give, and
// puts it in place of the item in both the state and the dialog field. With no name kept, the
// field becomes nil and the message asks for one.
std::string cable_part_gone(DialogRun& run) {
  LAOBJ* kept = kcall("GET-KRO-CABLE-VAR-PART", {kw("RETURN-NAME"), lisp::t()});
  std::string name = lisp::is_string(kept) ? lisp::to_utf8(kept) : "";
  std::string as_new = name.empty() ? std::string("a new cable: enter its name, then Build or OK builds it")
                                    : "the new cable " + name + ": Build or OK builds it anew";
  std::string why = "The cable part " + name + " no longer exists: it was deleted while the dialog ran" +
                    input_dropped(run) + ". The dialog goes on with the cable's points and values as " + as_new +
                    "; cancel puts the model back as it was before the dialog";
  // The dialog holds a name now, as for a cable not built yet.
  kcall("SET-KRO-CABLE-VAR-PART", {lisp::string(name)});
  run.set("cable_part", name.empty() ? lisp::nil() : lisp::string(name));
  run.value_to_gui("cable_part");
  run.set_local("built-in-run", lisp::nil());
  // The members belonged to the deleted cable; left here, they would be looked up again at the
  // next check.
  run.set_local(kHeldMembers, lisp::nil());
  need_cable_build(run, true);
  return why;
}

// The members held that are gone, named ("the connector 1 part /s/plug");
// those still there are held on, under their pathnames now.
std::vector<std::string> members_gone(DialogRun& run) {
  std::vector<std::string> named;
  std::vector<lisp::Ref> kept;
  for (LAOBJ* l = run.local(kHeldMembers); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* entry = lisp::car(l);
    LAOBJ* type = lisp::nth(entry, 0);
    LAOBJ* item = lisp::nth(entry, 2);
    LAOBJ* path = pathname_of(item);
    if (lisp::is_string(path)) {
      // Storing the current pathname lets a member that was renamed and then deleted be named as
      // it was last seen.
      kept.emplace_back(lisp::list({type, path, item}));
      continue;
    }
    LAOBJ* last_seen = lisp::nth(entry, 1);
    named.push_back("the " + solid_members::kind_words(type) + " part" +
                    (lisp::is_string(last_seen) ? " " + lisp::to_utf8(last_seen) : std::string()));
  }
  // Lost members leave the list here, so a later check doesn't report them again.
  run.set_local(kHeldMembers, lisp::list(kept));
  return named;
}

// Needs at least one name, as the first letter of the joined list is raised. Three names join as
// "The a, b and c", two as "The a and b".
std::string member_parts_gone(DialogRun& run, const std::vector<std::string>& named) {
  std::string list;
  for (std::size_t i = 0; i < named.size(); ++i)
    list += (i == 0 ? "" : i + 1 == named.size() ? " and " : ", ") + named[i];
  list[0] = text::upper(list[0]);
  bool one = named.size() == 1;
  LAOBJ* cable = pathname_of(run.get("cable_part"));
  std::string cable_name = lisp::is_string(cable) ? " " + lisp::to_utf8(cable) : "";
  need_cable_build(run, true);
  return list + " of the cable" + cable_name + (one ? " no longer exists: it was" : " no longer exist: they were") +
         " deleted while the dialog ran" + input_dropped(run) +
         ". The dialog goes on with the cable due for a build: Build or OK builds it anew with " +
         (one ? "that part" : "those parts") + "; cancel puts the model back as it was before the dialog";
}

}  // namespace

void hold_members(DialogRun& run) {
  LAOBJ* part = run.get("cable_part");
  if (!solid_members::is_assembly(part)) {
    run.set_local(kHeldMembers, lisp::nil());
    return;
  }
  std::vector<lisp::Ref> held;
  for (const lisp::Ref& member : lisp::to_vector(host_call("HOST-INQ-OBJ-CHILDREN", {part}))) {
    LAOBJ* type = comp_type_attr(member, kw("KRO-COMP-TYPE"));
    // A child without a component type is no member to watch.
    if (lisp::is_nil(type)) continue;
    held.emplace_back(lisp::list({type, pathname_of(member), member}));
  }
  run.set_local(kHeldMembers, lisp::list(held));
}

// An empty answer lets the input go on; a reason is returned only while the input can still be
// dropped. Losing the reference cable never stops the input.
std::string held_items_present(DialogRun& run, const std::string& token) {
  if (text::equal_ignoring_case(token, "cancel")) return {};
  if (gone(run.get("ref_cable"))) let_reference_go(run);
  std::string why;
  if (gone(run.get("cable_part"))) {
    why = cable_part_gone(run);
  } else {
    std::vector<std::string> named = members_gone(run);
    if (!named.empty()) why = member_parts_gone(run, named);
  }
  // An input already carried out can't be refused, so the reason is shown here instead of
  // returned.
  if (why.empty() || !run.input_carried_out()) return why;
  show_error(lisp::string(why));
  return {};
}

}  // namespace cables::main_dialog

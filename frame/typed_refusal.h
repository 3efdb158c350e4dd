// The words a module's dialogs refuse typed text with where a prompt does not
// take it (a point, a number, a name, an option or a word): what was not
// taken, what the prompt asks for, and a way on that works typed there.
//
//   "The name "/zz" was not taken: the cable dialog asks here for a point of
//    the cable's path, typed x,y,z; to start or take the cable /zz, type
//    :cable_part "/zz""
//
// An option the dialog does not offer now is named with the way to it:
//
//   "The option :bend_rad was not taken: the cable dialog does not offer
//    Bend Radius now; type :cable_part to give the cable's part first"
//
// The engine hands a dialog's refuse_typed what was typed and where; a
// dialog gives its own ways on (WaysOn) and this frame words the rest from
// its declaration, so every prompt of every dialog is answered alike.
#pragma once

#include <functional>
#include <string>

#include "host/plugin/dialog_decl.h"

namespace frame {

struct WaysOn {
  // The dialog as the sentence names it: "the cable dialog", "the Edit Point
  // dialog is open and" (followed by " asks here for ...").
  std::function<std::string(host::dialogs::DialogRun&)> dialog;
  // What a field asks for, in the dialog's words, where the declaration's
  // title and kind would not say it well ("a point of the cable's path,
  // typed x,y,z"); empty: from the declaration.
  std::function<std::string(host::dialogs::DialogRun&, const std::string& variable)> asked;
  // The way on from any prompt: an input and what it does (":points" and
  // "to go on adding points"); at variable, empty where the field itself is
  // the way on (the points while points are asked for).
  std::function<std::pair<std::string, std::string>(host::dialogs::DialogRun&, const std::string& variable)> back;
  // The way on for a point typed (given as typed): "to go on adding points,
  // type :points, then the point again"; none: the way back.
  std::function<std::string(host::dialogs::DialogRun&, const host::dialogs::TypedRefusal&)> point;
  // The way on for a name in quotes typed where names are not taken;
  // none: the way back.
  std::function<std::string(host::dialogs::DialogRun&, const host::dialogs::TypedRefusal&)> name;
  // The way to an option the dialog does not offer now: an input and what
  // it does (":cable_part" and "to give the cable's part first"); none or
  // empty: the way back from its options.
  std::function<std::pair<std::string, std::string>(host::dialogs::DialogRun&, const std::string& variable)> offered;
  // Why an option is not offered now, in the dialog's words ("the cable is
  // built as it stands"); none or empty: not said.
  std::function<std::string(host::dialogs::DialogRun&, const std::string& variable)> unoffered;
  // Whether a point typed is one the dialog adds (a path's points): "The
  // point ... was not added"; else it is refused as any value is, "The point
  // ... was not taken".
  bool adds_points = true;
};

// The text as named in a refusal: "The point 300,300,0 was not added" (in a
// dialog that adds points, else "was not taken"), "The name "/zz" was not
// taken", ... A long text is named in part.
std::string typed_not_taken(const host::dialogs::TypedRefusal& t, bool adds_points = true);

// What a field asks for, from its declaration: its title and the kind of
// value it takes ("Bend Radius, a length"); at the options (""), "an option".
std::string asked_by_declaration(host::dialogs::DialogRun& run, const std::string& variable);

// The title of the first field the dialog's OK asks a value for that has
// none now (OK is refused until it has one); empty where OK asks for none.
std::string missing_for_ok(host::dialogs::DialogRun& run);

// The refusal as a whole, for a dialog's refuse_typed.
host::dialogs::TypedRefusalWords typed_refusal_words(WaysOn ways);

// The ways on of a dialog that ends by its OK or cancel (a settings dialog):
// those two, named as its panel titles it.
WaysOn ended_by_ok_or_cancel(std::string title);

}  // namespace frame

// The host's headless input functions: the sub-actions a dialog runs for a
// variable's value, each reading input-buffer tokens.
//
//   point    x,y,z (or pick x,y,z)      in user length units -> a gpnt3d in mm;
//            hover x,y,z moves the cursor: the measure feedback sees it
//   vector   x,y,z                      in user length units -> a gpnt3d in mm
//   colour   an RGB integer, or r,g,b (0..255 each), or none -> integer / qualifiers::none
//   select   "/a/b" (a pathname string) or pick x,y,z -> model items; where
//            asked, a typed whole number too (the point editor's point number)
//   select and position   pick x,y,z -> (item position), the position a gpnt3d in mm
//   drag     x,y,z x,y,z ... positions, ended by the first token that is not one
//            -> (last-position offset); drives the newest copilot's drag
//            (host::copilots(): begin_drag, drag_to, end_drag), so its
//            quickview hook runs :create, :update per move, :destroy
//   question :yes or :no
//
// Each ends early on one of its exit inputs (the calling dialog's keywords),
// on "complete" and on "cancel": the outcome then carries that token so the
// caller acts on it. Model items are found through the resolvers the model
// area registers at start-up (host/model/dialog_items.cpp); without them
// every name or pick answers "no such item".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/geometry/points.h"
#include "host/plugin/dialog_decl.h"
#include "host/runtime/input_buffer.h"

namespace host::dialogs {

struct InputRequest {
  InputKind kind = InputKind::none;
  std::string prompt;
  std::vector<std::string> exit_inputs;  // keywords as tokens (":width")
  // The prompt stands already: the field was waiting for this same input
  // when its own option was typed again. Shown again only on a re-entry.
  bool prompt_shown = false;
  // select
  std::vector<std::string> selection;
  bool single = true;
  bool accept_string = false;
  bool accept_number = false;                         // a typed whole number, checked as a picked item is
  std::function<CheckResult(LAOBJ* item)> satisfies;  // per picked item
  // select, select_position: the words that refuse a point typed where an
  // item is picked (the point as typed); none or empty: "Invalid selection".
  std::function<std::string(const std::string& typed)> typed_point;
  // Any typed text the input does not take, given as the dialog's
  // refuse_typed has it: the dialog's words, or empty for the runtime's.
  std::function<std::string(const TypedRefusal&)> refuse_typed;
  // drag: each position after the first; point: each cursor position (internal mm)
  std::function<void(LAOBJ* position)> feedback;
};

std::unique_ptr<Action> make_input_action(InputRequest request);

struct QuestionRequest {
  std::string message;
  std::string question;
  std::vector<std::string> exit_inputs;
  std::vector<std::string> answers = {":yes", ":no"};  // what may be answered
  std::string negative = ":no";                        // the answer of a programmatic run with no input left
  std::string answers_text;                            // what each answer does, for a refusal (empty: the answers)
  std::vector<std::string> options;                    // the caller's options a refusal asks to enter again
};
// The host's questions (warning, triple choice, save mode): the outcome's
// result is the answer keyword, or it ends on an exit input.
std::unique_ptr<Action> make_question(QuestionRequest request);

// The model seam. A resolver answers the item for a pathname (NIL when there
// is none), or the items of the wanted selection types at a pick point
// within the model's resolution, nearest first (the pick takes the nearest
// one the variable's check lets through).
using PathResolver = std::function<lisp::Ref(const std::string& pathname, const std::vector<std::string>& selection)>;
using PickResolver = std::function<std::vector<lisp::Ref>(const Point3& at, const std::vector<std::string>& selection)>;
void set_model_resolvers(PathResolver by_path, PickResolver by_pick);

// Token readers shared by the dialog states (numbers and x,y,z triples are
// read by the input buffer's parse_double and parse_triple). Lengths are read
// in the user's units and answered in millimetres.
std::optional<Point3> parse_user_point(const std::string& token);
std::optional<long long> parse_rgb(const std::string& token);
bool is_keyword_token(const std::string& token);
// What kind of text a typed token is (a point, a number, a name in quotes,
// a keyword or any other word), for the words that refuse it.
TypedRefusal::Kind typed_kind(const std::string& token);

}  // namespace host::dialogs

#include "frame/typed_refusal.h"

#include <tuple>
#include <utility>
#include <vector>

#include "host/plugin/dialog_run.h"
#include "host/plugin/text.h"
#include "host/plugin/way_on.h"

namespace frame {

namespace {

using host::dialogs::DialogRun;
using host::dialogs::TypedRefusal;
using host::dialogs::UiType;
using host::dialogs::ValueType;
using host::dialogs::VarDecl;
using Kind = TypedRefusal::Kind;

// A long text named in part, never cut inside a character.
std::string named_part(const std::string& typed) {
  std::size_t cut = 60;
  if (typed.size() <= cut) return typed;
  while (cut > 0 && (static_cast<unsigned char>(typed[cut]) & 0xC0) == 0x80) --cut;
  return typed.substr(0, cut) + "...";
}

std::string title_of(const VarDecl& v) {
  if (!v.long_name.empty()) return v.long_name;
  return v.title.empty() ? host::dialogs::default_title(v.name) : v.title;
}

// An item of a range as typed: a keyword with its colon, a string's text.
std::string item_as_typed(LAOBJ* item) {
  if (lisp::is_cons(item)) item = lisp::car(item);
  if (lisp::is_keyword(item)) return ":" + text::lower(lisp::symbol_name(item));
  return lisp::princ(item);
}

std::string choices_of(DialogRun& run, const VarDecl& v) {
  std::vector<std::string> items;
  LAOBJ* set = run.range_items(v.name);
  if (!lisp::is_nil(set)) {
    for (const lisp::Ref& item : lisp::to_vector(set))
      if (std::string typed = item_as_typed(item.get()); !typed.empty()) items.push_back(typed);
  } else {
    for (const host::dialogs::RangeChoice& c : v.range)
      if (!c.keyword.empty()) items.push_back(v.type == ValueType::keyword ? ":" + c.keyword : c.keyword);
  }
  if (items.empty()) return "one of the choices of its list";
  std::string text = "one of ";
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
  return text;
}

// What a value of the field is, in a person's words.
std::string kind_of(DialogRun& run, const VarDecl& v) {
  if (v.ui == UiType::range) return choices_of(run, v);
  switch (v.type) {
    case ValueType::boolean:
    case ValueType::grouped_boolean:
      return ":on or :off";
    case ValueType::length:
      return "a length";
    case ValueType::angle:
      return "an angle";
    case ValueType::number:
    case ValueType::scale:
      return "a number";
    case ValueType::integer:
      return "a whole number";
    case ValueType::point_3d:
    case ValueType::measure_point:
      return "a point as x,y,z";
    case ValueType::measure_vector:
      return "a vector as x,y,z";
    case ValueType::part_assembly:
    case ValueType::part_incl_new:
      return "a part, picked or named in quotes";
    case ValueType::edge:
      return "a pick of edges";
    case ValueType::filename:
      return "a file name in quotes";
    case ValueType::rgb_color:
      return "a colour as r,g,b (each 0 to 255), a whole number or none";
    case ValueType::keyword:
      return "a keyword";
    case ValueType::list:
      return "a list";
    default:
      return "a text";
  }
}

// The values a switch takes typed now, each tried without storing: ":on or
// :off", one of them, or empty where neither is taken.
std::string switch_values(DialogRun& run, const VarDecl& v) {
  std::string taken;
  for (const char* typed : {":on", ":off"})
    if (run.takes_typed(v.name, typed)) taken += (taken.empty() ? "" : " or ") + host::said(host::WayOn().type(typed));
  return taken;
}

bool numeric(ValueType t) {
  return t == ValueType::length || t == ValueType::angle || t == ValueType::number || t == ValueType::integer ||
         t == ValueType::scale;
}

// An option of the dialog that takes a number, can be entered now and
// takes the number typed as its value, as its own checks stand now: the
// example of a value after its option is one the dialog takes.
std::string numeric_option(DialogRun& run, const std::string& typed) {
  for (const VarDecl& v : run.decl().vars)
    if (numeric(v.type) && (v.ui == UiType::toggle_data || v.ui == UiType::scale) && v.field_type != "info" &&
        run.enabled(v.name) && run.visible(v.name) && run.takes_typed(v.name, typed))
      return ":" + v.name;
  return {};
}

// A field whose input takes "pick x,y,z": a selection, or a point.
bool picks(const VarDecl& v) {
  return v.input.kind == host::dialogs::InputKind::select || v.input.kind == host::dialogs::InputKind::point ||
         v.input.kind == host::dialogs::InputKind::select_position;
}

// The option a pick typed at the options goes after: the way back where it
// picks (the main dialog's points), else the first option that picks and
// can be entered now; empty where none does.
std::string pick_option(DialogRun& run, const std::string& back) {
  std::string first;
  for (const VarDecl& v : run.decl().vars) {
    if (!picks(v) || !run.enabled(v.name)) continue;
    if (back == ":" + v.name) return back;
    if (first.empty() && v.ui != UiType::invisible && run.visible(v.name)) first = ":" + v.name;
  }
  return first;
}

}  // namespace

std::string typed_not_taken(const TypedRefusal& t, bool adds_points) {
  const std::string typed = named_part(t.typed);
  switch (t.kind) {
    case Kind::point:
      return "The point " + typed + (adds_points ? " was not added" : " was not taken");
    case Kind::number:
      return "The number " + typed + " was not taken";
    case Kind::name:
      return "The name " + typed + " was not taken";
    case Kind::option:
      return "The option " + typed + " was not taken";
    case Kind::word:
      break;
  }
  return "The text " + typed + " was not taken";
}

std::string asked_by_declaration(DialogRun& run, const std::string& variable) {
  if (variable.empty()) return "an option";
  const VarDecl* v = run.decl().find(variable);
  if (!v) return "an option";
  return title_of(*v) + ", " + kind_of(run, *v);
}

std::string missing_for_ok(DialogRun& run) {
  for (const VarDecl& v : run.decl().vars) {
    if (!v.must || v.type == ValueType::boolean || v.type == ValueType::grouped_boolean) continue;
    if (!run.enabled(v.name) || !run.visible(v.name) || run.optional(v.name)) continue;
    if (lisp::is_nil(run.get(v.name))) return title_of(v);
  }
  return {};
}

namespace {

// An input and what it does, said as a way of one step ("cancel to end it
// without its changes"). An input described, not spelled ("a point as
// x,y,z"), is said alone.
std::string said_way(const std::string& input, const std::string& purpose) {
  const std::string words = purpose.empty() ? input : input + " " + purpose;
  const bool spelled = input == "complete" || input == "cancel" || (input.size() > 1 && input[0] == ':');
  if (!spelled) return words;
  return host::said(host::WayOn().step(words, {input}));
}

}  // namespace

host::dialogs::TypedRefusalWords typed_refusal_words(WaysOn ways) {
  return [ways = std::move(ways)](DialogRun& run, const TypedRefusal& t) -> std::string {
    const auto typed_not_taken = [&](const TypedRefusal& r) { return frame::typed_not_taken(r, ways.adds_points); };
    std::string asked = ways.asked ? ways.asked(run, t.variable) : std::string();
    // A hidden field that reads no input of a person's (a value a caller
    // hands over) keeps the runtime's words, unless the dialog words what it
    // asks for.
    const VarDecl* field = t.variable.empty() ? nullptr : run.decl().find(t.variable);
    if (asked.empty() && field && field->ui == UiType::invisible && field->input.kind == host::dialogs::InputKind::none)
      return {};
    if (asked.empty()) asked = asked_by_declaration(run, t.variable);
    std::string dialog = ways.dialog(run);
    if (t.not_offered && field) {
      // An option switched off: the way to it, else the way back.
      auto [input, purpose] = ways.offered ? ways.offered(run, t.variable) : std::pair<std::string, std::string>();
      if (input.empty()) std::tie(input, purpose) = ways.back(run, {});
      std::string why = dialog + " does not offer " + title_of(*field) + " now";
      if (std::string because = ways.unoffered ? ways.unoffered(run, t.variable) : std::string(); !because.empty())
        why += ": " + because;
      return typed_not_taken(t) + ": " + why + (input.empty() ? "" : "; type " + said_way(input, purpose));
    }
    std::string why;
    if (t.kind == Kind::option)
      why = dialog + " has no option " + named_part(t.typed) + "; it asks here for " + asked;
    else if (t.names_nothing)
      why = "no item is named " + named_part(t.typed) + ", and " + dialog + " asks here for " + asked;
    else
      why = dialog + " asks here for " + asked;
    std::string way;
    if (t.kind == Kind::point && ways.point) way = ways.point(run, t);
    if (way.empty() && t.kind == Kind::name && !t.names_nothing && ways.name) way = ways.name(run, t);
    if (way.empty()) {
      auto [input, purpose] = ways.back(run, t.variable);
      // A number at the options: a value goes after its option, named where
      // an option takes it.
      if (t.kind == Kind::number && t.variable.empty())
        if (std::string option = numeric_option(run, t.typed); !option.empty())
          return typed_not_taken(t) + ": " + why + "; type a value after its option, such as " +
                 host::said(host::WayOn().type(option + " " + named_part(t.typed))) +
                 (input.empty() ? "" : ", or " + said_way(input, purpose));
      // A pick at the options: its option, which then asks for the pick.
      if (t.kind == Kind::word && t.variable.empty() && text::lower(t.typed) == "pick")
        if (std::string option = pick_option(run, input); !option.empty()) {
          const VarDecl* v = run.decl().find(option.substr(1));
          return typed_not_taken(t) + ": " + why + "; a pick goes after its option: type " +
                 said_way(option, option == input ? purpose : "to pick " + title_of(*v));
        }
      // At a field, its value is the first way on.
      const VarDecl* v = t.variable.empty() ? nullptr : run.decl().find(t.variable);
      // A hidden pick (an editor's 3D Copilot) takes no typed value.
      bool pick = v && v->ui == UiType::invisible &&
                  (v->input.kind == host::dialogs::InputKind::select ||
                   v->input.kind == host::dialogs::InputKind::select_position);
      std::string value = v && !pick ? kind_of(run, *v) : std::string();
      // A switch's example is the values it takes now, each tried.
      if (v && (v->type == ValueType::boolean || v->type == ValueType::grouped_boolean)) value = switch_values(run, *v);
      if (input.empty() && value.empty()) return typed_not_taken(t) + ": " + why;
      if (input.empty())
        way = "type " + value;
      else if (value.empty())
        way = "type " + said_way(input, purpose);
      else
        way = "type " + value + ", or " + said_way(input, purpose);
    }
    return typed_not_taken(t) + ": " + why + "; " + way;
  };
}

WaysOn ended_by_ok_or_cancel(std::string title) {
  WaysOn w;
  w.dialog = [title](DialogRun&) { return "the " + title + " dialog"; };
  // A settings dialog holds values, not a path.
  w.adds_points = false;
  // OK ends it only once every field it asks a value for has one.
  w.back = [](DialogRun& run, const std::string&) {
    if (std::string missing = missing_for_ok(run); !missing.empty())
      return std::pair<std::string, std::string>(
          "cancel", "to end it without its changes (complete ends it once " + missing + " has a value)");
    return std::pair<std::string, std::string>("complete", "to end it (cancel ends it without its changes)");
  };
  return w;
}

}  // namespace frame

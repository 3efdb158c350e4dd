#include "cables/model/stored_components.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "host/plugin/text.h"

namespace cables::stored_record {

namespace {

LAOBJ* get(LAOBJ* plist, std::string_view key) { return lisp::plist_get(plist, kw(key)); }

// The n-th (0-based) entry the build's stamp of record lists, placed as
// built (built_components()), where the stamp lists as many entries as the
// record's list comps holds; NIL otherwise.
LAOBJ* built_entry(LAOBJ* record, std::size_t n, LAOBJ* comps) {
  lisp::Ref built;
  std::size_t count = 0, stored = 0;
  if (!built_components(record, &built) || !proper_list(built, &count) || !proper_list(comps, &stored) ||
      count != stored || n >= count)
    return lisp::nil();
  return lisp::nth(built, static_cast<long long>(n));
}

// The values of a component entry's place (its component, kind of
// distance, end, distance and angle) that the cable cannot take, or that
// are missing, replaced in entry by those of placed (the same entry as
// its build placed it), each named. The value of the other kind of
// distance, not read, is replaced when it is wrong. Answers whether one
// was replaced.
bool entry_as_built(Mended& m, lisp::Ref& entry, LAOBJ* placed, const std::string& label) {
  bool replaced = false;
  for (const char* name : {"COMPONENT", "DIST_TYPE", "FROM_END", "DIST_LEN", "DIST_PERC", "ROT_ANGLE"}) {
    const Key& k =
        *std::find_if(kComponentKeys.begin(), kComponentKeys.end(), [&](const Key& c) { return c.name == name; });
    LAOBJ* value = get(entry, k.name);
    LAOBJ* taken = get(placed, k.name);
    std::string why = entry_value_problem(k, entry, m.prop_list);
    // A missing angle is placed at 0: named where its build turned it.
    if (why.empty() && lisp::is_nil(value) && k.kind == Kind::angle && lisp::is_real(taken) &&
        lisp::to_double(taken) != 0.0)
      why = "it is missing";
    // Nothing to take where the build had none either (an entry it skipped).
    if (why.empty() || (lisp::is_nil(value) && lisp::is_nil(taken))) continue;
    if (!value_problem(k, taken, m.prop_list).empty()) continue;
    entry = lisp::Ref(lisp::plist_set(frame::call(frame::cl("COPY-LIST"), {entry.get()}), kw(k.name), taken));
    tell(m,
         replaced_text(std::string(k.words) + " of component " + label, why,
                       lisp::is_nil(taken) ? std::string("none")
                                           : taken_text(k, std::string(k.words), taken) + " its solid was built with"),
         1);
    replaced = true;
  }
  // A kind of distance right in itself whose value is missing or wrong: the
  // kind and the distance its build placed it at.
  LeftOut out = component_unplaced(entry.get(), m.prop_list);
  LAOBJ* kind = get(placed, "DIST_TYPE");
  if (!out.left_out() || out.words == "name" || lisp::eq(get(entry, "DIST_TYPE"), kind)) return replaced;
  const bool percent = lisp::eq(kind, kw("PERCENTAGE"));
  LAOBJ* at = get(placed, percent ? "DIST_PERC" : "DIST_LEN");
  if (!lisp::is_real(at)) return replaced;
  const Key& k =
      *std::find_if(kComponentKeys.begin(), kComponentKeys.end(), [](const Key& c) { return c.name == "DIST_TYPE"; });
  lisp::Ref mended(frame::call(frame::cl("COPY-LIST"), {entry.get()}));
  for (const char* name : {"DIST_TYPE", "DIST_LEN", "DIST_PERC"})
    mended = lisp::Ref(lisp::plist_set(mended, kw(name), get(placed, name)));
  entry = mended;
  const std::string value = percent ? value_text(at) + " %" : real_length_with_unit(at);
  tell(m,
       replaced_text(std::string(k.words) + " of component " + label,
                     "its " + out.words + " cannot be taken: " + out.why,
                     choice_words(k, kind) + " " + value + " its solid was built with"),
       1);
  return true;
}

}  // namespace

void mend_components(Mended& m, LAOBJ* record, LAOBJ* part) {
  lisp::Ref comps(get(m.prop_list, "COMP-LIST"));
  const Key& list_key = *find_key("COMP-LIST");
  if (std::string why = value_problem(list_key, comps, m.prop_list); !why.empty()) {
    lisp::Ref built;
    if (!built_components(record, &built)) return;  // the record check refuses it
    std::vector<lisp::Ref> coloured;
    long long i = 0;
    for (LAOBJ* l = built; lisp::is_cons(l); l = lisp::cdr(l)) {
      lisp::Ref colour(colour_shown(part, kw("COMP" + std::to_string(++i))));
      if (lisp::is_nil(colour)) colour = lisp::Ref(kvalue("*KRO-COMP-COLOR*"));
      coloured.emplace_back(lisp::plist_set(frame::call(frame::cl("COPY-LIST"), {lisp::car(l)}), kw("COLOR"), colour));
    }
    comps = lisp::Ref(lisp::list(coloured));
    m.prop_list = lisp::Ref(lisp::plist_set(m.prop_list, kw("COMP-LIST"), comps));
    m.changed = true;
    // The components are kept by a build as values of their own ("them").
    tell(m,
         lisp::to_utf8(display_error(kw("STORED-COMPONENTS-REPLACED"),
                                     lisp::list({lisp::string(why), frame::boolean(!coloured.empty())}), false)),
         2);
  }
  if (!proper_list(comps)) return;
  std::vector<lisp::Ref> kept;
  long long n = 0;
  bool changed = false;
  const bool stamped = built_components(record, nullptr);
  for (LAOBJ* l = comps; lisp::is_cons(l); l = lisp::cdr(l)) {
    lisp::Ref entry(lisp::car(l));
    ++n;
    if (!component_problem(entry, static_cast<std::size_t>(n)).empty()) return;  // the record check refuses it
    std::string label = "Comp" + std::to_string(n) + " (" + lisp::to_utf8(get(entry, "COMPONENT")) + ")";
    // A value of its place the cable cannot take, or one missing, takes
    // the one its build placed it with, where the stamp lists the entry.
    if (lisp::Ref placed(built_entry(record, static_cast<std::size_t>(n - 1), comps)); !lisp::is_nil(placed))
      changed = entry_as_built(m, entry, placed, label) || changed;
    if (LeftOut out = component_taken_out(entry, m.prop_list, record); out.left_out()) {
      m.messages.push_back(lisp::to_utf8(
          display_error(kw("STORED-COMPONENT-LEFT-OUT"),
                        lisp::list({lisp::string(label), lisp::string(out.words), lisp::string(out.why)}), false)));
      changed = true;
      continue;
    }
    for (const Key& k : component_keys()) {
      if (k.on_wrong != OnWrong::replace) continue;
      std::string why = entry_value_problem(k, entry, m.prop_list);
      // A colour missing is the one the component's faces show, named
      // where a build would paint them another, and wherever the record
      // was stamped by a build, which stores every colour it painted.
      if (why.empty() && k.kind == Kind::colour && lisp::is_nil(get(entry, k.name))) {
        LAOBJ* shown = colour_shown(part, kw("COMP" + std::to_string(n)));
        if (!lisp::is_nil(shown) && (stamped || !lisp::equal(shown, kvalue("*KRO-COMP-COLOR*")))) why = "it is missing";
      }
      if (why.empty()) continue;
      lisp::Ref taken(k.kind == Kind::colour ? colour_shown(part, kw("COMP" + std::to_string(n))) : lisp::integer(0));
      if (lisp::is_nil(taken)) taken = lisp::Ref(kvalue("*KRO-COMP-COLOR*"));
      entry = lisp::Ref(lisp::plist_set(frame::call(frame::cl("COPY-LIST"), {entry}), kw(k.name), taken));
      const std::string words = std::string(k.words) + " of component " + label;
      tell(m, replaced_text(words, why, taken_text(k, words, taken)), 1);
      changed = true;
    }
    kept.push_back(entry);
  }
  if (!changed) return;
  m.prop_list = lisp::Ref(lisp::plist_set(m.prop_list, kw("COMP-LIST"), lisp::list(kept)));
  m.changed = true;
}

}  // namespace cables::stored_record

#include "cables/model/stored_components.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cables/model/built_stamp.h"
#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "host/plugin/text.h"

namespace cables::stored_record {

namespace {

LAOBJ* get(LAOBJ* plist, std::string_view key) { return lisp::plist_get(plist, kw(key)); }

// Whether a record's entry may be the built one: its component, where the
// record's check takes it, is the one built.
bool may_be(LAOBJ* entry, LAOBJ* built, LAOBJ* prop_list) {
  const Key& name = *find_component_key("COMPONENT");
  LAOBJ* value = get(entry, "COMPONENT");
  if (lisp::is_nil(value) || !entry_value_problem(name, entry, prop_list).empty()) return true;
  return lisp::equal(value, get(built, "COMPONENT"));
}

// Whether a value of a component entry's place (its component, kind of
// distance, end, distance of its kind, angle) is one the cable cannot take.
bool place_damaged(LAOBJ* entry, LAOBJ* prop_list) {
  const bool percent = lisp::eq(get(entry, "DIST_TYPE"), kw("PERCENTAGE"));
  for (const char* name : {"COMPONENT", "DIST_TYPE", "FROM_END", percent ? "DIST_PERC" : "DIST_LEN", "ROT_ANGLE"})
    if (!entry_value_problem(*find_component_key(name), entry, prop_list).empty()) return true;
  return false;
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
    const Key& k = *find_component_key(name);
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
  const Key& k = *find_component_key("DIST_TYPE");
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
  std::size_t n_entries = 0;
  for (LAOBJ* l = comps; lisp::is_cons(l); l = lisp::cdr(l))
    if (!component_problem(lisp::car(l), ++n_entries).empty()) return;  // the record check refuses it
  // Which entry built each is, where the stamp lists them.
  lisp::Ref built;
  std::vector<long long> as_built(n_entries, -1);
  const bool stamped = built_components(record, &built);
  if (stamped) as_built = entries_as_built(comps, built, m.prop_list);
  std::vector<lisp::Ref> kept;
  long long n = 0;
  bool changed = false;
  for (LAOBJ* l = comps; lisp::is_cons(l); l = lisp::cdr(l)) {
    lisp::Ref entry(lisp::car(l));
    ++n;
    std::string label = "Comp" + std::to_string(n) + " (" + lisp::to_utf8(get(entry, "COMPONENT")) + ")";
    // The member of the entry: the one its build placed it as.
    const long long at = as_built[static_cast<std::size_t>(n - 1)];
    lisp::Ref member(kw("COMP" + std::to_string(at >= 0 ? at + 1 : n)));
    // A value of its place the cable cannot take, or one missing, takes
    // the one its build placed it with, where the stamp lists the entry.
    if (at >= 0) {
      lisp::Ref placed(lisp::nth(built, at));
      changed = entry_as_built(m, entry, placed, label) || changed;
    }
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
        LAOBJ* shown = colour_shown(part, member);
        if (!lisp::is_nil(shown) && (stamped || !lisp::equal(shown, kvalue("*KRO-COMP-COLOR*")))) why = "it is missing";
      }
      if (why.empty()) continue;
      lisp::Ref taken(k.kind == Kind::colour ? colour_shown(part, member) : lisp::integer(0));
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

std::vector<long long> entries_as_built(LAOBJ* comps, LAOBJ* built, LAOBJ* prop_list) {
  std::vector<lisp::Ref> a = lisp::to_vector(comps), b = lisp::to_vector(built);
  const std::size_t n = a.size(), k = b.size();
  std::vector<long long> found(n, -1);
  if (n == 0 || k == 0) return found;
  // Lists longer than any a person keeps: an entry is the one at its
  // number where both lists hold as many.
  if (n * k > 250000) {
    for (std::size_t i = 0; n == k && i < n; ++i) found[i] = static_cast<long long>(i);
    return found;
  }
  // The most entries placed alike in both lists, each list in its order.
  std::vector<char> same(n * k);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < k; ++j)
      same[i * k + j] = built_stamp::same_components(lisp::Ref(lisp::list({a[i]})), lisp::Ref(lisp::list({b[j]})));
  std::vector<std::size_t> longest((n + 1) * (k + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return longest[i * (k + 1) + j]; };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = k; j-- > 0;)
      at(i, j) = same[i * k + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  // Between two entries placed alike (and before the first, after the
  // last), the others in their order: first those with a value of their
  // place the cable cannot take (they need the built one), then the rest.
  auto between = [&](std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1) {
    std::vector<char> taken(j1 - j0, 0);
    for (bool damaged : {true, false}) {
      std::size_t j = j0;
      for (std::size_t i = i0; i < i1 && j < j1; ++i) {
        if (place_damaged(a[i], prop_list) != damaged) continue;
        for (std::size_t t = j; t < j1; ++t)
          if (!taken[t - j0] && may_be(a[i], b[t], prop_list)) {
            found[i] = static_cast<long long>(t);
            taken[t - j0] = 1;
            j = t + 1;
            break;
          }
      }
    }
  };
  std::size_t i = 0, j = 0, gi = 0, gj = 0;
  while (i < n && j < k) {
    if (same[i * k + j] && at(i, j) == at(i + 1, j + 1) + 1) {
      between(gi, i, gj, j);
      found[i] = static_cast<long long>(j);
      gi = ++i;
      gj = ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  between(gi, n, gj, k);
  return found;
}

LAOBJ* entries_standing(LAOBJ* record, LAOBJ* part) {
  auto plist = [](LAOBJ* x) {
    std::size_t count = 0;
    return proper_list(x, &count) && count % 2 == 0;
  };
  LAOBJ* props = plist(record) ? get(record, "PROP_LIST") : lisp::nil();
  lisp::Ref stored(plist(props) ? get(props, "COMP-LIST") : lisp::nil());
  lisp::Ref prop_list(props);
  if (!proper_list(stored)) stored = lisp::Ref(lisp::nil());
  lisp::Ref built;
  if (!built_components(record, &built)) return stored.get();
  std::vector<lisp::Ref> entries = lisp::to_vector(stored);
  std::vector<long long> as_built = entries_as_built(stored, built, prop_list);
  const Key& colour = *find_component_key("COLOR");
  std::vector<lisp::Ref> standing;
  long long n = 0;
  for (LAOBJ* l = built; lisp::is_cons(l); l = lisp::cdr(l), ++n) {
    lisp::Ref placed(lisp::car(l));
    // The record's entry of the member, its place as built.
    auto own = std::find(as_built.begin(), as_built.end(), n);
    lisp::Ref entry(placed);
    bool own_entry = false;
    if (own != as_built.end()) {
      entry = lisp::Ref(entries[static_cast<std::size_t>(own - as_built.begin())]);
      own_entry = true;
    }
    if (own_entry && !built_stamp::same_components(lisp::Ref(lisp::list({entry})), lisp::Ref(lisp::list({placed})))) {
      auto number = [](LAOBJ* v) { return lisp::is_real(v) ? lisp::to_double(v) : 0.0; };
      entry = lisp::Ref(frame::call(frame::cl("COPY-LIST"), {entry.get()}));
      for (const char* key : {"COMPONENT", "DIST_TYPE", "FROM_END"})
        if (!lisp::equal(get(entry, key), get(placed, key)))
          entry = lisp::Ref(lisp::plist_set(entry, kw(key), get(placed, key)));
      // A missing angle is placed at 0.
      LAOBJ* angle = get(entry, "ROT_ANGLE");
      if ((!lisp::is_nil(angle) && !lisp::is_real(angle)) || number(angle) != number(get(placed, "ROT_ANGLE")))
        entry = lisp::Ref(lisp::plist_set(entry, kw("ROT_ANGLE"), get(placed, "ROT_ANGLE")));
      const char* distance = lisp::eq(get(placed, "DIST_TYPE"), kw("PERCENTAGE")) ? "DIST_PERC" : "DIST_LEN";
      LAOBJ* was = get(entry, distance);
      LAOBJ* is = get(placed, distance);
      if (!(lisp::is_real(was) && lisp::is_real(is) && lisp::to_double(was) == lisp::to_double(is)))
        entry = lisp::Ref(lisp::plist_set(entry, kw(distance), is));
    }
    // Its colour: the record's (none kept as none), else the one its faces show.
    LAOBJ* held = get(entry, "COLOR");
    if (!own_entry || (!lisp::is_nil(held) && !entry_value_problem(colour, entry, prop_list).empty())) {
      lisp::Ref shown(colour_shown(part, kw("COMP" + std::to_string(n + 1))));
      if (lisp::is_nil(shown)) shown = lisp::Ref(kvalue("*KRO-COMP-COLOR*"));
      entry = lisp::Ref(lisp::plist_set(frame::call(frame::cl("COPY-LIST"), {entry.get()}), kw("COLOR"), shown));
    }
    standing.push_back(entry);
  }
  return lisp::list(standing);
}

}  // namespace cables::stored_record

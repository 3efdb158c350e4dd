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

// A value of a property list; NIL for a value that is no list at all (a
// damaged entry holds none).
LAOBJ* get(LAOBJ* plist, std::string_view key) {
  return lisp::is_list(plist) ? lisp::plist_get(plist, kw(key)) : lisp::nil();
}

// Whether a component entry can be read as one: a property list that names
// its component by a text.
bool readable(LAOBJ* entry) { return component_problem(entry, 1).empty(); }

// Whether an entry is a property list at all (its values can be read one
// by one, its name among them).
bool values_readable(LAOBJ* entry) {
  std::size_t count = 0;
  if (!proper_list(entry, &count) || count % 2 != 0) return false;
  for (LAOBJ* l = entry; lisp::is_cons(l); l = lisp::cdr(lisp::cdr(l)))
    if (!lisp::is_symbol(lisp::car(l)) || lisp::is_nil(lisp::car(l))) return false;
  return true;
}

// "component 2 (clip)", or "component 2" for an entry that names no
// component by a text: as every message names an entry.
std::string entry_label(long long n, LAOBJ* entry) {
  LAOBJ* name = get(entry, "COMPONENT");
  return "component " + std::to_string(n) + (lisp::is_string(name) ? " (" + lisp::to_utf8(name) + ")" : std::string());
}

// Whether a record's entry may be the built one: its component, where the
// record's check takes it, is the one built.
bool may_be(LAOBJ* entry, LAOBJ* built, LAOBJ* prop_list) {
  if (!values_readable(entry)) return true;
  const Key& name = *find_component_key("COMPONENT");
  LAOBJ* value = get(entry, "COMPONENT");
  if (lisp::is_nil(value) || !entry_value_problem(name, entry, prop_list).empty()) return true;
  return lisp::equal(value, get(built, "COMPONENT"));
}

// Whether a value of a component entry's place (its component, kind of
// distance, end, distance of its kind, angle) is one the cable cannot take.
bool place_damaged(LAOBJ* entry, LAOBJ* prop_list) {
  if (!values_readable(entry)) return true;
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
         replaced_text(std::string(k.words) + " of " + label, why,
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
       replaced_text(std::string(k.words) + " of " + label, "its " + out.words + " cannot be taken: " + out.why,
                     choice_words(k, kind) + " " + value + " its solid was built with"),
       1);
  return true;
}

// A placement of the build's stamp as a person reads it: "clip at 80 mm
// from the start".
std::string place_text(LAOBJ* placed) {
  const bool percent = lisp::eq(get(placed, "DIST_TYPE"), kw("PERCENTAGE"));
  LAOBJ* at = get(placed, percent ? "DIST_PERC" : "DIST_LEN");
  std::string text = lisp::to_utf8(get(placed, "COMPONENT"));
  if (lisp::is_real(at)) text += " at " + (percent ? value_text(at) + " %" : real_length_with_unit(at));
  const std::string end = choice_words(*find_component_key("FROM_END"), get(placed, "FROM_END"));
  return end.empty() ? text : text + " from " + end;
}

}  // namespace

void mend_components(Mended& m, LAOBJ* record, LAOBJ* part) {
  lisp::Ref comps(get(m.prop_list, "COMP-LIST"));
  const Key& list_key = *find_key("COMP-LIST");
  // A list that is no list: the components its build's stamp lists, else
  // (nothing tells the ones built) none, named. An entry of a list that
  // cannot be read damages only itself (below).
  if (std::string why = proper_list(comps) ? std::string() : value_problem(list_key, comps, m.prop_list);
      !why.empty()) {
    lisp::Ref built;
    built_components(record, &built);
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
    // The components taken are kept by a build as values of their own
    // ("them"); none taken, the message says what a build then stores.
    tell(m,
         lisp::to_utf8(display_error(kw("STORED-COMPONENTS-REPLACED"),
                                     lisp::list({lisp::string(why), frame::boolean(!coloured.empty())}), false)),
         coloured.empty() ? 0 : 2);
  }
  std::size_t n_entries = 0;
  if (!proper_list(comps, &n_entries)) return;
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
    const std::string label = entry_label(n, entry);
    // The member of the entry: the one its build placed it as.
    const long long at = as_built[static_cast<std::size_t>(n - 1)];
    lisp::Ref member(kw("COMP" + std::to_string(at >= 0 ? at + 1 : n)));
    // A value of its place the cable cannot take, or one missing, takes
    // the one its build placed it with, where the stamp lists the entry;
    // an entry that cannot be read at all is taken whole as placed, in the
    // colour its faces show.
    if (at >= 0) {
      lisp::Ref placed(lisp::nth(built, at));
      if (values_readable(entry)) {
        changed = entry_as_built(m, entry, placed, label) || changed;
      } else {
        lisp::Ref colour(colour_shown(part, member));
        if (lisp::is_nil(colour)) colour = lisp::Ref(kvalue("*KRO-COMP-COLOR*"));
        entry = lisp::Ref(lisp::plist_set(frame::call(frame::cl("COPY-LIST"), {placed.get()}), kw("COLOR"), colour));
        tell(m,
             replaced_text(label, "it cannot be read as a component's values",
                           "the component " + place_text(placed) + " its solid was built with"),
             1);
        changed = true;
      }
    }
    // One that still names no component, nothing telling which it is, is
    // left out alone.
    if (!readable(entry)) {
      LeftOut out{"values", "they cannot be read as a component's"};
      if (values_readable(entry))
        out = {"name", entry_value_problem(*find_component_key("COMPONENT"), entry, m.prop_list)};
      m.messages.push_back(lisp::to_utf8(
          display_error(kw("STORED-COMPONENT-LEFT-OUT"),
                        lisp::list({lisp::string(label), lisp::string(out.words), lisp::string(out.why)}), false)));
      changed = true;
      continue;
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
      const std::string words = std::string(k.words) + " of " + label;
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
  std::vector<char> taken(k, 0);
  auto between = [&](std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1, bool damaged_only) {
    for (bool damaged : {true, false}) {
      if (damaged_only && !damaged) continue;
      std::size_t j = j0;
      for (std::size_t i = i0; i < i1 && j < j1; ++i) {
        if (found[i] >= 0 || place_damaged(a[i], prop_list) != damaged) continue;
        for (std::size_t t = j; t < j1; ++t)
          if (!taken[t] && may_be(a[i], b[t], prop_list)) {
            found[i] = static_cast<long long>(t);
            taken[t] = 1;
            j = t + 1;
            break;
          }
      }
    }
  };
  // The anchors: the most entries placed alike in both lists' order.
  std::vector<std::pair<std::size_t, std::size_t>> anchors;
  for (std::size_t i = 0, j = 0; i < n && j < k;) {
    if (same[i * k + j] && at(i, j) == at(i + 1, j + 1) + 1) {
      anchors.emplace_back(i, j);
      found[i] = static_cast<long long>(j);
      taken[j] = 1;
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  // Entries placed alike though the lists hold them in another order (the
  // record's reordered): each is the built one it places alike.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t t = 0; found[i] < 0 && t < k; ++t)
      if (!taken[t] && same[i * k + t]) {
        found[i] = static_cast<long long>(t);
        taken[t] = 1;
      }
  std::size_t gi = 0, gj = 0;
  for (auto [i, j] : anchors) {
    between(gi, i, gj, j, false);
    gi = i + 1;
    gj = j + 1;
  }
  between(gi, n, gj, k, false);
  // A damaged entry its neighbours did not tell is one of the built ones
  // no other entry is, in their order.
  between(0, n, 0, k, true);
  return found;
}

std::vector<long long> entries_removed(LAOBJ* record) {
  std::vector<long long> numbers;
  lisp::Ref built;
  if (!built_components(record, &built)) return numbers;
  LAOBJ* props = get(record, "PROP_LIST");
  std::size_t count = 0;
  if (!proper_list(props, &count) || count % 2 != 0) return numbers;
  lisp::Ref prop_list(props);
  lisp::Ref comps(get(props, "COMP-LIST"));
  if (!proper_list(comps)) return numbers;
  // An entry a build was given and left out at its question (its stamp
  // lists it apart) is none of the built ones.
  lisp::Ref given;
  LAOBJ* stamp = get(record, "BUILT");
  if (proper_list(stamp, &count) && count % 2 == 0 && lisp::plist_has(stamp, kw("COMPONENTS-GIVEN"))) {
    lisp::Ref as_given(lisp::plist_put(frame::call(frame::cl("COPY-LIST"), {stamp}), kw("COMPONENTS"),
                                       get(stamp, "COMPONENTS-GIVEN")));
    built_components(lisp::Ref(lisp::list({kw("BUILT"), as_given.get()})), &given);
  }
  auto one = [](LAOBJ* entry) { return lisp::Ref(lisp::list({entry})); };
  auto lists = [&](LAOBJ* entries, LAOBJ* entry) {
    for (LAOBJ* l = entries; lisp::is_cons(l); l = lisp::cdr(l))
      if (built_stamp::same_components(one(entry), one(lisp::car(l)))) return true;
    return false;
  };
  std::vector<lisp::Ref> weighed;
  for (LAOBJ* l = comps; lisp::is_cons(l); l = lisp::cdr(l))
    if (!values_readable(lisp::car(l)) || !lists(given, lisp::car(l)) || lists(built, lisp::car(l)))
      weighed.emplace_back(lisp::car(l));
  const std::vector<long long> as_built = entries_as_built(lisp::Ref(lisp::list(weighed)), built, prop_list);
  const long long n = static_cast<long long>(lisp::length(built));
  for (long long j = 0; j < n; ++j)
    if (std::find(as_built.begin(), as_built.end(), j) == as_built.end()) numbers.push_back(j + 1);
  return numbers;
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
  std::vector<lisp::Ref> entries = lisp::to_vector(stored);
  // Without a stamp, the record's list as the reader takes it: an entry
  // that cannot be read is left out, as no member's.
  if (!built_components(record, &built)) {
    std::vector<lisp::Ref> kept;
    for (const lisp::Ref& e : entries)
      if (readable(e)) kept.push_back(e);
    return kept.size() == entries.size() ? stored.get() : lisp::list(kept);
  }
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
    // An entry that cannot be read is none: the member stands as placed.
    if (own != as_built.end() && values_readable(entries[static_cast<std::size_t>(own - as_built.begin())])) {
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

// The connectors at the two ends of a built cable and the components along
// it: each placed on the path from its catalog part file, coloured, turned
// about the cable axis, and united into the cable part (build method :part)
// or kept as a member of the cable assembly (:assy). Also the material
// services of a shape.
//
// A connector or component that cannot be united leaves no half-built
// cable: the step records the failure under the transient variable
// :build-failure and the build returns the model to its checkpoint.
#include "cables/build/cable_items.h"
#include "cables/model/solid_members.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cables/build/part_files.h"
#include "cables/build/path_services.h"
#include "cables/model/built_stamp.h"
#include "cables/model/cable_objects.h"
#include "cables/model/cable_state.h"
#include "cables/model/component_positions.h"
#include "cables/model/package.h"
#include "cables/model/stored_components.h"
#include "cables/model/stored_record.h"
#include "host/plugin/action_call.h"
#include "host/plugin/text.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

LAOBJ* str(const char* s) { return lisp::string(s); }
double num(LAOBJ* x) { return lisp::to_double(x); }

long long table_rows() {
  LAOBJ* n = kcall("KRO-NUM-TABLE-ROWS");
  return lisp::is_integer(n) ? lisp::to_integer(n) : 0;
}

// "CONN1" -> "Conn1", :COMP3 -> "Comp3".
std::string feature_name(LAOBJ* type) {
  std::string name = text::lower(lisp::symbol_name(type));
  if (!name.empty()) name[0] = text::upper(name[0]);
  return name;
}

// :CONN1 -> "connector 1", :COMP3 -> "component 3": an item as a person names it.
std::string item_label(LAOBJ* type) {
  const std::string words = solid_members::kind_words(type);
  return words == "cable solid" ? text::lower(lisp::symbol_name(type)) : words;
}

void record_failure(LAOBJ* text) {
  if (lisp::is_nil(get_kro_var(kw("BUILD-FAILURE")))) set_kro_var(kw("BUILD-FAILURE"), text);
}

// ---------------------------------------------------------------- catalogs

LAOBJ* get_obj_lib(LAOBJ* uid, LAOBJ* ltab) {
  return host_call("HOST-READ-LOGICAL-TABLE-CELL",
                   {ltab, kw("PLIST"), lisp::list({kw("UID"), uid}), kw("COLUMN"), kw("DIRECTORY")});
}

LAOBJ* material_list(LAOBJ* uid) { return kcall("KRO-GET-SHAPE-INFO-FROM-LTAB", {uid, kw("MATERIALS")}); }

LAOBJ* material_range(LAOBJ* uid) {
  std::vector<lisp::Ref> names;
  for (LAOBJ* l = material_list(uid); lisp::is_cons(l); l = lisp::cdr(l)) names.emplace_back(lisp::car(lisp::car(l)));
  return lisp::list(names);
}

LAOBJ* material_color(LAOBJ* material) {
  for (LAOBJ* l = material_list(get_cable_var(kw("SHAPE-UID"))); lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* entry = lisp::car(l);
    if (!truthy(host_call("HOST-STRING=", {lisp::car(entry), material}))) continue;
    bool empty = lisp::is_string(material) && lisp::to_utf8(material).empty();
    set_cable_var(kw("CABLE_MATERIAL"), empty ? lisp::nil() : material);
    LAOBJ* color = lisp::plist_get(lisp::cdr(entry), kw("DEF-COLOR"));
    return lisp::is_nil(color) ? lisp::symbol_value(ksym("*KRO-CABLE-COLOR*")) : color;
  }
  return lisp::symbol_value(ksym("*KRO-CABLE-COLOR*"));
}

// ---------------------------------------------------------------- one item

void color_loaded_obj(LAOBJ* item, LAOBJ* type, LAOBJ* color, LAOBJ* method) {
  if (lisp::eq(method, kw("ASSY")) && truthy(host_call("HOST-INQ-OBJ-CONTENTS-READ-ONLY-P", {item}))) {
    frame::display(
        format("warning: ~A can not be colored since it is read only", {lisp::string(lisp::symbol_name(type))}));
    return;
  }
  LAOBJ* feature = lisp::string(feature_name(type));
  if (lisp::is_nil(host_call("HOST-INQ-FEATURE-COMPONENTS", {kw("FEATURE"), feature, kw("PART"), item})))
    host_call("DEFINE_FEATURE",
              {kw("SELECTION"), kw("FACE_3D"), kw("SELECTED_PART"), item, kw("ALL_3D"), kw("NAME"), feature});
  LAOBJ* keep = host_call("HOST-INQ-FEATURE-COMPONENTS", {kw("FEATURE"), str("do_not_color_faces"), kw("PART"), item});
  if (lisp::is_nil(keep)) {
    host_call("SET_FACE_COLOR", {kw("IN_PART"), item, color});
    return;
  }
  host_call("SET_FACE_COLOR",
            {kw("START"), kw("SELECTED_PART"), item, kw("ALL_3D"), kw("REMOVE"), keep, kw("SELECT_DONE"), color});
  lisp::Ref path = host_call("HOST-INQ-OBJ-PATHNAME", {item});
  host::action_call([&](host::ActionBody& body) {
    body.call(oli("REMOVE_FEATURE"),
              {kw("FULL_NAME"), kw("START_NAME"), path, kw("FEATURE"), str("do_not_color_faces"), kw("END_NAME")});
  });
}

LAOBJ* rotate_item(LAOBJ* type, LAOBJ* angle, LAOBJ* p1, LAOBJ* p2, LAOBJ* item) {
  LAOBJ* cable = kcall("GET-KRO-CABLE-VAR-PART");
  LAOBJ* target = lisp::is_nil(item) ? kcall("KRO-FIND-CABLE-OBJ", {cable, kw("COMP"), type}) : item;
  if (lisp::is_nil(target) || lisp::is_nil(angle) || (lisp::is_real(angle) && num(angle) == 0)) return lisp::nil();
  lisp::Ref kept(target);
  if (!lisp::is_nil(cable) && truthy(host_call("SAME-ENTITY", {cable, target}))) {
    // United into the cable part: only the item's faces turn, by its feature.
    LAOBJ* feature_path =
        format("~A/~A", {host_call("HOST-INQ-OBJ-PATHNAME", {target}), lisp::string(feature_name(type))});
    LAOBJ* feature = lisp::nil();
    lisp::Result found = lisp::call(oli("SELECT_BY_NAME"), {kw("S_FEATURE"), feature_path});
    if (found.ok) feature = found.value();
    if (lisp::is_nil(feature)) return lisp::nil();
    lisp::Ref f(feature);
    return host::action_call([&](host::ActionBody& body) {
             body.set_result(
                 body.call(oli("MOVE"), {kw("NOCHECK"), kw("BY_FEATURE"), f, kw("TRANSFORMATION"), kw("ROTATE"),
                                         kw("AXIS"), kw("TWO_PTA"), p1, p2, kw("ROTATION_ANGLE"), angle, kw("DONE")}));
           })
        .result.get();
  }
  return host::action_call([&](host::ActionBody& body) {
           body.set_result(body.call(oli("POSITION_PA"), {kept, kw("ROTATE"), kw("AXIS"), kw("TWO_PTA"), p1, p2,
                                                          kw("ROTATION_ANGLE"), angle, kw("DONE")}));
         })
      .result.get();
}

LAOBJ* add_item_to_cable(LAOBJ* type, LAOBJ* name, LAOBJ* color, LAOBJ* position, LAOBJ* direction, LAOBJ* directory,
                         LAOBJ* rot_angle, LAOBJ* method) {
  lisp::Ref cable = kcall("GET-KRO-CABLE-VAR-PART");
  lisp::Ref item;
  host::action_call([&](host::ActionBody& body) {
    item = body.call(ksym("KRO-LOAD-AND-POS-OBJ"), {type, name, position, direction, directory});
  });
  if (lisp::is_nil(item) || lisp::eq(item, lisp::t())) return lisp::nil();
  lisp::Ref answer = item;
  host::action_call([&](host::ActionBody& body) {
    body.call(ksym("KRO-COLOR-LOADED-OBJ"), {item, type, color, method});
    if (!lisp::is_nil(rot_angle))
      body.call(ksym("KRO-ROTATE-ITEM"),
                {type, rot_angle, position, host_call("HOST-VEC-ADD", {position, direction}), kw("ITEM"), item});
    if (!lisp::is_nil(cable) && lisp::eq(method, kw("PART"))) {
      bool united =
          host::action_call(
              [&](host::ActionBody& inner) {
                inner.call(oli("UNITE_3D"), {kw("BLANK"), cable, kw("TOOLS"), item, kw("KEEP_TOOLS"), kw("YES")});
              },
              host::OnFailure::silent())
              .ok;
      if (!united)
        record_failure(
            format("~A (~A) could not be joined to the cable's solid; choose another one, or build the "
                   "cable as an assembly",
                   {lisp::string(item_label(type)), name}));
      body.call(oli("DELETE_3D"), {item});
      answer = cable;
    }
  });
  return answer;
}

LAOBJ* check_file(LAOBJ* name) { return frame::call(ksym("CHECK-COMP-FILE-EXIST"), {name}); }

// A missing part file is told, as a connector's is: the item is left out.
void report_missing_file(LAOBJ* type, LAOBJ* name, LAOBJ* directory) {
  if (truthy(host_call("HOST-STRING=", {name, str("0000-0000")}))) return;
  lisp::Ref label(lisp::string(item_label(type)));
  // A shape registered without a folder for these part files has none to
  // look in: that is said, never an empty folder name.
  if (!lisp::is_string(directory) || lisp::to_utf8(directory).empty()) {
    bool connector = lisp::symbol_name(type).rfind("CONN", 0) == 0;
    host_call("HOST-DISPLAY-WARNING",
              {format("The part file of ~A (~A) was not found: the cable's shape has no folder of ~A part files; it is "
                      "left out",
                      {label.get(), name, lisp::string(connector ? "connector" : "component")})});
    return;
  }
  if (!lisp::is_nil(check_file(format("~A/~A", {directory, name})))) return;
  host_call("HOST-DISPLAY-WARNING",
            {format("The part file of ~A (~A) was not found in ~A; it is left out", {label.get(), name, directory})});
}

LAOBJ* add_connector(LAOBJ* number, LAOBJ* data, LAOBJ* uid, LAOBJ* method) {
  bool first = lisp::is_real(number) && num(number) == 1;
  LAOBJ* type = kw(first ? "CONN1" : "CONN2");
  lisp::Ref name = lisp::plist_get(data, kw("NAME"));
  lisp::Ref color = lisp::plist_get(data, kw("COLOR"));
  lisp::Ref angle = lisp::plist_get(data, kw("ROT-ANGLE"));
  lisp::Ref body = kcall("KRO-FIND-CABLE-OBJ", {kcall("GET-KRO-CABLE-VAR-PART"), kw("COMP"), kw("CABLE")});
  lisp::Ref directory = get_obj_lib(uid, lisp::symbol_value(ksym("+KRO-CONNECTOR-LTAB+")));
  lisp::Ref position, direction;
  if (first) {
    position = kcall("GET-CABLE-POINT", {lisp::integer(1)});
    direction = kcall("GET-PATH-DIR", {position, lisp::integer(1)});
  } else {
    position = kcall("GET-CABLE-POINT", {kw("LAST")});
    // No direction where the preview has no vertex at the end: the connector
    // is then placed as the first one would be, and a real one is told.
    direction = drawn_path_dir(position, lisp::integer(table_rows() - 1), kw("END"));
    if (!lisp::is_nil(direction))
      direction = host_call("HOST-VEC-SCALE", {direction, lisp::real(-1.0)});
    else if (lisp::is_string(name) && !truthy(host_call("HOST-STRING=", {name, str("0000-0000")})))
      host_call("HOST-DISPLAY-WARNING", {format("The path has no direction at its last point, so connector 2 (~A) may "
                                                "not face along it; check the last points of the path",
                                                {name})});
    // Without one (a spline that stops dead at its end) the connector is
    // placed facing back along the chord to the point before, or along x.
    if (lisp::is_nil(direction)) {
      lisp::Ref back = host_call("HOST-VEC-SUBTRACT", {kcall("GET-CABLE-POINT", {lisp::integer(-1)}), position});
      double length = num(host_call("HOST-VEC-LENGTH", {back}));
      direction = length > 0 ? host_call("HOST-VEC-SCALE", {back, lisp::real(1.0 / length)})
                             : frame::call(oli("MAKE-GPNT3D"), {kw("X"), lisp::real(1.0), kw("Y"), lisp::real(0.0),
                                                                kw("Z"), lisp::real(0.0)});
    }
  }
  if (truthy(lisp::symbol_value(ksym("*KRO-MODEL-TIP-DIST*")))) {
    LAOBJ* tip = kcall("KRO-GET-CONN-DATA", {name, kw("COL"), kw("TIP_DIST"), kw("UNITS"), kw("INTERNAL")});
    if (lisp::is_real(tip) && !truthy(host_call("HOST-NUM-EQUAL-P", {tip, lisp::real(0.0)}))) {
      lisp::Ref distance = lisp::real(-num(tip));
      host::action_call([&](host::ActionBody& b) {
        b.call(oli("OFFSET"),
               {kw("FACES"), kw("SELECTED_PART"), body, kw("FACE_3D"), position, kw("DISTANCE"), distance});
      });
    }
  }
  report_missing_file(type, name, directory);
  return add_item_to_cable(type, name, color, position, direction, directory, angle, method);
}

// The entries of the components a previous build left as members of the
// cable assembly, every entry at its number (:COMP1, :COMP2 ...), also one
// it skipped because its place lay beyond the path's end: as its stamp
// lists them, placed where they stand, whatever the stored list says since.
LAOBJ* standing_entries(LAOBJ* cable) {
  LAOBJ* stored = kcall("GET-KRO-CABLE-ATTR", {cable, kw("XFORM"), lisp::nil()});
  LAOBJ* entries = stored_record::entries_standing(stored, cable);
  return lisp::is_list(entries) ? entries : lisp::nil();
}

// "component 1 (clip)": an entry of the components list as a person names it.
std::string entry_label(long long n, LAOBJ* entry) {
  LAOBJ* name = lisp::plist_get(entry, kw("COMPONENT"));
  std::string label = item_label(kw(("COMP" + std::to_string(n)).c_str()));
  return lisp::is_nil(name) ? label : label + " (" + lisp::shown(name, false) + ")";
}

// What of the earlier build stands after a build's question was answered
// no: the entries its stamp lists, the entry of member :COMP<k> at k, each
// with whether a member stands for it (an entry the earlier build skipped
// has none), and whether a member was taken off the cable.
struct EarlierBuild {
  std::vector<lisp::Ref> entries;
  std::vector<char> member;
  bool taken_off = false;
  bool stood = false;  // the earlier build left members of its own
  // Of a record that does not say which entry each member was built from:
  // the members that stand where no entry of their component places one on
  // the path just laid ("component 2 (clip)").
  std::vector<std::string> unmatched;
};

// Whether a component entry's point and direction on the path the build
// just laid are where member stands, within the modeler's resolution. An
// entry that places nothing (a damaged distance, no path) or a member whose
// frame cannot be read tells nothing of where the path put it: the member
// stands as the earlier build left it.
bool stands_where_placed(LAOBJ* member, LAOBJ* entry) {
  lisp::Ref held(member);
  Values at =
      component_position(lisp::plist_get(entry, kw("DIST_LEN")), lisp::plist_get(entry, kw("DIST_PERC")),
                         lisp::plist_get(entry, kw("DIST_TYPE")), lisp::plist_get(entry, kw("FROM_END")), lisp::nil());
  if (at.n < 2 || lisp::is_nil(at.v[0]) || lisp::is_nil(at.v[1])) return true;
  lisp::Ref point(at.v[0]), tangent(at.v[1]);
  Values frame = placed_frame(held);
  if (frame.n < 2 || lisp::is_nil(frame.v[0]) || lisp::is_nil(frame.v[1])) return true;
  lisp::Ref origin(frame.v[0]), facing(frame.v[1]);
  const double resolution = num(host_call("HOST-INQ-DEFAULT-GEO-RESOLUTION"));
  auto unit = [](LAOBJ* v) {
    double length = num(host_call("HOST-VEC-LENGTH", {v}));
    return length > 0 ? host_call("HOST-VEC-SCALE", {v, lisp::real(1.0 / length)}) : lisp::nil();
  };
  if (num(host_call("HOST-VEC-LENGTH", {host_call("HOST-VEC-SUBTRACT", {point, origin})})) > resolution) return false;
  lisp::Ref along(unit(tangent));
  lisp::Ref faces(unit(facing));
  if (lisp::is_nil(along) || lisp::is_nil(faces)) return false;
  return num(host_call("HOST-VEC-LENGTH", {host_call("HOST-VEC-SUBTRACT", {along, faces})})) <= resolution;
}

// Whether the build would skip entry on the path it just laid, as it skips
// one that no build places, one beyond an end of the path and one whose part
// file is not found: no member stands for it, and none would.
bool skipped_here(LAOBJ* entry, LAOBJ* shape, LAOBJ* directory) {
  if (stored_record::component_unplaced(entry, shape).left_out()) return true;
  Values at =
      component_position(lisp::plist_get(entry, kw("DIST_LEN")), lisp::plist_get(entry, kw("DIST_PERC")),
                         lisp::plist_get(entry, kw("DIST_TYPE")), lisp::plist_get(entry, kw("FROM_END")), lisp::nil());
  if (at.n == 0 || lisp::is_nil(at.v[0])) return true;
  LAOBJ* name = lisp::plist_get(entry, kw("COMPONENT"));
  if (!lisp::is_string(directory) || lisp::to_utf8(directory).empty()) return true;
  return lisp::is_nil(check_file(format("~A/~A", {directory, name})));
}

// The member takes number k: its item type, and the item feature of that
// number where it carries the feature of its number before.
void renumber_member(LAOBJ* member, long long from, long long k) {
  lisp::Ref held(member);
  lisp::Ref type(kw(("COMP" + std::to_string(k)).c_str()));
  lisp::Ref name(comp_type_attr(held, kw("KRO-COMP-NAME")));
  kcall("KRO-ADD-COMP-TYPE-ATTR", {held, type, name});
  auto has = [&](long long n) {
    LAOBJ* feature = lisp::string(feature_name(kw(("COMP" + std::to_string(n)).c_str())));
    return !lisp::is_nil(host_call("HOST-INQ-FEATURE-COMPONENTS", {kw("FEATURE"), feature, kw("PART"), held}));
  };
  if (has(from) && !has(k))
    host_call("DEFINE_FEATURE", {kw("SELECTION"), kw("FACE_3D"), kw("SELECTED_PART"), held, kw("ALL_3D"), kw("NAME"),
                                 lisp::string(feature_name(type))});
}

// After a no, the model is back where the build began placing components:
// the earlier build's members stand again. The path the build laid may put
// an entry elsewhere than where its member stands (the path moved, a bend
// grew over it): such a member no longer lies on the cable as its entry
// places it, and is taken off, as a cable built as one part loses its
// components with its solid; an entry the earlier build skipped stays
// listed only where this path skips it too. The members that stand are
// numbered in their order again, so that the stamp lists the entry of
// member :COMP<k> at k.
EarlierBuild keep_where_placed(LAOBJ* entries, LAOBJ* shape, LAOBJ* directory) {
  EarlierBuild earlier;
  lisp::Ref cable(kcall("GET-KRO-CABLE-VAR-PART"));
  lisp::Ref given(entries);
  if (!solid_members::is_assembly(cable)) {
    for (const lisp::Ref& e : lisp::to_vector(given)) {
      earlier.entries.push_back(e);
      earlier.member.push_back(0);
    }
    return earlier;
  }
  // A record without a build stamp (an earlier release's) does not say which
  // entry each member was built from: its members all stand as they were,
  // none taken off. Those that no entry of their component places where
  // they stand on the path just laid are named.
  LAOBJ* stored = kcall("GET-KRO-CABLE-ATTR", {cable, kw("XFORM"), lisp::nil()});
  if (!lisp::is_cons(stored) || !lisp::is_cons(lisp::plist_get(stored, kw("BUILT")))) {
    const std::vector<lisp::Ref> list = lisp::to_vector(given);
    for (const lisp::Ref& e : list) {
      earlier.entries.push_back(e);
      earlier.member.push_back(1);
    }
    earlier.stood = !earlier.entries.empty();
    for (const lisp::Ref& kind : lisp::to_vector(solid_members::kinds(cable))) {
      const std::string type = lisp::symbol_name(kind);
      if (type.rfind("COMP", 0) != 0) continue;
      lisp::Ref member(find_cable_obj(cable, kind));
      if (lisp::is_nil(member)) continue;
      // A member is named as its component, numbered where several are
      // ("clip", "clip.1").
      LAOBJ* named = comp_type_attr(member, kw("KRO-COMP-NAME"));
      std::string name = lisp::is_string(named) ? lisp::to_utf8(named) : std::string();
      const auto of = [&](LAOBJ* entry) {
        LAOBJ* component = lisp::is_cons(entry) ? lisp::plist_get(entry, kw("COMPONENT")) : lisp::nil();
        if (!lisp::is_string(component)) return false;
        const std::string c = lisp::to_utf8(component);
        return name == c || (name.size() > c.size() + 1 && name.compare(0, c.size() + 1, c + ".") == 0 &&
                             name.find_first_not_of("0123456789", c.size() + 1) == std::string::npos);
      };
      bool known = false, placed = false;
      for (const lisp::Ref& entry : list) {
        if (!of(entry)) continue;
        if (!known) name = lisp::to_utf8(lisp::plist_get(entry, kw("COMPONENT")));
        known = true;
        if (!stored_record::component_unplaced(entry, shape).left_out() && stands_where_placed(member, entry)) {
          placed = true;
          break;
        }
      }
      if (!placed)
        earlier.unmatched.push_back(solid_members::kind_words(kind) + (name.empty() ? "" : " (" + name + ")"));
    }
    return earlier;
  }
  std::vector<std::pair<lisp::Ref, long long>> renumbered;
  long long n = 0;
  for (const lisp::Ref& entry : lisp::to_vector(given)) {
    ++n;
    lisp::Ref member(find_cable_obj(cable, kw(("COMP" + std::to_string(n)).c_str())));
    if (lisp::is_nil(member)) {
      if (!skipped_here(entry, shape, directory)) continue;
      earlier.entries.push_back(entry);
      earlier.member.push_back(0);
      continue;
    }
    earlier.stood = true;
    // An entry no build places (damaged, or of a component the catalog
    // lacks) tells nothing of where its member should be: it stands.
    const bool unreadable = !lisp::is_cons(entry) || stored_record::component_unplaced(entry, shape).left_out();
    if (!unreadable && !stands_where_placed(member, entry)) {
      host::action_call([&](host::ActionBody& body) { body.call(oli("DELETE_3D"), {member}); });
      earlier.taken_off = true;
      continue;
    }
    earlier.entries.push_back(entry);
    earlier.member.push_back(1);
    renumbered.emplace_back(member, n);
  }
  // Each member keeps its number or takes a smaller one, held by no member
  // by then: those before it are numbered first.
  long long k = 0;
  std::size_t r = 0;
  for (std::size_t i = 0; i < earlier.entries.size(); ++i) {
    ++k;
    if (!earlier.member[i]) continue;
    const auto& [member, from] = renumbered[r++];
    if (from != k) renumber_member(member, from, k);
  }
  return earlier;
}

// The person is told which components the build left out after a no, each
// by its number in the list and its name: an entry that a member of the
// earlier build stands for (placed alike, each member standing for one
// entry, taken in the list's order) is not left out and is not named,
// whatever its number; and what became of the earlier build's members.
void tell_left_out(LAOBJ* comp_list, const EarlierBuild& earlier) {
  std::vector<std::string> labels;
  std::vector<char> taken(earlier.entries.size(), 0);
  long long n = 0;
  for (LAOBJ* l = comp_list; lisp::is_cons(l); l = lisp::cdr(l)) {
    ++n;
    lisp::Ref entry(lisp::list({lisp::car(l)}));
    bool stands = false;
    for (std::size_t i = 0; i < earlier.entries.size() && !stands; ++i) {
      if (!earlier.member[i] || taken[i]) continue;
      if (!built_stamp::same_components(entry, lisp::Ref(lisp::list({earlier.entries[i].get()})))) continue;
      taken[i] = 1;
      stands = true;
    }
    if (!stands) labels.push_back(entry_label(n, lisp::car(l)));
  }
  std::string named;
  for (std::size_t i = 0; i < labels.size(); ++i)
    named += (i == 0 ? "" : i + 1 == labels.size() ? " and " : ", ") + labels[i];
  std::string text =
      labels.empty()
          ? "The cable was built without placing its components anew, as the question was answered :no"
          : "The cable was built without the components of its list, as the question was answered :no: " + named +
                (labels.size() == 1 ? " was" : " were") + " left out";
  const bool some_stand = std::find(earlier.member.begin(), earlier.member.end(), 1) != earlier.member.end();
  if (earlier.taken_off && some_stand)
    text +=
        "; the components of its earlier build that the path still places where they stood stand as they were, "
        "and the others were taken off";
  else if (earlier.taken_off)
    text += "; the components of its earlier build were taken off, as the path no longer places them where they stood";
  else if (earlier.stood && !earlier.unmatched.empty()) {
    std::string members;
    for (std::size_t i = 0; i < earlier.unmatched.size(); ++i)
      members += (i == 0 ? "" : i + 1 == earlier.unmatched.size() ? " and " : ", ") + earlier.unmatched[i];
    text +=
        "; the components of its earlier build stand as they were, as its record does not say which entry each "
        "was built from, though " +
        members + (earlier.unmatched.size() == 1 ? " no longer lies" : " no longer lie") +
        " where the path places a component of its list";
  } else if (earlier.stood)
    text += "; the components of its earlier build stand as they were";
  host_call("HOST-DISPLAY-MESSAGE", {lisp::string(text)});
}

// "component 3 (clip)": the n-th entry of a components list as the
// cable's messages name it.
std::string comp_label(long long n, LAOBJ* entry) {
  LAOBJ* name = lisp::plist_get(entry, kw("COMPONENT"));
  return "component " + std::to_string(n) + (lisp::is_string(name) ? " (" + lisp::to_utf8(name) + ")" : std::string());
}

void warn_off_cable(long long n, LAOBJ* entry) {
  host_call("HOST-DISPLAY-WARNING",
            {lisp::string("The " + comp_label(n, entry) +
                          " is not placed, as its place is beyond an end of the path; the cable keeps its entry at "
                          "its number")});
}

void warn_unplaced(long long n, LAOBJ* entry, const stored_record::LeftOut& out) {
  host_call("HOST-DISPLAY-WARNING",
            {lisp::string("The " + comp_label(n, entry) + " is not placed, as its " + out.words +
                          " cannot be taken: " + out.why + "; the cable keeps its entry at its number")});
}

// The components are placed anew, each numbered by its place in the list;
// an entry that is not placed (its place out of range, missing or beyond
// the path, its component not in the catalog) is named and skipped, and
// keeps its number and its entry. A placement that breaks a design rule is
// asked about: no takes back every component of this build and says which
// were left out; the members an earlier build left in an assembly stand
// again where the path just laid still places them (keep_where_placed).
// The cable's list of components stays as the caller gave it,
// and the record stores it so (what was entered is kept); the build's stamp
// lists those that stand (components_taken_back), so the cable opens naming
// the entries not built, and its next build builds them.
LAOBJ* add_components(LAOBJ* comp_list, LAOBJ* uid, LAOBJ* method) {
  lisp::Ref directory = get_obj_lib(uid, lisp::symbol_value(ksym("+KRO-COMPONENT-LTAB+")));
  lisp::Ref checkpoint = host_call("HOST-SET-MODEL-CHECKPOINT");
  lisp::Ref cable = kcall("GET-KRO-CABLE-VAR-PART");
  std::vector<lisp::Ref> previous = lisp::to_vector(kcall("KRO-FIND-CABLE-ADDL-COMPS", {cable}));
  lisp::Ref previous_entries = previous.empty() ? lisp::nil() : standing_entries(cable);
  for (const lisp::Ref& old : previous)
    host::action_call([&](host::ActionBody& body) { body.call(oli("DELETE_3D"), {old}); });
  lisp::Ref shape(lisp::list({kw("SHAPE-UID"), uid}));
  long long n = 0;
  for (const lisp::Ref& entry : lisp::to_vector(comp_list)) {
    ++n;
    // An entry no build places keeps its number and its place in the list:
    // it is named and skipped.
    if (stored_record::LeftOut out = stored_record::component_unplaced(entry, shape); out.left_out()) {
      warn_unplaced(n, entry, out);
      continue;
    }
    lisp::Ref type = kw(("COMP" + std::to_string(n)).c_str());
    lisp::Ref name = lisp::plist_get(entry, kw("COMPONENT"));
    Values at =
        component_position(lisp::plist_get(entry, kw("DIST_LEN")), lisp::plist_get(entry, kw("DIST_PERC")),
                           lisp::plist_get(entry, kw("DIST_TYPE")), lisp::plist_get(entry, kw("FROM_END")), name);
    lisp::Ref position = at.n > 0 ? at.v[0] : lisp::nil();
    lisp::Ref direction = at.n > 1 ? at.v[1] : lisp::nil();
    lisp::Ref violation = at.n > 2 ? at.v[2] : lisp::nil();
    if (!lisp::is_nil(violation) && !lisp::is_nil(position)) {
      // Named as the components table names the row ("Comp2"), never by its key.
      lisp::Ref label = lisp::string("Comp" + std::to_string(n));
      LAOBJ* text = lisp::nth(kcall("GET-CONF-MESSAGE", {violation, lisp::list({name, label})}), 1);
      // A question: what is typed that is no answer is refused and it asks
      // again; the notices below take no answer.
      if (lisp::eq(host_call("HOST-DISPLAY-QUESTION", {text}), kw("NO"))) {
        host_call("HOST-RETURN-TO-MODEL-CHECKPOINT", {checkpoint});
        const EarlierBuild earlier = keep_where_placed(previous_entries, shape, directory);
        set_kro_var(kw("COMPS-TAKEN-BACK"), lisp::list({lisp::list(earlier.entries)}));
        tell_left_out(comp_list, earlier);
        return lisp::nil();
      }
    }
    if (lisp::is_nil(position)) {
      warn_off_cable(n, entry);
      continue;
    }
    report_missing_file(type, name, directory);
    // An entry given without a colour takes the components' setting, as a
    // connector without one takes its own.
    LAOBJ* color = lisp::plist_get(entry, kw("COLOR"));
    if (lisp::is_nil(color)) color = lisp::symbol_value(ksym("*KRO-COMP-COLOR*"));
    add_item_to_cable(type, name, color, position, direction, directory, lisp::plist_get(entry, kw("ROT_ANGLE")),
                      method);
    // A failure refuses the build: no later component is placed or asked about.
    if (!lisp::is_nil(get_kro_var(kw("BUILD-FAILURE")))) return lisp::nil();
  }
  return lisp::nil();
}

}  // namespace

void record_unloaded_item(LAOBJ* type, LAOBJ* name, const std::string& why) {
  record_failure(format("~A (~A) could not be loaded from its part file~A; mend the file, or choose another one",
                        {lisp::string(item_label(type)), name, lisp::string(why.empty() ? "" : ": " + why)}));
}

void record_unmatched_item(LAOBJ* type, LAOBJ* name, LAOBJ* told) {
  record_failure(
      format("~A (~A) could not be joined to the cable's solid. ~A; choose another one, or build the "
             "cable as an assembly",
             {lisp::string(item_label(type)), name, told}));
}

LAOBJ* components_taken_back() { return get_kro_var(kw("COMPS-TAKEN-BACK")); }

void register_cable_item_functions() {
  def("GET-OBJ-LIB", "(uid &key ltab)", [](const Args& a) -> Values { return get_obj_lib(a["uid"], a["ltab"]); });
  def("KRO-GET-MATERIAL-RANGE", "(&key uid)", [](const Args& a) -> Values {
    return material_range(lisp::is_nil(a["uid"]) ? get_cable_var(kw("SHAPE-UID")) : a["uid"]);
  });
  def("GET-SHAPE-MATERIAL-COLOR", "(material)", [](const Args& a) -> Values { return material_color(a["material"]); });
  def("KRO-COLOR-LOADED-OBJ", "(item type color build-method)", [](const Args& a) -> Values {
    color_loaded_obj(a["item"], a["type"], a["color"], a["build-method"]);
    return lisp::nil();
  });
  def("KRO-ROTATE-ITEM", "(type angle p1 p2 &key item)",
      [](const Args& a) -> Values { return rotate_item(a["type"], a["angle"], a["p1"], a["p2"], a["item"]); });
  def("KRO-ADD-ITEM-TO-CABLE", "(type name color position direction directory &key rot-angle build-method)",
      [](const Args& a) -> Values {
        LAOBJ* method = a.supplied("build-method") ? a["build-method"] : kw("PART");
        return add_item_to_cable(a["type"], a["name"], a["color"], a["position"], a["direction"], a["directory"],
                                 a["rot-angle"], method);
      });
  def("KRO-ADD-CONNECTOR", "(number data uid &key build-method)",
      [](const Args& a) -> Values { return add_connector(a["number"], a["data"], a["uid"], a["build-method"]); });
  def("KRO-ADD-COMPONENTS", "(comp-list uid &key build-method)",
      [](const Args& a) -> Values { return add_components(a["comp-list"], a["uid"], a["build-method"]); });
}

}  // namespace cables

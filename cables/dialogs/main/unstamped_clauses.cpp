// What the opening says of a record without a build stamp that its solid
// does not bear out (see the header).
#include "cables/dialogs/main/unstamped_clauses.h"

#include <cmath>
#include <optional>
#include <string>

#include "cables/build/solid_measure.h"
#include "cables/build/sweep_trial.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"
#include "cables/model/point_text.h"
#include "cables/model/size_limits.h"
#include "cables/model/solid_members.h"
#include "cables/model/stored_record.h"
#include "host/plugin/lisp.h"

namespace cables::main_dialog {

// A record without a stamp, weighed by its solid's volume: it is not the
// stored size's section swept along the stored path. Its stored length
// agrees with its stored points, which says the record is whole, not that
// the solid was built along them (a record copied onto another cable's
// solid agrees with itself too): the size is named only where another size
// of its shape's catalog swept along that path is the solid; otherwise the
// two are not told apart.
std::string measured_clause(LAOBJ* part, bool path_known) {
  if (!is_sel_item(part) || solid_measure::weigh(part) != solid_measure::Answer::differs) return std::string();
  lisp::Ref uid(get_cable_var(kw("SHAPE-UID")));
  lisp::Ref params(get_cable_var(kw("CURRENT-SHAPE-PARAMS")));
  std::string size = size_as_typed(uid, params);
  return path_known && solid_measure::another_size_swept(part)
             ? "its stored size " + size + " is not the size its solid was built at"
             : "its solid is not its stored size " + size + " swept along its stored points";
}

// A record without a stamp weighed by what its part holds: a stored build
// method other than the solid's (an assembly where a part stands, or a
// part where an assembly does). Empty where they agree or the part holds
// no solid.
std::string method_clause(LAOBJ* part) {
  lisp::Ref built(solid_members::method_built(part));
  if (lisp::is_nil(built)) return std::string();
  lisp::Ref method(get_cable_var(kw("BUILD_METHOD")));
  if (lisp::is_nil(method)) method = lisp::Ref(kvalue("*KRO-DEFAULT-BUILD-METHOD*"));
  if (lisp::eq(method, built)) return std::string();
  const stored_record::Key& key = *stored_record::find_key("BUILD_METHOD");
  return "its stored build method " + stored_record::choice_words(key, method) + " is not the build method " +
         stored_record::choice_words(key, built) + " its solid was built with";
}

// A record without a stamp whose solid is its stored size swept along its
// stored points, weighed by the face its solid ends in at the path's
// start: a section turned another way (a flat cable's profile angle) ends
// in another face. The angle its solid was built at is named where a
// quarter turn (0, 90, 180 or 270 degrees) makes that face; otherwise the
// measure cannot tell, and nothing is said.
std::string angle_clause(LAOBJ* part) {
  if (!is_sel_item(part) || solid_measure::weigh(part) != solid_measure::Answer::agrees) return std::string();
  lisp::Result found = lisp::call(ksym("KRO-FIND-CABLE-OBJ"), {part, kw("COMP"), kw("CABLE")});
  if (!found.ok || !is_sel_item(found.value())) return std::string();
  lisp::Ref body(found.value());
  lisp::Ref wire(kcall("GET-KRO-VAR-WIRE-FEEDBACK"));
  lisp::Ref stored(get_cable_var(kw("SHAPE_ROT")));
  if (!lisp::is_real(stored)) stored = lisp::Ref(lisp::integer(0));
  auto swept_at = [&](LAOBJ* angle) {
    lisp::Ref sp(lisp::list({kw("UID"), get_cable_var(kw("SHAPE-UID")), kw("ANGLE"), angle, kw("PARAMS"),
                             get_cable_var(kw("CURRENT-SHAPE-PARAMS"))}));
    return start_face_as_swept(body, wire, sp);
  };
  std::optional<bool> as_stored = swept_at(stored);
  if (!as_stored || *as_stored) return std::string();
  const double a = lisp::to_double(stored);
  for (int quarter = 0; quarter < 4; ++quarter) {
    const double turn = quarter * std::acos(-1.0) / 2;
    if (std::abs(std::remainder(turn - a, 2 * std::acos(-1.0))) < 1e-9) continue;
    lisp::Ref angle(lisp::real(turn));
    if (swept_at(angle) == std::optional<bool>(true))
      return "its stored angle of the profile " + real_angle_with_unit(stored) + " is not the angle " +
             real_angle_with_unit(angle) + " its solid was built at";
  }
  return std::string();
}

}  // namespace cables::main_dialog

#include "cables/model/new_cable.h"

#include "cables/model/cable_state.h"
#include "cables/model/package.h"

namespace cables {
namespace {

// Keys are only set: keys of the previous cable that a new cable does not
// name (the builder, say) keep their values.
void init_cable_vars() {
  kcall("CLEAR-CABLE-POINTS");
  kcall("CLEAR-CABLE-COMPS");
  set_cable_var(kw("COMP-LIST"), lisp::nil());
  set_kro_var(kw("CABLE_PART"), lisp::nil());
  set_kro_var(kw("CABLE_PART_STRING"), lisp::nil());
  set_cable_var(kw("CREATOR"), kvalue("*KRO-DEFAULT-CREATOR*"));
  set_cable_var(kw("CREATE_DATE"), kcall("GET-CURRENT-ISO-DATE-STRING"));
  set_kro_var(kw("PART_NUMBER"), lisp::nil());
  set_cable_var(kw("PART_REV"), lisp::string("1"));
  // A default shape that cannot be applied shows its message; the new cable
  // goes on with the shape keys it had.
  LAOBJ* shape = kvalue("*KRO-DEFAULT-SHAPE-PARAMS*");
  kcall("KRO-SET-DEFAULT-SHAPE", {lisp::car(shape), lisp::nth(shape, 1)});
  set_cable_var(kw("BEND_RAD"), kcall("GET-FIRST-BEND-RAD", {get_cable_var(kw("SHAPE-UID"))}));
  set_cable_var(kw("CONN1"), lisp::string("0000-0000"));
  set_cable_var(kw("CONN2"), lisp::string("0000-0000"));
  set_cable_var(kw("CONN1_COL"), kvalue("*KRO-CONN1-COLOR*"));
  set_cable_var(kw("CONN2_COL"), kvalue("*KRO-CONN2-COLOR*"));
  set_cable_var(kw("CABLE_MATERIAL"), lisp::string(""));
  set_cable_var(kw("CABLE_COL"), kvalue("*KRO-CABLE-COLOR*"));
  set_cable_var(kw("CONN1_ROT"), lisp::integer(0));
  set_cable_var(kw("CONN2_ROT"), lisp::integer(0));
  set_cable_var(kw("SHAPE_ROT"), lisp::integer(0));
  set_cable_var(kw("NEED_BUILD"), lisp::t());
  set_cable_var(kw("LUMOCABLEREV"), kvalue("*LUMOCABLEREV*"));
  set_cable_var(kw("BUILD_METHOD"), kvalue("*KRO-DEFAULT-BUILD-METHOD*"));
  set_cable_var(kw("MULTI-BEND"), lisp::nil());
  set_cable_var(kw("LENGTH_MODE"), kvalue("*KRO-DEFAULT-LEN-MODE*"));
  // By now the path is empty and the connectors and length mode are new.
  set_cable_var(kw("TOT_LENGTH"), kcall("KRO-CALC-LENGTH"));
  set_kro_var(kw("SPLINE-MODE"), lisp::nil());
}

}  // namespace

void register_new_cable_functions() {
  def("INIT-CABLE-VARS", "()", [](const lisp::Args&) -> lisp::Values {
    init_cable_vars();
    return lisp::nil();
  });
}

}  // namespace cables

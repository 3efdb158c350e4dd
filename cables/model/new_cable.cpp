#include "cables/model/new_cable.h"

#include "cables/model/cable_state.h"
#include "cables/model/package.h"

namespace cables {
namespace {

LAOBJ* value(const char* name) { return lisp::symbol_value(ksym(name)); }

// Keys are only set: keys of the previous cable that a new cable does not
// name (the builder, say) keep their values.
void init_cable_vars() {
  frame::call(ksym("CLEAR-CABLE-POINTS"), {});
  frame::call(ksym("CLEAR-CABLE-COMPS"), {});
  set_cable_var(kw("COMP-LIST"), lisp::nil());
  set_kro_var(kw("CABLE_PART"), lisp::nil());
  set_kro_var(kw("CABLE_PART_STRING"), lisp::nil());
  set_cable_var(kw("CREATOR"), value("*KRO-DEFAULT-CREATOR*"));
  set_cable_var(kw("CREATE_DATE"), frame::call(ksym("GET-CURRENT-ISO-DATE-STRING"), {}));
  set_kro_var(kw("PART_NUMBER"), lisp::nil());
  set_cable_var(kw("PART_REV"), lisp::string("1"));
  // A default shape that cannot be applied shows its message; the new cable
  // goes on with the shape keys it had.
  LAOBJ* shape = value("*KRO-DEFAULT-SHAPE-PARAMS*");
  frame::call(ksym("KRO-SET-DEFAULT-SHAPE"), {lisp::car(shape), lisp::nth(shape, 1)});
  set_cable_var(kw("BEND_RAD"), frame::call(ksym("GET-FIRST-BEND-RAD"), {get_cable_var(kw("SHAPE-UID"))}));
  set_cable_var(kw("CONN1"), lisp::string("0000-0000"));
  set_cable_var(kw("CONN2"), lisp::string("0000-0000"));
  set_cable_var(kw("CONN1_COL"), value("*KRO-CONN1-COLOR*"));
  set_cable_var(kw("CONN2_COL"), value("*KRO-CONN2-COLOR*"));
  set_cable_var(kw("CABLE_MATERIAL"), lisp::string(""));
  set_cable_var(kw("CABLE_COL"), value("*KRO-CABLE-COLOR*"));
  set_cable_var(kw("CONN1_ROT"), lisp::integer(0));
  set_cable_var(kw("CONN2_ROT"), lisp::integer(0));
  set_cable_var(kw("SHAPE_ROT"), lisp::integer(0));
  set_cable_var(kw("NEED_BUILD"), lisp::t());
  set_cable_var(kw("LUMOCABLEREV"), value("*LUMOCABLEREV*"));
  set_cable_var(kw("BUILD_METHOD"), value("*KRO-DEFAULT-BUILD-METHOD*"));
  set_cable_var(kw("MULTI-BEND"), lisp::nil());
  set_cable_var(kw("LENGTH_MODE"), value("*KRO-DEFAULT-LEN-MODE*"));
  // By now the path is empty and the connectors and length mode are new.
  set_cable_var(kw("TOT_LENGTH"), frame::call(ksym("KRO-CALC-LENGTH"), {}));
  set_kro_var(kw("SPLINE-MODE"), lisp::nil());
}

}  // namespace

void register_new_cable_functions() {
  lisp::defun(kPackage, "INIT-CABLE-VARS", "()", [](const lisp::Args&) -> lisp::Values {
    init_cable_vars();
    return lisp::nil();
  });
}

}  // namespace cables

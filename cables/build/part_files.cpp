// Catalog part files: a connector's or component's model found in its
// catalog directory, loaded into the model, placed on the cable, its
// resolution made to agree with the cable part it will be united with, and
// handed to the cable's assembly set-up.
#include "cables/build/part_files.h"

#include <cmath>

#include "cables/build/cable_items.h"
#include "cables/model/package.h"
#include "host/plugin/action_call.h"
#include "host/plugin/lisp.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

LAOBJ* point(double x, double y, double z) {
  return host_call("MAKE-GPNT3D", {kw("X"), lisp::real(x), kw("Y"), lisp::real(y), kw("Z"), lisp::real(z)});
}
double coord(LAOBJ* p, const char* accessor) { return lisp::to_double(host_call(accessor, {p})); }

// told: a file that does not load shows the host's error; else the error
// is left for the caller (the host's error object) to tell in its words.
LAOBJ* load_obj_file(LAOBJ* name, bool told = true) {
  LAOBJ* file = check_comp_file_exist(name);
  if (lisp::is_nil(file)) return lisp::nil();
  lisp::Ref kept(file);
  host::ActionOutcome loaded =
      host::action_call([&](host::ActionBody& body) { body.set_result(body.call(oli("LOAD_PACKAGE"), {kept})); },
                        told ? host::OnFailure::show() : host::OnFailure::silent());
  if (!loaded.ok) return lisp::nil();
  lisp::Ref item = lisp::car(loaded.result);
  if (lisp::is_nil(item)) return lisp::nil();
  if (lisp::length(host_call("HOST-INQ-OBJ-SHARED-OBJECTS", {item})) > 1) frame::display(kw("CLEAR-HIDE"));
  if (truthy(host_call("BIN-IO-CONTROL", {kw("USE-FILE-ACCESS")})) &&
      truthy(host_call("HOST-INQ-OBJ-INSTANCE-READ-ONLY-P", {item})))
    host_call("HOST-SET-OBJ-FLAGS",
              {kw("SEL-ITEM"), item, kw("ATTACHMENT"), kw("INSTANCE"), kw("HOST-READ-ONLY"), kw("OFF")});
  return item;
}

// The item's first coordinate system, NIL for none.
LAOBJ* coordinate_system(LAOBJ* item) {
  lisp::Ref held(item);
  return host::action_call(
             [&](host::ActionBody& body) {
               body.set_result(body.call(oli("GET_SELECTION"),
                                         {kw("FOCUS_TYPE"), lisp::symbol_value(oli("*HOST-COORD-SYS-OBJECT-SELTYPE*")),
                                          kw("SINGLE_SELECTION"), kw("SELECT"), kw("IN_PART"), held}));
             },
             host::OnFailure::silent())
      .result.get();
}

LAOBJ* position_loaded_obj(LAOBJ* item, LAOBJ* position, LAOBJ* direction) {
  // Rounded halves go to the even integer, as the host's round does.
  bool along_z = std::nearbyint(coord(direction, "GPNT3D-X")) == 0 && std::nearbyint(coord(direction, "GPNT3D-Y")) == 0;
  lisp::Ref v = along_z ? point(1, 0, 0) : point(0, 0, -1);
  lisp::Ref third = host_call("HOST-VEC-ADD", {position, v});
  lisp::Ref system(coordinate_system(item));
  lisp::Ref origin = point(0, 0, 0), z_point = point(0, 0, -1), x_point = point(1, 0, 0);
  if (!lisp::is_nil(system)) {
    LAOBJ* values =
        host_call("HOST-INQ-COORD-SYS-ELEM-VALUE", {system, kw("ALL"), lisp::t(), kw("DEST-SPACE"), kw("GLOBAL")});
    host_call("HIDE_COORDINATE_SYSTEM", {kw("COORD_SYS"), system});
    origin = lisp::plist_get(values, kw("ORIGIN"));
    z_point =
        host_call("HOST-VEC-ADD",
                  {origin, host_call("HOST-VEC-SCALE", {lisp::plist_get(values, kw("Z-AXIS")), lisp::real(-1.0)})});
    x_point = host_call("HOST-VEC-ADD", {origin, lisp::plist_get(values, kw("X-AXIS"))});
  }
  return host_call("POSITION_PA", {item, kw("MATCH_THREE_PTS"), origin, position, z_point,
                                   host_call("HOST-VEC-ADD", {position, direction}), x_point, third});
}

constexpr const char* kUniteFailed = "During unite of connector/component to cable,the following error occurred: ~A";

// told: a failed change shows the host's error in the unite message; else
// the error is left for the caller (the host's error object) to tell.
LAOBJ* use_lowest_resolution(LAOBJ* item, LAOBJ* item_res, LAOBJ* part, LAOBJ* part_res, bool told = true) {
  bool item_coarser = lisp::to_double(item_res) > lisp::to_double(part_res);
  LAOBJ* changing = item_coarser ? part : item;
  LAOBJ* other = item_coarser ? item : part;
  lisp::Ref resolution = item_coarser ? item_res : part_res;
  frame::call(frame::sym("FRAME2", "DISPLAY-VALUE"),
              {format("lowering precision of ~A to match ~A",
                      {host_call("HOST-INQ-OBJ-BASENAME", {changing}), host_call("HOST-INQ-OBJ-BASENAME", {other})})});
  lisp::Ref target(changing);
  bool ok = host::action_call(
                [&](host::ActionBody& body) {
                  body.call(oli("SET_PART_RESOLUTION"), {kw("MYPART"), target, kw("RESOL_NUMBER"), resolution});
                },
                told ? host::OnFailure::custom(kUniteFailed) : host::OnFailure::silent())
                .ok;
  return frame::boolean(ok);
}

LAOBJ* match_resolution(LAOBJ* item, LAOBJ* part, bool told = true) {
  if (lisp::is_nil(item) || lisp::is_nil(part)) return lisp::t();
  if (!lisp::eq(frame::call(ksym("GET-CABLE-VAR"), {kw("BUILD_METHOD")}), kw("PART"))) return lisp::t();
  LAOBJ* item_res = host_call("HOST-INQ-PART-GEO-RESOLUTION", {item});
  LAOBJ* part_res = host_call("HOST-INQ-PART-GEO-RESOLUTION", {part});
  if (truthy(host_call("HOST-NUM-EQUAL-P", {item_res, part_res, kw("RESOLUTION"), lisp::real(1e-6)}))) return lisp::t();
  return use_lowest_resolution(item, item_res, part, part_res, told);
}

LAOBJ* load_and_pos_obj(LAOBJ* type, LAOBJ* name, LAOBJ* position, LAOBJ* direction, LAOBJ* directory) {
  lisp::Ref file = format("~A/~A", {directory, name});
  lisp::Ref cable = frame::call(ksym("GET-KRO-CABLE-VAR-PART"), {});
  lisp::Ref checkpoint = host_call("HOST-SET-MODEL-CHECKPOINT");
  lisp::Ref item = load_obj_file(file, false);
  // A part file that is there but does not load refuses the build: a cable
  // is never built without an item asked for because its file is damaged.
  if (lisp::is_nil(item) && !lisp::is_nil(check_comp_file_exist(file))) {
    LAOBJ* why = host_call("HOST-INQ-ERROR-OBJ", {kw("MESSAGE")});
    record_unloaded_item(type, name, lisp::is_string(why) ? lisp::to_utf8(why) : std::string());
    host_call("HOST-RETURN-TO-MODEL-CHECKPOINT", {checkpoint});
    return lisp::nil();
  }
  if (!lisp::is_nil(item)) {
    // An item that cannot take the cable part's resolution cannot be united
    // with it: the build is refused in the one message, never built without it.
    if (!truthy(match_resolution(item, cable, false))) {
      LAOBJ* why = host_call("HOST-INQ-ERROR-OBJ", {kw("MESSAGE")});
      record_unmatched_item(type, name, format(kUniteFailed, {lisp::is_string(why) ? why : lisp::string("")}));
      host_call("HOST-RETURN-TO-MODEL-CHECKPOINT", {checkpoint});
      return lisp::nil();
    }
    position_loaded_obj(item, position, direction);
  }
  return frame::call(ksym("KRO-ADDL-SETUP-PART"), {cable, type, item, name});
}

}  // namespace

lisp::Values placed_frame(LAOBJ* item) {
  lisp::Ref held(item);
  lisp::Ref system(coordinate_system(held));
  if (!lisp::is_nil(system)) {
    lisp::Ref values(
        host_call("HOST-INQ-COORD-SYS-ELEM-VALUE", {system, kw("ALL"), lisp::t(), kw("DEST-SPACE"), kw("GLOBAL")}));
    lisp::Ref facing(host_call("HOST-VEC-SCALE", {lisp::plist_get(values, kw("Z-AXIS")), lisp::real(-1.0)}));
    return lisp::Values{lisp::plist_get(values, kw("ORIGIN")), facing};
  }
  lisp::Ref origin(
      host_call("HOST-VEC-XFORM", {point(0, 0, 0), kw("SOURCE-SPACE"), held, kw("DEST-SPACE"), kw("GLOBAL")}));
  lisp::Ref facing(
      host_call("HOST-DIR-XFORM", {point(0, 0, -1), kw("SOURCE-SPACE"), held, kw("DEST-SPACE"), kw("GLOBAL")}));
  return lisp::Values{origin, facing};
}

LAOBJ* check_comp_file_exist(LAOBJ* name) {
  for (const char* control : {"~A.pkg", "~A.pkgc"}) {
    LAOBJ* file = frame::call(frame::sym("CL", "FORMAT"), {lisp::nil(), lisp::string(control), name});
    if (frame::truthy(frame::call(oli("HOST-INQ-FILE-STATUS"), {file, kw("READ-ACCESS")}))) return file;
  }
  return lisp::nil();
}

void register_part_file_functions() {
  def("CHECK-COMP-FILE-EXIST", "(name)", [](const Args& a) -> Values { return check_comp_file_exist(a["name"]); });
  def("KRO-LOAD-OBJ-FILE", "(name)", [](const Args& a) -> Values { return load_obj_file(a["name"]); });
  def("KRO-POSITION-LOADED-OBJ", "(item position direction)",
      [](const Args& a) -> Values { return position_loaded_obj(a["item"], a["position"], a["direction"]); });
  def("KRO-LOAD-AND-POS-OBJ", "(type name position direction directory)", [](const Args& a) -> Values {
    return load_and_pos_obj(a["type"], a["name"], a["position"], a["direction"], a["directory"]);
  });
  def("KRO-MATCH-RESOLUTION", "(item part)",
      [](const Args& a) -> Values { return match_resolution(a["item"], a["part"]); });
  def("USE-LOWEST-RESOLUTION", "(item item-res part part-res)", [](const Args& a) -> Values {
    return use_lowest_resolution(a["item"], a["item-res"], a["part"], a["part-res"]);
  });
}

}  // namespace cables

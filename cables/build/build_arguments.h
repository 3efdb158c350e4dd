// The shapes of the build's arguments: what kro-build-rigid-cable can read
// at all. A property list with a dotted tail, an odd length or no end, a
// colour beyond the host's colour integers, an angle or radius beyond any
// float: each is refused in the build's words before anything is read from
// it or made, never by the Lisp or host call it would otherwise reach.
#pragma once

#include "host/plugin/lisp.h"

namespace cables {

// The refusals the argument shapes and the parameter check share.
inline constexpr const char* kShapeParamsNotAPlist =
    ":shape-params must be a property list that names a registered shape by its :uid";
inline constexpr const char* kSizeNotAPlist =
    "the size in :params must be a property list of the shape's columns and values";
inline constexpr const char* kConnDataNotAPlist =
    "The connector data for ~(~S~) must be a property list of :name, :color and :rot-angle";

// The parameter check's refusal of a size: "Supplied :shape-params returned
// error '<why>'".
LAOBJ* size_error(LAOBJ* why);

// A proper list of key and value pairs: no dotted tail, no cycle, even length.
bool is_plist(LAOBJ* x);

// A host colour integer: red, green and blue of 0..255 packed as #xRRGGBB.
bool is_colour_integer(LAOBJ* x);

// The build's arguments as the caller gave them (defaults in place); a key
// the caller of the parameter check does not have is NIL.
struct BuildArguments {
  LAOBJ* shape_params;
  LAOBJ* conn1_data;
  LAOBJ* conn2_data;
  LAOBJ* cable_color;
  LAOBJ* comp_list;
  LAOBJ* builder;
};

// The message of the first argument whose shape the build cannot read, or
// NIL. Values of a readable shape are left to the parameter check.
LAOBJ* malformed_build_argument(const BuildArguments& a);

// The shape's size when :params lacks values of the shape's key columns:
// the size check's text for too few values (as many as the keys are needed,
// as many as :params holds were given), or NIL.
LAOBJ* missing_size_values(LAOBJ* uid, LAOBJ* params);

// A connector's data with its NIL entries completed by their defaults (the
// placeholder connector, the colour in color_var, no turn), as the build
// reads it; data that is no property list is left for the check to refuse.
LAOBJ* complete_conn_data(LAOBJ* data, const char* color_var);

}  // namespace cables

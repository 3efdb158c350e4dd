// Values of a cable that name an entry of a shape's catalogs: a connector of
// the shape's connector catalog that fits the cable's size (as the catalog
// window offers it, its filter applied to the size), and a material of the
// shape's material list. One rule for each, asked by every way such a value
// enters: typed in the dialog, given to the build, read from a stored cable.
#pragma once

#include <string>

#include "host/plugin/laobj.h"

namespace cables {

// The part number that stands for no connector: always taken.
inline constexpr const char* kNoConnector = "0000-0000";

// Whether a connector name is no connector: none named, the empty text, or
// the part number that stands for none.
bool is_no_connector(LAOBJ* name);

// Why name cannot be a connector of a cable of shape uid at size params (the
// size as shape parameters, internal units; NIL: any size), as a clause for a
// person ("\"XYZ-1\" is not in the connector catalog of the shape Round");
// empty when it can. A shape whose connector catalog is empty offers the
// placeholder catalog's part numbers. A name that is no text is no part
// number.
std::string connector_problem(LAOBJ* uid, LAOBJ* params, LAOBJ* name);

// The refusal of a typed connector name, a whole sentence with its advice
// (a shape without connectors of its own takes none alone), or empty when
// the name is taken.
std::string typed_connector_refusal(LAOBJ* uid, LAOBJ* params, LAOBJ* name);

// After the cable's size or shape changed: whether its connector (key "CONN1"
// or "CONN2" of the cable state) is one the catalog of the new size still
// holds, so that it stays. One it does not hold is replaced by no connector
// in the cable state, and the user is told, naming the connector and the
// size in the units the user works in. An end without a connector keeps
// none, untold.
bool keep_connector_for_new_size(const std::string& key);

// Why material cannot be the material of a cable of shape uid, as a clause
// for a person ("\"Wood\" is not a material of the shape Round"); empty when
// it can. No material (NIL or the empty text) is always taken; any other
// must be one the shape lists.
std::string material_problem(LAOBJ* uid, LAOBJ* material);

}  // namespace cables

// The sizes a cable's section can be drawn at: the one check that every way
// a size enters the cable asks (a typed size, a bend-data file, a stored
// cable, the default shape, the build's arguments, a size picked without the
// main dialog), so a size the modeler cannot draw is refused where it enters,
// in the cable's words, before anything takes it.
#pragma once

#include <string>
#include <vector>

#include "host/plugin/laobj.h"

namespace cables {

// Why the modeler cannot make a cable of shape uid at params (the size as
// shape parameters, a property list in internal units), as a message for a
// person; NIL when it can. The size's key lengths are the section's measures:
// each must be more than 0, at least the narrowest section the modeler draws
// and below its working extent. No length of the size, key or not, is
// negative or reaches beyond the working extent. Values of other types, and
// a uid that names no size table, are other checks' business (NIL).
LAOBJ* size_refusal(LAOBJ* uid, LAOBJ* params);

// A column of the size table uid as a person knows it: its title in double
// quotes as the catalog's window heads it ("\"Min. straight\""), or, for a
// column registered without a title, its name in words ("min str dist").
std::string column_words(LAOBJ* uid, LAOBJ* column);

// The key values of a size (params as above) as a person types them into the
// size field: in the user's units, separated by blanks ("2.000000001 2").
std::string size_as_typed(LAOBJ* uid, LAOBJ* params);

// A size as every reader of one takes it (a stored record and its build
// stamp, a bend-data file, a build's :params): the columns of the shape's
// size table alone, in the table's order, each with the value params gives
// it, a column params leaves out with the value of the catalog's row its key
// values name (none where no row has them). A key that is no column is left
// out (keys_outside_columns() names it). params as it is for a uid that
// names no size table and for a value that is no property list.
LAOBJ* size_in_columns(LAOBJ* uid, LAOBJ* params);

// The keys of params (a property list) that name no column of the shape's
// size table, each as a person reads it ("extra 5"); none for a uid that
// names no size table.
std::vector<std::string> keys_outside_columns(LAOBJ* uid, LAOBJ* params);

}  // namespace cables

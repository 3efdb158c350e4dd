// Cable objects in the model: a built cable stands at its pathname either as
// one part (build method :part) or as an assembly whose member parts (the
// cable, the connectors :conn1 and :conn2, the components :COMP1, :COMP2 ...)
// are typed by the instance attribute "KRO-CABLE", value
// (:kro-comp-type type :kro-comp-name name). Creating, resetting for a
// rebuild, deleting, finding and listing them, taking connector and component
// parts into an assembly, and the optional usage-log hook.
#pragma once

#include <string_view>

#include "host/plugin/lisp.h"

namespace cables {

// Whether a pathname ("/asm/..") holds a "." or ".." between its slashes:
// those are steps of a path, and no part is named so.
bool has_path_step(std::string_view pathname);
// Why such a name is refused, as every place that takes a part name says it.
inline constexpr const char* kPathStepsAreNoPartNames = "\".\" and \"..\" are steps of a path, not part names";

void register_cable_object_functions();

// kro-find-cable-obj: the member of type comp (eq), the cable itself when it
// is a part, NIL when there is none.
LAOBJ* find_cable_obj(LAOBJ* cable, LAOBJ* comp);
// kro-inq-comp-type-attr: the value under key in obj's "KRO-CABLE" value,
// instance first, then contents.
LAOBJ* comp_type_attr(LAOBJ* obj, LAOBJ* key);
// kro-reset-current-cable: the cable object a build sweeps into, created or
// reset; NIL when the creation failed (the host's message has been shown).
LAOBJ* reset_current_cable(LAOBJ* cable, LAOBJ* cable_name, LAOBJ* build_method);

}  // namespace cables

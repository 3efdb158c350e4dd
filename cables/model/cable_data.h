// What the cable state names only by identifiers, looked up in the catalogs of
// the current shape (component and size parameters; connectors and the length
// modes are in cable_lengths); the size text shown in the dialog; reading a
// built cable back from its stored cable data, its length too; and telling
// cable objects in the model from other objects.
#pragma once

#include <cstdint>

#include "host/plugin/lisp.h"

namespace cables {

void register_cable_data_functions();

// A number from text that came from a stored cable or a person: read with
// *read-eval* off, so no text can run code. A number is answered as it is;
// anything that does not read as a number answers NIL.
LAOBJ* stored_number(LAOBJ* text);

// Why the stored data of cable (the value list of its cable data
// attribute) cannot be read at all, in the cable's words: a key the record's
// description (stored_record.h) refuses the record for, or points the points
// table would not take once placed in the model. NIL when they can be read,
// and for an object without cable data. A stored size the modeler cannot
// draw, or another value of a wrong kind, is no such reason: the cable opens
// without it (kro-read-cable-data names each such value in its second answer).
LAOBJ* stored_data_refusal(LAOBJ* cable);

// Why the stored length of cable cannot be read (to compare a cable with
// it as its reference), in the cable's words: its record is refused as the
// cable part check refuses it, or it holds no length within the modeler's
// working extent. NIL when it can be read.
LAOBJ* stored_length_refusal(LAOBJ* cable);

// The components table written anew with one row per entry of comp_list
// (the form of the cable variable :comp-list).
void write_comps_table(LAOBJ* comp_list);

// Why the size stored with cable is refused, in the cable's words; NIL when
// it is taken, and for an object without readable cable data.
LAOBJ* stored_size_refused(LAOBJ* cable);

// The size text a record is to store for the size params of shape uid whose
// text in the user's units is text: the text the record already stores
// (stored_text) when it names that size in the units of the session that
// stored it (mm or inch), else text. The record keeps a size text in the
// units it was built in, so a cable opened and OKed in other units stores
// nothing new.
LAOBJ* size_text_to_store(LAOBJ* stored_text, LAOBJ* uid, LAOBJ* params, LAOBJ* text);

// kro-cable-obj-p: the untransformed cable data of obj, NIL for an object
// that carries none.
LAOBJ* cable_obj_p(LAOBJ* obj);
// find-kro-cable-obj.
LAOBJ* find_kro_cable_obj(LAOBJ* obj, bool must_exist);

// The cable being worked on as it stands: the cable state, the transient
// state and the points and components tables, kept by a step that changes
// them all or nothing (reading a stored cable, a build from a wire) and put
// back whole when the step is refused. A table the step left untouched is
// not written again, so what stands for it (the path preview) stays current.
class KeptCable {
 public:
  KeptCable();
  void restore() const;

 private:
  lisp::Ref cable_vars_, kro_vars_, points_, comps_;
  std::uint64_t points_revision_, comps_revision_;
};

}  // namespace cables

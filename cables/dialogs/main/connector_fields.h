// The main cable dialog's connector fields "Conn. 1" and "Conn. 2" and the
// connector angles: a connector is checked against the shape's catalog and
// against the straight length its end of the path must offer (a short end
// asks the person), and an angle turns the connector in the model by the
// change from the stored angle.
#pragma once

#include "host/plugin/dialog_decl.h"

namespace cables::main_dialog {

using host::dialogs::CheckResult;
using host::dialogs::DialogRun;

// key is "CONN1" or "CONN2".
CheckResult check_conn(DialogRun& run, LAOBJ* value, const char* key);
void after_conn(DialogRun& run, const char* key);
// Turns the connector at an end (:conn1, or the other end) by angle about
// the axis of the path's end segment; false when nothing was turned (no
// connector there, or the solid refused the turn and the host said why).
bool rotate_connector(LAOBJ* end, LAOBJ* angle);
// After-input of conn1_rot and conn2_rot; key is "CONN1_ROT" or "CONN2_ROT".
// A turn the solid refuses is not stored: the record keeps the angle the
// solid stands at and the cable is due for a build at the angle entered.
void after_conn_rot(DialogRun& run, const char* key);
// A build made the solid anew at the cable's angles: no turn stands refused.
void forget_refused_turns(DialogRun& run);

}  // namespace cables::main_dialog

// Dialogs declared for the engine's tests, in package DIALOG-TESTS (DT):
//
//   tst_offset_point          interrupt action, one vector (no title: the default one)
//   tst_values                terminating action: a typed value of each kind, checks with
//                             :error and :confirm, must variables, a range, booleans, a
//                             mutual-exclusion pair, a push action, an expand/shrink group,
//                             a remembered (:pds) slider, a disabled field
//   tst_picks                 terminating action: the host's input functions (point, vector,
//                             colour, pick, multi-pick, drag), an indicator, and a call of
//                             the sub-dialog tst_rows for a value
//   tst_rows                  sub-action: start and end rows with Accept and Abort
//   tst_model_picks           terminating action: an edge, a face, a vertex, and a part
//                             or workplane, each picked from the model
//   tst_engine                terminating action: values set by steps, steps around a
//                             field's input, question answers with steps, OK during a
//                             question, the exception path, an input tool, indicators
//   tst_caller                terminating action: calls tst_rows for a value (start rows
//                             from dt::*caller-rows*) and from Lisp in a push action
//   tst_shell                 terminating action: an embedded area for the dialog's own
//                             controls, a field retitled at run time
//   tst_ranges                terminating action: a range of strings set at start and
//                             by a push action; a number field with proposals
//   tst_grouped               terminating action: two grouped booleans, one with a check,
//                             one asking a confirmation
//
// The test model (install_test_model, in place of the model's own resolvers)
// answers "/p1" and "/p2" by name, "/p1" for a pick near 0,0,0 and "/p2" near
// 10,0,0, both near 20,0,0 ("/p2" nearer); edges "/e1" ... "/e3" by name.
//
// declare_typing declares, in a package of the caller's, a terminating
// dialog with a typed value of each kind the input grammar reads (label,
// notes, at, count, width, tint): the input-buffer tests and fuzzing type
// into it.
#pragma once

namespace dialog_tests {

void declare_all();
void install_test_model();
void declare_typing(const char* name, const char* package);

}  // namespace dialog_tests

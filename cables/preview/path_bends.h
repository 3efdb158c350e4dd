// The rounded corners of the path preview: tangency, the fillet at a corner and its corner vertex with extension edges
// (see the .cpp). The preview wire calls the bend natively; everything else calls these by their Lisp names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cables/preview/bend_words.h"
#include "cables/preview/laid_path.h"
#include "host/plugin/laobj.h"
#include "host/plugin/wire_build.h"

namespace cables {

void register_path_bends_functions();

// The angle (radians) within which two edges meet without a corner: the
// resolution of the cable part being edited, or the host's default.
LAOBJ* path_tangency_tolerance();

// The native build's options for a preview with_bends (NIL: none; :for-export;
// otherwise rounded corners).
host::wire::PathBuildOptions path_build_options(LAOBJ* with_bends);
// What the native build tells a person, in the words the step-by-step build
// uses: a bend the kernel refused once, with the room it needs.
void show_build_notes(LAOBJ* part, const std::vector<host::wire::PathRow>& rows,
                      const std::vector<host::wire::BuildNote>& notes);

// calc-wire-feedback-bend: rounds the corner between two segment edges; the fillet, or NIL.
LAOBJ* path_wire_feedback_bend(LAOBJ* part, LAOBJ* prev_edge, LAOBJ* edge, LAOBJ* vertex, LAOBJ* corner, LAOBJ* next,
                               LAOBJ* radius, LAOBJ* row, LAOBJ* with_bends);

// A bend at the corner point (1-based) that the kernel refused, told by
// what its fillet found there; and a corner that got no blend for another
// reason. Neither shows while QuietBends lives. The refusal is kept for the
// wire being filled (see BendFill).
void path_bend_not_made(long long point, const host::FilletRefusal& why);
void path_no_blend(long long point);
// A bend the fill under way made at the corner point (1-based); the bends a
// native build of the fill made.
void bend_made(long long point);
void bends_made(const host::wire::BuiltPath& built);
// A path that turns back on itself, named by the first point where it does
// and the fill under way rounded no bend (unless QuietBends lives): the
// preview's word after its fill. A corner rounded is a hairpin bend, which
// the build sweeps as drawn; a turn back left sharp is one the sweep takes
// for a reversal.
void tell_turn_back(const LaidPath& path);

// The bends one fill of a wire part could not make, kept with the wire as
// the fill left it (its wire stamp), so that a later build sweeping that
// wire names the cause its fillet found. One fill at a time.
class BendFill {
 public:
  BendFill();
  ~BendFill();
  BendFill(const BendFill&) = delete;
  BendFill& operator=(const BendFill&) = delete;
  // The fill of part is done: its refusals are kept with the wire as it is now.
  void done(LAOBJ* part);
};
// Why the bend at the corner point (1-based) of wire could not be made, as
// the fill that left the wire as it is found; nothing when no fill said so.
std::optional<host::FilletRefusal> refused_bend(LAOBJ* wire, long long point);

// While one lives, a fill begun inside another (a trial of the path laid
// otherwise) keeps its refusals apart: the outer fill's are put aside, and
// given back as they were when it ends.
class FillApart {
 public:
  FillApart();
  ~FillApart();
  FillApart(const FillApart&) = delete;
  FillApart& operator=(const FillApart&) = delete;

 private:
  std::vector<std::pair<long long, host::FilletRefusal>> refused_;
  std::vector<long long> bent_;
};

// While one lives, bends that fail are not shown (a trial preview: the
// preview of the table shows them).
struct QuietBends {
  QuietBends();
  ~QuietBends();
  QuietBends(const QuietBends&) = delete;
  QuietBends& operator=(const QuietBends&) = delete;
};

}  // namespace cables

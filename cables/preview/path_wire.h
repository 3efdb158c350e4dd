// The path preview wire: built from the points table or a candidate list, filled segment by segment, and deleted
// (see the .cpp). Other units call these by their Lisp names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cables/preview/laid_path.h"
#include "host/plugin/laobj.h"
#include "host/plugin/wire_build.h"

namespace cables {

void register_path_wire_functions();

// What the native build of the standing preview made (per row: the segment
// edge, the bend, the corner vertex and extensions, by entity id), for a
// service that measures the same wire; null when wire is not that preview,
// was built segment by segment, or has changed since.
const host::wire::BuiltPath* standing_preview_build(LAOBJ* wire);

// The standing preview of the points table, while its wire stands as built
// and the table holds the rows it was built from (with the radius they took
// then), straight rows built with bends: the wire, the rows, what the build
// made and how. Nothing otherwise.
struct StandingPreview {
  LAOBJ* wire;
  const std::vector<host::wire::PathRow>* rows;
  const host::wire::BuiltPath* built;
  const host::wire::PathBuildOptions* options;
};
std::optional<StandingPreview> standing_table_preview();

// True while the path preview (the transient :wire-feedback) is the part
// last drawn from the points table, its wire holds what the drawing left in
// it (a return to a checkpoint taken before may give back a wire drawn from
// other rows under the same name), and the table holds the rows it was
// drawn from (its lengths written back aside) with the radius they took
// then: a build that sweeps it builds the table's path.
bool preview_shows_table();

// The plug-in changes the preview's wire without changing the path it shows
// (the component labels' anchors): a preview that showed the table before
// the change still does after it. Held around such a change.
class PreviewMarksChange {
 public:
  PreviewMarksChange();
  ~PreviewMarksChange();
  PreviewMarksChange(const PreviewMarksChange&) = delete;
  PreviewMarksChange& operator=(const PreviewMarksChange&) = delete;

 private:
  bool showed_;
};

// The path's lengths were written back into the points table, which had
// revision_before: its rows are as they were, and a preview that showed them
// still does.
void points_table_lengths_written(std::uint64_t revision_before);

// The rows a wire was drawn from, while it holds what that drawing left in
// it: the last few wires drawn from rows are kept (the preview of the table
// and a check's preview of rows not in it). Null for any other wire.
const LaidPath* drawn_rows_of(LAOBJ* wire);

}  // namespace cables

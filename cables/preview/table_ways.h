// The ways on that go through the points table, held as the steps a person
// takes (host/plugin/way_on.h): rows deleted, points moved by the point
// editor's offset, a row's radius given back in the point editor.
#pragma once

#include <string>
#include <vector>

#include "host/plugin/way_on.h"

namespace cables {

inline constexpr const char* kPointsTable = "KRO-POINTS-21-DT";

// A click on the rows (1-based) of the points table.
std::string points_clicked(const std::vector<int>& rows);

// "delete point 3" or "delete points 3 and 4": each row selected in turn
// (the next where it stands once the one before is gone), deleted, and the
// question answered yes where one is asked.
host::WayStep rows_deleted(int first, int count);
// The rows named selected together ("select it", "select both"), then the
// point editor's inputs, after the words `text` (what the step does).
host::WayStep rows_edited(const std::string& text, const std::vector<int>& rows,
                          const std::vector<std::string>& editor_inputs);

}  // namespace cables

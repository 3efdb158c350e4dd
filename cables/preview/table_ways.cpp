/*
 * Builds inputs for working on the points table; both step builders pair readable words with the
 * inputs that carry them out, and get their row clicks from points_clicked.
 */
#include "cables/preview/table_ways.h"

namespace cables {

std::string points_clicked(const std::vector<int>& rows) { return host::click_table_rows(kPointsTable, rows); }

host::WayStep rows_deleted(int first, int count) {
  host::WayStep step;
  step.words = count == 1 ? "delete point " + std::to_string(first)
                          : "delete points " + std::to_string(first) + " and " + std::to_string(first + 1);
  // Each round clicks the same row number, because the rows below move up after a deletion: first
  // 3 and count 2 give six inputs, with row 3 clicked twice.
  for (int k = 0; k < count; ++k)
    for (const std::string& input :
         {points_clicked({first}), std::string(":cable_points :delete"), std::string("?question :yes")})
      step.inputs.push_back(input);
  return step;
}

host::WayStep rows_edited(const std::string& text, const std::vector<int>& rows,
                          const std::vector<std::string>& editor_inputs) {
  host::WayStep step;
  step.words = text + ": select " + (rows.size() > 1 ? "both" : "it") + " and type :call_edit_point";
  step.inputs = {points_clicked(rows), ":call_edit_point"};
  for (const std::string& input : editor_inputs) {
    step.words += " " + input;
    step.inputs.push_back(input);
  }
  return step;
}

}  // namespace cables

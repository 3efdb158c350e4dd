// What the three curve dialogs share: the points table's row count, the
// start rows from the caller's selection, the path-preview edges they
// highlight, the highlight itself, the Accept and Abort buttons, and the
// words of a run ended by a new command.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cables/model/package.h"
#include "host/plugin/dialog_decl.h"

namespace cables::curves {

using host::dialogs::CheckResult;
using host::dialogs::DialogDecl;
using host::dialogs::DialogRun;

long long table_rows();
// A 1-based row of the table, when the value is one.
std::optional<long long> row_of(LAOBJ* value);
// "Entered row must be greater than 0 and less than ~A" with n + 1.
CheckResult row_range_error();

// The caller's selected rows (0-based, under key in the start data) as
// 1-based rows, highest first whatever order they were chosen in (the first
// ends a range, the last starts it); an element that is no row stays NIL
// and comes last.
std::vector<lisp::Ref> selected_rows(DialogRun& run, const char* key);

// An edge of the path preview wire, classified by its "cable-path" mark.
struct PathEdge {
  lisp::Ref edge;
  enum class Kind { segment, bend, extension } kind;
  long long index;
};
std::vector<PathEdge> path_edges();

// Highlights items in place of those the run highlighted before under the
// run local `key` (the previous ones lose their highlight first).
void highlight_items(DialogRun& run, const char* key, const std::vector<lisp::Ref>& items);
void unhighlight_items(DialogRun& run, const char* key);

// A curve dialog's declaration head: a subaction of the cable package.
DialogDecl curve_dialog(const char* name, const char* title, const char* help_page);

// The start and end rows of the export and merge dialogs ("Enter the start
// row to define the curve to <verb>"): a start row below the end row, both in
// the table; each refreshes the highlighted edges through `after`.
void add_row_range(DialogDecl& d, const char* verb, host::dialogs::Step after);
// The rows a run starts with: the caller's selection under key (its last row
// the start, its first the end), else the whole table; a row is taken only
// where it passes its check.
void start_row_range(DialogRun& run, const char* key);

// What a curve dialog ended by a new command (as read) lost, told in its
// words: "The Merge Curves dialog was ended by KRO_SETTINGS, and " and lost.
std::string ended_words(DialogRun& run, const std::string& command, const std::string& lost);
// Ended by a new command, a run of the export or merge dialog holding its
// start and end rows says those rows were not `done` ("merged").
void tell_rows_lost_when_ended(DialogDecl& d, const char* done);

// The current shape allows spline (and arc) segments.
bool shape_allows_splines();

// The hidden field of the edges a curve dialog highlights (the rows' edges as
// selected items), shown once it holds any; the caller adds its dependants.
host::dialogs::VarDecl& add_highlight_edges(DialogDecl& d);

// Accept and Abort, half width, as every curve dialog ends its panel.
void add_accept_abort(DialogDecl& d);
void half_width(DialogDecl& d);

}  // namespace cables::curves

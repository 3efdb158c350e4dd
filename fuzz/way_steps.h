// The ways on a message names ("type :abort to end it without its changes,
// then :points and the point again"), read from its words as a person reads
// them.
#pragma once

#include <string>
#include <vector>

namespace fuzz::session {

// One way on: its steps, each typed as it stands, and the rows it remakes.
// A step in parentheses is a Lisp form that stands for the person's hand (a
// click on a row of the points table); a step after "?question " is typed
// only where a question waits, one after "?NAME " only where the dialog of
// that name is the innermost.
struct Way {
  std::vector<std::string> steps;
  std::vector<int> rows;     // 1-based: the only rows of the points table the way changes; none: not told
  std::vector<int> deleted;  // 1-based: the rows the way deletes (every other row stays as it was)
};

// The ways the text spells out: after "type", each alternative ("…, or …")
// a chain and each "then" its next step. A step is typed as written:
// complete, cancel, or an option with at most one value (":bend_rad 100",
// ":cable_part \"/c1\"", ":check_rules :off"); a step described rather than
// spelled ("a point as x,y,z", "the point again") ends its chain. Words in
// parentheses are an aside, not a step. A segment made a line ("delete
// point 4, then insert 0,300,0 above the point that followed it, ...") is
// read whole: the row selected and deleted, the point typed at its place,
// the point editor accepted where it opens, and the row's radius given back
// in the point editor. So are "delete point 2" and "delete points 3 and 4"
// (each row selected in turn, deleted and the question answered yes) and "move
// point 4 to 0,1,0 and point 5 to 0,2,0: select both and type
// :call_edit_point :offset_vec 0,1,0 :accept_it" (the rows named selected
// together, then the steps typed).
std::vector<Way> ways_read(const std::string& text);
// Their steps alone.
std::vector<std::vector<std::string>> ways_on(const std::string& text);

// Whether a way held as steps (host::WayOn) is what its words say: read as
// a person reads them after "type", they name its inputs, up to the first
// the reader cannot spell. Empty where they do; else what they read as.
std::string words_misread(const std::vector<std::string>& inputs, const std::string& words);

}  // namespace fuzz::session

// A way on as the steps a person takes: a message that names one ("type
// :check_rules :off, then :bend_rad 100"; "delete point 3"; "move point 4
// to 0,60,0: select it and type :call_edit_point :offset_vec 0,60,0
// :accept_it") makes its words from the steps it holds, so what is read and
// what is typed are one. A way said goes with the message that shows its
// words (host::Message::ways), so whoever reads the message (a test, the
// session tester) types exactly the steps behind them.
#pragma once

#include <string>
#include <vector>

namespace host {

// One step as it is said, and the inputs a person gives for it, in order.
// An input is typed as it stands ("complete", ":bend_rad 35", "0,300,0"); one
// in parentheses is a Lisp form that stands for the hand (a click on rows of
// a table); one after "?question " is given only where a question waits, one
// after "?NAME " only where the dialog of that name is the innermost. A step
// with no inputs is described, not spelled ("the point again" where no point
// is known): the way is followed up to it.
struct WayStep {
  std::string words;
  std::vector<std::string> inputs;
};

class WayOn {
 public:
  // A step whose words are its one input.
  WayOn& type(const std::string& input) { return step(input, {input}); }
  WayOn& step(std::string words, std::vector<std::string> inputs) {
    return step(WayStep{std::move(words), std::move(inputs)});
  }
  WayOn& step(WayStep s) {
    steps_.push_back(std::move(s));
    return *this;
  }
  // The rows of the points table (1-based) the way changes, and those it
  // deletes; every other row stays as it was. Neither given: not told.
  WayOn& changes_rows(std::vector<int> rows) {
    rows_ = std::move(rows);
    return *this;
  }
  WayOn& deletes_rows(std::vector<int> rows) {
    deleted_ = std::move(rows);
    return *this;
  }
  const std::vector<WayStep>& steps() const { return steps_; }
  const std::vector<int>& rows() const { return rows_; }
  const std::vector<int>& deleted() const { return deleted_; }
  // The inputs of every step up to the first described one.
  std::vector<std::string> inputs() const;
  // The steps' words, joined by ", then ".
  std::string words() const;

 private:
  std::vector<WayStep> steps_;
  std::vector<int> rows_, deleted_;
};

// The way's words; the way goes with the next message shown whose text
// holds them.
std::string said(const WayOn& way);

// A click on rows of the points table (1-based), as a way's input.
std::string click_table_rows(const std::string& table, const std::vector<int>& rows);

}  // namespace host

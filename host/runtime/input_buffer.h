// The host's input buffer: text typed by a person, put there by a control,
// a mini-toolbar entry or a script, read token by token by whichever dialog
// state, decoder or question waits next.
//
// Tokens are separated by blanks. A double-quoted string ("a b") is one token
// (quotes kept), and so is a quoted list ('(:action :edit :row (1 2))) and a
// point x,y,z. Letter case is kept; readers compare words case-insensitively.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

class InputBuffer {
 public:
  // Appends the tokens of text after what is already queued (typed input).
  void put(const std::string& text);
  // Puts text in front of what is queued (a control acting now).
  void put_front(const std::string& text);
  // Text put by a running action: read as the very next input, before what
  // was queued earlier, and in the order of such calls since the last token
  // was taken (two puts in one step keep their order).
  void put_next(const std::string& text);
  bool empty() const { return tokens_.empty(); }
  std::optional<std::string> peek() const;
  std::optional<std::string> take();
  void clear();
  // Clears the buffer and answers what it held, in order.
  std::vector<std::string> drop_all();
  std::size_t size() const { return tokens_.size(); }
  // Removes the tokens that running actions put (put_next) and answers them;
  // typed text stays. Used when the actions that queued them have ended.
  std::vector<std::string> drop_action_text();
  // Removes what is still queued of the line (the text of one put) that the
  // token taken last came from, and answers it: the rest of a command that
  // will not be carried out.
  std::vector<std::string> drop_rest_of_line();
  // The next queued token when it is of that line (left queued), or none.
  std::optional<std::string> next_of_line() const;
  // What is still queued of that line, next first, left queued: empty when
  // the next queued token is of another line.
  std::vector<std::string> rest_of_line() const;

  // A person's act on a control (a button pressed, a range item chosen, a
  // row double-clicked), in words: what a put made while it runs came from.
  struct Act {
    std::string event;    // "Edit was pressed"
    std::string subject;  // "Edit"
    std::string redo;     // "press Edit again"
  };
  // The act the puts made from now on come with (an empty event: typed);
  // answers the act it replaces, to be set back when the act's action ends.
  Act set_act(Act act);
  // The act the line of the token taken last came with (an empty event:
  // the line was typed).
  Act act_of_line() const;

  // Where more typed input comes from when a question finds the buffer empty
  // in the middle of a step (a script's next line): the source puts it and
  // answers true, or answers false when it has none to give now.
  void set_source(std::function<bool()> more) { more_ = std::move(more); }
  // Asks the source for more input when the buffer is empty.
  bool fill();

  // Whoever reads the buffer (the dialog runtime) reads what a person's act
  // (a control, a menu entry, a chosen file) just put there, so the act
  // takes effect when it is made; while it is already reading (the act came
  // from inside a step) the running step reads it next instead.
  void set_reader(std::function<void()> read) { read_ = std::move(read); }
  const std::function<void()>& reader() const { return read_; }
  void read_now() const {
    if (read_) read_();
  }

  // Splits text into tokens by the rules above.
  static std::vector<std::string> tokenize(const std::string& text);

 private:
  struct Entry {
    std::string text;
    bool from_action = false;
    std::uint64_t line = 0;  // the put the token came with
  };
  std::uint64_t new_line();
  std::deque<Entry> tokens_;
  std::size_t next_pos_ = 0;       // where put_next inserts
  std::size_t action_tokens_ = 0;  // how many queued tokens actions put
  std::uint64_t next_line_ = 1;    // the line number the next put gives its tokens
  std::uint64_t taken_line_ = 0;   // the line of the token taken last (0: none)
  std::function<bool()> more_;
  std::function<void()> read_;
  Act act_;                                          // the act puts come with now
  std::vector<std::pair<std::uint64_t, Act>> acts_;  // the lines acts put, newest last
};

InputBuffer& input_buffer();

// True when two words are equal ignoring letter case (":YES" and ":yes").
bool same_word(const std::string& a, const std::string& b);

// The word of words that token is (as same_word tells), or null.
const std::string* word_among(const std::string& token, const std::vector<std::string>& words);

// Token readers: a number, and three numbers x,y,z as a point is typed. A
// number is finite: nan, inf and numbers beyond a double are no value anyone
// means.
bool parse_double(const std::string& token, double& out);
std::optional<std::array<double, 3>> parse_triple(const std::string& token);

}  // namespace host

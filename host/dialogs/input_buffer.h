// The host's input buffer: text typed by a person, put there by a control,
// a mini-toolbar entry or a script, read token by token by whichever dialog
// state, decoder or question waits next.
//
// Tokens are separated by blanks. A double-quoted string ("a b") is one token
// (quotes kept), and so is a quoted list ('(:action :edit :row (1 2))) and a
// point x,y,z. Letter case is kept; readers compare words case-insensitively.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace host {

class InputBuffer {
 public:
  // Appends the tokens of text after what is already queued.
  void put(const std::string& text);
  // Puts text in front of what is queued (a control acting now).
  void put_front(const std::string& text);
  bool empty() const { return tokens_.empty(); }
  std::optional<std::string> peek() const;
  std::optional<std::string> take();
  void clear() { tokens_.clear(); }
  std::size_t size() const { return tokens_.size(); }

  // Splits text into tokens by the rules above.
  static std::vector<std::string> tokenize(const std::string& text);

 private:
  std::deque<std::string> tokens_;
};

InputBuffer& input_buffer();

// True when two words are equal ignoring letter case (":YES" and ":yes").
bool same_word(const std::string& a, const std::string& b);

}  // namespace host

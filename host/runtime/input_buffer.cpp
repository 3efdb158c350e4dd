/*
 * Queues input as tokens and hands them out one at a time from the front. Each put stamps its
 * tokens with a fresh line number, and take remembers the number of the token it removed; the
 * calls about the rest of a line or its act answer relative to that last take. Two members shadow
 * the queue and must change with it: next_pos_, the insertion point of put_next, and
 * action_tokens_, the count of queued from_action entries. The free functions at the end read a
 * token as a word, number or point.
 */
#include "host/runtime/input_buffer.h"
#include "host/plugin/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace host {

// Never deleted, so code that runs during static destruction can still reach it.
InputBuffer& input_buffer() {
  static InputBuffer* buffer = new InputBuffer();
  return *buffer;
}

// The first character decides the token's shape. An unclosed string or list runs to the end of the
// text as one token.
std::vector<std::string> InputBuffer::tokenize(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t i = 0, n = text.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= n) break;
    std::string tok;
    if (text[i] == '"') {
      tok.push_back(text[i++]);
      while (i < n && text[i] != '"') {
        // A backslash carries the next character with it, so an escaped quote does not end the
        // string.
        if (text[i] == '\\' && i + 1 < n) tok.push_back(text[i++]);
        tok.push_back(text[i++]);
      }
      if (i < n) tok.push_back(text[i++]);
    } else if (text[i] == '\'' && i + 1 < n && text[i + 1] == '(') {
      int depth = 0;
      bool in_string = false;
      while (i < n) {
        char c = text[i];
        tok.push_back(c);
        ++i;
        if (in_string) {
          if (c == '\\' && i < n)
            tok.push_back(text[i++]);
          else if (c == '"')
            in_string = false;
          // Parentheses inside a string must not change the depth.
          continue;
        }
        if (c == '"')
          in_string = true;
        else if (c == '(')
          ++depth;
        else if (c == ')' && --depth == 0)
          break;
      }
    } else {
      while (i < n && !std::isspace(static_cast<unsigned char>(text[i]))) tok.push_back(text[i++]);
    }
    tokens.push_back(std::move(tok));
  }
  return tokens;
}

std::uint64_t InputBuffer::new_line() {
  std::uint64_t line = next_line_++;
  if (!act_.event.empty()) {
    // Only the lines still queued are asked about: a few acts are plenty.
    constexpr std::size_t kKept = 64;
    // A line whose act was pushed out here reads as typed in act_of_line.
    if (acts_.size() == kKept) acts_.erase(acts_.begin());
    acts_.emplace_back(line, act_);
  }
  return line;
}

InputBuffer::Act InputBuffer::set_act(Act act) {
  std::swap(act, act_);
  return act;
}

InputBuffer::Act InputBuffer::act_of_line() const {
  for (const auto& [line, act] : acts_)
    if (line == taken_line_ && taken_line_ != 0) return act;
  return {};
}

void InputBuffer::put(const std::string& text) {
  std::uint64_t line = new_line();
  for (std::string& t : tokenize(text)) tokens_.push_back(Entry{std::move(t), false, line});
}

void InputBuffer::put_front(const std::string& text) {
  std::vector<std::string> t = tokenize(text);
  std::vector<Entry> entries;
  std::uint64_t line = new_line();
  for (std::string& s : t) entries.push_back(Entry{std::move(s), false, line});
  tokens_.insert(tokens_.begin(), entries.begin(), entries.end());
  // Keeps the insertion point at the same token after the shift: 2 becomes 5 when three tokens go
  // in front.
  next_pos_ += entries.size();
}

// With a b queued and next_pos_ 0, putting "x y" gives x y a b and next_pos_ 2; putting "z" then
// gives x y z a b.
void InputBuffer::put_next(const std::string& text) {
  std::vector<std::string> t = tokenize(text);
  std::size_t at = std::min(next_pos_, tokens_.size());
  std::uint64_t line = new_line();
  for (std::string& s : t) tokens_.insert(tokens_.begin() + static_cast<long>(at++), Entry{std::move(s), true, line});
  action_tokens_ += t.size();
  next_pos_ = at;
}

std::optional<std::string> InputBuffer::peek() const {
  if (tokens_.empty()) return std::nullopt;
  return tokens_.front().text;
}

bool InputBuffer::fill() {
  if (!tokens_.empty()) return true;
  // The source's true counts only if it really queued a token.
  return more_ && more_() && !tokens_.empty();
}

std::optional<std::string> InputBuffer::take() {
  next_pos_ = 0;
  if (tokens_.empty()) return std::nullopt;
  std::string t = std::move(tokens_.front().text);
  // Line and from_action must be read before pop_front destroys the entry.
  taken_line_ = tokens_.front().line;
  if (tokens_.front().from_action) --action_tokens_;
  tokens_.pop_front();
  return t;
}

void InputBuffer::clear() {
  tokens_.clear();
  next_pos_ = 0;
  action_tokens_ = 0;
}

std::vector<std::string> InputBuffer::drop_all() {
  std::vector<std::string> dropped;
  dropped.reserve(tokens_.size());
  for (Entry& e : tokens_) dropped.push_back(std::move(e.text));
  clear();
  return dropped;
}

std::vector<std::string> InputBuffer::drop_action_text() {
  // Actions' text sits among the first tokens: the walk ends at the last of
  // it, so a long typed queue is not copied each time an action ends.
  std::vector<std::string> dropped;
  next_pos_ = 0;
  if (action_tokens_ == 0) return dropped;
  auto kept_end = tokens_.begin();
  auto it = tokens_.begin();
  // Compacts in place, keeping order: from A1 t1 A2 t2 with two action tokens, t1 moves to the
  // first slot, the walk stops before t2, and t1 t2 remain.
  for (; it != tokens_.end() && dropped.size() < action_tokens_; ++it) {
    if (it->from_action) {
      dropped.push_back(std::move(it->text));
    } else {
      if (kept_end != it) *kept_end = std::move(*it);
      ++kept_end;
    }
  }
  tokens_.erase(kept_end, it);
  action_tokens_ = 0;
  return dropped;
}

std::optional<std::string> InputBuffer::next_of_line() const {
  if (taken_line_ == 0 || tokens_.empty() || tokens_.front().line != taken_line_) return std::nullopt;
  return tokens_.front().text;
}

std::vector<std::string> InputBuffer::rest_of_line() const {
  std::vector<std::string> rest;
  if (taken_line_ == 0) return rest;
  for (const Entry& e : tokens_) {
    if (e.line != taken_line_) break;
    rest.push_back(e.text);
  }
  return rest;
}

std::vector<std::string> InputBuffer::drop_rest_of_line() {
  // A line's tokens stay together in the queue (other text is put before or
  // after a line, never into it): they are one run, removed as one.
  std::vector<std::string> dropped;
  if (taken_line_ == 0) return dropped;
  // Searches past the front, since text put later may stand before the line's remainder.
  auto first = std::find_if(tokens_.begin(), tokens_.end(), [&](const Entry& e) { return e.line == taken_line_; });
  auto last = std::find_if(first, tokens_.end(), [&](const Entry& e) { return e.line != taken_line_; });
  if (first == last) return dropped;
  std::size_t from = static_cast<std::size_t>(first - tokens_.begin());
  for (auto it = first; it != last; ++it) {
    if (it->from_action) --action_tokens_;
    dropped.push_back(std::move(it->text));
  }
  // A position inside the removed run falls back to its start; one beyond it shifts down. With
  // from 1 and two tokens dropped, 2 becomes 1 and 4 becomes 2.
  if (next_pos_ > from) next_pos_ = from + (next_pos_ > from + dropped.size() ? next_pos_ - from - dropped.size() : 0);
  tokens_.erase(first, last);
  return dropped;
}

bool same_word(const std::string& a, const std::string& b) { return text::equal_ignoring_case(a, b); }

// The pointer leads into words, so the list must outlive it; it gives the list's spelling, not the
// token's.
const std::string* word_among(const std::string& token, const std::vector<std::string>& words) {
  for (const std::string& w : words)
    if (same_word(token, w)) return &w;
  return nullptr;
}

bool parse_double(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // A typed -0 (or a negative number too small for a double) is 0: no
  // negative zero is shown or stored.
  if (out == 0) out = 0.0;
  // The whole text must be consumed, so "12x" is refused; out is overwritten even then.
  return end == s.c_str() + s.size() && std::isfinite(out);
}

std::optional<std::array<double, 3>> parse_triple(const std::string& token) {
  std::array<double, 3> p{};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t comma = token.find(',', start);
    // The first two parts need a comma after them, the third must have none: "1,2" fails on the
    // second pass, "1,2,3,4" on the third.
    if ((i < 2) != (comma != std::string::npos)) return std::nullopt;
    std::string part = token.substr(start, i < 2 ? comma - start : std::string::npos);
    if (!parse_double(part, p[static_cast<std::size_t>(i)])) return std::nullopt;
    start = comma + 1;
  }
  return p;
}

}  // namespace host

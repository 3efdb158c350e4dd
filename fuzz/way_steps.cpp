#include "fuzz/way_steps.h"

#include <algorithm>
#include <regex>

namespace fuzz::session {

namespace {

// The steps of one alternative, up to the first that is not spelled out.
std::vector<std::string> chain_of(const std::string& alternative) {
  static const std::regex then_split(",? then ");
  static const std::regex step(
      R"re(^\s*(complete|cancel|:[a-z][a-z0-9_]*(?:\s+(?:\x01[0-9]+\x01|:[a-z][a-z0-9-]*|-?[0-9][0-9.e+-]*(?:,-?[0-9][0-9.e+-]*){0,2}))?)(?=$|[\s,.;)]))re");
  std::vector<std::string> steps;
  for (std::sregex_token_iterator it(alternative.begin(), alternative.end(), then_split, -1), end; it != end; ++it) {
    const std::string piece = *it;
    std::smatch m;
    if (!std::regex_search(piece, m, step)) break;
    steps.push_back(m[1].str());
  }
  return steps;
}

std::string click(const std::vector<int>& rows) {
  std::string list;
  for (int row : rows) list += (list.empty() ? "" : " ") + std::to_string(row - 1);
  return "(modeler:click-rows \"KRO-POINTS-21-DT\" '(" + list + "))";
}
std::string click(int row) { return click(std::vector<int>{row}); }

// A segment made a line, read whole; what is left of the text is read as
// any other.
std::vector<Way> segment_made_a_line(std::string& text) {
  static const std::regex line_way(
      "make that segment a line: delete point (\\d+), then (type|insert) ([-0-9.e+]+,[-0-9.e+]+,[-0-9.e+]+)"
      "( above the point that followed it)?(, and accept the point editor if it opens on it)?"
      "(, then give point (\\d+) its radius ([0-9.e+-]+) again: select it and type :call_edit_point :bend_edit_rad "
      "([0-9.e+-]+) :accept_it)?");
  std::vector<Way> ways;
  std::smatch m;
  while (std::regex_search(text, m, line_way)) {
    Way w;
    const int row = std::stoi(m[1]);
    w.rows = {row};
    w.steps = {click(row), ":cable_points :delete", "?question :yes"};
    if (m[2] == "insert") w.steps.push_back(click(row));
    w.steps.push_back(m[3]);
    if (m[5].matched) w.steps.push_back("?RIGID_CABLE_EDIT_POINT :accept_it");
    if (m[6].matched)
      for (const std::string& s : {click(std::stoi(m[7])), std::string(":call_edit_point"),
                                   ":bend_edit_rad " + m[9].str(), std::string(":accept_it")})
        w.steps.push_back(s);
    ways.push_back(std::move(w));
    text = m.prefix().str() + m.suffix().str();
  }
  return ways;
}

// Rows deleted and points moved, each a way of its own.
std::vector<Way> rows_deleted_or_moved(std::string& text) {
  static const std::regex row_way(
      "delete points? (\\d+)(?: and (\\d+))?|move point \\d+ to [-0-9.e+]+,[-0-9.e+]+,[-0-9.e+]+"
      "(?: and point \\d+ to [-0-9.e+]+,[-0-9.e+]+,[-0-9.e+]+)*"
      ": select (?:it|both) and type (:call_edit_point) (:offset_vec [-0-9.e+]+,[-0-9.e+]+,[-0-9.e+]+) (:accept_it)");
  static const std::regex moved("point (\\d+) to [-0-9.e+]+,[-0-9.e+]+,[-0-9.e+]+");
  std::vector<Way> ways;
  for (std::sregex_iterator m(text.begin(), text.end(), row_way), end; m != end; ++m) {
    Way w;
    if ((*m)[1].matched) {
      w.deleted.push_back(std::stoi((*m)[1]));
      if ((*m)[2].matched) w.deleted.push_back(std::stoi((*m)[2]));
      // The table selects one row at a time: the first first, and the next
      // where it stands then (a number less).
      for (std::size_t k = 0; k < w.deleted.size(); ++k)
        for (const std::string& s : {click(w.deleted[k] - static_cast<int>(k)), std::string(":cable_points :delete"),
                                     std::string("?question :yes")})
          w.steps.push_back(s);
    } else {
      // The points named are selected together and the editor's offset
      // moves them at once.
      const std::string all = m->str();
      for (std::sregex_iterator p(all.begin(), all.end(), moved); p != end; ++p) w.rows.push_back(std::stoi((*p)[1]));
      w.steps = {click(w.rows), (*m)[3].str(), (*m)[4].str(), (*m)[5].str()};
    }
    ways.push_back(std::move(w));
  }
  text = std::regex_replace(text, row_way, "");
  return ways;
}

// A text in quotes is one value, whatever it holds (", then", ", or", "; "):
// each is kept aside while the words are read, its place marked by its
// number between \x01s, and put back in the steps read.
std::string quotes_aside(const std::string& text, std::vector<std::string>& quoted) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t close = text[i] == '"' ? text.find('"', i + 1) : std::string::npos;
    if (close == std::string::npos) {
      out += text[i];
      continue;
    }
    out += "\x01" + std::to_string(quoted.size()) + "\x01";
    quoted.push_back(text.substr(i, close - i + 1));
    i = close;
  }
  return out;
}

std::string quotes_back(std::string step, const std::vector<std::string>& quoted) {
  static const std::regex mark("\x01([0-9]+)\x01");
  std::smatch m;
  while (std::regex_search(step, m, mark)) step = m.prefix().str() + quoted[std::stoul(m[1])] + m.suffix().str();
  return step;
}

std::vector<Way> ways_read_plain(const std::string& text) {
  static const std::regex aside(R"re(\s*\([^()]*\))re");
  static const std::regex clause_split(";|: |\\. ");
  static const std::regex or_split(",? or ");
  std::string rest = text;
  std::vector<Way> ways = segment_made_a_line(rest);
  for (Way& w : rows_deleted_or_moved(rest)) ways.push_back(std::move(w));
  const std::string plain = std::regex_replace(rest, aside, "");
  for (std::sregex_token_iterator c(plain.begin(), plain.end(), clause_split, -1), end; c != end; ++c) {
    const std::string clause = *c;
    // "type" as a word: not the end of an option's name (":comp_dist_type").
    static const std::regex type_word("(^|\\s)type ");
    std::smatch t;
    if (!std::regex_search(clause, t, type_word)) continue;
    const std::string rest = t.suffix().str();
    for (std::sregex_token_iterator a(rest.begin(), rest.end(), or_split, -1); a != end; ++a) {
      std::vector<std::string> chain = chain_of(*a);
      if (chain.empty()) continue;
      Way w;
      w.steps = std::move(chain);
      ways.push_back(std::move(w));
    }
  }
  return ways;
}

}  // namespace

std::vector<Way> ways_read(const std::string& original) {
  std::vector<std::string> quoted;
  const std::string text = quotes_aside(original, quoted);
  std::vector<Way> ways = ways_read_plain(text);
  for (Way& w : ways)
    for (std::string& step : w.steps) step = quotes_back(step, quoted);
  return ways;
}

std::vector<std::vector<std::string>> ways_on(const std::string& text) {
  std::vector<std::vector<std::string>> chains;
  for (Way& w : ways_read(text)) chains.push_back(std::move(w.steps));
  return chains;
}

std::string words_misread(const std::vector<std::string>& inputs, const std::string& words) {
  const std::vector<Way> read = ways_read("type " + words);
  if (read.empty()) return {};
  const std::vector<std::string>& steps = read.front().steps;
  if (read.size() == 1 && steps.size() <= inputs.size() && std::equal(steps.begin(), steps.end(), inputs.begin()))
    return {};
  std::string text;
  for (const Way& w : read) {
    std::string chain;
    for (const std::string& s : w.steps) chain += (chain.empty() ? "" : ", then ") + s;
    text += (text.empty() ? "" : " or ") + chain;
  }
  return text;
}

}  // namespace fuzz::session

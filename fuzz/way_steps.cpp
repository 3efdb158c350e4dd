#include "fuzz/way_steps.h"

#include <regex>

namespace fuzz::session {

namespace {

// The steps of one alternative, up to the first that is not spelled out.
std::vector<std::string> chain_of(const std::string& alternative) {
  static const std::regex then_split(",? then ");
  static const std::regex step(
      R"re(^\s*(complete|cancel|:[a-z][a-z0-9_]*(?:\s+(?:"[^"]*"|:[a-z][a-z0-9-]*|-?[0-9][0-9.e+-]*(?:,-?[0-9][0-9.e+-]*){0,2}))?)(?=$|[\s,.;)]))re");
  std::vector<std::string> steps;
  for (std::sregex_token_iterator it(alternative.begin(), alternative.end(), then_split, -1), end; it != end; ++it) {
    const std::string piece = *it;
    std::smatch m;
    if (!std::regex_search(piece, m, step)) break;
    steps.push_back(m[1].str());
  }
  return steps;
}

}  // namespace

std::vector<std::vector<std::string>> ways_on(const std::string& text) {
  static const std::regex aside(R"re(\s*\([^()]*\))re");
  static const std::regex clause_split(";|: |\\. ");
  static const std::regex or_split(",? or ");
  const std::string plain = std::regex_replace(text, aside, "");
  std::vector<std::vector<std::string>> chains;
  for (std::sregex_token_iterator c(plain.begin(), plain.end(), clause_split, -1), end; c != end; ++c) {
    const std::string clause = *c;
    // "type" as a word: not the end of an option's name (":comp_dist_type").
    static const std::regex type_word("(^|\\s)type ");
    std::smatch t;
    if (!std::regex_search(clause, t, type_word)) continue;
    const std::string rest = t.suffix().str();
    for (std::sregex_token_iterator a(rest.begin(), rest.end(), or_split, -1); a != end; ++a) {
      std::vector<std::string> chain = chain_of(*a);
      if (!chain.empty()) chains.push_back(std::move(chain));
    }
  }
  return chains;
}

}  // namespace fuzz::session

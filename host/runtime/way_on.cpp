// A way on's words, and the ways said until a message shows them
// (host/plugin/way_on.h, host/runtime/message_log.h).
#include "host/plugin/way_on.h"

#include <algorithm>
#include <deque>

#include "host/runtime/message_log.h"

namespace host {

namespace {

// Ways said and not yet shown: a way made and never shown (a candidate
// weighed and dropped) gives way to newer ones.
constexpr std::size_t kPending = 64;

std::deque<WayOn>& pending() {
  static auto* ways = new std::deque<WayOn>();  // lives for the process
  return *ways;
}

}  // namespace

std::vector<std::string> WayOn::inputs() const {
  std::vector<std::string> all;
  for (const WayStep& s : steps_) {
    if (s.inputs.empty()) break;
    all.insert(all.end(), s.inputs.begin(), s.inputs.end());
  }
  return all;
}

std::string WayOn::words() const {
  std::string text;
  for (const WayStep& s : steps_) text += (text.empty() ? "" : ", then ") + s.words;
  return text;
}

std::string said(const WayOn& way) {
  auto& ways = pending();
  std::string words = way.words();
  std::erase_if(ways, [&](const WayOn& w) { return w.words() == words; });
  ways.push_back(way);
  if (ways.size() > kPending) ways.pop_front();
  return words;
}

std::vector<WayOn> take_ways_said_in(const std::string& text) {
  auto& ways = pending();
  // Longest words first: a way whose words lie inside a longer one's shown
  // here is that one's part, not a way of its own.
  std::vector<std::size_t> order(ways.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return ways[a].words().size() > ways[b].words().size(); });
  std::vector<WayOn> shown;
  std::vector<bool> taken(ways.size(), false);
  for (std::size_t i : order) {
    const std::string words = ways[i].words();
    if (words.empty() || text.find(words) == std::string::npos) continue;
    taken[i] = true;
    if (std::none_of(shown.begin(), shown.end(),
                     [&](const WayOn& longer) { return longer.words().find(words) != std::string::npos; }))
      shown.push_back(ways[i]);
  }
  // In the order the text names them.
  std::stable_sort(shown.begin(), shown.end(),
                   [&](const WayOn& a, const WayOn& b) { return text.find(a.words()) < text.find(b.words()); });
  std::deque<WayOn> left;
  for (std::size_t i = 0; i < ways.size(); ++i)
    if (!taken[i]) left.push_back(std::move(ways[i]));
  ways = std::move(left);
  return shown;
}

void forget_ways_said() { pending().clear(); }

std::string click_table_rows(const std::string& table, const std::vector<int>& rows) {
  std::string list;
  for (int row : rows) list += (list.empty() ? "" : " ") + std::to_string(row - 1);
  return "(modeler:click-rows \"" + table + "\" '(" + list + "))";
}

}  // namespace host

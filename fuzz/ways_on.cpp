#include "fuzz/ways_on.h"

#include <cstdlib>
#include <set>

#include "fuzz/child_process.h"
#include "fuzz/session_findings.h"
#include "fuzz/way_changes.h"
#include "fuzz/way_steps.h"
#include "host/runtime/message_log.h"

namespace fuzz::session {

namespace {

std::set<std::string> g_tried;

std::string joined(const std::vector<std::string>& steps) {
  std::string typed;
  for (const std::string& s : steps) typed += (typed.empty() ? "" : ", then ") + s;
  return typed;
}

// The ways a message names: those it holds as steps (host::said made their
// words), and those the rest of its words spell out. A held way's words read
// as a person reads them name its steps (up to the first the reader cannot
// spell), else that is a finding.
std::vector<Way> ways_named(const host::Message& m) {
  std::vector<Way> ways;
  std::string rest = m.text;
  for (const host::WayOn& held : m.ways) {
    const std::string words = held.words();
    if (const std::size_t at = rest.find(words); at != std::string::npos) rest.replace(at, words.size(), " ");
    Way w{held.inputs(), held.rows(), held.deleted()};
    if (const std::string read = words_misread(w.steps, words); !read.empty())
      finding("a way's words do not name its steps: \"" + words + "\" reads as " + read + ", and its steps are " +
              joined(w.steps));
    if (!w.steps.empty()) ways.push_back(std::move(w));
  }
  for (Way& w : ways_read(rest)) ways.push_back(std::move(w));
  return ways;
}

}  // namespace

void forget_ways_tried() { g_tried.clear(); }

void try_ways_on(std::size_t from) {
  static const bool on = std::getenv("FUZZ_SESSION_WAYS") != nullptr;
  if (!on) return;
  const auto& log = host::message_log().entries();
  std::vector<const host::Message*> shown;
  for (std::size_t i = from; i < log.size(); ++i)
    if ((log[i].kind == host::MessageKind::error || log[i].kind == host::MessageKind::message ||
         log[i].kind == host::MessageKind::warning) &&
        g_tried.insert(log[i].text).second)
      shown.push_back(&log[i]);
  for (const host::Message* m : shown)
    for (const Way& way : ways_named(*m)) {
      const std::string& text = m->text;
      const std::vector<std::string>& chain = way.steps;
      // The copy types the steps one by one and tells the first refused,
      // or the first that changed what it does not name.
      // A way that tells the rows it remakes or deletes leaves every other
      // as it was.
      Child c = spawn([&](int) {
        const lisp::Ref before = cable_state();
        for (const std::string& step : chain) {
          const StepTyped t = type_step(step);
          // Where the points table is not shown its rows are selected by a
          // pick on the path: a way read as clicks is not weighed there.
          if (t.refused.find("the table is not shown") != std::string::npos) return report('E', {});
          if (!t.refused.empty()) return report('R', step + "\n" + t.refused);
          if (!t.unnamed.empty()) return report('U', step + "\n" + t.unnamed);
          if (!t.weighed) return report('E', {});
        }
        if (!way.rows.empty() || !way.deleted.empty())
          if (const std::string changed = rows_changed_but(before, way.rows, way.deleted); !changed.empty())
            return report('U', "the way\n" + changed);
        report('E', {});
      });
      Report r = next_report(c, 20);
      reap(c);
      if (r.kind != 'R' && r.kind != 'U') continue;
      const std::size_t cut = r.text.find('\n');
      const std::string typed = joined(chain);
      if (r.kind == 'R') {
        finding("a way on is refused: \"" + text + "\" names " + typed + "; " + r.text.substr(0, cut) +
                " is answered: " + r.text.substr(cut + 1));
        continue;  // a survey goes on past a finding
      }
      finding("a way on changes what it does not name: \"" + text + "\" names " + typed + "; " + r.text.substr(0, cut) +
              " changed " + r.text.substr(cut + 1));
    }
}

}  // namespace fuzz::session

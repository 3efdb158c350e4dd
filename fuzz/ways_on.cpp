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

}  // namespace

void forget_ways_tried() { g_tried.clear(); }

void try_ways_on(std::size_t from) {
  static const bool on = std::getenv("FUZZ_SESSION_WAYS") != nullptr;
  if (!on) return;
  const auto& log = host::message_log().entries();
  std::vector<std::string> texts;
  for (std::size_t i = from; i < log.size(); ++i)
    if ((log[i].kind == host::MessageKind::error || log[i].kind == host::MessageKind::message ||
         log[i].kind == host::MessageKind::warning) &&
        g_tried.insert(log[i].text).second)
      texts.push_back(log[i].text);
  for (const std::string& text : texts)
    for (const Way& way : ways_read(text)) {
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
      std::string typed;
      for (const std::string& s : chain) typed += (typed.empty() ? "" : ", then ") + s;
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

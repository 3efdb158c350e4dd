/*
 * Collects start-up steps as StartupStep objects are constructed and later runs them sorted by
 * order, then name.
 */
#include "host/runtime/startup.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {
struct Step {
  std::string name;
  int order;
  std::function<void()> run;
};
// Built on first use, so static StartupStep objects in other source files can register whatever
// order they are initialised in.
std::vector<Step>& steps() {
  static std::vector<Step>* s = new std::vector<Step>();
  return *s;
}
}  // namespace

StartupStep::StartupStep(std::string name, int order, std::function<void()> run) {
  steps().push_back(Step{std::move(name), order, std::move(run)});
}

void run_startup_steps() {
  // Sorting a copy keeps the loop valid if a step registers another one; that late step is not
  // part of this run.
  std::vector<Step> ordered = steps();
  std::stable_sort(ordered.begin(), ordered.end(), [](const Step& a, const Step& b) {
    return a.order != b.order ? a.order < b.order : a.name < b.name;
  });
  for (const Step& s : ordered) s.run();
}

}  // namespace host

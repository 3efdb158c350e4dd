// The design-rule check near a change against the check of the whole
// candidate path (target near_rules; fuzz/near_rules.h): each execution is a
// random path with candidates appended, inserted and moved on it. A finding
// keeps the execution's seed; replaying the file runs that path again.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_driver.h"
#include "fuzz/near_rules.h"

namespace {

constexpr int kCandidates = 60;
long g_candidates = 0, g_near = 0;

void check(std::uint64_t seed) {
  fuzz::current_input(std::to_string(seed));
  fuzz::NearRulesRun run = fuzz::near_rules_run(seed, kCandidates);
  g_candidates += run.candidates;
  g_near += run.near;
  if (!run.difference.empty())
    fuzz::broken("the check near the change differs from the whole path's: " + run.difference);
}

fuzz::Register near_rules_target({"near_rules", nullptr,
                                  [] {
                                    fuzz::load_cables();
                                    fuzz::near_rules_setup();
                                  },
                                  [](const std::string& input, std::size_t) { check(std::stoull(input)); }, nullptr,
                                  [] {
                                    std::printf("near_rules: %ld candidates, %ld of them checked near the change\n",
                                                g_candidates, g_near);
                                  },
                                  60, [](std::uint64_t seed, std::size_t) { check(seed); }});

}  // namespace

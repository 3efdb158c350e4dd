// The machinery the fuzzing targets share: a deterministic random mutator
// of seed texts, the input under test kept for the signal handlers, and the
// run loop with its time budget and hang alarm.
//
// A target names its seed texts and the pieces worth putting in, a setup run
// once, and one execution that checks what must hold and calls broken() when
// it does not. A crash, a hang (an execution using more than the target's
// hang_seconds of processor time, or waiting wall_hang_seconds() by the
// clock) or a broken property writes the input to fuzz-failure-<target>.txt
// (a guided run saves a crash or a hang by the clock as
// fuzz-failure-<target>-crash-<hash> or -timeout-<hash>, by libFuzzer's own
// handlers) and ends the run with a non-zero status. The processor time, not
// the clock, bounds an execution: a run on a busy machine finds no hang that
// is not one. The same seed gives the same inputs (in a guided
// run, libFuzzer chooses from the coverage it sees).
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

struct Corpus {
  std::vector<std::string> seeds;
  std::vector<std::string> tokens;  // pieces worth putting in
  std::size_t max_size = std::size_t{1} << 20;
};

struct Target {
  const char* name;
  const Corpus& (*corpus)();
  std::function<void()> setup;  // once, after the host starts
  std::function<void(const std::string& input, std::size_t run)> once;
  std::function<void()> tidy;    // every 4096 executions
  std::function<void()> finish;  // at the end
  unsigned hang_seconds = 20;    // an execution using more processor time is a hang
  // A target that makes each input as it runs it (a typed session that
  // follows what the dialogs ask) instead of mutating seeds: called once per
  // execution with a seed of its own; it hands the input made so far to
  // current_input() so that a crash or a hang saves it. once() replays a
  // saved input. Its corpus may be empty.
  std::function<void(std::uint64_t seed, std::size_t run)> generate = nullptr;
  // A run that has found all it looks for ends before its budget.
  std::function<bool()> done = nullptr;
};

// Every target of the driver (each source file adds its own).
std::vector<Target>& targets();
struct Register {
  explicit Register(Target t) { targets().push_back(std::move(t)); }
};

[[noreturn]] void broken(const std::string& what);
// Arms the profiling timer of the execution about to run: seconds of the
// process's processor time, after which the input is saved and the process
// ends (SIGPROF); 0 disarms it.
void limit_processor_time(unsigned seconds);
// How long by the clock an execution may wait, far above any honest time
// (for one that waits on something that never comes, using no processor
// time): FUZZ_WALL_HANG_SECONDS, else 600.
unsigned wall_hang_seconds();

// Gives the signals the driver catches back to what handled them before it
// (a guided run, before libFuzzer installs its own: its watchdog ticks with
// SIGALRM while an execution runs, and only it knows when one is a hang). The
// faults' handlers go back beneath the kernel's net, which stays; libFuzzer's
// SIGSEGV handler then stands above the net and hands it the faults of
// guarded calls.
void release_signals();
// Runs t (a target that mutates seed texts) under libFuzzer's coverage guidance for seconds, then ends the
// process (built with Clang where its runtime is installed: FUZZ_GUIDED).
[[noreturn]] void run_guided(const Target& t, double seconds, std::uint64_t seed);

// The input under test as it grows (a generating target's); the text must
// live until the next call or the end of the execution.
void current_input(const std::string& text);

// Loads the cable plug-in from the build tree, switches it on and reads the
// sample catalogs (the cable targets' setup).
void load_cables();
void load_module(const char* name);  // a plug-in of the build tree

class Mutator {
 public:
  Mutator(std::uint64_t seed, const Corpus& corpus) : rng_(seed), corpus_(corpus) {}
  std::string next();
  std::size_t pick(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_) : 0; }
  // One change of s (a guided run mixes them with its own, from its seed).
  void mutate(std::string& s);
  void reseed(std::uint64_t seed) { rng_.seed(seed); }

 private:
  std::mt19937_64 rng_;
  const Corpus& corpus_;
};

}  // namespace fuzz

// The fuzzing driver: fuzz_data TARGET SECONDS [SEED] runs one target for a
// time budget (see fuzz_driver.h; scripts/fuzz.sh builds and runs them);
// fuzz_data TARGET replay FILE... runs saved inputs (a failure's) once each.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_driver.h"
#include "host/app/host.h"
#include "host/geometry/kernel_guard.h"
#include "host/lisp/bridge.h"
#include "host/runtime/message_log.h"

namespace fuzz {
namespace {

// The input under test, for the signal handlers (async-signal-safe writes).
const char* g_input = nullptr;
std::size_t g_input_size = 0;
char g_failure_file[256] = "fuzz-failure.txt";

void save_input() {
  int fd = ::open(g_failure_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  std::size_t done = 0;
  while (g_input && done < g_input_size) {
    ssize_t n = ::write(fd, g_input + done, g_input_size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// The signals the driver catches, and what each did before it: a guided run
// gives them back, so that libFuzzer's own handlers (a crash saved by its
// hash, a hang found by its watchdog tick) and the sanitizers' see them. The
// faults' handlers are set beneath the kernel's net, which stays on top to
// take the faults of guarded kernel calls (kernel_guard.h).
constexpr int kCaught[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGALRM};
struct sigaction g_before[std::size(kCaught)];

void on_fatal(int sig) {
  save_input();
  const char text[] = "fuzz_data: the input that ended the process is saved\n";
  ssize_t ignored = ::write(2, text, sizeof text - 1);
  (void)ignored;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// An execution past its processor time: a hang, in a guided run too (its
// profiling timer is the driver's own, apart from libFuzzer's watchdog).
void on_hang(int sig) {
  save_input();
  const char text[] = "fuzz_data: an execution used more than its processor time (a hang); its input is saved\n";
  ssize_t ignored = ::write(2, text, sizeof text - 1);
  (void)ignored;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void catch_signals() {
  struct sigaction action {};
  action.sa_handler = on_fatal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kCaught); ++i) host::set_signal_action(kCaught[i], &action, &g_before[i]);
  struct sigaction hang {};
  hang.sa_handler = on_hang;
  sigemptyset(&hang.sa_mask);
  ::sigaction(SIGPROF, &hang, nullptr);
}

}  // namespace

void limit_processor_time(unsigned seconds) {
  itimerval limit{};
  limit.it_value.tv_sec = seconds;
  ::setitimer(ITIMER_PROF, &limit, nullptr);
}

unsigned wall_hang_seconds() {
  const char* set = ::getenv("FUZZ_WALL_HANG_SECONDS");
  const long seconds = set ? std::atol(set) : 0;
  return seconds > 0 ? static_cast<unsigned>(seconds) : 600;
}

void release_signals() {
  for (std::size_t i = 0; i < std::size(kCaught); ++i) host::set_signal_action(kCaught[i], &g_before[i], nullptr);
}

std::vector<Target>& targets() {
  static std::vector<Target> all;
  return all;
}

std::size_t g_runs = 0;

void broken(const std::string& what) {
  save_input();
  std::fprintf(stderr, "fuzz_data: %s\nthe input is saved in %s (after %zu clean executions)\n", what.c_str(),
               g_failure_file, g_runs);
  std::exit(1);
}

void current_input(const std::string& text) {
  g_input = text.data();
  g_input_size = text.size();
}

std::string Mutator::next() {
  std::string s = corpus_.seeds[pick(corpus_.seeds.size())];
  int rounds = 1 + static_cast<int>(pick(8));
  for (int i = 0; i < rounds; ++i) mutate(s);
  if (s.size() > corpus_.max_size) s.resize(corpus_.max_size);
  return s;
}

void Mutator::mutate(std::string& s) {
  std::size_t at = pick(s.size() + 1);
  switch (pick(9)) {
    case 0:
      if (!s.empty()) s[at % s.size()] = static_cast<char>(s[at % s.size()] ^ (1 << pick(8)));
      break;
    case 1:
      s.insert(at, 1, static_cast<char>(pick(256)));
      break;
    case 2:
    case 3:
      if (!corpus_.tokens.empty()) s.insert(at, corpus_.tokens[pick(corpus_.tokens.size())]);
      break;
    case 4:
      s.erase(at, pick(16));
      break;
    case 5: {  // a range repeated: long digit runs, deep nesting
      std::size_t len = 1 + pick(8);
      std::string piece = s.substr(at, len);
      std::size_t times = 1 + pick(pick(4) == 0 ? 20000 : 16);
      std::string run;
      for (std::size_t i = 0; i < times && run.size() < (1u << 20); ++i) run += piece;
      s.insert(at, run);
      break;
    }
    case 6: {  // nesting
      std::size_t depth = 1 + pick(pick(4) == 0 ? 30000 : 70);
      s.insert(at, std::string(depth, '('));
      s.append(std::string(depth, ')'));
      break;
    }
    case 7: {  // splice with another seed
      const std::string& other = corpus_.seeds[pick(corpus_.seeds.size())];
      s = s.substr(0, at) + other.substr(pick(other.size()));
      break;
    }
    default:
      s.insert(at, std::to_string(static_cast<long long>(rng_())));
      break;
  }
}

}  // namespace fuzz

int main(int argc, char** argv) {
  using namespace fuzz;
  std::string names;
  for (const Target& t : targets()) names += (names.empty() ? "" : "|") + std::string(t.name);
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_data %s SECONDS [SEED]\n", names.c_str());
    return 2;
  }
  std::string name = argv[1];
  double seconds = std::atof(argv[2]);
  std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  const Target* target = nullptr;
  for (const Target& t : targets())
    if (name == t.name) target = &t;
  if (!target) {
    std::fprintf(stderr, "fuzz_data: unknown target %s (%s)\n", name.c_str(), names.c_str());
    return 2;
  }
  std::snprintf(g_failure_file, sizeof g_failure_file, "fuzz-failure-%s.txt", target->name);
  host::start();
  catch_signals();
  if (target->setup) target->setup();

  if (std::string(argv[2]) == "replay") {  // fuzz_data TARGET replay FILE...: runs saved inputs once each
    for (int i = 3; i < argc; ++i) {
      std::ifstream in(argv[i], std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      g_input = text.data();
      g_input_size = text.size();
      target->once(text, 0);
      std::printf("%s: %s answered\n", target->name, argv[i]);
    }
    if (target->finish) target->finish();
    return 0;
  }
#ifdef FUZZ_GUIDED
  if (!target->generate) run_guided(*target, seconds, seed);
#endif
  static const Corpus no_corpus{{""}, {}};
  Mutator mutator(seed, target->corpus ? target->corpus() : no_corpus);
  std::mt19937_64 seeds(seed);
  auto start = std::chrono::steady_clock::now();
  auto budget = std::chrono::duration<double>(seconds);
  std::size_t& runs = g_runs;
  while (std::chrono::steady_clock::now() - start < budget && !(target->done && target->done())) {
    limit_processor_time(target->hang_seconds);
    ::alarm(wall_hang_seconds());
    if (target->generate) {
      target->generate(seeds(), runs);
    } else {
      std::string text = mutator.next();
      current_input(text);
      target->once(text, runs);
    }
    ::alarm(0);
    limit_processor_time(0);
    g_input = nullptr;
    ++runs;
    if (runs % 4096 == 0) {
      if (target->tidy) target->tidy();
      host::message_log().clear();
      lisp::collect_garbage();
    }
    host::message_log().clear();
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %zu executions in %.1f s (seed %llu), no failure\n", target->name, runs, took,
              static_cast<unsigned long long>(seed));
  if (target->finish) target->finish();
  return 0;
}

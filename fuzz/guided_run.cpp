// A target under libFuzzer's coverage guidance: the run loop of a Clang
// build with libFuzzer's runtime (FUZZ_GUIDED). libFuzzer starts from the
// target's seed texts and its pieces (as a dictionary), mixes the driver's
// own changes (long runs, deep nesting) with its own, keeps the inputs that
// reach new code, and ends the process at the time budget.
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_driver.h"
#include "host/lisp/bridge.h"
#include "host/runtime/message_log.h"

extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*one)(const std::uint8_t* data, std::size_t size));
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace fuzz {

extern std::size_t g_runs;  // the clean executions so far (fuzz_main.cpp)

namespace {

namespace fs = std::filesystem;

const Target* g_target = nullptr;
Mutator* g_mutator = nullptr;
bool g_running = false;  // inside an execution: an exit now is a failure's
fs::path g_work;         // the seed corpus and the dictionary, removed at the end

int one(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  current_input(text);
  g_running = true;
  limit_processor_time(g_target->hang_seconds);
  g_target->once(text, g_runs);
  limit_processor_time(0);
  g_running = false;
  static const std::string none;
  current_input(none);
  if (++g_runs % 4096 == 0) {
    if (g_target->tidy) g_target->tidy();
    host::message_log().clear();
    lisp::collect_garbage();
  }
  host::message_log().clear();
  return 0;
}

// A dictionary entry: the piece in double quotes, with \\, \" and \xNN.
std::string dictionary_entry(const std::string& piece) {
  std::string out = "\"";
  for (unsigned char c : piece) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void at_end() {
  if (!g_running) std::printf("%s: %zu executions under coverage guidance, no failure\n", g_target->name, g_runs);
  std::fflush(stdout);
  if (g_target->finish) g_target->finish();
  std::error_code ignored;
  fs::remove_all(g_work, ignored);
}

}  // namespace

void run_guided(const Target& t, double seconds, std::uint64_t seed) {
  g_target = &t;
  static Mutator mutator(seed, t.corpus());
  g_mutator = &mutator;
  std::string pattern = (fs::temp_directory_path() / "fuzz-guided-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) broken("no temporary directory");
  g_work = pattern;
  fs::create_directory(g_work / "corpus");
  const Corpus& corpus = t.corpus();
  for (std::size_t i = 0; i < corpus.seeds.size(); ++i)
    std::ofstream(g_work / "corpus" / ("seed-" + std::to_string(i)), std::ios::binary) << corpus.seeds[i];
  {
    std::ofstream dict(g_work / "pieces.dict", std::ios::binary);
    for (const std::string& piece : corpus.tokens)
      if (!piece.empty()) dict << dictionary_entry(piece) << '\n';
  }
  std::atexit(at_end);

  std::vector<std::string> options = {
      "fuzz_data",
      "-max_total_time=" + std::to_string(std::max(1L, std::lround(std::ceil(seconds)))),
      "-seed=" + std::to_string(seed ? seed : 1),
      "-timeout=" + std::to_string(wall_hang_seconds()),
      "-max_len=" + std::to_string(std::min<std::size_t>(corpus.max_size, std::size_t{1} << 17)),
      "-dict=" + (g_work / "pieces.dict").string(),
      "-artifact_prefix=fuzz-failure-" + std::string(t.name) + "-",
      "-detect_leaks=0",
      "-verbosity=0",
      "-print_final_stats=0",
      (g_work / "corpus").string(),
  };
  std::vector<char*> argv;
  for (std::string& o : options) argv.push_back(o.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(options.size());
  char** args = argv.data();
  release_signals();
  std::exit(LLVMFuzzerRunDriver(&argc, &args, one));
}

}  // namespace fuzz

// Half of the changes are libFuzzer's, half the driver's own (from the seed
// libFuzzer hands over, so a run repeats with the same seed).
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
  if (!fuzz::g_mutator || seed % 2 == 0) return LLVMFuzzerMutate(data, size, max_size);
  std::string s(reinterpret_cast<const char*>(data), size);
  fuzz::g_mutator->reseed(seed);
  fuzz::g_mutator->mutate(s);
  if (s.size() > max_size) s.resize(max_size);
  std::memcpy(data, s.data(), s.size());
  return s.size();
}

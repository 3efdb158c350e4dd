// Part files (target part_file): the sample part files with bytes flipped,
// put in, cut or repeated, loaded as a connector or component is. The
// process answers whatever the kernel's reader does with the file; a file
// that is refused leaves the model digest unchanged, and one that loads
// gives parts with solids.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_driver.h"
#include "host/lisp/bridge.h"
#include "host/model/model.h"

namespace {

namespace fs = std::filesystem;
using fuzz::broken;

fs::path g_dir;

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fuzz::Corpus& part_corpus() {
  static const fuzz::Corpus c = [] {
    fuzz::Corpus out;
    for (const char* name : {"plug.pkg", "clip.pkg", "clip.pkgc"}) {
      std::string bytes = file_bytes(fs::path(SOURCE_ROOT) / "share/lumo_cables/parts" / name);
      if (bytes.empty()) broken(std::string("the sample part file ") + name + " is missing");
      out.seeds.push_back(bytes);
    }
    out.tokens = {"ISO-10303-21;",
                  "END-ISO-10303-21;",
                  "DATA;",
                  "ENDSEC;",
                  "#1=",
                  "#0",
                  "#999999999",
                  "#-1",
                  "'",
                  "''",
                  "(",
                  ")",
                  "((((",
                  "=",
                  ";",
                  "*",
                  "$",
                  ".T.",
                  ".F.",
                  ".UNSPECIFIED.",
                  "1.E+308",
                  "-1.E-308",
                  "1.E999",
                  "0.",
                  "-0.",
                  "\n",
                  ",",
                  "PRODUCT(",
                  "CARTESIAN_POINT('',(0.,0.,0.));",
                  "ADVANCED_FACE(",
                  "MANIFOLD_SOLID_BREP(",
                  "\x1f\x8b",
                  "\x00",
                  "\xff"};
    out.max_size = std::size_t{4} << 20;
    return out;
  }();
  return c;
}

void part_once(const std::string& bytes, std::size_t run) {
  // The form the bytes look like, and now and then the other one.
  bool compressed = bytes.size() > 1 && bytes[0] == '\x1f' && bytes[1] == '\x8b';
  if (run % 7 == 0) compressed = !compressed;
  fs::path file = g_dir / (compressed ? "part.pkgc" : "part.pkg");
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  host::Model& m = host::model();
  m.clear();
  std::string before = m.digest();
  lisp::Result r = lisp::call(lisp::symbol("LOAD_PACKAGE", "OLI"), {lisp::string(file.string())});
  if (!r.ok) {
    if (m.digest() != before) broken("a refused part file changed the model: " + r.error);
    return;
  }
  if (!lisp::is_cons(r.value())) broken("a loaded part file gave no parts: " + lisp::prin1(r.value()));
}

fuzz::Register part_target({"part_file", part_corpus,
                            [] {
                              fs::path base =
                                  fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
                              std::string pattern = (base / "fuzz-parts-XXXXXX").string();
                              if (!::mkdtemp(pattern.data())) broken("no temporary directory");
                              g_dir = pattern;
                            },
                            part_once, nullptr, [] { fs::remove_all(g_dir); },
                            // The host gives the kernel's reader five minutes before it ends it.
                            330});

}  // namespace

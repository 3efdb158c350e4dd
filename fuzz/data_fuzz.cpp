// The readers of data from outside the process: the safe data reader and
// the persisted-data files (targets data_reader and persistent_data).
//
// data_reader: the reader answers (never crashes or hangs), an error names a
// place inside the text, plain data it accepts prints and reads back equal.
// persistent_data: a persisted-data file of any text is read without harm,
// and a value stored over it reads back.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_driver.h"
#include "host/files/persistent_data.h"
#include "host/lisp/bridge.h"
#include "host/plugin/data_reader.h"

namespace {

namespace fs = std::filesystem;
using fuzz::broken;

const std::vector<std::string>& seeds() {
  static const std::vector<std::string> s = {
      "(:kro_cable_dia 12.5d0 :name \"Cable \\\"A\\\" \xC3\xA4\" :count 3 :big 123456789012345678901234567890)",
      "(:ratio 2/3 :single 0.1 :double 0.1d0 :negative -1.0d-7 :zero 0 :flags (t nil :x (1 (2 (3)))))",
      ";; Persistent data of the module LUMO_CABLES, written by the modeler.\n(\n"
      " (\"KRO_SETTINGS\" \"VALUES\" (:MODEL_TIP_DIST NIL :CONN1_COLOR 16764416 :REL_LBL_SIZE 0.015d0))\n"
      " (NIL \"DIALOG-VALUES\" (:NOTES (1 (2 \"three\")) :MODE :PART))\n)\n",
      "(1 (2 (3 (4 (5 (6 (7 (8))))))) \"\" \"a\\\\b\" :k sym 1e10 -.5 1.e2 +7.)",
  };
  return s;
}

// Pieces worth putting in: the syntax the reader refuses and its edges.
const std::vector<std::string>& tokens() {
  static const std::vector<std::string> t = {
      "#",
      "#1=",
      "#1#",
      "#.",
      "#P",
      "#$",
      "#\\",
      "#(",
      "#|",
      "|",
      "\\",
      "'",
      "`",
      ",",
      ".",
      " . ",
      "(",
      ")",
      "\"",
      ";",
      "\n",
      ":",
      "::",
      "1e",
      "1d999",
      "1l999999999",
      "1e-400",
      "2/0",
      "/",
      "-",
      "+",
      "e",
      "0.",
      "\xC0",
      "\xF4\x90\x80\x80",
      "\xED\xA0\x80",
      "\xC3\xA4",
      "\x01",
      "nil",
      "NIL",
      "t",
      "()",
      " ",
      "\t",
  };
  return t;
}

const fuzz::Corpus& data_corpus() {
  static const fuzz::Corpus c{seeds(), tokens()};
  return c;
}

LAOBJ* fuzz_package() {
  LAOBJ* p = lisp::find_package("FUZZ-DATA");
  return lisp::is_nil(p) ? lisp::make_package("FUZZ-DATA", {}, {"COMMON-LISP"}) : p;
}

// Symbols made by earlier inputs go with their package now and then.
void renew_package() {
  lisp::Result r = lisp::call(lisp::symbol("DELETE-PACKAGE", "COMMON-LISP"), {fuzz_package()});
  if (!r.ok) broken("the fuzzing package cannot be renewed: " + r.error);
}

void data_reader_once(const std::string& text) {
  plain_data::ReadResult r = plain_data::read(text, fuzz_package());
  if (!r.ok) {
    if (r.error.empty() || r.position > text.size()) broken("an error without a place: " + r.error);
    return;
  }
  if (!plain_data::problem(r.value(), fuzz_package()).empty()) return;  // read, but not written back plainly
  lisp::Result printed = lisp::call(lisp::symbol_value(lisp::symbol("*FUZZ-PRINTER*", "CL-USER")), {r.value()});
  if (!printed.ok) broken("plain data does not print: " + printed.error);
  std::string again = lisp::to_utf8(printed.value());
  plain_data::ReadResult back = plain_data::read(again, fuzz_package());
  if (!back.ok || !lisp::equal(back.value(), r.value()))
    broken("plain data does not read back equal: " + again + (back.ok ? "" : " (" + back.error + ")"));
}

void persistent_data_once(const std::string& text, const fs::path& file, std::size_t run) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  host::PersistentKey settings{"FUZZ_MODULE", "KRO_SETTINGS", "VALUES"};
  lisp::Ref stored = host::get_persistent_data(settings);
  if (run % 8 != 0) return;
  // Now and then a value stored over whatever the file held reads back.
  LAOBJ* value = lisp::list({lisp::keyword("RUN"), lisp::integer(static_cast<long long>(run)), stored.get()});
  bool ok = false;
  try {
    ok = host::set_persistent_data(settings, value);
  } catch (const lisp::Error&) {
    value = lisp::list({lisp::keyword("RUN"), lisp::integer(static_cast<long long>(run))});  // unstorable: a plain one
    ok = host::set_persistent_data(settings, value);
  }
  if (!ok) broken("a value could not be stored");
  if (!lisp::equal(host::get_persistent_data(settings), value)) broken("a stored value did not read back");
}

fs::path g_home;

fuzz::Register data_reader_target({"data_reader", data_corpus,
                                   [] {
                                     lisp::eval_string("(defvar cl-user::*fuzz-printer* nil)", false);
                                     lisp::Result f = lisp::eval_string(
                                         "(setq cl-user::*fuzz-printer* (lambda (x) (with-standard-io-syntax (let "
                                         "((*package* (find-package \"FUZZ-DATA\")) (*print-readably* t)) "
                                         "(prin1-to-string x)))))",
                                         false);
                                     if (!f.ok) broken(f.error);
                                   },
                                   [](const std::string& text, std::size_t) { data_reader_once(text); }, renew_package,
                                   nullptr});

fuzz::Register persistent_data_target({"persistent_data", data_corpus,
                                       [] {
                                         // In memory where there is such a place: every store syncs its file.
                                         fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                                                      : fs::temp_directory_path();
                                         std::string pattern = (base / "fuzz-home-XXXXXX").string();
                                         if (!::mkdtemp(pattern.data())) broken("no temporary directory");
                                         g_home = pattern;
                                         ::setenv("MODELER_HOME", g_home.c_str(), 1);
                                       },
                                       [](const std::string& text, std::size_t run) {
                                         persistent_data_once(text, g_home / "fuzz_module.lsp", run);
                                       },
                                       nullptr, [] { fs::remove_all(g_home); }});

}  // namespace

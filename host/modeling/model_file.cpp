// Model files (see model_file.h): the documents are made and read in the
// exchange library (model_file_xcaf.cpp), opened the first time a model file
// is saved or opened; the Lisp functions stay here.
//
// OLI: (host-save-model file) -> T; (host-open-model file) -> T.
#include "host/modeling/model_file.h"

#include "host/geometry/exchange.h"
#include "host/modeling/modeling.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

using Entry = void (*)(const std::filesystem::path*);

std::filesystem::path file_arg(LAOBJ* x, const char* caller) {
  if (lisp::is_string(x)) return lisp::to_utf8(x);
  lisp::Result r = lisp::call(lisp::symbol("NAMESTRING", "COMMON-LISP"), {x});
  if (!r.ok) bad_argument(caller, "a file name", x);
  return lisp::to_utf8(r.value());
}

lisp::Values host_save_model(const lisp::Args& a) {
  save_model(file_arg(a["file"], "HOST-SAVE-MODEL"));
  return lisp::t();
}

lisp::Values host_open_model(const lisp::Args& a) {
  open_model(file_arg(a["file"], "HOST-OPEN-MODEL"));
  return lisp::t();
}

StartupStep step("modeling-model-file", 36, [] {
  modeling_inquiry("OLI", "HOST-SAVE-MODEL", "(file)", host_save_model);
  modeling_command("OLI", "HOST-OPEN-MODEL", "(file)", host_open_model);
});

}  // namespace

void save_model(const std::filesystem::path& file) {
  reinterpret_cast<Entry>(exchange_entry("host_exchange_save_model"))(&file);
}

void open_model(const std::filesystem::path& file) {
  reinterpret_cast<Entry>(exchange_entry("host_exchange_open_model"))(&file);
}

}  // namespace host

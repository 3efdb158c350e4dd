// Model files (see model_file.h): the documents are made and read in the
// exchange library (model_file_xcaf.cpp), opened the first time a model file
// is saved or opened; the Lisp functions stay here. The text an attribute
// value is saved as is the model's own (host/model/model_values.cpp).
//
// OLI: (host-save-model file) -> T; (host-open-model file) -> T.
#include "host/modeling/model_file.h"

#include <string>

#include "host/geometry/exchange.h"
#include "host/modeling/modeling.h"
#include "host/plugin/file_names.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

using Entry = void (*)(const std::filesystem::path*);

[[noreturn]] void raise(const std::string& text) { lisp::error("~A", {lisp::string(text)}); }

std::filesystem::path file_arg(LAOBJ* x, const char* caller) {
  std::string name;
  if (lisp::is_string(x)) {
    name = lisp::to_utf8(x);
  } else {
    lisp::Result r = lisp::call(lisp::symbol("NAMESTRING", "COMMON-LISP"), {x});
    if (!r.ok) bad_argument(caller, "a file name", x);
    name = lisp::to_utf8(r.value());
  }
  // Never another file than the one named.
  if (std::string why = file_name_text_problem(name); !why.empty()) raise(why);
  return name;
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

namespace {
ModelInUse model_in_use = nullptr;
}  // namespace

void set_model_in_use(ModelInUse answer) { model_in_use = answer; }

void open_model(const std::filesystem::path& file) {
  if (model_in_use)
    if (std::string why = model_in_use(); !why.empty()) raise("The model was not opened: " + why);
  reinterpret_cast<Entry>(exchange_entry("host_exchange_open_model"))(&file);
}

}  // namespace host

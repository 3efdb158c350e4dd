/*
 * Registers the plug-in with the host's module manager while statics initialise, then brings up
 * its Lisp side when init_load_init is called. That entry makes the main package and hands it to
 * core_initialize, which stores it in the singleton before the doc tools, the configuration and
 * the core file load; the steps in kModule.remaining follow. The order matters because
 * config_initialize defines its functions in the stored package. Names, paths and texts come from
 * frame::kModule, and g_load_counter tells a first load from a repeated one.
 */
#include "frame/loadmodule.h"

#include "frame/module_values.h"

namespace {

int g_load_counter = 0;

// The manifest keywords, made once by config_initialize.
struct ManifestKeys {
  lisp::Ref version, build_date, copyright, module_name;
};
ManifestKeys& manifest_keys() {
  static ManifestKeys* keys = new ManifestKeys();  // lives for the process
  return *keys;
}

// Copies byte by byte without decoding, so it suits plain ASCII values.
std::wstring widen(const char* text) {
  std::string s(text);
  return std::wstring(s.begin(), s.end());
}

LAOBJ* load(const char* path) {
  return lisp::integer(hcl_load_and_compile_lisp(path, frame::kModule.library_text, false, true));
}

LAOBJ* get_module_manifest(int narg, LAOBJ**) {
  if (narg != 0) host_error_wrong_argument_count("GET-MODULE-MANIFEST");
  const ManifestKeys& k = manifest_keys();
  LAOBJ* list = make_cons(make_simple_string(widen(frame::kModule.copyright).c_str()), host_nil());
  list = make_cons(k.copyright, list);
  list = make_cons(make_simple_string(widen(frame::kModule.build_date).c_str()), list);
  list = make_cons(k.build_date, list);
  list = make_cons(make_simple_string(widen(frame::kModule.version).c_str()), list);
  list = make_cons(k.version, list);
  list = make_cons(make_simple_string(widen(frame::kModule.manifest_name).c_str()), list);
  return make_cons(k.module_name, list);
}

}  // namespace

// Static initialisation, in this order: the module singleton (which creates
// the resource registry and registers with the module manager), the
// thread-notification guard, the flavour flag.
LOADMODULE& sModule = *LOADMODULE::instance();
static DISABLE_THREAD_NOTIFICATIONS thread_guard(frame::kModule.thread_text);
ENFORCE_CORRECT_MAIN_EXECUTABLE EnforceFlavour{ThisIsModeling()};

LOADMODULE* LOADMODULE::instance() {
  static LOADMODULE* module = new LOADMODULE();  // never destroyed
  return module;
}

LOADMODULE::LOADMODULE() : resource_id_(0), registration_status_(nullptr), resources_(nullptr) {
  // The registry and the id are set before add_module receives the callbacks, which read both
  // through the singleton.
  resources_ = MODULE_RESOURCES::instance();
  resource_id_ = 1;
  registration_status_ =
      dsm_module_manager.add_module(frame::kModule.manager_name, frame::kModule.version, &LOADMODULE::throw_error,
                                    &LOADMODULE::inq_msg, &LOADMODULE::inq_id);
}

void LOADMODULE::throw_error(MOD_INFO* info) {
  std::wstring w = inq_msg();
  throw HOST_EXCEPTION(info ? info->name : frame::kModule.manager_name, std::string(w.begin(), w.end()));
}

// The pointer refers to text owned by the registry, which is never destroyed, so the caller must
// not free it.
const wchar_t* LOADMODULE::inq_msg() {
  const LOADMODULE* m = instance();
  return (*m->resources_)[m->resource_id_].c_str();
}

const wchar_t* LOADMODULE::inq_id() {
  // The key slot holds NIL (nothing stores a key there): answer the module
  // name, a text that lives as long as the process. Never read NIL's chars.
  static const std::wstring* module_name = new std::wstring(widen(frame::kModule.manager_name));
  // Static so that the returned pointer outlives the call; the next call that finds a key
  // overwrites the text.
  static std::wstring* key_text = new std::wstring();
  const LOADMODULE* m = instance();
  LAOBJ* key = m->resources_->get_resource_key(m->resource_id_);
  if (host_null(key)) return module_name->c_str();
  try {
    *key_text = string_self(key);
    return key_text->c_str();
  } catch (...) {
    return module_name->c_str();
  }
}

int frame::load_counter() { return g_load_counter; }

extern "C" LAOBJ* make_cons(LAOBJ* car, LAOBJ* cdr) { return lisp::cons(car, cdr); }

extern "C" void host_doc_initialize() {
  // An existing package, whoever made it, counts as the doc tools being present, and the file is
  // not loaded again.
  if (!host_null(find_package("HOST-DOC-TOOLS"))) return;
  LAOBJ* nick = make_cons(lisp::string("HDT"), host_nil());
  make_package("HOST-DOC-TOOLS", nick, hcl_default_uselist(), 0, 0, false);
  load(frame::kModule.doctools_path);
}

extern "C" void config_initialize() {
  ManifestKeys& k = manifest_keys();
  k.version = make_keyword("VERSION");
  k.build_date = make_keyword("BUILD-DATE");
  k.copyright = make_keyword("COPYRIGHT");
  k.module_name = make_keyword("MODULE-NAME");
  make_package_function("GET-MODULE-MANIFEST", get_module_manifest, LOADMODULE::instance()->get_main_package(), 2);
  resources_initialize();
  load(frame::kModule.core_config_path);
}

extern "C" void core_initialize(LAOBJ* package) {
  LOADMODULE::instance()->set_main_package(package);
  host_doc_initialize();
  config_initialize();
  load(frame::kModule.core_path);
}

extern "C" int init_load_init() {
  // A repeated call loads nothing and answers the new count: the second call returns 2.
  if (g_load_counter != 0) return ++g_load_counter;
  LAOBJ* nicknames = host_nil();
  // The bound of 3 is needed because a full nicknames array has no terminating null.
  int n = 0;
  while (n < 3 && frame::kModule.nicknames[n]) ++n;
  // Consing from the last nickname to the first keeps the list in table order.
  for (int i = n - 1; i >= 0; --i) nicknames = make_cons(lisp::string(frame::kModule.nicknames[i]), nicknames);
  LAOBJ* package = make_package(frame::kModule.package, nicknames, hcl_default_uselist(), 0, 0, false);
  core_initialize(package);
  int answer = 0;
  for (int i = 0; i < frame::kModule.remaining_count; ++i) {
    const frame::LoadStep& step = frame::kModule.remaining[i];
    // An answer does not stop the loop; the last step's is returned, or 0 when there are no steps.
    answer =
        step.native ? step.native() : hcl_load_and_compile_lisp(step.path, frame::kModule.library_text, false, true);
  }
  // Counted only here, so a load left by an exception stays at 0 and the next call starts over.
  ++g_load_counter;
  return answer;
}

// Does nothing until a main package is set and holds the symbol. It passes T, whereas the settings
// dialog's Reset calls the same function with NIL.
extern "C" void load_customization() {
  LAOBJ* package = LOADMODULE::instance()->get_main_package();
  if (host_null(package)) return;
  LAOBJ* symbol = find_symbol("LOAD-MODULE-CUSTOMIZATION", package);
  if (host_null(symbol)) return;
  ifuncall1(symbol, host_t());
}

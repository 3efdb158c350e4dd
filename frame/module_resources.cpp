/*
 * Keeps the module's texts by keyword and gives Lisp two functions to store and fetch them. Both
 * functions and LOADMODULE work on the one registry from instance(). Lookup by id first turns the
 * id into a key and then follows the keyword path, and a miss on either path yields the default
 * text.
 */
#include "frame/module_resources.h"

#include "frame/loadmodule.h"
#include "host/plugin/native.h"

MODULE_RESOURCES* MODULE_RESOURCES::instance() {
  static MODULE_RESOURCES* registry = new MODULE_RESOURCES();  // never destroyed
  return registry;
}

MODULE_RESOURCES::MODULE_RESOURCES() : default_text_(L"*** Requested resource unvailable!") {}

// Looks up without inserting. The reference stays valid as the map grows, because entries are
// never removed, but registering the key again changes the text behind it.
const std::wstring& MODULE_RESOURCES::operator[](LAOBJ* key) const {
  auto it = texts_.find(identity(key));
  return it == texts_.end() ? default_text_ : it->second.text;
}

const std::wstring& MODULE_RESOURCES::operator[](RESOURCE_ID id) const {
  LAOBJ* key = get_resource_key(id);
  return host_null(key) ? default_text_ : (*this)[key];
}

LAOBJ* MODULE_RESOURCES::get_resource_key(RESOURCE_ID id) const {
  // An id out of range answers NIL just as an empty slot does, so callers need a single test.
  if (id < 0 || static_cast<std::size_t>(id) >= key_table_.size()) return host_nil();
  return key_table_[static_cast<std::size_t>(id)].get();
}

void MODULE_RESOURCES::add_resource(LAOBJ* key, const std::wstring& text) {
  auto it = texts_.find(identity(key));
  if (it == texts_.end())
    texts_.emplace(identity(key), Entry{lisp::Ref(key), text});
  else
    it->second.text = text;
}

namespace {

LAOBJ* register_module_resource(int narg, LAOBJ** args) {
  if (narg % 2 != 0)
    host_error_format("Even number of arguments required! Found ~A", lisp::list({lisp::integer(narg)}));
  MODULE_RESOURCES* registry = MODULE_RESOURCES::instance();
  // From the last pair to the first: within one call the first occurrence of
  // a key is the one that stays.
  for (int i = narg - 2; i >= 0; i -= 2) {
    // With :A "x" :B "y" :A "z", "z" is stored first and "x" replaces it last, so :A ends as "x".
    // A call with no arguments skips the loop and answers T.
    if (!host_keywordp(args[i])) host_error_type(args[i], "KEYWORD");
    registry->add_resource(args[i], object_to_string(args[i + 1]));
  }
  return host_t();
}

LAOBJ* get_resource(int narg, LAOBJ** args) {
  if (narg != 1) host_error_wrong_argument_count("GET-RESOURCE");
  if (!host_keywordp(args[0])) host_error_type(args[0], "KEYWORD");
  const std::wstring& text = (*MODULE_RESOURCES::instance())[args[0]];
  // Only a key registered with an empty text answers its own name; an unregistered key has already
  // received the default text.
  if (text.empty()) return make_simple_string(host_symbol_name(args[0]).c_str());
  return make_simple_string(text.c_str());
}

}  // namespace

extern "C" void resmap_initialize() {}

extern "C" void resources_initialize() {
  // The main package must be set by now, as core_initialize does before config_initialize calls
  // this.
  LAOBJ* package = LOADMODULE::instance()->get_main_package();
  make_package_function("REGISTER-MODULE-RESOURCE", register_module_resource, package, 1);
  make_package_function("GET-RESOURCE", get_resource, package, 1);
  resmap_initialize();
}

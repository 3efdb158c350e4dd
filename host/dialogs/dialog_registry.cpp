// The declarations in force, by dialog name, and the values dialogs keep
// from run to run (:pds); declare_dialog checks a declaration, keeps it and
// has the generator make its pieces.
#include <map>

#include "host/dialogs/engine_internal.h"
#include "host/dialogs/generator.h"
#include "host/plugin/text.h"
#include "host/runtime/message_log.h"

namespace host::dialogs {

namespace {

// Keyed by the upper-case dialog name. The map is allocated once and never freed, so it stays
// usable while other static objects are destroyed at exit.
std::map<std::string, std::shared_ptr<const DialogDecl>>& registry() {
  static auto* r = new std::map<std::string, std::shared_ptr<const DialogDecl>>();
  return *r;
}

// A failed FBOUNDP call counts as unbound, so callers simply skip the optional function.
bool fbound(LAOBJ* symbol) {
  lisp::Result r = lisp::call(lisp::symbol("FBOUNDP", "COMMON-LISP"), {symbol});
  return r.ok && !lisp::is_nil(r.value());
}

void show_error(const std::string& text) { message_log().add(MessageKind::error, text); }

// A broken declaration is refused with a Lisp error naming what is wrong.
void validate(const DialogDecl& d) {
  if (d.name.empty()) lisp::error("A dialog declaration needs a name");
  if (lisp::is_nil(lisp::find_package(d.package)))
    lisp::error("Dialog ~A: there is no package ~A", {lisp::string(d.name), lisp::string(d.package)});
  for (std::size_t i = 0; i < d.vars.size(); ++i) {
    const VarDecl& v = d.vars[i];
    if (v.name.empty()) lisp::error("Dialog ~A: a variable without a name", {lisp::string(d.name)});
    // Compares with the earlier variables only, which is enough to find each pair. The comparison
    // is exact and relies on declare_dialog having lower-cased the names, so "Width" and "width"
    // collide here.
    for (std::size_t j = 0; j < i; ++j)
      if (d.vars[j].name == v.name)
        lisp::error("Dialog ~A declares ~A twice", {lisp::string(d.name), lisp::string(v.name)});
    if (v.input.kind == InputKind::subdialog && v.input.subdialog.empty())
      lisp::error("Dialog ~A: ~A calls no sub-dialog", {lisp::string(d.name), lisp::string(v.name)});
  }
  for (const std::string& m : d.exclusion)
    if (!d.find(m))
      lisp::error("Dialog ~A: the exclusion group names no variable ~A", {lisp::string(d.name), lisp::string(m)});
  if (!d.first_variable.empty() && !d.find(d.first_variable))
    lisp::error("Dialog ~A: no first variable ~A", {lisp::string(d.name), lisp::string(d.first_variable)});
}

}  // namespace

// Takes the name in any case. The shared pointer keeps a declaration alive for a run that holds
// it, even after a new declaration of the same name replaces it in the registry.
std::shared_ptr<const DialogDecl> find_dialog(const std::string& name) {
  auto it = registry().find(text::upper(name));
  return it == registry().end() ? nullptr : it->second;
}

// Names are normalised before validate, because its lookups compare exactly. Validation comes
// before registration, so a refused declaration leaves the one in force untouched.
LAOBJ* declare_dialog(DialogDecl decl) {
  decl.name = text::lower(decl.name);
  for (VarDecl& v : decl.vars) v.name = text::lower(v.name);
  for (std::string& m : decl.exclusion) m = text::lower(m);
  validate(decl);
  auto shared = std::make_shared<const DialogDecl>(std::move(decl));
  registry()[text::upper(shared->name)] = shared;
  return Generator(shared).run();
}

namespace detail {

DialogValues& dialog_values() {
  static auto* m = new DialogValues();  // lives for the process
  return *m;
}

LAOBJ* pers_symbol(const std::string& name) { return lisp::symbol(name, "PERS"); }

LAOBJ* dialog_symbol(const DialogDecl& decl) { return lisp::symbol(text::upper(decl.name), decl.package); }

void exec_hook(LAOBJ* key) { lisp::call_checked(lisp::symbol("EXEC-PERS-ENTRY", "FRAME2"), {key}); }

// The host's persistent-data store keeps the values between sessions when
// that area is present (oli::host-set-persistent-data); the session's memory
// is always kept, so a second run finds the values either way.
constexpr const char* kPdsSubkey = "DIALOG-VALUES";

// Looks in the session's memory first and asks the persistent store only when the dialog has no
// entry there. Once the store has answered with a list, even an empty one, the entry exists and
// the store is not asked again; a failed call makes no entry, so the next lookup tries again.
bool pds_value(const std::string& dialog, const std::string& var, lisp::Ref& out) {
  auto& memory = dialog_values();
  auto it = memory.find(dialog);
  if (it == memory.end()) {
    std::shared_ptr<const DialogDecl> decl = find_dialog(dialog);
    LAOBJ* getter = lisp::symbol("HOST-GET-PERSISTENT-DATA", "OLI");
    if (decl && !decl->storage_module.empty() && fbound(getter)) {
      lisp::Result r = lisp::call(getter, {lisp::string(decl->storage_module), dialog_symbol(*decl),
                                           lisp::keyword("SUBKEY"), lisp::keyword(kPdsSubkey)});
      if (r.ok && lisp::is_list(r.value())) {
        auto& values = memory[dialog];
        std::vector<lisp::Ref> items = lisp::to_vector(r.value());
        // Walks the list as key and value pairs; the i + 1 bound drops a last key without a value.
        for (std::size_t i = 0; i + 1 < items.size(); i += 2)
          if (lisp::is_symbol(items[i])) values[text::lower(lisp::symbol_name(items[i]))] = items[i + 1];
      }
    }
    it = memory.find(dialog);
    if (it == memory.end()) return false;
  }
  // A variable with no stored value returns false and leaves out unchanged, so the caller keeps
  // what it had.
  auto v = it->second.find(text::lower(var));
  if (v == it->second.end()) return false;
  out = v->second;
  return true;
}

// Merges the pairs into the remembered values, so variables not named in plist keep their earlier
// ones. The full merged set is then written to the persistent store, not just the new pairs.
void store_dialog_values(LAOBJ* dialog, LAOBJ* plist) {
  std::string d = lisp::symbol_name(dialog);
  auto& values = dialog_values()[d];
  std::vector<lisp::Ref> items = lisp::to_vector(plist);
  for (std::size_t i = 0; i + 1 < items.size(); i += 2)
    if (lisp::is_symbol(items[i])) values[text::lower(lisp::symbol_name(items[i]))] = items[i + 1];
  std::shared_ptr<const DialogDecl> decl = find_dialog(d);
  LAOBJ* setter = lisp::symbol("HOST-SET-PERSISTENT-DATA", "OLI");
  if (decl && !decl->storage_module.empty() && fbound(setter)) {
    std::vector<lisp::Ref> all;
    for (auto& [k, v] : values) {
      all.emplace_back(lisp::keyword(text::upper(k)));
      all.push_back(v);
    }
    lisp::Result r = lisp::call(setter, {lisp::string(decl->storage_module), dialog, lisp::list(all),
                                         lisp::keyword("SUBKEY"), lisp::keyword(kPdsSubkey)});
    // A store failure is only reported; the session's memory already holds the values.
    if (!r.ok) show_error(r.error);
  }
}

}  // namespace detail

}  // namespace host::dialogs

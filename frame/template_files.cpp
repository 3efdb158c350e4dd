// The module template's files: the documentation macros, the module
// constants, the start of the template functions (language resource file,
// application data, customization, help and about) and the activation file.
// The command registry, activation and the user-interface integration are in
// template_commands.cpp.
#include "frame/template_files.h"

#include <algorithm>

#include "frame/host_calls.h"
#include "frame/loadmodule.h"
#include "frame/module_values.h"
#include "frame/template_commands.h"
#include "host/plugin/text.h"

namespace frame {

namespace {

// The macros wrap a call to the matching recorder in system::if-debug and quote the leading name:
// (~~~var foo "text") becomes (system::if-debug (oli::.~~~var. 'foo "text")). ~~~fun quotes its
// first two items and needs both. ~~~pkg replaces the symbol *package* by the package current at
// expansion. Too few items go to host-invalid-macro-call with the whole form. The export at the
// end makes the names usable in packages that use this one.
constexpr const char* kDocMacros = R"LISP(
(in-package "HOST-DOC-TOOLS")
(defmacro ~~~fun (&whole form &rest items)
  (if (< (length items) 2)
      (oli::host-invalid-macro-call form)
      `(system::if-debug (oli::.~~~fun. ',(first items) ',(second items) ,@(cddr items)))))
(defmacro ~~~pkg (&whole form &rest items)
  (if (null items)
      (oli::host-invalid-macro-call form)
      (let ((name (if (eq (first items) '*package*) *package* (first items))))
        `(system::if-debug (oli::.~~~pkg. ',name ,@(rest items))))))
(defun doc-expansion (recorder form items)
  (if (null items)
      (oli::host-invalid-macro-call form)
      `(system::if-debug (,recorder ',(first items) ,@(rest items)))))
(defmacro ~~~dialog (&whole form &rest items) (doc-expansion 'oli::.~~~dialog. form items))
(defmacro ~~~feat (&whole form &rest items) (doc-expansion 'oli::.~~~feat. form items))
(defmacro ~~~struct (&whole form &rest items) (doc-expansion 'oli::.~~~struct. form items))
(defmacro ~~~type (&whole form &rest items) (doc-expansion 'oli::.~~~type. form items))
(defmacro ~~~var (&whole form &rest items) (doc-expansion 'oli::.~~~var. form items))
(defmacro ~~~class (&whole form &rest items) (doc-expansion 'oli::.~~~class. form items))
(export '(~~~fun ~~~dialog ~~~feat ~~~pkg ~~~struct ~~~type ~~~var ~~~class))
)LISP";

// The export lists end with nullptr, which is where open_template_file stops; a list without it
// would be read past its end.
constexpr const char* kCoreConfigExports[] = {"+MODULE-ID+", "*USER-INTERFACE-INTEGRATION*", nullptr};
constexpr const char* kCoreExports[] = {"LOAD-MODULE-CUSTOMIZATION", "DISPLAY-MODULE-HELP", "ABOUT-MODULE",
                                        "GET-AVAILABLE-COMMANDS", nullptr};
constexpr const char* kActivationExports[] = {"ACTIVATE-MODULE", "DEACTIVATE-MODULE", "MODULE-ACTIVE-P", nullptr};

void define(const char* name, LAOBJ* value, lisp::Definition kind) {
  lisp::define_special(module_symbol(name), value, kind);
}

std::string prefix() { return kModule.file_prefix; }

// Calls GET-MODULE-MANIFEST, so the manifest function has to be defined before the template files
// are opened. A key that is not there gives NIL.
LAOBJ* manifest_value(const char* key) { return lisp::plist_get(call_module("GET-MODULE-MANIFEST", {}), kw(key)); }

// directory with names appended; a NIL directory stays relative.
LAOBJ* subdirectory(LAOBJ* directory, std::initializer_list<const char*> names) {
  std::vector<lisp::Ref> items;
  // For a NIL directory, the names "documentation", "pub" and "html" give (:RELATIVE
  // "documentation" "pub" "html"); otherwise they are appended to the elements already there.
  if (lisp::is_nil(directory)) items.emplace_back(kw("RELATIVE"));
  for (const lisp::Ref& r : lisp::to_vector(directory)) items.push_back(r);
  for (const char* n : names) items.emplace_back(lisp::string(n));
  return lisp::list(items);
}

// The installation folder: the first of the loading file's folder, its
// parent's folder named after the module, and its grandparent that holds the
// language resource file.
LAOBJ* discover_home() {
  // *LOAD-TRUENAME* has a value only while a file is being loaded; outside a load there is no
  // folder to start from and the answer is NIL.
  LAOBJ* truename = lisp::symbol_value(cl("*LOAD-TRUENAME*"));
  if (lisp::is_nil(truename)) return lisp::nil();
  std::vector<lisp::Ref> dir = lisp::to_vector(call(cl("PATHNAME-DIRECTORY"), {truename}));
  std::vector<std::vector<lisp::Ref>> candidates;
  // The list starts with a keyword such as :ABSOLUTE, which the size checks count too. For a file
  // in /a/b/c the candidates are /a/b/c, then /a/b with the manifest name appended, then /a.
  candidates.push_back(dir);
  if (dir.size() > 1) {
    std::vector<lisp::Ref> parent(dir.begin(), dir.end() - 1);
    parent.emplace_back(lisp::string(kModule.manifest_name));
    candidates.push_back(parent);
  }
  if (dir.size() > 2) candidates.emplace_back(dir.begin(), dir.end() - 2);
  LAOBJ* resource_file = module_value("+RESOURCE-FILE+");
  for (const auto& candidate : candidates) {
    LAOBJ* directory = lisp::list(candidate);
    if (file_exists(make_pathname(directory, resource_file, lisp::string("lsp")))) return directory;
  }
  // With no match +HOME+ becomes NIL, and the image and help folders derived from it are relative
  // paths.
  return lisp::nil();
}

// ---------------------------------------------------------------- customization, help, about

lisp::Values load_module_customization(const lisp::Args& a) {
  // The order sets the precedence: the factory file gives the defaults, the customization levels
  // may override them, and the persisted settings come last when asked for. Without that request
  // the answer is NIL.
  LAOBJ* answer = lisp::nil();
  in_main_package([&] {
    std::string factory_name = prefix() + "_" + lisp::to_utf8(module_value("+CUSTOMIZE-FILE+"));
    LAOBJ* factory = make_pathname(module_value("+HOME+"), lisp::string(factory_name));
    // The factory file is required. With file prefix "abc" its name is "abc_customize.lsp", while
    // the levels are looked up under the plain name.
    if (!file_exists(factory)) lisp::error(resource_text("FACTORY-CUSTOMIZATION-NOT-FOUND"), {factory});
    load_file(factory);
    load_customization_levels(module_value("+CUSTOMIZE-FILE+"));
    LAOBJ* persisted = module_symbol("LOAD-PERSISTED-MODULE-SETTINGS");
    if (!lisp::is_nil(a["with-persisted-settings"])) answer = call_if_defined(persisted);
  });
  return answer;
}

// A well-formed file URL for a local path (an absolute path keeps one slash).
std::string file_url(const std::string& path, const std::string& anchor) {
  std::string url = path.rfind('/', 0) == 0 ? "file://" + path : "file:///" + path;
  if (!anchor.empty()) url += "#" + anchor;
  return url;
}

lisp::Values display_module_help(const lisp::Args& a) {
  std::string page = "Home.html";
  if (a.supplied("page")) {
    // The default page stands in for an omitted argument only; an explicit NIL is a type error.
    if (!lisp::is_string(a["page"])) lisp::type_error(a["page"], "STRING");
    page = lisp::to_utf8(a["page"]);
  }
  // The page may carry an anchor: "Home.html#a#b" gives the file "Home.html" and the anchor "a",
  // and what follows a second # is dropped. Without a # the whole text is the file.
  std::size_t hash = page.find('#');
  std::string file = page.substr(0, hash);
  std::string anchor;
  if (hash != std::string::npos) {
    std::size_t next = page.find('#', hash + 1);
    anchor = page.substr(hash + 1, next == std::string::npos ? std::string::npos : next - hash - 1);
  }
  LAOBJ* help_file = make_pathname(module_value("+MODULE-HELP-LOCATION+"), lisp::string(file));
  std::string path = namestring(help_file);
  // A page such as "#top" has no file part. Testing for that first keeps the bare help folder from
  // being taken for a page.
  if (file.empty() || !file_exists(help_file)) {
    display_error("Help page '" + path + "' not found");
    return lisp::nil();
  }
  return call_host("OLI", "HOST-DISPLAY-URL", {lisp::string(file_url(path, anchor))});
}

// Counts characters and not bytes, so columns line up for accented text: UTF-8 continuation bytes
// have the form 10xxxxxx and are left out, which makes a two-byte letter count as one.
std::size_t characters(const std::string& utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string padded(const std::string& text, std::size_t width) {
  std::size_t n = characters(text);
  // The comparison also protects the subtraction, which is unsigned and would wrap around for text
  // wider than the column.
  return n >= width ? text : text + std::string(width - n, ' ');
}

void output(const std::string& line) { display(lisp::string(line)); }

// Prints the manifest data and then a table of settings. All rows are collected before the first
// is printed, because the column widths depend on the longest name and value.
lisp::Values about_module(const lisp::Args&) {
  LAOBJ* manifest = call_module("GET-MODULE-MANIFEST", {});
  auto field = [&](const char* key) { return lisp::princ(lisp::plist_get(manifest, kw(key))); };
  std::string title = lisp::princ(resource("MODULE-TITLE"));
  output("### About the '" + field("MODULE-NAME") + "' " + title + " Extension");
  output("### - Version:    " + field("VERSION"));
  output("### - Build Date: " + field("BUILD-DATE"));
  output("### " + field("COPYRIGHT"));
  output("### " + title + " Configuration:");

  std::vector<std::pair<std::string, std::string>> rows;
  auto add_row = [&](LAOBJ* symbol) {
    // prin1 writes values as Lisp would read them, so strings appear in quotes, unlike the
    // manifest fields above, which use princ.
    rows.emplace_back(lisp::symbol_name(symbol), lisp::prin1(lisp::symbol_value(symbol)));
  };
  for (const char* name : {"+HOME+", "+MODULE-HELP-LOCATION+", "+MODULE-IMAGES-DIR+", "+MODULE-ID+"})
    add_row(module_symbol(name));
  LAOBJ* settings = module_symbol("MODULE-SETTINGS");
  // MODULE-SETTINGS is expected to answer symbols that have values; they follow the four fixed
  // rows in the order given.
  for (const lisp::Ref& symbol : lisp::to_vector(call_if_defined(settings))) add_row(symbol);

  // These are lower bounds. The row for +MODULE-HELP-LOCATION+ alone widens the name column to 22,
  // so the heading "Setting" fits.
  std::size_t name_width = 4, value_width = 7;
  for (const auto& [name, value] : rows) {
    name_width = std::max(name_width, characters(name));
    value_width = std::max(value_width, characters(value));
  }
  auto row = [&](const std::string& name, const std::string& value) {
    return "### " + padded(name, name_width) + "| " + value;
  };
  output(row("Setting", "Value"));
  output("### " + std::string(name_width + value_width, '='));
  for (const auto& [name, value] : rows) output(row(name, value));
  return display(kw("SHOW"));
}

}  // namespace

void eval_file_source(const char* source) { lisp::checked(lisp::eval_definitions(source)); }

// Prepares the package before a template file's definitions. Symbols are exported ahead of their
// functions, which is possible because an export concerns the symbol and not its definition.
// HOST-DOC-TOOLS is listed for the macros that doctools_file defines.
void open_template_file(const char* const* exports) {
  LAOBJ* package = main_package();
  lisp::set_current_package(package);
  lisp::make_package(lisp::package_name(package), {}, {"LISP", "OLI", "HOST-DOC-TOOLS"});
  for (const char* const* name = exports; *name; ++name) lisp::export_symbol(module_symbol(*name));
}

// Answers 1 like the other file functions here; failures are raised as Lisp errors and not
// reported through this number.
int doctools_file() {
  eval_file_source(kDocMacros);
  return 1;
}

// The order of definitions matters: discover_home reads +RESOURCE-FILE+, and the image and help
// folders are built from +HOME+.
int core_config_file() {
  open_template_file(kCoreConfigExports);
  using lisp::Definition;
  std::string module_name = lisp::to_utf8(manifest_value("MODULE-NAME"));
  define("+MODULE-ID+", lisp::string(text::upper(module_name)), Definition::constant);
  define("+CUSTOMIZE-FILE+", lisp::string("customize.lsp"), Definition::constant);
  // One language is installed: its resource file has the base name itself.
  define("+RESOURCE-FILE+", lisp::string(prefix() + "_resources"), Definition::constant);
  // A +HOME+ set beforehand wins, and the search of the folders is then not made at all.
  if (!lisp::boundp(module_symbol("+HOME+"))) define("+HOME+", discover_home(), Definition::when_unbound);
  LAOBJ* home = module_value("+HOME+");
  define("+MODULE-IMAGES-DIR+", subdirectory(home, {kModule.images_dir}), Definition::constant);
  define("+MODULE-HELP-LOCATION+", subdirectory(home, {"documentation", "pub", "html"}), Definition::constant);
  define("*USER-INTERFACE-INTEGRATION*", kw("FLUENTUI"), Definition::every_load);
  // The caller may have named the dialog before this file runs, so its value must survive; NIL
  // stands for a module without settings.
  define("+MODULE-SETTINGS-DIALOG+", lisp::nil(), Definition::when_unbound);
  define("+EXTENSION-CMD-GROUP-ID+", lisp::string("HOSTEXTENSION"), Definition::constant);
  return 1;
}

int core_file() {
  open_template_file(kCoreExports);
  // The resource file comes first because the application data below, and later the command
  // titles, are taken from its resources. A missing file ends the load with an error.
  LAOBJ* resource_file = make_pathname(module_value("+HOME+"), module_value("+RESOURCE-FILE+"), lisp::string("lsp"));
  if (!file_exists(resource_file)) lisp::error("The module resource file '~A' is missing!", {resource_file});
  load_file(resource_file);
  call_host(
      "OLI", "HOST-ADD-APPLICATION-DATA",
      {module_value("+MODULE-ID+"), manifest_value("MODULE-NAME"), lisp::string(prefix()), resource("MODULE-TITLE")});
  LAOBJ* package = main_package();
  lisp::defun(package, "LOAD-MODULE-CUSTOMIZATION", "(&optional with-persisted-settings)", load_module_customization);
  lisp::defun(package, "DISPLAY-MODULE-HELP", "(&optional page)", display_module_help);
  lisp::defun(package, "ABOUT-MODULE", "()", about_module);
  define_command_registry();
  define_user_interface_functions();
  return 1;
}

// Customization runs before define_activation, which reads the settings dialog's name while
// building the command groups. T asks for the persisted settings too. core_file must have run,
// since it defines LOAD-MODULE-CUSTOMIZATION and the registry.
int activation_file() {
  open_template_file(kActivationExports);
  call_module("LOAD-MODULE-CUSTOMIZATION", {lisp::t()});
  define_activation();
  return 1;
}

// For a template file that has nothing to define: it reports the same 1 as the others and leaves
// the current package alone.
int empty_file() { return 1; }

}  // namespace frame

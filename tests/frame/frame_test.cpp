/*
 * Checks how the host loads the two plug-in modules and what each offers once loaded. Modules are
 * opened as shared libraries and then initialized, which loads their Lisp files in a fixed order;
 * the tests compare that order and then evaluate Lisp forms, matching the printed result. The
 * callbacks and exported symbols are reached from the C++ side through the module manager and
 * dlsym. Packages, registries and the list of loaded files belong to the process, so tests that
 * depend on a first load skip themselves when they do not get one.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "host/app/host.h"
#include "host/lisp/bridge.h"
#include "host/plugin/native.h"
#include "host/runtime/modules.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace {

// Cuts each path behind its last slash. A name without a slash stays whole, since npos + 1 wraps
// to 0.
std::vector<std::string> loaded_basenames() {
  std::vector<std::string> names;
  for (const std::string& f : host::loaded_files()) names.push_back(f.substr(f.find_last_of('/') + 1));
  return names;
}

bool contains(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

TEST(Frame, FirstInitLoadsInOrderLaterCallsOnlyCount) {
  // The count of 1 and the exact file list below hold just in a process where no module has been
  // loaded yet.
  SKIP_UNLESS_FIRST_LOAD();
  const host::Module& cables = test::open_module("lumo_cables");
  EXPECT_EQ(host::init_module(cables), 1);
  std::vector<std::string> order = {"kro_doctools",     "kro_core_config", "kro_core", "kro_config",
                                    "kro_settings_dia", "lumo_cables",     "kro"};
  EXPECT_EQ(loaded_basenames(), order);
  // The list keeps full paths without an extension, and the documentation tools come first.
  EXPECT_EQ(host::loaded_files().front(), std::string(MODULE_ROOT) + "/share/lumo_cables/core/lsp/kro_doctools");
  // Further calls raise the count to 2 and 3, and the file list compared after them must not have
  // grown.
  EXPECT_EQ(host::init_module(cables), 2);
  EXPECT_EQ(host::init_module(cables), 3);
  EXPECT_EQ(loaded_basenames(), order);
  // SORT may destroy its argument, so it works on a copy and not on a list that may belong to the
  // package itself.
  EXPECT_EQ(test::printed("(sort (copy-list (package-nicknames \"LUMO-CABLES\")) #'string<)"),
            "(\"KRO\" \"LUMO_CABLES\")");
  EXPECT_EQ(test::printed("(mapcar #'package-name (package-use-list \"KRO\"))"),
            "(\"HOST-DOC-TOOLS\" \"OLI\" \"COMMON-LISP\")");
  // A module file binds *package* while it loads, as LOAD does.
  EXPECT_EQ(test::printed("(package-name *package*)"), "\"COMMON-LISP-USER\"");
}

TEST(Frame, ToolsLoadItsNativeStepsInPlace) {
  SKIP_UNLESS_FIRST_LOAD();
  EXPECT_EQ(host::init_module(test::open_module("mirt_tools")), 1);
  // The steps approximate_edge and sysid have to appear between the settings file and the closing
  // mitl file, not before or after the whole sequence.
  std::vector<std::string> order = {"mitl_doctools",     "mitl_core_config", "mitl_core", "mitl_config",
                                    "mitl_settings_dia", "approximate_edge", "sysid",     "mitl"};
  EXPECT_EQ(loaded_basenames(), order);
}

TEST(Frame, DocumentationPackageComesFromWhicheverModuleLoadsFirst) {
  SKIP_UNLESS_FIRST_LOAD();
  // The order of these two calls is the point of the test: the tools module brings the
  // documentation package, so the cable module has to leave out its own file.
  host::init_module(test::open_module("mirt_tools"));
  host::init_module(test::open_module("lumo_cables"));
  std::vector<std::string> files = loaded_basenames();
  EXPECT_TRUE(contains(files, "mitl_doctools"));
  EXPECT_FALSE(contains(files, "kro_doctools"));
  EXPECT_EQ(test::printed("(package-nicknames \"HOST-DOC-TOOLS\")"), "(\"HDT\")");
  // One expansion step shows the name and the argument list passed on quoted, so documenting a
  // variable does not evaluate it.
  EXPECT_EQ(test::printed("(macroexpand-1 '(hdt:~~~var *x* \"doc\"))"), "(SI::IF-DEBUG (OLI::.~~~VAR. '*X* \"doc\"))");
  EXPECT_EQ(test::printed("(macroexpand-1 '(hdt:~~~fun f (x) \"doc\"))"),
            "(SI::IF-DEBUG (OLI::.~~~FUN. 'F '(X) \"doc\"))");
  // A missing argument is refused while the macro expands; handler-case turns the error into a
  // keyword that can be compared.
  EXPECT_EQ(test::printed("(handler-case (macroexpand-1 '(hdt:~~~fun f)) (error () :invalid))"), ":INVALID");
  EXPECT_EQ(test::printed("(handler-case (macroexpand-1 '(hdt:~~~var)) (error () :invalid))"), ":INVALID");
  EXPECT_EQ(test::printed("(hdt:~~~var *x* \"outside debug builds it does nothing\")"), "NIL");
}

TEST(Frame, ManifestIsFreshOnEveryCall) {
  test::load_module("lumo_cables");
  test::load_module("mirt_tools");
  EXPECT_EQ(test::printed("(kro::get-module-manifest)"),
            "(:MODULE-NAME \"lumo_cables\" :VERSION \"15.1.6\" :BUILD-DATE \"Mar  3 2024\" :COPYRIGHT "
            "\"Copyright (c) the lumo_cables developers. All rights reserved.\")");
  EXPECT_EQ(test::printed("(getf (mitl::get-module-manifest) :build-date)"), "\"May 22 2022\"");
  // Two manifests are equal in content, but their name strings are different objects, so changing
  // one leaves the next call's answer intact.
  EXPECT_EQ(test::printed("(let ((a (kro::get-module-manifest)) (b (kro::get-module-manifest)))"
                          " (list (equal a b) (eq (second a) (second b))))"),
            "(T NIL)");
  EXPECT_EQ(test::printed("(handler-case (kro::get-module-manifest 1) (program-error () :argument-count))"),
            ":ARGUMENT-COUNT");
}

TEST(Frame, ResourceRegistry) {
  test::load_module("lumo_cables");
  test::load_module("mirt_tools");
  // The cases run from top to bottom on one registry and build on each other: :a is stored as "x"
  // and later replaced by "z". Where a key occurs twice in one call, "y" is stored first and "x"
  // over it, so the first pair wins. An odd argument count is refused before anything is stored,
  // which is why :b stays unknown. An empty text falls back to the name of its key, and the number
  // 42 comes back as a string.
  struct Case {
    const char* form;
    const char* printed;
  } cases[] = {
      {"(kro::get-resource :no-such-key)", "\"*** Requested resource unvailable!\""},
      {"(kro::register-module-resource)", "T"},
      {"(progn (kro::register-module-resource :module-title \"\") (kro::get-resource :module-title))",
       "\"MODULE-TITLE\""},
      {"(progn (kro::register-module-resource :a \"x\" :a \"y\") (kro::get-resource :a))", "\"x\""},
      {"(progn (kro::register-module-resource :a \"z\") (kro::get-resource :a))", "\"z\""},
      {"(handler-case (kro::register-module-resource :b \"x\" :c) (error (c) (princ-to-string c)))",
       "\"Even number of arguments required! Found 3\""},
      {"(kro::get-resource :b)", "\"*** Requested resource unvailable!\""},
      // Pairs are taken from the last: the ones after a bad key are stored.
      {"(handler-case (kro::register-module-resource :d \"1\" 5 \"2\" :e \"3\") (type-error () :type-error))",
       ":TYPE-ERROR"},
      {"(list (kro::get-resource :d) (kro::get-resource :e))", "(\"*** Requested resource unvailable!\" \"3\")"},
      {"(progn (kro::register-module-resource :n 42 :w \"Grüße\") (list (kro::get-resource :n) (kro::get-resource "
       ":w)))",
       "(\"42\" \"Grüße\")"},
      {"(handler-case (kro::get-resource \"a\") (type-error () :type-error))", ":TYPE-ERROR"},
      {"(handler-case (kro::get-resource :a :b) (program-error () :argument-count))", ":ARGUMENT-COUNT"},
      {"(eq (kro::get-resource :a) (kro::get-resource :a))", "NIL"},
  };
  for (const Case& c : cases) EXPECT_EQ(test::printed(c.form), c.printed) << c.form;
  // The tools module's registry is its own.
  EXPECT_EQ(test::printed("(mitl::get-resource :a)"), "\"*** Requested resource unvailable!\"");
}

TEST(Frame, ModuleManagerCallbacks) {
  test::open_module("lumo_cables");
  test::open_module("mirt_tools");
  // The test does not call init_module itself; it relies on opening the libraries for the manager
  // to know both modules.
  const MOD_INFO* cables = dsm_module_manager.find("LUMO_CABLES");
  const MOD_INFO* tools = dsm_module_manager.find("MIRT_TOOLS");
  ASSERT_NE(cables, nullptr);
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(cables->version, "15.1.6");
  EXPECT_EQ(tools->version, "1.3.4");
  EXPECT_EQ(std::wstring(cables->inq_msg()), L"*** Requested resource unvailable!");
  // The key slot is NIL: the id callback answers the module name, never fails.
  EXPECT_EQ(std::wstring(cables->inq_id()), L"LUMO_CABLES");
  EXPECT_EQ(std::wstring(tools->inq_id()), L"MIRT_TOOLS");
  // The manager hands out a pointer to const, while the callback takes a mutable one.
  EXPECT_THROW(cables->throw_error(const_cast<MOD_INFO*>(cables)), HOST_EXCEPTION);
  auto guards = host_thread_notification_guards();
  EXPECT_TRUE(contains(guards, "lumo_cables_module"));
  EXPECT_TRUE(contains(guards, "mirt_tools_module"));
  // The symbol is an int variable and not a function, so its address is cast to int*. A missing
  // symbol gives null, hence the assertion before it is read.
  auto* flavour = static_cast<int*>(dlsym(test::open_module("lumo_cables").handle, "EnforceFlavour"));
  ASSERT_NE(flavour, nullptr);
  EXPECT_EQ(*flavour, ThisIsModeling());
}

TEST(Frame, LoaderNamesAMissingFileAndCustomizationEntryIsQuietWithoutItsFunction) {
  test::load_module("lumo_cables");
  const host::Module& cables = test::open_module("lumo_cables");
  // Caught by hand instead of with EXPECT_THROW, because the text of the error is checked too: it
  // must contain the path as the caller gave it.
  try {
    hcl_load_and_compile_lisp("lumo_cables/lsp/no_such_file", "lumo_cables/l", false, true);
    FAIL() << "a missing file must fail";
  } catch (const lisp::Error& e) {
    EXPECT_NE(std::string(e.what()).find("lumo_cables/lsp/no_such_file"), std::string::npos);
  }
  auto load_customization = reinterpret_cast<void (*)()>(dlsym(cables.handle, "load_customization"));
  ASSERT_NE(load_customization, nullptr);
  // Once the symbol is out of the package, a lookup by name no longer finds the function. Nothing
  // here puts it back, so this comes last.
  test::step("(unintern 'kro::load-module-customization \"KRO\")");
  EXPECT_NO_THROW(load_customization());
}

// The module template of both plug-ins: constants, customization levels,
// help, about, command groups, activation and what each user-interface level
// puts into the host. Forms are evaluated as a customization file would.
//
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/lisp/bridge.h"
#include "host/runtime/message_log.h"
#include "host/runtime/modules.h"
#include "host/ui/user_interface.h"
#include "tests/support/lisp_eval.h"
#include "tests/support/modules.h"

namespace fs = std::filesystem;

namespace {

// Printing through Lisp adds the quotes and escapes the quotes and backslashes inside, so the
// result can be read back as a string.
std::string quoted(const std::string& s) { return lisp::prin1(lisp::string(s)); }

// The directory list of a folder, as +home+ holds it.
std::string directory_list(const fs::path& dir) {
  std::string out = "(:ABSOLUTE";
  // relative_path drops the root slash, which :ABSOLUTE already stands for: /tmp/a becomes
  // (:ABSOLUTE "tmp" "a").
  for (const auto& part : dir.relative_path()) out += " " + quoted(part.string());
  return out + ")";
}

// Nothing of the user's own settings or customization reaches a test: the
// store is this process's (empty) folder, and only the folders a test names
// are customization levels. Set before the host starts.
const bool kIsolated = [] {
  // Static, so the exit handler below can use it without a capture, and never deleted, so it is
  // still valid when that handler runs.
  static const std::string* home = new std::string("/tmp/template_test_home_" + std::to_string(getpid()));
  setenv("MODELER_HOME", home->c_str(), 1);
  for (const char* v : {"MODELER_CORP_DIR", "MODELER_SITE_DIR", "MODELER_USER_DIR"}) unsetenv(v);
  std::atexit([] { std::filesystem::remove_all(*home); });
  return true;
}();

// A folder of its own for one test, removed at the end.
class Scratch {
 public:
  // The name depends on the process alone, so two of these objects alive at once would share one
  // folder, and the second would empty the first's.
  Scratch() : dir_(fs::temp_directory_path() / ("template_test_" + std::to_string(getpid()))) {
    // A folder left by a killed run with the same process id would otherwise mix its files into
    // this test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Runs as well when an ASSERT leaves the test early.
  ~Scratch() { fs::remove_all(dir_); }
  const fs::path& dir() const { return dir_; }
  void write(const fs::path& relative, const std::string& text) const {
    // An output stream does not create folders, so the parents are made first, for instance
    // corp/lumo_cables for corp/lumo_cables/customize.lsp.
    fs::create_directories((dir_ / relative).parent_path());
    std::ofstream(dir_ / relative) << text;
  }

 private:
  fs::path dir_;
};

// Installs a copy of the cable module's installation folder under the scratch
// folder and makes it the module's home before the module loads (a value
// given before loading wins).
fs::path install_cables_copy(const Scratch& scratch) {
  fs::path home = scratch.dir() / "lumo_cables";
  // The files come from the source tree, and the tests then edit or delete files in the copy
  // without touching the installation.
  fs::copy(fs::path(SOURCE_ROOT) / "share" / "lumo_cables", home, fs::copy_options::recursive);
  // The package has to exist before the next form is read, since the reader resolves the prefix
  // lumo-cables:: at once. That is why these are two steps and not one.
  test::step("(make-package \"LUMO-CABLES\" :nicknames '(\"LUMO_CABLES\" \"KRO\") :use '(\"LISP\" \"OLI\"))");
  test::step("(defparameter lumo-cables::+home+ '" + directory_list(home) + ")");
  return home;
}

// The path names the tab and then the group. The result is null while the group is not in the
// ribbon, which the tests use as the sign of an inactive module.
const host::UiControl* cable_group() { return host::user_interface().find_control({"HOSTEXTENSION", "LUMO_CABLES"}); }

// ------------------------------------------------------------------ constants

TEST(Template, ConstantsAndApplicationData) {
  test::load_module("lumo_cables");
  test::load_module("mirt_tools");
  fs::path share = fs::path(MODULE_ROOT) / "share";
  // The expected text is a std::string because several values are built by directory_list. Note
  // that +home+ is deliberately no constant, unlike +module-id+: install_cables_copy depends on
  // being able to set it before the load. The image folders differ too, bitmaps for one module and
  // images for the other.
  struct Case {
    const char* form;
    std::string printed;
  } cases[] = {
      {"kro:+module-id+", "\"LUMO_CABLES\""},
      {"mitl:+module-id+", "\"MIRT_TOOLS\""},
      {"kro::+customize-file+", "\"customize.lsp\""},
      {"(list kro::+resource-file+ mitl::+resource-file+)", "(\"kro_resources\" \"mitl_resources\")"},
      {"kro::+home+", directory_list(share / "lumo_cables")},
      {"mitl::+home+", directory_list(share / "mirt_tools")},
      {"kro::+module-images-dir+", directory_list(share / "lumo_cables" / "bitmaps")},
      {"mitl::+module-images-dir+", directory_list(share / "mirt_tools" / "images")},
      {"kro::+module-help-location+", directory_list(share / "lumo_cables" / "documentation" / "pub" / "html")},
      {"(list kro:*user-interface-integration* mitl:*user-interface-integration*)", "(:FLUENTUI :FLUENTUI)"},
      {"(list kro::+module-settings-dialog+ mitl::+module-settings-dialog+)", "(\"KRO_SETTINGS\" \"MITL_SETTINGS\")"},
      {"kro::+extension-cmd-group-id+", "\"HOSTEXTENSION\""},
      {"(list (constantp 'kro:+module-id+) (constantp 'kro::+home+))", "(T NIL)"},
      {"(mapcar (lambda (s) (nth-value 1 (find-symbol s \"KRO\"))) '(\"+MODULE-ID+\" \"ACTIVATE-MODULE\" "
       "\"LOAD-MODULE-CUSTOMIZATION\" \"GET-AVAILABLE-COMMANDS\" \"REGISTER-COMMAND-GROUP\"))",
       "(:EXTERNAL :EXTERNAL :EXTERNAL :EXTERNAL :INTERNAL)"},
      {"(oli::host-ui-list :application-data)",
       "((\"LUMO_CABLES\" \"lumo_cables\" \"kro\" \"Trelvix Cables\") (\"MIRT_TOOLS\" \"mirt_tools\" \"mitl\" \"MIRT "
       "Tools\"))"},
  };
  // The form is added to the message, as the line number is the same for each case.
  for (const Case& c : cases) EXPECT_EQ(test::printed(c.form), c.printed) << c.form;
}

TEST(Template, AfterLoadingTheModuleIsInactiveWithItsToggleOff) {
  test::load_module("lumo_cables");
  test::load_module("mirt_tools");
  EXPECT_EQ(test::printed("(list (kro:module-active-p) (kro:get-available-commands) (mitl:module-active-p))"),
            "(NIL NIL NIL)");
  // Both modules are loaded, but just the cable module has a toggle in the controller.
  EXPECT_EQ(test::printed("(oli::host-ui-list :module-controller)"),
            "((\"MIRT-EXTENSION-MODULES\" \"Extension Modules\" (\"LUMO_CABLES\" \"Trelvix Cables\" :OFF)))");
  // Loading alone registers no commands and builds no ribbon; both wait for the activation.
  EXPECT_TRUE(host::user_interface().commands().empty());
  EXPECT_TRUE(host::user_interface().ribbon().children.empty());
}

// ------------------------------------------------------------------ activation by level

struct LevelCase {
  // Spliced into a setq form as it stands, so the text includes the colon of the keyword.
  const char* level;
  bool ribbon_group, settings_entry, help_entry;
  // Button titles in the order in which the toolbox shows them; an empty list means no buttons.
  std::vector<std::string> toolbox;
};

// The levels follow each other in one process, so each round also depends on the one before having
// removed its controls. The checks after the deactivation therefore cover the starting point of
// the next round.
TEST(Template, UserInterfaceAfterActivationAndDeactivationAtEachLevel) {
  const LevelCase cases[] = {
      {":fluentui", true, true, true, {}},
      {":toolbox", false, true, true, {"Rigid Cable", "About"}},
      {":custom", false, true, true, {}},
      {":none", false, false, false, {}},
  };
  test::load_module("lumo_cables");
  host::UserInterface& ui = host::user_interface();
  // Names from the top of the ribbon down to the Extensions sub-menu that holds one settings entry
  // for each module.
  const std::vector<std::string> settings_menu = {"MAIN", "MAIN", "REGISTERED-SETTINGS", "HOSTEXTENSION"};
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.level);
    // The level is set while the module is inactive, since activate-module is the step that turns
    // it into controls.
    test::step(std::string("(setq kro:*user-interface-integration* ") + c.level + ")");
    EXPECT_EQ(test::printed("(kro:activate-module)"), "T");
    EXPECT_EQ(test::printed("(kro:module-active-p)"), "T");
    // The same four commands are registered at each level, even :none: settings, cable,
    // documentation and about. The level decides where they are shown, not whether they exist.
    EXPECT_EQ(ui.commands().size(), 4u);
    for (const host::AvailableCommand& command : ui.commands()) EXPECT_TRUE(ui.enabled(command.name));
    EXPECT_EQ(cable_group() != nullptr, c.ribbon_group);
    const host::UiControl* menu = ui.find_control(settings_menu);
    // The sub-menu itself can be missing, as it may be at :none, so the pointer is tested before
    // its child is looked up.
    EXPECT_EQ(menu && menu->child("LUMO_CABLES-MODULE-SETTINGS"), c.settings_entry);
    EXPECT_EQ(test::printed("(oli::host-ui-list :help-menu)"), c.help_entry ? "(\"LUMO_CABLES-MODULE-DOCS\")" : "NIL");
    std::vector<std::string> toolbox;
    for (const host::ToolboxButton& b : ui.toolbox) toolbox.push_back(b.title);
    EXPECT_EQ(toolbox, c.toolbox);
    EXPECT_EQ(test::printed("(oli::host-ui-list :module-controller)"),
              "((\"MIRT-EXTENSION-MODULES\" \"Extension Modules\" (\"LUMO_CABLES\" \"Trelvix Cables\" :ON)))");

    EXPECT_EQ(test::printed("(kro:deactivate-module)"), "T");
    EXPECT_EQ(test::printed("(kro:module-active-p)"), "NIL");
    EXPECT_EQ(ui.commands().size(), 4u);  // they stay registered, disabled
    for (const host::AvailableCommand& command : ui.commands()) EXPECT_FALSE(ui.enabled(command.name));
    EXPECT_EQ(cable_group(), nullptr);
    // Looked up again, because the deactivation may have removed the control the earlier pointer
    // refers to.
    menu = ui.find_control(settings_menu);
    // Both outcomes are accepted: the sub-menu is gone, or it is still there without entries.
    EXPECT_TRUE(!menu || menu->children.empty());
    EXPECT_TRUE(ui.help_menu.empty());
    EXPECT_TRUE(ui.toolbox.empty());
    EXPECT_EQ(test::printed("(oli::host-ui-list :module-controller)"),
              "((\"MIRT-EXTENSION-MODULES\" \"Extension Modules\" (\"LUMO_CABLES\" \"Trelvix Cables\" :OFF)))");
  }
}

TEST(Template, FluentuiRibbonGroupOfTheCableModule) {
  test::load_module("lumo_cables");
  EXPECT_EQ(test::printed("(kro:activate-module)"), "T");
  // The settings command has no button of its own: it is the launch button of the group.
  // Documentation and about share the split button titled Help.
  EXPECT_EQ(test::printed("(oli::host-ui-list :ribbon \"HOSTEXTENSION\")"),
            "(:TAB \"HOSTEXTENSION\" \"MIRT Extensions\" (:GROUP \"LUMO_CABLES\" \"Trelvix Cables\" :LAUNCH "
            "\"LUMO_CABLES-MODULE-SETTINGS\" (:LARGE-BUTTON \"LUMO_CABLES-CABLES\") (:SPLIT-BUTTON \"Help\" "
            "\"LUMO_CABLES-MODULE-DOCS\" \"LUMO_CABLES-ABOUT-MODULE\")))");
  EXPECT_EQ(host::user_interface().ribbon().child("HOSTEXTENSION")->application, "Modeler");
  // With a group key the answer is that group alone: key, title and the three-part names of its
  // commands. Without a key the groups are listed, and an unknown key gives NIL.
  EXPECT_EQ(test::printed("(kro:get-available-commands :help)"),
            "(:HELP \"Help\" (\"LUMO_CABLES\" \"HOSTEXTENSION\" \"LUMO_CABLES-MODULE-DOCS\") (\"LUMO_CABLES\" "
            "\"HOSTEXTENSION\" \"LUMO_CABLES-ABOUT-MODULE\"))");
  EXPECT_EQ(test::printed("(mapcar #'car (kro:get-available-commands))"), "(:CABLES :HELP :SETTINGS)");
  EXPECT_EQ(test::printed("(kro:get-available-commands :nothing)"), "NIL");

  // Each group's last command updates the host's unknown commands.
  host::UserInterface& ui = host::user_interface();
  // A command is found by module, command group and id together; the lambda fills in the first
  // two.
  auto command = [&](const char* id) { return ui.find_command({"LUMO_CABLES", "HOSTEXTENSION", id}); };
  // Asserted up front, because the checks below dereference the result without testing it again.
  for (const char* id :
       {"LUMO_CABLES-MODULE-SETTINGS", "LUMO_CABLES-CABLES", "LUMO_CABLES-ABOUT-MODULE", "LUMO_CABLES-MODULE-DOCS"})
    ASSERT_TRUE(command(id)) << id;
  EXPECT_TRUE(command("LUMO_CABLES-MODULE-SETTINGS")->update_unknown_commands);
  EXPECT_TRUE(command("LUMO_CABLES-CABLES")->update_unknown_commands);
  EXPECT_TRUE(command("LUMO_CABLES-ABOUT-MODULE")->update_unknown_commands);
  // Documentation comes before about in the help group, so it is not the last command and does not
  // trigger the update.
  EXPECT_FALSE(command("LUMO_CABLES-MODULE-DOCS")->update_unknown_commands);
  EXPECT_EQ(command("LUMO_CABLES-CABLES")->title, "Rigid Cable");
  EXPECT_EQ(command("LUMO_CABLES-CABLES")->group_title, "MIRT Extensions");
  EXPECT_EQ(command("LUMO_CABLES-CABLES")->image,
            (fs::path(MODULE_ROOT) / "share/lumo_cables/bitmaps/rigid_cable.bmp").string());
  // The path above is compared as text; this makes sure that the bitmap is really there.
  EXPECT_TRUE(fs::exists(command("LUMO_CABLES-CABLES")->image));
  // The action is a plain string, the name of the dialog, and not a form to evaluate. It is the
  // value +module-settings-dialog+ holds.
  EXPECT_EQ(lisp::prin1(command("LUMO_CABLES-MODULE-SETTINGS")->action), "\"KRO_SETTINGS\"");

  // The launch button and the Extensions settings entry run the settings
  // dialog; the cable button starts the cable dialog.
  EXPECT_EQ(test::printed("(oli::host-ui-press-launch-button \"LUMO_CABLES\")"), "T");
  EXPECT_EQ(test::printed("(oli::host-ui-press-ribbon-button \"LUMO_CABLES-CABLES\")"), "T");
}

TEST(Template, ASecondActivationAddsNothing) {
  test::load_module("lumo_cables");
  test::load_module("mirt_tools");
  EXPECT_EQ(test::printed("(kro:activate-module)"), "T");
  // The ribbon, the help menu and the command groups are captured as one printed text, so a
  // duplicate or a changed order anywhere in them shows up as a difference.
  std::string before =
      test::printed("(list (oli::host-ui-list :ribbon) (oli::host-ui-list :help-menu) (kro:get-available-commands))");
  // Counted separately, because the host's command list is not part of the printed text.
  std::size_t commands = host::user_interface().commands().size();
  EXPECT_EQ(test::printed("(kro:activate-module)"), "T");
  EXPECT_EQ(
      test::printed("(list (oli::host-ui-list :ribbon) (oli::host-ui-list :help-menu) (kro:get-available-commands))"),
      before);
  EXPECT_EQ(host::user_interface().commands().size(), commands);
  // Nor does a registration made again by hand.
  EXPECT_EQ(test::printed("(kro::add-module-fluentui)"), "NIL");
  // NIL tells the caller that nothing was added, in contrast to the T that a first registration by
  // hand gives in the button test further down.
  EXPECT_EQ(test::printed("(kro::register-module-settings-dialog)"), "NIL");
  EXPECT_EQ(
      test::printed("(list (oli::host-ui-list :ribbon) (oli::host-ui-list :help-menu) (kro:get-available-commands))"),
      before);

  // The tools module answers NIL when it was active already.
  EXPECT_EQ(test::printed("(mitl:activate-module)"), "T");
  EXPECT_EQ(test::printed("(mitl:activate-module)"), "NIL");
  // This module has no command group besides help and settings, so its ribbon group consists of
  // the launch button and the Help button.
  EXPECT_EQ(test::printed("(oli::host-ui-list :ribbon \"HOSTEXTENSION\" \"MIRT_TOOLS\")"),
            "(:GROUP \"MIRT_TOOLS\" \"MIRT Tools\" :LAUNCH \"MIRT_TOOLS-MODULE-SETTINGS\" (:SPLIT-BUTTON \"Help\" "
            "\"MIRT_TOOLS-MODULE-DOCS\" \"MIRT_TOOLS-ABOUT-MODULE\"))");
  EXPECT_EQ(test::printed("(mapcar #'car (mitl:get-available-commands))"), "(:HELP :SETTINGS)");
  // Both modules share the Extensions tab and its settings sub-menu, an entry each.
  EXPECT_EQ(test::printed("(oli::host-ui-list :ribbon \"MAIN\" \"MAIN\" \"REGISTERED-SETTINGS\" \"HOSTEXTENSION\")"),
            "(:MENU \"HOSTEXTENSION\" \"MIRT Extensions\" (:ITEM \"LUMO_CABLES-MODULE-SETTINGS\" "
            "\"LUMO_CABLES-MODULE-SETTINGS\") (:ITEM \"MIRT_TOOLS-MODULE-SETTINGS\" \"MIRT_TOOLS-MODULE-SETTINGS\"))");
  EXPECT_EQ(test::printed("(mitl:deactivate-module)"), "T");
  // Switching off one module must leave the other's group on the shared tab.
  EXPECT_NE(cable_group(), nullptr);
}

TEST(Template, DeactivatingBeforeTheFirstActivationRemovesWhatExistsAndAnswersT) {
  test::load_module("lumo_cables");
  test::load_module("mirt_tools");
  // Emptied first, so the check below proves that deactivating an inactive module is silent.
  host::message_log().clear();
  EXPECT_EQ(test::printed("(kro:deactivate-module)"), "T");
  EXPECT_EQ(test::printed("(mitl:deactivate-module)"), "T");
  // Unregistering a settings dialog that was not registered answers NIL and raises no error.
  EXPECT_EQ(test::printed("(list (kro:module-active-p) (kro::unregister-module-settings-dialog))"), "(NIL NIL)");
  EXPECT_TRUE(host::message_log().entries().empty());
  // Activation afterwards works as usual.
  EXPECT_EQ(test::printed("(kro:activate-module)"), "T");
  EXPECT_NE(cable_group(), nullptr);
}

TEST(Template, ButtonShapesByCommandCount) {
  test::load_module("lumo_cables");
  // At :none the activation registers the commands but builds no ribbon group. That leaves room to
  // add the test groups first and then build the ribbon by hand, once.
  test::step("(setq kro:*user-interface-integration* :none)");
  test::step("(kro:activate-module)");
  // Groups of 0 to 5 commands, all with the cable command's texts.
  test::step(R"LISP(
(defun cl-user::test-group (id n)
  (list* id :cables-cmd-group-title
         (loop for i from 1 to n
               collect (list :cmd-id (format nil "~A~D" id i) :commandtitle :rigid-cables-cmd-title
                             :description :rigid-cables-cmd-description :action "RIGID_CABLE"))))
)LISP");
  // The count doubles as the name: group :g2 gets the commands G21 and G22, which the host knows
  // as LUMO_CABLES-G21 and LUMO_CABLES-G22.
  for (int n = 0; n <= 5; ++n)
    test::step("(kro::register-command-group (cl-user::test-group :g" + std::to_string(n) + " " + std::to_string(n) +
               "))");
  EXPECT_EQ(test::printed("(kro::add-module-fluentui)"), "T");
  // nthcdr 5 skips :GROUP, the id, the title, :LAUNCH and the launch command, leaving the buttons.
  // The group registered last comes first. The shape follows the count: no command gives nothing,
  // one a large button, two or three a button each, four or more a large split button. Help has
  // two commands and is still a split button.
  EXPECT_EQ(test::printed("(nthcdr 5 (oli::host-ui-list :ribbon \"HOSTEXTENSION\" \"LUMO_CABLES\"))"),
            "((:LARGE-SPLIT-BUTTON \"Cables\" \"LUMO_CABLES-G51\" \"LUMO_CABLES-G52\" \"LUMO_CABLES-G53\" "
            "\"LUMO_CABLES-G54\" \"LUMO_CABLES-G55\") "
            "(:LARGE-SPLIT-BUTTON \"Cables\" \"LUMO_CABLES-G41\" \"LUMO_CABLES-G42\" \"LUMO_CABLES-G43\" "
            "\"LUMO_CABLES-G44\") "
            "(:BUTTON \"LUMO_CABLES-G31\") (:BUTTON \"LUMO_CABLES-G32\") (:BUTTON \"LUMO_CABLES-G33\") "
            "(:BUTTON \"LUMO_CABLES-G21\") (:BUTTON \"LUMO_CABLES-G22\") "
            "(:LARGE-BUTTON \"LUMO_CABLES-G11\") "
            "(:LARGE-BUTTON \"LUMO_CABLES-CABLES\") "
            "(:SPLIT-BUTTON \"Help\" \"LUMO_CABLES-MODULE-DOCS\" \"LUMO_CABLES-ABOUT-MODULE\"))");
  // A group definition without its label is refused, naming the call.
  EXPECT_NE(test::printed("(kro::register-command-group '(:only-id))").find("REGISTER-COMMAND-GROUP"),
            std::string::npos);
  // Here the label is present but the command has no more than an id, which is refused as well.
  EXPECT_EQ(test::printed("(handler-case (kro::register-command-group '(:x :cables-cmd-group-title (:cmd-id \"X\")))"
                          " (error () :error))"),
            ":ERROR");
}

// ------------------------------------------------------------------ help and about

TEST(Template, HelpPagesWithAndWithoutAnchors) {
  test::load_module("lumo_cables");
  std::string html = (fs::path(MODULE_ROOT) / "share/lumo_cables/documentation/pub/html").string();
  // The list of error messages is compared as a whole at the end, so older entries have to go.
  host::message_log().clear();
  // Without an argument the home page opens. Text behind a second # is dropped, so
  // user-manual.html#merge_curve#more opens at merge_curve. A page may lie in a sub-folder, as the
  // dialog page does, whose name is put together from the package and the dialog. An argument with
  // nothing before the # names no page and is refused like a missing one.
  struct Case {
    const char* form;
    const char* answer;
    std::string url;  // empty: no page opened
  } cases[] = {
      {"(kro:display-module-help)", "T", "file://" + html + "/Home.html"},
      {"(kro:display-module-help \"user-manual.html#editing_points\")", "T",
       "file://" + html + "/user-manual.html#editing_points"},
      {"(kro:display-module-help \"user-manual.html#merge_curve#more\")", "T",
       "file://" + html + "/user-manual.html#merge_curve"},
      {"(kro:display-module-help (format nil \"~A/~A.dia.html\" (package-name :lumo-cables) "
       "kro::+module-settings-dialog+))",
       "T", "file://" + html + "/LUMO-CABLES/KRO_SETTINGS.dia.html"},
      {"(kro:display-module-help \"no-such-page.html#x\")", "NIL", ""},
      {"(kro:display-module-help \"#only-an-anchor\")", "NIL", ""},
  };
  // The host's list of opened pages grows and is not reset between cases. Starting from 0 assumes
  // that no page was opened in this process before this test.
  std::size_t opened = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(test::printed(c.form), c.answer) << c.form;
    const auto& shown = host::user_interface().displayed_urls;
    if (c.url.empty()) {
      EXPECT_EQ(shown.size(), opened) << c.form;
    } else {
      // The counter goes up just in this branch, so a refused page that was opened all the same is
      // noticed by the size check above. The assertion protects back() from an empty list.
      ASSERT_EQ(shown.size(), ++opened) << c.form;
      EXPECT_EQ(shown.back().url, c.url);
      EXPECT_TRUE(shown.back().found);
    }
  }
  // The messages name the file without its anchor. For the argument that is an anchor alone, what
  // remains is the folder with its trailing slash.
  EXPECT_EQ(host::message_log().texts(host::MessageKind::error),
            (std::vector<std::string>{"Help page '" + html + "/no-such-page.html' not found",
                                      "Help page '" + html + "/' not found"}));
  EXPECT_EQ(test::printed("(handler-case (kro:display-module-help 5) (type-error () :type-error))"), ":TYPE-ERROR");
  // Every anchor the dialogs ask for is in the manual.
  std::ifstream manual(html + "/user-manual.html");
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration. If the manual could not be opened the text is empty, and the anchor checks below
  // fail.
  std::string text((std::istreambuf_iterator<char>(manual)), std::istreambuf_iterator<char>());
  for (const char* anchor : {"offset_points", "editing_i_points", "editing_points", "importing_curve",
                             "exporting_curve", "merge_curve", "_Choosing_a_component"})
    EXPECT_NE(text.find(std::string("id=\"") + anchor + "\""), std::string::npos) << anchor;
}

TEST(Template, AboutLinesOfBothModules) {
  test::load_module("lumo_cables");
  test::load_module("mirt_tools");
  fs::path share = fs::path(MODULE_ROOT) / "share";
  host::message_log().clear();
  EXPECT_EQ(test::printed("(mitl:about-module)"), "T");
  std::string home = directory_list(share / "mirt_tools");
  std::string help = directory_list(share / "mirt_tools" / "documentation" / "pub" / "html");
  std::string images = directory_list(share / "mirt_tools" / "images");
  // The ruler is as wide as the longest name plus the longest value: +MODULE-HELP-LOCATION+ has 22
  // characters, and the help folder is the longest of the four values. The name column has the
  // same width, so that name touches the bar.
  std::vector<std::string> tools = {
      "### About the 'mirt_tools' MIRT Tools Extension",
      "### - Version:    1.3.4",
      "### - Build Date: May 22 2022",
      "### Copyright (c) the mirt_tools developers. All rights reserved.",
      "### MIRT Tools Configuration:",
      "### Setting               | Value",
      "### " + std::string(22 + help.size(), '='),
      "### +HOME+                | " + home,
      "### +MODULE-HELP-LOCATION+| " + help,
      "### +MODULE-IMAGES-DIR+   | " + images,
      "### +MODULE-ID+           | \"MIRT_TOOLS\"",
  };
  // The lists are compared whole, so an additional line or another order fails too.
  EXPECT_EQ(host::message_log().texts(host::MessageKind::output), tools);

  host::message_log().clear();
  // Two values are moved away from the factory ones, to show that the output prints the current
  // state and not the defaults.
  test::step("(setq kro::*kro-cable-color* 255 kro::*kro-lbl-rel-size* 0.025)");
  test::step("(kro:about-module)");
  std::vector<std::string> cables = host::message_log().texts(host::MessageKind::output);
  // Seven heading lines, four constants and thirteen settings make 24. The settings therefore
  // start at index 11, and the cable colour, fourth among them, is at 11 + 3 = 14. The lines below
  // index the vector, hence the assertion.
  ASSERT_EQ(cables.size(), 7u + 4u + 13u);
  EXPECT_EQ(cables[0], "### About the 'lumo_cables' Trelvix Cables Extension");
  EXPECT_EQ(cables[4], "### Trelvix Cables Configuration:");
  EXPECT_EQ(cables[5], "### Setting                       | Value");
  EXPECT_EQ(cables[10], "### +MODULE-ID+                   | \"LUMO_CABLES\"");
  EXPECT_EQ(cables[11], "### *KRO-MODEL-TIP-DIST*          | NIL");
  EXPECT_EQ(cables[14], "### *KRO-CABLE-COLOR*             | 255");
  // One of the two longest names, with 30 characters; it sets the width of the column, so no blank
  // is left before the bar.
  EXPECT_EQ(cables[16], "### *KRO-CREATE-LBL-COMP-FEEDBACK*| T");
  EXPECT_EQ(cables[17], "### *KRO-LBL-REL-SIZE*            | 0.025");
  EXPECT_EQ(cables[23], "### *KRO-KEEP-CURRENT-PART*       | T");
}

TEST(Template, CommandsRunTheirActions) {
  test::load_module("lumo_cables");
  test::step("(kro:activate-module)");
  host::message_log().clear();
  EXPECT_EQ(test::printed("(oli::host-ui-press-ribbon-button \"LUMO_CABLES-ABOUT-MODULE\")"), "T");
  // The same 24 lines that the test of the about output counts, here produced by pressing the
  // button.
  EXPECT_EQ(host::message_log().texts(host::MessageKind::output).size(), 24u);
  EXPECT_EQ(test::printed("(oli::host-ui-press-help-menu-entry \"LUMO_CABLES-MODULE-DOCS\")"), "T");
  // The menu entry passes no page of its own, so the default home page is the one that opens.
  EXPECT_NE(host::user_interface().displayed_urls.back().url.find("/Home.html"), std::string::npos);
  // Switched off, its buttons are gone and its commands do nothing.
  EXPECT_EQ(test::printed("(oli::host-ui-press-togglebutton \"LUMO_CABLES\")"), "T");
  EXPECT_EQ(test::printed("(kro:module-active-p)"), "NIL");
  // Pressing a button that is no longer in the ribbon is an error, while the command itself, run
  // by name below, still exists and answers NIL without acting.
  EXPECT_EQ(
      test::printed("(handler-case (oli::host-ui-press-ribbon-button \"LUMO_CABLES-ABOUT-MODULE\") (error () :gone))"),
      ":GONE");
  EXPECT_EQ(lisp::prin1(host::run_command({"LUMO_CABLES", "HOSTEXTENSION", "LUMO_CABLES-ABOUT-MODULE"})), "NIL");
  // The same toggle switches the module on again, so one button serves both directions.
  EXPECT_EQ(test::printed("(oli::host-ui-press-togglebutton \"LUMO_CABLES\")"), "T");
  EXPECT_EQ(test::printed("(kro:module-active-p)"), "T");
}

// ------------------------------------------------------------------ customization

TEST(Template, CustomizationPrecedenceFactoryCorporateSiteUserPersisted) {
  // The folders, the environment and the package have to be in place before the module loads for
  // the first time, which a process shared with other tests cannot promise.
  SKIP_UNLESS_ALONE();
  Scratch scratch;
  fs::path home = install_cables_copy(scratch);
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // module reads it. The factory level sets the four colours to 1 and starts the list that records
  // the order of loading.
  std::ofstream(home / "kro_customize.lsp")
      << "(in-package \"LUMO-CABLES\")\n(defparameter *order* nil)\n(push :factory *order*)\n"
         "(setq *kro-cable-color* 1 *kro-conn1-color* 1 *kro-conn2-color* 1 *kro-comp-color* 1)\n";
  // The two arrays run in parallel: the folder at an index belongs to the variable at the same
  // index.
  const char* levels[] = {"corp", "site", "user"};
  const char* variables[] = {"MODELER_CORP_DIR", "MODELER_SITE_DIR", "MODELER_USER_DIR"};
  for (int i = 0; i < 3; ++i) {
    // Each level overrides one variable fewer than the one before.
    std::string text = "(in-package \"LUMO-CABLES\")\n(push :" + std::string(levels[i]) + " *order*)\n(setq";
    const char* names[] = {"*kro-cable-color*", "*kro-conn1-color*", "*kro-conn2-color*"};
    // The level number is i + 2. The corporate file sets three colours to 2, the site file the
    // first two of them to 3, and the user file just the cable colour to 4.
    for (int v = 0; v < 3 - i; ++v) text += std::string(" ") + names[v] + " " + std::to_string(i + 2);
    text += ")\n";
    // The host keeps an application's files in a sub-folder of its own.
    scratch.write(fs::path(levels[i]) / "lumo_cables" / "customize.lsp", text);
    setenv(variables[i], (scratch.dir() / levels[i]).c_str(), 1);
  }
  // The settings store moves into the scratch folder before the record is written, so the record
  // is removed together with the rest.
  setenv("MODELER_HOME", (scratch.dir() / "settings").c_str(), 1);
  // Stored before the load, because the load itself applies the record: the cable colour is
  // expected to be 5 right after it.
  test::step("(oli::host-set-persistent-data \"LUMO_CABLES\" \"KRO_SETTINGS\" '(:cable_color 5) :subkey :values)");
  test::load_module("lumo_cables");
  // PUSH puts the newest entry in front, so the list is reversed to read in the order of loading.
  // Each colour shows the last level that set it: 5 from the record, 3 from the site, 2 from the
  // corporate file and 1 from the factory file.
  EXPECT_EQ(
      test::printed("(list (reverse kro::*order*) kro::*kro-cable-color* kro::*kro-conn1-color* kro::*kro-conn2-color* "
                    "kro::*kro-comp-color*)"),
      "((:FACTORY :CORP :SITE :USER) 5 3 2 1)");
  // Without persisted settings the user level's value stays; with them the
  // record wins again.
  EXPECT_EQ(test::printed("(kro:load-module-customization)"), "NIL");
  EXPECT_EQ(test::printed("kro::*kro-cable-color*"), "4");
  // The answer tells whether the persisted settings were asked for and applied: T here, NIL for
  // the call without an argument above.
  EXPECT_EQ(test::printed("(kro:load-module-customization t)"), "T");
  EXPECT_EQ(test::printed("kro::*kro-cable-color*"), "5");
  EXPECT_EQ(test::printed("(handler-case (kro:load-module-customization t t) (program-error () :argument-count))"),
            ":ARGUMENT-COUNT");
  // Takes the three levels away again, as the folders they name disappear with the scratch object.
  for (const char* v : variables) unsetenv(v);
}

TEST(Template, CustomizationMayChangeTheLevelAndDropTheSettingsGroup) {
  SKIP_UNLESS_ALONE();
  Scratch scratch;
  fs::path home = install_cables_copy(scratch);
  // Both variables may be changed from the customization file, because it is loaded before the
  // command groups are registered and before a level is put into effect.
  std::ofstream(home / "kro_customize.lsp")
      << "(in-package \"LUMO-CABLES\")\n(setq *user-interface-integration* :toolbox +module-settings-dialog+ nil)\n";
  test::load_module("lumo_cables");
  EXPECT_EQ(test::printed("(kro:activate-module)"), "T");
  // Without the name of a settings dialog there is no :SETTINGS group, and at the end of this test
  // no settings entry in the MAIN tab either.
  EXPECT_EQ(test::printed("(mapcar #'car (kro:get-available-commands))"), "(:CABLES :HELP)");
  // A toolbox action is either a string, as for the cable dialog, or a form to evaluate, as for
  // the about output.
  EXPECT_EQ(test::printed("(oli::host-ui-list :toolbox)"),
            "((\"Rigid Cable\" \"RIGID_CABLE\") (\"About\" (LUMO-CABLES:ABOUT-MODULE)))");
  EXPECT_EQ(cable_group(), nullptr);
  EXPECT_EQ(test::printed("(oli::host-ui-list :ribbon \"MAIN\")"), "NIL");
}

TEST(Template, MissingFactoryCustomizationStopsTheLoadNamingIt) {
  SKIP_UNLESS_ALONE();
  Scratch scratch;
  fs::path home = install_cables_copy(scratch);
  // The rest of the copied installation stays complete, so this one file is the sole reason for
  // the load to stop.
  fs::remove(home / "kro_customize.lsp");
  EXPECT_THROW(host::init_module(test::open_module("lumo_cables")), std::exception);
  // The symbol is already exported, or the reader would refuse it with a single colon, but it has
  // no function: the load stopped before the definition.
  EXPECT_EQ(test::printed("(fboundp 'kro:activate-module)"), "NIL");
  // The customization function does exist by then and can be called again. It signals the same
  // problem, which printed() returns as text beginning with ERROR.
  EXPECT_EQ(test::printed("(kro:load-module-customization)"),
            "ERROR: The factory customization file '" + (home / "kro_customize.lsp").string() + "' is missing!");
}

TEST(Template, MissingResourceFileStopsTheLoad) {
  SKIP_UNLESS_ALONE();
  Scratch scratch;
  fs::path home = scratch.dir() / "mirt_tools";
  // The home folder is created empty, so the resource file is missing when the module looks for
  // it.
  fs::create_directories(home);
  test::step("(make-package \"MIRT-TOOLS\" :nicknames '(\"MITL\") :use '(\"LISP\" \"OLI\"))");
  test::step("(defparameter mirt-tools::+home+ '" + directory_list(home) + ")");
  // Caught by hand, since the whole message is compared: the file name is the value of
  // +resource-file+ with .lsp added.
  try {
    host::init_module(test::open_module("mirt_tools"));
    FAIL() << "the load must stop";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "The module resource file '" + (home / "mitl_resources.lsp").string() + "' is missing!");
  }
  // The load stops earlier than with a missing factory customization: here not even the
  // customization function has been defined.
  EXPECT_EQ(test::printed("(fboundp 'mitl:load-module-customization)"), "NIL");
}

}  // namespace

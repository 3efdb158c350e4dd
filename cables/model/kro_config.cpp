// The cable configuration: factory defaults of a new cable, behaviour switches
// and limits, feedback colours, user-interface lists and layout constants,
// table and attribute names, the two state registries and the reset lists.
// Each global is defined in this order, with its kind of definition: set on
// every load (a reload restores the factory value), set when unbound (a reload
// keeps the value), or constant. Last, the site's post-processing file loads.
#include "cables/model/package.h"
#include "frame/loadmodule.h"
#include "host/plugin/data_reader.h"
#include "host/plugin/lisp.h"

namespace {

using Kind = lisp::Definition;

struct Global {
  const char* name;
  Kind kind;
  const char* value;  // a Lisp expression, evaluated in the cable package when the file loads
};

constexpr Global kGlobals[] = {
    {"KRO-PLATFORM", Kind::every_load, "(host-inq-platform)"},
    {"*LUMOCABLEDIR*", Kind::constant, "(directory-namestring (make-pathname :directory +home+))"},
    {"*KRO-FEEDBACK-COLOR*", Kind::every_load, "(make-gpnt3d :x 1.0d0 :y 0.0d0 :z 0.0d0)"},
    {"*KRO-I-PT-FEEDBACK-COLOR*", Kind::every_load, "(make-gpnt3d :x 0.0d0 :y 0.0d0 :z 1.0d0)"},
    {"*KRO-DEFAULT-BUILD-METHOD*", Kind::every_load, ":part"},
    {"*KRO-LBL-IN-VIEW*", Kind::every_load, "t"},
    {"*KRO-ONLY-USE-TABLE-VALUES*", Kind::every_load, "nil"},
    {"*KRO-DEFAULT-LEN-MODE*", Kind::every_load, ":electrical-length"},
    {"*KRO-CHECK-DESIGN-RULES*", Kind::every_load, "t"},
    {"*KRO-MAX-BEND-ANGLE*", Kind::every_load, "(* 2 (coerce pi (quote double-float)))"},
    {"*KRO-COLOR-CABLE-ENDS*", Kind::every_load, "nil"},
    {"*KRO-ALWAYS-USE-CABLEDATA*", Kind::every_load, "t"},
    {"*KRO-MODEL-TIP-DIST*", Kind::every_load, "t"},
    {"*KRO-DEFAULT-CREATOR*", Kind::every_load, "nil"},
    {"*KRO-MTBAR-MODE*", Kind::every_load, "nil"},
    {"*LUMO_CABLES-LOADED-BEFORE*", Kind::when_unbound, "nil"},
    {"*ROW-MANUALLY-EDITED*", Kind::every_load, "nil"},
    {"*KRO-CHECK-DESIGN-RULES-USER*", Kind::every_load, "*kro-check-design-rules*"},
    {"*KRO-UI-HIDE-BUTTONS*", Kind::every_load,
     "'(:creator :create_date :part_number :part_rev :write_bnd :bnd_file :copilot_autodir :cable_feedback "
     ":mtbar_mode :check_rules)"},
    {"*KRO-UI-VISIBLE*", Kind::every_load,
     "(loop for key in *kro-ui-hide-buttons* collect key "
     "collect (not (member key '(:copilot_autodir :cable_feedback :check_rules))))"},
    {"*KRO-ALREADY-CHECKED-COND*", Kind::every_load, "nil"},
    {"*KRO-GLOBAL-COPILOT-DIR*", Kind::every_load, "nil"},
    {"*KRO-DEFAULT-SHAPE-PARAMS*", Kind::every_load, "(list \"Rigid-Cable-Diameters\" 0)"},
    {"*KRO-CABLE-ATTR-NAME*", Kind::constant, "\"KRO-CABLE\""},
    {"*KRO-CABLE-DATA-ATTR*", Kind::constant, "\"rigid_cable-data\""},
    {"*LUMOCABLEREV*", Kind::constant,
     "(let* ((version (getf (get-module-manifest) :version)) (dot (search \".\" version :from-end t))) "
     "(if dot (subseq version 0 dot) version))"},
    {"+KRO-GA-CELSIZE+", Kind::constant, "(make-gpnt2d :x 1.0d0 :y 1.0d0)"},
    {"+KRO-DS-WIDTH+", Kind::constant, "400"},
    {"+KRO-DT-WIDTH+", Kind::constant, "(+ +kro-ds-width+ 1)"},
    {"+KRO-DT-HEIGHT+", Kind::constant, "100"},
    {"+KRO-BUTTON-HEIGTH+", Kind::constant, "23"},
    {"+KRO-BUTTON-WIDTH+", Kind::constant, "150"},
    {"+KRO-GA-TOPBUTTON-HEIGTH+", Kind::constant, "90"},
    {"+KRO-BITMAP-HEIGTH+", Kind::constant, "64"},
    {"+KRO-BITMAP-WIDTH+", Kind::constant, "200"},
    {"+KRO-SHAPE-LTAB+", Kind::constant, "\"kro-shape-ltab\""},
    {"+KRO-CONNECTOR-LTAB+", Kind::constant, "\"kro-connector-ltab\""},
    {"+KRO-COMPONENT-LTAB+", Kind::constant, "\"kro-component-ltab\""},
    {"+KRO-BEND-LTAB+", Kind::constant, "\"kro-bend-ltab\""},
    {"+KRO-HOST-VERSION+", Kind::constant, "(host-read-from-string (getf (host-inq-version) :major))"},
    {"*CABLE-VARS*", Kind::every_load, "nil"},
    {"*KRO-VARS*", Kind::every_load, "nil"},
    {"*KRO-POINTS-TABLE*", Kind::every_load, "\"Rigid-Cable-Points\""},
    {"*KRO-COMPS-TABLE*", Kind::every_load, "\"Rigid-Cable-Comps\""},
    {"*KRO-USE-LAST-OFFSET-WHILE-EDITING*", Kind::when_unbound, "t"},
    {"*KRO-WIDGET-POINTS-TB*", Kind::when_unbound, "nil"},
    {"*KRO-RESET-VARS-MAP*", Kind::when_unbound, "nil"},
    {"*VALID-RESET-VARS*", Kind::constant,
     "'(:cable_part :creator :create_date :part_number :part_rev :cable_dia_vals :bend_rad :conn1 :conn2 "
     ":cable_material :cable_col :conn1_col :conn1_rot :conn2_col :conn2_rot :shape_rot)"},
    {"*VALID-RESET-VALS*", Kind::constant,
     "'(:points :comps :creator :create_date :part_number :part_rev :bend_rad :conn1 :conn2 :cable_col "
     ":conn1_col :conn2_col :cable_material :conn1_rot :conn2_rot :shape_rot :build_method :multi_bend "
     ":length_mode)"},
};

// A plain literal (a keyword, T, NIL, an integer or a string) is its own
// value, and a quoted list of keywords is that list: read by the host's data
// reader, they spare the Lisp evaluator a read and a compile for most of the
// globals. Anything else is evaluated.
LAOBJ* literal(const char* source) {
  bool quoted = source[0] == '\'';
  plain_data::ReadResult r = plain_data::read(source + (quoted ? 1 : 0), lisp::current_package());
  LAOBJ* x = r.value();
  if (!r.ok) return nullptr;
  if (quoted) {
    if (!lisp::is_list(x)) return nullptr;
    for (LAOBJ* l = x; !lisp::is_nil(l); l = lisp::cdr(l))
      if (!lisp::is_keyword(lisp::car(l))) return nullptr;
    return x;
  }
  bool own_value =
      lisp::is_nil(x) || lisp::eq(x, lisp::t()) || lisp::is_keyword(x) || lisp::is_integer(x) || lisp::is_string(x);
  return own_value ? x : nullptr;
}

LAOBJ* evaluate(const char* source) {
  if (LAOBJ* value = literal(source)) return value;
  lisp::Result r = lisp::eval_string(source, false);
  lisp::checked(r);
  return r.value();
}

}  // namespace

extern "C" int kro_config_initialize(char*, int, LAOBJ*) {
  lisp::set_current_package(LOADMODULE::instance()->get_main_package());
  for (const Global& g : kGlobals) {
    LAOBJ* symbol = cables::ksym(g.name);
    // A when-unbound global keeps its value: its expression is not even evaluated.
    if (g.kind == Kind::when_unbound && lisp::boundp(symbol)) continue;
    lisp::define_special(symbol, evaluate(g.value), g.kind);
  }
  // The site's post-processing file must exist; it is the site's own code.
  evaluate(
      "(let ((file (make-pathname :directory +home+ :name \"postproc\" :type \"lsp\")))"
      "  (if (probe-file file)"
      "      (load file :verbose nil :print nil)"
      "      (error \"The post processing file '~A' is missing!\" file)))");
  return 1;
}

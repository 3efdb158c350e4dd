#include "cables/dialogs/main/shape_selection_panel.h"

#include "cables/catalogs/catalog_registry.h"
#include "cables/model/cable_state.h"
#include "cables/model/package.h"

namespace cables {
namespace {

using lisp::Args;

// The size selection table over a shape's size table; NIL when there is none.
LAOBJ* create_dtab(LAOBJ* ltab) {
  if (!frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {ltab}))) return lisp::nil();
  LAOBJ* keys = host_call("HOST-GET-LOGICAL-TABLE-KEY-COLUMN-IDENTIFIERS", {ltab});
  LAOBJ* action = ksym("KRO-GET-CABLEDATA-SELECTION");
  return host_call(
      "HOST-CREATE-DISPLAY-TABLE-CONTROL",
      {lisp::string("KRO-SHAPE-DT"), lisp::string("KRO-SHAPE-DTT-GA"), kw("LOGICALTABLE"), ltab, kw("WIDTH"),
       lisp::integer(401), kw("HEIGHT"), lisp::integer(100), kw("COLUMNS"), keys, kw("APPLYCOLUMNS"), keys,
       kw("SELECTIONMODE"), kw("SINGLE-ROW"), kw("DOUBLECLICKACTION"), action, kw("APPLYACTION"), action});
}

LAOBJ* show_bitmap(LAOBJ* bitmap) {
  return host_call("HOST-CREATE-LABEL-CONTROL",
                   {lisp::string("KRO-SHAPE-LA"), lisp::string("KRO-SHAPE-TOPBUTTON-GA"), kw("X"), lisp::integer(160),
                    kw("Y"), lisp::integer(0), kw("WIDTH"), lisp::integer(200), kw("HEIGHT"), lisp::integer(64),
                    kw("IMAGE"), bitmap, kw("ALIGNMENT"), kw("CENTRE")});
}

LAOBJ* set_shape(LAOBJ* uid) {
  if (lisp::is_nil(create_dtab(uid))) return lisp::nil();
  set_cable_var(kw("SHAPE-UID"), uid);
  LAOBJ* name = shape_info(uid, kw("DISPLAY-NAME"));
  // The points panel is built when the main dialog first sets the multi-bend
  // mode; a shape made current before that (a new cable, a customization
  // file's default shape) has no panel title to set yet.
  lisp::call(oli("HOST-SET-CONTROL-TITLE"), {lisp::string("KRO-POINTS-DS"), kw("TITLE"), format("~A Points", {name})});
  frame::call(frame::sym("UI", "SEND-TO-GUI"),
              {kw("VAR-VALUE"), name, kw("VAR-SYMBOL"), frame::sym("PERS", "EXT-RIGID_CABLE-DIALOG-TITLE")});
  show_bitmap(uid);
  return lisp::t();
}

}  // namespace

void create_shape_selection_panel() {
  LAOBJ* kro_form = frame::sym(kPackage, "KRO-GET-CABLEDATA-SELECTION");
  LAOBJ* hide_form = frame::sym(kPackage, "KRO-HIDE-SHAPE-TABLE");
  host_call("HOST-CREATE-DIALOG-SHELL",
            {lisp::string("KRO-SHAPE"), kw("TITLE"), lisp::string("Cable shapes and sizes"), kw("BOTTOMLINE"),
             kw("HELP"), kw("OKACTION"), lisp::list({kro_form}), kw("CANCELACTION"), lisp::list({hide_form})});
  LAOBJ* cell = kvalue("+KRO-GA-CELSIZE+");
  host_call("HOST-APPEND-GRID-AREA",
            {lisp::string("KRO-SHAPE-AA"), lisp::string("KRO-SHAPE-TOPBUTTON-GA"), kw("FRAME"), lisp::t(), kw("TITLE"),
             lisp::string("Cable type:"), kw("WIDTH"), kvalue("+KRO-DS-WIDTH+"), kw("HEIGHT"),
             kvalue("+KRO-GA-TOPBUTTON-HEIGTH+"), kw("CELLSIZE"), cell, kw("TITLEFOREGROUND"), lisp::string("#ffffff"),
             kw("BACKGROUND"), kw("COMMAND")});
  host_call("HOST-CREATE-RANGE-CONTROL",
            {lisp::string("KRO-SHAPE-RA"), lisp::string("KRO-SHAPE-TOPBUTTON-GA"), kw("X"), lisp::integer(4), kw("Y"),
             lisp::integer(10), kw("WIDTH"), kvalue("+KRO-BUTTON-WIDTH+"), kw("HEIGHT"), kvalue("+KRO-BUTTON-HEIGTH+"),
             kw("ALIGNMENT"), kw("LEFT"), kw("SELECTIONACTION"), ksym("KRO-SET-SHAPE")});
  host_call("HOST-APPEND-NEWLINE", {lisp::string("KRO-SHAPE-AA")});
  host_call("HOST-APPEND-GRID-AREA",
            {lisp::string("KRO-SHAPE-AA"), lisp::string("KRO-SHAPE-DTT-GA"), kw("FRAME"), lisp::nil(), kw("WIDTH"),
             kvalue("+KRO-DS-WIDTH+"), kw("HEIGHT"), kvalue("+KRO-DT-HEIGHT+"), kw("MARGIN"), lisp::integer(0),
             kw("CELLSIZE"), cell, kw("TITLEFOREGROUND"), lisp::string("#ffffff"), kw("BACKGROUND"), kw("COMMAND")});
}

void register_shape_selection_panel_functions() {
  def("KRO-SET-SHAPE", "(uid)", [](const Args& a) { return set_shape(a["uid"]); });
  def("KRO-CREATE-DTAB", "(ltab_name)", [](const Args& a) { return create_dtab(a["ltab_name"]); });
  def("SHOW-BITMAP", "(bitmap)", [](const Args& a) { return show_bitmap(a["bitmap"]); });
}

}  // namespace cables

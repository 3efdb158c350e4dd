// The cable application's main file. Loading it registers the operations on
// the cable state first, then the rest of the cable model and the catalogs,
// and creates what the dialogs share: the points table, the catalog master
// tables with the placeholder connector catalog, the shape selection panel,
// the reset of a shape change, the event "point-or-shape-changed" and the
// components table. Every step runs on every load; the host replaces a table
// or panel made again under its name and keeps an event made again.
#include "cables/build/build_cable.h"
#include "cables/build/cable_items.h"
#include "cables/build/drawlist_services.h"
#include "cables/build/end_faces.h"
#include "cables/build/part_files.h"
#include "cables/build/path_selection.h"
#include "cables/build/path_services.h"
#include "cables/build/profile.h"
#include "cables/catalogs/catalog_registry.h"
#include "cables/catalogs/component_labels.h"
#include "cables/catalogs/shape_sizes.h"
#include "cables/dialogs/components/rigid_cable_edit_comp.h"
#include "cables/dialogs/curves/import_edge_chain.h"
#include "cables/dialogs/curves/rigid_cable_export_curve.h"
#include "cables/dialogs/curves/rigid_cable_import_curve.h"
#include "cables/dialogs/curves/rigid_cable_merge_curve.h"
#include "cables/dialogs/ipoint_editor/ipoint_editor.h"
#include "cables/dialogs/main/bnd_file.h"
#include "cables/dialogs/main/browser_entry.h"
#include "cables/dialogs/main/components_panel.h"
#include "cables/dialogs/main/measure_feedback.h"
#include "cables/dialogs/main/mini_toolbar.h"
#include "cables/dialogs/main/rigid_cable.h"
#include "cables/dialogs/main/rigid_cable_commands.h"
#include "cables/dialogs/main/shape_selection_panel.h"
#include "cables/dialogs/point_editor/offset_point.h"
#include "cables/dialogs/point_editor/point_editor.h"
#include "cables/dialogs/points/points_dialog.h"
#include "cables/model/cable_data.h"
#include "cables/model/cable_lengths.h"
#include "cables/model/cable_objects.h"
#include "cables/model/cable_points.h"
#include "cables/model/cable_state.h"
#include "cables/model/component_positions.h"
#include "cables/model/design_rules.h"
#include "cables/model/keyword_messages.h"
#include "cables/model/new_cable.h"
#include "cables/model/package.h"
#include "cables/model/points_table.h"
#include "cables/preview/path_bends.h"
#include "cables/preview/path_feedback.h"
#include "cables/preview/path_geometry.h"
#include "cables/preview/path_lengths.h"
#include "cables/preview/path_topology.h"
#include "cables/preview/path_wire.h"
#include "cables/preview/point_markers.h"
#include "cables/preview/wire_vertex.h"
#include "host/plugin/laobj.h"

namespace {

using cables::host_call;
using cables::kcall;
using cables::kvalue;
using cables::kw;

LAOBJ* keywords(std::initializer_list<const char*> names) {
  std::vector<lisp::Ref> v;
  for (const char* n : names) v.emplace_back(kw(n));
  return lisp::list(v);
}

LAOBJ* zero_vector() {
  return frame::call(frame::sym("FRAME2", "MAKE-GPNT3D"),
                     {kw("X"), lisp::integer(0), kw("Y"), lisp::integer(0), kw("Z"), lisp::integer(0)});
}

void create_points_table() {
  host_call(
      "HOST-CREATE-LOGICAL-TABLE",
      {kvalue("*KRO-POINTS-TABLE*"), kw("COLUMNS"),
       keywords({"NUM", "X_COOR", "Y_COOR", "Z_COOR", "RAD", "FEEDBACK", "STR_SEG", "BND_SEG", "BND_ANG", "BND_PLANE",
                 "SUB_POINTS", "SEG_TYPE"}),
       kw("COLUMNNAMES"),
       lisp::list({lisp::string("#"), lisp::string("X"), lisp::string("Y"), lisp::string("Z"), lisp::string("Rad"),
                   lisp::string("Feedback"), lisp::string("StrSeg"), lisp::string("BndSeg"), lisp::string("Angle"),
                   lisp::string("Plane"), lisp::string("sub_points"), lisp::string("seg_type")}),
       kw("TYPES"),
       lisp::list({kw("NUMBER"), kw("LENGTH"), kw("LENGTH"), kw("LENGTH"), kw("LENGTH"), lisp::nil(), kw("LENGTH"),
                   kw("LENGTH"), kw("ANGLE"), lisp::nil(), lisp::nil(), lisp::nil()}),
       kw("CONTENTS"), lisp::nil()});
}

// A catalog master table: empty, not secured, every column a key column.
void create_master_table(const char* table, LAOBJ* columns, LAOBJ* types) {
  host_call("HOST-CREATE-LOGICAL-TABLE", {kvalue(table), kw("SECURED"), lisp::nil(), kw("COLUMNS"), columns,
                                          kw("KEYCOLUMNS"), columns, kw("TYPES"), types, kw("CONTENTS"), lisp::nil()});
}

// The connector catalog that stands in wherever a shape has none; its one
// entry "0000-0000" means no connector.
void register_placeholder_connectors() {
  kcall("KRO-REGISTER-CONNECTORS", {lisp::string("Rigid-Cable-No"),
                                    kw("VERIFY"),
                                    lisp::nil(),
                                    kw("TITLE"),
                                    lisp::string("No registered items"),
                                    kw("COLUMNS"),
                                    keywords({"PART_NUM", "PART_DESC"}),
                                    kw("COLUMNNAMES"),
                                    lisp::list({lisp::string("Part #"), lisp::string("Description")}),
                                    kw("DISPLAYCOLUMNS"),
                                    keywords({"PART_NUM", "PART_DESC"}),
                                    kw("APPLYCOLUMNS"),
                                    keywords({"PART_NUM"}),
                                    kw("TYPES"),
                                    keywords({"STRING", "STRING"}),
                                    kw("UNITS"),
                                    lisp::list({lisp::nil(), lisp::nil()}),
                                    kw("FILTER"),
                                    lisp::nil(),
                                    kw("CONTENTS"),
                                    lisp::list({lisp::list({lisp::string("0000-0000"), lisp::string("NONE")})})});
}

// Every point, shape or size change raises this event so that the profile
// preview follows: its refresh is subscribed here when it is defined;
// without it the event has no subscriber, rather than one that fails at
// every raise.
void create_point_or_shape_event() {
  LAOBJ* name = lisp::string(cables::kPointOrShapeChanged);
  host_call("HOST-CREATE-EVENT", {name});
  LAOBJ* preview = cables::ksym("KRO-PREVIEW-SHAPE");
  if (frame::fbound(preview)) host_call("HOST-SUBSCRIBE-EVENT", {name, preview});
}

void create_components_table() {
  host_call(
      "HOST-CREATE-LOGICAL-TABLE",
      {kvalue("*KRO-COMPS-TABLE*"), kw("COLUMNS"),
       keywords({"NUM", "COMPONENT", "ROT_ANGLE", "COLOR", "DIST_LEN", "DIST_PERC", "DIST_TYPE", "FROM_END"}),
       kw("COLUMNNAMES"),
       lisp::list({lisp::string("#"), lisp::string("Comp Name"), lisp::string("Angle"), lisp::string("Color"),
                   lisp::string("Length"), lisp::string("Percent"), lisp::string("Distance_type"),
                   lisp::string("Measure From")}),
       kw("TYPES"),
       lisp::list(
           {kw("NUMBER"), kw("STRING"), kw("ANGLE"), lisp::nil(), kw("LENGTH"), lisp::nil(), lisp::nil(), lisp::nil()}),
       kw("UNITS"),
       lisp::list({lisp::nil(), lisp::nil(), kw("RAD"), lisp::nil(), kw("MM"), lisp::nil(), lisp::nil(), lisp::nil()}),
       kw("CONTENTS"), lisp::nil()});
}

}  // namespace

extern "C" int lumo_cables_initialize(char*, int, LAOBJ*) {
  // The cable model; both offsets start as zero vectors of their own.
  cables::register_cable_state_functions();
  cables::register_keyword_message_functions();
  cables::register_cable_length_functions();
  cables::register_new_cable_functions();
  cables::set_kro_var(kw("PICK_OFFSET"), zero_vector());
  cables::set_kro_var(kw("MOD_OFFSET"), zero_vector());
  cables::register_points_table_functions();
  cables::register_cable_points_functions();
  create_points_table();
  cables::register_points_dialog_functions();

  // Catalogs: the master tables exist, empty, before any customization file
  // registers a shape or catalog.
  create_master_table("+KRO-SHAPE-LTAB+",
                      keywords({"UID", "FUNCTION", "BITMAP", "MATERIALS", "ALLOW-SPLINE", "DISPLAY-NAME"}),
                      lisp::list({kw("STRING"), lisp::nil(), lisp::nil(), lisp::nil(), lisp::nil(), kw("STRING")}));
  cables::register_shape_selection_panel_functions();
  cables::register_shape_size_functions();
  create_master_table("+KRO-CONNECTOR-LTAB+", keywords({"UID", "DIRECTORY", "FILTER"}),
                      lisp::list({kw("STRING"), kw("STRING"), lisp::nil()}));
  cables::register_part_file_functions();
  cables::register_catalog_functions();
  cables::register_cable_data_functions();
  cables::register_cable_object_functions();
  cables::register_path_geometry_functions();
  cables::register_path_topology_functions();
  cables::register_path_length_functions();
  cables::register_path_bends_functions();
  cables::register_path_wire_functions();
  cables::register_wire_vertex_functions();
  cables::register_point_marker_functions();
  cables::register_path_feedback_functions();
  cables::register_path_service_functions();
  cables::register_path_selection_functions();
  cables::register_drawlist_service_functions();
  cables::register_component_position_functions();
  cables::register_design_rule_functions();
  cables::register_component_label_functions();
  cables::register_components_panel_functions();
  cables::register_bnd_file_functions();
  cables::register_mini_toolbar_functions();
  cables::register_browser_entry_functions();
  cables::register_measure_feedback_functions();
  cables::install_option_mtbar();

  register_placeholder_connectors();
  cables::create_shape_selection_panel();
  create_master_table("+KRO-BEND-LTAB+", keywords({"UID", "FILTER"}), lisp::list({kw("STRING"), lisp::nil()}));

  // Choosing another shape or size resets the components, connectors,
  // colours, angles and material.
  kcall("KRO-REGISTER-RESET-VALS-FOR-VARS", {kw("CABLE_DIA_VALS"),
                                             keywords({"COMPS", "CONN1", "CONN2", "CABLE_COL", "CONN1_COL", "CONN2_COL",
                                                       "CONN1_ROT", "CONN2_ROT", "SHAPE_ROT", "CABLE_MATERIAL"}),
                                             kw("RESET"), lisp::t()});

  // The profile on its workplane, drawn by the build and by the preview that
  // follows every point, shape or size change through the event.
  cables::register_profile_functions();
  create_point_or_shape_event();

  // The build: the end faces and the cable data, the build itself.
  cables::register_end_face_functions();
  cables::register_cable_item_functions();
  cables::register_build_functions();

  create_master_table("+KRO-COMPONENT-LTAB+", keywords({"UID", "DIRECTORY", "FILTER", "FUNCTION"}),
                      lisp::list({kw("STRING"), kw("STRING"), lisp::nil(), lisp::nil()}));
  create_components_table();

  // The main dialog, which the ribbon's "RIGID_CABLE" starts.
  cables::declare_rigid_cable();
  cables::main_dialog::extend_start_up_refresh();
  // The command is reached bare from the host's packages.
  LAOBJ* command = cables::ksym("RIGID_CABLE");
  lisp::export_symbol(command);
  lisp::reexport(command, "OLI");
  frame::call(frame::sym("LISP", "SHADOWING-IMPORT"), {command, lisp::string("MEI")});
  // The points and components panels open at the main dialog's points button.
  lisp::set_symbol_value(cables::ksym("*KRO-WIDGET-POINTS-TB*"),
                         frame::call(frame::sym("PERS", "HOST-GET-VARIABLE-UI-PROPERTIES"),
                                     {cables::ksym("RIGID_CABLE"), kw("POINTS"), kw("TB")}));
  // The curve dialogs: import with its edge chain functions, export, merge.
  cables::declare_import_curve_dialog();
  cables::register_import_edge_chain_functions();
  cables::declare_export_curve_dialog();
  cables::declare_merge_curve_dialog();
  // The point editors, their copilot drag and the offset-point dialog.
  cables::register_ipoint_editor();
  cables::register_point_editor();
  cables::register_offset_point_dialog();
  // The component dialog, over the components display table.
  kcall("KRO-CREATE-COMP-DT");
  cables::declare_rigid_cable_edit_comp();
  // The fields' visibility, the usage log, the "Modify Cable" browser entry.
  cables::finish_main_dialog_load();
  return 1;
}

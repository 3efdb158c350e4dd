// The cable application's main file: it registers the operations on the cable
// state first, then the rest of the cable model and the catalogs (and, as the
// application grows, the shared tables, events, browser and mini-toolbar
// entries and the dialogs).
#include "cables/build/part_files.h"
#include "cables/build/path_selection.h"
#include "cables/build/path_services.h"
#include "cables/catalogs/catalog_registry.h"
#include "cables/catalogs/shape_sizes.h"
#include "cables/model/cable_data.h"
#include "cables/model/cable_lengths.h"
#include "cables/model/cable_objects.h"
#include "cables/model/cable_state.h"
#include "cables/model/design_rules.h"
#include "cables/model/keyword_messages.h"
#include "cables/model/path_bends.h"
#include "cables/model/path_geometry.h"
#include "cables/model/path_topology.h"
#include "cables/model/path_wire.h"
#include "cables/model/path_feedback.h"
#include "cables/model/point_markers.h"
#include "cables/model/points_dialog.h"
#include "cables/model/points_table.h"
#include "cables/model/wire_vertex.h"
#include "host/lisp/laobj.h"

extern "C" int lumo_cables_initialize(char*, int, LAOBJ*) {
  cables::register_cable_state_functions();
  cables::register_keyword_message_functions();
  cables::register_cable_length_functions();
  cables::register_points_table_functions();
  cables::register_points_dialog_functions();
  cables::register_part_file_functions();
  cables::register_catalog_functions();
  cables::register_shape_size_functions();
  cables::register_cable_data_functions();
  cables::register_cable_object_functions();
  cables::register_path_geometry_functions();
  cables::register_path_topology_functions();
  cables::register_path_bends_functions();
  cables::register_path_wire_functions();
  cables::register_wire_vertex_functions();
  cables::register_point_marker_functions();
  cables::register_path_feedback_functions();
  cables::register_path_service_functions();
  cables::register_path_selection_functions();
  cables::register_design_rule_functions();
  return 1;
}

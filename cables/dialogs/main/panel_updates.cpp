/*
 * Keeps two fixed tables for the main cable dialog, one of the fields to refresh after a variable
 * changes and one of the kinds of its update hooks, and writes both into a dialog declaration. The
 * refresh table is compact text: a row is found by variable name, split at its spaces, and each
 * piece decoded into a Dependant. The hook table is copied as it stands. Attaching walks the
 * declared variables and fills in those that have a refresh row, so the tables must be in place
 * before the declaration is used. Nothing here changes the tables or keeps state between calls.
 */
#include "cables/dialogs/main/panel_updates.h"

#include <cstring>
#include <sstream>

#include "host/plugin/text.h"

namespace cables {
namespace {

using host::dialogs::Dependant;
using H = host::dialogs::VarDecl::HookKinds;

// One row per variable in declaration order: the dependants as "name" or
// "name:marks", marks n (value not refreshed), S sensitivity, V visibility,
// O optional marker, T title, M managed state of an expand/shrink group.
struct Row {
  // Compared without regard to case in each lookup, so a declaration may spell the name in
  // capitals.
  const char* var;
  // Items are separated by spaces, and their order here is the order of the resulting list.
  const char* dependants;
};
// A long row is several string literals that the compiler joins, so each piece but the last must
// end in a space; without it "ref_cable" and "points" would become the single name
// "ref_cablepoints". A variable is not refreshed by its own change unless its row names it: the
// row of tot_length names just ref_cable. Marks belong to the row, not to the field: build_cbl
// carries nST in the other rows that name it, but ST in its own, where its value is refreshed too.
const Row kRows[] = {
    {"mtbar_mode", "mtbar_mode:SVT points:nSOT"},
    {"check_rules", "check_rules:SVT points:nSOT"},
    {"call_export_points", "call_export_points"},
    {"call_import_points", "call_import_points ref_cable points build_cbl:nST"},
    {"call_merge_points", "call_merge_points ref_cable points build_cbl:nST"},
    {"call_edit_point", "call_edit_point ref_cable points build_cbl:nST"},
    {"call_edit_i_point", "call_edit_i_point ref_cable points build_cbl:nST"},
    {"cable_points",
     "creator create_date part_number part_rev cable_dia_vals:SOT bend_rad conn1 conn2 cable_material:SVT ref_cable "
     "points build_method build_cbl:nST components:nSOT cable_col:ST conn1_col conn1_rot conn2_col conn2_rot "
     "shape_rot"},
    {"cable_part",
     "mtbar_mode:nSVT check_rules:nSVT cable_part:SOT creator:SVOT create_date:SVOT part_number:SVOT part_rev:SVOT "
     "cable_dia_vals:SOT bend_rad:SOT conn1:SOT conn2:SOT cable_material:SVT length_mode:nST ref_cable bnd_file:nSOT "
     "points:SOT build_method:ST build_cbl:nST write_bnd:SVOT col_rot_exp:STM cable_col:ST conn1_col:ST conn1_rot:SOT "
     "conn2_col:ST conn2_rot:SOT shape_rot:SOT copilot_autodir:nSVT cable_feedback:nSVT"},
    {"creator",
     "creator:SVOT create_date part_number part_rev bend_rad conn1 conn2 cable_material:SVT points build_method "
     "build_cbl:nST cable_col:ST conn1_col conn1_rot conn2_col conn2_rot shape_rot"},
    {"create_date",
     "creator create_date:SVOT part_number part_rev bend_rad conn1 conn2 cable_material:SVT points build_method "
     "build_cbl:nST cable_col:ST conn1_col conn1_rot conn2_col conn2_rot shape_rot"},
    {"part_number",
     "creator create_date part_number:SVOT part_rev bend_rad conn1 conn2 cable_material:SVT points build_method "
     "build_cbl:nST write_bnd cable_col:ST conn1_col conn1_rot conn2_col conn2_rot shape_rot"},
    {"part_rev",
     "creator create_date part_number part_rev:SVOT bend_rad conn1 conn2 cable_material:SVT points build_method "
     "build_cbl:nST cable_col:ST conn1_col conn1_rot conn2_col conn2_rot shape_rot"},
    {"cable_dia_vals",
     "creator create_date part_number part_rev cable_dia_vals:SOT bend_rad conn1 conn2 cable_material:SVT points "
     "build_method build_cbl:nST components:nSOT cable_col:ST conn1_col conn1_rot conn2_col conn2_rot shape_rot"},
    {"bend_rad",
     "creator create_date part_number part_rev bend_rad:SOT conn1 conn2 cable_material:SVT ref_cable points "
     "build_method build_cbl:nST cable_col:ST conn1_col conn1_rot conn2_col conn2_rot shape_rot"},
    {"conn1",
     "creator create_date part_number part_rev bend_rad conn1:SOT conn2 cable_material:SVT ref_cable points "
     "build_method build_cbl:nST cable_col:ST conn1_col conn1_rot conn2_col conn2_rot shape_rot"},
    {"conn2",
     "creator create_date part_number part_rev bend_rad conn1 conn2:SOT cable_material:SVT ref_cable points "
     "build_method build_cbl:nST cable_col:ST conn1_col conn1_rot conn2_col conn2_rot shape_rot"},
    {"cable_material",
     "creator create_date part_number part_rev bend_rad conn1 conn2 cable_material:SVT points build_method "
     "build_cbl:nST cable_col:ST conn1_col conn1_rot conn2_col conn2_rot shape_rot"},
    {"length_mode", "length_mode:ST ref_cable"},
    {"tot_length", "ref_cable"},
    {"ref_cable", "ref_cable:SOT"},
    {"bnd_file",
     "creator create_date part_number part_rev bend_rad conn1 conn2 cable_material:SVT ref_cable bnd_file:SOT points "
     "build_method build_cbl:nST cable_col:ST conn1_col:ST conn1_rot:SOT conn2_col:ST conn2_rot:SOT shape_rot:SOT"},
    {"insert_point", "ref_cable insert_point:SVOT points build_cbl:nST"},
    {"insert_interpolation_point", "ref_cable insert_interpolation_point:SVOT points build_cbl:nST"},
    {"points", "ref_cable points:SOT build_cbl:nST"},
    {"build_method",
     "creator create_date part_number part_rev bend_rad conn1 conn2 cable_material:SVT points build_method:ST "
     "build_cbl:nST cable_col:ST conn1_col conn1_rot conn2_col conn2_rot shape_rot"},
    {"build_cbl",
     "mtbar_mode:nSVT check_rules:nSVT cable_part:SOT creator:SVOT create_date:SVOT part_number:SVOT part_rev:SVOT "
     "cable_dia_vals:SOT bend_rad:SOT conn1:SOT conn2:SOT cable_material:SVT length_mode:nST ref_cable bnd_file:nSOT "
     "points:SOT build_method:ST build_cbl:ST write_bnd:SVOT col_rot_exp:STM cable_col:ST conn1_col:ST conn1_rot:SOT "
     "conn2_col:ST conn2_rot:SOT shape_rot:SOT copilot_autodir:nSVT cable_feedback:nSVT"},
    {"write_bnd", "write_bnd:SVOT"},
    {"col_rot_exp", "cable_material:SVT col_rot_exp:STM components"},
    {"components", "components:SOT"},
    {"comp_edit", "points build_cbl:nST components comp_edit"},
    {"cable_col",
     "creator create_date part_number part_rev bend_rad conn1 conn2 cable_material:SVT points build_method "
     "build_cbl:nST cable_col:ST conn1_col conn1_rot conn2_col conn2_rot shape_rot"},
    {"conn1_col",
     "creator create_date part_number part_rev bend_rad conn1 conn2 cable_material:SVT points build_method "
     "build_cbl:nST cable_col:ST conn1_col:ST conn1_rot conn2_col conn2_rot shape_rot"},
    {"conn1_rot",
     "creator create_date part_number part_rev bend_rad conn1 conn2 cable_material:SVT points build_method "
     "build_cbl:nST cable_col:ST conn1_col conn1_rot:SOT conn2_col conn2_rot shape_rot"},
    {"conn2_col",
     "creator create_date part_number part_rev bend_rad conn1 conn2 cable_material:SVT points build_method "
     "build_cbl:nST cable_col:ST conn1_col conn1_rot conn2_col:ST conn2_rot shape_rot"},
    {"conn2_rot",
     "creator create_date part_number part_rev bend_rad conn1 conn2 cable_material:SVT points build_method "
     "build_cbl:nST cable_col:ST conn1_col conn1_rot conn2_col conn2_rot:SOT shape_rot"},
    {"shape_rot",
     "creator create_date part_number part_rev bend_rad conn1 conn2 cable_material:SVT points build_method "
     "build_cbl:nST cable_col:ST conn1_col conn1_rot conn2_col conn2_rot shape_rot:SOT"},
    {"copilot_autodir", "copilot_autodir:SVT"},
    {"cable_feedback", "cable_feedback:SVT"},
};

// A row is filled by position, so the kinds must be given in the order choose, cancel, accept,
// refuse. The variables are the same as in kRows; one added there without a row here gets the
// default kinds.
struct Hooks {
  const char* var;
  // The kind enter_after_dependants is used for cable_part, cable_dia_vals and points; the other
  // fields that are entered use plain enter.
  H::Choose choose;
  H::Cancel cancel;
  // In this table accept_no_reset stands together with refuse_no_reset, so a change to one of them
  // calls for a look at the other.
  H::Accept accept;
  H::Refuse refuse;
};
// The four booleans' on and off hooks, the check and repeat hooks of the
// input tools and the connectors' indicator hooks come from the kinds of
// those variables.
const Hooks kHooks[] = {
    {"mtbar_mode", H::Choose::empty, H::Cancel::cancel, H::Accept::by_kind, H::Refuse::refuse},
    {"check_rules", H::Choose::empty, H::Cancel::cancel, H::Accept::by_kind, H::Refuse::refuse},
    {"call_export_points", H::Choose::enter, H::Cancel::cancel, H::Accept::accept_no_reset, H::Refuse::refuse_no_reset},
    {"call_import_points", H::Choose::enter, H::Cancel::cancel, H::Accept::accept_no_reset, H::Refuse::refuse_no_reset},
    {"call_merge_points", H::Choose::enter, H::Cancel::cancel, H::Accept::accept_no_reset, H::Refuse::refuse_no_reset},
    {"call_edit_point", H::Choose::enter, H::Cancel::cancel, H::Accept::accept_no_reset, H::Refuse::refuse_no_reset},
    {"call_edit_i_point", H::Choose::enter, H::Cancel::cancel, H::Accept::accept_no_reset, H::Refuse::refuse_no_reset},
    {"cable_points", H::Choose::enter, H::Cancel::cancel, H::Accept::accept_no_reset, H::Refuse::refuse_no_reset},
    {"cable_part", H::Choose::enter_after_dependants, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"creator", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"create_date", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"part_number", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"part_rev", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"cable_dia_vals", H::Choose::enter_after_dependants, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"bend_rad", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"conn1", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"conn2", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"cable_material", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"length_mode", H::Choose::push, H::Cancel::by_kind, H::Accept::by_kind, H::Refuse::by_kind},
    {"tot_length", H::Choose::enter, H::Cancel::cancel, H::Accept::accept_no_reset, H::Refuse::refuse_no_reset},
    {"ref_cable", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"bnd_file", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"insert_point", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"insert_interpolation_point", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"points", H::Choose::enter_after_dependants, H::Cancel::as_refusal, H::Accept::accept, H::Refuse::refuse},
    {"build_method", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"build_cbl", H::Choose::push, H::Cancel::by_kind, H::Accept::by_kind, H::Refuse::by_kind},
    {"write_bnd", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"col_rot_exp", H::Choose::push_no_enter, H::Cancel::by_kind, H::Accept::by_kind, H::Refuse::by_kind},
    {"components", H::Choose::enter, H::Cancel::as_refusal, H::Accept::accept, H::Refuse::refuse},
    {"comp_edit", H::Choose::enter, H::Cancel::cancel, H::Accept::accept_no_reset, H::Refuse::refuse_no_reset},
    {"cable_col", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"conn1_col", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"conn1_rot", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"conn2_col", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"conn2_rot", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"shape_rot", H::Choose::enter, H::Cancel::cancel, H::Accept::accept, H::Refuse::refuse},
    {"copilot_autodir", H::Choose::empty, H::Cancel::cancel, H::Accept::by_kind, H::Refuse::refuse},
    {"cable_feedback", H::Choose::empty, H::Cancel::cancel, H::Accept::by_kind, H::Refuse::refuse},
};

// Decodes one item of a row. For example "build_cbl:nST" gives the variable build_cbl with valuep
// false and sensitivityp and titlep true; the flags without a mark keep the defaults of Dependant.
Dependant dependant(const std::string& item) {
  Dependant d;
  std::size_t colon = item.find(':');
  // Without a colon the count is npos, which makes substr take the whole item as the name.
  d.variable = item.substr(0, colon);
  // This return must come before the loop: npos + 1 wraps to 0, so the name itself would be read
  // as marks, and the n in "conn1" would switch off the refresh of its value.
  if (colon == std::string::npos) return d;
  // The order of the marks does not matter, but their case does.
  for (char m : item.substr(colon + 1)) {
    switch (m) {
      // This mark alone turns something off; the others turn an aspect on.
      case 'n':
        d.valuep = false;
        break;
      case 'S':
        d.sensitivityp = true;
        break;
      case 'V':
        d.visibilityp = true;
        break;
      case 'O':
        d.optionalp = true;
        break;
      case 'T':
        d.titlep = true;
        break;
      case 'M':
        d.managep = true;
        break;
      // An unknown letter is passed over without an error, so a new mark has no effect until it
      // has a case above.
      default:
        break;
    }
  }
  return d;
}

// Being marked noreturn lets a caller that returns a value end with this call; that holds because
// lisp::error does not come back.
[[noreturn]] void illegal(const std::string& var) {
  lisp::error("The ECASE key value ~s is illegal.", {lisp::keyword(text::upper(var))});
}

}  // namespace

// The first matching row wins. The text is decoded anew on each call and the list returned by
// value, so a caller may change its copy without touching the table.
std::vector<Dependant> main_dialog_dependants(const std::string& var) {
  for (const Row& row : kRows) {
    if (!text::equal_ignoring_case(var, row.var)) continue;
    std::vector<Dependant> out;
    std::istringstream items(row.dependants);
    // Reading with >> skips any run of spaces and ends the loop when the text is used up. The row
    // of points, "ref_cable points:SOT build_cbl:nST", gives three dependants in that order.
    for (std::string item; items >> item;) out.push_back(dependant(item));
    return out;
  }
  // Reached when no row matched. A caller that may hold other names has to test for a row first,
  // as attach_main_dialog_updates does.
  illegal(var);
}

// Unlike the lookup of dependants, this one raises no error for an unknown name.
H main_dialog_hook_kinds(const std::string& var) {
  for (const Hooks& h : kHooks) {
    if (!text::equal_ignoring_case(var, h.var)) continue;
    // Starts from the defaults, so a member of HookKinds not set below keeps its default value.
    H kinds;
    kinds.choose = h.choose;
    kinds.cancel = h.cancel;
    kinds.accept = h.accept;
    kinds.refuse = h.refuse;
    return kinds;
  }
  return H{};
}

// Changes the declaration in place. Dependants and hooks are assigned, not added to, so a second
// call leaves the same result.
void attach_main_dialog_updates(host::dialogs::DialogDecl& decl) {
  for (host::dialogs::VarDecl& v : decl.vars) {
    bool known = false;
    // Tested beforehand because main_dialog_dependants raises an error for a name without a row,
    // which would break off the walk with later variables not yet filled. Only kRows decides: a
    // variable listed in kHooks alone is passed over.
    for (const Row& row : kRows) known = known || text::equal_ignoring_case(v.name, row.var);
    // A variable outside the table keeps whatever dependants, row setting and hooks its
    // declaration gave it.
    if (!known) continue;
    v.dependants = main_dialog_dependants(v.name);
    // Set together with the list, so that the engine takes these dependants exactly as listed.
    v.rows_as_declared = true;
    // Replaces the whole set of kinds, including any the declaration had chosen before.
    v.hooks = main_dialog_hook_kinds(v.name);
  }
}

}  // namespace cables

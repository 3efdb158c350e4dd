/*
 * Turns the catalog definitions of Lisp callers into host tables. A registration makes the tables
 * named after its uid first and writes its row in a master table afterwards, so a refusal on the
 * way leaves the master table as it was. Connectors are normally checked, completed and converted
 * to millimetres before they take the same path as components. The lookups at the end go the other
 * way: from a uid to the master row or the derived table name, and from there to a cell. The
 * user's length unit is shared state that the connector path changes and has to put back.
 */
#include "cables/catalogs/catalog_registry.h"

#include <string>
#include <vector>

#include "cables/build/part_files.h"
#include "cables/model/cable_state.h"
#include "cables/model/catalog_names.h"
#include "cables/model/keyword_messages.h"
#include "cables/model/package.h"
#include "host/plugin/model_texts.h"

namespace cables {
namespace {

using lisp::Args;
using lisp::Values;

// Writes one master-table row keyed by its uid: a new uid is appended, a known
// one replaced in place, so rows keep the order of first registration.
LAOBJ* write_master_row(LAOBJ* table, LAOBJ* uid, LAOBJ* row) {
  // The same uid match serves both the lookup and the overwrite below, so the row replaced is the
  // one that was found.
  LAOBJ* match = lisp::list({kw("UID"), uid});
  LAOBJ* known = host_call("HOST-READ-LOGICAL-TABLE-CELL", {table, kw("PLIST"), match, kw("COLUMN"), kw("UID")});
  // Nil from the UID column means that no row has this uid yet; the row then goes to the bottom.
  if (lisp::is_nil(known))
    return host_call("HOST-INSERT-LOGICAL-TABLE-ROW", {table, kw("CONTENTS"), row, kw("POSITION"), kw("BOTTOM")});
  return host_call("HOST-INSERT-LOGICAL-TABLE-ROW",
                   {table, kw("CONTENTS"), row, kw("PLIST"), match, kw("OVERWRITEIFEXISTS"), lisp::t()});
}

// The display columns double as the key columns of the table.
LAOBJ* create_logical_table(LAOBJ* name, const Args& a) {
  return host_call("HOST-CREATE-LOGICAL-TABLE", {name, kw("COLUMNS"), a["columns"], kw("COLUMNNAMES"), a["columnnames"],
                                                 kw("KEYCOLUMNS"), a["displaycolumns"], kw("TYPES"), a["types"],
                                                 kw("UNITS"), a["units"], kw("CONTENTS"), a["contents"]});
}

// The three parts are joined without a separator, so *LUMOCABLEDIR* has to end in a slash: file
// "a.bmp" gives the directory followed by "bitmaps/a.bmp".
LAOBJ* get_lumo_image(LAOBJ* file) {
  return format("~A~A~A", {kvalue("*LUMOCABLEDIR*"), lisp::string("bitmaps/"), file});
}

// Rebuilds the whole item list of the shape range control from the master table, in row order,
// instead of adding one item. It can therefore be called at any time, and a repeated call adds no
// duplicates.
LAOBJ* set_shape_range() {
  LAOBJ* table = kvalue("+KRO-SHAPE-LTAB+");
  LAOBJ* count = host_call("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {table});
  std::vector<lisp::Ref> items;
  // A row count that is no integer counts as 0 and gives the control an empty list.
  for (long long i = 0, n = lisp::is_integer(count) ? lisp::to_integer(count) : 0; i < n; ++i) {
    LAOBJ* row = lisp::integer(i);
    LAOBJ* uid = host_call("HOST-READ-LOGICAL-TABLE-CELL", {table, kw("ROW"), row, kw("COLUMN"), kw("UID")});
    LAOBJ* name = host_call("HOST-READ-LOGICAL-TABLE-CELL", {table, kw("ROW"), row, kw("COLUMN"), kw("DISPLAY-NAME")});
    // The uid is the item itself and the display name only its title, so shapes with equal display
    // names stay distinct.
    items.emplace_back(lisp::list({uid, kw("TITLE"), name}));
  }
  return host_call("HOST-SET-RANGE-CONTROL-ITEMS", {lisp::string("KRO-SHAPE-RA"), kw("RANGE"), lisp::list(items)});
}

// A shape registered again keeps the connector catalog it has: the master
// row goes on naming it, and its connectors stay valid.
LAOBJ* register_cable(const Args& a) {
  // Checked before anything else, because the table names, the image name and the master row are
  // derived from the uid.
  LAOBJ* uid = a["uid"];
  if (!lisp::is_string(uid) || lisp::to_utf8(uid).empty())
    return refuse("kro-register-cable: the shape uid ~S is not a name; the shape is not registered", {uid});
  // The uid names the shape in every cable's record and in table names.
  if (std::string why = host::model_name_problem(lisp::to_utf8(uid)); !why.empty()) {
    show_error(lisp::string("kro-register-cable: the shape uid " + host::text_as_read(lisp::to_utf8(uid)) +
                            " cannot be kept in a model: " + why + "; the shape is not registered"));
    return lisp::nil();
  }
  // A material chosen is kept in the cable's record.
  for (LAOBJ* l = a["materials"]; lisp::is_cons(l); l = lisp::cdr(l)) {
    // A material is a list that starts with its name. Entries of another form, or whose first
    // element is no string, are passed over here and not refused.
    LAOBJ* material = lisp::is_cons(lisp::car(l)) ? lisp::car(lisp::car(l)) : lisp::nil();
    if (!lisp::is_string(material)) continue;
    if (std::string why = host::model_text_problem(lisp::to_utf8(material)); !why.empty()) {
      show_error(lisp::string("kro-register-cable: the material " + host::text_as_read(lisp::to_utf8(material)) +
                              " cannot be kept in a model: " + why + "; the shape is not registered"));
      return lisp::nil();
    }
  }
  LAOBJ* shape_table = kvalue("+KRO-SHAPE-LTAB+");
  // The shape's connector table exists, empty, before any check.
  LAOBJ* connectors = generate_table_name(uid, true);
  // An existing connector table is left untouched. A shape refused further down still has its
  // connector table, but no new master row.
  if (!frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {connectors})))
    host_call("HOST-CREATE-LOGICAL-TABLE",
              {connectors, kw("COLUMNS"), lisp::list({kw("DUMMY")}), kw("TYPES"), lisp::list({lisp::nil()})});
  LAOBJ* function = a["function"];
  // Nil is itself a symbol in Lisp, so it is excluded by name; what remains must also have a
  // function bound to it at the time of registration.
  bool defined = lisp::is_symbol(function) && !lisp::is_nil(function) &&
                 frame::truthy(frame::call(frame::sym("CL", "FBOUNDP"), {function}));
  if (!defined) return display_error(kw("NO-REGISTERED-FUNC"), lisp::nil(), true);
  LAOBJ* bitmap = a["bitmap"];
  if (!lisp::is_nil(bitmap)) bitmap = get_lumo_image(bitmap);
  LAOBJ* materials = a["materials"];
  // The default entry, coloured from *KRO-CABLE-COLOR*, goes in front of the caller's materials in
  // a new list head, so the caller's list is not changed. A shape registered without materials
  // gets no default entry either and keeps nil.
  if (!lisp::is_nil(materials))
    materials = lisp::cons(lisp::list({lisp::string(""), kw("DEF-COLOR"), kvalue("*KRO-CABLE-COLOR*")}), materials);
  // Only an omitted argument means t: a caller who passes :allow-spline nil turns splines off. The
  // display name below follows the same rule and falls back to the uid only when it is omitted.
  LAOBJ* allow_spline = a.supplied("allow-spline") ? a["allow-spline"] : lisp::t();
  LAOBJ* display_name = a.supplied("display-name") ? a["display-name"] : uid;
  // The size table first (a shape registered without columns has none):
  // tables the host cannot make refuse the shape before its master row is
  // written.
  lisp::Result sizes;
  // Set to success beforehand, so that a shape without columns passes the check below although no
  // table was made.
  sizes.ok = true;
  // Called through lisp::call, which hands a failure back in the result, so the refusal can quote
  // the host's error text.
  if (!lisp::is_nil(a["columns"]))
    sizes = lisp::call(
        oli("HOST-CREATE-LOGICAL-TABLE"),
        {uid, kw("COLUMNS"), a["columns"], kw("COLUMNNAMES"), a["columnnames"], kw("KEYCOLUMNS"), a["displaycolumns"],
         kw("TYPES"), a["types"], kw("UNITS"), a["units"], kw("CONTENTS"), a["contents"]});
  if (!sizes.ok)
    return refuse("kro-register-cable: the size table of ~S cannot be made (~A); the shape is not registered",
                  {uid, lisp::string(sizes.error)});
  // The values are positional and must stay in the column order of the shape table, from which
  // set_shape_range and shape_info read by column name.
  write_master_row(shape_table, uid, lisp::list({uid, function, bitmap, materials, allow_spline, display_name}));
  host_call("HOST-CREATE-IMAGE", {uid, kw("FILENAME"), bitmap, kw("FOREGROUND"), lisp::string("black")});
  // Has to come after the master row is written, since the range is read back from that table;
  // earlier, a new shape would be absent from the control.
  set_shape_range();
  return sizes.value();
}

// A part number of a catalog names the item's part file, the member part
// of a cable built as an assembly and the item in the cable's record: one
// no model file (or no file system) can hold is refused, named, and the
// catalog is not registered. Empty when every row's can be.
std::string part_number_refusal(LAOBJ* contents, LAOBJ* columns) {
  // Finds the position of PART_NUM, counted from 0: for columns (:con_num :part_num :pref) it is
  // 1, and the second cell of each row is tested. Without such a column there is nothing to test.
  long long part = -1, i = 0;
  for (LAOBJ* l = columns; lisp::is_cons(l); l = lisp::cdr(l), ++i)
    if (lisp::eq(lisp::car(l), kw("PART_NUM"))) part = i;
  if (part < 0) return {};
  for (LAOBJ* l = contents; lisp::is_cons(l); l = lisp::cdr(l)) {
    LAOBJ* row = lisp::car(l);
    // Rows that are no lists and part numbers that are no strings are passed over: this test
    // judges only whether a text can be kept, not the type of a cell.
    if (!lisp::is_cons(row)) continue;
    LAOBJ* number = lisp::nth(row, static_cast<std::size_t>(part));
    if (!lisp::is_string(number)) continue;
    std::string text = lisp::to_utf8(number);
    // The first bad number ends the search, so the message names one number even when several are
    // bad.
    if (std::string why = host::model_name_problem(text); !why.empty())
      return "The part number " + host::text_as_read(text) + " cannot be registered: " + why +
             "; the catalog is not registered";
  }
  return {};
}

// The common end of connector and component registration. The contents and column lists come as
// separate arguments because register_connectors passes its own extended and filtered ones; the
// display columns, apply columns and filter are still read from the caller's arguments.
LAOBJ* register_obj(const Args& a, LAOBJ* dir, LAOBJ* title, LAOBJ* data_ltab, LAOBJ* obj_type, LAOBJ* contents,
                    LAOBJ* columns, LAOBJ* columnnames, LAOBJ* types, LAOBJ* units) {
  // Tested before a table is made, so a refused catalog leaves an earlier registration of the same
  // uid in place.
  if (std::string why = part_number_refusal(contents, columns); !why.empty()) {
    show_error(lisp::string(why));
    return lisp::nil();
  }
  LAOBJ* uid = a["uid"];
  // The object type takes part in the name, so a shape can have a connector and a component
  // catalog under one uid. A type other than :connector gets the component form of the name.
  LAOBJ* name = generate_table_name(uid, lisp::eq(obj_type, kw("CONNECTOR")));
  host_call("HOST-CREATE-LOGICAL-TABLE",
            {name, kw("COLUMNS"), columns, kw("COLUMNNAMES"), columnnames, kw("KEYCOLUMNS"), a["displaycolumns"],
             kw("TYPES"), types, kw("UNITS"), units, kw("CONTENTS"), contents});
  // The window has the same name as the logical table it shows, and that table has to be made
  // first.
  host_call(
      "HOST-CREATE-DISPLAY-TABLE",
      {name, kw("TABLETITLE"), title, kw("LOGICALTABLE"), name, kw("COLUMNS"), a["displaycolumns"], kw("APPLYCOLUMNS"),
       a["applycolumns"], kw("FILTERSTATUSLINE"), lisp::nil(), kw("SELECTIONMODE"), kw("SINGLE-ROW"), kw("APPLYACTION"),
       kw("DEFAULT"), kw("AFTERAPPLYBEHAVIOR"), kw("FORCE-CLOSE"), kw("COLUMNSORTUI"), lisp::t()});
  LAOBJ* directory = format("~A~A", {kvalue("*LUMOCABLEDIR*"), dir});
  // Component rows too are written with three values; their :function column stays empty.
  return write_master_row(data_ltab, uid, lisp::list({uid, directory, a["filter"]}));
}

// An argument supplied as nil counts as given: :title nil yields nil, not the fallback.
LAOBJ* given(const Args& a, const char* key, LAOBJ* fallback) { return a.supplied(key) ? a[key] : fallback; }

// Registers the caller's lists as they are, without checks on columns or cells.
LAOBJ* register_obj_args(const Args& a, LAOBJ* dir, LAOBJ* title, LAOBJ* data_ltab, LAOBJ* obj_type) {
  return register_obj(a, dir, title, data_ltab, obj_type, a["contents"], a["columns"], a["columnnames"], a["types"],
                      a["units"]);
}

// ---------------------------------------------------------------- connector verification

int position_of(LAOBJ* x, const std::vector<lisp::Ref>& v) {
  // Compares by identity, which is enough for keywords because equal keywords are the same object.
  for (std::size_t i = 0; i < v.size(); ++i)
    if (lisp::eq(v[i], x)) return static_cast<int>(i);
  return -1;
}

// The text of a cell rule broken, or nullptr when the cell is fine.
const char* check_cell(LAOBJ* column, LAOBJ* cell) {
  // The rule is chosen by the symbol's name alone. The text returned holds a ~A that the caller
  // fills with the column.
  const std::string name = lisp::symbol_name(column);
  auto is_number = [&] { return frame::truthy(frame::call(frame::sym("CL", "NUMBERP"), {cell})); };
  if (name == "CON_NUM" || name == "CABLE_DIA" || name == "STRIP_LEN" || name == "TIP_DIST" || name == "MIN_STR" ||
      name == "REF_PLANE_OFFSET")
    return is_number() ? nullptr : "~A must be a number";
  if (name == "PART_NUM" || name == "PART_DESC") return lisp::is_string(cell) ? nullptr : "~A must be a string";
  // The preference column is free: the catalog windows only sort by it.
  if (name == "PREF") return nullptr;
  if (name == "CABLE_OFFSET")
    return frame::truthy(frame::call(oli("GPNT3D-P"), {cell})) ? nullptr : "~A must be a coord";
  if (name == "CONN_AXIS") {
    // The type is tested first, so the length is only ever asked of a point structure.
    if (!frame::truthy(frame::call(oli("GPNT3D-P"), {cell}))) return "~A must be a unit vector";
    LAOBJ* length = host_call("HOST-VEC-LENGTH", {cell});
    // A vector (0.6, 0, 0.8) passes, since 0.36 + 0.64 = 1 gives length 1; (0, 0, 2) is refused.
    return frame::truthy(host_call("HOST-NUM-EQUAL-P", {length, lisp::real(1.0)})) ? nullptr
                                                                                   : "~A must be a unit vector";
  }
  // A column with a name not listed above refuses the catalog. Columns are judged cell by cell, so
  // this shows only once there is a row.
  return "~A is an unknown column type";
}

// Runs in a fixed order: required columns, list lengths, optional columns added, cells checked and
// offsets converted, part files looked up, then registration. A refusal at one of the earlier
// steps registers nothing.
LAOBJ* register_connectors(const Args& a) {
  LAOBJ* dir = given(a, "dir", lisp::string("lib/"));
  LAOBJ* title = given(a, "title", lisp::string("Connectors"));
  LAOBJ* master = kvalue("+KRO-CONNECTOR-LTAB+");
  bool verify = !a.supplied("verify") || frame::truthy(a["verify"]);
  // Without verification the rows go on unchanged: no default columns are added, offsets are not
  // converted to millimetres and missing part files are not looked for. Only the part number test
  // in register_obj still applies.
  if (!verify) return register_obj_args(a, dir, title, master, kw("CONNECTOR"));

  std::vector<lisp::Ref> columns = lisp::to_vector(a["columns"]);
  for (const char* required : {"CON_NUM", "PART_NUM", "PART_DESC", "CABLE_DIA", "PREF", "STRIP_LEN", "TIP_DIST",
                               "MIN_STR", "REF_PLANE_OFFSET"})
    if (position_of(kw(required), columns) < 0)
      return refuse("The column ~A is missing from the column definition list", {kw(required)});
  std::vector<lisp::Ref> names = lisp::to_vector(a["columnnames"]);
  std::vector<lisp::Ref> types = lisp::to_vector(a["types"]);
  std::vector<lisp::Ref> units = lisp::to_vector(a["units"]);
  // Compared with the caller's own column count, before optional columns are added: nine columns
  // need nine names, nine types and nine units, also when CABLE_OFFSET and CONN_AXIS are left out.
  for (const char* key : {"columnnames", "types", "units"})
    if (lisp::length(a[key]) != columns.size())
      return refuse("The provided data ~A must have ~A entries",
                    {a[key], lisp::integer(static_cast<long long>(columns.size()))});

  LAOBJ* length_units = frame::sym("FRAME2", "LENGTH_UNITS");
  // Read before the first change of unit, since restore_units has nothing else to go back to.
  lisp::Ref saved_units = frame::call(length_units, {});
  // Rows are copied: the customization file's own lists stay as they were.
  std::vector<std::vector<lisp::Ref>> rows;
  for (LAOBJ* l = a["contents"]; lisp::is_cons(l); l = lisp::cdr(l)) rows.push_back(lisp::to_vector(lisp::car(l)));
  struct Optional {
    const char* column;
    double x, y, z;
  };
  // The default axis is (0, 0, 1) because it must pass the unit vector rule in check_cell like a
  // caller's own.
  for (const Optional& o : {Optional{"CABLE_OFFSET", 0, 0, 0}, Optional{"CONN_AXIS", 0, 0, 1}}) {
    // A missing column is appended to all four lists at once, so that one index keeps naming the
    // same column in each of them.
    if (position_of(kw(o.column), columns) < 0) {
      columns.emplace_back(kw(o.column));
      names.emplace_back(lisp::string(o.column));
      types.emplace_back(lisp::nil());
      units.emplace_back(lisp::nil());
    }
    // Runs after the column was added, so rows now one cell short get the default at the end. With
    // nine columns given, CABLE_OFFSET becomes the tenth cell and CONN_AXIS the eleventh; the two
    // must be handled in this order for cells and columns to line up.
    for (auto& row : rows)
      if (row.size() != columns.size())
        row.emplace_back(frame::call(oli("MAKE-GPNT3D"),
                                     {kw("X"), lisp::real(o.x), kw("Y"), lisp::real(o.y), kw("Z"), lisp::real(o.z)}));
  }
  auto restore_units = [&] { frame::call(length_units, {saved_units.get()}); };
  // The offset column's unit is tried first: an unknown one refuses this
  // registration with a message, and the rest of the customization goes on.
  int offset = position_of(kw("CABLE_OFFSET"), columns);
  if (offset >= 0 && !lisp::is_nil(units[static_cast<std::size_t>(offset)])) {
    // Trying a unit also sets it, so the user's unit is put back at once, whether the try
    // succeeded or not.
    lisp::Result tried = lisp::call(length_units, {units[static_cast<std::size_t>(offset)].get(), lisp::real(1.0)});
    restore_units();
    if (!tried.ok)
      return refuse("The unit ~S of the column CABLE_OFFSET is not a length unit",
                    {units[static_cast<std::size_t>(offset)].get()});
  }
  // The user's length unit is changed while offsets convert: it is put back
  // whatever ends the conversion.
  try {
    for (auto& row : rows) {
      for (std::size_t c = 0; c < columns.size(); ++c) {
        // A cell beyond the end of a short row reads as nil, which the number, string and point
        // rules refuse, so the row is never read out of range.
        LAOBJ* cell = c < row.size() ? row[c].get() : lisp::nil();
        if (const char* problem = check_cell(columns[c], cell)) {
          // This return passes neither the handler nor the restore after the loop, so the unit has
          // to be put back here.
          restore_units();
          return refuse(problem, {columns[c].get()});
        }
        if (static_cast<int>(c) == offset) {
          // The offset is registered in its column's unit and kept in millimetres.
          frame::call(length_units, {units[c].get(), lisp::real(1.0)});
          // TO_MM converts from the length unit just set: with a column in centimetres, (1, 0, 2)
          // becomes (10, 0, 20).
          LAOBJ* to_mm = frame::sym("FRAME2", "TO_MM");
          LAOBJ* x = frame::call(to_mm, {frame::call(oli("GPNT3D-X"), {cell})});
          LAOBJ* y = frame::call(to_mm, {frame::call(oli("GPNT3D-Y"), {cell})});
          LAOBJ* z = frame::call(to_mm, {frame::call(oli("GPNT3D-Z"), {cell})});
          // A new point replaces the cell, so the caller's own point keeps its values. The index
          // is within the row, because a missing cell would have failed the point check above.
          row[c] = frame::call(oli("MAKE-GPNT3D"), {kw("X"), x, kw("Y"), y, kw("Z"), z});
        }
      }
    }
  } catch (...) {
    restore_units();
    throw;
  }
  restore_units();
  // Cannot be -1 here, as PART_NUM is among the required columns; and each row has a string in
  // that place, since check_cell passed it.
  int part = position_of(kw("PART_NUM"), columns);
  std::vector<lisp::Ref> kept;
  for (auto& row : rows) {
    LAOBJ* number = row[static_cast<std::size_t>(part)];
    // Rows with this number are left out without a message. CHECK-VALID-CONN-FOR-CABLE accepts the
    // same number without looking in a table, so the two places must agree on it.
    if (frame::truthy(host_call("HOST-STRING=", {number, lisp::string("0000-0000")}))) continue;
    LAOBJ* path = format("~A~A/~A", {kvalue("*LUMOCABLEDIR*"), dir, number});
    // A missing part file costs only its own row: the user is told and the rest of the catalog is
    // registered, even if no row is left.
    if (lisp::is_nil(check_comp_file_exist(path))) {
      frame::call(frame::sym("FRAME2-UI", "DISPLAY"),
                  {format("The file for ~A does not exist.  Removing it from the list of registered items", {number})});
      continue;
    }
    kept.emplace_back(lisp::list(row));
  }
  // Passes the extended lists, not those in the arguments, because the kept rows now include the
  // optional cells.
  return register_obj(a, dir, title, master, kw("CONNECTOR"), lisp::list(kept), lisp::list(columns), lisp::list(names),
                      lisp::list(types), lisp::list(units));
}

// Makes the logical table, the window showing it, a form area above the window's list with the
// multi-bend toggle, and last the master row. Each step refers by name to what an earlier one
// made.
LAOBJ* register_bends(const Args& a) {
  LAOBJ* uid = a["uid"];
  // GENERATE-BEND-LTABNAME and GENERATE-BEND-DTABNAME build these two names again from the uid, so
  // the formats must be changed together. Uid "S1" gives "S1-bend-ltab" and "S1-bend-dtab".
  LAOBJ* ltab = format("~A-bend-ltab", {uid});
  LAOBJ* dtab = format("~A-bend-dtab", {uid});
  create_logical_table(ltab, a);
  host_call("HOST-CREATE-DISPLAY-TABLE",
            {dtab, kw("TABLETITLE"), given(a, "title", lisp::string("Bend Radii")), kw("LOGICALTABLE"), ltab,
             kw("COLUMNS"), a["displaycolumns"], kw("APPLYCOLUMNS"), a["applycolumns"], kw("FILTERSTATUSLINE"),
             lisp::nil(), kw("SELECTIONMODE"), kw("SINGLE-ROW"), kw("APPLYACTION"), kw("DEFAULT-TOKENS"),
             kw("AFTERAPPLYBEHAVIOR"), kw("FORCE-CLOSE"), kw("CUSTOMTOPFORM"), lisp::t()});
  LAOBJ* area = format("~A-1GA", {dtab});
  // The area is hung into the custom top form of the window, which is why the window is created
  // with :customtopform t beforehand.
  host_call("HOST-APPEND-GRID-AREA",
            {format("~A-CUSTOM-TOP-FO", {dtab}), area, kw("FRAME"), lisp::nil(), kw("SPACING"), lisp::integer(1),
             kw("MARGIN"), lisp::integer(0), kw("WIDTH"), lisp::integer(180), kw("HEIGHT"), lisp::integer(20)});
  // Pushing and releasing the button send command strings to the cable_points dialog; the button
  // itself keeps no bend data.
  host_call("HOST-CREATE-TOGGLEBUTTON-CONTROL",
            {format("~A-MULTI-BEND-TB", {dtab}), area, kw("X"), lisp::integer(0), kw("Y"), lisp::integer(0),
             kw("WIDTH"), lisp::integer(18), kw("HEIGHT"), lisp::integer(2), kw("TITLE"),
             lisp::string("Allow Multiple Bends"), kw("PUSHACTION"), lisp::string(":cable_points :enable-multi-rad"),
             kw("RELEASEACTION"), lisp::string(":cable_points :disable-multi-rad")});
  // Bend rows have two values, without the directory that connector and component rows carry.
  return write_master_row(kvalue("+KRO-BEND-LTAB+"), uid, lisp::list({uid, a["filter"]}));
}

}  // namespace

// Reads one cell of the shape's master row; column is a keyword such as :display-name.
LAOBJ* shape_info(LAOBJ* uid, LAOBJ* column) {
  return host_call("HOST-READ-LOGICAL-TABLE-CELL",
                   {kvalue("+KRO-SHAPE-LTAB+"), kw("PLIST"), lisp::list({kw("UID"), uid}), kw("COLUMN"), column});
}

// The result depends on the current cable state as well as on uid, since the current shape
// parameters are read at each call.
LAOBJ* first_bend_rad(LAOBJ* uid) { return first_bend_radius(uid, get_cable_var(kw("CURRENT-SHAPE-PARAMS"))); }

lisp::Values valid_table_value(LAOBJ* table, LAOBJ* column, LAOBJ* value, bool validate) {
  // Without validation the table is not read, so a value passes even if the table does not exist.
  if (!validate) return kw("OK");
  // Searches for a row by the value and reads back the same column, so a non-nil answer means the
  // value is there.
  LAOBJ* found = frame::call(oli("HOST-READ-LOGICAL-TABLE-CELL"),
                             {table, kw("COLUMN"), column, kw("PLIST"), lisp::list({column, value})});
  if (!lisp::is_nil(found)) return kw("OK");
  return lisp::Values{kw("ERROR"), display_error(kw("NON-EXISTANT-VALUE"), lisp::nil(), false)};
}

// Binds the Lisp names to the functions above. The argument lists are part of the interface: the
// keywords named in them are the keys the code reads from Args.
void register_catalog_functions() {
  def("GENERATE-TABLE-NAME", "(uid &key (obj-type :connector))", [](const Args& a) {
    // An omitted type means a connector table, in line with the default in the argument list.
    bool connector = !a.supplied("obj-type") || lisp::eq(a["obj-type"], kw("CONNECTOR"));
    return generate_table_name(a["uid"], connector);
  });
  def("GENERATE-BEND-LTABNAME", "(uid)", [](const Args& a) { return format("~A-bend-ltab", {a["uid"]}); });
  def("GENERATE-BEND-DTABNAME", "(uid)", [](const Args& a) { return format("~A-bend-dtab", {a["uid"]}); });
  def("GET-LUMO-IMAGE", "(file)", [](const Args& a) { return get_lumo_image(a["file"]); });
  def("KRO-GET-SHAPE-INFO-FROM-LTAB", "(shape-uid column)",
      [](const Args& a) { return shape_info(a["shape-uid"], a["column"]); });
  def("GET-FIRST-BEND-RAD", "(uid)", [](const Args& a) { return first_bend_rad(a["uid"]); });
  def("CHECK-VALID-CONN-FOR-CABLE", "(shape-uid conn-name)", [](const Args& a) -> Values {
    // A part number is a string: nothing else names a catalog row.
    if (!lisp::is_string(a["conn-name"]))
      return lisp::Values{kw("ERROR"), display_error(kw("NON-EXISTANT-VALUE"), lisp::nil(), false)};
    if (frame::truthy(host_call("HOST-STRING=", {a["conn-name"], lisp::string("0000-0000")}))) return kw("OK");
    LAOBJ* table = generate_table_name(a["shape-uid"], true);
    LAOBJ* rows = host_call("HOST-GET-LOGICAL-TABLE-NUMBER-OF-ROWS", {table});
    // register_cable makes an empty connector table for a shape, so an empty table means that no
    // connectors were registered for it. The number is then looked up in the connector table of
    // "Rigid-Cable-No" instead.
    if (!lisp::is_integer(rows) || lisp::to_integer(rows) <= 0)
      table = generate_table_name(lisp::string("Rigid-Cable-No"), true);
    return valid_table_value(table, kw("PART_NUM"), a["conn-name"], true);
  });
  def("KRO-SET-SHAPE-RANGE", "()", [](const Args&) { return set_shape_range(); });
  def("KRO-DELETE-DTAB", "(dtab_name)", [](const Args& a) -> Values {
    // A name without a display table is answered with nil, so callers may delete without asking
    // first. An existing window is hidden before it is destroyed.
    if (!frame::truthy(host_call("HOST-DISPLAY-TABLE-P", {a["dtab_name"]}))) return lisp::nil();
    host_call("HOST-HIDE-DISPLAY-TABLE", {a["dtab_name"]});
    return host_call("HOST-DESTROY-DISPLAY-TABLE", {a["dtab_name"]});
  });
  def("KRO-UNSECURE-LTAB", "(ltab_name)", [](const Args& a) -> Values {
    LAOBJ* name = a["ltab_name"];
    // Existence is tested before the secured state, so the second question is asked only about a
    // table that is there.
    if (!frame::truthy(host_call("HOST-LOGICAL-TABLE-P", {name})) ||
        !frame::truthy(host_call("HOST-LOGICAL-TABLE-SECURED-P", {name})))
      return lisp::nil();
    return host_call("HOST-UNSECURE-LOGICAL-TABLE", {name});
  });
  // Left without its closing parenthesis on purpose: each of the three definitions using it adds
  // its own last keywords and closes the list.
  const char* catalog_keys =
      "(uid &key dir title columns columnnames displaycolumns types units filter contents applycolumns";
  def("KRO-REGISTER-CABLE",
      "(uid &key display-name function bitmap columns columnnames displaycolumns types units contents materials "
      "allow-spline)",
      [](const Args& a) { return register_cable(a); });
  // The general form, in which the caller may choose the master table and the object type; the
  // component and connector forms fix both.
  def("KRO-REGISTER-OBJ", (std::string(catalog_keys) + " data-ltab obj-type)").c_str(), [](const Args& a) {
    return register_obj_args(a, given(a, "dir", lisp::string("lib/")), given(a, "title", lisp::string("Connectors")),
                             given(a, "data-ltab", kvalue("+KRO-CONNECTOR-LTAB+")),
                             given(a, "obj-type", kw("CONNECTOR")));
  });
  def("KRO-REGISTER-COMPONENTS", (std::string(catalog_keys) + ")").c_str(), [](const Args& a) {
    return register_obj_args(a, given(a, "dir", lisp::string("lib/components")),
                             given(a, "title", lisp::string("Components")), kvalue("+KRO-COMPONENT-LTAB+"),
                             kw("COMPONENT"));
  });
  def("KRO-REGISTER-CONNECTORS", (std::string(catalog_keys) + " verify)").c_str(),
      [](const Args& a) { return register_connectors(a); });
  def("KRO-REGISTER-BENDS",
      "(uid &key columns displaycolumns columnnames types units contents title applycolumns filter)",
      [](const Args& a) { return register_bends(a); });
}

}  // namespace cables

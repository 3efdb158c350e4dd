#include "cables/dialogs/main/typed_point_refusal.h"

#include "host/plugin/dialog_decl.h"
#include "host/plugin/dialog_run.h"

namespace cables {

std::string point_not_added(const std::string& typed, const std::string& why, const std::string& how) {
  return "The point " + typed + " was not added: " + why + "; " + how;
}

std::function<std::string(host::dialogs::DialogRun&, const std::string& typed)> point_refused_in_main_dialog(
    std::string wanted, bool part_field) {
  return [wanted = std::move(wanted), part_field](host::dialogs::DialogRun& run, const std::string& typed) {
    std::string why = "the cable dialog asks here for " + wanted;
    // Points are entered once the cable has its part.
    if (run.enabled("points"))
      return point_not_added(typed, why, "to go on adding points, type :points, then the point again");
    return point_not_added(typed, why,
                           std::string("to add points, first ") + (part_field ? "" : "type :cable_part and ") +
                               "give the cable's part, a new name in quotes (such as \"/cable1\") or a pick of a part, "
                               "then type the point again");
  };
}

std::function<std::string(host::dialogs::DialogRun&, const std::string& typed)> point_refused_in_subdialog(
    std::string wanted, bool ok_ends) {
  return [wanted = std::move(wanted), ok_ends](host::dialogs::DialogRun& run, const std::string& typed) {
    using host::dialogs::VarDecl;
    const host::dialogs::DialogDecl& d = run.decl();
    std::string ok = "complete", cancel = "cancel";
    for (const VarDecl& v : d.vars) {
      if (v.role == VarDecl::Role::accept) ok = ":" + v.name;
      if (v.role == VarDecl::Role::abort) cancel = ":" + v.name;
    }
    std::string title = d.title.empty() ? d.name : d.title;
    std::string end = ok_ends ? ok + " to end it (" + cancel + " ends it without its changes)"
                              : cancel + " to end it without its changes";
    return point_not_added(typed, "the " + title + " dialog is open and asks here for " + wanted,
                           "to go on adding points, type " + end + ", then the point again");
  };
}

}  // namespace cables

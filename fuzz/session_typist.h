// The person at the keyboard of a session: each line made from what the
// running dialogs declare and ask, good and bad, edge values in every
// numeric field, picks and typed corners that open the point editors, drags
// of their copilot beyond the working extent, table cells edited, and now
// and then a caller writing the points table behind the dialog's back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "host/dialogs/dialog_action.h"
#include "host/plugin/dialog_decl.h"

namespace fuzz::session {

// Once, at the driver's setup: the Lisp helpers the typist reads the path with.
void load_typist();

// The options of a dialog the typist types, with a value where one is taken.
std::vector<const host::dialogs::VarDecl*> offered_options(const host::dialogs::DialogDecl& d);
// The fields that take a number or a point: each is given edge values. The
// typist tells the driver each it gave one ("reached", 'C').
bool takes_edge_values(const host::dialogs::VarDecl& v);

class Typist {
 public:
  Typist(std::uint64_t seed, std::size_t run) : rng_(seed), run_(run) {}

  std::size_t pick(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_) : 0; }
  bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }
  template <typename T>
  const T& one(const std::vector<T>& v) {
    return v[pick(v.size())];
  }

  // The cable part at the start: new, existing, or no part name at all.
  std::string cable_part(bool base);
  // A path point: mostly the next corner of a plausible path.
  std::string point();
  // A value for the variable, good or bad.
  std::string value(host::dialogs::DialogRun& run, const host::dialogs::VarDecl& v);
  // One line for whatever waits now; empty when nothing runs.
  std::string line();
  // The model saved into the session's folder (and, once saved, opened).
  static constexpr const char* kSaveModel = "(oli::host-save-model \"$BND/m.mdl\")";
  static constexpr const char* kOpenModel = "(oli::host-open-model \"$BND/m.mdl\")";
  // The session's length unit switched as a person switches it between
  // commands: every length typed or shown from then on is in that unit.
  static constexpr const char* kInch = "(oli::host-set-user-units :length :inch)";
  static constexpr const char* kMm = "(oli::host-set-user-units :length :mm)";
  // The line that switches to the unit the session does not work in now.
  static std::string other_unit();

 private:
  std::string file_name(bool good);
  std::string click(const std::string& dialog);
  std::string edge_number();
  std::string edge_point();
  static bool inch();  // the session works in inches now
  std::string extent_in_inches();
  std::string on_the_path();
  std::string drag();
  std::string cell_edit(std::size_t rows);
  std::string caller_write();
  std::string model_file();

  std::mt19937_64 rng_;
  std::size_t run_;
  double at_[3] = {0, 0, 0};
  std::deque<std::string> next_;  // lines that follow the one made last (a drag's positions)
  bool edge_ = false;             // the value made last is an edge value
  bool saved_ = false;            // the model was saved in this session
};

}  // namespace fuzz::session

// The path preview's messages to a person, each told once while it stands.
// The preview of the points table is drawn again after many inputs that do
// not change what it says: a bend that does not fit, a path refused. What
// the last preview said stands, and a later preview tells only what is new.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cables/preview/standing_path.h"
#include "host/plugin/laobj.h"

namespace cables {

// What a message of the preview is about: a path drawn that has a fault (a
// bend not made, a path turning back), or a path refused and not drawn.
enum class PreviewSaid { advice, refusal };

// Shows a message of a preview. Within a check's or a trial's preview it is
// shown as it comes. Within a preview of the table, advice the last preview
// of the table drawn gave already is not shown again, nor a refusal the last
// preview gave of the same table (its rows, its radius as they were).
// Outside any, it is shown as it comes (a build's walk of the wire tells why
// it was refused), unless it stands within QuietRepeats, and once while rows
// a curve dialog handed back are written (WrittenRows).
void tell_preview_message(LAOBJ* text, PreviewSaid kind);

// Lives while the preview of the table is drawn and its wire walked again
// for what the dialog shows (its lengths): outside the drawing itself, what
// the last preview of this same table told is not told again.
class QuietRepeats {
 public:
  QuietRepeats();
  ~QuietRepeats();
  QuietRepeats(const QuietRepeats&) = delete;
  QuietRepeats& operator=(const QuietRepeats&) = delete;
};

// Lives while rows a curve dialog handed back are written into the points
// table and shown: a message the preview tells then is about rows already
// taken, and says so, with the head given ("The curve was taken into the
// points table") before what the build will need; told once however many
// times the rows' wire is walked.
class WrittenRows {
 public:
  explicit WrittenRows(std::string head);
  ~WrittenRows();
  WrittenRows(const WrittenRows&) = delete;
  WrittenRows& operator=(const WrittenRows&) = delete;

 private:
  friend void tell_preview_message(LAOBJ* text, PreviewSaid kind);
  std::string head_;
  std::vector<std::string> said_;
  WrittenRows* outer_;
};

// Lives while a step draws the preview of the table for a purpose of its
// own (a build that needs the path drawn, the redraws that follow a build):
// a refusal of the table's preview is kept for the step, which tells it in
// its own words or drops it when a later preview drew, and stands as told.
class RefusalsKept {
 public:
  RefusalsKept();
  ~RefusalsKept();
  RefusalsKept(const RefusalsKept&) = delete;
  RefusalsKept& operator=(const RefusalsKept&) = delete;
  // The refusals kept, each once, in the order they came.
  const std::vector<std::string>& refusals() const { return refusals_; }

 private:
  friend void tell_preview_message(LAOBJ* text, PreviewSaid kind);
  std::vector<std::string> refusals_;
  RefusalsKept* outer_;
};

// Lives while a step shows the preview's messages among its own (the
// opening of a stored cable): what the preview told within it is kept, so
// the step's own message names a refusal the preview told already once.
class PreviewTold {
 public:
  PreviewTold();
  ~PreviewTold();
  PreviewTold(const PreviewTold&) = delete;
  PreviewTold& operator=(const PreviewTold&) = delete;

 private:
  friend void tell_preview_message(LAOBJ* text, PreviewSaid kind);
  friend bool preview_told(const std::string& words);
  std::vector<std::string> told_;
  PreviewTold* outer_;
};

// Whether the preview told these words within the innermost PreviewTold
// (the case of their first letter and a closing stop aside); never outside
// any.
bool preview_told(const std::string& words);

// The preview is gone (switched off, no path to show): whatever the next
// one says is told.
void forget_standing_messages();

// Whether the last preview of the table drawn stands by any advice (a bend
// not made, a path turning back).
bool preview_advice_stands();

// Lives while one preview draws: of the points table (what it says then
// stands), or (nothing given) a check's, which tells all it finds.
class PreviewMessages {
 public:
  explicit PreviewMessages(std::optional<path::TableSource> table);
  ~PreviewMessages();
  PreviewMessages(const PreviewMessages&) = delete;
  PreviewMessages& operator=(const PreviewMessages&) = delete;
  // The preview was drawn: its advice stands in place of the last one's. A
  // refused one leaves the last drawn one's standing (the change refused may
  // be taken back).
  void drawn() { drawn_ = true; }

 private:
  friend void tell_preview_message(LAOBJ* text, PreviewSaid kind);
  std::optional<path::TableSource> table_;      // none: a check's, told as it comes
  std::vector<std::string> advice_, refusals_;  // told or standing, as this preview found them
  PreviewMessages* outer_;
  bool drawn_ = false;
};

}  // namespace cables

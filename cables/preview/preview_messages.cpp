// The preview's messages, told once while they stand: what the last preview
// of the points table said is kept, the advice of the last one drawn and the
// refusals with the table they were for.
#include "cables/preview/preview_messages.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "cables/model/package.h"

namespace cables {

namespace {

struct Standing {
  std::vector<std::string> advice;  // of the last preview of the table drawn
  std::optional<path::TableSource> drawn_table;
  std::optional<path::TableSource> refused_table;
  std::vector<std::string> refusals;  // of the last preview of the table, for refused_table
};
Standing& standing() {
  static auto* s = new Standing();  // lives for the process
  return *s;
}

// The preview drawing now, innermost first; null outside any.
PreviewMessages* g_drawing = nullptr;
// The rows being written, innermost first; null outside any.
WrittenRows* g_written = nullptr;
// The refusals kept for a step, innermost first; null outside any.
RefusalsKept* g_kept = nullptr;
// The preview's messages told for a step, innermost first; null outside any.
PreviewTold* g_told = nullptr;
// Open QuietRepeats scopes.
int g_quiet = 0;

bool holds(const std::vector<std::string>& said, const std::string& text) {
  return std::find(said.begin(), said.end(), text) != said.end();
}

// The words of a message as a sentence within another tells them: its
// first letter small, no closing stop.
std::string as_clause(std::string words) {
  while (!words.empty() && words.back() == '.') words.pop_back();
  if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

}  // namespace

void tell_preview_message(LAOBJ* text, PreviewSaid kind) {
  if (!lisp::is_string(text)) {
    show_error(text);
    return;
  }
  std::string t = lisp::to_utf8(text);
  const Standing& s = standing();
  if (g_drawing && g_drawing->table_) {
    const bool stands = kind == PreviewSaid::advice
                            ? holds(s.advice, t)
                            : s.refused_table && s.refused_table->same(*g_drawing->table_) && holds(s.refusals, t);
    (kind == PreviewSaid::advice ? g_drawing->advice_ : g_drawing->refusals_).push_back(t);
    if (kind == PreviewSaid::refusal && g_kept) {
      if (!holds(g_kept->refusals_, t)) g_kept->refusals_.push_back(std::move(t));
      return;
    }
    if (stands) return;
  } else if (!g_drawing && g_quiet > 0) {
    // The preview's wire walked again for what it shows (its lengths): what
    // the preview of this same table told stands.
    const path::TableSource now = path::TableSource::now();
    if ((s.refused_table && s.refused_table->same(now) && holds(s.refusals, t)) ||
        (s.drawn_table && s.drawn_table->same(now) && holds(s.advice, t)))
      return;
  }
  if (g_told) g_told->told_.push_back(as_clause(t));
  if (g_written) {
    // The rows written are previewed, then measured and shown: each walk
    // of their wire finds the same cause, told once.
    if (holds(g_written->said_, t)) return;
    g_written->said_.push_back(t);
    // The message's own sentence goes on after the head.
    if (t.size() > 1 && std::isupper(static_cast<unsigned char>(t[0])) &&
        !std::isupper(static_cast<unsigned char>(t[1])))
      t[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[0])));
    show_error(lisp::string(g_written->head_ + ", but the cable cannot be built until this is mended: " + t));
    return;
  }
  show_error(text);
}

void forget_standing_messages() {
  Standing& s = standing();
  s.advice.clear();
  s.drawn_table.reset();
  s.refusals.clear();
  s.refused_table.reset();
}

bool preview_advice_stands() { return !standing().advice.empty(); }

QuietRepeats::QuietRepeats() { ++g_quiet; }
QuietRepeats::~QuietRepeats() { --g_quiet; }

RefusalsKept::RefusalsKept() : outer_(g_kept) { g_kept = this; }
RefusalsKept::~RefusalsKept() { g_kept = outer_; }

PreviewTold::PreviewTold() : outer_(g_told) { g_told = this; }
PreviewTold::~PreviewTold() { g_told = outer_; }

bool preview_told(const std::string& words) { return g_told && holds(g_told->told_, as_clause(words)); }

WrittenRows::WrittenRows(std::string head) : head_(std::move(head)), outer_(g_written) { g_written = this; }
WrittenRows::~WrittenRows() { g_written = outer_; }

PreviewMessages::PreviewMessages(std::optional<path::TableSource> table) : table_(std::move(table)), outer_(g_drawing) {
  g_drawing = this;
}

PreviewMessages::~PreviewMessages() {
  g_drawing = outer_;
  if (!table_) return;
  Standing& s = standing();
  if (drawn_) {
    s.advice.swap(advice_);
    s.drawn_table = table_;
  }
  s.refused_table = std::move(table_);
  s.refusals.swap(refusals_);
}

}  // namespace cables

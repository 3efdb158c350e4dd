// The preview's messages, told once while they stand: what the last preview
// of the points table said is kept, the advice of the last one drawn and the
// refusals with the table they were for.
#include "cables/preview/preview_messages.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cables/model/package.h"

namespace cables {

namespace {

struct Standing {
  std::vector<std::string> advice;  // of the last preview of the table drawn
  std::optional<path::TableSource> refused_table;
  std::vector<std::string> refusals;  // of the last preview of the table, for refused_table
};
Standing& standing() {
  static auto* s = new Standing();  // lives for the process
  return *s;
}

// The preview drawing now, innermost first; null outside any.
PreviewMessages* g_drawing = nullptr;

bool holds(const std::vector<std::string>& said, const std::string& text) {
  return std::find(said.begin(), said.end(), text) != said.end();
}

}  // namespace

void tell_preview_message(LAOBJ* text, PreviewSaid kind) {
  if (g_drawing && g_drawing->table_ && lisp::is_string(text)) {
    std::string t = lisp::to_utf8(text);
    const Standing& s = standing();
    const bool stands = kind == PreviewSaid::advice
                            ? holds(s.advice, t)
                            : s.refused_table && s.refused_table->same(*g_drawing->table_) && holds(s.refusals, t);
    (kind == PreviewSaid::advice ? g_drawing->advice_ : g_drawing->refusals_).push_back(std::move(t));
    if (stands) return;
  }
  show_error(text);
}

void forget_standing_messages() {
  Standing& s = standing();
  s.advice.clear();
  s.refusals.clear();
  s.refused_table.reset();
}

PreviewMessages::PreviewMessages(std::optional<path::TableSource> table) : table_(std::move(table)), outer_(g_drawing) {
  g_drawing = this;
}

PreviewMessages::~PreviewMessages() {
  g_drawing = outer_;
  if (!table_) return;
  Standing& s = standing();
  s.refused_table = std::move(table_);
  s.refusals.swap(refusals_);
  if (drawn_) s.advice.swap(advice_);
}

}  // namespace cables

#include "host/dialogs/input_functions.h"

#include <cmath>
#include <cstdlib>

#include "host/dialogs/panel.h"
#include "host/dialogs/runtime_texts.h"
#include "host/dialogs/variable_kinds.h"
#include "host/plugin/data_reader.h"
#include "host/plugin/model_texts.h"
#include "host/plugin/text.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"
#include "host/runtime/messages.h"
#include "host/tables/units.h"
#include "host/ui/copilot.h"

namespace host::dialogs {

namespace {

struct Resolvers {
  PathResolver by_path;
  PickResolver by_pick;
};

Resolvers& resolvers() {
  static Resolvers* r = new Resolvers();
  return *r;
}

// A token of digits with an optional sign that a 64-bit integer holds.
bool whole_number(const std::string& token, long long& out) {
  std::size_t start = !token.empty() && (token[0] == '-' || token[0] == '+') ? 1 : 0;
  if (token.size() <= start || token.size() > 19) return false;
  for (std::size_t i = start; i < token.size(); ++i)
    if (token[i] < '0' || token[i] > '9') return false;
  out = std::strtoll(token.c_str(), nullptr, 10);
  return true;
}

// A keyword as options are typed: a colon, then a letter, then letters,
// digits, underscores and hyphens (":cable_type").
bool option_like(const std::string& token) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (token.size() < 2 || token[0] != ':' || !letter(token[1])) return false;
  for (std::size_t i = 2; i < token.size(); ++i) {
    char c = token[i];
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '-') return false;
  }
  return true;
}

// The input function's name as host-inq-curr-cmds answers it.
std::string input_name(InputKind kind) {
  const InputFunctionKind& k = input_function_kind(kind);
  return k.symbol ? std::string(k.package) + "::" + k.symbol : "INPUT";
}

class InputAction : public Action {
 public:
  explicit InputAction(InputRequest request) : r_(std::move(request)) {}
  std::string name() const override { return input_name(r_.kind); }
  ActionKind kind() const override { return ActionKind::input; }

  Next start() override {
    if (!r_.prompt_shown) show_prompt();
    r_.prompt_shown = false;
    return Next::wait();
  }
  Next reenter() override { return start(); }

  void terminate() override { let_go(); }
  LAOBJ* held_input() const override {
    if (r_.kind == InputKind::select && !items_.empty()) return lisp::list(items_);
    return lisp::nil();
  }

  Next input(const std::string& token) override {
    if (word_among(token, r_.exit_inputs) || same_word(token, "complete") || same_word(token, "cancel"))
      return end_with(token, false);
    switch (r_.kind) {
      case InputKind::point:
        return point(token);
      case InputKind::vector:
        return vector(token);
      case InputKind::rgb_color:
        return colour(token);
      case InputKind::select:
        return select(token);
      case InputKind::drag:
        return drag(token);
      case InputKind::select_position:
        return select_position(token);
      default:
        return end_with(token, true);
    }
  }

 private:
  void show_prompt() {
    if (!r_.prompt.empty()) panels().show_prompt(r_.prompt);
  }

  // A keyword the dialog has no option for is named as an unknown option,
  // never as a bad value of the kind asked for.
  // typed: the token was typed for the input (not a cursor move's, a pick's
  // or a drag's position), and the dialog may word its refusal.
  Next invalid(const std::string& what, const std::string& token, bool typed = true) {
    // A text no model can hold says why (the log names its characters).
    std::string inner = token;
    if (inner.size() >= 2 && inner.front() == '"' && inner.back() == '"') inner = inner.substr(1, inner.size() - 2);
    const std::string why = model_name_problem(inner);
    if (!option_like(token) || !refuse_option_below(token)) {
      std::string words = option_like(token) ? text::invalid_option(token)
                                             : "Invalid " + what + ": " + token + (why.empty() ? "" : ": " + why);
      // A text no model can hold is named as such; any other is refused in
      // the dialog's words where it has some.
      show_refusal(why.empty() && typed ? dialog_words(token, std::move(words)) : words);
    }
    show_prompt();
    return Next::wait();
  }

  // The dialog's words for typed text this input does not take, else the
  // runtime's.
  std::string dialog_words(const std::string& token, std::string runtime_words, bool names_nothing = false) const {
    if (!r_.refuse_typed) return runtime_words;
    TypedRefusal t;
    t.kind = typed_kind(token);
    t.typed = token;
    t.runtime_words = runtime_words;
    t.names_nothing = names_nothing;
    std::string words = r_.refuse_typed(t);
    return words.empty() ? runtime_words : words;
  }

  static Next value(LAOBJ* v, std::string input = {}) {
    Outcome o;
    o.delivered = true;
    o.result = v;
    o.input = std::move(input);
    return Next::done(std::move(o));
  }

  // Ends on a token the caller acts on, handing over what was input so far.
  Next end_with(const std::string& token, bool unread) {
    let_go();
    Outcome o;
    o.token = token;
    o.unread = unread;
    if (r_.kind == InputKind::select && !items_.empty()) {
      o.delivered = true;
      o.result = lisp::list(items_);
    } else if (r_.kind == InputKind::drag && positions_.size() >= 2) {
      o.delivered = true;
      o.result = drag_result();
    }
    return Next::done(std::move(o));
  }

  // "hover x,y,z" moves the cursor over the model without clicking: the
  // dialog's measure feedback sees the position, the decoder waits on.
  Next point(const std::string& token) {
    if (same_word(token, "pick")) return Next::wait();  // the position follows
    if (same_word(token, "hover")) {
      hover_next_ = true;
      return Next::wait();
    }
    std::optional<Point3> p = parse_user_point(token);
    if (hover_next_) {
      hover_next_ = false;
      if (!p) return invalid("cursor position", token, false);
      if (r_.feedback) r_.feedback(make_point(*p));
      return Next::wait();
    }
    if (!p) return invalid("point", token);
    return value(make_point(*p), token);
  }

  Next vector(const std::string& token) {
    std::optional<Point3> p = parse_user_point(token);
    if (!p) return invalid("vector", token);
    return value(make_point(*p), token);
  }

  Next colour(const std::string& token) {
    if (same_word(token, "none")) return value(lisp::symbol("NONE", "QUALIFIERS"), token);
    std::optional<long long> rgb = parse_rgb(token);
    if (!rgb) return invalid("colour", token);
    return value(lisp::integer(*rgb), token);
  }

  Next select(const std::string& token) {
    lisp::Ref item;
    bool new_name = false, picked = false;
    long long number = 0;
    if (pick_next_) {
      pick_next_ = false;
      picked = true;
      std::optional<Point3> p = parse_user_point(token);
      if (!p) return invalid("pick position", token, false);
      std::vector<lisp::Ref> found = candidates_at(*p, token);
      if (found.empty()) return Next::wait();
      item = first_passing(found);
    } else if (same_word(token, "pick")) {
      pick_next_ = true;
      return Next::wait();
    } else if (!token.empty() && token[0] == '"') {
      plain_data::ReadResult s = plain_data::read(token);
      if (!s.ok || !lisp::is_string(s.value())) return invalid("name", token);
      std::string path = lisp::to_utf8(s.value());
      if (resolvers().by_path) item = resolvers().by_path(path, r_.selection);
      // A new name, where names are taken, is checked as a picked item is.
      if (lisp::is_nil(item) && r_.accept_string) {
        item = s.value();
        new_name = true;
      }
      if (lisp::is_nil(item)) {
        show_refusal(dialog_words(token, text::no_such_item(path), true));
        show_prompt();
        return Next::wait();
      }
    } else if (r_.accept_number && whole_number(token, number)) {
      item = lisp::integer(number);
      new_name = true;
    } else {
      return not_a_selection(token);
    }
    std::string input = picked ? "pick " + token : token;
    if (!check_passes(item, input)) return Next::wait();
    if (new_name) return value(item, input);
    items_.push_back(item);
    if (r_.single) return value(lisp::list(items_), input);
    return Next::wait();
  }

  // An item and the position it was picked at: the nearest candidate at the
  // pick that the check lets through; when none passes, the nearest one's
  // refusal is shown and the pick asked again.
  Next select_position(const std::string& token) {
    if (!pick_next_) {
      if (same_word(token, "pick")) {
        pick_next_ = true;
        return Next::wait();
      }
      return not_a_selection(token);
    }
    pick_next_ = false;
    std::optional<Point3> p = parse_user_point(token);
    if (!p) return invalid("pick position", token, false);
    std::vector<lisp::Ref> found = candidates_at(*p, token);
    if (found.empty()) return Next::wait();
    lisp::Ref item = first_passing(found);
    if (!check_passes(item, "pick " + token)) return Next::wait();
    return value(lisp::list({item.get(), make_point(*p)}), "pick " + token);
  }

  // A token that names no item where one is picked. A point typed there is
  // refused in the dialog's words where it has some.
  Next not_a_selection(const std::string& token) {
    if (r_.typed_point && parse_user_point(token))
      if (std::string words = r_.typed_point(token); !words.empty()) {
        show_refusal(words);
        show_prompt();
        return Next::wait();
      }
    return invalid("selection", token);
  }

  // True when the variable's check takes item; otherwise its refusal is
  // shown and the prompt given again. A check that refuses without words is
  // told as an invalid selection, named as it was typed.
  bool check_passes(const lisp::Ref& item, const std::string& typed) {
    if (!r_.satisfies) return true;
    CheckResult c = r_.satisfies(item);
    if (c.is("OK")) return true;
    show_refusal(lisp::is_string(c.message) ? lisp::to_utf8(c.message) : "Invalid selection: " + typed);
    show_prompt();
    return false;
  }

  // The candidates at a typed pick position, nearest first; none: the person
  // is told and asked again.
  std::vector<lisp::Ref> candidates_at(const Point3& p, const std::string& token) {
    std::vector<lisp::Ref> found;
    if (resolvers().by_pick) found = resolvers().by_pick(p, r_.selection);
    if (found.empty()) {
      show_refusal(text::nothing_picked(token));
      show_prompt();
    }
    return found;
  }

  // The nearest candidate the check lets through; when none passes, the
  // nearest, whose refusal the caller shows.
  lisp::Ref first_passing(const std::vector<lisp::Ref>& found) const {
    if (r_.satisfies)
      for (const lisp::Ref& candidate : found)
        if (r_.satisfies(candidate).is("OK")) return candidate;
    return found.front();
  }

  LAOBJ* drag_result() const {
    const Point3& a = positions_.front();
    const Point3& b = positions_.back();
    Point3 offset{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return lisp::list({make_point(b), make_point(offset)});
  }

  // A drag moves the copilot a person sees (the newest one) as their drag
  // would: the first position grabs it, each later one moves it, "release"
  // or the next other input lets go; the newest quickview follows, its hook called at each step.
  // With no copilot shown the positions alone make the value.
  Next drag(const std::string& token) {
    // "release" lets go of the copilot where the last position left it.
    if (same_word(token, "release")) return end_with(token, false);
    std::optional<Point3> p = parse_user_point(token);
    if (!p) {
      if (positions_.size() >= 2) return end_with(token, true);
      return invalid("drag position", token, false);
    }
    positions_.push_back(*p);
    if (positions_.size() == 1) {
      grab(*p);
      return Next::wait();
    }
    if (grabbed_ && copilots().dragging()) copilots().drag_to(*p);
    if (r_.feedback) r_.feedback(make_point(*p));
    return Next::wait();
  }

  void grab(const Point3& at) {
    Copilot* c = copilots().newest();
    if (!c) return;
    Quickview* q = copilots().newest_quickview();
    copilots().begin_drag(c->id, q ? q->id : 0, at);
    grabbed_ = true;
  }

  void let_go() {
    if (!grabbed_) return;
    grabbed_ = false;
    if (copilots().dragging()) copilots().end_drag();
  }

  InputRequest r_;
  std::vector<lisp::Ref> items_;
  std::vector<Point3> positions_;
  bool pick_next_ = false;
  bool hover_next_ = false;
  bool grabbed_ = false;  // this drag holds the copilot
};

class QuestionAction : public Action {
 public:
  explicit QuestionAction(QuestionRequest request)
      : r_(std::move(request)), reader_(r_.answers, r_.exit_inputs, r_.answers_text, r_.options) {}
  std::string name() const override { return "FRAME2-UI::WARNING-DECODER"; }
  ActionKind kind() const override { return ActionKind::input; }

  Next start() override {
    panels().show_prompt(text());
    return Next::wait();
  }
  Next reenter() override { return start(); }

  std::string negative_answer() const override { return r_.negative; }

  Next input(const std::string& token) override {
    using Kind = QuestionInput::Reading::Kind;
    QuestionInput::Reading r = reader_.read(token);
    Outcome o;
    switch (r.kind) {
      case Kind::answer:
        message_log().add(MessageKind::warning, text(), r.word);
        o.delivered = true;
        o.result = lisp::keyword(text::upper(r.word.substr(1)));
        return Next::done(std::move(o));
      case Kind::exit:
      case Kind::ends:
        message_log().add(MessageKind::warning, text(), token);
        o.token = token;
        return Next::done(std::move(o));
      case Kind::more:
        return Next::wait();
      case Kind::refused:
        break;
    }
    show_refusal(r.refusal);
    if (r.read_again) return input(token);
    return start();
  }

 private:
  std::string text() const {
    if (r_.message.empty()) return r_.question;
    if (r_.question.empty()) return r_.message;
    return r_.message + ". " + r_.question;
  }
  QuestionRequest r_;
  QuestionInput reader_;
};

}  // namespace

std::unique_ptr<Action> make_input_action(InputRequest request) {
  return std::make_unique<InputAction>(std::move(request));
}

std::unique_ptr<Action> make_question(QuestionRequest request) {
  return std::make_unique<QuestionAction>(std::move(request));
}

void set_model_resolvers(PathResolver by_path, PickResolver by_pick) {
  resolvers().by_path = std::move(by_path);
  resolvers().by_pick = std::move(by_pick);
}

std::optional<Point3> parse_user_point(const std::string& token) {
  std::optional<Point3> p = parse_triple(token);
  if (!p) return std::nullopt;
  for (double& c : *p) c = units().length_to_internal(c);
  return p;
}

std::optional<long long> parse_rgb(const std::string& token) {
  if (std::optional<Point3> p = parse_triple(token)) {
    long long rgb = 0;
    for (double c : *p) {
      if (c < 0 || c > 255 || c != static_cast<double>(static_cast<long long>(c))) return std::nullopt;
      rgb = rgb * 256 + static_cast<long long>(c);
    }
    return rgb;
  }
  double v;
  if (!parse_double(token, v) || v < 0 || v > 0xFFFFFF || v != static_cast<double>(static_cast<long long>(v)))
    return std::nullopt;
  return static_cast<long long>(v);
}

bool is_keyword_token(const std::string& token) { return token.size() > 1 && token[0] == ':'; }

TypedRefusal::Kind typed_kind(const std::string& token) {
  using Kind = TypedRefusal::Kind;
  if (parse_triple(token)) return Kind::point;
  double number = 0;
  if (parse_double(token, number)) return Kind::number;
  if (!token.empty() && token[0] == '"') return Kind::name;
  if (option_like(token)) return Kind::option;
  return Kind::word;
}

}  // namespace host::dialogs

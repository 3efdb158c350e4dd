#include "host/dialogs/action_runtime.h"

#include "host/runtime/events.h"

#include <algorithm>
#include <deque>

#include "host/dialogs/input_functions.h"
#include "host/dialogs/runtime_texts.h"
#include "host/plugin/dialog_run.h"
#include "host/plugin/held_error.h"
#include "host/plugin/text.h"
#include "host/runtime/held_error.h"
#include "host/runtime/input_buffer.h"
#include "host/runtime/message_log.h"

namespace host::dialogs {

Next Next::call(std::unique_ptr<Action> callee) {
  Next n;
  n.kind = Kind::call;
  n.callee = std::move(callee);
  return n;
}

Next Next::done(Outcome outcome) {
  Next n;
  n.kind = Kind::done;
  n.outcome = std::move(outcome);
  return n;
}

LAOBJ* Action::held_input() const { return lisp::nil(); }

Runtime& runtime() {
  static Runtime* r = new Runtime();
  return *r;
}

namespace {

// Programmatic runs may go on "complete"/":no" answers only so long; a run
// that still waits after that many is ended, so no call can hang.
constexpr int kMaxSyntheticInputs = 64;

void show_error(const std::string& text) { message_log().add(MessageKind::error, text); }

}  // namespace

// Where the tokens of one drive come from.
struct Runtime::Source {
  virtual ~Source() = default;
  virtual std::optional<std::string> peek() = 0;
  virtual void take() = 0;
  // Drops what is left of the line of the token taken last, and answers it.
  virtual std::vector<std::string> discard() = 0;
  virtual bool programmatic() const { return false; }
};

namespace {

struct BufferSource : Runtime::Source {
  std::optional<std::string> peek() override { return input_buffer().peek(); }
  void take() override { input_buffer().take(); }
  std::vector<std::string> discard() override { return input_buffer().drop_rest_of_line(); }
};

struct TokenSource : Runtime::Source {
  std::deque<std::string> tokens;
  std::optional<std::string> peek() override {
    if (tokens.empty()) return std::nullopt;
    return tokens.front();
  }
  void take() override { tokens.pop_front(); }
  std::vector<std::string> discard() override {
    std::vector<std::string> dropped(tokens.begin(), tokens.end());
    tokens.clear();
    return dropped;
  }
  bool programmatic() const override { return true; }
};

}  // namespace

void show_refusal(const std::string& why, bool value_first) {
  std::vector<std::string> dropped;
  if (!runtime().programmatic()) dropped = input_buffer().drop_rest_of_line();
  if (value_first && !dropped.empty() && !is_keyword_token(dropped.front()) &&
      !same_word(dropped.front(), "complete") && !same_word(dropped.front(), "cancel"))
    dropped.erase(dropped.begin());
  std::string said = refusal_with_rest(why, dropped);
  if (!said.empty()) show_error(said);
}

void refuse_input(const std::string& why) { show_refusal(why); }

bool refuse_option_below(const std::string& token) {
  std::vector<const Action*> running = runtime().running();
  auto open = std::find_if(running.begin(), running.end(), [](const Action* a) { return a->is_dialog(); });
  if (open == running.end() ||
      std::none_of(open + 1, running.end(), [&](const Action* a) { return a->is_dialog() && a->has_option(token); }))
    return false;
  const std::string dialog = text::dialog_named((*open)->title());
  // A programmatic run reads its own tokens: the option alone is named.
  if (runtime().programmatic()) {
    show_error(text::option_below(token, dialog));
    return true;
  }
  // What came with the option on its line was meant for it and goes too.
  InputBuffer::Act act = input_buffer().act_of_line();
  std::string command = token;
  for (const std::string& rest : input_buffer().drop_rest_of_line()) command += " " + rest;
  show_error(act.event.empty() ? text::option_below(command, dialog)
                               : text::option_below_by(act.event, act.subject, act.redo, dialog));
  return true;
}

HeldError::HeldError() { hold_last_error(); }
HeldError::~HeldError() { end_error_hold(); }
void HeldError::refuse(DialogRun& run) { run.refuse(take_held_error()); }

void Runtime::register_action(ActionEntry entry) {
  entry.name = text::upper(entry.name);
  for (ActionEntry& e : entries_) {
    if (e.name == entry.name) {
      e = std::move(entry);
      return;
    }
  }
  entries_.push_back(std::move(entry));
}

const ActionEntry* Runtime::find_action(const std::string& word) const {
  if (word.empty() || word[0] == ':' || word[0] == '"' || word[0] == '\'') return nullptr;
  std::string u = text::upper(word);
  for (const ActionEntry& e : entries_)
    if (e.name == u) return &e;
  return nullptr;
}

std::vector<const Action*> Runtime::running() const {
  std::vector<const Action*> out;
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) out.push_back(it->get());
  return out;
}

std::vector<std::string> Runtime::running_names() const {
  std::vector<std::string> out;
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if ((*it)->kind() != ActionKind::input) out.push_back((*it)->name());
  return out;
}

bool Runtime::feed(const std::string& text) {
  input_buffer().put(text);
  return process();
}

bool Runtime::process() {
  if (busy()) return true;
  BufferSource source;
  return drive(source, 0, nullptr);
}

Action* Runtime::open_dialog(const std::string& name) const {
  for (const std::unique_ptr<Action>& a : stack_)
    if (a->is_dialog() && a->name() == name) return a.get();
  return nullptr;
}

bool Runtime::bring_back(const ActionEntry& entry, std::size_t base, Outcome* base_outcome) {
  Action* open = open_dialog(entry.name);
  if (!open || open->starts_anew_when_named()) return false;
  open->brought_back();
  // What follows on the line is the open run's input and shows its own
  // prompt: one prompt per wait.
  if (!input_buffer().next_of_line()) apply(stack_.back()->reenter(), base, base_outcome);
  return true;
}

Outcome Runtime::run_programmatic(std::unique_ptr<Action> action, std::vector<std::string> tokens) {
  if (const Action* open = action->is_dialog() ? open_dialog(action->name()) : nullptr) {
    // Two runs of one dialog would share its panel and its values.
    show_error(text::open_already(open->title()));
    return {};
  }
  TokenSource source;
  source.tokens.assign(tokens.begin(), tokens.end());
  Outcome outcome;
  std::size_t base = stack_.size();
  ++programmatic_;
  ++depth_;
  stack_.push_back(std::move(action));
  try {
    apply(stack_.back()->start(), base, &outcome);
  } catch (const std::exception& e) {
    show_error(std::string(text::kInternalError) + e.what());
    end_stack_down_to(base);
  }
  --depth_;
  if (stack_.size() > base) drive(source, base, &outcome);
  --programmatic_;
  return outcome;
}

void Runtime::raise_interactive_event() { host::raise_interactive_event(); }

bool Runtime::drive(Source& source, std::size_t base, Outcome* base_outcome) {
  ++depth_;
  bool ok = true;
  int synthetic = 0;
  try {
    for (;;) {
      if (stack_.size() <= base) {
        if (unread_) {
          // Nothing is left to read it: it goes back to the buffer.
          if (!source.programmatic()) input_buffer().put_front(*unread_);
          unread_.reset();
        }
        if (base > 0 || source.programmatic()) break;
        std::optional<std::string> tok = source.peek();
        if (!tok) break;
        source.take();
        raise_interactive_event();
        const ActionEntry* entry = find_action(*tok);
        if (!entry || entry->kind == ActionKind::subaction) {
          // The rest of the line was meant for that command: it goes too,
          // named in the same message.
          std::string why = entry ? text::not_a_command(*tok) : text::unknown_command(*tok);
          std::vector<std::string> dropped = source.discard();
          show_error(dropped.empty() ? why : why + "; " + text::rest_of_line_dropped(dropped));
          ok = false;
        } else {
          std::unique_ptr<Action> a = entry->make();
          stack_.push_back(std::move(a));
          apply(stack_.back()->start(), base, base_outcome);
        }
        continue;
      }
      std::optional<std::string> tok = source.peek();
      std::string token;
      if (unread_) {
        token = *unread_;
        unread_.reset();
      } else if (tok) {
        source.take();
        token = *tok;
      } else if (source.programmatic()) {
        if (++synthetic > kMaxSyntheticInputs) {
          show_error(text::kProgrammaticRunStuck);
          end_stack_down_to(base);
          break;
        }
        std::string negative = stack_.back()->negative_answer();
        token = negative.empty() ? "complete" : negative;
      } else {
        break;  // the runtime waits for more input
      }
      const ActionEntry* entry = source.programmatic() ? nullptr : find_action(token);
      if (entry && bring_back(*entry, base, base_outcome)) continue;
      if (entry && entry->kind == ActionKind::interrupt) {
        interrupt_with(*entry, base, base_outcome);
        continue;
      }
      if (entry && entry->kind == ActionKind::terminating) {
        end_for_command(token);
        std::unique_ptr<Action> a = entry->make();
        stack_.push_back(std::move(a));
        apply(stack_.back()->start(), base, base_outcome);
        continue;
      }
      if (!source.programmatic() && change_report(source, token, base, base_outcome)) continue;
      apply(stack_.back()->input(token), base, base_outcome);
    }
  } catch (const std::exception& e) {
    // Actions handle their own failures; this only keeps the loop sound.
    show_error(std::string(text::kInternalError) + e.what());
    end_stack_down_to(base);
    ok = false;
  }
  --depth_;
  return ok;
}

bool Runtime::change_report(Source& source, const std::string& token, std::size_t base, Outcome* base_outcome) {
  // The innermost dialog with the option owns the token; a line that asks
  // for a change (a command) is that dialog's input as usual.
  std::size_t k = stack_.size();
  while (k > base && !(stack_[k - 1]->is_dialog() && stack_[k - 1]->has_option(token))) --k;
  if (k == base) return false;
  Action& owner = *stack_[k - 1];
  std::optional<std::string> next = input_buffer().next_of_line();
  if (!next || source.peek() != next || owner.reported_change(token, *next).empty()) return false;
  // Waiting at its own prompt or question, the dialog takes the report there.
  bool waits_itself = k == stack_.size() || (k + 1 == stack_.size() && stack_.back()->kind() == ActionKind::input);
  if (waits_itself && owner.reads_change_report(token)) return false;
  // Otherwise the change is carried out and what waits goes on: a value
  // awaited, a sub-dialog's field, a question is asked again.
  source.take();
  owner.carry_out_change_report(token, *next);
  apply(stack_.back()->reenter(), base, base_outcome);
  return true;
}

void Runtime::interrupt_with(const ActionEntry& entry, std::size_t base, Outcome* base_outcome) {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if ((*it)->is_dialog()) {
      (*it)->interrupted();
      break;
    }
  }
  interrupt_bases_.push_back(stack_.size());
  std::unique_ptr<Action> a = entry.make();
  stack_.push_back(std::move(a));
  apply(stack_.back()->start(), base, base_outcome);
}

void Runtime::apply(Next next, std::size_t base, Outcome* base_outcome) {
  for (;;) {
    switch (next.kind) {
      case Next::Kind::wait:
        return;
      case Next::Kind::call:
        if (const Action* open = next.callee->is_dialog() ? open_dialog(next.callee->name()) : nullptr) {
          // A caller asking for a sub-dialog that runs already gets no result.
          show_refusal(text::open_already(open->title()));
          next = stack_.back()->child_ended({});
          continue;
        }
        stack_.push_back(std::move(next.callee));
        next = stack_.back()->start();
        continue;
      case Next::Kind::done: {
        Outcome out = std::move(next.outcome);
        std::unique_ptr<Action> finished = std::move(stack_.back());
        stack_.pop_back();
        bool was_interrupt = !interrupt_bases_.empty() && interrupt_bases_.back() == stack_.size();
        if (was_interrupt) interrupt_bases_.pop_back();
        finished.reset();
        last_transfer_ = out.result;
        if (out.unread) {
          unread_ = out.token;
          out.token.clear();
          out.unread = false;
        }
        if (stack_.size() <= base) {
          if (base_outcome) *base_outcome = out;
          if (stack_.empty()) {
            std::vector<std::string> dropped = input_buffer().drop_action_text();
            if (!dropped.empty()) message_log().add(MessageKind::status, text::dropped_inputs(dropped));
          }
          return;
        }
        if (was_interrupt) {
          for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
            if ((*it)->is_dialog()) {
              (*it)->continued();
              break;
            }
          }
          next = stack_.back()->reenter();
          continue;
        }
        next = stack_.back()->child_ended(std::move(out));
        continue;
      }
    }
  }
}

void Runtime::end_stack_down_to(std::size_t base) {
  while (stack_.size() > base) {
    std::unique_ptr<Action> a = std::move(stack_.back());
    stack_.pop_back();
    if (!interrupt_bases_.empty() && interrupt_bases_.back() >= stack_.size()) interrupt_bases_.pop_back();
    try {
      a->terminate();
    } catch (const std::exception& e) {
      show_error(std::string(text::kInternalError) + e.what());
    }
  }
}

void Runtime::end_for_command(const std::string& command) {
  // Asked before anything ends: ending gives back what each one held. Each
  // is told first what the input it called holds and has not handed over.
  std::vector<std::string> lost;
  lisp::Ref held(lisp::nil());
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    try {
      (*it)->input_held(held.get());
      held = lisp::Ref((*it)->held_input());
      if (std::string words = (*it)->lost_when_ended(command); !words.empty()) lost.push_back(std::move(words));
    } catch (const std::exception& e) {
      show_error(std::string(text::kInternalError) + e.what());
    }
  }
  end_stack_down_to(0);
  for (const std::string& words : lost) message_log().add(MessageKind::message, words);
}

void Runtime::reset() {
  end_stack_down_to(0);
  input_buffer().clear();
}

}  // namespace host::dialogs

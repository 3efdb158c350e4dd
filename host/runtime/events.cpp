// Host events: the registry and its Lisp functions.
#include "host/runtime/events.h"

#include <algorithm>
#include <map>

#include "host/runtime/messages.h"
#include "host/runtime/startup.h"

namespace host {

// Keeps a registry of named events and calls their subscribers in order when one is raised. The
// startup step creates the host's own events and defines the Lisp functions, which check their
// arguments and pass them to the C++ functions below. process_event() works on a copy of the
// subscriber list and marks the event as running; that mark stops nested raises and keeps
// replace_event_subscribers() from clearing the registry under it. An event must be created before
// it is subscribed to or raised.
const char* const kInteractiveEvent = "host-interactive-event";
const char* const kChangedParcelTreeEvent = "changed-parcel-tree";
const char* const kChangeCurrentEvent = "change-current";

namespace {

struct Event {
  std::vector<lisp::Ref> subscribers;  // pinned: the registry outlives any call
  bool running = false;
};

// Made on first use, so it is ready whenever startup code asks, and never destroyed, so its Lisp
// references are not released during exit.
std::map<std::string, Event>& events() {
  static auto* all = new std::map<std::string, Event>();
  return *all;
}

Event& find_event(const std::string& name, const char* caller) {
  auto it = events().find(name);
  // Relies on lisp::error not returning; the line after it would otherwise use the end iterator.
  if (it == events().end()) lisp::error("~A: there is no event named ~S", {lisp::string(caller), lisp::string(name)});
  return it->second;
}

// A symbol and the function it names are not equal, so subscribing both makes two subscriptions.
bool same_subscriber(LAOBJ* a, LAOBJ* b) { return lisp::eq(a, b) || lisp::equal(a, b); }

std::string event_name(LAOBJ* x) {
  if (!lisp::is_string(x)) lisp::type_error(x, "STRING");
  return lisp::to_utf8(x);
}

LAOBJ* subscriber_arg(LAOBJ* fn) {
  // NIL is a symbol too and has to be excluded by hand. Whether a symbol names a function shows
  // only when the event is raised.
  if (!lisp::is_function(fn) && !(lisp::is_symbol(fn) && !lisp::is_nil(fn)))
    lisp::type_error(fn, "(OR SYMBOL FUNCTION)");
  return fn;
}

lisp::Values process(const lisp::Args& a) {
  process_event(event_name(a["event"]), lisp::to_vector(a.rest()));
  // T says that the raise was handled, not that the handlers succeeded: their failures are only
  // reported.
  return lisp::t();
}

StartupStep step("events", 2, [] {
  for (const char* name : {kInteractiveEvent, kChangedParcelTreeEvent, kChangeCurrentEvent}) create_event(name);
  lisp::define_special(lisp::symbol("*HOST-INTERACTIVE-EVENT*", "OLI"), lisp::string(kInteractiveEvent),
                       lisp::Definition::every_load);
  lisp::export_symbol(lisp::symbol("*HOST-INTERACTIVE-EVENT*", "OLI"));
  lisp::define_special(lisp::symbol("*CHANGED-PARCEL-TREE-EVENT*", "EVENT"), lisp::string(kChangedParcelTreeEvent),
                       lisp::Definition::every_load);
  lisp::define_special(lisp::symbol("*CHANGE-CURRENT-EVENT*", "EVENT"), lisp::string(kChangeCurrentEvent),
                       lisp::Definition::every_load);
  lisp::defun("OLI", "HOST-CREATE-EVENT", "(name)", [](const lisp::Args& a) -> lisp::Values {
    create_event(event_name(a["name"]));
    return a["name"];
  });
  lisp::defun("OLI", "HOST-SUBSCRIBE-EVENT", "(event function)", [](const lisp::Args& a) -> lisp::Values {
    subscribe_event(event_name(a["event"]), subscriber_arg(a["function"]));
    return lisp::t();
  });
  lisp::defun("OLI", "HOST-UNSUBSCRIBE-EVENT", "(event function)", [](const lisp::Args& a) -> lisp::Values {
    // An unknown event gives NIL here, whereas subscribing to one is an error.
    return unsubscribe_event(event_name(a["event"]), a["function"]) ? lisp::t() : lisp::nil();
  });
  lisp::defun("OLI", "HOST-PROCESS-EVENT", "(event &rest args)", process);
  lisp::defun("EVENT", "PROCESS-EVENT", "(event &rest args)", process);
});

}  // namespace

void create_event(const std::string& name) { events().try_emplace(name); }

bool event_exists(const std::string& name) { return events().count(name) > 0; }

void subscribe_event(const std::string& name, LAOBJ* subscriber) {
  Event& e = find_event(name, "HOST-SUBSCRIBE-EVENT");
  for (const lisp::Ref& s : e.subscribers)
    if (same_subscriber(s, subscriber)) return;
  e.subscribers.emplace_back(subscriber);
}

bool unsubscribe_event(const std::string& name, LAOBJ* subscriber) {
  auto it = events().find(name);
  if (it == events().end()) return false;
  auto& subs = it->second.subscribers;
  auto found =
      std::find_if(subs.begin(), subs.end(), [&](const lisp::Ref& s) { return same_subscriber(s, subscriber); });
  if (found == subs.end()) return false;
  subs.erase(found);
  return true;
}

void process_event(const std::string& name, const std::vector<lisp::Ref>& args) {
  Event& e = find_event(name, "HOST-PROCESS-EVENT");
  // Catches indirect loops too: if a handler of A raises B and a handler of B raises A, the second
  // raise of A is skipped.
  if (e.running) {
    show_error("The event \"" + name + "\" was raised again by its own subscribers; that raise is skipped.");
    return;
  }
  // A copy: subscribers may unsubscribe themselves (or others) while they run.
  const std::vector<lisp::Ref> subscribers = e.subscribers;
  // The destructor resets the flag even when an exception leaves the loop; a flag left set would
  // make every later raise be skipped.
  struct Running {  // no entry goes while an event runs, so e stays valid
    explicit Running(Event& event) : event(event) { event.running = true; }
    ~Running() { event.running = false; }
    Event& event;
  } running(e);
  LAOBJ* arglist = lisp::list(args);
  for (const lisp::Ref& s : subscribers) {
    lisp::Result r = lisp::apply(s, arglist);
    if (!r.ok) show_error("The handler " + lisp::shown(s) + " of the event \"" + name + "\" failed: " + r.error);
  }
}

void raise_interactive_event() { process_event(kInteractiveEvent); }

EventSubscribers event_subscribers() {
  EventSubscribers all;
  for (const auto& [name, e] : events()) all.emplace(name, e.subscribers);
  return all;
}

void replace_event_subscribers(const EventSubscribers& kept) {
  // All events are checked before anything changes, so a refusal leaves the registry whole.
  // Clearing it during a raise would destroy the Event that process_event() still refers to.
  for (const auto& [name, e] : events())
    if (e.running) lisp::error("The event ~S is being raised: its subscribers stay", {lisp::string(name)});
  events().clear();
  for (const auto& [name, subscribers] : kept) events()[name].subscribers = subscribers;
}

}  // namespace host

// Host events: named events with subscribers that run synchronously, in the
// order they subscribed, when the event is raised. An event is named by a
// string; the host's own events are held by variables:
//   OLI::*HOST-INTERACTIVE-EVENT*          raised at each new top-level input
//   EVENT::*CHANGED-PARCEL-TREE-EVENT*     the model tree changed
//   EVENT::*CHANGE-CURRENT-EVENT*          the current part changed
// Lisp: OLI::HOST-CREATE-EVENT, HOST-SUBSCRIBE-EVENT, HOST-UNSUBSCRIBE-EVENT,
// HOST-PROCESS-EVENT and EVENT::PROCESS-EVENT (the same as HOST-PROCESS-EVENT).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/lisp/bridge.h"

namespace host {

extern const char* const kInteractiveEvent;
extern const char* const kChangedParcelTreeEvent;
extern const char* const kChangeCurrentEvent;

// Makes the event (an existing one keeps its subscribers).
void create_event(const std::string& name);
bool event_exists(const std::string& name);
// Adds a subscriber (a function or its symbol) at the end; subscribing one
// twice keeps one subscription. An unknown event is an error.
void subscribe_event(const std::string& name, LAOBJ* subscriber);
// Answers whether the subscriber was there.
bool unsubscribe_event(const std::string& name, LAOBJ* subscriber);
// Calls every subscriber with args. A subscriber that fails is reported in the
// error box and the others still run. Subscribers added or removed meanwhile
// take effect from the next raise. A raise of an event from its own
// subscribers is reported and skipped (it would never end). An unknown event
// is an error.
void process_event(const std::string& name, const std::vector<lisp::Ref>& args = {});

// Called by the shell and the dialog runtime each time a new top-level input
// begins.
void raise_interactive_event();

// Every event with its subscribers in order, as they stand; and the registry
// made exactly that again (events not named go), never while an event is
// being raised. A test session keeps it and puts it back between tests.
using EventSubscribers = std::map<std::string, std::vector<lisp::Ref>>;
EventSubscribers event_subscribers();
void replace_event_subscribers(const EventSubscribers& kept);

}  // namespace host

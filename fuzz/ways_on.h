// The ways on a message names (fuzz/way_steps.h), tried: each is typed in a
// copy of the session (a forked child), and a step the dialog refuses there,
// or one that changes in the cable what it does not name
// (fuzz/way_changes.h), is a finding.
#pragma once

#include <cstddef>

namespace fuzz::session {

// With FUZZ_SESSION_WAYS=1 in the environment: each way on that the
// messages and refusals shown since the message log's entry `from` name is
// typed, step by step, in a forked copy of the session; a step answered by
// a refusal (an error, but where a value typed at a field's prompt was kept
// and the dialog went on), or one that changes what it does not name, is a finding that
// names the message, the steps and the refusal or the change. Each text is
// tried once a session.
void try_ways_on(std::size_t from);
// A new session: every text may be tried again.
void forget_ways_tried();

}  // namespace fuzz::session

// Each test in a process of its own without a start per test: the test
// program starts the host once, then runs each test it selects in a child
// forked from that started process, one after the other. A child is the
// process as it stood after the start, so no test sees what another left
// behind, as when each test is a program run of its own; a crash or a
// failure ends that child alone and the next test runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// Whether a test's full name ("Suite.Name") is selected by a filter of the
// test framework's form: patterns with * and ?, separated by ':', then
// optionally '-' and the patterns that leave tests out (an empty filter
// selects nothing, as the framework's).
bool filter_selects(std::string_view filter, std::string_view full_name);

// The registered tests a run selects (filter, disabled tests, shard), in the
// order the framework runs them.
std::vector<std::string> selected_tests();

// Runs each selected test in a child, after_child in this process once the
// child has ended (to clear what the child left on disk). A child's output
// (its standard output and error, in the order written) is passed on as it
// comes; a failed test's is kept in a file of its own, named after the test,
// in $TEST_FAILED_OUTPUT or else failed-output/ of the working directory
// (build/tests under ctest), and the failure names it; a test that passes
// removes what an earlier failure of it kept. Prints which tests failed and
// returns the program's exit status (0 when every child passed).
int run_each_in_a_child(const std::function<void()>& after_child);

}  // namespace test

// Host events: subscribers run in order with the raise's arguments, can
// remove themselves, a failing one is reported and the rest still run; the
// shell raises the interactive event at each new input line.
#include "host/runtime/events.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/app/shell.h"
#include "host/runtime/message_log.h"
#include "tests/support/lisp_eval.h"

namespace {

using V = std::vector<std::string>;

class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    host::message_log().clear();
    // A fresh event per test: the registry lives as long as the process.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    test::eval(
        "(progn (defvar cl-user::*seen* nil) (setq cl-user::*seen* nil) (defvar cl-user::*ev* nil)"
        " (setq cl-user::*ev* (oli::host-create-event \"" +
        name + "\")))");
  }
};

TEST_F(Events, SubscribersRunInOrderWithTheArguments) {
  test::eval(
      "(progn (defun first-handler (&rest args) (push (cons :first args) *seen*))"
      "       (defun second-handler (&rest args) (push (cons :second args) *seen*))"
      "       (oli::host-subscribe-event *ev* 'first-handler)"
      "       (oli::host-subscribe-event *ev* 'second-handler)"
      "       (oli::host-subscribe-event *ev* 'first-handler))");  // once only
  EXPECT_EQ(test::eval("(progn (oli::host-process-event *ev* 1 \"a\") (reverse *seen*))"),
            "((:FIRST 1 \"a\") (:SECOND 1 \"a\"))");
  // Creating it again keeps the subscribers (a module loaded twice).
  EXPECT_EQ(test::eval("(progn (setq *seen* nil) (oli::host-create-event *ev*)"
                       " (oli::host-process-event *ev*) (reverse *seen*))"),
            "((:FIRST) (:SECOND))");
}

TEST_F(Events, UnsubscribeAndSelfRemovingHandlers) {
  test::eval(
      "(progn (defun once () (push :once *seen*) (oli::host-unsubscribe-event *ev* 'once))"
      "       (defun always () (push :always *seen*))"
      "       (oli::host-subscribe-event *ev* 'once)"
      "       (oli::host-subscribe-event *ev* 'always))");
  EXPECT_EQ(test::eval("(progn (oli::host-process-event *ev*) (oli::host-process-event *ev*)"
                       " (reverse *seen*))"),
            "(:ONCE :ALWAYS :ALWAYS)");
  EXPECT_EQ(test::eval("(list (oli::host-unsubscribe-event *ev* 'always)"
                       "      (oli::host-unsubscribe-event *ev* 'always)"
                       "      (oli::host-unsubscribe-event \"no-such-event\" 'always))"),
            "(T NIL NIL)");
}

TEST_F(Events, AFailingSubscriberIsReportedAndTheOthersRun) {
  test::eval(
      "(progn (oli::host-subscribe-event *ev* (lambda () (error \"preview lost\")))"
      "       (oli::host-subscribe-event *ev* (lambda () (push :after *seen*))))");
  lisp::Result r = lisp::eval_string("(oli::host-process-event *ev*)", false);
  ASSERT_TRUE(r.ok) << "a subscriber's failure does not reach the raiser: " << r.error;
  EXPECT_EQ(test::eval("*seen*"), "(:AFTER)");
  V errors = host::message_log().texts(host::MessageKind::error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("failed: preview lost"), std::string::npos) << errors[0];
}

TEST_F(Events, RaisingAnEventFromItsOwnSubscriberIsStopped) {
  test::eval(
      "(oli::host-subscribe-event *ev* (lambda () (push :in *seen*) "
      "(oli::host-process-event *ev*)))");
  test::eval("(oli::host-process-event *ev*)");
  EXPECT_EQ(test::eval("*seen*"), "(:IN)");
  EXPECT_EQ(host::message_log().texts(host::MessageKind::error).size(), 1u);
}

TEST_F(Events, UnknownEventsAreErrorsNamingTheCall) {
  for (const char* form : {"(oli::host-process-event \"never-made\")",
                           "(oli::host-subscribe-event \"never-made\" 'car)", "(oli::host-process-event :changed)"}) {
    lisp::Result r = lisp::eval_string(form, false);
    EXPECT_FALSE(r.ok) << form;
  }
  lisp::Result r = lisp::eval_string("(oli::host-process-event \"never-made\")", false);
  EXPECT_NE(r.error.find("HOST-PROCESS-EVENT"), std::string::npos) << r.error;
}

TEST_F(Events, HostEventsAndTheInteractiveEventOfTheShell) {
  test::eval(
      "(progn (oli::host-subscribe-event event::*changed-parcel-tree-event* (lambda () (push :tree *seen*)))"
      "       (oli::host-subscribe-event event::*change-current-event* (lambda () (push :current *seen*)))"
      "       (event::process-event event::*changed-parcel-tree-event*)"
      "       (event::process-event event::*change-current-event*))");
  EXPECT_EQ(test::eval("(reverse *seen*)"), "(:TREE :CURRENT)");

  test::eval(
      "(progn (setq *seen* nil)"
      " (oli::host-subscribe-event oli::*host-interactive-event* (lambda () (push :input *seen*))))");
  std::istringstream script("(+ 1 2)\n; a comment is no input\n\nrigid_cable\n(length *seen*)\n");
  std::ostringstream out;
  host::Shell([](const std::string&, std::ostream&) { return true; }).run(script, out);
  // Raised before each typed form; commands raise it in the dialog runtime,
  // which this shell's stand-in input handler does not run.
  EXPECT_EQ(out.str(), "3\n2\n");
}

// The registry kept and put back (as between the tests of a whole program):
// a subscriber and an event added after the keep go, the kept subscriber
// stays.
TEST_F(Events, AKeptRegistryIsPutBackExactly) {
  test::eval("(progn (defun kept () (push :kept *seen*)) (oli::host-subscribe-event *ev* 'kept))");
  const host::EventSubscribers kept = host::event_subscribers();
  test::eval(
      "(progn (defun later () (push :later *seen*)) (oli::host-subscribe-event *ev* 'later)"
      " (oli::host-create-event \"made-after-the-keep\"))");
  host::replace_event_subscribers(kept);
  EXPECT_EQ(test::eval("(progn (oli::host-process-event *ev*) *seen*)"), "(:KEPT)");
  EXPECT_FALSE(host::event_exists("made-after-the-keep"));
}

}  // namespace

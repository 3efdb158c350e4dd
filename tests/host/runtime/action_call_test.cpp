// The action-call wrapper: a failing command ends its body, its message is
// shown once, the wrapper answers NIL and never raises; refused calls, the
// silent and the custom failure, nesting, and C++ bodies.
#include "host/runtime/action_call.h"

#include <gtest/gtest.h>

#include "host/plugin/text.h"
#include "host/runtime/message_log.h"

namespace {

using host::MessageKind;
using V = std::vector<std::string>;

lisp::Result eval(const std::string& source) { return lisp::eval_string(source, false); }

std::string eval_printed(const std::string& source) {
  lisp::Result r = eval(source);
  EXPECT_TRUE(r.ok) << r.error << " in " << source;
  return r.ok ? lisp::prin1(r.value()) : "<error>";
}

V errors() { return host::message_log().texts(MessageKind::error); }

class ActionCall : public ::testing::Test {
 protected:
  void SetUp() override {
    host::message_log().clear();
    // A C++ command of the kind the model registers: it fails with a host error.
    lisp::defun("CL-USER", "TEST-COMMAND", "(name &key fail)", [](const lisp::Args& a) -> lisp::Values {
      if (!lisp::is_nil(a["fail"])) lisp::error("No part named ~S", {a["name"]});
      host::set_action_result(a["name"]);
      return a["name"];
    });
    ASSERT_TRUE(eval("(defvar cl-user::*trace* nil) (setq cl-user::*trace* nil)").ok);
  }
};

TEST_F(ActionCall, FailureStopsTheBodyShowsTheMessageOnceAndAnswersNil) {
  // A Lisp error and a failing C++ command are the same kind of failure.
  for (const char* failing : {"(error \"No part named ~S\" \"/x\")", "(test-command \"/x\" :fail t)"}) {
    host::message_log().clear();
    ASSERT_TRUE(eval("(setq *trace* nil)").ok);
    std::string body = std::string("(frame2:with-action-call () (push 1 *trace*) ") + failing + " (push 2 *trace*))";
    lisp::Result r = eval(body);
    ASSERT_TRUE(r.ok) << "the wrapper raised: " << r.error;
    EXPECT_TRUE(lisp::is_nil(r.value()));
    EXPECT_EQ(eval_printed("*trace*"), "(1)");
    EXPECT_EQ(errors(), V{"No part named \"/x\""});
    EXPECT_EQ(eval_printed("(list oli:*host-action-result* (oli::host-inq-error-obj :message) "
                           "(frame2::read-error-object :error-mesg))"),
              "(NIL \"No part named \\\"/x\\\"\" \"No part named \\\"/x\\\"\")");
    EXPECT_FALSE(host::lisp_error_active()) << "the wrapper resets the error state";
  }
}

TEST_F(ActionCall, SuccessAnswersTheActionResultWithTheBindingsInForce) {
  EXPECT_EQ(eval_printed("(frame2:with-action-call () (test-command \"/a\") (test-command \"/b\"))"), "\"/b\"");
  EXPECT_EQ(eval_printed("oli:*host-action-result*"), "\"/b\"");
  // The body's own value is no result: only what commands (or GLAR) leave.
  EXPECT_EQ(eval_printed("(list (frame2:with-action-call () 99) oli:*host-action-result*)"), "(NIL NIL)");
  EXPECT_EQ(eval_printed("(frame2:with-action-call () "
                         "(setq frame2:glar (list frame2::*action-call-active* frame2::*force-user-units* "
                         "frame2::*display-error-hook*)))"),
            "(T NIL FRAME2::CATCH-DISPLAY-ERROR)");
  EXPECT_EQ(eval_printed("(list frame2::*action-call-active* frame2::*display-error-hook* frame2:glar)"),
            "(NIL NIL FRAME2:ACT-UNBOUND)");
  // An error box of the body's own is shown at once and does not end it.
  EXPECT_EQ(eval_printed("(frame2:with-action-call () (oli::host-display-error \"mine\") (test-command \"/c\"))"),
            "\"/c\"");
  EXPECT_EQ(errors(), V{"mine"});
}

TEST_F(ActionCall, NestedWrappersEachCatchTheirOwnBody) {
  EXPECT_EQ(
      eval_printed("(frame2:with-action-call () "
                   "  (push (frame2:with-action-call () (test-command \"/in\" :fail t) (push :no *trace*)) *trace*)"
                   "  (push :outer-goes-on *trace*)"
                   "  (test-command \"/out\"))"),
      "\"/out\"");
  EXPECT_EQ(eval_printed("*trace*"), "(:OUTER-GOES-ON NIL)");
  EXPECT_EQ(errors(), V{"No part named \"/in\""});
  // A failure of the outer body after a successful inner wrapper.
  host::message_log().clear();
  EXPECT_EQ(eval_printed("(frame2:with-action-call () (frame2:with-action-call () (test-command \"/in\")) "
                         "(test-command \"/out\" :fail t))"),
            "NIL");
  EXPECT_EQ(errors(), V{"No part named \"/out\""});
}

TEST_F(ActionCall, RefusedWhenActionCallsAreNotAllowed) {
  EXPECT_EQ(eval_printed("(let ((frame2::*action-call-allowed* nil)) "
                         "(frame2:with-action-call () (push :ran *trace*) (test-command \"/a\")))"),
            "NIL");
  EXPECT_EQ(eval_printed("*trace*"), "NIL");
  EXPECT_EQ(errors(), V{"This command cannot be called at this moment."});
  ASSERT_TRUE(host::pending_error().has_value());
  EXPECT_EQ(host::pending_error()->key, "HOST-CALL-ACTION-ILLEGAL-CALL");
  EXPECT_EQ(host::pending_error()->module, "OLI");
  // The test switched off, or calls allowed as :terminate: the body runs.
  EXPECT_EQ(eval_printed("(let ((frame2::*action-call-allowed* nil) (frame2::*enable-terminate-action-test* nil)) "
                         "(frame2:with-action-call () (test-command \"/a\")))"),
            "\"/a\"");
  EXPECT_EQ(eval_printed("(let ((frame2::*action-call-allowed* :terminate)) "
                         "(frame2:with-action-call () (test-command \"/b\")))"),
            "\"/b\"");
}

TEST_F(ActionCall, SilentAndCustomFailures) {
  EXPECT_EQ(eval_printed("(frame2:with-action-call (:silent t) (test-command \"/a\" :fail t))"), "NIL");
  EXPECT_TRUE(host::message_log().entries().empty());
  EXPECT_EQ(eval_printed("(oli::host-inq-error-obj :message)"), "\"No part named \\\"/a\\\"\"")
      << "a silent failure still leaves the message for the caller";

  // The caller's message, then its return to a checkpoint, in that order.
  EXPECT_EQ(eval_printed("(frame2:with-action-call (:message \"During unite: ~A\" "
                         "                          :on-failure (lambda () (frame2-ui:display \"back to checkpoint\")))"
                         "  (test-command \"/b\" :fail t))"),
            "NIL");
  ASSERT_EQ(host::message_log().entries().size(), 2u);
  EXPECT_EQ(host::format_message(host::message_log().entries()[0]), "Error: During unite: No part named \"/b\"");
  EXPECT_EQ(host::format_message(host::message_log().entries()[1]), "Output: back to checkpoint");

  // The same from C++, and a success runs no recovery.
  host::message_log().clear();
  int recovered = 0;
  auto fail = [](host::ActionBody& a) {
    a.call(lisp::symbol("TEST-COMMAND", "CL-USER"), {lisp::string("/c"), lisp::keyword("FAIL"), lisp::t()});
  };
  host::ActionOutcome out = host::action_call(fail, host::OnFailure::custom("", [&] { ++recovered; }));
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(recovered, 1);
  EXPECT_EQ(errors(), V{"No part named \"/c\""});
  host::action_call([](host::ActionBody& a) { a.call(lisp::symbol("TEST-COMMAND", "CL-USER"), {lisp::string("/d")}); },
                    host::OnFailure::custom("x ~A", [&] { ++recovered; }));
  EXPECT_EQ(recovered, 1);
}

TEST_F(ActionCall, CppBodyStopsAtTheFailingCommand) {
  std::vector<std::string> done;
  LAOBJ* command = lisp::symbol("TEST-COMMAND", "CL-USER");
  host::ActionOutcome out = host::action_call([&](host::ActionBody& a) {
    done.push_back(lisp::to_utf8(a.call(command, {lisp::string("/a")})));
    a.call(command, {lisp::string("/b"), lisp::keyword("FAIL"), lisp::t()});
    done.push_back("not reached");
  });
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(lisp::is_nil(out.result));
  EXPECT_EQ(done, V{"/a"});
  EXPECT_EQ(errors(), V{"No part named \"/b\""});

  // A result set by the body; a C++ exception out of the body is a failure too.
  out = host::action_call([](host::ActionBody& a) { a.set_result(lisp::integer(5)); });
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(lisp::to_integer(out.result), 5);
  host::message_log().clear();
  out = host::action_call([](host::ActionBody&) { throw std::runtime_error("kernel refused"); });
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(errors(), V{"kernel refused"});

  // C++ bodies nest like Lisp ones: the inner failure ends only the inner body.
  host::message_log().clear();
  out = host::action_call([&](host::ActionBody& a) {
    host::ActionOutcome inner = host::action_call([&](host::ActionBody& b) {
      b.call(command, {lisp::string("/in"), lisp::keyword("FAIL"), lisp::t()});
    });
    EXPECT_FALSE(inner.ok);
    a.call(command, {lisp::string("/out")});
  });
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(lisp::to_utf8(out.result), "/out");
  EXPECT_EQ(errors(), V{"No part named \"/in\""});

  // Lisp code inside a C++ body that throws to the wrapper's tag.
  out = host::action_call([](host::ActionBody& a) {
    lisp::Result fn = lisp::eval_string("(lambda () (throw 'frame2:action-call-error '(:ok :early)))", false);
    a.call(fn.value(), {});
    a.set_result(lisp::keyword("LATE"));
  });
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(lisp::prin1(out.result), ":EARLY");
}

TEST_F(ActionCall, ThrownValuesAreDecoded) {
  struct Case {
    const char* thrown;
    const char* answer;
    const char* shown;  // "" when nothing is shown
  } cases[] = {
      {"'(:ok 7)", "7", ""},
      {"\"Face not planar\"", "NIL", "Face not planar"},
      {":no-reason", "NIL", "The command failed: NO-REASON"},
  };
  for (const Case& c : cases) {
    host::message_log().clear();
    std::string form = std::string("(frame2:with-action-call () (throw 'frame2:action-call-error ") + c.thrown + "))";
    EXPECT_EQ(eval_printed(form), c.answer) << form;
    EXPECT_EQ(errors(), *c.shown ? V{c.shown} : V{}) << form;
  }
  // A thrower that recorded its error first keeps that message.
  host::message_log().clear();
  EXPECT_EQ(
      eval_printed("(frame2:with-action-call () (frame2:host-modinfo-set-error :host-call-action-illegal-call :oli)"
                   " (throw 'frame2:action-call-error nil))"),
      "NIL");
  EXPECT_EQ(errors(), V{"This command cannot be called at this moment."});
  EXPECT_EQ(eval_printed("(multiple-value-list (frame2::decode-action-call-error '(:ok 3)))"), "(T 3)");
}

// A host error names the function that raised it, for the Lisp caller; the
// error box and the error object a caller words its own message from give
// it as a person reads it, without any function's name (the box as a
// sentence of its own). Texts whose heads are no function's name keep them.
TEST_F(ActionCall, AnErrorIsShownWithoutTheNamesOfFunctions) {
  const struct {
    const char* raised;
    const char* object;  // the error object's text; the box's begins with a capital
  } cases[] = {
      {"GET_SELECTION: the check function failed: selection refused", "the check function failed: selection refused"},
      {"LOAD_PACKAGE: \"/p/plug.pkg\" is not a readable STEP part file",
       "\"/p/plug.pkg\" is not a readable STEP part file"},
      {"kro-read-cable-data: the coordinate lies outside", "the coordinate lies outside"},
      {"geo::bspline-cv-by-interpolation: the points repeat", "the points repeat"},
      {"The cable cannot be built: GENERAL_SWEEP_DIA: the path has a sharp corner",
       "The cable cannot be built: the path has a sharp corner"},
      {"Spline-mode: the next points are interpolation points",
       "Spline-mode: the next points are interpolation points"},
      {"/p/x.BND:1: not a BND file", "/p/x.BND:1: not a BND file"},
      {"Hostname: none", "Hostname: none"},
  };
  for (const auto& c : cases) {
    host::message_log().clear();
    std::string raise =
        std::string("(frame2:with-action-call () (error \"~A\" ") + lisp::prin1(lisp::string(c.raised)) + "))";
    EXPECT_EQ(eval_printed(raise), "NIL");
    std::string shown = c.object;
    shown[0] = text::upper(shown[0]);
    EXPECT_EQ(errors(), V{shown}) << c.raised;
    EXPECT_EQ(eval_printed("(oli::host-inq-error-obj :message)"), lisp::prin1(lisp::string(c.object)));
  }
}

TEST_F(ActionCall, ErrorObjectQueriesRejectUnknownKeys) {
  lisp::Result r = eval("(oli::host-inq-error-obj :colour)");
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.error.find("HOST-INQ-ERROR-OBJ"), std::string::npos) << r.error;
  // Misuse of the wrapper itself is the caller's error, not a failed command.
  EXPECT_FALSE(eval("(frame2:call-with-action-call 42)").ok);
}

}  // namespace

// The text of a formatted lisp::Error is the message its Lisp error shows.
#include <gtest/gtest.h>

#include "host/lisp/bridge.h"

TEST(LispErrorText, FormatArgumentsAreSpread) {
  try {
    lisp::error("~A: no item is named ~S", {lisp::string("DELETE_3D"), lisp::string("/a")});
    FAIL() << "no error";
  } catch (const lisp::Error& e) {
    EXPECT_STREQ(e.what(), "DELETE_3D: no item is named \"/a\"");
  }
}

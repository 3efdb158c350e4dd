// Numbers a person reads are written one way in every text that shows them:
// a size's value as typed, a point's coordinates (a duplicate point, the
// place a failed face lift names), a design rule's measure (to four places).
// 1e300 reads "1e300", never 301 digits; 1e-300 keeps its digits where the
// text is a value as typed; what is typed reads as typed.
#include "tests/cables/cable_model_fixture.h"

namespace {

using Numbers = test::CableModel;

struct Value {
  const char* lisp;   // the value as Lisp reads it (mm)
  const char* typed;  // a size's value as typed
  const char* point;  // as a point's coordinate (ten places)
  const char* rule;   // as a rule's measure (four places)
};

TEST_F(Numbers, EveryTextWritesANumberOneWay) {
  const Value values[] = {
      {"1d300", "1e300", "1e300", "1e300"},
      {"-1d300", "-1e300", "-1e300", "-1e300"},
      {"1d-300", "1e-300", "0", "0"},
      {"2000000", "2000000", "2000000", "2000000"},
      {"-1", "-1", "-1", "-1"},
      {"0.0005d0", "0.0005", "0.0005", "0.0005"},
      {"387.12d0", "387.12", "387.12", "387.12"},
      {"10", "10", "10", "10"},
      {"0", "0", "0", "0"},
      {"1d15", "1e15", "1e15", "1e15"},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(v.lisp);
    EXPECT_EQ(test::eval(std::string("(kro::shape-params-display '(:diameter ") + v.lisp + "))"),
              std::string("\"") + v.typed + "\"");
    EXPECT_EQ(
        test::eval(std::string("(second (kro::get-conf-message :duplicated_point (list (pt ") + v.lisp + " 0 0) 2)))"),
        std::string("\"The point ") + v.point + ",0,0 already exists at row 2\"");
    host::message_log().clear();
    test::eval(std::string("(kro::kro-lift-face :linear :pnt (pt ") + v.lisp + " 0 0))");
    EXPECT_EQ(errors(), std::vector<std::string>{std::string("No face was given to lift at ") + v.point + ",0,0."});
    test::step(std::string("(host-write-logical-table-cell \"Round-components\" :row 0 :column :min_str :value ") +
               v.lisp + ")");
    EXPECT_EQ(test::eval("(second (kro::get-conf-message :comp-min-str-dist '(\"Clip\" \"c1\")))"),
              std::string("\"The component c1(Type=Clip) is too close (< ") + v.rule +
                  ") to the end of a straight segment\"");
  }
}

// In inches the same writers show the user's unit: 25.4 mm is 1 in, 1e300 mm
// no number of hundreds of digits.
TEST_F(Numbers, TheUsersUnitIsWrittenTheSameWay) {
  test::step("(host-set-user-units :length :inch)");
  EXPECT_EQ(test::eval("(second (kro::get-conf-message :duplicated_point (list (pt 25.4d0 254d297 0.0127d0) 2)))"),
            "\"The point 1,1e298,0.0005 already exists at row 2\"");
}

}  // namespace

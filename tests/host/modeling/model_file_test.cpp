// Model files at the host's level: workplanes with their 2D geometry, the
// current workplane and attribute values in standard syntax come back as
// saved, and later entities never take a saved id; model data that is no
// tree is refused before the model changes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/model/model.h"
#include "host/model/model_values.h"
#include "host/modeling/model_file.h"
#include "host/modeling/workplanes.h"
#include "tests/host/modeling/modeling_lisp.h"

namespace {

using test::run;
using test::run_step;

std::string temp_file(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + name)).string();
}

TEST(ModelFile, WorkplanesAndAttributeValuesComeBack) {
  test::define_helpers();
  ASSERT_EQ(run(R"((create_workplane :new :name "wp" :owner "/" :pt_dir :origin (p 10 0 0) :normal (p 1 0 0))
                  (host-2d-circle (make-gpnt2d :x 1 :y 2) 2.5)
                  (create_assembly :name "a")
                  (create_part :name "p" :owner "/a")
                  (host-attach-item-attribute (host-pathname-to-obj "/a/p") "note"
                    :values '(:text "two \"quoted\" words" :n 2.5 :sym modeling-test::here))
                  :made)"),
            ":MADE");
  std::string file = temp_file("shared.mdl");
  std::string before = host::model().digest();
  host::save_model(file);
  host::model().clear();
  host::open_model(file);
  EXPECT_EQ(host::model().digest(), before);
  EXPECT_EQ(run("(host-inq-obj-pathname (host-inq-curr-wp))"), "\"/wp\"");
  EXPECT_EQ(run("(host-inq-item-attribute (host-pathname-to-obj \"/a/p\") \"note\" :values)"),
            "(:TEXT \"two \\\"quoted\\\" words\" :N 2.5 :SYM HERE)");
  // New entities after an open never take a saved one's id.
  const auto& sketch = *host::sketch_of(host::model().contents_of(*host::model().find("/wp")));
  ASSERT_EQ(sketch.elements().size(), 1u);
  host::EntityId saved_id = sketch.elements()[0].id;
  EXPECT_GT(host::new_entity_id(), saved_id);
  std::filesystem::remove(file);
}

// Attribute values of every kind a plug-in stores come back equal through a
// saved model; a value that cannot be saved is refused by the save.
TEST(ModelFile, AttributeValuesOfEveryKindComeBack) {
  test::define_helpers();
  const char* value =
      "(list :t t :nil nil :sym 'modeling-test::here :cl 'car :kw :|lower case| :int 12 :big (expt 10 60)"
      " :ratio 1/3 :single 2.5f0 :double 0.1d0 :tiny 1d-300 :neg -7.25d0 :str \"two \\\"quoted\\\" words \u00e4\""
      " :char #\\a :dotted '(a b . c) :points (list (p 1 2.5d0 -3) (make-gpnt2d :x 1 :y 2))"
      " :nested '(1 (2 (3 (4)))) :empty \"\")";
  ASSERT_EQ(
      run(std::string("(progn (create_part :name \"p\") (host-attach-item-attribute (host-pathname-to-obj \"/p\") "
                      "\"data\" :values ") +
          value + ") :made)"),
      ":MADE");
  std::string file = temp_file("values.mdl");
  std::string before = host::model().digest();
  host::save_model(file);
  host::model().clear();
  host::open_model(file);
  EXPECT_EQ(host::model().digest(), before);
  EXPECT_EQ(run(std::string("(equalp (host-inq-item-attribute (host-pathname-to-obj \"/p\") \"data\" :values) ") +
                value + ")"),
            "T");
  EXPECT_EQ(
      run("(let ((v (host-inq-item-attribute (host-pathname-to-obj \"/p\") \"data\" :values)))"
          " (list (eq (getf v :sym) 'modeling-test::here) (type-of (getf v :single)) (= (getf v :tiny) 1d-300)))"),
      "(T SINGLE-FLOAT T)");
  std::filesystem::remove(file);

  // A circular value, or a number no file holds, is refused when attached, at once.
  EXPECT_NE(run("(host-attach-item-attribute (host-pathname-to-obj \"/p\") \"bad\" :values "
                "(let ((l (list 1 2))) (setf (cddr l) l) l))")
                .find("cannot keep a circular list"),
            std::string::npos);
  EXPECT_NE(run("(host-attach-item-attribute (host-pathname-to-obj \"/p\") \"bad\" :values "
                "(list ext:double-float-positive-infinity))")
                .find("not finite"),
            std::string::npos);
  // Nor is a value no model file holds: the save that follows writes what was kept.
  for (const char* bad : {"(list #'car)", "(list (make-symbol \"FREE\"))"}) {
    EXPECT_NE(run(std::string("(host-attach-item-attribute (host-pathname-to-obj \"/p\") \"bad\" :values ") + bad + ")")
                  .find("cannot be saved in a model file"),
              std::string::npos)
        << bad;
  }
  EXPECT_EQ(host::model().digest(), before);
  host::save_model(file);
  std::filesystem::remove(file);
}

// A saved value's text is read by the safe data reader: Lisp syntax that would
// run code, hang or crash the Lisp reader, and names of what does not exist,
// are refused with an error.
TEST(ModelFile, SavedValueTextsAreReadAsPlainDataOnly) {
  EXPECT_EQ(
      lisp::prin1(host::read_saved_value("(:list 1 :a \"b\" (:symbol \"COMMON-LISP\" \"T\") (:single 1.5d0))").get()),
      "(1 :A \"b\" T 1.5f0)");
  std::string deep(30000, '(');
  for (const std::string& text :
       {std::string("#.(setq cl-user::*ran* t)"), std::string("(:list #1=(1 . #1#))"),
        std::string("(:list 1l999999999)"), std::string("(:list #P\"x\")"),
        std::string("(:symbol \"NO-SUCH-PACKAGE\" \"X\")"), std::string("(:structure \"COMMON-LISP\" \"CAR\")"),
        std::string("(:structure \"OLI\" \"GPNT3D\" 1)"), std::string("(:unknown 1)"), std::string("(:dotted 1)"),
        std::string("(:single 1d300)"), std::string("(:character -1)"), std::string("(:nul-joined)"),
        std::string("(:nul-joined \"a\" 1)"), deep, std::string("\"\xC0\"")}) {
    EXPECT_THROW(host::read_saved_value(text), lisp::Error) << text.substr(0, 60);
  }
  EXPECT_EQ(lisp::prin1(lisp::eval_string("(boundp 'cl-user::*ran*)", false).value()), "NIL");
  // Nor is a value that cannot be written so saved.
  for (const char* bad :
       {"(let ((l (list 1 2))) (setf (cddr l) l) l)", "(let ((l (list 1))) (setf (car l) l) l)", "(vector 1 2)"}) {
    lisp::Result value = lisp::eval_string(bad, false);
    ASSERT_TRUE(value.ok) << bad;
    EXPECT_THROW(host::saved_value_text(value.value()), lisp::Error) << bad;
  }
}

// Data that is no tree (contents inside themselves, an instance under an
// owner that does not list it) is refused and the model stays as it was.
TEST(ModelFile, DataThatIsNoTreeIsRefused) {
  test::define_helpers();
  run_step(R"((create_assembly :name "a") (create_part :name "p" :owner "/a"))");
  host::Model& m = host::model();
  std::string before = m.digest();
  host::Model::Data inside = m.data();
  const host::Instance& a = *m.instance(m.find("/a")->back());
  host::Instance loop = a;
  loop.id = 999999;
  loop.owner = a.contents;
  inside.instances[loop.id] = loop;
  inside.contents[a.contents].children.push_back(loop.id);
  EXPECT_THROW(m.replace(inside), lisp::Error);
  EXPECT_EQ(m.digest(), before);

  host::Model::Data stray = m.data();
  stray.instances[m.find("/a/p")->back()].owner = stray.root;
  EXPECT_THROW(m.replace(stray), lisp::Error);
  EXPECT_EQ(m.digest(), before);
}

// A value written through each of the host's attribute writers (a whole
// value, a value added to a list, a structure's slot): the write keeps what
// a model file gives back, so the model saved opens equal with the value as
// kept, or the write is refused in words and the part keeps what it had, so
// a later save goes through.
struct Kind {
  const char* value;  // the form written
  const char* kept;   // the form of the value kept and read back; nullptr: refused at the write
  const char* words;  // the refusal's words
};

void write_at_every_writer(const std::vector<Kind>& kinds) {
  test::define_helpers();
  run_step(R"((create_part :name "p")
              (defun kept () (getf (host-inq-item-attribute (host-pathname-to-obj "/p") "n") :v))
              (defun text (&rest codes) (map 'string #'code-char codes)))");
  const std::string writers[] = {
      "(host-attach-item-attribute (host-pathname-to-obj \"/p\") \"n\" :values (list :v V))",
      "(host-add-item-attribute-values (host-pathname-to-obj \"/p\") \"n\" (list :v V))",
      "(host-attach-item-attribute (host-pathname-to-obj \"/p\") \"n\" :values (list :v (p 1 V 2)))",
  };
  std::string file = temp_file("kinds.mdl");
  for (const Kind& k : kinds) {
    for (std::size_t w = 0; w < std::size(writers); ++w) {
      SCOPED_TRACE(std::string(k.value) + " by writer " + std::to_string(w));
      std::string form = writers[w];
      form.replace(form.find('V'), 1, k.value);
      run_step(R"((host-attach-item-attribute (host-pathname-to-obj "/p") "n" :values (list :v :before)))");
      std::string before = host::model().digest();
      std::string answer = run(form);
      if (!k.kept) {
        EXPECT_NE(answer.find(k.words), std::string::npos) << answer;
        EXPECT_EQ(host::model().digest(), before);
        host::save_model(file);
        continue;
      }
      ASSERT_EQ(answer, "T");
      // The structure holds the value in its y slot.
      std::string value = w == 2 ? "(gpnt3d-y (kept))" : "(kept)";
      ASSERT_EQ(run("(let ((v " + value + ") (e " + k.kept + ")) (list (equal v e) (type-of v)))"),
                run("(list t (type-of " + std::string(k.kept) + "))"));
      std::string saved = host::model().digest();
      host::save_model(file);
      host::model().clear();
      host::open_model(file);
      EXPECT_EQ(host::model().digest(), saved);
      EXPECT_EQ(run("(equal " + value + " " + k.kept + ")"), "T");
    }
  }
  std::filesystem::remove(file);
}

// Every kind of number: a long float is kept as the double it rounds to,
// -0.0 as -0.0.
TEST(ModelFile, NumbersOfEveryKindSaveAndOpenOrAreRefusedAtTheWrite) {
  write_at_every_writer({
      {"-0.0d0", "-0.0d0", ""},
      {"-0.0f0", "-0.0f0", ""},
      {"0.1f0", "0.1f0", ""},
      {"(/ pi 4)", "(coerce (/ pi 4) 'double-float)", ""},
      {"(- (* 10 pi))", "(coerce (- (* 10 pi)) 'double-float)", ""},
      {"-0.0l0", "-0.0d0", ""},
      {"least-positive-long-float", "0.0d0", ""},
      {"1/3", "1/3", ""},
      {"(- (expt 10 3999))", "(- (expt 10 3999))", ""},
      {"(/ 1 (expt 3 8000))", "(/ 1 (expt 3 8000))", ""},
      {"most-positive-double-float", "most-positive-double-float", ""},
      {"most-negative-double-float", "most-negative-double-float", ""},
      {"least-positive-double-float", "least-positive-double-float", ""},
      {"least-negative-double-float", "least-negative-double-float", ""},
      {"least-positive-single-float", "least-positive-single-float", ""},
      {"most-positive-single-float", "most-positive-single-float", ""},
      {"most-positive-fixnum", "most-positive-fixnum", ""},
      {"most-positive-long-float", nullptr, "beyond the largest double float"},
      {"(expt 10 4000)", nullptr, "more than 4000 digits"},
      {"(/ 1 (expt 10 4000))", nullptr, "more than 4000 digits"},
      {"ext:double-float-negative-infinity", nullptr, "not finite"},
      {"ext:single-float-positive-infinity", nullptr, "not finite"},
      {"(- ext:double-float-positive-infinity ext:double-float-positive-infinity)", nullptr, "not finite"},
      {"#c(1 2)", nullptr, "complex number"},
  });
}

// Values other than numbers: what a model file holds (strings with NUL and
// other control characters, characters) is kept whole; what it cannot hold
// is refused at the write.
TEST(ModelFile, ValuesNoFileHoldsAreRefusedAtTheWrite) {
  write_at_every_writer({
      {"(text 97 0 98)", "(text 97 0 98)", ""},
      {"(text 0 1 10 13 31 127 #x1F600 0)", "(text 0 1 10 13 31 127 #x1F600 0)", ""},
      {"(text 0)", "(text 0)", ""},
      {"(code-char 0)", "(code-char 0)", ""},
      {"(text 97 #xD800)", nullptr, "the text \"a<half of a pair D800>\" cannot be saved in a model file"},
      {"(vector 1 2)", nullptr, "a vector other than a string cannot be saved in a model file"},
      {"(make-array 3 :element-type 'bit)", nullptr, "a vector other than a string"},
      {"(make-array 2 :element-type 'double-float :initial-element 1d0)", nullptr, "a vector other than a string"},
      {"(make-hash-table)", nullptr, "a hash table cannot be saved"},
      {"#'car", nullptr, "a function cannot be saved"},
      {"(lambda (x) x)", nullptr, "a function cannot be saved"},
      {"#p\"/tmp/x\"", nullptr, "a pathname cannot be saved"},
      {"(make-symbol \"FREE\")", nullptr, "a symbol without a package (#:FREE) cannot be saved"},
      {"(find-package \"OLI\")", nullptr, "a package cannot be saved"},
      {"(make-random-state)", nullptr, "cannot be saved in a model file"},
      {"(let ((v 1)) (dotimes (i 61 v) (setq v (list v))))", nullptr, "nested more than 60 deep"},
      {"(make-list 1100000)", nullptr, "more than 1048576 elements"},
  });
}

// The writers keep plain marks (NIL, fixnums, keywords of capitals, digits
// and hyphens, short proper lists of them) without asking the file's encoder:
// on random values, plain or near to plain, every value so kept is one the
// encoder proves and a saved model gives back equal, and the writers keep
// exactly what the encoder proves.
TEST(ModelFile, PlainMarksAreKeptAsTheEncoderWouldKeepThem) {
  std::mt19937 rng(78);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  auto name = [&](const std::string& first, const std::string& rest) {
    std::string n(1, first[pick(first.size())]);
    for (std::size_t k = pick(6); k > 0; --k) n += rest[pick(rest.size())];
    return n;
  };
  const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", plain = capitals + "0123456789-";
  const char* const others[] = {"(expt 2 62)",
                                "(- (expt 2 70))",
                                "most-negative-fixnum",
                                "1.5d0",
                                "0.25f0",
                                "1/3",
                                "\"SEGMENT\"",
                                "#\\a",
                                "t",
                                "'car",
                                "(make-symbol \"FREE\")",
                                "(vector 1)",
                                "(list 1 2)",
                                "(cons 1 2)",
                                "(intern \"LOW\" \"KEYWORD\")"};
  auto atom = [&]() -> lisp::Ref {
    switch (pick(8)) {
      case 0:
        return lisp::Ref(lisp::nil());
      case 1:
        return lisp::Ref(lisp::integer(static_cast<long long>(rng()) * (pick(2) ? 1 : -1) << pick(30)));
      case 2:
      case 3:
        return lisp::Ref(lisp::keyword(name(capitals, plain)));
      case 4:  // a keyword near to plain: any first character, lower case, dots, bars, a non-ASCII letter
        return lisp::Ref(lisp::keyword(name(plain + "._", plain + "az.|:\xC3\xA9 ")));
      default:
        return lisp::Ref(lisp::eval_string(others[pick(std::size(others))], false).value());
    }
  };
  int plain_seen = 0, kept_seen = 0;
  for (int round = 0; round < 1500; ++round) {
    lisp::Ref value;
    if (pick(4) == 0) {
      value = atom();
    } else {
      std::vector<lisp::Ref> items;
      const std::size_t n = pick(5) == 0 ? host::kMostPlainItems - 2 + pick(5) : pick(8);
      for (std::size_t k = 0; k < n; ++k)
        items.push_back(pick(10) == 0 ? atom()
                                      : lisp::Ref(pick(2) ? lisp::integer(static_cast<long long>(k))
                                                          : lisp::keyword(name(capitals, plain))));
      value = lisp::Ref(lisp::list(items));
      if (pick(10) == 0) value = lisp::Ref(lisp::cons(lisp::keyword("A"), lisp::integer(1)));  // dotted
    }
    SCOPED_TRACE(lisp::prin1(value.get()));
    std::optional<std::string> text;
    try {
      text = host::saved_value_text(value.get());
    } catch (const lisp::Error&) {
    }
    bool kept = true;
    try {
      host::kept_value(value.get());
    } catch (const lisp::Error&) {
      kept = false;
    }
    EXPECT_EQ(kept, text.has_value());
    kept_seen += kept;
    if (!host::plainly_held(value.get())) continue;
    ++plain_seen;
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(lisp::equal(host::read_saved_value(*text).get(), value.get())) << *text;
  }
  EXPECT_GT(plain_seen, 500);
  EXPECT_GT(kept_seen - plain_seen, 200);
}

// A save whose writing fails (the file size limit is met half way, as on a
// full disk) is refused in words; the file there and the model stay as they
// were, and no half-written file is left beside it.
TEST(ModelFile, AnInterruptedSaveLeavesTheOldFileAsItWas) {
  test::define_helpers();
  run_step(R"((create_part :name "old"))");
  std::string file = temp_file("interrupted.mdl");
  host::save_model(file);
  std::string old_bytes;
  {
    std::ifstream in(file, std::ios::binary);
    old_bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  run_step(R"((create_part :name "new")
              (host-attach-item-attribute (host-pathname-to-obj "/new") "long" :values
                (loop for i below 20000 collect (* i 1.5d0))))");
  std::string model = host::model().digest();

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* handler = signal(SIGXFSZ, SIG_IGN);
  rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(old_bytes.size() + 4096);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
  std::string why;
  try {
    host::save_model(file);
  } catch (const lisp::Error& e) {
    why = e.what();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, handler);

  EXPECT_NE(why.find("cannot be written"), std::string::npos) << why;
  EXPECT_NE(why.find("the file there is kept as it was"), std::string::npos) << why;
  std::string now;
  {
    std::ifstream in(file, std::ios::binary);
    now.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(now, old_bytes);
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  EXPECT_EQ(host::model().digest(), model);
  // With room again, the same save goes through and opens equal.
  host::save_model(file);
  host::model().clear();
  host::open_model(file);
  EXPECT_EQ(host::model().digest(), model);
  std::filesystem::remove(file);
}

}  // namespace

// Random models saved and opened: cables of every site's shape (round, flat,
// a shape without bend radii; tests/support/cable_sites.h) built as a part or
// an assembly, by the build call (connectors and a component on the round
// shape) or typed in the main dialog in mm or in inches, along paths in each
// axis plane, through the origin, moved off it and in space; and plain parts
// whose attributes hold numbers of every kind. A value its writer refuses
// (in words) leaves the model as it was; what the writers took, the model
// file carries: the model saves, and the file opens as the model that was
// saved. A refused save must leave the old file and the model as they were,
// and is a failure all the same, since every value in the model was taken.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/dialogs/action_runtime.h"
#include "host/model/model.h"
#include "tests/cables/sample_catalogs_fixture.h"
#include "tests/support/cable_sites.h"
#include "tests/support/saved_model_file.h"

namespace {

namespace fs = std::filesystem;
using host::dialogs::runtime;

// (build-call name uid row rad method rows angle conn-angle clip): a cable
// built by kro-build-rigid-cable along straight rows bent at rad, with two
// plugs turned by conn-angle when it is a number and a clip when asked.
constexpr const char* kHelpers = R"LISP(
(defun size-of (uid row) (host-read-logical-table-row uid :row row :units :internal))
(defun build-call (name uid row rad method rows angle conn-angle clip)
  (init-cable-vars)
  (set-cable-var :shape-uid uid)
  (set-cable-var :current-shape-params (size-of uid row))
  (let* ((wire (lay-out rows :rad rad))
         (plug (and conn-angle (list :name "plug" :rot-angle conn-angle)))
         (built (kro-build-rigid-cable name :build-method method :wire-feedback wire
                  :shape-params (list* :uid uid :params (size-of uid row) :bend-rad rad
                                       (and angle (list :angle angle)))
                  :conn1-data plug :conn2-data plug
                  :comp-list (and clip '((:component "clip" :dist_len 100 :dist_type :distance :from_end :start))))))
    (kro-delete-preview-shape)
    (turn-cable-line-feedback-off)
    (and built t)))
)LISP";

// Paths in a plane, as (u v) corners in mm: an L, the zigzag and the S of
// axis-plane cables that once did not open, a U and a straight line.
const std::vector<std::vector<std::pair<double, double>>> kPaths = {
    {{0, 0}, {200, 0}, {200, 150}},
    {{0, 0}, {100, 0}, {200, 50}, {300, 0}, {400, 0}},
    {{0, 0}, {0, 100}, {50, 200}, {0, 300}},
    {{0, 0}, {200, 0}, {200, 200}, {0, 200}},
    {{0, 0}, {300, 0}},
};

// Number kinds every model file carries, and those that once made a model
// unopenable or unsavable: negative zeros and long floats (pi is one).
constexpr const char* kNumbers[] = {"12",
                                    "(expt 10 60)",
                                    "(- (expt 2 100))",
                                    "1/3",
                                    "-7/2",
                                    "2.5f0",
                                    "0.1d0",
                                    "most-positive-double-float",
                                    "least-positive-double-float",
                                    "most-negative-double-float",
                                    "least-positive-normalized-double-float",
                                    "0.0d0",
                                    "1d-300",
                                    "most-positive-single-float",
                                    "least-positive-single-float"};
constexpr const char* kTrickyNumbers[] = {"-0.0d0", "-0.0f0", "pi", "(/ pi 4)", "1.5l0", "(- pi)"};

class SavedModel : public test::SampleCatalogs {
 protected:
  void SetUp() override {
    test::load_module("lumo_cables");
    load((std::string(test::kSiteShapes) + kHelpers).c_str());
    fs::create_directories(dir());
  }
  void TearDown() override {
    runtime().reset();
    std::error_code ec;
    fs::remove_all(dir(), ec);
  }
  static fs::path dir() { return fs::temp_directory_path() / ("saved_model_test_" + std::to_string(::getpid())); }

  // One random model; with tricky, numbers and angles of the kinds that once
  // broke the model file too. Answers a description of what was made.
  std::string make_model(std::mt19937& rng, bool tricky);
  // Saves over an older file and opens it again: the model opened is the
  // model saved.
  void save_and_open(const std::string& what);

 private:
  std::size_t pick(std::mt19937& rng, std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  }
  // The corners of a path: in a plane of the axes or in space, turned and
  // moved (or not) off the origin.
  std::vector<std::array<double, 3>> path(std::mt19937& rng, std::string& what);
  void cable(std::mt19937& rng, bool tricky, int n, std::string& what);
  void plain_part(std::mt19937& rng, bool tricky, int n, std::string& what);
};

std::vector<std::array<double, 3>> SavedModel::path(std::mt19937& rng, std::string& what) {
  const auto& corners = kPaths[pick(rng, kPaths.size())];
  std::size_t plane = pick(rng, 4);  // xy, yz, xz, or the L rising in space
  double su = pick(rng, 2) ? 1 : -1, sv = pick(rng, 2) ? 1 : -1;
  static const double kOffsets[] = {0, 0, 0, 5, -150, 12.5};
  std::array<double, 3> at = {kOffsets[pick(rng, 6)], kOffsets[pick(rng, 6)], kOffsets[pick(rng, 6)]};
  bool through_origin = pick(rng, 4) == 0;  // the path's middle on the origin
  std::vector<std::array<double, 3>> out;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    double u = su * corners[i].first, v = sv * corners[i].second;
    std::array<double, 3> p{};
    switch (plane) {
      case 0:
        p = {u, v, 0};
        break;
      case 1:
        p = {0, u, v};
        break;
      case 2:
        p = {u, 0, v};
        break;
      default:
        p = {u, v, i >= 2 ? 100.0 : 0.0};
    }
    out.push_back(p);
  }
  if (through_origin) {
    const auto& mid = out[out.size() / 2];
    at = {-mid[0], -mid[1], -mid[2]};
  }
  for (auto& p : out)
    for (int k = 0; k < 3; ++k) p[k] += at[k];
  std::ostringstream text;
  for (const auto& p : out) text << p[0] << "," << p[1] << "," << p[2] << " ";
  what += text.str();
  return out;
}

void SavedModel::cable(std::mt19937& rng, bool tricky, int n, std::string& what) {
  const test::CableSite& site = test::kCableSites[pick(rng, 3)];
  const test::SiteShape& shape = pick(rng, 2) ? site.shape : site.other;
  const char* method = pick(rng, 2) ? ":part" : ":assy";
  std::string name = "/c" + std::to_string(n);
  double rad = shape.bend > 0 ? shape.bend : 30;
  if (pick(rng, 3) == 0) {  // typed in the main dialog, at the site, in mm or in inches
    bool inch = pick(rng, 2) == 0;
    what += std::string(site.name) + " " + site.shape.uid + " " + method + " typed" + (inch ? " in inches " : " ");
    root_current();
    step(std::string("(progn ") + site.use + ")");
    if (inch) step("(oli::host-set-user-units :length :inch)");
    double unit = inch ? 25.4 : 1;
    std::ostringstream line;
    line.precision(17);
    line << "rigid_cable \"" << name << "\"";
    if (site.shape.bend > 0) line << " :bend_rad " << site.shape.bend / unit;
    for (const auto& p : path(rng, what)) line << " " << p[0] / unit << "," << p[1] / unit << "," << p[2] / unit;
    line << " :build_method " << method << (pick(rng, 2) ? " :build_cbl" : "") << " complete";
    runtime().feed(line.str());
    step("(oli::host-set-user-units :length :mm)");
    what += "\n";
    ASSERT_TRUE(runtime().running().empty()) << what << testing::PrintToString(errors());
    ASSERT_TRUE(errors().empty()) << what << testing::PrintToString(errors());
    ASSERT_EQ(run("(and (host-pathname-to-obj \"" + name + "\") t)"), "T") << what;
    return;
  }
  what += std::string(site.name) + " " + shape.uid + " " + method + " ";
  std::string rows = "'(";
  for (const auto& p : path(rng, what))
    rows += "(" + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + ")";
  rows += ")";
  std::string angle = "nil", conn = "nil";
  if (tricky) {
    static const char* kAngles[] = {"-0.0", "(/ pi 4)", "nil"};
    angle = kAngles[pick(rng, 3)];
  }
  bool round6 = std::string(shape.uid) == "Round" && shape.row == 1;
  if (round6 && pick(rng, 2)) conn = tricky ? (pick(rng, 2) ? "(/ pi 2)" : "-0.0") : "90";
  bool clip = round6 && pick(rng, 2);
  std::string rad_form = tricky && pick(rng, 3) == 0 ? "(* 10 pi)" : std::to_string(rad);
  what += "angle " + angle + " plugs " + conn + (clip ? " clip" : "") + " rad " + rad_form + "\n";
  ASSERT_EQ(run("(build-call \"" + name + "\" \"" + shape.uid + "\" " + std::to_string(shape.row) + " " + rad_form +
                " " + method + " " + rows + " " + angle + " " + conn + " " + (clip ? "t" : "nil") + ")"),
            "T")
      << what << testing::PrintToString(host::message_log().texts(host::MessageKind::error));
}

void SavedModel::plain_part(std::mt19937& rng, bool tricky, int n, std::string& what) {
  std::string name = "/p" + std::to_string(n);
  step("(create_part :name \"p" + std::to_string(n) + "\")");
  std::string values = "(list";
  for (std::size_t i = 0, count = 1 + pick(rng, 4); i < count; ++i) {
    bool odd = tricky && pick(rng, 2);
    values += std::string(" ") +
              (odd ? kTrickyNumbers[pick(rng, std::size(kTrickyNumbers))] : kNumbers[pick(rng, std::size(kNumbers))]);
  }
  values += ")";
  what += "part " + name + " " + values + "\n";
  // A value the attribute writer refuses is refused in words, the model as it was.
  std::string before = host::model().digest();
  lisp::Result r = lisp::eval_string(
      "(host-attach-item-attribute (host-pathname-to-obj \"" + name + "\") \"numbers\" :values " + values + ")", false);
  if (!r.ok) {
    EXPECT_FALSE(r.error.empty()) << what;
    EXPECT_EQ(host::model().digest(), before) << what << "a refused attribute changed the model";
  }
}

std::string SavedModel::make_model(std::mt19937& rng, bool tricky) {
  runtime().reset();
  host::model().clear();
  host::message_log().clear();
  std::string what;
  for (int i = 0, cables = 1 + static_cast<int>(pick(rng, 3)); i < cables; ++i) {
    cable(rng, tricky, i, what);
    if (HasFatalFailure()) return what;
  }
  for (int i = 0, parts = static_cast<int>(pick(rng, 3)); i < parts; ++i) plain_part(rng, tricky, i, what);
  return what;
}

std::string bytes_of(const fs::path& file) {
  std::ostringstream out;
  out << std::ifstream(file, std::ios::binary).rdbuf();
  return out.str();
}

void SavedModel::save_and_open(const std::string& what) {
  fs::path file = dir() / "model.mdl";
  const std::string older = "an older model file\n";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << older;
  std::string before = host::model().digest();
  lisp::Result saved = lisp::eval_string("(oli::host-save-model \"" + file.string() + "\")", false);
  if (!saved.ok) {
    EXPECT_NE(saved.error.find("cannot save"), std::string::npos) << what << saved.error;
    EXPECT_EQ(bytes_of(file), older) << what << "a refused save touched the old file";
    EXPECT_EQ(host::model().digest(), before) << what << "a refused save changed the model";
    ADD_FAILURE() << what << "a model of values its writers took cannot be saved: " << saved.error;
    return;
  }
  host::model().clear();
  lisp::Result opened = lisp::eval_string("(oli::host-open-model \"" + file.string() + "\")", false);
  EXPECT_TRUE(opened.ok) << what << opened.error;
  EXPECT_EQ(host::model().digest(), before) << what << "the model opened is not the model saved";
}

// The cables of an axis plane that once saved and did not open, each alone
// in the model, at its site, typed as a person types them, as a part and as
// an assembly; and the same moved off the plane.
TEST_F(SavedModel, AxisPlaneCablesOpenAsSaved) {
  struct Case {
    const char* site;
    const char* typed;
  };
  const Case cases[] = {
      {"flat", "rigid_cable \"/cm\" 0,0,0 100,0,0 200,50,0 300,0,0 400,0,0 :bend_rad 20"},
      {"round", "rigid_cable \"/cm\" :bend_rad 20 0,0,0 0,0,100 50,0,200 0,0,300"},
      {"bare", "rigid_cable \"/cm\" :bend_rad 20 0,0,0 0,100,0 0,200,50 0,300,0"},
      {"round", "rigid_cable \"/cm\" :bend_rad 20 5,5,5 5,5,105 55,5,205 5,5,305"},
  };
  for (const Case& c : cases)
    for (const char* method : {":part", ":assy"}) {
      std::string what = std::string(c.site) + ": " + c.typed + " " + method + "\n";
      runtime().reset();
      host::model().clear();
      host::message_log().clear();
      step(std::string("(progn ") + test::cable_site(c.site).use + ")");
      runtime().feed(std::string(c.typed) + " :build_method " + method + " :build_cbl complete");
      ASSERT_FALSE(running()) << what << testing::PrintToString(errors());
      ASSERT_TRUE(errors().empty()) << what << testing::PrintToString(errors());
      save_and_open(what);
    }
}

// Model files saved before solids were told at their own resolution carry
// the digest of nine digits of each coordinate: they open as saved; a file
// whose digest is neither is refused, the model as it was.
TEST_F(SavedModel, FilesOfTheEarlierDigestOpen) {
  runtime().feed("rigid_cable \"/c\" 5,5,5 205,5,5 205,155,5 complete");
  ASSERT_FALSE(running()) << testing::PrintToString(errors());
  fs::path file = dir() / "earlier.mdl";
  std::string saved = host::model().digest(), earlier;
  lisp::with_bindings({{lisp::symbol("*PACKAGE*", "COMMON-LISP"), lisp::find_package("KEYWORD")}},
                      [&] { earlier = host::model().earlier_digest(); });
  ASSERT_EQ(run("(oli::host-save-model \"" + file.string() + "\")"), "T");
  auto with_digest = [&](const std::string& digest) {
    test::edit_saved_model(file.string(),
                           [&](const Handle(TDocStd_Document)&, const Handle(TDataStd_NamedData) & model) {
                             model->SetString(test::ext("digest"), test::ext(digest));
                           });
  };
  with_digest(earlier);
  host::model().clear();
  EXPECT_EQ(run("(oli::host-open-model \"" + file.string() + "\")"), "T");
  EXPECT_EQ(host::model().digest(), saved);
  with_digest("0123456789abcdef");
  lisp::Result r = lisp::eval_string("(oli::host-open-model \"" + file.string() + "\")", false);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("cannot open"), std::string::npos) << r.error;
  EXPECT_EQ(host::model().digest(), saved);
}

// Cables at random sites, shapes, build methods and positions (axis planes
// and the origin among them), and plain parts holding the number kinds every
// model file carries.
TEST_F(SavedModel, RandomCablesAndPartsOpenAsSaved) {
  std::mt19937 rng(7001);
  for (int i = 0; i < 30 && !HasFailure(); ++i) {
    std::string what = make_model(rng, false);
    if (HasFatalFailure()) return;
    save_and_open("model " + std::to_string(i) + ":\n" + what);
  }
}

// The same with negative zeros and long floats (pi is one) in attributes,
// and in the angles and radii a cable is built with.
TEST_F(SavedModel, NegativeZerosAndLongFloatsOpenAsSaved) {
  std::mt19937 rng(7002);
  for (int i = 0; i < 30 && !HasFailure(); ++i) {
    std::string what = make_model(rng, true);
    if (HasFatalFailure()) return;
    save_and_open("model " + std::to_string(i) + ":\n" + what);
  }
}

}  // namespace

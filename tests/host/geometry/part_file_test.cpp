// Part files: a model written as .pkg or .pkgc reads back with the names and
// colours (of parts and of single faces) it was written with; the shipped
// samples are the models their generator builds; bad files are refused by name.
#include "host/geometry/part_file.h"

#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "host/geometry/curve.h"
#include "tests/host/geometry/sample_parts.h"

namespace {

namespace fs = std::filesystem;

double volume(const TopoDS_Shape& s) {
  GProp_GProps p;
  BRepGProp::VolumeProperties(s, p);
  return p.Mass();
}

void expect_color(const std::optional<host::PartColor>& got, const host::PartColor& want) {
  ASSERT_TRUE(got.has_value());
  EXPECT_NEAR(got->r, want.r, 1e-6);
  EXPECT_NEAR(got->g, want.g, 1e-6);
  EXPECT_NEAR(got->b, want.b, 1e-6);
}

class PartFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("part_file_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(PartFiles, NamesAndColoursSurviveBothForms) {
  std::vector<host::PartFileItem> written{samples::plug(), samples::clip()};
  written[1].name = "Clip \xC3\xA4 2";  // a name beyond ASCII
  for (const char* name : {"model.pkg", "model.pkgc"}) {
    SCOPED_TRACE(name);
    host::write_part_file(dir_ / name, written);
    std::vector<host::PartFileItem> read = host::read_part_file(dir_ / name);
    ASSERT_EQ(read.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(read[i].name, written[i].name);
      expect_color(read[i].color, *written[i].color);
      EXPECT_NEAR(volume(read[i].shape), volume(written[i].shape), 1e-6 * volume(written[i].shape));
    }
    ASSERT_EQ(read[0].face_colors.size(), 1u);  // the plug's gold pin tip
    expect_color(read[0].face_colors[0].second, written[0].face_colors[0].second);
    EXPECT_TRUE(read[1].face_colors.empty());
  }
  // The compressed form is smaller than the plain one.
  EXPECT_LT(fs::file_size(dir_ / "model.pkgc"), fs::file_size(dir_ / "model.pkg") / 2);
}

TEST_F(PartFiles, ShippedSamplesAreTheGeneratedModels) {
  for (const samples::SampleFile& f : samples::files()) {
    SCOPED_TRACE(f.name);
    std::vector<host::PartFileItem> want = f.items();
    std::vector<host::PartFileItem> got =
        host::read_part_file(fs::path(SOURCE_ROOT) / "share/lumo_cables/parts" / f.name);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got[0].name, want[0].name);
    expect_color(got[0].color, *want[0].color);
    EXPECT_NEAR(volume(got[0].shape), volume(want[0].shape), 1e-6 * volume(want[0].shape));
  }
}

// An unchanged file is translated once, yet every read answers shapes of its
// own; a file written again, or changed behind the modeler's back, is read anew.
TEST_F(PartFiles, EveryReadHasShapesOfItsOwnAndSeesTheFileAsItIs) {
  fs::path file = dir_ / "part.pkg", other = dir_ / "other.pkg";
  host::write_part_file(file, {samples::plug()});
  host::write_part_file(other, {samples::clip()});
  std::vector<host::PartFileItem> a = host::read_part_file(file), b = host::read_part_file(file);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_FALSE(a[0].shape.IsPartner(b[0].shape));
  EXPECT_NEAR(volume(a[0].shape), volume(b[0].shape), 1e-9 * volume(a[0].shape));
  ASSERT_EQ(b[0].face_colors.size(), 1u);
  bool found = false;  // the coloured face is a face of this read's own shape
  for (TopExp_Explorer f(b[0].shape, TopAbs_FACE); f.More(); f.Next())
    found = found || f.Current().IsSame(b[0].face_colors[0].first);
  EXPECT_TRUE(found);

  host::write_part_file(file, {samples::clip()});
  EXPECT_EQ(host::read_part_file(file)[0].name, samples::clip().name);
  host::write_part_file(file, {samples::plug()});
  ASSERT_EQ(host::read_part_file(file)[0].name, samples::plug().name);
  fs::copy_file(other, file, fs::copy_options::overwrite_existing);
  EXPECT_EQ(host::read_part_file(file)[0].name, samples::clip().name);
}

TEST_F(PartFiles, BadFilesAreRefusedNamingTheFile) {
  std::ofstream(dir_ / "junk.pkg") << "this is not STEP\n";
  std::ofstream(dir_ / "junk.pkgc") << "this is not gzip either\n";
  struct Refusal {
    fs::path file;
    const char* text;
  };
  const Refusal refusals[] = {
      {dir_ / "missing.pkg", "does not exist"},
      {dir_ / "junk.pkg", "is not a readable STEP part file"},
      {dir_ / "junk.pkgc", "is not a readable STEP part file"},
      {dir_ / "model.iges", "is not a part file name"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.file.string());
    try {
      host::read_part_file(r.file);
      ADD_FAILURE() << "read";
    } catch (const host::GeometryError& e) {
      EXPECT_NE(std::string(e.what()).find(r.text), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(r.file.filename().string()), std::string::npos) << e.what();
    }
  }
  // A failed write leaves no file and no temporary behind.
  EXPECT_THROW(host::write_part_file(dir_ / "none" / "x.pkg", {samples::clip()}), host::GeometryError);
  EXPECT_THROW(host::write_part_file(dir_ / "x.pkg", {host::PartFileItem{"empty", {}, {}, {}}}), host::GeometryError);
  EXPECT_FALSE(fs::exists(dir_ / "x.pkg"));
}

// The kernel's STEP translator dereferences null on some damaged files: a cut
// or a changed byte anywhere in a sample is refused naming the file, or read
// whole, and never ends the process; the model stays as it was.
TEST_F(PartFiles, DamagedFilesAreRefusedNeverACrash) {
  for (const char* name : {"plug.pkg", "clip.pkg", "clip.pkgc"}) {
    fs::path sample = fs::path(SOURCE_ROOT) / "share/lumo_cables/parts" / name;
    std::ifstream in(sample, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100u) << name;
    std::vector<std::string> damaged;
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, bytes.size() / 10, bytes.size() / 3, bytes.size() / 2,
                            bytes.size() * 9 / 10, bytes.size() - 1})
      damaged.push_back(bytes.substr(0, cut));
    constexpr std::size_t kFlips = 40;
    for (std::size_t k = 0; k < kFlips; ++k) {
      std::string b = bytes;
      std::size_t at = (k * 7919 + 13) % b.size();
      b[at] = static_cast<char>(b[at] ^ (1 << (k % 8)));
      damaged.push_back(std::move(b));
    }
    fs::path file = dir_ / (std::string("damaged-") + name);
    for (std::size_t i = 0; i < damaged.size(); ++i) {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged[i];
      try {
        for (const host::PartFileItem& item : host::read_part_file(file)) EXPECT_FALSE(item.shape.IsNull()) << name;
        EXPECT_GE(i, 2u) << "an empty file and a single byte are no parts: " << name;
      } catch (const host::GeometryError& e) {
        EXPECT_NE(std::string(e.what()).find(file.filename().string()), std::string::npos) << e.what();
      }
    }
  }
}

}  // namespace

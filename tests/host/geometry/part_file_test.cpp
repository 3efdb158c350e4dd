// Part files: a model written as .pkg or .pkgc reads back with the names and
// colours (of parts and of single faces) it was written with; the shipped
// samples are the models their generator builds; bad files are refused by name.
#include "host/geometry/part_file.h"

#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <unistd.h>

#include <fstream>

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

}  // namespace

// Robustness of vorta-run's scan of mechanism files for names: damaged copies of the examples
// give names or nothing, and counts the file cannot hold are refused before any allocation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cam_circles.h"
#include "mechanism_names.h"
#include "platform/tests/mutations.h"

namespace vorta_run {
namespace {

// Damaged copies per example file.
constexpr std::size_t kCopiesPerFile = 700;

// Paths relative to the source tree; each file gets its own series of damaged copies.
const char* const kExamples[] = {
    "examples/slider-crank/slider-crank.DAT",
    "examples/driven-slider/driven-slider.DAT",
    "examples/four-bar/four-bar.DAT",
};

// A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WriteBytes(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::absolute(name);
  // The temporary stream is destroyed at the end of this statement, so the bytes are on file
  // before the path is returned for reading.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path.string();
}

// There is no expectation on the names: the test passes when each call returns without crashing or
// throwing. Seeds are fixed at 400, 401 and 402, one per example.
TEST(Robustness, DamagedMechanismFilesGiveNamesOrNothing) {
  std::uint32_t seed = 400;
  for (const char* example : kExamples) {
    tvk_test::Mutator mutations(ReadBytes(std::filesystem::path(TORVIK_SOURCE_DIR) / example), seed++);
    for (std::size_t k = 0; k < kCopiesPerFile; ++k) {
      read_mechanism_names(WriteBytes("damaged.DAT", mutations.Next()));
    }
  }
}

TEST(Robustness, DamagedCamFilesGiveTheCamRecordOrNothing) {
  tvk_test::Mutator mutations(
      ReadBytes(std::filesystem::path(TORVIK_SOURCE_DIR) / "examples/eccentric-cam/eccentric-cam.DAT"),
      410);
  for (std::size_t k = 0; k < kCopiesPerFile; ++k) {
    // Starting from 0 makes the check below fail if a record comes back without its number having
    // been set.
    int32_t number = 0;
    const auto record = read_cam_record(WriteBytes("damaged-cam.DAT", mutations.Next()), "Came C", 0, number);
    if (record) {
      EXPECT_GE(number, 1);
    }
  }
}

TEST(Robustness, CountsTheFileCannotHoldAreRefused) {
  struct Case {
    const char* counts;
    bool read;
  };
  // The first text declares one part and names it, so it is read. The second claims a million
  // parts in under a hundred bytes; the others give a count that is not a number, or 1e999, beyond
  // the range of a double. The literals are split after \xE8 because the following "ce" would be
  // taken as more hex digits.
  const Case cases[] = {
      {"Nombre des pi\xE8" "ces: 1\nNombre des liaisons: 0\nNombre des efforts: 0\nNom : A\n", true},
      {"Nombre des pi\xE8" "ces: 1000000\nNombre des liaisons: 1000000\nNombre des efforts: 1\n", false},
      {"Nombre des pi\xE8" "ces: nan\nNombre des liaisons: 0\nNombre des efforts: 0\n", false},
      {"Nombre des pi\xE8" "ces: 1e999\nNombre des liaisons: 0\nNombre des efforts: 0\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_mechanism_names(WriteBytes("counts.DAT", c.counts)).has_value(), c.read) << c.counts;
  }
}

}  // namespace
}  // namespace vorta_run

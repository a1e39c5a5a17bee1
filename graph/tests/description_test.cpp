// The graph descriptions the demonstration reads: the bundled examples, and damaged copies
// that are read or refused with the line at fault.
#include "graph/description.h"

#include "platform/tests/mutations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty string and no error here, so a missing example shows
// up at the caller's own check. Binary mode keeps the bytes as they are on disk.
std::string readExample(const char* name) {
  std::ifstream in(std::string(TORVIK_SOURCE_DIR "/examples/graph/") + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Description, TheFivePartExample) {
  rerero::Description d;
  std::string error;
  ASSERT_TRUE(rerero::ParseDescription(readExample("five-parts.txt"), d, error)) << error;
  EXPECT_EQ(d.parts.size(), 5u);
  EXPECT_EQ(d.parts[0].name, L"Bâti");
  ASSERT_EQ(d.links.size(), 6u);
  EXPECT_EQ(d.links[1].part1, L"Manivelle");
  // Indexes count from 0 in file order, so the sixth link carries 5.
  EXPECT_EQ(d.links[5].index, 5);
  ASSERT_EQ(d.loads.size(), 2u);
  EXPECT_EQ(d.loads[0].object2, L"Coulisseau");
  // A load that names one part leaves its second object empty.
  EXPECT_TRUE(d.loads[1].object2.empty());
}

TEST(Description, BadLinesAreRefusedWithTheirNumber) {
  rerero::Description d;
  std::string error;
  EXPECT_FALSE(rerero::ParseDescription("part A\nlink L A\n", d, error));
  // Lines are counted from 1. The link on the second line names one part where it needs two, and
  // the message has to point there.
  EXPECT_NE(error.find("line 2"), std::string::npos);
  EXPECT_FALSE(rerero::ReadDescription("/nonexistent/graph.txt", d, error));
}

// A file that holds no graph is refused with its reason, never shown as an empty graph.
TEST(Description, FilesHoldingNoGraphAreRefusedByName) {
  const std::filesystem::path folder = std::filesystem::absolute("description-folder.txt");
  // A folder left by an earlier run is not an error here, so the test can be repeated in the same
  // working directory.
  std::filesystem::create_directories(folder);
  std::ofstream("description-empty.txt").close();
  std::ofstream("description-comments.txt") << "# nothing\n\n";
  const std::pair<std::string, const char*> cases[] = {{"/nonexistent/graph.txt", "no such file"},
                                                       {folder.string(), "is a directory"},
                                                       {"description-empty.txt", "is empty"},
                                                       {"description-comments.txt", "no part"}};
  for (const auto& [path, reason] : cases) {
    rerero::Description d;
    std::string error;
    EXPECT_FALSE(rerero::ReadDescription(path, d, error)) << path;
    // rfind with position 0 can match nowhere but at the very start, so this checks that the
    // message opens with the path as it was given.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

TEST(Description, DamagedCopiesAreReadOrRefused) {
  for (const char* name : {"five-parts.txt", "four-bar.txt"}) {
    tvk_test::Mutator mutator(readExample(name), 7);
    for (int i = 0; i < 500; ++i) {
      // Made anew each round, so the message of one refused copy cannot stand in for a missing
      // message in the next.
      rerero::Description d;
      std::string error;
      if (!rerero::ParseDescription(mutator.Next(), d, error)) {
        EXPECT_FALSE(error.empty());
      }
    }
  }
}

}  // namespace

// Helpers of the CAD stand-in's tests.
#include "platform/cad/tests/cad_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tvk_cad_test {

// The bare name is put between the source tree's examples folder and the extension, so the caller
// gives neither. TORVIK_SOURCE_DIR must come from the build as a string.
std::string ExamplePath(const std::string& name) {
  return std::string(TORVIK_SOURCE_DIR) + "/examples/assemblies/" + name + ".tvkasm";
}

// Binary mode keeps line endings as they are on disk, so two saved files can be compared byte for
// byte. A file that does not open gives an empty string and no test failure.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held. The stream closes on return, so the text can be read back at once.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value. The test goes on
// after a failure, so callers check the result for null before using it.
std::shared_ptr<tvk::cad::ModelDoc> OpenExample(const std::shared_ptr<tvk::cad::Application>& app,
                                                const std::string& name) {
  std::string error;
  auto doc = app->OpenDoc(ExamplePath(name), &error);
  EXPECT_TRUE(doc) << error;
  return doc;
}

// B-1 is lifted by 0.01, the bar's thickness, which brings its bottom onto A-1's top. Sub-1 stands
// at x = 0.1, the bar's length, so Pin-3 lines up with hole_b.
std::string SmallAssembly() {
  return R"({
  "format": "tvkasm",
  "version": 1,
  "type": "assembly",
  "length_unit": "mm",
  "parts": [
    {"name": "Bar", "bodies": [{"name": "Corps", "generator": {"kind": "bar", "length": 0.1, "width": 0.02, "thickness": 0.01, "hole_radius": 0.005}}]},
    {"name": "Pin", "bodies": [{"name": "Corps", "generator": {"kind": "cylinder", "radius": 0.005, "length": 0.03}}],
     "sketches": [{"name": "Esquisse1", "origin": [0, 0, 0], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0],
                   "lines": [{"id": 3, "start": [0, 0], "end": [0.01, 0]}], "points": [{"id": 4, "at": [0.01, 0]}]}]}
  ],
  "assemblies": [
    {"name": "Sub", "components": [{"name": "Pin-3", "part": "Pin", "placement": {"origin": [0, 0, 0], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}}]}
  ],
  "components": [
    {"name": "A-1", "part": "Bar", "placement": {"origin": [0, 0, 0], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}},
    {"name": "B-1", "part": "Bar", "placement": {"origin": [0, 0, 0.01], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}},
    {"name": "Sub-1", "assembly": "Sub", "placement": {"origin": [0.1, 0, 0], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}}
  ],
  "child_order": ["Sub-1", "B-1", "A-1"],
  "mates": [
    {"name": "Coaxialité1", "type": "concentric", "entities": ["A-1#hole_a", "B-1#hole_a"]},
    {"name": "Coïncidence1", "type": "coincident", "entities": ["A-1#top", "B-1#bottom"]},
    {"name": "Coaxialité2", "type": "concentric", "entities": ["A-1#hole_b", "Sub-1/Pin-3#side"]}
  ]
}
)";
}

// Works on its own copy, so one base text can serve many cases. When `from` is absent the text
// comes back unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace tvk_cad_test

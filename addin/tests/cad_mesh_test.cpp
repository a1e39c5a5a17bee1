// Tests of the mesh section of the export file (read back through its layout) and of the
// collision test between parts.
#include "addin/cad/tessellate.h"
#include "cad_fixtures.h"
#include "export_file_reader.h"
#include "platform/archive/archive.h"
#include "platform/archive/file.h"
#include "platform/cad/math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace tvk_model_test {
namespace {

class CadMeshTest : public CadFixture {
 protected:
  std::vector<std::uint8_t> Write(CPartTesselate& writer)
  {
    CMemFile file;
    CArchive ar(file, CArchive::store);
    EXPECT_EQ(writer.Serialize(ar), 1);
    return file.Bytes();
  }
};

TEST_F(CadMeshTest, OneBoxPartInItsOwnFrame)
{
  auto document = OpenText(R"({"format": "tvkasm", "version": 1, "type": "assembly",
    "parts": [{"name": "Boite", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": 0.1, "size_y": 0.02, "size_z": 0.01}}]}],
    "components": [{"name": "Boite-1", "part": "Boite", "placement": {"origin": [1, 2, 3], "x_dir": [0, 1, 0], "y_dir": [-1, 0, 0]}}]})");
  const auto box = tvk::cad::FindComponentByPath(document, "Boite-1");
  CPartTesselate writer(document, {box}, {L"Pièce1"});
  const auto bytes = Write(writer);
  // The head of the section, byte by byte: the count, then the name as a wide string.
  const std::vector<std::uint8_t> head{1, 0, 0, 0, 0xFF, 0xFE, 0xFF, 6, 'P', 0, 'i', 0, 0xE8, 0, 'c', 0, 'e', 0, '1', 0, 0, 0, 0, 0};
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size())), head);

  const MeshSection section = ReadSection(bytes);
  EXPECT_EQ(section.partCount, 1);
  ASSERT_EQ(section.parts.size(), 1u);
  const MeshPart& part = section.parts[0];
  EXPECT_EQ(part.name, L"Pièce1");
  EXPECT_EQ(part.placement[9], 1.0);
  EXPECT_EQ(part.placement[1], 1.0);  // the x axis goes to y
  ASSERT_EQ(part.bodies.size(), 1u);
  const MeshBody& body = part.bodies[0];
  EXPECT_EQ(body.name, L"Boite-1");
  for (float v : body.appearance) EXPECT_EQ(v, -1.0f);  // none given: marked as such
  ASSERT_EQ(body.faces.size(), 6u);
  std::set<std::int32_t> numbers;
  for (const MeshFace& face : body.faces) {
    numbers.insert(face.number);
    EXPECT_FALSE(face.hasAppearance);
    EXPECT_EQ(face.vertices.size(), 4u);  // corners shared within the face
    EXPECT_EQ(face.triangles.size(), 2u);
    for (const auto& v : face.vertices) {
      // In the part's frame: the box as generated, centred on the origin.
      EXPECT_NEAR(std::abs(v[0]), 0.05f, 1e-6);
      EXPECT_NEAR(std::abs(v[1]), 0.01f, 1e-6);
      EXPECT_NEAR(std::abs(v[2]), 0.005f, 1e-6);
    }
    for (const auto& t : face.triangles) {
      for (std::int32_t i : t) EXPECT_LT(static_cast<std::size_t>(i), face.vertices.size());
    }
    for (const auto& n : face.normals) EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0, 1e-6);
  }
  EXPECT_EQ(numbers.size(), 6u);
}

TEST_F(CadMeshTest, APartWithoutComponentHasItsRecordWithOneEmptyBody)
{
  auto document = OpenText(R"({"format": "tvkasm", "version": 1, "type": "assembly",
    "appearance": [0.5, 0.5, 0.5, 1, 1, 1, 0.2, 0, 0],
    "parts": [{"name": "Boite", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": 0.1, "size_y": 0.02, "size_z": 0.01}}]},
              {"name": "Boule", "bodies": [{"name": "Corps", "generator": {"kind": "sphere", "radius": 0.01}}]}],
    "components": [{"name": "Boite-1", "part": "Boite"}, {"name": "Boule-1", "part": "Boule"}]})");
  CPartTesselate writer(document,
                        {tvk::cad::FindComponentByPath(document, "Boite-1"), nullptr,
                         tvk::cad::FindComponentByPath(document, "Boule-1")},
                        {L"Bati", L"Sans", L"Boule"});
  const std::vector<std::uint8_t> bytes = Write(writer);
  // The count is true: three part records, to the last byte.
  const MeshSection section = ReadSection(bytes);
  EXPECT_EQ(section.partCount, 3);
  ASSERT_EQ(section.parts.size(), 3u);
  EXPECT_EQ(section.parts[0].name, L"Bati");
  EXPECT_EQ(section.parts[2].name, L"Boule");
  EXPECT_FALSE(section.parts[2].bodies.empty());
  EXPECT_FALSE(section.parts[2].bodies[0].faces.empty());

  // The part without component: state 0, the identity placement, one empty body numbered
  // after the body written before it.
  const MeshPart& none = section.parts[1];
  EXPECT_EQ(none.name, L"Sans");
  EXPECT_EQ(none.state, 0);
  EXPECT_EQ(none.placement, (std::array<double, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  ASSERT_EQ(none.bodies.size(), 1u);
  EXPECT_EQ(none.bodies[0].name, L"Empty_Body_2");
  EXPECT_EQ(none.bodies[0].state, 1);
  EXPECT_EQ(none.bodies[0].appearance, (std::array<float, 9>{}));
  EXPECT_TRUE(none.bodies[0].faces.empty());
  // The same record byte by byte after the name: int32 0, twelve doubles, int32 1, then the
  // empty body's name.
  std::vector<std::uint8_t> record{0, 0, 0, 0};
  for (double v : none.placement) {
    std::uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    record.insert(record.end(), raw, raw + 8);
  }
  record.insert(record.end(), {1, 0, 0, 0, 0xFF, 0xFE, 0xFF, 12, 'E', 0});
  const std::vector<std::uint8_t> name{0xFF, 0xFE, 0xFF, 4, 'S', 0, 'a', 0, 'n', 0, 's', 0};
  const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  ASSERT_NE(at, bytes.end());
  ASSERT_GE(static_cast<std::size_t>(bytes.end() - at), name.size() + record.size());
  EXPECT_TRUE(std::equal(record.begin(), record.end(), at + static_cast<std::ptrdiff_t>(name.size())));

  // The appearance of the document reaches the bodies.
  EXPECT_EQ(section.parts[0].bodies[0].appearance[0], 0.5f);
  EXPECT_EQ(section.parts[0].bodies[0].appearance[6], 0.2f);
  EXPECT_FALSE(section.parts[0].bodies[0].faces[0].hasAppearance);

  EXPECT_TRUE(CPartTesselate::IsAppearanceValid({0, 0, 0, 1, 1, 1, 0.5, 0, 0}));
  EXPECT_FALSE(CPartTesselate::IsAppearanceValid({-1, 0, 0, 1, 1, 1, 0.5, 0, 0}));
  std::vector<CGLVertex> vertices{{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(CPartTesselate::FindVertex(vertices, {4, 5, 6}), 1);
  EXPECT_EQ(CPartTesselate::FindVertex(vertices, {4, 5, 7}), -1);
}

TEST_F(CadMeshTest, CollisionsBetweenParts)
{
  auto document = OpenText(R"({"format": "tvkasm", "version": 1, "type": "assembly",
    "parts": [{"name": "Barre", "bodies": [{"name": "Corps", "generator": {"kind": "bar", "length": 0.1, "width": 0.02, "thickness": 0.01, "hole_radius": 0.005}}]},
              {"name": "Axe", "bodies": [{"name": "Corps", "generator": {"kind": "cylinder", "radius": 0.005, "length": 0.01}}]}],
    "components": [
      {"name": "Barre-1", "part": "Barre"},
      {"name": "Barre-2", "part": "Barre", "placement": {"origin": [0.05, -0.05, 0], "x_dir": [0, 1, 0], "y_dir": [-1, 0, 0]}},
      {"name": "Axe-1", "part": "Axe"},
      {"name": "Barre-3", "part": "Barre", "placement": {"origin": [0, 0, 0.5], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}}]})");
  std::vector<std::shared_ptr<tvk::cad::Component>> components;
  for (const char* name : {"Barre-1", "Barre-2", "Axe-1", "Barre-3"}) {
    components.push_back(tvk::cad::FindComponentByPath(document, name));
  }
  CInterference interference;
  EXPECT_EQ(interference.GetCollisionName(0), L"");
  // A pin in its hole: no collision.
  interference.SetParts({0, 2}, components);
  EXPECT_EQ(interference.DetectCollision(), 0);
  // Another pair of parts of the same count: the groups are those of the new parts.
  interference.SetParts({0, 1}, components);
  ASSERT_EQ(interference.DetectCollision(), 1);
  EXPECT_EQ(interference.GetCollisionName(0), L"Barre-1");
  EXPECT_EQ(interference.GetCollisionName(1), L"Barre-2");
  EXPECT_EQ(interference.GetCollisionName(2), L"");
  interference.SetParts({2, 3}, components);
  EXPECT_EQ(interference.DetectCollision(), 0);
  EXPECT_EQ(interference.GetCollisionName(1), L"Barre-2");  // kept from the last detection
  // A part without component has an empty group.
  interference.SetParts({0, 5}, components);
  EXPECT_EQ(interference.GetGroupCount(), 2);
  EXPECT_EQ(interference.DetectCollision(), 0);
}

}  // namespace
}  // namespace tvk_model_test

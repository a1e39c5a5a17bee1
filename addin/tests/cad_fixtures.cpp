// The example fixture's marking and the gallery assembly of the CAD access tests.
#include "cad_fixtures.h"

#include "addin/cad/entity_names.h"

namespace tvk_model_test {

// Needs Open to have run, since the entity is looked up in the fixture's document. A failed lookup
// or marking is recorded as a test failure but does not stop the test, so a caller can still
// receive a name after one.
std::wstring ExampleModelFixture::Mark(const std::string& path, const std::string& name)
{
  CEntityMarker marker(document, context.GetEntityMarkerDef());
  std::wstring stored;
  // EXPECT rather than ASSERT: a fatal assertion returns without a value and would not compile in
  // a method that returns a string.
  EXPECT_TRUE(marker.MarkEntity(EntityOf(document, path, name), 2, nullptr, stored)) << path << "#" << name;
  return stored;
}

// Components refer to parts by name, so renaming a part here means changing its component's "part"
// as well.
std::string GalleryAssembly()
{
  // A quarter turn with x_dir (0, 1, 0) and y_dir (-1, 0, 0) sends (x, y, z) to (-y, x, z) before
  // the origin is added: the point (0.05, 0, 0) of Barre lands at (1, 2.05, 3). Maille closes a
  // tetrahedron with four triangles of nine coordinates each. In Esquisse1 the line is 0.05 long
  // (0.03, 0.04), arc 7 is a full circle of radius 0.01 and arc 8 a quarter circle of the same
  // radius.
  return R"({
  "format": "tvkasm", "version": 1, "type": "assembly", "length_unit": "mm",
  "parts": [
    {"name": "Boite", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": 0.1, "size_y": 0.02, "size_z": 0.01}}]},
    {"name": "Barre", "bodies": [{"name": "Corps", "generator": {"kind": "bar", "length": 0.1, "width": 0.02, "thickness": 0.01, "hole_radius": 0.005}}]},
    {"name": "Cone", "bodies": [{"name": "Corps", "generator": {"kind": "frustum", "radius_bottom": 0.02, "radius_top": 0.01, "length": 0.01}}]},
    {"name": "Boule", "bodies": [{"name": "Corps", "generator": {"kind": "sphere", "radius": 0.01}}]},
    {"name": "Tore", "bodies": [{"name": "Corps", "generator": {"kind": "torus", "major_radius": 0.03, "minor_radius": 0.01}}]},
    {"name": "Maille", "bodies": [{"name": "Corps", "generator": {"kind": "mesh", "triangles": [[0, 0, 0, 0.01, 0, 0, 0, 0.01, 0], [0, 0, 0, 0, 0.01, 0, 0, 0, 0.01], [0, 0, 0, 0, 0, 0.01, 0.01, 0, 0], [0.01, 0, 0, 0, 0, 0.01, 0, 0.01, 0]]}}]},
    {"name": "Plaque", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": 0.1, "size_y": 0.1, "size_z": 0.01}}],
     "planes": [{"name": "Plan1", "origin": [0, 0, 0.02], "normal": [0, 0, 1], "x_dir": [1, 0, 0]}],
     "axes": [{"name": "Axe1", "start": [0, 0, 0], "end": [0, 0, 0.05]}],
     "sketches": [{"name": "Esquisse1", "origin": [0, 0, 0.005], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0],
                   "lines": [{"id": 12, "start": [0, 0], "end": [0.03, 0.04]}],
                   "arcs": [{"id": 7, "centre": [0.01, 0.01], "start": [0.02, 0.01], "full": true},
                            {"id": 8, "centre": [0, 0], "start": [0.01, 0], "end": [0, 0.01]}],
                   "points": [{"id": 5, "at": [0.02, 0.03]}]}]}
  ],
  "components": [
    {"name": "Boite-1", "part": "Boite"},
    {"name": "Barre-1", "part": "Barre", "placement": {"origin": [1, 2, 3], "x_dir": [0, 1, 0], "y_dir": [-1, 0, 0]}},
    {"name": "Cone-1", "part": "Cone"},
    {"name": "Boule-1", "part": "Boule", "placement": {"origin": [0.5, 0, 0], "x_dir": [0, 1, 0], "y_dir": [-1, 0, 0]}},
    {"name": "Tore-1", "part": "Tore"},
    {"name": "Maille-1", "part": "Maille"},
    {"name": "Plaque-1", "part": "Plaque", "placement": {"origin": [0, 0, 1], "x_dir": [0, 1, 0], "y_dir": [-1, 0, 0]}}
  ]
}
)";
}

}  // namespace tvk_model_test

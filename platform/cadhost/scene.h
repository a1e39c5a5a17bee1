// What the CAD program draws of a document, in assembly metres: the faces of the visible
// components with their colours, their edges and vertices, the document's curves through
// points, and on demand the reference planes and axes and the sketches. Built through the
// CAD interfaces alone, without GL.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/cad/interfaces.h"

namespace tvk::cadhost {

using cad::Vec3;

/// Red, green, blue in [0, 1].
using Colour = std::array<float, 3>;

struct SceneFace {
  std::shared_ptr<cad::Face> face;
  std::shared_ptr<cad::Component> component;
  std::vector<float> corners;  // nine coordinates per triangle
  std::vector<float> normals;  // one unit normal per corner
  Colour colour{};
  float opacity = 1.0f;  // 1 less the appearance's transparency
};

/// An edge or a sketch segment as a polyline; a vertex or a sketch point as a point.
struct SceneLine {
  std::shared_ptr<cad::Entity> entity;
  std::shared_ptr<cad::Component> component;
  std::vector<Vec3> points;
  int selection_type = 0;  // 1 edge, 24 sketch segment
};
struct ScenePoint {
  std::shared_ptr<cad::Entity> entity;
  std::shared_ptr<cad::Component> component;
  Vec3 point{};
  int selection_type = 0;  // 3 vertex, 25 sketch point
};

/// A reference plane drawn as a square, or an axis as a segment (two corners).
struct SceneReference {
  std::shared_ptr<cad::Entity> entity;
  std::vector<Vec3> outline;
};

/// A curve through points of the document, its feature and its points.
struct SceneCurve {
  std::shared_ptr<cad::Feature> feature;
  std::vector<Vec3> points;
};

/// The colour of curves through points: a neutral grey, apart from the palette and the
/// edges.
inline constexpr Colour kCurveColour{0.35f, 0.35f, 0.35f};

struct Scene {
  std::vector<SceneFace> faces;
  std::vector<SceneLine> edges, sketch_lines;
  std::vector<SceneCurve> curves;
  std::vector<ScenePoint> vertices, sketch_points;
  std::vector<SceneReference> references;
  std::array<double, 6> box{0, 0, 0, 0, 0, 0};  // of the solid geometry
  bool has_box = false;
};

struct SceneOptions {
  bool reference_geometry = false;
  bool sketches = false;
};

/// The colour of a top-level component that has no appearance at any level: a fixed palette
/// by its place among the top-level components.
Colour PaletteColour(int index);

/// The colour a face is drawn in: the first appearance given by the face, its body, its
/// component, the component's model (its configuration), the document; else the palette.
Colour FaceColour(const std::shared_ptr<cad::Face>& face, const std::shared_ptr<cad::Component>& component,
                  const std::shared_ptr<cad::ModelDoc>& doc, int palette_index);

/// How opaque a face is drawn: 1 less the transparency of the appearance FaceColour takes
/// (a component made see-through by the add-in shows what lies behind it); 1 without one.
float FaceOpacity(const std::shared_ptr<cad::Face>& face, const std::shared_ptr<cad::Component>& component,
                  const std::shared_ptr<cad::ModelDoc>& doc);

/// The scene of a document's active configuration: suppressed and hidden components left out.
Scene BuildScene(const std::shared_ptr<cad::ModelDoc>& doc, const SceneOptions& options);

}  // namespace tvk::cadhost

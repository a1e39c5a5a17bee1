// Picking in the view: a vertex within 4 pixels first, then an edge within 4 pixels, then the
// face under the pixel; items hidden behind a face do not count. Sketch items count as edges
// and vertices when the sketches are shown.
#pragma once

#include <memory>
#include <set>

#include "platform/cadhost/camera.h"
#include "platform/cadhost/scene.h"

namespace tvk::cadhost {

/// The pick distance of vertices and edges, in pixels.
inline constexpr double kPickPixels = 4.0;

struct Pick {
  std::shared_ptr<cad::Entity> entity;  // null: nothing under the pixel
  std::shared_ptr<cad::Component> component;
  int selection_type = 0;  // 2 face, 1 edge, 3 vertex, 24 sketch segment, 25 sketch point
};

/// The selection types a pick may take; empty: every kind.
using PickFilter = std::set<int>;

Pick PickAt(const Scene& scene, const Camera& camera, double px, double py, const PickFilter& filter = {});

}  // namespace tvk::cadhost

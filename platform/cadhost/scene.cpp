// The drawable scene of a document.
#include "platform/cadhost/scene.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/cad/math.h"

namespace tvk::cadhost {

using namespace tvk::cad;

namespace {

// Gathers what is drawn of a document into flat lists, in the document's own coordinates.
// BuildScene reduces an assembly to its visible leaf components, or takes any other document as
// one item without a component, then carries the faces, edges and vertices of each model through
// the component's placement. Face corners also grow the scene's box, which has to be complete
// before reference planes are sized from it. Colour and opacity come from one shared search
// through the levels of appearance, and sketches are added on request.
bool Given(const Appearance& a) { return a[0] >= 0 && a[1] >= 0 && a[2] >= 0; }

Colour ColourOf(const Appearance& a) {
  return {static_cast<float>(std::clamp(a[0], 0.0, 1.0)), static_cast<float>(std::clamp(a[1], 0.0, 1.0)),
          static_cast<float>(std::clamp(a[2], 0.0, 1.0))};
}

void Grow(Scene& scene, const Vec3& p) {
  // The first point sets both corners of the box; growing from the initial zeros would always take
  // in the origin.
  if (!scene.has_box) {
    scene.box = {p[0], p[1], p[2], p[0], p[1], p[2]};
    scene.has_box = true;
    return;
  }
  for (int k = 0; k < 3; ++k) {
    scene.box[k] = std::min(scene.box[k], p[k]);
    scene.box[k + 3] = std::max(scene.box[k + 3], p[k]);
  }
}

// The leaf components under a component (itself when it has a model of its own).
void Leaves(const std::shared_ptr<Component>& c, std::vector<std::shared_ptr<Component>>& out) {
  // Stopping here drops the whole subtree, so a child of a hidden or suppressed component is left
  // out whatever its own state.
  if (!c || c->IsSuppressed() || c->IsHidden()) return;
  auto children = c->GetChildren();
  // Tests all children, not just the visible ones: a subassembly whose children are all hidden
  // adds nothing rather than counting as a leaf.
  if (children.empty()) {
    out.push_back(c);
    return;
  }
  for (const auto& child : children) Leaves(child, out);
}

void AddSketches(Scene& scene, const std::shared_ptr<ModelDoc>& model, const std::shared_ptr<Component>& comp,
                 const Placement& placement) {
  for (const auto& f : model->GetFeatures()) {
    auto sketch = As<Sketch>(f->GetSpecificFeature());
    if (!sketch) continue;
    // The sketch gives model to sketch, but its points have to go the other way. A transform that
    // cannot be inverted leaves the sketch out.
    const auto inverse = InvertPlacement(sketch->GetModelToSketchTransform());
    if (!inverse) continue;
    const Placement to_world = ComposePlacements(placement, *inverse);
    for (const auto& seg : sketch->GetSegments()) {
      SceneLine line{seg, comp, {}, kSelExtSketchSegment};
      const Vec3 a = seg->GetStartPoint(), b = seg->GetEndPoint();
      if (seg->GetSegmentType() == kSegArc) {
        const Vec3 c = seg->GetCenterPoint();
        // The radius comes from the start point alone; the end point only supplies an angle.
        const double r = Norm(Sub(a, c));
        double t0 = std::atan2(a[1] - c[1], a[0] - c[0]), t1 = std::atan2(b[1] - c[1], b[0] - c[0]);
        const bool ccw = seg->GetNormal()[2] >= 0;
        // A circle's two angles may coincide, so its sweep is set to a full turn. For other arcs
        // atan2 jumps at 180 degrees, and the branches below restore the direction:
        // counter-clockwise from 170 to -170 degrees, the end becomes 190 and the sweep 20.
        if (seg->IsCircle()) t1 = t0 + (ccw ? 2 : -2) * M_PI;
        else if (ccw && t1 <= t0) t1 += 2 * M_PI;
        else if (!ccw && t1 >= t0) t1 -= 2 * M_PI;
        // One chord for each 7.5 degrees at most, and at least four: a sweep of 100 degrees gives
        // 13.3, rounded up to 14 chords and 15 points.
        const int steps = std::max(4, static_cast<int>(std::ceil(std::fabs(t1 - t0) / (M_PI / 24))));
        for (int i = 0; i <= steps; ++i) {
          const double t = t0 + (t1 - t0) * i / steps;
          line.points.push_back(TransformPoint(to_world, {c[0] + r * std::cos(t), c[1] + r * std::sin(t), 0}));
        }
      } else {
        line.points = {TransformPoint(to_world, a), TransformPoint(to_world, b)};
      }
      scene.sketch_lines.push_back(std::move(line));
    }
    for (const auto& p : sketch->GetPoints()) {
      scene.sketch_points.push_back({p, comp, TransformPoint(to_world, p->GetPoint()), kSelExtSketchPoint});
    }
  }
}

}  // namespace

Colour PaletteColour(int index) {
  static const Colour kPalette[] = {
      {0.55f, 0.60f, 0.68f},  // steel blue-grey
      {0.90f, 0.55f, 0.10f},  // orange
      {0.20f, 0.65f, 0.30f},  // green
      {0.80f, 0.25f, 0.25f},  // red
      {0.55f, 0.35f, 0.75f},  // purple
      {0.85f, 0.80f, 0.20f},  // yellow
  };
  const int n = sizeof kPalette / sizeof kPalette[0];
  // The second modulo keeps negative indices in range: with six colours, -1 becomes 5 and 6
  // becomes 0.
  return kPalette[((index % n) + n) % n];
}

namespace {

// The first appearance given by the face, its body, its component and the component's
// parents, the component's model, the document.
std::optional<Appearance> FaceAppearance(const std::shared_ptr<Face>& face, const std::shared_ptr<Component>& component,
                                         const std::shared_ptr<ModelDoc>& doc) {
  // Reused at each level. A level that answers with a negative colour component counts as giving
  // none, and the search goes on. The first match is returned whole, so colour and transparency
  // come from the same level.
  Appearance a{};
  if (face && face->GetAppearance(a) && Given(a)) return a;
  if (face && face->GetBody() && face->GetBody()->GetAppearance(a) && Given(a)) return a;
  // Goes from the component outwards, so the nearest parent wins, and a colour set on any parent
  // comes before that of the component's own model.
  for (auto c = component; c; c = c->GetParent()) {
    if (c->GetAppearance(a) && Given(a)) return a;
  }
  if (component) {
    auto model = component->GetModelDoc();
    if (model && model->GetAppearance(a) && Given(a)) return a;
  }
  if (doc && doc->GetAppearance(a) && Given(a)) return a;
  return std::nullopt;
}

}  // namespace

Colour FaceColour(const std::shared_ptr<Face>& face, const std::shared_ptr<Component>& component,
                  const std::shared_ptr<ModelDoc>& doc, int palette_index) {
  const auto a = FaceAppearance(face, component, doc);
  return a ? ColourOf(*a) : PaletteColour(palette_index);
}

float FaceOpacity(const std::shared_ptr<Face>& face, const std::shared_ptr<Component>& component,
                  const std::shared_ptr<ModelDoc>& doc) {
  const auto a = FaceAppearance(face, component, doc);
  // A transparency of 0.3 gives an opacity of 0.7; values outside 0 to 1 are clamped first.
  return a ? static_cast<float>(1.0 - std::clamp((*a)[kAppearanceTransparency], 0.0, 1.0)) : 1.0f;
}

Scene BuildScene(const std::shared_ptr<ModelDoc>& doc, const SceneOptions& options) {
  Scene scene;
  if (!doc) return scene;
  struct Item {
    std::shared_ptr<Component> comp;  // null: the part document itself
    int palette;
  };
  std::vector<Item> items;
  if (auto assembly = As<AssemblyDoc>(doc)) {
    const auto top = assembly->GetComponents(true);
    for (size_t i = 0; i < top.size(); ++i) {
      std::vector<std::shared_ptr<Component>> leaves;
      Leaves(top[i], leaves);
      // The palette index is the place in the top-level list, counting entries that Leaves drops,
      // and is shared by all leaves of one top-level component. Numbering the leaves instead would
      // change colours whenever something is hidden.
      for (const auto& leaf : leaves) items.push_back({leaf, static_cast<int>(i)});
    }
  } else {
    items.push_back({nullptr, 0});
  }
  for (const Item& item : items) {
    auto model = item.comp ? item.comp->GetModelDoc() : doc;
    if (!model) continue;
    const Placement placement = item.comp ? item.comp->GetPlacement() : IdentityPlacement();
    for (const auto& body : model->GetBodies()) {
      for (const auto& face : body->GetFaces()) {
        SceneFace f{face, item.comp, {}, {}, FaceColour(face, item.comp, doc, item.palette),
                    FaceOpacity(face, item.comp, doc)};
        std::vector<double> corners, normals;
        face->GetTessellation(corners, normals);
        // Bounded by corners alone, so the tessellation has to supply as many normal values as
        // corner values.
        for (size_t k = 0; k + 2 < corners.size(); k += 3) {
          const Vec3 p = TransformPoint(placement, {corners[k], corners[k + 1], corners[k + 2]});
          const Vec3 n = TransformVector(placement, {normals[k], normals[k + 1], normals[k + 2]});
          // Only face corners grow the box; edges, sketches and curves do not. The picking slack
          // and the size of reference planes both depend on it.
          Grow(scene, p);
          for (int j = 0; j < 3; ++j) {
            f.corners.push_back(static_cast<float>(p[j]));
            f.normals.push_back(static_cast<float>(n[j]));
          }
        }
        scene.faces.push_back(std::move(f));
      }
      for (const auto& edge : body->GetEdges()) {
        SceneLine line{edge, item.comp, {}, kSelEdge};
        for (const Vec3& p : edge->GetTessellation()) line.points.push_back(TransformPoint(placement, p));
        scene.edges.push_back(std::move(line));
      }
      for (const auto& v : body->GetVertices()) {
        scene.vertices.push_back({v, item.comp, TransformPoint(placement, v->GetPoint()), kSelVertex});
      }
    }
    if (options.sketches) AddSketches(scene, model, item.comp, placement);
  }
  // The assembly's own sketches, which the loop over its components does not reach. Any other
  // document was itself an item of that loop, and without the type check its sketches would be
  // added twice.
  if (options.sketches && As<AssemblyDoc>(doc)) AddSketches(scene, doc, nullptr, IdentityPlacement());
  for (const auto& f : doc->GetFeatures()) {
    if (auto curve = As<ReferenceCurve>(f->GetSpecificFeature())) scene.curves.push_back({f, curve->GetPoints()});
  }
  if (options.reference_geometry) {
    double size = 0.05;
    if (scene.has_box) {
      // This is half the side of the drawn square: a box whose longest side is 0.2 gives 0.06, a
      // square 0.12 across. Without solid geometry the 0.05 above stands.
      size = 0.3 * std::max({scene.box[3] - scene.box[0], scene.box[4] - scene.box[1], scene.box[5] - scene.box[2]});
    }
    for (const auto& f : doc->GetFeatures()) {
      auto specific = f->GetSpecificFeature();
      if (auto plane = As<RefPlane>(specific)) {
        Vec3 t{}, d{}, n{};
        plane->GetTransform(t, d, n);
        // Completes the plane's axes: n = (0,0,1) and d = (1,0,0) give e = (0,1,0). With t =
        // (0,0,-0.1) the origin below is then (0,0,0.1).
        const Vec3 e = Cross(n, d);
        const Vec3 o{-Dot(d, t), -Dot(e, t), -Dot(n, t)};  // origin = -(M T), M with rows D, N x D, N
        SceneReference r{plane, {}};
        // The corners go round the square, so each one shares a side with the next; the first is
        // not repeated at the end.
        for (const auto& [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
          r.outline.push_back(Add(o, Add(Mul(d, u * size), Mul(e, v * size))));
        }
        scene.references.push_back(std::move(r));
      } else if (auto axis = As<RefAxis>(specific)) {
        Vec3 a{}, b{};
        axis->GetPoints(a, b);
        scene.references.push_back({axis, {a, b}});
      }
    }
  }
  return scene;
}

}  // namespace tvk::cadhost

// The mesh section of the export file and the collision test.
#include "addin/cad/tessellate.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/cad_math.h"
#include "platform/archive/archive.h"
#include "platform/cad/math.h"
#include "platform/texts/encoding.h"

#include <cstdio>

namespace torvik_10102006 {

namespace {

using Appearance9 = std::array<double, 9>;

// Nine times -1, which lies outside the 0 to 1 range and so fails IsAppearanceValid. It is what
// gets written when no appearance is found.
Appearance9 NotGiven()
{
  Appearance9 values;
  values.fill(-1.0);
  return values;
}

// Depth first, keeping the components without children, since those are the ones whose bodies are
// compared. A null component adds nothing.
void CollectLeaves(const std::shared_ptr<tvk::cad::Component>& component,
                   std::vector<std::shared_ptr<tvk::cad::Component>>& leaves)
{
  if (component == nullptr) return;
  const auto children = component->GetChildren();
  if (children.empty()) {
    leaves.push_back(component);
    return;
  }
  for (const auto& child : children) CollectLeaves(child, leaves);
}

}  // namespace

CGLVertex::~CGLVertex() = default;
CGLTriangle::~CGLTriangle() = default;

// 0 is shown, 1 suppressed, 2 hidden; suppressed wins when both apply. CountBodies and
// WriteComponentBodies both take only leaves of state 0.
std::int32_t CPartTesselate::StateValue(const tvk::cad::Component& component)
{
  if (component.IsSuppressed()) return 1;
  return component.IsHidden() ? 2 : 0;
}

CPartTesselate::CPartTesselate(std::shared_ptr<tvk::cad::ModelDoc> document,
                               std::vector<std::shared_ptr<tvk::cad::Component>> components,
                               std::vector<std::wstring> partNames)
    : m_document(std::move(document)), m_components(std::move(components)), m_partNames(std::move(partNames))
{
  m_appearance = NotGiven();
  m_partInverse = tvk::cad::IdentityPlacement();
}

CPartTesselate::~CPartTesselate() = default;

// Written as a negated range test so that a NaN is refused too.
bool CPartTesselate::IsAppearanceValid(const Appearance9& values)
{
  for (double v : values) {
    if (!(v >= 0.0 && v <= 1.0)) return false;
  }
  return true;
}

// Exact comparison on the stored floats, with no tolerance: corners merge only if they are
// identical after the cast to float. The scan is linear, so the cost grows with the number of
// distinct vertices of a face.
int CPartTesselate::FindVertex(const std::vector<CGLVertex>& vertices, const CGLVertex& vertex)
{
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (vertices[i].x == vertex.x && vertices[i].y == vertex.y && vertices[i].z == vertex.z) return static_cast<int>(i);
  }
  return -1;
}

void CPartTesselate::WriteAppearance(CArchive& ar, const Appearance9& values)
{
  for (double v : values) ar << static_cast<float>(v);
}

// Writes the part count, then for each part its name, state, 12 placement values, body count and
// bodies. The order and the widths are the stream's layout, so a reader has to change along with
// this method.
int CPartTesselate::Serialize(CArchive& ar)
{
  bool documentLevel = false;
  m_appearance = NotGiven();
  Appearance9 values{};
  if (m_document != nullptr && m_document->GetAppearance(values)) {
    m_appearance = values;
    // A valid document appearance overrides everything below it: the flag is passed down, each
    // body gets these nine values and faces write no appearance of their own.
    documentLevel = IsAppearanceValid(values);
  }
  ar << static_cast<std::int32_t>(m_components.size());
  for (std::size_t i = 0; i < m_components.size(); ++i) {
    const auto& component = m_components[i];
    ar << (i < m_partNames.size() ? m_partNames[i] : std::wstring());
    if (component == nullptr) {
      // A part without a component still has its record, so that the count is true: shown,
      // at the identity placement, with one empty body.
      ar << std::int32_t{0};
      const tvk::cad::Placement identity = tvk::cad::IdentityPlacement();
      for (int k = 0; k < 12; ++k) ar << identity[static_cast<std::size_t>(k)];
      ar << std::int32_t{1};
      WriteEmptyBody(ar);
      continue;
    }
    ar << StateValue(*component);
    const tvk::cad::Placement placement = component->GetPlacement();
    for (int k = 0; k < 12; ++k) ar << placement[static_cast<std::size_t>(k)];
    // The part's own frame: the bodies' vertices are given in it.
    CMathTransform transform;
    transform.SetPlacement(placement);
    std::unique_ptr<CMathTransform> inverse;
    // Must be set before the bodies are written, as WriteBody reads it. When the placement can't
    // be inverted, identity is used and the vertices keep the leaf's own placement.
    m_partInverse = transform.Inverse(inverse) == 0 ? inverse->GetPlacement() : tvk::cad::IdentityPlacement();
    // The count precedes the bodies, so CountBodies and WriteComponentBodies must walk the tree by
    // the same rule. Changing which leaves are written in one alone would make the count false.
    ar << static_cast<std::int32_t>(CountBodies(component));
    WriteComponentBodies(ar, component, documentLevel);
  }
  return 1;
}

// Counts one body record for each visible, unsuppressed leaf, however many CAD bodies it has,
// because WriteBody merges them into one record. For a component with children only the leaves'
// states are tested, not its own.
int CPartTesselate::CountBodies(const std::shared_ptr<tvk::cad::Component>& component) const
{
  if (component == nullptr) return 0;
  const auto children = component->GetChildren();
  if (children.empty()) return StateValue(*component) == 0 ? 1 : 0;
  int count = 0;
  for (const auto& child : children) count += CountBodies(child);
  return count;
}

// Looks for an appearance from the outside in: once an ancestor has given one, flag stays true and
// the levels below aren't asked. The values travel in m_appearance, while flag tells whether they
// apply to this branch.
void CPartTesselate::WriteComponentBodies(CArchive& ar, const std::shared_ptr<tvk::cad::Component>& component,
                                          bool appearanceSet)
{
  if (component == nullptr) return;
  const auto children = component->GetChildren();
  bool flag = appearanceSet;
  if (!flag) {
    Appearance9 values{};
    if (component->GetAppearance(values)) {
      m_appearance = values;
      flag = true;
    } else if (!children.empty()) {
      const auto model = component->GetModelDoc();
      if (model != nullptr && model->GetAppearance(values) && IsAppearanceValid(values)) {
        m_appearance = values;
        flag = true;
      }
    }
  }
  if (children.empty()) {
    if (StateValue(*component) == 0) WriteBody(ar, component, flag);
    return;
  }
  for (const auto& child : children) WriteComponentBodies(ar, child, flag);
}

// Writes exactly one record in either branch, which is what CountBodies counted: name, state, nine
// appearance values, face count and faces. The faces of all the component's bodies follow one
// another under that single record.
void CPartTesselate::WriteBody(CArchive& ar, const std::shared_ptr<tvk::cad::Component>& component, bool appearanceSet)
{
  const auto bodies = component->GetBodies();
  if (component->GetBody() == nullptr || bodies.empty()) {
    WriteEmptyBody(ar);
    return;
  }
  ++m_bodyCounter;
  ar << tvk::Utf8ToWide(component->Name());
  ar << StateValue(*component);
  // Brings the leaf's vertices into the frame of the exported part, whose placement was written
  // before. With pure shifts, a part at x = 2 and a leaf at x = 5 give a shift of 3.
  const tvk::cad::Placement transform = tvk::cad::ComposePlacements(m_partInverse, component->GetPlacement());

  Appearance9 values{};
  if (appearanceSet) {
    WriteAppearance(ar, m_appearance);
  } else if (component->GetBody()->GetAppearance(values)) {
    // Here appearanceSet is false, so faces may still write their own appearance after the body's.
    WriteAppearance(ar, values);
  } else {
    const auto model = component->GetModelDoc();
    if (model != nullptr && model->GetAppearance(values) && IsAppearanceValid(values)) {
      m_appearance = values;
      WriteAppearance(ar, m_appearance);
    } else {
      WriteAppearance(ar, NotGiven());
    }
  }

  std::int32_t faces = 0;
  for (const auto& body : bodies) faces += body != nullptr ? static_cast<std::int32_t>(body->GetFaces().size()) : 0;
  ar << faces;
  for (const auto& body : bodies) {
    if (body == nullptr) continue;
    for (const auto& face : body->GetFaces()) {
      if (face != nullptr) WriteFace(ar, *face, transform, appearanceSet);
    }
  }
}

// Has the same fields as a real body, with state 1, nine zeros and no faces, so the stream can be
// read the same way. The counter is shared with real bodies: if it stands at 2, the name is
// Empty_Body_3.
void CPartTesselate::WriteEmptyBody(CArchive& ar)
{
  char name[48];
  std::snprintf(name, sizeof name, "Empty_Body_%lu", static_cast<unsigned long>(++m_bodyCounter));
  ar << tvk::Utf8ToWide(name);
  ar << static_cast<std::int32_t>(1);
  WriteAppearance(ar, Appearance9{});
  ar << static_cast<std::int32_t>(0);
}

// Writes the face number, a 0 or 1 telling whether nine appearance values follow, the vertices,
// then the triangles as nine normal components and three vertex indices. Indices start at 0 within
// this face's own vertex list.
void CPartTesselate::WriteFace(CArchive& ar, const tvk::cad::Face& face, const tvk::cad::Placement& transform,
                               bool appearanceSet)
{
  ar << ++m_faceCounter;
  std::int32_t given = 0;
  Appearance9 values{};
  if (!appearanceSet) {
    if (face.GetAppearance(values)) {
      given = 1;
    } else {
      const auto body = face.GetBody();
      // Without an appearance of its own, the face takes its body's, provided the values are
      // valid. The nine values are written only when given is 1, so the two must stay in step.
      given = body != nullptr && body->GetAppearance(values) && IsAppearanceValid(values) ? 1 : 0;
    }
  }
  ar << given;
  if (given) WriteAppearance(ar, values);

  std::vector<double> corners, normals;
  const int count = face.GetTessellation(corners, normals);
  std::vector<CGLVertex> vertices;
  std::vector<CGLTriangle> triangles;
  for (int t = 0; t < count; ++t) {
    CGLTriangle triangle;
    for (int k = 0; k < 3; ++k) {
      // Each triangle holds nine numbers, three per corner: triangle 2, corner 1 starts at 9 * 2 +
      // 3 * 1 = 21. Normals use the same layout.
      const std::size_t at = static_cast<std::size_t>(9 * t + 3 * k);
      const tvk::cad::Vec3 p = tvk::cad::TransformPoint(transform, {corners[at], corners[at + 1], corners[at + 2]});
      const tvk::cad::Vec3 n = tvk::cad::TransformVector(transform, {normals[at], normals[at + 1], normals[at + 2]});
      // Normals are stored per triangle corner and not per vertex, so corners that share a
      // position can keep different normals.
      for (int c = 0; c < 3; ++c) triangle.normals[static_cast<std::size_t>(3 * k + c)] = static_cast<float>(n[static_cast<std::size_t>(c)]);
      const CGLVertex vertex(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
      // Shared corners are stored once: two triangles with a common edge have six corners but four
      // vertices.
      int index = FindVertex(vertices, vertex);
      if (index < 0) {
        index = static_cast<int>(vertices.size());
        vertices.push_back(vertex);
      }
      triangle.vertices[static_cast<std::size_t>(k)] = index;
    }
    triangles.push_back(triangle);
  }
  ar << static_cast<std::int32_t>(vertices.size());
  for (const CGLVertex& v : vertices) ar << v.x << v.y << v.z;
  ar << static_cast<std::int32_t>(triangles.size());
  for (const CGLTriangle& t : triangles) {
    for (float n : t.normals) ar << n;
    for (std::int32_t i : t.vertices) ar << i;
  }
}

// ---- interference ------------------------------------------------------------------------

CInterference::CInterference() = default;
CInterference::~CInterference() = default;

// Gathers the leaf components of each chosen part into one group. Only the component lists are
// kept between calls; placements are read at each DetectCollision, so a moved component is tested
// where it stands now.
void CInterference::SetParts(const std::vector<int>& parts,
                             const std::vector<std::shared_ptr<tvk::cad::Component>>& components)
{
  std::vector<std::shared_ptr<tvk::cad::Component>> chosen;
  for (int index : parts) {
    // An index out of range becomes a null entry and then an empty group, which keeps groups and
    // parts aligned and can't collide.
    chosen.push_back(index >= 0 && static_cast<std::size_t>(index) < components.size()
                         ? components[static_cast<std::size_t>(index)]
                         : nullptr);
  }
  // The groups are kept only for the very same parts and components.
  bool same = parts == m_parts && chosen.size() == m_partComponents.size();
  for (std::size_t i = 0; same && i < chosen.size(); ++i) {
    // The earlier components are held weakly, so one that has since been released locks to null
    // and no longer matches a live component; the groups are then rebuilt.
    same = m_partComponents[i].lock() == chosen[i];
  }
  if (same) return;
  m_groups.clear();
  m_partComponents.clear();
  m_parts = parts;
  for (const auto& component : chosen) {
    std::vector<std::shared_ptr<tvk::cad::Component>> leaves;
    CollectLeaves(component, leaves);
    m_groups.push_back(std::move(leaves));
    m_partComponents.push_back(component);
  }
}

// Compares leaves of different parts only, each pair of groups once: three groups give (0,1),
// (0,2) and (1,2). It stops at the first hit. The two names are written only then, so they belong
// to the latest call that returned 1.
int CInterference::DetectCollision()
{
  for (std::size_t i = 0; i < m_groups.size(); ++i) {
    for (std::size_t j = i + 1; j < m_groups.size(); ++j) {
      for (const auto& b : m_groups[i]) {
        for (const auto& c : m_groups[j]) {
          if (BodiesInterfere(b, c)) {
            m_names = {tvk::Utf8ToWide(b->Name()), tvk::Utf8ToWide(c->Name())};
            return 1;
          }
        }
      }
    }
  }
  return 0;
}

std::wstring CInterference::GetCollisionName(int index) const
{
  if (index < 0 || index >= static_cast<int>(m_names.size())) return {};
  return m_names[static_cast<std::size_t>(index)];
}

// False also when a component is null or the CAD's math utility can't be obtained, so it doesn't
// prove that the bodies are apart.
bool CInterference::BodiesInterfere(const std::shared_ptr<tvk::cad::Component>& b,
                                    const std::shared_ptr<tvk::cad::Component>& c) const
{
  CCadContext* context = CurrentCadContext();
  std::shared_ptr<tvk::cad::MathUtility> math;
  if (b == nullptr || c == nullptr || context == nullptr || !context->CadAppRequest142(math)) return false;
  // Every body of each component where the component stands (a part may have several).
  auto placed = [&math](const std::shared_ptr<tvk::cad::Component>& component) {
    std::vector<std::shared_ptr<tvk::cad::Body>> bodies;
    const tvk::cad::Placement placement = component->GetPlacement();
    for (const auto& body : component->GetBodies()) {
      // The transform is applied to a copy, so the component's own body stays where it is. A body
      // that can't be copied or transformed is left out of the test.
      auto copy = body != nullptr ? body->Copy() : nullptr;
      const auto transform = math->CreateTransform(placement.data(), placement.size());
      if (copy != nullptr && copy->ApplyTransform(transform)) bodies.push_back(copy);
    }
    return bodies;
  };
  const auto first = placed(b);
  const auto second = placed(c);
  for (const auto& one : first) {
    for (const auto& other : second) {
      // One interfering pair is enough; a result of 0 or less counts as no interference.
      if (one->Operations(tvk::cad::kBodyOperationInterference, other) > 0) return true;
    }
  }
  return false;
}

}  // namespace torvik_10102006

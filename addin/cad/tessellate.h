// The mesh section of the Velkora export file (".tdf"): the triangles of every part's
// bodies with their appearance, in the frame of the part; and the collision test between
// the bodies of chosen parts during a simulation.
#pragma once

#include "platform/cad/interfaces.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;

namespace torvik_10102006 {

/// A vertex of the export.
class CGLVertex {
 public:
  CGLVertex(float x = 0, float y = 0, float z = 0) : x(x), y(y), z(z) {}
  virtual ~CGLVertex();
  float x, y, z;
};

/// A triangle of the export: three vertex indices and the normals at its corners.
class CGLTriangle {
 public:
  virtual ~CGLTriangle();
  std::array<std::int32_t, 3> vertices{};
  std::array<float, 9> normals{};
};

/// Writes the mesh section of the parts' components (one per part of the mechanism, null
/// for a part whose component was not found).
///
/// Section: int32 part count; per part: its name, int32 state value, 12 doubles of
/// placement, int32 body count and the body records. A part without a component gives
/// state 0, the identity placement and one empty body, so that every part has its record.
/// Body record: the
/// component's name, int32 state value, nine floats of appearance (-1 each when none is
/// given, so that a reader always finds them), int32 face count and the face records.
/// Empty body: "Empty_Body_%lu", 1, nine zeros, 0. Face record: int32 number, int32 1 and
/// nine floats when it has appearance values (else 0), int32 V, V x 3 floats, int32 T, T x
/// (nine floats of corner normals, three int32 vertex indices).
class CPartTesselate {
 public:
  /// The state value of a component: 0 shown, 1 suppressed, 2 hidden.
  static std::int32_t StateValue(const tvk::cad::Component& component);

  /// The document gives the document-level appearance; partNames the parts' names, in the
  /// order of the components.
  CPartTesselate(std::shared_ptr<tvk::cad::ModelDoc> document,
                 std::vector<std::shared_ptr<tvk::cad::Component>> components, std::vector<std::wstring> partNames);
  virtual ~CPartTesselate();

  /// Writes the section into an archive open for storing; 1. Archive errors reach the
  /// caller as its exception.
  int Serialize(CArchive& ar);

  int CountBodies(const std::shared_ptr<tvk::cad::Component>& component) const;
  void WriteComponentBodies(CArchive& ar, const std::shared_ptr<tvk::cad::Component>& component, bool appearanceSet);
  void WriteBody(CArchive& ar, const std::shared_ptr<tvk::cad::Component>& component, bool appearanceSet);
  void WriteFace(CArchive& ar, const tvk::cad::Face& face, const tvk::cad::Placement& transform, bool appearanceSet);

  static bool IsAppearanceValid(const std::array<double, 9>& values);
  static int FindVertex(const std::vector<CGLVertex>& vertices, const CGLVertex& vertex);

 private:
  void WriteAppearance(CArchive& ar, const std::array<double, 9>& values);
  /// "Empty_Body_%lu" with the next body number, 1, nine zeros, no face.
  void WriteEmptyBody(CArchive& ar);

  std::shared_ptr<tvk::cad::ModelDoc> m_document;
  std::vector<std::shared_ptr<tvk::cad::Component>> m_components;
  std::vector<std::wstring> m_partNames;
  std::array<double, 9> m_appearance{};
  tvk::cad::Placement m_partInverse{};
  std::uint32_t m_bodyCounter = 0;
  std::int32_t m_faceCounter = 0;
};

/// Collision test between the bodies of chosen parts.
class CInterference {
 public:
  CInterference();
  virtual ~CInterference();

  /// One group per part index: the leaf components below the part's component (none for a
  /// missing component). The groups are rebuilt whenever the parts or their components
  /// change.
  void SetParts(const std::vector<int>& parts, const std::vector<std::shared_ptr<tvk::cad::Component>>& components);
  /// 1 at the first pair of leaves of two different groups whose bodies interfere (their
  /// names then kept), else 0.
  int DetectCollision();
  /// Name 0 or 1 of the last colliding pair; empty past the end.
  std::wstring GetCollisionName(int index) const;
  /// True when the bodies of the two components, where they stand, share volume.
  bool BodiesInterfere(const std::shared_ptr<tvk::cad::Component>& b, const std::shared_ptr<tvk::cad::Component>& c) const;

  int GetGroupCount() const { return static_cast<int>(m_groups.size()); }

 private:
  std::vector<std::wstring> m_names;
  std::vector<std::vector<std::shared_ptr<tvk::cad::Component>>> m_groups;
  std::vector<int> m_parts;
  std::vector<std::weak_ptr<tvk::cad::Component>> m_partComponents;
};

}  // namespace torvik_10102006

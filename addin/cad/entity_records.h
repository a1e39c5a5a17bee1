// The records the geometry recognition shares: the analyser base with its inputs and
// results, the record of one recognised entity, and a plane by point and normal.
#pragma once

#include "shared/geometry/tvkgeometry.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// Base of the analysers that turn entities or mates into link and load geometry: part
/// names, input entities (not owned), and results of GetResultSize() doubles each with the
/// inputs each came from.
class CAnalyser {
 public:
  CAnalyser() = default;
  CAnalyser(const CAnalyser&) = delete;
  CAnalyser& operator=(const CAnalyser&) = delete;

  /// Recognises the geometry; the base does nothing and answers 1.
  virtual int Analyse(int flag);
  /// Doubles in one result; 1 in the base.
  virtual int GetResultSize() const;
  virtual ~CAnalyser();
  /// Frees every result and result entity list.
  virtual void Reset();

  void AddEntity(void* entity) { m_entities.push_back(entity); }
  void AddEntities(const std::vector<void*>& entities);
  /// Empties the names and appends the non-null ones in order.
  void SetPartNames(const wchar_t* name1, const wchar_t* name2);
  void AddName(const std::wstring& name) { m_names.push_back(name); }
  int GetResultCount() const { return static_cast<int>(m_results.size()); }
  /// Copies result `index`; an index outside the results throws std::invalid_argument.
  void GetResult(double* out, int index) const;
  /// The inputs of result `index`; null outside the results.
  const std::vector<void*>* GetResultEntities(int index) const;

  const std::vector<std::wstring>& GetNames() const { return m_names; }
  const std::vector<void*>& GetEntities() const { return m_entities; }

 protected:
  /// Appends a result (GetResultSize() values) made from the given inputs.
  void AddResult(const double* values, const std::vector<void*>& entities);

  std::vector<std::wstring> m_names;
  std::vector<void*> m_entities;
  std::vector<std::unique_ptr<std::vector<void*>>> m_resultEntities;
  std::vector<std::unique_ptr<double[]>> m_results;
};

/// One recognised geometric entity: display name, owner, kind and 12 doubles of geometry in
/// assembly coordinates (point, axis, radius, angle, extent, second axis).
class CTvkEntity {
 public:
  enum Kind : int {
    kNone = 0,
    kCylinder = 1,
    kPlane = 2,
    kCone = 3,
    kSphere = 4,
    kTorus = 5,
    kLine = 7,
    kCircle = 8,
    kPoint = 10,
    kRefPlane = 11,
    kRefAxis = 12,
    kSketchPlane = 13,
  };
  using Geometry = std::array<double, 12>;

  CTvkEntity() = default;
  CTvkEntity(const CTvkEntity&) = default;
  CTvkEntity& operator=(const CTvkEntity&) = default;
  virtual ~CTvkEntity();

  int CopyFrom(const CTvkEntity& other);
  std::wstring& GetName() { return m_name; }
  const std::wstring& GetName() const { return m_name; }
  void SetName(const std::wstring& name) { m_name = name; }
  std::wstring& GetOwnerName() { return m_owner; }
  const std::wstring& GetOwnerName() const { return m_owner; }
  void SetOwnerName(const std::wstring& name) { m_owner = name; }
  int GetKind() const { return m_kind; }
  void SetKind(int kind) { m_kind = kind; }
  void SetGeometry(const double* values);
  const Geometry& GetGeometry() const { return m_geometry; }
  /// Origin = the point; rows X = the axis, Y = the second axis, Z completed
  /// (CTvkMatrix3x3::CalculateZ, whose result is returned).
  int GetFrame(CTvkPoint3d& origin, CTvkMatrix3x3& frame) const;
  double GetRadius() const { return m_geometry[6]; }
  double GetAngle() const { return m_geometry[7]; }
  /// The extent for cylinders, planes and spheres; 0 for the others.
  double GetExtent() const;
  /// A cylinder's arc length (extent / radius x radius x pi), a line's or circle's extent.
  double GetLength() const;

 private:
  std::wstring m_name;
  std::wstring m_owner;
  int m_kind = kNone;
  Geometry m_geometry{};
};

/// A plane through a point with a unit normal.
class CTvkPlane {
 public:
  CTvkPlane() = default;
  /// The normal is normalised.
  CTvkPlane(const CTvkPoint3d& origin, const CTvkVector3d& normal);
  virtual ~CTvkPlane();

  /// out = point - normal ((point - origin) . normal); returns 1.
  int ProjectPoint(const CTvkPoint3d& point, CTvkPoint3d& out) const;
  double DistanceTo(const CTvkPoint3d& point) const;
  const CTvkPoint3d& GetOrigin() const { return m_origin; }
  const CTvkVector3d& GetNormal() const { return m_normal; }

 private:
  CTvkPoint3d m_origin;
  CTvkVector3d m_normal;
};

}  // namespace torvik_10102006

// A rigid body of the mechanism standing for one component of the CAD assembly, with its
// kinetic properties, its frames, the names of the objects that use it and its graph record.
#pragma once

#include "addin/services/displaylist.h"
#include "addin/model/tvkobject.h"
#include "graph/rerero.h"
#include "shared/geometry/tvkgeometry.h"

#include <memory>
#include <string>

namespace torvik_10102006 {

class CPart : public CTvkObject {
  DECLARE_SERIAL(CPart)

 public:
  /// Error bit: the component is missing.
  static constexpr std::uint16_t kComponentMissing = 1;
  /// The marker before the placed flag in newer stored parts.
  static constexpr std::int32_t kPlacedMarker = 9999999;

  /// A part named "Pièce" with mass 1 kg, the options' colour, material and defaults.
  CPart();
  ~CPart() override;

  void Serialize(CArchive& ar) override;
  BOOL RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName) override;
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
  std::wstring& GetErrorText(std::wstring& text) override;
  void ResetUsers() override;
  /// Checks the component and, when present, takes its mass properties; always TRUE.
  BOOL Verify() override;
  std::wstring GetTypeName() override;
  void CollectDependents(CMapPtrToWord& map) override;
  BOOL CanRename() override;
  /// Adds its component to the document's highlight list, then highlights itself.
  void Highlight() override;
  std::wstring& GetLabel(std::wstring& text) override;
  std::wstring& GetProperties(std::wstring& text) override;
  void ResolveReferences() override;
  BOOL Define() override;
  /// Inserts the part through the tree, then, under a gravity, its weight load.
  BOOL Refresh() override;
  BOOL ShowResults() override;
  BOOL Edit() override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;
  virtual BOOL CopyFrom(const CPart& other);
  // ---- symbol: the frame triad at the frame point, scaled by the symbol length ----
  void Render(int position) override;
  void UpdateDisplay() override;
  void CreateDisplayList() override;
  const CDisplayList* GetDisplayList() const { return m_pDisplayList.get(); }
  using CTvkObject::CopyFrom;

  // ---- accessors ----
  const std::wstring& GetComponentName() const { return m_strComponent; }
  void SetComponentName(const std::wstring& name) { m_strComponent = name; }
  const std::wstring& GetMaterial() const { return m_strMaterial; }
  void SetMaterial(const std::wstring& material) { m_strMaterial = material; }
  double GetMass() const { return m_dMass; }
  void SetMass(double mass);
  const CTvkPoint3d& GetCentreOfGravity() const { return m_centre; }
  void SetCentreOfGravity(const CTvkPoint3d& p) { m_centre = p; }
  const CTvkPoint3d& GetFramePoint() const { return m_framePoint; }
  void SetFramePoint(const CTvkPoint3d& p);
  const CTvkMatrix3x3& GetFrameMatrix() const { return m_frameMatrix; }
  void SetFrameMatrix(const CTvkMatrix3x3& m);
  const CTvkMatrix3x3& GetInertia() const { return m_inertia; }
  void SetInertia(const CTvkMatrix3x3& m) { m_inertia = m; }
  const CTvkMatrix3x3& GetInertiaAxes() const { return m_inertiaAxes; }
  int IsComponentPresent() const { return m_nPresent; }
  void SetComponentPresent(int present) { m_nPresent = present; }
  int GetAutoMassProperties() const { return m_nAutomatic; }
  void SetAutoMassProperties(int automatic) { m_nAutomatic = automatic; }
  int GetNameFromComponent() const { return m_nNameFromComponent; }
  void SetNameFromComponent(int follow) { m_nNameFromComponent = follow; }
  BOOL HasComponent(const std::wstring& name) const;
  CPartGraf& GetGraf() { return m_graf; }
  const CTvkMatrix4x4& GetPlacement() const { return m_placement; }

  // ---- users ----
  void AddLink(CTvkObject* link);
  void AddLoad(CTvkObject* load);
  void AddTrajectory(CTvkObject* trajectory);
  void AddCurve(CTvkObject* curve);
  void RemoveLink(const std::wstring& name) { m_links.erase(name); }
  void RemoveLoad(const std::wstring& name) { m_loads.erase(name); }
  void RemoveTrajectory(const std::wstring& name) { m_trajectories.erase(name); }
  void RemoveCurve(const std::wstring& name) { m_curves.erase(name); }
  const CNameMap& GetLinkUsers() const { return m_links; }
  const CNameMap& GetLoadUsers() const { return m_loads; }
  const CNameMap& GetTrajectoryUsers() const { return m_trajectories; }
  const CNameMap& GetCurveUsers() const { return m_curves; }

  // ---- mass properties and geometry ----
  /// Exchanges the 30-value record with the assembly; 0 (part unchanged) on failure.
  int UpdateMassProperties();
  /// Asks the assembly for the component; error bit 0 when missing. Returns the answer.
  int CheckComponent();
  /// Moves the part to a result position: [0..2] new centre, [3..11] rotation (rows).
  void SetPositionFromRecord(const double* record);
  /// Rotation rows [0..8], translation [9..11].
  void SetPlacement(const double* values);
  void ResetPlacement();
  /// The frame point through the placement, and frame matrix x placement rotation.
  void TransformToGlobal(CTvkPoint3d& point, CTvkMatrix3x3& matrix) const;

 private:
  void AimGraf();

  CPartGraf m_graf;
  CTvkPoint3d m_centre;
  CTvkMatrix3x3 m_inertiaAxes;
  CTvkPoint3d m_framePoint;
  CTvkMatrix3x3 m_frameMatrix;
  std::wstring m_strMaterial;
  double m_dMass = 1.0;
  CTvkMatrix3x3 m_inertia;
  CTvkMatrix4x4 m_placement;
  std::wstring m_strComponent;
  int m_nPresent = 1;
  int m_nAutomatic = 1;
  int m_nNameFromComponent = 1;
  CNameMap m_links;
  CNameMap m_loads;
  CNameMap m_trajectories;
  CNameMap m_curves;
  std::unique_ptr<CDisplayList> m_pDisplayList;
};

}  // namespace torvik_10102006

// "Equiprojectivité": the velocities of two points of one part relative to a reference part,
// their projections on the line through the points (equal for a rigid body), the line
// itself and the trajectories of both points, position by position.
#pragma once

#include "addin/results/consult_geometry.h"
#include "addin/services/vector_display.h"
#include "addin/ui/model_consultation.h"

#include <memory>
#include <vector>

class CColorEdit;
class QLineEdit;

namespace torvik_10102006 {

class CSymbolList;
class CTvkObject;

class CEquiprojectiviteDlg : public CModelConsultation {
 public:
  enum : int {
    kTemplate = 18042,
    kIdPointsPart = 1072,
    kIdPoints = 1109,
    kIdLineColour = 1185,
    kIdTrajectory1Colour = 1183,
    kIdTrajectory2Colour = 1184,
    kIdVelocityColour = 1458,
    kIdProjectionColour = 1459,
    kIdSize = 1186,
    kIdSizeSpin = 1187,
    kIdSupportLine = 1460,
  };

  explicit CEquiprojectiviteDlg(QWidget* parent = nullptr);
  ~CEquiprojectiviteDlg() override;

  static CEquiprojectiviteDlg* CreateModeless(QWidget* parent = nullptr);

  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;
  void DrawOverlay() override;

  /// The edit that takes the next picked part (1075 or 1072), or the point list (1109).
  void SetTarget(int id);
  /// The picked entities and the points they give (assembly coordinates, metres): with
  /// exactly two points, I and II become them; the list shows the names.
  void SetPoints(const std::vector<std::wstring>& names, const std::vector<vec3>& points);

  /// At the current position: the positions A, B of I and II, their velocities and the
  /// projections on the line AB. False without tables.
  bool GetState(vec3& a, vec3& b, vec3& va, vec3& vb, vec3& pa, vec3& pb) const;
  double GetVelocityFactor() const { return m_velocityFactor; }
  const CLaf2& GetSupportLine() const { return m_line; }
  const CLaf2& GetTrajectory(int i) const { return m_trajectories[i == 0 ? 0 : 1]; }
  const CDisplayList& GetVelocityArrow(int i) const { return m_arrows[i == 0 ? 0 : 1]; }
  static float& StoredSize();

 protected:
  void SaveSettings() override;
  void OnPositionChanged(int position) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyParts();
  void LoadTables();
  void BuildSupportAndVectors();
  double Size() const;

  CColorEdit* m_reference = nullptr;
  CColorEdit* m_pointsPart = nullptr;
  CSymbolList* m_pointList = nullptr;
  QLineEdit* m_size = nullptr;
  int m_target = kIdPointsPart;
  vec3 m_points[2]{{0, 0, 0}, {0, 0, 0}};
  std::unique_ptr<CTvkTable> m_positions[2];
  std::unique_ptr<CTvkTable> m_velocities[2];
  double m_velocityFactor = 1.0;
  CLaf2 m_line;
  CLaf2 m_trajectories[2];
  CDisplayList m_arrows[2];
  CDisplayList m_projections[2];
};

}  // namespace torvik_10102006

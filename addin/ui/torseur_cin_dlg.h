// "Torseur(s) cinématique(s)": the kinematic torsor of one or more parts relative to a
// reference part, position by position: arrows of the rotation and of the translation at the
// reduction points, their components, the central axes with their central points, and the
// numbers in the value grid.
#pragma once

#include "addin/results/consult_geometry.h"
#include "addin/services/vector_display.h"
#include "addin/ui/model_consultation.h"

#include <memory>
#include <vector>

class CColorEdit;
class QLineEdit;

namespace torvik_10102006 {

class CLink;
class CPart;
class CSymbolList;
class CTvkObject;

class CConsultTorseurCinDlg : public CModelConsultation {
 public:
  enum : int {
    kTemplate = 18140,
    kIdParts = 1046,
    kIdReductionList = 1109,
    kIdAxisColour = 1185,
    kIdResultantColour = 1183,
    kIdMomentColour = 1184,
    kIdMomentComponentsColour = 1459,
    kIdResultantComponentsColour = 1458,
    kIdResultantScale = 1186,
    kIdResultantSpin = 1187,
    kIdMomentScale = 1189,
    kIdMomentSpin = 1190,
    kIdResultantComponents = 1433,
    kIdMomentComponents = 1434,
    kIdCentralAxis = 1460,
    kIdRollingBase = 1461,
  };
  /// The shown reduction (one per listed part, or per reduction point).
  struct Reduction {
    vec3 point{0, 0, 0};
    KinematicTorsor torsor;
    CentralAxis axis;
  };

  explicit CConsultTorseurCinDlg(QWidget* parent = nullptr);
  ~CConsultTorseurCinDlg() override;

  static CConsultTorseurCinDlg* CreateModeless(QWidget* parent = nullptr);

  /// A part is listed; a link is studied (a cam's first part listed over its second, any
  /// other's second over its first); null rebuilds. Non-zero, unchanged, for another object.
  int SetObject(CTvkObject* object);
  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;
  void DrawOverlay() override;

  /// The picker that takes the next pick: the part list, the reduction list or the reference.
  void SetTarget(int id);
  /// Reduction points picked (assembly coordinates, metres) with their names; used when one
  /// part is listed. They replace the entities picked in the model.
  void SetReductionPoints(const std::vector<std::wstring>& names, const std::vector<vec3>& points);
  /// The current CAD selection's points, lines, circles and faces (the entity filter's kinds)
  /// become the reduction entities, sampled again where their components stand at each
  /// position: a face's 11 x 11 grid, a line's middle, quarters and ends, a curved edge's
  /// tessellation, a point itself.
  void PickReductionEntities();
  /// The points of the picked entities where their components stand now.
  std::vector<vec3> SampleReductionEntities() const;
  /// The selected row of the part list (-1 none).
  void SelectRow(int row);

  const std::vector<Reduction>& GetReductions() const { return m_reductions; }
  const box3& GetClipBox() const { return m_box; }
  /// Refreshes the clipping box from the assembly's, doubled.
  void RefreshClipBox();
  std::vector<std::wstring> GetListedParts() const;
  /// How many of the six component arrows (X, Y, Z of the resultant, then of the moment) are
  /// drawn: the selected row's only.
  int GetComponentArrowCount() const;
  double GetResultantFactor() const { return m_resultantFactor; }
  double GetMomentFactor() const { return m_momentFactor; }
  /// The stored scales that the next dialog starts from.
  static float& StoredResultantScale();
  static float& StoredMomentScale();

 protected:
  void SaveSettings() override;
  void OnPositionChanged(int position) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadTables();
  void BuildDisplay();
  void ResetPlaceholders();
  double Scale(QLineEdit* edit) const;
  /// Both scales hold numbers 0 to 100000.
  bool ScalesValid() const;
  void OnListDeleted();
  void ShowReductionPoints(const std::vector<std::wstring>& names, const std::vector<vec3>& points);

  CLink* m_link = nullptr;
  std::vector<CPart*> m_parts;
  CSymbolList* m_partList = nullptr;
  CSymbolList* m_reductionList = nullptr;
  CColorEdit* m_reference = nullptr;
  QLineEdit* m_resultantScale = nullptr;
  QLineEdit* m_momentScale = nullptr;
  int m_target = kIdParts;
  int m_selectedRow = -1;
  std::vector<std::wstring> m_reductionNames;
  std::vector<vec3> m_reductionPoints;
  std::vector<std::wstring> m_pickedEntities;  ///< display names, sampled at each build
  std::unique_ptr<CTvkTable> m_torsors;
  double m_largestOmega = 1.0;
  double m_largestVelocity = 1.0;
  double m_resultantFactor = 1.0;
  double m_momentFactor = 1.0;
  box3 m_box;
  std::vector<Reduction> m_reductions;
  // Overlay: per listed part, and the six component lists.
  std::vector<CLaf2> m_axisLines;
  std::vector<CDisplayList> m_spheres, m_resultants, m_moments, m_centralResultants, m_centralMoments;
  CDisplayList m_components[6];
};

}  // namespace torvik_10102006

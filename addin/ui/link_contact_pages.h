// The data pages of the links that roll or slide on a contact: the rack and pinion and the
// cylinder-on-plane friction drive, the cam with its shock options and contour search, and
// the belt with its centre-line preview.
#pragma once

#include "addin/ui/link_kind_pages.h"

#include <memory>

class CNumEdit;
class CNumSpinCtrl;
class CGLPolyline;

namespace torvik_10102006 {

/// The rack and pinion's page (template 18113), and the friction drive's (kind 39), which
/// hides the angles: the wheel's radius from the analysis, the angles and the helix hand.
class CPignonCremDataPage : public CLinkDataPage {
 public:
  enum : int {
    kTemplate = 18113,
    kIdRadiusLabel = 1058,
    kIdRadius = 32863,
    kIdAnglesGroup = 1065,
    kIdPressureLabel = 1192,
    kIdPressure = 1044,
    kIdHelixLabel = 1193,
    kIdHelix = 32861,
    kIdRight = 1061,
    kIdLeft = 1062,
  };

  /// The page of kind 19 or 39.
  explicit CPignonCremDataPage(int kind = 19);
  bool OnInitDialog() override;
  bool HasOptions() const override { return false; }
  bool Validate() override;
  void SaveToData(CLinkData& data) override;
  void LoadFromData(CLinkData& data) override;
  void SetGeometry(const LinkRecord& record) override;
  double GetRadius() const { return m_radius; }

 private:
  double m_radius = 0.0;  ///< document unit
  CDoubleEdit* m_radiusEdit = nullptr;
  CDoubleEdit* m_pressureEdit = nullptr;
  CDoubleEdit* m_helixEdit = nullptr;
};

/// The cam's page (template 18111): centre at contact, the shock options, and the search of
/// the cam's smooth contour from one picked face within "Angle maxi".
class CCameDataPage : public CLinkDataPage {
 public:
  enum : int {
    kTemplate = 18111,
    kIdCentre = 1345,
    kIdAutomatic = 1385,
    kIdAngleLabel = 1059,
    kIdAngle = 1593,
    kIdAngleSpin = 1527,
  };
  /// The "Angle maxi" range (0 to this) and its first value (degrees).
  static constexpr double kAngleMax = 360.0;
  static constexpr double kAngleStart = 75.0;

  CCameDataPage();
  ~CCameDataPage() override;
  bool OnInitDialog() override;
  bool Validate() override;
  void SaveToData(CLinkData& data) override;
  void LoadFromData(CLinkData& data) override;
  void SetGeometry(const LinkRecord& record) override;
  /// The analysis, then the contour controls usable with one object at most; with two,
  /// "Contours automatiques" selects the smooth faces around the first; a plane as the last
  /// object forces the centre at the contact.
  void AnalyseSelection();
  void OnSelectionChanged() override;
  CShockOptions& Shock() { return m_shock; }
  double GetAngle() const;
  /// "Angle maxi", kept within its range.
  void SetAngle(double degrees);
  double GetContactDistance() const { return m_distance; }

 private:
  void WriteHints();
  /// The contour controls and the centre box after the objects changed.
  void UpdateContour();

  CShockOptions m_shock;
  QCheckBox* m_centre = nullptr;
  bool m_selectingContour = false;  ///< the smooth faces are being selected (no analysis meanwhile)
  QCheckBox* m_automatic = nullptr;
  CNumEdit* m_angle = nullptr;
  CNumSpinCtrl* m_spin = nullptr;
  bool m_centreUsable = true;
  double m_distance = 0.0;  ///< document unit
  int m_option2 = 0;
};

/// The belt's page (template 18110): the two radii (typed, or found and then forced), the
/// centre distance, the belt type, and the line between the pulley centres drawn while the
/// belt is being defined.
class CCourroieDataPage : public CLinkDataPage {
 public:
  enum : int {
    kTemplate = 18110,
    kIdRadiusGroup = 1056,
    kIdRadius1 = 32863,
    kIdRadius2 = 32867,
    kIdDistance = 32873,
    kIdForce = 1475,
    kIdTypeA = 1422,  ///< "A" .. "D" are 1422 .. 1425, types 1, 2, 4, 8
    kIdBeltPicture = 17978,  ///< the picture of the four types, named after its bitmap
  };
  static const wchar_t* const kSameCentres;

  CCourroieDataPage();
  ~CCourroieDataPage() override;
  bool OnInitDialog() override;
  bool HasOptions() const override { return false; }
  void OnPartsChanged(const std::wstring& part1, const std::wstring& part2) override;
  bool Validate() override;
  void SaveToData(CLinkData& data) override;
  void LoadFromData(CLinkData& data) override;
  void OnDefinitionCancelled(CLinkData& data) override;
  void SetGeometry(const LinkRecord& record) override;
  void OnSelectionChanged() override;
  /// The line between the pulley centres the analysis found, in objects mode with both
  /// radii above 0, added to the mechanism's scene; none otherwise.
  void UpdatePreview() override;
  int GetBeltType() const { return m_type; }
  /// The centre line in the mechanism's scene (null when none is shown).
  const CGLPolyline* GetCentreLine() const { return m_line; }

 private:
  void ShowType();
  void OnTypeClicked(int type);
  void ReadEdits();
  /// The analysis hints: the belt type, and the page's radii when `radii`, else none.
  void WriteHints(bool radii);
  /// Takes the centre line out of its mechanism's scene (which deletes it).
  void RemoveLine();

  double m_radius1 = 0.0;  ///< document unit
  double m_radius2 = 0.0;
  double m_distance = 0.0;
  int m_type = 1;
  CDoubleEdit* m_radius1Edit = nullptr;
  CDoubleEdit* m_radius2Edit = nullptr;
  CDoubleEdit* m_distanceEdit = nullptr;
  QCheckBox* m_force = nullptr;
  QCheckBox* m_types[4] = {};
  int m_savedDrawing = 1;
  /// The centre line, owned by the scene of m_lineMechanism once added; null when none.
  CGLPolyline* m_line = nullptr;
  CMechanism* m_lineMechanism = nullptr;
};

/// The contact kinds' pages by class name; null for another class.
CLinkDataPage* MakeContactDataPage(const char* pageClass);

}  // namespace torvik_10102006

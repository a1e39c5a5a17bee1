// The data pages of the link kinds that carry values of their own: the gear pair family
// (gears, bevel gears, worm and wheel, friction wheels), the helical link, the free link and
// the freewheel. Each adds its controls under the common page's and exchanges them with its
// kind data; lengths are shown in the document's unit and kept in metres.
#pragma once

#include "addin/cad/entity_records.h"
#include "addin/ui/link_data_page.h"
#include "addin/ui/page_checks.h"

#include <memory>

class CDoubleEdit;
class CIntegerEdit;
class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace torvik_10102006 {

/// The gear pair page (template 18114) and, through the kind, its four relatives: radii or
/// teeth counts, tangency, centre distance, pressure and helix angles, module, helix hand.
class CPignonRoueDataPage : public CLinkDataPage {
 public:
  enum : int {
    kTemplate = 18114,
    kIdRadiusGroup = 1056,
    kIdRadius1 = 32863,
    kIdRadius1Label = 1195,
    kIdRadius2 = 32867,
    kIdTeeth1 = 32870,
    kIdTeeth2 = 32876,
    kIdTangencyGroup = 1194,
    kIdExternal = 1057,
    kIdInternal = 1058,
    kIdDistanceLabel = 1426,
    kIdDistance = 1045,
    kIdPressureLabel = 1192,
    kIdPressure = 1044,
    kIdHelixLabel = 1193,
    kIdHelix = 32861,
    kIdModuleLabel = 1196,
    kIdModule = 32874,
    kIdRight = 1061,
    kIdLeft = 1062,
  };
  /// The checks of the page.
  static const wchar_t* const kBadPressure;
  static const wchar_t* const kBadHelix;
  static const wchar_t* const kBadTeeth;
  static const wchar_t* const kBadPinionRadius;
  static const wchar_t* const kBadWheelRadius;
  static const wchar_t* const kNullWormHelix;
  /// The names of the angle fields in messages.
  static const wchar_t* const kPressureField;
  static const wchar_t* const kHelixField;

  /// The page of a kind of the family (18 gear pair, 35 bevel, 36 worm, 37 and 38 friction).
  explicit CPignonRoueDataPage(int kind = 18);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool HasOptions() const override { return m_kind == 36; }
  bool Validate() override;
  void SaveToData(CLinkData& data) override;
  void LoadFromData(CLinkData& data) override;
  void SetGeometry(const LinkRecord& record) override;
  void OnSelectionChanged() override;

  /// Shows the teeth counts (on) or the radii (off); on, the radii follow from the counts.
  void ShowTeethMode(bool on);
  bool IsTeethMode() const { return m_teethMode; }
  /// The radii from the teeth counts and the centre distance (the tangency chosen); false
  /// when a count or the distance is missing, or when they give no radius.
  virtual bool ComputeFromTeeth();
  /// The module from the counts, the centre distance and the helix angle (gears, worms).
  void UpdateModule();
  /// A numeric edit changed by the user (its identifier).
  void OnValueChanged(int id);
  /// The centre distance in the document's unit (found from the picked wheels).
  void SetCentreDistance(double distance);
  double GetCentreDistance() const { return m_distance; }
  /// The teeth edits' units name the parts: "dents [ %s ]".
  void OnPartsChanged(const std::wstring& part1, const std::wstring& part2) override;

  // ---- the wheels picked in objects mode ----
  static const wchar_t* const kNoTangentPoint;
  /// Parallel wheels touch when their centre distance (shown) is the sum or the difference
  /// of their radii within the display precision.
  bool CheckParallelTangency(const CTvkEntity& first, const CTvkEntity& second);
  /// Perpendicular cones touch when their half-angles make a right angle and their apexes
  /// meet (or the line between them runs along the first cone).
  static bool CheckBevelCones(const CTvkEntity& first, const CTvkEntity& second);
  /// The distance between perpendicular axes, in the document's unit; 0 otherwise.
  static double GetAxesDistance(const CTvkEntity& first, const CTvkEntity& second);
  /// Wheel I and wheel II picked: touching wheels give the radii, others the teeth counts.
  void SetWheels(const CTvkEntity& first, const CTvkEntity& second);
  double GetRadius(int which) const { return which == 0 ? m_radius1 : m_radius2; }

 protected:
  /// Reads the edits into the page's values.
  void ReadEdits();
  /// Writes the page's values into the edits, but the one the user is typing in.
  void WriteEdits();
  /// Whether the user is typing in that edit (the page is answering its change).
  bool Typing(const QWidget& edit) const;
  /// Writes a value into an edit unless the user is typing in it.
  void Show(CDoubleEdit& edit, double value) const;
  /// What a change of a numeric edit does, the edit being typed in left as it is.
  void AnswerValueChange(int id);
  /// Checks the tangency radio the page's flag names (external or internal).
  void CheckTangencyRadio();

  double m_radius1 = 0.0;
  double m_radius2 = 0.0;
  double m_distance = 0.0;
  double m_pressure = 20.0;
  double m_helix = 0.0;
  double m_module = 0.0;
  int m_teeth1 = 0;
  int m_teeth2 = 0;
  int m_external = 1;
  int m_right = 1;
  bool m_teethMode = false;
  /// The edit whose change the page is answering (0 for none): its text stays as typed.
  int m_typing = 0;
  std::unique_ptr<CTvkEntity> m_wheel1;
  std::unique_ptr<CTvkEntity> m_wheel2;

 private:
  void BuildKindControls();
  /// The picked wheels of the analysed objects, wheel I on the first part.
  void TakeWheels();
  /// The radii and frame of the bevel and worm gears from their teeth counts.
  bool ComputeBevelFromTeeth();
  bool ComputeWormFromTeeth();

  QGroupBox* m_radiusGroup = nullptr;
  CDoubleEdit* m_radius1Edit = nullptr;
  CDoubleEdit* m_radius2Edit = nullptr;
  CIntegerEdit* m_teeth1Edit = nullptr;
  CIntegerEdit* m_teeth2Edit = nullptr;
  CDoubleEdit* m_distanceEdit = nullptr;
  CDoubleEdit* m_pressureEdit = nullptr;
  CDoubleEdit* m_helixEdit = nullptr;
  CDoubleEdit* m_moduleEdit = nullptr;
};

/// The helical link's page (template 18108): the thread's pitch and hand.
class CHelicoidaleDataPage : public CLinkDataPage {
 public:
  enum : int { kTemplate = 18108, kIdGroup = 1066, kIdPitchLabel = 1059, kIdPitch = 1060, kIdRight = 1061, kIdLeft = 1062 };
  static const wchar_t* const kBadPitch;

  CHelicoidaleDataPage();
  bool OnInitDialog() override;
  bool Validate() override;
  void SaveToData(CLinkData& data) override;
  void LoadFromData(CLinkData& data) override;
  void SetGeometry(const LinkRecord& record) override;

 private:
  CDoubleEdit* m_pitchEdit = nullptr;
};

/// The free link's page (template 18109): the six free components, no Options button.
class CMobilityDataPage : public CLinkDataPage {
 public:
  enum : int { kTemplate = 18109, kIdGroup = 1280, kIdRx = 1111 };  // Rx .. Tz are 1111 .. 1116

  CMobilityDataPage();
  bool HasOptions() const override { return false; }
  void SaveToData(CLinkData& data) override;
  void LoadFromData(CLinkData& data) override;

 private:
  QCheckBox* m_boxes[6] = {};
};

/// The shock options of the point contact's and the cam's pages: the restitution and the
/// limit rebound (a height in m or a velocity in m/s), each with its "..." button opening
/// its presets (commands 1390 and 1391), and forced contact, under which they are unused.
class CShockOptions {
 public:
  enum : int {
    kIdRestitutionLabel = 1383,
    kIdRestitution = 1374,
    kIdReboundGroup = 1384,
    kIdRebound = 1375,
    kIdHeight = 1415,
    kIdForced = 1382,
    kCmdRestitutionPresets = 1390,
    kCmdReboundPresets = 1391,
  };
  static const wchar_t* const kBadRestitution;
  static const wchar_t* const kBadHeight;
  static const wchar_t* const kBadVelocity;

  /// The controls on the page from the height top; the restitution's label text.
  CShockOptions(CLinkDataPage& page, int top, const char* restitutionLabel);
  /// The options usable only without forced contact, the limit's unit ("m" as a height).
  void Update();
  /// The restitution within 0 .. 1 and a positive limit (a height of 1 micron at least),
  /// unless the contact is forced.
  bool Validate() const;
  void Load(double restitution, double rebound, int forced, int height);
  double Restitution() const;
  double Rebound() const;
  int Forced() const;
  int Height() const;
  QCheckBox* ForcedBox() const { return m_forced; }
  /// The presets of a command (1390 restitutions, 1391 limit rebounds): the value chosen
  /// goes into its edit; false when the dialog was cancelled.
  bool ChoosePreset(int command);

 private:
  CLinkDataPage& m_page;
  CDoubleEdit* m_restitution = nullptr;
  CDoubleEdit* m_rebound = nullptr;
  QCheckBox* m_height = nullptr;
  QCheckBox* m_forced = nullptr;
};

/// The point contact's page (template 18116): the shock options; its surface and
/// dimensions come from the analysis.
class CPonctuelleDataPage : public CLinkDataPage {
 public:
  enum : int { kTemplate = 18116 };
  static const wchar_t* const kBadRestitution;
  static const wchar_t* const kBadHeight;
  static const wchar_t* const kBadVelocity;

  CPonctuelleDataPage();
  bool OnInitDialog() override;
  bool Validate() override;
  void SaveToData(CLinkData& data) override;
  void LoadFromData(CLinkData& data) override;
  void SetGeometry(const LinkRecord& record) override;
  CShockOptions& Shock() { return m_shock; }

 private:
  CShockOptions m_shock;
  int m_surface = 9;
  double m_radius1 = 0.0;  ///< document unit
  double m_radius2 = 0.0;
  double m_cone = 0.0;
  int m_side = 0;
  double m_offset = 0.0;
};

/// The freewheel's page (template 18112): the direction the motion may take.
class CAntiRetourDataPage : public CLinkDataPage {
 public:
  enum : int { kTemplate = 18112, kIdGroup = 1492, kIdPositive = 1490, kIdNegative = 1491 };

  CAntiRetourDataPage();
  bool OnInitDialog() override;
  /// The direction is all the page asks: it is accepted as it stands, its frame found or not
  /// (the link's verification tells what is missing).
  bool Validate() override { return true; }
  void SaveToData(CLinkData& data) override;
  void LoadFromData(CLinkData& data) override;

 private:
  void Relabel();

  QRadioButton* m_positive = nullptr;
  QRadioButton* m_negative = nullptr;
};

}  // namespace torvik_10102006

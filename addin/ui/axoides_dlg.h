// "Surfaces axoïdes": the instantaneous screw axis of the relative motion of two parts at
// every position of the study, drawn over the model with the two ruled surfaces it sweeps
// in each part, the mechanism seen from a reference part.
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
class CTvkObject;

/// One instantaneous screw axis: a point and a unit direction.
class CCentralAxis {
 public:
  CCentralAxis(const vec3& point, const vec3& direction) : m_point(point), m_direction(direction) {}
  virtual ~CCentralAxis() = default;
  const vec3& GetPoint() const { return m_point; }
  const vec3& GetDirection() const { return m_direction; }

 private:
  vec3 m_point;
  vec3 m_direction;
};

class CAxoidesDlg : public CModelConsultation {
 public:
  enum : int {
    kTemplate = 18104,
    kIdFirstPart = 1482,
    kIdDrawFirst = 1461,
    kIdFirstColour = 1183,
    kIdSecondPart = 1076,
    kIdDrawSecond = 1462,
    kIdSecondColour = 1184,
    kIdCentralAxis = 1460,
    kIdAxisColour = 1185,
    kIdSpherical = 1591,
    kIdMultiplier = 1231,
    kIdMultiplierSpin = 1011,
  };
  /// Which array an axis is read from.
  enum AxisFrame : int { kFirstPart = 0, kSecondPart = 1, kFrame = 2 };

  explicit CAxoidesDlg(QWidget* parent = nullptr);
  ~CAxoidesDlg() override;

  /// A new dialog over the tab's window, shown; null when another add-in dialog is open.
  static CAxoidesDlg* CreateModeless(QWidget* parent = nullptr);

  /// A live part becomes the second part; a live link is studied (its parts in the edits,
  /// which are disabled); null recomputes with the parts chosen. Then the axes are computed
  /// and position 0 shown. Non-zero for any other object.
  int SetLink(CTvkObject* object);
  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;
  void BuildOverlay() override;
  void DrawOverlay() override;

  /// The edit that takes the next picked part (1482, 1076 or 1075).
  void SetTarget(int id);
  int GetTarget() const { return m_target; }
  /// The axis of position j in one of the three frames; null where none exists.
  const CCentralAxis* GetAxis(AxisFrame frame, int position) const;
  int GetAxisCount() const { return static_cast<int>(m_axes[kFrame].size()); }
  const CLaf2& GetAxisLine() const { return m_axisLine; }
  const CDisplayList& GetAxoid(int i) const { return m_axoids[i == 0 ? 0 : 1]; }
  const ClipVolume& GetClipVolume() const { return m_volume; }
  /// The current multiplier (the edit's value, 1 when it does not read).
  double GetMultiplier() const;

 protected:
  bool OnInitDialog() override;
  void SaveSettings() override;
  void OnPositionChanged(int position) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ComputeAxes();
  void ComputeClipVolume(bool recompute);
  bool ClipSegment(const vec3& point, const vec3& direction, vec3& a, vec3& b) const;
  void BuildCentralAxis();
  void BuildAxoids();
  void Invalidate();

  CLink* m_link = nullptr;
  CColorEdit* m_first = nullptr;
  CColorEdit* m_second = nullptr;
  CColorEdit* m_reference = nullptr;
  QLineEdit* m_multiplier = nullptr;
  int m_target = kIdFirstPart;
  int m_firstIndex = -1;
  int m_secondIndex = -1;
  std::vector<std::unique_ptr<CCentralAxis>> m_axes[3];
  std::unique_ptr<CTvkTable> m_frameMotion;
  std::unique_ptr<CTvkTable> m_kinematics;
  int m_cached = -1;
  std::array<double, 6> m_assemblyBox{};
  ClipVolume m_volume;
  CLaf2 m_axisLine;
  CDisplayList m_axoids[2];
};

}  // namespace torvik_10102006

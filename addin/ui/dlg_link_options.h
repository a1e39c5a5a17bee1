// The link's friction dialog, with the damping rates its viscous coefficient gives, and the
// choice of a tabulated coefficient from the installation's preset files.
#pragma once

#include "addin/ui/help_dialog.h"

#include <optional>
#include <string>

class CDoubleEdit;
class QLineEdit;
class QTreeWidget;

namespace torvik_10102006 {

/// "Options liaisons" (template 17854): dry coefficient 1261, viscous coefficient 1262
/// ("Pa.s"), equivalent radius 1263 and length 1264 (mm), the translational rate 1337
/// ("N/(m/s)") and the rotational rate 1338 ("N.m/(rad/s)") read-only.
class CDlgLinkOptions : public CHelpDialog {
 public:
  enum : int {
    kTemplate = 17854,
    kIdDry = 1261,
    kIdViscous = 1262,
    kIdRadius = 1263,
    kIdLength = 1264,
    kIdTranslation = 1337,
    kIdRotation = 1338,
    kIdDryLabel = 1339,
    kIdViscousLabel = 1340,
    kIdRadiusLabel = 1341,
    kIdLengthLabel = 1342,
    kIdDryGroup = 1344,
  };
  /// The fields a mask opens: dry shown, viscous, radius, length enabled.
  enum : int { kMaskDry = 1, kMaskViscous = 2, kMaskRadius = 4, kMaskLength = 8 };

  explicit CDlgLinkOptions(QWidget* parent = nullptr);

  void SetFriction(int kind, int mask, double dry, double viscous, double radius, double length);
  void GetFriction(double& dry, double& viscous, double& radius, double& length) const;

  /// The damping rates of a viscous coefficient mu over a radius and a length (mm) for a
  /// kind: translational in N/(m/s), rotational in N.m/(rad/s), before the display's scale.
  static void Rates(int kind, double mu, double radius, double length, double& translation, double& rotation);
  /// The rates as the dialog shows them now ("%.3e" of the rates over 1e6 and 1e12).
  std::wstring GetTranslationText() const;
  std::wstring GetRotationText() const;

  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;

 private:
  void ComputeRates();
  void ReadEdits();

  CDoubleEdit* m_dryEdit;
  CDoubleEdit* m_viscousEdit;
  CDoubleEdit* m_radiusEdit;
  CDoubleEdit* m_lengthEdit;
  QLineEdit* m_translationText;
  QLineEdit* m_rotationText;
  int m_kind = 0;
  int m_mask = 15;
  double m_dry = 0.0;
  double m_viscous = 0.0;
  double m_radius = 0.0;
  double m_length = 0.0;
};

/// The choice of a tabulated coefficient (template 17962, list 1393 with "Matériaux" and
/// "Coefficient"): presets 0 dry and 1 viscous friction ("Frottement.ini"), 2 rebound
/// velocity and 3 restitution ("Chocs.ini"), from the first support folder that holds the
/// file (the support files' lookup). OK is enabled at first and pressed before any row was
/// picked gives 0; a click on a row enables it, a click beside the rows disables it.
class CDlgParamChoice : public CHelpDialog {
 public:
  enum : int { kTemplate = 17962, kIdList = 1393 };

  explicit CDlgParamChoice(QWidget* parent = nullptr);

  void SetPresetKind(int kind) { m_presetKind = kind; }
  int GetPresetKind() const { return m_presetKind; }
  double GetChosenValue() const { return m_value; }
  /// The preset file of a kind where the support files' lookup finds it (empty when no
  /// support folder holds it), and its section and caption.
  static std::wstring PresetFile(int kind);
  static const wchar_t* PresetSection(int kind);
  static const wchar_t* PresetCaption(int kind);
  /// The finite number a preset's text starts with (what follows it is ignored); nothing
  /// when it starts with no number or with one that is not finite.
  static std::optional<double> PresetValue(const std::wstring& text);
  /// The line (from 1) of the key in the section of the file; 0 when not found.
  static int PresetLine(const std::wstring& path, const std::wstring& section, const std::wstring& key);

 protected:
  bool OnInitDialog() override;
  /// A click in the list beside its rows leaves no row picked.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnRowPicked();

  QTreeWidget* m_list;
  int m_presetKind = 0;
  double m_value = 0.0;
};

}  // namespace torvik_10102006

// The trajectory dialogs: the definition of one trajectory with its live preview over the
// model moved through the computed positions, and the common scale of the trajectories'
// vector fields.
#pragma once

#include "addin/services/displaylist.h"
#include "addin/services/open_dialog.h"
#include "addin/services/vector_display.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/window_guard.h"
#include "shared/controls/expand_dialog.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CColorEdit;
class CColourPickerXP;
class CTvkTable;
class QCheckBox;
class QComboBox;
class CNumEdit;
class CNumSpinCtrl;
class QPushButton;

namespace torvik_10102006 {

class CColTrajectory;
class CMechanism;
class CPositionGroup;
class CSymbolList;
class CTrajectory;
class CTvkResult;
class ICadAssembly;

/// Dialog 17963, "Trajectoire": one at a time. While it lives the trajectory it edits is
/// hidden and the mechanism's symbols and trajectories are switched off; the preview alone
/// is drawn, and the parts' components move through the computed positions.
class CTrajectoryDlg : public CHelpDialog {
 public:
  enum Control : int {
    kReference = 1482, kPointPart = 1498, kEntities = 1484, kColour = 1499, kField = 1026, kVectorColour = 1500,
    kScale = 1159, kScaleSpin = 1011, kOptions = 1317, kCollapsedMarker = 1298, kExpandedMarker = 1299,
  };
  static constexpr const wchar_t* kStoreFailed = L"ARGGGHHHHH !!!";
  static constexpr const wchar_t* kBadPointPart = L"Le nom de la pièce du point n'est pas correct !";
  static constexpr const wchar_t* kSameParts = L"Les deux pièces se confondent !";
  static constexpr const wchar_t* kBadReference = L"Le nom de la pièce de référence n'est pas correct !";
  /// The scale's field in messages, and its largest value.
  static constexpr const wchar_t* kScaleName = L"Echelle";
  static constexpr double kMaxScale = 100.0;

  explicit CTrajectoryDlg(QWidget* parent = nullptr);
  ~CTrajectoryDlg() override;

  /// The one dialog, made and shown over the parent (null: the tab) on first use; null
  /// while another dialog of the add-in is open.
  static CTrajectoryDlg* GetInstance(QWidget* parent = nullptr);
  static CTrajectoryDlg* Current();
  /// Binds the trajectory: a new one (edit false) is the dialog's until OK puts it in the
  /// mechanism; either way it is hidden while the dialog lives, then filled in.
  void SetTrajectory(CTrajectory* trajectory, bool edit);
  CTrajectory* GetTrajectory() const { return m_trajectory; }

  /// Validation, then the trajectory takes the dialog's choice and the dialog closes.
  void OnOK();
  void OnCancel();
  bool OnCommand(int id) override;
  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;
  void DrawOverlay() override;

  /// The check of the scale while a field is chosen; false with the message.
  bool CheckScale();
  /// The three checks of the names; false with the message.
  bool Validate();
  /// Preview tables and lists rebuilt; true when a position table exists.
  bool RebuildPreview();
  /// After a part was picked (or at filling): preview, position controls, position 0.
  void OnPartsChanged();
  /// The CAD selection analysed for the point (command 32791).
  void OnCadSelection();
  /// Entries deleted from the entity list (command 32872): the entities left define the
  /// point, or none the centre of gravity.
  void OnEntitiesDeleted();
  /// The entities that define the point, as stored names.
  const std::vector<std::wstring>& GetEntityNames() const { return m_entities; }
  /// Of the entities listed, those the point stands on: what OK stores.
  const std::vector<std::wstring>& GetHeldNames() const { return m_selected; }
  /// The options (colours, field, scale) shown below the rest.
  bool IsExpanded() const { return m_expander.IsExpanded(); }
  /// Moves every part's component to its place in that record of the motion table.
  void ShowPosition(int index);

  CPositionGroup* GetPositionGroup() const { return m_positions; }
  const CLaf2& GetPreviewPolyline() const { return m_polyline; }
  const CDisplayListArray& GetPreviewArrows() const { return m_arrows; }
  CTvkTable* GetMotionTable() const { return m_motion.get(); }
  bool HasResultStore() const { return m_result != nullptr; }
  /// The point the dialog holds (initial configuration unless entities moved it).
  const std::array<double, 3>& GetPoint() const { return m_point; }
  int GetSelectionReceiver() const { return m_receiver; }
  void SetSelectionReceiver(int id);

 protected:
  bool OnInitDialog() override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadFromTrajectory();
  void RebuildMotionTable();
  int PartIndex(const std::wstring& name) const;
  /// The placement (12 values) of the named part in a record of the motion table; null when
  /// there is none.
  const double* PlacementInRecord(const std::wstring& name, int record) const;
  /// The point moved by the placement of the point part in record 0 (inverse: back).
  bool MovePoint(std::array<double, 3>& point, bool inverse) const;
  std::int32_t SelectedField() const;
  void UpdateFieldControls();
  /// The list refilled from the entities, which the CAD model shows selected.
  void AnalyseEntities();
  void FillEntityList();
  void Finish();
  void ForgetTrajectory(const CTvkObject* object);

  CMechanism* m_pMechanism = nullptr;
  ICadAssembly* m_assembly = nullptr;
  CTrajectory* m_trajectory = nullptr;
  std::unique_ptr<CTrajectory> m_owned;  ///< a new trajectory until OK
  bool m_edit = false;
  bool m_wasVisible = true;
  std::array<double, 3> m_point{};
  std::vector<std::wstring> m_entities;
  std::vector<std::wstring> m_selected;  ///< the names the point analysis stands on
  int m_receiver = kEntities;
  std::unique_ptr<CTvkResult> m_result;
  std::unique_ptr<CTvkTable> m_motion;
  std::wstring m_motionFor;
  std::unique_ptr<CTvkTable> m_previewPositions;
  std::unique_ptr<CTvkTable> m_previewVectors;
  double m_previewScale = 1.0;
  CLaf2 m_polyline;
  CDisplayListArray m_arrows;
  std::vector<std::wstring> m_components;            ///< per part, empty: none
  std::vector<std::array<double, 16>> m_saved;        ///< per part, its transform at opening
  std::array<int, 3> m_switches{1, 1, 1};
  bool m_finished = false;
  bool m_highlighted = false;   ///< entities were selected in the CAD model
  bool m_highlighting = false;  ///< the dialog itself is selecting them
  COpenDialogRegistration m_registration;
  /// The trajectory modified waits for the dialog; gone with its mechanism, it is forgotten.
  CWindowGuard m_guard{*this, [this](CTvkObject* object) { ForgetTrajectory(object); }, [this] { close(); }};
  CExpandDialog m_expander;

  CColorEdit* m_referenceEdit;
  CColorEdit* m_pointEdit;
  CSymbolList* m_entityList;
  CColourPickerXP* m_colour;
  QComboBox* m_field;
  CColourPickerXP* m_vectorColour;
  CNumEdit* m_scale;
  CNumSpinCtrl* m_scaleSpin;
  CPositionGroup* m_positions;
};

/// Dialog 17970, "Tracé des champs de vecteurs": how the arrows of every trajectory are
/// scaled. It changes the display parameters at once; OK keeps them in the options key,
/// Cancel puts back those of the opening.
class CTrajFactorDlg : public CHelpDialog {
 public:
  enum Control : int { kUniform = 1401, kSmallest = 1397, kLargest = 1398, kTyped = 1399, kValue = 1077, kValueSpin = 1010 };
  /// The name of the typed scale's field in messages.
  static const wchar_t* const kScaleField;
  static constexpr double kMaxValue = 1000.0;

  CTrajFactorDlg(CColTrajectory* collection, QWidget* parent = nullptr);
  ~CTrajFactorDlg() override;
  /// A new modeless dialog over the open dialog (else the tab), deleted when closed.
  static CTrajFactorDlg* Open(CColTrajectory* collection, QWidget* parent = nullptr);

  bool OnCommand(int id) override;
  void OnOK();
  void OnCancel();
  void reject() override;

 private:
  void Choose(int id);
  void Rescale();
  /// The typed value and its arrows, enabled or not together.
  void EnableValue(bool on);

  CColTrajectory* m_collection;
  std::int32_t m_savedUniform = 0;
  std::int32_t m_savedParameter = 2;
  double m_savedScale = 1.0;
  COpenDialogRegistration m_registration;
  QCheckBox* m_uniform;
  QCheckBox* m_choices[3];
  CNumEdit* m_value;
  CNumSpinCtrl* m_valueSpin;
};

}  // namespace torvik_10102006

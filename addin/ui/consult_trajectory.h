// The consultation of a trajectory: one quantity of its point listed record by record, the
// selected record marked on the drawn trajectory, the quantity shown in the curve window.
#pragma once

#include "addin/services/open_dialog.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/window_guard.h"

#include <string>

class CTvkTable;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace torvik_10102006 {

class CMechanism;
class CTableListCtrl;
class CTrajectory;

/// Dialog 17832, "Consultation de trajectoire". While it lives it is the add-in's open
/// dialog; when it goes, the dialog it was opened over is the open dialog again.
class CDlgConsultTrajectory : public CHelpDialog {
 public:
  enum Control : int {
    kName = 1024, kTitle = 1180, kPosition = 1167, kVelocity = 1168, kAcceleration = 1169,
    kNormal = 1170, kTangential = 1171, kList = 1031, kFirst = 1176, kPrevious = 1177, kNext = 1178,
    kLast = 1179, kCurves = 1181,
  };

  explicit CDlgConsultTrajectory(QWidget* parent = nullptr);
  ~CDlgConsultTrajectory() override;
  /// A new modeless dialog on the trajectory over the open dialog (else the tab), deleted
  /// when closed; null without a trajectory.
  static CDlgConsultTrajectory* Open(CTrajectory* trajectory, QWidget* parent = nullptr);

  /// Binds the trajectory (not owned) and lists its position.
  void SetTrajectory(CTrajectory* trajectory);
  /// A click on one of the five boxes: alone when it was clear, the four others when it was set.
  void OnQuantityClicked(int id);
  /// The table of the quantity shown (the first box set, in the order of the boxes); null
  /// without one. The caller owns it.
  CTvkTable* BuildTable() const;
  /// The list refilled from the quantity shown.
  void FillList();
  /// "Courbes...": the table in the curve window.
  void ShowCurves();
  bool OnCommand(int id) override;
  void DrawOverlay() override;
  int GetCurrentRow() const { return m_nRow; }
  CTableListCtrl* GetList() const { return m_list; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Finish();
  /// The trajectory shown, or null once it is gone (its document closed with the dialog open).
  CTrajectory* LiveTrajectory() const;

  void ForgetObject(const CTvkObject* object);

  CMechanism* m_pMechanism;
  CTrajectory* m_trajectory = nullptr;
  int m_nRow = -1;
  bool m_finished = false;
  COpenDialogRegistration m_registration;
  QLineEdit* m_name;
  QLabel* m_title;
  QCheckBox* m_boxes[5];
  CTableListCtrl* m_list;
  /// The mechanism and the trajectory shown wait for the window (their deletion and the
  /// mechanism's rebuild are refused); gone all the same, they are forgotten and it closes.
  CWindowGuard m_guard{*this, [this](CTvkObject* object) { ForgetObject(object); }, [this] { close(); }};
};

}  // namespace torvik_10102006

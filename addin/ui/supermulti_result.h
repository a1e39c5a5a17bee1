// "Courbes Inter Etudes": the studies with results and their curves, the curves to gather
// ticked; the member dialog of an inter-study curve.
#pragma once

#include "addin/services/open_dialog.h"
#include "addin/ui/help_dialog.h"

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

namespace torvik_10102006 {

class CCurve;
class CStudyList;
class CSuperMultiCurve;

/// Dialog 18121, modal; the open dialog while it lives. Rows: a study (not locked, results
/// up to date), under it each active curve available for its results (ticked when it is to be
/// gathered), under a simple curve its components, under a multiple curve its sub-curves.
class CSuperMultiResult : public CHelpDialog {
 public:
  enum Control : int { kTree = 1600, kConsult = 1071, kOk = 1, kCancel = 2, kHelp = 9 };

  CSuperMultiResult(CStudyList& studies, QWidget* parent = nullptr);
  ~CSuperMultiResult() override;

  /// Attaches the curve; editing ticks its live members.
  void SetCurve(CSuperMultiCurve* curve, bool edit);
  /// The modal run: 1 on "Ajout", 2 otherwise.
  int DoModal();
  bool OnCommand(int id) override;
  /// The ticked curve rows, in tree order.
  std::vector<CCurve*> CheckedCurves() const;
  /// "Consulter..." enabled when every ticked curve can be shown.
  void UpdateConsult();
  void Consult();
  void OnOK();
  QTreeWidget* Tree() const { return m_tree; }

 private:
  void Fill();
  void AddCurveRow(QTreeWidgetItem* study, CCurve& curve);

  CStudyList& m_studies;
  QTreeWidget* m_tree;
  QPushButton* m_consult;
  QPushButton* m_ok;
  std::vector<CCurve*> m_checked;
  bool m_bEdit = false;
  CSuperMultiCurve* m_pCurve = nullptr;
  COpenDialogRegistration m_registration;
};

}  // namespace torvik_10102006

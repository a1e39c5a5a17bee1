// "Courbes multiples": several result quantities gathered in a list and shown together over
// the study's abscissa, optionally combined by a formula; the definition dialog of a
// multiple curve.
#pragma once

#include "addin/model/tvkobject.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/result_tree_set.h"
#include "addin/ui/window_guard.h"

#include <memory>
#include <string>
#include <vector>

class CColorEdit;
class CTvkTable;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace torvik_10102006 {

class CConsultView;
class CListCtrlEx;
class CMechanism;
class CMultiCurve;
class CResStruct;

/// Dialog 18105, modeless; the open dialog while it lives. The rows own their descriptions
/// until "Ajout"/"Modifier" hands them to the bound curve; closing otherwise deletes them.
class CMultiResult : public CHelpDialog {
 public:
  enum Control : int {
    kObjectEdit = 1242, kSelect = 1073, kPreview = 1246, kList = 1243, kView = 1007, kRemove = 1078,
    kReferenceEdit = 1075, kCombine = 1256, kFormulaLabel = 1253, kFormula = 1252, kCombinedOnly = 1405,
    kCombineBox = 1406, kConsult = 1071, kOk = 1, kCancel = 2, kHelp = 9,
  };
  static constexpr int kTrees[4] = {1015, 1018, 1019, 1016};
  static constexpr std::size_t kMaxFormula = 256;

  explicit CMultiResult(QWidget* parent = nullptr);
  ~CMultiResult() override;

  /// Binds the curve (not owned); in edit mode the rows are copies of its descriptions.
  void SetCurve(CMultiCurve* curve, bool edit);
  static CMultiResult* Open(CMultiCurve* curve, bool edit);

  bool OnCommand(int id) override;
  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;
  void SetActiveEdit(int id);

  /// "Sélection": the tree's item as a new row.
  void Select();
  /// "Supprimer": the selected row goes.
  void RemoveSelected();
  void ToggleCombine();
  bool CheckNames();
  /// The formula read, bounded, non-empty and parsed over c0 .. and t.
  bool CheckFormula();
  void Consult();
  void OnOK();
  /// "Aperçu": on, the tree's chosen quantity drawn in the preview view over the list, the
  /// tree and every other control held (disabled or hidden) but the box; off, all back.
  /// False (the box cleared) when the choice gives no curve.
  bool Preview(bool on);
  CConsultView* GetView() const { return m_view; }
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  CResultTreeSet& Trees() { return *m_trees; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void RebuildList();
  /// The list's columns in their shares of its width (`m_columnUnits`), none narrower than
  /// its heading.
  void SizeColumns();
  void AppendRow(std::unique_ptr<CResStruct> description);
  std::unique_ptr<CTvkTable> TableOf(const CResStruct& description) const;

  CMechanism* m_pMechanism;
  std::vector<int> m_columnUnits;
  CColorEdit* m_objectEdit;
  CColorEdit* m_referenceEdit;
  std::unique_ptr<CResultTreeSet> m_trees;
  CListCtrlEx* m_list;
  void HoldForPreview(bool hold);
  /// The object picked, or the one named in the object edit when the name was typed.
  CTvkObject* NamedObject() const;
  void ForgetObject(const CTvkObject* object);

  QPushButton* m_select;
  QPushButton* m_preview;
  CConsultView* m_view;
  QPushButton* m_remove;
  QCheckBox* m_combine;
  QLabel* m_formulaLabel;
  QLineEdit* m_formula;
  QCheckBox* m_combinedOnly;
  QWidget* m_combineBox;
  QPushButton* m_consult;
  QPushButton* m_okButton;
  QPushButton* m_cancel;
  std::vector<std::unique_ptr<CResStruct>> m_rows;
  int m_nObjectType = -1;
  CTvkRef m_object;
  std::wstring m_strFormula;
  int m_nActiveEdit = kObjectEdit;
  CMultiCurve* m_pCurve = nullptr;
  bool m_bEditMode = false;
  COpenDialogRegistration m_registration;
  /// The mechanism shown and the curve modified wait for the window; gone all the same (the
  /// document closed), they are forgotten and the window closes.
  CWindowGuard m_guard{*this, [this](CTvkObject* object) { ForgetObject(object); }, [this] { close(); }};
};

}  // namespace torvik_10102006

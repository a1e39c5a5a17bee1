// "Courbes paramétrées": one result quantity plotted against another, both relative to a
// reference part; the definition dialog of a parametric curve.
#pragma once

#include "addin/model/tvkobject.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/result_tree_set.h"
#include "addin/ui/window_guard.h"

#include <memory>
#include <string>

class CColorEdit;
class QPushButton;

namespace torvik_10102006 {

class CConsultView;

class CMechanism;
class CParamCurve;

/// Dialog 17851, modeless; the open dialog while it lives. Bound to a parametric curve,
/// "Ajout" (or "Modifier") stores the choice in it. The "Aperçu" boxes preview a side's curve.
class CMixedResult : public CHelpDialog {
 public:
  enum Control : int {
    kAbscissaEdit = 1242, kAbscissaPreview = 1250, kAbscissaView = 1251,
    kOrdinateEdit = 1256, kOrdinatePreview = 1252, kOrdinateView = 1253,
    kReferenceEdit = 1075, kConsult = 1071, kOk = 1, kCancel = 2, kHelp = 9,
  };
  static constexpr int kAbscissaTrees[4] = {1015, 1018, 1019, 1016};
  static constexpr int kOrdinateTrees[4] = {1020, 1021, 1022, 1023};

  explicit CMixedResult(QWidget* parent = nullptr);
  ~CMixedResult() override;

  /// Binds the curve (not owned); in edit mode the dialog shows its stored choice.
  void SetCurve(CParamCurve* curve, bool edit);
  /// A new modeless dialog over the tab, deleted when closed; null while another dialog is
  /// open or without valid results.
  static CMixedResult* Open(CParamCurve* curve, bool edit);

  bool OnCommand(int id) override;
  /// 32858: the last selected object goes into the active edit (a part only for the
  /// reference; loads only in studies that compute them).
  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;
  void SetActiveEdit(int id);
  /// Bit 0 the abscissa, bit 1 the ordinate. A typed name is found by name whatever its type.
  bool CheckNames(int sides);
  void Consult();
  void OnOK();
  CResultTreeSet& Trees(int side) { return *m_trees[side]; }
  /// "Aperçu" of a side: on, its chosen quantity drawn in the preview view in place of the
  /// tree, "Consulter..." and the edits disabled (on the ordinate side "Annuler" too); off,
  /// all back. False (the box cleared) when the side's choice gives no curve.
  bool Preview(int side, bool on);
  CConsultView* GetView(int side) const { return m_sides[side].view; }

 private:
  struct Side {
    CColorEdit* edit = nullptr;
    QPushButton* preview = nullptr;
    CConsultView* view = nullptr;
    int type = 0;
    CTvkRef object;
  };
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool ReadSide(int side, ResultChoice& choice);
  void SetSideObject(int side, CTvkObject* object);
  void ForgetObject(const CTvkObject* object);

  CMechanism* m_pMechanism;
  Side m_sides[2];
  std::unique_ptr<CResultTreeSet> m_trees[2];
  CColorEdit* m_referenceEdit;
  QPushButton* m_okButton;
  int m_nActiveEdit = kAbscissaEdit;
  CParamCurve* m_pCurve = nullptr;
  bool m_bEditMode = false;
  COpenDialogRegistration m_registration;
  /// The mechanism shown and the curve modified wait for the window; gone all the same (the
  /// document closed), they are forgotten and the window closes.
  CWindowGuard m_guard{*this, [this](CTvkObject* object) { ForgetObject(object); }, [this] { close(); }};
};

}  // namespace torvik_10102006

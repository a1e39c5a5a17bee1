// The result consultation dialog: one quantity of one part, link, load or trajectory,
// relative to a reference part, shown as curves of the components ticked.
#pragma once

#include "addin/services/commands.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/window_guard.h"

#include <string>

class CColorEdit;
class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace torvik_10102006 {

class CMechanism;
class CTvkObject;
class ISimpleCurveDefinition;
struct ModelContext;

/// Dialog 17793, "Consultation de résultats". Controls carry their identifiers as object
/// names. While it lives it is the add-in's open dialog, the parent of the curve windows.
/// Bound to a simple curve it defines or edits the curve instead of showing the choice.
/// The mechanism and the curve modified wait for it: the mechanism's rebuild and the
/// curve's deletion are refused while it is open; gone all the same (the document closed),
/// they are forgotten and the window closes with a message.
class CConsultResult : public CHelpDialog {
 public:
  enum Control : int {
    kTab = 1085, kObjectLabel = 1087, kObjectEdit = 1025, kQuantityBox = 1088, kComponentsBox = 1523,
    kX = 1524, kY = 1525, kZ = 1526, kNorm = 1527, kRotation = 1528, kTranslation = 1529,
    kReferenceLabel = 1270, kReferenceEdit = 1075, kConsult = 1071, kOk = 1, kExit = 2, kHelp = 9,
  };
  /// The property of the components' box (1523) that greys its title: it follows the rotation
  /// buttons while the check boxes in it keep their own state.
  static constexpr const char* kTitleGreyedProperty = "titleGreyed";

  explicit CConsultResult(QWidget* parent = nullptr);
  ~CConsultResult() override;

  /// The result command of a part, link or load: a new modeless dialog over the parent on
  /// that object's page, deleted when closed. Null (nothing opens) while another dialog of
  /// the add-in is open, without valid results, or for another kind of object.
  static CConsultResult* ShowResults(CTvkObject* object, QWidget* parent);
  /// A new modeless dialog over the parent (null: the add-in's tab) on the object's page, or
  /// on the part page without an object; null under the same conditions.
  static CConsultResult* Open(CTvkObject* object, QWidget* parent);

  /// Binds a simple curve: "Ajout" defines it; in edit mode ("Modifier") the dialog first
  /// takes the curve's stored choice. The curve is not owned.
  void SetCurve(ISimpleCurveDefinition* curve, bool edit);
  /// "Ajout"/"Modifier": stores the choice in the bound curve and closes; nothing without a
  /// curve, with a wrong name or with no component ticked.
  void OnOK();
  bool OnCommand(int id) override;
  /// 32858: the last selected object of the wanted kind (a part for the reference edit, else
  /// the page's kind) goes into the active edit.
  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;
  /// The edit that takes picks: kObjectEdit or kReferenceEdit.
  int GetActiveEdit() const { return m_nActiveEdit; }
  void SetActiveEdit(int id);

  /// Shows the page of the object's type with its name (the load page is refused in studies
  /// without loads, the part page then shown).
  void SetObject(CTvkObject* object, int keepQuantity);
  /// Saves the current page's choice, shows the page and sets it up for the study kind.
  void SelectPage(int index, int keepQuantity);
  /// "Consulter...": the ticked components of the chosen quantity in Curvano's window.
  void Consult();
  bool CheckNames();
  int GetPage() const { return m_nPage; }
  int GetQuantity() const { return m_nQuantity; }
  /// The rotation flag read from the two buttons.
  int GetRotation() const;

 private:
  void SetUpPage();
  void Arrange(int quantity);
  QRadioButton* QuantityButton(int id) const;
  int CheckedQuantity() const;
  int StudyKind() const;
  unsigned ComponentMask() const;
  bool eventFilter(QObject* watched, QEvent* event) override;
  /// The window's hold: the mechanism and the curve modified.
  void HoldModel();
  void ForgetObject(const CTvkObject* object);

  CMechanism* m_pMechanism;
  QTabBar* m_tab;
  QLabel* m_objectLabel;
  CColorEdit* m_objectEdit;
  CColorEdit* m_referenceEdit;
  QLabel* m_referenceLabel;
  QRadioButton* m_quantities[7];
  QCheckBox* m_components[4];
  QRadioButton* m_rotation;
  QRadioButton* m_translation;
  QGroupBox* m_componentsBox;
  int m_nLinkFrame = 0;
  int m_nRotation = 1;
  int m_nQuantity = 1077;
  int m_nPage = -1;
  std::wstring m_pageNames[4];
  int m_pageQuantities[4] = {1077, 1077, 1077, 1077};
  COpenDialogRegistration m_registration;
  int m_nActiveEdit = kObjectEdit;
  ISimpleCurveDefinition* m_pCurve = nullptr;
  bool m_bEditMode = false;
  QPushButton* m_okButton = nullptr;
  CWindowGuard m_guard{*this, [this](CTvkObject* object) { ForgetObject(object); }, [this] { close(); }};
};

}  // namespace torvik_10102006

// The data pages of springs, dampers and torsion bars: stiffness, free length and initial
// value, constant or read from a curve file.
#include "addin/ui/load_data_pages.h"

#include "addin/ui/load_page_helpers.h"
#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/services/model_context.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/load_spring_dialog.h"
#include "addin/ui/modal_runner.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/field_check.h"
#include "shared/controls/smallcontrols.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace torvik_10102006 {

using namespace load_pages;

// ---- springs, dampers and torsion bars ----

const wchar_t* const CRessortVarDataPage::kBadStiffness = L"Valeur de la raideur incorrecte";
const wchar_t* const CRessortVarDataPage::kBadFreeLength = L"La longueur libre doît avoir une valeur positive !";
const wchar_t* const CRessortVarDataPage::kNoFile =
    L"Aucun fichier de courbe n'est sélectionné pour définir la poussée !";
const wchar_t* const CRessortVarDataPage::kFileMissing = L"Fichier de définition de la raideur non trouvé !";

// Builds the controls at fixed positions and fills them with zero. The kind is not settled here:
// SetLabels later adapts captions, units and visibility, so the texts given below are starting
// values.
CRessortVarDataPage::CRessortVarDataPage() : CVerinIncDataPage(kTemplate)
{
  if (auto* group = qobject_cast<QGroupBox*>(m_list->parentWidget())) {
    group->setTitle(QString::fromUtf8("Points d'ancrage (A, B)"));
  }
  // The connection is to clicked, which Qt emits for the user's action and not for setChecked.
  // Code that sets the box itself therefore has to call OnVariableChanged afterwards, as
  // LoadFromData does.
  m_byCurve = Named(new QCheckBox(QString::fromUtf8("Raideur variable"), this), kIdByCurve);
  m_byCurve->setGeometry(8, 122, 200, 22);
  connect(m_byCurve, &QCheckBox::clicked, this, InContext(Context(), [this] { OnVariableChanged(); }));
  MakeLabel(this, kIdInitialLengthLabel, "Long. initiale", 8, 150, 150);
  m_initialLength = MakeEdit(this, kIdInitialLength, 160, 150, 120);
  // The initial length is disabled because it is computed from the anchors. The initial value is
  // disabled further down for the same reason: UpdateInitialValue derives it.
  m_initialLength->setEnabled(false);
  MakeLabel(this, kIdFreeLengthLabel, "Long. libre ( pouce )", 8, 178, 150);
  m_freeLength = MakeEdit(this, kIdFreeLength, 160, 178, 120);
  MakeLabel(this, kIdCoefficientLabel, "Raideur ( N / pouce )", 8, 206, 150);
  m_coefficient = MakeEdit(this, kIdCoefficient, 160, 206, 120);
  MakeLabel(this, kIdInitialValueLabel, "Valeur initiale (N) ", 8, 234, 150);
  m_initialValue = MakeEdit(this, kIdInitialValue, 160, 234, 120);
  m_initialValue->setEnabled(false);
  for (CDoubleEdit* edit : {m_initialLength, m_freeLength, m_coefficient, m_initialValue}) *edit = 0.0;
  // Named again after the kind (a torsion bar's angle, a damper's constant).
  kinomat::SetField(m_freeLength, L"Longueur libre");
  kinomat::SetField(m_coefficient, L"Raideur");
  // The two editable inputs of the initial value are watched through both signals.
  // UpdateInitialValue writes to m_initialValue, which is not in this list, so the update does not
  // trigger itself.
  for (CDoubleEdit* edit : {m_freeLength, m_coefficient}) {
    connect(edit, &CNotifyEdit::notifyEditChange, this, InContext(Context(), [this](int) { UpdateInitialValue(); }));
    connect(edit, &QLineEdit::textEdited, this, InContext(Context(), [this] { UpdateInitialValue(); }));
  }
  // The file's label below the parameter's group, the file's row below the label.
  BuildParameterControls(this, 8, 262, "...", 370);
  Item(kIdGroup)->setProperty("title", QString::fromUtf8("Paramètres"));
  m_kindButtons[1]->setText(QString::fromUtf8("Distance AB"));
  m_kindButtons[2]->setText(QString::fromUtf8("Vitesse B/A"));
  MakeLabel(this, kIdFileLabel, "Fichier raideur", 8, 348, 150);
  m_alwaysHideLink = true;
  setMinimumSize(kPageWidth, 398);
  // The kind is read when the button is pressed, not when it is connected, so the code passed on
  // follows the data loaded since: 6 for a damper, 7 for a torsion bar, 5 for a spring.
  connect(qobject_cast<QPushButton*>(Item(kIdBrowse)), &QPushButton::clicked, this, [this] {
    ModelContextScope scope(*m_context);
    OnBrowseCurve(m_kind == CRessortVarData::kDamper ? 6 : m_kind == CRessortVarData::kTorsionBar ? 7 : 5);
  });
}

// Factor from the document's lengths to the displayed unit, the inverse of UnitFactor. With a
// factor of 25.4, a distance of 50.8 is shown as 2.
double CRessortVarDataPage::LengthScale() { return 1.0 / UnitFactor(); }

// Adapts captions, units and visibility to m_kind. It runs when the dialog opens and again from
// LoadFromData, because the kind may change with the data. A damper has no free length, and a
// torsion bar shows no initial length since its preload does not depend on the distance AB.
void CRessortVarDataPage::SetLabels()
{
  const std::wstring u = ActiveLengthUnit().label;
  auto label = [this](int id) { return qobject_cast<QLabel*>(Item(id)); };
  const bool spring = m_kind == CRessortVarData::kSpring;
  const bool damper = m_kind == CRessortVarData::kDamper;
  const bool torsion = m_kind == CRessortVarData::kTorsionBar;
  ShowItem(kIdFreeLengthLabel, !damper);
  ShowItem(kIdFreeLength, !damper);
  ShowItem(kIdInitialLength, !torsion);
  ShowItem(kIdInitialLengthLabel, !torsion);
  kinomat::SetField(m_freeLength, torsion ? L"Torsion initiale" : L"Longueur libre");
  kinomat::SetField(m_coefficient, damper ? L"Constante d'amortissement" : L"Raideur");
  if (spring) {
    label(kIdFreeLengthLabel)->setText(QString::fromStdWString(L"Long. libre (" + u + L")"));
    m_freeLength->SetUnit(u);
    label(kIdCoefficientLabel)->setText(QString::fromStdWString(L"Raideur (N/" + u + L")"));
    m_coefficient->SetUnit(L"N / " + u);
  } else if (torsion) {
    label(kIdInitialValueLabel)->setText(QString::fromUtf8("Précharge (Nm)"));
    label(kIdFreeLengthLabel)->setText(QString::fromUtf8("Torsion initiale (deg)"));
    m_freeLength->SetUnit(L"deg");
    label(kIdCoefficientLabel)->setText(QString::fromUtf8("Raideur (Nm/deg) :"));
    m_coefficient->SetUnit(L"Nm/deg");
    // Hiding the box leaves its checked state alone, and OnVariableChanged, Validate and
    // SaveToData still read that state.
    m_byCurve->hide();
  } else {
    label(kIdCoefficientLabel)->setText(QString::fromUtf8("Constante d'amortissement ( ( N / (m/s) )  ) :"));
    m_coefficient->SetUnit(L"( N / (m/s) )");
    m_byCurve->setText(QString::fromUtf8("Amortissement variable"));
    label(kIdFileLabel)->setText(QString::fromUtf8("Fichier amortissement"));
  }
}

bool CRessortVarDataPage::OnInitDialog()
{
  CVerinIncDataPage::OnInitDialog();
  InitControls(true);
  SetLabels();
  OnVariableChanged();
  return true;
}

// Ignores the request and passes false on, so the link controls stay hidden whatever the base page
// asks for. ValidateParameter fills in the link instead.
void CRessortVarDataPage::ShowLinkControls(bool show)
{
  (void)show;
  CVariableDataBasePage::ShowLinkControls(false);
}

bool CRessortVarDataPage::ValidateParameter()
{
  // The parameter of a curve against AB is the mechanism's first link, as it stands now.
  if (!m_kindButtons[0]->isChecked()) {
    CMechanism* mechanism = Mechanism();
    CLink* first = mechanism != nullptr && mechanism->GetLinks().GetCount() > 0
                       ? dynamic_cast<CLink*>(mechanism->GetLinks().GetAt(0))
                       : nullptr;
    // Signals are blocked while the name is written, and OnLinkNameChanged is then called once by
    // hand. Without a first link the name is emptied, and the base validation judges the result.
    const QSignalBlocker blocker(m_linkEdit);
    m_linkEdit->setText(first != nullptr ? QString::fromStdWString(first->GetName()) : QString());
    OnLinkNameChanged();
  }
  return CVariableDataBasePage::ValidateParameter();
}

void CRessortVarDataPage::OnVariableChanged()
{
  // A torsion bar's page offers no box to switch to a curve, but one defined by a curve keeps
  // it and shows it.
  const bool byCurve = m_byCurve->isChecked();
  const bool damper = m_kind == CRessortVarData::kDamper;
  // A curve replaces the constant: the file row and parameter group appear exactly when the
  // coefficient disappears. The speed choice is further limited to dampers, and the initial value
  // to springs and torsion bars with a constant coefficient.
  for (int id : std::initializer_list<int>{kIdGroup, kIdFileLabel, kIdFile, kIdBrowse}) ShowItem(id, byCurve);
  m_kindButtons[1]->setVisible(byCurve);
  m_kindButtons[2]->setVisible(byCurve && damper);
  ShowItem(kIdInitialValueLabel, !byCurve && !damper);
  ShowItem(kIdInitialValue, !byCurve && !damper);
  ShowItem(kIdCoefficientLabel, !byCurve);
  ShowItem(kIdCoefficient, !byCurve);
}

// Shows the distance between the anchors in the displayed unit, then refreshes the initial value,
// since a spring's force depends on that distance.
void CRessortVarDataPage::OnAnchorsChanged()
{
  *m_initialLength = (m_b - m_a).GetLength() * LengthScale();
  UpdateInitialValue();
}

// For a spring, the force is stiffness times the gap between free and initial length, without
// sign: 10 N per unit, free 100 and initial 80 give 200 N, as does an initial length of 120. A
// torsion bar keeps the sign: 5 Nm/deg times 4 deg gives 20 Nm. A damper's value is left
// untouched.
void CRessortVarDataPage::UpdateInitialValue()
{
  const double k = *m_coefficient;
  const double free = *m_freeLength;
  if (m_kind == CRessortVarData::kSpring) {
    *m_initialValue = std::fabs(k * (free - static_cast<double>(*m_initialLength)));
  } else if (m_kind == CRessortVarData::kTorsionBar) {
    *m_initialValue = k * free;
  }
}

std::wstring CRessortVarDataPage::GetPageHelpTopic() const
{
  const bool byCurve = m_byCurve->isChecked();
  switch (m_kind) {
    case CRessortVarData::kDamper: return byCurve ? L"hlp_dlg_amortisseur_variable" : L"hlp_dlg_amortisseur";
    case CRessortVarData::kTorsionBar: return byCurve ? L"hlp_dlg_barre_torsion_variable" : L"hlp_dlg_barre_torsion";
    default: return byCurve ? L"hlp_dlg_ressort_variable" : L"hlp_dlg_ressort";
  }
}

// Nothing is drawn unless both anchors are available. The preview object lives until this method
// returns, so PreviewFrom must not keep a reference to it.
void CRessortVarDataPage::BuildPreview()
{
  CTvkPoint3d p, q;
  if (!PreviewAnchors(p, q)) return;
  std::unique_ptr<CVerinIncData> preview;
  if (m_kind == CRessortVarData::kTorsionBar) {
    preview = std::make_unique<CBarreTorsionVarData>();
  } else {
    preview = std::make_unique<CVerinIncData>();
  }
  preview->SetAnchorPoint(0, p);
  preview->SetAnchorPoint(1, q);
  PreviewFrom(*preview);
}

// The base page is checked first, then the parameter, and the first failure ends the validation.
// After that either the curve file or the constant coefficient is checked, never both.
bool CRessortVarDataPage::Validate()
{
  if (!CVerinIncDataPage::Validate() || !ValidateParameter()) return false;
  const bool byCurve = m_byCurve->isChecked();
  const bool damper = m_kind == CRessortVarData::kDamper;
  if (byCurve) {
    if (!CheckCurveFile(GetFile(), kNoFile,
                        damper ? L"Fichier de définition de l'amortissement non trouvé !" : kFileMissing)) {
      return false;
    }
  } else if (!Holds(static_cast<double>(*m_coefficient) >= kTiny,
                    damper ? L"Valeur de l'amortissement incorrecte" : kBadStiffness)) {
    return false;
  }
  // A spring by curve needs its free length as well: its force is the stiffness integrated
  // from the free length.
  if (m_kind == CRessortVarData::kSpring) {
    // This minimum concerns springs alone. A torsion bar's initial torsion may be zero or
    // negative, and a damper has no such value.
    return Holds(static_cast<double>(*m_freeLength) >= kTiny, kBadFreeLength);
  }
  return true;
}

// Converts the displayed values to those stored and does nothing for data of another class.
// LoadFromData applies the inverse conversions, so a change of unit in one needs the same change
// in the other.
void CRessortVarDataPage::SaveToData(CLoadData& data)
{
  auto* spring = dynamic_cast<CRessortVarData*>(&data);
  if (spring == nullptr) return;
  CVerinIncDataPage::SaveToData(data);
  const int byCurve = m_byCurve->isChecked() ? 1 : 0;
  const double free = *m_freeLength;
  const double k = *m_coefficient;
  if (m_kind == CRessortVarData::kTorsionBar) {
    // Degrees become radians, and a stiffness per degree becomes one per radian: 90 deg is stored
    // as about 1.571, and 2 Nm/deg as about 114.6 Nm/rad.
    spring->SetCharacteristic(byCurve, free * kPi / 180.0, k * 180.0 / kPi);
  } else if (m_kind == CRessortVarData::kDamper) {
    spring->SetCharacteristic(byCurve, 0.0, k);
  } else {
    // Length and stiffness convert in opposite directions, which keeps their product a force. With
    // a factor of 25.4, a free length of 2 is stored as 50.8 and a stiffness of 254 as 10.
    spring->SetCharacteristic(byCurve, free * UnitFactor(), k / UnitFactor());
    spring->SetDrawingValues(m_show3D, m_type, m_end, m_colour, m_outer * UnitFactor(), m_wire * UnitFactor(),
                             m_turns, m_quality);
  }
  SaveParameter(*spring);
}

void CRessortVarDataPage::LoadFromData(CLoadData& data)
{
  auto* spring = dynamic_cast<CRessortVarData*>(&data);
  if (spring == nullptr) return;
  // The kind is taken before anything else, because the conversions, labels, visibility and
  // initial value below all depend on it.
  m_kind = spring->GetKind();
  CVerinIncDataPage::LoadFromData(data);
  double free = *spring->GetFreeLength();
  double k = *spring->GetCoefficient();
  if (m_kind == CRessortVarData::kSpring) {
    free /= UnitFactor();
    k *= UnitFactor();
  } else if (m_kind == CRessortVarData::kTorsionBar) {
    k *= kPi / 180.0;
    free *= 180.0 / kPi;
  }
  *m_freeLength = free;
  *m_coefficient = k;
  m_byCurve->setChecked(spring->IsByCurve() != 0);
  LoadParameter(*spring);
  // The diameters arrive in the document's unit and are converted in place just after, so m_outer
  // and m_wire are in the displayed unit between loading and saving.
  spring->GetDrawingValues(m_show3D, m_type, m_end, m_colour, m_outer, m_wire, m_turns, m_quality);
  m_outer /= UnitFactor();
  m_wire /= UnitFactor();
  SetLabels();
  OnVariableChanged();
  UpdateInitialValue();
}

// The drawing dialog receives lengths in the page's displayed unit and returns them in the same
// unit. If it is not accepted, the members keep their values. The free length comes back into a
// local that is dropped, since the dialog merely shows it.
void CRessortVarDataPage::OnOptions()
{
  QWidget* parent = COpenDialog::Get() != nullptr ? COpenDialog::Get() : window();
  CDlgRessort dialog(parent);
  dialog.SetDrawing(m_show3D, m_type, m_end, m_colour, *m_freeLength, m_outer, m_wire, m_turns, m_quality);
  if (RunModal(dialog) != QDialog::Accepted) return;
  double free = 0.0;
  dialog.GetDrawing(m_show3D, m_type, m_end, m_colour, free, m_outer, m_wire, m_turns, m_quality);
}

}  // namespace torvik_10102006

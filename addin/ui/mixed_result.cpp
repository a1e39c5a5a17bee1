// "Courbes paramétrées": the two sides with their trees, the name checks, the consultation
// in Curvano and the definition of a parametric curve.
#include "addin/ui/mixed_result.h"
#include "addin/ui/dialog_icons.h"

#include "addin/host/utility.h"
#include "addin/model/collections.h"
#include "addin/model/mechanism.h"
#include "addin/results/curvano_bridge.h"
#include "addin/results/curves.h"
#include "addin/results/result_trees.h"
#include "addin/results/resutilit.h"
#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/ui/consult_view.h"
#include "addin/ui/mechanism_dialogs.h"
#include "shared/controls/smallcontrols.h"
#include "shared/tables/tvktable.h"
#include "shared/pictures/pictures.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvik_10102006 {

namespace {

// CheckNames picks the entry by the ResultTypeIndex of the side's type, so the order here must
// stay that of the index: part, link, load, trajectory.
const wchar_t* const kWrongName[] = {L"Le nom de la pièce n'est pas correct !", L"Le nom de la liaison n'est pas correct !",
                                     L"Le nom de l'effort n'est pas correct !",
                                     L"Le nom de la trajectoire n'est pas correct !"};

// The component fields hold a part's name with its instance ("Balancier<1>") whole, with
// room to spare: so many average characters wide at least.
constexpr int kComponentEditChars = 20;

// Gives false whatever the text, so a check can show its message and fail in one statement: return
// Error(...).
bool Error(const wchar_t* text)
{
  CurrentModelContext().ShowMessage(text, tvk::ui::MessageIcon::Error);
  return false;
}

}  // namespace

// The mechanism is taken from the context current at the time of opening and may be null; each
// later use of it has to allow for that.
CMixedResult::CMixedResult(QWidget* parent) : CHelpDialog(17851, parent), m_pMechanism(CurrentModelContext().mechanism)
{
  m_strHelpTopic = L"hlp_dlg_courbe_parametree";
  setWindowTitle(QString::fromUtf8("Courbes paramétrées"));
  // Without a mechanism the study kind is 0, and the trees are still built.
  const int kind = m_pMechanism != nullptr ? m_pMechanism->GetResultStudyKind() : 0;
  auto* layout = new QVBoxLayout(this);
  auto* sides = new QHBoxLayout;
  // These arrays run in parallel, indexed by side: 0 is the abscissa, 1 the ordinate. The same
  // index serves m_sides, m_trees and the bits of CheckNames.
  const char* titles[] = {"Abscisse", "Ordonnée"};
  const int edits[] = {kAbscissaEdit, kOrdinateEdit};
  const int previews[] = {kAbscissaPreview, kOrdinatePreview};
  const int views[] = {kAbscissaView, kOrdinateView};
  for (int side = 0; side < 2; ++side) {
    auto* box = new QGroupBox(QString::fromUtf8(titles[side]), this);
    auto* boxLayout = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8("Composant"), box));
    m_sides[side].edit = Named(new CColorEdit(box), edits[side]);
    m_sides[side].edit->setMinimumWidth(m_sides[side].edit->fontMetrics().averageCharWidth() * kComponentEditChars);
    // The filter reports the focus, which decides the field that the next pick in the mechanism's
    // tree fills.
    m_sides[side].edit->installEventFilter(this);
    row->addWidget(m_sides[side].edit);
    auto* preview = Named(new QPushButton(QString::fromUtf8("Aperçu"), box), previews[side]);
    preview->setCheckable(true);
    pictures::SetButtonPicture(preview, pictures::PictureOwner::Torvik, 18185, 18194);
    SetHandCursor(preview);
    // The side is captured by value, since the loop variable has moved on by the time of a click.
    // InContext runs the slot in the context of the tab that opened the dialog.
    connect(preview, &QPushButton::clicked, this, InContext(m_registration.CommandContext(), [this, side](bool on) { Preview(side, on); }));
    m_sides[side].preview = preview;
    row->addWidget(preview);
    boxLayout->addLayout(row);
    // The view sits above the trees in the box and stays hidden until Preview draws in it.
    auto* view = Named(new CConsultView(box), views[side]);
    view->hide();
    m_sides[side].view = view;
    boxLayout->addWidget(view);
    // An item of the side's tree makes its "Aperçu" available, a group takes it away.
    preview->setEnabled(false);
    m_trees[side] = std::make_unique<CResultTreeSet>(
        box, boxLayout, side == 0 ? kAbscissaTrees : kOrdinateTrees, kind,
        [preview](int command) { preview->setEnabled(command == CResultTree::kItemClicked); });
    sides->addWidget(box);
  }
  layout->addLayout(sides);
  auto* referenceRow = new QHBoxLayout;
  referenceRow->addWidget(new QLabel(QString::fromUtf8("Pièce de référence :"), this));
  m_referenceEdit = Named(new CColorEdit(this), kReferenceEdit);
  m_referenceEdit->installEventFilter(this);
  referenceRow->addWidget(m_referenceEdit);
  layout->addLayout(referenceRow);
  auto* buttons = new QHBoxLayout;
  auto* consult = Named(new QPushButton(QString::fromUtf8("Consulter..."), this), kConsult);
  m_okButton = Named(new QPushButton(QString::fromUtf8("Ajout"), this), kOk);
  m_okButton->hide();  // shown when a curve is bound
  auto* cancel = Named(new QPushButton(QString::fromUtf8("Annuler"), this), kCancel);
  auto* help = Named(new QPushButton(QString::fromUtf8("Aide..."), this), kHelp);
  // Named stored the control number as the object name. It is read back here as the command, and
  // Preview finds "Consulter..." and "Annuler" by the same name.
  for (QPushButton* b : {consult, m_okButton, cancel, help}) {
    buttons->addWidget(b);
    const int id = b->objectName().toInt();
    connect(b, &QPushButton::clicked, this, InContext(m_registration.CommandContext(), [this, id] { OnCommand(id); }));
  }
  layout->addLayout(buttons);
  // The open dialog while it lives, with the application's rule: the add-in's commands greyed.
  Register(this, m_registration);
  // The guard calls ForgetObject and closes the window if the mechanism goes away. SetCurve later
  // replaces this list, which is why it names the mechanism again.
  m_guard.Hold({m_pMechanism});
  // Has to come after the three edits are created, because SetActiveEdit touches all of them.
  SetActiveEdit(kAbscissaEdit);
  if (m_pMechanism != nullptr && m_pMechanism->GetParts().GetCount() > 0)
    *m_referenceEdit = m_pMechanism->GetParts().GetAt(0)->GetName().c_str();
}

// The preview views remove their files. The add-in's commands come back.
CMixedResult::~CMixedResult() { Unregister(this, m_registration); }

// Exactly one of the three edits is marked for a known id. OnTreeCommand reads m_nActiveEdit to
// know where a picked object goes.
void CMixedResult::SetActiveEdit(int id)
{
  m_nActiveEdit = id;
  m_sides[0].edit->SetActive(id == kAbscissaEdit);
  m_sides[1].edit->SetActive(id == kOrdinateEdit);
  m_referenceEdit->SetActive(id == kReferenceEdit);
}

bool CMixedResult::eventFilter(QObject* watched, QEvent* event)
{
  // The focus is only observed: the event still goes to the base class, so the edit handles it as
  // usual.
  if (event->type() == QEvent::FocusIn) {
    if (watched == m_sides[0].edit) SetActiveEdit(kAbscissaEdit);
    if (watched == m_sides[1].edit) SetActiveEdit(kOrdinateEdit);
    if (watched == m_referenceEdit) SetActiveEdit(kReferenceEdit);
  }
  return CHelpDialog::eventFilter(watched, event);
}

// Keeps the type, the reference and the tree of a side in step. A null object gives type 0 and an
// empty reference, and the tree set is told of it too.
void CMixedResult::SetSideObject(int side, CTvkObject* object)
{
  m_sides[side].type = object != nullptr ? static_cast<int>(object->GetType()) : 0;
  m_sides[side].object = object != nullptr ? CTvkRef(object) : CTvkRef();
  m_trees[side]->ShowFor(object);
}

void CMixedResult::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  // Other tree commands and an empty selection leave the fields as they are, so back() below has
  // an element to give.
  if (code != kCmdObjectsPicked || selection.empty()) return;
  CTvkObject* object = selection.back();
  // The selection holds plain pointers; one that is no longer a known object is dropped before its
  // type is read.
  if (!CTvkObject::IsValid(object)) return;
  const int type = static_cast<int>(object->GetType());
  const int kind = m_pMechanism != nullptr ? m_pMechanism->GetResultStudyKind() : 0;
  // Loads are accepted for kinds 2 to 4 only, and only if the mechanism has some. A null mechanism
  // gives kind 0, so the pointer is not followed in that case.
  const bool loads = kind >= 2 && kind <= 4 && m_pMechanism->GetLoads().GetCount() > 0;
  if (type != kTypePart && type != kTypeLink && type != kTypeTrajectory && !(type == kTypeLoad && loads)) return;
  // The reference has to be a part: a link, load or trajectory picked while this edit is active
  // changes nothing, and does not fall through to a side.
  if (m_nActiveEdit == kReferenceEdit) {
    if (type == kTypePart) *m_referenceEdit = object->GetName().c_str();
    return;
  }
  const int side = m_nActiveEdit == kOrdinateEdit ? 1 : 0;
  *m_sides[side].edit = object->GetName().c_str();
  SetSideObject(side, object);
}

// Besides checking, this brings a side's object, type and tree into line with a typed name.
// Callers therefore run it before ReadSide and before using a side's type.
bool CMixedResult::CheckNames(int sides)
{
  // Without a mechanism the check fails silently; the other failures show a message.
  if (m_pMechanism == nullptr) return false;
  if (m_pMechanism->GetParts().FindByName(m_referenceEdit->GetText(), FALSE) == nullptr)
    return Error(L"Le nom de la pièce de référence n'est pas correct !");
  // With sides = 2, side 0 is skipped (2 & 1 is 0) and side 1 checked (2 & 2 is 2); 3 checks both.
  // The reference part above is checked whatever the mask.
  for (int side = 0; side < 2; ++side) {
    if ((sides & (1 << side)) == 0) continue;
    Side& s = m_sides[side];
    const std::wstring name = s.edit->GetText();
    // A typed name: the object of that name, whatever its type.
    CTvkObject* object = s.object.Get();
    // The object held is kept while its name still matches the text, case aside. Otherwise the
    // text was typed over, or the object is gone, and the name is looked up again.
    if (object == nullptr || !EqualNoCase(object->GetName(), name)) {
      object = CCurve::FindObjectByName(name);
      if (object != nullptr) SetSideObject(side, object);
    }
    // The message follows the type the side had last. A type without an index gives a negative
    // number, which the maximum turns into the part's message.
    if (object == nullptr) return Error(kWrongName[std::max(0, ResultTypeIndex(s.type))]);
  }
  return true;
}

// Reads the tree now shown for the side, so CheckNames must have run first: it may switch to
// another tree.
bool CMixedResult::ReadSide(int side, ResultChoice& choice) { return m_trees[side]->ReadChoice(choice); }

void CMixedResult::Consult()
{
  // The mask 3 asks for both sides, since the graph needs an abscissa and an ordinate.
  if (!CheckNames(3)) return;
  ResultChoice x, y;
  if (!ReadSide(0, x) || !ReadSide(1, y)) return;
  const std::wstring reference = m_referenceEdit->GetText();
  const std::wstring xName = m_sides[0].edit->GetText();
  const std::wstring yName = m_sides[1].edit->GetText();
  // Both tables are owned here and freed on return, including when one of them is missing and
  // nothing is shown.
  std::unique_ptr<CTvkTable> xTable(
      CResUtilit::GetResultTable(m_pMechanism, m_sides[0].type, x.group, x.item, xName, reference));
  std::unique_ptr<CTvkTable> yTable(
      CResUtilit::GetResultTable(m_pMechanism, m_sides[1].type, y.group, y.item, yName, reference));
  if (xTable == nullptr || yTable == nullptr) return;
  // An item number counts in fours, and its remainder plus one gives the field of the table: item
  // 0 gives 1, item 3 gives 4, item 6 gives 3.
  CCrbDataStruct* block =
      CResUtilit::BuildCurveData(m_pMechanism, *xTable, (x.item % 4) + 1, xName, x.groupLabel, x.itemLabel, *yTable,
                                 (y.item % 4) + 1, yName, y.groupLabel, y.itemLabel, reference);
  if (block != nullptr) CCurvano(block).ShowGraph(0);
}

bool CMixedResult::Preview(int side, bool on)
{
  ModelContextScope scope(m_registration.CommandContext());
  Side& s = m_sides[side];
  CResultTree* tree = m_trees[side]->Current();
  // Held while either preview shows: "Consulter...", the edits and OK; "Annuler" while the
  // ordinate's does.
  auto holdAround = [this] {
    // isHidden tells whether the view itself was hidden, whereas isVisible would also be false
    // while the dialog is not yet on screen.
    const bool abscissa = !m_sides[0].view->isHidden(), ordinate = !m_sides[1].view->isHidden();
    if (QWidget* consult = findChild<QWidget*>(QString::number(kConsult))) consult->setEnabled(!abscissa && !ordinate);
    for (QWidget* w : std::initializer_list<QWidget*>{m_sides[0].edit, m_sides[1].edit, m_referenceEdit, m_okButton})
      w->setEnabled(!abscissa && !ordinate);
    if (QWidget* cancel = findChild<QWidget*>(QString::number(kCancel))) cancel->setEnabled(!ordinate);
  };
  if (!on) {
    // The view is cleared before holdAround runs, because holdAround works from the state of both
    // views. The controls stay disabled if the other side still shows its preview.
    s.view->Clear();
    if (tree != nullptr) tree->show();
    holdAround();
    // Setting the check by code emits no clicked signal, so Preview is not entered again; it also
    // keeps the box right when the caller is not the button.
    s.preview->setChecked(false);
    return true;
  }
  ResultChoice choice;
  // The order matters: CheckNames settles the object and type, ReadSide reads the choice, and only
  // then is anything drawn. The first failure stops the rest.
  const bool drawn = CheckNames(side == 0 ? 1 : 2) && ReadSide(side, choice) &&
                     s.view->ShowResult(m_pMechanism, s.type, choice.group, choice.item, s.edit->GetText(),
                                        m_referenceEdit->GetText());
  if (!drawn) {
    s.preview->setChecked(false);
    return false;
  }
  if (tree != nullptr) tree->hide();
  holdAround();
  s.preview->setChecked(true);
  return true;
}

void CMixedResult::OnOK()
{
  // Nothing is stored without a bound curve, or while a name is wrong; the dialog then stays open
  // for a correction.
  if (m_pCurve == nullptr || !CheckNames(3)) return;
  ResultChoice x, y;
  if (!ReadSide(0, x) || !ReadSide(1, y)) return;
  // The choices are copied into plain sides first, so the curve is touched only once both have
  // been read.
  CParamCurve::Side sides[2];
  const ResultChoice* choices[] = {&x, &y};
  for (int i = 0; i < 2; ++i) {
    sides[i].name = m_sides[i].edit->GetText();
    sides[i].type = m_sides[i].type;
    sides[i].quantity = choices[i]->group;
    sides[i].component = choices[i]->item;
    sides[i].quantityLabel = choices[i]->groupLabel;
    sides[i].componentLabel = choices[i]->itemLabel;
  }
  m_pCurve->SetDefinition(m_pMechanism, m_referenceEdit->GetText(), sides[0], sides[1]);
  m_pCurve->AfterDefinition(m_bEditMode);
  // The curve is let go before the window closes, so a second OnOK finds none and returns.
  m_pCurve = nullptr;
  accept();
}

bool CMixedResult::OnCommand(int id)
{
  // A button's click comes outside the tab's commands: the tab's context holds for its time.
  ModelContextScope scope(m_registration.CommandContext());
  if (id == kConsult) {
    Consult();
    return true;
  }
  // Every other button goes through the shared handling, which is given OnOK as the action for
  // acceptance.
  return OnCommandWith(id, [this] { OnOK(); });
}

void CMixedResult::ForgetObject(const CTvkObject* object)
{
  // Only addresses are compared; the object is not read, as it may be on its way out.
  if (object == m_pCurve) m_pCurve = nullptr;
  if (object == m_pMechanism) m_pMechanism = nullptr;
}

// Call after construction, as it replaces what the guard holds and rewrites the fields. A null
// curve hides the OK button and also turns edit mode off.
void CMixedResult::SetCurve(CParamCurve* curve, bool edit)
{
  m_pCurve = curve;
  m_bEditMode = curve != nullptr && edit;
  // A new curve is the window's own until it is added: only a curve modified is held.
  m_guard.Hold({m_pMechanism, m_bEditMode ? curve : nullptr});
  m_okButton->setVisible(curve != nullptr);
  m_okButton->setText(QString::fromUtf8(m_bEditMode ? "Modifier" : "Ajout"));
  // A new curve keeps the constructor's state: the first part as reference and two empty sides.
  if (!m_bEditMode) return;
  *m_referenceEdit = curve->GetReferenceName().c_str();
  const CParamCurve::Side* stored[] = {&curve->GetAbscissa(), &curve->GetOrdinate()};
  for (int side = 0; side < 2; ++side) {
    const CParamCurve::Side& s = *stored[side];
    *m_sides[side].edit = s.ObjectName().c_str();
    m_sides[side].type = s.type;
    // The object of a stored side may no longer exist. Its name and type are still shown, and
    // CheckNames looks the name up when the choice is used.
    CTvkObject* object = s.object.Get();
    m_sides[side].object = object != nullptr ? CTvkRef(object) : CTvkRef();
    if (object != nullptr) m_trees[side]->ShowFor(object);
    // The tree's item code packs the component in the high 16 bits and the quantity plus 1000 in
    // the low ones: component 2 and quantity 3 give 131072 + 1003 = 132075.
    m_trees[side]->Select(s.type, static_cast<int>((static_cast<unsigned>(s.component) << 16) |
                                                   static_cast<unsigned>(s.quantity + 1000)));
    // A stored choice makes "Aperçu" available at once, without waiting for a click on a tree
    // item.
    m_sides[side].preview->setEnabled(true);
  }
}

CMixedResult* CMixedResult::Open(CParamCurve* curve, bool edit) { return OpenCurveDialog<CMixedResult>(curve, edit); }

}  // namespace torvik_10102006

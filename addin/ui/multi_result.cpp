// "Courbes multiples": the rows and their descriptions, the combining formula and its check,
// the consultation in Curvano and the definition of a multiple curve.
#include "addin/ui/multi_result.h"
#include "addin/ui/dialog_icons.h"

#include "addin/model/collections.h"
#include "addin/model/mechanism.h"
#include "addin/results/curvano_bridge.h"
#include "addin/results/curves.h"
#include "addin/results/result_node.h"
#include "addin/results/result_trees.h"
#include "addin/results/resutilit.h"
#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/ui/consult_view.h"
#include "addin/ui/controls/list_ctrl.h"
#include "addin/ui/mechanism_dialogs.h"
#include "numeric_controls/formula_parser.h"
#include "platform/texts/encoding.h"
#include "shared/controls/smallcontrols.h"
#include "shared/tables/tvktable.h"
#include "shared/pictures/pictures.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cwctype>

namespace torvik_10102006 {

namespace {

// Runs the window where result quantities are collected as rows, previewed one at a time, plotted
// together or stored in a multiple curve. A pick in the mechanism tree fills the edit that has the
// focus; picking the object also sets the result trees, whose chosen item Select turns into a row.
// m_rows is the data and the list widget is rebuilt from it after each change, so a row's position
// is at once its list index and its formula variable number. m_strFormula is a copy of the formula
// field, refreshed by Select, Preview and CheckFormula, and CheckNames judges that copy. SetCurve
// binds the curve that OnOK fills; with none bound, OnOK changes nothing.
QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// Prefers the live object's current name, so a rename shows up in the list and in table lookups.
// The name stored when the row was made answers once the object is no longer valid.
std::wstring ObjectName(const CResStruct& description)
{
  return CTvkObject::IsValid(description.m_pObject) ? description.m_pObject->GetName() : description.m_strObjectName;
}

}  // namespace

// Builds the controls first, then registers the window and holds the mechanism, and fills the list
// last. Without a current mechanism the study kind is 0 and the reference edit stays empty.
CMultiResult::CMultiResult(QWidget* parent) : CHelpDialog(18105, parent), m_pMechanism(CurrentModelContext().mechanism)
{
  m_strHelpTopic = L"hlp_dlg_courbe_multiple";
  setWindowTitle(QString::fromUtf8("Courbes multiples"));
  const int kind = m_pMechanism != nullptr ? m_pMechanism->GetResultStudyKind() : 0;
  auto* layout = new QHBoxLayout(this);
  auto* left = new QGroupBox(QString::fromUtf8("Composant"), this);
  auto* leftLayout = new QVBoxLayout(left);
  m_objectEdit = Named(new CColorEdit(left), kObjectEdit);
  m_objectEdit->installEventFilter(this);
  leftLayout->addWidget(m_objectEdit);
  // The callback uses m_select and m_preview, which are created further down, so it must not run
  // before the constructor has set them. A click on anything but a result item greys both buttons
  // again.
  m_trees = std::make_unique<CResultTreeSet>(left, leftLayout, kTrees, kind, [this](int command) {
    const bool item = command == CResultTree::kItemClicked;
    m_select->setEnabled(item);
    m_preview->setEnabled(item);
  });
  auto* treeButtons = new QHBoxLayout;
  m_select = Named(new QPushButton(QString::fromUtf8("Sélection"), left), kSelect);
  m_select->setEnabled(false);
  m_preview = Named(new QPushButton(QString::fromUtf8("Aperçu"), left), kPreview);
  m_preview->setCheckable(true);
  m_preview->setEnabled(false);
  pictures::SetButtonPicture(m_select, pictures::PictureOwner::Torvik, 18181, 18190);
  pictures::SetButtonPicture(m_preview, pictures::PictureOwner::Torvik, 18185, 18194);
  for (QPushButton* button : {m_select, m_preview}) SetHandCursor(button);
  // Connected to clicked, which setChecked does not emit: Preview can therefore correct the
  // button's checked state itself without being called again.
  connect(m_preview, &QPushButton::clicked, this, InContext(m_registration.CommandContext(), [this](bool on) { Preview(on); }));
  treeButtons->addWidget(m_select);
  treeButtons->addWidget(m_preview);
  leftLayout->addLayout(treeButtons);
  layout->addWidget(left);

  auto* right = new QVBoxLayout;
  m_list = Named(new CListCtrlEx(this), kList);
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->SetGridLines(true);
  connect(m_list, &CListCtrlEx::command, this, InContext(m_registration.CommandContext(), [this](int id, CListCtrlEx*) {
    if (id == CListCtrlEx::kCmdLabelClick) m_remove->setEnabled(true);
  }));
  right->addWidget(m_list);
  m_view = Named(new CConsultView(this), kView);
  m_view->hide();
  right->addWidget(m_view);
  m_remove = Named(new QPushButton(QString::fromUtf8("Supprimer"), this), kRemove);
  m_remove->setEnabled(false);
  pictures::SetButtonPicture(m_remove, pictures::PictureOwner::Torvik, 18182, 18218);
  SetHandCursor(m_remove);
  right->addWidget(m_remove);
  auto* referenceRow = new QHBoxLayout;
  referenceRow->addWidget(new QLabel(QString::fromUtf8("Référence :"), this));
  m_referenceEdit = Named(new CColorEdit(this), kReferenceEdit);
  m_referenceEdit->installEventFilter(this);
  referenceRow->addWidget(m_referenceEdit);
  right->addLayout(referenceRow);
  auto* box = Named(new QGroupBox(this), kCombineBox);
  m_combineBox = box;
  auto* boxLayout = new QVBoxLayout(box);
  m_combine = Named(new QCheckBox(QString::fromUtf8("Combiner"), box), kCombine);
  boxLayout->addWidget(m_combine);
  auto* formulaRow = new QHBoxLayout;
  m_formulaLabel = Named(new QLabel(QString::fromUtf8("f(t) = "), box), kFormulaLabel);
  m_formula = Named(new QLineEdit(box), kFormula);
  // The field stops typing at 256 characters; CheckFormula tests the length again on the text it
  // reads.
  m_formula->setMaxLength(static_cast<int>(kMaxFormula));
  formulaRow->addWidget(m_formulaLabel);
  formulaRow->addWidget(m_formula);
  boxLayout->addLayout(formulaRow);
  m_combinedOnly = Named(new QCheckBox(QString::fromUtf8("Affichage courbe combinée seule"), box), kCombinedOnly);
  boxLayout->addWidget(m_combinedOnly);
  right->addWidget(box);
  auto* buttons = new QHBoxLayout;
  m_consult = Named(new QPushButton(QString::fromUtf8("Consulter..."), this), kConsult);
  m_okButton = Named(new QPushButton(QString::fromUtf8("Ajout"), this), kOk);
  // Stays hidden until SetCurve binds a curve, since there is nothing to add to before that.
  m_okButton->hide();
  m_cancel = Named(new QPushButton(QString::fromUtf8("Annuler"), this), kCancel);
  auto* help = Named(new QPushButton(QString::fromUtf8("Aide..."), this), kHelp);
  // One handler serves all these buttons: the identifier is read back from the object name, which
  // must therefore be the decimal control number. m_preview is left out because its handler needs
  // the checked state.
  for (QPushButton* b : {m_select, m_remove, m_consult, m_okButton, m_cancel, help}) {
    const int id = b->objectName().toInt();
    connect(b, &QPushButton::clicked, this, InContext(m_registration.CommandContext(), [this, id] { OnCommand(id); }));
  }
  for (QPushButton* b : {m_consult, m_okButton, m_cancel, help}) buttons->addWidget(b);
  right->addLayout(buttons);
  layout->addLayout(right);
  // As with the preview button, only a user's click arrives here; code that calls setChecked has
  // to call ToggleCombine itself.
  connect(m_combine, &QCheckBox::clicked, this, InContext(m_registration.CommandContext(), [this] { ToggleCombine(); }));

  // The open dialog while it lives, with the application's rule: the add-in's commands greyed.
  Register(this, m_registration);
  m_guard.Hold({m_pMechanism});
  SetActiveEdit(kObjectEdit);
  // The first part of the mechanism is the default reference; the user can type another name or
  // pick another part.
  if (m_pMechanism != nullptr && m_pMechanism->GetParts().GetCount() > 0)
    *m_referenceEdit = m_pMechanism->GetParts().GetAt(0)->GetName().c_str();
  // Matches the unticked Combiner box. The list type is spelled out because the pointers are of
  // different classes and would not deduce to a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{m_formulaLabel, m_formula, m_combinedOnly}) w->setEnabled(false);
  RebuildList();
}

// The rows' descriptions not handed over go with the dialog. The add-in's commands come back.
CMultiResult::~CMultiResult() { Unregister(this, m_registration); }

// Records which edit receives the next pick from the mechanism tree and marks that one as active,
// the other as inactive.
void CMultiResult::SetActiveEdit(int id)
{
  m_nActiveEdit = id;
  m_objectEdit->SetActive(id == kObjectEdit);
  m_referenceEdit->SetActive(id == kReferenceEdit);
}

// Focus decides the pick's target. The event is passed on to the base in every case, so the edits
// still get their normal focus handling.
bool CMultiResult::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::FocusIn) {
    if (watched == m_objectEdit) SetActiveEdit(kObjectEdit);
    if (watched == m_referenceEdit) SetActiveEdit(kReferenceEdit);
  }
  return CHelpDialog::eventFilter(watched, event);
}

// Uses the last object of the selection, the one picked most recently. With the reference edit
// active, a part gives its name and any other type is ignored; otherwise the object is remembered
// and the result trees switch to what it offers.
void CMultiResult::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  if (code != kCmdObjectsPicked || selection.empty()) return;
  CTvkObject* object = selection.back();
  if (!CTvkObject::IsValid(object)) return;
  if (m_nActiveEdit == kReferenceEdit) {
    if (object->GetType() == kTypePart) *m_referenceEdit = object->GetName().c_str();
    return;
  }
  *m_objectEdit = object->GetName().c_str();
  m_nObjectType = static_cast<int>(object->GetType());
  m_object = CTvkRef(object);
  m_trees->ShowFor(object);
}

// Redraws the whole list from m_rows, which loses the current selection. Items are added in row
// order, so an item's top-level index equals its index in m_rows; RemoveSelected relies on that.
void CMultiResult::RebuildList()
{
  const bool combine = m_combine->isChecked();
  QStringList heads;
  std::vector<int> units;
  // The Id column exists only while combining, when the formula needs names for the rows.
  if (combine) {
    heads << QString::fromUtf8("Id");
    units.push_back(2);
  }
  heads << QString::fromUtf8("Elément") << QString::fromUtf8("Type") << QString::fromUtf8("Compos.");
  for (int u : {6, 6, 3}) units.push_back(u);
  m_list->clear();
  m_list->setColumnCount(heads.size());
  m_list->setHeaderLabels(heads);
  m_columnUnits = units;
  // Needs m_columnUnits and the new headings in place, as it measures both.
  SizeColumns();
  for (std::size_t row = 0; row < m_rows.size(); ++row) {
    const CResStruct& description = *m_rows[row];
    QStringList texts;
    // The number is the index from 0, the same one CheckFormula uses to define c0, c1 and so on.
    if (combine) texts << QString("C%1").arg(row);
    texts << Q(ObjectName(description)) << Q(description.m_strQuantity) << Q(description.m_strComponent);
    // The list widget owns the item through its parent argument, and the next clear() deletes it.
    new QTreeWidgetItem(m_list, texts);
  }
}

void CMultiResult::SizeColumns()
{
  // Shares of the list's width once it has one, each at least as wide as its heading.
  const int client = m_list->viewport()->width() - m_list->verticalScrollBar()->sizeHint().width();
  // The divisors are the sums of the shares in RebuildList: 2+6+6+3 = 17 with the Id column, 6+6+3
  // = 15 without. With 340 usable pixels while combining, a unit is 20 and the columns get 40,
  // 120, 120 and 60. The lower bound of 1 keeps widths positive before the list has been laid out.
  const int unit = std::max(1, client / (m_combine->isChecked() ? 17 : 15));
  for (std::size_t i = 0; i < m_columnUnits.size(); ++i) {
    const int column = static_cast<int>(i);
    m_list->setColumnWidth(column, std::max(m_columnUnits[i] * unit, m_list->header()->sectionSizeHint(column)));
  }
}

void CMultiResult::showEvent(QShowEvent* event)
{
  CHelpDialog::showEvent(event);
  // The list has its width only now that the dialog is laid out.
  SizeColumns();
}

void CMultiResult::AppendRow(std::unique_ptr<CResStruct> description)
{
  m_rows.push_back(std::move(description));
  RebuildList();
}

// Reports the first problem found and returns false. The formula test reads m_strFormula and not
// the field, so callers must refresh it first when Combiner is ticked.
bool CMultiResult::CheckNames()
{
  const ModelContext& context = CurrentModelContext();
  if (m_pMechanism == nullptr || m_pMechanism->GetParts().FindByName(m_referenceEdit->GetText(), FALSE) == nullptr) {
    context.ShowMessage(L"Le nom de la pièce de référence n'est pas correct !", tvk::ui::MessageIcon::Error);
    return false;
  }
  if (m_combine->isChecked() && m_strFormula.empty()) {
    context.ShowMessage(L"Entrez une formule S.V.P.!!", tvk::ui::MessageIcon::Error);
    return false;
  }
  return true;
}

// The remembered pick counts only while the edit still shows its name, ignoring case. After
// picking "Bras", typing "bras" keeps that object, while typing "Axe" starts a search by name. A
// pick that has since gone is null and also leads to the search.
CTvkObject* CMultiResult::NamedObject() const
{
  // A typed name: the object of that name.
  CTvkObject* object = m_object.Get();
  if (object == nullptr || !EqualNoCase(object->GetName(), m_objectEdit->GetText()))
    object = CCurve::FindObjectByName(m_objectEdit->GetText());
  return object;
}

// Turns the tree's choice into a row. Without a choice nothing changes; with a wrong reference
// name, a missing formula or an unknown object, no row is added.
void CMultiResult::Select()
{
  ResultChoice choice;
  if (!m_trees->ReadChoice(choice)) return;
  m_strFormula = m_formula->text().toStdWString();
  if (CheckNames()) {
    CTvkObject* object = NamedObject();
    if (object != nullptr) {
      auto description = std::make_unique<CResStruct>();
      description->m_nObjectType = static_cast<int>(object->GetType());
      description->m_strQuantity = choice.groupLabel;
      description->m_strComponent = choice.itemLabel;
      // Packs two numbers in one value; TableOf and Consult take it apart.
      description->m_nItemData = choice.data;
      description->m_pObject = object;
      // Kept beside the pointer so that ObjectName still has an answer if the object goes.
      description->m_strObjectName = object->GetName();
      description->m_nQuantityCode = description->GetQuantityCode();
      AppendRow(std::move(description));
    }
  }
  // Both buttons wait for the next click on a result item.
  m_select->setEnabled(false);
  m_preview->setEnabled(false);
  m_remove->setEnabled(true);
}

// Does nothing when no row is current. Later rows move up one place: with C0, C1 and C2, removing
// C1 makes the old C2 the new C1, while the formula text stays as typed.
void CMultiResult::RemoveSelected()
{
  QTreeWidgetItem* item = m_list->currentItem();
  const int row = item != nullptr ? m_list->indexOfTopLevelItem(item) : -1;
  if (row < 0 || row >= GetRowCount()) return;
  m_rows.erase(m_rows.begin() + row);
  RebuildList();
  m_remove->setEnabled(!m_rows.empty());
}

// Brings the formula controls and the Id column in line with the box. It also rebuilds the list,
// which SetCurve uses to show the rows it has just copied.
void CMultiResult::ToggleCombine()
{
  const bool combine = m_combine->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{m_formulaLabel, m_formula, m_combinedOnly}) w->setEnabled(combine);
  RebuildList();
}

// Tests the formula by evaluating it once with every row variable at 1 and t at 0; the result is
// dropped and only a parser exception counts as failure. With three rows c0 to c2 exist, so a
// formula using c3 is refused.
bool CMultiResult::CheckFormula()
{
  const ModelContext& context = CurrentModelContext();
  m_strFormula = m_formula->text().toStdWString();
  if (m_strFormula.size() > kMaxFormula) {
    context.ShowMessage(L"Formule trop longue (256 car. maxi)", tvk::ui::MessageIcon::None);
    return false;
  }
  if (m_strFormula.empty()) {
    context.ShowMessage(L"Entrez une formule S.V.P.!!", tvk::ui::MessageIcon::None);
    return false;
  }
  // The list shows "C0" but the variable is defined as "c0", so the test runs on a lower-case
  // copy; m_strFormula keeps the case typed.
  std::wstring lower = m_strFormula;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  // Sized once and not resized afterwards: the parser keeps the addresses given to DefineVar, and
  // a reallocation would leave them dangling.
  std::vector<double> values(m_rows.size(), 1.0);
  double t = 0.0;
  try {
    kinomat::Parser parser;
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::string name = std::to_string(i);
      name.insert(name.begin(), 'c');
      parser.DefineVar(name, &values[i]);
    }
    parser.DefineVar("t", &t);
    parser.SetExpr(tvk::WideToUtf8(lower));
    parser.Eval();
  } catch (const mu::ParserError&) {
    context.ShowMessage(L"Erreur de syntaxe dans la formule", tvk::ui::MessageIcon::None);
    return false;
  }
  return true;
}

// The low 16 bits of the item data hold a number offset by 1000, the high 16 bits the component.
// For example 0x000203EA has a low half of 1002, passed as 2, and a high half of 2. The returned
// pointer owns the table.
std::unique_ptr<CTvkTable> CMultiResult::TableOf(const CResStruct& description) const
{
  const auto data = static_cast<std::uint32_t>(description.m_nItemData);
  return std::unique_ptr<CTvkTable>(CResUtilit::GetResultTable(m_pMechanism, description.m_nObjectType,
                                                               static_cast<int>(data & 0xFFFFu) - 1000,
                                                               static_cast<int>(data >> 16), ObjectName(description),
                                                               m_referenceEdit->GetText()));
}

void CMultiResult::Consult()
{
  const bool combine = m_combine->isChecked();
  // Also refreshes m_strFormula, which is handed to BuildMultiCurveData below.
  if (combine && !CheckFormula()) return;
  if (m_rows.empty()) return;
  // Owns the tables for the whole call, since the curves hold plain pointers to them. Growing the
  // vector moves the owners and not the tables, so earlier pointers stay good.
  std::vector<std::unique_ptr<CTvkTable>> tables;
  std::vector<CResCurve> curves;
  for (const auto& description : m_rows) {
    tables.push_back(TableOf(*description));
    // One row without a table ends the consultation; no partial graph is shown.
    if (tables.back() == nullptr) return;
    CResCurve curve;
    curve.table = tables.back().get();
    curve.component = static_cast<std::uint16_t>(static_cast<std::uint32_t>(description->m_nItemData) >> 16);
    curve.quantity = description->m_strQuantity;
    curve.object = ObjectName(*description);
    curves.push_back(curve);
  }
  CCrbDataStruct* block = CResUtilit::BuildMultiCurveData(m_pMechanism, GetRowCount(), combine ? 1 : 0, m_strFormula,
                                                          m_combinedOnly->isChecked() ? 1 : 0, curves.data());
  if (block == nullptr) return;
  block->m_windowTitle = L"Courbe";
  CCurvano(block).ShowGraph(0);
}

// Locks or releases the window around a preview. The preview button is not in the list, as it is
// the way back.
void CMultiResult::HoldForPreview(bool hold)
{
  const bool combine = m_combine->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{m_cancel, m_consult, m_select, m_objectEdit, m_referenceEdit,
                                                    m_combine, m_list, m_okButton}) {
    w->setEnabled(!hold);
  }
  // On release the formula and the remove button return only if their own conditions hold:
  // Combiner ticked, and at least one row.
  m_formula->setEnabled(!hold && combine);
  m_remove->setEnabled(!hold && !m_rows.empty());
  // The view stands where the list is; the combining frame gives it the room.
  m_list->setVisible(!hold);
  for (QWidget* w : std::initializer_list<QWidget*>{m_remove, m_combineBox}) w->setVisible(!hold);
  m_trees->SetEnabled(!hold);
}

// Switching off clears the view before the list returns. Switching on goes through the same checks
// as Select but adds no row, and locks the window only if a curve was drawn.
bool CMultiResult::Preview(bool on)
{
  ModelContextScope scope(m_registration.CommandContext());
  if (!on) {
    m_view->Clear();
    HoldForPreview(false);
    m_preview->setChecked(false);
    return true;
  }
  ResultChoice choice;
  bool drawn = false;
  if (m_trees->ReadChoice(choice)) {
    m_strFormula = m_formula->text().toStdWString();
    if (CheckNames()) {
      CTvkObject* object = NamedObject();
      drawn = object != nullptr && m_view->ShowResult(m_pMechanism, static_cast<int>(object->GetType()), choice.group,
                                                      choice.item, object->GetName(), m_referenceEdit->GetText());
    }
  }
  // The click has already checked the button; this releases it again when nothing was drawn.
  m_preview->setChecked(drawn);
  if (drawn) HoldForPreview(true);
  return drawn;
}

// Each test comes before the rows are moved, so a refusal leaves the window and its rows as they
// were. CheckFormula runs first because it refreshes the formula that CheckNames reads.
void CMultiResult::OnOK()
{
  const bool combine = m_combine->isChecked();
  if (combine && !CheckFormula()) return;
  if (m_rows.empty() || !CheckNames() || m_pCurve == nullptr) return;
  m_pCurve->SetDefinition(m_pMechanism, m_referenceEdit->GetText(), combine ? 1 : 0, m_strFormula,
                          m_combinedOnly->isChecked() ? 1 : 0, std::move(m_rows));
  // A moved-from vector has an unspecified content; clearing it makes the row count 0 for the
  // rebuild below.
  m_rows.clear();
  m_pCurve->AfterDefinition(m_bEditMode);
  // The curve now has its definition, so the window lets go of it before closing.
  m_pCurve = nullptr;
  RebuildList();
  accept();
}

// Identifiers not treated here, such as the help button's, go to the base dialog.
bool CMultiResult::OnCommand(int id)
{
  // A button's click comes outside the tab's commands: the tab's context holds for its time.
  ModelContextScope scope(m_registration.CommandContext());
  switch (id) {
    case kSelect: Select(); return true;
    case kRemove: RemoveSelected(); return true;
    case kConsult: Consult(); return true;
    case kOk: OnOK(); return true;
    case kCancel:
      // Deletes the descriptions at once. A curve being modified is not affected, because its rows
      // here are copies.
      m_rows.clear();
      RebuildList();
      reject();
      return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

// Called by the guard when a held object is destroyed; it only compares addresses and does not
// reach into the object. Afterwards CheckNames fails on a null mechanism and OnOK stops on a null
// curve.
void CMultiResult::ForgetObject(const CTvkObject* object)
{
  if (object == m_pCurve) m_pCurve = nullptr;
  if (object == m_pMechanism) m_pMechanism = nullptr;
}

// Edit mode needs a curve: a null one counts as not editing, whatever the flag says. A new curve
// leaves the rows and fields as they are; a modified one replaces them all.
void CMultiResult::SetCurve(CMultiCurve* curve, bool edit)
{
  m_pCurve = curve;
  // Must be set before the guard call and the button text, which both depend on it.
  m_bEditMode = curve != nullptr && edit;
  // A new curve is the window's own until it is added: only a curve modified is held.
  m_guard.Hold({m_pMechanism, m_bEditMode ? curve : nullptr});
  m_okButton->setVisible(curve != nullptr);
  m_okButton->setText(QString::fromUtf8(m_bEditMode ? "Modifier" : "Ajout"));
  if (!m_bEditMode) return;
  *m_referenceEdit = curve->GetReferenceName().c_str();
  m_rows.clear();
  for (const auto& description : curve->GetDescriptions()) {
    // Deep copies, so the curve keeps its own definition until OnOK replaces it.
    auto copy = std::make_unique<CResStruct>();
    copy->CopyFrom(*description);
    m_rows.push_back(std::move(copy));
  }
  m_combine->setChecked(curve->GetCombine() != 0);
  m_combinedOnly->setChecked(curve->GetFormulaOption() != 0);
  m_strFormula = curve->GetFormula();
  m_formula->setText(Q(m_strFormula));
  // setChecked above emits no clicked signal, so the formula controls and the list are updated by
  // hand, once the rows and the boxes are set.
  ToggleCombine();
}

CMultiResult* CMultiResult::Open(CMultiCurve* curve, bool edit) { return OpenCurveDialog<CMultiResult>(curve, edit); }

}  // namespace torvik_10102006

// The mechanism's dialogs (reference position, frame part, symbols) and the attached
// documents of a study.
#include "addin/ui/mechanism_dialogs.h"

#include "addin/cad/assembly.h"
#include "addin/host/utility.h"
#include "addin/model/casestudy.h"
#include "addin/model/file_lists.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/results/simulbase.h"
#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/list_columns.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/dialog_icons.h"
#include "addin/ui/modal_runner.h"
#include "shared/controls/buttonst.h"
#include "shared/controls/grid_lines.h"
#include "shared/controls/smallcontrols.h"
#include "platform/texts/encoding.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QLocale>
#include <QSlider>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace torvik_10102006 {

namespace fs = std::filesystem;

// The constructor of CChangeRefPos shows this text for information only: the dialog opens and
// works the same after it.
const wchar_t* const CChangeRefPos::kLoadsNotStaticText =
    L"Votre mécanisme comporte des efforts, mais l'étude statique n'a pas été effectuée\nCelà signifie que le "
    L"changement de position de référence ne sera pas répercuté\nsur la définition des efforts.";
const wchar_t* const CDlgChangeSupport::kWrongNameText = L"Le nom de la pièce n'est pas correct !";
// OnOpenDocument puts the path in place of the "%s" with find and replace, not with a printf-style
// call. The text must keep its "%s": without one, find gives npos and replace throws.
const wchar_t* const CDlgDocument::kNoProgramText = L"Impossible de trouver le programme associé à\n%s";

namespace {

// The ids given to AddButton are those the dialogs' OnCommand switches test. A dialog that passes
// false for help gets only OK and Annuler.
QHBoxLayout* ButtonRow(CHelpDialog& dialog, bool help)
{
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(dialog.AddButton(CHelpDialog::kIdOk, QStringLiteral("OK")));
  row->addWidget(dialog.AddButton(CHelpDialog::kIdCancel, QStringLiteral("Annuler")));
  if (help) row->addWidget(dialog.AddButton(CHelpDialog::kIdHelp, QStringLiteral("Aide")));
  return row;
}

// With WA_DeleteOnClose the dialog owns itself: close() has Qt delete it later, from the event
// loop. So OnOK and OnCancel may still use members and scopes while close() returns, but a caller
// must not keep the pointer past the closing.
template <class Dialog>
Dialog* ShowModeless(Dialog* dialog)
{
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  return dialog;
}

// A cancelled file dialog gives an empty list, so OnAdd then adds nothing.
std::vector<std::wstring> ChooseWithDialog(QWidget* parent)
{
  const QStringList files = QFileDialog::getOpenFileNames(
      parent, QString::fromUtf8("Choisir des documents"), QString(),
      QString::fromUtf8("Tous les fichiers (*);;Document Word (*.doc);;Document Excel (*.xls);;Fichier texte (*.txt)"));
  std::vector<std::wstring> chosen;
  for (const QString& file : files) chosen.push_back(file.toStdWString());
  return chosen;
}

bool OpenWithDesktop(const std::wstring& path)
{
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdWString(path)));
}

// The static inside the function is made at the first call and handed out by reference, so
// SetFileChooser replaces it in place for every CDlgDocument, not just for one.
CDlgDocument::FileChooser& Chooser()
{
  static CDlgDocument::FileChooser chooser = ChooseWithDialog;
  return chooser;
}

CDlgDocument::Opener& DocumentOpener()
{
  static CDlgDocument::Opener opener = OpenWithDesktop;
  return opener;
}

}  // namespace

// Another add-in dialog open: a modeless dialog does not open.
bool DialogAlreadyOpen() { return CurrentModelContext().dialogOpen || COpenDialog::Get() != nullptr; }

// The modeless dialog as the open dialog, in the context of the tab that opened it, and with
// the application's rule.
void Register(QWidget* dialog, COpenDialogRegistration& registration) { registration.Register(dialog); }

// The registration object alone is enough to end the registration; the widget is not used. The
// dialogs call this from their destructors.
void Unregister(QWidget*, COpenDialogRegistration& registration) { registration.Release(); }

// ---- CChangeRefPos ----

CChangeRefPos::CChangeRefPos(QWidget* parent) : CHelpDialog(kTemplate, parent), m_pContext(&CurrentModelContext())
{
  m_strCaption = L"Redéfinition de la position de référence";
  m_strHelpTopic = L"hlp_dlg_refposition";
  auto* layout = new QVBoxLayout(this);
  m_slider = Named(new QSlider(Qt::Horizontal, this), kIdSlider);
  m_slider->setMinimumWidth(280);
  layout->addWidget(m_slider);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Position :"), this));
  m_field = Named(new QLineEdit(QStringLiteral("0"), this), kIdPosition);
  m_field->setMaximumWidth(80);
  row->addWidget(m_field);
  row->addWidget(new QLabel(QStringLiteral("/"), this));
  m_last = Named(new QLabel(QStringLiteral("0"), this), kIdLast);
  row->addWidget(m_last);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addLayout(ButtonRow(*this, true));

  // The engine shows the positions of the current mechanism in the display mode 0.
  m_engine = std::make_unique<CSimulBase>();
  // The engine's former display mode is kept here and given back by the destructor.
  m_nPreviousMode = m_engine->SetDisplayMode(0);
  CMechanism* mechanism = m_pContext->mechanism;
  std::wstring reference;
  if (mechanism != nullptr) {
    // Part 0 names the reference. The parts to move are passed as indices in the collection, not
    // as pointers, and invalid entries are left out: with parts 0, 1 and 3 valid and 2 not,
    // m_parts is {0, 1, 3}.
    auto& parts = mechanism->GetParts();
    if (parts.GetCount() > 0 && parts.GetAt(0) != nullptr) reference = parts.GetAt(0)->GetName();
    for (int i = 0; i < parts.GetCount(); ++i) {
      if (CTvkObject::IsValid(parts.GetAt(i))) m_parts.push_back(i);
    }
  }
  m_engine->SetMovedParts(reference, m_parts);
  m_nLast = m_engine->GetLastPositionIndex();
  m_last->setText(QString::number(m_nLast));
  // Range and value are set before the signals are connected, so filling the dialog does not call
  // OnHScroll and the assembly is not moved while it opens.
  m_slider->setRange(0, m_nLast);
  m_slider->setValue(0);
  m_slider->setSingleStep(1);
  m_slider->setPageStep(1);
  // textEdited is emitted for the user's typing only, not for setText. OnPositionChanged and
  // OnHScroll can therefore rewrite the field without coming back here.
  connect(m_field, &QLineEdit::textEdited, this, InContext(*m_pContext, [this] { OnPositionChanged(); }));
  connect(m_slider, &QSlider::valueChanged, this, InContext(*m_pContext, [this](int value) { OnHScroll(value); }));
  Register(this, m_registration);
  if (mechanism != nullptr) {
    const int kind = mechanism->GetResultStudyKind();
    // The warning needs two things: a result study kind other than 2, 3 or 4, and at least one
    // load in the mechanism.
    if (kind != 2 && kind != 3 && kind != 4 && mechanism->GetLoads().GetCount() > 0) {
      m_pContext->ShowMessage(kLoadsNotStaticText, tvk::ui::MessageIcon::Information);
    }
  }
}

// The display mode is restored while the engine still exists, then the engine is destroyed, and
// the registration is released last. The scope comes first because another tab's context may be
// the current one when Qt deletes the dialog.
CChangeRefPos::~CChangeRefPos()
{
  ModelContextScope scope(*m_pContext);
  if (m_engine != nullptr) m_engine->SetDisplayMode(m_nPreviousMode);
  m_parts.clear();
  m_engine.reset();
  Unregister(this, m_registration);
}

CChangeRefPos* CChangeRefPos::CreateModeless(QWidget* parent)
{
  if (DialogAlreadyOpen()) return nullptr;
  return ShowModeless(new CChangeRefPos(parent));
}

void CChangeRefPos::Show(int position)
{
  ModelContextScope scope(*m_pContext);
  // The returned number is one more than the record shown: a return of 5 keeps record 4. Zero or
  // less keeps the previous record. OnOK passes this record to the engine, not the slider's
  // position, so the two must not be taken for one another.
  const int shown = m_engine->ShowPosition(position, COptions::GetSimulationVsTime() == 0 ? 1 : 0);
  if (shown > 0) m_nShownRecord = shown - 1;
}

// With a last position of 120, typing 500 gives 120 and typing -3 gives 0. Text that is no number
// gives 0, and so does a number too long for a long long, since its conversion fails before the
// clamp. The clamp comes before the cast to int, so the cast cannot overflow.
void CChangeRefPos::OnPositionChanged()
{
  const int previous = m_nPosition;
  const QString text = m_field->text().trimmed();
  bool number = false;
  long long typed = text.toLongLong(&number);
  if (!number) typed = 0;
  const int position = static_cast<int>(std::clamp<long long>(typed, 0, m_nLast));
  // A number begun ("", "-", "+") reads 0 and stays as typed, so that "-" then "3" gives
  // "-3", which becomes 0. Out of range or not a number: the field shows the position kept
  // (so "05" shows "5").
  const bool begun = text.isEmpty() || text == QStringLiteral("-") || text == QStringLiteral("+");
  // The raw text of the field is compared, not the trimmed one, so "5 " is rewritten as "5" too.
  // This is done before the test for an unchanged position, otherwise a wrong entry that clamps to
  // the current position would stay in the field.
  if (!begun && m_field->text() != QString::number(position)) m_field->setText(QString::number(position));
  m_nPosition = position;
  if (position == previous) return;
  {
    // Blocking the signals keeps this move from calling OnHScroll, so the position is shown once,
    // by the call below. The slider still redraws, as its drawing does not depend on the signal.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(position);
  }
  Show(position);
}

// The new position is stored before the field and the assembly are updated. A value equal to the
// stored one means nothing has changed, and it draws nothing.
void CChangeRefPos::OnHScroll(int value)
{
  if (value == m_nPosition) return;
  m_nPosition = value;
  m_field->setText(QString::number(value));
  Show(value);
}

// At position 0 there is no new reference to set, so OK only closes. This also holds after moving
// away and back, since Show(0) has already been called for the return.
void CChangeRefPos::OnOK()
{
  if (m_nPosition != 0) {
    ModelContextScope scope(*m_pContext);
    CMechanism* mechanism = m_pContext->mechanism;
    ICadAssembly* assembly = m_pContext->assembly;
    if (mechanism == nullptr || assembly == nullptr) return;  // stays open
    // The reference is changed first, then the results are marked invalid because they were
    // computed from the former one, and the assembly is refreshed last so that it follows the new
    // state.
    m_engine->SetReferencePosition(m_nShownRecord);
    mechanism->SetResultsValid(FALSE);
    assembly->Refresh();
  }
  close();
}

// The engine is called directly, not through Show: the second argument is 1 here whatever the
// simulation option says, and the kept record is left as it is because nothing will use it.
void CChangeRefPos::OnCancel()
{
  ModelContextScope scope(*m_pContext);
  m_engine->ShowPosition(0, 1);
  close();
}

// OK and Cancel are taken here so that the reference is set or the assembly put back before
// closing. Other ids, Help among them, go to the base class.
bool CChangeRefPos::OnCommand(int id)
{
  switch (id) {
    case kIdOk: OnOK(); return true;
    case kIdCancel: OnCancel(); return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

// ---- CDlgChangeSupport ----

CDlgChangeSupport::CDlgChangeSupport(QWidget* parent)
    : CHelpDialog(kTemplate, parent), m_pContext(&CurrentModelContext())
{
  m_strCaption = L"Changer le bâti";
  m_strHelpTopic = L"hlp_dlg_changement_bati";
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString::fromUtf8("Pièce sélectionnée:"), this));
  m_name = Named(new CColorEdit(this), kIdName);
  m_name->setMinimumWidth(240);
  layout->addWidget(m_name);
  layout->addLayout(ButtonRow(*this, true));
  Register(this, m_registration);
}

CDlgChangeSupport::~CDlgChangeSupport()
{
  Unregister(this, m_registration);
}

CDlgChangeSupport* CDlgChangeSupport::CreateModeless(QWidget* parent)
{
  if (DialogAlreadyOpen()) return nullptr;
  return ShowModeless(new CDlgChangeSupport(parent));
}

// The mechanism must not be null: it is used at once, and OpenMechanismDialog tests it first. The
// field starts with the name of part 0, so OK without a change finds index 0 and only closes.
void CDlgChangeSupport::SetMechanism(CMechanism* mechanism)
{
  m_pMechanism = mechanism;
  auto& parts = mechanism->GetParts();
  if (parts.GetCount() > 0 && parts.GetAt(0) != nullptr) m_name->setText(QString::fromStdWString(parts.GetAt(0)->GetName()));
}

void CDlgChangeSupport::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  if (code != kCmdObjectsPicked) return;
  // A selection with no object of kind 6 leaves the name as it was, typed or picked.
  if (CTvkObject* part = CTvkUtility::GetLastSelectedObjectOfKind(selection, 6)) {
    m_name->setText(QString::fromStdWString(part->GetName()));
  }
}

void CDlgChangeSupport::OnOK()
{
  // The dialog is modeless and holds a plain pointer, so the mechanism can disappear while it is
  // open. It is then closed without a message, as there is nothing left to change.
  if (m_pMechanism == nullptr || !CTvkObject::IsValid(m_pMechanism)) {
    close();
    return;
  }
  ModelContextScope scope(*m_pContext);
  auto& parts = m_pMechanism->GetParts();
  // The text of the field decides, not the object picked, so a typed name works as well as a pick.
  // A name not found keeps the dialog open for correction; index 0 is already the frame and needs
  // no change.
  const int index = parts.FindIndexByName(m_name->text().toStdWString(), FALSE);
  if (index < 0) {
    m_pContext->ShowMessage(kWrongNameText, tvk::ui::MessageIcon::Error);
    return;
  }
  if (index > 0) m_pMechanism->ChangeGround(dynamic_cast<CPart*>(parts.GetAt(index)));
  close();
}

bool CDlgChangeSupport::OnCommand(int id)
{
  switch (id) {
    case kIdOk: OnOK(); return true;
    case kIdCancel: close(); return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

// ---- CDlgSymbole ----

CDlgSymbole::CDlgSymbole(QWidget* parent) : CHelpDialog(kTemplate, parent)
{
  m_strCaption = L"Affichage des symboles";
  m_strHelpTopic = L"hlp_dlg_symbole";
  auto* layout = new QHBoxLayout(this);
  auto* group = new QGroupBox(QString::fromUtf8("Visibilité"), this);
  auto* boxes = new QVBoxLayout(group);
  const std::pair<int, const char*> families[] = {{kIdParts, "Pièces"},
                                                  {kIdLinks, "Liaisons"},
                                                  {kIdLoads, "Efforts"},
                                                  {kIdTrajectories, "Trajectoires"},
                                                  {kIdFrame, "Repère général"}};
  // The order of this table fixes the order of m_boxes, which OnApply pairs by index with its own
  // array of families. "Efforts" is at index 2 in both. A family added or moved here must be added
  // or moved there.
  for (const auto& [id, text] : families) {
    auto* box = Named(new QCheckBox(QString::fromUtf8(text), group), id);
    box->setTristate(true);
    boxes->addWidget(box);
    m_boxes.push_back(box);
  }
  layout->addWidget(group);
  auto* column = new QVBoxLayout;
  column->addWidget(AddButton(kIdShow, QStringLiteral("Afficher")));
  column->addWidget(AddButton(kIdHide, QStringLiteral("Cacher")));
  column->addWidget(AddButton(kIdLeave, QStringLiteral("Laisser")));
  column->addWidget(AddButton(kIdApply, QStringLiteral("Appliquer")));
  column->addStretch(1);
  column->addWidget(AddButton(kIdOk, QStringLiteral("OK")));
  column->addWidget(AddButton(kIdCancel, QStringLiteral("Annuler")));
  column->addWidget(AddButton(kIdHelp, QStringLiteral("Aide")));
  layout->addLayout(column);
}

bool CDlgSymbole::OnInitDialog()
{
  CHelpDialog::OnInitDialog();
  // The boxes start indeterminate, so OK pressed at once changes no family.
  SetAllStates(Qt::PartiallyChecked);
  const std::pair<int, int> icons[] = {
      {kIdShow, kIconShow}, {kIdHide, kIconHide}, {kIdLeave, kIconLeave}, {kIdApply, kIconApply}};
  for (const auto& [id, icon] : icons) {
    // The buttons were made in the constructor and are found again by their object name, which is
    // the id written in decimal.
    auto* button = findChild<QAbstractButton*>(QString::number(id));
    SetButtonIcon(button, icon);
    SetHandCursor(button);
  }
  return true;
}

namespace {

// The display flags of the families and of each of their objects, in order.
template <std::size_t N>
std::vector<std::uint32_t> DisplayFlags(CTvkObject* const (&families)[N])
{
  std::vector<std::uint32_t> flags;
  for (const CTvkObject* family : families) {
    flags.push_back(family->GetDisplayFlags());
    // A collection gives its own flags, then those of its objects: one with three parts gives four
    // values. A family that is not a collection gives one value. The fixed order lets OnApply
    // compare two such lists directly.
    if (const auto* collection = dynamic_cast<const CTvkCollection*>(family)) {
      for (int i = 0; i < collection->GetCount(); ++i) flags.push_back(collection->GetAt(i)->GetDisplayFlags());
    }
  }
  return flags;
}

}  // namespace

// The integer is cast to Qt::CheckState with no test, so it must be one of its three values. Only
// the boxes change; the mechanism waits for OnApply.
void CDlgSymbole::SetAllStates(int state)
{
  for (QCheckBox* box : m_boxes) box->setCheckState(static_cast<Qt::CheckState>(state));
}

void CDlgSymbole::OnApply()
{
  if (m_pMechanism == nullptr || !CTvkObject::IsValid(m_pMechanism)) return;
  // The order must be that of the boxes. The mechanism itself stands last, for the "Repère
  // général" box.
  CTvkObject* families[] = {&m_pMechanism->GetParts(), &m_pMechanism->GetLinks(), &m_pMechanism->GetLoads(),
                            &m_pMechanism->GetTrajectories(), m_pMechanism};
  // The flags are read before any SetVisible, to be compared with those read at the end. Showing a
  // family that is already fully visible gives equal lists, and the document is then not marked
  // modified.
  const std::vector<std::uint32_t> before = DisplayFlags(families);
  for (std::size_t i = 0; i < m_boxes.size(); ++i) {
    const Qt::CheckState state = m_boxes[i]->checkState();
    if (state != Qt::PartiallyChecked) families[i]->SetVisible(state == Qt::Checked ? TRUE : FALSE);
  }
  m_pMechanism->RefreshAll();
  // The visibility is stored with each object: a change marks the document modified.
  if (DisplayFlags(families) != before) m_pMechanism->OnModified(FALSE);
}

bool CDlgSymbole::OnCommand(int id)
{
  switch (id) {
    case kIdShow: SetAllStates(Qt::Checked); return true;
    case kIdHide: SetAllStates(Qt::Unchecked); return true;
    case kIdLeave: SetAllStates(Qt::PartiallyChecked); return true;
    case kIdApply: OnApply(); return true;
    // "Appliquer" does the same work but leaves the dialog open. Here the dialog is accepted even
    // when OnApply found no valid mechanism.
    case kIdOk: OnApply(); accept(); return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

// ---- CDlgDocument ----

CDlgDocument::FileChooser CDlgDocument::SetFileChooser(FileChooser chooser)
{
  // The previous function is returned so that the caller can put it back later. An empty one
  // brings back the default, so the stored function can be called without a test.
  FileChooser previous = Chooser();
  Chooser() = chooser ? std::move(chooser) : FileChooser(ChooseWithDialog);
  return previous;
}

CDlgDocument::Opener CDlgDocument::SetOpener(Opener opener)
{
  Opener previous = DocumentOpener();
  DocumentOpener() = opener ? std::move(opener) : CDlgDocument::Opener(OpenWithDesktop);
  return previous;
}

CDlgDocument::CDlgDocument(QWidget* parent) : CHelpDialog(kTemplate, parent)
{
  m_strCaption = L"Documents associés";
  auto* layout = new QVBoxLayout(this);
  m_list = Named(new QTreeWidget(this), kIdList);
  m_list->setColumnCount(2);
  m_list->setHeaderLabels({QStringLiteral("Document"), QStringLiteral("Type")});
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Sorting stays on, so an added item goes straight to its sorted place. Rebuild reads the rows
  // in that order, and GetDocuments gives the paths sorted, not in the order they were added.
  m_list->setSortingEnabled(true);
  m_list->sortByColumn(0, Qt::AscendingOrder);
  // Sorted by name, with no sort header: no arrow on "Document".
  m_list->header()->setSectionsClickable(false);
  m_list->header()->setSortIndicatorShown(false);
  m_list->setItemDelegate(new CGridLinesDelegate(m_list));
  m_list->setMinimumSize(420, 200);
  // "Document" two thirds of the client width, "Type" one third, whatever the list's size;
  // a path or type cut by its column shows whole in a tip.
  KeepClientShares(m_list, m_list->header(), {2, 1}, 3);
  ShowCellTips(m_list);
  layout->addWidget(m_list, 1);
  auto* row = new QHBoxLayout;
  CButtonST* add = AddButton(kIdAdd, QStringLiteral("&Ajouter"));
  CButtonST* remove = AddButton(kIdRemove, QStringLiteral("&Supprimer"));
  SetButtonIcon(add, kIconAdd);
  SetButtonIcon(remove, kIconRemove);
  SetHandCursor(add);
  SetHandCursor(remove);
  row->addWidget(add);
  row->addWidget(remove);
  row->addStretch(1);
  row->addWidget(AddButton(kIdOk, QStringLiteral("OK")));
  row->addWidget(AddButton(kIdCancel, QStringLiteral("Annuler")));
  layout->addLayout(row);
  // The double-clicked item is not passed on: the click has just selected it, and OnOpenDocument
  // takes the first selected item.
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnOpenDocument(); });
}

// For the folder /data/asm, /data/asm/a.txt gives a.txt, /data/docs/a.txt gives ../docs/a.txt, and
// /mnt/a.txt stays whole because its first folder differs. If either path is not absolute, the
// normalised file path is returned. The work is on the text alone, so the file need not exist.
std::wstring CDlgDocument::MakeRelativePath(const std::wstring& file, const std::wstring& folder)
{
  const fs::path path = tvk::WidePath(NormalizePath(file));
  const fs::path base = tvk::WidePath(NormalizePath(folder));
  if (!path.is_absolute() || !base.is_absolute()) return tvk::PathText(path);
  // Sharing no folder below the root: the path itself.
  auto p = path.begin(), b = base.begin();
  // Both paths are absolute, so each has at least its root as first element and can be advanced
  // once. After that the iterators stand on the first folder below the root; a path that is only
  // the root is at its end, which the next test catches before reading.
  ++p;
  ++b;
  if (p == path.end() || b == base.end() || *p != *b) return tvk::PathText(path);
  return tvk::PathText(path.lexically_relative(base));
}

// Only the extension is matched, so the file is not opened and a relative path or a missing file
// gets its type as well. The general type Qt gives to unknown extensions counts as unknown, and
// its column stays empty.
std::wstring CDlgDocument::TypeText(const std::wstring& path)
{
  static const QMimeDatabase database;
  const QMimeType type = database.mimeTypeForFile(QString::fromStdWString(path), QMimeDatabase::MatchExtension);
  if (!type.isValid() || type.isDefault()) return {};
  // The description in French whatever the system's language: the type's comment follows
  // the default locale, set to French for the reading.
  const QLocale previous;
  // The default locale is shared by the whole program, so it is put back right after the one
  // reading, with no return in between.
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  const QString comment = type.comment();
  QLocale::setDefault(previous);
  return comment.toStdWString();
}

// The paths are listed as given, without being made relative, and a repeated path is listed once.
void CDlgDocument::SetDocuments(const std::vector<std::wstring>& documents)
{
  m_list->clear();
  for (const std::wstring& document : documents) AddItem(document);
  Rebuild();
}

void CDlgDocument::AddItem(const std::wstring& path)
{
  // Names that differ only by case are two files here: both are listed.
  for (int i = 0; i < GetListItemCount(m_list); ++i) {
    // The exact text is compared: the same file given once as relative and once as absolute makes
    // two entries.
    if (m_list->topLevelItem(i)->text(0) == QString::fromStdWString(path)) return;
  }
  new CSortedTreeItem(m_list, QStringList{QString::fromStdWString(path), QString::fromStdWString(TypeText(path))});
}

// GetDocuments returns this copy and not the list, so each change of the list must end with a call
// to it.
void CDlgDocument::Rebuild()
{
  m_documents.clear();
  for (int i = 0; i < GetListItemCount(m_list); ++i) m_documents.push_back(m_list->topLevelItem(i)->text(0).toStdWString());
}

void CDlgDocument::OnAdd()
{
  // The chosen files are made relative to the base folder, so SetBaseFolder must come before any
  // adding.
  for (const std::wstring& file : Chooser()(this)) AddItem(MakeRelativePath(file, m_strBase));
  Rebuild();
}

void CDlgDocument::OnRemove()
{
  // selectedItems returns a separate list, so deleting does not disturb the loop. Deleting an item
  // also takes it out of the tree.
  for (QTreeWidgetItem* item : m_list->selectedItems()) delete item;
  Rebuild();
}

void CDlgDocument::OnOpenDocument()
{
  const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
  if (selected.isEmpty()) return;
  // A relative path is the assembly folder's; the current folder is left alone.
  const std::wstring path = selected.front()->text(0).toStdWString();
  // The path is resolved for opening only; the message below shows it as it is listed.
  if (DocumentOpener()(ResolvePath(path, m_strBase))) return;
  std::wstring text = kNoProgramText;
  text.replace(text.find(L"%s"), 2, path);
  CurrentModelContext().ShowMessage(text, tvk::ui::MessageIcon::None);
}

// OK and Annuler are left to the base class: adding and removing act on the dialog's own list, and
// OpenMechanismDialog copies it out after an acceptance.
bool CDlgDocument::OnCommand(int id)
{
  switch (id) {
    case kIdAdd: OnAdd(); return true;
    case kIdRemove: OnRemove(); return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

// ---- the requests ----

int OpenMechanismDialog(const DialogRequest& request, QWidget* parent)
{
  ModelContext& context = CurrentModelContext();
  // The object is checked for validity before the cast, because dynamic_cast reads the object
  // itself. A request with no valid mechanism falls back on the context's.
  auto* mechanism = CTvkObject::IsValid(request.object) ? dynamic_cast<CMechanism*>(request.object) : nullptr;
  if (mechanism == nullptr) mechanism = context.mechanism;
  // This dialog takes the mechanism of the current context in its constructor; the one in the
  // request plays no part.
  if (request.dialog == L"CChangeRefPos") return CChangeRefPos::CreateModeless(parent) != nullptr ? 1 : 0;
  if (request.dialog == L"CDlgChangeSupport") {
    if (mechanism == nullptr) return 0;
    CDlgChangeSupport* dialog = CDlgChangeSupport::CreateModeless(parent);
    // The dialog is null when another one is already open, and the request then returns 0.
    if (dialog != nullptr) dialog->SetMechanism(mechanism);
    return dialog != nullptr ? 1 : 0;
  }
  if (request.dialog == L"CDlgSymbole") {
    if (mechanism == nullptr) return 0;
    // Its menu item is always available: over the planar edition and the playing player too.
    CDlgSymbole dialog(parent);
    dialog.SetMechanism(mechanism);
    return RunCommandModal(dialog, CommandAvailability::kAlways) == QDialog::Accepted ? IDOK : IDCANCEL;
  }
  if (request.dialog == L"CDlgDocument") {
    // The caller's list comes and goes as one path a line.
    std::vector<std::wstring> documents;
    if (request.text != nullptr) {
      std::wistringstream in(*request.text);
      for (std::wstring line; std::getline(in, line);) {
        // Empty lines are skipped, so the newline that ends the list adds no empty document:
        // "a.txt\n\nb.txt\n" gives two paths.
        if (!line.empty()) documents.push_back(line);
      }
    }
    CDlgDocument dialog(parent);
    dialog.SetBaseFolder(context.documentFolder);
    dialog.SetDocuments(documents);
    // Any result but Accepted leaves the caller's text untouched.
    if (RunCommandModal(dialog) != QDialog::Accepted) return IDCANCEL;
    if (request.text != nullptr) {
      request.text->clear();
      // Each path ends with a newline, the last one too, which is the form read above.
      for (const std::wstring& document : dialog.GetDocuments()) *request.text += document + L"\n";
    }
    return IDOK;
  }
  return 0;
}

}  // namespace torvik_10102006

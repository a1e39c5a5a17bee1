// The study dialogs and the archive dialog: each a thin front end whose caller owns the data
// and changes it only after OK.
#include "addin/ui/study_dialogs.h"

#include "addin/host/fmview.h"
#include "addin/host/studylist.h"
#include "addin/model/casestudy.h"
#include "addin/model/options.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/list_columns.h"
#include "addin/ui/controls/list_ctrl.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/dialog_icons.h"
#include "addin/ui/modal_runner.h"
#include "numeric_controls/browse_button.h"
#include "platform/cad/interfaces.h"
#include "platform/texts/encoding.h"
#include "platform/ui/size_grip.h"
#include "shared/controls/buttonst.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace torvik_10102006 {

const wchar_t* const CMergeStudyDlg::kColumnTitle = L"Etudes";
const wchar_t* const CPassword::kWrongInput = L"Saisies incorrectes !!!";

namespace {

QString Text(const wchar_t* text) { return QString::fromWCharArray(text); }

// OK and Cancel at the right of a row, as the templates place them.
QHBoxLayout* OkCancelRow(CHelpDialog& dialog, const QString& ok = QStringLiteral("OK"),
                         const QString& cancel = QStringLiteral("Annuler"))
{
  // The stretch pushes both buttons to the right. Their ids, kIdOk and kIdCancel, are the ones
  // that the dialogs' OnCommand methods test; only the captions may differ, as with "Archiver".
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(dialog.AddButton(CHelpDialog::kIdOk, ok));
  row->addWidget(dialog.AddButton(CHelpDialog::kIdCancel, cancel));
  return row;
}

bool ChooseArchiveWithDialog(QWidget* parent, std::wstring& path)
{
  const QString chosen =
      QFileDialog::getSaveFileName(parent, QString(), QString::fromStdWString(path),
                                   QStringLiteral("Fichiers Archive (*.zip);;Tous les fichiers (*)"));
  // An empty name means that the user cancelled; the path is then left as it was given.
  if (chosen.isEmpty()) return false;
  path = chosen.toStdWString();
  return true;
}

// The default extension goes to a file name that has none, whatever dots its folders hold.
std::wstring WithArchiveExtension(const std::wstring& path)
{
  // Only the part after the last slash is searched for a dot. For "/a.b/plan" the slash is at 4
  // and the name starts at 5, so ".zip" is added; "/a/plan.old" already has an extension and "/a/"
  // has no name, so both come back unchanged.
  const std::size_t slash = path.find_last_of(L'/');
  const std::size_t name = slash == std::wstring::npos ? 0 : slash + 1;
  if (name >= path.size() || path.find(L'.', name) != std::wstring::npos) return path;
  return path + L".zip";
}

// The one chooser shared by all archive dialogs, returned by reference so that SetSaveChooser can
// replace it. As a local static it is made at the first call, whatever the order in which other
// globals are built.
CUnfragAndZipDlg::SaveChooser& ArchiveChooser()
{
  static CUnfragAndZipDlg::SaveChooser chooser = ChooseArchiveWithDialog;
  return chooser;
}

// The grid of a password dialog, its first row the study's name (1409, read-only).
QGridLayout* PasswordGrid(QDialog& dialog, const std::wstring& study)
{
  // The grid becomes the dialog's layout. Row 0 is taken by the study's name, so callers place
  // their own fields from row 1 on.
  auto* grid = new QGridLayout(&dialog);
  auto* name = Named(new QLineEdit(QString::fromStdWString(study), &dialog), 1409);
  name->setReadOnly(true);
  // The whole name shows, from its start.
  name->setMinimumWidth(name->fontMetrics().horizontalAdvance(name->text()) + 16);
  name->setCursorPosition(0);
  grid->addWidget(new QLabel(QStringLiteral("Etude"), &dialog), 0, 0);
  grid->addWidget(name, 0, 1);
  return grid;
}

// Runs the dialog modally and reduces every outcome other than Accepted to IDCANCEL, so callers
// need only compare with IDOK before they use the result.
int Result(QDialog& dialog) { return RunCommandModal(dialog) == QDialog::Accepted ? IDOK : IDCANCEL; }

}  // namespace

// ---- CConfigDlg ----

CConfigDlg::CConfigDlg(QWidget* parent) : CHelpDialog(kTemplate, parent)
{
  m_strCaption = L"Configurations";
  auto* layout = new QVBoxLayout(this);
  m_list = Named(new QListWidget(this), kIdList);
  // The list orders its entries itself, so a row number does not tell in which order a
  // configuration was added; the search in OnInitDialog works on the sorted rows.
  m_list->setSortingEnabled(true);
  layout->addWidget(m_list, 1);
  layout->addWidget(new QLabel(QString::fromUtf8("Configuration courante"), this));
  m_current = Named(new QLabel(this), kIdCurrent);
  layout->addWidget(m_current);
  layout->addLayout(OkCancelRow(*this));
  connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChange(); });
}

bool CConfigDlg::OnInitDialog()
{
  CHelpDialog::OnInitDialog();
  // Kept aside because selecting a row below runs OnSelectionChange, which overwrites
  // m_strConfiguration with the row's full text.
  const std::wstring given = m_strConfiguration;
  for (const std::wstring& name : m_names) m_list->addItem(new CSortedListItem(QString::fromStdWString(name)));
  if (!given.empty()) {
    // An entry that begins with the given name (without case), looked for from the second
    // entry on and round to the first, as a list box's search from entry 0 goes.
    const int count = m_list->count();
    // With three entries k = 1, 2, 3 visits rows 1, 2 and 0. An empty list skips the loop, so the
    // remainder is never taken by zero.
    for (int k = 1; k <= count; ++k) {
      const int i = k % count;
      if (m_list->item(i)->text().startsWith(QString::fromStdWString(given), Qt::CaseInsensitive)) {
        m_list->setCurrentRow(i);
        break;
      }
    }
  }
  // Puts the caller's name back after the search. Given "Base" with rows "Base" and "Base long",
  // the search stops at row 1, yet the current configuration must remain "Base" until the user
  // picks another row.
  m_strConfiguration = given;
  m_current->setText(QString::fromStdWString(m_strConfiguration));
  return true;
}

void CConfigDlg::OnSelectionChange()
{
  const QList<QListWidgetItem*> selected = m_list->selectedItems();
  // When the selection is cleared the last name chosen is kept, so OK still returns a
  // configuration.
  if (selected.isEmpty()) return;
  m_strConfiguration = selected.front()->text().toStdWString();
  m_current->setText(selected.front()->text());
}

// ---- CMergeStudyDlg ----

CMergeStudyDlg::CMergeStudyDlg(CCaseStudy* study, std::vector<CCaseStudy*> studies, QWidget* parent)
    : CHelpDialog(kTemplate, parent), m_pStudy(study), m_studies(std::move(studies))
{
  m_strCaption = L"Fusion d'études";
  auto* layout = new QVBoxLayout(this);
  m_list = Named(new CListCtrlEx(this), kIdList);
  m_list->setColumnCount(1);
  m_list->setHeaderLabels({Text(kColumnTitle)});
  // The one column spans the list, so that whole names show.
  m_list->header()->setStretchLastSection(true);
  m_list->SetGridLines(true);
  layout->addWidget(m_list, 1);
  // A push-like check box: pressed while duplicates are removed.
  auto* noDuplicates = Named(new CButtonST(this), kIdNoDuplicates);
  noDuplicates->setText(QString::fromUtf8("Dédoublonner"));
  noDuplicates->setCheckable(true);
  noDuplicates->SetCheck(m_nRemoveDuplicates != 0 ? 1 : 0);
  m_noDuplicates = noDuplicates;
  auto* row = new QHBoxLayout;
  row->addWidget(m_noDuplicates);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addLayout(OkCancelRow(*this));
  // Covers ticks changed by the box itself as well as those changed in OnClickList, since both
  // alter the item.
  connect(m_list, &QTreeWidget::itemChanged, this, [this] { UpdateOk(); });
  connect(m_list, &CListCtrlEx::command, this, [this](int id) { OnClickList(id); });
}

void CMergeStudyDlg::OnClickList(int id)
{
  // A click on an item's label in the first column toggles its check.
  QTreeWidgetItem* item = m_list->LastHitItem();
  // A click on the box is left to the tree, which toggles it; reacting to that here too would undo
  // it. Other commands from the list fall through and merely refresh the OK button.
  if (id == CListCtrlEx::kCmdLabelClick && item != nullptr && m_list->LastHitColumn() == 0) {
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
  UpdateOk();
}

bool CMergeStudyDlg::OnInitDialog()
{
  CHelpDialog::OnInitDialog();
  m_list->SetFullRowSelection(true);
  for (CCaseStudy* study : m_studies) {
    // Locked studies are not offered for merging. The rows can therefore be fewer than the entries
    // of m_studies, which is why each row carries its study's pointer instead of an index.
    if (study == nullptr || study->IsLocked()) continue;
    auto* item = new QTreeWidgetItem(m_list, {QString::fromStdWString(study->GetName())});
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(study)));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The study the dialog was opened for starts ticked, so one more tick enables OK. If that
    // study is null or locked nothing is ticked and two are needed.
    item->setCheckState(0, study == m_pStudy ? Qt::Checked : Qt::Unchecked);
  }
  SetButtonIcon(m_noDuplicates, kIconNoDuplicates);
  SetHandCursor(m_noDuplicates);
  UpdateOk();
  return true;
}

// A merge needs at least two studies, so OK follows the number of ticked rows. It is recounted
// from the list each time, and OnInitDialog calls it once for the starting state.
void CMergeStudyDlg::UpdateOk()
{
  int checked = 0;
  for (int i = 0; i < GetListItemCount(m_list); ++i) checked += m_list->topLevelItem(i)->checkState(0) == Qt::Checked;
  EnableItem(kIdOk, checked >= 2);
}

bool CMergeStudyDlg::OnCommand(int id)
{
  if (id == kIdOk) {
    // Cleared first, so that the result is the rows ticked at this OK and nothing is left from an
    // earlier one. The studies come out in the order of the list; Cancel leaves the previous
    // result untouched.
    m_chosen.clear();
    for (int i = 0; i < GetListItemCount(m_list); ++i) {
      QTreeWidgetItem* item = m_list->topLevelItem(i);
      if (item->checkState(0) == Qt::Checked) {
        m_chosen.push_back(static_cast<CCaseStudy*>(item->data(0, Qt::UserRole).value<void*>()));
      }
    }
    m_nRemoveDuplicates = m_noDuplicates->isChecked() ? 1 : 0;
  }
  return CHelpDialog::OnCommand(id);
}

// ---- CPassword ----

CPassword::CPassword(const std::wstring& study, const std::wstring& stored, QWidget* parent)
    : CHelpDialog(kTemplate, parent), m_strStudy(study), m_strStored(stored)
{
  m_strCaption = L"Mot de passe pour l'étude";
  QGridLayout* grid = PasswordGrid(*this, study);
  grid->addWidget(Named(new QLabel(QString::fromUtf8("Entrez votre mot de passe actuel"), this), kIdCurrentLabel), 1, 0);
  grid->addWidget(m_current = Named(new CSecureEdit(this), kIdCurrent), 1, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("Nouveau mot de passe"), this), 2, 0);
  grid->addWidget(m_new = Named(new CSecureEdit(this), kIdNew), 2, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("Confirmez le nouveau mot de passe"), this), 3, 0);
  grid->addWidget(m_confirm = Named(new CSecureEdit(this), kIdConfirm), 3, 1);
  grid->addLayout(OkCancelRow(*this), 4, 0, 1, 2);
}

bool CPassword::OnInitDialog()
{
  CHelpDialog::OnInitDialog();
  // With no stored password there is nothing to confirm, so the current field is greyed. It then
  // stays empty and equals the empty stored value in the comparison made by OnCommand.
  EnableItem(kIdCurrentLabel, !m_strStored.empty());
  EnableItem(kIdCurrent, !m_strStored.empty());
  return true;
}

bool CPassword::OnCommand(int id)
{
  if (id == kIdOk) {
    // Exact comparisons: the current password as stored, the new one as confirmed.
    if (m_current->m_strRealText != m_strStored || m_new->m_strRealText != m_confirm->m_strRealText) {
      CurrentModelContext().ShowMessage(kWrongInput, tvk::ui::MessageIcon::None);
      // Returning without the base method keeps the dialog open after the message, so the user can
      // correct the fields. The id still counts as handled.
      return true;
    }
    m_strNew = m_new->m_strRealText;
  }
  return CHelpDialog::OnCommand(id);
}

// ---- CUnlockPassword ----

CUnlockPassword::CUnlockPassword(const std::wstring& study, QWidget* parent) : CHelpDialog(kTemplate, parent)
{
  m_strCaption = L"Mot de passe pour l'étude";
  QGridLayout* grid = PasswordGrid(*this, study);
  grid->addWidget(new QLabel(QString::fromUtf8("Entrez le mot de passe"), this), 1, 0);
  grid->addWidget(m_password = Named(new CSecureEdit(this), kIdPassword), 1, 1);
  grid->addLayout(OkCancelRow(*this), 2, 0, 1, 2);
}

// Returns the text as typed. This dialog compares it with nothing; OpenStudyDialog passes it to
// the caller after OK.
std::wstring CUnlockPassword::GetTyped() const { return m_password->m_strRealText; }

// ---- CDlgEditor ----

CDlgEditor::CDlgEditor(QWidget* parent) : CHelpDialog(kTemplate, parent)
{
  m_strCaption = L"Zazizar";
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  m_text = Named(new QPlainTextEdit(this), kIdText);
  m_text->setMinimumSize(360, 200);
  layout->addWidget(m_text, 1);
  layout->addLayout(OkCancelRow(*this));
  // The size grip in the corner stays below the buttons.
  tvk::ui::KeepClearOfSizeGrip(*this);
}

void CDlgEditor::SetText(const std::wstring& text) { m_text->setPlainText(QString::fromStdWString(text)); }

// Qt gives line breaks back as a single newline character, so a text set with carriage return and
// newline pairs does not come back with them.
std::wstring CDlgEditor::GetText() const { return m_text->toPlainText().toStdWString(); }

// ---- CEditorChoiceDlg ----

CEditorChoiceDlg::CEditorChoiceDlg(QWidget* parent) : CHelpDialog(kTemplate, parent)
{
  m_strCaption = L"Choix de l'éditeur de courbes";
  auto* layout = new QVBoxLayout(this);
  m_first = Named(new QRadioButton(QString::fromUtf8("Ancienne version ( Torvik )"), this), kIdFirst);
  m_second = Named(new QRadioButton(QString::fromUtf8("Nouvelle version ( Dorsel SW )"), this), kIdSecond);
  auto* group = new QButtonGroup(this);
  // The group makes the two buttons exclusive, and its ids 0 and 1 are the values used by
  // SetChoice and GetChoice. The first is checked from the start, so one of the two is always
  // chosen.
  group->addButton(m_first, 0);
  group->addButton(m_second, 1);
  m_first->setChecked(true);
  layout->addWidget(m_first);
  layout->addWidget(m_second);
  // OK and Cancel are the dialog's own plain buttons: no icons, no hand cursor.
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (const auto& [id, text] : {std::pair{kIdOk, "OK"}, std::pair{kIdCancel, "Annuler"}}) {
    auto* button = Named(new QPushButton(QString::fromUtf8(text), this), id);
    button->setDefault(id == kIdOk);
    // These buttons are not made by AddButton, so their clicks are sent to OnCommand by hand. `id
    // = id` copies the structured binding, which could not be captured by name before C++20.
    connect(button, &QPushButton::clicked, this, [this, id = id] { OnCommand(id); });
    row->addWidget(button);
  }
  layout->addLayout(row);
}

// The base method is deliberately not called here, so the caption that is stored in m_strCaption
// has to be put on the window by this method.
bool CEditorChoiceDlg::OnInitDialog()
{
  // Only the caption: the buttons keep their plain look.
  setWindowTitle(QString::fromStdWString(m_strCaption));
  return true;
}

// Any value other than 1 selects the first editor. Checking one button unchecks the other through
// the group, so neither is ever unchecked directly.
void CEditorChoiceDlg::SetChoice(int choice) { (choice == 1 ? m_second : m_first)->setChecked(true); }

int CEditorChoiceDlg::GetChoice() const { return m_second->isChecked() ? 1 : 0; }

// ---- CUnfragAndZipDlg ----

CUnfragAndZipDlg::SaveChooser CUnfragAndZipDlg::SetSaveChooser(SaveChooser chooser)
{
  SaveChooser previous = ArchiveChooser();
  ArchiveChooser() = chooser ? std::move(chooser) : SaveChooser(ChooseArchiveWithDialog);
  return previous;
}

CUnfragAndZipDlg::CUnfragAndZipDlg(QWidget* parent) : CHelpDialog(kTemplate, parent)
{
  m_strCaption = L"Archivage";
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Fichier archive"), this));
  m_file = Named(new CTTEdit(this), kIdFile);
  m_file->setMinimumWidth(360);
  layout->addWidget(m_file);
  AttachTextButton(m_file, kCmdBrowse, QStringLiteral("..."), 24);
  if (auto* button = m_file->findChild<CBrowseButton*>()) {
    button->SetActive(true);
    // Sends the button's command to OnCommand, where kCmdBrowse opens the file chooser; the button
    // is attached to the edit and not to the dialog.
    connect(button, &CBrowseButton::command, this, [this](int id) { OnCommand(id); });
  }
  m_saveResults = Named(new QCheckBox(QString::fromUtf8("Sauvegarder les fichiers de résultats"), this), kIdSaveResults);
  m_defragment = Named(new QCheckBox(QString::fromUtf8("Défragmenter les fichiers SolidWorks"), this), kIdDefragment);
  layout->addWidget(m_saveResults);
  layout->addWidget(m_defragment);
  layout->addLayout(OkCancelRow(*this, QStringLiteral("Archiver"), QStringLiteral("Annuler")));
}

// Changes the member, the edit and its tooltip together; setting the edit alone would leave the
// tooltip with the former path.
void CUnfragAndZipDlg::SetArchiveName(const std::wstring& name)
{
  m_strArchive = name;
  m_file->setText(QString::fromStdWString(name));
  m_file->UpdateTooltipText(name);
}

bool CUnfragAndZipDlg::OnInitDialog()
{
  CHelpDialog::OnInitDialog();
  // The defragment box starts from the program's option at every opening, replacing what the
  // member held, whereas the results box shows the value already in m_nSaveResults.
  m_nDefragment = COptions::GetDefragBeforeArchive() != 0 ? 1 : 0;
  m_defragment->setChecked(m_nDefragment != 0);
  m_saveResults->setChecked(m_nSaveResults != 0);
  SetArchiveName(m_strArchive);
  return true;
}

// The text in the edit is where the chooser starts. On cancel, or when a chooser accepts but gives
// an empty path, the edit keeps its text. The ".zip" extension is added to a chosen name here,
// before it is shown.
void CUnfragAndZipDlg::OnBrowse()
{
  std::wstring path = m_file->text().toStdWString();
  m_strArchive = path;
  if (!ArchiveChooser()(this, path) || path.empty()) return;
  SetArchiveName(WithArchiveExtension(path));
}

// Browse is finished here and does not reach the base method, so the dialog stays open. On OK the
// edit and both boxes are read into the members first, because the caller reads the members and
// not the controls.
bool CUnfragAndZipDlg::OnCommand(int id)
{
  if (id == kCmdBrowse) {
    OnBrowse();
    return true;
  }
  if (id == kIdOk) {
    m_strArchive = m_file->text().toStdWString();
    m_nSaveResults = m_saveResults->isChecked() ? 1 : 0;
    m_nDefragment = m_defragment->isChecked() ? 1 : 0;
  }
  return CHelpDialog::OnCommand(id);
}

// ---- the requests ----

int OpenStudyDialog(const DialogRequest& request, QWidget* parent)
{
  // Null when the object is no longer valid or is not a case study. The password dialogs then show
  // an empty name, and the merge dialog ticks no row.
  auto* study = CTvkObject::IsValid(request.object) ? dynamic_cast<CCaseStudy*>(request.object) : nullptr;
  std::wstring ignored;
  // A request without a text writes into `ignored`, so the branches below need no null test; the
  // result is then simply dropped.
  std::wstring& text = request.text != nullptr ? *request.text : ignored;
  if (request.dialog == L"CConfigDlg") {
    CConfigDlg dialog(parent);
    dialog.SetConfiguration(text);
    if (const auto& document = CurrentModelContext().document) {
      for (const std::string& name : document->GetConfigurationNames()) dialog.AddConfiguration(tvk::Utf8ToWide(name));
    }
    const int result = Result(dialog);
    if (result == IDOK) text = dialog.GetConfiguration();
    return result;
  }
  if (request.dialog == L"CMergeStudyDlg") {
    std::vector<CCaseStudy*> studies;
    auto* view = dynamic_cast<CFMView*>(CurrentModelContext().notifier);
    // When the notifier is not a CFMView the list stays empty, and OK in the merge dialog cannot
    // be enabled.
    if (view != nullptr) {
      for (int i = 0; i < view->Studies().GetCount(); ++i) studies.push_back(view->Studies().GetAt(i));
    }
    // The dialog gets its own copy of the vector. The local one must keep its order, as the
    // indexes returned below are positions in it.
    CMergeStudyDlg dialog(study, studies, parent);
    const int result = Result(dialog);
    if (result != IDOK) return result;
    // The caller takes the chosen studies as their indexes in the tree, one a line, then
    // whether their duplicates are kept.
    text.clear();
    // Turns each chosen pointer back into its position in the full list, counting null and locked
    // studies that the dialog did not show. With studies A, B (locked) and C, choosing A and C
    // gives "0" and "2" on two lines.
    for (CCaseStudy* chosen : dialog.GetChosen()) {
      for (std::size_t i = 0; i < studies.size(); ++i) {
        if (studies[i] == chosen) text += std::to_wstring(i) + L"\n";
      }
    }
    if (dialog.GetRemoveDuplicates() == 0) text += std::wstring(CMergeStudyDlg::kKeepDuplicatesLine) + L"\n";
    return result;
  }
  if (request.dialog == L"CPassword") {
    // No parent: the password dialog stands on its own.
    CPassword dialog(study != nullptr ? study->GetName() : std::wstring(), text, nullptr);
    const int result = Result(dialog);
    // The text that came in as the stored password goes out as the new one; after Cancel it still
    // holds the stored password.
    if (result == IDOK) text = dialog.GetNewPassword();
    return result;
  }
  if (request.dialog == L"CUnlockPassword") {
    CUnlockPassword dialog(study != nullptr ? study->GetName() : std::wstring(), parent);
    const int result = Result(dialog);
    if (result == IDOK) text = dialog.GetTyped();
    return result;
  }
  if (request.dialog == L"CDlgEditor") {
    CDlgEditor dialog(parent);
    dialog.SetText(text);
    const int result = Result(dialog);
    if (result == IDOK) text = dialog.GetText();
    return result;
  }
  if (request.dialog == L"CEditorChoiceDlg") {
    CEditorChoiceDlg dialog(nullptr);
    // The starting choice comes from the request's mode, but the answer goes back as the text "1"
    // or "0".
    dialog.SetChoice(request.mode);
    const int result = Result(dialog);
    if (result == IDOK) text = dialog.GetChoice() == 1 ? L"1" : L"0";
    return result;
  }
  return 0;
}

}  // namespace torvik_10102006

// The load definition sheet and its kind and application objects pages.
#include "addin/ui/load_define_sheet.h"

#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/field_messages.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/load_data_pages.h"
#include "addin/ui/object_picking.h"
#include "platform/archive/archive.h"
#include "platform/archive/file.h"
#include "shared/utility/utility.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace torvik_10102006 {

// Runs the modeless wizard in which a load is created or modified, from the choice of its kind
// through the objects it acts on to its values. The kind and application objects pages exist from
// construction; the data page is made by the load's data object once the kind is settled, and
// remade when the kind changes. SetLoad must supply the load before the pages can settle or finish
// anything. Next moves the picked objects to the data page, and Finish checks the pages first and
// then writes them into the load. A new load belongs to the sheet until its collection holds it,
// while a modified one is edited in place with a serialized copy kept for cancelling.
const wchar_t* const CLoadDefineSheet::kNameUsed = L"Il y a déjà un effort portant le même nom !";
const wchar_t* const CLoadDefineSheet::kPartMissing = L"Il faut sélectionner une pièce !";
const wchar_t* const CLoadDefineSheet::kLinkMissing = L"Il faut sélectionner une liaison !";
const wchar_t* const CLoadDefineSheet::kPartsMissing = L"Il faut sélectionner deux pièces !";

namespace {

// The one open sheet: set by the constructor and cleared on closing or destruction, but only while
// it still points to the sheet that is going.
CLoadDefineSheet* g_loadSheet = nullptr;

constexpr int kPageWidth = 420, kPageHeight = 330;

const CLinkTypePage::KindButton kLoadKinds[] = {
    {20, 17716, L"Constant fixe"},
    {21, 17717, L"Constant lié à la pièce"},
    {26, 17722, L"Verin"},
    {27, 17723, L"Moteur"},
    {22, 17718, L"Variable fixe"},
    {23, 17719, L"Variable lié à la pièce"},
    {41, 17733, L"Verin variable"},
    {42, 17734, L"Moteur variable"},
    {28, 17724, L"Inconnu fixe"},
    {29, 17725, L"Inconnu lié à la pièce"},
    {30, 17726, L"Verin inconnu"},
    {31, 17727, L"Moteur inconnu"},
    {56, 17741, L"Ressort variable"},
    {57, 17743, L"Amortisseur variable"},
    {48, 17744, L"Barre de torsion"},
};

// Climbs the parent chain because a page need not be a direct child of the sheet. Gives null for a
// page outside a load sheet, which the callers accept by skipping the sheet's buttons.
CLoadDefineSheet* SheetOf(const QWidget* page)
{
  for (QWidget* up = page->parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (auto* sheet = dynamic_cast<CLoadDefineSheet*>(up)) return sheet;
  }
  return nullptr;
}

// The trailing digits of a name ("Effort12" gives "12").
std::wstring TrailingDigits(const std::wstring& name)
{
  // Walks back from the end while the characters are 0 to 9, so a name ending in a letter gives an
  // empty string and a name made of digits alone comes back whole.
  std::size_t start = name.size();
  while (start > 0 && name[start - 1] >= L'0' && name[start - 1] <= L'9') --start;
  return name.substr(start);
}

}  // namespace

// ---- kind page ----

CLoadTypePage::CLoadTypePage() { m_strHelpTopic = L"hlp_dlg_selection_type_effort"; }

// Counted from the table itself, so a row added there needs no change here.
int CLoadTypePage::GetKindCount() const { return static_cast<int>(std::size(kLoadKinds)); }

const CLinkTypePage::KindButton* CLoadTypePage::GetKindTable() const { return kLoadKinds; }

bool CLoadTypePage::OnSetActive()
{
  if (CLoadDefineSheet* sheet = SheetOf(this)) {
    sheet->SetWizardButtons(2);
    sheet->ShowControl(false);
    sheet->SetCancelText(L"Terminer");
  }
  return true;
}

// ---- application objects page ----

CLoadComponentPage::CLoadComponentPage() : CHelpPropertyPage(kTemplate)
{
  m_strHelpTopic = L"hlp_dlg_selection_application_effort";
  setMinimumSize(kPageWidth, kPageHeight);
  auto* label = new QLabel(QString::fromUtf8("Nom :"), this);
  label->setGeometry(8, 12, 60, 22);
  auto* name = Named(new QLineEdit(this), kIdName);
  name->setGeometry(70, 12, 250, 22);
  auto* group = Named(new QGroupBox(QString::fromUtf8("Appliqué sur la pièce"), this), kIdGroup);
  group->setGeometry(8, 46, 404, 150);
  m_list = Named(new CSymbolList(group), kIdList);
  m_list->setGeometry(10, 22, 384, 118);
  m_list->ShowIcons(false);
  m_list->EnableDeleteKey(true);
  // Connected with the page as context, so Qt drops the connection when the page is destroyed.
  connect(m_list, &CSymbolList::deleted, this, [this](int, CSymbolList*) { OnRowsDeleted(); });
}

bool CLoadComponentPage::OnInitDialog()
{
  m_list->SetHighlight(true);
  FillList();
  return true;
}

// Only the first accepted kind is looked at: 6 asks for parts, anything else, an empty list
// included, asks for a link. Kind 6 with a count of 1 gives the single part title, with a count of
// 2 the anchor parts title. CheckComponents chooses its refusal by the same tests, so the two must
// change together.
std::wstring CLoadComponentPage::GroupText() const
{
  if (m_kinds.empty() || m_kinds.front() != 6) return L"Appliqué sur la liaison";
  return m_count == 1 ? L"Appliqué sur la pièce" : L"Pièces d'ancrage";
}

bool CLoadComponentPage::OnSetActive()
{
  CLoadDefineSheet* sheet = SheetOf(this);
  if (sheet == nullptr) return true;
  // Must come first: settling the kind may empty the picked objects, change the title's kinds and
  // count, and create or drop the data page on which the button choice below depends.
  sheet->SettleKind();
  // Whatever precedes the trailing digits is replaced at each activation, so going back and
  // choosing another kind changes the name but keeps its number: "Effort12" becomes the new kind's
  // name followed by 12. A load being modified keeps its name.
  if (!sheet->IsModifying()) {
    // The kind's name and the number the collection gave the load.
    SetName(CLoad::GetKindName(sheet->GetTypePage().GetSelectedKind()) + TrailingDigits(GetName()));
  }
  sheet->SetWizardButtons(sheet->GetDataPage() != nullptr ? 3 : 5);
  sheet->ShowControl(false);
  sheet->SetCancelText(L"Annuler");
  if (auto* group = qobject_cast<QGroupBox*>(Item(kIdGroup))) group->setTitle(QString::fromStdWString(GroupText()));
  FillList();
  // The picked objects' components selected in the CAD model: a part's, a link's two parts'.
  ICadAssembly* assembly = CurrentModelContext().assembly;
  if (assembly != nullptr && !m_objects.empty()) {
    std::vector<std::wstring> components;
    for (CTvkObject* object : m_objects) {
      // The validity test comes before the casts because dynamic_cast reads the object, which must
      // still exist.
      if (!CTvkObject::IsValid(object)) continue;
      if (auto* part = dynamic_cast<CPart*>(object)) components.push_back(part->GetComponentName());
      if (auto* link = dynamic_cast<CLink*>(object)) {
        for (int i = 0; i < 2; ++i) {
          if (CPart* part = link->GetPart(i)) components.push_back(part->GetComponentName());
        }
      }
    }
    assembly->HighlightComponents(components);
  }
  return true;
}

// Empties the picked objects, as they were chosen under the former kinds. Objects to be kept must
// therefore be given with SetComponents after this call, the order SetLoad follows.
void CLoadComponentPage::SetComponentKinds(const std::vector<unsigned>& kinds, int count)
{
  m_kinds = kinds;
  m_count = count;
  m_objects.clear();
  FillList();
}

void CLoadComponentPage::SetComponents(const std::vector<CTvkObject*>& objects)
{
  m_objects = objects;
  FillList();
}

// Compares pointers without reading the object, so it can be called for one that is being
// destroyed. The rows on show are not refilled here.
void CLoadComponentPage::ForgetComponent(const CTvkObject* object)
{
  m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object), m_objects.end());
}

// Surrounding blanks are removed, so a name of blanks alone counts as empty.
std::wstring CLoadComponentPage::GetName() const
{
  auto* edit = qobject_cast<QLineEdit*>(Item(kIdName));
  return edit != nullptr ? edit->text().trimmed().toStdWString() : std::wstring();
}

void CLoadComponentPage::SetName(const std::wstring& name)
{
  if (auto* edit = qobject_cast<QLineEdit*>(Item(kIdName))) edit->setText(QString::fromStdWString(name));
}

// Objects no longer valid get no row, so a row's index need not match the object's index in
// m_objects; OnRowsDeleted matches by name for that reason.
void CLoadComponentPage::FillList()
{
  m_list->DeleteAllItems();
  for (CTvkObject* object : m_objects) {
    if (CTvkObject::IsValid(object)) m_list->AddItem(object->GetName());
  }
}

void CLoadComponentPage::OnObjectsPicked(const std::vector<CTvkObject*>& selection)
{
  if (PickObjectIntoList(selection, m_objects, m_kinds, static_cast<unsigned>(m_count), *m_list) != nullptr) FillList();
}

void CLoadComponentPage::OnRowsDeleted()
{
  // For every row gone, the first live object of its name is forgotten.
  std::vector<std::wstring> left;
  for (int i = 0; i < m_list->count(); ++i) left.push_back(m_list->item(i)->text().toStdWString());
  std::vector<CTvkObject*> kept;
  for (CTvkObject* object : m_objects) {
    if (!CTvkObject::IsValid(object)) continue;
    // Each remaining row accounts for one object and is then struck off. With objects P1 and P2
    // and only the row P2 left, P1 finds no row and is dropped while P2 is kept. Striking the row
    // off matters for equal names: one row left cannot keep two objects.
    auto it = std::find(left.begin(), left.end(), object->GetName());
    if (it == left.end()) continue;
    left.erase(it);
    kept.push_back(object);
  }
  m_objects = kept;
}

// Counts valid objects only, so one that has gone since it was picked does not satisfy the count.
// With two parts wanted and one still valid, the two parts refusal is shown. The message is shown
// here, so callers just stop on false.
bool CLoadComponentPage::CheckComponents() const
{
  int live = 0;
  for (CTvkObject* object : m_objects) live += CTvkObject::IsValid(object) ? 1 : 0;
  if (live >= m_count) return true;
  const wchar_t* refusal = CLoadDefineSheet::kPartsMissing;
  if (m_kinds.empty() || m_kinds.front() != 6) {
    refusal = CLoadDefineSheet::kLinkMissing;
  } else if (m_count == 1) {
    refusal = CLoadDefineSheet::kPartMissing;
  }
  CurrentModelContext().ShowMessage(refusal, tvk::ui::MessageIcon::Error);
  return false;
}

// ---- the sheet ----

CLoadDefineSheet* CLoadDefineSheet::GetOpen() { return g_loadSheet; }

CLoadDefineSheet* CLoadDefineSheet::Open(QWidget* parent)
{
  // A second request reuses the open sheet, returned to its kind page, and the parent passed is
  // then ignored.
  if (g_loadSheet != nullptr) {
    g_loadSheet->SetActivePage(0);
    return g_loadSheet;
  }
  auto* sheet = new CLoadDefineSheet(parent);
  if (!sheet->Create()) {
    // The constructor has already set g_loadSheet; deleting the sheet clears it again, so the next
    // Open starts afresh.
    delete sheet;
    return nullptr;
  }
  return sheet;
}

// Keeps the context in force at opening, which the handlers enter again through ModelContextScope
// because another may be current when they run. The order of the two AddPage calls fixes indexes 0
// and 1, on which Open and OnHelp rely; the data page is added after them.
CLoadDefineSheet::CLoadDefineSheet(QWidget* parent)
    : CModelessSheet(QString::fromUtf8("Ajout d'effort"), parent),
      m_typePage(new CLoadTypePage),
      m_componentPage(new CLoadComponentPage),
      m_context(&CurrentModelContext())
{
  setObjectName("CLoadDefineSheet");
  g_loadSheet = this;
  m_typePage->BuildBar();
  AddPage(m_typePage);
  AddPage(m_componentPage);
  SetWizardMode();
}

CLoadDefineSheet::~CLoadDefineSheet()
{
  // The page is deleted by hand only when the sheet reports that it gave it up.
  if (m_dataPage != nullptr && RemovePageOnClosing(m_dataPage)) delete m_dataPage;
  if (g_loadSheet == this) g_loadSheet = nullptr;
}

void CLoadDefineSheet::DropDataPage()
{
  if (m_dataPage != nullptr && RemovePage(m_dataPage)) delete m_dataPage;
  // A null pointer is what makes SettleKind build a page for the current data.
  m_dataPage = nullptr;
}

void CLoadDefineSheet::SetCancelText(const wchar_t* text)
{
  if (auto* cancel = findChild<QPushButton*>(QString::number(kIdCancel))) cancel->setText(QString::fromWCharArray(text));
}

void CLoadDefineSheet::SetLoad(CLoad* load, bool modify)
{
  ModelContextScope scope(*m_context);
  if (load == nullptr) return;
  // A new load left over from an earlier call was never taken by a collection, so it is destroyed
  // here.
  if (m_ownedLoad && m_ownedLoad.get() != load) m_ownedLoad.reset();
  m_load = load;
  m_modify = modify;
  m_ended = false;
  if (!modify) m_ownedLoad.reset(load);
  if (modify) {
    setWindowTitle(QString::fromUtf8("Modification d'effort"));
    // The copy is taken before the pages can change the load. CancelDefinition restores from it,
    // and Finish reads the former state back from it.
    CMemFile file;
    CArchive ar(file, CArchive::store);
    load->Serialize(ar);
    m_backup = file.Bytes();
  }
  // For later new loads in the same sheet the kind page keeps the user's last choice, which
  // SettleKind then applies to the new load.
  if (m_firstTime || modify) {
    m_typePage->SelectKind(load->GetKind());
    m_firstTime = false;
  }
  m_componentPage->SetName(load->GetName());
  if (CLoadData* data = load->GetData()) {
    std::vector<unsigned> kinds;
    int count = 1;
    data->GetComponentKinds(kinds, count);
    // Must precede SetComponents, since setting the kinds empties the objects.
    m_componentPage->SetComponentKinds(kinds, count);
    m_componentPage->SetComponents(data->GetComponents());
  }
  // A load the sheet edited before keeps no page of its own here.
  DropDataPage();
  HoldEdited();
  // The active page may not change when a load is set, so its activation is run by hand. On the
  // application objects page this settles the kind and builds the data page for the new load.
  if (CHelpPropertyPage* page = GetActivePage()) page->OnSetActive();
}

void CLoadDefineSheet::HoldEdited()
{
  // A new load is the sheet's own until its collection takes it: only a load of the
  // mechanism, modified in place, is held, with the objects the pages name.
  std::vector<CTvkObject*> held = m_componentPage->GetComponents();
  held.push_back(m_modify && !m_ended ? m_load : nullptr);
  // Runs up to the first null, so it relies on GetComponent giving null past the last object.
  for (int i = 0; m_dataPage != nullptr && m_dataPage->GetComponent(i) != nullptr; ++i) {
    held.push_back(m_dataPage->GetComponent(i));
  }
  HoldObjects(held);
}

// Only compares the load's pointer and never reads through it. Marking the definition ended makes
// CancelDefinition return at once, and the null load makes Finish and SettleKind do nothing.
void CLoadDefineSheet::ForgetObject(CTvkObject* object)
{
  if (object == m_load) {
    // Nothing is left to restore or to finish.
    m_load = nullptr;
    m_ended = true;
  }
  m_componentPage->ForgetComponent(object);
  if (m_dataPage != nullptr) m_dataPage->ForgetComponent(object);
}

// Brings the load, the accepted objects and the data page into line with the chosen kind.
// Returning with the same kind leaves the picked objects and the data page's entries alone; going
// from kind 20 to 27 empties the objects and replaces the page.
void CLoadDefineSheet::SettleKind()
{
  if (m_load == nullptr) return;
  const int kind = m_typePage->GetSelectedKind();
  // Must be worked out before SetKind, after which the two kinds would compare equal.
  const bool changed = kind != m_load->GetKind() || m_load->GetData() == nullptr;
  m_load->SetKind(kind, TRUE);
  CLoadData* data = m_load->GetData();
  if (changed) {
    std::vector<unsigned> kinds;
    int count = 1;
    if (data != nullptr) data->GetComponentKinds(kinds, count);
    // With no kinds given the page falls back to 6, so it asks for a part.
    if (kinds.empty()) kinds.push_back(6);
    m_componentPage->SetComponentKinds(kinds, count);
    DropDataPage();
  }
  // Also reached with an unchanged kind when SetLoad has dropped the page.
  if (m_dataPage == nullptr && data != nullptr) {
    m_dataPage = data->CreatePage();
    if (m_dataPage != nullptr) {
      // Raises each dimension to the common size without shrinking a larger one: a minimum of 460
      // by 300 becomes 460 by 330.
      m_dataPage->setMinimumSize(m_dataPage->minimumSize().expandedTo(QSize(kPageWidth, kPageHeight)));
      AddPage(m_dataPage, QString::fromUtf8("Définition de données"));
      m_dataPage->SetComponents(data->GetComponents());
      m_dataPage->LoadFromData(*data);
      // Comes last, because setting the objects can raise the changed flag and the load's stored
      // state is not a change by the user.
      m_dataPage->ClearChanged();
    }
  }
  RedrawView();
}

void CLoadDefineSheet::OnDataPageActive()
{
  if (m_dataPage != nullptr) m_dataPage->SetComponents(m_componentPage->GetComponents());
  RedrawView();
}

bool CLoadDefineSheet::CheckComponentPage()
{
  CMechanism* mechanism = CurrentModelContext().mechanism;
  const std::wstring name = m_componentPage->GetName();
  // The load itself is passed so that its own name does not count as taken when it is modified.
  // The name comes first, so one refusal is shown at a time.
  if (mechanism != nullptr && mechanism->GetLoads().IsNameUsedElsewhere(name, m_load)) {
    CurrentModelContext().ShowMessage(kNameUsed, tvk::ui::MessageIcon::Error);
    return false;
  }
  return m_componentPage->CheckComponents();
}

bool CLoadDefineSheet::OnCommand(int id)
{
  ModelContextScope scope(*m_context);
  switch (id) {
    case kIdWizardNext:
      if (GetActivePage() == m_componentPage) {
        // A refusal still returns true: the command is dealt with and the page stays in front.
        if (!CheckComponentPage()) return true;
        if (m_dataPage != nullptr) {
          OnDataPageActive();
          // The data page is the last one added, so its index is the count less one.
          SetActivePage(GetPageCount() - 1);
        }
        return true;
      }
      return CModelessSheet::OnCommand(id);
    case kIdWizardFinish:
      Finish();
      return true;
    default:
      return CModelessSheet::OnCommand(id);
  }
}

// All checks come before the first write, so a false return leaves the load as it was and the
// sheet open for correction.
bool CLoadDefineSheet::Finish()
{
  if (m_load == nullptr) return false;
  // A number that cannot be used is named before anything else is checked.
  if (m_dataPage != nullptr && !FieldsHold(*m_dataPage)) return false;
  if (!CheckComponentPage()) return false;
  if (m_dataPage != nullptr) {
    // The objects are handed over again so that Validate judges the current picks, whichever page
    // Finish was pressed on.
    m_dataPage->SetComponents(m_componentPage->GetComponents());
    if (!m_dataPage->Validate()) return false;
  }
  CLoad* load = m_load;
  if (m_modify) {
    // The load as it was, read into a temporary load whose end takes the old name out of
    // the objects the load acted on.
    CMechanism* mechanism = CurrentModelContext().mechanism;
    const int version = mechanism != nullptr ? mechanism->GetArchiveVersion() : CMechanism::kArchiveSchema;
    // The mechanism carries the current schema number while the copy is read. The catch below
    // falls through, so the former number is put back after a failed read too.
    if (mechanism != nullptr) mechanism->SetArchiveVersion(CMechanism::kArchiveSchema);
    try {
      // The temporary load ends with the try block, before the edited load takes its new name and
      // registers; otherwise its end could take out entries just made.
      auto previous = std::make_unique<CLoad>();
      CMemFile file(m_backup);
      CArchive ar(file, CArchive::load);
      previous->Serialize(ar);
      previous->ResolveReferences();
    } catch (const CArchiveException&) {
      // The copy is the sheet's own bytes; without it the old entries stay.
    }
    if (mechanism != nullptr) mechanism->SetArchiveVersion(version);
  }
  load->SetName(m_componentPage->GetName());
  if (CLoadData* data = load->GetData()) {
    data->SetComponents(m_componentPage->GetComponents());
    if (m_dataPage != nullptr) m_dataPage->SaveToData(*data);
  }
  // Follows the name, objects and values, so that the load registers in its final state.
  load->Register(TRUE);
  load->Verify();
  // Must precede the redraw, or the preview would still be drawn over the finished load.
  if (m_dataPage != nullptr) m_dataPage->StopPreview();
  RedrawView();
  ITreeNotifier* tree = CurrentModelContext().notifier;
  if (tree == nullptr) return true;
  if (m_modify) {
    load->OnModified();
    // Set before OnAdd, so that if the sheet closes there, CancelDefinition does not put the old
    // copy back over the confirmed changes.
    m_ended = true;
    CModelessSheet::OnAdd();
    return true;
  }
  // The tree puts the new load in its collection, which keeps it from now on.
  load->Refresh();
  CMechanism* mechanism = CurrentModelContext().mechanism;
  // Ownership is given up only once the collection is seen to hold the load. Otherwise the sheet
  // remains the owner, so the load is neither lost nor deleted twice.
  if (mechanism != nullptr && mechanism->GetLoads().Holds(load)) (void)m_ownedLoad.release();
  if (COptions::GetRepeatAdd() != 0) {
    // The sheet stays open for the next load. Until SetLoad brings it, the null pointer keeps a
    // second Finish from acting on the load just added.
    m_load = nullptr;
    HoldEdited();
    tree->PostParam(kCmdNewLoad, 0);
    return true;
  }
  m_ended = true;
  CModelessSheet::OnAdd();
  return true;
}

// Undoes the definition once. Both OnCancel and closeEvent call it, and m_ended makes the second
// call, or one after a confirmed Finish, do nothing.
void CLoadDefineSheet::CancelDefinition()
{
  if (m_ended) return;
  m_ended = true;
  if (!m_modify) {
    // A load never added keeps its number: the counter stays past the last number handed out.
    m_ownedLoad.reset();
    // Cleared together with the owner, since m_load pointed to the object just destroyed.
    m_load = nullptr;
  } else if (m_load != nullptr) {
    CMechanism* mechanism = CurrentModelContext().mechanism;
    const int version = mechanism != nullptr ? mechanism->GetArchiveVersion() : CMechanism::kArchiveSchema;
    // The same exchange of version numbers as in Finish, but here the copy is read back into the
    // edited load itself.
    if (mechanism != nullptr) mechanism->SetArchiveVersion(CMechanism::kArchiveSchema);
    try {
      CMemFile file(m_backup);
      CArchive ar(file, CArchive::load);
      m_load->Serialize(ar);
      m_load->ResolveReferences();
    } catch (const CArchiveException&) {
      // The copy is the sheet's own bytes; a failure leaves the load as it is.
    }
    if (mechanism != nullptr) mechanism->SetArchiveVersion(version);
    // Run whether or not the copy could be read, so the load is checked in whatever state it was
    // left.
    m_load->Verify();
  }
  RedrawView();
}

void CLoadDefineSheet::OnCancel()
{
  ModelContextScope scope(*m_context);
  CancelDefinition();
  CModelessSheet::OnCancel();
}

void CLoadDefineSheet::closeEvent(QCloseEvent* event)
{
  {
    // The inner block ends the scope before the base class handles the close.
    ModelContextScope scope(*m_context);
    CancelDefinition();
  }
  // Cleared already at closing, so an Open that comes before this object is destroyed builds a new
  // sheet instead of returning this one.
  if (g_loadSheet == this) g_loadSheet = nullptr;
  CModelessSheet::closeEvent(event);
}

void CLoadDefineSheet::OnHelp()
{
  const int index = GetActiveIndex();
  std::wstring topic;
  // Relies on the first two pages' fixed places. Further on, the topic comes from the data page,
  // as it can vary with the kind, and an empty topic opens nothing.
  if (index == 0) {
    topic = L"hlp_dlg_selection_type_effort";
  } else if (index == 1) {
    topic = L"hlp_dlg_selection_application_effort";
  } else if (m_dataPage != nullptr) {
    topic = m_dataPage->GetPageHelpTopic();
  }
  if (!topic.empty()) CUtility::OnHelp(topic.c_str());
}

void CLoadDefineSheet::OnOptions()
{
  ModelContextScope scope(*m_context);
  if (m_dataPage != nullptr) m_dataPage->OnOptions();
}

void CLoadDefineSheet::DrawOverlay()
{
  // Tested before the page is touched, because the preview is built on objects that may have gone
  // with their mechanism.
  if (HeldObjectGone()) return;
  if (m_dataPage != nullptr && GetActivePage() == m_dataPage) m_dataPage->DrawOverlay();
}

// Sends picks in the tree to the page in front, and a change of the CAD selection to the data page
// alone. The kind page receives neither.
void CLoadDefineSheet::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  if (HeldObjectGone()) return;
  ModelContextScope scope(*m_context);
  if (code == kCmdObjectsPicked && GetActivePage() == m_componentPage) {
    m_componentPage->OnObjectsPicked(selection);
  } else if (code == kCmdObjectsPicked && m_dataPage != nullptr && GetActivePage() == m_dataPage) {
    m_dataPage->OnObjectsPicked(selection);
  } else if (code == kCmdCadSelection && m_dataPage != nullptr && GetActivePage() == m_dataPage) {
    m_dataPage->OnSelectionChanged();
  }
  // A pick may have changed the objects the pages name, so the held set is brought up to date
  // after it.
  HoldEdited();
}

}  // namespace torvik_10102006

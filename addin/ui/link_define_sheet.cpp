// The link definition sheet and its kind and parts pages.
#include "addin/ui/link_define_sheet.h"

#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/services/advice.h"
#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/ui/dialog_icons.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/field_messages.h"
#include "addin/ui/link_data_page.h"
#include "addin/ui/object_picking.h"
#include "platform/archive/archive.h"
#include "platform/archive/file.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace torvik_10102006 {

const wchar_t* const CLinkDefineSheet::kNameUsed = L"Il y a déjà une liaison portant le même nom !";
const wchar_t* const CLinkDefineSheet::kPartsMissing = L"Il faut sélectionner les deux pièces !";

namespace {

CLinkDefineSheet* g_sheet = nullptr;

// The tree's 16-pixel kind pictures drawn twice as large on the kind buttons, where they
// stand for the kind as the tree's do.

// The pages' common size: the data pages' (the sheet does not change size between pages).
constexpr int kPageWidth = 420, kPageHeight = 330;
// The most kinds a kind page shows with their names on the buttons.
constexpr int kMaxKindsWithTexts = 20;

const CLinkTypePage::KindButton kLinkKinds[] = {
    {9, 17705, L"Ponctuelle"},
    {10, 17706, L"Linéaire annulaire"},
    {11, 17707, L"Linéaire rectiligne"},
    {13, 17708, L"Rotule"},
    {12, 17709, L"Appui plan"},
    {15, 17710, L"Pivot glissant"},
    {16, 17711, L"Glissière"},
    {14, 17712, L"Pivot"},
    {17, 17713, L"Hélicoïdale"},
    {18, 17714, L"Engrenage cylindrique"},
    {35, 17728, L"Engrenage conique"},
    {36, 17729, L"Roue / Vis - Engrenage gauche"},
    {19, 17715, L"Pignon / Crémaillère"},
    {37, 17730, L"Friction cylindrique"},
    {38, 17731, L"Friction conique"},
    {39, 17732, L"Friction cylindre / plan"},
    {52, 17736, L"Came"},
    {51, 17737, L"Généralisée"},
    {60, 17739, L"Lien souple"},
    {74, 17745, L"Glissière Anti Retour"},
    {73, 17746, L"Pivot Anti Retour"},
    {40, 17735, L"Encastrement"},
};

CLinkDefineSheet* SheetOf(const QWidget* page)
{
  for (QWidget* up = page->parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (auto* sheet = dynamic_cast<CLinkDefineSheet*>(up)) return sheet;
  }
  return nullptr;
}

}  // namespace

// ---- kind page ----

CLinkTypePage::CLinkTypePage(int templateId) : CHelpPropertyPage(templateId)
{
  m_strHelpTopic = L"hlp_dlg_selection_type_liaison";
  setMinimumSize(kPageWidth, kPageHeight);
}

int CLinkTypePage::GetKindCount() const { return static_cast<int>(std::size(kLinkKinds)); }

const CLinkTypePage::KindButton* CLinkTypePage::GetKindTable() const { return kLinkKinds; }

QPixmap CLinkTypePage::KindPictures() const
{
  return pictures::Bitmap(pictures::PictureOwner::Torvik, GetBitmapId());
}

void CLinkTypePage::BuildBar()
{
  if (m_bar != nullptr) return;
  const KindButton* table = GetKindTable();
  const int count = GetKindCount();
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(table[i].button);
  m_bar = new CTypeBarCtrl(this);
  m_bar->SetButtonBitmapSize(GetButtonSize());
  // Up to twenty kinds the buttons carry their names; beyond, their pictures and tooltips only.
  const bool texts = count <= kMaxKindsWithTexts;
  m_bar->CreateBar(kIdBar, ids, texts, KindPictures(), [table, count](int id) {
    for (int i = 0; i < count; ++i) {
      if (table[i].button == id) return std::wstring(table[i].tooltip);
    }
    return std::wstring();
  });
  const QSize client = minimumSize();
  // Many kinds go in a grid: four rows up to twenty kinds, five beyond. Each button is the
  // page's client size divided by the columns and the rows; a text is broken between words
  // under the picture.
  if (count > 12) {
    const int rows = count <= kMaxKindsWithTexts ? 4 : 5;
    const int columns = (count + rows - 1) / rows;
    m_bar->SetRows(rows, QSize(client.width() / columns, client.height() / rows));
  }
  m_bar->setGeometry(0, 0, client.width(), client.height());
  m_bar->SetCheckedIndex(0);
}

bool CLinkTypePage::OnInitDialog()
{
  BuildBar();
  if (m_pendingKind >= 0) SelectKind(m_pendingKind);
  EnableKinds(m_pendingEnable);
  return true;
}

bool CLinkTypePage::OnSetActive()
{
  if (CLinkDefineSheet* sheet = SheetOf(this)) {
    sheet->SetWizardButtons(2);
    sheet->ShowControl(false);
    sheet->SetCancelText(L"Terminer");
  }
  return true;
}

void CLinkTypePage::SelectKind(int kind)
{
  // A kind the page does not offer (a new object's, before any kind) leaves the selection.
  const KindButton* table = GetKindTable();
  int index = -1;
  for (int i = 0; i < GetKindCount(); ++i) {
    if (table[i].kind == kind) index = i;
  }
  if (index < 0) return;
  m_pendingKind = kind;
  if (m_bar != nullptr) m_bar->SetCheckedIndex(index);
}

int CLinkTypePage::GetSelectedKind() const
{
  const int index = m_bar != nullptr ? m_bar->GetCheckedIndex() : -1;
  if (index < 0 || index >= GetKindCount()) return m_bar == nullptr && m_pendingKind >= 0 ? m_pendingKind : 9;
  return GetKindTable()[index].kind;
}

void CLinkTypePage::EnableKinds(bool enable)
{
  m_pendingEnable = enable;
  if (m_bar != nullptr) m_bar->EnableAllButtons(enable);
}

// ---- parts page ----

CLinkPartPage::CLinkPartPage(int wizardButtons)
    : CHelpPropertyPage(kTemplate), m_wizardButtons(wizardButtons), m_context(&CurrentModelContext())
{
  m_strHelpTopic = L"hlp_dlg_selection_piece_liaison";
  setMinimumSize(kPageWidth, kPageHeight);
  auto* label = new QLabel(QString::fromUtf8("Nom :"), this);
  label->setGeometry(8, 12, 60, 22);
  auto* name = new QLineEdit(this);
  name->setObjectName(QString::number(kIdName));
  name->setGeometry(70, 12, 250, 22);
  auto* group = new QGroupBox(QString::fromUtf8("Entre les pièces"), this);
  group->setGeometry(8, 46, 404, 150);
  m_list = new CSymbolList(group);
  m_list->setObjectName(QString::number(kIdParts));
  m_list->setGeometry(10, 22, 384, 118);
  m_list->ShowIcons(false);
  connect(m_list, &CSymbolList::deleted, this, InContext(*m_context, [this](int, CSymbolList*) { OnRowsDeleted(); }));
  auto* advice = new CButtonST(this);
  advice->setObjectName(QString::number(kIdAdvice));
  advice->setToolTip(QString::fromUtf8("Conseils utiles"));
  advice->setGeometry(330, 12, 24, 22);
  advice->setFlat(true);
  pictures::SetButtonPicture(advice, pictures::PictureOwner::Torvik, 17884, 17883);
  SetHandCursor(advice);
  advice->hide();
  connect(advice, &QPushButton::clicked, this, [this] {
    ModelContextScope scope(*m_context);
    OnAdvice();
  });
}

std::wstring CLinkPartPage::SelectedKindName() const
{
  CLinkDefineSheet* sheet = SheetOf(this);
  return sheet != nullptr ? CLink::GetKindName(sheet->GetTypePage().GetSelectedKind()) : std::wstring();
}

bool CLinkPartPage::OnAdvice()
{
  const CAdvice* advice = GetAdviceLibrary();
  return advice != nullptr && advice->ShowItem(SelectedKindName());
}

void CLinkPartPage::HighlightParts()
{
  ICadAssembly* assembly = CurrentModelContext().assembly;
  if (assembly == nullptr || m_list->count() == 0) return;
  std::vector<std::wstring> components;
  for (CPart* part : {m_part1, m_part2}) {
    if (part != nullptr && static_cast<int>(components.size()) < m_list->count()) {
      components.push_back(part->GetComponentName());
    }
  }
  assembly->HighlightComponents(components);
}

bool CLinkPartPage::OnInitDialog()
{
  m_list->SetHighlight(true);
  FillList();
  return true;
}

bool CLinkPartPage::OnSetActive()
{
  CLinkDefineSheet* sheet = SheetOf(this);
  if (sheet == nullptr) return true;
  // A link whose kind has no data page is finished here.
  const CLink* link = sheet->GetLink();
  const bool noData = link != nullptr && link->GetData() != nullptr && sheet->GetDataPage() == nullptr &&
                      link->GetData()->GetClassName() == std::string("CElasticData");
  sheet->SetWizardButtons(noData ? 5 : m_wizardButtons);
  sheet->ShowControl(false);
  if (!sheet->IsModifying()) {
    // The kind's name followed by the first number no link of the mechanism has.
    const std::wstring kind = CLink::GetKindName(sheet->GetTypePage().GetSelectedKind());
    CMechanism* mechanism = CurrentModelContext().mechanism;
    for (int n = 1;; ++n) {
      const std::wstring name = kind + std::to_wstring(n);
      if (mechanism == nullptr || !mechanism->GetLinks().IsNameUsedElsewhere(name, nullptr)) {
        SetName(name);
        break;
      }
    }
  }
  // Advice on the kind, when its page is there to show.
  const CAdvice* advice = GetAdviceLibrary();
  ShowItem(kIdAdvice, advice != nullptr && advice->HasItemFile(SelectedKindName()));
  sheet->SetCancelText(L"Annuler");
  HighlightParts();
  return true;
}

std::wstring CLinkPartPage::GetName() const
{
  auto* edit = qobject_cast<QLineEdit*>(Item(kIdName));
  return edit != nullptr ? edit->text().trimmed().toStdWString() : std::wstring();
}

void CLinkPartPage::SetName(const std::wstring& name)
{
  if (auto* edit = qobject_cast<QLineEdit*>(Item(kIdName))) edit->setText(QString::fromStdWString(name));
}

void CLinkPartPage::SetParts(CPart* part1, CPart* part2)
{
  m_part1 = part1;
  m_part2 = part2 != part1 ? part2 : nullptr;
  FillList();
  if (CLinkDefineSheet* sheet = SheetOf(this)) sheet->HoldEdited();
}

void CLinkPartPage::ForgetPart(const CTvkObject* part)
{
  if (m_part1 == part) m_part1 = nullptr;
  if (m_part2 == part) m_part2 = nullptr;
}

void CLinkPartPage::FillList()
{
  m_list->DeleteAllItems();
  for (CPart* part : {m_part1, m_part2}) {
    if (part != nullptr) m_list->SetItemValue(m_list->AddItem(part->GetName()), part == m_part1 ? 0 : 1);
  }
}

void CLinkPartPage::OnObjectsPicked(const std::vector<CTvkObject*>& selection)
{
  std::vector<CTvkObject*> objects;
  for (CPart* part : {m_part1, m_part2}) {
    if (part != nullptr) objects.push_back(part);
  }
  if (PickObjectIntoList(selection, objects, {kTypePart}, 2, *m_list) == nullptr) return;
  SetParts(objects.size() > 0 ? dynamic_cast<CPart*>(objects[0]) : nullptr,
           objects.size() > 1 ? dynamic_cast<CPart*>(objects[1]) : nullptr);
}

void CLinkPartPage::OnRowsDeleted()
{
  // The parts whose rows went are forgotten; one left becomes the first.
  std::vector<CPart*> left;
  for (int i = 0; i < m_list->count(); ++i) {
    const std::wstring name = m_list->item(i)->text().toStdWString();
    for (CPart* part : {m_part1, m_part2}) {
      if (part != nullptr && part->GetName() == name) left.push_back(part);
    }
  }
  m_part1 = left.size() > 0 ? left[0] : nullptr;
  m_part2 = left.size() > 1 ? left[1] : nullptr;
  if (CLinkDefineSheet* sheet = SheetOf(this)) sheet->HoldEdited();
}

// ---- the sheet ----

CLinkDefineSheet* CLinkDefineSheet::GetOpen() { return g_sheet; }

CLinkDefineSheet* CLinkDefineSheet::Open(bool backAndNext, QWidget* parent)
{
  if (g_sheet != nullptr) {
    g_sheet->SetActivePage(0);
    return g_sheet;
  }
  auto* sheet = new CLinkDefineSheet(backAndNext, parent);
  if (!sheet->Create()) {
    delete sheet;
    return nullptr;
  }
  return sheet;
}

CLinkDefineSheet::CLinkDefineSheet(bool backAndNext, QWidget* parent)
    : CModelessSheet(QString::fromUtf8("Ajout de la liaison"), parent),
      m_typePage(new CLinkTypePage),
      m_partPage(new CLinkPartPage(backAndNext ? 3 : 2)),
      m_context(&CurrentModelContext())
{
  setObjectName("CLinkDefineSheet");
  g_sheet = this;
  m_typePage->BuildBar();
  AddPage(m_typePage);
  AddPage(m_partPage);
  SetWizardMode();
}

CLinkDefineSheet::~CLinkDefineSheet()
{
  if (m_dataPage != nullptr && RemovePageOnClosing(m_dataPage)) delete m_dataPage;
  if (g_sheet == this) g_sheet = nullptr;
}

void CLinkDefineSheet::SetCancelText(const wchar_t* text)
{
  if (auto* cancel = findChild<QPushButton*>(QString::number(kIdCancel))) cancel->setText(QString::fromWCharArray(text));
}

std::vector<std::uint8_t> CLinkDefineSheet::StoredBytes(CLink& link)
{
  CMemFile file;
  CArchive ar(file, CArchive::store);
  link.Serialize(ar);
  return file.Bytes();
}

void CLinkDefineSheet::SetLink(CLink* link, bool modify)
{
  ModelContextScope scope(*m_context);
  if (link == nullptr) return;
  // A new link the sheet was keeping and that no collection took goes.
  if (m_ownedLink && m_ownedLink.get() != link) m_ownedLink.reset();
  m_link = link;
  m_modify = modify;
  m_ended = false;
  if (!modify) m_ownedLink.reset(link);
  if (modify) {
    setWindowTitle(QString::fromUtf8("Modification de la liaison"));
    m_backup = StoredBytes(*link);
    m_unchanged.clear();
    m_kindChanged = false;
  }
  if (m_firstTime || modify) {
    if (link->GetData() != nullptr || modify) m_typePage->SelectKind(link->GetKind());
    m_savedMode = link->GetData() != nullptr ? link->GetData()->GetDefinitionMode() : 0;
    m_savedPoint = link->GetPoint();
    m_savedOrientation = link->GetOrientation();
    m_savedSwap = link->GetPlacementMode();
    m_savedInverted = link->GetFlip();
    m_firstTime = false;
  }
  m_partPage->SetName(link->GetName());
  m_partPage->SetParts(link->GetPart(0), link->GetPart(1));
  // A link that loads use keeps its kind.
  m_typePage->EnableKinds(link->GetLoadCount() == 0);
  HoldEdited();
  if (CHelpPropertyPage* page = GetActivePage()) page->OnSetActive();
}

void CLinkDefineSheet::HoldEdited()
{
  // A new link is the sheet's own until its collection takes it: only a link of the
  // mechanism, modified in place, is held.
  CLink* modified = m_modify && !m_ended ? m_link : nullptr;
  HoldObjects({modified, m_partPage->GetPart(0), m_partPage->GetPart(1)});
}

void CLinkDefineSheet::ForgetObject(CTvkObject* object)
{
  if (object == m_link) {
    // Nothing is left to restore or to finish.
    m_link = nullptr;
    m_ended = true;
  }
  m_partPage->ForgetPart(object);
}

bool CLinkDefineSheet::OnCommand(int id)
{
  ModelContextScope scope(*m_context);
  switch (id) {
    case kIdWizardNext:
      if (GetActivePage() == m_partPage) {
        if (!LeavePartsPage()) return true;
        if (m_dataPage != nullptr) SetActivePage(GetPageCount() - 1);
        // What the data page shows first (it may have tidied the link) is what "Terminer"
        // leaves unmodified.
        if (m_dataPage != nullptr && m_modify && !m_kindChanged && m_unchanged.empty()) TakeUnchangedState();
        return true;
      }
      return CModelessSheet::OnCommand(id);
    case kIdWizardFinish:
      if (GetActivePage() == m_partPage && m_dataPage == nullptr && !LeavePartsPage()) return true;
      Finish();
      return true;
    default:
      return CModelessSheet::OnCommand(id);
  }
}

bool CLinkDefineSheet::LeavePartsPage()
{
  CMechanism* mechanism = CurrentModelContext().mechanism;
  const std::wstring name = m_partPage->GetName();
  if (mechanism != nullptr && mechanism->GetLinks().IsNameUsedElsewhere(name, m_link)) {
    CurrentModelContext().ShowMessage(kNameUsed, tvk::ui::MessageIcon::Error);
    return false;
  }
  CPart* part1 = m_partPage->GetPart(0);
  CPart* part2 = m_partPage->GetPart(1);
  if (part1 == nullptr || part2 == nullptr) {
    CurrentModelContext().ShowMessage(kPartsMissing, tvk::ui::MessageIcon::Error);
    return false;
  }
  if (m_link == nullptr) return false;
  const int kind = m_typePage->GetSelectedKind();
  const bool changed = kind != m_link->GetKind() || m_link->GetData() == nullptr;
  m_link->SetKind(kind, TRUE);
  if (m_dataPage != nullptr && changed) {
    // The frame, mode and flags found so far go to the new kind's page.
    m_savedMode = m_dataPage->GetDefinitionMode();
    m_dataPage->GetFrame(m_savedPoint, m_savedOrientation);
    m_savedSwap = m_dataPage->GetSwapParts();
    m_savedInverted = m_dataPage->GetAxesInverted();
    RemovePage(m_dataPage);
    delete m_dataPage;
    m_dataPage = nullptr;
  }
  if (m_dataPage != nullptr) {
    m_dataPage->SetParts(part1, part2);
    return true;
  }
  CLinkData* data = m_link->GetData();
  m_dataPage = data != nullptr ? data->CreatePage() : nullptr;
  if (m_dataPage == nullptr) return true;
  m_dataPage->setMinimumSize(m_dataPage->minimumSize().expandedTo(QSize(kPageWidth, kPageHeight)));
  AddPage(m_dataPage, QString::fromUtf8("Définition de données géométriques"));
  m_dataPage->SetParts(part1, part2);
  m_dataPage->SetDefinitionMode(m_savedMode);
  m_dataPage->SetFrame(m_savedPoint, m_savedOrientation);
  m_dataPage->SetSwapParts(m_savedSwap);
  m_dataPage->SetAxesInverted(m_savedInverted);
  m_dataPage->LoadFromData(*data);
  m_dataPage->SetFriction(m_link->GetFriction());
  m_dataPage->SetModifyMode(m_modify);
  // A link of another kind is changed whatever follows.
  if (m_modify && changed) {
    m_kindChanged = true;
    m_unchanged.clear();
  }
  return true;
}

bool CLinkDefineSheet::Finish()
{
  if (m_link == nullptr) return false;
  // A number that cannot be used is named before anything else is checked.
  if (m_dataPage != nullptr && (!FieldsHold(*m_dataPage) || !m_dataPage->Validate())) return false;
  CLink* link = m_link;
  link->Register(FALSE);
  ApplyPages(*link);
  link->Register(TRUE);
  if (m_dataPage != nullptr && link->GetData() != nullptr) {
    m_dataPage->GetFrame(m_savedPoint, m_savedOrientation);
    link->SwapParts(m_dataPage->GetSwapParts() != 0 ? TRUE : FALSE);
  }
  if (link->GetKind() == 60) link->Verify();
  ITreeNotifier* tree = CurrentModelContext().notifier;
  if (tree == nullptr) return true;
  if (m_modify) {
    // "Terminer" with nothing changed leaves the assembly unmodified.
    if (StoredBytes(*link) != (m_unchanged.empty() ? m_backup : m_unchanged)) link->OnModified();
    m_ended = true;
    CModelessSheet::OnAdd();
    return true;
  }
  // The tree puts the new link in its collection, which keeps it from now on.
  link->Refresh();
  CMechanism* mechanism = CurrentModelContext().mechanism;
  if (mechanism != nullptr && mechanism->GetLinks().Holds(link)) (void)m_ownedLink.release();
  if (COptions::GetRepeatAdd() != 0) {
    m_link = nullptr;
    HoldEdited();
    tree->PostParam(kCmdNewLink, 0);
    return true;
  }
  m_ended = true;
  CModelessSheet::OnAdd();
  return true;
}

void CLinkDefineSheet::ApplyPages(CLink& link)
{
  link.SetName(m_partPage->GetName());
  link.SetPart(0, m_partPage->GetPart(0));
  link.SetPart(1, m_partPage->GetPart(1));
  if (m_dataPage == nullptr || link.GetData() == nullptr) return;
  m_dataPage->SaveToData(*link.GetData());
  link.GetFriction().Copy(m_dataPage->GetFriction());
  CTvkPoint3d point;
  CTvkMatrix3x3 orientation;
  m_dataPage->GetFrame(point, orientation);
  link.SetPoint(point);
  link.SetOrientation(orientation);
  link.SetFlip(m_dataPage->GetAxesInverted());
}

void CLinkDefineSheet::RestoreLink(const std::vector<std::uint8_t>& bytes)
{
  // The copy was written in the current form, whatever the mechanism was read from.
  CMechanism* mechanism = CurrentModelContext().mechanism;
  const int version = mechanism != nullptr ? mechanism->GetArchiveVersion() : CMechanism::kArchiveSchema;
  if (mechanism != nullptr) mechanism->SetArchiveVersion(CMechanism::kArchiveSchema);
  try {
    m_link->Register(FALSE);
    CMemFile file(bytes);
    CArchive ar(file, CArchive::load);
    m_link->Serialize(ar);
    m_link->ResolveReferences();
    m_link->Register(TRUE);
  } catch (const CArchiveException&) {
    // The copy is the sheet's own bytes; a failure leaves the link as it is.
  }
  if (mechanism != nullptr) mechanism->SetArchiveVersion(version);
}

void CLinkDefineSheet::TakeUnchangedState()
{
  // The pages as they first show the link may tidy it (the mates that cannot make its kind
  // are not offered): "Terminer" from here writes that, which is no change of the user's.
  const std::vector<std::uint8_t> held = StoredBytes(*m_link);
  ApplyPages(*m_link);
  m_unchanged = StoredBytes(*m_link);
  RestoreLink(held);
}

void CLinkDefineSheet::CancelDefinition()
{
  if (m_ended) return;
  m_ended = true;
  if (!m_modify) {
    m_ownedLink.reset();
    m_link = nullptr;
  } else if (m_link != nullptr) {
    if (m_dataPage != nullptr && m_link->GetData() != nullptr) m_dataPage->OnDefinitionCancelled(*m_link->GetData());
    RestoreLink(m_backup);
    m_link->Verify();
  }
  RedrawView();
}

void CLinkDefineSheet::OnCancel()
{
  ModelContextScope scope(*m_context);
  CancelDefinition();
  CModelessSheet::OnCancel();
}

void CLinkDefineSheet::closeEvent(QCloseEvent* event)
{
  // Closing the window is a cancel unless the sheet has ended already; a closed sheet is
  // no longer the one to open again.
  {
    ModelContextScope scope(*m_context);
    CancelDefinition();
  }
  if (g_sheet == this) g_sheet = nullptr;
  CModelessSheet::closeEvent(event);
}

void CLinkDefineSheet::OnOptions()
{
  if (m_dataPage != nullptr) m_dataPage->OnOptions();
}

void CLinkDefineSheet::DrawOverlay()
{
  if (HeldObjectGone()) return;
  if (m_dataPage != nullptr && GetActivePage() == m_dataPage) m_dataPage->DrawOverlay();
}

void CLinkDefineSheet::OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection)
{
  if (HeldObjectGone()) return;
  ModelContextScope scope(*m_context);
  if (code == kCmdObjectsPicked && GetActivePage() == m_partPage) {
    m_partPage->OnObjectsPicked(selection);
  } else if (code == kCmdCadSelection && m_dataPage != nullptr && GetActivePage() == m_dataPage) {
    m_dataPage->OnSelectionChanged();
  }
}

}  // namespace torvik_10102006

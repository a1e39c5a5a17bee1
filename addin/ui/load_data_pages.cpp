// The load data pages: their controls, the exchange with the kind data, the previews drawn
// from a kind data object filled with the page's values, and their checks before Finish.
#include "addin/ui/load_data_pages.h"

#include "addin/ui/load_page_helpers.h"
#include "platform/texts/encoding.h"

#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/services/model_context.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/load_spring_dialog.h"
#include "addin/ui/modal_runner.h"
#include "addin/ui/modeless_sheet.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/field_check.h"
#include "shared/controls/smallcontrols.h"
#include "shared/preview/stavelodialog.h"
#include "shared/preview/viewtip.h"
#include "shared/splines/spline.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <utility>

namespace torvik_10102006 {

using namespace load_pages;

namespace {

// One hook serves every page that browses for a curve. The function-local static is built on first
// call, so SetBrowseHook may be called from anywhere, even during static initialisation. While it
// is empty, OnBrowseCurve opens the real dialog.
CVariableDataBasePage::BrowseHook& Hook()
{
  static CVariableDataBasePage::BrowseHook hook;
  return hook;
}

}  // namespace

// ---- base page ----

CLoadDataPage::CLoadDataPage(int templateId, QWidget* parent)
    : CHelpPropertyPage(templateId, parent), m_context(&CurrentModelContext())
{
  m_strHelpTopic = L"hlp_dlg_donnee_effort";
  setMinimumSize(kPageWidth, 330);
}

CLoadDataPage::~CLoadDataPage() = default;

// Climbs the parents to the nearest CModelessSheet, as the page need not be its direct child. In
// another window the sheet calls are skipped, but the page still becomes active, which is what
// lets DrawOverlay draw.
bool CLoadDataPage::OnSetActive()
{
  for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (auto* sheet = dynamic_cast<CModelessSheet*>(up)) {
      sheet->SetWizardButtons(5);
      sheet->ShowControl(HasOptions());
      break;
    }
  }
  m_active = true;
  return true;
}

// Draws nothing until the page has been active. Either slot may be null, after a reset or when the
// data object built only one list, so each is tested.
void CLoadDataPage::DrawOverlay()
{
  if (!m_active) return;
  for (const auto& list : m_preview) {
    if (list) list->DrawPacked(COptions::GetTemporaryColour(), true);
  }
}

// m_changed is raised here but not lowered: the force and jack pages lower it in OnSetActive.
// Until then a repeat call with the same objects still counts as a change. The comparison covers
// order, so {A, B} followed by {B, A} is a change too. Derived pages call this first and read
// m_changed to decide whether their picks must go.
void CLoadDataPage::SetComponents(const std::vector<CTvkObject*>& objects)
{
  if (objects != m_components) m_changed = true;
  if (m_changed) m_components = objects;
}

// Null for an index outside the list, which callers take to mean that the component is not chosen
// yet.
CTvkObject* CLoadDataPage::GetComponent(int i) const
{
  return i >= 0 && i < static_cast<int>(m_components.size()) ? m_components[static_cast<std::size_t>(i)] : nullptr;
}

// Objects are compared by address and not dereferenced. Entries after the removed one move down,
// so component 1 becomes component 0 when the first one goes. m_changed is left as it is.
void CLoadDataPage::ForgetComponent(const CTvkObject* object)
{
  m_components.erase(std::remove(m_components.begin(), m_components.end(), object), m_components.end());
}

// Without a mechanism the length is 0, which PreviewFrom takes as nothing to draw.
double CLoadDataPage::SymbolLength()
{
  CMechanism* mechanism = Mechanism();
  return mechanism != nullptr ? mechanism->GetSymbolLength() : 0.0;
}

// The common end of every BuildPreview: the caller fills a temporary data object, and only the
// display lists built from it are kept. With a length below kMinimumSymbol the function returns
// before the resets, so lists built earlier remain. Past that test both slots are emptied first,
// so a kind that fills only one leaves no stale second list.
void CLoadDataPage::PreviewFrom(const CLoadData& data)
{
  const double length = SymbolLength();
  if (std::fabs(length) < kMinimumSymbol) return;
  m_preview[0].reset();
  m_preview[1].reset();
  data.BuildDisplayLists(m_preview, length);
}

// ---- unknown and known loads ----

const wchar_t* const CInconnuDataPage::kNoPoint =
    L"Aucun objet valide n'est sélectionné pour définir le point de réduction !";
const wchar_t* const CInconnuDataPage::kBothNull = L"La résultante et le moment ne peuvent être tous nuls !";

CInconnuDataPage::CInconnuDataPage(int templateId) : CLoadDataPage(templateId)
{
  m_strHelpTopic = L"hlp_dlg_inconnu";
  m_points = MakeList(this, kIdPoints, "Point de réduction", 8, 8, 200, 130);
  m_frames = MakeList(this, kIdFrames, "Repère de référence", 212, 8, 200, 130);
  m_resultantGroup = Named(new QGroupBox(QString::fromUtf8("Direction de la résultante"), this), kIdResultantGroup);
  m_resultantGroup->setGeometry(8, 144, 200, 110);
  m_momentGroup = Named(new QGroupBox(QString::fromUtf8("Direction du moment"), this), kIdMomentGroup);
  m_momentGroup->setGeometry(212, 144, 200, 110);
  const int ids[6] = {kIdRx, kIdRy, kIdRz, kIdMx, kIdMy, kIdMz};
  // Indices 0 to 2 are the resultant's X, Y, Z and 3 to 5 the moment's; GetResultantEdits,
  // GetMomentEdits and LoadFromData rely on this order. For i = 4 the group is the moment's, i % 3
  // is 1, so the label is "Y :", the row stands at 22 + 28 = 50 and the field name is "Moment Y".
  for (int i = 0; i < 6; ++i) {
    QGroupBox* group = i < 3 ? m_resultantGroup : m_momentGroup;
    MakeLabel(group, 0, i % 3 == 0 ? "X :" : i % 3 == 1 ? "Y :" : "Z :", 10, 22 + 28 * (i % 3), 30);
    m_edits[i] = MakeEdit(group, ids[i], 44, 22 + 28 * (i % 3), 140);
    kinomat::SetField(m_edits[i], std::wstring(i < 3 ? L"Résultante " : L"Moment ") + L"XYZ"[i % 3]);
    *m_edits[i] = 0.0;
    // Connected after the edit has its zero, so that assignment cannot start a preview while the
    // page is half built. The handler enters the context taken when the page was constructed,
    // since the signal can arrive while another one is current.
    connect(m_edits[i], &CNotifyEdit::notifyEditChange, this, [this](int) {
      ModelContextScope scope(*m_context);
      BuildPreview();
      RedrawView();
    });
  }
  for (CSymbolList* list : {m_points, m_frames}) {
    list->EnableDeleteKey(true);
    // Both lists share this handler; the captured pointer tells which of them lost rows.
    connect(list, &CSymbolList::deleted, this, [this, list](int, CSymbolList*) {
      ModelContextScope scope(*m_context);
      OnRowsDeleted(list == m_points ? kIdPoints : kIdFrames);
    });
  }
  // A list pressed, or given the focus, takes the next picks, empty as it may be.
  WatchPickTarget(*m_points, InContext(*m_context, [this] { SetActiveList(kIdPoints); }));
  WatchPickTarget(*m_frames, InContext(*m_context, [this] { SetActiveList(kIdFrames); }));
}

bool CInconnuDataPage::OnInitDialog()
{
  SetActiveList(kIdPoints);
  return true;
}

// m_activeList decides whether the next CAD picks become the point or the frame in
// OnSelectionChanged. The highlight shows the same choice, so the two must change together.
void CInconnuDataPage::SetActiveList(int id)
{
  m_activeList = id;
  m_points->SetHighlight(id == kIdPoints);
  m_frames->SetHighlight(id == kIdFrames);
}

// Empty when component 0 is absent or is not a CPart.
std::wstring CInconnuDataPage::PartComponent() const
{
  auto* part = dynamic_cast<CPart*>(GetComponent(0));
  return part != nullptr ? part->GetComponentName() : std::wstring();
}

bool CInconnuDataPage::OnSetActive()
{
  FillLists();
  // The picked point and frame entities added to the CAD selection.
  ICadAssembly* assembly = ActiveAssembly();
  // Frame entities are highlighted only along with point entities. Both sets go in one call, whose
  // last argument is true here, while the jack page passes false to replace the selection.
  if (assembly != nullptr && !m_pointEntities.empty()) {
    std::vector<std::wstring> names = m_pointEntities;
    names.insert(names.end(), m_frameEntities.begin(), m_frameEntities.end());
    assembly->HighlightEntities(names, true);
  }
  // The change of components has been dealt with. From here on, SetComponents with the same
  // objects keeps the picks.
  m_changed = false;
  CLoadDataPage::OnSetActive();
  BuildPreview();
  RedrawView();
  return true;
}

// Two sets are kept for each list: the entities, which are everything picked and get a row, and
// the names, which are those the analysis kept and get their row checked. A row left unchecked is
// a pick that does not define the point or the frame.
void CInconnuDataPage::FillLists()
{
  FillEntityList(*m_points, m_pointEntities, PartComponent());
  CheckEntityRows(*m_points, m_pointNames);
  FillEntityList(*m_frames, m_frameEntities);
  CheckEntityRows(*m_frames, m_frameNames);
}

// Call this before LoadFromData: a change of components clears the entities and names that loading
// fills in. m_point keeps its coordinates, but with m_pointNames empty Validate refuses until a
// point is picked again.
void CInconnuDataPage::SetComponents(const std::vector<CTvkObject*>& objects)
{
  CLoadDataPage::SetComponents(objects);
  if (!m_changed) return;
  // Another part: its point and frame are to be picked again.
  m_pointEntities.clear();
  m_frameEntities.clear();
  m_pointNames.clear();
  m_frameNames.clear();
  m_frame.SetToIdentity();
  FillLists();
  BuildPreview();
  RedrawView();
}

CTvkVector3d CInconnuDataPage::GetResultantEdits() const
{
  return CTvkVector3d(*m_edits[0], *m_edits[1], *m_edits[2]);
}

CTvkVector3d CInconnuDataPage::GetMomentEdits() const
{
  return CTvkVector3d(*m_edits[3], *m_edits[4], *m_edits[5]);
}

// Runs after each edit, pick or component change. The values go through a local CConnuData, so the
// load being edited is not touched before SaveToData.
void CInconnuDataPage::BuildPreview()
{
  // Drawn at the page's point, picked or not: the typed resultant and moment show as typed.
  CConnuData preview;
  preview.SetReductionPoint(m_point);
  preview.SetFrame(m_frame);
  preview.SetResultant(GetResultantEdits());
  preview.SetMoment(GetMomentEdits());
  PreviewFrom(preview);
}

// Turns m_pointEntities into m_point and m_pointNames. Without an assembly or a component it
// returns before the clear, so names already held stay.
void CInconnuDataPage::AnalysePoint()
{
  ICadAssembly* assembly = ActiveAssembly();
  if (assembly == nullptr || GetComponent(0) == nullptr) return;
  // Only the entity the point stands on is held: picks that give no point hold none (the
  // point stays where it was, and the page refuses to finish).
  m_pointNames.clear();
  if (m_pointEntities.empty()) return;
  std::vector<std::uint16_t> flags(m_pointEntities.size(), 1);
  std::vector<std::array<double, 3>> points;
  // Both the returned count and the vector are tested before points[0] is read. When the picks
  // give several points, the first is the reduction point.
  if (assembly->AnalysePoints({PartComponent()}, m_pointEntities, flags, points) > 0 && !points.empty()) {
    m_point.SetCoord(points[0][0], points[0][1], points[0][2]);
    m_pointNames = KeptNames(*assembly, m_pointEntities);
  }
}

// The frame goes back to identity first, so unless FindFrame succeeds the load is expressed in the
// assembly's frame. A caller that wants the old frame back must copy it beforehand, as
// LoadFromData does.
void CInconnuDataPage::AnalyseFrame()
{
  m_frame.SetToIdentity();
  ICadAssembly* assembly = ActiveAssembly();
  if (assembly == nullptr) return;
  // Only the entity the frame stands on is held: picks that make no frame hold none and
  // leave the assembly's frame.
  m_frameNames.clear();
  if (m_frameEntities.empty()) return;
  std::vector<std::uint16_t> flags(m_frameEntities.size(), 1);
  std::array<double, 12> frame{};
  if (assembly->FindFrame(m_frameEntities, flags, frame)) {
    m_frame.SetValue(frame.data());
    m_frameNames = KeptNames(*assembly, m_frameEntities);
  }
}

// A new selection replaces the active list's entities instead of adding to them. It then goes
// through the analysis, which decides the held names, the lists, which show them, and the preview.
// FillLists has to follow the analysis, or the checks would show the former names.
void CInconnuDataPage::OnSelectionChanged()
{
  ICadAssembly* assembly = ActiveAssembly();
  if (assembly == nullptr) return;
  std::vector<std::wstring> picked;
  if (m_activeList == kIdPoints) {
    // Point picks are limited to the part, so without one there is nothing to mark. Frame picks
    // pass empty component names and need no part.
    if (GetComponent(0) == nullptr) return;
    assembly->MarkSelectedEntities(PartComponent(), L"", picked);
    m_pointEntities = picked;
    AnalysePoint();
  } else {
    assembly->MarkSelectedEntities(L"", L"", picked);
    m_frameEntities = picked;
    AnalyseFrame();
  }
  FillLists();
  RefreshPreviewAfter(m_activeList);
  RedrawView();
}

// Emptying the point list removes the symbol instead of redrawing it at the old point. A change in
// the frame list redraws in any case, even with no point listed.
void CInconnuDataPage::RefreshPreviewAfter(int listId)
{
  if (listId == kIdPoints && m_pointEntities.empty()) {
    m_preview[0].reset();
    m_preview[1].reset();
    return;
  }
  BuildPreview();
}

// The list widget already shows what is left, so the entities are read back from it and only the
// checks are set again. The analysis runs anew because the deleted row may have been the one that
// gave the point or the frame.
void CInconnuDataPage::OnRowsDeleted(int listId)
{
  const std::vector<std::wstring> left = EntityNamesOf(listId == kIdPoints ? *m_points : *m_frames);
  if (listId == kIdPoints) {
    m_pointEntities = left;
    AnalysePoint();
    CheckEntityRows(*m_points, m_pointNames);
  } else {
    m_frameEntities = left;
    AnalyseFrame();
    CheckEntityRows(*m_frames, m_frameNames);
  }
  RefreshPreviewAfter(listId);
  RedrawView();
}

// Tests the held names and not the picks: a listed entity that gives no point is not enough. The
// frame is optional. One non-zero vector suffices, so a resultant of (0, 0, 0) with a moment of
// (0, 0, 5) passes. The first failed check ends the validation.
bool CInconnuDataPage::Validate()
{
  if (!Holds(!m_pointNames.empty(), kNoPoint)) return false;
  return Holds(!GetResultantEdits().IsNull() || !GetMomentEdits().IsNull(), kBothNull);
}

// Stores the held names only, so picks that defined nothing are dropped. Data of a kind not
// derived from CInconnuData is left untouched.
void CInconnuDataPage::SaveToData(CLoadData& data)
{
  auto* load = dynamic_cast<CInconnuData*>(&data);
  if (load == nullptr) return;
  load->SetPointNames(m_pointNames);
  load->SetFrameNames(m_frameNames);
  load->SetReductionPoint(m_point);
  load->SetFrame(m_frame);
  load->SetResultant(GetResultantEdits());
  load->SetMoment(GetMomentEdits());
}

// The components must be set beforehand: component 0 decides whether the stored names are analysed
// again, and a later change of components would clear what is loaded here. Entities and names
// start out equal, and the analysis may then reduce the names.
void CInconnuDataPage::LoadFromData(CLoadData& data)
{
  auto* load = dynamic_cast<CInconnuData*>(&data);
  if (load == nullptr) return;
  m_point = load->GetReductionPoint();
  m_frame = load->GetFrame();
  m_pointNames = load->GetPointNames();
  m_frameNames = load->GetFrameNames();
  m_pointEntities = m_pointNames;
  m_frameEntities = m_frameNames;
  // The stored names analysed again as the model is now: those that no longer give the point
  // or the frame stay listed but are not held; the stored point and frame stay then.
  if (GetComponent(0) != nullptr) {
    AnalysePoint();
    if (!m_frameEntities.empty()) {
      // AnalyseFrame begins by resetting m_frame to identity, so the stored frame is copied first
      // and put back when no frame entity is held.
      const CTvkMatrix3x3 stored = m_frame;
      AnalyseFrame();
      if (m_frameNames.empty()) m_frame = stored;
    }
  }
  const CTvkVector3d r = load->GetResultant();
  const CTvkVector3d m = load->GetMoment();
  const double values[6] = {r.x, r.y, r.z, m.x, m.y, m.z};
  for (int i = 0; i < 6; ++i) *m_edits[i] = values[i];
  FillLists();
}

// Same fields, checks and exchange as the page for unknown loads; only the titles, the units and
// the help topic differ. The numbers are now magnitudes in N and N.m and not just a direction.
CConnuDataPage::CConnuDataPage()
{
  m_strHelpTopic = L"hlp_dlg_constant";
  m_resultantGroup->setTitle(QString::fromUtf8("Résultante ( N )"));
  m_momentGroup->setTitle(QString::fromUtf8("Moment ( N.m )"));
  for (int i = 0; i < 6; ++i) m_edits[i]->SetUnit(i < 3 ? L"N" : L"N.m");
}

// ---- the curve parameter mixin ----

const wchar_t* const CVariableDataBasePage::kBadLink = L"Le nom de la liaison paramètre n'est pas correct !";
const wchar_t* const CVariableDataBasePage::kNoFreedom = L"Sélectionnez une liaison d'un autre type, s.v.p !";
const wchar_t* const CVariableDataBasePage::kNoComponent = L"Le composant de liaison paramètre n'est pas sélectionné !";
const wchar_t* const CVariableDataBasePage::kBadFile = L"Fichier de données incorrect !";

// Returns the hook that was set before, so the caller can put it back afterwards. Setting an empty
// hook brings the dialog back.
CVariableDataBasePage::BrowseHook CVariableDataBasePage::SetBrowseHook(BrowseHook hook)
{
  return std::exchange(Hook(), std::move(hook));
}

// Must run in the page's constructor before any other method of this class, because they use
// m_page, the buttons and the edits without testing them all. The controls belong to the page or
// its group, and Qt deletes them. The browse button is not connected here: each page does that
// itself, as the quantity its curve holds differs.
void CVariableDataBasePage::BuildParameterControls(CLoadDataPage* page, int x, int y, const char* fileLabel, int fileY)
{
  m_page = page;
  ModelContext& context = page->Context();
  auto* group = Named(new QGroupBox(QString::fromUtf8("Paramètre"), page), kIdGroup);
  group->setGeometry(x, y, 404, 84);
  MakeLabel(group, 0, "Type:", 8, 20, 40);
  const char* texts[3] = {"Temps", "Position", "Vitesse"};
  const int ids[3] = {kIdTime, kIdPosition, kIdVelocity};
  for (int i = 0; i < 3; ++i) {
    m_kindButtons[i] = Named(new QRadioButton(QString::fromUtf8(texts[i]), group), ids[i]);
    m_kindButtons[i]->setGeometry(50 + 110 * i, 20, 108, 22);
    // The page as context object makes Qt drop the connection when the page is destroyed, so the
    // captured pointer is not used after that. The clicked signal comes from the user and not from
    // setChecked, which is why InitControls calls ShowLinkControls itself.
    QObject::connect(m_kindButtons[i], &QRadioButton::clicked, page, InContext(context, [this] { OnParameterKindChanged(); }));
  }
  MakeLabel(group, kIdLinkLabel, "Liaison:", 8, 50, 50);
  m_linkEdit = Named(new CColorEdit(group), kIdLink);
  m_linkEdit->setGeometry(60, 50, 140, 22);
  WatchPickTarget(*m_linkEdit, InContext(context, [this] { ActivateLinkEdit(); }));
  QObject::connect(m_linkEdit, &QLineEdit::textChanged, page, InContext(context, [this] { OnLinkNameChanged(); }));
  MakeLabel(group, kIdComponentLabel, "Composant:", 210, 50, 74);
  m_componentBox = Named(new QComboBox(group), kIdComponent);
  m_componentBox->setGeometry(286, 50, 110, 22);
  // The item data holds the freedom bit, not the row number. Index -1, sent when the box has no
  // current item, is ignored so that the last chosen component is kept.
  QObject::connect(m_componentBox, &QComboBox::currentIndexChanged, page, InContext(context, [this](int index) {
    if (index >= 0) m_component = m_componentBox->itemData(index).toInt();
  }));
  auto* browse = Named(new QPushButton(QString::fromUtf8(fileLabel), page), kIdBrowse);
  browse->setGeometry(x, fileY, 100, 24);
  m_fileEdit = Named(new CStaveloLineEdit(page), kIdFile);
  m_fileEdit->setGeometry(x + 106, fileY, 298, 22);
}

// The labels have no member of their own, so all four controls are found by their object name,
// which is the id as text. m_alwaysHideLink wins over the caller's request.
void CVariableDataBasePage::ShowLinkControls(bool show)
{
  if (m_alwaysHideLink) show = false;
  for (int id : {kIdLinkLabel, kIdLink, kIdComponentLabel, kIdComponent}) {
    if (QWidget* item = m_page->findChild<QWidget*>(QString::number(id))) item->setVisible(show);
  }
}

// The edit becomes the target for picks, then OnLinkEditActive lets the page take the highlight
// off its lists. LeaveLinkEdit is the way back, called when a list takes over.
void CVariableDataBasePage::ActivateLinkEdit()
{
  m_linkEdit->SetActive(true);
  OnLinkEditActive();
}

void CVariableDataBasePage::LeaveLinkEdit() { m_linkEdit->SetActive(false); }

// A null m_link means the curve depends on time. With a link, mode 1 is position and any other
// value velocity. The argument says whether the link edit is the target for picks at the start.
void CVariableDataBasePage::InitControls(bool active)
{
  m_linkEdit->SetActive(active);
  if (m_link == nullptr) {
    m_kindButtons[0]->setChecked(true);
  } else {
    m_kindButtons[m_mode == 1 ? 1 : 2]->setChecked(true);
  }
  ShowLinkControls(m_link != nullptr);
}

// If several links are selected, the last one wins. Only the text is set: its textChanged signal
// runs OnLinkNameChanged, which finds the link and fills the component box, so a picked name and a
// typed one take the same path.
void CVariableDataBasePage::OnPickLink(const std::vector<CTvkObject*>& selection)
{
  CLink* picked = nullptr;
  for (CTvkObject* object : selection) {
    if (auto* link = dynamic_cast<CLink*>(object)) picked = link;
  }
  if (picked != nullptr && m_linkEdit->text().toStdWString() != picked->GetName()) {
    m_linkEdit->setText(QString::fromStdWString(picked->GetName()));
  }
}

// Runs at every keystroke, so an unfinished name usually gives a null link and an empty box.
// m_component survives that and is selected again once a link offers it.
void CVariableDataBasePage::OnLinkNameChanged()
{
  m_link = FindLink(m_linkEdit->text().toStdWString());
  // Adding the first item to an empty combo box makes it current, and the box's handler would then
  // overwrite m_component before the loop has looked for it. With the signals blocked, m_component
  // has to be set by hand at the end.
  const QSignalBlocker blocker(m_componentBox);
  m_componentBox->clear();
  if (m_link == nullptr) return;
  const int mask = m_link->GetFreedomMask();
  int chosen = -1;
  // Tests the six bits 1, 2, 4, 8, 16 and 32. A mask of 33 gives two items, for bits 1 and 32. If
  // m_component is 32, chosen is 1 and that item is selected; if it is 4, chosen stays -1, the
  // first item is taken and m_component becomes 1.
  for (int bit = 1; bit <= 32; bit <<= 1) {
    if ((mask & bit) == 0) continue;
    std::wstring text;
    m_link->GetAxisText(bit, text, FALSE);
    m_componentBox->addItem(QString::fromStdWString(text), bit);
    if (bit == m_component) chosen = m_componentBox->count() - 1;
  }
  if (m_componentBox->count() > 0) {
    m_componentBox->setCurrentIndex(chosen >= 0 ? chosen : 0);
    m_component = m_componentBox->currentData().toInt();
  }
}

// Only shows or hides the link controls. m_link stays, so returning from time to position finds
// the link as it was; ValidateParameter is what clears it for time.
void CVariableDataBasePage::OnParameterKindChanged() { ShowLinkControls(!m_kindButtons[0]->isChecked()); }

// The && stops at the first failure, so an empty name gets only the noFile text. The file's
// content is not read here; OnBrowseCurve checks it when a file is chosen.
bool CVariableDataBasePage::CheckCurveFile(const std::wstring& file, const wchar_t* noFile, const wchar_t* missing)
{
  return Holds(!file.empty(), noFile) && Holds(FileExists(file), missing);
}

// Gives an empty string when the page has no such edit, so SaveParameter can ask for both files on
// every page. Trimming makes a name of spaces count as no file.
std::wstring CVariableDataBasePage::GetFile(bool second) const
{
  QLineEdit* edit = second ? m_secondFileEdit : m_fileEdit;
  return edit != nullptr ? edit->text().trimmed().toStdWString() : std::wstring();
}

// The quantity tells CSpline::IsDataFileOk what the curve must hold: the pages pass 3 for a
// resultant or a thrust and 4 for a moment or a torque. The edit changes only when a file was
// chosen and accepted; otherwise its text stays.
void CVariableDataBasePage::OnBrowseCurve(int quantity, bool second)
{
  // The dialog runs its own event loop, during which the page may be destroyed. QPointer then
  // turns null, where a plain pointer would dangle.
  const QPointer<QLineEdit> edit = second ? m_secondFileEdit : m_fileEdit;
  if (edit == nullptr) return;
  const std::wstring initial = edit->text().toStdWString();
  std::wstring chosen;
  // The hook replaces the dialog: it receives the current path and returns the chosen one, or an
  // empty string for no choice.
  if (Hook()) {
    chosen = Hook()(initial);
  } else {
    // The dialog previews curve files with a viewer of its own. It is no child of the page:
    // the sheet, closed while it runs, would delete it under its own frame.
    CCurveViewer viewer;
    // m_pViewer is shared by all such dialogs and points here to a local object. It must be put
    // back before this block ends, or the next dialog would use a destroyed viewer.
    CViewer* previous = std::exchange(CStaveloDialog::m_pViewer, &viewer);
    CStaveloDialog dialog(true, L"crb", initial.empty() ? nullptr : initial.c_str(),
                          CStaveloDialog::kPathMustExist | CStaveloDialog::kFileMustExist,
                          L"Fichiers courbe (*.crb; *.grh) |*.crb; *.grh|Fichiers texte (*.txt)|*txt|"
                          L"Tous les fichiers (*.*)|*.*||");
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.DoModal() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      chosen = dialog.selectedFiles().front().toStdWString();
    }
    CStaveloDialog::m_pViewer = previous;
  }
  // The page gone meanwhile, the choice has nowhere to go.
  if (chosen.empty() || edit == nullptr) return;
  // Members may be read only after the test of the edit, since this object is part of the page and
  // is gone when the page is. Without a link the mask is 0.
  const int mask = m_link != nullptr ? m_component : 0;
  if (!CSpline::IsDataFileOk(chosen, quantity, mask)) {
    CurrentModelContext().ShowMessage(kBadFile, tvk::ui::MessageIcon::Error);
    return;
  }
  edit->setText(QString::fromStdWString(chosen));
}

// More than a check: it sets the m_link, m_component and m_mode that SaveParameter writes, so it
// must succeed before saving. For time it clears the link and accepts at once. Otherwise each test
// relies on the one before: a link is found, it has a free axis, and an axis is selected. The mode
// becomes 1 for position and 0 for velocity.
bool CVariableDataBasePage::ValidateParameter()
{
  if (m_kindButtons[0]->isChecked()) {
    m_link = nullptr;
    return true;
  }
  m_link = FindLink(m_linkEdit->text().toStdWString());
  if (!Holds(m_link != nullptr, kBadLink)) return false;
  if (!Holds(m_componentBox->count() > 0, kNoFreedom)) return false;
  if (!Holds(m_componentBox->currentIndex() >= 0, kNoComponent)) return false;
  m_component = m_componentBox->currentData().toInt();
  m_mode = m_kindButtons[1]->isChecked() ? 1 : 0;
  return true;
}

// Writes the members as the last validation left them, while the file names come straight from the
// edits. A null link stores a curve over time.
void CVariableDataBasePage::SaveParameter(CVariableDataBase& data)
{
  data.SetLink(m_link);
  data.SetComponent(m_component);
  data.SetMode(m_mode);
  data.SetSecondCurveFile(GetFile(true));
  data.SetCurveFile(GetFile(false));
}

// The component and the mode are taken over only with a link; for time data the page keeps its
// own. m_component must be set before OnLinkNameChanged, which looks for it among the link's free
// axes and falls back to the first.
void CVariableDataBasePage::LoadParameter(CVariableDataBase& data)
{
  m_link = data.GetLink();
  if (m_link != nullptr) {
    m_component = data.GetComponent();
    m_mode = data.GetMode();
  }
  {
    // Blocked so that setText does not run OnLinkNameChanged through its signal. The explicit call
    // that follows runs it exactly once, even when the text has not changed.
    const QSignalBlocker blocker(m_linkEdit);
    m_linkEdit->setText(m_link != nullptr ? QString::fromStdWString(m_link->GetName()) : QString());
  }
  OnLinkNameChanged();
  if (m_fileEdit != nullptr) m_fileEdit->setText(QString::fromStdWString(data.GetCurveFile()));
  if (m_secondFileEdit != nullptr) m_secondFileEdit->setText(QString::fromStdWString(data.GetSecondCurveFile()));
  // The parameter's buttons follow the data; the link edit keeps the state its page gave it.
  InitControls(m_linkEdit->IsActive());
}

// ---- variable force or moment ----

const wchar_t* const CVariableDataPage::kNoResultantFile =
    L"Aucun fichier de courbe n'est sélectionné pour définir la résultante !";
const wchar_t* const CVariableDataPage::kResultantFileMissing = L"Fichier de définition de la résultante non trouvé !";
const wchar_t* const CVariableDataPage::kNoMomentFile =
    L"Aucun fichier de courbe n'est sélectionné pour définir le moment !";
const wchar_t* const CVariableDataPage::kMomentFileMissing = L"Fichier de définition du momemt non trouvé !";

// Moves the browse button and the file edit made by BuildParameterControls into a titled group, so
// it must be called after it. Their coordinates are then relative to the group. Calling it while
// the page is still being built matters, because setParent hides a widget that is already visible.
void CVariableDataBasePage::GroupCurveFile(CLoadDataPage* page, const char* title, int top)
{
  auto* group = new QGroupBox(QString::fromUtf8(title), page);
  group->setGeometry(8, top, 404, 52);
  QWidget* browse = page->findChild<QWidget*>(QString::number(kIdBrowse));
  browse->setParent(group);
  browse->setGeometry(8, 20, 100, 24);
  m_fileEdit->setParent(group);
  m_fileEdit->setGeometry(114, 21, 282, 22);
}

CVariableDataPage::CVariableDataPage() : CVariablePage<CInconnuDataPage>(17803)
{
  m_strHelpTopic = L"hlp_dlg_variable";
  setMinimumSize(kPageWidth, 430);
  BuildParameterControls(this, 8, 258, "Résultante...", 348);
  // The two curve files, each with its browse button, in the group "Fichiers de courbe".
  auto* files = new QGroupBox(QString::fromUtf8("Fichiers de courbe"), this);
  files->setGeometry(8, 344, 404, 80);
  auto* second = Named(new QPushButton(QString::fromUtf8("Moment..."), files), kIdBrowseSecond);
  m_secondFileEdit = Named(new CStaveloLineEdit(files), kIdSecondFile);
  // The first row is the resultant's and the second the moment's, at 20 and 48 for the buttons and
  // one pixel lower for the edits. The first pair was placed on the page by BuildParameterControls
  // and moves into the group here.
  const std::pair<QWidget*, QWidget*> rows[] = {{Item(kIdBrowse), m_fileEdit}, {second, m_secondFileEdit}};
  for (int i = 0; i < 2; ++i) {
    rows[i].first->setParent(files);
    rows[i].first->setGeometry(8, 20 + 28 * i, 100, 24);
    rows[i].second->setParent(files);
    rows[i].second->setGeometry(114, 21 + 28 * i, 282, 22);
  }
  connect(qobject_cast<QPushButton*>(Item(kIdBrowse)), &QPushButton::clicked, this, [this] {
    ModelContextScope scope(*m_context);
    OnBrowseCurve(3);
  });
  // The second flag sends the choice to the moment's edit; the quantity is 4 here and 3 for the
  // resultant above.
  connect(second, &QPushButton::clicked, this, [this] {
    ModelContextScope scope(*m_context);
    OnBrowseCurve(4, true);
  });
}

// The link edit starts inactive because the point list takes the first picks. The sheet's normal
// width is measured here, before any widening, and Widen does nothing as long as that width is not
// positive.
bool CVariableDataPage::OnInitDialog()
{
  CInconnuDataPage::OnInitDialog();
  InitControls(false);
  m_sheetWidth = window()->width();
  m_wideSheetWidth = m_sheetWidth + kExtraWidth;
  return true;
}

// Three controls compete for picks on this page: two lists and the link edit. Choosing a list
// records it in m_focusRole and deactivates the edit; OnLinkEditActive does the reverse, so only
// one target is marked at a time.
void CVariableDataPage::SetActiveList(int id)
{
  CInconnuDataPage::SetActiveList(id);
  m_focusRole = id;
  LeaveLinkEdit();
}

void CVariableDataPage::OnLinkEditActive()
{
  m_focusRole = kIdLink;
  m_points->SetHighlight(false);
  m_frames->SetHighlight(false);
}

// Objects picked in the tree matter only to the link edit. CAD entities for the two lists come in
// through OnSelectionChanged, which is closed while the link edit has the role.
void CVariableDataPage::OnObjectsPicked(const std::vector<CTvkObject*>& selection)
{
  if (m_focusRole == kIdLink) OnPickLink(selection);
}

void CVariableDataPage::OnSelectionChanged()
{
  // Picking the parameter link in the tree also selects it in the model: the reduction point
  // and the frame chosen before stay.
  if (m_focusRole != kIdLink) CInconnuDataPage::OnSelectionChanged();
}

bool CVariableDataPage::OnSetActive()
{
  Widen(true);
  return CInconnuDataPage::OnSetActive();
}

// The sheet is narrowed only once the base page agrees to be left. If it refuses, the page stays
// in view and keeps its width.
bool CVariableDataPage::OnKillActive()
{
  if (!CInconnuDataPage::OnKillActive()) return false;
  Widen(false);
  return true;
}

// Returns when the width is already the one asked for, when the page has no sheet around it, or
// before OnInitDialog has measured the sheet. The first test also keeps the resize at the end,
// which is relative, from adding kExtraWidth twice.
void CVariableDataPage::Widen(bool wide)
{
  QWidget* sheet = window();
  if (wide == m_wide || sheet == this || m_sheetWidth <= 0) return;
  m_wide = wide;
  // The sheet lays its pages' place, its bottom line and its buttons out at the new width.
  if (auto* modeless = dynamic_cast<CModelessSheet*>(sheet)) {
    modeless->SetSheetWidth(wide ? m_wideSheetWidth : m_sheetWidth);
    return;
  }
  sheet->setFixedWidth(wide ? m_wideSheetWidth : m_sheetWidth);
  resize(width() + (wide ? kExtraWidth : -kExtraWidth), height());
}

// A curve file is required only for a vector that is not null: with a resultant of (0, 0, 10) and
// a null moment, only the first file is checked. The base check has already refused two null
// vectors, so at least one file is always needed.
bool CVariableDataPage::Validate()
{
  if (!CInconnuDataPage::Validate() || !ValidateParameter()) return false;
  if (!GetResultantEdits().IsNull() && !CheckCurveFile(GetFile(false), kNoResultantFile, kResultantFileMissing)) {
    return false;
  }
  return GetMomentEdits().IsNull() || CheckCurveFile(GetFile(true), kNoMomentFile, kMomentFileMissing);
}

// ---- motors ----

const wchar_t* const CMoteurDataPage::kNullTorque = L"Le couple ne peut pas être nul !";

CMoteurDataPage::CMoteurDataPage() : CLoadDataPage(kTemplate)
{
  m_strHelpTopic = L"hlp_dlg_moteur";
  MakeLabel(this, kIdLabel, "Couple ( N.m ) :", 8, 20, 110);
  m_torque = MakeEdit(this, kIdTorque, 120, 20, 140);
  m_torque->SetUnit(L"N.m");
  kinomat::SetField(m_torque, L"Couple");
  *m_torque = 0.0;
  connect(m_torque, &CNotifyEdit::notifyEditChange, this, [this](int) {
    ModelContextScope scope(*m_context);
    BuildPreview();
    RedrawView();
  });
}

double CMoteurDataPage::GetTorque() const { return *m_torque; }

bool CMoteurDataPage::OnSetActive()
{
  CLoadDataPage::OnSetActive();
  BuildPreview();
  RedrawView();
  return true;
}

// This page has no picked point, so the symbol is built from the components and the torque alone.
void CMoteurDataPage::BuildPreview()
{
  CMoteurData preview;
  preview.SetComponents(m_components);
  preview.SetTorque(GetTorque());
  PreviewFrom(preview);
}

// The absolute value is tested, so a negative torque is accepted and only one that is practically
// zero is refused. The jack's thrust, in contrast, must be positive.
bool CMoteurDataPage::Validate() { return Holds(std::fabs(GetTorque()) >= kTiny, kNullTorque); }

void CMoteurDataPage::SaveToData(CLoadData& data)
{
  if (auto* motor = dynamic_cast<CMoteurData*>(&data)) motor->SetTorque(GetTorque());
}

void CMoteurDataPage::LoadFromData(CLoadData& data)
{
  if (auto* motor = dynamic_cast<CMoteurData*>(&data)) *m_torque = *motor->GetTorque();
}

const wchar_t* const CMoteurVarDataPage::kNoFile =
    L"Aucun fichier de courbe n'est sélectionné pour définir le couple moteur !";
const wchar_t* const CMoteurVarDataPage::kFileMissing = L"Fichier de définition du couple moteur non trouvé !";

CMoteurVarDataPage::CMoteurVarDataPage() : CVariablePage<CLoadDataPage>(kTemplate)
{
  m_strHelpTopic = L"hlp_dlg_moteur_variable";
  // The position given for the file row is provisional: GroupCurveFile moves the button and the
  // edit into its group, and so has to come second.
  BuildParameterControls(this, 8, 8, "...", 116);
  GroupCurveFile(this, "Fichier de courbe du couple", 94);
  connect(qobject_cast<QPushButton*>(Item(kIdBrowse)), &QPushButton::clicked, this, [this] {
    ModelContextScope scope(*m_context);
    OnBrowseCurve(4);
  });
}

// The link edit is active from the start, since this page has no list that could take the picks.
bool CMoteurVarDataPage::OnInitDialog()
{
  InitControls(true);
  return true;
}

bool CMoteurVarDataPage::OnSetActive()
{
  CLoadDataPage::OnSetActive();
  BuildPreview();
  RedrawView();
  return true;
}

// The torque comes from a curve, so there is no value to show: CMoteurIncData is given the
// components only.
void CMoteurVarDataPage::BuildPreview()
{
  CMoteurIncData preview;
  preview.SetComponents(m_components);
  PreviewFrom(preview);
}

bool CMoteurVarDataPage::Validate()
{
  return ValidateParameter() && CheckCurveFile(GetFile(), kNoFile, kFileMissing);
}

// ---- jacks ----

const wchar_t* const CVerinIncDataPage::kNoAnchor =
    L"Aucun objet valide n'est sélectionné pour définir les points d'ancrage !";

CVerinIncDataPage::CVerinIncDataPage(int templateId) : CLoadDataPage(templateId)
{
  m_strHelpTopic = L"hlp_dlg_verin_inconnu";
  m_list = MakeList(this, kIdAnchors, "Points d'ancrage", 8, 8, 404, 110);
  m_list->EnableDeleteKey(true);
  WatchPickTarget(*m_list, InContext(*m_context, [this] { OnAnchorListFocus(); }));
  // Same path as for a new selection, except that the list already shows the remaining rows and
  // needs only its checks set again.
  connect(m_list, &CSymbolList::deleted, this, [this](int, CSymbolList*) {
    ModelContextScope scope(*m_context);
    m_entities = EntityNamesOf(*m_list);
    AnalyseAnchors();
    CheckEntityRows(*m_list, m_names);
    BuildPreview();
    RedrawView();
  });
}

void CVerinIncDataPage::OnAnchorListFocus() { m_list->SetHighlight(true); }

bool CVerinIncDataPage::OnInitDialog()
{
  m_list->SetHighlight(true);
  return true;
}

bool CVerinIncDataPage::OnSetActive()
{
  FillList();
  // The picked anchor entities, alone selected in the CAD model.
  if (ICadAssembly* assembly = ActiveAssembly(); assembly != nullptr && !m_entities.empty()) {
    assembly->HighlightEntities(m_entities, false);
  }
  m_changed = false;
  CLoadDataPage::OnSetActive();
  BuildPreview();
  RedrawView();
  return true;
}

std::wstring CVerinIncDataPage::Component(int i) const
{
  auto* part = dynamic_cast<CPart*>(GetComponent(i));
  return part != nullptr ? part->GetComponentName() : std::wstring();
}

void CVerinIncDataPage::FillList()
{
  FillEntityList(*m_list, m_entities, Component(0), Component(1));
  CheckEntityRows(*m_list, m_names);
}

// Anchors belong to a pair of parts, so a change of either drops both picks. With no names left,
// BuildPreview also removes the symbol. As on the force page, this must come before LoadFromData.
void CVerinIncDataPage::SetComponents(const std::vector<CTvkObject*>& objects)
{
  CLoadDataPage::SetComponents(objects);
  if (!m_changed) return;
  m_entities.clear();
  m_names.clear();
  FillList();
  BuildPreview();
}

// Turns the picked entities into the anchors m_a and m_b and the names held for them. storedOrder
// is passed when loading, where m_entities has the order saved with the load and the names are
// arranged to follow it. OnAnchorsChanged is called in every case, even without an assembly, so
// that a derived page can update what depends on the anchors.
void CVerinIncDataPage::AnalyseAnchors(bool storedOrder)
{
  ICadAssembly* assembly = ActiveAssembly();
  if (assembly != nullptr) {
    // Only the two entities the anchors stand on are held: picks that give no anchors (one
    // pick, or none of a kind that gives a point) hold none, A and B stay where they were
    // and the page refuses to finish.
    m_names.clear();
    std::vector<std::uint16_t> flags(m_entities.size(), 1);
    std::vector<std::array<double, 3>> points;
    if (!m_entities.empty() && assembly->AnalysePoints({Component(0), Component(1)}, m_entities, flags, points) > 0 &&
        !points.empty()) {
      m_a.SetCoord(points[0][0], points[0][1], points[0][2]);
      // With a single point only the first anchor moves; the second keeps its former place.
      if (points.size() > 1) m_b.SetCoord(points[1][0], points[1][1], points[1][2]);
      m_names = KeptNames(*assembly, m_entities, 2);
      if (storedOrder) m_names = InOrderOf(m_names, m_entities);
    }
  }
  OnAnchorsChanged();
}

void CVerinIncDataPage::OnSelectionChanged()
{
  // Nothing to mark before both parts of the page are chosen.
  ICadAssembly* assembly = ActiveAssembly();
  if (assembly == nullptr || Component(0).empty() || Component(1).empty()) return;
  std::vector<std::wstring> picked;
  assembly->MarkSelectedEntities(Component(0), Component(1), picked);
  m_entities = picked;
  AnalyseAnchors();
  FillList();
  BuildPreview();
  RedrawView();
}

// Gives the two ends for drawing only; SaveToData stores m_a and m_b instead. Without exactly two
// held names the old symbol is removed. When the assembly gives no attachment points, the function
// returns false and leaves the lists as they were.
bool CVerinIncDataPage::PreviewAnchors(CTvkPoint3d& p, CTvkPoint3d& q)
{
  // Two picked entities, where they attach: a hole's axis where it meets the other end.
  if (m_names.size() != 2) {
    m_preview[0].reset();
    m_preview[1].reset();
    return false;
  }
  ICadAssembly* assembly = ActiveAssembly();
  AttachmentPoints points;
  if (assembly == nullptr || !assembly->GetAttachmentPoints(Component(0), Component(1), m_names[0], m_names[1], points))
    return false;
  p = CTvkPoint3d(points.a[0], points.a[1], points.a[2]);
  q = CTvkPoint3d(points.b[0], points.b[1], points.b[2]);
  // Ends that coincide give the jack no direction, so the caller draws nothing new.
  return !(q - p).IsNull();
}

void CVerinIncDataPage::BuildPreview()
{
  CTvkPoint3d p, q;
  if (!PreviewAnchors(p, q)) return;
  CVerinIncData preview;
  preview.SetAnchorPoint(0, p);
  preview.SetAnchorPoint(1, q);
  PreviewFrom(preview);
}

bool CVerinIncDataPage::Validate() { return Holds(!m_names.empty(), kNoAnchor); }

void CVerinIncDataPage::SaveToData(CLoadData& data)
{
  auto* jack = dynamic_cast<CVerinIncData*>(&data);
  if (jack == nullptr) return;
  jack->SetAnchorEntityNames(m_names);
  jack->SetAnchorPoint(0, m_a);
  jack->SetAnchorPoint(1, m_b);
}

// AnalyseAnchors ends with OnAnchorsChanged, so the branch that skips the analysis calls it
// directly. FillList comes last because the checks depend on the names the analysis held.
void CVerinIncDataPage::LoadFromData(CLoadData& data)
{
  auto* jack = dynamic_cast<CVerinIncData*>(&data);
  if (jack == nullptr) return;
  m_entities = jack->GetAnchorEntityNames();
  m_names = m_entities;
  m_a = jack->GetAnchorPoint(0);
  m_b = jack->GetAnchorPoint(1);
  // With both parts, the stored names analysed again give the anchors as the model is now;
  // without them the stored anchors stay.
  if (!Component(0).empty() && !Component(1).empty()) {
    AnalyseAnchors(true);
  } else {
    OnAnchorsChanged();
  }
  FillList();
}

const wchar_t* const CVerinDataPage::kBadThrust = L"La poussée doît avoir une valeur positive !";

CVerinDataPage::CVerinDataPage() : CVerinIncDataPage(kTemplate)
{
  m_strHelpTopic = L"hlp_dlg_verin";
  MakeLabel(this, 0, "Poussée ( N ):", 8, 128, 110);
  m_thrust = MakeEdit(this, kIdThrust, 120, 128, 140);
  m_thrust->SetUnit(L"N");
  kinomat::SetField(m_thrust, L"Poussée");
  *m_thrust = 0.0;
}

// The anchors are checked first, then the thrust with its sign: 0 and -5 are both refused, as is
// anything below kTiny.
bool CVerinDataPage::Validate()
{
  return CVerinIncDataPage::Validate() && Holds(static_cast<double>(*m_thrust) >= kTiny, kBadThrust);
}

// The base stores the anchors and this adds the thrust. Each step tests the kind itself, so data
// that is only a CVerinIncData still receives its anchors.
void CVerinDataPage::SaveToData(CLoadData& data)
{
  CVerinIncDataPage::SaveToData(data);
  if (auto* jack = dynamic_cast<CVerinData*>(&data)) jack->SetThrust(*m_thrust);
}

void CVerinDataPage::LoadFromData(CLoadData& data)
{
  CVerinIncDataPage::LoadFromData(data);
  if (auto* jack = dynamic_cast<CVerinData*>(&data)) *m_thrust = *jack->GetThrust();
}

const wchar_t* const CVerinVarDataPage::kNoFile = L"Aucun fichier de courbe n'est sélectionné pour définir la poussée !";
const wchar_t* const CVerinVarDataPage::kFileMissing = L"Fichier de définition de la poussée non trouvé !";

CVerinVarDataPage::CVerinVarDataPage() : CVariablePage<CVerinIncDataPage>(kTemplate)
{
  m_strHelpTopic = L"hlp_dlg_verin_variable";
  BuildParameterControls(this, 8, 124, "...", 232);
  GroupCurveFile(this, "Fichier de courbe de la poussée", 210);
  // Quantity 3, as for a resultant: the curve gives a force.
  connect(qobject_cast<QPushButton*>(Item(kIdBrowse)), &QPushButton::clicked, this, [this] {
    ModelContextScope scope(*m_context);
    OnBrowseCurve(3);
  });
}

bool CVerinVarDataPage::OnInitDialog()
{
  CVerinIncDataPage::OnInitDialog();
  InitControls(true);
  return true;
}

// The list and the link edit take turns as the target for picks. This handler gives the role to
// the list, and OnLinkEditActive gives it back to the edit.
void CVerinVarDataPage::OnAnchorListFocus()
{
  CVerinIncDataPage::OnAnchorListFocus();
  m_focusRole = kIdAnchors;
  LeaveLinkEdit();
}

void CVerinVarDataPage::OnLinkEditActive()
{
  m_focusRole = kIdLink;
  m_list->SetHighlight(false);
}

// Picking the parameter's link can also change the CAD selection. Without this test that change
// would replace the anchors already chosen.
void CVerinVarDataPage::OnSelectionChanged()
{
  if (m_focusRole == kIdAnchors) CVerinIncDataPage::OnSelectionChanged();
}

void CVerinVarDataPage::OnObjectsPicked(const std::vector<CTvkObject*>& selection)
{
  if (m_focusRole == kIdLink) OnPickLink(selection);
}

// Anchors, parameter and curve file are checked in this order, and the first failure ends the
// validation. ValidateParameter also sets the members that saving reads.
bool CVerinVarDataPage::Validate()
{
  return CVerinIncDataPage::Validate() && ValidateParameter() && CheckCurveFile(GetFile(), kNoFile, kFileMissing);
}

// ---- the pages by class name ----

CLoadDataPage* MakeLoadDataPage(const char* pageClass)
{
  // Pairs a class name with a function that creates the page. The lambdas capture nothing, so they
  // convert to plain function pointers.
  struct Maker {
    const char* name;
    CLoadDataPage* (*make)();
  };
  static const Maker kMakers[] = {
      {"CInconnuDataPage", [] () -> CLoadDataPage* { return new CInconnuDataPage; }},
      {"CConnuDataPage", [] () -> CLoadDataPage* { return new CConnuDataPage; }},
      {"CVariableDataPage", [] () -> CLoadDataPage* { return new CVariableDataPage; }},
      {"CMoteurDataPage", [] () -> CLoadDataPage* { return new CMoteurDataPage; }},
      {"CMoteurVarDataPage", [] () -> CLoadDataPage* { return new CMoteurVarDataPage; }},
      {"CVerinIncDataPage", [] () -> CLoadDataPage* { return new CVerinIncDataPage; }},
      {"CVerinDataPage", [] () -> CLoadDataPage* { return new CVerinDataPage; }},
      {"CVerinVarDataPage", [] () -> CLoadDataPage* { return new CVerinVarDataPage; }},
      {"CRessortVarDataPage", [] () -> CLoadDataPage* { return new CRessortVarDataPage; }},
  };
  // The name must match exactly, including case, and must not be null because strcmp reads it. The
  // page is created without a parent, so the caller has to give it one or delete it. An unknown
  // name gives null. A new page class needs a line in the table to be found here.
  for (const Maker& maker : kMakers) {
    if (std::strcmp(pageClass, maker.name) == 0) return maker.make();
  }
  return nullptr;
}

namespace {
// Registers the factory as a side effect of initialising a constant; the comma expression only
// supplies the value true. It runs during static initialisation, whose order between source files
// is not fixed, so other static initialisers must not count on the factory being set.
const bool g_loadFactoryInstalled = (CLoadData::SetPageFactory(&MakeLoadDataPage), true);
}  // namespace

}  // namespace torvik_10102006

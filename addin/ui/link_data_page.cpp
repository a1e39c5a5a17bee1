// The link data page: the mode of definition, the mates found between the two parts and the
// objects picked on them, each choice analysed at once into the ideal frame shown in the
// grid and drawn over the CAD view.
#include "addin/ui/link_data_page.h"

#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/services/displaylist.h"
#include "addin/services/model_context.h"
#include "addin/services/utility.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/dlg_link_options.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/modal_runner.h"
#include "addin/ui/modeless_sheet.h"
#include "addin/ui/object_picking.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace torvik_10102006 {

const wchar_t* const CLinkDataPage::kNoMate = L"Aucune contrainte valide sélectionnée !";
const wchar_t* const CLinkDataPage::kNoObject = L"Aucun objet valide sélectionné !";

namespace {


bool Contains(const std::vector<std::wstring>& names, const std::wstring& name)
{
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// ---- the data page ----

int CLinkDataPage::KindControlsTop() const
{
  // The margin between controls of the pages.
  constexpr int kMargin = 6;
  return m_frameTabs->geometry().y() + m_frameTabs->height() + kMargin;
}

CLinkDataPage::CLinkDataPage(int templateId, QWidget* parent)
    : CHelpPropertyPage(templateId, parent), m_symbol(std::make_unique<CDisplayList>()), m_context(&CurrentModelContext())
{
  m_strHelpTopic = L"hlp_dlg_donnee_liaison";
  CTvkModelUtility::DrawFrame(*m_symbol);
  m_symbol->SetVisible(false);
  BuildControls();
}

CLinkDataPage::~CLinkDataPage() = default;

void CLinkDataPage::BuildControls()
{
  setMinimumSize(420, 342);
  auto* group = new QGroupBox(QString::fromUtf8("Mode de définition"), this);
  group->setGeometry(8, 4, 404, 46);
  auto* byMates = Named(new QRadioButton(QString::fromUtf8("Par contraintes"), group), kIdByMates);
  byMates->setGeometry(10, 18, 180, 22);
  auto* byObjects = Named(new QRadioButton(QString::fromUtf8("Par objets"), group), kIdByObjects);
  byObjects->setGeometry(200, 18, 180, 22);
  // The user's actions run in the context of the tab that opened the sheet.
  connect(byMates, &QRadioButton::clicked, this, [this] {
    ModelContextScope scope(*m_context);
    OnModeClicked(0);
  });
  connect(byObjects, &QRadioButton::clicked, this, [this] {
    ModelContextScope scope(*m_context);
    OnModeClicked(1);
  });

  Named(new QLabel(QString::fromUtf8("Contraintes"), this), kIdListLabel)->setGeometry(8, 56, 200, 18);
  m_matesList = Named(new CSymbolList(this), kIdMates);
  m_objectsList = Named(new CSymbolList(this), kIdObjects);
  for (CSymbolList* list : {m_matesList, m_objectsList}) {
    list->setGeometry(8, 76, 404, 100);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
  m_matesList->EnableDeleteKey(false);
  m_matesList->SetNotifyCommand(kCmdMatesChanged);
  // A mate's box ticked chooses it as its row's selection does; unticked, it is left out.
  m_matesList->SetUserTicks(true);
  connect(m_matesList, &CSymbolList::ticked, this, [this](int row, bool checked) {
    ModelContextScope scope(*m_context);
    if (!m_filling) OnMateTicked(row, checked);
  });
  connect(m_matesList, &CSymbolList::notifyCommand, this, [this](int, CSymbolList*) {
    ModelContextScope scope(*m_context);
    if (!m_filling) OnMatesChanged();
  });
  connect(m_objectsList, &CSymbolList::deleted, this, [this](int, CSymbolList* list) {
    // Objects removed with the Delete key are no longer held.
    ModelContextScope scope(*m_context);
    m_entities = EntityNamesOf(*list);
    AnalyseEntities();
  });
  // A list given the focus (or pressed) shows it by its background.
  for (CSymbolList* list : {m_matesList, m_objectsList}) {
    WatchPickTarget(*list, InContext(*m_context, [list] { list->SetHighlight(true); }));
  }

  auto* invert = Named(new QCheckBox(QString::fromUtf8("Inverser les axes"), this), kIdInvert);
  invert->setGeometry(8, 182, 200, 22);
  connect(invert, &QCheckBox::clicked, this, [this] {
    ModelContextScope scope(*m_context);
    OnInvert();
  });

  auto* tabs = Named(new QTabWidget(this), kIdTabs);
  m_frameTabs = tabs;
  tabs->setGeometry(8, 208, 404, 132);
  m_grid = new CReferPage;
  m_grid->SetValues(m_values.data());
  tabs->addTab(m_grid, QString::fromUtf8("Base Idéale"));
  // The tab's text: blue when selected, red under the mouse, black otherwise.
  tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { color: black; } QTabBar::tab:hover { color: red; }"
                                               " QTabBar::tab:selected { color: blue; }"
                                               " QTabBar::tab:selected:hover { color: red; }"));
}

bool CLinkDataPage::OnInitDialog()
{
  // The sheet's width now is the narrow one; a kind page carries a hidden cover over its
  // whole place, whose width + 20 is the wide one.
  m_narrowWidth = m_wideWidth = window() != this ? window()->width() : width();
  if (SetsSheetWidth()) {
    auto* cover = Named(new QLabel(this), kIdCover);
    cover->setGeometry(QRect(QPoint(0, 0), sizeHint().expandedTo(minimumSize())));
    cover->hide();
    m_wideWidth = cover->width() + kCoverMargin;
  }
  m_matesList->ShowIcons(true);
  m_objectsList->ShowIcons(true);
  m_matesList->SetHighlight(true);
  m_objectsList->SetHighlight(true);
  if (auto* invert = qobject_cast<QCheckBox*>(Item(kIdInvert))) invert->setChecked(m_inverted != 0);
  RefreshFrameValues();
  return true;
}

bool CLinkDataPage::OnSetActive()
{
  for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (auto* sheet = dynamic_cast<CModelessSheet*>(up)) {
      if (m_wideWidth != m_narrowWidth) sheet->SetSheetWidth(m_wideWidth);
      sheet->SetWizardButtons(5);  // back and finish
      sheet->ShowControl(HasOptions());
      break;
    }
  }
  // The objects held (from the stored definition) fill their list once.
  if (m_objectsList->count() == 0) {
    FillEntityList(*m_objectsList, m_entities, m_component1, m_component2);
    CheckRows(m_objectsList, m_selectedEntities);
  }
  // The objects that define the frame are selected in the model.
  if (m_mode == 1) HighlightObjects();
  if (m_partsChanged) {
    m_partsChanged = false;
    CollectMates();
  }
  // Without a mate between the parts, only objects can define the frame.
  if (m_mates.empty()) m_mode = 1;
  if (auto* byMates = qobject_cast<QRadioButton*>(Item(kIdByMates))) {
    byMates->setEnabled(!m_mates.empty());
    byMates->setChecked(m_mode == 0);
  }
  if (auto* byObjects = qobject_cast<QRadioButton*>(Item(kIdByObjects))) byObjects->setChecked(m_mode == 1);
  OnModeChanged();
  RedrawView();
  return true;
}

bool CLinkDataPage::OnKillActive()
{
  if (m_wideWidth == m_narrowWidth) return true;
  for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (auto* sheet = dynamic_cast<CModelessSheet*>(up)) {
      sheet->SetSheetWidth(m_narrowWidth);
      break;
    }
  }
  return true;
}

void CLinkDataPage::CollectMates()
{
  m_mates.clear();
  m_filling = true;
  m_matesList->DeleteAllItems();
  ICadAssembly* assembly = ActiveAssembly();
  std::vector<std::wstring> found;
  if (assembly != nullptr && !m_component1.empty() && !m_component2.empty() &&
      assembly->CollectMates(m_component1, m_component2, found)) {
    // Only the mates that can make this kind of link are offered.
    assembly->FilterMates(m_kind, found);
    m_mates = found;
  }
  for (const std::wstring& mate : m_mates) m_matesList->AddItem(mate);
  // The mates stored with the link give the frame again.
  std::vector<std::wstring> chosen;
  for (const std::wstring& mate : m_selectedMates) {
    if (Contains(m_mates, mate)) chosen.push_back(mate);
  }
  m_selectedMates.clear();
  std::vector<LinkRecord> results;
  if (!chosen.empty() && AnalyseMates(chosen, results) > 0) {
    SetGeometry(results[0]);
    m_selectedMates = InOrderOf(KeptNamesAmong(chosen), chosen);  // read back: as stored
  }
  CheckRows(m_matesList, m_selectedMates);
  m_filling = false;
}

std::vector<std::wstring> CLinkDataPage::KeptNamesAmong(const std::vector<std::wstring>& names) const
{
  ICadAssembly* assembly = ActiveAssembly();
  return assembly != nullptr ? KeptNames(*assembly, names) : std::vector<std::wstring>();
}

int CLinkDataPage::AnalyseMates(const std::vector<std::wstring>& chosen, std::vector<LinkRecord>& results) const
{
  // The assembly analyses the mates it collected last: another link's recomputation (a
  // rebuild while the sheet is open) may have collected those of other parts since, so the
  // mates between this link's parts are collected again first.
  ICadAssembly* assembly = ActiveAssembly();
  std::vector<std::wstring> between;
  if (assembly == nullptr || m_component1.empty() || m_component2.empty() ||
      !assembly->CollectMates(m_component1, m_component2, between)) {
    return 0;
  }
  return assembly->AnalyseMates(m_kind, chosen, results);
}

void CLinkDataPage::CheckRows(CSymbolList* list, const std::vector<std::wstring>& names)
{
  const bool filling = m_filling;
  m_filling = true;
  for (int i = 0; i < list->count(); ++i) {
    const bool chosen = Contains(names, EntityNameOf(*list, i));
    list->SetItemChecked(i, chosen);
    list->SetItemSelected(i, chosen);
  }
  m_filling = filling;
}

void CLinkDataPage::OnModeClicked(int mode)
{
  m_mode = mode;
  if (mode == 1) {
    AnalyseEntities();
    HighlightObjects();
  }
  OnModeChanged();
}

void CLinkDataPage::OnModeChanged()
{
  HideFrame();
  auto* label = qobject_cast<QLabel*>(Item(kIdListLabel));
  if (m_mode == 0) {
    if (label != nullptr) label->setText(QString::fromUtf8("Contraintes"));
    m_matesList->show();
    m_objectsList->hide();
    UpdateKindControls(0);
    OnMatesChanged();
  } else {
    if (label != nullptr) label->setText(QString::fromUtf8("Objets"));
    m_objectsList->show();
    m_matesList->hide();
    UpdateKindControls(0);
    if (!m_selectedEntities.empty()) BuildOverlay();
  }
  RedrawView();
}

void CLinkDataPage::OnMatesChanged() { AnalyseSelectedMates(); }

void CLinkDataPage::OnMateTicked(int row, bool checked)
{
  // The selection's change is analysed as any other (the list's notice); the last mate
  // unticked leaves no frame.
  m_matesList->SetItemSelected(row, checked);
  if (m_matesList->GetSelectedCount() > 0) return;
  m_selectedMates.clear();
  CheckRows(m_matesList, m_selectedMates);
  HideFrame();
  RedrawView();
}

void CLinkDataPage::OnSelectionChanged()
{
  if (m_mode != 1) return;
  // The objects picked now on the two parts replace those held: a selection with nothing on
  // them leaves none, and no frame.
  std::vector<std::wstring> picked;
  ICadAssembly* assembly = ActiveAssembly();
  if (assembly == nullptr) return;
  assembly->MarkSelectedEntities(m_component1, m_component2, picked);
  m_entities = picked;
  FillEntityList(*m_objectsList, m_entities, m_component1, m_component2);
  AnalyseEntities();
}

void CLinkDataPage::AnalyseSelectedMates()
{
  std::vector<int> rows;
  if (m_matesList->GetSelectedIndices(m_matesList->count(), rows) == 0) return;
  std::vector<std::wstring> chosen;
  for (int row : rows) chosen.push_back(m_matesList->item(row)->text().toStdWString());
  // The mates chosen are selected in the model.
  if (ICadAssembly* assembly = ActiveAssembly()) assembly->HighlightMates(chosen);
  m_selectedMates.clear();
  std::vector<LinkRecord> results;
  if (AnalyseMates(chosen, results) > 0) {
    SetGeometry(results[0]);
    m_selectedMates = KeptNamesAmong(chosen);
  }
  CheckRows(m_matesList, m_selectedMates);
  if (m_selectedMates.empty()) {
    HideFrame();
  } else {
    BuildOverlay();
  }
}

void CLinkDataPage::HighlightObjects()
{
  ICadAssembly* assembly = ActiveAssembly();
  if (assembly != nullptr && !m_entities.empty()) assembly->HighlightEntities(m_entities, false);
}

void CLinkDataPage::AnalyseEntities(bool storedOrder)
{
  m_selectedEntities.clear();
  ICadAssembly* assembly = ActiveAssembly();
  std::vector<std::uint16_t> flags(m_entities.size(), 1);
  std::vector<LinkRecord> results;
  if (assembly != nullptr && !m_entities.empty() &&
      assembly->AnalyseEntities(m_kind, m_component1, m_component2, m_entities, flags, results) > 0) {
    // Only the entities the first result stands on define the link.
    SetGeometry(results[0]);
    m_selectedEntities = KeptNamesAmong(m_entities);
    if (storedOrder) m_selectedEntities = InOrderOf(m_selectedEntities, m_entities);
  }
  CheckRows(m_objectsList, m_selectedEntities);
  if (m_mode != 1) return;
  if (m_selectedEntities.empty()) {
    HideFrame();
  } else {
    BuildOverlay();
  }
}

void CLinkDataPage::SetGeometry(const LinkRecord& record)
{
  m_point = CTvkPoint3d(record[0], record[1], record[2]);
  m_orientation.SetValue(&record[3]);
  m_swap = record[13] != 0.0 ? 1 : 0;
  RefreshFrameValues();
  RedrawView();
}

void CLinkDataPage::SetParts(CPart* part1, CPart* part2)
{
  const std::wstring component1 = part1 != nullptr ? part1->GetComponentName() : std::wstring();
  const std::wstring component2 = part2 != nullptr ? part2->GetComponentName() : std::wstring();
  m_partsChanged = component1 != m_component1 || component2 != m_component2;
  if (m_partsChanged) {
    m_component1 = component1;
    m_component2 = component2;
    m_selectedEntities.clear();
    m_entities.clear();
    m_objectsList->DeleteAllItems();
  }
  OnPartsChanged(part1 != nullptr ? part1->GetName() : std::wstring(), part2 != nullptr ? part2->GetName() : std::wstring());
}

void CLinkDataPage::OnPartsChanged(const std::wstring&, const std::wstring&) {}

void CLinkDataPage::GetFrame(CTvkPoint3d& point, CTvkMatrix3x3& orientation) const
{
  point = m_point;
  orientation = m_orientation;
}

void CLinkDataPage::SetFrame(const CTvkPoint3d& point, const CTvkMatrix3x3& orientation)
{
  m_point = point;
  m_orientation = orientation;
  RefreshFrameValues();
}

void CLinkDataPage::SetAxesInverted(int inverted)
{
  m_inverted = inverted != 0 ? 1 : 0;
  if (auto* invert = qobject_cast<QCheckBox*>(Item(kIdInvert))) invert->setChecked(m_inverted != 0);
  RefreshFrameValues();
}

void CLinkDataPage::OnInvert()
{
  m_inverted = m_inverted != 0 ? 0 : 1;
  RefreshFrameValues();
  if (!(m_mode == 0 ? m_selectedMates : m_selectedEntities).empty()) BuildOverlay();
}

void CLinkDataPage::RefreshFrameValues()
{
  const LengthUnit unit = ActiveLengthUnit();
  const double factor = unit.metresPerUnit != 0.0 ? unit.metresPerUnit : 1.0;
  for (int i = 0; i < 3; ++i) m_values[static_cast<std::size_t>(i)] = m_point[i] / factor;
  for (int r = 0; r < 3; ++r) {
    // Inverted axes reverse X and Z, never Y (the frame stays direct).
    const double sign = m_inverted != 0 && r != 1 ? -1.0 : 1.0;
    for (int c = 0; c < 3; ++c) m_values[static_cast<std::size_t>(3 + 3 * r + c)] = 0.0 + sign * m_orientation(r, c);
  }
  if (m_grid != nullptr) m_grid->FillGrid();
}

void CLinkDataPage::HideFrame()
{
  m_symbol->SetVisible(false);
}

void CLinkDataPage::BuildOverlay()
{
  CMechanism* mechanism = CurrentModelContext().mechanism;
  const double length = mechanism != nullptr ? mechanism->GetSymbolLength() : 0.0;
  if (length < 1e-6) return;
  Matrix16 matrix{};
  for (int c = 0; c < 3; ++c) {
    const double sign = m_inverted != 0 && c != 1 ? -1.0 : 1.0;
    for (int r = 0; r < 3; ++r) matrix[static_cast<std::size_t>(c * 4 + r)] = sign * m_orientation(c, r) * length;
  }
  for (int r = 0; r < 3; ++r) matrix[static_cast<std::size_t>(12 + r)] = m_point[r];
  matrix[15] = 1.0;
  m_symbol->SetMatrix(matrix);
  m_symbol->SetVisible(true);
  RedrawView();
}

void CLinkDataPage::DrawOverlay() { m_symbol->DrawPacked(COptions::GetTemporaryColour(), true); }

bool CLinkDataPage::HasOptions() const { return m_kind != 11 && m_kind != 40; }

int CLinkDataPage::FrictionMask() const
{
  switch (m_kind) {
    case 9: return 7;
    case 12:
    case 13: return 6;
    case 36: return 1;
    case 52: return 15;
    default: return 14;
  }
}

void CLinkDataPage::OnOptions()
{
  QWidget* parent = COpenDialog::Get() != nullptr ? COpenDialog::Get() : window();
  CDlgLinkOptions dialog(parent);
  dialog.SetFriction(m_kind, FrictionMask(), m_friction.dry, m_friction.viscous, m_friction.radius, m_friction.length);
  if (RunModal(dialog) == QDialog::Accepted) dialog.GetFriction(m_friction.dry, m_friction.viscous, m_friction.radius, m_friction.length);
}

bool CLinkDataPage::Validate()
{
  // A choice of mates made just before is analysed now rather than after its delay.
  if (m_mode == 0 && m_matesList != nullptr) m_matesList->FlushNotice();
  if (m_mode == 0 && m_selectedMates.empty()) {
    CurrentModelContext().ShowMessage(kNoMate, tvk::ui::MessageIcon::Error);
    return false;
  }
  if (m_mode == 1 && m_selectedEntities.empty()) {
    CurrentModelContext().ShowMessage(kNoObject, tvk::ui::MessageIcon::Error);
    return false;
  }
  return true;
}

void CLinkDataPage::SaveToData(CLinkData& data)
{
  data.SetEntityNames(m_mode == 0 ? m_selectedMates : m_selectedEntities);
  data.SetDefinitionMode(m_mode);
}

void CLinkDataPage::LoadFromData(CLinkData& data)
{
  if (const CLink* link = data.GetLink()) m_kind = link->GetKind();
  if (data.GetDefinitionMode() == 0) {
    m_selectedMates = data.GetEntityNames();
  } else if (data.GetDefinitionMode() == 1) {
    m_entities = data.GetEntityNames();
    m_objectsList->DeleteAllItems();
    AnalyseEntities(true);
  }
}

// The kind data make their pages through the factory of the kind pages, which the windows'
// layer brings.
namespace {
const bool g_factoryInstalled = (CLinkData::SetPageFactory(&MakeLinkDataPage), true);
}  // namespace

}  // namespace torvik_10102006

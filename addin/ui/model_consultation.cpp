// The shared part of the consultation windows over the model.
#include "addin/ui/model_consultation.h"

#include "addin/cad/assembly.h"
#include "addin/cad/cad_context.h"
#include "addin/cad/model_doc_data.h"
#include "addin/model/collections.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/dialog_icons.h"
#include "addin/ui/controls/list_columns.h"
#include "addin/ui/position_group.h"
#include "addin/ui/tvk_registry_key.h"
#include "numeric_controls/num_edit.h"
#include "shared/controls/buttonst.h"
#include "shared/tables/tvktable.h"
#include "shared/utility/englishlocale.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>

namespace torvik_10102006 {

// ---- placements ----

vec3 RigidPlacement::CarryDirection(const vec3& d) const
{
  // Row a of r is the image of axis a, and the result sums the rows weighted by d. With the rows
  // (0,1,0), (-1,0,0), (0,0,1), the direction (1,0,0) becomes (0,1,0).
  vec3 out(0, 0, 0);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) out[b] += d[a] * r[static_cast<std::size_t>(3 * a + b)];
  return out;
}

vec3 RigidPlacement::Carry(const vec3& p) const
{
  // A point turns first and is then shifted by t; a direction takes no shift. Uncarry undoes the
  // two steps in the opposite order.
  vec3 out = CarryDirection(p);
  out += t;
  return out;
}

vec3 RigidPlacement::UncarryDirection(const vec3& d) const
{
  // Same product with the indices of r exchanged, that is with the transpose. This is the inverse
  // only as long as r is a pure rotation, without scale. With the rows of the example above,
  // (0,1,0) comes back to (1,0,0).
  vec3 out(0, 0, 0);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) out[a] += d[b] * r[static_cast<std::size_t>(3 * a + b)];
  return out;
}

vec3 RigidPlacement::Uncarry(const vec3& p) const
{
  // The shift has to come off before the rotation is undone, because Carry added it last.
  vec3 d = p;
  d -= t;
  return UncarryDirection(d);
}

// Reads one part's block of a motion record: nine rotation terms row by row, then the three of the
// translation. A null record or a negative part gives the default placement; the upper bound of
// the part is the caller's to keep.
RigidPlacement RigidPlacement::FromMotionRecord(const double* record, int part)
{
  RigidPlacement placement;
  if (record == nullptr || part < 0) return placement;
  const double* block = InMotionRecord(record, part);
  for (std::size_t i = 0; i < 9; ++i) placement.r[i] = block[i];
  placement.t = vec3(block + 9);
  return placement;
}

// ---- the dialog ----

CModelConsultation::CModelConsultation(int templateId, const std::wstring& caption, const std::wstring& helpTopic,
                                       QWidget* parent)
    : CHelpDialog(templateId, parent)
{
  m_strCaption = caption;
  m_strHelpTopic = helpTopic;
  setWindowTitle(QString::fromStdWString(caption));
  // Taken once from the opening tab. It can be null, in which case no placement or switch is saved
  // below and the destructor has none to give back.
  m_mechanism = CurrentModelContext().mechanism;
  // The entities picked in the model from now on are registered afresh (a selection manager
  // of the assembly's own), so that the windows that take points from the CAD selection
  // can analyse it.
  if (CCadContext* cad = CurrentCadContext()) {
    if (CAssemblyDocData* data = cad->GetAssemblyDocData()) data->AddNamedEntity(nullptr, nullptr, true);
  }
  m_group = new CPositionGroup(this);
  m_group->onPosition = [this](int position) {
    // The group calls back outside the tab's own commands, so the tab's context is set for the
    // time of the call. The components are placed first, so that OnPositionChanged works on the
    // model as it now stands.
    ModelContextScope scope(Context());
    PlaceComponents(position);
    OnPositionChanged(position);
  };
  if (m_mechanism != nullptr) {
    // The interval is kept at 1 or more, even if the mechanism's increment is 0 or negative.
    m_group->SetInterval(std::max(1, m_mechanism->GetDisplayIncrement()));
    // The placements of every part's component at opening, given back at closing.
    ICadAssembly* assembly = CurrentModelContext().assembly;
    CColPart& parts = m_mechanism->GetParts();
    // Fills two parallel lists, component names and opening placements, indexed by part. A part
    // without a component has an empty name, which later loops skip.
    AppendPartPlacements(parts, assembly, m_components, m_opening);
    // Each setter hands back the value it replaces; the destructor puts the three back in this
    // same order.
    m_switches = {m_mechanism->SetShowSymbols(FALSE), m_mechanism->SetDisplayFlagB(FALSE),
                  m_mechanism->SetShowTrajectories(FALSE)};
    m_switchesSaved = true;
    m_mechanism->SetResultDialogOpen(true);
  }
  // The open dialog while it lives, in the context of the tab that opened it.
  m_registration.Register(this);
  // Connected after Register, since Context comes from the registration. The rule of the open
  // dialog thus knows whether an animation runs.
  m_group->onAnimation = InContext(Context(), [this](bool running) { m_registration.SetAnimation(running ? 1 : 0); });
}

CModelConsultation::~CModelConsultation()
{
  // The destruction can come while another tab is current; the scope makes CurrentModelContext
  // give this dialog's assembly below.
  ModelContextScope scope(Context());
  if (m_group != nullptr) {
    // The callbacks are cut before the animation stops, so that stopping it cannot move components
    // or call into a dialog half destroyed.
    m_group->onPosition = nullptr;
    m_group->onAnimation = nullptr;
    m_group->SetAnimating(false);
  }
  // The mechanism may have gone before the window. The model's side is then left alone, while the
  // components and their display are still restored through the assembly.
  const bool live = m_mechanism != nullptr && CTvkObject::IsValid(m_mechanism);
  ICadAssembly* assembly = CurrentModelContext().assembly;
  // Every component back where it was, every part at its own placement.
  if (assembly != nullptr) {
    for (std::size_t i = 0; i < m_components.size(); ++i) {
      if (!m_components[i].empty()) assembly->SetComponentPlacement(m_components[i], m_opening[i]);
    }
  }
  // Comes outside the test on the mechanism: hidden or see-through components have to return to
  // normal even if the mechanism is gone.
  RestoreOthers();
  if (live) {
    CColPart& parts = m_mechanism->GetParts();
    for (int i = 0; i < parts.GetCount(); ++i) {
      if (auto* part = dynamic_cast<CPart*>(parts.GetAt(i))) part->ResetPlacement();
    }
    // The switches are put back only if the constructor saved them; otherwise the array holds
    // nothing worth restoring.
    if (m_switchesSaved) {
      m_mechanism->SetShowSymbols(m_switches[0]);
      m_mechanism->SetDisplayFlagB(m_switches[1]);
      m_mechanism->SetShowTrajectories(m_switches[2]);
    }
    m_mechanism->SetResultDialogOpen(false);
  }
  // Released after the last use of Context. The redraw then shows placements, visibility and
  // symbols together, in one go.
  m_registration.Release();
  if (assembly != nullptr) assembly->Redraw();
}

ModelContext& CModelConsultation::Context() const { return m_registration.CommandContext(); }

void CModelConsultation::done(int result)
{
  // The animation stops and the settings are saved before the base class closes the window, while
  // its controls can still be read.
  ModelContextScope scope(Context());
  if (m_group != nullptr) m_group->SetAnimating(false);
  SaveSettings();
  CHelpDialog::done(result);
}

int CModelConsultation::GetPosition() const { return m_group->GetPosition(); }
int CModelConsultation::GetLastPosition() const { return m_group->GetLast(); }

void CModelConsultation::FitGrid(int firstColumnWidth, int valueColumnLess)
{
  // What each column needs in this font: the bold labels and titles, and the longest number
  // a value cell can show (a negative one with a three-digit exponent), tried in every value
  // cell and taken away again.
  const QString longest = FormatNumber(-1.0e-100);
  // Row 0 holds the titles and is left alone. Every cell must already have its item, since item()
  // gives null for an empty cell; BuildFrame creates them before calling this.
  for (int r = 1; r < m_grid->rowCount(); ++r) {
    for (int c = 1; c < 4; ++c) m_grid->item(r, c)->setText(longest);
  }
  m_grid->resizeColumnsToContents();
  for (int r = 1; r < m_grid->rowCount(); ++r) {
    for (int c = 1; c < 4; ++c) m_grid->item(r, c)->setText(QString());
  }
  // The first column keeps its width, or what its labels need when they need more; the value
  // columns share the rest of the client width equally. The grid is never so narrow that a
  // value column cannot show the longest number.
  const int first = std::max(firstColumnWidth, m_grid->columnWidth(0));
  int value = kValueColumnWidth;
  for (int c = 1; c < 4; ++c) value = std::max(value, m_grid->columnWidth(c));
  m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll bar is off, so this minimum is what keeps the numbers readable. With a first column
  // of 100, values of 80, valueColumnLess 5 and a frame of 1, it is 100 + 3 × 85 + 2 = 357.
  m_grid->setMinimumWidth(first + 3 * (value + valueColumnLess) + 2 * m_grid->frameWidth());
  KeepFirstColumnAndEqualShares(m_grid, m_grid->horizontalHeader(), first, valueColumnLess);
  // Every row shown, none behind a scroll bar.
  m_grid->resizeRowsToContents();
  // The length of the vertical header is the sum of the row heights, even though the header itself
  // is hidden.
  m_grid->setMinimumHeight(m_grid->verticalHeader()->length() + 2 * m_grid->frameWidth());
}

void CModelConsultation::BuildFrame(QWidget* upper, const QStringList& rowLabels, const QStringList& titles,
                                    int firstColumnWidth, int valueColumnLess)
{
  m_layout = new QVBoxLayout(this);
  m_layout->addWidget(upper);
  m_layout->addWidget(m_group);
  // A window without row labels has no grid, only its upper part, the positions and the buttons.
  // The cell methods test m_grid for this case.
  if (rowLabels.isEmpty()) {
    AddCloseButtons();
    return;
  }

  auto* expanderRow = new QHBoxLayout;
  // The "+" box (17895) with the hand, its "+" or "-" beside it.
  auto* expand = Named(new CButtonST(this), kIdExpand);
  SetButtonIcon(expand, kIconExpand);
  SetHandCursor(expand);
  expand->setText(QStringLiteral("+"));
  expand->setFixedWidth(expand->sizeHint().width());
  auto* collapsed = Named(new QFrame(this), kIdCollapsedMarker);
  collapsed->setFrameShape(QFrame::HLine);
  m_valueLabel = Named(new QLabel(this), kIdValueLabel);
  expanderRow->addWidget(expand);
  expanderRow->addWidget(m_valueLabel);
  expanderRow->addWidget(collapsed, 1);
  m_layout->addLayout(expanderRow);

  // The grid and its closing line share one widget, so that the expander can show or hide them
  // together.
  m_lower = new QWidget(this);
  auto* lowerLayout = new QVBoxLayout(m_lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  m_grid = Named(new QTableWidget(static_cast<int>(rowLabels.size()), 4, m_lower), kIdValueGrid);
  m_grid->horizontalHeader()->setVisible(false);
  m_grid->verticalHeader()->setVisible(false);
  m_grid->setShowGrid(true);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QFont bold = m_grid->font();
  bold.setBold(true);
  // Every cell gets its item here, which is why FitGrid and SetCell can use item() without testing
  // it. Values are blue on white; a blank label keeps the normal font.
  for (int r = 0; r < m_grid->rowCount(); ++r) {
    auto* label = new QTableWidgetItem(rowLabels[r]);
    if (!rowLabels[r].trimmed().isEmpty()) label->setFont(bold);
    m_grid->setItem(r, 0, label);
    for (int c = 1; c < 4; ++c) {
      auto* cell = new QTableWidgetItem;
      cell->setForeground(QColor(0, 0, 255));
      cell->setBackground(Qt::white);
      m_grid->setItem(r, c, cell);
    }
  }
  // Titles go into row 0, shifted by one past the label column. A fourth title and beyond are
  // ignored, as there are three value columns.
  for (int c = 0; c < titles.size() && c < 3; ++c) {
    m_grid->item(0, c + 1)->setText(titles[c]);
    m_grid->item(0, c + 1)->setFont(bold);
    m_grid->item(0, c + 1)->setForeground(Qt::black);
  }
  // Runs once the labels and titles are in their bold font, because the column widths are measured
  // from them.
  FitGrid(firstColumnWidth, valueColumnLess);
  lowerLayout->addWidget(m_grid);
  auto* expandedMarker = Named(new QFrame(m_lower), kIdExpandedMarker);
  expandedMarker->setFrameShape(QFrame::HLine);
  lowerLayout->addWidget(expandedMarker);
  m_layout->addWidget(m_lower);

  AddCloseButtons();

  // The expander is given widgets that must all exist by now, so this comes after the whole layout
  // is built.
  m_expander.Initialize(this, expand, collapsed, expandedMarker, m_lower, false);
  m_expander.SetTooltips(QString::fromWCharArray(L"Afficher les valeurs numériques"),
                         QString::fromWCharArray(L"Cacher les valeurs numériques"));
  // The label of the grid shows only while expanded.
  QObject::connect(expand, &QAbstractButton::clicked, this,
                   [this] { m_valueLabel->setVisible(m_expander.IsExpanded()); });
  // The window opens with the values folded away, so the label starts hidden like the grid.
  m_valueLabel->setVisible(false);
}

void CModelConsultation::AddCloseButtons()
{
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (auto [id, text] : {std::pair<int, const char*>{kIdOk, "OK"}, {kIdHelp, "Aide"}}) {
    auto* button = AddButton(id, QString::fromUtf8(text));
    buttons->addWidget(button);
  }
  m_layout->addLayout(buttons);
}

void CModelConsultation::SetPlaceholders(const std::vector<std::array<const wchar_t*, 3>>& rows)
{
  if (m_grid == nullptr) return;
  // Row r of the list fills grid row r + 1, below the titles. A grid of 4 rows takes 3 rows of
  // placeholders and drops the rest; a null text empties its cell.
  for (std::size_t r = 0; r < rows.size() && static_cast<int>(r) + 1 < m_grid->rowCount(); ++r) {
    for (int c = 0; c < 3; ++c) {
      const wchar_t* text = rows[r][static_cast<std::size_t>(c)];
      SetCell(static_cast<int>(r) + 1, c + 1, text != nullptr ? QString::fromWCharArray(text) : QString());
    }
  }
}

void CModelConsultation::SetCell(int row, int column, const QString& text)
{
  // Without a grid, or outside its rows and four columns, the call does nothing, so callers need
  // not know whether the window has a grid.
  if (m_grid == nullptr || row < 0 || row >= m_grid->rowCount() || column < 0 || column > 3) return;
  m_grid->item(row, column)->setText(text);
}

QString CModelConsultation::CellText(int row, int column) const
{
  // The same limits as SetCell; outside them the text is empty, which cannot be told from an empty
  // cell.
  if (m_grid == nullptr || row < 0 || row >= m_grid->rowCount() || column < 0 || column > 3) return {};
  return m_grid->item(row, column)->text();
}

QString CModelConsultation::FormatNumber(double value)
{
  // A value that is infinite or not a number is shown as zero.
  if (!std::isfinite(value)) value = 0.0;
  CEnglishLocale english;  // a decimal point whatever the process locale
  char text[64];
  // One leading space, then the number left-aligned over 12 characters: 0.5 gives " 5.000e-01"
  // followed by three spaces. The widest value stays far below the 64 characters of the buffer.
  std::snprintf(text, sizeof text, " %-12.3e", value);
  return QString::fromLatin1(text);
}

QString CModelConsultation::FormatValue(double value)
{
  // Rounding noise is shown as zero: 3e-13 becomes 0, while 1e-12 itself is kept. NaN fails the
  // comparison and is turned into 0 by FormatNumber.
  return FormatNumber(std::fabs(value) < 1e-12 ? 0.0 : value);
}

QString CModelConsultation::FormatLoadValue(double value)
{
  // Loads have a coarser threshold than FormatValue, and the limit is included: 1e-6 is shown as
  // zero.
  return FormatNumber(std::fabs(value) <= 1e-6 ? 0.0 : value);
}

double CModelConsultation::EditValue(const QLineEdit* edit, double low, double high, double fallback)
{
  // A text outside the range is not clamped to the nearest bound: the fallback is used instead.
  // With a range of 0 to 10, "12" gives the fallback, not 10.
  return EditHolds(edit, low, high) ? edit->text().toDouble() : fallback;
}

bool CModelConsultation::EditHolds(const QLineEdit* edit, double low, double high)
{
  bool ok = false;
  const double value = edit != nullptr ? edit->text().toDouble(&ok) : 0.0;
  return ok && std::isfinite(value) && value >= low && value <= high;
}

bool CModelConsultation::CanOpen()
{
  const ModelContext& context = CurrentModelContext();
  // Needs a mechanism, and no other dialog open in the current context.
  return !context.dialogOpen && context.mechanism != nullptr;
}

QLineEdit* CModelConsultation::AddVectorRows(QWidget* group, QGridLayout* grid, const VectorRowIds& ids,
                                             int checkColumns)
{
  // ids.colourValue is already a colour, whereas ids.projectionColourValue names a stored value,
  // read with light grey as its default. The scale edit is returned because the window reads it
  // later.
  grid->addWidget(MakePicker(ids.colour, ids.colourValue, group), 0, 0);
  QLineEdit* scale = MakeNumberEdit(group, ids.scale, ids.spin, ids.scaleValue, 0, 100000, 0.5, grid, 0, 1);
  grid->addWidget(MakeCheck(ids.projections, L"Projections", false, group), 1, 0, 1, checkColumns);
  grid->addWidget(MakePicker(ids.projectionColour, ReadColour(ids.projectionColourValue, 0xC0C0C0), group), 1,
                  checkColumns);
  return scale;
}

CColourPickerXP* CModelConsultation::MakePicker(int id, std::uint32_t colour, QWidget* parent)
{
  auto* picker = Named(new CColourPickerXP(parent), id);
  // The colour is set before the signal is connected, so filling in the starting colour asks for
  // no redraw. A choice by the user redraws in the context of the dialog's tab.
  picker->SetColor(colour);
  picker->setFixedWidth(36);
  QObject::connect(picker, &CColourPickerXP::colourChosen, this, [this] { ModelContextScope scope(Context()); Redraw(); });
  return picker;
}

QCheckBox* CModelConsultation::MakeCheck(int id, const wchar_t* text, bool checked, QWidget* parent)
{
  auto* box = Named(new QCheckBox(QString::fromWCharArray(text), parent), id);
  box->setChecked(checked);
  return box;
}

std::uint32_t CModelConsultation::ReadColour(const wchar_t* value, std::uint32_t fallback, const wchar_t* subKey)
{
  CTvkRegistryKey key;
  // Starts from the fallback, so a key that does not open, as before the first save, gives the
  // default colour.
  std::uint32_t colour = fallback;
  if (key.Open(subKey, false)) key.GetBinaryValue(&colour, sizeof colour, value);
  return colour;
}

void CModelConsultation::WriteColour(const wchar_t* value, std::uint32_t colour, const wchar_t* subKey)
{
  CTvkRegistryKey key;
  // Silent when the key cannot be opened: the colour is then simply not remembered.
  if (key.Open(subKey, true)) key.SetBinaryValue(&colour, sizeof colour, value);
}

// Chooses the parts that PlaceComponents will move. With four parts and studied = {2}, the option
// for the part alone gives {2}; without it all four move, less those without a component.
void CModelConsultation::SetMovedParts(const std::vector<int>& studied)
{
  m_moved.clear();
  const bool alone = COptions::GetIsolatedPartAlone() != 0;
  for (std::size_t i = 0; i < m_opening.size(); ++i) {
    const bool kept = !alone || std::find(studied.begin(), studied.end(), static_cast<int>(i)) != studied.end();
    if (kept && !m_components[i].empty()) m_moved.push_back(static_cast<int>(i));
  }
}

std::unique_ptr<CTvkTable> CModelConsultation::ReadPartMotion(CTvkResult& store, const std::wstring& reference)
{
  // These pointers lead into m_opening, which must not change during the call. The list is in part
  // order, one placement per part, and the returned table belongs to the caller.
  std::vector<const double*> placements;
  for (const auto& opening : m_opening) placements.push_back(opening.data());
  return std::unique_ptr<CTvkTable>(store.GetPartMotionTable(reference, placements));
}

void CModelConsultation::PlaceComponents(int position)
{
  ICadAssembly* assembly = CurrentModelContext().assembly;
  // Nothing moves without an assembly, without a motion table or outside its records, so a
  // position of -1 leaves the components where they are.
  if (assembly == nullptr || m_motion == nullptr || position < 0 || position >= m_motion->GetRecordNumber()) return;
  const double* record = m_motion->GetRecord(position);
  if (record == nullptr) return;
  for (int i : m_moved) {
    if (i < 0 || static_cast<std::size_t>(i) >= m_components.size() || m_components[static_cast<std::size_t>(i)].empty())
      continue;
    // A record has one leading field, then 28 per part. Part 2 needs 1 + 28 × 3 = 85 fields; a
    // part whose block is not complete is skipped.
    if (1 + 28 * (i + 1) > m_motion->GetFieldNumber()) continue;
    std::array<double, 16> placement{};
    // The first 16 fields of the part's block form its placement: for part 2 these are fields 57
    // to 72.
    for (std::size_t k = 0; k < 16; ++k) placement[k] = record[1 + 28 * i + static_cast<int>(k)];
    assembly->SetComponentPlacement(m_components[static_cast<std::size_t>(i)], placement);
  }
  // One redraw after all the parts, so that no half-moved assembly is shown.
  assembly->Redraw();
}

namespace {

bool SameNoCase(const std::wstring& a, const std::wstring& b)
{
  // The sizes are compared first, so std::equal does not read past the end of the shorter string.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}

}  // namespace

void CModelConsultation::SetOthersAside(const std::vector<std::wstring>& kept)
{
  // Undoes the previous call first. Components it had hidden would otherwise count as already
  // hidden below, and one that is now kept would stay out of view.
  RestoreOthers();
  if (m_mechanism == nullptr) return;
  CColPart& parts = m_mechanism->GetParts();
  if (COptions::GetIsolatedPartAlone() != 0) {
    // Only the kept parts' components stay in view: every other visible top-level component
    // is hidden, and remembered so that exactly these are shown again.
    ICadAssembly* assembly = CurrentModelContext().assembly;
    if (assembly == nullptr) return;
    // The kept names are part names, while the assembly works with component names. A name that
    // matches no part is skipped.
    std::vector<std::wstring> keptComponents;
    for (const std::wstring& name : kept) {
      if (auto* part = dynamic_cast<CPart*>(parts.FindByName(name, FALSE)))
        keptComponents.push_back(part->GetComponentName());
    }
    for (const std::wstring& component : assembly->GetTopLevelComponentNames()) {
      const bool isKept = std::any_of(keptComponents.begin(), keptComponents.end(),
                                      [&](const std::wstring& name) { return SameNoCase(name, component); });
      // A component that was already hidden is not recorded, so RestoreOthers does not bring into
      // view something hidden before.
      if (isKept || assembly->IsComponentHidden(component)) continue;
      // Remembered only if the hiding succeeded, so that the list holds exactly what there is to
      // undo.
      if (assembly->SetComponentHidden(component, true)) m_hidden.push_back(component);
    }
    return;
  }
  // Without the option the other parts stay in view but turn transparent, so the studied ones show
  // through. Here the names must match exactly, case included.
  for (int i = 0; i < parts.GetCount(); ++i) {
    auto* part = dynamic_cast<CPart*>(parts.GetAt(i));
    if (part == nullptr) continue;
    bool isKept = false;
    for (const std::wstring& name : kept) isKept = isKept || name == part->GetName();
    if (isKept) continue;
    // The record is added first and filled in place; RestoreComponentMaterial later works from it
    // to give the part its look back.
    m_seeThrough.emplace_back();
    SetComponentTransparent(*part, m_seeThrough.back());
  }
}

void CModelConsultation::RestoreOthers()
{
  // Both lists are emptied afterwards, so a second call does nothing; SetOthersAside and the
  // destructor can each call this without knowing the state.
  if (!m_hidden.empty()) {
    if (ICadAssembly* assembly = CurrentModelContext().assembly) {
      for (const std::wstring& component : m_hidden) assembly->SetComponentHidden(component, false);
    }
    m_hidden.clear();
  }
  for (CComponentTransparency& record : m_seeThrough) RestoreComponentMaterial(record);
  m_seeThrough.clear();
}

void CModelConsultation::Redraw()
{
  if (ICadAssembly* assembly = CurrentModelContext().assembly) assembly->Redraw();
}

bool CModelConsultation::TakePart(CSymbolList& list, std::vector<CPart*>& parts, CPart* part, int most)
{
  // A part can be in the list only once. The list and parts stay parallel, row for row, so every
  // change below is made to both.
  if (part == nullptr || list.FindItemText(-1, part->GetName()) >= 0) return false;
  std::vector<int> rows;
  if (list.GetSelectedIndices(list.count(), rows) > 0) {
    // Goes from the last row to the first, so that a removal does not shift the rows still to
    // come. With rows 1 and 3 of five selected, three remain.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      delete list.takeItem(*row);
      if (static_cast<std::size_t>(*row) < parts.size()) parts.erase(parts.begin() + *row);
    }
    // The new part takes the place of the first one removed, row 1 in that example, giving four.
    // The minimum keeps the index within parts. The limit is not tested, since at least one row
    // made room.
    const int first = std::min(rows.front(), static_cast<int>(parts.size()));
    list.InsertItem(first, part->GetName());
    parts.insert(parts.begin() + first, part);
    return true;
  }
  // The limit counts only when adding at the end, with nothing selected.
  if (list.count() >= most) return false;
  list.AddItem(part->GetName());
  parts.push_back(part);
  return true;
}

int CModelConsultation::PartIndex(const std::wstring& name) const
{
  // An empty name is no part, so it gives -1 even if some part has no name.
  if (m_mechanism == nullptr || name.empty()) return -1;
  CColPart& parts = m_mechanism->GetParts();
  for (int i = 0; i < parts.GetCount(); ++i) {
    // The match is exact and the first one wins. The index counts null entries too, so it agrees
    // with the part numbers of the motion records.
    if (parts.GetAt(i) != nullptr && parts.GetAt(i)->GetName() == name) return i;
  }
  return -1;
}

bool CModelConsultation::HasResults() const
{
  // The validity test comes before the question about results, because the mechanism may have gone
  // since the window opened.
  return m_mechanism != nullptr && CTvkObject::IsValid(m_mechanism) && m_mechanism->AreResultsValid();
}

double CModelConsultation::ModelSize() const
{
  // Without a mechanism a default diagonal stands in, so sizes derived from it remain usable.
  return m_mechanism != nullptr ? m_mechanism->GetModelDiagonal() : CMechanism::kDefaultDiagonal;
}

bool CModelConsultation::AssemblyBox(std::array<double, 6>& box) const
{
  ICadAssembly* assembly = CurrentModelContext().assembly;
  if (assembly != nullptr && assembly->GetBoundingBox(0, box)) return true;
  // Without a CAD box: a cube of the model's diagonal about the origin.
  const double h = ModelSize() / 2;
  box = {-h, h, -h, h, -h, h};
  return false;
}

double CModelConsultation::LengthFactor(std::wstring* label) const
{
  ICadAssembly* assembly = CurrentModelContext().assembly;
  // Without an assembly the default unit stands, and its label is still given to a caller who asks
  // for it.
  LengthUnit unit;
  if (assembly != nullptr) unit = assembly->GetLengthUnit();
  if (label != nullptr) *label = unit.label;
  // A factor that is zero or negative becomes 1, so that callers can divide by it.
  return unit.metresPerUnit > 0 ? unit.metresPerUnit : 1.0;
}

}  // namespace torvik_10102006

// The simulation player's pages.
#include "addin/ui/simulation_pages.h"

#include "addin/ui/controls/list_columns.h"
#include "addin/host/utility.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/services/dyn_params.h"
#include "addin/services/model_context.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/simulation_dlg.h"
#include "numeric_controls/num_edit.h"
#include "shared/controls/smallcontrols.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace torvik_10102006 {

namespace {

// A row's check box, unticked or ticked, that the user may toggle.
QTableWidgetItem* CheckItem(bool checked)
{
  auto* item = new QTableWidgetItem;
  // Without ItemIsSelectable a box cell stays out of the row selection. ItemIsUserCheckable is
  // enough for a click to toggle the box, although the list's edit triggers are off.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return item;
}

// Makes an empty list with one column per heading. Rows are added by the page that fills it, and
// sorting stays off, so a row keeps the number it was inserted at.
QTableWidget* MakeList(QWidget* parent, int id, const QStringList& heads)
{
  auto* list = Named(new QTableWidget(0, static_cast<int>(heads.size()), parent), id);
  list->setHorizontalHeaderLabels(heads);
  list->verticalHeader()->setVisible(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Qt emits `entered` for a mere move of the pointer only with mouse tracking on; without it the
  // row would follow the pointer only while a mouse button is held.
  list->setMouseTracking(true);
  return list;
}

}  // namespace

CSimPage::CSimPage(int templateId, CSimulationDlg* player, QWidget* parent)
    : QDialog(parent), m_pPlayer(player), m_pContext(&CurrentModelContext())
{
  setObjectName(QString::number(templateId));
  // Clears the window type that QDialog sets for itself, so that the page sits inside the player's
  // tabs instead of opening as a separate window.
  setWindowFlags(Qt::Widget);
}

// Escape reaches a page through QDialog. The base method is not called, so the page is not hidden
// on its own: the player decides whether the key stops the loop or closes the player. The call
// comes straight from Qt, hence the scope that puts the page's context in force.
void CSimPage::reject()
{
  ModelContextScope scope(Context());
  if (m_pPlayer != nullptr) m_pPlayer->OnEscape();
}

// ---- "Sélection" ----

CSimSelDlg::CSimSelDlg(CSimulationDlg* player, CMechanism* mechanism, QWidget* parent)
    : CSimPage(kTemplate, player, parent), m_pMechanism(mechanism)
{
  auto* layout = new QVBoxLayout(this);
  m_list = MakeList(this, kIdList, {QStringLiteral("Pièces"), QStringLiteral("Mvt"), QStringLiteral("Col.")});
  m_list->horizontalHeaderItem(kColumnMoved)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Track selection as well as full rows: the row under the pointer is the selected one.
  connect(m_list, &QAbstractItemView::entered, m_list, [list = m_list](const QModelIndex& index) {
    if (index.isValid()) list->selectRow(index.row());
  });
  layout->addWidget(m_list);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Pièce de référence"), this));
  m_reference = Named(new CColorEdit(this), kIdReference);
  row->addWidget(m_reference, 1);
  layout->addLayout(row);

  m_filling = true;
  if (mechanism != nullptr) {
    auto& parts = mechanism->GetParts();
    // The reference edit starts with the first part's name; with no parts it is left as it is.
    if (parts.GetCount() > 0 && parts.GetAt(0) != nullptr) m_reference->setText(QString::fromStdWString(parts.GetAt(0)->GetName()));
    for (int i = 0; i < parts.GetCount(); ++i) {
      CTvkObject* part = parts.GetAt(i);
      // Parts that are no longer valid get no row, so a row number is not a part index. With parts
      // 0, 1 and 2 of which 1 is invalid, rows 0 and 1 stand for parts 0 and 2.
      if (!CTvkObject::IsValid(part)) continue;
      const int r = m_list->rowCount();
      m_list->insertRow(r);
      auto* name = new QTableWidgetItem(QString::fromStdWString(part->GetName()));
      name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      name->setForeground(QColor(0, 0, 255));
      name->setBackground(Qt::white);
      // The part's index in the mechanism travels with the name cell; Rebuild and Highlight read
      // it from here rather than from the row number.
      name->setData(Qt::UserRole, i);
      m_list->setItem(r, kColumnName, name);
      m_list->setItem(r, kColumnMoved, CheckItem(true));
      auto* collision = CheckItem(false);
      m_list->setItem(r, kColumnCollision, collision);
      // Keeps m_moved in step with the ticked "Mvt" box just made. m_collision stays empty, as the
      // "Col." boxes start unticked, so both lists are right before the first click.
      m_moved.push_back(i);
    }
  }
  m_filling = false;
  // Column widths: 16/32 and 8/32 of the list's width (less its scroll bar, border and 4
  // pixels), the rest less 2 to "Col.", whose check boxes stand in the middle.
  KeepColumnShares(m_list, m_list->horizontalHeader(), {16, 8}, 32, 4, 2);
  m_list->setItemDelegateForColumn(kColumnCollision, new CCentredCheckDelegate(m_list));

  // Matches m_referenceFocus, which starts true: until the list takes the focus, a part selected
  // in the tree goes to the reference edit.
  m_reference->SetActive(true);
  m_reference->installEventFilter(this);
  m_list->installEventFilter(this);
  // Clicks are taken here for the name column alone. The two box columns are handled through
  // itemChanged below, which comes once the box has its new state; handling them in both places
  // would tell the player twice.
  connect(m_list, &QTableWidget::cellClicked, this, InContext(Context(), [this](int r, int c) {
    if (c == kColumnName) OnListClick(r, c);
  }));
  connect(m_list, &QTableWidget::itemChanged, this, InContext(Context(), [this](QTableWidgetItem* item) {
    if (!m_filling && item->column() != kColumnName) OnListClick(item->row(), item->column());
  }));
}

std::wstring CSimSelDlg::GetReferencePartName() const { return m_reference->text().toStdWString(); }

// Notes which of the reference edit and the list received the focus last. Losing the focus is not
// watched, so the answer holds while the user clicks in the CAD tree. The event is always passed
// on.
bool CSimSelDlg::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::FocusIn) {
    m_referenceFocus = watched == m_reference;
    m_reference->SetActive(m_referenceFocus);
  }
  return CSimPage::eventFilter(watched, event);
}

// Does nothing when the list had the focus last, and leaves the edit unchanged when the selection
// holds no object of the kind asked for. The reference is kept as the text of the edit, which
// GetReferencePartName reads back, and not as a pointer.
void CSimSelDlg::TakeTreeSelection(const std::vector<CTvkObject*>& selection)
{
  if (!m_referenceFocus) return;
  if (CTvkObject* part = CTvkUtility::GetLastSelectedObjectOfKind(selection, 6)) {
    m_reference->setText(QString::fromStdWString(part->GetName()));
  }
}

void CSimSelDlg::OnListClick(int row, int column)
{
  if (row < 0 || row >= m_list->rowCount()) return;
  if (column == kColumnName) {
    Highlight(row);
    return;
  }
  // Both lists must be rebuilt before the player is told, since it is handed these very members.
  Rebuild();
  if (m_pPlayer != nullptr) m_pPlayer->OnSelectionChanged(m_moved, m_collision);
}

// Reads every row afresh instead of patching the lists, so repeated calls give the same result.
// Rows were added in index order, so the lists are ascending: with rows for parts 0 and 2, both
// ticked "Mvt" and the second ticked "Col.", m_moved is {0, 2} and m_collision {2}.
void CSimSelDlg::Rebuild()
{
  m_moved.clear();
  m_collision.clear();
  for (int r = 0; r < m_list->rowCount(); ++r) {
    const int index = m_list->item(r, kColumnName)->data(Qt::UserRole).toInt();
    if (m_list->item(r, kColumnMoved)->checkState() == Qt::Checked) m_moved.push_back(index);
    if (m_list->item(r, kColumnCollision)->checkState() == Qt::Checked) m_collision.push_back(index);
  }
}

void CSimSelDlg::Highlight(int row)
{
  // The mechanism and the part are checked again at each click, because either may have gone since
  // the page was filled.
  if (m_pMechanism == nullptr || !CTvkObject::IsValid(m_pMechanism)) return;
  const int index = m_list->item(row, kColumnName)->data(Qt::UserRole).toInt();
  CTvkObject* part = m_pMechanism->GetParts().GetAt(index);
  if (!CTvkObject::IsValid(part)) return;
  // The part alone, through the mechanism's tree.
  if (ITreeNotifier* tree = Context().notifier) tree->RefreshFromDocument(part);
}

// ---- "Mouvement" ----

CSimMvtDlg::CSimMvtDlg(CSimulationDlg* player, QWidget* parent) : CSimPage(kTemplate, player, parent)
{
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Vitesse"), this), 0, 0);
  m_speed = Named(new QSlider(Qt::Horizontal, this), kIdSpeed);
  // The position is the speed used by CSimulationDlg::FrameDelay: 1000 gives 50 µs a frame, 400
  // gives 600 ms plus 50 µs, and 0 gives one second plus 50 µs. A page step of 50 thus changes a
  // frame by 50 ms.
  m_speed->setRange(0, 1000);
  m_speed->setPageStep(50);
  layout->addWidget(m_speed, 0, 1, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("Incrément"), this), 1, 0);
  // The increment is only shown; its arrows step it by 1 within 1 and the bound.
  m_increment = MakeNumberEdit(this, kIdIncrement, kIdSpin, 1, 1, 1, 1, layout, 1, 1);
  m_increment->setReadOnly(true);
  m_increment->setMaximumWidth(60);
  m_reverse = Named(new QCheckBox(QStringLiteral("Sens inverse"), this), kIdReverse);
  layout->addWidget(m_reverse, 2, 0, 1, 3);
  auto* frames = new QGroupBox(QStringLiteral("Repères"), this);
  auto* framesLayout = new QHBoxLayout(frames);
  m_parts = Named(new QCheckBox(QStringLiteral("Pièces"), frames), kIdParts);
  m_links = Named(new QCheckBox(QStringLiteral("Liaisons"), frames), kIdLinks);
  framesLayout->addWidget(m_parts);
  framesLayout->addWidget(m_links);
  layout->addWidget(frames, 3, 0, 1, 3);
  layout->setRowStretch(4, 1);

  // m_setting is raised by the Set methods below, so a value shown on the player's behalf is not
  // sent back to it. Only changes made by the user go through.
  connect(m_speed, &QSlider::valueChanged, this, InContext(Context(), [this](int value) {
    if (!m_setting && m_pPlayer != nullptr) m_pPlayer->SetSpeed(value);
  }));
  connect(m_reverse, &QCheckBox::toggled, this, InContext(Context(), [this](bool on) {
    if (!m_setting && m_pPlayer != nullptr) m_pPlayer->SetReverse(on ? 1 : 0);
  }));
  // ApplyIncrement writes the kept value back into this edit, but under m_setting, so the handler
  // does not call itself again.
  connect(m_increment, &QLineEdit::textChanged, this, InContext(Context(), [this] {
    if (!m_setting) ApplyIncrement(static_cast<long long>(m_increment->GetValue()));
  }));
  connect(m_parts, &QCheckBox::toggled, this, InContext(Context(), [this] { ApplyFrames(); }));
  connect(m_links, &QCheckBox::toggled, this, InContext(Context(), [this] { ApplyFrames(); }));
}

// Changes the display alone; the player's increment is set in ApplyIncrement. The flag is cleared
// at the end, not restored to its former value, so no Set method may be called inside the guarded
// part of another.
void CSimMvtDlg::SetIncrementText(int increment)
{
  m_setting = true;
  m_increment->SetValue(increment);
  m_setting = false;
}

void CSimMvtDlg::SetSpeedPos(int speed)
{
  m_setting = true;
  m_speed->setValue(speed);
  m_setting = false;
}

void CSimMvtDlg::SetMaxIncrement(int last)
{
  // A study whose last position is 0 still gets the bound 1. This keeps the range from being
  // empty, and std::clamp in ApplyIncrement needs a lower bound that does not exceed the upper
  // one.
  m_maxIncrement = std::max(1, last);
  m_setting = true;
  m_increment->SetRange(1, m_maxIncrement);
  m_setting = false;
}

void CSimMvtDlg::SetReverseCheck(int reverse)
{
  m_setting = true;
  m_reverse->setChecked(reverse != 0);
  m_setting = false;
}

void CSimMvtDlg::SetFrameChecks(int parts, int links)
{
  m_setting = true;
  m_parts->setChecked(parts != 0);
  m_links->setChecked(links != 0);
  m_setting = false;
  // Applied once, after both boxes are set and the flag is cleared: ApplyFrames returns at once
  // while m_setting is up, and without the guard the first box would send a half-changed pair to
  // the player.
  ApplyFrames();
}

void CSimMvtDlg::GetFrameChecks(int& parts, int& links) const
{
  parts = m_parts->isChecked() ? 1 : 0;
  links = m_links->isChecked() ? 1 : 0;
}

// Counts from the player's increment; the edit's text serves only when there is no player. With a
// bound of 40, 39 moved by 3 gives 42, kept at 40; 1 moved by -1 gives 0, kept at 1. The sum is
// made in long long, so it cannot overflow before it is clamped.
void CSimMvtDlg::OnSpinDelta(int delta)
{
  const long long current = m_pPlayer != nullptr ? m_pPlayer->GetIncrement()
                                                   : static_cast<long long>(m_increment->GetValue());
  ApplyIncrement(current + delta);
}

void CSimMvtDlg::ApplyIncrement(long long increment)
{
  // Signed bounds: a step below 1 stays at 1, one above the last position at the last.
  const int kept = static_cast<int>(std::clamp<long long>(increment, 1, m_maxIncrement));
  if (m_pPlayer != nullptr) m_pPlayer->SetIncrement(kept);
  SetIncrementText(kept);
}

void CSimMvtDlg::ApplyFrames()
{
  if (m_setting || m_pPlayer == nullptr) return;
  int parts = 0, links = 0;
  GetFrameChecks(parts, links);
  m_pPlayer->ApplyFrameDisplay(parts, links);
}

// ---- "Trajectoires" ----

CSimTrajDlg::CSimTrajDlg(CSimulationDlg* player, CMechanism* mechanism, QWidget* parent)
    : CSimPage(kTemplate, player, parent)
{
  auto* layout = new QHBoxLayout(this);
  m_list = MakeList(this, kIdList, {QStringLiteral("Trajectoires")});
  m_list->setShowGrid(true);
  m_list->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(m_list, 1);
  auto* options = new QVBoxLayout;
  m_dynamic = Named(new QCheckBox(QStringLiteral("Affichage dynamique"), this), kIdDynamic);
  m_fields = Named(new QCheckBox(QStringLiteral("Affichage champs"), this), kIdFields);
  m_unit = Named(new QCheckBox(QStringLiteral("Isolés"), this), kIdUnit);
  m_only = Named(new QCheckBox(QStringLiteral("Seuls"), this), kIdOnly);
  for (QCheckBox* box : {m_dynamic, m_fields, m_unit, m_only}) options->addWidget(box);
  options->addStretch(1);
  layout->addLayout(options);

  m_filling = true;
  if (mechanism != nullptr) {
    auto& trajectories = mechanism->GetTrajectories();
    for (int i = 0; i < trajectories.GetCount(); ++i) {
      CTvkObject* trajectory = trajectories.GetAt(i);
      // Trajectories that are invalid or inactive get no row, so rows are matched to trajectories
      // through the two vectors below and not through i.
      if (!CTvkObject::IsValid(trajectory) || !trajectory->IsActive()) continue;
      const int r = m_list->rowCount();
      m_list->insertRow(r);
      auto* item = CheckItem(trajectory->IsVisible());
      item->setText(QString::fromStdWString(trajectory->GetName()));
      item->setToolTip(item->text());
      m_list->setItem(r, 0, item);
      // m_objects and m_serials are indexed by row and must grow together with the list;
      // reordering or removing rows would need the same change in both.
      m_objects.push_back(trajectory);
      m_serials.push_back(CTvkObject::SerialOf(trajectory));
    }
  }
  m_filling = false;
  LoadOptions();

  connect(m_list, &QTableWidget::itemChanged, this, InContext(Context(), [this](QTableWidgetItem* item) { OnRowChanged(item); }));
  const std::pair<QCheckBox*, int> boxes[] = {{m_dynamic, kIdDynamic}, {m_unit, kIdUnit}, {m_only, kIdOnly}, {m_fields, kIdFields}};
  for (const auto& [box, id] : boxes) {
    // The `id = id` copy is needed because a structured binding could not be captured by name
    // before C++20.
    connect(box, &QCheckBox::toggled, this, InContext(Context(), [this, id = id](bool on) {
      if (!m_filling) OnOption(id, on);
    }));
  }
}

// Copies the display options to the boxes without writing them back: m_filling makes the handlers
// ignore the toggles, which matters when this is called after the constructor has connected them.
void CSimTrajDlg::LoadOptions()
{
  const CDynParams& options = CDynParams::Get();
  m_filling = true;
  m_dynamic->setChecked(options.dynamicTrajectories != 0);
  m_unit->setChecked(options.unitTrajectoryFields != 0);
  m_only->setChecked(options.trajectoryFieldsOnly != 0);
  m_fields->setChecked(options.trajectoryFieldsShown != 0);
  // Set here explicitly, since OnOption, which otherwise enables these two boxes, is not reached
  // while m_filling is up.
  m_unit->setEnabled(m_fields->isChecked());
  m_only->setEnabled(m_fields->isChecked());
  m_filling = false;
}

// The pointer is returned only while it still yields the serial noted when the row was made, so
// another object in the same place is not taken for the trajectory. A noted serial of 0 counts as
// gone, otherwise two zeros would match.
CTvkObject* CSimTrajDlg::RowTrajectory(int row) const
{
  if (row < 0 || static_cast<std::size_t>(row) >= m_objects.size()) return nullptr;
  CTvkObject* object = m_objects[static_cast<std::size_t>(row)];
  return CTvkObject::SerialOf(object) == m_serials[static_cast<std::size_t>(row)] && m_serials[static_cast<std::size_t>(row)] != 0
             ? object
             : nullptr;
}

// An option takes effect at once in the shared display options, followed by a redraw; there is no
// OK to wait for. Unticking "Affichage champs" greys the two dependent boxes but leaves their
// ticks and stored values, which are there again when it is ticked.
void CSimTrajDlg::OnOption(int id, bool checked)
{
  CDynParams& options = CDynParams::Get();
  const int value = checked ? 1 : 0;
  switch (id) {
    case kIdDynamic: options.dynamicTrajectories = value; break;
    case kIdUnit: options.unitTrajectoryFields = value; break;
    case kIdOnly: options.trajectoryFieldsOnly = value; break;
    case kIdFields:
      options.trajectoryFieldsShown = value;
      m_unit->setEnabled(checked);
      m_only->setEnabled(checked);
      break;
    default: break;
  }
  if (m_pPlayer != nullptr) m_pPlayer->Redraw();
}

// The tick drives the trajectory's own visibility. A row whose trajectory has gone is ignored, and
// rows being filled are skipped, since their ticks were just read from the trajectories.
void CSimTrajDlg::OnRowChanged(QTableWidgetItem* item)
{
  if (m_filling || item == nullptr) return;
  CTvkObject* trajectory = RowTrajectory(item->row());
  if (trajectory == nullptr) return;
  trajectory->SetVisible(item->checkState() == Qt::Checked ? TRUE : FALSE);
  if (m_pPlayer != nullptr) m_pPlayer->Redraw();
}

// ---- "Message" ----

CSimMsgDlg::CSimMsgDlg(CSimulationDlg* player, QWidget* parent) : CSimPage(kTemplate, player, parent)
{
  auto* layout = new QVBoxLayout(this);
  m_text = Named(new QPlainTextEdit(this), kIdText);
  m_text->setReadOnly(true);
  // The report's colour, 6316287 as the platform writes colours (0x00BBGGRR): light red.
  QPalette palette = m_text->palette();
  // 6316287 is 0x6060FF: the low byte FF is red, and green and blue are both 60. QColor takes red
  // first, hence the reversed order.
  palette.setColor(QPalette::Base, QColor(0xFF, 0x60, 0x60));
  m_text->setPalette(palette);
  layout->addWidget(m_text, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = Named(new QPushButton(QStringLiteral("Ok"), this), kIdOk);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, InContext(Context(), [this] { accept(); }));
  row->addWidget(ok);
  layout->addLayout(row);
}

void CSimMsgDlg::SetText(const std::wstring& text) { m_text->setPlainText(QString::fromStdWString(text)); }

std::wstring CSimMsgDlg::GetText() const { return m_text->toPlainText().toStdWString(); }

// Ends the report by asking the player to take its page away. QDialog::accept is not called, so
// the page does not hide itself inside the tabs.
void CSimMsgDlg::accept()
{
  if (m_pPlayer != nullptr) m_pPlayer->CloseCollisionMessage();
}

}  // namespace torvik_10102006

// The motion and hyperstatism grids: cells filled from the condition's slots, one delegate
// per kind of column (drop-down list of choices, or text), values written back through the
// condition's setters.
#include "calcwindow/calcul/grids.h"

#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/cursor_properties.h"
#include "calcwindow/calcul/texts.h"
#include "numeric_controls/control_id.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/field_check.h"
#include "numeric_controls/inplace_edit.h"
#include "numeric_controls/say.h"
#include "shared/controls/colorref.h"
#include "shared/preview/stavelodialog.h"
#include "shared/preview/viewer.h"
#include "shared/preview/viewtip.h"

#include <algorithm>

#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

/// Body rows alternate between two backgrounds.
QColor RowColour(int row) { return row % 2 == 0 ? QColor(224, 224, 255) : QColor(224, 224, 212); }

enum MotionColumn { kNumber = 0, kLink = 1, kComponent = 2, kKind = 3, kFirstValue = 4 };

/// What the columns leave of the grid's width besides the scroll bar's arrow, and what the
/// last column leaves of what remains (pixels).
constexpr int kGridMargin = 2;

}  // namespace

QIcon kinomat::ImageListIcon(const void* list, int index)
{
  const auto* images = static_cast<const torvik_10102006::CTvkImageList*>(list);
  if (images == nullptr || index < 0 || index >= static_cast<int>(images->images.size())) return {};
  const auto& pixels = images->images[static_cast<std::size_t>(index)];
  constexpr int kSize = torvik_10102006::CTvkImageList::kSize;
  if (pixels.size() != static_cast<std::size_t>(kSize * kSize)) return {};
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const std::uint32_t c = pixels[static_cast<std::size_t>(y * kSize + x)];
      const bool clear = (c & 0xFFFFFFu) == (images->maskColour & 0xFFFFFFu);
      image.setPixel(x, y, clear ? 0u : FromColorRef(c).rgb());
    }
  }
  return QIcon(QPixmap::fromImage(image));
}

namespace {
using kinomat::ImageListIcon;

/// The editor of a cell: the grid's choices as a drop-down list, else a text line; selected
/// link cells drawn in their own colour.
class CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(CCineGridCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const int row = index.row(), column = index.column();
    if (m_grid->IsCurveFileCell(row, column)) {
      // The cell opens the file dialog at once, once the edit request has returned.
      QPointer<CCineGridCtrl> grid(m_grid);
      QMetaObject::invokeMethod(
          m_grid, [grid, row, column] { if (grid) grid->ChooseCurveFile(row, column); }, Qt::QueuedConnection);
      return nullptr;
    }
    if (m_grid->IsCursorCell(row, column)) {
      // The cell's own editor opens the cursor properties at once.
      QPointer<CCineGridCtrl> grid(m_grid);
      QMetaObject::invokeMethod(
          m_grid, [grid, row, column] { if (grid) grid->EditCursorSettings(row, column); }, Qt::QueuedConnection);
      return nullptr;
    }
    const auto choices = m_grid->Choices(row, column);
    if (choices.empty()) {
      const std::wstring unit = m_grid->NumericUnit(row, column);
      if (unit.empty()) return QStyledItemDelegate::createEditor(parent, option, index);
      // The in-place formula edit: its first key, the keys that end it, its growth and its
      // balloon tip are its own.
      auto* edit = new CInPlaceDoubleEdit(parent, option.rect, 0, CCineGridCtrl::kCellEditId, row, column,
                                          index.data().toString().toStdWString(), m_grid->StartKey());
      edit->SetUnit(unit);
      edit->SetDelay(m_grid->GetEditDelay());
      QPointer<CCineGridCtrl> grid(m_grid);
      QObject::connect(edit, &CInPlaceDoubleEdit::endLabelEdit, m_grid,
                       [grid, edit](int, int, int, const QString&, unsigned key) {
                         if (grid) grid->EndCellEdit(edit, key);
                       });
      return edit;
    }
    auto* box = new QComboBox(parent);
    const auto icons = m_grid->ChoiceIcons(row, column);
    const void* images = m_grid->ImageList();
    for (std::size_t i = 0; i < choices.size(); ++i) {
      box->addItem(i < icons.size() ? ImageListIcon(images, static_cast<int>(icons[i])) : QIcon(), Q(choices[i]));
    }
    // A drop-down list opened for the edit: its list shows at once, and a choice ends the edit.
    auto* self = const_cast<CellDelegate*>(this);
    CCineGridCtrl* grid = m_grid;
    QObject::connect(box, &QComboBox::activated, self, [self, box, grid, row, column] {
      emit self->commitData(box);
      // A study the choice changed refills the grid, which has closed the edit already.
      if (grid->indexWidget(grid->model()->index(row, column)) == box) emit self->closeEditor(box);
    });
    QMetaObject::invokeMethod(box, &QComboBox::showPopup, Qt::QueuedConnection);
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      box->setCurrentIndex(box->findText(index.data().toString()));
      return;
    }
    // The in-place edit took its text, and its first key, as it was made.
    if (qobject_cast<CInPlaceDoubleEdit*>(editor) != nullptr) return;
    if (auto* edit = qobject_cast<CDoubleEdit*>(editor)) {
      *edit = index.data().toString().toStdWString();
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // An in-place edit grown to its text keeps its width.
    if (auto* edit = qobject_cast<CInPlaceDoubleEdit*>(editor)) {
      QRect cell = option.rect;
      cell.setWidth(std::max(cell.width(), edit->width()));
      edit->setGeometry(cell);
      return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override
  {
    if (qobject_cast<CInPlaceDoubleEdit*>(object) != nullptr) {
      // The key that opened the edit is already the edit's first key.
      if (event == m_grid->ForwardedKey()) {
        m_grid->ForgetForwardedKey();
        return true;
      }
      // Its keys and its loss of the focus end it by its own rules (EndCellEdit).
      if (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut) return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 public:
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      model->setData(index, box->currentText());
      return;
    }
    if (auto* edit = qobject_cast<CDoubleEdit*>(editor)) {
      // A number that cannot be used is named (once the editor has closed) and the cell keeps
      // what it held.
      const std::wstring refusal = kinomat::FieldRefusal(m_grid->CellName(index.row(), index.column()), *edit);
      if (!refusal.empty()) {
        m_grid->SayRefusalLater(refusal);
        return;
      }
      model->setData(index, QString::fromStdWString(edit->GetText()));
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    if (index.column() == kLink && (option.state & QStyle::State_Selected)) {
      QStyleOptionViewItem plain(option);
      plain.state &= ~QStyle::State_Selected;
      painter->fillRect(option.rect, QColor(CCineGridCtrl::kSelectedLinkColour));
      plain.backgroundBrush = QBrush(QColor(CCineGridCtrl::kSelectedLinkColour));
      QStyledItemDelegate::paint(painter, plain, index);
      return;
    }
    QStyledItemDelegate::paint(painter, option, index);
  }

 private:
  CCineGridCtrl* m_grid;
};

}  // namespace

CCineGridCtrl::CCineGridCtrl(QWidget* parent) : QTableWidget(parent)
{
  kinomat::SetControlId(this, IDC);
  setItemDelegate(new CellDelegate(this));
  verticalHeader()->hide();
  // Every cell on one line, cut with an ellipsis at its end.
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  // Several rows may be selected: an edit goes to each of them.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A cell's text may be dragged to another cell, which takes it as typed.
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);
  setDragDropOverwriteMode(true);
  // The title tip follows the pointer over the cells.
  viewport()->setMouseTracking(true);
  // Beyond the cells, the button face.
  viewport()->setBackgroundRole(QPalette::Button);
  connect(this, &QTableWidget::itemChanged, this, &CCineGridCtrl::OnItemChanged);
}

CCineGridCtrl::~CCineGridCtrl() = default;

QStringList CCineGridCtrl::Headings() const
{
  if (m_bVelocities) return {"N°", "Liaison", "Compos.", "Mouvement", "Vitesse", "Complément"};
  return {"N°", "Liaison", "Compos.", "Mouvement", "Pos. Init", "Pos. Fin.", "Complément"};
}

int CCineGridCtrl::EntryCount() { return m_condition != nullptr ? m_condition->GetMobilityDegree() : 0; }

void CCineGridCtrl::Fill(bool velocities, bool gatherWarnings)
{
  m_bVelocities = velocities;
  m_bGatherWarnings = gatherWarnings;
  m_bFilling = true;
  clear();
  const QStringList headings = Headings();
  setColumnCount(static_cast<int>(headings.size()));
  const int count = EntryCount();
  setRowCount(count > 0 ? count : 0);
  for (int row = 0; row < rowCount(); ++row) {
    SetCell(row, kNumber, std::to_wstring(row + 1));
    FillRow(row);
  }
  setHorizontalHeaderLabels(headings);
  ApplyColumnWidths();
  m_bFilling = false;
}

std::vector<double> CCineGridCtrl::ColumnWeights() const
{
  if (m_bVelocities) return {1.0, 2.75, 2.0, 2.0, 2.0};
  return {1.0, 2.5, 2.0, 2.0, 1.75, 1.75};
}

std::vector<int> CCineGridCtrl::ColumnWidths(int gridWidth) const
{
  const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int usable = gridWidth - arrow - kGridMargin;
  std::vector<int> widths;
  int used = 0;
  for (double weight : ColumnWeights()) {
    widths.push_back(static_cast<int>(usable * weight / WeightDivisor()));
    used += widths.back();
  }
  widths.push_back(usable - used - kGridMargin);
  for (int& width : widths) width = std::max(width, 0);
  return widths;
}

void CCineGridCtrl::ApplyColumnWidths()
{
  const std::vector<int> widths = ColumnWidths(width());
  for (int column = 0; column < columnCount() && column < static_cast<int>(widths.size()); ++column) {
    setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
  }
}

void CCineGridCtrl::resizeEvent(QResizeEvent* event)
{
  QTableWidget::resizeEvent(event);
  ApplyColumnWidths();
}

namespace {

/// A grid cell whose tip, the text its title tip shows, is its whole text, which the cell may
/// show cut.
class CTippedCell : public QTableWidgetItem {
 public:
  using QTableWidgetItem::QTableWidgetItem;
  QVariant data(int role) const override
  {
    return QTableWidgetItem::data(role == Qt::ToolTipRole ? static_cast<int>(Qt::DisplayRole) : role);
  }
};

}  // namespace

void CCineGridCtrl::SetCell(int row, int column, const std::wstring& text, bool editable)
{
  auto* cell = new CTippedCell(editable ? Q(text) : QString());
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  if (editable && column != kNumber) flags |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
  cell->setFlags(flags);
  // The numbers' column wears the headings' button face.
  const QColor body = column == kNumber ? palette().color(QPalette::Button) : RowColour(row);
  cell->setBackground(editable ? body : QColor(kReadOnlyColour));
  cell->setTextAlignment(column == kNumber ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
  setItem(row, column, cell);
}

void CCineGridCtrl::FillRow(int row)
{
  std::wstring text;
  m_condition->GetMotionLinkName(row, text);
  SetCell(row, kLink, text);
  item(row, kLink)->setIcon(ImageListIcon(ImageList(), m_condition->GetMotionLinkIcon(row)));
  m_condition->GetMotionComponentName(row, text);
  SetCell(row, kComponent, text);
  m_condition->GetMotionKindName(row, text);
  SetCell(row, kKind, text);
  const bool variable = m_condition->IsMotionVariable(row);
  std::wstring file, warnings;
  if (variable) m_condition->GetMotionCurveFile(row, file, warnings);
  if (m_bGatherWarnings && !warnings.empty()) {
    // In the velocities layout a warning of two parts ("a|b") gives two entries.
    const std::size_t bar = m_bVelocities ? warnings.find(L'|') : std::wstring::npos;
    if (bar == std::wstring::npos) {
      m_warnings.push_back(warnings);
    } else {
      m_warnings.push_back(warnings.substr(0, bar));
      m_warnings.push_back(warnings.substr(bar + 1));
    }
  }
  if (m_bVelocities) {
    m_condition->FormatMotionInitialVelocity(row, text);
    SetCell(row, kFirstValue, text, !variable);
    std::wstring complement = file;
    if (m_condition->IsMotionUniform(row)) m_condition->GetMotionCursorSettings(row, complement);
    SetCell(row, kFirstValue + 1, complement, variable || m_condition->IsMotionUniform(row));
  } else {
    m_condition->FormatMotionInitialPosition(row, text);
    SetCell(row, kFirstValue, text, !variable);
    m_condition->FormatMotionFinalPosition(row, text);
    SetCell(row, kFirstValue + 1, text, !variable);
    SetCell(row, kFirstValue + 2, file, variable);
  }
}

std::vector<unsigned int> CCineGridCtrl::ChoiceIcons(int, int column)
{
  std::vector<unsigned int> icons;
  if (m_condition == nullptr || column != kLink) return icons;
  std::vector<std::wstring> links, names;
  m_condition->GetLinkChoices(links);
  m_condition->GetLinkIcons(icons);
  // The icons follow the link names; choices that are not those names get none.
  m_condition->GetLinkNames(names);
  if (names != links) icons.clear();
  return icons;
}

const void* CCineGridCtrl::ImageList() const { return m_condition != nullptr ? m_condition->GetImageList() : nullptr; }

std::wstring CCineGridCtrl::NumericUnit(int row, int column)
{
  std::wstring unit;
  if (m_condition == nullptr || column < kFirstValue) return unit;
  if (m_bVelocities) {
    if (column == kFirstValue && !m_condition->IsMotionVariable(row)) m_condition->GetMotionVelocityUnit(row, unit);
  } else if (column == kFirstValue || column == kFirstValue + 1) {
    if (!m_condition->IsMotionVariable(row)) m_condition->GetMotionPositionUnit(row, unit);
  }
  return unit;
}

bool CCineGridCtrl::IsCurveFileCell(int row, int column)
{
  if (m_condition == nullptr || row < 0 || row >= rowCount()) return false;
  const int fileColumn = m_bVelocities ? kFirstValue + 1 : kFirstValue + 2;
  return column == fileColumn && m_condition->IsMotionVariable(row);
}

bool CCineGridCtrl::IsCursorCell(int row, int column)
{
  if (m_condition == nullptr || !m_bVelocities || row < 0 || row >= rowCount()) return false;
  return column == kFirstValue + 1 && m_condition->IsMotionUniform(row);
}

void CCineGridCtrl::ChooseCurveFile(int row, int column)
{
  if (!IsCurveFileCell(row, column)) return;
  QTableWidgetItem* cell = item(row, column);
  const std::wstring current = cell != nullptr ? cell->text().toStdWString() : std::wstring();
  static CCurveViewer viewer;
  CStaveloDialog::SetViewer(&viewer);
  const std::wstring filter = kinomat::Text(kinomat::IDS_CURVE_FILTER);
  CStaveloDialog dialog(true, L"crb", current.c_str(), CStaveloDialog::kPathMustExist | CStaveloDialog::kFileMustExist,
                        filter.c_str(), this);
  if (current.empty() && !m_condition->GetAssemblyFolder().empty()) {
    dialog.setDirectory(QString::fromStdWString(m_condition->GetAssemblyFolder()));
  }
  const bool chosen = kinomat::RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  const QString path = chosen ? dialog.selectedFiles().first() : QString();
  if (chosen && cell != nullptr && !path.isEmpty() && path.toStdWString() != current) {
    cell->setText(path);  // the end of the cell edit: the law goes to the condition
  } else {
    emit cellEdited();  // cancelled: the unchanged text ends the edit
  }
}

void CCineGridCtrl::EditCursorSettings(int row, int column)
{
  torvik_10102006::CMotionCondition* motion = nullptr;
  if (IsCursorCell(row, column)) m_condition->GetMotion(row, motion);
  QTableWidgetItem* cell = item(row, column);
  if (motion == nullptr || cell == nullptr) return;
  auto* editor = new CInPlaceScrollBarEdit(viewport(), visualItemRect(cell), IDC, row, column,
                                           cell->text().toStdWString(), motion->initialVelocity, motion->component);
  connect(editor, &CInPlaceScrollBarEdit::endLabelEdit, this, [this](int, int r, int c, const QString& text, unsigned) {
    QTableWidgetItem* edited = item(r, c);
    if (edited != nullptr && edited->text() != text) {
      edited->setText(text);  // the end of the cell edit: the law goes to the condition
    } else {
      emit cellEdited();
    }
  });
  editor->Run();
}

bool CCineGridCtrl::ApplyLinkToSelection(const std::wstring& name)
{
  if (m_condition == nullptr) return false;
  std::vector<int> rows;
  for (QTableWidgetItem* cell : selectedItems()) {
    if (cell->column() == kLink) rows.push_back(cell->row());
  }
  bool changed = false;
  for (int row : rows) changed = Apply(row, kLink, name) || changed;
  if (rows.empty()) return false;
  Fill(m_bVelocities, false);
  if (changed) emit studyChanged();
  return changed;
}

std::vector<std::wstring> CCineGridCtrl::TakeWarnings()
{
  std::vector<std::wstring> out;
  out.swap(m_warnings);
  return out;
}

CTitleAndViewTip& CCineGridCtrl::TitleTip()
{
  if (!m_tip) m_tip = std::make_unique<CTitleAndViewTip>(viewport());
  return *m_tip;
}

CViewTip& CCineGridCtrl::PreviewTip() { return TitleTip().Preview(); }

bool CCineGridCtrl::OnTitleTip(int row, int column, CTitleAndViewTip& tip)
{
  tip.SetIsFile(IsCurveFileCell(row, column));
  return true;
}

void CCineGridCtrl::TipOver(const QPoint& at)
{
  const QModelIndex index = indexAt(at);
  CTitleAndViewTip& tip = TitleTip();
  const bool sameCell = index.isValid() && index == QModelIndex(m_tipCell);
  // Within its cell the pointer only starts its rest again, while neither the title nor the
  // preview shows.
  if (sameCell && (tip.TitleShown() || tip.Preview().isVisible())) return;
  tip.Hide();
  if (!sameCell) tip.Preview().Hide();
  m_tipCell = index;
  if (!index.isValid() || state() == QAbstractItemView::EditingState) return;
  OnTitleTip(index.row(), index.column(), tip);
  const QRect rect = visualRect(index);
  // The text starts after the cell's margin and its icon.
  const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const int offset = margin + (icon.isNull() ? 0 : iconSize().width() + margin);
  tip.Show(rect, index.data(Qt::ToolTipRole).toString(), offset, rect, font());
}

bool CCineGridCtrl::viewportEvent(QEvent* event)
{
  switch (event->type()) {
    case QEvent::MouseMove:
      TipOver(static_cast<QMouseEvent*>(event)->position().toPoint());
      break;
    case QEvent::Leave:
      if (m_tip) m_tip->Hide();
      m_tipCell = QModelIndex();
      break;
    case QEvent::ToolTip:
      // Over a cell the title tip stands for the tooltip.
      if (indexAt(static_cast<QHelpEvent*>(event)->pos()).isValid()) return true;
      break;
    default:
      break;
  }
  return QTableWidget::viewportEvent(event);
}

std::vector<std::wstring> CCineGridCtrl::Choices(int row, int column)
{
  std::vector<std::wstring> out;
  if (m_condition == nullptr) return out;
  if (column == kLink) m_condition->GetLinkChoices(out);
  if (column == kComponent) m_condition->GetMotionComponentNames(row, out);
  if (column == kKind) m_condition->GetMotionKindChoices(out);
  return out;
}

bool CCineGridCtrl::Apply(int row, int column, const std::wstring& text)
{
  switch (column) {
    case kLink: return m_condition->SetMotionLink(row, text);
    case kComponent: return m_condition->SetMotionComponent(row, text);
    case kKind: return m_condition->SetMotionKind(row, text);
    default: break;
  }
  const int complement = m_bVelocities ? kFirstValue + 1 : kFirstValue + 2;
  if (column == complement) {
    // A velocities grid's complement is a uniform motion's cursor settings, stored as they
    // come, or a variable motion's curve file; a motion of another kind takes neither.
    if (!m_bVelocities) return m_condition->ChangeMotionLaw(row, text);
    if (m_condition->IsMotionUniform(row)) return m_condition->SetMotionLaw(row, text);
    return m_condition->IsMotionVariable(row) && m_condition->ChangeMotionLaw(row, text);
  }
  if (m_bVelocities) return column == kFirstValue && m_condition->SetMotionInitialVelocity(row, text);
  if (column == kFirstValue) return m_condition->SetMotionInitialPosition(row, text);
  return column == kFirstValue + 1 && m_condition->SetMotionFinalPosition(row, text);
}

std::wstring CCineGridCtrl::CellName(int row, int column) const
{
  // The heading's first line: the units under it are no part of the name.
  const QTableWidgetItem* heading = horizontalHeaderItem(column);
  const std::wstring name = heading != nullptr ? heading->text().section('\n', 0, 0).toStdWString() : std::wstring();
  return name + L" n° " + std::to_wstring(row + 1);
}

bool CCineGridCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
  m_startKey = CInPlaceDoubleEdit::FirstKeyOf(event);
  m_forwardedKey = trigger == AnyKeyPressed ? event : nullptr;
  const bool opened = QTableWidget::edit(index, trigger, event);
  m_forwardedKey = nullptr;
  return opened;
}

void CCineGridCtrl::EndCellEdit(QWidget* editor, unsigned key)
{
  auto* edit = qobject_cast<CInPlaceDoubleEdit*>(editor);
  // An edit the grid closed itself (another cell made current) has already been committed.
  if (edit == nullptr || indexWidget(model()->index(edit->Row(), edit->Column())) != editor) return;
  m_lastEditKey = key;
  const int row = edit->Row(), column = edit->Column();
  if (key != CInPlaceDoubleEdit::kEscape) commitData(editor);
  // A study the commit changed refills the grid, which has closed the edit already; the cell
  // stays the current one.
  if (indexWidget(model()->index(row, column)) == editor) closeEditor(editor, QAbstractItemDelegate::NoHint);
  if (row < rowCount() && column < columnCount()) setCurrentCell(row, column);
  // The key that ended the edit moves on as it would in the grid.
  CursorAction move;
  switch (key) {
    case CInPlaceDoubleEdit::kTab: move = MoveNext; break;
    case CInPlaceDoubleEdit::kLeft: move = MoveLeft; break;
    case CInPlaceDoubleEdit::kRight: move = MoveRight; break;
    case CInPlaceDoubleEdit::kUp: move = MoveUp; break;
    case CInPlaceDoubleEdit::kDown: move = MoveDown; break;
    case CInPlaceDoubleEdit::kPageUp: move = MovePageUp; break;
    case CInPlaceDoubleEdit::kPageDown: move = MovePageDown; break;
    default: setFocus(); return;
  }
  const QModelIndex next = moveCursor(move, Qt::NoModifier);
  if (next.isValid()) setCurrentIndex(next);
  setFocus();
}

void CCineGridCtrl::SayRefusalLater(const std::wstring& refusal)
{
  QMetaObject::invokeMethod(this, [refusal] { kinomat::Say(refusal, tvk::ui::MessageIcon::Error); }, Qt::QueuedConnection);
}

std::wstring CCineGridCtrl::FinishEdit()
{
  if (state() != QAbstractItemView::EditingState) return {};
  const QModelIndex index = currentIndex();
  QWidget* editor = indexWidget(index);
  if (editor == nullptr) return {};
  if (auto* edit = qobject_cast<CDoubleEdit*>(editor)) {
    std::wstring refusal = kinomat::FieldRefusal(CellName(index.row(), index.column()), *edit);
    if (!refusal.empty()) return refusal;
  }
  commitData(editor);
  return {};
}

void CCineGridCtrl::OnItemChanged(QTableWidgetItem* item)
{
  if (m_bFilling || m_condition == nullptr || item == nullptr) return;
  const int edited = item->row(), column = item->column();
  const std::wstring text = item->text().toStdWString();
  // The edit goes to every row whose cell of that column is selected, the edited one first.
  std::vector<int> rows{edited};
  for (QTableWidgetItem* cell : selectedItems()) {
    if (cell->column() == column && std::find(rows.begin(), rows.end(), cell->row()) == rows.end()) {
      rows.push_back(cell->row());
    }
  }
  // The columns of choices ignore an empty text.
  if (text.empty() && !Choices(edited, column).empty()) rows.clear();
  // A number cell whose text the condition cannot read ("2,75") keeps its number, and the
  // user is told which cell refused it rather than seeing the old number come back unsaid.
  const bool number = !NumericUnit(edited, column).empty();
  bool refused = false;
  bool changed = false;
  for (int row : rows) {
    const bool law = IsCurveFileCell(row, column);
    const bool taken = Apply(row, column, text);
    changed = taken || changed;
    refused = refused || (number && row == edited && !taken);
    // A new law's warning joins the list.
    if (law && taken) {
      std::wstring file, warning;
      m_condition->GetMotionCurveFile(row, file, warning);
      if (!warning.empty()) m_warnings.push_back(warning);
    }
  }
  // The grid shows what the condition keeps, whether it took the text or not.
  Fill(m_bVelocities, false);
  if (refused) SayRefusalLater(kinomat::FieldRefusal(CellName(edited, column), false, 0.0, {}));
  if (changed) emit studyChanged();
  emit cellEdited();
}

CStatGridCtrl::CStatGridCtrl(QWidget* parent) : CCineGridCtrl(parent) { kinomat::SetControlId(this, IDC); }

QStringList CStatGridCtrl::Headings() const { return {"N°", "Liaison", "Compos.", "Effort"}; }

int CStatGridCtrl::EntryCount() { return m_condition != nullptr ? m_condition->GetHyperstatismDegree() : 0; }

void CStatGridCtrl::FillRow(int row)
{
  std::wstring text;
  m_condition->GetHyperLinkName(row, text);
  SetCell(row, kLink, text);
  item(row, kLink)->setIcon(ImageListIcon(ImageList(), m_condition->GetHyperLinkIcon(row)));
  m_condition->GetHyperComponentName(row, text);
  SetCell(row, kComponent, text);
  m_condition->FormatHyperValue(row, text);
  SetCell(row, 3, text);
}

std::wstring CStatGridCtrl::NumericUnit(int row, int column)
{
  std::wstring unit;
  if (m_condition != nullptr && column == 3) m_condition->GetHyperValueUnit(row, unit);
  return unit;
}

std::vector<std::wstring> CStatGridCtrl::Choices(int row, int column)
{
  std::vector<std::wstring> out;
  if (m_condition == nullptr) return out;
  if (column == kLink) m_condition->GetLinkChoices(out);
  if (column == kComponent) m_condition->GetHyperComponentNames(row, out);
  return out;
}

bool CStatGridCtrl::Apply(int row, int column, const std::wstring& text)
{
  switch (column) {
    case kLink: return m_condition->SetHyperLink(row, text);
    case kComponent: return m_condition->SetHyperComponent(row, text);
    case 3: return m_condition->SetHyperValue(row, text);
    default: return false;
  }
}

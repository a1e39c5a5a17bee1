// The motion and hyperstatism grids: cells filled from the condition's slots, one delegate
// per kind of column (drop-down list of choices, or text), values written back through the
// condition's setters.
#include "calcwindow/calcul/grids.h"

#include "calcwindow/controls/control_id.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

/// Body rows alternate between two backgrounds.
QColor RowColour(int row) { return row % 2 == 0 ? QColor(224, 224, 255) : QColor(224, 224, 212); }

enum MotionColumn { kNumber = 0, kLink = 1, kComponent = 2, kKind = 3, kFirstValue = 4 };

/// The editor of a cell: the grid's choices as a drop-down list, else a text line; selected
/// link cells drawn in their own colour.
class CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(CCineGridCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const auto choices = m_grid->Choices(index.row(), index.column());
    if (choices.empty()) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    for (const auto& c : choices) box->addItem(Q(c));
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      box->setCurrentIndex(box->findText(index.data().toString()));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      model->setData(index, box->currentText());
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
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QTableWidget::itemChanged, this, &CCineGridCtrl::OnItemChanged);
}

QStringList CCineGridCtrl::Headings() const
{
  if (m_bVelocities) return {"N°", "Liaison", "Compos.", "Mouvement", "Vitesse", "Complément"};
  return {"N°", "Liaison", "Compos.", "Mouvement", "Pos. Init", "Pos. Fin.", "Complément"};
}

int CCineGridCtrl::EntryCount() { return m_condition != nullptr ? m_condition->GetMobilityDegree() : 0; }

void CCineGridCtrl::Fill(bool velocities)
{
  m_bVelocities = velocities;
  m_bFilling = true;
  clear();
  const QStringList headings = Headings();
  setColumnCount(static_cast<int>(headings.size()));
  setHorizontalHeaderLabels(headings);
  const int count = EntryCount();
  setRowCount(count > 0 ? count : 0);
  for (int row = 0; row < rowCount(); ++row) {
    SetCell(row, kNumber, std::to_wstring(row + 1));
    FillRow(row);
  }
  m_bFilling = false;
}

void CCineGridCtrl::SetCell(int row, int column, const std::wstring& text, bool editable)
{
  auto* cell = new QTableWidgetItem(editable ? Q(text) : QString());
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable && column != kNumber) flags |= Qt::ItemIsEditable;
  cell->setFlags(flags);
  cell->setBackground(editable ? RowColour(row) : QColor(kReadOnlyColour));
  setItem(row, column, cell);
}

void CCineGridCtrl::FillRow(int row)
{
  std::wstring text;
  m_condition->GetMotionLinkName(row, text);
  SetCell(row, kLink, text);
  m_condition->GetMotionComponentName(row, text);
  SetCell(row, kComponent, text);
  m_condition->GetMotionKindName(row, text);
  SetCell(row, kKind, text);
  const bool variable = m_condition->IsMotionVariable(row);
  std::wstring file, warnings;
  if (variable) m_condition->GetMotionCurveFile(row, file, warnings);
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
  if (column == complement) return m_condition->ChangeMotionLaw(row, text);
  if (m_bVelocities) return column == kFirstValue && m_condition->SetMotionInitialVelocity(row, text);
  if (column == kFirstValue) return m_condition->SetMotionInitialPosition(row, text);
  return column == kFirstValue + 1 && m_condition->SetMotionFinalPosition(row, text);
}

void CCineGridCtrl::OnItemChanged(QTableWidgetItem* item)
{
  if (m_bFilling || m_condition == nullptr || item == nullptr) return;
  const bool changed = Apply(item->row(), item->column(), item->text().toStdWString());
  // The grid shows what the condition keeps, whether it took the text or not.
  Fill(m_bVelocities);
  if (changed) emit studyChanged();
}

CStatGridCtrl::CStatGridCtrl(QWidget* parent) : CCineGridCtrl(parent) { kinomat::SetControlId(this, IDC); }

QStringList CStatGridCtrl::Headings() const { return {"N°", "Liaison", "Compos.", "Effort"}; }

int CStatGridCtrl::EntryCount() { return m_condition != nullptr ? m_condition->GetHyperstatismDegree() : 0; }

void CStatGridCtrl::FillRow(int row)
{
  std::wstring text;
  m_condition->GetHyperLinkName(row, text);
  SetCell(row, kLink, text);
  m_condition->GetHyperComponentName(row, text);
  SetCell(row, kComponent, text);
  m_condition->FormatHyperValue(row, text);
  SetCell(row, 3, text);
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

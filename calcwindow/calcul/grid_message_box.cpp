// The suggestion list dialog's cells, columns sized by their headings' lengths, and buttons.
#include "calcwindow/calcul/grid_message_box.h"

#include "calcwindow/calcul/dialog_units.h"
#include "calcwindow/calcul/icon_button.h"
#include "shared/controls/buttonst.h"

#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/grids.h"
#include "numeric_controls/control_id.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
/// Longest text a cell keeps.
constexpr std::size_t kMaxCellText = 255;
const std::wstring kEmpty;
}  // namespace

CGridMessageBox::CGridMessageBox(QWidget* owner) : QDialog(owner)
{
  kinomat::SetControlId(this, IDD);
  setWindowTitle(QStringLiteral("Title"));
  m_icons.fill(-1);
  m_list = new QTableWidget(this);
  kinomat::SetControlId(m_list, IDC_LIST);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->verticalHeader()->hide();
  m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Headings that do not act as buttons: no click, no bold heading over a selected row.
  m_list->horizontalHeader()->setSectionsClickable(false);
  m_list->horizontalHeader()->setHighlightSections(false);
  // The template's buttons, 45 dialog units wide (or their text's width) side by side in the
  // middle of the bottom row, under a list that takes the rest of the 245 x 107 units.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  const int buttonWidth = kinomat::DialogUnitsToPixels(*this, 45, 14).width();
  auto button = [&](const char* text, int id, int icon) {
    QPushButton* b = kinomat::WithHandCursor(kinomat::IconTextButton(this, QString::fromUtf8(text), id, icon));
    b->setMinimumWidth(buttonWidth);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* apply = button("Appliquer", IDC_APPLY, 3047);
  apply->setDefault(true);
  QPushButton* cancel = button("Annuler", IDC_CANCEL, 3039);
  QPushButton* help = button("Aide", IDC_HELP, 3061);
  connect(apply, &QPushButton::clicked, this, [this] { done(IDC_APPLY); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { kinomat::ShowHelpTopic(kHelpTopic); });
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list);
  layout->addLayout(buttons);
  resize(kinomat::DialogUnitsToPixels(*this, 245, 107));
}

void CGridMessageBox::SetTitle(const std::wstring& title)
{
  if (!title.empty()) setWindowTitle(QString::fromStdWString(title));
}

void CGridMessageBox::AddColumn(const std::wstring& heading) { m_headings.push_back(heading); }

void CGridMessageBox::SetCell(int row, int column, const std::wstring& text)
{
  if (row < 0 || row >= kMaxRows || column < 0 || column >= static_cast<int>(m_headings.size())) return;
  auto& cells = m_cells[static_cast<std::size_t>(row)];
  if (cells.size() <= static_cast<std::size_t>(column)) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[static_cast<std::size_t>(column)] = text.substr(0, kMaxCellText);
  m_highestRow = std::max(m_highestRow, row);
}

void CGridMessageBox::SetRowIcon(int row, int icon)
{
  if (row >= 0 && row < kMaxRows) m_icons[static_cast<std::size_t>(row)] = icon;
}

const std::wstring& CGridMessageBox::GetCell(int row, int column) const
{
  if (row < 0 || row >= kMaxRows || column < 0) return kEmpty;
  const auto& cells = m_cells[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : kEmpty;
}

void CGridMessageBox::InitDialog()
{
  if (m_initialised) return;
  m_initialised = true;
  m_list->setColumnCount(static_cast<int>(m_headings.size()));
  QStringList headings;
  std::size_t total = 0;
  for (const auto& h : m_headings) {
    headings << QString::fromStdWString(h);
    total += h.size();
  }
  m_list->setHorizontalHeaderLabels(headings);
  // Each column is as wide as its heading's share of all the headings' lengths.
  const int width = m_list->viewport()->width();
  for (std::size_t c = 0; c < m_headings.size() && total > 0; ++c) {
    m_list->setColumnWidth(static_cast<int>(c), static_cast<int>(width * m_headings[c].size() / total));
  }
  QPalette palette = m_list->palette();
  palette.setColor(QPalette::Base, m_background);
  m_list->setPalette(palette);
  m_list->setRowCount(GetRowCount());
  for (int r = 0; r < GetRowCount(); ++r) {
    for (int c = 0; c < static_cast<int>(m_headings.size()); ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdWString(GetCell(r, c)));
      // Info tips: a cell cut by its column shows whole under the mouse.
      item->setToolTip(item->text());
      item->setBackground(m_textBackground);
      item->setForeground(m_textColour);
      // The first column shows the row's icon (text only without an image list).
      if (c == 0 && m_images != nullptr) item->setIcon(kinomat::ImageListIcon(m_images, m_icons[static_cast<std::size_t>(r)]));
      m_list->setItem(r, c, item);
    }
  }
}

void CGridMessageBox::showEvent(QShowEvent* event)
{
  InitDialog();
  QDialog::showEvent(event);
}

// The "Courbes" page of the simulation player: one checkable row and one chart window per
// listed curve; the charts follow the player and move it.
#include "addin/ui/sim_crb_dlg.h"

#include "addin/ui/controls/list_columns.h"
#include "addin/model/collections.h"
#include "addin/model/mechanism.h"
#include "addin/results/curves.h"
#include "addin/services/model_context.h"
#include "addin/ui/chart_dlg.h"
#include "addin/ui/controls/chart_ctrl.h"
#include "curves/units.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace torvik_10102006 {

// Fills a list with the curves that have results to show and keeps a chart window for each, hidden
// until its row is ticked. The list rows, m_curves and m_charts run in parallel, so one row number
// indexes all three. Ticks reach OnItemChanged through the list's signal, and a chart that is
// closed clears its tick through OnChartClosed. Positions travel both ways: a point picked in a
// chart goes to the player, and OnPositionShown moves the cursor of the charts.
CSimCrbDlg::CSimCrbDlg(CMechanism* mechanism, ISimulationPosition& player, QWidget* parent)
    : QWidget(parent),
      m_pContext(&CurrentModelContext()),
      m_pMechanism(mechanism),
      m_player(player),
      m_lastRecord(player.CurrentPosition()),
      m_list(new QTreeWidget(this))
{
  setObjectName(QString::number(kTemplate));
  m_list->setObjectName(QString::number(kIdList));
  m_list->setColumnCount(1);
  m_list->setHeaderLabels({"Courbes"});
  m_list->setRootIsDecorated(false);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->header()->setStretchLastSection(true);
  // A view does not own its delegate, so the list is made its parent to free it.
  m_list->setItemDelegate(new CGridLinesDelegate(m_list));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list);

  if (m_pMechanism != nullptr) {
    CColCurve& curves = m_pMechanism->GetCurves();
    if (curves.GetCount() > 0) m_translator = std::make_unique<CUnitTranslator>();
    const int studyKind = m_pMechanism->GetResultStudyKind();
    for (int i = 0; i < curves.GetCount(); ++i) {
      auto* curve = dynamic_cast<CCurve*>(curves.GetAt(i));
      // A skipped curve adds no row, chart or m_curves entry, so rows can differ from collection
      // indexes: with the second of three curves skipped, the third (index 2) is row 1.
      if (curve == nullptr || !CTvkObject::IsValid(curve) || !curve->IsActive() || !curve->IsAvailable(studyKind)) {
        continue;
      }
      auto* item = new QTreeWidgetItem(m_list, {QString::fromStdWString(curve->GetName())});
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Unchecked);
      item->setToolTip(0, item->text(0));
      // A window of its own over the page's, freed with the page.
      auto chart = std::make_unique<CChartDlg>(this);
      chart->SetUnitTranslator(m_translator.get());
      chart->onPoint = InContext(*m_pContext, [this](int point) { OnChartPoint(point); });
      chart->onClosed = InContext(*m_pContext, [this](CChartDlg* closed) { OnChartClosed(closed); });
      m_curves.push_back(curve);
      m_charts.push_back(std::move(chart));
    }
  }
  // Connected after the filling loop, so the initial unticked states do not reach OnItemChanged.
  QObject::connect(m_list, &QTreeWidget::itemChanged, this,
                   InContext(*m_pContext, [this](QTreeWidgetItem* item, int) { OnItemChanged(item); }));
}

CSimCrbDlg::~CSimCrbDlg()
{
  // The charts go before the catalogue they convert with.
  m_charts.clear();
}

int CSimCrbDlg::GetRowCount() const
{
  return m_list->topLevelItemCount();
}

bool CSimCrbDlg::IsRowChecked(int row) const
{
  const QTreeWidgetItem* item = m_list->topLevelItem(row);
  return item != nullptr && item->checkState(0) == Qt::Checked;
}

CChartDlg* CSimCrbDlg::GetChart(int row) const
{
  // Out-of-range rows give null, including the -1 that indexOfTopLevelItem returns for an item it
  // does not find.
  return row >= 0 && row < static_cast<int>(m_charts.size()) ? m_charts[static_cast<std::size_t>(row)].get() : nullptr;
}

void CSimCrbDlg::SetRowChecked(int row, bool checked)
{
  QTreeWidgetItem* item = m_list->topLevelItem(row);
  // A changed state emits itemChanged, so the chart is shown or hidden by OnItemChanged just as
  // for a click.
  if (item != nullptr) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CSimCrbDlg::OnItemChanged(QTreeWidgetItem* item)
{
  if (m_updating) return;
  const int row = m_list->indexOfTopLevelItem(item);
  CChartDlg* chart = GetChart(row);
  if (chart == nullptr) return;
  if (item->checkState(0) != Qt::Checked) {
    chart->hide();
    return;
  }
  // The chart is built at its first tick only; later ticks show the same one again.
  if (!chart->IsBuilt() && m_pMechanism != nullptr && m_pMechanism->AreResultsValid()) {
    chart->BuildChart(m_curves[static_cast<std::size_t>(row)]);
  }
  chart->show();
  // The cursor on the record shown, which is not the position when positions follow time.
  chart->SetCursor(m_lastRecord);
}

void CSimCrbDlg::OnChartClosed(CChartDlg* chart)
{
  chart->hide();
  const auto found = std::find_if(m_charts.begin(), m_charts.end(), [chart](const auto& c) { return c.get() == chart; });
  if (found == m_charts.end()) return;
  QTreeWidgetItem* item = m_list->topLevelItem(static_cast<int>(found - m_charts.begin()));
  // setCheckState emits itemChanged before it returns; the flag makes OnItemChanged ignore this
  // change, since the chart is already hidden.
  m_updating = true;
  if (item != nullptr) item->setCheckState(0, Qt::Unchecked);
  m_updating = false;
}

void CSimCrbDlg::OnChartPoint(int point)
{
  // A point beyond the positions the player can show is none of them.
  if (point >= 0 && point <= m_player.LastPosition()) m_player.GoToPosition(point);
}

void CSimCrbDlg::OnPositionShown(int position)
{
  // Kept so that a chart ticked later opens with its cursor on this record.
  m_lastRecord = position;
  for (const auto& chart : m_charts) chart->SetCursor(position);
}

}  // namespace torvik_10102006

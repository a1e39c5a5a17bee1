// The player's "Courbes" page on the four-bar's kinematic study run by the solver, offscreen:
// every listed curve gets its chart, ticking builds and shows it with the player's position,
// closing unticks it and ticking again reuses it, a chart point click moves the player, the
// positions the player shows move the cursors.
#include "addin/results/curves.h"
#include "addin/ui/chart_dlg.h"
#include "addin/ui/controls/chart_ctrl.h"
#include "addin/ui/controls/list_columns.h"
#include "addin/ui/sim_crb_dlg.h"
#include "four_bar_kinematic_fixture.h"
#include "model_fixtures.h"
#include "platform/tests/qt_test_app.h"
#include "shared/tables/tvktable.h"

#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <QXYSeries>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tvk_model_test {
namespace {

/// The player as the page sees it: positions 0 to 36, the moves asked recorded.
struct FakePlayer : ISimulationPosition {
  int CurrentPosition() const override { return current; }
  int LastPosition() const override { return 36; }
  void GoToPosition(int position) override
  {
    moves.push_back(position);
    current = position;
  }
  int current = 4;
  std::vector<int> moves;
};

class SimCrbDlgTest : public FourBarKinematicTest {
 protected:
  void RunKinematicStudy()
  {
    FourBarKinematicTest::RunKinematicStudy();
    mechanism->SetResultsValid(TRUE);
    mechanism->SetResultStudyKind(1);
  }
  /// The rocker's angular velocity relative to the frame, as a simple curve.
  CSimpleCurve* AddRockerRate(const std::wstring& name)
  {
    auto* curve = new CSimpleCurve;
    mechanism->GetCurves().Add(curve);
    curve->SetName(name);
    curve->SetDefinition(mechanism.get(), L"Balancier", L"Bati", 1, 1 | 8, 1078, 0);
    return curve;
  }
  FakePlayer player;
};

}  // namespace

TEST_F(SimCrbDlgTest, EveryListedCurveGetsItsChartWithoutCap)
{
  RunKinematicStudy();
  for (int i = 0; i < 40; ++i) AddRockerRate(L"Courbe" + std::to_wstring(i + 1));
  static_cast<CCurve*>(mechanism->GetCurves().GetAt(3))->SetInactive(1);
  CSimCrbDlg page(mechanism.get(), player);
  auto* list = page.findChild<QTreeWidget*>("1511");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->headerItem()->text(0), QString("Courbes"));
  ASSERT_EQ(page.GetRowCount(), 39);
  EXPECT_EQ(list->topLevelItem(3)->text(0), QString("Courbe5"));
  for (int row = 0; row < 39; ++row) {
    ASSERT_NE(page.GetChart(row), nullptr);
    EXPECT_FALSE(page.GetChart(row)->isVisible());
    EXPECT_FALSE(page.GetChart(row)->IsBuilt());
  }
  page.SetRowChecked(38, true);
  EXPECT_TRUE(page.GetChart(38)->isVisible());
  EXPECT_EQ(page.GetChart(38)->windowTitle(), QString("Courbe40"));
}

TEST_F(SimCrbDlgTest, TickingShowsTheChartAtThePlayersPositionAndClosingUnticks)
{
  RunKinematicStudy();
  CSimpleCurve* curve = AddRockerRate(L"Courbe1");
  CSimCrbDlg page(mechanism.get(), player);
  ASSERT_EQ(page.GetRowCount(), 1);
  // Ticked through the list as a click on the check box does.
  page.GetList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  CChartDlg* chart = page.GetChart(0);
  ASSERT_TRUE(chart->isVisible());
  ASSERT_EQ(chart->GetChart()->GetSerieCount(), 1);
  const CChartSerie* serie = chart->GetChart()->GetSerie(0);
  CCrbDataStruct* raw = nullptr;
  ASSERT_TRUE(curve->CreateCurveData(raw));
  std::unique_ptr<CCrbDataStruct> data(raw);
  ASSERT_EQ(serie->GetPointCount(), 37);
  for (int k = 0; k < 37; ++k) {
    EXPECT_DOUBLE_EQ(serie->GetPoints()[static_cast<std::size_t>(k)].x(), data->m_rows[static_cast<std::size_t>(k)][0]);
    EXPECT_DOUBLE_EQ(serie->GetPoints()[static_cast<std::size_t>(k)].y(), data->m_rows[static_cast<std::size_t>(k)][1]);
  }
  EXPECT_EQ(chart->GetChart()->GetCursorIndex(), 4);

  // The positions shown move the cursor.
  page.OnPositionShown(9);
  EXPECT_EQ(chart->GetChart()->GetCursorIndex(), 9);

  // Closing hides it and unticks its row; ticking again shows the same chart, not rebuilt.
  chart->reject();
  EXPECT_FALSE(chart->isVisible());
  EXPECT_FALSE(page.IsRowChecked(0));
  page.SetRowChecked(0, true);
  EXPECT_EQ(page.GetChart(0), chart);
  EXPECT_TRUE(chart->isVisible());
  // Ticked again, its cursor is on the record shown last (9), not on the player's position
  // (4): the two differ when positions follow time.
  EXPECT_EQ(chart->GetChart()->GetCursorIndex(), 9);
  EXPECT_EQ(chart->GetChart()->GetSerie(0), serie);
  page.SetRowChecked(0, false);
  EXPECT_FALSE(chart->isVisible());
}

TEST_F(SimCrbDlgTest, AChartPointClickMovesThePlayer)
{
  RunKinematicStudy();
  AddRockerRate(L"Courbe1");
  CSimCrbDlg page(mechanism.get(), player);
  page.SetRowChecked(0, true);
  CChartCtrl* chart = page.GetChart(0)->GetChart();
  chart->resize(640, 480);
  QCoreApplication::processEvents();
  const QPoint nine = chart->PointToPixel(0, 9).toPoint();
  QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, nine);
  EXPECT_EQ(player.moves, std::vector<int>{9});
  // The navigation's steps move it too; past the last point is position 0 again.
  chart->LastPoint();
  chart->NextPoint(false);
  EXPECT_EQ(player.moves, (std::vector<int>{9, 36, 0}));
}

// The rocker's speed drawn smoothed: the drawn line passes through every computed point and
// bends gently between them. A natural cubic spline's second derivative at its knots is at
// most three times the largest second difference of the points, so with six samples a
// segment the drawn second differences stay below a twelfth of the points' own.
TEST_F(SimCrbDlgTest, ASmoothedSeriesPassesThroughItsPointsAndBendsGentlyBetweenThem)
{
  RunKinematicStudy();
  AddRockerRate(L"Courbe1");
  CSimCrbDlg page(mechanism.get(), player);
  page.SetRowChecked(0, true);
  CChartSerie* serie = page.GetChart(0)->GetChart()->GetSerie(0);
  ASSERT_NE(serie, nullptr);
  const std::vector<QPointF> points = serie->GetPoints();
  ASSERT_EQ(points.size(), 37u);
  ASSERT_EQ(serie->Drawn()->count(), 37);
  serie->SetSmooth(true);
  const QList<QPointF> drawn = serie->Drawn()->points();
  ASSERT_EQ(drawn.size(), 6 * 36 + 1);
  EXPECT_EQ(serie->GetPoints(), points);  // the stored points stay
  for (std::size_t k = 0; k < points.size(); ++k) {
    EXPECT_NEAR(drawn[static_cast<qsizetype>(6 * k)].x(), points[k].x(), 1e-12) << k;
    EXPECT_NEAR(drawn[static_cast<qsizetype>(6 * k)].y(), points[k].y(), 1e-9) << k;
  }
  auto largestSecondDifference = [](const auto& ys) {
    double largest = 0;
    for (std::size_t i = 1; i + 1 < ys.size(); ++i) {
      largest = std::max(largest, std::abs(ys[i + 1].y() - 2 * ys[i].y() + ys[i - 1].y()));
    }
    return largest;
  };
  const double stored = largestSecondDifference(points);
  ASSERT_GT(stored, 0.0);
  const std::vector<QPointF> samples(drawn.begin(), drawn.end());
  EXPECT_LT(largestSecondDifference(samples), stored / 12 * 1.05);
  // Back to the points as they are.
  serie->SetSmooth(false);
  EXPECT_EQ(serie->Drawn()->count(), 37);
}

TEST_F(SimCrbDlgTest, WithoutValidResultsTheChartShowsEmpty)
{
  RunKinematicStudy();
  AddRockerRate(L"Courbe1");
  CSimCrbDlg page(mechanism.get(), player);
  mechanism->SetResultsValid(FALSE);
  page.SetRowChecked(0, true);
  EXPECT_TRUE(page.GetChart(0)->isVisible());
  EXPECT_FALSE(page.GetChart(0)->IsBuilt());
  EXPECT_EQ(page.GetChart(0)->GetChart()->GetSerieCount(), 0);
  page.OnPositionShown(3);
}

}  // namespace tvk_model_test

namespace tvk_model_test {

// Ticked in the CAD program, where no context is installed when the click comes: the page's
// own (the player's) reads the study folder, so the chart shows the curve's values, its
// caption and its source text.
TEST_F(SimCrbDlgTest, TickingOutsideAnyContextDrawsTheCurveOfThePagesDocument)
{
  RunKinematicStudy();
  AddRockerRate(L"Courbe1");
  CSimCrbDlg page(mechanism.get(), player);
  scope.reset();
  page.GetList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  scope = std::make_unique<ModelContextScope>(context);
  CChartDlg* chart = page.GetChart(0);
  ASSERT_EQ(chart->GetChart()->GetSerieCount(), 1);
  EXPECT_EQ(chart->GetChart()->GetSerie(0)->GetPointCount(), 37);
  EXPECT_EQ(chart->windowTitle(), QString("Courbe1"));
  EXPECT_EQ(chart->GetChart()->accessibleDescription(), QString::fromUtf8("1 séries, 37 points"));
  EXPECT_FALSE(chart->findChild<QLabel*>(QString::number(CChartDlg::kIdText))->text().isEmpty());
}

// List 1511 is drawn with grid lines: every row ends on a line across the column, in the
// style's grid colour.
TEST_F(SimCrbDlgTest, TheCurveListIsDrawnWithGridLines)
{
  RunKinematicStudy();
  for (int i = 0; i < 3; ++i) AddRockerRate(L"Courbe" + std::to_wstring(i + 1));
  CSimCrbDlg page(mechanism.get(), player);
  page.resize(320, 300);
  page.show();
  auto* list = page.findChild<QTreeWidget*>("1511");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 3);
  const QImage image = list->viewport()->grab().toImage();
  const QColor line = CGridLinesDelegate::LineColour(list);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    ASSERT_GT(r.width(), 100);
    int drawn = 0, read = 0;
    for (int x = r.left() + 10; x < r.right() - 10; ++x, ++read) drawn += image.pixelColor(x, r.bottom()) == line;
    EXPECT_EQ(drawn, read);
    EXPECT_NE(image.pixelColor(r.center().x() + 40, r.top() + 1), line);
  }
}

}  // namespace tvk_model_test

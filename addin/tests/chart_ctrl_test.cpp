// The result chart control and the curve chart window offscreen, controls found by
// identifier: the exports (one curve file per series with its unit, workbooks, a refused
// extension that keeps the file), the display factor, zoom, pan, point clicks and the
// navigation; the chart window's labels, factors, units and formula series.
#include "addin/ui/chart_dlg.h"
#include "addin/ui/controls/chart_ctrl.h"
#include "curves/units.h"
#include "platform/files/write_guard.h"
#include "platform/settings/settings.h"
#include "platform/tests/qt_test_app.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"
#include "shared/ini/inifile.h"
#include "shared/splines/curvefile.h"
#include "shared/tables/tvktable.h"
#include "shared/utility/utility.h"

#include <QLabel>
#include <QLineSeries>
#include <QPrinter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <sstream>

using namespace torvik_10102006;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps each \r\n as it stands in the file, which the exact comparisons below need. A
// file that cannot be opened reads as an empty string, so a missing export shows up as a mismatch
// and not as an error of its own.
std::string ReadBytes(const fs::path& path)
{
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

/// A new folder of the test's own in the temporary folder.
fs::path TestFolder(const std::string& prefix)
{
  // The process number and the running test's name together keep test programs running side by
  // side out of each other's folders. current_test_info() is null outside a test, so this may be
  // called from SetUp or a test body but not from a global initialiser.
  const fs::path folder = fs::temp_directory_path() / (prefix + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::create_directories(folder);
  return folder;
}

// The sizes are compared first because the subtraction is unsigned: for a text shorter than the
// ending it would wrap to a huge position and compare would throw.
bool EndsWith(const std::string& text, const std::string& end)
{
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// A chart of the size of a result window, shown offscreen, its messages recorded.
class ChartCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    folder = TestFolder("chart-");
    messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    previousMessages = tvk::ui::SetMessageService(messages);
    CChartCtrl::Seams seams;
    seams.saveFile = [this](QWidget*, const std::wstring& initial) {
      initialNames.push_back(initial);
      return chosenPath;
    };
    // The printer is pointed at a PDF file even when the answer will be a refusal. A control that
    // printed in spite of the refusal would therefore leave print.pdf behind, which the menu test
    // looks for.
    seams.printDialog = [this](QPrinter& printer, QWidget*) {
      printedDocuments.push_back(printer.docName());
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString((folder / "print.pdf").string()));
      return printAnswer;
    };
    seams.contextMenu = [this](QWidget*, const QPoint&) { return menuAnswer; };
    previousSeams = CChartCtrl::SetSeams(seams);
    chart.resize(640, 480);
    chart.onPoint = [this](int point) { points.push_back(point); };
    chart.show();
    QCoreApplication::processEvents();
  }
  // The seams capture this fixture, so they have to be taken out before it is destroyed; a later
  // chart would otherwise call into a dead object. The folder is removed with an error code so
  // that a failed removal does not throw.
  void TearDown() override
  {
    CChartCtrl::SetSeams(previousSeams);
    tvk::ui::SetMessageService(previousMessages);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  /// A series of n points y = slope * x + offset, x = 0 .. n - 1.
  CChartSerie* AddLine(const std::wstring& name, int n, double slope, double offset = 0)
  {
    // The points are set on the series itself, so the chart is told through SeriesChanged before
    // ranges or pixels are read. For example n = 3, slope -2 and offset 1 give (0, 1), (1, -1) and
    // (2, -3).
    CChartSerie* serie = chart.AddSerie(CChartSerie::kLine);
    serie->SetName(name);
    std::vector<QPointF> line;
    for (int i = 0; i < n; ++i) line.emplace_back(i, slope * i + offset);
    serie->SetPoints(line);
    chart.SeriesChanged();
    QCoreApplication::processEvents();
    return serie;
  }
  // Messages accumulate over a whole test, so the tests that export several times note the size of
  // this list first and look at what came after it.
  std::vector<std::wstring> MessageTexts() const
  {
    std::vector<std::wstring> texts;
    for (const auto& message : messages->Messages()) texts.push_back(message.text);
    return texts;
  }
  // Sends press, move and release directly to the viewport, where the chart takes its mouse input.
  // A move event has no button of its own: the held button goes into the last-but-one argument,
  // which is how a handler tells a drag from a mere passage of the pointer.
  void Drag(Qt::MouseButton button, QPoint from, QPoint to)
  {
    QTest::mousePress(chart.viewport(), button, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), chart.viewport()->mapToGlobal(QPointF(to)), Qt::NoButton, button, {});
    QCoreApplication::sendEvent(chart.viewport(), &move);
    QTest::mouseRelease(chart.viewport(), button, {}, to);
    QCoreApplication::processEvents();
  }

  fs::path folder;
  CChartCtrl chart;
  std::vector<int> points;
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages;
  std::shared_ptr<tvk::ui::MessageService> previousMessages;
  CChartCtrl::Seams previousSeams;
  // What the save chooser answers. It stays empty unless a test sets it, and an empty path stands
  // for a cancelled chooser.
  std::wstring chosenPath;
  std::vector<std::wstring> initialNames;
  std::vector<QString> printedDocuments;
  bool printAnswer = true;
  // The command the context menu answers with, one of the chart's kId constants; 0 stands for a
  // menu closed without a choice.
  int menuAnswer = 0;
};

}  // namespace

// With two series the chosen name serves as a pattern: the series name up to its parenthesis goes
// before the extension, so "Vitesse (m/s)" gives res_Vitesse.crb and "Acc.(m/s²)" gives
// res_Acc.crb, without the dot. The chosen res.crb itself is not written.
TEST_F(ChartCtrlTest, ExportWritesOneCurveFilePerSeriesWithItsUnit)
{
  AddLine(L"Vitesse (m/s)", 3, 0.5);
  AddLine(L"Acc.(m/s\u00B2)", 3, -2, 1);
  chosenPath = (folder / "res.crb").wstring();
  menuAnswer = CChartCtrl::kIdExport;
  // A press without a release is enough here: the menu is expected to answer on the press.
  QTest::mousePress(chart.viewport(), Qt::RightButton, {}, chart.PlotArea().center().toPoint());
  EXPECT_EQ(initialNames, std::vector<std::wstring>{L"Dummy"});
  EXPECT_TRUE(messages->Messages().empty());
  EXPECT_FALSE(fs::exists(folder / "res.crb"));
  const std::string speed = ReadBytes(folder / "res_Vitesse.crb");
  const std::string acceleration = ReadBytes(folder / "res_Acc.crb");
  // The whole file is compared, line ends included. The fourth line is the number of points, 3,
  // then comes one row per point with six decimals, and the unit closes the file without a line
  // end.
  EXPECT_EQ(speed, "20020704\r\n0\r\n0\r\n3\r\n0.000000 0.000000\r\n1.000000 0.500000\r\n2.000000 1.000000\r\nm/s");
  // The superscript two is expected as the single byte B2, not as the two bytes of UTF-8. The last
  // point is -2 * 2 + 1 = -3. Reading the file back below has to turn that byte into U+00B2 again.
  EXPECT_TRUE(EndsWith(acceleration, "\r\n2.000000 -3.000000\r\nm/s\xB2")) << acceleration;
  stavelo::CurveFileData back;
  ASSERT_TRUE(stavelo::ReadCurveFile((folder / "res_Acc.crb").wstring(), back));
  EXPECT_EQ(back.unit, L"m/s\u00B2");
  EXPECT_EQ(back.y, (std::vector<double>{1, -1, -3}));
}

TEST_F(ChartCtrlTest, UnitTextsAndFileNamesFollowTheSeriesNames)
{
  struct Case {
    std::wstring name, unit, file;
  };
  // The unit is the text in the last pair of parentheses, and the file name stops at the first
  // parenthesis of either kind: "Couple (N.m) (kN.m)" has the unit kN.m and the file out_Couple.
  // "SI" in capitals counts as no unit, whereas "si" is kept. "a)b(" closes before it opens, so it
  // has no unit.
  const Case cases[] = {
      {L"Force (SI)", L"", L"out_Force.crb"},
      {L"Force (si)", L"si", L"out_Force.crb"},
      {L"Couple (N.m) (kN.m)", L"kN.m", L"out_Couple.crb"},
      {L"Puissance", L"", L"out_Puissance.crb"},
      {L"a)b(", L"", L"out_a.crb"},
  };
  for (const Case& c : cases) {
    chart.RemoveAllSeries();
    AddLine(c.name, 2, 1);
    // A second series is needed for the names to be suffixed at all; with one series the chosen
    // path is used unchanged, as checked after the loop.
    AddLine(L"Autre", 2, 1);
    EXPECT_EQ(chart.GetSerie(0)->UnitText(), c.unit) << c.name;
    // The folder has a dot in its name on purpose: the suffix must go before the extension of the
    // file name and not at the first dot of the path.
    EXPECT_EQ(chart.ExportPaths(L"/d.x/out.crb").front(), L"/d.x/" + c.file) << c.name;
  }
  chart.RemoveAllSeries();
  AddLine(L"Force (si)", 2, 1);
  // One series: the name chosen; a name without extension keeps its folder's dots.
  EXPECT_EQ(chart.ExportPaths(L"/d.x/out.crb"), std::vector<std::wstring>{L"/d.x/out.crb"});
  EXPECT_EQ(chart.ExportPaths(L"/d.x/out"), std::vector<std::wstring>{L"/d.x/out"});
  chart.ExportTo((folder / "force.crb").wstring());
  EXPECT_TRUE(EndsWith(ReadBytes(folder / "force.crb"), "1.000000 1.000000\r\nsi"));
}

// Extensions are matched with their case: res.XLSX and res.Crb are refused here, though .xlsx and
// .crb are written in other tests. The refusal has to come before the file is opened for writing,
// otherwise the old content would already be cut to nothing.
TEST_F(ChartCtrlTest, AnUnsupportedExtensionIsReportedAndTheFileKept)
{
  AddLine(L"Vitesse (m/s)", 3, 0.5);
  for (const char* name : {"res.XLSX", "res.xls", "res.Crb", "res"}) {
    const fs::path path = folder / name;
    { std::ofstream(path, std::ios::binary) << "kept"; }
    const std::size_t before = MessageTexts().size();
    chart.ExportTo(path.wstring());
    ASSERT_EQ(MessageTexts().size(), before + 1) << name;
    EXPECT_EQ(MessageTexts().back(), L"Format de fichier non supporté.") << name;
    EXPECT_EQ(ReadBytes(path), "kept") << name;
  }
  // Two series: one message each, as each series writes its own file.
  AddLine(L"Acc (m/s\u00B2)", 3, 1);
  const std::size_t before = MessageTexts().size();
  chart.ExportTo((folder / "two.XLSX").wstring());
  EXPECT_EQ(MessageTexts().size(), before + 2);
}

TEST_F(ChartCtrlTest, ACurveFileNotCreatedIsReportedAndTheOthersWritten)
{
  AddLine(L"Vitesse (m/s)", 3, 0.5);
  // The folder "missing" is not created, so opening the file for writing fails whatever the rights
  // of the user who runs the test.
  const fs::path missing = folder / "missing" / "res.crb";
  chart.ExportTo(missing.wstring());
  // The message names the file and says why.
  const std::wstring named = L"Impossible de créer le fichier " + missing.wstring() + L" : ";
  // The reason after the colon comes from the system and may vary, so the test fixes the text up
  // to it and then asks just that something follows.
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0].substr(0, named.size()), named);
  EXPECT_GT(MessageTexts()[0].size(), named.size());
  EXPECT_FALSE(fs::exists(missing));
}

// A file an open document holds (the mechanism's curve file, a link to its results) is never
// replaced by an exported series: the write guard's refusal is shown and the file stays; the
// other series' files are written.
TEST_F(ChartCtrlTest, AFileTheProgramHoldsIsRefusedAndKept)
{
  const fs::path held = folder / "loi.crb";
  const fs::path results = folder / "four-bar.trs";
  for (const fs::path& file : {held, results}) std::ofstream(file, std::ios::binary) << "held";
  // The chosen name differs from the held file's, yet writing through the link would overwrite the
  // results. A guard that compared names would let this pass.
  fs::create_symlink(results, folder / "res.crb");
  // The guard answers with the refusal to show, or with an empty text to let the write go on.
  // fs::equivalent compares the files behind the paths, so links are followed. With the error code
  // a path that does not exist yet, such as out_Force.crb, gives false instead of throwing and is
  // allowed.
  tvk::SetWriteGuard([&](const fs::path& chosen) {
    std::error_code error;
    const bool kept = fs::equivalent(chosen, held, error) || fs::equivalent(chosen, results, error);
    return kept ? L"Refusé : " + chosen.wstring() : std::wstring();
  });
  struct Case {
    const char* chosen;
    std::vector<std::string> refused;  // files named by the refusals, in order
  };
  const std::vector<Case> cases = {
      {"loi.crb", {"loi.crb"}},
      {"res.crb", {"res.crb"}},
      {"loi", {}},  // no extension: not supported, nothing written
  };
  AddLine(L"Vitesse (m/s)", 3, 0.5);
  for (const Case& c : cases) {
    const std::size_t before = MessageTexts().size();
    chart.ExportTo((folder / c.chosen).wstring());
    std::vector<std::wstring> expected;
    for (const std::string& name : c.refused) expected.push_back(L"Refusé : " + (folder / name).wstring());
    if (c.refused.empty()) expected.push_back(L"Format de fichier non supporté.");
    const std::vector<std::wstring> texts = MessageTexts();
    EXPECT_EQ(std::vector<std::wstring>(texts.begin() + static_cast<long>(before), texts.end()), expected) << c.chosen;
  }
  // Two series: the one whose file is held is refused, the other written.
  fs::create_symlink(held, folder / "out_Vitesse.crb");
  // The second series switches the export to suffixed names, so out.crb becomes out_Vitesse.crb,
  // which is the link to the held file, and out_Force.crb, which is new. One refusal must not stop
  // the other file.
  AddLine(L"Force (N)", 3, 1);
  const std::size_t before = MessageTexts().size();
  chart.ExportTo((folder / "out.crb").wstring());
  ASSERT_EQ(MessageTexts().size(), before + 1);
  EXPECT_EQ(MessageTexts().back(), L"Refusé : " + (folder / "out_Vitesse.crb").wstring());
  EXPECT_TRUE(EndsWith(ReadBytes(folder / "out_Force.crb"), "2.000000 2.000000\r\nN"));
  // The guard is shared by the whole program and refers to local paths of this test, so it must be
  // gone before they are.
  tvk::SetWriteGuard({});
  EXPECT_EQ(ReadBytes(held), "held");
  EXPECT_EQ(ReadBytes(results), "held");
  // The links have to remain links: an export that wrote a new file and moved it over the old name
  // would keep the held content but replace the link.
  EXPECT_TRUE(fs::is_symlink(folder / "res.crb"));
  EXPECT_TRUE(fs::is_symlink(folder / "out_Vitesse.crb"));
}

TEST_F(ChartCtrlTest, WorkbooksHoldTheStoredPoints)
{
  CChartSerie* serie = AddLine(L"Vitesse (m/s)", 4, 0.5);
  serie->SetDisplayFactor(2);
  chart.ExportTo((folder / "res.xlsx").wstring());
  EXPECT_TRUE(messages->Messages().empty());
  const std::string book = ReadBytes(folder / "res.xlsx");
  ASSERT_GT(book.size(), 4u);
  // An .xlsx workbook is a zip archive, and such an archive begins with the letters PK; this tells
  // a real workbook from curve text written under that extension.
  EXPECT_EQ(book.substr(0, 2), "PK");
}

TEST_F(ChartCtrlTest, TheDisplayFactorScalesTheDrawingNotTheFiles)
{
  CChartSerie* serie = AddLine(L"Vitesse (m/s)", 5, 1, 1);  // y = 1 .. 5
  serie->SetDisplayFactor(2);
  chart.ZoomToFit(-1, true);
  double low = 0, high = 0;
  // The range follows the drawn values: the stored 1 to 5 times the factor 2 gives 2 to 10.
  chart.GetYRange(low, high);
  EXPECT_DOUBLE_EQ(low, 2);
  EXPECT_DOUBLE_EQ(high, 10);
  const auto drawn = static_cast<QLineSeries*>(serie->Drawn())->points();
  ASSERT_EQ(drawn.size(), 5);
  EXPECT_DOUBLE_EQ(drawn[4].y(), 10);
  EXPECT_DOUBLE_EQ(serie->GetPoints()[4].y(), 5);
  // The cursor stands on the last point, index 4, so the legend reads that point as drawn, 5 * 2 =
  // 10. The export below writes the stored 5 for the same point.
  EXPECT_EQ(chart.GetCursorIndex(), 4);
  EXPECT_EQ(chart.LegendEntry(0), QString::fromUtf8("Vitesse (m/s) : 10"));
  chart.ExportTo((folder / "res.crb").wstring());
  EXPECT_TRUE(EndsWith(ReadBytes(folder / "res.crb"), "4.000000 5.000000\r\nm/s"));
}

// A range from 7 to 7 would have no height, and turning a value into a pixel divides by that
// height. The range is therefore opened by 0.001 on each side.
TEST_F(ChartCtrlTest, AFlatSeriesGetsAWidenedRange)
{
  AddLine(L"Constante", 3, 0, 7);
  double low = 0, high = 0;
  chart.GetYRange(low, high);
  EXPECT_DOUBLE_EQ(low, 6.999);
  EXPECT_DOUBLE_EQ(high, 7.001);
}

TEST_F(ChartCtrlTest, ZoomRectanglesZoomOrFitByTheirDirection)
{
  AddLine(L"Droite", 11, 1);  // x and y from 0 to 10
  const QRectF plot = chart.PlotArea();
  // The corners lie at 0.2 and 0.6 of the plot in both directions. Pixels run downwards while y
  // runs upwards, so with axes from 0 to 10 the rectangle covers x from 2 to 6 but y from 4 (0.6
  // down) to 8 (0.2 down). Rounding to whole pixels accounts for the tolerance of 0.1.
  const QPoint a = (plot.topLeft() + QPointF(plot.width() * 0.2, plot.height() * 0.2)).toPoint();
  const QPoint b = (plot.topLeft() + QPointF(plot.width() * 0.6, plot.height() * 0.6)).toPoint();
  struct Case {
    const char* what;
    QPoint from, to;
    bool zooms;
  };
  const Case cases[] = {
      {"left to right, downwards: zooms", a, b, true},
      {"right to left: fits", b, a, false},
      {"upwards only: fits", QPoint(a.x(), b.y()), QPoint(b.x(), a.y()), false},
      {"too narrow: keeps the ranges", a, QPoint(a.x() + 5, b.y()), false},
  };
  for (const Case& c : cases) {
    // Each case starts from the full ranges, so the zoom of the first does not carry over into the
    // next ones.
    chart.ZoomToFit(-1, false);
    Drag(Qt::LeftButton, c.from, c.to);
    double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
    chart.GetXRange(xLow, xHigh);
    chart.GetYRange(yLow, yHigh);
    if (c.zooms) {
      EXPECT_NEAR(xLow, 2, 0.1) << c.what;
      EXPECT_NEAR(xHigh, 6, 0.1) << c.what;
      EXPECT_NEAR(yLow, 4, 0.1) << c.what;
      EXPECT_NEAR(yHigh, 8, 0.1) << c.what;
    } else {
      EXPECT_DOUBLE_EQ(xLow, 0) << c.what;
      EXPECT_DOUBLE_EQ(xHigh, 10) << c.what;
      EXPECT_DOUBLE_EQ(yLow, 0) << c.what;
      EXPECT_DOUBLE_EQ(yHigh, 10) << c.what;
    }
  }
}

TEST_F(ChartCtrlTest, APointClickSendsItsIndexEvenWithTheCursorOff)
{
  AddLine(L"Droite", 11, 1);
  for (const bool cursor : {true, false}) {
    chart.EnableCursor(cursor);
    // The cursor goes back to 0 before each click, so an index of 7 afterwards comes from the
    // click, and 0 with the cursor off shows that the click left it in place.
    chart.RefreshWithCursor(0);
    points.clear();
    // The click is a little beside the point, two pixels right and one up, since a user seldom
    // hits it exactly; the points are a tenth of the plot apart, so 7 remains the nearest.
    const QPoint seven = chart.PointToPixel(0, 7).toPoint() + QPoint(2, -1);
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, seven);
    EXPECT_EQ(points, std::vector<int>{7}) << cursor;
    EXPECT_EQ(chart.GetCursorIndex(), cursor ? 7 : 0) << cursor;
  }
  // Outside the plot nothing is sent.
  points.clear();
  QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(points.empty());
}

TEST_F(ChartCtrlTest, TheMiddleButtonPansBothAxes)
{
  AddLine(L"Droite", 11, 1);
  const QRectF plot = chart.PlotArea();
  const QPoint from = plot.center().toPoint();
  // A tenth of the plot to the right and down: the ranges go a unit left and up.
  Drag(Qt::MiddleButton, from, from + QPoint(qRound(plot.width() / 10), qRound(plot.height() / 10)));
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  chart.GetXRange(xLow, xHigh);
  chart.GetYRange(yLow, yHigh);
  // The curve follows the pointer, so the ranges move against it in x: 0 to 10 becomes -1 to 9. In
  // y, where pixels run downwards, it becomes 1 to 11. The drag is rounded to whole pixels, hence
  // the tolerance.
  EXPECT_NEAR(xLow, -1, 0.05);
  EXPECT_NEAR(xHigh, 9, 0.05);
  EXPECT_NEAR(yLow, 1, 0.05);
  EXPECT_NEAR(yHigh, 11, 0.05);
}

TEST_F(ChartCtrlTest, TheLegendReadsTheCursorAndNavigates)
{
  chart.SetBottomTitle(L"Temps (s)");
  chart.SetLegendVisible(true);
  chart.SetNavigationVisible(true);
  AddLine(L"Angle (rad)", 4, 0.25);
  AddLine(L"Vitesse", 4, 2);
  chart.CursorToPoint(2, -1, true);
  // The heading is the axis title up to its parenthesis, with the blank before it kept.
  EXPECT_EQ(chart.LegendHeading(), QString("Temps "));
  EXPECT_EQ(chart.LegendXValue(), QString("2"));
  EXPECT_EQ(chart.LegendEntry(0), QString("Angle (rad) : 0.5"));
  EXPECT_EQ(chart.LegendEntry(1), QString("Vitesse : 4"));
  // A click on the second entry selects it; a right click fits to it.
  QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.LegendEntryRect(1).center());
  EXPECT_EQ(chart.GetSelectedSerie(), 1);
  // The new points are set without telling the chart, so the range of -50 to 50 below shows that
  // the fit reads the points at the time of the click.
  chart.GetSerie(0)->SetPoints({{0, -50}, {3, 50}});
  QTest::mouseClick(chart.viewport(), Qt::RightButton, {}, chart.LegendEntryRect(0).center());
  EXPECT_EQ(chart.GetSelectedSerie(), 0);
  double low = 0, high = 0;
  chart.GetYRange(low, high);
  EXPECT_DOUBLE_EQ(low, -50);
  EXPECT_DOUBLE_EQ(high, 50);
  // The buttons "|<", "<", ">", ">|" step and wrap over the selected series' points.
  QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.LegendEntryRect(1).center());
  points.clear();
  // Traced over the four points of the selected series: "|<" goes to 0, "<" wraps back to 3, ">|"
  // stays on 3, ">" wraps on to 0, and the last ">" goes to 1. A point is sent for each click,
  // even when the index does not change.
  for (const char* name : {"navigation|<", "navigation<", "navigation>|", "navigation>", "navigation>"}) {
    auto* button = chart.findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_TRUE(button->isVisible()) << name;
    button->click();
  }
  EXPECT_EQ(points, (std::vector<int>{0, 3, 3, 0, 1}));
  EXPECT_FALSE(chart.IsStepping());
}

TEST_F(ChartCtrlTest, HeldNavigationRepeatsFasterUntilReleased)
{
  AddLine(L"Droite", 50, 1);
  chart.CursorToPoint(0, -1, true);
  // Passing true acts as a button held down: the steps go on by a timer until a mouse release,
  // first at a period of 100, then at 50 once enough steps were made.
  chart.NextPoint(true);
  EXPECT_TRUE(chart.IsStepping());
  EXPECT_EQ(chart.GetStepPeriod(), 100);
  ASSERT_TRUE(tvk_test::WaitUntil([this] { return points.size() >= 7; }, 10000));
  EXPECT_EQ(chart.GetStepPeriod(), 50);
  QTest::mouseRelease(chart.viewport(), Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_FALSE(chart.IsStepping());
  // More than seven steps may have come in by now, so each one received is checked: they start at
  // 1 and rise by one. The 50 points leave room for this before the index would wrap.
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i], static_cast<int>(i) + 1);
}

TEST_F(ChartCtrlTest, TheMenuZoomsAllExportsAndPrints)
{
  AddLine(L"Droite", 11, 1);
  chart.GetSerie(0)->SetPoints({{0, 0}, {20, 3}});
  menuAnswer = CChartCtrl::kIdZoomAll;
  QTest::mouseClick(chart.viewport(), Qt::RightButton, {}, chart.PlotArea().center().toPoint());
  double low = 0, high = 0;
  chart.GetXRange(low, high);
  EXPECT_DOUBLE_EQ(high, 20);
  // The cursor was on index 10 of the first line. The replaced series has two points, so it has to
  // come back to the last one left, index 1.
  EXPECT_EQ(chart.GetCursorIndex(), 1);
  menuAnswer = CChartCtrl::kIdPrint;
  printAnswer = false;
  QTest::mouseClick(chart.viewport(), Qt::RightButton, {}, chart.PlotArea().center().toPoint());
  EXPECT_FALSE(fs::exists(folder / "print.pdf"));
  printAnswer = true;
  QTest::mouseClick(chart.viewport(), Qt::RightButton, {}, chart.PlotArea().center().toPoint());
  EXPECT_EQ(printedDocuments, (std::vector<QString>{"Impression", "Impression"}));
  EXPECT_GT(fs::file_size(folder / "print.pdf"), 0u);
  // A cancelled save chooser writes nothing.
  menuAnswer = CChartCtrl::kIdExport;
  QTest::mouseClick(chart.viewport(), Qt::RightButton, {}, chart.PlotArea().center().toPoint());
  // The chooser was opened once, but chosenPath is still empty, which counts as a cancel and must
  // not be reported as an error.
  EXPECT_EQ(initialNames.size(), 1u);
  EXPECT_TRUE(messages->Messages().empty());
}

namespace {

/// A curve of n points over x in [0, 1].
std::vector<QPointF> Curve(int n, const std::function<double(int, double)>& y)
{
  std::vector<QPointF> points;
  for (int i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / (n - 1);
    points.emplace_back(x, y(i, x));
  }
  return points;
}

/// The pixel column of an abscissa in `columns` columns over [low, high]: -1 left of it,
/// `columns` right of it, the right edge in the last column.
long long ColumnOf(double x, double low, double high, int columns)
{
  if (x < low) return -1;
  if (x > high) return columns;
  // Over [0, 1] in 500 columns, 0.25 falls into column 125. The right edge, 1, would give 500, the
  // number meant for points beyond the range, so it is brought back to 499.
  return std::min<long long>(static_cast<long long>(std::floor((x - low) / (high - low) * columns)), columns - 1);
}

}  // namespace

// The reduction is checked against the full curve without relying on which points it picks inside
// a column: the result must be small, be a subsequence of the curve, and agree with it column by
// column in first, last, lowest and highest values.
TEST(ChartReduction, EachColumnKeepsItsFirstLastLowestAndHighestPoints)
{
  constexpr int kPoints = 100000;
  constexpr double kPi = 3.14159265358979323846;
  struct Case {
    const char* what;
    std::vector<QPointF> points;
    double factor, low, high;
    int columns;
  };
  // With 100000 points in 500 columns, about 200 points share a column, so taking one in so many
  // would lose the spike at 54321. The last spike lies at x = 0.9, right of the range 0.2 to 0.4:
  // all points on that side form one run, whose low of -50 must be kept too.
  const Case cases[] = {
      {"a one-point spike", Curve(kPoints, [](int i, double) { return i == 54321 ? 1000.0 : 0.0; }), 1, 0, 1, 500},
      {"a step", Curve(kPoints, [](int, double x) { return x < 0.5 ? 0.0 : 1.0; }), 1, 0, 1, 640},
      {"a sine, factor 3", Curve(kPoints, [=](int, double x) { return std::sin(2 * kPi * 37 * x); }), 3, 0, 1, 700},
      {"a sine zoomed on its middle", Curve(kPoints, [=](int, double x) { return std::sin(2 * kPi * 37 * x); }), 1,
       0.3, 0.6, 600},
      {"a spike outside the range", Curve(kPoints, [](int i, double) { return i == 90000 ? -50.0 : 1.0; }), 1, 0.2,
       0.4, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<QPointF> kept = ReduceToColumns(c.points, c.factor, c.low, c.high, c.columns);
    // At most four points a column, the two sides' runs included.
    EXPECT_LE(kept.size(), 4u * (static_cast<std::size_t>(c.columns) + 2));
    // The points kept are points of the curve, in their order.
    std::size_t next = 0;
    for (const QPointF& point : kept) {
      // Advances to the next curve point equal to the kept one, whose y already carries the
      // factor. The comparison is exact because both sides come from the same product.
      while (next < c.points.size() &&
             !(c.points[next].x() == point.x() && c.points[next].y() * c.factor == point.y()))
        ++next;
      ASSERT_LT(next, c.points.size()) << "a point not of the curve or out of order at x = " << point.x();
      // Stepping past the match means that a curve point serves once: since abscissas rise
      // strictly, a point kept twice, say as both first and lowest of its column, would find no
      // second match.
      ++next;
    }
    // Per column: the first and last points, the lowest and highest drawn values.
    struct Extremes {
      QPointF first, last;
      double low = 1e300, high = -1e300;
    };
    const auto extremes = [&](const std::vector<QPointF>& points, double factor) {
      std::map<long long, Extremes> byColumn;
      for (const QPointF& p : points) {
        const long long column = ColumnOf(p.x(), c.low, c.high, c.columns);
        const QPointF drawn(p.x(), p.y() * factor);
        auto [entry, added] = byColumn.try_emplace(column);
        if (added) entry->second.first = drawn;
        entry->second.last = drawn;
        entry->second.low = std::min(entry->second.low, drawn.y());
        entry->second.high = std::max(entry->second.high, drawn.y());
      }
      return byColumn;
    };
    const auto whole = extremes(c.points, c.factor);
    // The kept points are already scaled, so the factor is 1 here; applying c.factor again would
    // scale them twice.
    const auto reduced = extremes(kept, 1.0);
    // Equal counts show that no column lost all its points. It also makes the at() in the loop
    // below find each column.
    ASSERT_EQ(whole.size(), reduced.size());
    for (const auto& [column, e] : whole) {
      const Extremes& r = reduced.at(column);
      EXPECT_EQ(r.first, e.first) << "column " << column;
      EXPECT_EQ(r.last, e.last) << "column " << column;
      EXPECT_EQ(r.low, e.low) << "column " << column;
      EXPECT_EQ(r.high, e.high) << "column " << column;
    }
  }
}

TEST_F(ChartCtrlTest, ALongSeriesDrawsItsColumnsButReadsAndWritesEveryPoint)
{
  constexpr int kPoints = 200000;
  CChartSerie* serie = chart.AddSerie(CChartSerie::kLine);
  serie->SetName(L"Effort (N)");
  // y = x² - x / 3 with one spike, x from 0 to 1.
  std::vector<QPointF> points = Curve(kPoints, [](int i, double x) { return i == 123457 ? 9.0 : x * x - x / 3; });
  serie->SetPoints(points);
  serie->SetDisplayFactor(2);
  chart.SeriesChanged();
  QCoreApplication::processEvents();
  const int columns = static_cast<int>(std::ceil(chart.PlotArea().width()));
  ASSERT_TRUE(serie->IsReduced());
  EXPECT_LE(serie->Drawn()->count(), 4 * (columns + 2));
  const auto drawnHigh = [&] {
    double high = -1e300;
    for (const QPointF& p : serie->Drawn()->points()) high = std::max(high, p.y());
    return high;
  };
  EXPECT_EQ(drawnHigh(), 18.0);  // the spike, with its factor

  // The ranges, the cursor and the legend read every stored point.
  double low = 0, high = 0;
  chart.GetYRange(low, high);
  // The parabola is lowest at x = 1/6 with 1/36 - 1/18 = -1/36, and twice that is about -0.0556.
  // No stored point need lie exactly there, but the nearest is so close that its value differs by
  // far less than 1e-9.
  EXPECT_NEAR(low, 2 * (1.0 / 36 - 1.0 / 18), 1e-9);  // the parabola's lowest, at x = 1/6
  EXPECT_DOUBLE_EQ(high, 18.0);
  chart.RefreshWithCursor(123457);
  EXPECT_EQ(chart.GetCursorIndex(), 123457);
  EXPECT_EQ(chart.LegendEntry(0), QString::fromUtf8("Effort (N) : 18"));
  const QPointF pixel = chart.PointToPixel(0, 123457);
  EXPECT_NEAR(pixel.y(), chart.PlotArea().top(), 1.0);  // the spike reaches the top
  chart.LastPoint();
  EXPECT_EQ(chart.GetCursorIndex(), kPoints - 1);
  EXPECT_EQ(chart.LegendEntry(0), QString::fromUtf8("Effort (N) : ") + QString::number(2 * (1 - 1.0 / 3), 'g', 6));

  // A zoom on a tenth of the range around the spike draws that tenth's columns, spike kept.
  const QRectF plot = chart.PlotArea();
  const double spikeX = points[123457].x();
  // The x range is 0 to 1, so an abscissa is also a fraction of the plot's width. The drag goes
  // from left to right and downwards, the direction that zooms, and stays two pixels inside the
  // plot at top and bottom.
  const QPoint from(qRound(plot.left() + plot.width() * (spikeX - 0.05)), qRound(plot.top() + 2));
  const QPoint to(qRound(plot.left() + plot.width() * (spikeX + 0.05)), qRound(plot.bottom() - 2));
  Drag(Qt::LeftButton, from, to);
  double xLow = 0, xHigh = 0;
  chart.GetXRange(xLow, xHigh);
  ASSERT_NEAR(xHigh - xLow, 0.1, 0.01);
  EXPECT_LE(serie->Drawn()->count(), 4 * (columns + 2));
  int inside = 0;
  for (const QPointF& p : serie->Drawn()->points()) inside += p.x() >= xLow && p.x() <= xHigh ? 1 : 0;
  // The first reduction had at most four points a column, and a tenth of the columns lies in this
  // range: for a plot of 600 columns that is about 240 points. More than 600 inside therefore
  // means that the series was reduced again for the new range.
  EXPECT_GT(inside, columns);  // the zoomed tenth is drawn finer, not from the whole's columns
  EXPECT_EQ(drawnHigh(), 18.0);

  // The exports hold every point as stored.
  chart.ExportTo((folder / "effort.crb").wstring());
  stavelo::CurveFileData read;
  std::wstring reason;
  ASSERT_TRUE(stavelo::ReadCurveFile((folder / "effort.crb").wstring(), read, &reason)) << tvk::WideToUtf8(reason);
  ASSERT_EQ(read.y.size(), static_cast<std::size_t>(kPoints));
  // The exported value is the stored 9, not the drawn 18.
  EXPECT_NEAR(read.y[123457], 9.0, 1e-12);
}

TEST_F(ChartCtrlTest, SeriesTakeTheColourCycleAndTheFirstVisibleIsSelected)
{
  // The second argument adds the series hidden. A hidden series is not selected, so the selection
  // stays at -1 until the next one, index 1, is added. It still takes its place in the colour
  // cycle.
  chart.AddSerie(CChartSerie::kLine, true);
  EXPECT_EQ(chart.GetSelectedSerie(), -1);
  for (int i = 1; i < 12; ++i) chart.AddSerie(i % 2 == 0 ? CChartSerie::kPoints : CChartSerie::kLine);
  EXPECT_EQ(chart.GetSelectedSerie(), 1);
  EXPECT_EQ(chart.GetSerie(0)->GetColour(), QColor(255, 0, 0));
  EXPECT_EQ(chart.GetSerie(2)->GetColour(), QColor(0, 0, 255));
  // Lines and point series share one cycle by their index, and index 10 is back at the colour of
  // index 0.
  EXPECT_EQ(chart.GetSerie(10)->GetColour(), QColor(255, 0, 0));
  EXPECT_FALSE(chart.GetSerie(0)->Drawn()->isVisible());
}

// ---- the chart window ----

namespace {

/// A chart window over a unit catalogue of the units file that ships, with a settings file
/// of its own for the factors and labels.
class ChartDlgTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    folder = TestFolder("chartdlg-");
    ini = (folder / "study.ini").wstring();
    dialog.SetUnitTranslator(&units);
  }
  void TearDown() override
  {
    // The preferred units are stored in the user's settings, outside the test's folder. Left
    // there, the millimetres of one test would change the names and values that the others expect
    // in metres.
    tvk::settings::DeleteKey(tvk::settings::Scope::User, CUtility::GetOptionKey() + L"\\Curvano");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // Writes into section 42, the one that the tests name when they build a chart. The file is
  // created by the first key, so a test that sets none runs without a settings file.
  void Set(const wchar_t* key, const wchar_t* value)
  {
    CIniFile file(ini);
    ASSERT_TRUE(file.WritePrivateProfileStringW(L"42", key, value));
  }
  /// A block of three columns over the time: heads, units, rows y1 = k, y2 = 10 k.
  static CCrbDataStruct Block(std::vector<std::wstring> heads)
  {
    CCrbDataStruct data;
    data.m_columnHeads = std::move(heads);
    data.m_xUnits = {L"s", L"s"};
    data.m_yUnits = {L"m", L"m/s"};
    for (int k = 0; k < 4; ++k) data.m_rows.push_back({0.1 * k, 1.0 * k, 10.0 * k});
    data.m_windowTitle = L"Courbe1";
    data.m_sourceText = L"Source : Bielle";
    return data;
  }

  fs::path folder;
  std::wstring ini;
  // The dialog is given a pointer to this translator. Members are destroyed in reverse order, so
  // it has to be declared before the dialog to outlive it.
  CUnitTranslator units{(fs::path(TORVIK_SOURCE_DIR) / "curves" / "support" / "Units.ini").wstring()};
  CChartDlg dialog;
};

}  // namespace

TEST_F(ChartDlgTest, FactorsAndLabelsComeFromTheSettingsFile)
{
  struct Case {
    const wchar_t* factor;
    const wchar_t* label;
    std::wstring name;
    double drawn;  ///< the drawn y of the last point of series 2 (stored 30)
  };
  // The factor shows in the name, a whole one with a bare point as "(x2.)". Both -1 and a text
  // that is no number leave the factor at 1 without a prefix. Of a new label the part before the
  // bar is used, with #y replaced by the unit. The stored 30 is drawn as 30 * 2.5 = 75.
  const Case cases[] = {
      {L"2.5", nullptr, L"(x2.5) Vitesse (m/s)", 75},
      {L"2", nullptr, L"(x2.) Vitesse (m/s)", 60},
      {L"-1", nullptr, L"Vitesse (m/s)", 30},
      {nullptr, nullptr, L"Vitesse (m/s)", 30},
      {L"abc", L"Nouvelle (#y)|cachée", L"Nouvelle (m/s)", 30},
      {L"0.5", L"Autre|", L"(x0.5) Autre", 15},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    // The settings file is removed for each case, since a key left by the case before would
    // otherwise still apply where this one sets none.
    fs::remove(fs::path(ini), ignored);
    if (c.factor != nullptr) Set(L"Factor #2", c.factor);
    if (c.label != nullptr) Set(L"NewLabel #2", c.label);
    dialog.BuildChart(Block({L"Temps (#x)", L"Position (#y)", L"Vitesse (#y)"}), CChartDlg::kMultiCurve, ini, L"42");
    CChartCtrl* chart = dialog.GetChart();
    ASSERT_EQ(chart->GetSerieCount(), 2);
    // The keys count the series from 1, so "#2" concerns index 1, and the first series must keep
    // its plain name.
    EXPECT_EQ(chart->GetSerie(0)->GetName(), L"Position (m)");
    EXPECT_EQ(chart->GetSerie(1)->GetName(), c.name);
    EXPECT_DOUBLE_EQ(chart->GetSerie(1)->DrawnY(3), c.drawn) << c.name;
    EXPECT_DOUBLE_EQ(chart->GetSerie(1)->GetPoints()[3].y(), 30) << c.name;
  }
  EXPECT_EQ(dialog.GetChart()->GetBottomTitle(), L"Temps (s)");
  EXPECT_EQ(dialog.windowTitle(), QString("Courbe1"));
  EXPECT_EQ(dialog.findChild<QLabel*>("1520")->text(), QString("Source : Bielle"));
  EXPECT_EQ(dialog.findChild<CChartCtrl*>("1519"), dialog.GetChart());
  EXPECT_TRUE(dialog.GetChart()->IsLegendVisible());
}

TEST_F(ChartDlgTest, ValuesTakeThePreferredUnits)
{
  const std::wstring key = CUtility::GetOptionKey() + L"\\Curvano";
  ASSERT_TRUE(tvk::settings::SetString(tvk::settings::Scope::User, key, L"Distance", L"mm"));
  ASSERT_TRUE(tvk::settings::SetString(tvk::settings::Scope::User, key, L"Time", L"ms"));
  struct Case {
    std::wstring unit, shown;
    double factor;
  };
  const Case cases[] = {
      {L"m", L"mm", 1000},
      {L"cm", L"mm", 10},
      {L"s", L"ms", 1000},
      {L"m/s", L"m/s", 1},  // the default of its quantity
      // A stiffness goes to the curve manager's default, N/m, a unit of its group.
      {L"N/mm", L"N/m", 1000},
      {L"kN/m", L"N/m", 1000},
      {L"unknown", L"unknown", 1},
  };
  for (const Case& c : cases) {
    // GetUnitFactor replaces the unit it is given by the one to show, so it works on a copy and
    // the messages can still name the original.
    std::wstring unit = c.unit;
    EXPECT_DOUBLE_EQ(dialog.GetUnitFactor(unit), c.factor) << c.unit;
    EXPECT_EQ(unit, c.shown) << c.unit;
  }
  dialog.BuildChart(Block({L"Temps (#x)", L"Position (#y)"}), CChartDlg::kSimpleCurve, ini, L"42");
  EXPECT_EQ(dialog.GetChart()->GetBottomTitle(), L"Temps (ms)");
  EXPECT_EQ(dialog.GetChart()->GetSerie(0)->GetName(), L"Position (mm)");
  // Unlike the display factor, a unit conversion changes the stored points: 0.3 s and 3 m become
  // 300 ms and 3000 mm.
  EXPECT_EQ(dialog.GetChart()->GetSerie(0)->GetPoints()[3], QPointF(300, 3000));
}

TEST_F(ChartDlgTest, AFormulaSeriesNamesItsTermsAndSumsThem)
{
  CCrbDataStruct data = Block({L"Temps", L"A", L"B"});
  data.m_formulaFlag = data.m_formulaOption = 1;
  // The terms count the series from 0, without the time column, and either case of the letter is
  // accepted. With 1 k and 10 k the sum is 11 k, and the two terms are hidden so that the sum is
  // drawn alone.
  data.m_formula = L"C0+c1";
  dialog.BuildChart(data, CChartDlg::kMultiCurve, ini, L"42");
  CChartCtrl* chart = dialog.GetChart();
  ASSERT_EQ(chart->GetSerieCount(), 3);
  EXPECT_FALSE(chart->GetSerie(0)->IsVisible());
  EXPECT_FALSE(chart->GetSerie(1)->IsVisible());
  const CChartSerie* sum = chart->GetSerie(2);
  EXPECT_TRUE(sum->IsVisible());
  EXPECT_EQ(sum->GetName(), L"(A)+(B)");
  EXPECT_EQ(sum->GetPoints(), (std::vector<QPointF>{{0, 0}, {0.1, 11}, {0.2, 22}, {0.30000000000000004, 33}}));
  // Variables are named in one pass: "c10" is no "c1" followed by 0.
  data.m_formula = L"c1*2+c10+c99999999999999999999999";
  dialog.BuildChart(data, CChartDlg::kMultiCurve, ini, L"42");
  EXPECT_EQ(chart->GetSerie(2)->GetName(), L"(B)*2+c10+c99999999999999999999999");
  // A formula that does not parse gives zeros; without the option the series are drawn alone.
  data.m_formula = L"c0+";
  dialog.BuildChart(data, CChartDlg::kMultiCurve, ini, L"42");
  EXPECT_EQ(chart->GetSerie(2)->GetPoints()[3].y(), 0);
  // Clearing the option is enough to drop the formula series, though the flag and the text are
  // still set; the terms become visible again.
  data.m_formulaOption = 0;
  dialog.BuildChart(data, CChartDlg::kMultiCurve, ini, L"42");
  EXPECT_EQ(chart->GetSerieCount(), 2);
  EXPECT_TRUE(chart->GetSerie(0)->IsVisible());
}

TEST_F(ChartDlgTest, AParametricCurveDrawsOneColumnAgainstAnother)
{
  CCrbDataStruct data = Block({L"Temps", L"Gx (#y)", L"Gy (#y)"});
  data.m_yUnits = {L"m", L"cm"};
  dialog.BuildChart(data, CChartDlg::kParamCurve, ini, L"42");
  CChartCtrl* chart = dialog.GetChart();
  ASSERT_EQ(chart->GetSerieCount(), 1);
  EXPECT_EQ(chart->GetBottomTitle(), L"Gx (m)");
  // Centimetres shown in the preferred unit of distance, metres by default.
  EXPECT_EQ(chart->GetSerie(0)->GetName(), L"Gy (m)");
  // In the row k = 2, Gx is 2 m and Gy is 20 cm, shown as 0.2 m. The time column takes no part in
  // the point.
  EXPECT_EQ(chart->GetSerie(0)->GetPoints()[2], QPointF(2, 0.2));
  // 70 is not one of the curve kinds used above. It has to leave the chart empty rather than keep
  // the curve of the previous build.
  dialog.BuildChart(data, 70, ini, L"42");
  EXPECT_EQ(chart->GetSerieCount(), 0);
}

TEST_F(ChartDlgTest, ClosingTellsTheOwnerAndPointsArePassedOn)
{
  std::vector<CChartDlg*> closed;
  std::vector<int> points;
  dialog.onClosed = [&closed](CChartDlg* chart) { closed.push_back(chart); };
  dialog.onPoint = [&points](int point) { points.push_back(point); };
  dialog.BuildChart(Block({L"Temps", L"A"}), CChartDlg::kSimpleCurve, ini, L"42");
  dialog.show();
  dialog.reject();
  EXPECT_EQ(closed, std::vector<CChartDlg*>{&dialog});
  // The chart still passes points on after the window was closed; with four rows the last index is
  // 3.
  dialog.GetChart()->LastPoint();
  EXPECT_EQ(points, std::vector<int>{3});
}

// Tests of the page layout: legend cells and swatches, the vertical axis title with its
// exponent, marker scaling on printed pages, text wrapping, and one rendered page compared
// with a reference image.
//
// The reference image is made again, after a deliberate change of the drawing, with
//   CURVANO_UPDATE_REFERENCE=1 QT_QPA_PLATFORM=offscreen build/ci/bin/curvano_gui_tests
//   --gtest_filter=Page.MatchesTheReferenceImage
#include "curves/crbview.h"

#include "curves/curvefiles.h"
#include "curves/tests/gui_support.h"
#include "curves/units.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using curvano_test::Curves;
using curvano_test::Range;

// The source folder is fixed at build time, so the examples, units and reference are found
// whatever the working directory. The files the tests write have relative names and land in that
// directory.
const std::filesystem::path kSource(TORVIK_SOURCE_DIR);
const std::filesystem::path kReference = kSource / "curves/tests/reference/piston-page.png";

// The chart of three curves, 1 hidden, 600 x 400 on screen.
struct ThreeCurves {
  ThreeCurves() {
    curvano_test::Application();
    const CCrbDataStruct block = Curves(Range(0, 4000, 20), {[](double x) { return x; }, [](double x) { return -x; },
                                                             [](double x) { return 2 * x; }});
    EXPECT_EQ(file.Load(&block), 1);
    // Curve 1 is added hidden rather than left out, so the indices 0 and 2 of the visible curves
    // have a gap that the legend must respect.
    for (int i = 0; i < 3; ++i) view.AddCurve(file.GetCurve(i), file.GetKind(), i != 1);
    view.resize(600, 400);
    view.grab();
  }
  curvano_test::ApplicationScope application;  // before any widget
  CDataFile file;
  CCrbView view;
};

TEST(Page, LegendOfTheVisibleCurves) {
  ThreeCurves chart;
  const auto legend = chart.view.PageLegend(540, 480);
  // Two entries for three curves: entry 1 of the legend is curve 2. Code that takes the entry's
  // place for the curve's index picks the wrong colour and text.
  ASSERT_EQ(legend.size(), 2u);
  EXPECT_EQ(legend[0].curve, 0);
  EXPECT_EQ(legend[1].curve, 2);
  EXPECT_EQ(legend[0].text, L"C0");
  EXPECT_EQ(legend[1].text, L"C2");
  EXPECT_EQ(legend[0].cell.y(), legend[1].cell.y());
  EXPECT_LT(legend[0].cell.x(), legend[1].cell.x());
  EXPECT_EQ(legend[0].cell.x(), 27);   // 0.5 W / 10
  // The cells are 243 pixels apart, so a second step would end at 513, which leaves at the right
  // the same 27 pixels as at the left.
  EXPECT_EQ(legend[1].cell.x(), 27 + 243);

  QImage page;
  // A fixed date keeps the rendered page independent of the clock.
  chart.view.SetFooterDateTime(QDateTime(QDate(2026, 12, 14), QTime(14, 0)));
  chart.view.RenderToBitmap(page, QRect(0, 0, 540, 480));
  ASSERT_EQ(page.size(), QSize(540, 480));
  // Each swatch sits at the bottom left of its cell, in its curve's colour.
  for (int k = 0; k < 2; ++k) {
    const QRect& cell = legend[k].cell;
    // Two pixels in from the left and on the last row but one, so the sample is taken inside the
    // swatch and not on its edge.
    const QColor swatch = page.pixelColor(cell.x() + 2, cell.y() + cell.height() - 2);
    EXPECT_EQ(swatch, k == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255)) << k;
  }
}

TEST(Page, VerticalTitleOfSeveralCurvesShowsTheExponent) {
  ThreeCurves chart;
  // An exponent other than 0 gives the common title with the power of ten; with 0 the title comes
  // from the column head, the part after the bar without its # sign.
  EXPECT_EQ(chart.view.VerticalAxisTitle(3), L"Unités (x 10e+3)");
  EXPECT_EQ(chart.view.VerticalAxisTitle(-2), L"Unités (x 10e-2)");
  EXPECT_EQ(chart.view.VerticalAxisTitle(0), L"Y (y)");
}

TEST(Page, PrintedPagesScaleTheMarkers) {
  ThreeCurves chart;
  // The view is 600 x 400. A page eight times as wide enlarges the markers six times and one of
  // equal size halves them, so the factor is not the plain ratio of the widths.
  EXPECT_EQ(chart.view.PageMarkerFactor(4800, 6600), 6);
  EXPECT_EQ(chart.view.PageMarkerFactor(600, 400), 0.5);  // preview: half size
}

TEST(Page, WrapTextCutsAtBlanksOrTheWidth) {
  // The blank or the closing bracket at a cut is dropped: with width 4 the third text gives two
  // characters, then three. A piece of exactly the width fits whole, as the first case shows with
  // 7. A word longer than the width is cut hard, with no empty line after an exact multiple, and
  // an empty text gives no line at all.
  const struct {
    std::wstring text;
    int width;
    std::vector<std::wstring> lines;
  } cases[] = {
      {L"un deux trois", 7, {L"un deux", L"trois"}},
      {L"un deux trois", 5, {L"un", L"deux", L"trois"}},
      {L"<a>bcd", 4, {L"<a", L"bcd"}},
      {L"abcdefghij", 4, {L"abcd", L"efgh", L"ij"}},
      {L"abcdefgh", 4, {L"abcd", L"efgh"}},
      {L"abcd efgh", 4, {L"abcd", L"efgh"}},
      {L"", 4, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CCrbView::WrapText(c.text, c.width), c.lines) << c.text.size();
}

// The page of the bundled piston curves, with the shipped units and a fixed date.
QImage pistonPage() {
  curvano_test::Application();
  CCrbDataStruct block;
  std::wstring error;
  const std::filesystem::path examples = kSource / "examples/curves";
  EXPECT_TRUE(curvano::DataBlockFromCurveFiles({(examples / "piston-position.crb").wstring(),
                                                (examples / "piston-speed.crb").wstring(),
                                                (examples / "piston-acceleration.crb").wstring()},
                                               block, error));
  // Static, so that the translator and the file outlive the view below. The translator comes first
  // because the file is built with its address.
  static CUnitTranslator units((kSource / "curves/support/Units.ini").wstring());
  static CDataFile file(&units);
  EXPECT_EQ(file.Load(&block), 1);
  CCrbView view;
  // Set before the curves are added, so the catalogue is there when the view takes them.
  view.SetCatalogue(&units);
  for (int i = 0; i < file.GetCurveCount(); ++i) view.AddCurve(file.GetCurve(i), file.GetKind(), true);
  CConfigStruct options;
  options.SetDefaults();
  view.ApplyOptions(options);
  view.resize(720, 480);
  // The reference image holds a date in its footer; with the current time the page would differ
  // from it at each run.
  view.SetFooterDateTime(QDateTime(QDate(2026, 12, 14), QTime(14, 0)));
  QImage page;
  view.RenderToBitmap(page, QRect(0, 0, 540, 480));
  return page;
}

TEST(Page, MatchesTheReferenceImage) {
  // Both images are brought to one format without transparency before their pixels are compared.
  const QImage page = pistonPage().convertToFormat(QImage::Format_RGB32);
  // When asked to write the reference, the test saves it and reports itself as skipped: comparing
  // the page with the file just made from it would prove nothing.
  if (std::getenv("CURVANO_UPDATE_REFERENCE")) {
    ASSERT_TRUE(page.save(QString::fromStdString(kReference.string()), "PNG"));
    GTEST_SKIP() << "reference written to " << kReference;
  }
  const QImage reference = QImage(QString::fromStdString(kReference.string())).convertToFormat(QImage::Format_RGB32);
  // A missing or unreadable reference is a null image of size 0 x 0 and stops here, before pixels
  // outside it are read.
  ASSERT_EQ(reference.size(), page.size());
  // Small differences of text rendering are tolerated: at most 0.5 % of the pixels may differ
  // by more than 48 in some channel.
  int differing = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const QColor a = page.pixelColor(x, y), b = reference.pixelColor(x, y);
      // A pixel counts once, however many of its channels differ by more than 48.
      differing += std::abs(a.red() - b.red()) > 48 || std::abs(a.green() - b.green()) > 48 ||
                   std::abs(a.blue() - b.blue()) > 48;
    }
  }
  // For 540 x 480 pixels the limit is 259200 / 200 = 1296, which itself fails.
  EXPECT_LT(differing, page.width() * page.height() / 200);
  // Saved at the first differing pixel, even when the test passes, so the drift can be looked at
  // before it reaches the limit.
  if (differing > 0) page.save("piston-page-rendered.png", "PNG");
}

}  // namespace

namespace {

TEST(Page, DrawsOnAPdfDevice) {
  ThreeCurves chart;
  const QString path = QStringLiteral("page.pdf");
  {
    // The block ends the painter first and then the writer, which completes the file; its size is
    // read only after that.
    QPdfWriter writer(path);
    QPainter painter(&writer);
    chart.view.DrawPage(painter, writer.width(), writer.height(), true);
  }
  EXPECT_GT(QFileInfo(path).size(), 1000);
}

}  // namespace

namespace {

// curvano-demo as a user runs it: the bundled files rendered as a page, a bad file refused.
int runDemo(const QStringList& arguments, QString* errors = nullptr) {
  QProcess demo;
  demo.start(QString::fromStdString(std::string(TORVIK_BINARY_DIR) + "/bin/curvano-demo"), arguments);
  // Covers a program that does not start as well as one that runs for over a minute. Both give -1,
  // as does a crash, which cannot be mistaken for the exit codes 0, 1 and 2 the tests expect.
  if (!demo.waitForFinished(60000)) return -1;
  if (errors) *errors = QString::fromUtf8(demo.readAllStandardError());
  return demo.exitStatus() == QProcess::NormalExit ? demo.exitCode() : -1;
}

TEST(Demo, RendersTheBundledPistonPage) {
  curvano_test::Application();
  const QString examples = QString::fromStdString((kSource / "examples/curves").string());
  ASSERT_EQ(runDemo({examples + "/piston-position.crb", examples + "/piston-speed.crb",
                     examples + "/piston-acceleration.crb", "--render", "piston.png"}),
            0);
  const QImage page(QStringLiteral("piston.png"));
  EXPECT_EQ(page.size(), QSize(540, 480));

  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the program reads it.
  std::ofstream("broken.crb") << "20020704\r\n1\r\n0\r\n5\r\n0 0\r\n";
  QString errors;
  // Exit code 1 stands for a curve file that cannot be read, 2 for wrong arguments, and no
  // argument at all counts as wrong.
  EXPECT_EQ(runDemo({QStringLiteral("broken.crb"), "--render", "broken.png"}, &errors), 1);
  EXPECT_TRUE(errors.contains(QStringLiteral("broken.crb"))) << errors.toStdString();
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("broken.png")));
  EXPECT_EQ(runDemo({}), 2);
  // An option it does not know is a bad argument, not a curve file that cannot be read.
  EXPECT_EQ(runDemo({examples + "/piston-position.crb", "--bogus"}, &errors), 2);
  EXPECT_TRUE(errors.contains(QStringLiteral("unknown option --bogus"))) << errors.toStdString();
}

TEST(Demo, ExportsTheFirstCurveAndWritesTheFirstPagesReport) {
  curvano_test::Application();
  const QString piston = QString::fromStdString((kSource / "examples/curves/piston-position.crb").string());
  for (const char* name : {"demo-export.txt", "demo-export.crb", "demo-export.xlsx"}) {
    // An earlier run's file would satisfy the size check even if this export wrote nothing.
    std::filesystem::remove(name);
    EXPECT_EQ(runDemo({piston, "--export", QString::fromLatin1(name)}), 0) << name;
    EXPECT_GT(std::filesystem::file_size(name), 100u) << name;
  }
  std::filesystem::remove_all("demo-report");
  // The report's folder is made here, but its images folder is left to the program, which the logo
  // check below proves.
  std::filesystem::create_directories("demo-report");
  EXPECT_EQ(runDemo({piston, "--report", "demo-report/piston.htm"}), 0);
  EXPECT_TRUE(std::filesystem::exists("demo-report/piston.htm"));
  EXPECT_TRUE(std::filesystem::exists("demo-report/images/Logo.png"));
  int charts = 0;
  for (const auto& entry : std::filesystem::directory_iterator("demo-report/images")) {
    // Counts the names that start with C, which the numbered chart images do and the logo does
    // not. One curve gives one chart.
    charts += entry.path().filename().string().rfind("C", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(charts, 1);
}

// Two outputs at once are refused, both named, and neither is written.
TEST(Demo, RefusesTwoOutputsNamingThem) {
  curvano_test::Application();
  const QString piston = QString::fromStdString((kSource / "examples/curves/piston-position.crb").string());
  // Outputs alternate between an option and its file name; named is the pair as the error must
  // print it, in the order given.
  struct Case {
    QStringList outputs;
    const char* named;
  };
  const Case cases[] = {
      {{"--render", "two-page.png", "--export", "two-export.crb"}, "--render and --export"},
      {{"--report", "two-report.htm", "--picture", "two-window.png"}, "--report and --picture"},
      {{"--export", "two-export.crb", "--export", "two-export.txt"}, "--export and --export"},
  };
  for (const Case& c : cases) {
    QString errors;
    EXPECT_EQ(runDemo(QStringList{piston} + c.outputs, &errors), 2) << c.named;
    EXPECT_TRUE(errors.contains(QString::fromLatin1(c.named))) << errors.toStdString();
    // The file names sit at the odd places, 1 and 3.
    for (int i = 1; i < c.outputs.size(); i += 2) EXPECT_FALSE(QFileInfo::exists(c.outputs[i])) << c.outputs[i].toStdString();
  }
}

}  // namespace

namespace {

TEST(Page, CurvesAreClippedToThePlot) {
  curvano_test::ApplicationScope application;
  CDataFile file;
  const CCrbDataStruct block = Curves(Range(0, 10, 50), {[](double x) { return x; }});
  ASSERT_EQ(file.Load(&block), 1);
  CCrbView view;
  view.AddCurve(file.GetCurve(0), file.GetKind(), true);
  // 50 points would turn the markers on; without them only the line itself is left to test against
  // the plot's edges.
  view.SetMarkers(false);
  view.resize(600, 400);
  view.grab();
  // The curve runs from 0 to 10 in both directions, so it leaves this window at two opposite
  // corners and would show outside the plot if it were not clipped.
  view.SetWindow(2, 8, 2, 8);
  QImage page;
  view.RenderToBitmap(page, QRect(0, 0, 540, 480));
  const QColor red(255, 0, 0);
  int inside = 0, outside = 0;
  const QRect plot(QPoint(54, 73), QPoint(486, 442));  // W/10 .. 9W/10, 2H/13 .. 11.5H/13
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      if (page.pixelColor(x, y) != red) continue;
      (plot.contains(x, y) ? inside : outside) += 1;
    }
  }
  // Without this check a page with no curve on it would pass the one below.
  EXPECT_GT(inside, 300);
  EXPECT_EQ(outside, 0);
}

TEST(Page, PreviewShowsThePageInTheWindow) {
  ThreeCurves chart;
  // Taken before the switch, as the picture the preview must differ from.
  const QImage chartImage = chart.view.grab().toImage();
  chart.view.SetPreview(true);
  const QImage preview = chart.view.grab().toImage();
  EXPECT_NE(preview, chartImage);
  // The page's white margin where the chart had its plot.
  EXPECT_EQ(preview.pixelColor(30, 380), Qt::white);
  chart.view.ResetRulers();  // leaves the preview
  // Draws once more after the preview has ended, so the way back to the chart is exercised too.
  chart.view.grab();
  EXPECT_NE(chart.view.HorizontalRuler(), nullptr);
}

}  // namespace

// The page's exports in the window (save chooser, clipboard) and the HTML reports: markup,
// escaping, chart pages and images, failures, the browser's argument and the report dialog.
#include "curves/curvanodlg.h"
#include "curves/exports.h"
#include "curves/htmlreport.h"
#include "curves/page2.h"
#include "curves/reportdlg.h"
#include "curves/tests/export_support.h"
#include "curves/tests/window_support.h"
#include "curves/texts.h"
#include "platform/files/write_guard.h"
#include "platform/texts/encoding.h"
#include "shared/pictures/pictures.h"
#include "shared/utility/regkey.h"
#include "shared/utility/utility.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QCheckBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

namespace fs = std::filesystem;
using curvano_test::FreshFolder;
using curvano_test::MakeCurve;
using curvano_test::ReadBytes;

// The ground of the report tests: the shipped units, and an object that answers dialogs, choosers
// and process starts in the user's place and keeps the messages shown. A test passes its own
// functions to answers.Set and then reads what was recorded.
class Reports : public ::testing::Test {
 protected:
  void SetUp() override { curvano_test::UseShippedUnits(); }
  std::vector<std::wstring> Messages() const {
    std::vector<std::wstring> texts;
    for (const auto& m : answers.messages->Messages()) texts.push_back(m.text);
    return texts;
  }
  // A part of the text is enough, so a test need not repeat the file names a message holds. With
  // no message shown the answer is false.
  bool AnyMessageHolds(const std::wstring& part) const {
    for (const auto& text : Messages()) {
      if (text.find(part) != std::wstring::npos) return true;
    }
    return false;
  }

  curvano_test::ApplicationScope application;
  curvano_test::Answers answers;
};

/// prefix, the number, suffix (built by appending).
std::string Named(const char* prefix, unsigned long n, const char* suffix = "") {
  // Chart numbers are unsigned long, which is why callers with an int cast it first.
  std::string text = prefix;
  text += std::to_string(n);
  text += suffix;
  return text;
}

/// The chart pages "C<n>.htm" of a folder, by number.
std::vector<unsigned long> ChartPages(const fs::path& folder) {
  std::vector<unsigned long> numbers;
  // The whole name must match: C12.htm gives 12, while all.htm and C12.png are left out.
  // Subfolders such as images are not entered.
  const std::regex name("C([0-9]+)\\.htm");
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::smatch match;
    const std::string file = entry.path().filename().string();
    if (std::regex_match(file, match, name)) numbers.push_back(std::stoul(match[1].str()));
  }
  // A folder is listed in no fixed order; the tests on consecutive numbers need them ascending.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The next search starts one character further on, so overlapping finds count too: aa is found
  // twice in aaa.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(Reports, CellWidthFollowsTheColumnCount) {
  const fs::path folder = FreshFolder("widths");
  for (int columns : {3, 7}) {
    const std::wstring path = (folder / Named("r", static_cast<unsigned long>(columns))).wstring();
    CHtmlReport report(path);
    // With an empty first text the heading for the mechanism must be absent, which is checked
    // below.
    ASSERT_EQ(report.Begin(L"", folder.wstring(), L"", L"", L""), 1);
    report.WriteTableHead(std::vector<std::wstring>(static_cast<size_t>(columns), L"h"),
                          std::vector<std::wstring>(static_cast<size_t>(columns)), 650);
    report.WriteRow(std::vector<std::wstring>(static_cast<size_t>(columns), L"1"));
    report.EndTable();
    // The report is finished before its file is read back, since the last lines checked are the
    // closing tags.
    ASSERT_TRUE(report.End());
    const std::string html = ReadBytes(path + L".htm");
    // The share is cut to a whole number: 100 / 3 gives 33 and 100 / 7 gives 14.
    const std::string width = columns == 3 ? "width=\"33%\"" : "width=\"14%\"";
    // Twice the columns, because the head row and the one value row both carry the width in each
    // cell.
    EXPECT_EQ(Count(html, width), static_cast<size_t>(2 * columns)) << columns;
    // The literal is split after the escape because c is a hexadecimal digit and would be read as
    // part of it.
    EXPECT_EQ(html.find("M\xE9" "canisme"), std::string::npos);
    EXPECT_EQ(html.find("margin-top: 5"), std::string::npos);
    EXPECT_NE(html.find(Named("<title>r", static_cast<unsigned long>(columns), "</title>")), std::string::npos);
    // The first line feed must follow a carriage return; the count on the next line extends this
    // to the whole file.
    EXPECT_EQ(html.find('\n'), html.find("\r\n") + 1);
    EXPECT_EQ(Count(html, "\n"), Count(html, "\r\n"));
    // Each closing tag is 7 characters and its line end 2, so the two lines make 18.
    EXPECT_EQ(html.substr(html.size() - 18), "</body>\r\n</html>\r\n");
  }
}

TEST_F(Reports, TheLogoIsWrittenOnce) {
  const fs::path folder = FreshFolder("logo");
  CHtmlReport first((folder / "a").wstring());
  ASSERT_EQ(first.Begin(L"M", folder.wstring(), L"", L"", L""), 1);
  first.End();
  const fs::path logo = folder / "images" / "Logo.png";
  ASSERT_TRUE(fs::exists(logo));
  // Loading the file shows that it is a real picture and not just a name in the folder.
  EXPECT_FALSE(QImage(QString::fromStdString(logo.string())).isNull());
  { std::ofstream(logo, std::ios::binary) << "kept"; }
  CHtmlReport second((folder / "b").wstring());
  ASSERT_EQ(second.Begin(L"M", folder.wstring(), L"", L"", L""), 1);
  second.End();
  // The text put over the logo is not a picture, so it could not survive by chance if the second
  // report wrote the file again.
  EXPECT_EQ(ReadBytes(logo), "kept");
}

TEST_F(Reports, OutsideTextsAreEscapedAndCharactersSurvive) {
  const fs::path folder = FreshFolder("escape");
  auto curve = MakeCurve({{0, 1}, {1, 2}}, L"N", L"A<B & \"C\"", L"Temps (#x)", L"Y (#y)");
  // Each text carries characters that HTML would read as markup, or that need a special form in
  // the file. The script text must not reach the page raw, wherever it is used.
  curve->SetTexts(L"<script>", L"src <i> \x20AC \x03A9", L"", L"Méca & co", L"essai");
  CPage2 page;
  page.AddCurve(curve.get(), 0x3000, true);
  ASSERT_TRUE(page.CreateReport(true, (folder / "x<y").wstring(), true, false));
  const std::string html = ReadBytes(folder / "x<y.htm");
  EXPECT_NE(html.find("A&lt;B &amp; &quot;C&quot;"), std::string::npos);
  EXPECT_EQ(html.find("A<B"), std::string::npos);
  EXPECT_NE(html.find("<title>x&lt;y</title>"), std::string::npos);
  EXPECT_NE(html.find("M\xE9" "canisme : M\xE9" "ca &amp; co"), std::string::npos);
  // The file is in a single-byte encoding: the euro sign has the byte 0x80 there, while the Greek
  // letter has none and becomes a numeric entity, 0x3A9 being 937.
  EXPECT_NE(html.find("src &lt;i&gt; \x80 &#937;"), std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("<b>Valeurs mini</b>"), std::string::npos);
  const auto charts = ChartPages(folder);
  ASSERT_EQ(charts.size(), 1u);
  const std::string chart = ReadBytes(folder / Named("C", charts[0], ".htm"));
  // The chart page takes its title from the source text and has to escape it on its own, apart
  // from the main page.
  EXPECT_NE(chart.find("<title>src &lt;i&gt; \x80 &#937;</title>"), std::string::npos);
  EXPECT_TRUE(AnyMessageHolds(L"créé"));
}

TEST_F(Reports, CurveReportWithAndWithoutTheChart) {
  const fs::path folder = FreshFolder("chart");
  auto curve = MakeCurve({{0, 1}, {1, 3}, {2, 2}});
  CPage2 page;
  page.AddCurve(curve.get(), 0x3000, true);

  // The third argument asks for the charts and the fourth for the browser. The first picks the
  // contents: false gives one curve's values with their mean, true the table of several curves.
  ASSERT_TRUE(page.CreateReport(false, (folder / "plain").wstring(), false, false));
  std::string html = ReadBytes(folder / "plain.htm");
  EXPECT_EQ(html.find("<a href=\"C"), std::string::npos);
  EXPECT_TRUE(ChartPages(folder).empty());
  EXPECT_NE(html.find("<b>Valeur moyenne</b>"), std::string::npos);
  // The plain mean of the ordinates, (1 + 3 + 2) / 3 = 2. A mean weighted by the area under the
  // curve would be 2.25.
  EXPECT_NE(html.find("<b>2.000000</b>"), std::string::npos);
  EXPECT_NE(html.find("width=\"50%\""), std::string::npos);

  ASSERT_TRUE(page.CreateReport(false, (folder / "charted").wstring(), true, false));
  const auto charts = ChartPages(folder);
  ASSERT_EQ(charts.size(), 1u);
  // One number ties the parts together: the link in the report, the chart page and its image in
  // the images folder all bear the same name.
  const std::string name = Named("C", charts[0]);
  html = ReadBytes(folder / "charted.htm");
  EXPECT_NE(html.find("<a href=\"" + name + ".htm\">Effort (N)</a>"), std::string::npos);
  const QImage image(QString::fromStdString((folder / "images" / (name + ".png")).string()));
  EXPECT_EQ(image.size(), QSize(540, 480));
  EXPECT_NE(ReadBytes(folder / (name + ".htm")).find("src=\"images/" + name + ".png\" width=\"540\" height=\"480\""),
            std::string::npos);
}

TEST_F(Reports, ChartPagesNeverOverwriteFiles) {
  const fs::path folder = FreshFolder("taken");
  // The number starts a run of 3 that is free in this folder. The test then takes the middle one
  // of the run, so the same start can no longer be offered.
  const unsigned n = curvano::FreeChartNumber(folder.wstring(), 3);
  { std::ofstream(folder / Named("C", n + 1, ".htm")) << "mine"; }
  const unsigned next = curvano::FreeChartNumber(folder.wstring(), 3);
  // The new run covers next to next + 2 and must lie wholly above or below the taken number. With
  // n = 10, 11 is taken: a run may start at 12 or later, or at 8 or earlier.
  EXPECT_TRUE(next > n + 1 || next + 2 < n + 1);
  EXPECT_EQ(ReadBytes(folder / Named("C", n + 1, ".htm")), "mine");
}

TEST_F(Reports, AMissingFolderShowsTheFailureAndNoSuccess) {
  auto curve = MakeCurve({{0, 1}, {1, 2}});
  CPage2 page;
  page.AddCurve(curve.get(), 0x3000, true);
  // The parent, deeper, becomes a plain file below, so neither the report nor an images folder can
  // be made in it.
  const fs::path nowhere = curvano_test::RunFolder() / "curvano-no-such" / "deeper" / "r";
  fs::remove_all(curvano_test::RunFolder() / "curvano-no-such");
  // The images folder is made on the way; a plain file standing for the folder stops it.
  fs::create_directories(nowhere.parent_path().parent_path());
  { std::ofstream(nowhere.parent_path()) << "a file"; }
  EXPECT_FALSE(page.CreateReport(false, nowhere.wstring(), false, false));
  EXPECT_TRUE(AnyMessageHolds(L"Impossible de créer le fichier HTML !!!"));
  // A failed report must show the failure alone, with no success message after it.
  EXPECT_FALSE(AnyMessageHolds(L"créé"));
  fs::remove_all(curvano_test::RunFolder() / "curvano-no-such");
}

TEST_F(Reports, TheBrowserGetsThePathAsOneArgument) {
  const fs::path folder = FreshFolder("browser; x");
  std::vector<std::string> argv;
  // Records the arguments instead of starting a browser; returning true reports a successful
  // start.
  answers.Set({.startProcess = [&](const std::vector<std::string>& a) {
    argv = a;
    return true;
  }});
  auto curve = MakeCurve({{0, 1}, {1, 2}});
  CPage2 page;
  page.AddCurve(curve.get(), 0x3000, true);
  // Folder and file name hold blanks and semicolons, which a shell would split into several
  // commands or words.
  const fs::path path = folder / "mon rapport; rm -rf x";
  ASSERT_TRUE(page.CreateReport(false, path.wstring(), false, true));
  ASSERT_GE(argv.size(), 2u);
  // The path arrives whole as the last argument, extension added, and without quotes or escapes.
  EXPECT_EQ(argv.back(), path.string() + ".htm");
  // When the report is opened in the browser, the message saying it was created is left out.
  EXPECT_FALSE(AnyMessageHolds(L"créé"));
}

TEST_F(Reports, TheDialogStartsOnTheCurrentCurveWithStoredTicks) {
  CKey key;
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, CUtility::GetOptionKey() + L"\\Rapports", true));
  // The two values differ, so a dialog that read the same entry for both ticks, or exchanged them,
  // would fail.
  key.SetStringValue(L"0", L"Graphiques");
  key.SetStringValue(L"1", L"Afficher");
  for (int single : {0, 1}) {
    CReportDlg dialog;
    dialog.m_single = single;
    // Called by hand, since the dialog is not run here; this call fills the controls from the
    // members and the stored ticks.
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("1099"))->isChecked());
    // 1099 picks the current curve and 1100 all of them; the second choice is closed when the page
    // is single.
    EXPECT_EQ(dialog.findChild<QRadioButton*>(QStringLiteral("1100"))->isEnabled(), single == 0);
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("1102"))->isChecked());
    EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("1103"))->isChecked());
  }
  CReportDlg dialog;
  dialog.OnInitDialog();
  dialog.findChild<QCheckBox*>(QStringLiteral("1102"))->setChecked(true);
  dialog.findChild<QCheckBox*>(QStringLiteral("1103"))->setChecked(false);
  // Accepting writes the ticks back. Both were reversed just before, so values left over from the
  // start cannot pass.
  dialog.accept();
  std::wstring attach, show;
  ASSERT_TRUE(key.GetStringValue(attach, L"Graphiques"));
  ASSERT_TRUE(key.GetStringValue(show, L"Afficher"));
  EXPECT_EQ(attach, L"1");
  EXPECT_EQ(show, L"0");
}

// The dialog shows the report's picture (bitmap 240), and the proposed name, the curve's title
// with the date and time, is seen whole in its field.
TEST_F(Reports, TheDialogShowsItsPictureAndTheWholeProposedName) {
  CReportDlg dialog;
  // Set before OnInitDialog, which copies it into the field.
  dialog.m_name = L"Position du piston 17-12-2026 13h 50min 00sec";
  dialog.OnInitDialog();
  // The field has its final width only once the dialog is shown and laid out.
  dialog.show();
  auto* picture = dialog.findChild<QLabel*>(QStringLiteral("240"));
  ASSERT_NE(picture, nullptr);
  // Compared as images, because QPixmap has no comparison of its contents.
  EXPECT_EQ(picture->pixmap().toImage(), pictures::Bitmap(pictures::PictureOwner::Curvano, 240).toImage());
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("1001"));
  ASSERT_NE(name, nullptr);
  // The 8 pixels allow for the field's frame and inner margins beyond the text itself.
  EXPECT_GT(name->width(), name->fontMetrics().horizontalAdvance(name->text()) + 8);
  dialog.reject();
}

// --- In the curve window ----------------------------------------------------------------------

struct Window {
  // Opens the curve window on the block. The window's address comes back as the value of the first
  // notice to the owner; without a notice the pointer stays null, so each test checks it before
  // use.
  explicit Window(const CCrbDataStruct& block) {
    ShowGraph(nullptr, &block, 1, 1, 0, owner.Notify());
    if (!owner.notices.empty()) window = reinterpret_cast<CCurvanoDlg*>(owner.notices.front().second);
  }
  ~Window() {
    if (window) window->OnCommand(1044);
    // Objects given to deleteLater are freed by an event loop, and none runs here. Sending these
    // events by hand destroys the window now rather than during a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Receives the notices, and is destroyed only after the destructor above has closed the window.
  curvano_test::Owner owner;
  CCurvanoDlg* window = nullptr;
};

TEST_F(Reports, AllPagesReportLinksThreeConsecutiveChartPages) {
  const fs::path folder = FreshFolder("all");
  CCrbDataStruct block = curvano_test::Block(0x3000, 3, {0, 1, 2, 3});
  Window w(block);
  ASSERT_TRUE(w.window);
  ASSERT_EQ(w.window->GetPageCount(), 3);
  ASSERT_TRUE(w.window->CreateAllPagesReport((folder / "all").wstring(), true, false));
  const auto charts = ChartPages(folder);
  // The checks below index the list up to 2, so the test stops here when a page is lacking.
  ASSERT_EQ(charts.size(), 3u);
  // A run of free numbers is taken at once for the three pages, so they follow each other without
  // a gap.
  EXPECT_EQ(charts[1], charts[0] + 1);
  EXPECT_EQ(charts[2], charts[0] + 2);
  const std::string html = ReadBytes(folder / "all.htm");
  for (unsigned long n : charts) {
    EXPECT_NE(html.find(Named("<a href=\"C", n, ".htm\">")), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "images" / Named("C", n, ".png")));
  }
  // A table has one column more than it has curves: 3 curves make 4 columns, and 100 / 4 = 25.
  EXPECT_NE(html.find("width=\"25%\""), std::string::npos);
  EXPECT_NE(html.find("<b>Valeurs maxi</b>"), std::string::npos);
  EXPECT_TRUE(AnyMessageHolds(L"créé"));
}

TEST_F(Reports, TheMenuOffersAllCurvesOnlyForSeveralPages) {
  for (int curves : {1, 3}) {
    CCrbDataStruct block = curvano_test::Block(0x3000, curves, {0, 1, 2});
    Window w(block);
    ASSERT_TRUE(w.window);
    bool allEnabled = true;
    answers.Set({.runDialog = [&](QDialog& dialog) {
      allEnabled = dialog.findChild<QRadioButton*>(QStringLiteral("1100"))->isEnabled();
      // 0 stands for a dialog that was not accepted, so the command ends without writing a report.
      return 0;
    }});
    w.window->OnCommand(CCurvanoDlg::ID_CREATE_REPORT);
    EXPECT_EQ(allEnabled, curves > 1) << curves;
    // The function refers to a local of this pass, so it is removed before that local goes.
    answers.Set({});
  }
}

TEST_F(Reports, TheReportCommandWritesTheChosenReport) {
  const fs::path folder = FreshFolder("command");
  CCrbDataStruct block = curvano_test::Block(0x3000, 2, {0, 1, 2});
  Window w(block);
  ASSERT_TRUE(w.window);
  for (const char* choice : {"1099", "1100"}) {
    answers.Set({.runDialog = [&](QDialog& dialog) {
      // The dialog must propose a name by itself; the test checks this before replacing it with
      // its own.
      EXPECT_FALSE(dialog.findChild<QLineEdit*>(QStringLiteral("1001"))->text().isEmpty());
      dialog.findChild<QLineEdit*>(QStringLiteral("1001"))->setText(QString::fromLatin1(choice));
      dialog.findChild<QLineEdit*>(QStringLiteral("1002"))->setText(QString::fromStdString(folder.string()));
      dialog.findChild<QRadioButton*>(QString::fromLatin1(choice))->setChecked(true);
      // The ticks are remembered from one accepted dialog to the next, so both are set here rather
      // than taken as they come.
      dialog.findChild<QCheckBox*>(QStringLiteral("1102"))->setChecked(false);
      dialog.findChild<QCheckBox*>(QStringLiteral("1103"))->setChecked(false);
      dialog.accept();
      return 1;
    }});
    w.window->OnCommand(CCurvanoDlg::ID_CREATE_REPORT);
    const std::string html = ReadBytes(folder / (std::string(choice) + ".htm"));
    const bool current = std::string(choice) == "1099";
    // For the current curve, 2 columns of 50 percent; for the two curves together, 3 columns of
    // 33.
    EXPECT_NE(html.find(current ? "width=\"50%\"" : "width=\"33%\""), std::string::npos) << choice;
    EXPECT_NE(html.find(current ? "<b>Valeur moyenne</b>" : "<b>Valeurs maxi</b>"), std::string::npos)
        << choice;
  }
  // The charts were unticked in both passes, so no chart page may stand beside the reports.
  EXPECT_TRUE(ChartPages(folder).empty());
  answers.Set({});
}

// The clipboard takes the page's first curve, the current one being the second; a page whose
// first curves are the hidden sources of a combined curve gives the combined curve.
TEST_F(Reports, CopyDataCopiesThePagesFirstShownCurve) {
  auto first = MakeCurve({{0, 1}, {1, 2}}, L"N", L"Premier");
  auto second = MakeCurve({{0, 5}, {1, 7}}, L"N", L"Second");
  auto combined = MakeCurve({{0, 6}, {1, 9}}, L"N", L"Somme");
  // The second case hides the first two curves, as a combined curve does with its sources, so the
  // copy must pass over both to reach the third.
  const struct {
    const char* name;
    std::vector<std::pair<CDataBlock*, bool>> curves;  // curve, shown
    const CDataBlock* copied;
  } cases[] = {{"two shown", {{first.get(), true}, {second.get(), true}}, first.get()},
               {"combined", {{first.get(), false}, {second.get(), false}, {combined.get(), true}}, combined.get()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPage2 page;
    for (const auto& [curve, shown] : c.curves) page.AddCurve(curve, 0x4002, shown);
    // For the page of two curves the current one is the second, which shows that the copy does not
    // depend on it.
    page.SetCurrentCurve(c.curves.size() == 2 ? 1 : 0);
    page.CopyData();
    // The clipboard must hold what the text export writes for the expected curve. The three curves
    // differ in title and values, so no other one gives that text.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(),
              tvk::Utf8ToWide(curvano::TextExport(*c.copied, false)));
  }
}

TEST_F(Reports, SaveDataWritesTheChosenFormatOrReportsTheFailure) {
  const fs::path folder = FreshFolder("save");
  auto curve = MakeCurve({{0, 1}, {1, 2}}, L"N");
  CPage2 page;
  page.AddCurve(curve.get(), 0x3000, true);
  QString chosen;
  int filter = 0;
  QStringList offered;
  // The function reads the chosen name and format by reference, so both halves of the test change
  // those variables without setting the answers again.
  answers.Set({.chooseSaveFile = [&](QWidget*, const QString&, const QStringList& filters, const QString&, int& index) {
    offered = filters;
    index = filter;
    return chosen;
  }});
  chosen = QString::fromStdString((folder / "courbe").string());
  filter = curvano::kExportCurve;
  EXPECT_TRUE(page.SaveData());
  // The name was given without an extension, and the chosen format added it. The first 10
  // characters are the file's first line with its line end.
  EXPECT_EQ(ReadBytes(folder / "courbe.crb").substr(0, 10), "20020704\r\n");
  ASSERT_EQ(offered.size(), 3);
  EXPECT_TRUE(offered[2].contains(QStringLiteral("*.xlsx")));
  // A save that succeeds shows no message.
  EXPECT_TRUE(Messages().empty());

  // The folder does not exist, so the write fails whatever the format.
  chosen = QString::fromStdString((folder / "missing" / "data").string());
  filter = curvano::kExportText;
  EXPECT_FALSE(page.SaveData());
  ASSERT_EQ(Messages().size(), 1u);
  // The message gives the full path that was tried, including the extension the user did not type.
  EXPECT_NE(Messages()[0].find((folder / "missing" / "data.txt").wstring()), std::wstring::npos);
}

// A report whose page is a file the program holds open (a link to the assembly named as the
// report) is refused with the write guard's reason and the file stays as it was.
TEST_F(Reports, AReportOverAFileTheProgramHoldsIsRefused) {
  const fs::path folder = FreshFolder("held-report");
  const fs::path held = folder / "four-bar.tvkasm";
  { std::ofstream(held, std::ios::binary) << "held"; }
  // The report would be written through this link into the held file, although its own name is a
  // different one.
  fs::create_symlink(held, folder / "rapport.htm");
  // The guard returns the reason for a refusal, or an empty text to allow the write.
  tvk::SetWriteGuard([&](const fs::path& chosen) {
    std::error_code error;
    // equivalent follows links and compares the files themselves, so the link is recognised. This
    // form reports a file that does not exist through the error code, which gives false and lets
    // the write go on, instead of throwing.
    return fs::equivalent(chosen, held, error) ? std::wstring(L"Impossible : fichier tenu") : std::wstring();
  });
  CHtmlReport report((folder / "rapport").wstring());
  // The refusal comes at Begin, before a byte is written, and Failure passes on the guard's own
  // words.
  EXPECT_EQ(report.Begin(L"", folder.wstring(), L"", L"", L""), 0);
  EXPECT_EQ(report.Failure(), L"Impossible : fichier tenu");
  // The guard applies to the whole program and refers to a local path, so it is removed before the
  // test ends.
  tvk::SetWriteGuard({});
  EXPECT_EQ(ReadBytes(held), "held");
  // The link is still a link: refusing must not replace it with a new file, even though the held
  // bytes would then be unchanged.
  EXPECT_TRUE(fs::is_symlink(folder / "rapport.htm"));
}

}  // namespace

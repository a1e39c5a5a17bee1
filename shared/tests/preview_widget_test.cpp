// Widget tests of Stavelo's windows: the curve picture and description, the hover tip and
// its menu, the file dialog's pane, the AVI previewer (with damaged files), the wait window
// and the small controls.
#include "platform/tests/mutations.h"
#include "platform/tests/qt_test_app.h"
#include "platform/ui/message_service.h"
#include "shared/controls/smallcontrols.h"
#include "shared/pictures/pictures.h"
#include "shared/preview/avipreview.h"
#include "shared/preview/stavelodialog.h"
#include "shared/preview/viewtip.h"
#include "shared/splines/curvefile.h"
#include "shared/utility/utility.h"
#include "shared/video/avigenerator.h"

#include <QApplication>
#include <QTextLayout>
#include <QTextDocument>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

// Colour the tests look for as the curve. CountOf and RedNear compare it exactly, so a blended or
// antialiased shade would not count.
const QColor kRed(255, 0, 0);

// Writes a curve with just its points set. The other fields keep the defaults of CurveFileData,
// which DescriptionOfAFileAndOfAMissingOne reads back as cubic, not periodic and without unit. A
// failed write is reported but does not stop the test, and the path is returned either way.
std::wstring WriteCurve(const char* name, std::vector<double> x, std::vector<double> y) {
  stavelo::CurveFileData curve;
  curve.x = std::move(x);
  curve.y = std::move(y);
  const std::wstring path = fs::absolute(name).wstring();
  EXPECT_TRUE(stavelo::WriteCurveFile(path, curve));
  return path;
}

// The viewer's picture in a 204 x 104 rectangle: x0 = 2, w = 200, top 2, bottom 102, h = 100.
QImage Picture(CViewer& viewer) {
  QImage image(204, 104, QImage::Format_RGB32);
  // The black ground makes the viewer's own background visible: a white pixel found later must
  // have been painted by DrawImage.
  image.fill(Qt::black);
  QPainter painter(&image);
  const QRect rect(0, 0, 204, 104);
  viewer.DrawImage(&painter, &rect);
  return image;
}

int CountOf(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += QColor(image.pixel(x, y)) == colour;
  return count;
}

// Red at the pixel or one of its neighbours (lines are drawn without antialiasing, but the
// rasteriser may put a diagonal's pixel one step aside).
bool RedNear(const QImage& image, int x, int y) {
  // The caller must keep (x, y) at least one pixel inside the image, since QImage::pixel has no
  // defined result outside it. The rectangle used by Picture leaves that margin: curve points fall
  // in 2..202 by 2..102 in an image of 204 x 104.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (QColor(image.pixel(x + dx, y + dy)) == kRed) return true;
  return false;
}

TEST(CurveViewer, PictureHasCurvePixelsAlongTheCurve) {
  CCurveViewer viewer;
  viewer.SelChanged(WriteCurve("shape.crb", {0, 1, 2, 3, 4}, {1, 3, 2, 4, 1}).c_str());
  ASSERT_TRUE(viewer.HasData());
  const QImage image = Picture(viewer);
  // X = 2 + 50 x, Y = 102 - 100 / 3 (y - 1): the ordinates span [1, 4].
  const double xs[] = {0, 1, 2, 3, 4}, ys[] = {1, 3, 2, 4, 1};
  // Point 1 is (1, 3): X = 52 and Y = 102 - 66.67, cut to 35. The middle of the first segment is
  // (0.5, 2): X = 27, Y = 68. The cast drops the fraction, and the one-pixel tolerance of RedNear
  // absorbs it. The midpoints prove that the points are joined by lines, not just marked.
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(RedNear(image, int(2 + 50 * xs[i]), int(102 - 100.0 / 3 * (ys[i] - 1))))
        << "point " << i;
    if (i < 4) {
      const double mx = (xs[i] + xs[i + 1]) / 2, my = (ys[i] + ys[i + 1]) / 2;
      EXPECT_TRUE(RedNear(image, int(2 + 50 * mx), int(102 - 100.0 / 3 * (my - 1))))
          << "segment " << i;
    }
  }
  // Column 150 stands for x = 2.96, where the curve is near its peak at about Y = 5, so row 90
  // lies far below it.
  EXPECT_EQ(QColor(image.pixel(150, 90)), QColor(Qt::white)) << "away from curve and grid";
  EXPECT_GT(CountOf(image, QColor(CCurveViewer::kGridColour)), 100) << "the dotted grid";
}

TEST(CurveViewer, FlatCurvesAtHalfHeightOrAlongTheTop) {
  struct Case {
    double value;
    int row;  // 0: half height (range taken as 1, minimum -0.5); 5: the top (range [0, 5])
  };
  // With the value 0 and a minimum of -0.5, Y = 102 - 100 * 0.5 = 52. With the value 5 in the
  // range [0, 5], Y = 102 - 100 * 5 / 5 = 2. A range taken from the ordinates alone would be zero
  // and could not be divided by.
  for (const Case& c : {Case{0, 52}, Case{5, 2}}) {
    CCurveViewer viewer;
    viewer.SelChanged(WriteCurve("flat.crb", {0, 1, 2}, {c.value, c.value, c.value}).c_str());
    const QImage image = Picture(viewer);
    // Three columns, near both ends and in the middle, show that the line crosses the whole width.
    for (int x : {10, 100, 190}) EXPECT_TRUE(RedNear(image, x, c.row)) << c.value << " at " << x;
  }
}

TEST(CurveViewer, OnePointGivesTheGridWithoutCurve) {
  CCurveViewer viewer;
  viewer.SelChanged(WriteCurve("one.crb", {1}, {2}).c_str());
  const QImage image = Picture(viewer);
  EXPECT_EQ(CountOf(image, kRed), 0);
  EXPECT_GT(CountOf(image, QColor(CCurveViewer::kGridColour)), 100);
  std::wstring description;
  viewer.GetDescription(description);
  // The twentieth character, the carriage return, matters: it rules out a count such as 10 and
  // shows that more lines follow, unlike the description of a file without points.
  EXPECT_EQ(description.substr(0, 20), L"Nombre de points: 1\r");
}

// A readable file of no point is read: its count alone described, the grid drawn, no curve.
TEST(CurveViewer, AFileOfNoPointIsReadAndShowsItsCountAlone) {
  CCurveViewer viewer;
  viewer.SelChanged(WriteCurve("none.crb", {}, {}).c_str());
  std::wstring description;
  viewer.GetDescription(description);
  // The whole text is compared, so a trailing line break or a limits heading with no pairs under
  // it would fail.
  EXPECT_EQ(description, L"Nombre de points: 0");
  const QImage image = Picture(viewer);
  EXPECT_EQ(CountOf(image, kRed), 0);
  EXPECT_GT(CountOf(image, QColor(CCurveViewer::kGridColour)), 100);
}

TEST(CurveViewer, DescriptionOfAFileAndOfAMissingOne) {
  CCurveViewer viewer;
  // The curve rises, so its first and last points are also its lowest and highest values. The
  // pairs expected below are therefore (0, -1) and (4, 3).
  viewer.SelChanged(WriteCurve("desc.crb", {0, 4}, {-1, 3}).c_str());
  std::wstring description, n0, n1, n2, n3;
  EXPECT_EQ(viewer.GetDescription(description), 1);
  // The numbers go through DoubleToCString so that the expectation follows the program's own
  // number format. Each call has its own string, because the calls belong to one expression and
  // must not write over each other's text.
  EXPECT_EQ(description,
            L"Nombre de points: 2\r\nLissage : cubique\r\nPériodicité : Non\r\n"
            L"Unité : sans\r\nLimites de la courbe ( X, Y ) :\r\n" +
                CUtility::DoubleToCString(0, n0) + L" " + CUtility::DoubleToCString(-1, n1) +
                L"\r\n" + CUtility::DoubleToCString(4, n2) + L" " +
                CUtility::DoubleToCString(3, n3));
  // The same viewer is used again on purpose: the curve read before must be dropped, from the
  // description and from the picture.
  viewer.SelChanged(fs::absolute("absent.crb").wstring().c_str());
  viewer.GetDescription(description);
  EXPECT_EQ(description, L"Le fichier n'est pas trouvé !");
  EXPECT_EQ(CountOf(Picture(viewer), kRed), 0) << "no picture";
}

// Writes the bytes as given, for files that WriteCurve has no way to produce. Binary mode keeps
// each "\r\n" unchanged, and the temporary stream closes at the end of its statement, so the file
// is complete when the path is returned.
std::wstring WriteBytes(const char* name, const std::string& bytes) {
  const fs::path path = fs::absolute(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path.wstring();
}

// The smoothing line of the description for each kind a file may declare: kind 4 also
// reads "cubique", and a kind without a name is given by its number.
TEST(CurveViewer, SmoothingNamedForEveryKind) {
  const struct {
    const char* kind;
    const wchar_t* name;
  } cases[] = {{"0", L"aucun"}, {"1", L"cubique"}, {"2", L"akima"}, {"3", L"carlson"}, {"4", L"cubique"},
               {"7", L"inconnu (7)"}};
  for (const auto& c : cases) {
    CCurveViewer viewer;
    // The kind is the second line of the file and the number of points the fourth, followed by one
    // line for each point.
    viewer.SelChanged(WriteBytes("kind.crb", std::string("20020704\r\n") + c.kind + "\r\n0\r\n2\r\n0 0\r\n1 1\r\n").c_str());
    std::wstring description;
    viewer.GetDescription(description);
    // The line breaks on both sides are part of the search, so the name must fill the rest of its
    // line; "cubique" followed by anything else would not match.
    EXPECT_NE(description.find(std::wstring(L"\r\nLissage : ") + c.name + L"\r\n"), std::wstring::npos)
        << c.kind << ": " << QString::fromStdWString(description).toStdString();
  }
}

// A file that exists but is refused is described by the line where the reader stopped and
// why; only a missing file reads "Le fichier n'est pas trouvé !".
TEST(CurveViewer, RefusedFileShowsItsLineAndReason) {
  CCurveViewer viewer;
  viewer.SelChanged(WriteBytes("decreasing.crb", "20020704\r\n1\r\n0\r\n3\r\n0 0\r\n2 1\r\n1 2\r\n").c_str());
  std::wstring description;
  viewer.GetDescription(description);
  EXPECT_EQ(description, L"Fichier courbe refusé, ligne 7 : les abscisses doivent être strictement croissantes");
  EXPECT_EQ(CountOf(Picture(viewer), kRed), 0) << "no picture";
  // A missing file after a refused one: the reason kept from the former file must not show
  // through.
  viewer.SelChanged(fs::absolute("nowhere.crb").wstring().c_str());
  viewer.GetDescription(description);
  EXPECT_EQ(description, L"Le fichier n'est pas trouvé !");
}

// A window holding a preview edit, active so that tips may show.
struct PreviewWindow : public ::testing::Test {
  // Creates the window and waits until some window of the application has the focus. The ASSERT
  // ends the setup if that never comes, and the test body is then not run.
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(400, 200);
    // The window is the parent and deletes the edit, so the fixture keeps a plain pointer to it.
    edit = new CStaveloEdit(window.get());
    edit->setGeometry(0, 0, 400, 200);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(tvk_test::WaitUntil([] { return QGuiApplication::focusWindow() != nullptr; }));
  }
  // The edit command is static and outlives a test. The handler set by the menu test refers to a
  // local vector of that test, so it is removed here before another test could call it.
  void TearDown() override { CViewTip::SetEditCmd(nullptr, 0, 0); }
  std::unique_ptr<QWidget> window;
  CStaveloEdit* edit = nullptr;
};

TEST_F(PreviewWindow, HoverTipShowsTheCurveAndTheFileDescription) {
  const std::wstring path = WriteCurve("tip.crb", {0, 1, 2}, {0, 2, 1});
  *edit = path.c_str();
  // Set before the tip is shown, since the tip takes its size from it: 120 + 4 by 60 + 4 gives the
  // 124 x 64 checked below.
  edit->SetImageSize(120, 60);
  edit->ShowTipAt(QPoint(10, 10));
  CViewTip& tip = edit->Tip();
  ASSERT_TRUE(tip.isVisible());
  EXPECT_EQ(tip.File(), path);
  EXPECT_EQ(tip.size(), QSize(124, 64)) << "the image size, 2 pixels more on each side";
  std::wstring description;
  tip.Viewer().GetDescription(description);
  EXPECT_EQ(tip.toolTip().toStdWString(), description);
  EXPECT_EQ(description.substr(0, 19), L"Nombre de points: 3");
  EXPECT_GT(CountOf(tip.grab().toImage(), kRed), 20) << "the curve in the tip";
  tip.Hide();
  EXPECT_FALSE(tip.isVisible());
}

TEST_F(PreviewWindow, HoverTipOfARefusedFileTellsWhy) {
  const std::wstring path = WriteBytes("refused-tip.crb", "20020704\r\n1\r\n0\r\n3\r\n0 0\r\n2 1\r\n1 2\r\n");
  *edit = path.c_str();
  // The tip is shown even though there is no curve to draw, because its tool tip text is what
  // tells the user the reason.
  edit->ShowTipAt(QPoint(10, 10));
  CViewTip& tip = edit->Tip();
  ASSERT_TRUE(tip.isVisible());
  EXPECT_EQ(tip.toolTip().toStdWString(),
            L"Fichier courbe refusé, ligne 7 : les abscisses doivent être strictement croissantes");
  tip.Hide();
}

TEST_F(PreviewWindow, MultiLineEditFindsTheLongestListedNameOfTheLine) {
  edit->SetMultiLine(true);
  const std::wstring shortName = WriteCurve("a.crb", {0, 1}, {0, 1});
  const std::wstring longName = WriteCurve("aa.crb", {0, 1, 2}, {0, 1, 0});
  edit->AddFile(shortName.c_str());
  edit->AddFile(longName.c_str());
  *edit = (L"Courbe : " + longName + L"\nrien ici").c_str();
  // The point lies near the start of the first line, over its leading words and not over the path:
  // the text of the line decides, not the word under the mouse.
  edit->ShowTipAt(QPoint(5, 5));
  ASSERT_TRUE(edit->Tip().isVisible());
  EXPECT_EQ(edit->Tip().File(), longName);
  // Hidden first, so that the check below tells whether the second call showed the tip again.
  edit->Tip().Hide();
  // Blocks are numbered from 0, so this is "rien ici". Its position is asked from the edit because
  // the height of the first line depends on the font and on wrapping.
  const QRect second = edit->cursorRect(QTextCursor(edit->document()->findBlockByNumber(1)));
  edit->ShowTipAt(second.center());
  EXPECT_FALSE(edit->Tip().isVisible()) << "no listed name on that line";
}

TEST_F(PreviewWindow, ListTitleTipShowsLongTextsAndPreviewsFiles) {
  CTitleAndViewTip tip(edit);
  const QRect item(0, 0, 40, 16), hover(0, 0, 400, 16);
  const QFont font = edit->font();
  // The text is wider than the 40 pixels of the item, so the tip repeats it as a title.
  tip.Show(item, "un texte bien trop long pour la colonne", 2, hover, font);
  EXPECT_TRUE(tip.TitleShown());
  EXPECT_EQ(tip.text(), "un texte bien trop long pour la colonne");
  tip.Hide();

  const std::wstring path = WriteCurve("list.crb", {0, 1}, {0, 1});
  // An item 2000 pixels wide leaves room for the path, so no title is needed, but the text still
  // names the file for PreviewAt.
  tip.Show(QRect(0, 0, 2000, 16), QString::fromStdWString(path), 2, hover, font);
  EXPECT_FALSE(tip.TitleShown()) << "the text fits";
  // PreviewAt takes a screen position. The hover rectangle covers rows 0 to 15 of the edit, so row
  // 100 is outside and row 8, used next, is inside.
  tip.PreviewAt(edit->mapToGlobal(QPoint(30, 100)));
  EXPECT_FALSE(tip.Preview().isVisible()) << "outside the hover rectangle";
  tip.PreviewAt(edit->mapToGlobal(QPoint(30, 8)));
  ASSERT_TRUE(tip.Preview().isVisible());
  EXPECT_EQ(tip.Preview().File(), path);
  EXPECT_EQ(tip.Preview().size(), QSize(66, 39));
}

// The single-line file-name edit takes what is typed; resting the mouse over it previews the
// curve file it names, and an empty edit shows no tip.
TEST_F(PreviewWindow, LineEditTakesATypedNameAndPreviewsItsCurve) {
  auto* line = new CStaveloLineEdit(window.get());
  line->setGeometry(0, 0, 400, 22);
  // A child added to a window that is already visible stays hidden until it is shown itself.
  line->show();
  line->ShowTipAt(QPoint(10, 10));
  EXPECT_FALSE(line->Tip().isVisible()) << "no file named";
  const std::wstring path = WriteCurve("line.crb", {0, 1, 2}, {0, 2, 1});
  line->setFocus();
  // Typed key by key rather than set with setText, so that the name passes through the edit's key
  // handling.
  QTest::keyClicks(line, QString::fromStdWString(path));
  EXPECT_EQ(line->text().toStdWString(), path);
  line->SetImageSize(120, 60);
  line->ShowTipAt(QPoint(10, 10));
  CViewTip& tip = line->Tip();
  ASSERT_TRUE(tip.isVisible());
  EXPECT_EQ(tip.File(), path);
  EXPECT_EQ(tip.size(), QSize(124, 64));
  std::wstring description;
  tip.Viewer().GetDescription(description);
  EXPECT_EQ(description.substr(0, 19), L"Nombre de points: 3");
  EXPECT_GT(CountOf(tip.grab().toImage(), kRed), 20) << "the curve in the tip";
  // Typing again hides the tip of the former name.
  QTest::keyClick(line, Qt::Key_Backspace);
  EXPECT_FALSE(tip.isVisible());
}

TEST(StaveloEdit, FilesAreKeptLongestFirst) {
  CStaveloEdit edit;
  edit.AddFile(L"abcde");
  edit.AddFile(L"abcdefghij");
  edit.AddFile(L"abcdef");
  // An empty name is not kept: the list below has three entries after four calls.
  edit.AddFile(L"");
  EXPECT_EQ(edit.Files(), (std::vector<std::wstring>{L"abcdefghij", L"abcdef", L"abcde"}));
  // The names are tried from the longest down. "abcdefghij" does not occur in the text, "abcdef"
  // does and is returned, although "abcde" occurs there too. Shortest first would give the wrong
  // file.
  ASSERT_NE(edit.GetFileFromString(L"voir abcdef ici"), nullptr);
  EXPECT_EQ(*edit.GetFileFromString(L"voir abcdef ici"), L"abcdef");
  // The listed name must occur in the text, not the reverse: "abcd" is the beginning of all three
  // names and still matches none.
  EXPECT_EQ(edit.GetFileFromString(L"abcd"), nullptr);
  // With true the list is started anew: one name is left instead of four.
  edit.AddFile(L"x", true);
  EXPECT_EQ(edit.Files().size(), 1u);
}

TEST_F(PreviewWindow, TipMenuOffersConsultAndEditOnlyWithACommandHandler) {
  CViewTip tip(window.get());
  auto texts = [&tip] {
    // The caller owns the menu. It is built afresh for each call, so a handler set between two
    // calls changes the entries.
    std::unique_ptr<QMenu> menu(tip.BuildContextMenu());
    QStringList list;
    for (QAction* action : menu->actions()) list << action->text();
    return list;
  };
  EXPECT_EQ(texts(), QStringList{"Propriétés..."});
  std::vector<std::pair<int, std::wstring>> sent;
  // The first number is the command sent for editing, the second the one for consulting; the
  // checks on the sent pairs below depend on that order.
  CViewTip::SetEditCmd([&sent](int id, const std::wstring& file) { sent.emplace_back(id, file); },
                       501, 502);
  EXPECT_EQ(texts(), (QStringList{"Propriétés...", "Consulter...", "Editer..."}));
  const std::wstring path = WriteCurve("menu.crb", {0, 1}, {1, 0});
  tip.Show(QRect(0, 0, 60, 30), path.c_str(), nullptr);
  tip.OnConsultCurve();
  tip.OnEditCurve();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], std::make_pair(502, path));
  EXPECT_EQ(sent[1], std::make_pair(501, path));
  EXPECT_FALSE(tip.isVisible());

  auto scripted = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto previous = tvk::ui::SetMessageService(scripted);
  tip.OnPropertyCurve();
  // The former service is put back before the checks, because a failing ASSERT leaves the test at
  // once and would let the scripted one stay for the tests that follow.
  tvk::ui::SetMessageService(previous);
  ASSERT_EQ(scripted->Messages().size(), 1u);
  EXPECT_EQ(scripted->Messages()[0].text.substr(0, 26), L"Propriétés de la courbe:\n\n");
  // Captioned as every other box of the product.
  EXPECT_EQ(scripted->Messages()[0].caption, L"Torvik");
  EXPECT_EQ(scripted->Messages()[0].icon, tvk::ui::MessageIcon::Information);
}

TEST(StaveloDialog, PaneShowsTheDescriptionAndUntickingClearsIt) {
  CCurveViewer viewer;
  // The viewer is static to the dialog class and points to a local here. It must be set before the
  // dialog is built and cleared at the end of the test, or later dialogs would use a dead object.
  CStaveloDialog::SetViewer(&viewer);
  CStaveloDialog dialog(true, L"crb", nullptr, 0, L"Courbes (*.crb)|*.crb||");
  EXPECT_EQ(dialog.nameFilters(), QStringList{"Courbes (*.crb)"});
  dialog.show();
  // The controls carry their numeric identifiers as object names, which is how findChild reaches
  // them.
  auto* check = dialog.findChild<QCheckBox*>(QString::number(CStaveloDialog::IDC_PREVIEW));
  auto* description =
      dialog.findChild<QPlainTextEdit*>(QString::number(CStaveloDialog::IDC_DESCRIPTION));
  ASSERT_TRUE(check && description);
  EXPECT_EQ(check->text(), "Aperçu");
  EXPECT_TRUE(check->isChecked());
  // Measured with the pane open, to show below that the dialog narrows when the box is unticked.
  const int wide = dialog.width();
  dialog.OnSelChange(QString::fromStdWString(WriteCurve("dlg.crb", {0, 1}, {0, 1})));
  EXPECT_TRUE(description->toPlainText().startsWith("Nombre de points: 2"));
  check->setChecked(false);
  EXPECT_EQ(CStaveloDialog::m_showPreview, 0);
  EXPECT_TRUE(description->toPlainText().isEmpty());
  EXPECT_LT(dialog.width(), wide);
  check->setChecked(true);
  // No new selection was made: the dialog must remember the file chosen before and describe it
  // again once the box is ticked.
  EXPECT_TRUE(description->toPlainText().startsWith("Nombre de points: 2"));
  CStaveloDialog::SetViewer(nullptr);
}

// The flags become the dialog's modes: a file that must exist, a confirmation before saving
// over a file; without them any name is taken and saved over without a question.
TEST(StaveloDialog, TheFlagsBecomeTheDialogsModes) {
  const struct {
    bool open;
    std::uint32_t flags;
    QFileDialog::FileMode mode;
    bool confirmOverwrite;
  } cases[] = {{true, 0, QFileDialog::AnyFile, false},
               {true, CStaveloDialog::kPathMustExist | CStaveloDialog::kFileMustExist, QFileDialog::ExistingFile, false},
               {false, CStaveloDialog::kOverwritePrompt, QFileDialog::AnyFile, true},
               {false, 0, QFileDialog::AnyFile, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    CStaveloDialog dialog(c.open, L"crb", nullptr, c.flags, L"Courbes (*.crb)|*.crb||");
    EXPECT_EQ(dialog.fileMode(), c.mode);
    // Qt's option is the negative one, hence the inversion: no overwrite flag means that
    // DontConfirmOverwrite is set.
    EXPECT_EQ(!dialog.testOption(QFileDialog::DontConfirmOverwrite), c.confirmOverwrite);
  }
}

// A folder that must exist: a name in a missing folder is refused, naming the folder, and the
// dialog stays open; without the flag it is taken.
TEST(StaveloDialog, AMissingFolderIsRefusedWhenThePathMustExist) {
  // The test relies on no folder of this name existing in the working directory.
  const std::filesystem::path missing = std::filesystem::absolute("no-such-folder");
  const QString name = QString::fromStdWString((missing / "f.crb").wstring());
  for (const std::uint32_t flags : {CStaveloDialog::kPathMustExist, std::uint32_t{0}}) {
    SCOPED_TRACE(flags);
    auto scripted = std::make_shared<tvk::ui::ScriptedMessageService>();
    auto previous = tvk::ui::SetMessageService(scripted);
    CStaveloDialog dialog(false, L"crb", name.toStdWString().c_str(), flags, L"Courbes (*.crb)|*.crb||");
    dialog.show();
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);  // typed by the user
    dialog.accept();
    tvk::ui::SetMessageService(previous);
    const bool refused = flags != 0;
    // Rejected is also the result of a dialog that has not ended, so it fits a refusal that leaves
    // the dialog open.
    EXPECT_EQ(dialog.result(), refused ? QDialog::Rejected : QDialog::Accepted);
    // An ASSERT, because the refused case reads the first message just below.
    ASSERT_EQ(scripted->Messages().size(), refused ? 1u : 0u);
    if (refused) {
      EXPECT_NE(scripted->Messages()[0].text.find(missing.wstring()), std::wstring::npos);
    }
  }
}

// The description's lines stand whole in the pane: the heading of the limits and the pairs,
// short or long, each on one line of the text (no wrapped line).
TEST(StaveloDialog, TheDescriptionsLinesAreNotWrapped) {
  CCurveViewer viewer;
  CStaveloDialog::SetViewer(&viewer);
  CStaveloDialog dialog(true, L"crb", nullptr, 0, L"Courbes (*.crb)|*.crb||");
  dialog.show();
  auto* description = dialog.findChild<QPlainTextEdit*>(QString::number(CStaveloDialog::IDC_DESCRIPTION));
  ASSERT_NE(description, nullptr);
  const struct {
    std::vector<double> x, y;
  } cases[] = {{{0, 1}, {0, 1}}, {{-12345.678, 98765.4321}, {-0.000123, 4567.891}}};
  for (const auto& c : cases) {
    dialog.OnSelChange(QString::fromStdWString(WriteCurve("limits.crb", c.x, c.y)));
    // Lets pending layout work finish before the lines are counted.
    QApplication::processEvents();
    const QTextDocument* text = description->document();
    // The description has seven lines: five up to the limits heading, then two pairs. Without this
    // check the loop below would pass on an empty text.
    ASSERT_GT(text->blockCount(), 5);
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
      // A block is the text between two line breaks; wrapping would split its layout into more
      // than one line.
      EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    }
  }
  CStaveloDialog::SetViewer(nullptr);
}

// An AVI of two frames of 8 x 4: the first frame's pixel (x, y), counted from the top, has
// blue x, green y and red 200.
fs::path WriteSmallAvi(const char* name) {
  const fs::path path = fs::absolute(name);
  CAVIGenerator avi(path.wstring().c_str(), 8, 4, 5);
  EXPECT_EQ(avi.InitEngine(), 0);
  std::vector<std::uint8_t> frame(avi.GetBitmapHeader().biSizeImage);
  for (int row = 0; row < 4; ++row)  // stored bottom-up
    for (int x = 0; x < 8; ++x) {
      // A row takes 8 * 3 = 24 bytes, already a multiple of 4, so there is no padding. The bytes
      // are in the order blue, green, red. The top pixel (5, 0) lies in stored row 3, at 3 * 24 +
      // 15 = 87, and holds 5, 0, 200.
      std::uint8_t* p = &frame[row * 24 + 3 * x];
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(3 - row);
      p[2] = 200;
    }
  EXPECT_EQ(avi.AddFrame(frame.data()), 0);
  // The second frame is black, so a reader that returned it instead of the first would fail the
  // colour checks.
  EXPECT_EQ(avi.AddFrame(std::vector<std::uint8_t>(frame.size(), 0).data()), 0);
  EXPECT_EQ(avi.ReleaseEngine(), 0);
  return path;
}

TEST(AviPreview, FirstFrameIsDrawnFittedAndNeverEnlarged) {
  const fs::path path = WriteSmallAvi("small.avi");
  QImage frame;
  ASSERT_TRUE(ReadAviFirstFrame(path, frame));
  ASSERT_EQ(frame.size(), QSize(8, 4));
  // One pixel of the top row and one of the bottom row: an image left upside down would swap
  // greens 0 and 3.
  EXPECT_EQ(QColor(frame.pixel(5, 0)), QColor(200, 0, 5));
  EXPECT_EQ(QColor(frame.pixel(2, 3)), QColor(200, 3, 2));

  // Half the size fits exactly here. In the larger area of the next check the picture keeps its
  // 320 x 240 and is centred: (1000 - 320) / 2 = 340 and (600 - 240) / 2 = 180.
  EXPECT_EQ(CAVIStaveloer::FittedRect({320, 240}, QRect(0, 0, 160, 120)), QRect(0, 0, 160, 120));
  EXPECT_EQ(CAVIStaveloer::FittedRect({320, 240}, QRect(0, 0, 1000, 600)),
            QRect(340, 180, 320, 240));

  CAVIStaveloer viewer;
  viewer.SelChanged(path.wstring().c_str());
  EXPECT_EQ(viewer.Path(), path.wstring());
  std::wstring text = L"x";
  EXPECT_EQ(viewer.GetDescription(text), 1);
  QImage picture(16, 8, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter painter(&picture);
  const QRect area(0, 0, 16, 8);
  EXPECT_EQ(viewer.DrawImage(&painter, &area), 1);
  // Ended before the pixels are read and before a second painter opens on the same image, as Qt
  // allows one active painter for each.
  painter.end();
  // The 8 x 4 frame in the 16 x 8 area starts at (4, 2), so its pixel (5, 0) lands on (9, 2).
  EXPECT_EQ(QColor(picture.pixel(4 + 5, 2)), QColor(200, 0, 5)) << "centred at its own size";

  viewer.SelChanged(fs::current_path().wstring().c_str());
  EXPECT_EQ(viewer.Path(), L"") << "a folder";
  QPainter again(&picture);
  EXPECT_EQ(viewer.DrawImage(&again, &area), 0);
}

TEST(AviPreview, DamagedFilesAreRefusedOrRead) {
  const fs::path path = WriteSmallAvi("valid.avi");
  std::ifstream in(path, std::ios::binary);
  const std::string valid((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tvk_test::Mutator mutator(valid, 1609);
  int read = 0;
  for (const std::string& copy : mutator.Take(2000)) {
    // The temporary stream closes at the end of the statement, so the reader below sees the whole
    // copy.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << copy;
    // A new image for each copy: a frame left from an earlier round would hide a refusal that
    // returns a picture. The result and the image must agree, true with a frame and false with
    // none.
    QImage frame;
    if (ReadAviFirstFrame(path, frame)) {
      ++read;
      EXPECT_FALSE(frame.isNull());
    } else {
      EXPECT_TRUE(frame.isNull());
    }
  }
  // Cuts the file at every seventh length, starting with an empty file. The result is not checked;
  // what counts is that the reader returns from each of them.
  for (std::size_t cut = 0; cut < valid.size(); cut += 7) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << valid.substr(0, cut);
    QImage frame;
    ReadAviFirstFrame(path, frame);
  }
  // At least one altered copy must still be readable, or the branch for accepted files would never
  // have been tried.
  EXPECT_GT(read, 0);
}

TEST(WaitWindow, NestedWaitsShowOneWindow) {
  EXPECT_EQ(CWaitAVIWnd::KindText(0), L"Construction du mécanisme ...");
  EXPECT_EQ(CWaitAVIWnd::KindText(4), L"Chargement du fichier ...");
  EXPECT_EQ(CWaitAVIWnd::KindText(77), L"Opération en cours ...");
  EXPECT_EQ(CWaitAVIWnd::Window(), nullptr);
  {
    CWaitAVIWnd outer(nullptr, 5);
    QDialog* window = CWaitAVIWnd::Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Enregistrement du fichier ...");
    {
      // The inner wait has another kind and its own text, yet it must join the window already
      // open. The count goes to 2, and the window lasts until both objects have left their scopes.
      CWaitAVIWnd inner(nullptr, 0, L"Autre");
      EXPECT_EQ(CWaitAVIWnd::Window(), window);
      EXPECT_EQ(CWaitAVIWnd::Count(), 2);
      EXPECT_EQ(QApplication::topLevelWidgets().count(window), 1);
    }
    EXPECT_EQ(CWaitAVIWnd::Window(), window) << "still shown for the outer wait";
  }
  EXPECT_EQ(CWaitAVIWnd::Window(), nullptr);
  EXPECT_EQ(CWaitAVIWnd::Count(), 0);
}

// Each kind of wait plays its own clip of the picture set: the mechanism's construction and
// reconstruction 149, loading 4001, saving 4002, anything else 4000.
TEST(WaitWindow, EachKindPlaysItsClip) {
  const std::pair<int, int> kinds[] = {{0, 149}, {1, 149}, {4, 4001}, {5, 4002}, {2, 4000}, {1000, 4000}};
  for (const auto& [kind, clip] : kinds) {
    // The wait ends with each turn of the loop, so the next kind opens a window of its own instead
    // of joining this one.
    CWaitAVIWnd wait(nullptr, kind);
    auto* animation = CWaitAVIWnd::Window()->findChild<pictures::CAnimatedPicture*>("1056");
    ASSERT_NE(animation, nullptr) << kind;
    EXPECT_TRUE(animation->IsPlaying()) << kind;
    const QList<QPixmap> frames = pictures::AnimationFrames(pictures::PictureOwner::Stavelo, clip);
    ASSERT_EQ(animation->FrameCount(), frames.size()) << kind;
    // Compared with the frame the animation is at now, not with the first, since it is playing and
    // may have moved on.
    EXPECT_EQ(animation->pixmap().toImage(), frames[animation->CurrentFrame()].toImage()) << kind;
  }
  // The four clips differ, and each moves from frame to frame.
  std::set<std::vector<uchar>> firsts;
  for (int clip : {149, 4000, 4001, 4002}) {
    const QList<QPixmap> frames = pictures::AnimationFrames(pictures::PictureOwner::Stavelo, clip);
    ASSERT_GT(frames.size(), 2) << clip;
    const QImage a = frames[0].toImage(), b = frames[frames.size() / 2].toImage();
    EXPECT_NE(a, b) << clip;
    // Equal first frames would merge in the set, so a size of 4 proves that the clips differ.
    firsts.insert(std::vector<uchar>(a.constBits(), a.constBits() + a.sizeInBytes()));
  }
  EXPECT_EQ(firsts.size(), 4u);
}

TEST(ColorEdit, ActiveFieldsArePink) {
  CColorEdit edit;
  edit = L"à remplir";
  EXPECT_TRUE(edit.IsActive());
  // 8684287 is 0x8482FF with red in the lowest byte: red 0xFF = 255, green 0x82 = 130, blue 0x84 =
  // 132.
  EXPECT_EQ(edit.GetColor(), 8684287u);
  EXPECT_EQ(edit.Background(), QColor(255, 130, 132)) << "0x8482FF";
  EXPECT_EQ(edit.GetText(), L"à remplir");
  // SetActive returns the former state: true here, as the field was active, and false at the next
  // call.
  EXPECT_TRUE(edit.SetActive(false));
  EXPECT_EQ(edit.Background(), QApplication::palette().color(QPalette::Base));
  EXPECT_FALSE(edit.SetActive(true));
  EXPECT_EQ(edit.Background(), QColor(255, 130, 132));
  edit.SetColor(0x00FF00);
  EXPECT_EQ(edit.Background(), QColor(0, 255, 0));
}

TEST(Picture, NaturalSizeFollowsTheDeviceResolution) {
  CPicture picture;
  QImage target(300, 100, QImage::Format_RGB32);
  target.setDotsPerMeterX(3780);  // 96 pixels per inch
  target.setDotsPerMeterY(3780);
  {
    // The inner block ends this painter before another one opens on the same target.
    QPainter painter(&target);
    EXPECT_FALSE(picture.Draw(&painter));
    EXPECT_EQ(picture.GetSize(&painter), QSize(0, 0));
  }
  QImage source(100, 50, QImage::Format_RGB32);
  source.fill(Qt::blue);
  source.setDotsPerMeterX(3937);  // 100 pixels per inch: 2540 hundredths of a millimetre
  source.setDotsPerMeterY(3937);
  ASSERT_TRUE(source.save("picture.png"));
  // The PNG file carries the resolution set above, from which Load gets the physical size: 100
  // pixels at 100 per inch is one inch, or 2540.
  ASSERT_TRUE(picture.Load(fs::absolute("picture.png").wstring()));
  EXPECT_EQ(picture.HimetricSize().width(), 2540);
  QPainter painter(&target);
  // One inch by half an inch at 96 pixels per inch: the size follows the target's resolution, not
  // the 100 x 50 pixels of the source.
  EXPECT_EQ(picture.GetSize(&painter), QSize(96, 48));
  EXPECT_TRUE(picture.Draw(&painter, QPoint(10, 10)));
  painter.end();
  EXPECT_EQ(QColor(target.pixel(50, 30)), QColor(Qt::blue));
  CPicture copy = picture;
  EXPECT_TRUE(copy.IsLoaded());
  // A failed load also drops the picture held before; the object does not fall back on it.
  EXPECT_FALSE(picture.Load(L"absent", L"PNG"));
  EXPECT_FALSE(picture.IsLoaded());
}

TEST(RichEditCtrlEx, GivesTheFocusBackUnlessAllowed) {
  QWidget window;
  auto* other = new QLineEdit(&window);
  auto* text = new CRichEditCtrlEx(&window);
  text->move(0, 40);
  window.show();
  window.activateWindow();
  // Keyboard focus follows the active window, so the checks below mean nothing before this one is
  // active.
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return QApplication::activeWindow() == &window; }));
  other->setFocus();
  QApplication::processEvents();
  text->setFocus();
  // Processes the events of the focus change, so that the control has had its chance to hand the
  // focus back to the line edit.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), other);
  text->m_bAllowFocus = 1;
  text->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), text);
}

}  // namespace

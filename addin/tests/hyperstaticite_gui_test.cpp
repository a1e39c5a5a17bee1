// The hyperstatism assistant and the advice dialog offscreen, controls found by identifier:
// the assistant over the stand-in solver, the advice dialog over a support folder of files.
#include "addin/services/open_dialog.h"
#include "addin/bridge/library_loader.h"
#include "addin/host/advice_dialog.h"
#include "addin/model/link.h"
#include "addin/ui/hyperstaticite.h"
#include "numeric_controls/num_edit.h"
#include "fake_solver_control.h"
#include "four_bar_builder.h"
#include "model_fixtures.h"
#include "platform/help/help_service.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"
#include "platform/texts/encoding.h"
#include "dialog_controls.h"

#include "shared/pictures/pictures.h"
#include "shared/video/avigenerator.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace tvk_model_test {
namespace {

using tvk_dialog_test::Control;

class HyperstaticiteTest : public ModelTest {
 protected:
  // The fresh configuration home comes before the setting is written, so the value lands there.
  // The check is an EXPECT because googletest's ASSERT macros return from the function, which a
  // constructor does not allow.
  HyperstaticiteTest()
  {
    UseFreshConfigHome();
    EXPECT_TRUE(tvk::settings::SetString(tvk::settings::Scope::Machine, kInstallationKey, kInstallationValue,
                                         tvk::Utf8ToWide(FakeFolder("v401"))));
    // A folder remembered from an earlier test in the same process would hide the setting just
    // written.
    CLibraryLoader::ForgetInstallationFolder();
    // Degree 3 with 2 solutions: the 3 comes back in label 1332 and as the top of the spin
    // control, the 2 as the number of result tabs.
    solver.SetHyperstatism(3, 2);
    // The four-bar's pivots and a slider.
    tvk_four_bar::BuildFourBar(*mechanism);
    // Added after the four pivots, so it takes row 4. It is the one link here without an
    // equivalence, which the tests use for the blank second column.
    CLink* slider = tvk_four_bar::AddLink(*mechanism, L"Glissiere", 16);
    slider->SetPart(0, static_cast<CPart*>(mechanism->GetParts().GetAt(0)));
    slider->SetPart(1, static_cast<CPart*>(mechanism->GetParts().GetAt(1)));
  }
  // The next test must resolve its own installation folder, not find this one still remembered.
  ~HyperstaticiteTest() override { CLibraryLoader::ForgetInstallationFolder(); }

  // Being a member, it is built before the constructor body runs. Its name has to match the
  // FakeFolder given to the installation setting.
  FakeSolver solver{"v401"};
};

// Checks the assistant while it runs modal over `parent`, then ends it with "Fin".
void CheckOpenAssistant(QWidget& parent, ModelContext& context)
{
  auto* dialog = dynamic_cast<CHyperstaticite*>(QApplication::activeModalWidget());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isModal());
  EXPECT_EQ(dialog->parentWidget(), &parent);
  EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Assistant à la réduction des hyperstaticités"));
  EXPECT_EQ(dialog->objectName(), "17921");
  // The open dialog is recorded in two places, the model context and COpenDialog, and both must be
  // cleared once it closes; the caller checks that after ShowModal returns.
  EXPECT_TRUE(context.dialogOpen);
  EXPECT_EQ(COpenDialog::Get(), dialog);
  EXPECT_EQ(Control<QLabel>(*dialog, 1332)->text(), "3");
  // The picture 17923 where the solutions will come.
  EXPECT_EQ(Control<QLabel>(*dialog, 1334)->pixmap().toImage(),
            pictures::Bitmap(pictures::PictureOwner::Torvik, 17923).toImage());
  // "Analyser", "Fin" and "Aide": icon buttons with the hand cursor.
  for (int id : {1330, 1, 9}) {
    auto* button = Control<QPushButton>(*dialog, id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_FALSE(button->icon().isNull()) << id;
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << id;
  }
  // The range runs from 0 to the degree found, and the control starts at its top: with degree 3,
  // low is 0, high is 3 and the position is 3.
  auto* spin = Control<CNumSpinCtrl>(*dialog, 1010);
  double low = -1, high = -1;
  spin->GetRange(low, high);
  EXPECT_EQ(low, 0.0);
  EXPECT_EQ(high, 3.0);
  EXPECT_EQ(spin->GetPos(), 3.0);
  // The buddy edit box is a control with its own identifier, so both routes must lead to the same
  // widget.
  EXPECT_EQ(Control<QWidget>(*dialog, 1335), spin->GetBuddy());

  auto* list = Control<QTreeWidget>(*dialog, 1336);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->headerItem()->text(0), "Liaisons");
  EXPECT_EQ(list->headerItem()->text(1), "Equivalences");
  // "Equivalences" as wide as its longest text, "Liaisons" the rest.
  EXPECT_GE(list->columnWidth(1), list->fontMetrics().horizontalAdvance(QStringLiteral("Pivot glissant")));
  EXPECT_GT(list->columnWidth(0), list->columnWidth(1));
  ASSERT_EQ(list->topLevelItemCount(), 5);
  const char* equivalences[] = {"Pivot glissant", "Pivot glissant", "Pivot glissant", "Pivot glissant", ""};
  for (int i = 0; i < 5; ++i) {
    QTreeWidgetItem* item = list->topLevelItem(i);
    EXPECT_EQ(item->text(1), QString::fromUtf8(equivalences[i])) << i;
    EXPECT_EQ(item->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(item->icon(0).isNull());
  }
  EXPECT_EQ(list->topLevelItem(0)->text(0), QString::fromUtf8("Pivot A ( Bati , Manivelle )"));
  EXPECT_FALSE(Control<QTabWidget>(*dialog, 1329)->isVisible());
  EXPECT_FALSE(dialog->IsExpanded());
  // This click ends the modal loop and lets ShowModal return, so it has to stay the last step.
  Control<QPushButton>(*dialog, 1)->click();
}

TEST_F(HyperstaticiteTest, OpensModalWithTheDegreeTheLinksAndNoTabs)
{
  QWidget parent;
  bool checked = false;
  // ShowModal blocks until the dialog closes, so the checks are queued beforehand and run once its
  // event loop turns. The flag shows that the timer really fired; without it, a dialog that never
  // opened could pass unnoticed.
  QTimer::singleShot(0, &parent, [&] {
    CheckOpenAssistant(parent, context);
    checked = true;
  });
  EXPECT_TRUE(CHyperstaticite::ShowModal(&parent));
  EXPECT_TRUE(checked);
  // "Fin" ended it and it is gone.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(parent.findChild<CHyperstaticite*>(), nullptr);
  EXPECT_FALSE(context.dialogOpen);
  EXPECT_EQ(COpenDialog::Get(), nullptr);
}

TEST_F(HyperstaticiteTest, AnalyserShowsAPagePerSolutionAndAClickBringsTheListBack)
{
  solver.ScriptSolution(1, 20, 20, {0, 1, 0, 7, 2});
  CHyperstaticite dialog;
  ASSERT_TRUE(dialog.Initialise());
  dialog.show();
  // Ticks Pivot B, Pivot D and the slider; A and C stay out of the search.
  dialog.SetTicked(1, true);
  dialog.SetTicked(3, true);
  dialog.SetTicked(4, true);
  dialog.ClickEquivalence(1);  // Pivot B: "Rotule"
  // Clicking a row without an equivalence must be harmless: its text stays empty.
  dialog.ClickEquivalence(4);  // the slider has no equivalence
  auto* list = Control<QTreeWidget>(dialog, 1336);
  EXPECT_EQ(list->topLevelItem(1)->text(1), QString::fromUtf8("Rotule"));
  EXPECT_EQ(list->topLevelItem(4)->text(1), "");
  // The chosen position is handed to the solver as the maximum, read back below as 1 instead of
  // the initial 3.
  Control<CNumSpinCtrl>(dialog, 1010)->SetPos(1);
  Control<QPushButton>(dialog, 1330)->click();

  // After the leading entry comes one value per link in row order: A and C, not ticked, give 0; B,
  // ticked and switched to "Rotule", gives -1; D and the slider, ticked and left as they were,
  // give 1.
  EXPECT_EQ(solver.Parameters(), (std::vector<std::int32_t>{0, 0, -1, 0, 1, 1}));
  EXPECT_EQ(solver.Maximum(), 1);
  auto* tabs = Control<QTabWidget>(dialog, 1329);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "Solution 1 : h = 0");
  EXPECT_EQ(tabs->tabText(1), "Solution 2 : h = 0");
  EXPECT_TRUE(tabs->isVisible());
  // The list and the tabs share the dialog by turns: showing the solutions hides the list, and
  // dropping them brings it back.
  EXPECT_FALSE(list->isVisible());
  EXPECT_TRUE(dialog.IsExpanded());
  auto* page = dialog.GetPage(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), "17922");
  EXPECT_EQ(Control<QPlainTextEdit>(*page, 1077)->toPlainText(),
            QString::fromUtf8("Degré d'hyperstaticité = 0\n\nModifications :\n============\n"
                              "Pivot B : Pivot -> Rotule\nPivot D : Pivot -> Pivot glissant"));
  // The search changed no link.
  EXPECT_EQ(mechanism->GetLinks().GetAt(1)->GetKind(), 14);

  // The list is hidden at this point, so the box is changed through its item and not with the
  // mouse. Any solutions shown were found for the old ticks, and the change removes both pages.
  list->topLevelItem(0)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(tabs->count(), 0);
  EXPECT_FALSE(tabs->isVisible());
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(dialog.IsExpanded());
}

TEST_F(HyperstaticiteTest, ClickingAPivotsSecondColumnTogglesItsEquivalence)
{
  CHyperstaticite dialog;
  ASSERT_TRUE(dialog.Initialise());
  dialog.show();
  auto* list = Control<QTreeWidget>(dialog, 1336);
  // visualRect answers in viewport coordinates, so the clicks go to the viewport, not to the tree
  // itself. Row 2, column 1 is Pivot C's equivalence; the same cell serves for both clicks, there
  // and back.
  const QRect cell = list->visualRect(list->model()->index(2, 1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(list->topLevelItem(2)->text(1), QString::fromUtf8("Rotule"));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(list->topLevelItem(2)->text(1), QString::fromUtf8("Pivot glissant"));
}

TEST_F(HyperstaticiteTest, AnIsostaticMechanismOpensNoDialog)
{
  // With degree 0 ShowModal returns false at once after its message, so no timer is needed to
  // close anything.
  solver.SetHyperstatism(0, 0);
  EXPECT_FALSE(CHyperstaticite::ShowModal(nullptr));
  ASSERT_FALSE(messages->Messages().empty());
  EXPECT_EQ(messages->Messages().back().text, L"Le mécanisme est isostatique\nCette analyse est inutile");
  EXPECT_FALSE(context.dialogOpen);
  EXPECT_EQ(COpenDialog::Get(), nullptr);
}

TEST_F(HyperstaticiteTest, NoSolutionShowsTheListAgainAndHelpOpensItsTopic)
{
  // The degree stays at 3, so the dialog still initialises, but the search has 0 solutions to
  // give.
  solver.SetHyperstatism(3, 0);
  CHyperstaticite dialog;
  ASSERT_TRUE(dialog.Initialise());
  dialog.show();
  dialog.SetTicked(0, true);
  dialog.OnCommand(1330);
  EXPECT_EQ(dialog.GetPageCount(), 0);
  EXPECT_TRUE(Control<QTreeWidget>(dialog, 1336)->isVisible());

  auto help = std::make_shared<tvk::help::RecordingHelpService>();
  auto previous = tvk::help::SetHelpService(help);
  Control<QPushButton>(dialog, 9)->click();
  // The earlier service is put back before the ASSERT below, which could leave the test and keep
  // the recorder installed for later ones.
  tvk::help::SetHelpService(previous);
  ASSERT_EQ(help->Requests().size(), 1u);
  EXPECT_EQ(help->Requests()[0].topic, L"hlp_reduction_hyperstaticite");
  EXPECT_EQ(help->Requests()[0].helpFile.filename(), "Vorta.hlp");
}

// Kept apart from HyperstaticiteTest, whose constructor would install the solver folder "v401";
// this test needs "nohyper".
class HyperstaticiteMissingExportTest : public ModelTest {};

TEST_F(HyperstaticiteMissingExportTest, AMissingSearchExportIsToldAndTheDialogStaysUsable)
{
  UseFreshConfigHome();
  ASSERT_TRUE(tvk::settings::SetString(tvk::settings::Scope::Machine, kInstallationKey, kInstallationValue,
                                       tvk::Utf8ToWide(FakeFolder("nohyper"))));
  CLibraryLoader::ForgetInstallationFolder();
  FakeSolver solver("nohyper");
  solver.SetHyperstatism(3, 2);
  tvk_four_bar::BuildFourBar(*mechanism);
  {
    CHyperstaticite dialog;
    // Initialise must still succeed: the missing export matters only when the search is started,
    // and is told to the user then.
    ASSERT_TRUE(dialog.Initialise());
    dialog.show();
    dialog.SetTicked(0, true);
    dialog.OnCommand(1330);
    ASSERT_FALSE(messages->Messages().empty());
    EXPECT_EQ(messages->Messages().back().text, L"Le fichier libvorta64.so est introuvable !");
    EXPECT_EQ(dialog.GetPageCount(), 0);
    EXPECT_TRUE(Control<QTreeWidget>(dialog, 1336)->isVisible());
    dialog.SetTicked(1, true);  // still answers
    EXPECT_EQ(Control<QTreeWidget>(dialog, 1336)->topLevelItem(1)->checkState(0), Qt::Checked);
  }
  CLibraryLoader::ForgetInstallationFolder();
}

// ---- the advice dialog ----

class AdviceDialogTest : public ::testing::Test {
 protected:
  // The initialiser makes the fresh configuration home and places the support folder inside it, so
  // each test starts with only the files written here.
  AdviceDialogTest() : folder(UseFreshConfigHome() / "support")
  {
    std::filesystem::create_directories(folder);
    // Each picture is one solid colour, so a single pixel from the middle of the frame tells which
    // one is shown.
    for (auto [name, colour] : {std::pair{"a.png", Qt::red}, std::pair{"b.png", Qt::green}}) {
      QImage image(40, 30, QImage::Format_RGB32);
      image.fill(colour);
      image.save(QString::fromStdString((folder / name).string()));
    }
    // Exercises a bold group, a paragraph break and an escaped accented letter. The last \par ends
    // the text without adding an empty line, so two lines are expected.
    std::ofstream(folder / "page.rtf") << "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 Un {\\b pivot}\\par bien serr\\'e9\\par}";
  }
  // The trailing slash is part of what the tests pass to SetItem as the folder.
  std::wstring Folder() const { return folder.wstring() + L"/"; }
  std::filesystem::path folder;
};

TEST_F(AdviceDialogTest, ShowsThePageAndTheFirstPictureNotTheVideo)
{
  // The item has both a video and pictures, and the pictures win. The middle one, absente.png, is
  // never created, to test stepping over a picture that does not load.
  CAdviceItem item{L"Pivot", L"Conseils pivot", L"page.rtf", L"v.avi", {L"a.png", L"absente.png", L"b.png"}};
  CAdviceDlg dialog;
  dialog.SetItem(Folder(), &item);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Conseils - Conseils pivot"));
  EXPECT_EQ(dialog.objectName(), QStringLiteral("17866")) << "its template";
  auto* page = Control<QTextEdit>(dialog, 1271);
  EXPECT_EQ(page->toPlainText(), QString::fromUtf8("Un pivot\nbien serré"));
  EXPECT_EQ(dialog.GetPictureIndex(), 0);
  EXPECT_FALSE(dialog.ShowsVideo());
  EXPECT_FALSE(dialog.ShowsDefaultImage());
  EXPECT_TRUE(Control<QWidget>(dialog, 1272)->isVisible());
  EXPECT_EQ(Control<QWidget>(dialog, 1178)->toolTip(), QString::fromUtf8("Image suivante"));
  // The frame shows the red picture.
  const QImage shown = Control<QWidget>(dialog, 1051)->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
  // Next, next (a picture that does not load leaves the last one), next at the end: nothing.
  const int steps[] = {1, 2, 2};
  // From index 0 the steps reach 1 (absente.png), then 2 (b.png), then stay at 2 because the list
  // ends there.
  for (int expected : steps) {
    dialog.OnNext();
    EXPECT_EQ(dialog.GetPictureIndex(), expected);
  }
  const QImage last = Control<QWidget>(dialog, 1051)->grab().toImage();
  EXPECT_EQ(QColor(last.pixel(last.width() / 2, last.height() / 2)), QColor(Qt::green));
  // Three steps back from index 2 give 1, 0 and 0 again: the index stops at the first picture.
  dialog.OnPrevious();
  dialog.OnPrevious();
  dialog.OnPrevious();
  EXPECT_EQ(dialog.GetPictureIndex(), 0);
}

// Pages that are no page: each named in the product's words in the page area, the dialog
// usable; a large page of many paragraphs is shown whole.
TEST_F(AdviceDialogTest, PagesThatCannotBeShownAreNamedAndLargeOnesShowWhole)
{
  std::filesystem::create_directories(folder / "dossier.rtf");
  // The link lies in the folder but leads out of it. The message expected is the one for a page
  // outside the folder, so the target decides, not the link's own place.
  std::filesystem::create_symlink("/dev/zero", folder / "zero.rtf");
  {
    // The inner block closes the file, and so flushes it, before a dialog reads it. 12288 lines of
    // 1005 bytes make about 12.3 million bytes, well over the 2 Mo named in the message.
    std::ofstream huge(folder / "huge.rtf", std::ios::binary);
    huge << "{\\rtf1 ";
    const std::string line(1000, 'x');
    for (int i = 0; i < 12 * 1024; ++i) huge << line << "\\par\n";
    huge << "}";
  }
  const struct {
    const wchar_t* file;
    const char* shown;
  } cases[] = {
      {L"dossier.rtf", "La page de conseils « dossier.rtf » est un dossier."},
      {L"zero.rtf", "La page de conseils « zero.rtf » n'est pas dans le dossier des conseils."},
      {L"../../../../../../../../etc/passwd",
       "La page de conseils « ../../../../../../../../etc/passwd » n'est pas dans le dossier des conseils."},
      {L"absente.rtf", "La page de conseils « absente.rtf » est introuvable."},
      {L"huge.rtf", "La page de conseils « huge.rtf » est trop grande pour être une page de conseils (plus de 2 Mo)."},
  };
  for (const auto& c : cases) {
    CAdviceItem item{L"Pivot", L"", c.file, L"", {}};
    CAdviceDlg dialog;
    dialog.SetItem(Folder(), &item);
    dialog.show();
    EXPECT_EQ(Control<QTextEdit>(dialog, 1271)->toPlainText(), QString::fromUtf8(c.shown));
  }
  {
    // 20000 short paragraphs come to about half a million bytes, under the size limit, so this
    // page tests length in paragraphs and not the refusal. They are numbered from 0, which makes
    // the last one 19999.
    std::ofstream large(folder / "large.rtf", std::ios::binary);
    large << "{\\rtf1 ";
    for (int i = 0; i < 20000; ++i) large << "Paragraphe {\\b " << i << "}\\par\n";
    large << "}";
  }
  CAdviceItem item{L"Pivot", L"", L"large.rtf", L"", {}};
  CAdviceDlg dialog;
  dialog.SetItem(Folder(), &item);
  dialog.show();
  const QTextDocument* page = Control<QTextEdit>(dialog, 1271)->document();
  EXPECT_EQ(page->blockCount(), 20000);
  EXPECT_EQ(page->lastBlock().text(), QString("Paragraphe 19999"));
}

// A video alone: its viewer takes the frame's place and the frame is hidden; the viewer
// follows the frame as the dialog is resized.
TEST_F(AdviceDialogTest, AVideoTakesTheFramesPlaceAndHidesIt)
{
  {
    // Writes a real one-frame video. The frame's size is read from the bitmap header after
    // InitEngine, and ReleaseEngine ends the writing before the dialog opens the file.
    CAVIGenerator avi((folder / "v.avi").wstring().c_str(), 8, 4, 5);
    ASSERT_EQ(avi.InitEngine(), 0);
    const std::vector<std::uint8_t> frame(avi.GetBitmapHeader().biSizeImage, 200);
    ASSERT_EQ(avi.AddFrame(frame.data()), 0);
    ASSERT_EQ(avi.ReleaseEngine(), 0);
  }
  // With an empty picture list the video is what remains to show, unlike the item that has both.
  CAdviceItem item{L"Pivot", L"", L"page.rtf", L"v.avi", {}};
  CAdviceDlg dialog;
  dialog.SetItem(Folder(), &item);
  dialog.show();
  ASSERT_TRUE(dialog.ShowsVideo());
  QWidget* frame = Control<QWidget>(dialog, 1051);
  ASSERT_NE(dialog.VideoViewer(), nullptr);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_TRUE(dialog.VideoViewer()->isVisible());
  // The hidden frame is still moved and sized with the dialog, and so serves as the measure for
  // the viewer's place.
  EXPECT_EQ(dialog.VideoViewer()->geometry(), frame->geometry());
  dialog.resize(dialog.width() + 60, dialog.height() + 40);
  // Lets pending resize and layout events be handled before the two geometries are compared again.
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.VideoViewer()->geometry(), frame->geometry());
  // A video that cannot be read leaves the frame as it is.
  CAdviceItem missing{L"Pivot", L"", L"page.rtf", L"absente.avi", {}};
  CAdviceDlg other;
  other.SetItem(Folder(), &missing);
  other.show();
  EXPECT_TRUE(Control<QWidget>(other, 1051)->isVisible());
  EXPECT_FALSE(other.VideoViewer()->isVisible());
}

TEST_F(AdviceDialogTest, WithoutMediaTheDefaultImageShowsAndTheButtonsDoNothing)
{
  CAdviceItem item{L"Rotule", L"", L"", L"", {}};
  CAdviceDlg dialog;
  dialog.SetItem(Folder(), &item);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Conseils"));
  EXPECT_TRUE(dialog.ShowsDefaultImage());
  EXPECT_TRUE(Control<QTextEdit>(dialog, 1271)->toPlainText().isEmpty());
  // With no pictures to step through, next and previous must leave the index at 0 and the default
  // image in place.
  Control<QPushButton>(dialog, 1178)->click();
  Control<QPushButton>(dialog, 1272)->click();
  EXPECT_EQ(dialog.GetPictureIndex(), 0);
  EXPECT_TRUE(dialog.ShowsDefaultImage());
}

TEST_F(AdviceDialogTest, ThePageGrowsAndTheSizeComesBack)
{
  CAdviceItem item{L"Pivot", L"", L"page.rtf", L"", {}};
  QSize grown;
  {
    CAdviceDlg dialog;
    dialog.SetItem(Folder(), &item);
    dialog.show();
    // Taken before the resize, since the checks compare differences. For 100 wider and 60 taller,
    // the page takes up both, the frame only moves 100 to the right, and the button moves by both
    // to keep to its corner.
    const QSize page = Control<QWidget>(dialog, 1271)->size();
    const QPoint frame = Control<QWidget>(dialog, 1051)->pos();
    const QPoint ok = Control<QWidget>(dialog, 1)->pos();
    dialog.resize(dialog.size() + QSize(100, 60));
    EXPECT_EQ(Control<QWidget>(dialog, 1271)->size(), page + QSize(100, 60));
    EXPECT_EQ(Control<QWidget>(dialog, 1051)->pos(), frame + QPoint(100, 0));
    EXPECT_EQ(Control<QWidget>(dialog, 1)->pos(), ok + QPoint(100, 60));
    grown = dialog.size();
    // Closes the first dialog through accept, and the block then destroys it, so the second can
    // only get its size from what was kept.
    dialog.accept();
  }
  CAdviceDlg again;
  again.SetItem(Folder(), &item);
  again.show();
  // The second dialog is never resized here, so a matching size must have been restored.
  EXPECT_EQ(again.size(), grown);
}

}  // namespace
}  // namespace tvk_model_test

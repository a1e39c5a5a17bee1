// The curve window through its entry points: modeless and modal windows and their notices,
// the unit sheet, pages and tabs, the curve and coordinate lists, synchronisation and the
// animation steps, printing, units, options, and the picture of a combined window.
#include "curves/configsheet.h"
#include "curves/crbview.h"
#include "curves/curvano.h"
#include "curves/curvefiles.h"
#include "curves/datafile.h"
#include "curves/page2.h"
#include "platform/tests/french_numbers.h"
#include "curves/tests/window_support.h"
#include "curves/units.h"
#include "curves/xlistctrlex.h"
#include "platform/help/help_service.h"
#include "platform/tests/mutations.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"
#include "shared/utility/regkey.h"
#include "shared/utility/utility.h"

#include <QHeaderView>
#include <QToolTip>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QListWidget>
#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QScrollBar>
#include <QStyle>
#include <QKeySequence>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using namespace curvano_test;

// Looks a control up by its number: the decimal form of the id is the control's object name, so
// 1013 is found as "1013" anywhere below the parent. The result is null when no child has that
// name or when the child found is not a W, so a wrong type reads like a missing control.
template <class W = QWidget>
W* Find(QWidget* parent, int id) {
  return parent->findChild<W*>(QString::number(id));
}

// A modeless window on the block, with the owner's notices.
struct Modeless {
  // ShowGraph must send its first notice before it returns, because the window pointer is taken
  // from that notice's second value. The check is an EXPECT since a fatal assertion cannot return
  // from a constructor; on failure the window stays null, which the destructor tolerates.
  explicit Modeless(const CCrbDataStruct& block, int increment = 1) {
    ShowGraph(nullptr, &block, 1, increment, 0, owner.Notify());
    EXPECT_FALSE(owner.notices.empty());
    if (!owner.notices.empty()) window = reinterpret_cast<CCurvanoDlg*>(owner.notices.front().second);
  }
  // Closes the window with command 1044 unless Close() has done so. No event loop runs between
  // tests, so the posted deletion is carried out here by hand; without it the window object would
  // live on into the next test. A window pointer copied from here must not be used afterwards.
  ~Modeless() {
    if (window && !closed) window->OnCommand(1044);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Closes early so that a test can still read the closing notices while the owner exists. The
  // flag stops the destructor from sending 1044 a second time; the posted deletion is still left
  // to the destructor.
  void Close() {
    window->OnCommand(1044);
    closed = true;
  }
  // Members are destroyed after the destructor's body, so the notices sent by the close in that
  // body still find their owner alive.
  Owner owner;
  CCurvanoDlg* window = nullptr;
  bool closed = false;
};

// Gives the tests below an application, scripted answers for dialogs, menus and messages, and the
// shipped units. Members are built in declaration order, so the application exists before the
// answers and outlives them, and both are ready when SetUp runs.
class CurveWindow : public ::testing::Test {
 protected:
  void SetUp() override { UseShippedUnits(); }
  ApplicationScope application;
  Answers answers;
};

TEST_F(CurveWindow, ModelessReturnsAtOnceAndWorksOnAfterTheBlockIsGone) {
  auto block = std::make_unique<CCrbDataStruct>(Block(0x3000, 2, Range(0, 1, 11)));
  Owner owner;
  ShowGraph(nullptr, block.get(), 1, 1, 0, owner.Notify());
  // The caller's block is destroyed before anything is read from the window, so the page count and
  // the cell texts below must come from data the window holds itself.
  block.reset();
  ASSERT_EQ(owner.notices.size(), 1u);
  EXPECT_EQ(owner.notices[0].first, 1025);
  auto* window = reinterpret_cast<CCurvanoDlg*>(owner.notices[0].second);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->GetPageCount(), 2);
  window->Sheet()->SetActivePage(1);
  EXPECT_EQ(window->GetCurrentPage(), 1);
  EXPECT_EQ(Find<QTableWidget>(window, 1013)->rowCount(), 11);
  // Row 10 is the last of 11 points from 0 to 1, so x is 1 there, and page 1 shows the second
  // curve, whose value at that point is 2. Reading it also proves that the list followed the page
  // change made through the sheet.
  EXPECT_EQ(Find<QTableWidget>(window, 1013)->item(10, 1)->text(), QStringLiteral("2.000000"));
  window->OnCommand(1044);
  EXPECT_EQ(owner.notices.back(), std::make_pair(1026, std::intptr_t{0}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A first ShowGraph flag of 0 makes the call modal: it returns once the dialog handler does. The
// handler plays the user, so checks on the live window have to be made inside it. The flag `ran`
// is needed because a dialog that did not open would skip those checks without failing.
TEST_F(CurveWindow, ModalReturnsWhenClosedAndSendsNoNotice) {
  const CCrbDataStruct block = Block(0x3000, 1, Range(0, 1, 5));
  Owner owner;
  bool ran = false;
  answers.Set({.runDialog = [&](QDialog& dialog) {
    ran = true;
    auto* window = dynamic_cast<CCurvanoDlg*>(&dialog);
    EXPECT_NE(window, nullptr);
    // The synchronisation box is disabled here because a modal window sends its owner no notices,
    // as the empty notice list confirms after the call.
    EXPECT_FALSE(Find(window, 1103)->isEnabled());
    Find<QPushButton>(window, 1044)->click();
    return 1;
  }});
  ShowGraph(nullptr, &block, 0, 3, 0, owner.Notify());
  EXPECT_TRUE(ran);
  EXPECT_TRUE(owner.notices.empty());
}

TEST_F(CurveWindow, ANullBlockOpensTheEmptyWindow) {
  // The block passed is a default-constructed one, not a null pointer. The window still opens and
  // reports itself to the owner after the message, with no page and an empty coordinate list, so
  // code that uses the current page must cope with there being none.
  Modeless m(CCrbDataStruct{});
  ASSERT_NE(m.window, nullptr);
  const auto shown = answers.messages->Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Data file not found !!!");
  EXPECT_EQ(m.window->GetPageCount(), 0);
  EXPECT_EQ(Find<QTableWidget>(m.window, 1013)->rowCount(), 0);
}

// The coordinate list and the curve list have flat scroll bars: a style of their own, not
// the application's relief.
TEST_F(CurveWindow, BothListsHaveFlatScrollBars) {
  Modeless m(CCrbDataStruct{});
  ASSERT_NE(m.window, nullptr);
  // Comparing with the list's own style is enough: a scroll bar without a style set on it would
  // share that one, and the pointers would be equal.
  for (int id : {1013, 1014}) {
    auto* list = Find<QTableWidget>(m.window, id);
    ASSERT_NE(list, nullptr) << id;
    EXPECT_NE(list->verticalScrollBar()->style(), list->style()) << id;
    EXPECT_NE(list->horizontalScrollBar()->style(), list->style()) << id;
  }
}

// The units sheet writes the whole record back, closed with OK or with Annuler: Annuler keeps
// the units as loaded (even one its list lacks), OK the selections of the page shown; the
// page never shown ("Unités II") keeps its loaded units.
TEST_F(CurveWindow, ConfigUnitsWritesTheWholeRecordOnOkAndOnCancel) {
  const std::wstring key = CUtility::GetOptionKey() + L"\\Curvano";
  // The first two rows make the same pick and differ only in the button, so they separate writing
  // the selection from writing the loaded unit. The last two store a unit the list lacks: Annuler
  // writes "furlong" back untouched, while OK writes what the box shows instead, "mètre(m)".
  const struct {
    const char* button;  // 1 OK, 2 Annuler
    const wchar_t* stored;
    const char* chosen;  // the entry picked in "Dimension", or none
    const char* written;
  } cases[] = {{"1", L"mm", "centimètre(cm)", "centimètre(cm)"},
               {"2", L"mm", "centimètre(cm)", "mm"},
               {"2", L"furlong", nullptr, "furlong"},
               {"1", L"furlong", nullptr, "mètre(m)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + QString::fromStdWString(c.stored).toStdString());
    {
      // The block ends the writer's life before ConfigUnits opens the same key, so the sheet loads
      // values that have been stored and not ones still held by an open writer.
      CKey write;
      ASSERT_TRUE(write.Open(HKEY_CURRENT_USER, key, true));
      ASSERT_TRUE(write.SetStringValue(c.stored, L"Distance"));
      ASSERT_TRUE(write.SetStringValue(L"ms", L"Time"));
    }
    // The handler takes the place of the dialog's own loop: it shows the sheet, makes the pick,
    // clicks the button and hands back the result that click set. A combo box that is not editable
    // ignores a text it does not list, so the names must match its entries to the letter, accents
    // included.
    answers.Set({.runDialog = [&c](QDialog& sheet) {
      sheet.show();
      if (c.chosen != nullptr) Find<QComboBox>(&sheet, 1116)->setCurrentText(QString::fromUtf8(c.chosen));
      sheet.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
      return sheet.result();
    }});
    ConfigUnits();
    std::wstring distance, time;
    CKey read;
    ASSERT_TRUE(read.Open(HKEY_CURRENT_USER, key, false));
    ASSERT_TRUE(read.GetStringValue(distance, L"Distance"));
    EXPECT_EQ(QString::fromStdWString(distance), QString::fromUtf8(c.written));
    ASSERT_TRUE(read.GetStringValue(time, L"Time"));
    EXPECT_EQ(time, L"ms");
    // The display numbers go back too, with their defaults.
    std::wstring force;
    EXPECT_TRUE(read.GetStringValue(force, L"Force"));
    // The buffer starts at 9, a value that is not among those expected, so bytes left unfilled by
    // the read could not pass for the defaults 1, 0, 0, 0.
    std::uint8_t decimals[4] = {9, 9, 9, 9};
    ASSERT_TRUE(read.GetBinaryValue(decimals, 4, L"DecimalNumber"));
    EXPECT_EQ(std::vector<int>(decimals, decimals + 4), (std::vector<int>{1, 0, 0, 0}));
  }
  // The last handler refers to an entry of the local table, so it is dropped before that table
  // goes out of scope.
  answers.Set({});
}

// Options whose key can be neither opened nor created (the settings file's folder is a
// file) are told in French, naming the key and the file; no sheet shows.
TEST_F(CurveWindow, ConfigUnitsTellsAKeyThatCannotBeOpened) {
  const char* was = std::getenv("TORVIK_CONFIG_HOME");
  // The value is copied at once because the pointer from getenv may become invalid when setenv
  // changes the same variable. The optional keeps "not set" apart from "set to an empty text", so
  // that the restore below can choose between setenv and unsetenv.
  const std::optional<std::string> home = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
  const std::filesystem::path blocker = std::filesystem::absolute("config-units-blocker");
  // The temporary stream is closed at the end of the statement, so the blocker is a finished
  // regular file when the options are opened. A folder "home" cannot be made beneath a file, which
  // makes both opening and creating the key fail whatever the user's rights.
  std::ofstream(blocker) << "not a folder";
  setenv("TORVIK_CONFIG_HOME", (blocker / "home").c_str(), 1);
  bool sheetShown = false;
  answers.Set({.runDialog = [&sheetShown](QDialog&) {
    sheetShown = true;
    return 1;
  }});
  ConfigUnits();
  // The environment is put back before the first expectation: a failed ASSERT leaves the function
  // at once, and the tests after it would then look for their options under the blocker.
  if (home) {
    setenv("TORVIK_CONFIG_HOME", home->c_str(), 1);
  } else {
    unsetenv("TORVIK_CONFIG_HOME");
  }
  answers.Set({});
  EXPECT_FALSE(sheetShown);
  const auto shown = answers.messages->Messages();
  ASSERT_EQ(shown.size(), 1u);
  const std::wstring text = shown[0].text;
  EXPECT_TRUE(text.starts_with(L"Les options de Curvano ne peuvent pas être ouvertes : la clé HKEY_CURRENT_USER\\" +
                               CUtility::GetOptionKey() + L"\\Curvano"))
      << QString::fromStdWString(text).toStdString();
  EXPECT_NE(text.find((blocker / "home" / "user.ini").wstring()), std::wstring::npos);
  EXPECT_EQ(shown[0].icon, tvk::ui::MessageIcon::None);
  std::filesystem::remove(blocker);
}

TEST_F(CurveWindow, StepsWrapAroundAndTheIncrementStaysWithinThePoints) {
  Modeless m(Block(0x3000, 1, Range(0, 19, 20)), 3);
  CCurvanoDlg* w = m.window;
  Find<QCheckBox>(w, 1103)->click();
  EXPECT_EQ(m.owner.notices.back().first, 1024);
  // Points run from 0 to 19 and the increment is 3. A step past an end lands on the opposite end
  // and is not taken modulo 20: 18 + 3 = 21 gives 0, not 1, and 1 - 3 = -2 gives 19. From 3,
  // stepping back reaches 0 exactly without wrapping. 1109 and 1110 go straight to the first and
  // last point.
  const struct {
    int from, button, to;
  } cases[] = {{18, 1107, 0}, {1, 1106, 19}, {3, 1106, 0}, {5, 1107, 8}, {7, 1109, 0}, {7, 1110, 19}};
  for (const auto& c : cases) {
    w->StepTo(c.from);
    // StepTo sends notices of its own while synchronised, so they are cleared to make the first
    // one left belong to the button.
    m.owner.notices.clear();
    Find<QPushButton>(w, c.button)->click();
    EXPECT_EQ(w->GetCurrentPoint(), c.to) << c.from << " " << c.button;
    ASSERT_FALSE(m.owner.notices.empty());
    EXPECT_EQ(m.owner.notices.front(), std::make_pair(1024, std::intptr_t{c.to}));
    EXPECT_EQ(Find<QTableWidget>(w, 1013)->currentRow(), c.to);
  }
  // The sign is reversed: a negative delta raises the increment and a positive one lowers it. From
  // 3, -100 would give 103, which is held at the point count, 20; +100 would then give -80, which
  // is held at 1.
  w->OnIncrementDelta(-100);
  EXPECT_EQ(w->GetIncrement(), 20);
  w->OnIncrementDelta(100);
  EXPECT_EQ(w->GetIncrement(), 1);
}

// An increment of 0 or below opens the window stepping by 1: stepping back from the first
// point wraps to the last, never telling the owner a point before the first.
TEST_F(CurveWindow, AnIncrementBelowOneStepsByOne) {
  for (int increment : {0, -3}) {
    SCOPED_TRACE(increment);
    Modeless m(Block(0x3000, 1, Range(0, 19, 20)), increment);
    CCurvanoDlg* w = m.window;
    EXPECT_EQ(w->GetIncrement(), 1);
    Find<QCheckBox>(w, 1103)->click();
    w->StepTo(0);
    Find<QPushButton>(w, 1107)->click();
    EXPECT_EQ(w->GetCurrentPoint(), 1);
    // The list is cleared before StepTo here, so it may hold the notice for point 0 as well as the
    // one for the wrapped step. That is why the target is read from the back, while the loop
    // checks that none of them carries a negative point such as 0 - 1 = -1.
    m.owner.notices.clear();
    w->StepTo(0);
    Find<QPushButton>(w, 1106)->click();
    EXPECT_EQ(w->GetCurrentPoint(), 19);
    // The owner is told the point wrapped to, and no point before the first.
    ASSERT_FALSE(m.owner.notices.empty());
    EXPECT_EQ(m.owner.notices.back(), std::make_pair(1024, std::intptr_t{19}));
    for (const auto& notice : m.owner.notices) EXPECT_GE(notice.second, 0);
  }
}

TEST_F(CurveWindow, UntickingWhileAnimatingStopsAndSendsZeroOnce) {
  Modeless m(Block(0x3000, 1, Range(0, 19, 20)));
  CCurvanoDlg* w = m.window;
  Find<QCheckBox>(w, 1103)->click();
  Find<QPushButton>(w, 1105)->click();
  EXPECT_TRUE(w->IsAnimating());
  // The wait lets the animation advance beyond point 2, so the final 0 can be told from a position
  // the cursor simply had not left yet.
  EXPECT_TRUE(tvk_test::WaitUntil([&] { return w->GetCurrentPoint() > 2; }));
  // The moves made so far are dropped, and the click that follows is handled synchronously, so the
  // list then holds just what unticking sends: one 1024 with 0, with no step before or after it.
  m.owner.notices.clear();
  Find<QCheckBox>(w, 1103)->click();
  EXPECT_FALSE(w->IsAnimating());
  EXPECT_EQ(m.owner.notices, (std::vector<std::pair<int, std::intptr_t>>{{1024, 0}}));
  EXPECT_FALSE(Find(w, 1105)->isEnabled());
  // Once the animation has ended the check rests on 1108, so the group of buttons shows the
  // stopped state even though 1108 itself was not clicked.
  EXPECT_EQ(Find<CButtonST>(w, 1108)->GetCheck(), 1);
}

// The order matters to the owner: it gets the return to point 0 while the window still counts as
// open, and 1026 comes last. Close() is used instead of the destructor so that the notices can be
// compared while they still exist.
TEST_F(CurveWindow, ClosingWhileSynchronisedSendsZeroThenClosed) {
  Modeless m(Block(0x3000, 1, Range(0, 19, 20)));
  Find<QCheckBox>(m.window, 1103)->click();
  m.window->StepTo(4);
  m.owner.notices.clear();
  m.Close();
  EXPECT_EQ(m.owner.notices, (std::vector<std::pair<int, std::intptr_t>>{{1024, 0}, {1026, 0}}));
}

// Kind 0x3000 gives a page per curve, so nine curves make nine pages and nine tabs. Kind 0x4002
// puts its curves on a single page named "Courbes", and the curve list gains the scale column
// "Echelle", with a row per curve.
TEST_F(CurveWindow, PagesFollowTheKindAndTheCurveCount) {
  {
    Modeless m(Block(0x3000, 1, Range(0, 1, 5)));
    EXPECT_EQ(m.window->GetPageCount(), 1);
  }
  {
    Modeless m(Block(0x4002, 3, Range(0, 1, 5)));
    EXPECT_EQ(m.window->GetPageCount(), 1);
    EXPECT_TRUE(m.window->IsCombined());
    EXPECT_EQ(m.window->Sheet()->GetTabControl()->tabText(0), QStringLiteral("Courbes"));
    auto* curves = Find<QTableWidget>(m.window, 1014);
    EXPECT_EQ(curves->columnCount(), 3);
    EXPECT_EQ(curves->horizontalHeaderItem(2)->text(), QStringLiteral("Echelle"));
    EXPECT_EQ(curves->rowCount(), 3);
    // Headings as the coordinate list's: plain, left-aligned, not buttons.
    for (QTableWidget* list : {curves, Find<QTableWidget>(m.window, 1013)}) {
      EXPECT_FALSE(list->horizontalHeader()->sectionsClickable());
      EXPECT_FALSE(list->horizontalHeader()->highlightSections());
      EXPECT_EQ(list->horizontalHeader()->defaultAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
    }
    EXPECT_TRUE(Find(m.window, 1130)->isEnabled());
    // The selected row in the colour the chart draws its curve with (the current curve in
    // `CurveColor`, red by default), the others readable on the light background.
    const CCrbView& chart = m.window->Page(0)->Chart();
    // The colour is a Windows colour value, with red in the lowest byte, so 0x0000FF is pure red;
    // read as Qt's 0xRRGGBB it would be blue.
    EXPECT_EQ(m.window->CurveRowColour(0), 0x0000FFu);
    EXPECT_EQ(m.window->CurveRowColour(0), chart.GetDrawnCurveColor(0));
    EXPECT_EQ(m.window->CurveRowColour(1), CCurvanoDlg::kListText);
  }
  {
    // With the formula set, the three source curves give way to one list row for the result, and
    // the "Echelle" column goes: two columns instead of three. The source curves stay in the data
    // file, since the formula needs them, but curve 0 is no longer shown.
    CCrbDataStruct block = Block(0x4002, 3, Range(0, 1, 5));
    block.m_formulaFlag = 1;
    block.m_formulaOption = 1;
    block.m_formula = L"c0+c1";
    Modeless m(block);
    auto* curves = Find<QTableWidget>(m.window, 1014);
    EXPECT_EQ(curves->rowCount(), 1);
    EXPECT_EQ(curves->columnCount(), 2);
    EXPECT_FALSE(m.window->GetDataFile()->GetCurve(0)->IsShown());
  }
  {
    Modeless m(Block(0x3000, 9, Range(0, 1, 5)));
    EXPECT_EQ(m.window->GetPageCount(), 9);
    EXPECT_EQ(m.window->Sheet()->GetTabControl()->count(), 9);
  }
}

TEST_F(CurveWindow, LongTabLabelsAreCutWithTheWholeNameAsTip) {
  CCrbDataStruct block = Block(0x3000, 2, Range(0, 1, 5));
  // The two lengths stand on either side of the limit. 33 letters are cut to 29 plus three dots,
  // which makes 32 again; exactly 32 letters stay whole and need no tip. The label is the part of
  // the heading before the bar, and heading 0 is the abscissa's, so the first tab uses heading 1.
  const std::wstring longName(33, L'a'), exact(32, L'b');
  block.m_columnHeads[1] = longName + L"|Y";
  block.m_columnHeads[2] = exact + L"|Y";
  Modeless m(block);
  QTabWidget* tabs = m.window->Sheet()->GetTabControl();
  EXPECT_EQ(tabs->tabText(0), QString::fromStdWString(longName.substr(0, 29) + L"..."));
  // The tip may be broken over several lines, so the line breaks are taken out before it is
  // compared with the name.
  EXPECT_EQ(tabs->tabToolTip(0).remove('\n'), QString::fromStdWString(longName));
  EXPECT_EQ(tabs->tabText(1), QString::fromStdWString(exact));
  EXPECT_TRUE(tabs->tabToolTip(1).isEmpty());
}

// The tab tip is at most 400 pixels wide: a long name goes on several lines, broken at its
// spaces (a word wider than a line where it reaches the width), and reads whole once joined.
TEST_F(CurveWindow, TheTabTipIsAtMostFourHundredPixelsWide) {
  // The widths are measured with the tip's own font, because the same text has another width in
  // the window's font.
  const QFontMetrics metrics(QToolTip::font());
  const QString word = QStringLiteral("Déplacement");
  QStringList words;
  while (metrics.horizontalAdvance(words.join(' ')) < 1000) words << word;
  const struct {
    QString name;
    QString joinedBy;
  } cases[] = {
      {words.join(' '), QStringLiteral(" ")},
      {QString(200, QLatin1Char('m')), QString()},
  };
  for (const auto& c : cases) {
    const QString tip = CCrbPropertySheet::TipWithinWidth(c.name, metrics);
    const QStringList lines = tip.split('\n');
    // The joined words are at least 1000 pixels wide, and two lines of 400 hold 800, so a third
    // line is needed. The second name has no spaces: it has to be broken inside the word, and its
    // lines join without a separator.
    EXPECT_GE(lines.size(), 3);
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), CCrbPropertySheet::kTipWidth);
    EXPECT_EQ(lines.join(c.joinedBy), c.name);
  }
  EXPECT_EQ(CCrbPropertySheet::TipWithinWidth(word, metrics), word);  // short: one line
}

TEST_F(CurveWindow, CoordinateFormatsAndTheRedTenths) {
  {
    // A range reaching 1234567 makes the abscissas switch to a signed exponent with two decimals,
    // whereas the small range in the next block keeps the fixed form with the number of decimals
    // set in the options.
    Modeless m(Block(0x3000, 1, {0, 1234567}));
    EXPECT_EQ(m.window->XFormat(), "%+.2e");
  }
  {
    CConfigStruct options;
    options.SetDefaults();
    options.ListDecimalNumber = 6;
    CKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, CUtility::GetOptionKey() + L"\\Curvano", true));
    // The options are stored before the window opens because the window takes them from the key as
    // it opens; the six decimals in both formats below show that it did.
    options.SaveToRegistry(key);
    CCrbDataStruct block = Block(0x3000, 1, {0, 1, 2, 3});
    // 0.1 and -0.1 are written in red. 0.1000001 also reads "0.100000" with six decimals but stays
    // in the normal colour, so the choice must be made on the value and not on the text shown.
    block.m_rows = {{0, 0.1}, {1, 0.1000001}, {2, -0.1}, {3, 5}};
    Modeless m(block);
    EXPECT_EQ(m.window->XFormat(), "%.6lf");
    EXPECT_EQ(m.window->YFormat(), "%.6lf");
    auto* list = Find<QTableWidget>(m.window, 1013);
    const QColor red(255, 0, 0);
    EXPECT_EQ(list->item(0, 1)->foreground().color(), red);
    EXPECT_NE(list->item(1, 1)->foreground().color(), red);
    EXPECT_EQ(list->item(2, 1)->foreground().color(), red);
    EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("0.100000"));
    EXPECT_EQ(list->horizontalHeaderItem(1)->toolTip(), list->horizontalHeaderItem(1)->text());
  }
}

// Under a French user's numeric rules the coordinates, the "Echelle" column and the point
// tip still write their numbers with a point, as the rulers do.
TEST_F(CurveWindow, NumbersKeepTheirPointUnderAFrenchLocale) {
  tvk_test::FrenchNumbers french;
  // Without the locale, numbers would be written with a point anyway and the test would pass
  // without proving anything, so it is skipped.
  if (!french.Active()) GTEST_SKIP() << "no fr_FR.UTF-8 locale";
  CCrbDataStruct block = Block(0x4002, 2, Range(0, 1, 5));
  Modeless m(block);
  auto* coordinates = Find<QTableWidget>(m.window, 1013);
  auto* curves = Find<QTableWidget>(m.window, 1014);
  const struct {
    QTableWidget* list;
    int row, column;
    const char* text;
  } cases[] = {
      {coordinates, 1, 0, "0.250000"},
      {curves, 0, 2, "1.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_NE(c.list->item(c.row, c.column), nullptr);
    EXPECT_EQ(c.list->item(c.row, c.column)->text(), QString::fromLatin1(c.text));
  }
  m.window->OnMessage(1054, 1);  // the mouse rests on row 1
  // With decimal commas the tip would read "0,250000, 0,250000" and hold three commas; one comma
  // means that both numbers kept their point.
  EXPECT_EQ(m.window->PointTip().count(QLatin1Char(',')), 1);  // the pair's separator alone
  EXPECT_TRUE(m.window->PointTip().startsWith(QStringLiteral("0.250000, "))) << m.window->PointTip().toStdString();
}

// Row 0 is the delicate case, as it is easily mistaken for a row already selected: the first call
// must still send 1044 and then 1054. The second call changes nothing and sends nothing. These are
// the list's messages to its target; 1044 here is not the window's closing command of the same
// number. The application has to exist before the list, which is a widget.
TEST(CoordinateList, SelectingRowZeroByCodeSendsTheRowThenTheTip) {
  ApplicationScope application;
  CXListCtrlEx list;
  list.setColumnCount(1);
  list.setRowCount(3);
  std::vector<std::pair<int, std::int64_t>> sent;
  list.SetMessageTarget([&](int m, std::int64_t w) { sent.push_back({m, w}); });
  list.SelectRow(0);
  EXPECT_EQ(sent, (std::vector<std::pair<int, std::int64_t>>{{1044, 0}, {1054, 0}}));
  list.SelectRow(0);
  EXPECT_EQ(sent.size(), 2u);
}

// A right click (single or double) on any row shows the list's menu at the click and does
// nothing else: the selected row, the chart cursor and the mechanism stay where they were.
TEST_F(CurveWindow, ARightClickOnTheCoordinateListShowsTheMenuAndMovesNothing) {
  Modeless m(Block(0x3000, 1, Range(0, 19, 20)));
  CCurvanoDlg* w = m.window;
  auto* list = Find<CXListCtrlEx>(w, 1013);
  w->show();
  Find<QCheckBox>(w, 1103)->click();  // synchronised: every move of the cursor reaches the owner
  w->StepTo(2);
  std::vector<QPoint> shownAt;
  // Menus other than the list's are not counted. The null result stands for a menu closed without
  // a choice, so no command can move the cursor.
  answers.Set({.popupMenu = [&](QMenu& menu, const QPoint& at) {
    if (&menu == list->Menu()) shownAt.push_back(at);
    return static_cast<QAction*>(nullptr);
  }});
  // Row 2 is the one already selected, the others are not. The selection must stay at 2 in each
  // case, so a right click that selected its row would show on rows 0, 5 and 7.
  const struct {
    int row;
    bool doubleClick;
  } cases[] = {{0, false}, {5, false}, {2, false}, {7, true}};
  for (const auto& c : cases) {
    m.owner.notices.clear();
    shownAt.clear();
    // The row is brought into view first, because the click position is worked out from its place
    // in the viewport; the 3 pixels added put the click inside the row and not on its edge.
    list->scrollToItem(list->item(c.row, 0));
    const QPoint at(10, list->rowViewportPosition(c.row) + 3);
    const QPoint global = list->viewport()->mapToGlobal(at);
    auto send = [&](QEvent::Type type) {
      // On a release the button is named as the cause but is no longer among those held down,
      // hence the empty set for that event type.
      QMouseEvent event(type, at, global, Qt::RightButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::RightButton,
                        Qt::NoModifier);
      QApplication::sendEvent(list->viewport(), &event);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    if (c.doubleClick) {
      send(QEvent::MouseButtonDblClick);
      send(QEvent::MouseButtonRelease);
    }
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, global);  // as the platform follows a press
    QApplication::sendEvent(list->viewport(), &menuEvent);
    // One menu is expected per click: one for a single click and two for a double, although every
    // case ends with a single context menu event from the mouse.
    EXPECT_EQ(shownAt, std::vector<QPoint>(c.doubleClick ? 2 : 1, global)) << c.row;
    EXPECT_EQ(list->SelectedRow(), 2) << c.row;
    EXPECT_EQ(list->currentRow(), 2) << c.row;
    EXPECT_EQ(w->GetCurrentPoint(), 2) << c.row;
    // The notice in the message is read only when the check fails, that is when the list is not
    // empty, so front() is not called on an empty list.
    EXPECT_TRUE(m.owner.notices.empty()) << c.row << ": " << m.owner.notices.front().first;
  }
  // The menu key shows it too, and a left click still selects.
  shownAt.clear();
  // The keyboard event comes without a mouse press before it, so the menu has to be opened by the
  // event itself.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), list->viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(list->viewport(), &key);
  EXPECT_EQ(shownAt.size(), 1u);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->rowViewportPosition(4) + 3));
  EXPECT_EQ(w->GetCurrentPoint(), 4);
  ASSERT_FALSE(m.owner.notices.empty());
  EXPECT_EQ(m.owner.notices.back(), std::make_pair(1024, std::intptr_t{4}));
}

// The X and Y headings share the list's client width less a scroll bar's, half each (a fifth
// first for "Pos."), however long they are: no horizontal scroll bar, the whole heading in
// its tip.
TEST_F(CurveWindow, TheCoordinateColumnsShareTheListsWidthWhateverTheirHeadings) {
  const struct {
    const wchar_t* xHead;
    const wchar_t* yHead;
    bool positions;
    bool cut;  // the headings are too long for their columns
  } cases[] = {{L"Temps (#x)", L"Position (#y)", false, false},
               {L"Temps (#x)", L"Position (#y)", true, false},
               {L"Temps écoulé depuis le début du mouvement (#x)", L"Position angulaire de la manivelle (#y)", false, true},
               {L"Temps écoulé depuis le début du mouvement (#x)", L"Position angulaire de la manivelle (#y)", true, true}};
  for (const auto& c : cases) {
    CCrbDataStruct block = Block(0x3000, 1, Range(0, 1, 40));
    block.m_columnHeads = {c.xHead, c.yHead};
    Modeless m(block);
    m.window->show();
    auto* list = Find<CXListCtrlEx>(m.window, 1013);
    if (c.positions) m.window->OnCommand(CCurvanoDlg::ID_SHOW_POSITIONS);
    QApplication::processEvents();
    const QScrollBar* bar = list->verticalScrollBar();
    // Leaves the same width whether the vertical bar is shown or not. With a 17 pixel bar and 217
    // pixels in all, a visible bar gives 200 + 17 - 17 and a hidden one 217 + 0 - 17, both 200.
    // The columns are then 100 and 100, or, with positions, 40 for "Pos." and 80 for each of the
    // others. The divisions are whole numbers, so a remainder stays unused.
    int a = list->viewport()->width() + (bar->isVisible() ? bar->width() : 0) -
            list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int column = 0;
    if (c.positions) {
      EXPECT_EQ(list->columnWidth(column++), a / 5);
      a -= a / 5;
    }
    EXPECT_EQ(list->columnWidth(column), a / 2) << column;
    EXPECT_EQ(list->columnWidth(column + 1), a / 2) << column + 1;
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_EQ(list->HeaderTip(column + 1), list->horizontalHeaderItem(column + 1)->text());
    // The header shows the start of each heading, ended with an ellipsis when it is cut.
    for (int head = column; head <= column + 1; ++head) {
      const QString whole = list->horizontalHeaderItem(head)->text();
      const QString shown = list->PaintedHeading(head);
      if (!c.cut) {
        EXPECT_EQ(shown, whole);
      } else {
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // At least one letter must stand before the ellipsis; a lone ellipsis would also satisfy
        // the prefix check that follows, as an empty text begins any heading.
        EXPECT_GT(shown.size(), 1);
        EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
      }
    }
  }
}

// "Config", "Aide" and the default "&Sortie" show their texts beside their pictures, whole, and
// Alt+S is Sortie's.
TEST_F(CurveWindow, TheWindowsButtonsShowTheirTexts) {
  Modeless m(Block(0x3000, 1, Range(0, 1, 5)));
  m.window->show();
  const struct {
    int id;
    QString text;
    bool isDefault;
  } cases[] = {{1047, QStringLiteral("Config"), false}, {1042, QStringLiteral("Aide"), false},
               {1044, QStringLiteral("&Sortie"), true}};
  for (const auto& c : cases) {
    auto* button = Find<QPushButton>(m.window, c.id);
    ASSERT_NE(button, nullptr) << c.id;
    EXPECT_EQ(button->text(), c.text) << c.id;
    EXPECT_FALSE(button->icon().isNull()) << c.id;
    EXPECT_EQ(button->isDefault(), c.isDefault) << c.id;
    QString shown = c.text;
    // The ampersand marks the shortcut letter and is not painted, so it must not count in the
    // width. The text, the picture and 12 pixels for the gap and the edges have to fit in the
    // button, otherwise the text would be cut.
    shown.remove(QLatin1Char('&'));
    EXPECT_LE(button->fontMetrics().horizontalAdvance(shown) + button->iconSize().width() + 12, button->width()) << c.id;
  }
  EXPECT_EQ(Find<QPushButton>(m.window, 1044)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
}

// Icons cannot be compared with one another, so both sides are drawn at the same size and compared
// as images, pixel by pixel.
QImage IconImage(const QIcon& icon, int size) { return icon.pixmap(size, size).toImage(); }

// The window, its about box and its buttons show the pictures of Curvano's numbers.
TEST_F(CurveWindow, TheWindowTheAboutBoxAndTheButtonsShowTheirIcons) {
  Modeless m(Block(0x3000, 1, Range(0, 1, 5)));
  const QIcon program = pictures::Icon(pictures::PictureOwner::Curvano, 128);
  for (int size : {16, 32}) EXPECT_EQ(IconImage(m.window->windowIcon(), size), IconImage(program, size)) << size;
  CAboutDlg about(m.window);
  EXPECT_EQ(IconImage(about.windowIcon(), 32), IconImage(program, 32));
  auto* aboutIcon = about.findChild<QLabel*>(QStringLiteral("icon128"));
  ASSERT_NE(aboutIcon, nullptr);
  EXPECT_EQ(aboutIcon->pixmap().toImage(), pictures::Bitmap(pictures::PictureOwner::Curvano, 128).toImage());

  // Each row holds the control's number, its picture when enabled and its picture when disabled; 0
  // means that it has no separate disabled picture and that part of the check is left out.
  const struct {
    int control, icon, disabled;
  } buttons[] = {{1044, 172, 0},   {1042, 185, 0},   {1047, 192, 0},   {1105, 256, 273}, {1108, 163, 274},
                 {1106, 257, 269}, {1107, 255, 272}, {1109, 267, 270}, {1110, 266, 271}};
  for (const auto& b : buttons) {
    auto* button = Find<CButtonST>(m.window, b.control);
    ASSERT_NE(button, nullptr) << b.control;
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << b.control;
    if (!button->isEnabled()) continue;
    EXPECT_EQ(IconImage(button->icon(), 16), IconImage(pictures::Icon(pictures::PictureOwner::Curvano, b.icon), 16))
        << b.control;
    if (b.disabled == 0) continue;
    // The picture is expected to change with the enabled state itself, without a repaint or a call
    // from the window. The state is put back afterwards, leaving the window as it was found.
    button->setEnabled(false);
    EXPECT_EQ(IconImage(button->icon(), 16),
              IconImage(pictures::Icon(pictures::PictureOwner::Curvano, b.disabled), 16))
        << b.control;
    button->setEnabled(true);
  }
}

// The coordinate list's window tip comes 100 ms after the mouse (well before the style's own
// delay) and stays; resting the mouse on a row selects it and the chart cursor follows.
TEST_F(CurveWindow, TheCoordinateListShowsItsTipAtOnceAndSelectsTheRowTheMouseRestsOn) {
  Modeless m(Block(0x3000, 1, Range(0, 19, 20)));
  m.window->show();
  // The tip and the mouse tracking depend on a window that is really on screen, so the test waits
  // for that before it moves the mouse.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m.window));
  auto* list = Find<CXListCtrlEx>(m.window, 1013);
  CCrbView& chart = m.window->Page(0)->Chart();
  ASSERT_EQ(list->SelectedRow(), 0);
  EXPECT_EQ(CXListCtrlEx::kTipInitialDelay, 100);
  EXPECT_EQ(CXListCtrlEx::kTipReshowDelay, 100);
  EXPECT_EQ(CXListCtrlEx::kTipAutoPop, 32767);
  const QPoint onRow3(list->columnViewportPosition(0) + 5, list->rowViewportPosition(3) + 3);
  QTest::mouseMove(list->viewport(), onRow3);
  // 100 + 150 = 250 ms is long enough for the tip but must stay below the delay for selecting a
  // row, as the check on row 0 relies on it. The second wait adds the whole selection delay, so
  // the rest is then certainly long enough. Raising the tip delay or lowering the selection delay
  // upsets this balance.
  QTest::qWait(CXListCtrlEx::kTipInitialDelay + 150);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QString::fromUtf8("Liste des coordonnées"));
  EXPECT_EQ(list->SelectedRow(), 0);  // not yet: the mouse has not rested long enough
  QTest::qWait(CXListCtrlEx::kTrackSelectDelay);
  EXPECT_EQ(list->SelectedRow(), 3);
  EXPECT_EQ(chart.GetCursorPoint(), 3);
  // Passing over a row without resting on it selects nothing.
  QTest::mouseMove(list->viewport(), QPoint(onRow3.x(), list->rowViewportPosition(5) + 3));
  QTest::qWait(50);
  QTest::mouseMove(list->viewport(), onRow3);
  QTest::qWait(CXListCtrlEx::kTrackSelectDelay + 150);
  EXPECT_EQ(list->SelectedRow(), 3);
  // The tip belongs to the whole application, not to the window, so it is hidden here to keep it
  // from showing in the next test.
  QToolTip::hideText();
}

// The two modes exclude each other. The same command turns the preview on and off, and the
// synchronisation box is disabled in between; once synchronisation is ticked, the preview's menu
// entry is disabled in turn.
TEST_F(CurveWindow, PreviewDisablesSynchronisationUntilItEnds) {
  Modeless m(Block(0x3000, 1, Range(0, 1, 5)));
  CCrbView& chart = m.window->Page(0)->Chart();
  chart.OnCommand(CCrbView::ID_PREVIEW);
  EXPECT_FALSE(Find(m.window, 1103)->isEnabled());
  chart.OnCommand(CCrbView::ID_PREVIEW);
  EXPECT_TRUE(Find(m.window, 1103)->isEnabled());
  Find<QCheckBox>(m.window, 1103)->click();
  EXPECT_FALSE(chart.MenuAction(CCrbView::ID_PREVIEW)->isEnabled());
}

int PdfPages(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  // Counts the page objects in the raw file. The last character class leaves out "/Type /Pages",
  // the node that groups the pages and would add one to the count. Latin-1 turns each byte into
  // one character, so the binary parts do no harm to the search. A file that cannot be opened
  // counts as 0 pages.
  return static_cast<int>(QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

TEST_F(CurveWindow, PrintingAllPagesAsksFirstAndWritesAPageEach) {
  const QString pdf = QDir::current().filePath(QStringLiteral("all.pdf"));
  answers.Set({.choosePrinter = [&](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  }});
  Modeless m(Block(0x3000, 5, Range(0, 1, 5)));
  // The answers are queued before the command because the question is asked and answered inside
  // the call. No must leave no file behind; Yes then prints, which makes two questions in all.
  answers.messages->QueueAnswer(tvk::ui::ButtonNo);
  m.window->OnMessage(1074, 0);
  EXPECT_FALSE(QFile::exists(pdf));
  answers.messages->QueueAnswer(tvk::ui::ButtonYes);
  m.window->OnMessage(1074, 0);
  EXPECT_EQ(answers.messages->Messages().size(), 2u);
  EXPECT_EQ(answers.messages->Messages()[0].text, L"Voulez-vous vraiment imprimer les 5 courbes ?");
  EXPECT_EQ(PdfPages(pdf), 5);
  // The file is removed so that the single page counted at the end can only come from the second
  // window. With one curve there is nothing to confirm, so the number of messages stays at two.
  QFile::remove(pdf);
  Modeless one(Block(0x3000, 1, Range(0, 1, 5)));
  one.window->OnMessage(1074, 0);
  EXPECT_EQ(answers.messages->Messages().size(), 2u);
  EXPECT_EQ(PdfPages(pdf), 1);
}

// A tab never opened prints at the size of the tab shown: each page is activated before it
// prints, so the markers, which scale with the chart, are the same on every printed page, and
// the page the user was on is shown again afterwards. The question carries no icon.
TEST_F(CurveWindow, PrintingAllPagesPrintsEachAtTheShownSize) {
  const QString pdf = QDir::current().filePath(QStringLiteral("three.pdf"));
  std::vector<double> factors;
  Modeless m(Block(0x3000, 3, Range(0, 1, 5)));
  answers.Set({.choosePrinter = [&](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  }});
  m.window->resize(900, 700);
  m.window->show();
  // Page 2 has not been activated when printing starts, and page 1 is the one that must be shown
  // again at the end. The window is resized beforehand, so a page still laid out at an earlier
  // size would give another marker factor below.
  m.window->Sheet()->SetActivePage(1);
  QCoreApplication::processEvents();
  answers.messages->QueueAnswer(tvk::ui::ButtonYes);
  m.window->OnMessage(1074, 0);
  ASSERT_EQ(answers.messages->Messages().size(), 1u);
  EXPECT_EQ(answers.messages->Messages()[0].icon, tvk::ui::MessageIcon::None);
  EXPECT_EQ(PdfPages(pdf), 3);
  QFile::remove(pdf);
  EXPECT_EQ(m.window->Sheet()->GetActiveIndex(), 1);
  const double shown = m.window->Page(1)->Chart().PageMarkerFactor(1000, 1400);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(m.window->Page(i)->Chart().PageMarkerFactor(1000, 1400), shown) << i;
}

TEST_F(CurveWindow, ANewXUnitReachesEveryCurveOfACombinedWindow) {
  Modeless m(Block(0x4002, 3, Range(0, 1, 5)));
  answers.Set({.runDialog = [](QDialog& dialog) {
    auto& units = dynamic_cast<CDlgUnits&>(dialog);
    const auto xs = units.XList()->findItems(QString::fromUtf8("milliseconde(ms)"), Qt::MatchExactly);
    const auto ys = units.YList()->findItems(QString::fromUtf8("millimètre(mm)"), Qt::MatchExactly);
    EXPECT_EQ(xs.size(), 1);
    units.XList()->setCurrentItem(xs.front());
    units.YList()->setCurrentItem(ys.front());
    return 1;
  }});
  m.window->OnCommand(CCurvanoDlg::ID_CHOOSE_UNITS);
  const CDataFile* file = m.window->GetDataFile();
  EXPECT_EQ(file->GetCurve(0)->GetYUnit(), L"mm");
  // The abscissas are common to the curves of a combined window, so the new X unit goes to the
  // three of them, while the Y unit changes for the current curve alone. The values are converted
  // too: the last abscissa, 1 s, becomes 1000 ms even on curve 1, which was not the one chosen.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(file->GetCurve(i)->GetXUnit(), L"ms") << i;
  EXPECT_EQ(file->GetCurve(1)->GetYUnit(), L"m");
  EXPECT_EQ(file->GetCurve(2)->GetYUnit(), L"m");
  double x, y;
  file->GetCurve(1)->GetPoint(4, x, y);
  EXPECT_DOUBLE_EQ(x, 1000.0);
}

TEST_F(CurveWindow, TheFormulaCurveRefusesAUnitChange) {
  CCrbDataStruct block = Block(0x4002, 2, Range(0, 1, 5));
  block.m_formulaFlag = 1;
  block.m_formulaOption = 1;
  block.m_formula = L"c0*2";
  Modeless m(block);
  int dialogs = 0;
  // The handler counts the dialogs opened. The refusal has to come before the unit dialog, so the
  // count stays at 0 and a message is the only thing the user sees.
  answers.Set({.runDialog = [&](QDialog&) { return ++dialogs; }});
  m.window->OnCommand(CCurvanoDlg::ID_CHOOSE_UNITS);
  EXPECT_EQ(dialogs, 0);
  ASSERT_FALSE(answers.messages->Messages().empty());
  EXPECT_EQ(answers.messages->Messages().back().text, L"Pas de changement d'unités sur une courbe combinée");
}

TEST_F(CurveWindow, OptionsCancelChangesNothing) {
  Modeless m(Block(0x3000, 1, Range(0, 1, 5)));
  const CConfigStruct before = m.window->Options();
  answers.Set({.runDialog = [](QDialog& dialog) {
    auto& sheet = dynamic_cast<CConfigSheet&>(dialog);
    Find<QCheckBox>(sheet.General(), 1088)->click();
    // Returning 0 stands for Annuler, though the box has been clicked: the change must stay inside
    // the sheet. The second round makes the same click and returns 1, so the result alone decides
    // between dropping and keeping it.
    return 0;
  }});
  Find<QPushButton>(m.window, 1047)->click();
  EXPECT_EQ(m.window->Options(), before);
  CKey key;
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, CUtility::GetOptionKey() + L"\\Curvano", false));
  std::int32_t yOnly = -1;
  // The failed read shows that cancelling stored nothing, not even the old value. After the
  // accepted round the same open key must deliver the value, equal to the one now in the window's
  // options.
  EXPECT_FALSE(key.GetBinaryValue(&yOnly, 4, L"YOnly"));
  answers.Set({.runDialog = [](QDialog& dialog) {
    auto& sheet = dynamic_cast<CConfigSheet&>(dialog);
    Find<QCheckBox>(sheet.General(), 1088)->click();
    return 1;
  }});
  Find<QPushButton>(m.window, 1047)->click();
  EXPECT_NE(m.window->Options().YOnly, before.YOnly);
  EXPECT_TRUE(key.GetBinaryValue(&yOnly, 4, L"YOnly"));
  EXPECT_EQ(yOnly, m.window->Options().YOnly);
}

TEST_F(CurveWindow, HelpOpensTheCurveTopic) {
  auto help = std::make_shared<tvk::help::RecordingHelpService>();
  auto previous = tvk::help::SetHelpService(help);
  Modeless m(Block(0x3000, 1, Range(0, 1, 5)));
  Find<QPushButton>(m.window, 1042)->click();
  // The former help service is put back before the assertions, so a failure that ends the test
  // early does not leave the recorder in place for the tests that follow.
  tvk::help::SetHelpService(previous);
  ASSERT_EQ(help->Requests().size(), 1u);
  EXPECT_EQ(help->Requests()[0].topic, L"hlp_curvano");
  EXPECT_EQ(help->Requests()[0].helpFile.filename(), "Curvano.hlp");
}

TEST_F(CurveWindow, TheWindowsMenuOpensTheAboutBoxWithTheCompiledInVersion) {
  Modeless m(Block(0x3000, 1, Range(0, 1, 5)));
  QString shown;
  answers.Set({.runDialog = [&](QDialog& dialog) {
                 shown = Find<QLabel>(&dialog, 1098)->text();
                 return 1;
               },
               .popupMenu = [](QMenu& menu, const QPoint&) { return menu.findChild<QAction*>(QStringLiteral("16")); }});
  QContextMenuEvent event(QContextMenuEvent::Mouse, {5, 5}, m.window->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(m.window, &event);
  EXPECT_EQ(shown, QString::fromLatin1(curvano::Version()));
}

}  // namespace

namespace {

using namespace curvano_test;

const std::filesystem::path kWindowReference =
    std::filesystem::path(TORVIK_SOURCE_DIR) / "curves/tests/reference/curve-window.png";

TEST_F(CurveWindow, ACombinedWindowMatchesTheReferencePicture) {
  const std::filesystem::path examples = std::filesystem::path(TORVIK_SOURCE_DIR) / "examples/curves";
  CCrbDataStruct block;
  std::wstring error;
  ASSERT_TRUE(curvano::DataBlockFromCurveFiles({(examples / "piston-position.crb").wstring(),
                                                (examples / "piston-speed.crb").wstring(),
                                                (examples / "piston-acceleration.crb").wstring()},
                                               block, error));
  QImage picture;
  answers.Set({.runDialog = [&](QDialog& window) {
    window.show();
    QApplication::processEvents();
    // The window is gone once ShowGraph returns, so its picture is taken inside the handler, after
    // the pending layout and paint events have run. Both pictures are converted to the same format
    // without transparency, so that their colours compare directly.
    picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    window.reject();
    return 1;
  }});
  ShowGraph(nullptr, &block, 0, 1, 0);
  ASSERT_FALSE(picture.isNull());
  // With the variable set, the rendered picture becomes the new reference and the test is skipped:
  // comparing a picture with a file just written from it would prove nothing.
  if (std::getenv("CURVANO_UPDATE_REFERENCE")) {
    ASSERT_TRUE(picture.save(QString::fromStdString(kWindowReference.string()), "PNG"));
    GTEST_SKIP() << "reference written to " << kWindowReference;
  }
  const QImage reference =
      QImage(QString::fromStdString(kWindowReference.string())).convertToFormat(QImage::Format_RGB32);
  // Equal sizes are required before the loops, which use the same coordinates in both pictures. A
  // missing reference loads as an empty image and stops the test here as well.
  ASSERT_EQ(reference.size(), picture.size());
  // Text rendering may differ a little: at most 1 % of the pixels may differ by more than 48
  // in some channel.
  int differing = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor a = picture.pixelColor(x, y), b = reference.pixelColor(x, y);
      // The comparison yields 0 or 1, so a pixel counts once even if it differs in several
      // channels. For a picture of 800 by 500 the limit is 400000 / 100 = 4000, and the count must
      // stay below it.
      differing += std::abs(a.red() - b.red()) > 48 || std::abs(a.green() - b.green()) > 48 ||
                   std::abs(a.blue() - b.blue()) > 48;
    }
  }
  EXPECT_LT(differing, picture.width() * picture.height() / 100);
  if (differing > 0) picture.save("curve-window-rendered.png", "PNG");
}

TEST_F(CurveWindow, TheDemoPicturesTheWindowAndRefusesFilesOfOtherAbscissas) {
  const QString examples = QString::fromStdString(std::string(TORVIK_SOURCE_DIR) + "/examples/curves");
  const QString demo = QString::fromStdString(std::string(TORVIK_BINARY_DIR) + "/bin/curvano-demo");
  QProcess run;
  run.start(demo, {examples + "/piston-position.crb", examples + "/piston-speed.crb", "--picture", "window.png"});
  ASSERT_TRUE(run.waitForFinished(60000));
  EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  EXPECT_FALSE(QImage(QStringLiteral("window.png")).isNull());
  // The stream is closed at the end of the statement, so the demo finds a complete file. It ends
  // with two points, at abscissas 0 and 1, which do not match those of the piston file; the demo
  // must then end with code 1 and name the abscissas on its error output.
  std::ofstream("short.crb") << "20020704\r\n0\r\n0\r\n2\r\n0 0\r\n1 1\r\n";
  run.start(demo, {examples + "/piston-position.crb", "short.crb", "--picture", "refused.png"});
  ASSERT_TRUE(run.waitForFinished(60000));
  EXPECT_EQ(run.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(run.readAllStandardError()).contains(QStringLiteral("abscisses")));
}

}  // namespace

namespace {

using namespace curvano_test;

TEST_F(CurveWindow, TheCurveListChoosesTheCurveOrThePage) {
  {
    Modeless m(Block(0x4002, 3, Range(0, 1, 5)));
    auto* curves = Find<QTableWidget>(m.window, 1014);
    // The signal is emitted directly, which tests the window's reaction to a chosen row without
    // depending on where the row is drawn. In a combined window the row picks the current curve,
    // and the chart and the coordinate list follow: the third curve has the value 3 at the last
    // point.
    emit curves->cellClicked(2, 0);
    EXPECT_EQ(m.window->GetCurrentCurve(), 2);
    EXPECT_EQ(m.window->Page(0)->Chart().GetCurrentCurve(), 2);
    EXPECT_EQ(Find<QTableWidget>(m.window, 1013)->item(4, 1)->text(), QStringLiteral("3.000000"));
    // A new scale reaches the curve and its cell.
    Find<QLineEdit>(m.window, 1130)->setText(QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(m.window->GetDataFile()->GetCurve(2)->GetScale(), 2.5);
    EXPECT_EQ(curves->item(2, 2)->text(), QStringLiteral("2.50"));
  }
  {
    Modeless m(Block(0x3000, 3, Range(0, 1, 5)));
    emit Find<QTableWidget>(m.window, 1014)->cellClicked(1, 0);
    EXPECT_EQ(m.window->GetCurrentPage(), 1);
    EXPECT_EQ(m.window->Sheet()->GetActiveIndex(), 1);
    // After a tab chose the third page, the first row brings the first page back.
    m.window->Sheet()->SetActivePage(2);
    EXPECT_EQ(m.window->GetCurrentPage(), 2);
    // Row 1 was also the last row clicked, before the tab was changed. The click must bring page 1
    // back all the same, so the window may not ignore a row just because it was chosen last.
    emit Find<QTableWidget>(m.window, 1014)->cellClicked(1, 0);
    EXPECT_EQ(m.window->GetCurrentPage(), 1);
    EXPECT_EQ(m.window->Sheet()->GetActiveIndex(), 1);
  }
}

TEST_F(CurveWindow, TheCoordinateListShowsPositionsAndPointTips) {
  CCrbDataStruct block = Block(0x3000, 1, Range(0, 1, 5));
  // One large ordinate shows that the tip picks a form for each number: in row 3 the abscissa
  // stays at 0.750000 while the ordinate is written with an exponent. In row 1 of the same list
  // both numbers keep the fixed form.
  block.m_rows[3][1] = 2e6;
  Modeless m(block);
  auto* list = Find<CXListCtrlEx>(m.window, 1013);
  m.window->OnMessage(1054, 3);
  EXPECT_EQ(m.window->PointTip(), QStringLiteral("0.750000, 2.000000e+06"));
  m.window->OnMessage(1054, 1);
  EXPECT_EQ(m.window->PointTip(), QStringLiteral("0.250000, 0.250000"));
  m.window->OnMessage(1055, 0);
  EXPECT_TRUE(m.window->PointTip().isEmpty());
  EXPECT_EQ(list->columnCount(), 2);
  m.window->OnCommand(CCurvanoDlg::ID_SHOW_POSITIONS);
  // The positions take a new first column, which moves X and Y one to the right; code that
  // addresses these columns by number must allow for it. Positions count from 0, so row 4 reads
  // "4".
  EXPECT_EQ(list->columnCount(), 3);
  EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("Pos."));
  EXPECT_EQ(list->item(4, 0)->text(), QStringLiteral("4"));
  EXPECT_TRUE(list->Menu()->findChild<QAction*>(QStringLiteral("32787"))->isChecked());
}

TEST(CoordinateList, TheMouseOnTheSelectedRowAsksItsTipOnceAndLeavingItHidesIt) {
  ApplicationScope application;
  CXListCtrlEx list;
  list.resize(200, 200);
  list.setColumnCount(1);
  list.setRowCount(5);
  list.show();
  // The row is selected before the target is set, so the messages of this selection stay out of
  // the record.
  list.SelectRow(1);
  std::vector<std::pair<int, std::int64_t>> sent;
  list.SetMessageTarget([&](int m, std::int64_t w) { sent.push_back({m, w}); });
  const int y0 = list.rowViewportPosition(0) + 2, y1 = list.rowViewportPosition(1) + 2;
  auto move = [&](int y) {
    QMouseEvent event(QEvent::MouseMove, QPoint(10, y), list.viewport()->mapToGlobal(QPoint(10, y)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &event);
  };
  move(y0);
  move(y1);
  move(y1 + 1);
  move(y0);
  move(y0 + 1);
  // Traced over the five moves: row 0 is not selected and sends 1055; entering the selected row 1
  // sends 1054 with 1; moving on within it sends nothing; the two moves on row 0 send 1055 each.
  // The tip is thus asked for once per visit, while the hiding message may be repeated.
  EXPECT_EQ(sent, (std::vector<std::pair<int, std::int64_t>>{{1055, 0}, {1054, 1}, {1055, 0}, {1055, 0}}));
}

}  // namespace

namespace {

// Damaged copies of a curve file beside a sound one: a table is built or refused with a
// reason, never anything else.
TEST(CurveFiles, ATableOfDamagedFilesIsBuiltOrRefusedWithAReason) {
  const std::filesystem::path examples = std::filesystem::path(TORVIK_SOURCE_DIR) / "examples/curves";
  std::ifstream in(examples / "piston-speed.crb", std::ios::binary);
  const std::string valid((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tvk_test::Mutator mutator(valid, 29);
  int built = 0, refused = 0;
  for (const std::string& copy : mutator.Take(1500)) {
    // Truncating matters: a shorter copy written over a longer one would otherwise keep the old
    // tail. Binary mode keeps the damaged bytes as they are, line ends included.
    std::ofstream("damaged.crb", std::ios::binary | std::ios::trunc) << copy;
    CCrbDataStruct block;
    std::wstring error;
    if (curvano::TableFromCurveFiles({(examples / "piston-position.crb").wstring(), L"damaged.crb"}, block, error)) {
      ++built;
      // A table that is built must be complete: the 37 points of the sound file, and in every row
      // the abscissa plus one value per file, so 3 numbers.
      ASSERT_EQ(block.m_rows.size(), 37u);
      for (const auto& row : block.m_rows) ASSERT_EQ(row.size(), 3u);
    } else {
      ++refused;
      ASSERT_FALSE(error.empty());
    }
  }
  // Both outcomes have to occur among the copies, otherwise one of the two branches above would
  // have gone unchecked.
  EXPECT_GT(built, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace

namespace {

using namespace curvano_test;

TEST_F(CurveWindow, TheWindowKeepsItsSizeForTheNextOne) {
  {
    Modeless m(Block(0x3000, 1, Range(0, 1, 5)));
    m.window->resize(800, 500);
  }
  std::int32_t size[2] = {0, 0};
  CKey key;
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, CUtility::GetOptionKey() + L"\\Curvano", false));
  ASSERT_TRUE(key.GetBinaryValue(size, sizeof size, L"DialogSize"));
  EXPECT_EQ(size[0], 800);
  EXPECT_EQ(size[1], 500);
  // The new window has to open at the stored size with its controls already moved. The placeholder
  // is 426 by 250 in the unstretched window and takes up the whole growth, 140 and 80 pixels,
  // which makes 566 by 330; the sheet must lie exactly over it.
  Modeless next(Block(0x3000, 1, Range(0, 1, 5)));
  EXPECT_EQ(next.window->size(), QSize(800, 500));
  // The controls followed: the sheet's placeholder grew with the window.
  EXPECT_EQ(Find(next.window, 1001)->size(), QSize(426 + 140, 250 + 80));
  EXPECT_EQ(next.window->Sheet()->geometry(), Find(next.window, 1001)->geometry());
}

TEST_F(CurveWindow, TheOptionsSheetHelpOpensItsTopic) {
  auto help = std::make_shared<tvk::help::RecordingHelpService>();
  auto previous = tvk::help::SetHelpService(help);
  CConfigSheet sheet(QStringLiteral("Options de Curvano"));
  Find<QPushButton>(&sheet, 9)->click();
  tvk::help::SetHelpService(previous);
  ASSERT_EQ(help->Requests().size(), 1u);
  EXPECT_EQ(help->Requests()[0].topic, L"hlp_configuration");
}

TEST_F(CurveWindow, ZoomCurveWidensAFlatCurveAndTakesItsScale) {
  CCrbDataStruct block = Block(0x4002, 2, Range(0, 4, 5), [](double) { return 3.0; });
  Modeless m(block);
  m.window->Page(0)->Chart().grab();
  CDataBlock* flat = m.window->GetDataFile()->GetCurve(0);
  flat->SetScale(2);
  CCrbView& chart = m.window->Page(0)->Chart();
  chart.OnCommand(CCrbView::ID_ZOOM_CURVE);
  double xMin, xMax, yMin, yMax, cxMin, cyMin, cxMax, cyMax;
  chart.GetWindow(xMin, xMax, yMin, yMax);
  flat->GetRange(cxMin, cyMin, cxMax, cyMax, false);
  EXPECT_DOUBLE_EQ(xMin, cxMin);
  EXPECT_DOUBLE_EQ(xMax, cxMax);
  // The flat curve is widened by 1 on either side first and scaled afterwards. For a raw range of
  // 3 to 3 and a scale of 2 this gives 4 to 8; scaling first would give 5 to 7. Without the
  // widening the window would have no height.
  EXPECT_DOUBLE_EQ(yMin, 2 * (cyMin - 1));
  EXPECT_DOUBLE_EQ(yMax, 2 * (cyMax + 1));
  // The zoom leaves one entry in the history, so a single step back is enough to undo it.
  EXPECT_EQ(chart.HistoryDepth(), 1);
}

}  // namespace

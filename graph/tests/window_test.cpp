// The graph window offscreen: placement on the ellipse, parallel links, loads, presses and
// drags with their notices, menus, zoom limits, settings, rearrangement, picture and print.
#include "platform/tests/layout_check.h"
#include "graph/description.h"
#include "graph/options.h"
#include "graph/seams.h"
#include "graph/window.h"

#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"
#include "platform/ui/message_service.h"
#include "shared/pictures/pictures.h"
#include "shared/utility/regkey.h"
#include "shared/utility/utility.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace rerero;
using Notices = std::vector<std::pair<int, std::intptr_t>>;

std::string exampleText() {
  std::string error;
  Description d;
  QFile file(QStringLiteral(TORVIK_SOURCE_DIR "/examples/graph/five-parts.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// Opens a real window with a view of 600 x 400 and collects the notices sent to its owner. A test
// describes its mechanism with part, link and load, then calls fill, which hands the records to
// the window. The window works on those very records, so the tests read positions and angles
// straight from them.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings of the window's own: no test reads what another running at once wrote.
    UseFreshConfigHome();
    // Made after the fresh settings folder is in place, because a page reads its saved settings
    // when it is constructed.
    handle = CreateRereroPropFrame(nullptr, L"", L"Torvik", [this](int c, std::intptr_t v) { notices.emplace_back(c, v); });
    ASSERT_NE(handle, nullptr);
    sheet = static_cast<CModelessGrafPropSheet*>(handle);
    page = sheet->Page();
    view = page->View();
    // The expected positions in the tests are worked out for this size.
    view->resize(600, 400);
    // Dialogs and menus would otherwise wait for a user. Here a dialog ends at once with 0, and a
    // menu leaves its title in the list and answers with the item named in chooseItem, or with no
    // choice when that is empty.
    previousSeams = SetSeams(Seams{[](QDialog&) { return 0; },
                                   [this](QMenu& menu, const QPoint&) {
                                     menus.push_back(menu.title());
                                     if (chooseItem.isEmpty()) return static_cast<QAction*>(nullptr);
                                     // An item that the menu does not hold gives null, which is
                                     // the same answer as no choice.
                                     return menu.findChild<QAction*>(chooseItem);
                                   },
                                   {}});
  }
  void TearDown() override {
    SetSeams(previousSeams);
    // The window lets go of the records before it is destroyed. A test may already have destroyed
    // it and set the handle to null, which both calls accept.
    InitMecanisme(handle);
    DestroyRereroPropFrame(handle);
  }
  // The records live in deques because adding at the end leaves references to earlier elements
  // valid. The window is given their addresses, and a vector could move them while it grows.
  CPartGraf& part(const wchar_t* name) {
    CPartGraf& p = parts.emplace_back();
    p.name = name;
    return p;
  }
  CLinkGraf& link(const wchar_t* name, const wchar_t* a, const wchar_t* b) {
    CLinkGraf& l = links.emplace_back();
    l.name = name;
    l.part1 = a;
    l.part2 = b;
    // The index is the position in the list, counted from 0. The notices are built from it, so it
    // must match the order of adding.
    l.index = static_cast<int>(links.size() - 1);
    return l;
  }
  // Without a second part the load acts on one part alone and gets a single arrow.
  CLoadGraf& load(const wchar_t* name, const wchar_t* a, const wchar_t* b = L"") {
    CLoadGraf& l = loads.emplace_back();
    l.name = name;
    l.object1 = a;
    l.object2 = b;
    l.index = static_cast<int>(loads.size() - 1);
    return l;
  }
  // Emptying the window first lets a test call this again with the same records. Parts go in
  // before the links and loads that name them, and the evaluation comes last, once everything is
  // known.
  void fill() {
    InitMecanisme(handle);
    for (auto& p : parts) AddPart(handle, &p);
    for (auto& l : links) AddLink(handle, &l);
    for (auto& l : loads) AddLoad(handle, &l);
    EvalueMecanisme(handle);
  }
  void fiveParts() {
    for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E"}) part(name);
  }
  // Mouse events need view pixels while the records hold logical coordinates, so a point has to
  // pass through the view's current mapping before it can be clicked.
  QPoint onView(const QPoint& logical) const { return view->Mapping(view->rect()).map(logical); }

  void* handle = nullptr;
  CModelessGrafPropSheet* sheet = nullptr;
  CGrfliaPage* page = nullptr;
  CGrfliaView* view = nullptr;
  Notices notices;
  std::vector<QString> menus;
  QString chooseItem;
  Seams previousSeams;
  std::deque<CPartGraf> parts;
  std::deque<CLinkGraf> links;
  std::deque<CLoadGraf> loads;
};

TEST_F(Window, TheDrawingAreaKeepsItsCreationSize) {
  // Gives pending layout events time to run, since a late one could still change the size set in
  // SetUp.
  QTest::qWait(50);
  EXPECT_EQ(view->size(), QSize(600, 400));
}

// A page made anew takes dialog 530's 400 x 294 dialog units (600 x 478 pixels): the drawing
// area over the status line and the two buttons, which end at the page's bottom edge.
TEST(Page, TakesItsDialogsCreationSize) {
  CGrfliaPage page(nullptr);
  EXPECT_EQ(page.size(), QSize(600, 478));
  const QWidget* exit = page.findChild<QWidget*>(QStringLiteral("1021"));
  ASSERT_NE(exit, nullptr);
  // A rectangle's bottom is its last row, so a page 478 high ends at row 477.
  EXPECT_LE(exit->geometry().bottom(), 477);
  // The row after the view's last one, plus a gap of 4, is where the button starts.
  EXPECT_EQ(page.View()->geometry().bottom() + 1 + 4, exit->y());
}

TEST_F(Window, SheetHasItsPageAndControls) {
  EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Torvik"));
  ASSERT_NE(sheet->findChild<QWidget*>(QStringLiteral("1004")), nullptr);
  ASSERT_NE(sheet->findChild<QWidget*>(QStringLiteral("1000")), nullptr);
  auto* exit = sheet->findChild<QPushButton*>(QStringLiteral("1021"));
  auto* help = sheet->findChild<QPushButton*>(QStringLiteral("1022"));
  ASSERT_NE(exit, nullptr);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(exit->text(), QStringLiteral("&Sortie"));
  EXPECT_EQ(help->text(), QStringLiteral("Aide"));
}

TEST_F(Window, FiveUnplacedPartsStandOnTheEllipse) {
  fiveParts();
  fill();
  // The centre is (300, 200) and the semi-axes are 0.42 x 600 = 252 and 0.42 x 400 = 168. The
  // first part stands at 270 degrees, the top: 200 - 168 = 32. The others follow every 72 degrees,
  // with the offsets cut to whole pixels: at 342 degrees 239.7 becomes 239, hence x = 539.
  const QPoint expected[5] = {{300, 32}, {539, 149}, {448, 335}, {152, 335}, {61, 149}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(QPoint(parts[i].x, parts[i].y), expected[i]) << i;
    // The evaluation marks a part as placed once it has given it a position, so a later one leaves
    // it where it is.
    EXPECT_EQ(parts[i].placed, 1);
  }
}

// In a small view the parts still stand on the ellipse of semi-axes 0.42 x the view's size
// (angles 270, 342, 54, 126 and 198 degrees); each box is its name's box around the part's
// centre, near an edge as anywhere.
TEST_F(Window, PartsKeepTheEllipseInASmallViewWithTheirNamesAroundTheirCentres) {
  constexpr int kWidth = 300, kHeight = 160;
  view->resize(kWidth, kHeight);
  for (const wchar_t* name : {L"Bati-principal", L"Manivelle-longue", L"Bielle-de-liaison", L"Balancier-arriere",
                              L"Coulisseau-avant"})
    part(name);
  fill();
  const double degrees[5] = {270, 342, 54, 126, 198};
  for (int i = 0; i < 5; ++i) {
    const double a = degrees[i] * 3.14159265358979323846 / 180.0;
    const QPoint expected(kWidth / 2 + static_cast<int>(std::cos(a) * 0.42 * kWidth),
                          kHeight / 2 + static_cast<int>(std::sin(a) * 0.42 * kHeight));
    EXPECT_LE((QPoint(parts[i].x, parts[i].y) - expected).manhattanLength(), 1) << i;
  }
  // The centres are noted before the view is painted, so that the loop below can tell whether
  // painting moved a part.
  std::vector<QPoint> placed;
  for (const auto& p : parts) placed.emplace_back(p.x, p.y);
  // The names are measured with the drawing font, so the boxes are read after a paint.
  view->grab();
  const QFontMetrics metrics(page->DrawingFont());
  for (int i = 0; i < 5; ++i) {
    const CPiece& piece = *sheet->m_parts[static_cast<std::size_t>(i)];
    EXPECT_EQ(piece.Box().ToQRect(), FitLabelRect(metrics, placed[static_cast<std::size_t>(i)], piece.Name()).ToQRect()) << i;
    EXPECT_EQ(QPoint(parts[i].x, parts[i].y), placed[static_cast<std::size_t>(i)]) << i;
  }
}

TEST_F(Window, PlacedRecordsKeepTheirPositionsAndARefillRedrawsTheSamePicture) {
  fiveParts();
  // Marked before the window sees the record, so the evaluation has to keep this position and
  // place the other four parts alone.
  parts[2].placed = 1;
  parts[2].x = 10;
  parts[2].y = 20;
  link(L"L", L"A", L"B");
  load(L"F", L"C");
  fill();
  EXPECT_EQ(QPoint(parts[2].x, parts[2].y), QPoint(10, 20));
  const QImage first = view->grab().toImage();
  // By now the parts carry their positions and the placed mark. Filling again must neither shuffle
  // them nor add a second copy of anything, which the comparison of the two pictures would show.
  fill();
  EXPECT_EQ(view->grab().toImage(), first);
}

TEST_F(Window, ParallelLinksGetOffsets) {
  part(L"A");
  part(L"B");
  part(L"C");
  link(L"a1", L"A", L"B");
  link(L"a2", L"B", L"A");
  link(L"a3", L"A", L"B");
  link(L"b1", L"B", L"C");
  link(L"b2", L"C", L"B");
  fill();
  ASSERT_EQ(sheet->m_links.size(), 5u);
  // An odd number of links between two parts leaves the first one straight: 0, 1, -1. With an even
  // number none is straight: 1, -1. The direction does not matter for the grouping, so a2, named
  // from B to A, counts with a1 and a3.
  const int expected[5] = {0, 1, -1, 1, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(sheet->m_links[i]->m_offset, expected[i]) << i;
}

// Three loads on a part point from 0, 120 and 240 degrees, their tips on its centre, wherever
// the part stands: in the middle of the view or at its top edge.
TEST_F(Window, ThreeLoadsOnAPartPointFromThirdsOfATurn) {
  for (const QPoint& at : {QPoint(300, 200), QPoint(300, 10)}) {
    SCOPED_TRACE(at.y());
    // The window has to drop its elements before the lists are cleared, since they point to the
    // records held there.
    InitMecanisme(handle);
    parts.clear();
    loads.clear();
    CPartGraf& a = part(L"A");
    a.placed = 1;
    a.x = at.x();
    a.y = at.y();
    load(L"F1", L"A");
    load(L"F2", L"A");
    load(L"F3", L"A");
    fill();
    EXPECT_DOUBLE_EQ(loads[0].angle, 0.0);
    EXPECT_NEAR(loads[1].angle, 2 * M_PI / 3, 1e-12);
    EXPECT_NEAR(loads[2].angle, 4 * M_PI / 3, 1e-12);
    // An angle worked out by the evaluation does not count as placed, unlike a part's position. It
    // can therefore be shared out anew when the number of loads on the part changes.
    EXPECT_EQ(loads[0].placed, 0);
    for (const auto& load : sheet->m_loads) EXPECT_EQ(load->Arrow()[0], at);
  }
}

// The names are written in the default text colour, black, whatever colour draws their
// element: the parts' boxes blue and the links' red, their names black.
TEST_F(Window, NamesAreWrittenInBlackInTheirElementsBoxes) {
  part(L"Manivelle");
  part(L"Bielle");
  link(L"Pivot", L"Manivelle", L"Bielle");
  fill();
  view->show();
  const QImage image = view->grab().toImage();
  const QTransform toView = view->Mapping(view->rect());
  auto inkOf = [&](const QRect& logical, int& black, int& coloured) {
    black = coloured = 0;
    // Drawing in by 3 pixels on each side leaves out the coloured frame of the box, which would
    // otherwise be counted as coloured text.
    const QRect inside = toView.mapRect(logical).adjusted(3, 3, -3, -3);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      for (int x = inside.left(); x <= inside.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // The distance between the strongest and the weakest channel tells colour from grey: pure
        // blue gives 255, and a grey at the edge of a letter gives 0. Anything above 40 counts as
        // coloured.
        const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
        if (spread > 40) ++coloured;
        else if (c.lightness() < 128) ++black;
      }
    }
  };
  const struct {
    const char* what;
    QRect box;
  } cases[] = {
      {"part", sheet->m_parts[0]->Box().ToQRect()},
      {"part", sheet->m_parts[1]->Box().ToQRect()},
      {"link", sheet->m_links[0]->LabelRect().ToQRect()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int black = 0, coloured = 0;
    inkOf(c.box, black, coloured);
    EXPECT_GT(black, 10);
    EXPECT_EQ(coloured, 0);
  }
}

TEST_F(Window, ALoadBetweenTwoPartsIsDrawnOnEachWithOneNumber) {
  part(L"A");
  part(L"B");
  load(L"F", L"A", L"B");
  load(L"G", L"B", L"A");
  fill();
  // Two loads, each drawn on both of its parts, make four arrows.
  ASSERT_EQ(sheet->m_loads.size(), 4u);
  EXPECT_EQ(sheet->m_loads[0]->m_number, 0);
  EXPECT_EQ(sheet->m_loads[1]->m_number, 0);
  EXPECT_EQ(sheet->m_loads[2]->m_number, 0);  // on A, from no earlier load named G
  EXPECT_EQ(sheet->m_loads[3]->m_number, 1);
}

TEST_F(Window, PressAndReleaseWithoutMovingNotifiesAndMovesNothing) {
  fiveParts();
  fill();
  view->grab();
  const QPoint at = onView(QPoint(parts[1].x, parts[1].y));
  QTest::mousePress(view, Qt::LeftButton, {}, at);
  QTest::mouseRelease(view, Qt::LeftButton, {}, at);
  // A part's code is (index + 1) x 4, so B with index 1 gives 8. The press sends 43001 with the
  // code of the element hit, and the release sends 43002 with 0.
  EXPECT_EQ(notices, (Notices{{43001, 8}, {43002, 0}}));
  EXPECT_EQ(QPoint(parts[1].x, parts[1].y), QPoint(539, 149));
}

TEST_F(Window, DraggingAPartMovesUnplacedKneesOnly) {
  part(L"A");
  part(L"B");
  link(L"free", L"A", L"B");
  link(L"kept", L"A", L"B");
  fill();
  // Marked as placed after the evaluation, as if the user had put the knee there, so this link
  // must sit out the drag.
  links[1].placed = 1;
  links[1].x = 5;
  links[1].y = 6;
  const QPoint freeKnee(links[0].x, links[0].y);
  const QPoint from = onView(QPoint(parts[0].x, parts[0].y));
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  QTest::mouseMove(view, from + QPoint(3, 3));
  QTest::mouseMove(view, QPoint(100, 300));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, 300));
  // The drop point is given in view pixels, so it has to be turned back into logical coordinates
  // before it can be compared with the record.
  EXPECT_EQ(QPoint(parts[0].x, parts[0].y), view->ToLogical(QPoint(100, 300)));
  EXPECT_NE(QPoint(links[0].x, links[0].y), freeKnee);
  // Following the part does not make the knee a placed one. The link stays free to follow the next
  // move too.
  EXPECT_NE(links[0].placed, 1);
  EXPECT_EQ(QPoint(links[1].x, links[1].y), QPoint(5, 6));
  EXPECT_EQ(notices.front(), (std::pair<int, std::intptr_t>{43001, 4}));
  EXPECT_EQ(notices.back(), (std::pair<int, std::intptr_t>{43002, 0}));
}

TEST_F(Window, RightClickOnEmptySpaceShowsTheMainMenuAndSendsOnly43002) {
  fiveParts();
  fill();
  // The middle of the ellipse holds no part and nothing else is drawn, so no element is hit: 43001
  // is missing and the main menu appears.
  QTest::mouseClick(view, Qt::RightButton, {}, QPoint(300, 200));
  EXPECT_EQ(menus, std::vector<QString>{QStringLiteral("_MAIN_")});
  EXPECT_EQ(notices, (Notices{{43002, 0}}));
}

TEST_F(Window, ElementMenusNotifyTheirChoices) {
  fiveParts();
  link(L"L", L"A", L"C");
  load(L"F", L"E");
  fill();
  view->grab();
  chooseItem = QStringLiteral("40013");
  QTest::mouseClick(view, Qt::RightButton, {}, onView(QPoint(parts[0].x, parts[0].y)));
  chooseItem = QStringLiteral("40010");
  QTest::mouseClick(view, Qt::RightButton, {}, onView(QPoint(links[0].x, links[0].y)));
  chooseItem = QStringLiteral("40007");
  const QPoint tail = (sheet->m_loads[0]->Arrow()[3] + sheet->m_loads[0]->Arrow()[4]) / 2;
  // The part's one load points at angle 0, so its tail is 49 to the right of the centre. Three
  // pixels inward is inside the shaft, and at 46 from the centre it is clear of the part's box.
  QTest::mouseClick(view, Qt::RightButton, {}, onView(tail - QPoint(3, 0)));
  EXPECT_EQ(menus, (std::vector<QString>{QStringLiteral("_PIECE_"), QStringLiteral("_LIAISON_"), QStringLiteral("_EFFORT_")}));
  // The lowest two bits of a code tell the kind: 0 for a part, 1 for a link, 2 for a load. With
  // index 0 that gives 4, 5 and 6. The chosen item is told between the selection and the final
  // 43002.
  EXPECT_EQ(notices, (Notices{{43001, 4}, {43005, 4}, {43002, 0}, {43001, 5}, {43005, 5}, {43002, 0}, {43001, 6}, {43005, 6}, {43002, 0}}));
}

TEST_F(Window, AfterADroppedLinkTheNextLinkStillNamesItsRecord) {
  part(L"A");
  part(L"B");
  link(L"dropped", L"A", L"Missing");
  link(L"kept", L"A", L"B");
  load(L"lost", L"Nowhere");
  load(L"F", L"B");
  fill();
  view->grab();
  // The link to a part that does not exist was left out, so the remaining link is element 0 of the
  // sheet while its record still has index 1.
  ASSERT_EQ(sheet->m_links.size(), 1u);
  QTest::mouseClick(view, Qt::LeftButton, {}, onView(QPoint(links[1].x, links[1].y)));
  EXPECT_EQ(notices.front(), (std::pair<int, std::intptr_t>{43001, (1 + 1) * 4 + 1}));
  // LoadCode takes the place in the sheet's list but answers with the record's index: element 0 is
  // the load with index 1, hence 10.
  EXPECT_EQ(sheet->LoadCode(0), (1 + 1) * 4 + 2);
}

TEST_F(Window, HiddenLabelsLeaveADraggableBoxTheSizeOfZero) {
  part(L"A");
  part(L"B");
  link(L"Une_liaison_au_long_nom", L"A", L"B");
  page->m_showLinkLabels = false;
  fill();
  view->grab();
  // The link's long name must not influence the box now. It is measured as for an empty text,
  // which gives the width of "0" plus 8.
  const GRect box = sheet->m_links[0]->LabelRect();
  const QFontMetrics metrics(page->DrawingFont());
  EXPECT_EQ(box.right - box.left, metrics.horizontalAdvance(QStringLiteral("0")) / 2 * 2 + 8);
  const QPoint knee = onView(QPoint(links[0].x, links[0].y));
  QTest::mousePress(view, Qt::LeftButton, {}, knee);
  QTest::mouseMove(view, knee + QPoint(2, 2));
  QTest::mouseMove(view, knee + QPoint(30, 40));
  QTest::mouseRelease(view, Qt::LeftButton, {}, knee + QPoint(30, 40));
  // Dragging the box places the knee under the mouse, and the mark keeps later evaluations from
  // moving it back.
  EXPECT_EQ(links[0].placed, 1);
  EXPECT_EQ(QPoint(links[0].x, links[0].y), view->ToLogical(knee + QPoint(30, 40)));
}

TEST_F(Window, ExitFermetureAndTheCloseBoxAskTheOwnerAndTheWindowStays) {
  // A caption and a modal frame: no system menu, no close box, no minimise or maximise box.
  const Qt::WindowFlags flags = sheet->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  for (Qt::WindowType absent : {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint}) {
    EXPECT_FALSE(flags & absent) << absent;
  }
  sheet->findChild<QPushButton*>(QStringLiteral("1021"))->click();
  page->OnCommand(kCmdClose);
  sheet->close();  // as the window manager's own close asks (Alt+F4)
  // The button, the menu command and the close request each send one 43006. This owner does
  // nothing about them, so the window must still be visible afterwards.
  EXPECT_EQ(notices, (Notices{{43006, 0}, {43006, 0}, {43006, 0}}));
  EXPECT_TRUE(sheet->isVisible());
}

// "Fermeture" chosen in the view's menu, the owner destroying the window as the add-in does:
// asked once the menu and the click are over, from the event loop, and nothing of the window
// is touched after it has gone.
TEST_F(Window, FermetureFromTheMenuClosesTheWindowAfterTheMenuHasReturned) {
  fiveParts();
  fill();
  // A QPointer becomes null when its widget is deleted, so it can tell whether the window has gone
  // without touching it.
  const QPointer<QWidget> window = sheet;
  sheet->SetOwner([this](int command, std::intptr_t value) {
    notices.emplace_back(command, value);
    if (command != kNotifyClose) return;
    InitMecanisme(handle);
    // The handle is set to null as the window goes, so that TearDown does not destroy it a second
    // time.
    DestroyRereroPropFrame(std::exchange(handle, nullptr));
  });
  chooseItem = QString::number(kCmdClose);
  QTest::mouseClick(view, Qt::RightButton, {}, QPoint(300, 200));
  // While the click is being handled the owner hears of the release alone. The request to close
  // waits in the event loop, and the window must still exist here.
  EXPECT_EQ(notices, (Notices{{43002, 0}}));
  ASSERT_FALSE(window.isNull());
  // Runs the waiting request. The owner destroys the window inside it.
  QCoreApplication::processEvents();
  EXPECT_EQ(notices, (Notices{{43002, 0}, {43006, 0}}));
  EXPECT_TRUE(window.isNull());
}

TEST_F(Window, WheelZoomStopsAtItsLimits) {
  auto wheel = [this](int delta) {
    // The wheel event is built by hand and sent to the page itself; 120 is one notch of a common
    // mouse wheel.
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page, &event);
  };
  const QPoint origin = view->m_origin;
  for (int i = 0; i < 25; ++i) wheel(120);
  // A notch adds 20, so 25 of them reach the upper limit exactly: 25 x 20 = 500. The origin moves
  // by 10 in x and y each time, 250 in all, and a further notch leaves the zoom unchanged.
  EXPECT_EQ(view->m_zoom, 500);
  EXPECT_EQ(view->m_origin - origin, QPoint(250, 250));
  wheel(120);
  EXPECT_EQ(view->m_zoom, 500);
  for (int i = 0; i < 60; ++i) wheel(-120);
  // Sixty notches down from 500 would give -700, so the lower limit of -160 has to stop them.
  EXPECT_EQ(view->m_zoom, -160);
}

TEST_F(Window, SettingsRoundTripAndAMissingKeyGivesTheDefaults) {
  CKey key;
  const std::wstring path = CUtility::GetOptionKey() + L"\\Rerero";
  {
    // Nothing has been saved in this test's fresh settings folder yet, so the constructor finds no
    // key and takes the defaults. Saving then writes them out for the checks below.
    CGrfliaPage fresh(sheet);
    EXPECT_EQ(fresh.m_fontName, QStringLiteral("Arial"));
    EXPECT_EQ(fresh.m_fontSize, 10);
    EXPECT_EQ(fresh.View()->m_background, QColor(128, 128, 128));
    fresh.SaveSettings();
  }
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, path, false));
  std::wstring text;
  ASSERT_TRUE(key.GetStringValue(text, L"Background Color"));
  // The colour is stored as one decimal number with an "l" after it: 128 x 65536 + 128 x 256 + 128
  // = 8421504.
  EXPECT_EQ(text, L"8421504l");
  ASSERT_TRUE(key.GetStringValue(text, L"Show Load Labels"));
  EXPECT_EQ(text, L"0");
  {
    CGrfliaPage changed(sheet);
    changed.m_fontName = QStringLiteral("Courier");
    changed.m_fontSize = 14;
    changed.m_shape = 3;
    changed.m_showLoads = false;
    changed.View()->m_parts = QColor(1, 2, 3);
    changed.View()->m_truncate = true;
    changed.SaveSettings();
  }
  // A third page reads what the second one saved. Since the values differ from the defaults, a
  // setting that was not written or not read would show.
  CGrfliaPage read(sheet);
  EXPECT_EQ(read.m_fontName, QStringLiteral("Courier"));
  EXPECT_EQ(read.m_fontSize, 14);
  EXPECT_EQ(read.m_shape, 3);
  EXPECT_FALSE(read.m_showLoads);
  EXPECT_EQ(read.View()->m_parts, QColor(1, 2, 3));
  EXPECT_TRUE(read.View()->m_truncate);
  tvk::settings::DeleteKey(tvk::settings::Scope::User, path);
}

// Adds two things to the window: a message service that records messages where a box would wait
// for a user, and a temporary folder of its own, so that a file left behind by a rearrangement can
// be seen.
class Rearrange : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    previous = tvk::ui::SetMessageService(messages);
    temp = std::filesystem::absolute("rerero-temp");
    std::filesystem::create_directories(temp);
    // The rearrangement makes its exchange file in the folder that TMPDIR names.
    qputenv("TMPDIR", QByteArray::fromStdString(temp.string()));
  }
  void TearDown() override {
    tvk::ui::SetMessageService(previous);
    qunsetenv("TMPDIR");
    Window::TearDown();
  }
  bool tempIsEmpty() const { return std::filesystem::is_empty(temp); }
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages;
  std::shared_ptr<tvk::ui::MessageService> previous;
  std::filesystem::path temp;
};

TEST_F(Rearrange, TheFivePartExampleArrangesForEverySeed) {
  std::string error;
  Description d;
  ASSERT_TRUE(ParseDescription(exampleText(), d, error)) << error;
  for (unsigned seed : {1u, 2u, 3u, 7u, 42u, 1234u}) {
    FillWindow(handle, d);
    // The start positions are random. Seeding before each run makes a failure repeatable, and the
    // seed is printed with it.
    std::srand(seed);
    page->OnCommand(kCmdReorganize);
    EXPECT_TRUE(messages->Messages().empty()) << seed;
    // The bounds start inside out, so the first part sets all four of them.
    int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
    for (std::size_t i = 0; i < d.parts.size(); ++i) {
      minX = std::min(minX, d.parts[i].x);
      maxX = std::max(maxX, d.parts[i].x);
      minY = std::min(minY, d.parts[i].y);
      maxY = std::max(maxY, d.parts[i].y);
      // Taking j below i compares each pair once and no part with itself.
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_GE(std::hypot(d.parts[i].x - d.parts[j].x, d.parts[i].y - d.parts[j].y), 80) << seed;
    }
    // Centred in the view, grown at the first evaluation to hold the whole drawing.
    EXPECT_NEAR((minX + maxX) / 2.0, view->width() / 2.0, 1) << seed;
    EXPECT_NEAR((minY + maxY) / 2.0, view->height() / 2.0, 1) << seed;
    EXPECT_TRUE(tempIsEmpty());
  }
}

TEST_F(Rearrange, AFailedRunShowsTheMessageMovesNothingAndLeavesNoFile) {
  view->resize(2000, 2000);
  part(L"A");
  part(L"B");
  fill();
  const QPoint a(parts[0].x, parts[0].y), b(parts[1].x, parts[1].y);
  // A generator that gives the same number each time makes this arrangement fail on every run, so
  // the failure does not depend on luck.
  page->SetRandom([] { return 17143; });
  page->OnCommand(kCmdReorganize);
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, L"Réorganisation impossible ou trop complexe");
  EXPECT_EQ(messages->Messages()[0].icon, tvk::ui::MessageIcon::None);  // a plain box
  // A failed run must not leave half-moved parts: both stand where the evaluation put them.
  EXPECT_EQ(QPoint(parts[0].x, parts[0].y), a);
  EXPECT_EQ(QPoint(parts[1].x, parts[1].y), b);
  EXPECT_TRUE(tempIsEmpty());
}

// A temporary file that cannot be made is a file failure, told as such, not a failed
// arrangement.
TEST_F(Rearrange, ATemporaryFileThatCannotBeMadeIsToldAsAFileFailure) {
  view->resize(2000, 2000);
  part(L"A");
  part(L"B");
  fill();
  const QPoint a(parts[0].x, parts[0].y);
  // The folder named here was not created, so no file can be made in it, and the run ends before
  // any arranging.
  qputenv("TMPDIR", QByteArray::fromStdString((temp / "missing").string()));
  page->OnCommand(kCmdReorganize);
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, L"Impossible de créer le fichier");
  EXPECT_EQ(messages->Messages()[0].icon, tvk::ui::MessageIcon::None);  // a plain box
  EXPECT_EQ(QPoint(parts[0].x, parts[0].y), a);
  EXPECT_TRUE(tempIsEmpty());
}

TEST_F(Rearrange, MoreThanFourHundredPartsAreToldAndNotMoved) {
  view->resize(2000, 2000);
  // One more than the 400 parts that can be arranged. The message has to give the actual number,
  // 401.
  for (int i = 0; i < 401; ++i) part((L"P" + std::to_wstring(i)).c_str());
  fill();
  const QPoint first(parts[0].x, parts[0].y);
  page->OnCommand(kCmdReorganize);
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, L"Réorganiser place au plus 400 pièces ; ce graphe en a 401 : rien n'est déplacé.");
  EXPECT_EQ(messages->Messages()[0].icon, tvk::ui::MessageIcon::None);  // a plain box
  EXPECT_EQ(QPoint(parts[0].x, parts[0].y), first);
  EXPECT_TRUE(tempIsEmpty());
}

TEST_F(Window, CopyPutsThePictureOnTheClipboard) {
  fiveParts();
  fill();
  page->OnCommand(kCmdCopy);
  const QImage image = QGuiApplication::clipboard()->image();
  // The picture has the size of the view.
  EXPECT_EQ(image.size(), QSize(600, 400));
}

TEST_F(Window, PrintingGivesAOnePagePdf) {
  fiveParts();
  fill();
  const QString file = QDir::current().filePath(QStringLiteral("rerero-print-test.pdf"));
  // A file from an earlier run would satisfy the checks even if nothing were printed now.
  QFile::remove(file);
  // SetSeams returns the seams it replaces, so this call fetches the current ones. One member is
  // then changed in a copy, and the fetched set is put back after the command.
  Seams seams = SetSeams({});
  Seams printing = seams;
  // Stands in for the printer dialog: it directs the output to a PDF file and answers true, as if
  // the user had accepted.
  printing.choosePrinter = [&file](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return true;
  };
  SetSeams(printing);
  page->OnCommand(kCmdPrint);
  SetSeams(seams);
  QFile pdf(file);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // The character after the word is part of the search, so the page tree's "/Type /Pages" is not
  // counted as a page.
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
}

// On the screen the zoom amount widens the view's extent; printed, the client maps onto the
// printed area as it is, whatever the zoom.
TEST_F(Window, ThePrintedAreaTakesTheWholeClientWhateverTheZoom) {
  fiveParts();
  fill();
  page->ZoomIn(true);
  page->ZoomIn(true);
  const double cw = view->width(), ch = view->height();
  const QRect printed(0, 0, 3000, 2000);
  const QTransform paper = view->Mapping(printed, true);
  // With a view of 600 x 400 both factors are 5: 3000 / 600 and 2000 / 400. A zoom that leaked
  // into printing would change them.
  EXPECT_DOUBLE_EQ(paper.m11(), printed.width() / cw);
  EXPECT_DOUBLE_EQ(paper.m22(), printed.height() / ch);
  const QTransform screen = view->Mapping(view->rect());
  EXPECT_GT(screen.m11(), 1.0);
  EXPECT_GT(screen.m22(), 1.0);
}

TEST_F(Window, TheFivePartPictureMatchesTheReference) {
  std::string error;
  Description d;
  ASSERT_TRUE(ParseDescription(exampleText(), d, error)) << error;
  FillWindow(handle, d);
  const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage reference(QStringLiteral(TORVIK_SOURCE_DIR "/graph/tests/reference/five-parts.png"));
  ASSERT_FALSE(reference.isNull()) << "regenerate with: rerero-demo examples/graph/five-parts.txt --screenshot graph/tests/reference/five-parts.png";
  // The sizes must agree before the loop below, which reads both pictures at the coordinates of
  // the first.
  ASSERT_EQ(shot.size(), reference.size());
  const QImage ref = reference.convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y), q = ref.pixel(x, y);
      // Small differences in how edges are smoothed stay below 48, the sum over the three
      // channels, and are not counted.
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 48) ++differing;
    }
  // Fewer than one pixel in 200 may differ; at 600 x 400 that is a limit of 1200.
  EXPECT_LT(differing, shot.width() * shot.height() / 200);
}

// The five-part example with loads on parts near every edge: each arrow has its tip on its
// part's centre, and the t-th of a part's k loads points from t x 2 pi / k, near an edge too.
TEST_F(Window, TheArrowsPointFromTheirPartsCentresByEqualTurns) {
  const std::string more = "part Contre-poids_long\nlink Pivot_E Bielle Contre-poids_long\n"
                           "load Poids_Bati Bâti\nload Poids_Manivelle Manivelle\n"
                           "load Poids_1 Contre-poids_long\nload Poids_2 Contre-poids_long\n"
                           "load Poids_3 Contre-poids_long\nload Poids_B1 Balancier\nload Poids_B2 Balancier\n"
                           "load Poids_Coulisseau Coulisseau\n";
  std::string error;
  Description d;
  ASSERT_TRUE(ParseDescription(exampleText() + more, d, error)) << error;
  FillWindow(handle, d);
  // The example has two loads, one between two parts and one on a single part, which makes three
  // arrows. The eight added above act on one part each: 3 + 8 = 11.
  ASSERT_EQ(sheet->m_loads.size(), 11u);
  // The groups keep the order of the sheet's list, so the place in a group is the t of the rule.
  // The added part carries three loads, at 0, 120 and 240 degrees.
  std::map<const CPiece*, std::vector<const CEffort*>> groups;
  for (const auto& load : sheet->m_loads) {
    EXPECT_EQ(load->Arrow()[0], load->m_part->Centre()) << load->Name().toStdString();
    groups[load->m_part].push_back(load.get());
  }
  for (const auto& [part, group] : groups) {
    for (std::size_t t = 0; t < group.size(); ++t) {
      EXPECT_NEAR(group[t]->Record()->angle, static_cast<double>(t) * 2 * M_PI / static_cast<double>(group.size()), 1e-12)
          << group[t]->Name().toStdString();
    }
  }
}

// The window's page fills the sheet down to its margin: no empty row is left for buttons the
// sheet does not have.
TEST_F(Window, ThePageFillsTheSheetDownToItsMargin) {
  fiveParts();
  fill();
  QTest::qWait(20);
  const int pageBottom = page->mapTo(sheet, QPoint(0, page->height())).y();
  const int pageRight = page->mapTo(sheet, QPoint(page->width(), 0)).x();
  // The gap below the page is measured against the gap at its right, which holds no buttons. A row
  // kept for missing buttons would make the lower gap much larger.
  EXPECT_LE(sheet->height() - pageBottom, sheet->width() - pageRight + 2);
  EXPECT_LE(sheet->height() - pageBottom, 12);
  EXPECT_EQ(view->size(), QSize(600, 400));
}

// The tip names the element under the mouse 150 ms after the mouse came to it.
TEST_F(Window, TheTipShowsTheNameAfterItsDelay) {
  fiveParts();
  fill();
  view->grab();
  EXPECT_EQ(view->TipDelay(), -1);  // made on first use
  struct Case {
    int part;
    QString name;
  };
  // The pointer goes straight from one part to another, so the second case checks that a tip
  // already shown is replaced.
  for (const Case& c : {Case{1, QStringLiteral("B")}, Case{3, QStringLiteral("D")}}) {
    QTest::mouseMove(view, onView(QPoint(parts[c.part].x, parts[c.part].y)));
    EXPECT_EQ(view->TipDelay(), 150);
    EXPECT_EQ(view->TipText(), c.name);
    // The tip comes from a timer, so the check is repeated for up to a second. That leaves ample
    // room after the 150 ms.
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), c.name, 1000);
  }
  QTest::mouseMove(view, QPoint(300, 200));  // nothing there
  EXPECT_EQ(view->TipText(), QString());
  QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 1000);
}

TEST_F(Window, OptionsDialogCarriesTheSettingsBack) {
  page->m_fontSize = 11;  // not in the list: the first size, 4, is kept
  Seams seams = SetSeams({});
  Seams choose = seams;
  // Runs where the dialog would be shown, with its controls already filled. It makes the changes a
  // user would make, and its 1 means accepted, whereas the fixture's 0 means dismissed.
  choose.runDialog = [](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), QStringLiteral("121"));
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("1042"))->currentText(), QStringLiteral("4"));
    dialog.findChild<QRadioButton*>(QStringLiteral("1027"))->setChecked(true);
    dialog.findChild<QCheckBox*>(QStringLiteral("1036"))->setChecked(true);
    return 1;
  };
  SetSeams(choose);
  page->OnCommand(kCmdOptions);
  SetSeams(seams);
  // The size changes from 11 to 4 although the list was not touched, because the dialog gives back
  // what its list shows.
  EXPECT_EQ(page->m_fontSize, 4);
  EXPECT_EQ(page->m_shape, 2);
  EXPECT_TRUE(page->m_showLoadLabels);
  CKey key;
  std::wstring text;
  // Accepting the dialog also saves the settings; the test itself does not call SaveSettings.
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, CUtility::GetOptionKey() + L"\\Rerero", false));
  ASSERT_TRUE(key.GetStringValue(text, L"Shape Style"));
  EXPECT_EQ(text, L"2");
  tvk::settings::DeleteKey(tvk::settings::Scope::User, CUtility::GetOptionKey() + L"\\Rerero");
}

TEST_F(Window, NullHandlesDoNothing) {
  CPartGraf p;
  CLinkGraf l;
  CLoadGraf f;
  InitMecanisme(nullptr);
  AddPart(nullptr, &p);
  AddLink(nullptr, &l);
  AddLoad(nullptr, &f);
  EvalueMecanisme(nullptr);
  DestroyRereroPropFrame(nullptr);
  // The record keeps its initial state, since there is no window that could place it.
  EXPECT_EQ(p.placed, 0);
}

TEST_F(Window, TheFirstEvaluationGrowsAWindowTooSmallForTheDrawing) {
  view->resize(100, 60);
  fiveParts();
  // Taken before the evaluation, because the growth happens inside fill.
  const QSize before = sheet->size();
  fill();
  const GRect bounds = sheet->GetDrawingBounds();
  EXPECT_GT(sheet->width(), before.width());
  EXPECT_GT(sheet->height(), before.height());
  // The window must gain at least what the drawing lacks in a view 100 wide, rounded down to an
  // even number and less one pixel. A drawing 221 wide asks for 121 / 2 x 2 - 1 = 119.
  EXPECT_GE(sheet->width() - before.width(), (bounds.right - bounds.left - 100) / 2 * 2 - 1);
  EXPECT_FALSE(sheet->m_firstEvaluation);
  // A later evaluation never grows it again.
  const QSize grown = sheet->size();
  EvalueMecanisme(handle);
  EXPECT_EQ(sheet->size(), grown);
}

TEST_F(Window, InitialiserPutsThePartsBackOnTheEllipse) {
  fiveParts();
  link(L"L", L"A", L"B");
  fill();
  parts[0].x = 3;
  parts[0].y = 4;
  links[0].placed = 1;
  view->m_zoom = 40;
  // The part is still marked as placed, and an evaluation would keep it at (3, 4). The command has
  // to put it back on the ellipse all the same, and to clear the link's mark, the zoom and the
  // shift of the view.
  page->OnCommand(kCmdReset);
  EXPECT_EQ(QPoint(parts[0].x, parts[0].y), QPoint(300, 32));
  EXPECT_EQ(view->m_zoom, 0);
  EXPECT_EQ(view->m_origin, QPoint());
  EXPECT_EQ(links[0].placed, 0);
}

TEST_F(Window, AideOpensTheAboutBox) {
  QString shown;
  Seams seams = SetSeams({});
  Seams recording = seams;
  recording.runDialog = [&shown](QDialog& dialog) {
    shown = dialog.objectName();
    return 1;
  };
  SetSeams(recording);
  sheet->findChild<QPushButton*>(QStringLiteral("1022"))->click();
  SetSeams(seams);
  EXPECT_EQ(shown, QStringLiteral("117"));
  // The help button is handled by the window itself, so its owner hears nothing.
  EXPECT_TRUE(notices.empty());
}

TEST_F(Window, TheStatusTextGoesBackToItsHintWhenTheWindowIsActivated) {
  const QString hint = QString::fromUtf8(" Touche droite de la souris = menus contextuels");
  auto* status = page->findChild<QLabel*>(QStringLiteral("1000"));
  ASSERT_NE(status, nullptr);
  // A menu item pointed at tells what it does in the status line.
  std::unique_ptr<QMenu> menu = page->BuildMenu(kMenuMain);
  QAction* reorganize = menu->findChild<QAction*>(QStringLiteral("40026"));
  ASSERT_NE(reorganize, nullptr);
  reorganize->hover();
  EXPECT_EQ(status->text(), QString::fromUtf8(" Réorganisation automatique des éléments du rerero"));
  // The menu gone, the window active again: the hint is back.
  menu.reset();
  sheet->show();
  // The activation is sent by hand, so the test does not depend on a window manager giving the
  // window the focus.
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(sheet, &activate);
  EXPECT_EQ(status->text(), hint);
}

// A greyed item pointed at shows its text too; a separator shows a blank alone, and so does
// the line once the menu has closed without a choice.
TEST_F(Window, TheStatusLineFollowsThePointerOverAMenuGreyedItemsIncluded) {
  auto* status = page->findChild<QLabel*>(QStringLiteral("1000"));
  ASSERT_NE(status, nullptr);
  std::unique_ptr<QMenu> menu = page->BuildMenu(kMenuPart);
  // popup returns at once, unlike exec, and lays the menu out, so the places of its items are
  // known for the mouse moves below.
  menu->popup(QPoint(50, 50));
  auto point = [&](QAction* action) {
    const QPoint at = menu->actionGeometry(action).center();
    // A mouse move is sent to the menu, and not a call to hover, so that greyed items are reached
    // the way the pointer reaches them.
    QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(menu.get(), &move);
  };
  const struct {
    const char* item;
    const char* shown;
  } cases[] = {{"40014", " Supprimer la pièce sélectionnée (en développement)"},
               {"40015", " Modifier la pièce sélectionnée (en développement)"},
               {"40013", " Informations concernant la pièce sélectionnée"}};
  for (const auto& c : cases) {
    QAction* action = menu->findChild<QAction*>(QString::fromLatin1(c.item));
    ASSERT_NE(action, nullptr) << c.item;
    point(action);
    EXPECT_EQ(status->text(), QString::fromUtf8(c.shown)) << c.item;
  }
  QAction* separator = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) separator = action;
  }
  ASSERT_NE(separator, nullptr);
  point(separator);
  EXPECT_EQ(status->text(), QStringLiteral(" "));
  // Pointing at the separator has left the line blank. It must show a text again first, or the
  // last check would pass even if closing the menu did nothing.
  point(menu->findChild<QAction*>(QStringLiteral("40014")));
  menu->hide();
  EXPECT_EQ(status->text(), QStringLiteral(" "));
}

TEST_F(Window, ZoomAndPanModesFollowTheMenu) {
  page->OnCommand(kCmdZoom);
  EXPECT_FALSE(page->m_panMode);
  const auto menu = page->BuildMenu(kMenuMain);
  // The two modes exclude each other, so the menu ticks one and not the other.
  EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("40016"))->isChecked());
  EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("40017"))->isChecked());
  // Dragging empty space upward in zoom mode zooms in by fine steps.
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 200));
  QTest::mouseMove(view, QPoint(300, 190));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(300, 190));
  // Ten pixels upward give 10, one step per pixel, where a wheel notch gives 20.
  EXPECT_EQ(view->m_zoom, 10);
}

// The buttons show icons 108 and 114 with the hand cursor; a press on the drawing area shows
// the zoom cursor 115 or the pan cursor 116 until the release.
TEST_F(Window, TheButtonsAndTheDrawingAreaShowTheirPictures) {
  const struct {
    const char* control;
    int icon;
  } buttons[] = {{"1021", 108}, {"1022", 114}};
  for (const auto& b : buttons) {
    auto* button = page->findChild<QPushButton*>(QString::fromLatin1(b.control));
    ASSERT_NE(button, nullptr) << b.control;
    // Icons cannot be compared as objects, so both are drawn at the same size and their pixels
    // compared.
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage(),
              pictures::Icon(pictures::PictureOwner::Rerero, b.icon).pixmap(16, 16).toImage())
        << b.control;
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << b.control;
  }
  for (const auto& [command, cursor] : {std::pair{kCmdZoom, 115}, std::pair{kCmdPan, 116}}) {
    page->OnCommand(command);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 200));
    // The cursor is read between the press and the release, because the release puts the arrow
    // back.
    EXPECT_EQ(view->cursor().pixmap().toImage(), pictures::Cursor(pictures::PictureOwner::Rerero, cursor).pixmap().toImage())
        << cursor;
    EXPECT_EQ(view->cursor().hotSpot(), pictures::Cursor(pictures::PictureOwner::Rerero, cursor).hotSpot()) << cursor;
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
  }
}

TEST_F(Window, ButtonsAnchoredAtTheCornerKeepTheirSizeAndDistance) {
  auto* exit = page->findChild<QPushButton*>(QStringLiteral("1021"));
  auto* status = page->findChild<QWidget*>(QStringLiteral("1000"));
  // A first resize gives known starting positions; the second one is then measured against them.
  page->resize(600, 440);
  const QRect before = exit->geometry();
  const int statusWidth = status->width();
  page->resize(700, 500);
  EXPECT_EQ(exit->size(), before.size());
  EXPECT_EQ(exit->geometry().bottomRight(), before.bottomRight() + QPoint(100, 60));
  EXPECT_EQ(status->width(), statusWidth + 100);
  // The view takes the full width and leaves 40 rows below it for the status line and the buttons:
  // 500 - 40 = 460.
  EXPECT_EQ(view->size(), QSize(700, 460));
}

TEST(OptionsDialog, AnUnknownFaceLeavesTheComboWithoutSelectionAndKeepsTheName) {
  CGraphOptionsDlg dialog;
  dialog.m_fontName = QStringLiteral("No Such Family 123");
  dialog.m_fontSize = 12;
  dialog.SetShape(3);
  // In binary 5 is 101, a mix of set and clear switches, so one that got lost or swapped with its
  // neighbour would show in the value read back.
  dialog.SetSwitches(5);
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("1038"))->currentIndex(), -1);
  EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("1039"))->text(), QStringLiteral("Exemple"));
  EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("1028"))->isChecked());
  // With nothing selected the list has no name to give, so accepting the dialog must keep the one
  // it was opened with and not replace it by an empty text.
  dialog.OnOK();
  EXPECT_EQ(dialog.m_fontName, QStringLiteral("No Such Family 123"));
  EXPECT_EQ(dialog.m_fontSize, 12);
  EXPECT_EQ(dialog.GetShape(), 3);
  EXPECT_EQ(dialog.GetSwitches(), 5);
}

TEST(OptionsDialog, TheFontListIsRefilledWhenTheSystemsFontsChange) {
  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty());
  CGraphOptionsDlg dialog;
  dialog.m_fontName = families.front();
  dialog.m_fontSize = 12;
  dialog.OnInitDialog();
  auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("1038"));
  ASSERT_EQ(combo->count(), families.size());
  combo->clear();  // the list as it stood before fonts were installed or removed
  // Raises the signal that Qt sends when fonts are installed or removed. The list was emptied just
  // before, so the selection has to come back from the name the dialog holds.
  emit qGuiApp->fontDatabaseChanged();
  EXPECT_EQ(combo->count(), families.size());
  EXPECT_EQ(combo->currentText(), families.front());
}

}  // namespace

namespace {

// The window as it opens on the five-part example (links and a load between the parts), with
// the pinned fonts: no text cut or elided, no control over another.
TEST_F(Window, TheWindowCanBeRead) {
  fiveParts();
  link(L"Pivot AB", L"A", L"B");
  link(L"Glissière BC", L"B", L"C");
  link(L"Rotule CD", L"C", L"D");
  load(L"Effort1", L"E");
  fill();
  sheet->show();
  // Lets the layout and the first paint finish, since the check below measures the controls as
  // they stand.
  QApplication::processEvents();
  const std::vector<std::string> faults = tvk_test::LayoutFaults(*sheet);
  EXPECT_TRUE(faults.empty()) << tvk_test::JoinFaults(faults);
}

}  // namespace

namespace {

// The options dialog and the about box as they open, with the pinned fonts: no text cut or
// elided, no control over another.
TEST(OptionsDialog, TheAboutBoxShowsIcon118) {
  CDlgAbout about;
  auto* icon = about.findChild<QLabel*>(QStringLiteral("118"));
  ASSERT_NE(icon, nullptr);
  // The pictures are compared as images, pixel by pixel.
  EXPECT_EQ(icon->pixmap().toImage(), pictures::Bitmap(pictures::PictureOwner::Rerero, 118).toImage());
  EXPECT_EQ(about.windowIcon().pixmap(32, 32).toImage(), pictures::Bitmap(pictures::PictureOwner::Rerero, 118).toImage());
}

TEST(OptionsDialog, TheOptionsDialogAndTheAboutBoxCanBeRead) {
  CGraphOptionsDlg options;
  // The dialog is not run here, so the step that fills its controls is called directly. Without it
  // the check would look at empty lists.
  options.OnInitDialog();
  CDlgAbout about;
  // The two classes differ, so both pointers are cast to their common base to stand in one list.
  for (QDialog* dialog : {static_cast<QDialog*>(&options), static_cast<QDialog*>(&about)}) {
    const std::vector<std::string> faults = tvk_test::ShownLayoutFaults(*dialog);
    EXPECT_TRUE(faults.empty()) << dialog->windowTitle().toStdString() << ":\n" << tvk_test::JoinFaults(faults);
  }
}

}  // namespace

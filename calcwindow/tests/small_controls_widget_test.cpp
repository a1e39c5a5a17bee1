// Widget tests of the combo box with disabled items, the coloured tabs, the progress bar and
// the error-list dialog.
#include "numeric_controls/control_id.h"
#include "numeric_controls/disabled_combo.h"
#include "numeric_controls/error_list_dialog.h"
#include "numeric_controls/progress_ctrl_ex.h"
#include "numeric_controls/tab_ctrl_ex.h"
#include "platform/tests/qt_test_app.h"
#include "platform/help/help_service.h"
#include "platform/tests/config_home.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Set on the combo by the fixture and expected back as the first argument of each selection
// report. Being far from any row number, it shows that the report carries the control's id and not
// the chosen row.
constexpr int kComboId = 1042;

// Items 0 (disabled), 1 and 2 (enabled), or as given.
struct Combo : public ::testing::Test {
  // The spy is attached last, to a combo that already has its id and its window, so it records
  // only what a test does. The combo is a child of the window and is deleted with it.
  void SetUp() override {
    window = std::make_unique<QWidget>();
    combo = new CDisabledItemComboBox(window.get());
    kinomat::SetControlId(combo, kComboId);
    window->show();
    reports = std::make_unique<QSignalSpy>(combo, &CDisabledItemComboBox::disabledComboSelChange);
  }
  // The number beside each text goes to AddString as the item's data: in these tests 0 makes a
  // disabled item, 1 and 3 enabled ones.
  void Fill(std::initializer_list<std::pair<const char*, unsigned>> items) {
    for (const auto& [text, data] : items) combo->AddString(text, data);
  }
  std::unique_ptr<QWidget> window;
  CDisabledItemComboBox* combo = nullptr;
  // Declared after the window, so destroyed before it: the spy is gone by the time the window
  // deletes the combo it watches.
  std::unique_ptr<QSignalSpy> reports;
};

TEST_F(Combo, KeysNeverReachADisabledItem) {
  Fill({{"zero", 0}, {"one", 1}, {"two", 3}});
  EXPECT_FALSE(combo->IsItemEnabled(0));
  EXPECT_TRUE(combo->IsItemEnabled(2));
  EXPECT_TRUE(combo->IsItemEnabled(7)) << "outside the list counts as enabled";
  combo->setCurrentIndex(2);
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(combo->currentIndex(), 2) << "no item after the last";
  // From row 2 the nearest enabled row above is 1. Only the disabled row 0 lies beyond it, so the
  // Up, Home and PageUp sent afterwards have nowhere to go.
  QTest::keyClick(combo, Qt::Key_PageUp);
  EXPECT_EQ(combo->currentIndex(), 1);
  // One report for the PageUp alone: neither the setCurrentIndex made by the program nor the Down
  // that found no further item gave one.
  ASSERT_EQ(reports->count(), 1);
  EXPECT_EQ(reports->at(0).at(0).toInt(), kComboId);
  for (Qt::Key key : {Qt::Key_Up, Qt::Key_Home, Qt::Key_PageUp}) {
    QTest::keyClick(combo, key);
    EXPECT_EQ(combo->currentIndex(), 1) << key;
  }
  QTest::keyClick(combo, Qt::Key_Z);
  EXPECT_EQ(combo->currentIndex(), 1) << "the only item beginning with z is disabled";
  // Back to the last row, so that the wheel below has one enabled row to reach before it meets the
  // disabled one.
  QTest::keyClick(combo, Qt::Key_PageDown);
  EXPECT_EQ(combo->currentIndex(), 2);
  // An angle delta of 120 is one notch of a standard wheel, positive for up. The event is sent
  // twice: the first notch goes from row 2 to row 1, the second would land on row 0.
  QWheelEvent up(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(combo, &up);
  QApplication::sendEvent(combo, &up);
  EXPECT_EQ(combo->currentIndex(), 1) << "the wheel skips the disabled item";
}

TEST_F(Combo, TypedLetterGoesToTheNextEnabledItemBeginningWithIt) {
  Fill({{"alpha", 0}, {"beta", 1}, {"avocado", 1}, {"atlas", 0}});
  combo->setCurrentIndex(1);
  QTest::keyClick(combo, Qt::Key_A);
  EXPECT_EQ(combo->currentIndex(), 2);
  // From row 2 the other items beginning with a are atlas (row 3) and alpha (row 0), both
  // disabled, so a search that wraps round the list still finds nothing new.
  QTest::keyClick(combo, Qt::Key_A);
  EXPECT_EQ(combo->currentIndex(), 2) << "no other enabled item begins with a";
}

TEST_F(Combo, MouseCannotChooseADisabledItem) {
  Fill({{"zero", 0}, {"one", 1}, {"two", 1}});
  combo->setCurrentIndex(1);
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  // The item rectangles are read from the view's layout, so the test waits for the open list
  // before asking where a row is.
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return list->isVisible(); }));
  const QRect disabled = list->visualRect(combo->model()->index(0, 0));
  // The pointer is moved onto the row before the click because hovering alone would normally make
  // a row the list's current one, which is checked separately from the combo's own index.
  QTest::mouseMove(list->viewport(), disabled.center());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, disabled.center());
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_NE(list->currentIndex().row(), 0) << "not even hovered";
  EXPECT_EQ(reports->count(), 0);

  // Sent to the list and not to the combo, so the key takes the view's path and not the one tested
  // with the list closed. The current row is 1, and Up would otherwise reach row 0.
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(list->currentIndex().row(), 1) << "keys in the open list skip it too";
  QTest::keyClick(list, Qt::Key_Home);
  EXPECT_EQ(list->currentIndex().row(), 1);

  const QRect enabled = list->visualRect(combo->model()->index(2, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, enabled.center());
  EXPECT_EQ(combo->currentIndex(), 2);
  // The count was 0 before the two keys and is 1 now: moving inside the open list reports nothing,
  // choosing a row does.
  ASSERT_EQ(reports->count(), 1);
  EXPECT_EQ(reports->at(0).at(0).toInt(), kComboId);
}

TEST(TabCtrlEx, TabTextsTakeTheirStateColours) {
  CTabCtrlEx tabs;
  tabs.addTab("Cinématique");
  tabs.addTab("Statique");
  tabs.SetSelectedColor(qRgb(0, 0, 200));
  tabs.SetNormalColor(qRgb(10, 10, 10));
  tabs.SetDisabledColor(qRgb(150, 150, 150));
  tabs.setCurrentIndex(0);
  EXPECT_EQ(tabs.tabTextColor(0), QColor(0, 0, 200));
  EXPECT_EQ(tabs.tabTextColor(1), QColor(10, 10, 10));
  // Disabling the control outranks the selection: tab 0 is still the current one but loses its
  // selected colour like the other.
  tabs.Enable(false);
  EXPECT_EQ(tabs.tabTextColor(0), QColor(150, 150, 150));
  EXPECT_EQ(tabs.tabTextColor(1), QColor(150, 150, 150));
  EXPECT_EQ(tabs.HoveredTab(), -1) << "no hover without a mouse-over colour";
}

TEST(TabCtrlEx, HoveredTabTakesTheMouseOverColour) {
  CTabCtrlEx tabs;
  tabs.addTab("Positions");
  tabs.addTab("Durée");
  tabs.SetNormalColor(qRgb(10, 10, 10));
  tabs.SetMouseOverColor(qRgb(255, 204, 0));
  tabs.show();
  // Tab 0 is made current so that tab 1 starts in the normal colour, and a change of its colour
  // can only come from the hover.
  tabs.setCurrentIndex(0);
  QTest::mouseMove(&tabs, tabs.tabRect(1).center());
  // The move is also built by hand and sent directly, so it is handled before sendEvent returns
  // and the checks need not wait for the window system.
  QMouseEvent move(QEvent::MouseMove, QPointF(tabs.tabRect(1).center()),
                   tabs.mapToGlobal(QPointF(tabs.tabRect(1).center())), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&tabs, &move);
  EXPECT_EQ(tabs.HoveredTab(), 1);
  EXPECT_EQ(tabs.tabTextColor(1), QColor(255, 204, 0));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&tabs, &leave);
  EXPECT_EQ(tabs.HoveredTab(), -1);
  EXPECT_EQ(tabs.tabTextColor(1), QColor(10, 10, 10));
}

TEST(ProgressCtrlEx, TextsOfPositionsPercentagesAndTimes) {
  CProgressCtrlEx bar;
  bar.SetRange(0, 100);
  struct Case {
    double position;
    const wchar_t* text;
  };
  // In double arithmetic 29 / 100 * 100 gives 28.999999999999996, and 57 falls just short in the
  // same way, so plain truncation would show 28% and 56%. Rounding to the nearest is no answer
  // either, as 99.9 has to show 99% and not a finished 100%.
  for (const Case& c : {Case{29, L"29%"}, Case{42, L"42%"}, Case{57, L"57%"}, Case{100, L"100%"},
                        Case{0, L"0%"}, Case{99.9, L"99%"}}) {
    bar.SetPos(c.position);
    EXPECT_EQ(bar.DisplayText(), c.text) << c.position;
  }
  bar.SetRange(0, 1);
  bar.SetPos(0.29);
  EXPECT_EQ(bar.DisplayText(), L"29%");
  bar.SetRange(0, 100);
  bar.SetPos(42);
  // In time mode the text is the position itself, in seconds with three decimals, and not its
  // share of the range.
  bar.m_timeMode = 1;
  EXPECT_EQ(bar.DisplayText(), L"42.000 s");
  bar.SetPos(29);
  // The test does not reset the time mode set above, yet the percent text with two decimals is
  // what appears.
  bar.SetPercentText();
  EXPECT_EQ(bar.DisplayText(), L"29.00 %");
  bar.SetShowText(false);
  EXPECT_EQ(bar.DisplayText(), L"");
}

TEST(ProgressCtrlEx, GradientBandsAndFilledPixels) {
  CProgressCtrlEx bar;
  bar.resize(510, 20);
  bar.m_gradient = 1;
  bar.SetRange(0, 100);
  bar.SetPos(50);
  // Half of the range fills 255 of the 510 pixels. The 128 bands expected agree with bands 2
  // pixels wide, the last one begun but not complete: 255 / 2 = 127.5, rounded up.
  EXPECT_EQ(bar.GradientBandsDrawn(510), 128);
  EXPECT_EQ(bar.GradientBandColour(0), 0x0000FFu);
  // The low byte is red and the high one blue. Band 0 is pure red (255), and by band 127 red has
  // dropped to 0x80 = 128 while blue has risen to 0x7F = 127, one unit a band.
  EXPECT_EQ(bar.GradientBandColour(127), 0x7F0080u);
  // The text is switched off so that none of its pixels can fall on the points sampled below.
  bar.SetShowText(false);
  const QImage image = bar.grab().toImage();
  EXPECT_EQ(QColor(image.pixel(1, 10)), QColor(255, 0, 0)) << "the first band is red";
  EXPECT_EQ(image.pixel(400, 10), bar.palette().color(QPalette::Base).rgb()) << "unfilled";

  bar.m_gradient = 0;
  bar.SetBarColor(0x00FF00);
  bar.SetBkColor(0xFFFFFF);
  bar.SetPos(29);
  const QImage plain = bar.grab().toImage();
  // 510 * 29 / 100 is 147.9, cut to 147, so the filled columns are 0 to 146 and this is the last
  // of them.
  EXPECT_EQ(QColor(plain.pixel(146, 10)), QColor(0, 255, 0));
  EXPECT_EQ(QColor(plain.pixel(149, 10)), QColor(255, 255, 255)) << "29% of 510 is 147 pixels";
}

// A moving bar repaints itself only: the window behind it is painted again only where the
// bar, with no range, paints nothing.
TEST(ProgressCtrlEx, AMovingBarDoesNotRepaintTheWindowBehindIt) {
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      // False lets the event go on to the widget, which still paints normally; the filter only
      // counts.
      return false;
    }
  };
  QWidget window;
  window.resize(400, 100);
  auto* bar = new CProgressCtrlEx(&window);
  bar->setGeometry(20, 40, 300, 20);
  PaintCounter behind, own;
  window.installEventFilter(&behind);
  bar->installEventFilter(&own);
  window.show();
  // The first paints belong to showing the window. They are waited for and processed here, or they
  // would fall into the counts taken later.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::processEvents();

  bar->SetRange(0, 100);
  QCoreApplication::processEvents();
  // Giving the bar a range changes what it draws, so that repaint is processed first and the
  // counters start from zero for the moves alone.
  behind.paints = own.paints = 0;
  bar->SetPos(25);
  bar->SetPos(50);
  QCoreApplication::processEvents();
  EXPECT_EQ(own.paints, 1) << "two moves between two passes of events: painted once";
  EXPECT_EQ(behind.paints, 0);
  const QImage image = window.grab().toImage();
  // At 50 of 100 the bar, which starts at x = 20 and is 300 wide, is filled up to x = 170. The
  // points at 120 and 270 lie on either side of that edge, at mid-height of the bar.
  EXPECT_NE(image.pixel(20 + 100, 50), image.pixel(20 + 250, 50)) << "filled and unfilled parts";

  // With an empty range the bar leaves its area unpainted, so the window has to supply what is
  // seen there. The paints caused by this change are processed and discarded before the forced
  // repaint is counted.
  bar->SetRange(0, 0);
  QCoreApplication::processEvents();
  behind.paints = 0;
  bar->repaint();
  EXPECT_GE(behind.paints, 1);
}

TEST(ProgressCtrlEx, CancelRequestIsAnsweredOnce) {
  CProgressCtrlEx bar;
  bar.m_cancel = 1;
  // Reading the request clears it, so a caller that asks twice sees the cancel only the first
  // time.
  EXPECT_TRUE(bar.IsCancelled());
  EXPECT_FALSE(bar.IsCancelled());
  bar.show();
  QTest::keyClick(&bar, Qt::Key_Escape);
  // PumpMessages tells of the cancel without using it up: the IsCancelled after it still answers
  // true, and only that call clears the request.
  EXPECT_TRUE(bar.PumpMessages());
  EXPECT_TRUE(bar.IsCancelled());
  EXPECT_FALSE(bar.IsCancelled());
}

// Error items that count their destructions.
struct CountedItem : CErrorItem {
  CountedItem(std::wstring text, int kind, int help, int* deaths)
      : CErrorItem(std::move(text), kind, help), deaths(deaths) {}
  ~CountedItem() override { ++*deaths; }
  // Points to a counter of the test, which has to outlive the item because the destructor writes
  // through it.
  int* deaths;
};

TEST(ErrorListDialog, ShowsTheItemsAndDeletesThemWhenDestroyed) {
  int deaths = 0;
  // The test never deletes these items, since the dialog does. Kind 0 is expected to show the
  // warning icon and kind 1 the error icon.
  std::vector<CErrorItem*> items{new CountedItem(L"Liaison non définie", 0, -1, &deaths),
                                 new CountedItem(L"Pièce sans masse\nvérifier", 1, 12, &deaths)};
  {
    CDlgGlobalErrors dialog;
    dialog.SetError(&items);
    dialog.SetLabel(L"Les évènements suivants");
    dialog.show();
    auto* list = kinomat::FindControl<QListWidget>(&dialog, CDlgGlobalErrors::IDC_LIST);
    auto* label = kinomat::FindControl<QLabel>(&dialog, CDlgGlobalErrors::IDC_LABEL);
    ASSERT_TRUE(list && label);
    EXPECT_NE(kinomat::FindControl(&dialog, CDlgGlobalErrors::IDOK), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Informations");
    EXPECT_EQ(label->text(), "Les évènements suivants");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Pièce sans masse\nvérifier");
    EXPECT_EQ(list->item(0)->data(Qt::UserRole + 1).toInt(), CDlgGlobalErrors::kWarningIcon);
    EXPECT_EQ(list->item(1)->data(Qt::UserRole + 1).toInt(), CDlgGlobalErrors::kErrorIcon);
    dialog.accept();
    // Closed, the dialog still holds its items until it is destroyed.
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(items.size(), 2u);
  }
  // Destroyed, it deleted every item through its virtual destructor and emptied the array.
  EXPECT_EQ(deaths, 2);
  EXPECT_TRUE(items.empty());
}

TEST(ErrorListDialog, DeletesItsItemsEvenWhenNeverShown) {
  int deaths = 0;
  std::vector<CErrorItem*> items{new CountedItem(L"a", 0, -1, &deaths)};
  {
    CDlgGlobalErrors dialog;
    // The array is handed over by address and emptied by the dialog's destructor, so it must be
    // declared before the dialog. Here neither show nor accept is called, which leaves the
    // destructor as the only place for the deletion.
    dialog.SetError(&items);
  }
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(items.empty());
}

TEST(ErrorListDialog, WithoutLabelTheTextIsEmpty) {
  CDlgGlobalErrors dialog;
  dialog.show();
  EXPECT_EQ(kinomat::FindControl<QLabel>(&dialog, CDlgGlobalErrors::IDC_LABEL)->text(), "");
}

TEST(ErrorListDialog, DoubleClickOpensTheItemsHelpContext) {
  auto recording = std::make_shared<tvk::help::RecordingHelpService>();
  // The service is shared by the whole process. The earlier one is kept and put back after the
  // clicks, so that later tests do not write into this recording.
  auto previous = tvk::help::SetHelpService(recording);
  std::vector<CErrorItem*> items{new CErrorItem(L"a", 0, -1), new CErrorItem(L"b", 1, 12)};
  CDlgGlobalErrors dialog;
  dialog.SetError(&items);
  dialog.SetHelpFile(L"/opt/torvik/torvik.chm");
  dialog.show();
  auto* list = kinomat::FindControl<QListWidget>(&dialog, CDlgGlobalErrors::IDC_LIST);
  QApplication::processEvents();
  for (int row : {0, 1}) {
    const QRect at = list->visualItemRect(list->item(row));
    ASSERT_FALSE(at.isEmpty());
    // A real double click arrives as press, release and then the double-click event, so the list
    // is given the same sequence.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
  }
  // Row 5 is past the two rows and must be ignored.
  dialog.OpenHelpOfRow(5);
  tvk::help::SetHelpService(previous);
  const auto requests = recording->Requests();
  // Three attempts leave one request: row 0 has the help context -1, which stands for no help, row
  // 5 does not exist, and only row 1 with context 12 gets through.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].context, 12u);
  EXPECT_EQ(requests[0].helpFile, std::filesystem::path("/opt/torvik/torvik.chm"));
}

TEST(ErrorListDialog, HelpFileFromARegistryValue) {
  UseFreshConfigHome();
  CKey key;
  ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home"));
  ASSERT_TRUE(key.SetStringValue(L"/opt/torvik", L"DLLPath"));
  CDlgGlobalErrors dialog;
  dialog.SetHelpFile(HKEY_LOCAL_MACHINE, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home",
                     L"DLLPath", L"torvik.chm");
  EXPECT_EQ(dialog.GetHelpFile(), L"/opt/torvik/torvik.chm");
  // The same folder with a closing slash must give the same path, without a doubled separator.
  ASSERT_TRUE(key.SetStringValue(L"/opt/torvik/", L"DLLPath"));
  dialog.SetHelpFile(HKEY_LOCAL_MACHINE, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home",
                     L"DLLPath", L"torvik.chm");
  EXPECT_EQ(dialog.GetHelpFile(), L"/opt/torvik/torvik.chm");
  // When the value cannot be read the bare file name is used, and the path found by the previous
  // call does not linger.
  dialog.SetHelpFile(HKEY_LOCAL_MACHINE, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home",
                     L"Missing", L"torvik.chm");
  EXPECT_EQ(dialog.GetHelpFile(), L"torvik.chm");
}

}  // namespace

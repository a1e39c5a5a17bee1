// The position group of the consultation windows offscreen, controls found by identifier:
// the step buttons wrap at both ends, the "Fin" tooltip names the last index, a typed
// position outside the records moves nothing, and "Auto" hides the steps and sets the period.
#include "addin/results/consult_geometry.h"
#include "addin/ui/position_group.h"
#include "platform/tests/qt_test_app.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace torvik_10102006;

namespace {

template <class W>
W* Find(QWidget& parent, int id)
{
  return parent.findChild<W*>(QString::number(id));
}

struct PositionGroupTest : ::testing::Test {
  CPositionGroup group;
  std::vector<int> moves;
  void SetUp() override
  {
    group.onPosition = [this](int p) { moves.push_back(p); };
    group.SetLast(36);
  }
};

}  // namespace

TEST(PositionGroup, TheLastButtonSaysFinAloneBeforeAnyComputation)
{
  CPositionGroup fresh;
  EXPECT_EQ(Find<QPushButton>(fresh, 1179)->toolTip(), QString("Fin"));
  fresh.SetLast(0);
  EXPECT_EQ(Find<QPushButton>(fresh, 1179)->toolTip(), QString("Fin [0]"));
}

TEST_F(PositionGroupTest, StepButtonsWrapAtBothEnds)
{
  ASSERT_NE(Find<QPushButton>(group, 1179), nullptr);
  EXPECT_EQ(Find<QPushButton>(group, 1179)->toolTip(), QString("Fin [36]"));
  // Four steps up of the interval's arrows.
  for (int i = 0; i < 4; ++i) Find<QWidget>(group, 1010)->findChild<QToolButton*>("up")->click();
  EXPECT_EQ(Find<QLineEdit>(group, 1230)->text(), QString("5"));
  Find<QPushButton>(group, 1179)->click();  // last
  Find<QPushButton>(group, 1178)->click();  // next past the last: 0
  Find<QPushButton>(group, 1178)->click();  // 5
  Find<QPushButton>(group, 1177)->click();  // 0
  Find<QPushButton>(group, 1177)->click();  // below 0: the last
  Find<QPushButton>(group, 1176)->click();  // first
  EXPECT_EQ(moves, (std::vector<int>{36, 0, 5, 0, 36, 0}));
  EXPECT_EQ(Find<QLineEdit>(group, 1092)->text(), QString("0"));
}

// The interval's arrows show no number of their own; the steps go by the number typed in the
// interval's edit, which takes no number past 100, and the arrows step that number.
TEST_F(PositionGroupTest, TheStepsGoByTheIntervalTyped)
{
  auto* edit = Find<QLineEdit>(group, 1230);
  auto* arrows = Find<QWidget>(group, 1010);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(arrows, nullptr);
  EXPECT_TRUE(arrows->findChildren<QLineEdit*>().isEmpty());
  struct Case {
    const char* typed;
    const char* kept;
    int ups;            ///< arrow clicks up (down when negative) after typing
    const char* after;  ///< the edit after the clicks
    int next;           ///< the position after "Avance rapide" from 0
  } cases[] = {{"7", "7", 0, "7", 7},      {"150", "15", 0, "15", 15}, {"15", "15", 2, "17", 17},
               {"3", "3", -5, "1", 1},     {"99", "99", 3, "100", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    group.GoFirst();
    edit->selectAll();
    QTest::keyClicks(edit, c.typed);
    EXPECT_EQ(edit->text(), QString(c.kept));
    for (int i = 0; i < std::abs(c.ups); ++i) arrows->findChild<QToolButton*>(c.ups > 0 ? "up" : "down")->click();
    EXPECT_EQ(edit->text(), QString(c.after));
    Find<QPushButton>(group, 1178)->click();
    EXPECT_EQ(group.GetPosition(), c.next);
  }
}

TEST_F(PositionGroupTest, TypedPositionsOutsideTheRecordsMoveNothing)
{
  auto* edit = Find<QLineEdit>(group, 1092);
  ASSERT_NE(edit, nullptr);
  // Each text arrives whole, as pasted.
  for (const char* text : {"abc", "100001", "37", "-1", ""}) {
    edit->setText(text);
    emit edit->textEdited(edit->text());
  }
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(group.GetPosition(), 0);
  edit->selectAll();
  QTest::keyClicks(edit, "12");
  EXPECT_EQ(group.GetPosition(), 12);
  // A shorter study brings the position back within its records.
  group.SetLast(10);
  EXPECT_EQ(group.GetPosition(), 10);
  EXPECT_EQ(Find<QPushButton>(group, 1179)->toolTip(), QString("Fin [10]"));
}

TEST_F(PositionGroupTest, AutoHidesTheStepsAndFollowsTheSpeed)
{
  group.show();
  auto* slider = Find<QSlider>(group, 1100);
  ASSERT_NE(slider, nullptr);
  EXPECT_FALSE(slider->isVisible());
  Find<QPushButton>(group, 1191)->click();
  EXPECT_TRUE(group.IsAnimating());
  EXPECT_TRUE(slider->isVisible());
  EXPECT_FALSE(Find<QPushButton>(group, 1178)->isVisible());
  EXPECT_FALSE(Find<QLineEdit>(group, 1092)->isEnabled());
  struct {
    int speed, period;
  } cases[] = {{0, 1501}, {50, 751}, {100, 1}};
  for (auto c : cases) {
    slider->setValue(c.speed);
    EXPECT_EQ(group.GetTimerPeriod(), c.period);
  }
  group.periodForSpeed = IsolationTimerPeriod;
  slider->setValue(50);
  EXPECT_EQ(group.GetTimerPeriod(), 251);
  Find<QPushButton>(group, 1191)->click();
  EXPECT_FALSE(group.IsAnimating());
  EXPECT_TRUE(Find<QPushButton>(group, 1178)->isVisible());
  EXPECT_FALSE(slider->isVisible());
}

TEST_F(PositionGroupTest, TheSpeedStartsAtItsTopAndTheMiddleStepsRepeatWhileHeld)
{
  EXPECT_EQ(group.GetSpeed(), 100);
  EXPECT_EQ(group.GetTimerPeriod(), 1);
  for (int id : {1176, 1177, 1178, 1179}) {
    auto* button = Find<QPushButton>(group, id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(button->autoRepeat(), id == 1177 || id == 1178) << id;
  }
}

// The step buttons show the set's icons of the player's buttons: normal, pushed and disabled.
TEST_F(PositionGroupTest, TheStepButtonsTakeTheirThreeIcons)
{
  const auto set = [](int id) { return pictures::Bitmap(pictures::PictureOwner::Torvik, id, 16).toImage(); };
  const auto shown = [](const QAbstractButton& button) { return button.icon().pixmap(16, 16).toImage(); };
  const struct {
    int control, normal, pushed, disabled;
  } buttons[] = {{1176, 17891, 18025, 18026}, {1177, 17898, 18029, 18030}, {1178, 17893, 18031, 18032},
                 {1179, 17892, 18027, 18028}};
  for (const auto& b : buttons) {
    auto* button = Find<CButtonST>(group, b.control);
    ASSERT_NE(button, nullptr) << b.control;
    EXPECT_EQ(shown(*button), set(b.normal)) << b.control;
    button->SetCheck(1);
    EXPECT_EQ(shown(*button), set(b.pushed)) << b.control;
    button->SetCheck(0);
    button->setEnabled(false);
    EXPECT_EQ(shown(*button), set(b.disabled)) << b.control;
    button->setEnabled(true);
    EXPECT_EQ(shown(*button), set(b.normal)) << b.control;
  }
}

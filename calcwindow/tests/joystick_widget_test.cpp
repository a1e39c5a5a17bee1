// The joystick control through a scripted device: deflections, the scroll messages and their
// framing, the Y axis reversed, joystick 2 alone, and the system's device without joystick.
#include "numeric_controls/control_message.h"
#include "numeric_controls/joystick.h"
#include "platform/tests/qt_test_app.h"
#include "scripted_joysticks.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

/// A window that records the control messages it receives: (message, first parameter).
class Recorder : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<std::pair<int, qintptr>> received;

 protected:
  bool event(QEvent* e) override
  {
    // The type test must come first, since it is what makes the static_cast below valid. Other
    // events go on to QWidget.
    if (e->type() != kinomat::CControlMessage::EventType()) return QWidget::event(e);
    const auto* message = static_cast<kinomat::CControlMessage*>(e);
    received.emplace_back(message->Message(), message->WParam());
    return true;
  }
};

// The five values differ, so a recorded number tells which notification arrived. Bind passes them
// in this order.
constexpr int kBegin = 33690, kEnd = 33691, kNegative = 23690, kPositive = 23691, kEndScroll = 23692;
using Received = std::vector<std::pair<int, qintptr>>;

class JoystickCtrlTest : public JoystickTest {
 protected:
  JoystickCtrlTest() : control(&parent) {}
  /// A control polled by the joysticks present, axis slot bound to it.
  void Bind(int slot, unsigned char expectedSet)
  {
    // A failed ASSERT leaves only Bind, not the test that called it.
    ASSERT_EQ(joystick.Init(&parent), expectedSet);
    joystick.SetScrollMsgs(kBegin, kEnd, kNegative, kPositive, kEndScroll);
    joystick.AddControl(&control);
    // Index 0 is the control just added. Slots run x, y, z for the first joystick (0 to 2), then
    // for the second, whose z is slot 5.
    joystick.SetData(slot, 0);
  }
  // The parent must be declared before the control. Members are destroyed in reverse order, so the
  // control detaches itself first; otherwise the parent would try to delete a child that is a
  // member.
  Recorder parent;
  Recorder control;
  CJoystickCtrl joystick;
};

TEST_F(JoystickCtrlTest, PositionsBecomeDeflectionsWithADeadZoneAroundTheCentre)
{
  // The cases fit steps of 4096: steps 0 to 4 give -5 to -1, steps 5 to 9 give 0, and steps 10 to
  // 15 give 1 to 6. For example, 45056 is step 11 and gives 2. The range is therefore uneven, from
  // -5 to 6.
  const std::pair<unsigned, int> cases[] = {{0, -5},     {4095, -5}, {4096, -4}, {20479, -1}, {20480, 0},
                                            {32767, 0},  {40959, 0}, {40960, 1}, {45056, 2},  {65535, 6}};
  for (const auto& [position, deflection] : cases) EXPECT_EQ(CJoystickCtrl::DeflectionOf(position), deflection) << position;
}

TEST_F(JoystickCtrlTest, FullNegativeXScrollsNegativeOnEveryPollAndOneEndWhenReleased)
{
  joysticks->sticks[0] = kinomat::JoystickPosition{0, 32767, 32767};
  Bind(0, 1);
  joystick.UpdateStatus();
  joystick.UpdateStatus();
  // The direction is in the message and the parameter holds the size without sign, so -5 arrives
  // as 5. The parent gets a begin and an end for each poll.
  EXPECT_EQ(control.received, (Received{{kNegative, 5}, {kNegative, 5}}));
  EXPECT_EQ(parent.received, (Received{{kBegin, 0}, {kEnd, 0}, {kBegin, 0}, {kEnd, 0}}));
  joysticks->sticks[0]->x = 32767;
  control.received.clear();
  joystick.UpdateStatus();
  joystick.UpdateStatus();
  // The first centred poll ends the scroll and the second stays silent.
  EXPECT_EQ(control.received, (Received{{kEndScroll, 0}}));
}

TEST_F(JoystickCtrlTest, TheYAxisPushedForwardScrollsPositive)
{
  joysticks->sticks[0] = kinomat::JoystickPosition{32767, 0, 32767};
  Bind(1, 1);
  joystick.UpdateStatus();
  joysticks->sticks[0]->y = 65535;  // pulled back
  joystick.UpdateStatus();
  // Position 0 deflects by -5 but scrolls positive. Going straight to 65535 gives 6 the other way,
  // with no end message in between.
  EXPECT_EQ(control.received, (Received{{kPositive, 5}, {kNegative, 6}}));
}

TEST_F(JoystickCtrlTest, OnlyJoystickTwoConnectedGivesTwoAndPollsItsSlots)
{
  joysticks->sticks[1] = kinomat::JoystickPosition{32767, 32767, 0};
  Bind(5, 2);  // J2z
  // This slot shares the control, so a message from it would show up as an extra entry.
  joystick.SetData(2, 0);  // J1z: no such joystick, never polled
  joystick.UpdateStatus();
  EXPECT_EQ(control.received, (Received{{kNegative, 5}}));
  EXPECT_EQ(joystick.GetDeflection(2), 0);
  EXPECT_EQ(joystick.GetDeflection(5), -5);
}

TEST_F(JoystickCtrlTest, WithoutAnyDeviceInitGivesZeroAndNothingIsSent)
{
  Bind(0, 0);
  joystick.UpdateStatus();
  EXPECT_TRUE(control.received.empty());
  // Without a joystick even the begin and end messages are left out.
  EXPECT_TRUE(parent.received.empty());
}

TEST_F(JoystickCtrlTest, AnAxisBoundToNoControlIsPolledButSendsNothing)
{
  joysticks->sticks[0] = kinomat::JoystickPosition{0, 0, 0};
  Bind(0, 1);
  // Index -1 unbinds the axis, yet its deflection is still read.
  joystick.SetData(0, -1);
  joystick.UpdateStatus();
  EXPECT_EQ(joystick.GetDeflection(0), -5);
  EXPECT_TRUE(control.received.empty());
}

TEST(SystemJoysticks, AJoystickTheSystemHasNotGotDoesNotAnswer)
{
  const auto device = kinomat::MakeSystemJoystickDevice();
  const int count = device->DeviceCount();
  EXPECT_GE(count, 0);
  kinomat::JoystickPosition position;
  unsigned caps = 0;
  // The count depends on the machine, so only ids from it up to 1 are tried. With two or more
  // devices the loop does nothing.
  for (int id = count; id < 2; ++id) {
    EXPECT_FALSE(device->ReadPosition(id, position)) << id;
    EXPECT_FALSE(device->ReadCaps(id, caps)) << id;
  }
}

}  // namespace

// The icon button (icons by state, hand cursor, tooltip, auto-repeat) and the colour picker.
#include "shared/controls/buttonst.h"

#include "platform/tests/qt_test_app.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QIcon filled(Qt::GlobalColor colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

QRgb iconColour(const QAbstractButton& button) { return button.icon().pixmap(16, 16).toImage().pixel(8, 8); }

TEST(ButtonST, ShowsTheIconOfItsStateWithTheHandCursorAndTip) {
  CButtonST button;
  button.SetIcon(filled(Qt::red), filled(Qt::green), filled(Qt::gray));
  button.SetTooltipText(L"Animer");
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(button.toolTip(), QStringLiteral("Animer"));
  EXPECT_EQ(iconColour(button), QColor(Qt::red).rgb());
  button.SetCheck(1);
  EXPECT_EQ(iconColour(button), QColor(Qt::green).rgb());
  button.setEnabled(false);
  EXPECT_EQ(iconColour(button), QColor(Qt::gray).rgb());
}

TEST(ButtonST, RepeatsItsCommandWhileHeldAndSendsOneOnAClick) {
  CButtonST button;
  button.ActivateAutoRepeat(true);
  QSignalSpy clicks(&button, &QAbstractButton::clicked);
  QTest::mousePress(&button, Qt::LeftButton);
  QTest::qWait(450);
  QTest::mouseRelease(&button, Qt::LeftButton);
  EXPECT_GE(clicks.count(), 2);
  CButtonST single;
  QSignalSpy once(&single, &QAbstractButton::clicked);
  QTest::mouseClick(&single, Qt::LeftButton);
  EXPECT_EQ(once.count(), 1);
}

TEST(ColourPickerXP, KeepsTheChosenColourAndReportsTheEndOfAChoice) {
  CColourPickerXP picker;
  picker.SetColor(0x123456);
  auto previous = CColourPickerXP::SetChooser([](CColourPickerXP&, CColourPickerXP::COLORREF& c) {
    c = 0x0000FF;
    return true;
  });
  QSignalSpy ended(&picker, &CColourPickerXP::colourChosen);
  QTest::mouseClick(&picker, Qt::LeftButton);
  EXPECT_EQ(picker.GetColor(), 0x0000FFu);
  EXPECT_EQ(ended.count(), 1);
  CColourPickerXP::SetChooser([](CColourPickerXP&, CColourPickerXP::COLORREF&) { return false; });
  picker.Choose();
  EXPECT_EQ(picker.GetColor(), 0x0000FFu);
  EXPECT_EQ(ended.count(), 1);
  CColourPickerXP::SetChooser(previous);
}

}  // namespace

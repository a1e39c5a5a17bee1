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

TEST(ButtonST, ShowsTheIconOfItsStateWithTheCursorItsOwnerGivesAndTip) {
  CButtonST button;
  button.SetIcon(filled(Qt::red), filled(Qt::green), filled(Qt::gray));
  button.SetTooltipText(L"Animer");
  // No cursor of its own: the arrow until the owner gives the hand.
  EXPECT_FALSE(button.testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
  button.SetBtnCursor();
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

// The pixels a button's text draws: the button with its text against the same button with a
// blank text.
int TextPixels(QPushButton& button, const QString& text) {
  button.setText(text);
  const QImage with = button.grab().toImage();
  button.setText(" ");
  const QImage without = button.grab().toImage();
  int count = 0;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) count += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
  }
  return count;
}

// A colour button's text is read beside its colour, never painted over: laid out at the size
// it asks for, it draws about as many pixels as a plain button at its own, whatever the
// colour; without a text the colour fills the face. The texts of "Symboles" and of the
// component's property window.
TEST(ColourPickerXP, ShowsItsTextBesideItsColour) {
  for (const char* text : {"Repère", "Pièces", "Axes centraux", "Temporaires", "Couleur..."}) {
    const QString shown = QString::fromUtf8(text);
    QPushButton plain(shown);
    plain.resize(plain.sizeHint());
    const int plainPixels = TextPixels(plain, shown);
    ASSERT_GT(plainPixels, 20) << text;
    for (const CColourPickerXP::COLORREF colour : {0x000000u, 0xFFFFFFu, 0x0000FFu}) {
      CColourPickerXP picker;
      picker.setText(shown);
      picker.resize(picker.sizeHint());
      picker.SetColor(colour);
      EXPECT_GE(TextPixels(picker, shown), plainPixels * 9 / 10) << text << " on " << colour;
      // The colour shows in the square on the left.
      picker.setText(shown);
      const QImage image = picker.grab().toImage();
      const int side = picker.height() - 2 * CColourPickerXP::kSwatchMargin;
      const QColor inSquare = image.pixelColor(CColourPickerXP::kSwatchMargin + side / 2, picker.height() / 2);
      EXPECT_EQ(inSquare, QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF))) << text;
    }
  }
  CColourPickerXP bare;
  bare.resize(60, 24);
  bare.SetColor(0x00FF00u);
  EXPECT_EQ(bare.grab().toImage().pixelColor(30, 12), QColor(0, 255, 0));
}

}  // namespace

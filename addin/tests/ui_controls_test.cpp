// The small controls, the drawing helpers and the panels offscreen: the value edit's texts
// and colours, the password edit, the picked-objects list's Delete record and notices, the
// kind bar, the browse button, the colour arithmetic, the rollup's height, the collapsing
// panel's transition, the resizing dialog variant and the high-resolution timer.
#include "addin/ui/controls/draw_helpers.h"
#include "addin/ui/controls/panels.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/controls/tip_and_image.h"
#include "numeric_controls/browse_button.h"
#include "platform/tests/qt_test_app.h"
#include "platform/ui/message_service.h"
#include "shared/controls/control_message.h"
#include "shared/pictures/pictures.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include "shared/pictures/pictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <tuple>
#include <vector>

using namespace torvik_10102006;

TEST(DbleEdit, ANumberIsGreenAnythingElseRedAndKeepsTheValue)
{
  CDbleEdit edit;
  edit.show();
  edit.SetValue(2);
  edit.selectAll();
  // One change: the pasted text.
  QApplication::clipboard()->setText("1.5x");
  QTest::keySequence(&edit, QKeySequence::Paste);
  EXPECT_EQ(edit.text(), QString("1.5x"));
  EXPECT_TRUE(edit.IsInvalid());
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(CDbleEdit::kInvalidText));
  EXPECT_EQ(edit.GetValue(), 2.0);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_FALSE(edit.IsInvalid());
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(CDbleEdit::kValidText));
  EXPECT_EQ(edit.GetValue(), 1.5);
  edit.SetReadOnly(true);
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(CDbleEdit::kReadOnlyText));
}

TEST(DbleEdit, ValuesAreShownWithADecimalPoint)
{
  struct Case {
    double value;
    const char* text;
  };
  CDbleEdit edit;
  for (const Case& c : {Case{1e-13, "0"}, Case{2.5e-7, "2.5E-07"}, Case{3, "3.000000"}, Case{-0.125, "-0.125000"},
                        Case{0, "0"}}) {
    edit.SetValue(c.value);
    EXPECT_EQ(edit.text(), QString(c.text)) << c.value;
    // The text set here is not read back: the value is exactly the one given.
    EXPECT_EQ(edit.GetValue(), std::abs(c.value) < 1e-12 ? 0.0 : c.value) << c.value;
  }
}

TEST(SecureEdit, TheWindowShowsMasksAndTheRealTextStaysInTheObject)
{
  CSecureEdit edit;
  edit.show();
  QTest::keyClicks(&edit, "abc");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.m_strRealText, L"ab");
  EXPECT_EQ(edit.text(), QString(2, QChar(CSecureEdit::kMask)));
  edit.selectAll();
  QTest::keyClicks(&edit, "x");
  EXPECT_EQ(edit.m_strRealText, L"x");
  EXPECT_EQ(edit.text(), QString(1, QChar(CSecureEdit::kMask)));
  edit.SetPasswordText(L"secret");
  EXPECT_EQ(edit.text().size(), 6);
  QTest::keyClick(&edit, Qt::Key_End);
  QTest::keyClicks(&edit, "9");
  EXPECT_EQ(edit.m_strRealText, L"secret9");
}

TEST(SymbolList, DeleteRecordsTheRemovedItemsByTheirFormerIndices)
{
  CSymbolList list;
  list.show();
  for (const wchar_t* name : {L"Bati<1>", L"Manivelle<1>", L"Bielle<1>", L"Balancier<1>", L"Pivot1"}) list.AddItem(name);
  list.SetItemValue(3, 44);
  QSignalSpy deleted(&list, &CSymbolList::deleted);
  list.SetItemSelected(1, true);
  list.SetItemSelected(3, true);
  QTest::keyClick(&list, Qt::Key_Delete);
  ASSERT_EQ(deleted.count(), 1);
  EXPECT_EQ(deleted[0][0].toInt(), 32872);
  std::vector<int> keys;
  ASSERT_EQ(list.GetKeys(keys), 2);
  EXPECT_EQ(keys, (std::vector<int>{1, 3}));
  EXPECT_EQ(list.GetItemLabel(3), L"Balancier<1>");
  EXPECT_EQ(list.GetItemValue(3), 44);
  EXPECT_EQ(list.count(), 3);
  // Nothing selected: the record stays; with the key off nothing happens.
  list.clearSelection();
  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_EQ(list.GetKeys(keys), 2);
  list.EnableDeleteKey(false);
  list.SetItemSelected(0, true);
  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.FindItemText(-1, L"Pivot1"), 2);
  EXPECT_EQ(list.FindItemText(2, L"Pivot1"), -1);
}

TEST(SymbolList, ABurstOfSelectionChangesGivesOneCommandAfterItsNotices)
{
  CSymbolList list;
  list.show();
  for (const wchar_t* name : {L"a", L"b", L"c", L"d"}) list.AddItem(name);
  list.SetNotifyCommand(1400);
  QSignalSpy notices(&list, &CSymbolList::itemChangeNotice);
  QSignalSpy commands(&list, &CSymbolList::notifyCommand);
  for (int i = 0; i < 3; ++i) list.SetItemSelected(i, true);
  EXPECT_EQ(notices.count(), 3);
  ASSERT_TRUE(commands.wait(2000));
  EXPECT_EQ(commands.count(), 1);
  EXPECT_EQ(commands[0][0].toInt(), 1400);
  // Checked icons are written once.
  EXPECT_TRUE(list.SetAllChecked(true));
  EXPECT_TRUE(list.IsItemChecked(2));
}

// The items' two pictures are bitmap 134 cut 24 pixels wide; another picture of the set
// replaces them, and an unknown one changes nothing.
TEST(SymbolList, TheItemsShowTheImagesOfItsIconBitmap)
{
  CSymbolList list;
  list.AddItem(L"Bati<1>");
  list.AddItem(L"Manivelle<1>");
  list.SetItemChecked(1, true);
  const QList<QPixmap> images = pictures::ImageList(pictures::PictureOwner::Torvik, 134);
  const auto shown = [&](int row) { return list.item(row)->icon().pixmap(QSize(24, 15)).toImage(); };
  EXPECT_EQ(shown(0), images[0].toImage());
  EXPECT_EQ(shown(1), images[1].toImage());
  ASSERT_TRUE(list.SetIconBitmap(18122, 16));  // the first two images of another strip
  const QList<QPixmap> rows = pictures::ImageList(pictures::PictureOwner::Torvik, 18122);
  EXPECT_EQ(list.item(1)->icon().pixmap(QSize(16, 16)).toImage(), rows[1].toImage());
  EXPECT_FALSE(list.SetIconBitmap(4242, 16));
  EXPECT_FALSE(list.SetIconBitmap(18164, 24));  // one icon: no two images of that width
  EXPECT_EQ(list.item(1)->icon().pixmap(QSize(16, 16)).toImage(), rows[1].toImage());
}

TEST(SymbolList, ABoxTickedByTheUserIsToldAndOneSetByTheOwnerIsNot)
{
  CSymbolList list;
  list.SetUserTicks(true);
  for (const wchar_t* name : {L"Coaxialité1", L"Coïncidence1"}) list.AddItem(name);
  QSignalSpy ticked(&list, &CSymbolList::ticked);
  EXPECT_TRUE(list.item(1)->flags() & Qt::ItemIsUserCheckable);
  // The user's click on the box, as the view's model sets it.
  list.model()->setData(list.model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
  ASSERT_EQ(ticked.count(), 1);
  EXPECT_EQ(ticked[0][0].toInt(), 1);
  EXPECT_TRUE(ticked[0][1].toBool());
  EXPECT_TRUE(list.IsItemChecked(1));
  // The owner's own ticks show, unheard.
  EXPECT_TRUE(list.SetItemChecked(0, true));
  EXPECT_TRUE(list.SetItemChecked(1, false));
  EXPECT_EQ(list.item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(list.item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(ticked.count(), 1);
  list.model()->setData(list.model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
  ASSERT_EQ(ticked.count(), 2);
  EXPECT_FALSE(ticked[1][1].toBool());
  EXPECT_FALSE(list.IsItemChecked(0));
}

TEST(TypeBar, DisablingEveryButtonKeepsTheCheckedOne)
{
  CTypeBarCtrl bar;
  ASSERT_TRUE(bar.CreateBar(17700, {17701, 17702, 17703}, true, QPixmap(), [](int id) {
    return std::wstring(L"Type ") + std::to_wstring(id) + std::wstring(100, L'.');
  }));
  EXPECT_EQ(bar.GetCheckedIndex(), -1);
  EXPECT_EQ(bar.GetCheckedCommand(), -1);
  bar.Button(1)->click();
  EXPECT_EQ(bar.GetCheckedIndex(), 1);
  EXPECT_EQ(bar.GetCheckedCommand(), 17702);
  bar.EnableAllButtons(false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bar.Button(i)->isEnabled(), i == 1) << i;
  EXPECT_EQ(bar.Button(0)->toolTip().size(), CTypeBarCtrl::kMaxTooltip);
  bar.Button(2)->setEnabled(true);
  bar.Button(2)->click();
  EXPECT_EQ(bar.GetCheckedIndex(), 2);
}

TEST(BrowseButton, OneIconOnlyIsRefusedAndClicksWaitForTheOwner)
{
  QPixmap picture(16, 16);
  picture.fill(Qt::blue);
  const QIcon icon(picture);
  QLineEdit edit;
  edit.resize(200, 24);
  edit.show();
  EXPECT_FALSE(AttachBrowseButton(&edit, 1391, icon, QIcon(), 18));
  EXPECT_EQ(FindBrowseButton(&edit), nullptr);
  ASSERT_TRUE(AttachBrowseButton(&edit, 1391, icon, icon, 18));
  CBrowseButton* button = FindBrowseButton(&edit);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->width(), 18);
  QSignalSpy commands(button, &CBrowseButton::command);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(commands.count(), 0);
  button->SetActive(true);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(commands.count(), 1);
  EXPECT_EQ(commands[0][0].toInt(), 1391);
  // Pressed on the button, released away from it: nothing.
  QTest::mousePress(button, Qt::LeftButton);
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-50, -50));
  EXPECT_EQ(commands.count(), 1);
  QLineEdit archive;
  ASSERT_TRUE(AttachTextButton(&archive, 777, "...", 24));
  EXPECT_EQ(FindBrowseButton(&archive)->text(), QString("..."));
}

TEST(BrowseButton, RaisedAtRestFlatWhenPressedAndIconsOnWhite)
{
  QLineEdit edit;
  edit.resize(200, 24);
  ASSERT_TRUE(AttachTextButton(&edit, 777, "...", 24));
  CBrowseButton* text = FindBrowseButton(&edit);
  const QPalette colours = text->palette();
  const int w = text->width(), h = text->height();
  // At rest: light upper-left edge, shadowed lower-right edge, the button face inside.
  QImage rest = text->grab().toImage();
  EXPECT_NE(rest.pixelColor(0, 0), rest.pixelColor(w - 1, h - 1));
  EXPECT_EQ(rest.pixel(2, 2), colours.color(QPalette::Button).rgb());
  // Pressed: flat, one frame colour all round.
  text->setDown(true);
  QImage down = text->grab().toImage();
  EXPECT_EQ(down.pixel(0, 0), colours.color(QPalette::Dark).rgb());
  EXPECT_EQ(down.pixel(w - 1, h - 1), colours.color(QPalette::Dark).rgb());
  EXPECT_EQ(down.pixel(1, 1), colours.color(QPalette::Button).rgb());

  QPixmap picture(16, 16);
  picture.fill(Qt::blue);
  QLineEdit field;
  field.resize(200, 24);
  ASSERT_TRUE(AttachBrowseButton(&field, 1391, QIcon(picture), QIcon(picture), 18));
  CBrowseButton* icon = FindBrowseButton(&field);
  icon->SetActive(true);
  // White, the icon from one pixel inside the right end and two from the top; pressed, it
  // moves one pixel down and right.
  const QImage still = icon->grab().toImage();
  EXPECT_EQ(still.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(still.pixelColor(icon->width() - 17, 2), QColor(Qt::blue));
  EXPECT_EQ(still.pixelColor(icon->width() - 17, 1), QColor(Qt::white));
  icon->setDown(true);
  const QImage pressed = icon->grab().toImage();
  EXPECT_EQ(pressed.pixelColor(icon->width() - 17, 2), QColor(Qt::white));
  EXPECT_EQ(pressed.pixelColor(icon->width() - 16, 3), QColor(Qt::blue));
}

TEST(Colours, HlsRoundTripsAndGreysAndFactors)
{
  int worst = 0;
  for (int r = 0; r < 256; r += 17) {
    for (int g = 0; g < 256; g += 17) {
      for (int b = 0; b < 256; b += 17) {
        const COLORREF c = static_cast<COLORREF>(r | (g << 8) | (b << 16));
        const COLORREF back = HlsToRgb(RgbToHls(c));
        for (int shift : {0, 8, 16}) {
          worst = std::max(worst, std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((back >> shift) & 0xFF)));
        }
      }
    }
  }
  // A byte of hue is 360/255 degrees: half of it moves a channel of a fully saturated
  // colour by up to 255 x (180/255) / 60 = 3, and the rounding of each byte by one more.
  EXPECT_LE(worst, 4);
  for (int grey : {0, 64, 128, 255}) {
    const COLORREF c = static_cast<COLORREF>(grey * 0x010101);
    const COLORREF hls = RgbToHls(c);
    EXPECT_EQ(hls & 0xFFu, 0u) << grey;
    EXPECT_EQ((hls >> 16) & 0xFFu, 0u) << grey;
    EXPECT_EQ(HlsToRgb(hls), c) << grey;
  }
  const COLORREF colour = 0x204080;
  struct Case {
    double factor;
    COLORREF lighter, darker;
  };
  for (const Case& c : {Case{1, 0xFFFFFF, 0}, Case{0, colour, colour}, Case{1.5, colour, colour}, Case{0.5, 0x8F9FBF, 0x102040}}) {
    EXPECT_EQ(LightenColor(colour, c.factor), c.lighter) << c.factor;
    EXPECT_EQ(DarkenColor(colour, c.factor), c.darker) << c.factor;
  }
}

TEST(Drawing, ArrowsAndTheBufferedRectangle)
{
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setBrush(Qt::black);
    DrawArrow(painter, 10, 5, 4, true);
  }
  // A downward arrow of 4 lines: 7, 5, 3, 1 pixels from the top.
  for (int line = 0; line < 4; ++line) {
    int black = 0;
    for (int x = 0; x < 20; ++x) black += image.pixelColor(x, 5 + line) == Qt::black;
    EXPECT_EQ(black, 7 - 2 * line) << line;
  }
  QImage target(30, 30, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    CBufferDC buffer(painter, QRect());
    EXPECT_EQ(buffer.Rect(), QRect(0, 0, 30, 30));
    buffer.Painter().fillRect(0, 0, 30, 30, Qt::green);
  }
  EXPECT_EQ(target.pixelColor(29, 29), QColor(Qt::green));
  // A spin pair pressed on its lower half reports that half.
  CEmbeddedButton spin(CEmbeddedButton::kSpin, QRect(0, 0, 16, 20));
  EXPECT_EQ(spin.Press(QPoint(8, 15)), static_cast<unsigned>(CEmbeddedButton::kLowerHalf));
  spin.Track(QPoint(8, 3));
  EXPECT_EQ(spin.State() & CEmbeddedButton::kPressedLower, 0u);
  spin.Track(QPoint(8, 15));
  EXPECT_NE(spin.State() & CEmbeddedButton::kPressedLower, 0u);
  EXPECT_EQ(spin.Release(QPoint(8, 15)), static_cast<unsigned>(CEmbeddedButton::kLowerHalf) | CEmbeddedButton::kSpin);
}

namespace {

// A window that records the control messages it receives (number, parameters).
class MessageSink : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<std::tuple<int, qintptr, qintptr>> received;
  std::function<void()> onMessage;

 protected:
  bool event(QEvent* event) override
  {
    if (event->type() != tvk::CControlMessage::EventType()) return QWidget::event(event);
    const auto* message = static_cast<const tvk::CControlMessage*>(event);
    received.emplace_back(message->Message(), message->WParam(), message->LParam());
    if (onMessage) onMessage();
    return true;
  }
};

QPixmap Filled(int width, int height, const QColor& colour)
{
  QPixmap picture(width, height);
  picture.fill(colour);
  return picture;
}

}  // namespace

TEST(EmbeddedButton, AHeldPressRepeatsItsCommandToTheOwnerEveryTenthOfASecond)
{
  MessageSink owner;
  owner.resize(100, 100);
  owner.show();
  auto* host = new QWidget(&owner);
  host->setGeometry(0, 0, 40, 40);
  host->show();
  CEmbeddedButton spin(CEmbeddedButton::kSpin, QRect(0, 0, 16, 20));
  spin.SetControlId(1234);
  const unsigned codes = (7u << 16) | 5u;  // upper half 5, lower half 7

  // The upper half, released by the owner at the third command: three commands a tenth of a
  // second apart (timers never fire early), the upper code, the button as parameter.
  owner.onMessage = [&] {
    if (owner.received.size() == 3) QTest::mouseRelease(host, Qt::LeftButton, {}, QPoint(8, 4));
  };
  QElapsedTimer held;
  held.start();
  EXPECT_EQ(spin.TrackPress(host, QPoint(8, 4), codes), unsigned{CEmbeddedButton::kUpperHalf} | CEmbeddedButton::kSpin);
  EXPECT_GE(held.elapsed(), 3 * CEmbeddedButton::kRepeatPeriod - 5);
  ASSERT_EQ(owner.received.size(), 3u);
  for (const auto& [message, wParam, lParam] : owner.received) {
    EXPECT_EQ(message, tvk::kCommandMessage);
    EXPECT_EQ(wParam, tvk::CommandParameter(1234, 5));
    EXPECT_EQ(lParam, reinterpret_cast<qintptr>(host));
  }
  EXPECT_EQ(spin.State() & (CEmbeddedButton::kPressed | CEmbeddedButton::kPressedLower), 0u);

  // The lower half held for 350 ms: about three commands (a busy machine may deliver fewer,
  // never more than four), with the lower code; released off the button, nothing pressed.
  owner.received.clear();
  owner.onMessage = nullptr;
  QTimer::singleShot(350, host, [host] { QTest::mouseRelease(host, Qt::LeftButton, {}, QPoint(30, 30)); });
  EXPECT_EQ(spin.TrackPress(host, QPoint(8, 15), codes), 0u);
  EXPECT_GE(owner.received.size(), 1u);
  EXPECT_LE(owner.received.size(), 4u);
  for (const auto& message : owner.received) EXPECT_EQ(std::get<1>(message), tvk::CommandParameter(1234, 7));

  // Escape ends a press; a disabled button is not tracked.
  QTimer::singleShot(0, host, [host] { QTest::keyClick(host, Qt::Key_Escape); });
  EXPECT_EQ(spin.TrackPress(host, QPoint(8, 4)), 0u);
  CEmbeddedButton disabled(unsigned{CEmbeddedButton::kArrowUp} | CEmbeddedButton::kDisabled, QRect(0, 0, 16, 16));
  EXPECT_EQ(disabled.TrackPress(host, QPoint(8, 8), codes), 0u);
}

TEST(EmbeddedButton, HoverEnterAndLeaveReachTheControl)
{
  QWidget first, second;
  first.resize(50, 50);
  second.resize(50, 50);
  CHoverHelper hover(&first);
  QSignalSpy changes(&hover, &CHoverHelper::hoverChanged);
  hover.Enter();
  EXPECT_TRUE(hover.IsHovering());
  EXPECT_EQ(hover.Hovered(), &first);
  // Over another window the watch moves there; leaving the first one then changes nothing.
  hover.Enter(&second);
  hover.Leave(&first);
  EXPECT_TRUE(hover.IsHovering());
  // The pointer leaving the watched window ends the hover by itself.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&second, &leave);
  EXPECT_FALSE(hover.IsHovering());
  ASSERT_EQ(changes.count(), 2);
  EXPECT_TRUE(changes[0][0].toBool());
  EXPECT_FALSE(changes[1][0].toBool());

  // A flat button is hot while the pointer is over it, with its hover timer running.
  CEmbeddedButton flat(unsigned{CEmbeddedButton::kCross} | CEmbeddedButton::kFlat, QRect(10, 10, 16, 16));
  flat.TrackHover(&first, QPoint(15, 15));
  EXPECT_NE(flat.State() & CEmbeddedButton::kHot, 0u);
  EXPECT_TRUE(flat.IsHoverTimerRunning());
  flat.TrackHover(&first, QPoint(40, 40));
  EXPECT_EQ(flat.State() & CEmbeddedButton::kHot, 0u);
  EXPECT_FALSE(flat.IsHoverTimerRunning());

  // The control-bar test: a tool bar that asks for hover tracking.
  QToolBar bar;
  auto* control = new QWidget(&bar);
  EXPECT_FALSE(CHoverHelper::IsOnControlBar(control));
  bar.setProperty("hoverTracking", true);
  EXPECT_TRUE(CHoverHelper::IsOnControlBar(control));
  EXPECT_FALSE(CHoverHelper::IsOnControlBar(&first));
}

TEST(EmbeddedButton, AClassicBorderedButtonHasItsTopAndLeftLines)
{
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    CEmbeddedButton(unsigned{CEmbeddedButton::kArrowDown} | CEmbeddedButton::kBordered, QRect(0, 0, 16, 16)).Draw(painter);
  }
  const QPalette colours = QApplication::palette();
  EXPECT_EQ(image.pixel(5, 0), colours.color(QPalette::Dark).rgb());
  EXPECT_EQ(image.pixel(0, 8), colours.color(QPalette::Dark).rgb());
  EXPECT_EQ(image.pixel(15, 0), colours.color(QPalette::Shadow).rgb());
}

TEST(BufferedDrawing, SavedAndRestoredPixelsComeBackAndScrollingShiftsThem)
{
  const QRect rect(0, 0, 40, 30);
  const auto pattern = [](QPainter& painter) {
    painter.fillRect(0, 0, 40, 30, Qt::white);
    painter.fillRect(5, 5, 10, 10, Qt::red);
    painter.fillRect(20, 12, 8, 15, Qt::blue);
  };
  QImage expected(rect.size(), QImage::Format_RGB32);
  {
    QPainter painter(&expected);
    pattern(painter);
  }
  CBufferMemDC buffer, saved;
  ASSERT_TRUE(saved.Prepare(rect));
  QImage screen(rect.size(), QImage::Format_RGB32);
  screen.fill(Qt::black);
  {
    QPainter target(&screen);
    CMemoryDC memory(target, rect, rect, buffer);
    ASSERT_TRUE(memory.IsBuffering());
    pattern(memory.GetDrawDC());
    memory.SaveTo(saved);
    memory.GetDrawDC().fillRect(rect, Qt::green);
    memory.RestoreFrom(saved);
    EXPECT_TRUE(memory.Flush(0));
  }
  EXPECT_EQ(screen, expected);
  // The picture's content moved right by 5 and up by 3.
  buffer.Scroll(5, -3);
  const QImage scrolled = buffer.GetBitmap().toImage().convertToFormat(QImage::Format_RGB32);
  for (const QPoint at : {QPoint(5, 5), QPoint(14, 14), QPoint(20, 12), QPoint(27, 26)}) {
    EXPECT_EQ(scrolled.pixelColor(at + QPoint(5, -3)), expected.pixelColor(at)) << at.x() << "," << at.y();
  }
}

TEST(BufferedDrawing, APictureThatCannotBeMadeIsReportedOnceAndDrawingGoesStraightToTheTarget)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto previous = tvk::ui::SetMessageService(messages);
  // No memory for pictures.
  auto maker = CBufferMemDC::SetPictureMaker([](const QSize&) { return QPixmap(); });
  CBufferMemDC buffer;
  EXPECT_FALSE(buffer.Prepare(QRect(0, 0, 20, 20)));
  EXPECT_TRUE(buffer.IsBufferingOff());
  // Memory again: the buffer stays without picture, and says so no more.
  CBufferMemDC::SetPictureMaker(maker);
  EXPECT_FALSE(buffer.Prepare(QRect(0, 0, 20, 20)));
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, CBufferMemDC::kAllocationFailedText);
  QImage screen(20, 20, QImage::Format_RGB32);
  screen.fill(Qt::black);
  {
    QPainter target(&screen);
    CMemoryDC memory(target, QRect(0, 0, 20, 20), QRect(), buffer);
    EXPECT_FALSE(memory.IsBuffering());
    EXPECT_EQ(&memory.GetDrawDC(), &target);
    memory.GetDrawDC().fillRect(0, 0, 20, 20, Qt::green);
    EXPECT_FALSE(memory.Flush(0));
  }
  EXPECT_EQ(screen.pixel(10, 10), QColor(Qt::green).rgb());
  EXPECT_EQ(messages->Messages().size(), 1u);
  tvk::ui::SetMessageService(previous);
}

TEST(Panels, ARollupOfThreePicturedPagesOpensClosesAndReachesItsPages)
{
  CRollupCtrl rollup;
  rollup.resize(320, 400);
  rollup.show();
  const QColor key(255, 0, 255), header(200, 215, 245);
  rollup.SetKeyColour(key);
  rollup.SetHeaderColour(header);
  rollup.SetBackColour(Qt::darkCyan);
  // Page pictures 16 x 30 in the key colour with a blue square in their lower rows.
  QPixmap picture = Filled(16, 30, key);
  {
    QPainter painter(&picture);
    painter.fillRect(6, 22, 4, 4, Qt::blue);
  }
  rollup.SetOpenPicture(Filled(8, 8, key));
  std::vector<MessageSink*> pages;
  for (int i = 0; i < 3; ++i) {
    pages.push_back(new MessageSink);
    pages.back()->resize(200, 60);
    ASSERT_EQ(rollup.AddPage(QString("Page %1").arg(i), pages.back(), false, false, true, -1, picture), i);
  }
  const auto image = [&rollup] { return rollup.viewport()->grab().toImage(); };
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(rollup.viewport(), Qt::LeftButton, {}, rollup.HeaderRect(i).center());
    EXPECT_TRUE(rollup.IsPageOpen(i)) << i;
    EXPECT_TRUE(pages[static_cast<std::size_t>(i)]->isVisible()) << i;
    // The picture's square and its key pixels inside the band in the header colour; the open
    // picture's key pixels too.
    const QRect band = rollup.HeaderRect(i);
    EXPECT_EQ(band.height(), 20) << i;  // from its top to 20 pixels below, exclusive
    const QImage shown = image();
    EXPECT_EQ(shown.pixelColor(band.left() + 5 + 7, band.bottom() - 30 + 1 + 23), QColor(Qt::blue)) << i;
    EXPECT_EQ(shown.pixelColor(band.left() + 5 + 1, band.bottom() - 2), header) << i;
    EXPECT_EQ(shown.pixelColor(band.right() - 8 - 3 + 4, band.top() + 2 + 4), header) << i;
    QTest::mouseClick(rollup.viewport(), Qt::LeftButton, {}, rollup.HeaderRect(i).center());
    EXPECT_FALSE(rollup.IsPageOpen(i)) << i;
    EXPECT_FALSE(pages[static_cast<std::size_t>(i)]->isVisible()) << i;
  }
  ASSERT_NE(rollup.GetPage(1), nullptr);
  EXPECT_EQ(rollup.GetPage(1)->title, QString("Page 1"));
  EXPECT_EQ(rollup.GetPage(3), nullptr);
  // A message to one page; 3032 to the control reaches every page.
  EXPECT_TRUE(rollup.SendToPage(4000, 1));
  ASSERT_EQ(pages[1]->received.size(), 1u);
  EXPECT_EQ(pages[1]->received[0], std::make_tuple(4000, qintptr{0}, qintptr{0}));
  EXPECT_FALSE(rollup.SendToPage(4000, 7));
  EXPECT_TRUE(tvk::SendControlMessage(&rollup, 3032, 11, 12));
  for (MessageSink* page : pages) EXPECT_EQ(page->received.back(), std::make_tuple(3032, qintptr{11}, qintptr{12}));
  // A page made by its factory belongs to the control; a factory that makes none adds none.
  EXPECT_EQ(rollup.AddPageFromClass("Vide", 17000, [](QWidget*) { return nullptr; }), -1);
  EXPECT_EQ(rollup.AddPageFromClass("Made", 17000, [](QWidget* parent) { return new QWidget(parent); }), 3);
  EXPECT_TRUE(rollup.GetPage(3)->ownsWindow);
}

TEST(Panels, ACollapsiblePanelDrawsItsIconsImagesAndColoursAndAClickActivatesIt)
{
  CCollapsiblePanel panel;
  panel.resize(300, 400);
  panel.show();
  panel.SetOptions(CCollapsiblePanel::kFlatHeaders);
  panel.SetIconHandles(QIcon(Filled(16, 16, Qt::blue)), QIcon(Filled(16, 16, Qt::red)));
  panel.SetImageList({Filled(20, 20, Qt::yellow)});
  std::vector<QWidget*> contents;
  for (int i = 0; i < 2; ++i) {
    contents.push_back(new QWidget);
    contents.back()->resize(250, 80);
    contents.back()->setFocusPolicy(Qt::ClickFocus);
  }
  ASSERT_EQ(panel.AddPanel(contents[0], "Premier"), 0);
  ASSERT_EQ(panel.AddPanel(contents[1], "Second", 0), 1);
  panel.SetPanelColours(0, QColor(), Qt::green, Qt::darkGreen);
  EXPECT_EQ(panel.HeaderHeightWithImage(), std::max(25, panel.HeaderHeight()));
  EXPECT_EQ(panel.GetColours().colours[CCollapsiblePanel::kBackground], QColor(195, 199, 211));

  struct Case {
    const char* what;
    int panel;
    QPoint offset;  // from the header band's top-left corner (negative x: from its right end)
    QColor colour;
  };
  const QImage shown = panel.viewport()->grab().toImage();
  for (const Case& c : {Case{"the open icon", 0, QPoint(-24 + 8, 3 + 8), QColor(Qt::red)},
                        Case{"the panel's own first colour", 0, QPoint(3, 10), QColor(Qt::green)},
                        Case{"the table's first colour", 1, QPoint(40, 20), QColor(Qt::white)},
                        Case{"the image", 1, QPoint(2 + 10, 2 + 10), QColor(Qt::yellow)},
                        Case{"the background beside the image", 1, QPoint(30, 1), QColor(195, 199, 211)}}) {
    const QRect band = panel.GetPanelRect(c.panel, true);
    const QPoint at = c.offset.x() < 0 ? QPoint(band.right() + c.offset.x(), band.top() + c.offset.y())
                                       : band.topLeft() + c.offset;
    EXPECT_EQ(shown.pixel(at), c.colour.rgb()) << c.what;
  }

  // A click on the second header activates it and starts closing it; the closed icon then.
  QSignalSpy notices(&panel, &CCollapsiblePanel::transition);
  const QRect band = panel.GetPanelRect(1, true);
  QTest::mouseClick(panel.viewport(), Qt::LeftButton, {},
                    QPoint(band.center().x(), band.top() + panel.HeaderHeightWithImage() - 5));
  EXPECT_EQ(panel.GetActivePanel(), 1);
  EXPECT_FALSE(panel.IsPanelOpen(1));
  EXPECT_EQ(notices.count(), 1);
  const QImage closed = panel.viewport()->grab().toImage();
  EXPECT_EQ(closed.pixel(band.right() - 24 + 8, band.top() + 3 + 8), QColor(Qt::blue).rgb());
  // A click in the first panel's content makes it the active one and gives it the focus.
  QTest::mouseClick(contents[0], Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(panel.GetActivePanel(), 0);
  // A disabled panel's header does nothing.
  panel.EnablePanel(0, false);
  const QRect first = panel.GetPanelRect(0, true);
  QTest::mouseClick(panel.viewport(), Qt::LeftButton, {}, QPoint(first.center().x(), first.top() + 5));
  EXPECT_TRUE(panel.IsPanelOpen(0));
  // 3036 reaches the panels' windows.
  auto* sink = new MessageSink;
  sink->resize(250, 40);
  panel.AddPanel(sink, "Messages");
  EXPECT_TRUE(tvk::SendControlMessage(&panel, 3036, 1, 2));
  EXPECT_EQ(sink->received.size(), 1u);
}

TEST(Panels, WithoutIconsTheHeaderShowsNoOpenOrClosedMark)
{
  CCollapsiblePanel panel;
  panel.resize(300, 200);
  panel.show();
  panel.SetOptions(CCollapsiblePanel::kFlatHeaders);
  auto* content = new QWidget;
  content->resize(250, 60);
  ASSERT_EQ(panel.AddPanel(content, "Seul"), 0);
  panel.SetPanelColours(0, QColor(), Qt::green, Qt::darkGreen);
  for (bool open : {true, false}) {
    panel.OpenPanel(0, open, false);
    const QImage shown = panel.viewport()->grab().toImage();
    const QRect band = panel.GetPanelRect(0, true);
    // The icon's place, 24 pixels left of the band's right end: the header's fill only.
    const QRect place(band.left() + band.width() - 24, band.top() + 3, 16, 16);
    int other = 0;
    for (int y = place.top(); y <= place.bottom(); ++y) {
      for (int x = place.left(); x <= place.right(); ++x) other += shown.pixel(x, y) != QColor(Qt::green).rgb();
    }
    EXPECT_EQ(other, 0) << open;
  }
}

TEST(Panels, ThreeClosedRollupPagesScrollTheirHeightLessForty)
{
  CRollupCtrl rollup;
  rollup.resize(300, 60);
  rollup.show();
  for (int i = 0; i < 3; ++i) {
    auto* page = new QWidget;
    page->resize(200, 120);
    ASSERT_EQ(rollup.AddPage(QString("Page %1").arg(i), page, false), i);
  }
  EXPECT_EQ(rollup.GetDisplaySize().height(), 3 * 48 - 40);
  // One page opened by a click on its header.
  const QRect header = rollup.HeaderRect(1);
  QTest::mouseClick(rollup.viewport(), Qt::LeftButton, {}, header.center());
  EXPECT_TRUE(rollup.IsPageOpen(1));
  EXPECT_EQ(rollup.GetDisplaySize().height(), 2 * 48 + 120 + 47 - 40);
  // A disabled page is closed and ignores clicks.
  rollup.EnablePage(1, false);
  EXPECT_FALSE(rollup.IsPageOpen(1));
  QTest::mouseClick(rollup.viewport(), Qt::LeftButton, {}, rollup.HeaderRect(1).center());
  EXPECT_FALSE(rollup.IsPageOpen(1));
  // A page added open is fixed.
  auto* fixed = new QWidget;
  fixed->resize(200, 50);
  const int index = rollup.AddPage("Fixe", fixed, true);
  rollup.OpenPage(index, false);
  EXPECT_TRUE(rollup.IsPageOpen(index));
}

TEST(Panels, ACollapsingPanelIsAtHalfHeightHalfwayAndOptionOneStillNotifiesTwice)
{
  CCollapsiblePanel panel;
  panel.resize(300, 400);
  panel.show();
  auto* content = new QWidget;
  content->resize(250, 120);
  ASSERT_EQ(panel.AddPanel(content, "Options"), 0);
  qint64 now = 1000;
  panel.SetClock([&now] { return now; });
  QSignalSpy notices(&panel, &CCollapsiblePanel::transition);
  ASSERT_TRUE(panel.OpenPanel(0, false, true));
  ASSERT_EQ(notices.count(), 1);
  EXPECT_EQ(notices[0][0].toInt(), CCollapsiblePanel::kTransitionStart);
  now += 125;
  panel.OnTimerTick();
  // Half of 120 pixels, truncated as the heights are.
  EXPECT_NEAR(panel.PanelHeight(0), 60, 1);
  now += 125;
  panel.OnTimerTick();
  EXPECT_EQ(panel.PanelHeight(0), 0);
  EXPECT_FALSE(content->isVisible());
  ASSERT_EQ(notices.count(), 2);
  EXPECT_EQ(notices[1][0].toInt(), CCollapsiblePanel::kTransitionEnd);
  // Without animation it ends at the next tick, with both notices.
  panel.SetOptions(CCollapsiblePanel::kNoAnimation);
  ASSERT_TRUE(panel.OpenPanel(0, true, true));
  panel.OnTimerTick();
  EXPECT_EQ(panel.PanelHeight(0), 120);
  EXPECT_EQ(notices.count(), 4);
}

TEST(Panels, AResizingDialogBelowItsCreationSizeMovesNothing)
{
  CQivResizingDialog dialog(18200);
  auto* button = new QPushButton("OK", &dialog);
  button->setObjectName("1");
  button->setGeometry(200, 150, 80, 24);
  dialog.SetControlInfo(1, 1 | 2);
  dialog.resize(300, 200);
  dialog.show();
  QCoreApplication::processEvents();
  dialog.resize(400, 260);
  QCoreApplication::processEvents();
  EXPECT_EQ(button->pos(), QPoint(300, 210));
  dialog.setMinimumSize(0, 0);
  dialog.resize(200, 100);
  QCoreApplication::processEvents();
  EXPECT_EQ(button->pos(), QPoint(300, 210));
}

TEST(HighResTimer, GrowsWhileRunningAndIsFixedAfterStop)
{
  CHighResTimer timer;
  timer.Start();
  const double first = timer.GetElapsed();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const double second = timer.GetElapsed();
  EXPECT_GT(second, first);
  timer.Stop();
  const double stopped = timer.GetElapsed();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(timer.GetElapsed(), stopped);
  EXPECT_DOUBLE_EQ(timer.GetElapsedMilliseconds(), stopped * 0.001);
}

TEST(StateImage, ThreeImagesStepRound)
{
  CStateImage image;
  for (QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
    QPixmap picture(8, 8);
    picture.fill(colour);
    ASSERT_TRUE(image.AddBitmap(picture));
  }
  image.show();
  const QColor expected[] = {Qt::green, Qt::blue, Qt::red};
  for (const QColor& colour : expected) {
    QTest::mouseClick(&image, Qt::LeftButton);
    EXPECT_EQ(image.pixmap().toImage().pixelColor(0, 0), colour);
  }
  EXPECT_EQ(image.GetIndex(), 0);
}

namespace {

// Shows the window, active, with the keyboard focus (a title tip needs a focused window).
bool ShowFocused(QWidget& owner)
{
  owner.resize(300, 100);
  owner.setFocusPolicy(Qt::StrongFocus);
  owner.show();
  owner.activateWindow();
  if (!QTest::qWaitForWindowActive(&owner)) return false;
  owner.setFocus();
  return QApplication::focusWidget() == &owner;
}

}  // namespace

TEST(TitleTip, ShownOnlyForATextLongerThanItsCell)
{
  QWidget owner;
  ASSERT_TRUE(ShowFocused(owner));
  CXTitleTip tip;
  ASSERT_TRUE(tip.Create(&owner));
  // The tip is as wide as the reference alphabet at least: a cell wider than that shows none.
  const QFontMetrics metrics(owner.font());
  const int reference = metrics.horizontalAdvance(QString::fromLatin1(CXTitleTip::kReference));
  tip.Show(QRect(10, 10, reference + 40, 20), "court");
  EXPECT_FALSE(tip.isVisible());
  tip.Show(QRect(10, 10, 40, 20), "Un texte bien plus long que sa cellule");
  EXPECT_TRUE(tip.isVisible());
  EXPECT_EQ(tip.text(), QString("Un texte bien plus long que sa cellule"));
  // 2 pixels below the cell's top, from its left less one; the mouse is the tip's.
  EXPECT_EQ(tip.geometry().top(), owner.mapToGlobal(QPoint(0, 12)).y());
  EXPECT_EQ(tip.geometry().left(), owner.mapToGlobal(QPoint(9, 0)).x());
  EXPECT_GE(tip.width(), reference);
  EXPECT_EQ(QWidget::mouseGrabber(), &tip);
  tip.Hide();
  EXPECT_FALSE(tip.isVisible());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// A text of five characters measured as five "A": the tip starts one pixel left of the cell
// (plus the offset) and is five "A" plus the offset on both sides wide, border included, so
// it shows only in a cell whose right edge less the offset it passes, though the text itself
// fits; shown, it is exactly that wide.
TEST(TitleTip, TheShowTestIsOnTheTipsRightEdge)
{
  QWidget owner;
  ASSERT_TRUE(ShowFocused(owner));
  const QFontMetrics metrics(owner.font());
  const int width = metrics.horizontalAdvance("AAAAA");
  struct Case {
    int offset;
    int cellWidth;
    bool shown;
  };
  // Cell (10, y, w): the tip's right edge 10 + offset - 1 + width + 2 offset - 1 against the
  // cell's 10 + w - 1 - offset, so shown while w < width - 1 + 4 offset.
  for (const Case& c : {Case{0, width - 2, true}, Case{0, width - 1, false}, Case{0, width + 40, false},
                        Case{3, width + 10, true}, Case{3, width + 11, false}}) {
    CXTitleTip tip;
    ASSERT_TRUE(tip.Create(&owner));
    tip.Show(QRect(10, 10, c.cellWidth, 20), "iiiii", c.offset, 5);
    EXPECT_EQ(tip.isVisible(), c.shown) << c.offset << " " << c.cellWidth;
    if (!tip.isVisible()) continue;
    EXPECT_EQ(tip.geometry().left(), owner.mapToGlobal(QPoint(10 + c.offset - 1, 0)).x()) << c.offset;
    EXPECT_EQ(tip.width(), std::min(width + 2 * c.offset, 5 * metrics.averageCharWidth())) << c.offset;
    tip.Hide();
  }
}

// ---- the controls' numbers, one table per family ----

// Message 4025 reaches the owner on every change of an item: its selection, its icon (the
// checked state) and its text alike, with the item's index.
TEST(SymbolList, EveryItemChangeIsToldWithItsIndex)
{
  CSymbolList list;
  list.show();
  for (const wchar_t* name : {L"a", L"b", L"c"}) list.AddItem(name);
  struct Case {
    const char* what;
    std::function<void()> change;
    int index;
  };
  const Case cases[] = {
      {"checked", [&] { list.SetItemChecked(1, true); }, 1},
      {"renamed", [&] { list.item(2)->setText("z"); }, 2},
      {"selected", [&] { list.SetItemSelected(0, true); }, 0},
  };
  for (const Case& c : cases) {
    QSignalSpy notices(&list, &CSymbolList::itemChangeNotice);
    c.change();
    ASSERT_GE(notices.count(), 1) << c.what;
    EXPECT_EQ(notices[0][0].toInt(), c.index) << c.what;
  }
}

// The state icons cut from the picture set's strip 134 (24 x 15, unchecked then checked);
// a picture narrower than two images changes nothing.
TEST(SymbolList, TheStateIconsComeFromTheirBitmap)
{
  CSymbolList list;
  list.AddItem(L"a");
  list.AddItem(L"b");
  list.SetItemChecked(1, true);
  const QList<QPixmap> images = pictures::ImageList(pictures::PictureOwner::Torvik, 134);
  ASSERT_EQ(images.size(), 2);
  ASSERT_TRUE(list.SetIconBitmap(134, 24));
  for (int i = 0; i < 2; ++i) {
    const QImage shown = list.item(i)->icon().pixmap(24, 15).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, images[i].toImage().convertToFormat(QImage::Format_ARGB32)) << i;
  }
  list.SetItemChecked(0, true);
  EXPECT_EQ(list.item(0)->icon().pixmap(24, 15).toImage().convertToFormat(QImage::Format_ARGB32),
            images[1].toImage().convertToFormat(QImage::Format_ARGB32));
  EXPECT_FALSE(list.SetIconBitmap(134, 20000));
  EXPECT_FALSE(list.SetIconBitmap(-5, 24));
}

// A list without icons accepts any picture at once and its items stay without one.
TEST(SymbolList, WithoutIconsAnyIconBitmapIsAcceptedAndNothingShows)
{
  CSymbolList list;
  list.ShowIcons(false);
  list.AddItem(L"a");
  for (const auto& [bitmap, width] : {std::pair{134, 24}, std::pair{4242, 16}, std::pair{134, 20000}})
    EXPECT_TRUE(list.SetIconBitmap(bitmap, width)) << bitmap << " " << width;
  EXPECT_TRUE(list.item(0)->icon().isNull());
}

// The browse button's "...": blue while enabled and light grey while not without icons; a
// text button's text is in the default text colour.
TEST(BrowseButton, TheTextColoursFollowTheKindOfButton)
{
  const QColor standard = QApplication::palette().color(QPalette::ButtonText);
  struct Case {
    const char* what;
    bool textButton, active;
    QColor colour;
  };
  for (const Case& c : {Case{"\"...\" disabled", false, false, QColor(192, 192, 192)},
                        Case{"\"...\" enabled", false, true, QColor(0, 0, 255)},
                        Case{"a text button disabled", true, false, standard},
                        Case{"a text button enabled", true, true, standard}}) {
    QLineEdit edit;
    ASSERT_TRUE(c.textButton ? AttachTextButton(&edit, 777, "Parcourir", 60)
                             : AttachBrowseButton(&edit, 1391, QIcon(), QIcon(), 18))
        << c.what;
    CBrowseButton* button = FindBrowseButton(&edit);
    ASSERT_NE(button, nullptr) << c.what;
    button->SetActive(c.active);
    EXPECT_EQ(button->TextColour(), c.colour) << c.what;
  }
}

// A buffer on an empty rectangle covers the target's clip box; a given rectangle stays.
TEST(Drawing, AnEmptyBufferRectangleIsTheTargetsClipBox)
{
  struct Case {
    const char* what;
    QRect clip, given, expected;
  };
  for (const Case& c : {Case{"clipped", QRect(10, 20, 30, 40), QRect(), QRect(10, 20, 30, 40)},
                        Case{"not clipped", QRect(), QRect(), QRect(0, 0, 100, 100)},
                        Case{"a rectangle given", QRect(10, 20, 30, 40), QRect(12, 25, 10, 10), QRect(12, 25, 10, 10)}}) {
    QImage target(100, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
      QPainter painter(&target);
      if (!c.clip.isNull()) painter.setClipRect(c.clip);
      CBufferDC buffer(painter, c.given);
      EXPECT_EQ(buffer.Rect(), c.expected) << c.what;
      buffer.Painter().fillRect(0, 0, 100, 100, Qt::green);
    }
    EXPECT_EQ(target.pixelColor(c.expected.center()), QColor(Qt::green)) << c.what;
  }
}

// The flat look's symbol: black on the hot fill, 0xF0F0F0 when pressed, the button text
// colour otherwise (a blue one here, so that black stands out).
TEST(EmbeddedButton, TheFlatSymbolIsBlackOnTheHotFill)
{
  const QPalette saved = QApplication::palette();
  QPalette blue = saved;
  blue.setColor(QPalette::ButtonText, QColor(0, 0, 200));
  QApplication::setPalette(blue);
  using B = CEmbeddedButton;
  struct Case {
    const char* what;
    unsigned flags;
    QColor symbol;
  };
  for (const Case& c : {Case{"hot", B::kFlat | B::kHot, QColor(0, 0, 0)},
                        Case{"hot and pressed", B::kFlat | B::kHot | B::kPressed, QColor(0xF0, 0xF0, 0xF0)},
                        Case{"neither", B::kFlat, QColor(0, 0, 200)}}) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      CEmbeddedButton(B::kArrowDown | c.flags, QRect(0, 0, 20, 20)).Draw(painter);
    }
    // The widest line of the downward arrow, at its middle.
    EXPECT_EQ(image.pixelColor(9, 8), c.symbol) << c.what;
  }
  QApplication::setPalette(saved);
}

// The title tip of a long text limited to ten characters' width is as high as the text broken
// between words within that width: several lines, the whole text. Nothing shows while no
// window has the focus.
TEST(TitleTip, ALongTextShowsWholeOnItsLinesAndNothingWithoutFocus)
{
  QWidget owner;
  ASSERT_TRUE(ShowFocused(owner));
  const QString text("Un texte bien plus long que sa cellule et que dix caracteres");
  const QFontMetrics metrics(owner.font());
  struct Case {
    const char* what;
    int characters;
    int lines;  // at least
  };
  for (const Case& c : {Case{"ten characters wide", 10, 3}, Case{"as wide as the text", 0, 1}}) {
    CXTitleTip tip;
    ASSERT_TRUE(tip.Create(&owner));
    tip.Show(QRect(10, 10, 40, 20), text, 0, c.characters);
    ASSERT_TRUE(tip.isVisible()) << c.what;
    // The text within the border and 2 pixels in from it on the left and right.
    const int room = tip.width() - 2 * (CXTitleTip::kBorder + CXTitleTip::kInset);
    EXPECT_EQ(tip.height(), CXTitleTip::TextHeight(metrics, text, room) + 2 * CXTitleTip::kBorder) << c.what;
    EXPECT_GE(tip.height() - 2, c.lines * metrics.lineSpacing() - 1) << c.what;
    // The label needs no more height than it has: the whole text shows.
    EXPECT_LE(tip.heightForWidth(tip.width()), tip.height()) << c.what;
  }
  owner.clearFocus();
  ASSERT_EQ(QApplication::focusWidget(), nullptr);
  CXTitleTip unfocused;
  ASSERT_TRUE(unfocused.Create(&owner));
  unfocused.Show(QRect(10, 10, 40, 20), text);
  EXPECT_FALSE(unfocused.isVisible());
}

// The rollup: its key colour, a title centred from 30 pixels left of the band, one line of 60
// pixels per wheel notch, and a resize that gives the display the new width (no horizontal
// bar once the window is wide enough).
TEST(Panels, TheRollupsKeyTitleWheelAndWidth)
{
  CRollupCtrl rollup;
  rollup.resize(600, 200);
  rollup.show();
  for (int i = 0; i < 4; ++i) {
    auto* page = new QWidget;
    page->resize(200, 150);
    rollup.AddPage(QString("Page %1").arg(i), page, true);
  }
  EXPECT_EQ(rollup.GetKeyColour(), QColor(255, 0, 128));
  const QRect band = rollup.HeaderRect(0);
  EXPECT_EQ(rollup.TitleRect(0), QRect(QPoint(band.left() - 30, band.top() + 2), band.bottomRight()));
  // Narrower, then wider than the minimum width of 250: the display follows the window.
  rollup.resize(300, 200);
  EXPECT_EQ(rollup.GetDisplaySize().width(), std::max(rollup.viewport()->width(), CRollupCtrl::kMinimumWidth));
  EXPECT_EQ(rollup.horizontalScrollBar()->maximum(), 0);
  // One notch away from the user scrolls down one line of 60 pixels.
  ASSERT_GT(rollup.verticalScrollBar()->maximum(), 120);
  rollup.verticalScrollBar()->setValue(0);
  QWheelEvent notch(QPointF(50, 50), rollup.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(rollup.viewport(), &notch);
  EXPECT_EQ(rollup.verticalScrollBar()->value(), 60);
}

// The band of an open page: its window starts 21 pixels below the band's top (one below the
// band's exclusive bottom), the open picture ends 3 pixels left of the band's exclusive right
// end, and a disabled page's title is in the text colour like any other.
TEST(Panels, TheRollupsBandPlacesItsWindowPictureAndTitle)
{
  CRollupCtrl rollup;
  rollup.resize(400, 400);
  rollup.show();
  const QColor header(200, 215, 245), text(255, 0, 0);
  rollup.SetTextColour(text);
  rollup.SetOpenPicture(Filled(8, 8, Qt::blue));
  rollup.SetClosedPicture(Filled(8, 8, Qt::blue));
  auto* open = new QWidget;
  open->resize(200, 60);
  auto* closed = new QWidget;
  closed->resize(200, 60);
  auto* bare = new QWidget;
  bare->resize(200, 30);
  ASSERT_EQ(rollup.AddPage("Ouverte", open, true), 0);
  ASSERT_EQ(rollup.AddPage("Inactive", closed, false), 1);
  ASSERT_EQ(rollup.AddPage("", bare, true, true), 2);
  rollup.EnablePage(1, false);
  EXPECT_EQ(open->geometry().top(), rollup.HeaderRect(0).top() + 21);
  EXPECT_EQ(bare->geometry().top(), rollup.HeaderRect(2).top() + 1);
  const QImage shown = rollup.viewport()->grab().toImage();
  for (int i : {0, 1}) {
    const QRect band = rollup.HeaderRect(i);
    const int end = band.left() + band.width();  // the band's exclusive right end
    EXPECT_EQ(shown.pixelColor(end - 3 - 1, band.top() + 2), QColor(Qt::blue)) << i;
    EXPECT_EQ(shown.pixelColor(end - 3 - 8, band.top() + 2), QColor(Qt::blue)) << i;
    EXPECT_EQ(shown.pixelColor(end - 3, band.top() + 2), header) << i;
    EXPECT_EQ(shown.pixelColor(end - 3 - 9, band.top() + 2), header) << i;
    // The title: red strokes, nothing grey.
    int red = 0, grey = 0;
    const QRect title = rollup.TitleRect(i).intersected(band);
    for (int y = title.top(); y <= title.bottom(); ++y) {
      for (int x = title.left(); x <= title.right(); ++x) {
        const QColor colour = shown.pixelColor(x, y);
        red += colour.red() > colour.green() + 60;
        grey += colour.red() == colour.green() && colour.green() == colour.blue();
      }
    }
    EXPECT_GT(red, 0) << i;
    EXPECT_EQ(grey, 0) << i;
  }
}

// The client area counts as if there were no scroll bars: a window as wide as the minimum
// width shows no horizontal bar though its vertical bar takes some of it; one pixel
// narrower, it does.
TEST(Panels, AHorizontalBarOnlyBelowTheMinimumWidth)
{
  CRollupCtrl rollup;
  rollup.setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget;
  page->resize(200, 60);
  rollup.AddPage("Page", page, true);
  rollup.show();
  const int bar = rollup.verticalScrollBar()->sizeHint().width();
  for (const auto& [width, shown] : {std::pair{CRollupCtrl::kMinimumWidth - 1, true},
                                     std::pair{CRollupCtrl::kMinimumWidth, false},
                                     std::pair{CRollupCtrl::kMinimumWidth + bar - 1, false},
                                     std::pair{CRollupCtrl::kMinimumWidth + 100, false}}) {
    rollup.resize(width, 300);
    QApplication::processEvents();
    EXPECT_EQ(rollup.horizontalScrollBar()->isVisible(), shown) << width;
    EXPECT_EQ(rollup.horizontalScrollBar()->maximum() > 0, shown) << width;
  }
}

// A new page keeps the position in proportion (page 298 at 120, then 148: 59), within what
// is left to scroll.
TEST(Panels, AScrollWindowScalesItsPositionWithThePage)
{
  QWidget frame;
  frame.resize(400, 400);
  auto* scroll = new CScrollWnd(&frame);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setGeometry(0, 0, 200, 298);
  frame.show();
  scroll->SetDisplaySize(100, 1000);
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_EQ(bar->pageStep(), 298);
  bar->setValue(120);
  scroll->resize(200, 148);
  QApplication::processEvents();
  EXPECT_EQ(bar->pageStep(), 148);
  EXPECT_EQ(bar->value(), 59);
  // Less to scroll than the scaled position: the last place but one.
  bar->setValue(800);
  scroll->SetDisplaySize(100, 400);
  EXPECT_EQ(bar->value(), 400 - 148 - 1);
}

// One panel of 54 pixels under its 22-pixel header, 12 pixels above and below: the range
// is 100 pixels and a line 10.
TEST(Panels, ALineIsATenthOfTheRangeToTheExclusiveBottom)
{
  CCollapsiblePanel panel;
  panel.resize(300, 60);
  panel.show();
  auto* content = new QWidget;
  content->resize(250, 54);
  panel.AddPanel(content, QString("Panneau"));
  QApplication::processEvents();
  QScrollBar* bar = panel.verticalScrollBar();
  // The range 0 .. 100 with a page: its last position is 100 less the page and one.
  EXPECT_EQ(bar->maximum(), 100 - bar->pageStep() + 1);
  EXPECT_EQ(bar->singleStep(), 10);
}

// With option 0x40 only the 30 pixels at the header's right end (its exclusive end) react.
TEST(Panels, TheRightHotAreaIsTheHeadersLastThirtyPixels)
{
  CCollapsiblePanel panel;
  panel.resize(300, 300);
  panel.show();
  panel.SetOptions(CCollapsiblePanel::kRightHotArea | CCollapsiblePanel::kNoAnimation);
  auto* content = new QWidget;
  content->resize(250, 60);
  ASSERT_EQ(panel.AddPanel(content, "Panneau"), 0);
  const QRect band = panel.GetPanelRect(0, true);
  const int end = band.left() + band.width();
  const int y = band.top() + panel.HeaderHeightWithImage() / 2;
  for (const auto& [x, reacts] : {std::pair{end - 31, false}, std::pair{end - 30, true}, std::pair{end - 1, true},
                                  std::pair{end, false}}) {
    const bool before = panel.IsPanelOpen(0);
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_EQ(panel.IsPanelOpen(0) != before, reacts) << x - end;
  }
}

// A bare scroll window draws its own state: green, a red frame around the display it
// scrolls, and its scroll position in its frame's title.
TEST(Panels, ABareScrollWindowPaintsItsState)
{
  QWidget frame;
  frame.resize(220, 170);
  auto* scroll = new CScrollWnd(&frame);
  scroll->setGeometry(0, 0, 220, 170);
  frame.show();
  scroll->SetDisplaySize(500, 400);
  scroll->verticalScrollBar()->setValue(30);
  const QImage picture = scroll->viewport()->grab().toImage();
  EXPECT_EQ(frame.windowTitle(), "TestScroll (ScrollPos: 0, 30)");
  EXPECT_EQ(QColor(picture.pixel(150, 100)), QColor(0, 255, 0));
  EXPECT_EQ(QColor(picture.pixel(0, 100)), QColor(255, 0, 0));  // the frame's left side
}

// The collapsible panel: a line is a tenth of the range, a notch of 120 scrolls
// (120 - 1) / 40 + 1 = 3 lines, and a press on a control inside a panel activates it.
TEST(Panels, TheCollapsiblePanelsLineWheelAndChildPress)
{
  CCollapsiblePanel panel;
  panel.resize(300, 200);
  panel.show();
  std::vector<QLineEdit*> edits;
  for (int i = 0; i < 3; ++i) {
    auto* content = new QWidget;
    content->resize(250, 200);
    edits.push_back(new QLineEdit(content));
    edits.back()->setGeometry(10, 10, 100, 24);
    panel.AddPanel(content, QString("Panneau %1").arg(i));
  }
  QScrollBar* bar = panel.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 100);
  // The range's maximum is the panels' full height: the bar's maximum plus its page, less one.
  EXPECT_EQ(bar->singleStep(), (bar->maximum() + bar->pageStep() - 1) / 10);
  bar->setValue(0);
  QWheelEvent notch(QPointF(50, 50), panel.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(panel.viewport(), &notch);
  EXPECT_EQ(bar->value(), std::min(bar->maximum(), 3 * bar->singleStep()));
  bar->setValue(0);
  EXPECT_EQ(panel.GetActivePanel(), -1);
  QTest::mouseClick(edits[1], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(panel.GetActivePanel(), 1);
}

// "Options avancées AVI" offscreen, controls found by identifier: the rate following a sound
// of 4 s, the rate a writer takes, an unusable sound, the embedded text's 64 characters, Cancel
// putting the values back; and the text band of a video frame, read back from a written file.
#include "addin/ui/avi_caption.h"
#include "addin/ui/options_for_avi.h"
#include "dialog_controls.h"
#include "platform/tests/qt_test_app.h"
#include "shared/tests/test_wav.h"
#include "shared/video/avigenerator.h"
#include "shared/video/avireader.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>

using namespace torvik_10102006;
using tvk_dialog_test::Control;

namespace {

namespace fs = std::filesystem;

// The options window is driven as a user would drive it, through its controls, and its getters are
// then compared with what the controls show. FourSecondSound supplies the sound for these tests;
// it is written once into the working directory and reused by later calls. The last test leaves
// the window aside: it draws the caption on a known gradient, writes one frame to a video and
// compares the pixels read back. Its expected values depend on ViewImage using none of the three
// caption colours.
std::wstring FourSecondSound()
{
  const fs::path path = fs::absolute("four-seconds.wav");
  if (!fs::exists(path)) tvk_test::WriteWav(path, 8000, 4.0);
  return path.wstring();
}

// Forty-one frames have 40 intervals, and 40 over 4 s is 10 images per second. Two hundred frames
// would need nearly 50, and 30 is expected instead; a single frame has no interval, and 15 is
// expected.
TEST(VideoOptions, TheRateFollowsTheSoundWhenSynchronised)
{
  struct Case {
    int frames;
    double rate;
  };
  const Case cases[] = {{41, 10.0}, {200, 30.0}, {1, 15.0}};
  for (const Case& c : cases) {
    COptionsForAVI options;
    options.SetFrameCount(c.frames);
    // The window has to be shown, because a child of a hidden window reports itself as not
    // visible.
    options.show();
    Control<QLineEdit>(options, COptionsForAVI::kIdSound)->setText(QString::fromStdWString(FourSecondSound()));
    EXPECT_EQ(Control<QLabel>(options, COptionsForAVI::kIdSoundText)->text(), "Durée du son : 4.000 secondes");
    auto* synchronise = Control<QCheckBox>(options, COptionsForAVI::kIdSynchronise);
    ASSERT_TRUE(synchronise->isVisible());
    synchronise->setChecked(true);
    EXPECT_DOUBLE_EQ(options.GetRate(), c.rate) << c.frames;
    // Once synchronised, the rate is derived from the sound and can no longer be typed.
    EXPECT_TRUE(Control<QLineEdit>(options, COptionsForAVI::kIdRate)->isReadOnly());
    EXPECT_EQ(Control<QLabel>(options, COptionsForAVI::kIdFramesText)->text(),
              QStringLiteral("Nombre total des images: %1").arg(c.frames));
    EXPECT_EQ(options.GetSoundStream(), FourSecondSound());
  }
  // The same state reached through the setters, without showing the window. The two summary parts
  // follow each other with no separator.
  COptionsForAVI options;
  options.SetFrameCount(41);
  options.SetSoundFile(FourSecondSound());
  options.SetSynchronise(true);
  EXPECT_EQ(options.GetSummaryText(),
            L"vitesse d'animation : 10.000 images / secondeDurée du son : 4.000 secondes");
}

// The typed rate is kept as it is and only the writer's value is a whole number: 12.7 becomes 12,
// while 0.5 truncates to 0 and is raised to 1.
TEST(VideoOptions, TheWriterTakesTheRateTruncatedAndAtLeastOne)
{
  struct Case {
    QString typed;
    double rate;
    std::uint32_t writer;
  };
  const Case cases[] = {{"12.7", 12.7, 12}, {"30", 30.0, 30}, {"0.5", 0.5, 1}, {"0.0000000001", 1e-10, 1}};
  for (const Case& c : cases) {
    COptionsForAVI options;
    options.show();
    auto* rate = Control<QLineEdit>(options, COptionsForAVI::kIdRate);
    rate->setText(c.typed);
    Control<QPushButton>(options, COptionsForAVI::kIdOk)->click();
    EXPECT_EQ(options.result(), COptionsForAVI::kIdOk);
    EXPECT_DOUBLE_EQ(options.GetRate(), c.rate) << c.typed.toStdString();
    EXPECT_EQ(options.WriterRate(), c.writer) << c.typed.toStdString();
  }
}

TEST(VideoOptions, AnUnusableSoundIsNamedAndCannotBeFollowed)
{
  std::ofstream("not-a-sound.wav") << "these are not samples";
  COptionsForAVI options;
  options.SetFrameCount(41);
  options.show();
  auto* sound = Control<QLineEdit>(options, COptionsForAVI::kIdSound);
  auto* synchronise = Control<QCheckBox>(options, COptionsForAVI::kIdSynchronise);
  // A usable sound is synchronised first, so that the change to the bad file has a tick to remove.
  sound->setText(QString::fromStdWString(FourSecondSound()));
  synchronise->setChecked(true);
  sound->setText(QString::fromStdWString(fs::absolute("not-a-sound.wav").wstring()));
  EXPECT_EQ(Control<QLabel>(options, COptionsForAVI::kIdSoundText)->text(), "Fichier inutilisable !");
  EXPECT_FALSE(synchronise->isVisible());
  EXPECT_FALSE(synchronise->isChecked());
  EXPECT_FALSE(options.GetSynchronise());
  EXPECT_EQ(options.GetSoundStream(), L"");
  // The rate worked out from the good sound, 10, remains after synchronisation is lost; the
  // duration leaves the summary.
  EXPECT_EQ(options.GetSummaryText(), L"vitesse d'animation : 10.000 images / seconde");
  sound->clear();
  EXPECT_EQ(Control<QLabel>(options, COptionsForAVI::kIdSoundText)->text(), "");
}

TEST(VideoOptions, TheTextTakesSixtyFourCharactersAndCancelPutsEverythingBack)
{
  COptionsForAVI options;
  options.SetFrameCount(41);
  options.SetRate(12.5);
  options.SetEmbeddedText(L"Essai");
  // The chooser captures this string by reference, so it must live until the previous chooser is
  // put back.
  const std::wstring chosen = FourSecondSound();
  COptionsForAVI::FileChooser previous =
      COptionsForAVI::SetFileChooser([&chosen](QWidget*, const std::wstring&) { return chosen; });
  QString typed;
  // RunRestoringOnCancel does not return until the window closes, so the actions are queued
  // beforehand and run inside its event loop.
  QTimer::singleShot(0, [&] {
    auto* text = Control<QLineEdit>(options, COptionsForAVI::kIdText);
    text->clear();
    QTest::keyClicks(text, QString(65, QLatin1Char('x')));
    // Copied out now, since Cancel puts the earlier text back in the control.
    typed = text->text();
    Control<QPushButton>(options, COptionsForAVI::kIdBrowseSound)->click();
    Control<QCheckBox>(options, COptionsForAVI::kIdSynchronise)->setChecked(true);
    // Shows that the rate did move away from 12.5, without which the check after Cancel would
    // prove nothing.
    EXPECT_DOUBLE_EQ(options.GetRate(), 10.0);
    Control<QPushButton>(options, COptionsForAVI::kIdCancel)->click();
  });
  EXPECT_EQ(options.RunRestoringOnCancel(), QDialog::Rejected);
  // The chooser is shared by all windows of the class, so leaving this one in place would affect
  // later tests.
  COptionsForAVI::SetFileChooser(previous);
  EXPECT_EQ(typed, QString(64, QLatin1Char('x'))) << "the 65th character refused";
  EXPECT_DOUBLE_EQ(options.GetRate(), 12.5);
  EXPECT_EQ(options.GetEmbeddedText(), L"Essai");
  EXPECT_EQ(options.GetSoundFile(), L"");
  EXPECT_FALSE(options.GetSynchronise());
  EXPECT_EQ(Control<QLineEdit>(options, COptionsForAVI::kIdSound)->text(), "");
}

// A view's image of 320 x 240: a blue-green gradient, no pixel black, white or grey C0C0C0.
std::vector<std::uint8_t> ViewImage(const BITMAPINFOHEADER& format)
{
  std::vector<std::uint8_t> bits(format.biSizeImage);
  // The division relies on a positive height. At width 320 a row takes 960 bytes, already a
  // multiple of 4, so there is no padding.
  const int stride = static_cast<int>(format.biSizeImage) / format.biHeight;
  for (int row = 0; row < format.biHeight; ++row)
    for (int x = 0; x < format.biWidth; ++x) {
      std::uint8_t* p = &bits[static_cast<std::size_t>(row * stride + 3 * x)];
      // Blue runs from 100 to 179 and green from 60 to 139 over the image, with red fixed at 30,
      // so a band colour found later can only come from the caption.
      p[0] = static_cast<std::uint8_t>(100 + row / 3);
      p[1] = static_cast<std::uint8_t>(60 + x / 4);
      p[2] = 30;
    }
  return bits;
}

TEST(VideoTextBand, TheBottomBandHoldsTheThreeColoursAndTheRestIsTheView)
{
  CAVIGenerator avi(fs::absolute("band.avi").wstring().c_str(), 320, 240, 10);
  const BITMAPINFOHEADER& format = avi.GetBitmapHeader();
  const std::vector<std::uint8_t> view = ViewImage(format);
  const QFont font = CaptionFont(240);
  ASSERT_EQ(avi.InitEngine(), 0);
  ASSERT_EQ(avi.AddFrame(FrameWithEmbeddedText(format, view.data(), QStringLiteral("Essai"), font).data()), 0);
  // The engine is released before the reader opens the file, so that the video is complete on
  // disk.
  ASSERT_EQ(avi.ReleaseEngine(), 0);

  CAviReader reader;
  std::vector<std::uint8_t> frame;
  ASSERT_TRUE(reader.Open(fs::absolute("band.avi")));
  ASSERT_TRUE(reader.ReadFrame(frame));
  // Worked out here independently, with the same truncation, so that a change of the band's height
  // in the drawing code is noticed.
  const int bandTop = 240 - static_cast<int>(QFontMetrics(font).height() * 1.2);
  EXPECT_EQ(EmbeddedTextBand(QRect(0, 0, 320, 240), font).top(), bandTop);
  const int stride = 320 * 3;
  int changedAbove = 0, grey = 0, black = 0, white = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t* shown = &frame[static_cast<std::size_t>(y * stride + 3 * x)];
      // The view is stored from the bottom up and the reader gives rows from the top, so row y is
      // compared with row 239 - y; the channels are swapped as well, blue first in the one and red
      // first in the other.
      const std::uint8_t* given = &view[static_cast<std::size_t>((239 - y) * stride + 3 * x)];
      const bool same = shown[0] == given[2] && shown[1] == given[1] && shown[2] == given[0];
      if (y < bandTop) {
        changedAbove += !same;
        continue;
      }
      const QRgb rgb = qRgb(shown[0], shown[1], shown[2]);
      grey += rgb == qRgb(0xC0, 0xC0, 0xC0);
      black += rgb == qRgb(0, 0, 0);
      white += rgb == qRgb(255, 255, 255);
    }
  EXPECT_EQ(changedAbove, 0) << "above the band the view's image is unchanged";
  EXPECT_GT(grey, 0);
  EXPECT_GT(black, 0);
  EXPECT_GT(white, 0);
  EXPECT_EQ(FrameWithEmbeddedText(format, view.data(), QString(), font), view) << "no text, no band";
}

}  // namespace

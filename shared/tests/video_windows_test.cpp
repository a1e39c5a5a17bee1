// Widget tests of the video windows (offscreen): the compressor choice and the writer's start
// that asks it, the AVI previewer playing a file in a loop, fitted and centred, and the save
// dialog's preview of a video.
#include "platform/tests/layout_check.h"
#include "platform/tests/qt_test_app.h"
#include "shared/preview/avipreview.h"
#include "shared/preview/stavelodialog.h"
#include "shared/video/avigenerator.h"
#include "shared/video/compressordialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Looks through the whole child tree of the dialog for an object name equal to the decimal
// identifier. A missing control or one of another widget type gives null, so a caller that does
// not test the pointer relies on both the identifier and the type.
template <class Widget>
Widget* Control(QWidget& parent, int id) {
  return parent.findChild<Widget*>(QString::number(id));
}

// Answers the next modal dialog from inside its own event loop.
void AnswerNextDialog(std::function<void(QDialog&)> answer) {
  // Must be called before the call that opens the dialog: the zero timer only fires once an event
  // loop turns, and the first to turn is the dialog's own. The answer is captured by copy because
  // the parameter is gone by then; what the answer itself captures by reference must live until
  // the dialog closes.
  QTimer::singleShot(0, [answer] {
    // With no modal dialog on screen at that moment the answer is dropped without a failure, so
    // the tests check what the answer recorded.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) answer(*dialog);
  });
}

std::string ReadBytes(const fs::path& path) {
  // Binary mode keeps line ends untouched for byte-for-byte comparison; a file that cannot be
  // opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A video of solid frames, one colour each, written with the codec.
fs::path WriteSolidVideo(const char* name, QSize size, const std::vector<QColor>& colours,
                         std::uint32_t fourcc, std::uint32_t rate) {
  const fs::path path = fs::absolute(name);
  CAVIGenerator avi(path.wstring().c_str(), size.width(), size.height(), rate);
  AVICOMPRESSOPTIONS options;
  options.fccHandler = fourcc;
  avi.SetCompressOptions(options);
  // EXPECT and not ASSERT, since a fatal assertion needs a function returning void and this one
  // returns the path.
  EXPECT_EQ(avi.InitEngine(), 0);
  for (const QColor& colour : colours) {
    std::vector<std::uint8_t> frame(avi.GetBitmapHeader().biSizeImage);
    // Fills blue, green, red in a straight run without regard to row ends. The widths used here,
    // 40, 64 and 320, make rows of 120, 192 and 960 bytes, multiples of 4 that need no padding;
    // with a padded row the colours would shift from one row to the next.
    for (std::size_t i = 0; i + 2 < frame.size(); i += 3) {
      frame[i] = static_cast<std::uint8_t>(colour.blue());
      frame[i + 1] = static_cast<std::uint8_t>(colour.green());
      frame[i + 2] = static_cast<std::uint8_t>(colour.red());
    }
    EXPECT_EQ(avi.AddFrame(frame.data()), 0);
  }
  EXPECT_EQ(avi.ReleaseEngine(), 0);
  return path;
}

// Compared channel by channel because a lossy codec does not give colours back exactly: 220
// against 211 passes, 220 against 209 does not.
bool Near(const QColor& a, const QColor& b, int tolerance = 10) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The bounding rectangle of the pixels that are not black.
QRect Drawn(const QImage& image) {
  // A default rectangle is null, and uniting a null rectangle with another gives that other, so
  // the first bright pixel sets the bounds. An all-black image returns the null rectangle.
  QRect drawn;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) > 40) drawn |= QRect(x, y, 1, 1);
  return drawn;
}

TEST(CompressorChoice, ProposedOptionsShowInTheControls) {
  struct Case {
    std::uint32_t fourcc;
    QString label;
    bool settingsEnabled;
  };
  // Codec 0 is the uncompressed choice, for which the quality and key-frame controls must be
  // greyed.
  const Case cases[] = {
      {AviFourcc("MJPG"), "Motion JPEG", true},
      {AviFourcc("FMP4"), "MPEG-4 part 2", true},
      {0, "Images pleines (non compressées)", false},
  };
  for (const Case& c : cases) {
    AVICOMPRESSOPTIONS proposed;
    // Only the codec is set; the 85, the 16 and the checked key-frame box expected below follow
    // from the default options.
    proposed.fccHandler = c.fourcc;
    CCompressorChoiceDlg dialog(proposed);
    EXPECT_EQ(dialog.windowTitle(), "Choix du compresseur");
    auto* codec = Control<QComboBox>(dialog, CCompressorChoiceDlg::IDC_CODEC);
    auto* quality = Control<QSlider>(dialog, CCompressorChoiceDlg::IDC_QUALITY);
    auto* keyCheck = Control<QCheckBox>(dialog, CCompressorChoiceDlg::IDC_KEYFRAME_CHECK);
    auto* keys = Control<QSpinBox>(dialog, CCompressorChoiceDlg::IDC_KEYFRAME);
    auto* rateCheck = Control<QCheckBox>(dialog, CCompressorChoiceDlg::IDC_DATARATE_CHECK);
    // Stops before a null control is dereferenced; being fatal, it also ends the remaining cases.
    ASSERT_TRUE(codec && quality && keyCheck && keys && rateCheck);
    EXPECT_EQ(codec->currentText(), c.label);
    EXPECT_EQ(quality->value(), 85);
    EXPECT_TRUE(keyCheck->isChecked());
    EXPECT_EQ(keys->value(), 16);
    EXPECT_FALSE(rateCheck->isChecked());
    EXPECT_EQ(quality->isEnabled(), c.settingsEnabled);
    EXPECT_EQ(keys->isEnabled(), c.settingsEnabled);
    EXPECT_EQ(dialog.Options().fccHandler, c.fourcc);
    // The options count quality in hundredths of a slider step, 85 giving 8500. For full frames
    // the result is 0 although the disabled slider still shows 85.
    EXPECT_EQ(dialog.Options().dwQuality, c.settingsEnabled ? 8500u : 0u);
  }
}

// As the video writer asks it, Motion JPEG proposed, with the pinned fonts: no text cut or
// elided, no control over another.
TEST(CompressorChoice, TheDialogCanBeRead) {
  AVICOMPRESSOPTIONS proposed;
  proposed.fccHandler = AviFourcc("MJPG");
  CCompressorChoiceDlg dialog(proposed);
  const std::vector<std::string> faults = tvk_test::ShownLayoutFaults(dialog);
  EXPECT_TRUE(faults.empty()) << tvk_test::JoinFaults(faults);
}

TEST(CompressorChoice, ChangedControlsGiveTheOptions) {
  CCompressorChoiceDlg dialog(AVICOMPRESSOPTIONS{});
  auto* codec = Control<QComboBox>(dialog, CCompressorChoiceDlg::IDC_CODEC);
  codec->setCurrentIndex(codec->findText("MPEG-4 part 2"));
  Control<QSlider>(dialog, CCompressorChoiceDlg::IDC_QUALITY)->setValue(40);
  Control<QSpinBox>(dialog, CCompressorChoiceDlg::IDC_KEYFRAME)->setValue(8);
  // Checking the box is what enables the rate field, which is why the field is tested after this
  // line.
  Control<QCheckBox>(dialog, CCompressorChoiceDlg::IDC_DATARATE_CHECK)->setChecked(true);
  auto* rate = Control<QSpinBox>(dialog, CCompressorChoiceDlg::IDC_DATARATE);
  EXPECT_TRUE(rate->isEnabled());
  rate->setValue(300);
  // Slider 40 becomes 4000, and the rate is entered in units of 1024 bytes, so 300 becomes 307200.
  // The key-frame box is not touched here, so its flag comes from the default options.
  const AVICOMPRESSOPTIONS options = dialog.Options();
  EXPECT_EQ(options.fccHandler, AviFourcc("FMP4"));
  EXPECT_EQ(options.dwQuality, 4000u);
  EXPECT_EQ(options.dwKeyFrameEvery, 8u);
  EXPECT_EQ(options.dwBytesPerSecond, 300u * 1024u);
  EXPECT_EQ(options.dwFlags, AVICOMPRESSOPTIONS::kKeyFrames | AVICOMPRESSOPTIONS::kDataRate);
}

TEST(CompressorChoice, TheStartAsksTheCodecAndProposesItAgainCancelLeavesTheTarget) {
  // A directory of its own, so that the entry count at the end sees only what this generator
  // leaves beside the target.
  fs::create_directories("choice");
  const fs::path target = fs::absolute("choice/film.avi");
  // The temporary stream closes at the end of the statement, so the old content is on disk before
  // the generator starts.
  std::ofstream(target, std::ios::binary) << "previous video";
  CAVIGenerator avi(target.wstring().c_str(), 32, 24, 10);

  QString title;
  AnswerNextDialog([&title](QDialog& dialog) {
    title = dialog.windowTitle();
    auto* codec = Control<QComboBox>(dialog, CCompressorChoiceDlg::IDC_CODEC);
    codec->setCurrentIndex(codec->findText("Motion JPEG"));
    Control<QPushButton>(dialog, CCompressorChoiceDlg::IDOK)->click();
  });
  // Blocks in the dialog until the queued answer clicks; the null pointer means a dialog without
  // an owner window.
  ASSERT_EQ(avi.InitEngine(static_cast<QWidget*>(nullptr)), 0);
  EXPECT_EQ(title, "Choix du compresseur");
  EXPECT_EQ(avi.GetCompressOptions().fccHandler, AviFourcc("MJPG"));
  EXPECT_EQ(CAVIGenerator::LastChosenCodec(), AviFourcc("MJPG"));
  ASSERT_EQ(avi.AddFrame(std::vector<std::uint8_t>(avi.GetBitmapHeader().biSizeImage, 90).data()), 0);
  ASSERT_EQ(avi.ReleaseEngine(), 0);
  // Read after the release, once the first recording is finished, as the reference for the
  // cancelled second start.
  const std::string written = ReadBytes(target);

  QString proposed;
  AnswerNextDialog([&proposed](QDialog& dialog) {
    // Read before the click, while the dialog still exists: it must propose the codec of the first
    // recording.
    proposed = Control<QComboBox>(dialog, CCompressorChoiceDlg::IDC_CODEC)->currentText();
    Control<QPushButton>(dialog, CCompressorChoiceDlg::IDCANCEL)->click();
  });
  EXPECT_EQ(avi.InitEngine(static_cast<QWidget*>(nullptr)), 1);
  EXPECT_EQ(proposed, "Motion JPEG");
  EXPECT_EQ(avi.GetLastErrorMessage(), L"ICCompressorChoose failed");
  EXPECT_EQ(ReadBytes(target), written) << "the file of the first recording, byte for byte";
  // One entry, the target itself: a cancelled start may leave no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator("choice"), fs::directory_iterator{}), 1);
}

// The window that owns the choice closed while it is open: the dialog goes with it, the start
// ends as a cancel and nothing is written.
TEST(CompressorChoice, AParentClosedDuringTheChoiceTakesTheDialogAndCancels) {
  const fs::path target = fs::absolute("closed.avi");
  CAVIGenerator avi(target.wstring().c_str(), 32, 24, 10);
  // A bare pointer because the answer deletes it while the dialog is open; the QPointer turns null
  // when the dialog is destroyed.
  auto* owner = new QWidget;
  QPointer<QDialog> choice;
  AnswerNextDialog([&](QDialog& dialog) {
    choice = &dialog;
    // Destroys the dialog as a child of the owner, inside its own event loop. The reference
    // received is dangling from here on, and InitEngine must return without touching the dialog
    // again.
    delete owner;
  });
  EXPECT_EQ(avi.InitEngine(owner), CAVIGenerator::kCancelled);
  EXPECT_TRUE(choice.isNull());
  EXPECT_EQ(avi.GetLastErrorMessage(), L"ICCompressorChoose failed");
  EXPECT_FALSE(fs::exists(target));
}

// A window that draws the viewer over its whole area, as the file dialog's pane does.
class PreviewArea : public QWidget {
 public:
  // Holds a reference only, so the viewer must be declared before the area and outlive it.
  explicit PreviewArea(CViewer& viewer) : m_viewer(viewer) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The viewer may cover only part of the area, so the rest is painted black first.
    painter.fillRect(rect(), Qt::black);
    const QRect area = rect();
    m_viewer.DrawImage(&painter, &area);
  }

 private:
  CViewer& m_viewer;
};

TEST(AviPlayback, PlaysInALoopAtTheFileRate) {
  const std::vector<QColor> colours = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 60, 210)};
  const fs::path path = WriteSolidVideo("loop.avi", {40, 32}, colours, AviFourcc("MJPG"), 5);
  CAVIStaveloer viewer;
  viewer.SelChanged(path.wstring().c_str());
  PreviewArea area(viewer);
  area.resize(100, 60);
  area.show();
  // Each grab runs paintEvent again and so shows the viewer's current frame. A 40 x 32 picture
  // centred in 100 x 60 starts at (30, 14), which puts (50, 30) well inside it.
  auto centre = [&area] { return QColor(area.grab().toImage().pixel(50, 30)); };

  EXPECT_TRUE(Near(centre(), colours[0]));
  // 1000 ms / 5 frames = 200 ms.
  EXPECT_EQ(viewer.FrameInterval(), 200) << "5 frames a second";
  // Three frames numbered 0 to 2: the third step wraps to 0 and the fourth shows that playing goes
  // on from there.
  for (int step : {1, 2, 0, 1}) {
    viewer.ShowNextFrame();
    EXPECT_EQ(viewer.FrameNumber(), step);
    EXPECT_TRUE(Near(centre(), colours[static_cast<std::size_t>(step)])) << step;
  }
  const QRect left(0, 0, 50, 60);
  EXPECT_EQ(viewer.MoveImage(&left), 0);
  EXPECT_EQ(viewer.FrameNumber(), 1) << "moved, not restarted";

  viewer.SelChanged(nullptr);
  EXPECT_EQ(viewer.FrameInterval(), 0) << "another selection stops the playback";
}

TEST(AviPlayback, FramesAreFittedNeverEnlargedAndCentred) {
  const fs::path path = WriteSolidVideo("big.avi", {320, 240}, {QColor(200, 200, 200)}, AviFourcc("FMP4"), 10);
  struct Case {
    QSize area;
    QRect drawn;
  };
  // The scale is the smaller of the two side ratios, capped at 1. For 640 x 120 it is min(2, 0.5)
  // = 0.5, hence 160 x 120 at x = (640 - 160) / 2 = 240; for 400 x 300 the cap keeps 320 x 240,
  // with margins of 40 and 30.
  const Case cases[] = {
      {{160, 120}, {0, 0, 160, 120}},      // half size
      {{400, 300}, {40, 30, 320, 240}},    // its own size, centred
      {{640, 120}, {240, 0, 160, 120}},    // the height decides
  };
  for (const Case& c : cases) {
    CAVIStaveloer viewer;
    viewer.SelChanged(path.wstring().c_str());
    QImage picture(c.area, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    const QRect rect(QPoint(0, 0), c.area);
    EXPECT_EQ(viewer.DrawImage(&painter, &rect), 1);
    // Painting must be finished before the image is read pixel by pixel.
    painter.end();
    EXPECT_EQ(Drawn(picture), c.drawn) << c.area.width() << " x " << c.area.height();
  }
}

TEST(AviPlayback, ATruncatedOrDamagedFileGivesNoPreview) {
  const fs::path path = WriteSolidVideo("whole.avi", {320, 240}, {QColor(200, 10, 10)}, 0, 10);
  const std::string whole = ReadBytes(path);
  // The one uncompressed frame alone takes 320 x 240 x 3 = 230400 bytes, so a prefix of 300 cannot
  // hold it; the last text has no AVI header at all.
  const std::string damaged[] = {whole.substr(0, whole.size() / 2), whole.substr(0, 300),
                                 std::string(4096, '\x5A')};
  for (const std::string& bytes : damaged) {
    // Overwrites the same file each time; the damaged copies were cut from memory, so no case
    // depends on the one before.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    QImage frame;
    EXPECT_FALSE(ReadAviFirstFrame(path, frame)) << bytes.size();
    CAVIStaveloer viewer;
    viewer.SelChanged(path.wstring().c_str());
    QImage picture(50, 50, QImage::Format_RGB32);
    QPainter painter(&picture);
    const QRect rect(0, 0, 50, 50);
    // Zero means no picture drawn, against 1 for a frame; the image is left unfilled because its
    // pixels are not examined.
    EXPECT_EQ(viewer.DrawImage(&painter, &rect), 0) << bytes.size();
  }
}

TEST(AviPlayback, TheSaveDialogPreviewsTheVideo) {
  const fs::path path = WriteSolidVideo("saved.avi", {64, 48}, {QColor(30, 200, 40)}, AviFourcc("MJPG"), 15);
  CAVIStaveloer viewer;
  // The viewer is set on the class and not on one dialog, so it is in place before the dialog is
  // built.
  CStaveloDialog::SetViewer(&viewer);
  CStaveloDialog dialog(false, L"avi", path.wstring().c_str(), 0, L"Video for Windows (*.avi) |*.avi||");
  // The filter arrives as description and pattern split by bars; the dialog keeps the description,
  // without its trailing blank.
  EXPECT_EQ(dialog.nameFilters(), QStringList{"Video for Windows (*.avi)"});
  dialog.show();
  dialog.OnSelChange(QString::fromStdWString(path.wstring()));
  auto* picture = dialog.findChild<QWidget*>(QString::number(CStaveloDialog::IDC_PICTURE));
  ASSERT_TRUE(picture);
  const QImage shot = picture->grab().toImage();
  EXPECT_TRUE(Near(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(30, 200, 40)));
  // 1000 / 15 is 66.67, rounded to the nearest millisecond; cutting it off would give 66.
  EXPECT_EQ(viewer.FrameInterval(), 67) << "15 frames a second";
  // The viewer is a local of this test, so the class must not keep its address afterwards.
  CStaveloDialog::SetViewer(nullptr);
}

}  // namespace

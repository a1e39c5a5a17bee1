// The "Fichiers AVI" page and its recording, under Xvfb: on a view of our own whose image is
// known (the dialog flow, codecs, rates with a sound, the text band, the screen copy, the
// settings), and end to end on cadhost's view of the four-bar moved through its computed
// kinematic study, every file read back by ffprobe and the project's own reader.
#include "addin/bridge/vorta.h"
#include "addin/host/fmview.h"
#include "addin/host/torvik_app.h"
#include "addin/model/mechanism.h"
#include "addin/results/simulbase.h"
#include "addin/services/dyn_params.h"
#include "addin/services/model_context.h"
#include "addin/ui/avi_caption.h"
#include "addin/ui/sim_avi_dlg.h"
#include "addin/ui/simulation_dlg.h"
#include "addin/ui/simulation_pages.h"
#include "addin/ui/tvk_registry_key.h"
#include "four_bar_fixture.h"
#include "platform/cad/interfaces.h"
#include "platform/cadhost/tests/support.h"
#include "platform/files/write_guard.h"
#include "platform/tests/config_home.h"
#include "shared/controls/buttonst.h"
#include "shared/preview/avipreview.h"
#include "shared/tests/test_wav.h"
#include "shared/video/avireader.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace torvik_10102006;
namespace fs = std::filesystem;

namespace {

// What ffprobe reads of a stream ("v:0" or "a:0"), by entry name; empty when none.
std::map<std::string, std::string> ProbeStream(const fs::path& path, const char* stream)
{
  QProcess ffprobe;
  ffprobe.start("ffprobe", {"-v", "error", "-select_streams", stream, "-count_packets", "-show_entries",
                            "stream=codec_name,width,height,r_frame_rate,nb_read_packets,duration", "-of",
                            "default=noprint_wrappers=1", QString::fromStdString(path.string())});
  std::map<std::string, std::string> entries;
  if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) return entries;
  std::istringstream lines(ffprobe.readAllStandardOutput().toStdString());
  for (std::string line; std::getline(lines, line);) {
    const auto equal = line.find('=');
    if (equal != std::string::npos) entries[line.substr(0, equal)] = line.substr(equal + 1);
  }
  return entries;
}

// The length of the first audio stream: the sum of its packets' durations (AVI files give
// the stream none of its own).
double AudioSeconds(const fs::path& path)
{
  QProcess ffprobe;
  ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "packet=duration_time", "-of",
                            "csv=p=0", QString::fromStdString(path.string())});
  if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) return -1;
  double seconds = 0;
  std::istringstream lines(ffprobe.readAllStandardOutput().toStdString());
  for (std::string line; std::getline(lines, line);) {
    // ffprobe writes a decimal point whatever the locale: read it so, whatever the test's.
    double packet = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), packet);
    if (error != std::errc() || end == line.data()) return -1;
    seconds += packet;
  }
  return seconds;
}

std::string Bytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool HasCodec(std::uint32_t fourcc)
{
  for (const AviCodec& codec : CAVIGenerator::AvailableCodecs()) {
    if (codec.fourcc == fourcc) return true;
  }
  return false;
}

// A device-independent bitmap (24-bit rows, bottom-up) as an image.
QImage FromDib(const std::vector<std::uint8_t>& dib)
{
  BITMAPINFOHEADER header;
  if (dib.size() < sizeof header) return {};
  std::memcpy(&header, dib.data(), sizeof header);
  const int width = header.biWidth, height = header.biHeight, row = (width * 3 + 3) / 4 * 4;
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &dib[sizeof header + static_cast<std::size_t>(height - 1 - y) * row + 3 * x];
      image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
    }
  }
  return image;
}

// A view of our own: a window in a parent of its own, whose image is a gradient that
// changes with the frame shown, as a device-independent bitmap of the window's size.
class TestView : public tvk::cad::ModelView {
 public:
  TestView()
  {
    parent.resize(803, 601);
    window = new QWidget(&parent);
    window->setGeometry(0, 0, 803, 601);
    window->setAutoFillBackground(true);
  }
  void* GetWindowHandle() const override { return window; }
  void GraphicsRedraw() override {}
  int viewValue(int) const override { return 0; }
  std::vector<std::uint8_t> imageDib() override
  {
    if (!ownImage) return {};
    const int width = window->width(), height = window->height();
    const int row = (width * 3 + 3) / 4 * 4;
    BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = height;
    header.biSizeImage = static_cast<std::uint32_t>(row * height);
    std::vector<std::uint8_t> dib(sizeof header + header.biSizeImage);
    std::memcpy(dib.data(), &header, sizeof header);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = &dib[sizeof header + static_cast<std::size_t>(height - 1 - y) * row + 3 * x];
        p[0] = static_cast<std::uint8_t>(40 + 150 * y / height);
        p[1] = static_cast<std::uint8_t>(60 + 120 * x / width);
        p[2] = static_cast<std::uint8_t>((shown * 37) % 200 + 20);
      }
    }
    return dib;
  }
  int shown = 0;
  bool ownImage = true;  ///< false: a view that gives no image of its own
  QWidget parent;
  QWidget* window;
};

// The page on a test view, with a player that records what the page asks of it.
class SimAviTest : public ::testing::Test {
 protected:
  SimAviTest()
  {
    UseFreshConfigHome();
    cadhost_test::App("xcb");
    previousMessages = tvk::ui::SetMessageService(messages);
    player = std::make_unique<QWidget>();
    view = std::make_shared<TestView>();
    view->parent.show();
    page = std::make_unique<CSimAviDlg>();
    page->SetView(view);
    page->SetPlayer({[this](int recording) { recordings.push_back(recording); },
                     [this](bool automatic) { ends.push_back(automatic); }, [this] { return player.get(); }});
    page->show();
    previousStarter = CSimAviDlg::SetEngineStarter([this](CAVIGenerator& writer, QWidget*) {
      if (starterResult != 0) return starterResult;
      writer.SetCompressOptions(compression);
      return writer.InitEngine();
    });
  }
  ~SimAviTest() override
  {
    page.reset();
    CSimAviDlg::SetEngineStarter(previousStarter);
    tvk::ui::SetMessageService(previousMessages);
  }
  void Arm(const fs::path& file)
  {
    Control<QCheckBox>(CSimAviDlg::kIdGenerate)->click();
    Control<QLineEdit>(CSimAviDlg::kIdFile)->setText(QString::fromStdString(file.string()));
  }
  // A pass of the player over n positions: the count, the start, a frame per position shown.
  bool Play(int n)
  {
    page->SetFrameCount(n);
    if (!page->StartRecording()) return false;
    for (int i = 0; i < n; ++i) {
      view->shown = i;
      page->CaptureFrame();
    }
    return true;
  }
  template <class W>
  W* Control(int id)
  {
    auto* control = page->findChild<W*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
  }
  std::vector<std::wstring> Texts() const
  {
    std::vector<std::wstring> texts;
    for (const auto& message : messages->Messages()) texts.push_back(message.text);
    return texts;
  }

  std::shared_ptr<tvk::ui::ScriptedMessageService> messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  std::shared_ptr<tvk::ui::MessageService> previousMessages;
  std::shared_ptr<TestView> view;
  std::unique_ptr<CSimAviDlg> page;
  std::unique_ptr<QWidget> player;
  std::vector<int> recordings;
  std::vector<bool> ends;
  int starterResult = 0;
  AVICOMPRESSOPTIONS compression;
  CSimAviDlg::EngineStarter previousStarter;
};

TEST_F(SimAviTest, GenerateArmsThePlayerAndEnablesThePage)
{
  auto* file = Control<QLineEdit>(CSimAviDlg::kIdFile);
  EXPECT_FALSE(file->isEnabled());
  Control<QCheckBox>(CSimAviDlg::kIdGenerate)->click();
  for (int id : {CSimAviDlg::kIdFile, CSimAviDlg::kIdBrowse, CSimAviDlg::kIdAutomatic, CSimAviDlg::kIdDirectCapture,
                 CSimAviDlg::kIdAdvanced, CSimAviDlg::kIdMinimise}) {
    EXPECT_TRUE(page->findChild<QWidget*>(QString::number(id))->isEnabled()) << id;
  }
  EXPECT_EQ(recordings, std::vector<int>{1});
  EXPECT_EQ(Control<QLabel>(CSimAviDlg::kIdSummary)->text(), "vitesse d'animation : 15.000 images / seconde");
  Control<QCheckBox>(CSimAviDlg::kIdGenerate)->click();
  EXPECT_EQ(recordings, (std::vector<int>{1, 0}));
  EXPECT_FALSE(file->isEnabled());

  // The part of the player's flag the page sets: the display parameters' and the icon.
  QWidget window;
  SetPlayerRecording(&window, 1, QIcon());
  EXPECT_EQ(CDynParams::Get().recording, 1);
  EXPECT_FALSE(window.windowIcon().isNull());
  SetPlayerRecording(&window, 0, QIcon());
  EXPECT_EQ(CDynParams::Get().recording, 0);

  // Two parts tested for collisions exclude the recording.
  EXPECT_TRUE(CSimAviDlg::AllowedWith(1));
  EXPECT_FALSE(CSimAviDlg::AllowedWith(2));
}

TEST_F(SimAviTest, TheTextAndTheCaptureModeAreKeptInThePlayersSettings)
{
  CTvkRegistryKey key;
  ASSERT_TRUE(key.Open(L"Options\\Simulation", true));
  // Missing values leave the page as it is.
  page->SetEmbeddedText(L"Avant");
  page->LoadOptions(key);
  EXPECT_EQ(page->GetEmbeddedText(), L"Avant");
  EXPECT_FALSE(page->GetDirectCapture());

  page->SetEmbeddedText(L"Bielle à 52 mm");
  page->SetDirectCapture(true);
  ASSERT_TRUE(page->SaveOptions(key));
  CSimAviDlg other;
  other.LoadOptions(key);
  EXPECT_EQ(other.GetEmbeddedText(), L"Bielle à 52 mm");
  EXPECT_TRUE(other.GetDirectCapture());
  std::int32_t stored = 0;
  EXPECT_TRUE(key.GetBinaryValue(&stored, 4, L"capture images DIB"));
  EXPECT_EQ(stored, 1);
}

TEST_F(SimAviTest, TheAdvancedOptionsAndTheFileChoiceChangeThePageOnlyWhenAccepted)
{
  Control<QCheckBox>(CSimAviDlg::kIdGenerate)->click();
  page->SetEmbeddedText(L"Avant");
  struct Case {
    int button;
    const wchar_t* text;
    const char* summary;
  };
  const Case cases[] = {{CHelpDialog::kIdCancel, L"Avant", "vitesse d'animation : 15.000 images / seconde"},
                        {CHelpDialog::kIdOk, L"Essai", "vitesse d'animation : 12.500 images / seconde"}};
  for (const Case& c : cases) {
    QTimer::singleShot(0, page.get(), [this, &c] {
      COptionsForAVI& options = page->Options();
      EXPECT_EQ(options.findChild<QLineEdit*>(QString::number(COptionsForAVI::kIdText))->text(), "Avant");
      options.findChild<QLineEdit*>(QString::number(COptionsForAVI::kIdText))->setText("Essai");
      options.findChild<QLineEdit*>(QString::number(COptionsForAVI::kIdRate))->setText("12.5");
      options.findChild<QPushButton*>(QString::number(c.button))->click();
    });
    Control<QPushButton>(CSimAviDlg::kIdAdvanced)->click();
    EXPECT_EQ(page->GetEmbeddedText(), c.text);
    EXPECT_EQ(Control<QLabel>(CSimAviDlg::kIdSummary)->text(), c.summary);
  }

  // "...": the chosen file, the current one proposed; cancelled, the name stays.
  std::wstring proposed;
  std::wstring answer = L"/videos/four-bar.avi";
  const auto previous = CSimAviDlg::SetFileChooser([&](QWidget*, const std::wstring& initial) {
    proposed = initial;
    return answer;
  });
  page->SetFileName(L"first.avi");
  Control<QPushButton>(CSimAviDlg::kIdBrowse)->click();
  EXPECT_EQ(proposed, L"first.avi");
  EXPECT_EQ(Control<QLineEdit>(CSimAviDlg::kIdFile)->text(), "/videos/four-bar.avi");
  answer.clear();
  Control<QPushButton>(CSimAviDlg::kIdBrowse)->click();
  EXPECT_EQ(page->GetFileName(), L"/videos/four-bar.avi");
  CSimAviDlg::SetFileChooser(previous);
}

// One pass writes the file and puts the view back; the view's area is a whole number of
// 4-pixel blocks, at the bottom right of its place, while frames are taken.
// A file that cannot be completed (its folder went during the recording): the message names
// it and says why, and the page is ready for the next recording.
TEST_F(SimAviTest, AFileThatCannotBeCompletedIsReportedByName)
{
  fs::create_directories("going");
  const fs::path file = fs::absolute("going/lost.avi");
  Arm(file);
  Control<QCheckBox>(CSimAviDlg::kIdAutomatic)->setChecked(true);
  ASSERT_TRUE(Play(2));
  fs::remove_all("going");
  page->StopRecording(true);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts().back().rfind(CSimAviDlg::FormatWriteFailure(file.wstring(), L""), 0), 0u) << Texts().back();
  EXPECT_EQ(messages->Messages().back().caption, L"Torvik");
  EXPECT_FALSE(page->IsStarted());
  EXPECT_EQ(page->Writer(), nullptr);
  EXPECT_FALSE(Control<QCheckBox>(CSimAviDlg::kIdGenerate)->isChecked());
  EXPECT_EQ(view->window->geometry(), QRect(0, 0, 803, 601));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(SimAviTest, AnAutomaticPassWritesEveryFrameAndPutsTheViewBack)
{
  const fs::path file = fs::absolute("pass.avi");
  Arm(file);
  Control<QCheckBox>(CSimAviDlg::kIdAutomatic)->setChecked(true);
  EXPECT_TRUE(page->IsAutomatic());
  Control<QCheckBox>(CSimAviDlg::kIdDirectCapture)->setChecked(true);
  page->SetFrameCount(5);
  ASSERT_TRUE(page->StartRecording());
  EXPECT_EQ(view->window->geometry(), QRect(3, 1, 800, 600));
  for (int i = 0; i < 5; ++i) {
    view->shown = i;
    EXPECT_EQ(page->CaptureFrame(), i < 4) << i;
  }
  EXPECT_FALSE(page->CaptureFrame());
  EXPECT_EQ(ends, std::vector<bool>{true});
  // The player's Stop, which follows an automatic end, finishes the file without a question.
  page->StopRecording(true);
  EXPECT_TRUE(messages->Messages().empty());
  EXPECT_EQ(view->window->geometry(), QRect(0, 0, 803, 601));
  EXPECT_FALSE(Control<QCheckBox>(CSimAviDlg::kIdGenerate)->isChecked());
  EXPECT_EQ(recordings.back(), 0);

  const auto video = ProbeStream(file, "v:0");
  EXPECT_EQ(video.at("codec_name"), "rawvideo");
  EXPECT_EQ(video.at("nb_read_packets"), "5");
  EXPECT_EQ(video.at("width"), "800");
  EXPECT_EQ(video.at("height"), "600");
  EXPECT_EQ(video.at("r_frame_rate"), "15/1");
  // Full frames are the view's own bytes.
  CAviReader reader;
  ASSERT_TRUE(reader.Open(file));
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(reader.ReadFrame(rgb)) << i;
  ASSERT_EQ(rgb.size(), 800u * 600 * 3);
  const QImage frame(rgb.data(), 800, 600, 800 * 3, QImage::Format_RGB888);
  view->shown = 4;
  view->window->resize(800, 600);
  const auto dib = view->imageDib();
  QImage expected(800, 600, QImage::Format_RGB888);
  const int row = 800 * 3;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const std::uint8_t* p = &dib[40 + static_cast<std::size_t>(599 - y) * row + 3 * x];
      expected.setPixel(x, y, qRgb(p[2], p[1], p[0]));
    }
  }
  EXPECT_EQ(frame, expected);
}

TEST_F(SimAviTest, EachCodecOfTheBuildWritesItsFrames)
{
  struct Case {
    std::uint32_t fourcc;
    const char* codec;
  };
  const Case cases[] = {{0, "rawvideo"}, {AviFourcc("MJPG"), "mjpeg"}, {AviFourcc("FMP4"), "mpeg4"}, {AviFourcc("H264"), "h264"}};
  for (const Case& c : cases) {
    const std::uint32_t fourcc = c.fourcc;
    if (fourcc != 0 && !HasCodec(fourcc)) continue;  // only the encoders of the build
    const fs::path file = fs::absolute(std::string("codec-") + c.codec + ".avi");
    compression = AVICOMPRESSOPTIONS{};
    compression.fccHandler = fourcc;
    Arm(file);
    Control<QCheckBox>(CSimAviDlg::kIdAutomatic)->setChecked(true);
    Control<QCheckBox>(CSimAviDlg::kIdDirectCapture)->setChecked(true);
    ASSERT_TRUE(Play(12)) << c.codec;
    page->StopRecording(true);
    const auto video = ProbeStream(file, "v:0");
    EXPECT_EQ(video.at("codec_name"), c.codec);
    EXPECT_EQ(video.at("nb_read_packets"), "12") << c.codec;
    EXPECT_EQ(video.at("width") + "x" + video.at("height"), "800x600") << c.codec;
  }
}

TEST_F(SimAviTest, TheRateFollowsTheSoundAndTheSoundIsMerged)
{
  view->window->resize(163, 121);  // small frames: only the rates and the sound count here
  const fs::path sound = fs::absolute("four-seconds.wav");
  tvk_test::WriteWav(sound, 8000, 4.0);
  struct Case {
    int frames;
    bool withSound;
    double typed;
    const char* rate;
  };
  const Case cases[] = {{41, true, 0, "10/1"}, {200, true, 0, "30/1"}, {1, true, 0, "15/1"}, {3, false, 12.7, "12/1"}};
  for (const Case& c : cases) {
    const fs::path file = fs::absolute("rate-" + std::to_string(c.frames) + ".avi");
    Arm(file);
    Control<QCheckBox>(CSimAviDlg::kIdAutomatic)->setChecked(true);
    Control<QCheckBox>(CSimAviDlg::kIdDirectCapture)->setChecked(true);
    COptionsForAVI& options = page->Options();
    options.SetSoundFile(c.withSound ? sound.wstring() : std::wstring());
    options.SetFrameCount(c.frames);
    options.SetSynchronise(c.withSound);
    if (!c.withSound) options.SetRate(c.typed);
    ASSERT_TRUE(Play(c.frames)) << c.frames;
    if (c.frames == 41) {
      EXPECT_EQ(Control<QLabel>(CSimAviDlg::kIdSummary)->text(),
                "vitesse d'animation : 10.000 images / secondeDurée du son : 4.000 secondes");
    }
    page->StopRecording(true);
    const auto video = ProbeStream(file, "v:0");
    EXPECT_EQ(video.at("r_frame_rate"), c.rate) << c.frames;
    EXPECT_EQ(video.at("nb_read_packets"), std::to_string(c.frames));
    const auto audio = ProbeStream(file, "a:0");
    if (c.withSound) {
      EXPECT_EQ(audio.at("codec_name"), "pcm_s16le");
      EXPECT_NEAR(AudioSeconds(file), 4.0, 0.01);
    } else {
      EXPECT_TRUE(audio.empty());
    }
  }
}

// The text band over the bottom of each frame: 1.2 text heights of the caption font, holding
// the light grey text with its black and white shadows; the view's image above it unchanged.
TEST_F(SimAviTest, TheTextBandIsDrawnOverTheBottomOfEachFrame)
{
  const fs::path file = fs::absolute("text.avi");
  Arm(file);
  Control<QCheckBox>(CSimAviDlg::kIdAutomatic)->setChecked(true);
  Control<QCheckBox>(CSimAviDlg::kIdDirectCapture)->setChecked(true);
  page->SetEmbeddedText(L"Essai");
  ASSERT_TRUE(Play(1));
  page->StopRecording(true);
  QImage frame;
  ASSERT_TRUE(ReadAviFirstFrame(file, frame));
  frame = frame.convertToFormat(QImage::Format_RGB888);
  ASSERT_EQ(frame.size(), QSize(800, 600));
  const QRect band = EmbeddedTextBand(QRect(0, 0, 800, 600), CaptionFont(601));
  EXPECT_EQ(band.bottom(), 599);
  int grey = 0, black = 0, white = 0;
  for (int y = band.top(); y <= band.bottom(); ++y) {
    for (int x = 0; x < 800; ++x) {
      const QRgb p = frame.pixel(x, y) & 0xFFFFFF;
      grey += p == 0xC0C0C0;
      black += p == 0x000000;
      white += p == 0xFFFFFF;
    }
  }
  EXPECT_GT(grey, 20);
  EXPECT_GT(black, 5);
  EXPECT_GT(white, 5);
  // Above the band: the view's image of position 0.
  view->shown = 0;
  view->window->resize(800, 600);
  const auto dib = view->imageDib();
  for (int y = 0; y < band.top(); y += 7) {
    for (int x = 0; x < 800; x += 13) {
      const std::uint8_t* p = &dib[40 + static_cast<std::size_t>(599 - y) * 2400 + 3 * x];
      ASSERT_EQ(frame.pixel(x, y) & 0xFFFFFF, qRgb(p[2], p[1], p[0]) & 0xFFFFFF) << x << "," << y;
    }
  }
}

// Without "Capture directe" the frame is the screen under the view.
// Without direct capture the frame is the view as it draws itself, not the screen: its own
// image, else (a view that gives none) its window drawn for the frame. A window over a third
// of the view (the player, as it opens over the CAD window) leaves no pixel in it.
TEST_F(SimAviTest, WithoutDirectCaptureTheFrameIsTheViewWhateverCoversIt)
{
  for (const bool ownImage : {true, false}) {
    SCOPED_TRACE(ownImage ? "own image" : "window");
    const fs::path file = fs::absolute(ownImage ? "own.avi" : "window.avi");
    view->ownImage = ownImage;
    view->shown = 3;
    view->window->setStyleSheet("background: rgb(200, 120, 40)");
    auto* mark = new QWidget(view->window);
    mark->setGeometry(100, 50, 60, 30);
    mark->setStyleSheet("background: rgb(20, 200, 220)");
    mark->show();
    view->parent.raise();
    view->parent.activateWindow();
    QWidget cover;
    cover.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    cover.setStyleSheet("background: rgb(250, 10, 250)");
    cover.setGeometry(QRect(view->window->mapToGlobal(QPoint(0, 0)), QSize(300, 600)));
    cover.show();
    cover.raise();
    for (int j = 0; j < 5; ++j) QCoreApplication::processEvents();
    if (!Control<QCheckBox>(CSimAviDlg::kIdGenerate)->isChecked()) Arm(file);
    Control<QLineEdit>(CSimAviDlg::kIdFile)->setText(QString::fromStdString(file.string()));
    Control<QCheckBox>(CSimAviDlg::kIdAutomatic)->setChecked(true);
    page->SetFrameCount(1);
    ASSERT_TRUE(page->StartRecording());
    const QImage expected = ownImage ? FromDib(view->imageDib()).copy(0, 0, 800, 600)
                                     : view->window->grab(QRect(0, 0, 800, 600)).toImage();
    page->CaptureFrame();
    page->StopRecording(true);
    QImage frame;
    ASSERT_TRUE(ReadAviFirstFrame(file, frame));
    EXPECT_EQ(frame.convertToFormat(QImage::Format_RGB888), expected.convertToFormat(QImage::Format_RGB888));
    // The window's mark shows where the view has it, under the cover; the cover nowhere.
    if (!ownImage) {
      EXPECT_EQ(frame.pixel(120, 60) & 0xFFFFFF, qRgb(20, 200, 220) & 0xFFFFFF);
    }
    int covered = 0;
    for (int y = 0; y < frame.height(); ++y) {
      for (int x = 0; x < frame.width(); ++x) covered += (frame.pixel(x, y) & 0xFFFFFF) == (qRgb(250, 10, 250) & 0xFFFFFF);
    }
    EXPECT_EQ(covered, 0);
    delete mark;
  }
}

// The flow of the page's messages: what starts, what is kept, what the player is asked.
// A video named onto a file an open document holds (through a link, the ".avi" the writer
// adds included) is refused with the write guard's text before anything starts.
TEST_F(SimAviTest, AVideoOverAFileTheProgramHoldsIsRefused)
{
  const fs::path held = fs::absolute("four-bar.tvkasm");
  {
    std::ofstream out(held, std::ios::binary);
    out << "held";
  }
  fs::remove(fs::absolute("lien.avi"));
  fs::create_symlink(held, fs::absolute("lien.avi"));
  tvk::SetWriteGuard([&](const fs::path& chosen) {
    std::error_code error;
    return fs::equivalent(chosen, held, error) ? std::wstring(L"Impossible : fichier tenu") : std::wstring();
  });
  bool started = false;
  const auto starter = CSimAviDlg::SetEngineStarter([&](CAVIGenerator&, QWidget*) {
    started = true;
    return 0;
  });
  for (const char* name : {"lien.avi", "lien"}) {
    Control<QCheckBox>(CSimAviDlg::kIdGenerate)->setChecked(true);
    Control<QLineEdit>(CSimAviDlg::kIdFile)->setText(QString::fromStdString(fs::absolute(name).string()));
    page->SetFrameCount(3);
    EXPECT_FALSE(page->StartRecording()) << name;
    ASSERT_FALSE(Texts().empty()) << name;
    EXPECT_EQ(Texts().back(), L"Impossible : fichier tenu") << name;
    EXPECT_EQ(messages->Messages().back().icon, tvk::ui::MessageIcon::Error) << name;
  }
  CSimAviDlg::SetEngineStarter(starter);
  tvk::SetWriteGuard({});
  EXPECT_FALSE(started);
  EXPECT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Bytes(held), "held");
  EXPECT_TRUE(fs::is_symlink(fs::absolute("lien.avi")));
  EXPECT_EQ(view->window->geometry(), QRect(0, 0, 803, 601));
}

TEST_F(SimAviTest, TheDialogFlowKeepsExistingFilesAndTheView)
{
  const fs::path existing = fs::absolute("existing.avi");
  {
    std::ofstream out(existing, std::ios::binary);
    out << "an older video";
  }
  // An empty name: the message, nothing starts.
  Control<QCheckBox>(CSimAviDlg::kIdGenerate)->click();
  page->SetFrameCount(3);
  EXPECT_FALSE(page->StartRecording());
  EXPECT_EQ(Texts(), std::vector<std::wstring>{CSimAviDlg::kNoFileName});
  EXPECT_EQ(view->window->geometry(), QRect(0, 0, 803, 601));

  // The compressor choice cancelled: no file written, the older one whole, the view back.
  Control<QLineEdit>(CSimAviDlg::kIdFile)->setText(QString::fromStdString(existing.string()));
  starterResult = 1;
  EXPECT_FALSE(page->StartRecording());
  EXPECT_EQ(Bytes(existing), "an older video");
  EXPECT_EQ(view->window->geometry(), QRect(0, 0, 803, 601));
  EXPECT_EQ(Texts().size(), 1u);

  // An encoder that does not open.
  starterResult = CAVIGenerator::kCodecFailure;
  EXPECT_FALSE(page->StartRecording());
  EXPECT_EQ(Texts().back(), CSimAviDlg::kCodecNotSupported);
  EXPECT_EQ(Bytes(existing), "an older video");
  starterResult = 0;

  // A file that cannot be made (its folder is a regular file): a message names it and says
  // why, instead of the silence of a cancelled choice; the view is put back.
  const fs::path refused = existing / "refused.avi";
  Control<QLineEdit>(CSimAviDlg::kIdFile)->setText(QString::fromStdString(refused.string()));
  EXPECT_FALSE(page->StartRecording());
  EXPECT_EQ(Texts().back().rfind(CSimAviDlg::FormatWriteFailure(refused.wstring(), L""), 0), 0u) << Texts().back();
  EXPECT_NE(Texts().back().find(L"Check filename " + refused.wstring()), std::wstring::npos) << Texts().back();
  EXPECT_EQ(view->window->geometry(), QRect(0, 0, 803, 601));
  EXPECT_EQ(Bytes(existing), "an older video");
  Control<QLineEdit>(CSimAviDlg::kIdFile)->setText(QString::fromStdString(existing.string()));

  // Not automatic: the last frame leaves the player running; its Stop asks, "Non" keeps
  // nothing and the older file stays.
  ASSERT_TRUE(Play(3));
  EXPECT_EQ(ends, std::vector<bool>{false});
  messages->QueueAnswer(tvk::ui::ButtonNo);
  page->StopRecording(false);
  EXPECT_EQ(Texts().back(), CSimAviDlg::kSaveQuestion);
  EXPECT_EQ(messages->Messages().back().caption, L"Confirmation");
  EXPECT_EQ(Bytes(existing), "an older video");
  EXPECT_FALSE(Control<QCheckBox>(CSimAviDlg::kIdGenerate)->isChecked());
  EXPECT_EQ(view->window->geometry(), QRect(0, 0, 803, 601));
  for (const auto& entry : fs::directory_iterator(existing.parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }

  // "Oui" replaces it; "Réduire en cours d'enregistrement" minimises the player meanwhile.
  Control<QCheckBox>(CSimAviDlg::kIdGenerate)->click();
  Control<QCheckBox>(CSimAviDlg::kIdMinimise)->setChecked(true);
  player->show();
  page->SetFrameCount(2);
  ASSERT_TRUE(page->StartRecording());
  EXPECT_TRUE(player->isMinimized());
  page->CaptureFrame();
  page->CaptureFrame();
  EXPECT_FALSE(player->isMinimized());
  messages->QueueAnswer(tvk::ui::ButtonYes);
  page->StopRecording(false);
  EXPECT_EQ(ProbeStream(existing, "v:0").at("nb_read_packets"), "2");
}

// Copies the assembly example into a fresh folder of that name and opens it in cadhost with
// its view at 803 x 601; the assembly's path.
fs::path OpenFourBar(cadhost_test::Host& h, const char* folderName)
{
  const fs::path folder = fs::absolute(folderName);
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path assembly = folder / "four-bar-mechanism.tvkasm";
  fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/four-bar-mechanism.tvkasm", assembly);
  std::string error;
  EXPECT_TRUE(h.window->LoadAddin(TORVIK_BINARY_DIR "/lib/libtorvik.so", &error)) << error;
  h.Open(assembly.string());
  h.window->SetViewSize(803, 601);
  return assembly;
}

// The example's kinematic study (36 steps, 37 records) run by the solver into the mechanism's
// study folder, its results marked valid.
void RunKinematicStudy(CMechanism* mechanism)
{
  std::wstring studyFolder, base;
  ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
  fs::create_directories(fs::path(studyFolder));
  fs::copy_file(TORVIK_SOURCE_DIR "/examples/four-bar/four-bar-kinematic.vsc", fs::path(studyFolder) / (base + L".vsc"),
                fs::copy_options::overwrite_existing);
  {
    CTvkVorta bridge(mechanism, fs::path(studyFolder).string(), base);
    ASSERT_TRUE(bridge.IsReady());
    ASSERT_TRUE(bridge.PrepareConditions(true));
    ASSERT_EQ(tvk_model_test::DriveRun(*bridge.GetCondition()), 0);
    ASSERT_TRUE(bridge.AreResultsAvailable());
  }
  mechanism->SetResultsValid(TRUE);
  mechanism->SetResultStudyKind(1);
}

// End to end on cadhost's view: the four-bar's kinematic study (36 steps, 37 records)
// recorded in Motion JPEG from the view's own image, one frame per position shown.
TEST(SimAviCadhost, TheFourBarsKinematicStudyIsRecordedFromTheViewsOwnImage)
{
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  const std::string problem = cadhost_test::GlContextProblem("xcb");
  ASSERT_TRUE(problem.empty()) << problem;
  if (!HasCodec(AviFourcc("MJPG"))) GTEST_SKIP() << "no Motion JPEG encoder";
  UseFreshConfigHome();
  cadhost_test::Host h("xcb", false);
  const fs::path file = OpenFourBar(h, "recorded").parent_path() / "four-bar.avi";
  QWidget* viewWindow = h.View();
  ASSERT_EQ(viewWindow->size(), QSize(803, 601));
  CFMView* fmview = TheApplication->GetActiveFMView();
  ASSERT_NE(fmview, nullptr);
  {
    ModelContextScope scope(fmview->Context());
    CMechanism* mechanism = fmview->GetCurrentMechanism();
    RunKinematicStudy(mechanism);
    if (HasFatalFailure()) return;

    // The player's part: the engine over every part, the page over the active view.
    CSimulBase engine;
    std::vector<std::int32_t> parts;
    for (int i = 0; i < mechanism->GetParts().GetCount(); ++i) parts.push_back(i);
    engine.SetMovedParts(mechanism->GetParts().GetAt(0)->GetName(), parts);
    const int last = engine.GetLastPositionIndex();
    ASSERT_EQ(last, 36);

    const auto previousStarter = CSimAviDlg::SetEngineStarter([](CAVIGenerator& writer, QWidget*) {
      AVICOMPRESSOPTIONS mjpeg;
      mjpeg.fccHandler = AviFourcc("MJPG");
      writer.SetCompressOptions(mjpeg);
      return writer.InitEngine();
    });
    CSimAviDlg page;
    int stops = 0;
    page.SetPlayer({nullptr,
                    [&](bool automatic) {
                      // The player's Stop, which an automatic end runs.
                      if (automatic) page.StopRecording(true);
                      ++stops;
                    },
                    nullptr});
    page.show();
    page.findChild<QCheckBox*>(QString::number(CSimAviDlg::kIdGenerate))->click();
    page.SetFileName(file.wstring());
    page.findChild<QCheckBox*>(QString::number(CSimAviDlg::kIdAutomatic))->setChecked(true);
    page.SetDirectCapture(true);
    page.SetFrameCount(last + 1);
    ASSERT_TRUE(page.StartRecording());
    EXPECT_EQ(viewWindow->geometry(), QRect(3, 1, 800, 600));
    QImage first;
    for (int position = 0; position <= last; ++position) {
      ASSERT_GT(engine.ShowPosition(position, 1), 0);
      QApplication::processEvents();
      if (position == 0) first = h.View()->Grab().convertToFormat(QImage::Format_RGB888);
      page.CaptureFrame();
    }
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(page.IsStarted());
    EXPECT_EQ(viewWindow->geometry(), QRect(0, 0, 803, 601));
    CSimAviDlg::SetEngineStarter(previousStarter);

    const auto video = ProbeStream(file, "v:0");
    EXPECT_EQ(video.at("codec_name"), "mjpeg");
    EXPECT_EQ(video.at("nb_read_packets"), "37");
    EXPECT_EQ(video.at("width") + "x" + video.at("height"), "800x600");
    EXPECT_EQ(video.at("r_frame_rate"), "15/1");

    // The first frame is the view at position 0, within the compression's loss.
    QImage frame;
    ASSERT_TRUE(ReadAviFirstFrame(file, frame));
    frame = frame.convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(first.size(), QSize(800, 600));
    ASSERT_EQ(frame.size(), first.size());
    double difference = 0;
    for (int y = 0; y < 600; ++y) {
      const std::uint8_t* a = frame.constScanLine(y);
      const std::uint8_t* b = first.constScanLine(y);
      for (int x = 0; x < 800 * 3; ++x) difference += std::abs(int(a[x]) - int(b[x]));
    }
    EXPECT_LT(difference / (800.0 * 600 * 3), 8.0);
    // The save dialog's previewer plays it: the next frame differs, and after the last
    // frame the first comes again.
    CAVIStaveloer previewer;
    previewer.SelChanged(file.wstring().c_str());
    auto picture = [&previewer] {
      QImage image(400, 300, QImage::Format_RGB32);
      image.fill(Qt::black);
      QPainter painter(&image);
      const QRect rect(0, 0, 400, 300);
      EXPECT_EQ(previewer.DrawImage(&painter, &rect), 1);
      return image;
    };
    const QImage shown = picture();
    previewer.ShowNextFrame();
    EXPECT_NE(picture(), shown);
    for (int i = 1; i <= last; ++i) previewer.ShowNextFrame();
    EXPECT_EQ(previewer.FrameNumber(), 0);
    // The crank turned between the first and the last frames: the video moves.
    const auto lastPicture = h.View()->Grab().convertToFormat(QImage::Format_RGB888);
    EXPECT_NE(lastPicture, first);
  }
}

// The player on cadhost's four-bar, its kinematic study computed (last position 36), its
// video written in Motion JPEG: "Fichiers AVI" shown, "Générer le fichier" ticked on a file,
// an increment of 3, the loop on a clock of the test's.
class PlayerRecording {
 public:
  // False (with the test's failure or skip) when the player cannot be made here.
  bool Open(const char* folderName)
  {
    if (std::getenv("DISPLAY") == nullptr) return Skip("no display");
    const std::string problem = cadhost_test::GlContextProblem("xcb");
    EXPECT_TRUE(problem.empty()) << problem;
    if (!problem.empty()) return false;
    if (!HasCodec(AviFourcc("MJPG"))) return Skip("no Motion JPEG encoder");
    UseFreshConfigHome();
    host = std::make_unique<cadhost_test::Host>("xcb", false);
    file = OpenFourBar(*host, folderName).parent_path() / (std::string(folderName) + ".avi");
    CFMView* fmview = TheApplication->GetActiveFMView();
    EXPECT_NE(fmview, nullptr);
    if (fmview == nullptr) return false;
    scope = std::make_unique<ModelContextScope>(fmview->Context());
    RunKinematicStudy(fmview->GetCurrentMechanism());
    if (::testing::Test::HasFatalFailure()) return false;
    previousStarter = CSimAviDlg::SetEngineStarter([](CAVIGenerator& writer, QWidget*) {
      AVICOMPRESSOPTIONS mjpeg;
      mjpeg.fccHandler = AviFourcc("MJPG");
      writer.SetCompressOptions(mjpeg);
      return writer.InitEngine();
    });
    player = new CSimulationDlg;
    player->setAttribute(Qt::WA_DeleteOnClose);
    player->SetClock([this] { return now; });
    player->show();
    EXPECT_EQ(player->LastPosition(), 36);
    page = player->findChild<CSimAviDlg*>(QStringLiteral("17899"));
    EXPECT_NE(page, nullptr);
    if (page == nullptr) return false;
    // The user shows the options and opens "Fichiers AVI".
    player->findChild<CButtonST*>(QString::number(CSimulationDlg::kIdOptions))->click();
    player->GetTabs()->setCurrentWidget(page);
    EXPECT_TRUE(page->isVisible());
    page->findChild<QCheckBox*>(QString::number(CSimAviDlg::kIdGenerate))->click();
    EXPECT_EQ(CDynParams::Get().recording, 1);
    page->SetFileName(file.wstring());
    player->GetMovementPage()->OnSpinDelta(2);
    EXPECT_EQ(player->GetIncrement(), 3);
    return player->GetIncrement() == 3;
  }
  ~PlayerRecording()
  {
    if (player) player->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (host) CSimAviDlg::SetEngineStarter(previousStarter);
  }
  // Marks the test skipped; false.
  static bool Skip(const char* why)
  {
    GTEST_MESSAGE_(why, ::testing::TestPartResult::kSkip);
    return false;
  }
  // Turns of the player's loop, each at its frame's deadline, until it stops (at most turns).
  void Play(int turns)
  {
    for (int turn = 0; turn < turns && !player->IsStopped(); ++turn) {
      now = player->GetFrameDeadline();
      player->LoopTurn();
    }
  }

  std::unique_ptr<cadhost_test::Host> host;
  std::unique_ptr<ModelContextScope> scope;
  fs::path file;
  double now = 0.0;
  QPointer<CSimulationDlg> player;
  CSimAviDlg* page = nullptr;
  CSimAviDlg::EngineStarter previousStarter;
};

// The player records what it plays: "Générer le fichier" and "Automatiquement" ticked, an
// increment of 3, Animer: the positions 0, 3, ..., 36 are the file's 13 frames, and the
// player stops by itself after the last one.
TEST(SimAviCadhost, ThePlayersAnimerRecordsOneFramePerPositionShown)
{
  PlayerRecording r;
  if (!r.Open("played")) return;
  r.page->findChild<QCheckBox*>(QString::number(CSimAviDlg::kIdAutomatic))->setChecked(true);
  r.page->SetDirectCapture(true);

  std::vector<int> shown;
  r.player->AddPositionListener([&shown](int record) { shown.push_back(record); });
  r.player->OnPlay();
  EXPECT_TRUE(r.page->IsStarted());
  r.Play(40);
  QCoreApplication::processEvents();  // the stop the last frame asked for
  EXPECT_TRUE(r.player->IsStopped());
  EXPECT_FALSE(r.page->IsStarted());
  ASSERT_GE(shown.size(), 12u);
  EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 12),
            (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36}));
  EXPECT_EQ(r.player->CurrentPosition(), 0);

  const auto video = ProbeStream(r.file, "v:0");
  ASSERT_FALSE(video.empty());
  EXPECT_EQ(video.at("codec_name"), "mjpeg");
  EXPECT_EQ(video.at("nb_read_packets"), "13");
  r.player->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(CDynParams::Get().recording, 0);
}

// A recording whose file does not start (the compressor's choice cancelled): Animer leaves the
// player stopped on "Fichiers AVI", with its tabs, Help and the add-in's menus as they were.
TEST(SimAviCadhost, ARefusedStartLeavesThePlayerStoppedOnTheVideoPage)
{
  PlayerRecording r;
  if (!r.Open("refused")) return;
  CSimAviDlg::SetEngineStarter([](CAVIGenerator&, QWidget*) { return static_cast<int>(CAVIGenerator::kCancelled); });
  r.player->OnPlay();
  EXPECT_FALSE(r.page->IsStarted());
  EXPECT_TRUE(r.player->IsStopped());
  EXPECT_EQ(r.player->GetTabs()->currentWidget(), r.page);
  EXPECT_TRUE(r.player->GetTabs()->isTabEnabled(0));  // "Sélection"
  EXPECT_TRUE(r.player->GetTabs()->isTabEnabled(r.player->GetTabs()->indexOf(r.page)));
  auto* help = r.player->findChild<QAbstractButton*>(QString::number(CHelpDialog::kIdHelp));
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isEnabled());
  EXPECT_TRUE(TheApplication->IsMenuAvailable());  // no animation registered
  EXPECT_FALSE(fs::exists(r.file));
}

// Without "Automatiquement" the player goes round with the file open and says so; closing its
// window then runs the stop: "Enregistrer le fichier AVI ?" comes, and "Oui" keeps every
// frame shown. One row per way of closing the window.
struct ClosingRow {
  const char* name;
  void (*close)(CSimulationDlg& player);
};
class SimAviClosing : public ::testing::TestWithParam<ClosingRow> {};

TEST_P(SimAviClosing, ClosingWhileRecordingAsksAndKeepsTheFrames)
{
  PlayerRecording r;
  if (!r.Open(GetParam().name)) return;
  auto* state = r.player->findChild<QLabel*>(QString::fromLatin1(CSimulationDlg::kStateName));
  ASSERT_NE(state, nullptr);
  ASSERT_FALSE(r.page->IsAutomatic());

  r.player->OnPlay();
  ASSERT_TRUE(r.page->IsStarted());
  EXPECT_FALSE(state->isVisible());
  // A whole pass and more: 13 frames taken, then the positions go round with nothing taken.
  r.Play(20);
  EXPECT_FALSE(r.player->IsStopped());
  EXPECT_TRUE(r.page->IsStarted());
  EXPECT_TRUE(state->isVisible());
  EXPECT_EQ(state->text(), QString::fromWCharArray(CSimulationDlg::kLoopingText));

  r.host->messages->QueueAnswer(tvk::ui::ButtonYes);
  GetParam().close(*r.player);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(r.player.isNull());
  ASSERT_EQ(r.host->messages->Messages().size(), 1u);
  EXPECT_EQ(r.host->messages->Messages().back().text, CSimAviDlg::kSaveQuestion);
  const auto video = ProbeStream(r.file, "v:0");
  ASSERT_FALSE(video.empty());
  EXPECT_EQ(video.at("nb_read_packets"), "13");
  EXPECT_EQ(CDynParams::Get().recording, 0);
}

const ClosingRow kClosingRows[] = {
    {"cross", [](CSimulationDlg& player) { player.close(); }},
    {"reject", [](CSimulationDlg& player) { player.reject(); }},
    {"cancel", [](CSimulationDlg& player) { player.OnCommand(CHelpDialog::kIdCancel); }},
};
INSTANTIATE_TEST_SUITE_P(Ways, SimAviClosing, ::testing::ValuesIn(kClosingRows),
                         [](const ::testing::TestParamInfo<ClosingRow>& info) { return std::string(info.param.name); });

}  // namespace

// avi-demo: writes a short video of a moving square with the codec asked (and a WAV track
// when given), lists the codecs of this build, or saves a picture of "Choix du compresseur".
#include "platform/ui/qt_translations.h"
#include "platform/files/checked_output.h"
#include "platform/files/input_file.h"
#include "platform/ui/picture_file.h"
#include "platform/ui/picture_font.h"
#include "shared/video/avigenerator.h"
#include "shared/video/compressordialog.h"

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: avi-demo [--codec raw|mjpeg|mpeg4|h264] [--frames N] [--rate R] [--sound WAV] OUT.avi\n"
    "       avi-demo --list\n"
    "       avi-demo --compressor-picture PNG\n"
    "  writes a video of a moving square (60 frames at 15 a second by default) with the\n"
    "  codec asked and the WAV's PCM track; lists the codecs of this build; or saves a\n"
    "  picture of the compressor choice window\n"
    "  exit status: 0 done, 1 the WAV cannot be used or a file cannot be written,\n"
    "  2 bad arguments or a codec this build lacks\n";

// Why the WAV cannot be merged, said before any video is written; empty when it may be.
std::string SoundProblem(const std::string& path) {
  // Comes first so that a file that cannot be read gets its own reason instead of "not a WAV
  // file".
  if (std::string problem = tvk::InputFileProblem(path); !problem.empty()) return problem;
  char header[12] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A file shorter than 12 bytes fails on the count read. The four size bytes between the two
  // marks are not compared, and the sound format is not looked at here: a merge that fails later
  // is reported at the end of Run.
  const bool riff = file != nullptr && std::fread(header, 1, sizeof header, file) == sizeof header &&
                    std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
  if (file != nullptr) std::fclose(file);
  return riff ? std::string() : "not a WAV file";
}

const std::map<std::string, std::uint32_t> kCodecNames = {
    {"raw", 0}, {"mjpeg", AviFourcc("MJPG")}, {"mpeg4", AviFourcc("FMP4")}, {"h264", AviFourcc("H264")}};

// Frame k of 320 x 240: a blue-grey gradient with a yellow square going round the centre.
std::vector<std::uint8_t> Frame(const CAVIGenerator& avi, int k, int frames) {
  const int width = avi.Width(), height = avi.Height();
  // Bytes per line come from the image size, so any padding is counted: 320 pixels of 3 bytes make
  // 960.
  const int row = static_cast<int>(avi.GetBitmapHeader().biSizeImage) / height;
  std::vector<std::uint8_t> bits(avi.GetBitmapHeader().biSizeImage);
  // The last frame stops one step short of a full turn, so a looped video does not show the same
  // position twice. With 60 frames each step is 6 degrees.
  const double angle = 2 * M_PI * k / std::max(frames, 1);
  // At 320 x 240 the centre stays within 80 to 240 across and 60 to 180 down, so the square,
  // reaching 19 pixels each way, never crosses an edge.
  const int cx = width / 2 + static_cast<int>(width / 4 * std::cos(angle));
  const int cy = height / 2 + static_cast<int>(height / 4 * std::sin(angle));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The top line of the picture, y = 0, goes to the last row of the buffer, 239.
      std::uint8_t* p = &bits[(height - 1 - y) * row + 3 * x];  // bottom-up rows
      const bool square = std::abs(x - cx) < 20 && std::abs(y - cy) < 20;
      // Bytes go blue, green, red. The gradients stay within a byte: blue ends at 120 + 99 = 219
      // and green at 90 + 59 = 149.
      p[0] = square ? 30 : static_cast<std::uint8_t>(120 + 100 * y / height);
      p[1] = square ? 220 : static_cast<std::uint8_t>(90 + 60 * x / width);
      p[2] = square ? 240 : 70;
    }
  return bits;
}

std::string Utf8(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

// Shows the dialog without running it modally, so nobody has to answer it. It creates its own
// QApplication, which the video path of Run does without.
int SavePicture(int argc, char** argv, const char* png) {
  QApplication app(argc, argv);
  tvk::ui::KeepPointDecimals();  // numbers with a point whatever the locale
  // The font is pinned before the dialog is built, so that its layout is made with that font.
  const std::string fontError = tvk::ui::PinPictureFont();
  if (!fontError.empty()) {
    std::fprintf(stderr, "avi-demo: %s\n", fontError.c_str());
    return 1;
  }
  AVICOMPRESSOPTIONS proposed;
  proposed.fccHandler = AviFourcc("MJPG");
  CCompressorChoiceDlg dialog(proposed);
  dialog.show();
  // Lets the pending layout and paint events run before the window is grabbed.
  QApplication::processEvents();
  const std::string failure = tvk::ui::SavePicture(dialog.grab().toImage(), png);
  if (!failure.empty()) {
    std::fprintf(stderr, "avi-demo: %s\n", failure.c_str());
    return 1;
  }
  return 0;
}

// Reads the arguments from left to right and returns the exit status. Help, the list and the
// picture act as soon as they are met, so arguments after them are not examined.
int Run(int argc, char** argv) {
  std::string codec = "mjpeg", out, sound;
  int frames = 60;
  int rate = 15;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // An option given last without its value matches none of these tests; as it starts with a dash
    // it ends in the usage message and status 2.
    if (arg == "--compressor-picture" && i + 1 < argc) return SavePicture(argc, argv, argv[i + 1]);
    if (arg == "--list") {
      for (const AviCodec& c : CAVIGenerator::AvailableCodecs())
        std::printf("%s\n", Utf8(c.label).c_str());
      return 0;
    }
    if (arg == "--codec" && i + 1 < argc) {
      codec = argv[++i];
    } else if (arg == "--frames" && i + 1 < argc) {
      // Text that is not a number becomes 0, which the check after the loop refuses.
      frames = std::atoi(argv[++i]);
    } else if (arg == "--rate" && i + 1 < argc) {
      rate = std::atoi(argv[++i]);
    } else if (arg == "--sound" && i + 1 < argc) {
      sound = argv[++i];
    } else if (out.empty() && arg[0] != '-') {
      out = arg;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  const auto named = kCodecNames.find(codec);
  // Everything is checked before the generator exists, so bad arguments leave no file behind.
  if (out.empty() || named == kCodecNames.end() || frames <= 0 || rate <= 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!sound.empty()) {
    if (const std::string problem = SoundProblem(sound); !problem.empty()) {
      std::fprintf(stderr, "avi-demo: %s: %s\n", sound.c_str(), problem.c_str());
      return 1;
    }
  }
  // The name as typed (UTF-8); the file written is the generator's, ".avi" added when missing.
  const std::wstring target = QString::fromLocal8Bit(out.c_str()).toStdWString();
  CAVIGenerator avi(target.c_str(), 320, 240, static_cast<std::uint32_t>(rate));
  AVICOMPRESSOPTIONS options;
  options.fccHandler = named->second;
  avi.SetCompressOptions(options);
  int result = avi.InitEngine();
  // Stops at the first frame that fails, keeping its code in result. The temporary frame lives
  // until AddFrame returns, so the pointer stays valid during the call.
  for (int k = 0; result == 0 && k < frames; ++k) result = avi.AddFrame(Frame(avi, k, frames).data());
  const std::wstring soundFile = QString::fromLocal8Bit(sound.c_str()).toStdWString();
  const std::string written = Utf8(avi.GetFileName());
  // Reached only when all frames went in; a null name asks for no sound track.
  if (result == 0) result = avi.ReleaseEngine(sound.empty() ? nullptr : soundFile.c_str());
  if (result != 0) {
    std::fprintf(stderr, "avi-demo: %s\n", Utf8(avi.GetLastErrorMessage()).c_str());
    return 1;
  }
  // A zero result with a message left means the video was finished but the sound was not merged:
  // the file is kept, yet the status is 1.
  if (!sound.empty() && !avi.GetLastErrorMessage().empty()) {  // the sound could not be merged
    std::fprintf(stderr, "avi-demo: %s: %s; %s is written without sound\n", sound.c_str(),
                 Utf8(avi.GetLastErrorMessage()).c_str(), written.c_str());
    return 1;
  }
  std::printf("%s: %d frames at %d a second\n", written.c_str(), frames, rate);
  return 0;
}
}  // namespace

int main(int argc, char** argv) { return tvk::FinishStandardOutput("avi-demo", Run(argc, argv)); }

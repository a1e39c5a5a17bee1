// The video writer, reader and previewer on frames of awkward sizes (odd, tiny, not multiples
// of the vector width), for every codec of the build: each buffer handed to FFmpeg's libraries
// is one they may read and write in whole vector blocks. The sanitisers do not see inside those
// libraries, so this executable is built without them and run under valgrind's memcheck, which
// fails the run at the first invalid read or write; it passes as an ordinary test as well.
#include "shared/preview/avipreview.h"
#include "shared/video/avigenerator.h"
#include "shared/video/avireader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{40, 32}, {41, 33}, {320, 240}, {1, 1}};
constexpr int kFrames = 3;

// A bottom-up 24-bit frame of exactly the format's image size: a colour that changes with k.
std::vector<std::uint8_t> Frame(const BITMAPINFOHEADER& format, int k) {
  std::vector<std::uint8_t> bits(format.biSizeImage);
  const std::size_t row = format.biSizeImage / static_cast<std::uint32_t>(format.biHeight);
  for (int y = 0; y < format.biHeight; ++y)
    for (int x = 0; x < format.biWidth; ++x) {
      std::uint8_t* pixel = &bits[row * static_cast<std::size_t>(y) + 3 * static_cast<std::size_t>(x)];
      pixel[0] = static_cast<std::uint8_t>(40 + 60 * k);  // blue
      pixel[1] = static_cast<std::uint8_t>(200 - 50 * k);
      pixel[2] = static_cast<std::uint8_t>(120);
    }
  return bits;
}

BITMAPINFOHEADER Format(Size size) {
  BITMAPINFOHEADER format;
  format.biWidth = size.width;
  format.biHeight = size.height;
  format.biSizeImage = static_cast<std::uint32_t>((size.width * 3 + 3) / 4 * 4 * size.height);
  return format;
}

std::string Name(const AviCodec& codec, Size size) {
  const std::string code = codec.fourcc == 0 ? "full" : std::string(reinterpret_cast<const char*>(&codec.fourcc), 4);
  return code + "-" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".avi";
}

TEST(VideoMemory, EveryCodecWritesReadsAndPreviewsFramesOfAwkwardSizes) {
  for (const AviCodec& codec : CAVIGenerator::AvailableCodecs()) {
    for (const Size size : kSizes) {
      const fs::path path = fs::absolute(Name(codec, size));
      SCOPED_TRACE(path.filename().string());
      const BITMAPINFOHEADER format = Format(size);
      CAVIGenerator avi(path.wstring().c_str(), &format, 10);
      AVICOMPRESSOPTIONS options;
      options.fccHandler = codec.fourcc;
      avi.SetCompressOptions(options);
      const int started = avi.InitEngine();
      // An encoder may refuse a size (H.264 takes even sides only): refused aloud, nothing made.
      if (started == CAVIGenerator::kCodecFailure) {
        EXPECT_FALSE(fs::exists(path));
        continue;
      }
      ASSERT_EQ(started, 0) << std::string(avi.GetLastErrorMessage().begin(), avi.GetLastErrorMessage().end());
      for (int k = 0; k < kFrames; ++k) {
        // Each frame in a block of its own exact size, so that a read past it is seen.
        const std::vector<std::uint8_t> bits = Frame(format, k);
        ASSERT_EQ(avi.AddFrame(bits.data()), 0);
      }
      ASSERT_EQ(avi.ReleaseEngine(), 0);

      CAviReader reader;
      ASSERT_TRUE(reader.Open(path));
      EXPECT_EQ(reader.Width(), size.width);
      EXPECT_EQ(reader.Height(), size.height);
      int frames = 0;
      std::vector<std::uint8_t> rgb;
      while (reader.ReadFrame(rgb)) {
        ASSERT_EQ(rgb.size(), static_cast<std::size_t>(size.width) * size.height * 3);
        if (codec.fourcc == 0) {
          // Full frames come back exactly: red, green, blue of the pixel written.
          EXPECT_EQ(rgb[0], 120);
          EXPECT_EQ(rgb[1], 200 - 50 * frames);
          EXPECT_EQ(rgb[2], 40 + 60 * frames);
        }
        ++frames;
      }
      EXPECT_EQ(frames, kFrames);
      ASSERT_TRUE(reader.Rewind());
      EXPECT_TRUE(reader.ReadFrame(rgb));

      QImage first;
      ASSERT_TRUE(ReadAviFirstFrame(path, first));
      EXPECT_EQ(first.size(), QSize(size.width, size.height));

      // The previewer draws each frame, then the first again after the last.
      CAVIStaveloer previewer;
      previewer.SelChanged(path.wstring().c_str());
      QImage picture(64, 48, QImage::Format_RGB32);
      picture.fill(Qt::black);
      QPainter painter(&picture);
      const QRect area(0, 0, 64, 48);
      ASSERT_EQ(previewer.DrawImage(&painter, &area), 1);
      for (int k = 1; k <= kFrames; ++k) {
        previewer.ShowNextFrame();
        EXPECT_EQ(previewer.DrawImage(&painter, &area), 1);
      }
      EXPECT_EQ(previewer.FrameNumber(), 0);
    }
  }
}

}  // namespace

// libavcodec loads libhwy (through libjxl), whose start-up measures its timer with RDTSCP when
// CPUID announces that instruction. Under valgrind CPUID is valgrind's own and announces it
// even on a processor without it, which valgrind then cannot run: the program would stop
// before its first line. This definition, exported by the executable, is the one libhwy's
// start-up calls; nothing of the video code uses that timer.
namespace hwy::platform {
std::uint64_t TimerResolution() { return 1; }
}  // namespace hwy::platform

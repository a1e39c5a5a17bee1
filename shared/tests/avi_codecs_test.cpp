// Tests of the video writer's codecs and sound: files of known frames written with each codec
// of the build and read back through FFmpeg (codec, frame count, rate, size, key frames, the
// colours within each codec's tolerance), a WAV track merged, a merge that fails keeping the
// video, and the temporary file beside the target.
#include "shared/video/avigenerator.h"
#include "shared/video/avireader.h"

#include "platform/ui/message_service.h"
#include "test_wav.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

// Both sizes matter to the helpers: a row is 64 * 3 = 192 bytes, already a multiple of four, so
// MakeFrame and MeanAt index pixels without row padding. Another width must keep that multiple or
// both helpers need a stride.
constexpr int kWidth = 64, kHeight = 48;

struct Rgb {
  int r, g, b;
};
// Frame k has its top half kTop[k % 6] and its bottom half kBottom[k % 6].
const Rgb kTop[] = {{220, 30, 30}, {30, 200, 40}, {40, 60, 210}, {200, 200, 200}, {20, 20, 20}, {250, 220, 40}};
// The bottom colours are the top ones in another order, and no index has the same colour in both
// halves. A frame stored upside down, or with red and blue exchanged, therefore misses its
// expected colours.
const Rgb kBottom[] = {{40, 60, 210}, {250, 220, 40}, {220, 30, 30}, {20, 20, 20}, {200, 200, 200}, {30, 200, 40}};

// What FFmpeg finds in a file, as ffprobe reports it.
struct Probe {
  // Stays false when the file cannot be opened or its streams cannot be analysed; the other fields
  // then keep their defaults.
  bool read = false;
  int streams = 0;
  std::string videoCodec;
  int width = 0, height = 0;
  AVRational frameRate{0, 1};
  // Counts the video packets that hold data as they are read, not a number announced by the
  // header.
  int frames = 0;
  std::vector<int> keyFrames;  // positions of the key frames
  std::string audioCodec;
  int sampleRate = 0;
  double audioSeconds = 0;
};

// The stream parameters are read first, then every packet is read to count frames and sound bytes.
// When opening fails FFmpeg leaves no context to close, so the early return leaks nothing.
Probe ProbeFile(const fs::path& path) {
  Probe probe;
  AVFormatContext* context = nullptr;
  if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return probe;
  if (avformat_find_stream_info(context, nullptr) >= 0) {
    probe.read = true;
    probe.streams = static_cast<int>(context->nb_streams);
    std::int64_t audioBytes = 0;
    int bytesPerSecond = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
      const AVStream* stream = context->streams[i];
      const AVCodecParameters* p = stream->codecpar;
      if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
        probe.videoCodec = avcodec_get_name(p->codec_id);
        probe.width = p->width;
        probe.height = p->height;
        // FFmpeg gives a reduced fraction here, so 15 frames a second is expected as 15/1 and the
        // tests compare both terms.
        probe.frameRate = stream->r_frame_rate;
      } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
        probe.audioCodec = avcodec_get_name(p->codec_id);
        probe.sampleRate = p->sample_rate;
        // For mono 16-bit sound at 22050 Hz this is 22050 * 1 * 16 / 8 = 44100. A codec without a
        // fixed sample size gives 0 bits, and the duration then stays 0 instead of dividing by
        // zero.
        bytesPerSecond = p->sample_rate * p->ch_layout.nb_channels * av_get_bits_per_sample(p->codec_id) / 8;
      }
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
      const AVCodecParameters* p = context->streams[packet->stream_index]->codecpar;
      // An empty packet carries no picture, so it neither counts as a frame nor shifts the
      // positions of the key frames.
      if (p->codec_type == AVMEDIA_TYPE_VIDEO && packet->size > 0) {
        // Recorded before the count goes up, so that positions start at 0.
        if (packet->flags & AV_PKT_FLAG_KEY) probe.keyFrames.push_back(probe.frames);
        ++probe.frames;
      } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
        audioBytes += packet->size;
      }
      // The same packet object serves every read; its data must be released before the next one.
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (bytesPerSecond > 0) probe.audioSeconds = double(audioBytes) / bytesPerSecond;
  }
  avformat_close_input(&context);
  return probe;
}

// A frame as the view gives it: rows bottom-up, blue, green, red; the colours of `colours`
// and a small square that moves by one pixel a frame.
std::vector<std::uint8_t> MakeFrame(int k, int colours) {
  // The frame number moves the square and the second argument picks the colours, so a test can
  // hold the colours still while the pictures go on changing.
  std::vector<std::uint8_t> bits(kWidth * 3 * kHeight);
  for (int row = 0; row < kHeight; ++row) {
    // Row 0 of the buffer is the lowest line of the picture, y = 47, and row 47 is y = 0.
    const int y = kHeight - 1 - row;  // counted from the top
    for (int x = 0; x < kWidth; ++x) {
      Rgb c = y < kHeight / 2 ? kTop[colours % 6] : kBottom[colours % 6];
      // The square covers y 2 to 5 and at most x 4 to 14, since its shift returns to 0 after 7. It
      // stays clear of the blocks the colour checks average around x = 40.
      if (x >= 4 + k % 8 && x < 8 + k % 8 && y >= 2 && y < 6) c = {255, 255, 255};
      std::uint8_t* p = &bits[(row * kWidth + x) * 3];
      p[0] = static_cast<std::uint8_t>(c.b);
      p[1] = static_cast<std::uint8_t>(c.g);
      p[2] = static_cast<std::uint8_t>(c.r);
    }
  }
  return bits;
}
std::vector<std::uint8_t> MakeFrame(int k) { return MakeFrame(k, k); }

// The mean colour of an 8 x 8 block centred at (x, y) of a decoded frame (top-down RGB).
Rgb MeanAt(const std::vector<std::uint8_t>& rgb, int x, int y) {
  // The caller keeps x and y at least 4 pixels inside the frame, as nothing here checks the
  // bounds.
  int sum[3] = {0, 0, 0};
  for (int dy = -4; dy < 4; ++dy)
    for (int dx = -4; dx < 4; ++dx)
      for (int c = 0; c < 3; ++c) sum[c] += rgb[((y + dy) * kWidth + x + dx) * 3 + c];
  // The block holds 64 pixels. The division drops the fraction, but for a uniform block the sum is
  // 64 times the value, so uncompressed frames can be compared with a tolerance of 0.
  return {sum[0] / 64, sum[1] / 64, sum[2] / 64};
}

// The largest difference of the three channels, so one tolerance bounds each of them: (220, 30,
// 30) against (216, 35, 31) gives 5.
int Distance(const Rgb& a, const Rgb& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

struct CodecCase {
  std::uint32_t fourcc;
  // Must be FFmpeg's own name for the codec, since it is compared with what ProbeFile reads; it
  // also names the test's file.
  const char* codecName;
  int tolerance;  // of a colour channel, of 255
};
const CodecCase kCodecCases[] = {
    {0, "rawvideo", 0},
    {AviFourcc("MJPG"), "mjpeg", 8},
    {AviFourcc("FMP4"), "mpeg4", 10},
    {AviFourcc("H264"), "h264", 10},
};

// Lets the tests pass over a codec the build lacks, which only H264 may be: the first test
// requires the other three.
bool Available(std::uint32_t fourcc) {
  for (const AviCodec& codec : CAVIGenerator::AvailableCodecs())
    if (codec.fourcc == fourcc) return true;
  return false;
}

AVICOMPRESSOPTIONS OptionsFor(std::uint32_t fourcc) {
  AVICOMPRESSOPTIONS options;  // quality 8500, a key frame every 16
  // The key frame test depends on the defaults left in the other fields: its expected positions 0,
  // 16 and 32 come from an interval of 16.
  options.fccHandler = fourcc;
  return options;
}

// Writes `count` frames MakeFrame(0..count-1), or with the colours of frame 0 throughout, with
// the options; the generator's result codes.
struct Written {
  // The -99 marks a step that was not reached. A test that only checks that release is 0 thus also
  // fails when the engine did not start.
  int init = -99, frames = 0, release = -99;
};
// The generator is local, so it is already destroyed when the caller opens the file.
Written WriteVideo(const fs::path& path, const AVICOMPRESSOPTIONS& options, int count,
                   std::uint32_t rate, const wchar_t* sound = nullptr, bool sameColours = false) {
  Written result;
  CAVIGenerator avi(path.wstring().c_str(), kWidth, kHeight, rate);
  avi.SetCompressOptions(options);
  result.init = avi.InitEngine();
  if (result.init != 0) return result;
  for (int k = 0; k < count; ++k)
    result.frames += avi.AddFrame(MakeFrame(k, sameColours ? 0 : k).data()) == 0;
  // Completes the file, with the sound merged if one is named; a null sound leaves the video
  // alone.
  result.release = avi.ReleaseEngine(sound);
  return result;
}

// Names without their folder, in whatever order the directory gives them; callers must not rely on
// that order.
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
  return files;
}

TEST(AviCodecs, TheBuildOffersFullFramesMjpegAndMpeg4) {
  EXPECT_TRUE(Available(0));
  EXPECT_TRUE(Available(AviFourcc("MJPG")));
  EXPECT_TRUE(Available(AviFourcc("FMP4")));
  const std::vector<AviCodec> codecs = CAVIGenerator::AvailableCodecs();
  ASSERT_FALSE(codecs.empty());
  EXPECT_EQ(codecs.front().fourcc, 0u) << "full frames first";
}

TEST(AviCodecs, EachCodecWritesItsFramesReadBackInTheirColours) {
  for (const CodecCase& c : kCodecCases) {
    if (!Available(c.fourcc)) continue;
    SCOPED_TRACE(c.codecName);
    const fs::path path = fs::absolute(std::string("colours-") + c.codecName + ".avi");
    // Twelve frames show each of the six colour pairs twice, at 15 frames a second.
    const Written written = WriteVideo(path, OptionsFor(c.fourcc), 12, 15);
    ASSERT_EQ(written.init, 0);
    EXPECT_EQ(written.frames, 12);
    EXPECT_EQ(written.release, 0);

    const Probe probe = ProbeFile(path);
    ASSERT_TRUE(probe.read);
    EXPECT_EQ(probe.videoCodec, c.codecName);
    EXPECT_EQ(probe.frames, 12);
    EXPECT_EQ(probe.width, kWidth);
    EXPECT_EQ(probe.height, kHeight);
    EXPECT_EQ(probe.frameRate.num, 15);
    EXPECT_EQ(probe.frameRate.den, 1);
    EXPECT_EQ(probe.streams, 1);

    CAviReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_DOUBLE_EQ(reader.FrameRate(), 15.0);
    std::vector<std::uint8_t> rgb;
    for (int k = 0; k < 12; ++k) {
      ASSERT_TRUE(reader.ReadFrame(rgb)) << "frame " << k;
      // The points lie at mid-height of each half, y = 12 and y = 36, with their blocks 8 lines
      // away from the boundary at y = 24, where a lossy codec mixes the two colours.
      EXPECT_LE(Distance(MeanAt(rgb, 40, 12), kTop[k % 6]), c.tolerance) << "frame " << k << " top";
      EXPECT_LE(Distance(MeanAt(rgb, 40, 36), kBottom[k % 6]), c.tolerance) << "frame " << k << " bottom";
    }
    // A frame given twice when the decoder is drained at the end would show here.
    EXPECT_FALSE(reader.ReadFrame(rgb)) << "no 13th frame";
  }
}

TEST(AviCodecs, FullFramesAreStoredAsTheyAreGiven) {
  const fs::path path = fs::absolute("raw-bytes.avi");
  ASSERT_EQ(WriteVideo(path, OptionsFor(0), 3, 10).release, 0);
  AVFormatContext* context = nullptr;
  ASSERT_GE(avformat_open_input(&context, path.c_str(), nullptr, nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  int k = 0;
  while (av_read_frame(context, packet) >= 0) {
    // The increment also counts the packets, and the check after the loop uses it: without that
    // check a file with no packets would pass.
    const std::vector<std::uint8_t> given = MakeFrame(k++);
    EXPECT_EQ(std::vector<std::uint8_t>(packet->data, packet->data + packet->size), given);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&context);
  EXPECT_EQ(k, 3);
}

TEST(AviCodecs, KeyFramesFollowTheInterval) {
  // 40 frames alike but for a moving square, a key frame every 16: frames 0, 16 and 32 for
  // the codecs that predict; every frame for those that do not.
  const std::map<std::uint32_t, std::vector<int>> expected = {
      {AviFourcc("FMP4"), {0, 16, 32}},
      {AviFourcc("H264"), {0, 16, 32}},
      {AviFourcc("MJPG"), {}},
  };
  for (const auto& [fourcc, keys] : expected) {
    if (!Available(fourcc)) continue;
    const fs::path path = fs::absolute("keys.avi");
    // The colours stay those of frame 0 because a full change of picture could make an encoder
    // insert a key frame of its own between the regular ones.
    ASSERT_EQ(WriteVideo(path, OptionsFor(fourcc), 40, 25, nullptr, true).release, 0);
    const Probe probe = ProbeFile(path);
    EXPECT_EQ(probe.frames, 40);
    // An empty list stands for a codec whose every frame is a key frame, so only their number is
    // compared.
    if (keys.empty()) {
      EXPECT_EQ(probe.keyFrames.size(), 40u);
    } else {
      EXPECT_EQ(probe.keyFrames, keys) << fourcc;
    }
  }
}

TEST(AviCodecs, LowerQualityMakesSmallerFiles) {
  for (std::uint32_t fourcc : {AviFourcc("MJPG"), AviFourcc("FMP4")}) {
    std::uintmax_t sizes[2] = {};
    const std::uint32_t qualities[2] = {1000, 9500};
    for (int i = 0; i < 2; ++i) {
      AVICOMPRESSOPTIONS options = OptionsFor(fourcc);
      options.dwQuality = qualities[i];
      const fs::path path = fs::absolute("quality.avi");
      ASSERT_EQ(WriteVideo(path, options, 8, 10).release, 0);
      // Measured at once, because the second quality writes to the same path.
      sizes[i] = fs::file_size(path);
    }
    EXPECT_LT(sizes[0], sizes[1]) << fourcc;
  }
}

TEST(AviCodecs, AMissingEncoderIsANegativeCodeAndNoFile) {
  // A folder of its own, so that the final listing sees only what this generator may have left,
  // temporary file included.
  fs::create_directories("nocodec");
  const fs::path path = fs::absolute("nocodec/x.avi");
  CAVIGenerator avi(path.wstring().c_str(), kWidth, kHeight, 10);
  avi.SetCompressOptions(OptionsFor(AviFourcc("XXXX")));
  EXPECT_LT(avi.InitEngine(), 0);
  EXPECT_EQ(avi.GetLastErrorMessage(),
            L"AVI Compressed Stream creation failed. A suitable compressor cannot be found.");
  EXPECT_TRUE(FilesIn("nocodec").empty());
}

// Replaces the message service by a scripted one for the length of a test, so that messages are
// recorded and can be counted, and puts the earlier service back afterwards.
class AviSound : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = tvk::ui::SetMessageService(messages);
    fs::create_directories(folder);
  }
  void TearDown() override { tvk::ui::SetMessageService(previous); }

  std::shared_ptr<tvk::ui::ScriptedMessageService> messages =
      std::make_shared<tvk::ui::ScriptedMessageService>();
  std::shared_ptr<tvk::ui::MessageService> previous;
  // Named after the running test, so the file counts of one test do not include the files of
  // another.
  fs::path folder = fs::absolute(::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(AviSound, TheWavTrackIsMergedBesideTheVideo) {
  tvk_test::WriteWav(folder / "four-seconds.wav", 22050, 4.0);
  for (std::uint32_t fourcc : {0u, AviFourcc("MJPG")}) {
    const fs::path path = folder / "with-sound.avi";
    const std::wstring sound = (folder / "four-seconds.wav").wstring();
    // 41 frames at 10 a second last 4.1 s against 4.0 s of sound: the checks below require both at
    // full length, neither cut to the other.
    ASSERT_EQ(WriteVideo(path, OptionsFor(fourcc), 41, 10, sound.c_str()).release, 0);
    const Probe probe = ProbeFile(path);
    EXPECT_EQ(probe.streams, 2);
    EXPECT_EQ(probe.frames, 41);
    EXPECT_EQ(probe.frameRate.num, 10);
    EXPECT_EQ(probe.audioCodec, "pcm_s16le");
    EXPECT_EQ(probe.sampleRate, 22050);
    EXPECT_DOUBLE_EQ(probe.audioSeconds, 4.0);
    CAviReader reader;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(reader.Open(path));
    ASSERT_TRUE(reader.ReadFrame(rgb));
    // The tolerance is MJPEG's, which the uncompressed pass meets as well.
    EXPECT_LE(Distance(MeanAt(rgb, 40, 12), kTop[0]), 8);
    EXPECT_EQ(FilesIn(folder).size(), 2u) << "the sound and the video, no temporary file";
  }
  EXPECT_TRUE(messages->Messages().empty());
}

TEST_F(AviSound, ASoundThatCannotBeMergedKeepsTheVideoAlone) {
  std::ofstream(folder / "not-a-sound.wav") << "these are not samples";
  // Two ways to fail: a file that exists but holds no sound, and a file that does not exist.
  const std::wstring cases[] = {(folder / "not-a-sound.wav").wstring(), (folder / "missing.wav").wstring()};
  for (const std::wstring& sound : cases) {
    const fs::path path = folder / "alone.avi";
    // The result is still 0, since the video is complete; the failed merge is told by a message
    // and not by the code.
    ASSERT_EQ(WriteVideo(path, OptionsFor(AviFourcc("MJPG")), 5, 10, sound.c_str()).release, 0);
    const Probe probe = ProbeFile(path);
    EXPECT_EQ(probe.streams, 1);
    EXPECT_EQ(probe.videoCodec, "mjpeg");
    EXPECT_EQ(probe.frames, 5);
  }
  // One message for each of the two failed merges.
  ASSERT_EQ(messages->Messages().size(), 2u);
  EXPECT_EQ(messages->Messages()[0].text, L"Impossible d'insérer le fichier son dans l'animation");
  EXPECT_EQ(FilesIn(folder).size(), 2u) << "the text file and the video, no temporary file";
}

TEST(AviTarget, FramesGoToATemporaryFileBesideTheTargetUntilItIsComplete) {
  fs::create_directories("beside");
  const fs::path target = fs::absolute("beside/film.avi");
  std::ofstream(target, std::ios::binary) << "previous video";
  CAVIGenerator avi(target.wstring().c_str(), kWidth, kHeight, 10);
  avi.SetCompressOptions(OptionsFor(AviFourcc("MJPG")));
  ASSERT_EQ(avi.InitEngine(), 0);
  ASSERT_EQ(avi.AddFrame(MakeFrame(0).data()), 0);
  const std::vector<fs::path> during = FilesIn("beside");
  ASSERT_EQ(during.size(), 2u);
  // The directory order is not fixed, so the temporary file is whichever entry is not the target.
  const fs::path temporary = during[0] == "film.avi" ? during[1] : during[0];
  // Searching backwards from position 0 can only match at the start, so this tests that the name
  // begins with the target's name between dots.
  EXPECT_EQ(temporary.string().rfind(".film.avi.", 0), 0u) << temporary;
  std::ifstream in(target, std::ios::binary);
  // The earlier video must still be readable in full after a frame has been written.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous video");
  ASSERT_EQ(avi.ReleaseEngine(), 0);
  EXPECT_EQ(FilesIn("beside"), std::vector<fs::path>{"film.avi"});
  EXPECT_EQ(ProbeFile(target).videoCodec, "mjpeg");
}

}  // namespace

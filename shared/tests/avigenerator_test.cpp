// Tests of the AVI writer: the file parses as RIFF "AVI " with the frame count, rate and frame
// chunks announced, frame formats from an area, target names, and targets left untouched.
#include "platform/files/replacing_file.h"
#include "platform/tests/kill_loop.h"
#include "shared/video/avigenerator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which parse then turns into a result with
// all its defaults.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// RIFF numbers are little-endian, so the loop goes from the last byte to the first: 19 00 00 00 in
// hexadecimal gives 25. Reading past the end throws instead of returning rubbish.
std::uint32_t u32(const std::string& b, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b.at(at + i));
  return v;
}

// What a reader of the RIFF structure finds in the file.
struct ParsedAvi {
  bool riffAvi = false;
  std::uint32_t riffSize = 0;
  std::uint32_t totalFrames = 0;
  std::uint32_t width = 0, height = 0;
  std::string streamType;
  // The frame rate is rate divided by scale; neither means anything alone.
  std::uint32_t scale = 0, rate = 0, length = 0;
  std::uint32_t formatBits = 0, formatImageSize = 0;
  std::vector<std::uint32_t> frameChunkSizes;
  std::vector<std::string> frameChunkBytes;
  std::uint32_t indexEntries = 0;
};

// Walks chunks and lists recursively, every size checked against the bytes present.
void walk(const std::string& b, size_t begin, size_t end, ParsedAvi& avi, bool inMovi) {
  size_t at = begin;
  // A chunk begins with 8 bytes, its name and its size; fewer bytes than that end the walk.
  while (at + 8 <= end) {
    const std::string id = b.substr(at, 4);
    const std::uint32_t size = u32(b, at + 4);
    // Checked before any data is read. A failure leaves only this call: the caller goes on with
    // its own next chunk, the test being already marked as failed.
    ASSERT_LE(at + 8 + size, end) << "chunk " << id << " passes its parent";
    const size_t data = at + 8;
    if (id == "LIST") {
      // A list's data begins with its 4-byte type, so its children start 4 bytes further on. The
      // flag holds for direct children only.
      walk(b, data + 4, data + size, avi, b.substr(data, 4) == "movi");
    } else if (id == "avih") {
      // Offsets within the main AVI header: total frames at 16, width at 32, height at 36.
      avi.totalFrames = u32(b, data + 16);
      avi.width = u32(b, data + 32);
      avi.height = u32(b, data + 36);
    } else if (id == "strh") {
      // Offsets within the stream header: type at 0, scale at 20, rate at 24, length at 32. With
      // several streams the last one read would remain.
      avi.streamType = b.substr(data, 4);
      avi.scale = u32(b, data + 20);
      avi.rate = u32(b, data + 24);
      avi.length = u32(b, data + 32);
    } else if (id == "strf") {
      // The format is a BITMAPINFOHEADER, with the bit count at 14 and the image size at 20. The
      // low byte is enough for 24 bits.
      avi.formatBits = static_cast<unsigned char>(b[data + 14]);
      avi.formatImageSize = u32(b, data + 20);
    } else if ((id == "00db" || id == "00dc") && inMovi) {  // video frames, either suffix
      avi.frameChunkSizes.push_back(size);
      avi.frameChunkBytes.push_back(b.substr(data, size));
    } else if (id == "idx1") {
      // An index entry takes 16 bytes.
      avi.indexEntries = size / 16;
    }
    // Chunks start at even offsets, and the padding byte is not part of the size: a chunk of 5
    // bytes takes 8 + 5 + 1 = 14.
    at = data + size + (size & 1);
  }
}

ParsedAvi parse(const fs::path& path) {
  const std::string b = readBytes(path);
  ParsedAvi avi;
  if (b.size() < 12) return avi;
  avi.riffAvi = b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "AVI ";
  avi.riffSize = u32(b, 4);
  // The announced size leaves out the 8 bytes of the RIFF name and of the size itself.
  EXPECT_EQ(avi.riffSize + 8, b.size());
  walk(b, 12, b.size(), avi, false);
  return avi;
}

// The size comes from the generator's own header, so that header must have its image size before
// this is called, as it has after a successful start.
std::vector<std::uint8_t> frame(const CAVIGenerator& avi, std::uint8_t fill) {
  return std::vector<std::uint8_t>(avi.GetBitmapHeader().biSizeImage, fill);
}

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

TEST(AviGenerator, FileParsesWithItsFramesRateAndSizes) {
  fs::create_directories("video");
  CAVIGenerator avi(fs::absolute("video/run.avi").wstring().c_str(), 64, 48, 25);
  ASSERT_EQ(avi.InitEngine(), 0);
  EXPECT_EQ(avi.GetLastErrorMessage(), L"Ok");
  // Frame n is filled with the value n, which lets the comparison of bytes below find a lost,
  // repeated or misplaced frame.
  for (std::uint8_t n = 0; n < 7; ++n) ASSERT_EQ(avi.AddFrame(frame(avi, n).data()), 0);
  ASSERT_EQ(avi.ReleaseEngine(), 0)
      << std::string(avi.GetLastErrorMessage().begin(), avi.GetLastErrorMessage().end());

  ParsedAvi parsed = parse("video/run.avi");
  EXPECT_TRUE(parsed.riffAvi);
  EXPECT_EQ(parsed.totalFrames, 7u);
  EXPECT_EQ(parsed.length, 7u);
  EXPECT_EQ(parsed.streamType, "vids");
  EXPECT_EQ(parsed.rate / parsed.scale, 25u);
  EXPECT_EQ(parsed.width, 64u);
  EXPECT_EQ(parsed.height, 48u);
  EXPECT_EQ(parsed.formatBits, 24u);
  const std::uint32_t image = 64 * 3 * 48;
  EXPECT_EQ(parsed.formatImageSize, image);
  ASSERT_EQ(parsed.frameChunkSizes.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(parsed.frameChunkSizes[i], image);
    EXPECT_EQ(parsed.frameChunkBytes[i], std::string(image, static_cast<char>(i)));
  }
  EXPECT_EQ(parsed.indexEntries, 7u);
  EXPECT_EQ(filesIn("video").size(), 1u) << "no temporary file left";
}

TEST(AviGenerator, FormatWithoutImageSizeGetsItFromItsDimensions) {
  BITMAPINFOHEADER format;
  format.biWidth = 10;   // rows of 30 bytes padded to 32
  // A negative height marks top-down rows; the file's main header must still announce 3.
  format.biHeight = -3;  // top-down
  CAVIGenerator avi(fs::absolute("sized.avi").wstring().c_str(), &format, 12);
  ASSERT_EQ(avi.InitEngine(), 0);
  // 10 pixels take 30 bytes, padded to 32, and 3 such rows make 96.
  EXPECT_EQ(avi.GetBitmapHeader().biSizeImage, 96u);
  ASSERT_EQ(avi.AddFrame(frame(avi, 1).data()), 0);
  ASSERT_EQ(avi.ReleaseEngine(), 0);
  ParsedAvi parsed = parse("sized.avi");
  EXPECT_EQ(parsed.height, 3u);
  EXPECT_EQ(parsed.frameChunkSizes, std::vector<std::uint32_t>{96});
  EXPECT_EQ(parsed.rate / parsed.scale, 12u);
}

TEST(AviGenerator, AreaGivesFramesRoundedToFourPixels) {
  CAVIGenerator avi;
  avi.SetBitmapHeader(801, 601);
  const BITMAPINFOHEADER& f = avi.GetBitmapHeader();
  EXPECT_EQ(f.biWidth, 800);
  EXPECT_EQ(f.biHeight, 600);
  EXPECT_EQ(f.biBitCount, 24);
  EXPECT_EQ(f.biPlanes, 1);
  // 800 pixels of 3 bytes make rows of 2400 bytes, with no padding needed.
  EXPECT_EQ(f.biSizeImage, 2400u * 600u);
}

// The name's own extension decides, in any case; "avi" anywhere else in the path does not.
TEST(AviGenerator, TargetNamesGetTheExtensionWhenAviIsMissing) {
  // A name that is nothing but ".avi" counts as having the extension, though the filesystem
  // library would call it a name without one.
  const std::map<std::wstring, std::wstring> cases = {
      {L"film", L"film.avi"},
      {L"FILM.AVI", L"FILM.AVI"},
      {L"vidéo démo.Avi", L"vidéo démo.Avi"},
      {L"davide", L"davide.avi"},
      {L"/home/avi/film", L"/home/avi/film.avi"},
      {L"/videos.avi/film", L"/videos.avi/film.avi"},
      {L"film.avi.txt", L"film.avi.txt.avi"},
      {L"x.avi", L"x.avi"},
      {L".avi", L".avi"},
  };
  CAVIGenerator avi;
  EXPECT_EQ(avi.GetFileName(), L"Untitled.avi");
  for (const auto& [name, expected] : cases) {
    avi.SetFileName(name.c_str());
    EXPECT_EQ(avi.GetFileName(), expected);
  }
}

// Starts with an earlier video at the target, alone in its folder, so that both a changed target
// and a leftover temporary file can be seen.
class AviExistingTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("keep");
    std::ofstream(target, std::ios::binary) << "previous video";
  }
  void ExpectTargetUntouched() {
    EXPECT_EQ(readBytes(target), "previous video");
    EXPECT_EQ(filesIn("keep").size(), 1u) << "no temporary file left";
  }
  fs::path target = fs::absolute("keep/old.avi");
};

TEST_F(AviExistingTarget, FailedStartLeavesIt) {
  CAVIGenerator avi;
  avi.SetFileName(target.wstring().c_str());
  EXPECT_NE(avi.InitEngine(), 0) << "no frame format";
  EXPECT_EQ(avi.GetLastErrorMessage(), L"AVI Stream creation failed. Check Bitmap info.");
  // After a failed start both calls must report an error, and the null frame must not be read.
  EXPECT_NE(avi.AddFrame(nullptr), 0);
  EXPECT_NE(avi.ReleaseEngine(), 0);
  ExpectTargetUntouched();
}

TEST_F(AviExistingTarget, AbandonedRecordingLeavesIt) {
  {
    // The block ends without ReleaseEngine, so the destructor alone has to drop the unfinished
    // file.
    CAVIGenerator avi(target.wstring().c_str(), 16, 16, 10);
    ASSERT_EQ(avi.InitEngine(), 0);
    ASSERT_EQ(avi.AddFrame(frame(avi, 9).data()), 0);
  }
  ExpectTargetUntouched();
}

TEST_F(AviExistingTarget, CompleteRecordingReplacesIt) {
  CAVIGenerator avi(target.wstring().c_str(), 16, 16, 10);
  ASSERT_EQ(avi.InitEngine(), 0);
  ASSERT_EQ(avi.AddFrame(frame(avi, 9).data()), 0);
  ASSERT_EQ(avi.ReleaseEngine(), 0);
  EXPECT_TRUE(parse(target).riffAvi);
  EXPECT_EQ(parse(target).totalFrames, 1u);
  EXPECT_EQ(filesIn("keep").size(), 1u);
}

// Recordings made by a child process killed at random instants: the previous video stays, or
// the new one is whole with every frame, and the next start removes what the kills left.
TEST_F(AviExistingTarget, ARecordingKilledAtAnyInstantLeavesTheOldVideoOrTheNewOneWhole) {
  constexpr std::uint32_t kFrames = 60;
  // Serves for the complete run and for the runs that are killed, so both do the same work on
  // different paths.
  const auto record = [](const fs::path& path) {
    CAVIGenerator avi(path.wstring().c_str(), 320, 240, 25);
    if (avi.InitEngine() != 0) return false;
    for (std::uint32_t n = 0; n < kFrames; ++n) {
      // The largest fill is 59 * 4 = 236, which still fits a byte.
      if (avi.AddFrame(frame(avi, static_cast<std::uint8_t>(n * 4)).data()) != 0) return false;
    }
    return avi.ReleaseEngine() == 0;
  };
  int old = 0, whole = 0;
  ASSERT_TRUE(tvk_test::KillAtRandomInstants(
      20,
      [&] {
        // Writes to a file of its own, so the target still holds the earlier video when the kills
        // begin.
        ASSERT_TRUE(record(fs::absolute("timing.avi")));
        fs::remove("timing.avi");
      },
      [&] { record(target); },
      [&](int kill) {
        // Anything but the exact old text has to be a complete new video, so a target that is
        // missing, empty or cut short fails the checks below.
        if (readBytes(target) == "previous video") {
          ++old;
          return;
        }
        ++whole;
        const ParsedAvi avi = parse(target);
        EXPECT_TRUE(avi.riffAvi) << "kill " << kill;
        EXPECT_EQ(avi.totalFrames, kFrames) << "kill " << kill;
        EXPECT_EQ(avi.frameChunkSizes.size(), kFrames) << "kill " << kill;
        // Puts the old text back, so that each kill starts from the same state and its outcome can
        // be told apart.
        std::ofstream(target, std::ios::binary | std::ios::trunc) << "previous video";
      }));
  // How the two outcomes divide is left to chance; only their sum is fixed.
  EXPECT_EQ(old + whole, 20);
  // A killed process runs no destructor, so its temporary files may remain until this call.
  tvk::ReplacingFile::RemoveAbandonedTemporaries();  // the next start
  ExpectTargetUntouched();
}

// A video named by a symbolic link goes to the file the link points to, and the link stays.
TEST_F(AviExistingTarget, ARecordingNamedByALinkReplacesTheFileItPointsTo) {
  const fs::path link = fs::absolute("linked.avi");
  // A link left by an interrupted run would make create_symlink fail.
  fs::remove(link);
  // The link's text is relative and is resolved from the folder that holds the link, not from the
  // target's.
  fs::create_symlink(fs::path("keep") / "old.avi", link);
  CAVIGenerator avi(link.wstring().c_str(), 16, 16, 10);
  ASSERT_EQ(avi.InitEngine(), 0);
  ASSERT_EQ(avi.AddFrame(frame(avi, 9).data()), 0);
  ASSERT_EQ(avi.ReleaseEngine(), 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(parse(target).totalFrames, 1u);
  EXPECT_EQ(filesIn("keep").size(), 1u) << "no temporary file left";
  fs::remove(link);
}

TEST(AviGenerator, MissingFolderFailsToStart) {
  CAVIGenerator avi(fs::absolute("no-folder/x.avi").wstring().c_str(), 16, 16, 10);
  EXPECT_NE(avi.InitEngine(), 0);
  // Only the beginning of the message is looked for, as more text may follow it.
  EXPECT_NE(avi.GetLastErrorMessage().find(L"AVI Engine failed to initialize. Check filename "),
            std::wstring::npos);
  EXPECT_FALSE(fs::exists("no-folder"));
}

}  // namespace

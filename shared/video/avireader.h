// Reading the frames of an AVI video file through FFmpeg's libraries, whatever codec the
// build decodes: the first frame for a preview, or every frame in turn to play it; and the
// length of a sound file that can go with a video.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

/// Decodes the video stream of an AVI file into 24-bit frames (rows top-down, red, green,
/// blue, no padding). Damaged or truncated files fail to open or end early; frame sizes are
/// bounded so that a damaged header cannot ask for gigabytes. Nothing throws.
class CAviReader {
 public:
  /// The largest frame side and area read (larger frames are refused).
  static constexpr int kLargestSide = 16384;
  static constexpr std::int64_t kLargestArea = 64ll << 20;

  CAviReader();
  ~CAviReader();
  CAviReader(const CAviReader&) = delete;
  CAviReader& operator=(const CAviReader&) = delete;

  /// Opens the file's first video stream and its decoder; false when either is missing.
  bool Open(const std::filesystem::path& path);
  void Close();
  bool IsOpen() const;
  int Width() const;
  int Height() const;
  /// Frames per second as the file announces it; 0 when unknown.
  double FrameRate() const;
  /// Decodes the next frame; false at the end of the stream or when nothing more decodes.
  bool ReadFrame(std::vector<std::uint8_t>& rgb);
  /// Goes back to the first frame; false when the file can no longer be read.
  bool Rewind();

 private:
  struct State;
  std::unique_ptr<State> m_state;
  std::filesystem::path m_path;
};

/// The length in seconds of the first audio stream of a sound file whose samples the writer
/// can merge into a video (PCM, as WAV files hold them); -1 when the file has no such stream
/// or cannot be read.
double ReadSoundDuration(const std::filesystem::path& path);

// Writing the frames of a motion simulation into an AVI video file through FFmpeg's libraries:
// full frames or a codec the user picks, an optional WAV sound track, a temporary file beside
// the target that replaces it when complete.
#pragma once

#include "platform/files/replacing_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

/// The frame format of a device-independent bitmap, 40 bytes as it is stored in the file.
#pragma pack(push, 1)
struct BITMAPINFOHEADER {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  ///< positive: rows stored bottom-up
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 24;
  std::uint32_t biCompression = 0;  ///< 0: RGB, not compressed
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);

/// The compression chosen for a video: the codec's four-character code (0: full frames, not
/// compressed), the quality (0 to 10000), a key frame every so many frames and a data rate.
struct AVICOMPRESSOPTIONS {
  static constexpr std::uint32_t kKeyFrames = 0x4;  ///< flag: the key-frame interval is set
  static constexpr std::uint32_t kDataRate = 0x8;   ///< flag: the data rate is set
  std::uint32_t fccHandler = 0;
  std::uint32_t dwKeyFrameEvery = 16;
  std::uint32_t dwQuality = 8500;
  std::uint32_t dwBytesPerSecond = 0;
  std::uint32_t dwFlags = kKeyFrames;
};

/// A codec the writer offers: its four-character code and the name the user sees.
struct AviCodec {
  std::uint32_t fourcc = 0;
  std::wstring label;
};

/// The four-character code of four letters, first letter in the low byte as AVI stores it.
constexpr std::uint32_t AviFourcc(const char (&code)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

/// Writes an AVI file of one video stream, full frames (24-bit, stored as given) or compressed
/// by MJPEG, MPEG-4 part 2 or H.264 when the build has an encoder for it, and merges a sound.
///
/// Use: set the target and the frame format, `InitEngine`, any number of `AddFrame`, then
/// `ReleaseEngine`. Frames go to a temporary file of a unique name in the target's folder;
/// `ReleaseEngine` completes it and only then renames it onto the target, so a start that
/// fails, or a generator destroyed before `ReleaseEngine`, leaves an existing target as it was.
/// Failures leave a text in `GetLastErrorMessage` and give a negative result; nothing throws.
class CAVIGenerator {
 public:
  /// Results other than 0: the user cancelled the compressor choice (nothing is wrong), the
  /// file could not be made or written (the last error names the file and says why), or
  /// the codec chosen has no encoder here or its encoder does not open.
  enum Result : int { kCancelled = 1, kFileFailure = -1, kCodecFailure = -2 };

  /// Target "Untitled.avi", 30 frames per second, no frame format yet.
  CAVIGenerator();
  /// Target `name` (".avi" appended as SetFileName does), the given format and rate.
  CAVIGenerator(const wchar_t* name, const BITMAPINFOHEADER* format, std::uint32_t rate);
  /// Target `name`, frames of a client area or rectangle of that size (see SetBitmapHeader).
  CAVIGenerator(const wchar_t* name, int width, int height, std::uint32_t rate);
  /// Discards the temporary file of an engine still open; the target stays as it was.
  virtual ~CAVIGenerator();
  CAVIGenerator(const CAVIGenerator&) = delete;
  CAVIGenerator& operator=(const CAVIGenerator&) = delete;

  /// Copies the frame format.
  void SetBitmapHeader(const BITMAPINFOHEADER* format);
  /// A format for an area of that size: 24-bit RGB, one plane, width and height each rounded
  /// down to a multiple of 4, image size ((width x 24 + 31) / 32) x 4 x height bytes.
  void SetBitmapHeader(int width, int height);
  const BITMAPINFOHEADER& GetBitmapHeader() const { return m_format; }
  int Width() const { return m_format.biWidth; }
  int Height() const { return m_format.biHeight; }
  void SetRate(std::uint32_t rate) { m_rate = rate; }
  std::uint32_t GetRate() const { return m_rate; }
  /// Sets the target; ".avi" is appended when the file name (the path's last part) does not
  /// end in ".avi", in any case.
  void SetFileName(const wchar_t* name);
  const std::wstring& GetFileName() const { return m_fileName; }

  /// The compression the next `InitEngine` uses (full frames until one is chosen).
  void SetCompressOptions(const AVICOMPRESSOPTIONS& options) { m_options = options; }
  const AVICOMPRESSOPTIONS& GetCompressOptions() const { return m_options; }
  /// The codecs this build can write, full frames first.
  static std::vector<AviCodec> AvailableCodecs();
  /// The codec chosen last in the compressor choice, proposed again at the next one.
  static std::uint32_t LastChosenCodec();

  /// Opens the temporary file, the encoder of the compression options and writes the headers.
  /// 0 on success ("Ok" as last error); `kFileFailure` for a bad frame format or a file that
  /// cannot be created; `kCodecFailure` when the codec has no encoder here or its encoder
  /// fails to open.
  int InitEngine();
  /// Lets the user choose the compression in the dialog "Choix du compresseur" (a child of
  /// parent), with the codec chosen last, quality 8500 and a key frame every 16 frames
  /// proposed; then `InitEngine`. Cancelled, or the parent closed meanwhile (the dialog goes
  /// with it): `kCancelled` with "ICCompressorChoose failed" as last error, nothing created.
  /// The generator itself must outlive the parent. Defined in libstavelo_ui (Stavelo's
  /// windows).
  int InitEngine(QWidget* parent);
  /// Writes one frame of the format's image size (rows bottom-up for a positive height, each
  /// padded to 4 bytes, blue, green, red), reading nothing beyond it; the frame index advances
  /// in any case. 0 on success, else `kFileFailure`.
  int AddFrame(const std::uint8_t* bits);
  /// Completes the file and moves it onto the target. With a sound file (a WAV of PCM samples)
  /// its track is merged into the video; when that fails the message "Impossible d'insérer le
  /// fichier son dans l'animation" is shown and the video is kept alone. 0 when the video is
  /// written; on failure `kFileFailure`, the temporary files removed and the target left as
  /// it was.
  int ReleaseEngine(const wchar_t* soundFile = nullptr);

  const std::wstring& GetLastErrorMessage() const { return m_lastError; }
  /// Position of the next frame.
  long GetFrameIndex() const { return m_frameIndex; }

 private:
  struct Engine;

  void MakeExtAvi();
  int OpenEngine();
  void Discard();
  int Fail(const std::wstring& text, int code = kFileFailure);

  static std::uint32_t s_lastCodec;

  std::wstring m_fileName = L"Untitled.avi";
  std::uint32_t m_rate = 30;
  BITMAPINFOHEADER m_format{};
  AVICOMPRESSOPTIONS m_options{};
  std::wstring m_lastError;
  long m_frameIndex = 0;
  std::unique_ptr<Engine> m_engine;  // open between InitEngine and ReleaseEngine
  std::string m_tempPath;
  std::filesystem::path m_destination;  // the file the animation replaces (through a link at its name)
  tvk::TemporaryListing m_tempListing;  ///< removed at the next start if this process is killed
};

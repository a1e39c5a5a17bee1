// Writing the frames of a motion simulation into an AVI (RIFF) video file: uncompressed
// 24-bit frames, written to a temporary file beside the target that replaces it when complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

/// Writes an AVI file of full (uncompressed) frames, one video stream, every frame a key frame.
///
/// Use: set the target and the frame format, `InitEngine`, any number of `AddFrame`, then
/// `ReleaseEngine`. Frames go to a temporary file of a unique name in the target's folder;
/// `ReleaseEngine` completes it and only then renames it onto the target, so a start that
/// fails, or a generator destroyed before `ReleaseEngine`, leaves an existing target as it was.
/// Failures leave a text in `GetLastErrorMessage` and give a non-zero result; nothing throws.
class CAVIGenerator {
 public:
  /// Target "Untitled.avi", 30 frames per second, no frame format yet.
  CAVIGenerator();
  /// Target `name` (".avi" appended when "avi" is missing), the given format and rate.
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
  /// Sets the target; ".avi" is appended when the name does not contain "avi" (case counts).
  void SetFileName(const wchar_t* name);
  const std::wstring& GetFileName() const { return m_fileName; }

  /// Opens the temporary file and writes the headers. 0 on success ("Ok" as last error),
  /// otherwise a non-zero code with the reason in the last error.
  int InitEngine();
  /// Writes one frame of the format's image size (rows bottom-up, each padded to 4 bytes,
  /// blue, green, red) as a key frame; the frame index advances in any case. 0 on success.
  int AddFrame(const std::uint8_t* bits);
  /// Completes the file (frame counts, index) and moves it onto the target. 0 on success;
  /// on failure the temporary file is removed and the target left as it was.
  int ReleaseEngine();

  const std::wstring& GetLastErrorMessage() const { return m_lastError; }
  /// Position of the next frame.
  long GetFrameIndex() const { return m_frameIndex; }

 private:
  void MakeExtAvi();
  bool WriteHeaders();
  bool PatchHeaders(std::uint32_t fileEnd);
  void Discard();
  int Fail(const std::wstring& text);

  std::wstring m_fileName = L"Untitled.avi";
  std::uint32_t m_rate = 30;
  BITMAPINFOHEADER m_format{};
  std::wstring m_lastError;
  long m_frameIndex = 0;
  std::FILE* m_file = nullptr;  // the temporary file, open between InitEngine and ReleaseEngine
  std::string m_tempPath;
  std::uint32_t m_moviStart = 0;              // offset of the "movi" list's type code
  std::uint32_t m_written = 0;                // bytes written so far
  std::vector<std::uint32_t> m_frameOffsets;  // of each frame chunk, from m_moviStart
  std::uint32_t m_storedFrames = 0;
};

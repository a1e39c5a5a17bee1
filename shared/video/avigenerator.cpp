// The AVI writer: RIFF "AVI " with one uncompressed video stream, its frames in the "movi"
// list and an "idx1" index, written to a temporary file that replaces the target when complete.
#include "shared/video/avigenerator.h"

#include "platform/texts/encoding.h"
#include "shared/text/textfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The largest file a RIFF header can describe; frames that would pass it are refused.
constexpr std::uint64_t kLargestRiffFile = 0xFFFFFFFFull;
constexpr std::uint32_t kHasIndex = 0x10;  // main header flag: an "idx1" chunk follows
constexpr std::uint32_t kKeyFrame = 0x10;  // index flag of a key frame
constexpr std::uint32_t kMainHeaderSize = 56;
constexpr std::uint32_t kStreamHeaderSize = 56;

// Offsets of the fields patched when the file is complete.
constexpr long kRiffSizeAt = 4;
constexpr long kTotalFramesAt = 12 + 12 + 8 + 16;  // "RIFF"..., "LIST"..."hdrl", "avih" size
constexpr long kStreamLengthAt = 12 + 12 + 8 + kMainHeaderSize + 12 + 8 + 32;

void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putCode(std::string& out, const char (&code)[5]) { out.append(code, 4); }

bool writeAt(std::FILE* file, long offset, std::uint32_t value) {
  std::string bytes;
  put32(bytes, value);
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(bytes.data(), 1, 4, file) == 4;
}

}  // namespace

CAVIGenerator::CAVIGenerator() = default;

CAVIGenerator::CAVIGenerator(const wchar_t* name, const BITMAPINFOHEADER* format,
                             std::uint32_t rate)
    : m_rate(rate) {
  SetFileName(name);
  SetBitmapHeader(format);
}

CAVIGenerator::CAVIGenerator(const wchar_t* name, int width, int height, std::uint32_t rate)
    : m_rate(rate) {
  SetFileName(name);
  SetBitmapHeader(width, height);
}

CAVIGenerator::~CAVIGenerator() { Discard(); }

void CAVIGenerator::SetBitmapHeader(const BITMAPINFOHEADER* format) {
  if (format) m_format = *format;
}

void CAVIGenerator::SetBitmapHeader(int width, int height) {
  m_format = BITMAPINFOHEADER{};
  m_format.biWidth = std::max(width, 0) / 4 * 4;
  m_format.biHeight = std::max(height, 0) / 4 * 4;
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(m_format.biWidth) * 24 + 31) / 32 * 4;
  const std::uint64_t size = rowBytes * static_cast<std::uint64_t>(m_format.biHeight);
  m_format.biSizeImage = size > kLargestRiffFile ? 0 : static_cast<std::uint32_t>(size);
}

void CAVIGenerator::SetFileName(const wchar_t* name) {
  m_fileName = name ? name : L"";
  MakeExtAvi();
}

void CAVIGenerator::MakeExtAvi() {
  if (m_fileName.find(L"avi") == std::wstring::npos) m_fileName += L".avi";
}

int CAVIGenerator::Fail(const std::wstring& text) {
  m_lastError = text;
  Discard();
  return 1;
}

void CAVIGenerator::Discard() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath.clear();
}

int CAVIGenerator::InitEngine() {
  Discard();
  m_lastError = L"Ok";
  m_frameIndex = 0;
  m_storedFrames = 0;
  m_frameOffsets.clear();

  const std::uint64_t rowBytes =
      (static_cast<std::uint64_t>(std::max(m_format.biWidth, 0)) * 24 + 31) / 32 * 4;
  const std::uint64_t imageBytes =
      rowBytes * static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(m_format.biHeight)));
  // An uncompressed format may leave its image size 0: it follows from the dimensions.
  if (m_format.biSizeImage == 0 && imageBytes <= kLargestRiffFile)
    m_format.biSizeImage = static_cast<std::uint32_t>(imageBytes);
  if (m_format.biWidth <= 0 || m_format.biHeight == 0 || m_format.biBitCount != 24 ||
      m_format.biPlanes != 1 || m_format.biCompression != 0 || m_rate == 0 ||
      m_format.biSizeImage == 0 || m_format.biSizeImage != imageBytes) {
    return Fail(L"AVI Stream creation failed. Check Bitmap info.");
  }

  const std::filesystem::path target = stavelo::PathFromWide(m_fileName);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string hidden_name = ".";
  hidden_name += target.filename().string();
  hidden_name += ".XXXXXX";
  std::string pattern = (folder / hidden_name).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0) {
    // The finished file gets the permissions a newly created file gets, not mkstemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    m_tempPath = pattern;
    m_file = ::fdopen(fd, "w+b");
    if (!m_file) ::close(fd);
  }
  if (!m_file) {
    return Fail(L"AVI Engine failed to initialize. Check filename " + m_fileName +
                L". A disk error occurred while opening the file.");
  }
  if (!WriteHeaders()) {
    return Fail(L"AVI Engine failed to initialize. Check filename " + m_fileName +
                L". A disk error occurred while opening the file.");
  }
  return 0;
}

bool CAVIGenerator::WriteHeaders() {
  const std::uint32_t image = m_format.biSizeImage;
  std::string h;
  putCode(h, "RIFF");
  put32(h, 0);  // patched when complete
  putCode(h, "AVI ");

  const std::uint32_t strlSize = 4 + 8 + kStreamHeaderSize + 8 + sizeof(BITMAPINFOHEADER);
  const std::uint32_t hdrlSize = 4 + 8 + kMainHeaderSize + 8 + strlSize;
  putCode(h, "LIST");
  put32(h, hdrlSize);
  putCode(h, "hdrl");

  putCode(h, "avih");
  put32(h, kMainHeaderSize);
  put32(h, 1000000u / m_rate);  // microseconds a frame
  put32(h, static_cast<std::uint32_t>(std::min<std::uint64_t>(
               static_cast<std::uint64_t>(image) * m_rate, kLargestRiffFile)));  // bytes/s
  put32(h, 0);  // padding granularity
  put32(h, kHasIndex);
  put32(h, 0);  // total frames, patched
  put32(h, 0);  // initial frames
  put32(h, 1);  // streams
  put32(h, image);
  put32(h, static_cast<std::uint32_t>(m_format.biWidth));
  put32(h, static_cast<std::uint32_t>(std::abs(m_format.biHeight)));
  for (int i = 0; i < 4; ++i) put32(h, 0);

  putCode(h, "LIST");
  put32(h, strlSize);
  putCode(h, "strl");
  putCode(h, "strh");
  put32(h, kStreamHeaderSize);
  putCode(h, "vids");
  putCode(h, "DIB ");
  put32(h, 0);            // flags
  put16(h, 0);            // priority
  put16(h, 0);            // language
  put32(h, 0);            // initial frames
  put32(h, 1);            // scale
  put32(h, m_rate);       // rate: frames per second = rate / scale
  put32(h, 0);            // start
  put32(h, 0);            // length, patched
  put32(h, image);        // suggested buffer size
  put32(h, 0xFFFFFFFFu);  // quality: default
  put32(h, 0);            // sample size: varies
  put16(h, 0);
  put16(h, 0);
  put16(h, static_cast<std::uint16_t>(m_format.biWidth));
  put16(h, static_cast<std::uint16_t>(std::abs(m_format.biHeight)));

  putCode(h, "strf");
  put32(h, sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER format = m_format;
  format.biSize = sizeof(BITMAPINFOHEADER);
  h.append(reinterpret_cast<const char*>(&format), sizeof(format));

  putCode(h, "LIST");
  put32(h, 0);  // patched
  m_moviStart = static_cast<std::uint32_t>(h.size());
  putCode(h, "movi");

  m_written = static_cast<std::uint32_t>(h.size());
  return std::fwrite(h.data(), 1, h.size(), m_file) == h.size();
}

int CAVIGenerator::AddFrame(const std::uint8_t* bits) {
  ++m_frameIndex;
  if (!m_file) {
    m_lastError = L"AVI engine is not started.";
    return 1;
  }
  if (!bits) {
    m_lastError = L"No frame to add.";
    return 1;
  }
  const std::uint32_t image = m_format.biSizeImage;
  const std::uint64_t after =
      static_cast<std::uint64_t>(m_written) + 8 + image + 16ull * (m_frameOffsets.size() + 1) + 8;
  if (after > kLargestRiffFile) {
    m_lastError = L"AVI file size limit reached.";
    return 1;
  }
  std::string chunk;
  putCode(chunk, "00db");
  put32(chunk, image);
  if (std::fwrite(chunk.data(), 1, chunk.size(), m_file) != chunk.size() ||
      std::fwrite(bits, 1, image, m_file) != image) {
    m_lastError = L"A disk error occurred while writing the file.";
    return 1;
  }
  m_frameOffsets.push_back(m_written - m_moviStart);
  m_written += 8 + image;
  ++m_storedFrames;
  return 0;
}

bool CAVIGenerator::PatchHeaders(std::uint32_t fileEnd) {
  const std::uint32_t moviSize = m_written - m_moviStart;
  return writeAt(m_file, kRiffSizeAt, fileEnd - 8) &&
         writeAt(m_file, kTotalFramesAt, m_storedFrames) &&
         writeAt(m_file, kStreamLengthAt, m_storedFrames) &&
         writeAt(m_file, static_cast<long>(m_moviStart) - 4, moviSize);
}

int CAVIGenerator::ReleaseEngine() {
  if (!m_file) {
    m_lastError = L"AVI engine is not started.";
    return 1;
  }
  std::string index;
  putCode(index, "idx1");
  put32(index, static_cast<std::uint32_t>(16 * m_frameOffsets.size()));
  for (std::uint32_t offset : m_frameOffsets) {
    putCode(index, "00db");
    put32(index, kKeyFrame);
    put32(index, offset);
    put32(index, m_format.biSizeImage);
  }
  const std::uint32_t fileEnd = m_written + static_cast<std::uint32_t>(index.size());
  const bool written = std::fseek(m_file, 0, SEEK_END) == 0 &&
                       std::fwrite(index.data(), 1, index.size(), m_file) == index.size() &&
                       PatchHeaders(fileEnd) && std::fflush(m_file) == 0 &&
                       ::fsync(::fileno(m_file)) == 0;
  const bool closed = std::fclose(m_file) == 0;
  m_file = nullptr;
  if (!written || !closed) {
    return Fail(L"A disk error occurred while writing the file.");
  }
  std::error_code error;
  std::filesystem::rename(m_tempPath, stavelo::PathFromWide(m_fileName), error);
  if (error) {
    return Fail(L"The file could not be moved onto " + m_fileName + L".");
  }
  m_tempPath.clear();
  return 0;
}

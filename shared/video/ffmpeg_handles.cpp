// Opening an input with FFmpeg's libraries, and silencing their log.
#include "shared/video/ffmpeg_handles.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstring>
#include <mutex>

namespace stavelo::video {

namespace {
// Probing stops after this many bytes and this long a stretch of stream: an AVI announces
// its streams in its headers, so a short look suffices and a damaged file ends it fast.
constexpr std::int64_t kProbeBytes = 1 << 20;
constexpr std::int64_t kProbeMicroseconds = 1'000'000;
}  // namespace

void QuietLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

InputPtr OpenInput(const std::string& path, bool anyFormat) {
  QuietLibraryLog();
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return nullptr;
  raw->probesize = kProbeBytes;
  raw->max_analyze_duration = kProbeMicroseconds;
  const AVInputFormat* format = anyFormat ? nullptr : av_find_input_format("avi");
  if (avformat_open_input(&raw, path.c_str(), format, nullptr) < 0) return nullptr;
  InputPtr input(raw);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
  return input;
}

bool IsPcm(AVCodecID id) {
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(id);
  return descriptor && std::strncmp(descriptor->name, "pcm_", 4) == 0;
}

}  // namespace stavelo::video

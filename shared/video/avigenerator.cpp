// The AVI writer on FFmpeg's libraries: the AVI muxer with full frames passed through as they
// are or an encoder fed by libswscale, the sound merged by remuxing, and the temporary file
// beside the target moved onto it when complete.
#include "shared/video/avigenerator.h"

#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"
#include "shared/text/textfile.h"
#include "shared/video/avireader.h"
#include "shared/video/ffmpeg_handles.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace stavelo::video;

namespace {

// The codecs offered, full frames first; each with the encoders tried for it, in order.
// H.264 only through a software encoder: a hardware one would be listed where it cannot open.
struct CodecEntry {
  std::uint32_t fourcc;
  const wchar_t* label;
  AVCodecID id;
  const char* encoders[2];
};
const CodecEntry kCodecs[] = {
    {0, L"Images pleines (non compressées)", AV_CODEC_ID_RAWVIDEO, {nullptr, nullptr}},
    {AviFourcc("MJPG"), L"Motion JPEG", AV_CODEC_ID_MJPEG, {"mjpeg", nullptr}},
    {AviFourcc("FMP4"), L"MPEG-4 part 2", AV_CODEC_ID_MPEG4, {"mpeg4", nullptr}},
    {AviFourcc("H264"), L"H.264", AV_CODEC_ID_H264, {"libx264", "libopenh264"}},
};

// Quality runs from 0 to 10000. The quantiser scale of MJPEG and MPEG-4 goes from 31 (worst)
// to 2 (best); the constant rate factor of H.264 from 51 (worst) down to 10, below which the
// files grow without a visible gain.
constexpr double kMaxQuality = 10000.0;
constexpr int kWorstQuantiser = 31, kBestQuantiser = 2;
constexpr int kWorstRateFactor = 51, kBestRateFactor = 10;

const CodecEntry* FindCodec(std::uint32_t fourcc) {
  for (const CodecEntry& codec : kCodecs)
    if (codec.fourcc == fourcc) return &codec;
  return nullptr;
}

const AVCodec* FindEncoder(const CodecEntry& codec) {
  for (const char* name : codec.encoders)
    if (name)
      if (const AVCodec* encoder = avcodec_find_encoder_by_name(name)) return encoder;
  return nullptr;
}

double QualityShare(const AVICOMPRESSOPTIONS& options) {
  return std::clamp(options.dwQuality / kMaxQuality, 0.0, 1.0);
}

// The encoder's settings for the options: key-frame interval, then either the data rate or
// the quality mapped to the codec's own scale.
void ApplyOptions(AVCodecContext& context, const AVICOMPRESSOPTIONS& options, AVCodecID id) {
  if ((options.dwFlags & AVICOMPRESSOPTIONS::kKeyFrames) && options.dwKeyFrameEvery > 0)
    context.gop_size = static_cast<int>(std::min<std::uint32_t>(options.dwKeyFrameEvery, 600));
  context.max_b_frames = 0;  // AVI has no presentation times: frames stay in display order
  context.thread_count = 1;
  if ((options.dwFlags & AVICOMPRESSOPTIONS::kDataRate) && options.dwBytesPerSecond > 0) {
    context.bit_rate = std::int64_t{options.dwBytesPerSecond} * 8;
    return;
  }
  const double share = QualityShare(options);
  if (id == AV_CODEC_ID_H264) {
    const double factor = kWorstRateFactor - share * (kWorstRateFactor - kBestRateFactor);
    av_opt_set_double(context.priv_data, "crf", std::round(factor), 0);
    return;
  }
  const int quantiser =
      static_cast<int>(std::lround(kWorstQuantiser - share * (kWorstQuantiser - kBestQuantiser)));
  context.flags |= AV_CODEC_FLAG_QSCALE;
  context.global_quality = FF_QP2LAMBDA * quantiser;
}

// The system's reason for an error number, as the user reads it after the writer's text.
std::wstring SystemReason(int error) { return tvk::Utf8ToWide(tvk::FileErrorReason(error)); }

// A write that failed, naming the file and the system's reason: FFmpeg's code when it holds an
// error number (negated), errno otherwise.
std::wstring WriteFailure(const std::wstring& name, int code = 0) {
  constexpr int kLastErrorNumber = 4095;  // FFmpeg's own codes lie below -kLastErrorNumber
  const int error = code < 0 && code >= -kLastErrorNumber ? -code : (errno != 0 ? errno : EIO);
  return L"A disk error occurred while writing the file " + name + L" (" + tvk::Utf8ToWide(tvk::FileErrorReason(error)) +
         L").";
}

std::wstring OpenFailure(const std::wstring& name, int error = EIO) {
  return L"AVI Engine failed to initialize. Check filename " + name +
         L". A disk error occurred while opening the file (" + SystemReason(error) + L").";
}

// A new empty file of a unique hidden name beside the target, listed as a temporary in
// `listing` before it exists; empty when the folder cannot take it.
std::string CreateTemporaryBeside(const std::filesystem::path& target, const char* suffix,
                                  tvk::TemporaryListing& listing) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // Six letters follow the name; a target's name near the file system's limit leaves no room
  // for its own in the temporary's, which then takes a short one (found by its listing).
  constexpr std::size_t kMaxNameBytes = 255, kRandomLetters = 6;
  std::string name(1, '.');
  name.append(target.filename().string()).append(suffix).append(1, '.');
  if (name.size() + kRandomLetters > kMaxNameBytes) name = std::string(".tvkavi").append(suffix).append(1, '.');
  return tvk::CreateListedTemporary(folder, name, listing).string();
}

// Writes the file's bytes through to the disk before it replaces the target.
bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

// An AVI output for path; full frames stored bottom-up keep their rows as given.
OutputPtr CreateOutput(const std::string& path) {
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, "avi", path.c_str()) < 0) return nullptr;
  return OutputPtr(raw);
}

int OpenOutput(AVFormatContext& output, const std::string& path, bool bottomUpFrames) {
  if (const int opened = avio_open(&output.pb, path.c_str(), AVIO_FLAG_WRITE); opened < 0)
    return opened;
  AVDictionary* options = nullptr;
  if (bottomUpFrames) av_dict_set(&options, "flipped_raw_rgb", "1", 0);
  const int written = avformat_write_header(&output, &options);
  av_dict_free(&options);
  return written;
}

// Copies the video of videoPath and the first audio stream of soundPath (PCM samples) into a
// new AVI at outPath, their packets interleaved by time. False when anything fails.
bool MergeSound(const std::string& videoPath, const std::string& soundPath,
                const std::string& outPath) {
  InputPtr video = OpenInput(videoPath);
  InputPtr sound = OpenInput(soundPath, true);
  if (!video || !sound) return false;
  const int videoStream = av_find_best_stream(video.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int soundStream = av_find_best_stream(sound.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (videoStream < 0 || soundStream < 0 || !IsPcm(sound->streams[soundStream]->codecpar->codec_id))
    return false;

  OutputPtr output = CreateOutput(outPath);
  if (!output) return false;
  bool bottomUp = false;
  AVFormatContext* inputs[2] = {video.get(), sound.get()};
  const int streams[2] = {videoStream, soundStream};
  AVStream* outs[2] = {};
  for (int i = 0; i < 2; ++i) {
    outs[i] = avformat_new_stream(output.get(), nullptr);
    if (!outs[i] || avcodec_parameters_copy(outs[i]->codecpar, inputs[i]->streams[streams[i]]->codecpar) < 0)
      return false;
    AVCodecParameters& parameters = *outs[i]->codecpar;
    parameters.codec_tag = 0;
    outs[i]->time_base = inputs[i]->streams[streams[i]]->time_base;
    // The demuxer marks full frames stored bottom-up with this trailer; the muxer is told so
    // directly, and the frame format keeps its plain 40-byte header.
    constexpr char kBottomUp[] = "BottomUp";
    if (parameters.codec_id == AV_CODEC_ID_RAWVIDEO && parameters.extradata_size >= 9 &&
        std::memcmp(parameters.extradata + parameters.extradata_size - 9, kBottomUp, 9) == 0) {
      av_freep(&parameters.extradata);
      parameters.extradata_size = 0;
      bottomUp = true;
    }
  }
  if (OpenOutput(*output, outPath, bottomUp) < 0) return false;

  PacketPtr pending[2] = {PacketPtr(av_packet_alloc()), PacketPtr(av_packet_alloc())};
  bool has[2] = {false, false};
  auto next = [&](int i) {
    while (av_read_frame(inputs[i], pending[i].get()) >= 0) {
      if (pending[i]->stream_index == streams[i]) return true;
      av_packet_unref(pending[i].get());
    }
    return false;
  };
  if (!pending[0] || !pending[1]) return false;
  for (int i = 0; i < 2; ++i) has[i] = next(i);
  while (has[0] || has[1]) {
    int i = has[0] ? 0 : 1;
    if (has[0] && has[1]) {
      const AVRational tb0 = inputs[0]->streams[streams[0]]->time_base;
      const AVRational tb1 = inputs[1]->streams[streams[1]]->time_base;
      i = av_compare_ts(pending[0]->dts, tb0, pending[1]->dts, tb1) <= 0 ? 0 : 1;
    }
    AVPacket& packet = *pending[i];
    av_packet_rescale_ts(&packet, inputs[i]->streams[streams[i]]->time_base, outs[i]->time_base);
    packet.stream_index = outs[i]->index;
    packet.pos = -1;
    if (av_interleaved_write_frame(output.get(), &packet) < 0) return false;
    has[i] = next(i);
  }
  return av_write_trailer(output.get()) >= 0 && avio_closep(&output->pb) >= 0;
}

}  // namespace

struct CAVIGenerator::Engine {
  OutputPtr output;
  CodecPtr encoder;  // null for full frames, passed through as they are
  ScalePtr scale;
  // The caller's frame copied top-down into lines that libswscale may read in whole vector
  // blocks (aligned, the buffer padded), never past the caller's own bytes.
  FramePtr source;
  FramePtr frame;
  PacketPtr packet{av_packet_alloc()};
  AVStream* stream = nullptr;
  AVRational frameTime{1, 1};  // one frame: the time base of the frames handed in

  // Hands the encoder one frame (or its end with null) and writes what it gives back.
  int Encode(const AVFrame* input) {
    int result = avcodec_send_frame(encoder.get(), input);
    while (result >= 0) {
      result = avcodec_receive_packet(encoder.get(), packet.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
      if (result < 0) break;
      av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      result = av_write_frame(output.get(), packet.get());
      av_packet_unref(packet.get());
    }
    return result;
  }
};

std::uint32_t CAVIGenerator::s_lastCodec = 0;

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
  m_format.biSizeImage = size > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(size);
}

void CAVIGenerator::SetFileName(const wchar_t* name) {
  m_fileName = name ? name : L"";
  MakeExtAvi();
}

void CAVIGenerator::MakeExtAvi() {
  // The name's own extension, in any case: "avi" elsewhere (a folder, "davide") is no extension.
  const std::size_t slash = m_fileName.find_last_of(L"/\\");
  const std::size_t name = slash == std::wstring::npos ? 0 : slash + 1;
  constexpr std::wstring_view kExtension = L".avi";
  const bool hasExtension =
      m_fileName.size() >= name + kExtension.size() &&
      std::equal(kExtension.begin(), kExtension.end(), m_fileName.end() - static_cast<std::ptrdiff_t>(kExtension.size()),
                 [](wchar_t a, wchar_t b) { return a == static_cast<wchar_t>(std::towlower(static_cast<wint_t>(b))); });
  if (!hasExtension) m_fileName += kExtension;
}

std::vector<AviCodec> CAVIGenerator::AvailableCodecs() {
  std::vector<AviCodec> codecs;
  for (const CodecEntry& codec : kCodecs)
    if (codec.id == AV_CODEC_ID_RAWVIDEO || FindEncoder(codec))
      codecs.push_back({codec.fourcc, codec.label});
  return codecs;
}

std::uint32_t CAVIGenerator::LastChosenCodec() { return s_lastCodec; }

int CAVIGenerator::Fail(const std::wstring& text, int code) {
  m_lastError = text;
  Discard();
  return code;
}

void CAVIGenerator::Discard() {
  m_engine.reset();
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath.clear();
  m_tempListing.Forget();
}

int CAVIGenerator::InitEngine() {
  Discard();
  m_lastError = L"Ok";
  m_frameIndex = 0;
  QuietLibraryLog();

  const std::uint64_t rowBytes =
      (static_cast<std::uint64_t>(std::max(m_format.biWidth, 0)) * 24 + 31) / 32 * 4;
  const std::uint64_t imageBytes =
      rowBytes * static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(m_format.biHeight)));
  // An uncompressed format may leave its image size 0: it follows from the dimensions.
  if (m_format.biSizeImage == 0 && imageBytes <= 0xFFFFFFFFull)
    m_format.biSizeImage = static_cast<std::uint32_t>(imageBytes);
  if (m_format.biWidth <= 0 || m_format.biHeight == 0 || m_format.biHeight == INT32_MIN ||
      m_format.biWidth > CAviReader::kLargestSide || std::abs(m_format.biHeight) > CAviReader::kLargestSide ||
      m_format.biBitCount != 24 || m_format.biPlanes != 1 || m_format.biCompression != 0 ||
      m_rate == 0 || m_format.biSizeImage == 0 || m_format.biSizeImage != imageBytes) {
    return Fail(L"AVI Stream creation failed. Check Bitmap info.");
  }
  // A symbolic link at the file's place is written through: the file it points to takes the
  // animation and the link stays.
  std::string linkError;
  errno = 0;
  m_destination = tvk::WritingDestination(stavelo::PathFromWide(m_fileName), &linkError);
  if (m_destination.empty()) return Fail(OpenFailure(m_fileName, errno != 0 ? errno : ENOENT));
  m_tempPath = CreateTemporaryBeside(m_destination, "", m_tempListing);
  if (m_tempPath.empty()) return Fail(OpenFailure(m_fileName, errno));
  return OpenEngine();
}

int CAVIGenerator::OpenEngine() {
  const CodecEntry* codec = FindCodec(m_options.fccHandler);
  const AVCodec* encoder = codec && codec->id != AV_CODEC_ID_RAWVIDEO ? FindEncoder(*codec) : nullptr;
  if (!codec || (codec->id != AV_CODEC_ID_RAWVIDEO && !encoder)) {
    return Fail(L"AVI Compressed Stream creation failed. A suitable compressor cannot be found.",
                kCodecFailure);
  }
  auto engine = std::make_unique<Engine>();
  engine->output = CreateOutput(m_tempPath);
  if (!engine->output || !engine->packet) return Fail(OpenFailure(m_fileName));
  engine->stream = avformat_new_stream(engine->output.get(), nullptr);
  if (!engine->stream) return Fail(OpenFailure(m_fileName));
  const int width = m_format.biWidth;
  const int height = std::abs(m_format.biHeight);
  const AVRational frameTime{1, static_cast<int>(std::min<std::uint32_t>(m_rate, INT32_MAX))};
  engine->stream->time_base = frameTime;
  engine->stream->avg_frame_rate = av_inv_q(frameTime);
  engine->frameTime = frameTime;

  if (encoder) {
    engine->encoder.reset(avcodec_alloc_context3(encoder));
    AVCodecContext& context = *engine->encoder;
    context.width = width;
    context.height = height;
    context.time_base = frameTime;
    context.framerate = av_inv_q(frameTime);
    context.pix_fmt = encoder->pix_fmts ? encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    ApplyOptions(context, m_options, codec->id);
    if (engine->output->oformat->flags & AVFMT_GLOBALHEADER)
      context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int opened = avcodec_open2(&context, encoder, nullptr); opened < 0) {
      return Fail(L"AVI Compressed Stream creation failed. A suitable compressor cannot be found.",
                  kCodecFailure);
    }
    engine->frame.reset(av_frame_alloc());
    engine->source.reset(av_frame_alloc());
    engine->scale.reset(sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height,
                                       context.pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!engine->frame || !engine->source || !engine->scale ||
        avcodec_parameters_from_context(engine->stream->codecpar, &context) < 0) {
      return Fail(L"AVI Compressed Stream creation failed. There is not enough memory to "
                  L"complete the operation.");
    }
    engine->frame->format = context.pix_fmt;
    engine->frame->width = width;
    engine->frame->height = height;
    engine->source->format = AV_PIX_FMT_BGR24;
    engine->source->width = width;
    engine->source->height = height;
    if (av_frame_get_buffer(engine->frame.get(), 0) < 0 || av_frame_get_buffer(engine->source.get(), 0) < 0) {
      return Fail(L"AVI Compressed Stream creation failed. There is not enough memory to "
                  L"complete the operation.");
    }
  } else {
    AVCodecParameters& parameters = *engine->stream->codecpar;
    parameters.codec_type = AVMEDIA_TYPE_VIDEO;
    parameters.codec_id = AV_CODEC_ID_RAWVIDEO;
    parameters.codec_tag = 0;
    parameters.format = AV_PIX_FMT_BGR24;
    parameters.width = width;
    parameters.height = height;
    parameters.bits_per_coded_sample = 24;
  }
  if (const int opened = OpenOutput(*engine->output, m_tempPath, m_format.biHeight > 0); opened < 0) {
    return Fail(L"AVI Compressed Stream format setting failed.");
  }
  m_engine = std::move(engine);
  return 0;
}

int CAVIGenerator::AddFrame(const std::uint8_t* bits) {
  const std::int64_t position = m_frameIndex++;
  if (!m_engine) {
    m_lastError = L"AVI engine is not started.";
    return kFileFailure;
  }
  if (!bits) {
    m_lastError = L"No frame to add.";
    return kFileFailure;
  }
  Engine& engine = *m_engine;
  int result = 0;
  if (!engine.encoder) {
    AVPacket& packet = *engine.packet;
    result = av_new_packet(&packet, static_cast<int>(m_format.biSizeImage));
    if (result >= 0) {
      std::memcpy(packet.data, bits, m_format.biSizeImage);
      packet.pts = packet.dts = position;
      packet.duration = 1;
      packet.flags |= AV_PKT_FLAG_KEY;
      packet.stream_index = engine.stream->index;
      av_packet_rescale_ts(&packet, engine.frameTime, engine.stream->time_base);
      result = av_write_frame(engine.output.get(), &packet);
      av_packet_unref(&packet);
    }
  } else {
    AVFrame& frame = *engine.frame;
    result = av_frame_make_writable(&frame);
    if (result >= 0) {
      // Rows of 4-byte multiples; a positive height stores the bottom row first.
      const std::size_t stride = m_format.biSizeImage / static_cast<std::uint32_t>(std::abs(m_format.biHeight));
      const std::size_t line = static_cast<std::size_t>(frame.width) * 3;
      AVFrame& source = *engine.source;
      for (int y = 0; y < frame.height; ++y) {
        const int stored = m_format.biHeight > 0 ? frame.height - 1 - y : y;
        std::memcpy(source.data[0] + std::ptrdiff_t{source.linesize[0]} * y, bits + stride * static_cast<std::size_t>(stored),
                    line);
      }
      sws_scale(engine.scale.get(), source.data, source.linesize, 0, frame.height, frame.data, frame.linesize);
      frame.pts = position;
      frame.quality = engine.encoder->global_quality;
      result = engine.Encode(&frame);
    }
  }
  if (result < 0) {
    m_lastError = WriteFailure(m_fileName, result);
    return kFileFailure;
  }
  return 0;
}

int CAVIGenerator::ReleaseEngine(const wchar_t* soundFile) {
  if (!m_engine) {
    m_lastError = L"AVI engine is not started.";
    return kFileFailure;
  }
  Engine& engine = *m_engine;
  int result = engine.encoder ? std::min(engine.Encode(nullptr), 0) : 0;
  if (result >= 0) result = av_write_trailer(engine.output.get());
  const int closed = avio_closep(&engine.output->pb);
  if (result >= 0) result = closed;
  m_engine.reset();
  if (result < 0) return Fail(WriteFailure(m_fileName, result));

  const std::filesystem::path target = m_destination;
  if (soundFile && *soundFile) {
    tvk::TemporaryListing mergedListing;
    const std::string merged = CreateTemporaryBeside(target, ".son", mergedListing);
    if (!merged.empty() && MergeSound(m_tempPath, stavelo::PathFromWide(soundFile).string(), merged)) {
      m_tempListing = std::move(mergedListing);
      ::unlink(m_tempPath.c_str());
      m_tempPath = merged;
    } else {
      if (!merged.empty()) ::unlink(merged.c_str());
      m_lastError = L"Impossible d'insérer le fichier son dans l'animation";
      tvk::ui::ShowMessage({m_lastError, L"Torvik", tvk::ui::MessageIcon::Warning});
    }
  }
  errno = 0;
  if (!SyncFile(m_tempPath)) return Fail(WriteFailure(m_fileName));
  std::error_code error;
  std::filesystem::rename(m_tempPath, target, error);
  if (error) return Fail(L"The file could not be moved onto " + m_fileName + L" (" + SystemReason(error.value()) + L").");
  m_tempPath.clear();
  m_tempListing.Forget();
  return 0;
}

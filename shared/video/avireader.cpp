// The AVI reader: the first video stream demuxed and decoded by FFmpeg, converted to 24-bit
// frames by libswscale, with a rewind for looping playback.
#include "shared/video/avireader.h"

#include "shared/video/ffmpeg_handles.h"

#include <cstddef>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
}

using namespace stavelo::video;

// Decoding follows a pull model: ReadFrame asks the decoder for a picture and feeds it packets
// only when it wants more. Open builds a complete State in a local and moves it into m_state as
// its last step, so a non-null m_state means input, decoder and output frame are all ready. Rewind
// seeks within that State or opens the stored path again. ReadSoundDuration shares none of this
// and opens an input of its own.
struct CAviReader::State {
  InputPtr input;
  CodecPtr decoder;
  ScalePtr scale;
  FramePtr frame{av_frame_alloc()};
  // The scaler's output: lines aligned and the buffer padded as libswscale's vector code
  // writes them (whole blocks, past the last pixel of a line), then copied out tightly.
  FramePtr rgb{av_frame_alloc()};
  PacketPtr packet{av_packet_alloc()};
  int stream = -1;
  int width = 0;
  int height = 0;
  double rate = 0;
  bool drained = false;  // the end of the file was sent to the decoder
};

CAviReader::CAviReader() = default;
CAviReader::~CAviReader() = default;

void CAviReader::Close() { m_state.reset(); }

bool CAviReader::IsOpen() const { return m_state != nullptr; }
int CAviReader::Width() const { return m_state ? m_state->width : 0; }
int CAviReader::Height() const { return m_state ? m_state->height : 0; }
double CAviReader::FrameRate() const { return m_state ? m_state->rate : 0; }

// Closes first, so a failure at any step leaves the reader closed. Rewind passes m_path itself as
// the argument, which works because Close leaves m_path alone.
bool CAviReader::Open(const std::filesystem::path& path) {
  Close();
  m_path = path;
  auto state = std::make_unique<State>();
  if (!state->frame || !state->rgb || !state->packet) return false;
  state->input = OpenInput(path.string());
  if (!state->input) return false;
  const AVCodec* codec = nullptr;
  state->stream = av_find_best_stream(state->input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (state->stream < 0 || !codec) return false;
  const AVStream* stream = state->input->streams[state->stream];
  const AVCodecParameters* parameters = stream->codecpar;
  // Both limits are needed: 16384 x 16384 passes the side test but is 268,435,456 pixels, above
  // the area limit of 67,108,864, which 16384 x 4096 just meets. The product is widened to 64 bits
  // before multiplying.
  if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > kLargestSide ||
      parameters->height > kLargestSide ||
      std::int64_t{parameters->width} * parameters->height > kLargestArea)
    return false;
  state->decoder.reset(avcodec_alloc_context3(codec));
  if (!state->decoder || avcodec_parameters_to_context(state->decoder.get(), parameters) < 0)
    return false;
  state->decoder->thread_count = 1;
  if (avcodec_open2(state->decoder.get(), codec, nullptr) < 0) return false;
  state->width = parameters->width;
  state->height = parameters->height;
  state->rgb->format = AV_PIX_FMT_RGB24;
  state->rgb->width = state->width;
  state->rgb->height = state->height;
  // Alignment 0 lets FFmpeg choose the line size, which may exceed width x 3; ReadFrame therefore
  // copies row by row.
  if (av_frame_get_buffer(state->rgb.get(), 0) < 0) return false;
  // The average rate is preferred, the stream's base rate is the fallback; 30000/1001 gives about
  // 29.97.
  const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  state->rate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
  m_state = std::move(state);
  return true;
}

bool CAviReader::ReadFrame(std::vector<std::uint8_t>& rgb) {
  if (!m_state) return false;
  State& s = *m_state;
  for (;;) {
    const int received = avcodec_receive_frame(s.decoder.get(), s.frame.get());
    if (received == 0) break;
    // EAGAIN asks for more input, which cannot come once the decoder is draining; other codes, the
    // end of the stream included, finish the reading.
    if (received != AVERROR(EAGAIN) || s.drained) return false;
    const int read = av_read_frame(s.input.get(), s.packet.get());
    // A read error counts as the end of the file. The null packet starts draining, so pictures the
    // decoder still holds come out on the next turns of the loop.
    if (read < 0) {
      s.drained = true;
      avcodec_send_packet(s.decoder.get(), nullptr);
      continue;
    }
    if (s.packet->stream_index == s.stream) {
      const int sent = avcodec_send_packet(s.decoder.get(), s.packet.get());
      // A damaged packet is skipped; the decoder goes on with the next one.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
        av_packet_unref(s.packet.get());
        return false;
      }
    }
    av_packet_unref(s.packet.get());
  }
  const AVFrame& frame = *s.frame;
  // Every frame is scaled to the size the stream announced, whatever size it decoded to.
  if (frame.width <= 0 || frame.height <= 0 || frame.width > kLargestSide ||
      frame.height > kLargestSide || frame.format < 0) {
    av_frame_unref(s.frame.get());
    return false;
  }
  // sws_getCachedContext reuses the context or frees it and makes another, so ownership is
  // released to it and the result taken back.
  s.scale.reset(sws_getCachedContext(s.scale.release(), frame.width, frame.height,
                                     static_cast<AVPixelFormat>(frame.format), s.width, s.height,
                                     AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!s.scale) {
    av_frame_unref(s.frame.get());
    return false;
  }
  const int rows = sws_scale(s.scale.get(), frame.data, frame.linesize, 0, frame.height, s.rgb->data,
                             s.rgb->linesize);
  av_frame_unref(s.frame.get());
  if (rows != s.height) return false;
  // Packed output: a 10 x 2 picture gives lines of 30 bytes and a vector of 60.
  const std::size_t line = static_cast<std::size_t>(s.width) * 3;
  rgb.resize(line * static_cast<std::size_t>(s.height));
  for (int y = 0; y < s.height; ++y)
    std::memcpy(rgb.data() + line * static_cast<std::size_t>(y), s.rgb->data[0] + std::ptrdiff_t{s.rgb->linesize[0]} * y,
                line);
  return true;
}

bool CAviReader::Rewind() {
  if (!m_state) return false;
  State& s = *m_state;
  if (av_seek_frame(s.input.get(), s.stream, 0, AVSEEK_FLAG_BACKWARD) >= 0) {
    // Flushing drops pictures from before the seek and ends draining, so the drained flag must be
    // cleared with it.
    avcodec_flush_buffers(s.decoder.get());
    s.drained = false;
    return true;
  }
  // When seeking fails the file is opened afresh; if that fails too, the reader stays closed.
  return Open(m_path);
}

double ReadSoundDuration(const std::filesystem::path& path) {
  InputPtr input = OpenInput(path.string(), true);
  if (!input) return -1;
  const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) return -1;
  const AVStream* stream = input->streams[index];
  if (!IsPcm(stream->codecpar->codec_id)) return -1;
  // The start offset counts towards the length: at a time base of 1/44100, start 44100 and
  // duration 88200 give 3 seconds.
  if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE) {
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    return av_q2d(stream->time_base) * static_cast<double>(start + stream->duration);
  }
  // The container's duration is in units of 1/AV_TIME_BASE second: 2,500,000 gives 2.5.
  if (input->duration > 0) return static_cast<double>(input->duration) / AV_TIME_BASE;
  return -1;
}

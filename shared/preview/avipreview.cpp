// The AVI previewer: the file decoded and played in a loop on a timer, fitted into the
// picture.
#include "shared/preview/avipreview.h"

#include "shared/text/textfile.h"
#include "shared/video/avireader.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Plays an AVI file as a loop of QImage frames, paced by a timer that the first successful drawing
// on a widget starts. SelChanged stores only the path, and DrawImage opens the reader when first
// needed. Each tick of ShowNextFrame then replaces m_frame and has the widget repainted. Close
// drops reader, timer, window and frame together but keeps m_path, so a later drawing begins again
// at the first frame.
QImage ImageOf(const std::vector<std::uint8_t>& rgb, int width, int height) {
  // The QImage constructor only wraps the buffer, so copy() is needed to outlive the caller's
  // local vector. The explicit stride says rows are packed; without it Qt expects each row padded
  // to 4 bytes.
  return QImage(rgb.data(), width, height, width * 3, QImage::Format_RGB888).copy();
}

}  // namespace

bool ReadAviFirstFrame(const std::filesystem::path& path, QImage& image) {
  image = QImage();
  CAviReader reader;
  std::vector<std::uint8_t> rgb;
  if (!reader.Open(path) || !reader.ReadFrame(rgb)) return false;
  image = ImageOf(rgb, reader.Width(), reader.Height());
  return !image.isNull();
}

CAVIStaveloer::CAVIStaveloer() = default;
CAVIStaveloer::~CAVIStaveloer() = default;

void CAVIStaveloer::Close() {
  m_timer.reset();
  m_reader.reset();
  m_window.clear();
  m_frame = QImage();
  m_frameNumber = 0;
}

void CAVIStaveloer::SelChanged(const wchar_t* path) {
  Close();
  const std::wstring file = path ? path : L"";
  // With an error_code the file system queries report failure as false instead of throwing.
  std::error_code error;
  const std::filesystem::path native = stavelo::PathFromWide(file);
  const bool usable = !file.empty() && std::filesystem::exists(native, error) &&
                      !std::filesystem::is_directory(native, error);
  m_path = usable ? file : L"";
}

int CAVIStaveloer::GetDescription(std::wstring& text) { return 1; }

QRect CAVIStaveloer::FittedRect(const QSize& frame, const QRect& rect) {
  if (frame.width() <= 0 || frame.height() <= 0) return {};
  // 640x480 in 320x120 gives min(0.5, 0.25, 1) and so 160x120; the 1.0 keeps a small frame from
  // being enlarged.
  const double scale =
      std::min({double(rect.width()) / frame.width(), double(rect.height()) / frame.height(), 1.0});
  const QSize size(static_cast<int>(frame.width() * scale),
                   static_cast<int>(frame.height() * scale));
  QRect fitted(QPoint(0, 0), size);
  fitted.moveCenter(rect.center());
  return fitted;
}

bool CAVIStaveloer::ReadNext() {
  std::vector<std::uint8_t> rgb;
  // m_frame is replaced only after a successful read, so a failure leaves the last picture in
  // place.
  if (!m_reader || !m_reader->ReadFrame(rgb)) return false;
  m_frame = ImageOf(rgb, m_reader->Width(), m_reader->Height());
  return true;
}

int CAVIStaveloer::DrawImage(QPainter* dc, const QRect* rect) {
  if (m_path.empty() || !dc || !rect) return 0;
  if (!m_reader) {
    m_reader = std::make_unique<CAviReader>();
    m_frameNumber = 0;
    if (!m_reader->Open(stavelo::PathFromWide(m_path)) || !ReadNext()) {
      Close();
      return 0;
    }
  }
  m_rect = *rect;
  // A painter on an image or pixmap yields null here: the frame is drawn but no playback starts.
  auto* window = dynamic_cast<QWidget*>(dc->device());
  if (window && !m_timer) {
    m_window = window;
    const double rate = m_reader->FrameRate() > 0 ? m_reader->FrameRate() : kDefaultRate;
    m_timer = std::make_unique<QTimer>();
    // 15 frames per second give 66.7, rounded to 67 ms. Rates above 2000 would round to 0, a timer
    // firing at every pass of the event loop, hence the minimum of 1.
    m_timer->setInterval(std::max(1, static_cast<int>(std::lround(1000.0 / rate))));
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { ShowNextFrame(); });
    m_timer->start();
  }
  dc->drawImage(FittedRect(m_frame.size(), m_rect), m_frame);
  return 1;
}

int CAVIStaveloer::MoveImage(const QRect* rect) {
  if (rect) m_rect = *rect;
  if (m_window) m_window->update();
  return 0;
}

void CAVIStaveloer::ShowNextFrame() {
  if (!m_reader) return;
  if (m_timer && !m_window) {
    m_timer.reset();  // the window is gone: nothing to play in
    return;
  }
  // A failed read, at the end or on a bad frame, restarts from the first frame; playback stops
  // only if that fails too.
  if (ReadNext()) {
    ++m_frameNumber;
  } else if (m_reader->Rewind() && ReadNext()) {
    m_frameNumber = 0;
  } else {
    m_timer.reset();  // the file can no longer be read: the last frame stays
    return;
  }
  if (m_window) m_window->update(FittedRect(m_frame.size(), m_rect));
}

int CAVIStaveloer::FrameInterval() const { return m_timer ? m_timer->interval() : 0; }

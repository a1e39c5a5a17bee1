// The AVI previewer (the file decoded and played in a loop on a timer, fitted into the
// picture) and the wait window with its spinning animation.
#include "shared/preview/avipreview.h"

#include "shared/text/textfile.h"
#include "shared/video/avireader.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QImage ImageOf(const std::vector<std::uint8_t>& rgb, int width, int height) {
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
  std::error_code error;
  const std::filesystem::path native = stavelo::PathFromWide(file);
  const bool usable = !file.empty() && std::filesystem::exists(native, error) &&
                      !std::filesystem::is_directory(native, error);
  m_path = usable ? file : L"";
}

int CAVIStaveloer::GetDescription(std::wstring& text) { return 1; }

QRect CAVIStaveloer::FittedRect(const QSize& frame, const QRect& rect) {
  if (frame.width() <= 0 || frame.height() <= 0) return {};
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
  auto* window = dynamic_cast<QWidget*>(dc->device());
  if (window && !m_timer) {
    m_window = window;
    const double rate = m_reader->FrameRate() > 0 ? m_reader->FrameRate() : kDefaultRate;
    m_timer = std::make_unique<QTimer>();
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

namespace {

struct WaitState {
  int count = 0;
  QPointer<QDialog> window;
};

WaitState& Waits() {
  static WaitState state;
  return state;
}

// A ring of dots turning one step every 80 ms: the animation of the wait window.
class SpinnerWidget : public QWidget {
 public:
  explicit SpinnerWidget(QWidget* parent) : QWidget(parent) {
    setFixedSize(64, 64);
    connect(&m_timer, &QTimer::timeout, this, [this] {
      m_step = (m_step + 1) % kDots;
      update();
    });
    m_timer.start(80);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect().center());
    for (int i = 0; i < kDots; ++i) {
      p.setBrush(QColor(40, 80, 160, 255 * ((i + kDots - m_step) % kDots + 1) / kDots));
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(0, -22), 5, 5);
      p.rotate(360.0 / kDots);
    }
  }

 private:
  static constexpr int kDots = 12;
  QTimer m_timer;
  int m_step = 0;
};

}  // namespace

std::wstring CWaitAVIWnd::KindText(int kind) {
  switch (kind) {
    case 0:
      return StaveloText(2013);
    case 1:
      return StaveloText(2014);
    case 4:
      return StaveloText(2015);
    case 5:
      return StaveloText(2016);
    default:
      return StaveloText(2017);
  }
}

CWaitAVIWnd::CWaitAVIWnd(QWidget* parent, int kind, const wchar_t* caption) {
  WaitState& waits = Waits();
  if (waits.count++ > 0) return;
  auto* window = new QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window->setObjectName(QStringLiteral("145"));
  window->setWindowTitle(QString::fromStdWString(caption ? std::wstring(caption) : KindText(kind)));
  window->setModal(false);
  auto* layout = new QVBoxLayout(window);
  auto* animation = new SpinnerWidget(window);
  animation->setObjectName(QStringLiteral("1056"));
  layout->addWidget(animation, 0, Qt::AlignCenter);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->show();
  waits.window = window;
}

CWaitAVIWnd::~CWaitAVIWnd() {
  WaitState& waits = Waits();
  if (--waits.count > 0) return;
  waits.count = 0;
  delete waits.window.data();
}

QDialog* CWaitAVIWnd::Window() { return Waits().window.data(); }

int CWaitAVIWnd::Count() { return Waits().count; }

// The AVI previewer (the first frame read from the RIFF structure, fitted into the picture)
// and the wait window with its spinning animation.
#include "shared/preview/avipreview.h"

#include "shared/text/textfile.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Frames larger than this are not previewed (a damaged header must not ask for gigabytes).
constexpr std::uint64_t kLargestFrameBytes = 256ull << 20;

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

struct FrameFormat {
  std::int32_t width = 0, height = 0;
  std::uint16_t bits = 0;
  std::uint32_t compression = 0;
};

// Walks the chunks of [begin, end): the frame format from "strf", then the first frame of the
// "movi" list. Sizes that pass their parent end the walk.
struct AviWalk {
  const std::string& bytes;
  std::optional<FrameFormat> format;
  std::optional<std::pair<std::size_t, std::size_t>> frame;  // offset and size

  void Walk(std::size_t begin, std::size_t end, bool inMovi, int depth) {
    std::size_t at = begin;
    while (!frame && depth < 4 && at + 8 <= end) {
      const std::string id = bytes.substr(at, 4);
      const std::uint64_t size = U32(bytes, at + 4);
      const std::size_t data = at + 8;
      if (data + size > end) return;
      if (id == "LIST" && size >= 4) {
        Walk(data + 4, data + size, bytes.compare(data, 4, "movi") == 0, depth + 1);
      } else if (id == "strf" && size >= 40 && !format) {
        FrameFormat f;
        std::memcpy(&f.width, &bytes[data + 4], 4);
        std::memcpy(&f.height, &bytes[data + 8], 4);
        std::memcpy(&f.bits, &bytes[data + 14], 2);
        f.compression = U32(bytes, data + 16);
        format = f;
      } else if (inMovi && id.size() == 4 && id.compare(2, 2, "db") == 0) {
        frame = {data, static_cast<std::size_t>(size)};
      }
      at = data + size + (size & 1);
    }
  }
};

}  // namespace

bool ReadAviFirstFrame(const std::filesystem::path& path, QImage& image) {
  image = QImage();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "AVI ") != 0)
    return false;
  AviWalk walk{bytes, std::nullopt, std::nullopt};
  walk.Walk(12, std::min<std::size_t>(bytes.size(), 8ull + U32(bytes, 4)), false, 0);
  if (!walk.format || !walk.frame) return false;
  const FrameFormat& f = *walk.format;
  if (f.bits != 24 || f.compression != 0 || f.width <= 0 || f.height == 0 || f.height == INT32_MIN)
    return false;
  const std::uint64_t width = static_cast<std::uint64_t>(f.width);
  const std::uint64_t height = static_cast<std::uint64_t>(std::abs(f.height));
  const std::uint64_t row = (width * 24 + 31) / 32 * 4;
  if (row * height > kLargestFrameBytes || row * height > walk.frame->second) return false;

  QImage frame(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
  const char* pixels = bytes.data() + walk.frame->first;
  for (std::uint64_t y = 0; y < height; ++y) {
    // Positive heights store the bottom row first.
    const char* source = pixels + row * (f.height > 0 ? height - 1 - y : y);
    uchar* target = frame.scanLine(static_cast<int>(y));
    for (std::uint64_t x = 0; x < width; ++x) {
      target[3 * x] = static_cast<uchar>(source[3 * x + 2]);
      target[3 * x + 1] = static_cast<uchar>(source[3 * x + 1]);
      target[3 * x + 2] = static_cast<uchar>(source[3 * x]);
    }
  }
  image = frame;
  return true;
}

CAVIStaveloer::CAVIStaveloer() = default;
CAVIStaveloer::~CAVIStaveloer() = default;

void CAVIStaveloer::SelChanged(const wchar_t* path) {
  m_frame = QImage();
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

int CAVIStaveloer::DrawImage(QPainter* dc, const QRect* rect) {
  if (m_path.empty() || !dc || !rect) return 0;
  if (m_frame.isNull() && !ReadAviFirstFrame(stavelo::PathFromWide(m_path), m_frame)) return 0;
  dc->drawImage(FittedRect(m_frame.size(), *rect), m_frame);
  return 1;
}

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

// The wait window with its spinning animation, shared by nested waits.
#include "shared/preview/avipreview.h"

#include "shared/preview/viewer.h"

#include <QDialog>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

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

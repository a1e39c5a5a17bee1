// The wait window with its kind's clip, shared by nested waits.
#include "shared/preview/avipreview.h"

#include "shared/preview/viewer.h"
#include "shared/pictures/pictures.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace {

struct WaitState {
  int count = 0;
  QPointer<QDialog> window;
  QPointer<QWidget> owner;  // the window active again once the wait is over
};

WaitState& Waits() {
  static WaitState state;
  return state;
}

// The clip of each kind of wait: building or rebuilding the mechanism 149, loading a file
// 4001, saving one 4002, anything else 4000.
int KindClip(int kind) {
  switch (kind) {
    case 0:
    case 1:
      return 149;
    case 4:
      return 4001;
    case 5:
      return 4002;
    default:
      return 4000;
  }
}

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
  // Named before it joins its parent, so that the parent hears of the wait window by name.
  const Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  auto* window = new QDialog(nullptr, flags);
  window->setObjectName(QStringLiteral("CWaitAVIWnd"));
  if (parent != nullptr) window->setParent(parent, flags);
  window->setWindowTitle(QString::fromStdWString(caption ? std::wstring(caption) : KindText(kind)));
  window->setModal(false);
  auto* layout = new QVBoxLayout(window);
  // The kind's clip, played from its first to its last frame and again, without end.
  auto* animation = new pictures::CAnimatedPicture(window);
  animation->setObjectName(QStringLiteral("1056"));
  animation->SetAnimation(pictures::PictureOwner::Stavelo, KindClip(kind));
  animation->Play();
  layout->addWidget(animation, 0, Qt::AlignCenter);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  // Its owner (else the window active now) is active again once the wait is over.
  waits.owner = parent != nullptr ? parent->window() : QApplication::activeWindow();
  window->show();
  waits.window = window;
}

CWaitAVIWnd::~CWaitAVIWnd() {
  WaitState& waits = Waits();
  if (--waits.count > 0) return;
  waits.count = 0;
  delete waits.window.data();
  // As the system gives the activation back to the owner of a window that goes.
  if (QWidget* owner = waits.owner.data(); owner != nullptr && owner->isVisible()) owner->activateWindow();
  waits.owner.clear();
}

QDialog* CWaitAVIWnd::Window() { return Waits().window.data(); }

int CWaitAVIWnd::Count() { return Waits().count; }

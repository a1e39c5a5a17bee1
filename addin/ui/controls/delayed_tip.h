// A tip window of a view's own, with timings of its own (Qt's tooltips share one set for the
// whole program): the text of what rests under the mouse shows after a delay, at the
// cursor, broken between words within a maximum width; it goes by itself after a while, and
// at once when the mouse leaves what it describes or the view, or a button or key is pressed.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QAbstractScrollArea;

namespace torvik_10102006 {

class CDelayedTip : public QObject {
 public:
  /// What the view shows at a point of its viewport: the thing there (the tip goes when the
  /// mouse reaches another) and its tip text (empty: no tip).
  struct Subject {
    const void* key = nullptr;
    QString text;
  };
  using Source = std::function<Subject(const QPoint& at)>;

  /// Watches the view's viewport (and the view, for its keys): the tip waits `delayMs`
  /// after the mouse rests, stays `autoPopMs`, and is at most `maxWidth` pixels wide. The
  /// view's own tooltip events are swallowed.
  CDelayedTip(QAbstractScrollArea& view, Source source, int delayMs, int autoPopMs, int maxWidth);
  ~CDelayedTip() override;
  CDelayedTip(const CDelayedTip&) = delete;
  CDelayedTip& operator=(const CDelayedTip&) = delete;

  /// The tip window (a word-wrapped label with the tooltip's window flags).
  QLabel& Window() const { return *m_window; }
  bool IsShown() const { return m_window != nullptr && m_window->isVisible(); }
  /// The delay runs: the mouse rests and the tip will show when it ends.
  bool IsWaiting() const { return m_delay.isActive(); }
  const QTimer& DelayTimer() const { return m_delay; }
  const QTimer& AutoPopTimer() const { return m_autoPop; }
  int MaxWidth() const { return m_maxWidth; }
  /// Other intervals (the tests' short ones).
  void SetIntervals(int delayMs, int autoPopMs);

  /// The end of the delay: the tip of what lies under the mouse's last place shows at the
  /// cursor, and the auto-pop time starts; nothing when there is no text there.
  void ShowNow();
  /// The end of the auto-pop time: the tip goes, and comes back only once the mouse has
  /// reached something else.
  void AutoPop();
  /// The tip goes and the delay stops.
  void Hide();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MouseAt(const QPoint& at, const QPoint& global);

  QAbstractScrollArea& m_view;
  Source m_source;
  QPointer<QLabel> m_window;
  QTimer m_delay;
  QTimer m_autoPop;
  int m_maxWidth;
  QPoint m_at;                      // the mouse's last place in the viewport
  QPoint m_global;                  // and on the screen
  const void* m_shown = nullptr;    // what the tip on screen describes
  const void* m_popped = nullptr;   // what the last tip that went by itself described
};

}  // namespace torvik_10102006

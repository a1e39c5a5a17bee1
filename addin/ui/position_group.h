// The "Position du mécanisme" group the consultation windows over the model share: first,
// previous, next and last position (1176-1179), the position index (1092), the interval
// (spin 1010, edit 1230), "Auto" (1191) with its speed slider (1100, shown while animating)
// and the "Fin [%d]" tooltip of the last-position button.
#pragma once

#include <QGroupBox>

#include <functional>

class CButtonST;
class CNumEdit;
class QLineEdit;
class QSlider;
class QTimer;

namespace torvik_10102006 {

class CPositionGroup : public QGroupBox {
 public:
  enum : int {
    kIdFirst = 1176,
    kIdPrevious = 1177,
    kIdNext = 1178,
    kIdLast = 1179,
    kIdPosition = 1092,
    kIdIntervalSpin = 1010,
    kIdInterval = 1230,
    kIdAuto = 1191,
    kIdSpeed = 1100,
    kIdGroup = 1468,
  };
  /// The largest position the position edit takes.
  static constexpr int kMaxPosition = 100000;
  /// The largest interval.
  static constexpr int kMaxInterval = 100;

  explicit CPositionGroup(QWidget* parent = nullptr);
  ~CPositionGroup() override;

  /// The last position index (record count - 1); the "Fin" tooltip follows it. The current
  /// position is brought within 0 to last, and the edit shows it.
  void SetLast(int last);
  int GetLast() const { return m_last; }
  int GetPosition() const { return m_position; }
  /// Goes to a position 0 to last (others are ignored): the edit shows it and the handler runs.
  void GoTo(int position);
  void GoFirst() { GoTo(0); }
  void GoLastPosition() { GoTo(m_last); }
  /// Next past the last gives 0; previous below 0 gives the last.
  void GoNext();
  void GoPrevious();
  /// The step in positions, 1 to 100: the number the interval edit holds, truncated.
  int GetInterval() const;
  void SetInterval(int interval);
  /// The animation speed, 0 to 100.
  int GetSpeed() const;
  void SetSpeed(int speed);
  /// Starts or stops the animation: timer 1 at the period of the speed; the step buttons hidden
  /// and the position edit disabled while running, the slider shown.
  void SetAnimating(bool on);
  bool IsAnimating() const { return m_animating; }
  /// The timer's current period, in milliseconds.
  int GetTimerPeriod() const;

  /// A value the animation uses changed: a running timer stops, then starts again when the
  /// values still read and `mayAnimate` still agrees, else the animation stops and "Auto" is
  /// unticked.
  void RecheckAnimation();
  /// Only the timer stops: "Auto", the hidden steps and the shown slider stay as they are,
  /// until "Auto" is clicked.
  void StopTimer();

  /// The window's data exchange: the position (a whole number 0 to 100000), the interval (a
  /// number 1 to 100) and the window's own values (`valuesRead`) all read.
  bool ValuesRead() const;

  /// Whether there is something to move through: without it "Auto" does not start and the
  /// steps and the timer do nothing. When it or the values refuse, "Auto" is unticked and
  /// nothing moves. Unset: always.
  std::function<bool()> mayAnimate;
  /// Whether the window's own values (scales, sizes, multipliers) read. Unset: always.
  std::function<bool()> valuesRead;
  /// Called after each change of position with the new index.
  std::function<void(int)> onPosition;
  /// Called when the animation starts or stops.
  std::function<void(bool)> onAnimation;
  /// The period of the animation for a speed; 1501 - 15 x speed ms unless replaced.
  std::function<int(int)> periodForSpeed;

 private:
  void OnPositionEdited();
  bool HasSomething() const;
  bool MayStart() const;
  void UpdateLastTooltip();

  CButtonST* m_first;
  CButtonST* m_previous;
  CButtonST* m_next;
  CButtonST* m_lastButton;
  QLineEdit* m_positionEdit;
  CNumEdit* m_intervalEdit;
  CButtonST* m_auto;
  QSlider* m_speed;
  QTimer* m_timer;
  int m_last = 0;
  int m_position = 0;
  bool m_animating = false;
};

}  // namespace torvik_10102006

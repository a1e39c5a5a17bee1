// The chart's and rulers' point tip: lines of text, each in its own colour, shown at a point
// after a short delay and hidden on demand.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

class CXToolTip : public QWidget {
 public:
  /// Delay before the tip shows itself, in milliseconds.
  static constexpr int kDelay = 400;
  struct Line {
    std::wstring text;
    QColor colour;
  };

  explicit CXToolTip(QWidget* owner);
  /// One line of text (black), replacing every line.
  void SetText(const std::wstring& text);
  void Clear() { m_lines.clear(); }
  void AddLine(const std::wstring& text, const QColor& colour);
  /// Shows the tip at a point of the owner (global coordinates) after the delay.
  void ShowAt(const QPoint& globalPoint);
  void Hide();
  const std::vector<Line>& Lines() const { return m_lines; }
  /// Whether a show is pending or the tip is shown.
  bool IsActive() const { return m_pending || isVisible(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize TipSize() const;
  std::vector<Line> m_lines;
  QTimer m_timer;
  QPoint m_at;
  bool m_pending = false;
};

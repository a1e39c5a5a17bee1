// The base edits of the formula controls: an edit with its own tooltip text, and one that
// tells its owner of every change the user makes and of the loss of the focus.
#pragma once

#include <QLineEdit>
#include <QTimer>
#include <string>

/// An edit control with its own tooltip: a text of at most 255 characters and a style.
class CTTEdit : public QLineEdit {
  Q_OBJECT
 public:
  /// Longest tooltip text kept; longer texts are cut.
  static constexpr std::size_t kMaxTooltipText = 255;
  /// Tooltip style of a balloon tip.
  static constexpr int kBalloonStyle = 64;

  explicit CTTEdit(QWidget* parent = nullptr);

  /// Stores the tooltip style (64: a balloon); returns the previous one.
  int SetStyle(int style);
  int GetStyle() const { return m_style; }
  /// Sets the tooltip text, cut to 255 characters.
  void UpdateTooltipText(const std::wstring& text);
  const std::wstring& GetTooltipText() const { return m_tipText; }
  /// Initial delay of the tooltip, in milliseconds: how long the pointer rests on the edit
  /// before its tooltip shows.
  void SetDelayTime(int ms);
  int GetDelayTime() const { return m_delayTime; }

 protected:
  bool event(QEvent* e) override;

 private:
  void ShowTooltipIfHovered();

  int m_style = 0;
  int m_delayTime = 500;
  std::wstring m_tipText;
  // Counts the initial delay from the pointer's last move on the edit; Qt's own tooltip event
  // comes after one delay shared by the whole application.
  QTimer m_tipTimer;
};

/// An edit that reports to its owner, with its control identifier: `notifyEditChange` after
/// every change the user makes (a character, Delete, a paste, a cut, an undo) and
/// `notifyEditKillFocus` when it loses the focus. The signals stand for the window messages
/// WM_NOTIFYEDIT_CHANGE and WM_NOTIFYEDIT_KILLFOCUS, whose codes other windows may still use.
class CNotifyEdit : public CTTEdit {
  Q_OBJECT
 public:
  static constexpr int WM_NOTIFYEDIT_CHANGE = 2982;
  static constexpr int WM_NOTIFYEDIT_KILLFOCUS = 2983;

  explicit CNotifyEdit(QWidget* parent = nullptr);

 signals:
  /// The user changed the text.
  void notifyEditChange(int controlId);
  /// The edit lost the focus.
  void notifyEditKillFocus(int controlId);

 protected:
  void focusOutEvent(QFocusEvent* e) override;
};

// The "..." push button drawn inside an edit: it carries a command identifier and an active
// flag; while active its text is blue and a click sends the command, while inactive it is grey.
// It may show a text of its own, or a pair of icons (active and inactive) instead, and be
// given its width. It is drawn as a small push button: raised edge at rest, flat while pressed.
#pragma once

#include <QIcon>
#include <QLineEdit>
#include <QString>
#include <QToolButton>

/// The "..." button of an edit. Dialogs attach it to an edit with `AttachBrowseButton`; the
/// validating edit activates it at the first keystroke and deactivates it when validated.
class CBrowseButton : public QToolButton {
  Q_OBJECT
 public:
  static constexpr const char* kText = "...";

  CBrowseButton(QLineEdit* edit, int commandId);

  int CommandId() const { return m_commandId; }
  bool IsActive() const { return m_active; }
  /// Sets the active flag and redraws the button (blue text when active, grey otherwise).
  void SetActive(bool active);
  /// Sends the command whatever the active flag (Return in the validating edit).
  void SendCommand() { emit command(m_commandId); }
  /// Icons shown instead of the text: one while active, one while not.
  void SetIcons(const QIcon& active, const QIcon& inactive);
  /// The button's text instead of "...".
  void SetButtonText(const QString& text);
  /// The button's width in pixels (0: square, as high as the edit allows).
  void SetButtonWidth(int width);
  /// The text's colours while active and while not (blue and grey unless set); an invalid
  /// colour is the default button text colour.
  void SetTextColours(const QColor& active, const QColor& inactive);
  /// The text colour shown now.
  QColor TextColour() const { return palette().color(QPalette::ButtonText); }

 signals:
  /// The button was clicked while active: the edit's owner runs the command (the window
  /// message WM_COMMAND with the command identifier).
  void command(int commandId);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  /// A text button (or one without icons): the raised edge (flat while pressed) around the
  /// button face, the text centred, one pixel down and right while pressed. An icon button:
  /// white, the active or inactive icon at the right end, two pixels from the top, one pixel
  /// down and right while pressed and active.
  void paintEvent(QPaintEvent* event) override;

 private:
  void Place();
  void FitTextTo(const QSize& room);
  int m_commandId;
  bool m_active = false;
  int m_width = 0;
  QIcon m_activeIcon, m_inactiveIcon;
  QColor m_activeText, m_inactiveText;
};

/// Attaches a "..." button with that command identifier to the edit (its right end), or
/// returns the one already attached.
CBrowseButton* AttachBrowseButton(QLineEdit* edit, int commandId);
/// The button attached to the edit, or null.
CBrowseButton* FindBrowseButton(const QLineEdit* edit);

/// The colours of "..." on a browse button without icons: enabled and disabled.
inline constexpr QRgb kBrowseEnabledText = qRgb(0, 0, 255), kBrowseDisabledText = qRgb(192, 192, 192);
/// Gives the edit a button inside its right border, `width` pixels wide, showing the enabled
/// or disabled icon (both or neither; without icons "...", blue while enabled and light grey
/// while not); a click while enabled sends the command to the edit's owner (the `command`
/// signal). The button starts disabled; the owner enables it. False for no edit, or when
/// exactly one icon is given.
bool AttachBrowseButton(QLineEdit* edit, int commandId, const QIcon& enabledIcon, const QIcon& disabledIcon,
                        int width);
/// The same with a text ("Parcourir" for instance) in the default text colour and no icons.
bool AttachTextButton(QLineEdit* edit, int commandId, const QString& text, int width);

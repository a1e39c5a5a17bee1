// The icon button with its icons, cursor, tooltip and auto-repeat, and the colour picker
// button: the small controls the curve window, the graph window and the add-in's dialogs share.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>

#include <cstdint>
#include <functional>
#include <string>

/// A push button that, with auto-repeat on, repeats its command (clicked) every 100 ms while
/// held down; a click without repetition sends it once on release.
class CAutoRepeatButton : public QPushButton {
  Q_OBJECT
 public:
  /// Period of the repetition, in milliseconds.
  static constexpr int kRepeatPeriod = 100;
  explicit CAutoRepeatButton(QWidget* parent = nullptr);
  void ActivateAutoRepeat(bool on);
};

/// An icon button: an icon for the normal state, one for the pressed (checked) state and one
/// for the disabled state, a cursor, a tooltip and an optional border. It has no cursor of its
/// own (the arrow) until its owner gives one with `SetBtnCursor`.
class CButtonST : public CAutoRepeatButton {
  Q_OBJECT
 public:
  explicit CButtonST(QWidget* parent = nullptr);
  /// Icons of the normal, other (pressed) and disabled states; a null icon is none.
  void SetIcon(const QIcon& normal, const QIcon& other = QIcon(), const QIcon& disabled = QIcon());
  /// The cursor over the button; without argument the pointing hand.
  void SetBtnCursor(Qt::CursorShape shape = Qt::PointingHandCursor);
  /// A cursor of the picture set (the program's hand) or any other drawn cursor.
  void SetBtnCursor(const QCursor& cursor);
  void SetTooltipText(const std::wstring& text, bool activate = true);
  void DrawBorder(bool border);
  /// For push-like check boxes: pressed (1) or released (0).
  void SetCheck(int check, bool repaint = true);
  int GetCheck() const { return isChecked() ? 1 : 0; }

 private:
  void UpdateIcon();
  QIcon m_normal, m_other, m_disabled;

 protected:
  void changeEvent(QEvent* event) override;
};

/// A colour picker button: shows its colour (the whole face, or with a text a square on the
/// left and the text beside it); a click opens the colour chooser (replaceable,
/// so that tests answer without a window) and, when a colour is chosen, keeps it and emits
/// colourChosen (the end of a choice, WM_USER + 1004 of the platform).
class CColourPickerXP : public QPushButton {
  Q_OBJECT
 public:
  /// The colour's margin inside the button, and between the colour and the text.
  static constexpr int kSwatchMargin = 5;
  /// A colour as 0x00BBGGRR.
  using COLORREF = std::uint32_t;
  /// Opens the chooser on the current colour; returns whether a colour was chosen.
  using Chooser = std::function<bool(CColourPickerXP& picker, COLORREF& colour)>;
  /// The chooser every picker uses (the platform's colour dialog when none is set); returns
  /// the previous one.
  static Chooser SetChooser(Chooser chooser);

  explicit CColourPickerXP(QWidget* parent = nullptr);
  void SetColor(COLORREF colour);
  COLORREF GetColor() const { return m_colour; }
  /// Text of the default entry (empty: no default entry).
  void SetDefaultText(const std::wstring& text) { m_defaultText = text; }
  /// Text of the entry that opens the full colour dialog.
  void SetCustomText(const std::wstring& text) { m_customText = text; }
  const std::wstring& GetCustomText() const { return m_customText; }
  void SetStyle(int style) { m_style = style; }
  /// Runs the chooser as a click does.
  void Choose();
  /// A plain button's size, widened by the colour's square when there is a text.
  QSize sizeHint() const override;

 signals:
  void colourChosen(CColourPickerXP::COLORREF colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  COLORREF m_colour = 0;
  std::wstring m_defaultText, m_customText;
  int m_style = 0;
};

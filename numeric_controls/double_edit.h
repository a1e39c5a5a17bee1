// The formula edits: an edit whose text is a formula evaluated a short time after each change
// (red text and "expression invalide" while it does not parse), and its integer variant.
#pragma once

#include "numeric_controls/edit_rules.h"
#include "numeric_controls/notify_edit.h"

#include <QTimer>
#include <string>

/// An edit whose text is a formula of the formula language. Its value is the value of the
/// last valid text (0 at first); the text is green while it is valid and red with the tooltip
/// "expression invalide" while it is not. A change is evaluated half the delay after the last
/// keystroke, or at once when the value or the error is read.
class CDoubleEdit : public CNotifyEdit, public kinomat::DoubleEditRules {
  Q_OBJECT
 public:
  /// Text colours: invalid formula, valid formula.
  static constexpr unsigned kInvalidRgb = 0xFF0000;
  static constexpr unsigned kValidRgb = 0x10A010;
  /// Delay used for a negative delay, in milliseconds.
  static constexpr int kLongDelay = 10000;

  explicit CDoubleEdit(QWidget* parent = nullptr);

  /// The value: re-reads and evaluates a changed text first; the last valid value while the
  /// text is invalid.
  operator double();
  /// 0 when the text is a valid formula, -1 when not (a changed text is evaluated first).
  int GetError();
  /// Sets the value and writes it as text (six significant digits). The value is kept exact:
  /// reading it back gives x, not the rounded text, until the user changes the text.
  CDoubleEdit& operator=(double x);
  /// Sets the text and evaluates it.
  CDoubleEdit& operator=(const std::wstring& text);
  CDoubleEdit& operator=(const wchar_t* text) { return *this = std::wstring(text ? text : L""); }
  /// The window's text (also kept as the stored text, and evaluated when it changed).
  std::wstring GetText();
  operator std::wstring() { return GetText(); }
  /// The text as last read or written, without reading the window.
  const std::wstring& StockedText() const { return m_text; }
  /// The unit shown after the value in the tooltip.
  void SetUnit(const std::wstring& unit);
  const std::wstring& GetUnit() const { return m_unit; }
  /// Sets the evaluation delay (negative: 10000 ms) and the tooltip delay; returns the
  /// previous delay.
  int SetDelay(int ms);
  int GetDelay() const { return m_delay; }
  /// Marks the text invalid (red) until the next evaluation.
  void ForceError();

 protected:
  /// Re-reads the window text and evaluates it; refreshes the tooltip when asked.
  void Refresh(bool tooltip);
  /// Evaluates the stored text into the value and the error state.
  void EvaluateText();
  void RefreshTooltip();
  void ApplyColours();
  /// Writes a text set by the program without it counting as a user change to evaluate.
  void WriteProgramText(const std::wstring& text);
  /// Whether the window's text is newer than the value: changed, or not the text last read
  /// (a keystroke is told to the owner before the edit hears of the change).
  bool Stale() const;

  bool m_modified = false;
  int m_error = 0;
  double m_value = 0;
  std::wstring m_text;
  std::wstring m_unit;
  QTimer m_timer;
  int m_delay = 500;

 private:
  void OnChange();
  bool m_writing = false;
};

/// The formula edit read as an integer: values are truncated toward zero and saturate at the
/// 32-bit bounds (1e10 reads 2147483647).
class CIntegerEdit : public CDoubleEdit, public kinomat::IntegerEditRules {
  Q_OBJECT
 public:
  explicit CIntegerEdit(QWidget* parent = nullptr);

  using CDoubleEdit::operator=;
  /// Sets the value and its text "%d"; the tooltip shows the text, without unit.
  CIntegerEdit& operator=(int n);
  CIntegerEdit& operator=(unsigned int n);
  /// The value as int (a changed text is evaluated first).
  operator int();
  /// The value as unsigned int; negative values give 0.
  operator unsigned int();
  /// The integer value of the current double value, written "%d" into text.
  virtual void FormatText(std::wstring& text);
  int GetIntegerValue() const { return m_intValue; }

 private:
  void SetInteger(double n);
  int m_intValue = 0;
};

// The plain-number controls: an edit that accepts only a number within its range, the
// validating edit that stays marked as changed until the program validates it, and the
// up-down control that steps the number of its edit by a double increment.
#pragma once

#include "numeric_controls/num_edit_rules.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <string>

/// An edit holding a plain decimal number (no formula) within [minimum, maximum], written
/// with a number of decimals. A keystroke that makes the text out of range or not a number
/// is undone and the text selected; "+" or "-" alone is left while a sign is being typed.
class CNumEdit : public QLineEdit, public kinomat::NumEditRules {
  Q_OBJECT
 public:
  explicit CNumEdit(QWidget* parent = nullptr);

  /// Classifies the window text (see NumEditRules::Classify); in verbose mode an error box
  /// tells an out-of-range value or a text that is not a number.
  virtual int IsValid();
  virtual int IsValid(const std::wstring& text);
  /// The number of the window text when it is valid, the minimum of the range otherwise.
  virtual double GetValue();
  /// Writes x with the number of decimals; returns 1.
  virtual int SetValue(double x);
  /// Steps the value by n deltas within the range. A text that is not a valid number steps
  /// from the last valid value, never from the minimum.
  virtual void ChangeAmount(int n);
  /// The last value the text held while valid (0 within the range at first).
  double LastValidValue() const { return m_lastValid; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  /// Restores the text of before an undone keystroke: the previous value rewritten (after
  /// `RestoredValue`) when it was valid, the previous text itself otherwise.
  void RestorePrevious(const std::wstring& text, double value, bool valid);
  /// The value written back when a keystroke is undone.
  virtual double RestoredValue(double value) const { return value; }
  /// Handles a character key as the plain-number edit does.
  void HandleCharacter(QKeyEvent* e);

 private:
  void NoteValid();
  double m_lastValid = 0;
};

/// A number edit that is "changed" (red text) from the first keystroke until `Validate`, and
/// works with the "..." button of its edit: the first keystroke activates the button,
/// `Validate` deactivates it, Return sends its command.
class CValidateEdit : public CNumEdit {
  Q_OBJECT
 public:
  static constexpr unsigned kChangedRgb = 0xFF0000;
  static constexpr unsigned kValidatedRgb = 0x00C000;

  explicit CValidateEdit(QWidget* parent = nullptr);

  /// Clears the changed flag and deactivates the button.
  virtual void Validate();
  bool IsChanged() const { return m_changed != 0; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  double RestoredValue(double value) const override { return static_cast<float>(value); }

 private:
  void ApplyColours();
  int m_changed = 0;
};

/// An up-down control that steps the value of its `CNumEdit` buddy. Its own position stays
/// away from its limits (0 to 1000, set back to 500); all its state is the buddy's.
class CNumSpinCtrl : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLowest = 0, kHighest = 1000, kMiddle = 500;

  explicit CNumSpinCtrl(QWidget* parent = nullptr);

  virtual void SetDelta(double delta);
  virtual double GetDelta();
  /// Makes the edit the buddy; a `CNumEdit` buddy gets the value 0.
  virtual void SetBuddy(QWidget* edit);
  virtual QWidget* GetBuddy() const { return m_buddy; }
  virtual void GetRange(double& minimum, double& maximum);
  virtual void SetRange(double minimum, double maximum);
  /// The buddy's value, 0 without a `CNumEdit` buddy.
  virtual double GetPos();
  virtual void SetPos(double x);
  /// One step of k increments (up: +1), as the arrows do.
  void Step(int k);
  /// The control's own position.
  int OwnPosition() const { return m_position; }

 signals:
  /// After a step of the arrows (or `Step`): the buddy holds a whole number, which its owner
  /// may take at once, where a number being typed waits until the field is left.
  void StepTaken(int k);

 protected:
  void changeEvent(QEvent* e) override;

 private:
  CNumEdit* NumBuddy() const;
  QToolButton* m_up;
  QToolButton* m_down;
  QPointer<QWidget> m_buddy;
  int m_position = kMiddle;
};

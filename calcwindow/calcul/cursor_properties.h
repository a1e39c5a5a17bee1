// The settings of a cursor-driven motion: the "Propriétés Curseur" dialog (3038) and the
// motions grid's editor of a uniform motion's law cell, which opens it at once.
#pragma once

#include "calcwindow/calcul/cursor_settings.h"

#include <QDialog>
#include <QLineEdit>

#include <string>

class CDoubleEdit;
class CIntegerEdit;
class CNumEdit;
class CNumSpinCtrl;
class QButtonGroup;
class QCheckBox;
class QGroupBox;

/// "Propriétés Curseur": initial value (shown only), range, increment, steps, elastic mode,
/// filter, time constant (1 to 1000 steps), joystick axis and movement. OK refuses
/// inconsistent settings with a message and offers an advised increment when the steps are
/// too few; "Raz" empties the result. The result is the law text of the cursor.
class CScrollBarPropertyDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 3038;
  static constexpr int IDC_INITIAL = 1151, IDC_MINIMUM = 1147, IDC_MAXIMUM = 1148, IDC_INCREMENT = 1149,
                       IDC_STEPS = 1150, IDC_ELASTIC = 1167, IDC_TIME_CONSTANT = 1239, IDC_SPIN = 1240;
  /// First radio of each group: filter 0-2, joystick axis 0-3, movement 0-1.
  static constexpr int IDC_FILTER = 1263, IDC_AXIS = 1266, IDC_MOVEMENT = 1270;
  static constexpr int IDC_MOVEMENT_GROUP = 3040;
  static constexpr int IDOK = 1, IDCANCEL = 2, IDC_RESET = 3038, IDC_HELP = 9;
  static constexpr int kFewestTimeSteps = 1, kMostTimeSteps = 1000;
  static constexpr const wchar_t* kHelpTopic = L"hlp_curseur_calcul";
  static const wchar_t* const kPlacementValue;

  explicit CScrollBarPropertyDlg(QWidget* parent = nullptr);
  ~CScrollBarPropertyDlg() override;

  /// The motion's current value, the settings shown and the motion's component bit (units).
  void SetInput(double initial, const kinomat::CursorSettings& settings, int componentBit);
  /// The law text after OK; empty after "Raz".
  const std::wstring& GetResult() const { return m_result; }

  void accept() override;
  /// "Raz": an empty result, closed with OK.
  void Reset();

 private:
  void ShowMovementUnit();
  int CheckedIn(const QButtonGroup& group) const;

  CDoubleEdit* m_initial;
  CDoubleEdit* m_minimum;
  CDoubleEdit* m_maximum;
  CDoubleEdit* m_increment;
  CIntegerEdit* m_steps;
  QCheckBox* m_elastic;
  CNumEdit* m_timeConstant;
  CNumSpinCtrl* m_spin;
  QButtonGroup* m_filters;
  QButtonGroup* m_axes;
  QButtonGroup* m_movements;
  QGroupBox* m_movementGroup;
  double m_initialValue = 0.0;
  int m_componentBit = 0;
  std::wstring m_result;
};

/// The editor of a uniform motion's law cell: it opens "Propriétés Curseur" over the cell
/// text (the defaults when it holds no nine-field settings, time constant 20), the range
/// widened to hold the motion's current value; OK (or "Raz") makes the dialog's result its
/// text. It then ends at once, handing its text to the grid (`endLabelEdit`, the grid's
/// end-of-label-edit notification), and deletes itself.
class CInPlaceScrollBarEdit : public QLineEdit {
  Q_OBJECT
 public:
  CInPlaceScrollBarEdit(QWidget* parent, const QRect& cell, int id, int row, int column, const std::wstring& text,
                        double currentValue, int componentBit);
  /// Opens the dialog, then ends the edit (it does not end on its own while the dialog is open).
  void Run();

 signals:
  void endLabelEdit(int controlId, int row, int column, const QString& text, unsigned lastKey);

 private:
  int m_row, m_column;
  double m_currentValue;
  int m_componentBit;
  bool m_ended = false;
};

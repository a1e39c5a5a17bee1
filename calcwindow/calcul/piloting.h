// The piloting window of a run: one bar per cursor-driven motion ("Pilotage", 3056), each bar
// a child dialog (3053) with its label, value edit and joystick poller, and the cursors'
// filters that turn the bars' jumps into smooth values.
#pragma once

#include "calcwindow/calcul/cursor_filters.h"
#include "numeric_controls/joystick.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

class CDisabledItemComboBox;
class CValidateEdit;
class CXDoubleScrollBar;
class QFrame;
class QLabel;

/// The value of one bar as the run reads it: the bar writes the value, the piloting window
/// fills the indexes and the filter kind.
struct CCursorValueRecord {
  int motionIndex = 0;
  int cursorIndex = 0;
  double value = 0.0;
  int filterKind = 0;
};

/// A dialog shown as a child of another window, from a template of its own.
class CRHGenericChildDialog : public QWidget {
  Q_OBJECT
 public:
  explicit CRHGenericChildDialog(QWidget* parent = nullptr) : QWidget(parent) {}
  /// The template the subclass builds.
  virtual int TemplateId() const = 0;
  /// Makes the dialog a child of parent with the child id, initialises it and moves it to
  /// point + offset, keeping its own size.
  bool CreateAt(QWidget* parent, const QPoint& point, int childId, const QPoint& offset = QPoint());
  int ChildId() const { return m_childId; }

 protected:
  /// The initialisation once the dialog is a child of its parent.
  virtual void InitDialog() {}

 private:
  int m_childId = 0;
};

/// One cursor bar (template 3053): label 3020, axis list 3039, the double bar 3035 in place
/// of its static and the value edit 3036 with its button (command 777). Values go to the
/// piloting window as message 30535; its joystick poller (timer 1, every 100 ms) scrolls the
/// bar with messages 23690-23692 framed by 33690/33691, which go on to the piloting window.
class CScrollBarDialog : public CRHGenericChildDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 3053;
  static constexpr int IDC_LABEL = 3020, IDC_BAR = 3035, IDC_VALUE = 3036, IDC_AXES = 3039;
  static constexpr int ID_VALUE_BUTTON = 777;
  /// Width of the value edit's button, pixels.
  static constexpr int kValueButtonWidth = 18;
  /// Its icons while a typed value waits to be sent, and while not.
  static constexpr int kValueButtonIcon = 3055, kValueButtonIdleIcon = 3054;
  static constexpr int kPollMs = 100;
  /// The messages of the bar and its poller.
  static constexpr int WM_CURSOR_VALUE = 30535;
  static constexpr int WM_JOYSTICK_BEGIN = 33690, WM_JOYSTICK_END = 33691;

  explicit CScrollBarDialog(QWidget* parent = nullptr);
  ~CScrollBarDialog() override;
  int TemplateId() const override { return IDD; }

  /// Whether the axis list shows (before CreateAt).
  void SetShowAxisList(bool show) { m_showAxisList = show; }
  /// The label, the channel colour (COLORREF), range and steps, page size, position, elastic
  /// mode and joystick axis (0 none, 1-3 X, Y, Z of joystick 1, or of joystick 2 alone).
  void SetParameters(const std::wstring& label, unsigned colour, double minimum, double maximum, int steps,
                     double increment, double position, bool elastic, int axis);
  CCursorValueRecord& GetRecord() { return m_record; }
  CJoystickCtrl& Joystick() { return m_joystick; }
  bool IsPolling() const { return m_poll.isActive(); }

 protected:
  void InitDialog() override;
  bool event(QEvent* e) override;

 private:
  void CreateBar();
  void ResetAxes();
  /// The axis slot an axis setting binds: of joystick 1 when present, else of joystick 2.
  int SlotOfAxis(int axis) const;
  void OnScroll(int code);
  void OnValueTyped();
  void OnAxisChosen();
  void PostValue();
  void RefreshEdit();

  CJoystickCtrl m_joystick;
  CValidateEdit* m_edit;
  QLabel* m_label;
  CDisabledItemComboBox* m_axes;
  QWidget* m_barStatic;
  CXDoubleScrollBar* m_bar = nullptr;
  CCursorValueRecord m_record;
  bool m_showAxisList = true;
  QTimer m_poll;
  unsigned m_colour = 0xFF0000;
  double m_minimum = 0.0, m_maximum = 100.0;
  int m_steps = 100;
  double m_increment = 5.0;
  double m_position = 0.0;
  bool m_elastic = true;
  int m_axis = 0;
};

/// "Pilotage" (dialog 3056): the bars of the cursors stacked 5 pixels apart from the top-left
/// of the hidden frame 3037, which grows with the window. At most 16 cursors.
class CScrollBarControlDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 3056;
  static constexpr int IDC_FRAME = 3037;
  static constexpr int kGap = 5;
  static constexpr int kMostCursors = 16;
  static const wchar_t* const kPlacementValue;

  /// One cursor as the run gives it.
  struct CursorRecord {
    int motionIndex = 0;
    std::wstring label;
    unsigned colour = 0;
    double minimum = 0.0, maximum = 0.0;
    int steps = 0;
    double increment = 0.0;
    double initialValue = 0.0;
    bool elastic = false;
    int axis = 0;
    int filterKind = 0;
    int timeConstant = 0;
    double timeStep = 0.0;
  };

  explicit CScrollBarControlDlg(QWidget* parent = nullptr);
  ~CScrollBarControlDlg() override;

  /// Appends a cursor before Create; false beyond 16.
  bool AddCursor(int motionIndex, const std::wstring& label, unsigned colour, double minimum, double maximum, int steps,
                 double increment, double initialValue, bool elastic, int axis, int filterKind, int timeConstant,
                 double timeStep);
  /// Builds a bar and sets up a filter per cursor, sizes the window, restores its position
  /// (keeping the size) and shows it.
  void Create();
  /// The filtered value of cursor i (0 for an index out of range).
  double GetCursorValue(int i) const;
  /// Advances filter i one time step.
  void StepCursor(int i);
  /// For every bar i, its value record with the motion index and filter of cursor i.
  void GetCursorValueRecords(std::vector<CCursorValueRecord*>& records);
  int GetCursorCount() const { return static_cast<int>(m_records.size()); }
  CScrollBarDialog* GetBar(int i) const;

 protected:
  bool event(QEvent* e) override;
  /// Escape stops the run (the calculation window takes it), never closes this window.
  void reject() override;
  void closeEvent(QCloseEvent* e) override;

 private:
  /// Message 30535: the bar's value goes to its filter.
  void OnCursorValue(const CScrollBarDialog* bar);

  QFrame* m_frame;
  std::vector<CursorRecord> m_records;
  std::vector<CScrollBarDialog*> m_bars;
  std::array<CCursorContainer, kMostCursors> m_filters;
  bool m_created = false;
};

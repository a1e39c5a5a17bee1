// The analysis dialog: the mechanism's kinematic and static analyses and a summary, shown
// when the calculation window starts and on its analysis button.
#pragma once

#include "calcwindow/calcul/condition_contract.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

/// "Analyse du mécanisme" (dialog 138). In start mode "Annuler" closes the calculation
/// window; in single-button mode it only closes the dialog, saving the check box as OK does.
class CCalculInfoPage : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 138;
  static constexpr int IDC_KINEMATIC = 1041, IDC_STATIC = 1042, IDC_SUMMARY = 1043, IDC_SHOW_AT_START = 3033;
  static constexpr int IDOK = 1, IDCANCEL = 2;
  /// The setting that decides whether the dialog opens with the window.
  static const wchar_t* const kShowAtStartValue;

  explicit CCalculInfoPage(QWidget* parent = nullptr);
  /// The three texts from the condition (null: nothing).
  void Fill(CCondition* condition);
  /// Single-button mode: "OK" alone, where "Annuler" stood.
  void SetSingleButton();
  /// Whether the dialog opens when the calculation window starts (1 when unreadable).
  static bool ShowAtStart();

  void accept() override;
  void reject() override;

 protected:
  /// Laid out at its size, the dialog grows where a text would not read whole.
  void showEvent(QShowEvent* event) override;

 private:
  void SaveCheckBox();
  /// Grows the groups, from the template's proportions, until each text reads whole.
  void FitTexts();

  QPlainTextEdit* m_kinematic;
  QPlainTextEdit* m_static;
  QPlainTextEdit* m_summary;
  QWidget* m_analysisGroups[2] = {};
  QWidget* m_summaryGroup = nullptr;
  QCheckBox* m_showAtStart;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  bool m_bStartMode = true;
};

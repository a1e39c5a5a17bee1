// The two grids of the calculation window: the driven motions of the current study and its
// hyperstatic components, filled from the condition and written back cell by cell.
#pragma once

#include "addin/bridge/condition.h"

#include <QTableWidget>

#include <string>
#include <vector>

/// The driven motions: one row per motion, in the positions layout (geometric and static
/// studies: initial and final positions) or the velocities layout (the timed kinds).
class CCineGridCtrl : public QTableWidget {
  Q_OBJECT
 public:
  static constexpr int IDC = 1024;
  /// Background of a selected link cell.
  static constexpr QRgb kSelectedLinkColour = qRgb(255, 130, 132);
  /// Background of a read-only cell (no text).
  static constexpr QRgb kReadOnlyColour = qRgb(160, 160, 160);

  explicit CCineGridCtrl(QWidget* parent = nullptr);

  void SetCondition(CCondition* condition) { m_condition = condition; }
  /// Fills the grid from the current study; velocities chooses the timed layout.
  void Fill(bool velocities);
  bool IsVelocityLayout() const { return m_bVelocities; }
  /// The texts a cell's drop-down list offers; empty for a cell edited as text.
  virtual std::vector<std::wstring> Choices(int row, int column);

 signals:
  /// A cell's new value went to the condition (the study changed).
  void studyChanged();

 protected:
  virtual QStringList Headings() const;
  virtual int EntryCount();
  virtual void FillRow(int row);
  /// Gives a cell's new text to the condition; whether the study changed.
  virtual bool Apply(int row, int column, const std::wstring& text);
  /// Sets a cell: its text, editable or read-only (grey, empty).
  void SetCell(int row, int column, const std::wstring& text, bool editable = true);

  CCondition* m_condition = nullptr;
  bool m_bVelocities = false;

 private:
  void OnItemChanged(QTableWidgetItem* item);
  bool m_bFilling = false;
};

/// The hyperstatic components: one row per entry with its imposed value.
class CStatGridCtrl : public CCineGridCtrl {
  Q_OBJECT
 public:
  static constexpr int IDC = 151;
  explicit CStatGridCtrl(QWidget* parent = nullptr);
  std::vector<std::wstring> Choices(int row, int column) override;

 protected:
  QStringList Headings() const override;
  int EntryCount() override;
  void FillRow(int row) override;
  bool Apply(int row, int column, const std::wstring& text) override;
};

// The two grids of the calculation window: the driven motions of the current study and its
// hyperstatic components, filled from the condition and written back cell by cell.
#pragma once

#include "calcwindow/calcul/condition_contract.h"

#include <QTableWidget>

#include <memory>
#include <string>
#include <vector>

class CTitleAndViewTip;
class CViewTip;

namespace kinomat {
/// Picture `index` of the condition's image list (16 x 16 COLORREF pixels, the mask colour
/// transparent); a null icon when there is none.
QIcon ImageListIcon(const void* list, int index);
}  // namespace kinomat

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
  ~CCineGridCtrl() override;

  void SetCondition(CCondition* condition) { m_condition = condition; }
  /// Fills the grid from the current study; velocities chooses the timed layout. The curve
  /// files' warnings join the warning list unless told otherwise.
  void Fill(bool velocities, bool gatherWarnings = true);
  bool IsVelocityLayout() const { return m_bVelocities; }
  /// The texts a cell's drop-down list offers; empty for a cell edited as text.
  virtual std::vector<std::wstring> Choices(int row, int column);
  /// The icon index of each choice of a link cell (the condition's link icons); empty otherwise.
  virtual std::vector<unsigned int> ChoiceIcons(int row, int column);
  /// The unit of a numeric cell (its editor shows it); empty for other cells.
  virtual std::wstring NumericUnit(int row, int column);
  /// The curve-file cell of a variable motion: edited through the file dialog, its tip a
  /// preview of the curve.
  virtual bool IsCurveFileCell(int row, int column);
  /// The cursor settings cell of a uniform motion (velocities layout, the timed kinds):
  /// edited through "Propriétés Curseur" (`EditCursorSettings`).
  virtual bool IsCursorCell(int row, int column);
  /// The cursor cell's editor over the cell with the motion's initial velocity and component;
  /// the dialog's result becomes the motion's law.
  void EditCursorSettings(int row, int column);
  /// The file dialog of a curve-file cell (curve, graph and text files, all files), starting
  /// in the assembly folder when the cell is empty; a chosen file becomes the cell's law.
  void ChooseCurveFile(int row, int column);
  /// The re-validation delay of the numeric editors (ms).
  void SetEditDelay(int ms) { m_nEditDelay = ms; }
  int GetEditDelay() const { return m_nEditDelay; }
  /// Gives the link name to the entries whose link cell is selected; whether any changed.
  bool ApplyLinkToSelection(const std::wstring& name);
  /// A cell's name in messages: its column's heading and its row's number ("Pos. Fin. n° 2").
  std::wstring CellName(int row, int column) const;
  /// The identifier of a numeric cell's in-place edit (the grid kit's in-place control).
  static constexpr int kCellEditId = 8;
  /// The key that started the cell edit being opened (CInPlaceDoubleEdit's codes; kMouse for
  /// the mouse or the program).
  unsigned StartKey() const { return m_startKey; }
  /// The key event that opened the edit, which the view would hand the editor again.
  const QEvent* ForwardedKey() const { return m_forwardedKey; }
  void ForgetForwardedKey() { m_forwardedKey = nullptr; }
  /// The end of a numeric cell's in-place edit: its text goes to the condition unless
  /// Escape ended it; Tab, an arrow or a page key then moves to the next cell that way.
  void EndCellEdit(QWidget* editor, unsigned key);
  /// The key that ended the last in-place edit (0: the focus went elsewhere).
  unsigned LastEditKey() const { return m_lastEditKey; }
  /// Shows the refusal of a cell's text once the edit that gave it has closed.
  void SayRefusalLater(const std::wstring& refusal);
  /// Ends an open cell edit: its text goes to the condition, unless it is a number that
  /// cannot be used, whose refusal is returned (the edit stays open).
  std::wstring FinishEdit();
  /// The warnings gathered while the grid was built or a law changed, emptied.
  std::vector<std::wstring> TakeWarnings();
  /// The title tip of the cells: a cell's whole text over it when the cell cuts it; over a
  /// curve-file cell whose text fits, the pointer resting a second opens the curve's preview
  /// at the pointer.
  CTitleAndViewTip& TitleTip();
  /// The preview tip of curve-file cells (the title tip's).
  CViewTip& PreviewTip();
  /// What the title tip is told before it shows over a cell: a file preview for the
  /// curve-file cell of a variable motion, else plain text. Always true.
  virtual bool OnTitleTip(int row, int column, CTitleAndViewTip& tip);
  /// The condition's image list (the link icons); null when none.
  const void* ImageList() const;
  /// The columns' widths for a grid window of the given width: W = width − the scroll bar's
  /// arrow − 2; every column but the last W × weight / the grid's divisor (whole pixels), the
  /// last what remains − 2.
  std::vector<int> ColumnWidths(int gridWidth) const;

 signals:
  /// A cell's new value went to the condition (the study changed).
  void studyChanged();
  /// A cell edit ended (whether the condition took it or not).
  void cellEdited();

 protected:
  bool viewportEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  /// Notes the key that opens an edit, for the in-place edit's first-key rules.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  virtual QStringList Headings() const;
  /// The weights of the columns but the last, and what they are divided by.
  virtual std::vector<double> ColumnWeights() const;
  virtual double WeightDivisor() const { return 13.0; }
  virtual int EntryCount();
  virtual void FillRow(int row);
  /// Gives a cell's new text to the condition; whether the study changed.
  virtual bool Apply(int row, int column, const std::wstring& text);
  /// Sets a cell: its text, editable or read-only (grey, empty).
  void SetCell(int row, int column, const std::wstring& text, bool editable = true);

  CCondition* m_condition = nullptr;
  bool m_bVelocities = false;
  bool m_bGatherWarnings = false;
  std::vector<std::wstring> m_warnings;

 private:
  void OnItemChanged(QTableWidgetItem* item);
  void ApplyColumnWidths();
  bool m_bFilling = false;
  int m_nEditDelay = 1000;
  unsigned m_startKey = 1;
  const QEvent* m_forwardedKey = nullptr;
  unsigned m_lastEditKey = 0;
  /// The title tip over the cell under the pointer.
  void TipOver(const QPoint& at);
  std::unique_ptr<CTitleAndViewTip> m_tip;
  QPersistentModelIndex m_tipCell;
};

/// The hyperstatic components: one row per entry with its imposed value.
class CStatGridCtrl : public CCineGridCtrl {
  Q_OBJECT
 public:
  static constexpr int IDC = 151;
  explicit CStatGridCtrl(QWidget* parent = nullptr);
  std::vector<std::wstring> Choices(int row, int column) override;
  std::wstring NumericUnit(int row, int column) override;
  bool IsCurveFileCell(int, int) override { return false; }
  bool IsCursorCell(int, int) override { return false; }

 protected:
  QStringList Headings() const override;
  std::vector<double> ColumnWeights() const override { return {1.0, 2.75, 2.0}; }
  double WeightDivisor() const override { return 8.0; }
  int EntryCount() override;
  void FillRow(int row) override;
  bool Apply(int row, int column, const std::wstring& text) override;
};

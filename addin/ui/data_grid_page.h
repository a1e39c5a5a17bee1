// The data grid pages: a small table of numbers whose cells are edited in place with the
// formula language, and the read-only frame grid "Base Idéale" of the link data pages.
#pragma once

#include <QTableWidget>
#include <QWidget>

#include <functional>
#include <string>

class CInPlaceDoubleEdit;

/// The grid of a data page. A cell's edit is a `CInPlaceDoubleEdit` over the cell, showing the
/// unit its unit window gives (message 3034); what is typed is evaluated with the formula
/// language (else its leading number, 0 when none), written "%.3lf" to the cell and to the
/// mirrored cell (column, row). The value itself is kept in the cell (`GetValue`).
class CDataGridCtrl : public QTableWidget {
  Q_OBJECT
 public:
  /// The unit query sent to the unit window: lParam the row (low word) and the column.
  static constexpr int kUnitQuery = 3034;
  /// The identifier of the in-place edits.
  static constexpr int kEditId = 1601;
  using UnitWindow = std::function<std::wstring(int row, int column)>;

  explicit CDataGridCtrl(QWidget* parent = nullptr);

  /// The re-validation delay of every in-place edit (ms; 1000 at construction).
  void SetEditDelay(int ms) { m_editDelay = ms; }
  int GetEditDelay() const { return m_editDelay; }
  /// The window asked for a cell's unit (none at construction: no unit).
  void SetUnitWindow(UnitWindow window) { m_unitWindow = std::move(window); }
  /// Opens the in-place edit of an editable cell with the key that started it (a character
  /// code, or one of `CInPlaceDoubleEdit`'s keys); null for a cell that cannot be edited.
  CInPlaceDoubleEdit* EditCell(int row, int column, unsigned firstKey);
  /// The end of a cell's edit: the text evaluated and written to the cell and its mirror.
  void EndEdit(int row, int column, const QString& text);
  /// The value a cell holds: the one last typed, else its text read as a number.
  double GetValue(int row, int column) const;
  /// Value of what a cell's edit ends with: the formula's value, else the leading number of
  /// the text, else 0.
  static double EvaluateCellText(const std::wstring& text);
  /// A number as the cells write it ("%.3lf", whatever the process locale).
  static QString CellText(double value);

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  void SetCellValue(int row, int column, double value);

  int m_editDelay = 1000;
  UnitWindow m_unitWindow;
};

namespace torvik_10102006 {

/// A child page holding a `CDataGridCtrl` (template 18124, grid 1601) over the caller's
/// values: rows, columns, fixed rows and fixed columns set before `OnInitDialog`.
class CDataGridPage : public QWidget {
 public:
  enum : int { kTemplate = 18124, kIdGrid = 1601 };
  /// The grid's default text colour (COLORREF): blue, on every cell that sets no other.
  static constexpr unsigned kDefaultTextColour = 0xFF0000;
  explicit CDataGridPage(QWidget* parent = nullptr);

  void SetRowCount(int rows) { m_rows = rows; }
  void SetColumnCount(int columns) { m_columns = columns; }
  void SetFixedRowCount(int rows) { m_fixedRows = rows; }
  void SetFixedColumnCount(int columns) { m_fixedColumns = columns; }
  /// The values shown (the caller's; null by default). They are never written.
  void SetValues(const double* values) { m_values = values; }
  /// The page's set-up: the grid editable, its unit window the page, its edits' delay 250 ms;
  /// then `FillGrid`.
  virtual void OnInitDialog();
  /// Writes every cell: a fixed column its row number, the others "0.000", in blue on their
  /// colours; every column as wide as the page's width over the column count.
  virtual void FillGrid();
  /// A cell's background (COLORREF): white.
  virtual unsigned GetCellColour(int row, int column) const;
  /// The answer to the grid's unit query (message 3034): "Undefined".
  virtual std::wstring GetUnit(int row, int column) const;
  CDataGridCtrl* Grid() const { return m_grid; }

 protected:
  /// Sets the grid's size from the page's counts.
  void SizeGrid();

  CDataGridCtrl* m_grid;
  int m_rows = 3;
  int m_columns = 3;
  int m_fixedRows = 0;
  int m_fixedColumns = 0;
  const double* m_values = nullptr;
};

/// The read-only grid of a frame: rows "O", "X", "Y", "Z", each with three values "%.3lf"
/// in grey, on the caller's 12 values (origin, then the three axes).
class CReferPage : public CDataGridPage {
 public:
  explicit CReferPage(QWidget* parent = nullptr);

  void FillGrid() override;
  /// Grey for the labels' column; then light yellow on odd rows, grey on even ones.
  unsigned GetCellColour(int row, int column) const override;
};

}  // namespace torvik_10102006

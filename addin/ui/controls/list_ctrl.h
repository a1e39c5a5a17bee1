// The add-in's report lists: a list whose rows are highlighted across all their columns and
// whose texts too long for their column end with "...", telling its owner whether a click
// hit an item's label; and over it a table of texts or of a value table, with moves of the
// selection to the first, previous, next or last row.
#pragma once

#include <QPixmap>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTvkTable;
class QFontMetrics;

namespace torvik_10102006 {

/// A report list (columns, one row per item). Clicking an item sends `command` with 43009
/// when the click is on the item's text and 43010 elsewhere on the item (its icon), with the
/// list itself; a click below the last item sends nothing. Texts too long for their column
/// are shortened with `ShortenText` (first column offset 4, the others 12); a shortened text
/// is drawn left-aligned whatever its column's alignment, and shows whole in a tip when the
/// pointer rests on it; an item's own tip (its tool tip) shows instead when it has one.
class CListCtrlEx : public QTreeWidget {
  Q_OBJECT
 public:
  enum : int { kCmdLabelClick = 43009, kCmdItemClick = 43010 };
  /// Offsets of the first column's texts and of the others in `ShortenText`.
  static constexpr int kFirstColumnOffset = 4, kOtherColumnOffset = 12;

  explicit CListCtrlEx(QWidget* parent = nullptr);
  ~CListCtrlEx() override;

  /// Whole rows highlighted (on) or single cells; whether the setting changed.
  bool SetFullRowSelection(bool on);
  bool GetFullRowSelection() const { return m_fullRow; }
  /// The highlight of a selected row reaches the right edge of the client area (on, the
  /// default) or ends with the last column.
  void SetClientWidthSelection(bool on);
  bool GetClientWidthSelection() const { return m_clientWidth; }
  /// Grid lines along every cell's right and bottom edges (off by default).
  void SetGridLines(bool on);
  bool GetGridLines() const { return m_gridLines; }
  /// The colours of the texts, of the texts' background (the rows' fill) and of the list
  /// (0x00BBGGRR).
  void SetTextColor(std::uint32_t colour);
  void SetTextBkColor(std::uint32_t colour);
  void SetBkColor(std::uint32_t colour);
  /// The small images the items show by their index (`CTableListCtrl::AddRow`); without a
  /// list of its own the list shows the add-in's object images.
  void SetImageList(const std::vector<QPixmap>& images);
  /// The small image of that index: the list's own, else the add-in's object image; null
  /// outside them.
  QPixmap SmallImage(int index) const;
  /// The item and the column the last press hit (null and -1 when it hit no item).
  QTreeWidgetItem* LastHitItem() const { return m_hitItem; }
  int LastHitColumn() const { return m_hitColumn; }

  /// The text as it fits `width` pixels with `offset` pixels of margin: unchanged when it
  /// fits or is empty; else cut from its end (to one character at least) until it fits with
  /// "...", which is appended; when nothing fits, its first character and "...".
  static QString ShortenText(const QFontMetrics& metrics, const QString& text, int width, int offset);
  /// The text a cell shows for its column width.
  QString ShownText(const QTreeWidgetItem* item, int column) const;

 signals:
  /// 43009 or 43010 with the list (the window message WM_COMMAND to the parent).
  void command(int id, torvik_10102006::CListCtrlEx* list);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  /// A selected row's highlight, and an unselected row's text background, carried on past
  /// the last column to the client area's right edge.
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  class Delegate;
  /// Width of an item's small icon.
  int IconWidth() const;
  /// Whether the point (viewport coordinates) is on the check box of the item's first cell.
  bool OnCheckBox(QTreeWidgetItem* item, const QPoint& at) const;
  bool m_fullRow = true;
  bool m_clientWidth = true;
  bool m_gridLines = false;
  QColor m_textBk;  ///< invalid: the list's base colour
  std::vector<QPixmap> m_images;
  bool m_ownImages = false;
  QTreeWidgetItem* m_hitItem = nullptr;
  int m_hitColumn = -1;
};

/// A table in a report list: columns and rows of texts, or a value table with a row-number
/// column. Column widths are shares of the client width.
class CTableListCtrl : public CListCtrlEx {
  Q_OBJECT
 public:
  /// Replaces the units in a column's head ("#x", "#y") for a table.
  using UnitLabels = std::function<void(std::wstring& head, const CTvkTable& table)>;
  /// The row-number column's head.
  static const wchar_t* const kNumberHead;

  explicit CTableListCtrl(QWidget* parent = nullptr);
  ~CTableListCtrl() override;

  /// Empties the list, then one left-aligned column per head; column i is (client width x
  /// weight i) / (sum of the weights) pixels wide, in unsigned integer arithmetic.
  void SetColumns(const std::vector<std::wstring>& heads, const std::vector<unsigned>& weights);
  /// Appends a row: the texts of its cells, its row index as item data, the image (-1 none).
  int AddRow(const std::vector<std::wstring>& texts, int image = -1);
  /// The table: a row-number column "No" (W / 2 wide) and one column per field (W wide),
  /// with W = client width / (fields + 0.5); the heads' units through `units` (by default
  /// the table's own unit texts); each record numbered "%03d" from 0.
  void FillFromTable(const CTvkTable& table, const UnitLabels& units = {});
  /// Deletes every row and column.
  void ResetContent();
  /// Makes the item the selected and current one and shows it; false outside the list.
  bool SelectListItem(int index);
  /// The item after the first selected one (0 after the last), or item 0 without a selection.
  bool SelectNextListItem();
  /// The item before the first selected one (the last before 0), or item 0 without one.
  bool SelectPreviousListItem();
  bool SelectLastListItem();
  /// The indices of the first n selected items in ascending order.
  int GetSelectedListItems(int n, std::vector<int>& indices) const;
  int GetItemCount() const { return topLevelItemCount(); }

 private:
  int FirstSelected() const;
  std::vector<std::wstring> m_heads;
  std::vector<std::vector<std::wstring>> m_rows;
};

}  // namespace torvik_10102006

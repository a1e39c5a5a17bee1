// A report list whose cells are edited in place: a drop-down of choices the owner supplies
// or an edit that accepts only its column's characters; the combo box with group headings
// shown as disabled items on which the drop-down stands.
#pragma once

#include "numeric_controls/disabled_combo.h"

#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTreeWidget>

#include <set>

namespace torvik_10102006 {

/// A combo box whose items beginning with "#" are group headings: when the list drops
/// down they lose the "#" and show disabled (item data 0), the others get data 1; the list
/// is as wide as its widest text plus a scroll bar and "...".
class CGroupComboBox : public CDisabledItemComboBox {
  Q_OBJECT
 public:
  explicit CGroupComboBox(QWidget* parent = nullptr);
  /// The drop-down's preparation (headings and width), run before the list opens.
  void PrepareDropDown();
  void showPopup() override;
};

/// What an editor over a cell keeps: the cell, its text before editing, and whether the
/// edit was cancelled or has ended.
struct CInPlaceCell {
  int row = -1, column = 0;
  QString initial;
  bool cancelled = false;
  bool ended = false;
  /// Ends the edit once: `text` becomes the cell's new text (the initial one when
  /// cancelled), the focus goes back to the list and the editor goes. False when it had
  /// ended already.
  bool End(QWidget& editor, const QString& current, QString& text);
};

/// The drop-down over a cell. It takes the focus; Escape cancels, Escape and Enter give the
/// focus back to the list; losing the focus ends the edit with its text (the text before
/// editing when cancelled) and the control goes.
class CInPlaceCombo : public CGroupComboBox {
  Q_OBJECT
 public:
  /// Cell heights of a drop-down of `choices` strings: one per string plus one, at most 11.
  static int DropDownRows(int choices);

  CInPlaceCombo(QWidget* list, const QRect& cell, int row, int column, const QString& text,
                const QStringList& choices);
  int Row() const { return m_cell.row; }
  int Column() const { return m_cell.column; }
  /// The rectangle the open drop-down covers (the cell lowered by its rows).
  QRect DroppedRect() const { return m_dropped; }

 signals:
  /// The edit ended (LVN_ENDLABELEDIT to the list).
  void endEdit(int row, int column, const QString& text);

 public:
  /// Closing the drop-down (a choice made in it) gives the focus back to the list, which
  /// ends the edit: the cell takes the text shown.
  void hidePopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Finish();
  CInPlaceCell m_cell;
  QRect m_dropped;
};

/// The edit over a cell: only the column's valid characters (all when none are given) are
/// accepted; a refused character beeps (`refused`), a paste holding a refused character is
/// refused whole. Enter ends the edit, Escape cancels it; losing the focus ends it.
class CInPlaceEdit2 : public QLineEdit {
  Q_OBJECT
 public:
  CInPlaceEdit2(QWidget* list, const QRect& cell, int row, int column, const QString& text,
                const QString& validChars);
  int Row() const { return m_cell.row; }
  int Column() const { return m_cell.column; }
  /// Whether a text is made only of valid characters.
  bool IsValidText(const QString& text) const;

 signals:
  void endEdit(int row, int column, const QString& text);
  /// A character or a paste was refused (the warning beep).
  void refused();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Finish();
  CInPlaceCell m_cell;
  QString m_validChars;
};

/// A report list whose cells are edited in place. A click on a cell of the focused row
/// (without Shift or Ctrl) opens its editor: for a combo column, the owner fills the choices
/// (`comboChoicesRequested`, message 33788) and the drop-down opens when it says so; for any
/// other column not read-only, an edit with the column's valid characters
/// (`editOpened`, 33789). Once the edit ends the cell takes the text and `cellEdited` (33790)
/// follows, also for a cancelled edit (the text before editing).
class CComboListCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  /// Columns that have valid characters.
  static constexpr int kValidCharColumns = 8;

  explicit CComboListCtrl(QWidget* parent = nullptr);
  ~CComboListCtrl() override;

  void SetComboColumn(int column, bool on);
  void SetReadOnlyColumn(int column, bool on);
  /// The characters the edit accepts in a column 0-7 (empty: any).
  void SetValidChars(int column, const QString& chars);
  /// Whether cells may be edited at all (the list's label-edit style); on by default.
  void SetEditLabels(bool on) { m_editLabels = on; }
  void EnableComboHScroll(bool on) { m_comboHScroll = on; }
  void EnableComboVScroll(bool on) { m_comboVScroll = on; }

  /// The open editors (null when none).
  CInPlaceCombo* OpenCombo() const { return m_combo; }
  CInPlaceEdit2* OpenEdit() const { return m_edit; }
  /// The rectangle of a cell in the viewport.
  QRect CellRect(int row, int column) const;
  /// Opens the cell's editor as a click on it would (the row must be the focused one).
  bool EditCell(int row, int column);

 signals:
  /// 33788: fill `choices`; set `open` to show the drop-down.
  void comboChoicesRequested(int column, QStringList* choices, bool* open);
  /// 33789: an edit was opened over a cell.
  void editOpened(int controlId, int row, int column, const QString& text);
  /// 33790: a cell took its text after editing.
  void cellEdited(int controlId, int row, int column, const QString& text);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int ColumnAt(int x) const;
  void EndEdit(int row, int column, const QString& text);
  int ControlId() const { return objectName().toInt(); }

  std::set<int> m_comboColumns, m_readOnlyColumns;
  QString m_validChars[kValidCharColumns];
  bool m_editLabels = true;
  bool m_comboHScroll = false, m_comboVScroll = false;
  QPointer<CInPlaceCombo> m_combo;
  QPointer<CInPlaceEdit2> m_edit;
};

}  // namespace torvik_10102006

// The report lists and the in-place editing offscreen: column shares of the width, the
// value-table columns, shortened texts, label and item clicks, the selection moves, the
// drop-down's height, the edit's valid characters and the group headings.
#include "addin/ui/controls/combo_list.h"
#include "addin/ui/controls/list_columns.h"
#include "addin/ui/controls/list_ctrl.h"
#include "platform/tests/qt_test_app.h"
#include "shared/tables/tvktable.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace torvik_10102006;

namespace {

// Gives the list a client area (viewport) of exactly that width.
template <class List>
void SetClientWidth(List& list, int width)
{
  list.resize(width + 100, 300);
  list.show();
  QCoreApplication::processEvents();
  list.resize(width + (list.width() - list.viewport()->width()), 300);
  QCoreApplication::processEvents();
  ASSERT_EQ(list.viewport()->width(), width);
}

// A shown list of one row ("Pivot1", "b"), current, whose second column is a combo column
// to which the owner gives the choices "a", "b" and "c"; the row.
QTreeWidgetItem* OpenChoices(CComboListCtrl& list)
{
  list.setColumnCount(2);
  list.resize(300, 300);
  auto* row = new QTreeWidgetItem(&list, QStringList{"Pivot1", "b"});
  list.SetComboColumn(1, true);
  QObject::connect(&list, &CComboListCtrl::comboChoicesRequested, [](int, QStringList* choices, bool* open) {
    *choices = {"a", "b", "c"};
    *open = true;
  });
  list.show();
  list.setCurrentItem(row);
  return row;
}

}  // namespace

TEST(TableList, ColumnsTakeTheirShareOfTheClientWidth)
{
  CTableListCtrl list;
  SetClientWidth(list, 400);
  list.SetColumns({L"a", L"b", L"c"}, {1, 1, 2});
  ASSERT_EQ(list.columnCount(), 3);
  EXPECT_EQ(list.columnWidth(0), 100);
  EXPECT_EQ(list.columnWidth(1), 100);
  EXPECT_EQ(list.columnWidth(2), 200);
}

TEST(TableList, AValueTableGetsARowNumberColumnOfHalfAField)
{
  CTableListCtrl list;
  SetClientWidth(list, 700);
  CTvkTable table;
  table.SetFieldNumber(3);
  table.SetXUnit(L"s");
  table.SetYUnit(L"mm");
  table.SetFieldHead(0, L" t (#x) ");
  table.SetFieldHead(1, L"x (#y)");
  table.SetFieldHead(2, L"y (#y)");
  const double records[2][3] = {{0, 1.5, 2}, {0.1, 2.5, 3}};
  for (const auto& record : records) table.AddRecord(record);
  list.FillFromTable(table);
  ASSERT_EQ(list.columnCount(), 4);
  const int widths[] = {100, 200, 200, 200};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.columnWidth(i), widths[i]) << i;
  EXPECT_EQ(list.headerItem()->text(0), QString("No"));
  EXPECT_EQ(list.headerItem()->text(1), QString("t (s)"));
  EXPECT_EQ(list.headerItem()->text(2), QString("x (mm)"));
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.topLevelItem(1)->text(0), QString("001"));

  // A share too narrow for the values grows until each shows whole, never shortened.
  SetClientWidth(list, 100);
  list.FillFromTable(table);
  for (int i = 0; i < 4; ++i) {
    for (int row = 0; row < list.GetItemCount(); ++row) {
      EXPECT_EQ(list.ShownText(list.topLevelItem(row), i), list.topLevelItem(row)->text(i)) << row << ", " << i;
    }
  }
}

TEST(TableList, TooLongTextsEndWithDotsAndAHopelessColumnShowsOneCharacter)
{
  const QFontMetrics metrics(QApplication::font());
  const QString text = "Balancier<1>";
  const int full = metrics.horizontalAdvance(text);
  EXPECT_EQ(CListCtrlEx::ShortenText(metrics, text, full + 12, 12), text);
  const QString cut = CListCtrlEx::ShortenText(metrics, text, full, 12);
  EXPECT_TRUE(cut.endsWith("...") && cut.size() < text.size() + 3) << cut.toStdString();
  EXPECT_LE(metrics.horizontalAdvance(cut) + 12, full);
  EXPECT_EQ(CListCtrlEx::ShortenText(metrics, text, 3, 12), QString("B..."));
  EXPECT_EQ(CListCtrlEx::ShortenText(metrics, QString(), 3, 12), QString());
}

TEST(TableList, SelectionMovesWrapAround)
{
  CTableListCtrl list;
  SetClientWidth(list, 300);
  list.SetColumns({L"n"}, {1});
  for (const wchar_t* row : {L"0", L"1", L"2", L"3"}) list.AddRow({row});
  struct Case {
    int selected;  // -1: nothing selected
    bool next;
    int expected;
  };
  for (const Case& c : {Case{-1, true, 0}, Case{-1, false, 0}, Case{3, true, 0}, Case{0, false, 3}, Case{1, true, 2}}) {
    list.clearSelection();
    if (c.selected >= 0) {
      ASSERT_TRUE(list.SelectListItem(c.selected));
    }
    ASSERT_TRUE(c.next ? list.SelectNextListItem() : list.SelectPreviousListItem());
    std::vector<int> selected;
    ASSERT_EQ(list.GetSelectedListItems(5, selected), 1);
    EXPECT_EQ(selected[0], c.expected) << c.selected << (c.next ? " next" : " previous");
  }
  EXPECT_TRUE(list.SelectLastListItem());
  EXPECT_FALSE(list.SelectListItem(4));
}

TEST(TableList, ClicksTellLabelFromIconAndNothingBelowTheItems)
{
  CTableListCtrl list;
  SetClientWidth(list, 300);
  list.SetColumns({L"objet", L"valeur"}, {1, 1});
  list.AddRow({L"Bielle<1>", L"1"});
  QPixmap icon(16, 16);
  icon.fill(Qt::red);
  list.topLevelItem(0)->setIcon(0, icon);
  QSignalSpy spy(&list, &CListCtrlEx::command);
  const QRect row = list.visualItemRect(list.topLevelItem(0));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(row.left() + 4, row.center().y()));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(row.left() + 60, row.center().y()));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(row.left() + 60, row.bottom() + 40));
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy[0][0].toInt(), 43010);
  EXPECT_EQ(spy[1][0].toInt(), 43009);
}

TEST(ComboList, TheDropDownIsOneCellPerChoicePlusOneAtMostEleven)
{
  struct Case {
    int choices, rows;
  };
  for (const Case& c : {Case{3, 4}, Case{20, 11}, Case{10, 11}, Case{0, 1}}) {
    EXPECT_EQ(CInPlaceCombo::DropDownRows(c.choices), c.rows) << c.choices;
  }
  // Over a cell of a list: three choices given by the owner.
  CComboListCtrl list;
  OpenChoices(list);
  ASSERT_NE(list.topLevelItem(0), nullptr);
  ASSERT_TRUE(list.EditCell(0, 1));
  ASSERT_NE(list.OpenCombo(), nullptr);
  const QRect cell = list.CellRect(0, 1);
  EXPECT_EQ(list.OpenCombo()->DroppedRect().height(), 4 * cell.height());
  EXPECT_EQ(list.OpenCombo()->currentText(), QString("b"));
  // The owner that answers 0 opens nothing.
  CComboListCtrl silent;
  silent.setColumnCount(1);
  new QTreeWidgetItem(&silent, QStringList{"x"});
  silent.SetComboColumn(0, true);
  silent.show();
  silent.setCurrentItem(silent.topLevelItem(0));
  EXPECT_FALSE(silent.EditCell(0, 0));
  EXPECT_EQ(silent.OpenCombo(), nullptr);
}

TEST(ComboList, TheEditAcceptsOnlyItsColumnsCharacters)
{
  CComboListCtrl list;
  list.setColumnCount(1);
  list.resize(300, 200);
  new QTreeWidgetItem(&list, QStringList{"12"});
  list.SetValidChars(0, "0123456789.");
  list.show();
  list.activateWindow();
  list.setCurrentItem(list.topLevelItem(0));
  QSignalSpy edited(&list, &CComboListCtrl::cellEdited);
  ASSERT_TRUE(list.EditCell(0, 0));
  CInPlaceEdit2* edit = list.OpenEdit();
  ASSERT_NE(edit, nullptr);
  QSignalSpy refused(edit, &CInPlaceEdit2::refused);
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClicks(edit, "3a");
  EXPECT_EQ(edit->text(), QString("123"));
  EXPECT_EQ(refused.count(), 1);
  // A paste holding a letter is refused whole; one of digits goes in.
  QApplication::clipboard()->setText("4b");
  QTest::keySequence(edit, QKeySequence::Paste);
  EXPECT_EQ(edit->text(), QString("123"));
  QApplication::clipboard()->setText("4.5");
  QTest::keySequence(edit, QKeySequence::Paste);
  EXPECT_EQ(edit->text(), QString("1234.5"));
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QString("1234."));
  // Escape: the text before editing goes back, and the owner still hears of it.
  QTest::keyClick(edit, Qt::Key_Escape);
  ASSERT_EQ(edited.count(), 1);
  EXPECT_EQ(edited[0][3].toString(), QString("12"));
  EXPECT_EQ(list.topLevelItem(0)->text(0), QString("12"));
}

TEST(GroupCombo, HeadingsLoseTheirMarkAndAreDisabled)
{
  CGroupComboBox combo;
  for (const char* text : {"#Liaisons", "Pivot", "Glissière", "#Efforts", "Ressort"}) combo.addItem(QString::fromUtf8(text));
  combo.PrepareDropDown();
  const bool enabled[] = {false, true, true, false, true};
  for (int i = 0; i < combo.count(); ++i) {
    EXPECT_FALSE(combo.itemText(i).startsWith('#')) << i;
    EXPECT_EQ(combo.IsItemEnabled(i), enabled[i]) << i;
  }
  EXPECT_EQ(combo.itemText(0), QString("Liaisons"));
}

// The rows' colours and images, by pixel: an unselected row is filled with the text
// background, up to the client area's right edge past the last column; a selected row's
// highlight reaches that edge too; a row added with an image shows it.
TEST(ListCtrlEx, RowsTakeTheirBackgroundToTheRightEdgeAndShowTheirImage)
{
  CTableListCtrl list;
  SetClientWidth(list, 300);
  list.SetColumns({L"objet", L"valeur"}, {1, 1});
  list.setColumnWidth(0, 80);
  list.setColumnWidth(1, 60);
  QPixmap red(16, 16);
  red.fill(Qt::red);
  list.SetImageList({red});
  QPalette colours = list.palette();
  const QColor highlight(10, 20, 200);
  colours.setColor(QPalette::Active, QPalette::Highlight, highlight);
  colours.setColor(QPalette::Inactive, QPalette::Highlight, highlight);
  list.setPalette(colours);
  list.SetTextBkColor(0x0000FFFFu);  // yellow
  list.AddRow({L"a", L"1"});
  list.AddRow({L"b", L"2"}, 0);
  list.SelectListItem(0);
  QCoreApplication::processEvents();
  const QImage shown = list.viewport()->grab().toImage();
  const QRect selected = list.visualItemRect(list.topLevelItem(0));
  const QRect plain = list.visualItemRect(list.topLevelItem(1));
  struct Case {
    const char* what;
    QPoint at;
    QColor colour;
  };
  for (const Case& c : {Case{"an unselected cell's background", {80 + 50, plain.center().y()}, QColor(Qt::yellow)},
                        Case{"an unselected row past the last column", {250, plain.center().y()}, QColor(Qt::yellow)},
                        Case{"a selected row past the last column", {250, selected.center().y()}, highlight},
                        Case{"the row's image", {plain.left() + 10, plain.center().y()}, QColor(Qt::red)}}) {
    EXPECT_EQ(shown.pixelColor(c.at), c.colour) << c.what;
  }
  // Without a list of its own, a row shows the add-in's object image of that index.
  CTableListCtrl objects;
  objects.SetColumns({L"objet"}, {1});
  objects.AddRow({L"Bati<1>"}, 1);
  EXPECT_FALSE(objects.topLevelItem(0)->icon(0).isNull());
}

// Closing the drop-down after a choice ends the edit: the cell takes the text shown and the
// owner is told (33790); the cell's text before is kept when the choice is the same.
TEST(ComboList, ClosingTheDropDownWritesTheCell)
{
  struct Case {
    int choice;
    const char* text;
  };
  for (const Case& c : {Case{2, "c"}, Case{1, "b"}}) {
    CComboListCtrl list;
    QTreeWidgetItem* row = OpenChoices(list);
    ASSERT_TRUE(list.EditCell(0, 1));
    CInPlaceCombo* combo = list.OpenCombo();
    ASSERT_NE(combo, nullptr);
    QSignalSpy edited(&list, &CComboListCtrl::cellEdited);
    combo->showPopup();
    combo->setCurrentIndex(c.choice);
    combo->hidePopup();
    ASSERT_EQ(edited.count(), 1) << c.text;
    EXPECT_EQ(edited[0][3].toString(), QString(c.text));
    EXPECT_EQ(row->text(1), QString(c.text));
  }
}

TEST(ListTips, ACutTextShowsWholeInATipAndAnItemsOwnTipComesFirst)
{
  CListCtrlEx drawn;
  QTreeWidget plain;
  ShowCellTips(&plain);
  for (QTreeWidget* list : {static_cast<QTreeWidget*>(&drawn), &plain}) {
    list->setColumnCount(1);
    list->header()->setStretchLastSection(false);
    list->resize(700, 200);
    list->show();
    list->setColumnWidth(0, 60);
    auto* cut = new QTreeWidgetItem(list, {QString::fromUtf8("Une étude au nom bien trop long pour sa colonne")});
    auto* whole = new QTreeWidgetItem(list, {QStringLiteral("A")});
    auto* own = new QTreeWidgetItem(list, {QString::fromUtf8("Une autre étude au nom bien trop long")});
    own->setToolTip(0, QStringLiteral("Conseil"));
    const auto index = [&](QTreeWidgetItem* item) { return list->indexFromItem(item, 0); };
    EXPECT_EQ(CellTip(list, index(whole), [&](const QModelIndex& at) { return IsTextCut(list, at); }), QString());
    EXPECT_TRUE(IsTextCut(list, index(cut)));
    for (QTreeWidgetItem* item : {cut, own}) {
      const QPoint at = list->visualItemRect(item).center();
      QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
      QApplication::sendEvent(list->viewport(), &help);
      EXPECT_EQ(QToolTip::text(), item == own ? QStringLiteral("Conseil") : cut->text(0));
    }
    // Wide enough, the text is whole and tells nothing more.
    list->setColumnWidth(0, 690);
    EXPECT_FALSE(IsTextCut(list, index(cut)));
    EXPECT_EQ(CellTip(list, index(cut)), QString());
  }
}

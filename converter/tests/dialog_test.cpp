// The main dialog driven through its controls (found by identifier): reading workbooks into
// the list, ticking, the time column, the curve file written, the faults reported, and the
// about and help boxes.
#include "platform/tests/french_numbers.h"
#include "platform/tests/layout_check.h"
#include "converter/parluxdlg.h"
#include "platform/files/write_guard.h"

#include "parlux_test_util.h"
#include "shared/splines/curvefile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QStyleOptionHeader>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using parlux_test::Dialog;
using parlux_test::FixturePath;

const QString kBadFormat = QStringLiteral("Mauvais format de fichier !!");

QString Fixture(const char* name) { return QString::fromStdString(FixturePath(name)); }

QStringList Headings(const QTableWidget* list) {
  QStringList headings;
  for (int c = 0; c < list->columnCount(); ++c) headings << list->horizontalHeaderItem(c)->text();
  return headings;
}

QStringList ColumnTexts(const QTableWidget* list, int column) {
  QStringList texts;
  for (int r = 0; r < list->rowCount(); ++r) texts << list->item(r, column)->text();
  return texts;
}

// Opens `path` with the sheet named `sheet` typed into control 1002.
void Open(Dialog& d, const QString& path, const QString& sheet = QStringLiteral("Mesures")) {
  d.Control<QLineEdit>(IDC_SHEET)->setText(sheet);
  d.dlg.SetOpenChooser([path] { return path; });
  d.Control<QToolButton>(IDC_OPEN)->click();
}

// Turns the time column on with the span typed into 1012.
void TimeColumn(Dialog& d, const QString& span) {
  d.Control<QLineEdit>(IDC_TIME_SPAN)->setText(span);
  d.Control<QCheckBox>(IDC_TIME_COLUMN)->click();
}

// Saves through button 1003 into `path`; returns the name the dialog suggested.
QString Save(Dialog& d, const QString& path) {
  QString suggested;
  d.dlg.SetSaveChooser([&suggested, path](const QString& name) {
    suggested = name;
    return path;
  });
  d.Control<QToolButton>(IDC_SAVE)->click();
  return suggested;
}

// Runs `check` on the next modal box once it shows, then closes it.
void OnNextModal(std::function<void(QDialog*)> check) {
  QTimer::singleShot(0, [check] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      OnNextModal(check);
      return;
    }
    check(box);
    box->reject();
  });
}

TEST(ParluxDialog, ControlsByIdentifier) {
  Dialog d;
  EXPECT_EQ(d.dlg.objectName(), "102");
  EXPECT_EQ(d.dlg.windowTitle(), "Parlux 1.0.0.4");
  for (int id : {1, 9, 1000, 1001, 1002, 1003, 1004, 1009, 1010, 1011, 1012, 1013, 1014})
    EXPECT_NE(d.Control<QWidget>(id), nullptr) << id;
  const std::pair<int, const char*> tips[] = {{IDC_OPEN, "Lire un fichier Excel"},
                                              {IDC_SAVE, "Enregistrer un fichier courbe"},
                                              {IDHELP, "Besoin d'aide ?"},
                                              {IDOK, "Sortie du programme"},
                                              {IDC_REFRESH, "Mise à jour de la liste"}};
  for (const auto& [id, tip] : tips) {
    auto* button = d.Control<QToolButton>(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(tip));
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(button->icon().isNull());
  }
  EXPECT_FALSE(d.Control<QWidget>(IDC_SAVE)->isEnabled());
  EXPECT_FALSE(d.Control<QWidget>(IDC_TIME_SPAN)->isEnabled());
  EXPECT_FALSE(d.Control<QWidget>(IDC_REFRESH)->isEnabled());
  EXPECT_EQ(d.Control<QCheckBox>(IDC_TIME_COLUMN)->text(), "Intervalle de temps");
  EXPECT_EQ(d.Control<QCheckBox>(IDC_PERIODIC)->text(), QString::fromUtf8("Périodicité"));
  auto* smoothing = d.Control<QComboBox>(IDC_SMOOTHING);
  ASSERT_EQ(smoothing->count(), 4);
  EXPECT_EQ(smoothing->currentText(), "Aucun");
  EXPECT_EQ(smoothing->itemText(3), "Carlson");
  EXPECT_EQ(d.Control<QTableWidget>(IDC_LIST)->columnCount(), 0);
}

TEST(ParluxDialog, EachReadingTicksColumnZeroAloneAndDisablesSaving) {
  for (const char* name : {"mesures.xls", "mesures.xlsx", "mesures.ods", "mesures.csv"}) {
    SCOPED_TRACE(name);
    Dialog d;
    Open(d, Fixture(name));
    auto* list = d.Control<QTableWidget>(IDC_LIST);
    EXPECT_EQ(Headings(list), (QStringList{"t", "angle", "couple#2", "v.max"}));
    EXPECT_EQ(ColumnTexts(list, 1), (QStringList{"0", "12.5", "30.0000001", "52.5", "80"}));
    EXPECT_EQ(d.dlg.TickedColumns(), std::vector<int>{0});
    EXPECT_FALSE(d.Control<QWidget>(IDC_SAVE)->isEnabled());
    d.dlg.ToggleTick(3);
    EXPECT_TRUE(d.Control<QWidget>(IDC_SAVE)->isEnabled());
    d.Control<QToolButton>(IDC_OPEN)->click();
    EXPECT_EQ(d.dlg.TickedColumns(), std::vector<int>{0});
    EXPECT_FALSE(d.Control<QWidget>(IDC_SAVE)->isEnabled());
    EXPECT_FALSE(d.dlg.Preview()->HasCurve());
    EXPECT_TRUE(d.messages.isEmpty());
  }
}

TEST(ParluxDialog, AClickOnAHeadingsCheckBoxTicksItsColumn) {
  Dialog d;
  Open(d, Fixture("mesures.ods"));
  QHeaderView* header = d.Control<QTableWidget>(IDC_LIST)->horizontalHeader();
  const QPoint inAngle(header->sectionViewportPosition(1) + 8, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, inAngle);
  EXPECT_EQ(d.dlg.TickedColumns(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(d.dlg.Preview()->HasCurve());
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, inAngle);
  EXPECT_EQ(d.dlg.TickedColumns(), std::vector<int>{0});
}

TEST(ParluxDialog, ABadFileIsReportedAndTheListKeepsWhatItShowed) {
  parlux_test::WriteAll("garbage.xls", "not a workbook\n");
  parlux_test::WriteAll("garbage.xlsx", "PK\x03\x04");
  parlux_test::WriteAll("garbage.ods", "PK");
  parlux_test::WriteAll("empty.csv", "");
  parlux_test::WriteAll("headings.csv", "t;angle\n");
  parlux_test::WriteAll("texts.csv", "nom;lieu\nA;B\n");
  std::filesystem::create_directories("folder.ods");
  // A file that is not there, a folder or an empty file is named as such, not as a bad format.
  const struct {
    const char* file;
    QString message;
  } cases[] = {
      {"garbage.xls", kBadFormat},
      {"garbage.xlsx", kBadFormat},
      {"garbage.ods", kBadFormat},
      {"empty.csv", QStringLiteral("Le fichier « empty.csv » est vide.")},
      {"missing.xlsx", QStringLiteral("Le fichier « missing.xlsx » n'existe pas.")},
      {"folder.ods", QStringLiteral("« folder.ods » est un dossier, pas un classeur.")}};
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(file);
    Dialog d;
    Open(d, Fixture("mesures.xlsx"));
    d.dlg.ToggleTick(1);
    Open(d, QString::fromLatin1(file));
    EXPECT_EQ(d.messages, QStringList{message});
    auto* list = d.Control<QTableWidget>(IDC_LIST);
    EXPECT_EQ(Headings(list), (QStringList{"t", "angle", "couple#2", "v.max"}));
    EXPECT_EQ(list->rowCount(), 5);
    EXPECT_EQ(d.dlg.TickedColumns(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(d.Control<QWidget>(IDC_SAVE)->isEnabled());
  }
}

// A sheet with headings and no data row, or with no numeric column, is read: the list is
// emptied, the ticks and the preview dropped, and saving is unavailable; no message.
TEST(ParluxDialog, ASheetWithoutNumbersEmptiesTheListWithoutAMessage) {
  const struct {
    const char* file;
    const char* text;
    bool time;
  } cases[] = {{"headings.csv", "t;angle\n", false},
               {"texts.csv", "nom;lieu\nA;B\n", false},
               {"texts-time.csv", "nom;lieu\nA;B\nC;D\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    parlux_test::WriteAll(c.file, c.text);
    Dialog d;
    Open(d, Fixture("mesures.xlsx"));
    d.dlg.ToggleTick(1);
    if (c.time) TimeColumn(d, QStringLiteral("2"));
    Open(d, QString::fromLatin1(c.file));
    EXPECT_TRUE(d.messages.isEmpty()) << d.messages.join(QLatin1Char('|')).toStdString();
    auto* list = d.Control<QTableWidget>(IDC_LIST);
    EXPECT_EQ(list->columnCount(), c.time ? 1 : 0);
    EXPECT_FALSE(d.Control<QWidget>(IDC_SAVE)->isEnabled());
    EXPECT_FALSE(d.dlg.Preview()->HasCurve());
  }
}

// Each column is the list's client width over the sheet's column count, one more with the
// time column, whether or not every sheet column is listed.
TEST(ParluxDialog, ColumnsShareTheListsWidthByTheSheetsColumns) {
  const struct {
    const char* file;
    const char* text;
    bool time;
    int listed, divisor;
  } cases[] = {{"two.csv", "t;x\n0;1\n1;2\n", false, 2, 2},
               {"text-between.csv", "t;nom;x\n0;A;1\n1;B;2\n", false, 2, 3},
               {"two-time.csv", "t;x\n0;1\n1;2\n", true, 3, 3},
               {"four-time.csv", "t;nom;x;y\n0;A;1;5\n1;B;2;6\n", true, 4, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    parlux_test::WriteAll(c.file, c.text);
    Dialog d;
    if (c.time) TimeColumn(d, QStringLiteral("1"));
    Open(d, QString::fromLatin1(c.file));
    auto* list = d.Control<QTableWidget>(IDC_LIST);
    ASSERT_EQ(list->columnCount(), c.listed);
    for (int col = 0; col < c.listed; ++col) EXPECT_EQ(list->columnWidth(col), list->viewport()->width() / c.divisor) << col;
  }
}

TEST(ParluxDialog, AWrongSheetNameListsTheWorkbooksSheets) {
  for (const char* name : {"mesures.xls", "mesures.xlsx", "mesures.ods"}) {
    SCOPED_TRACE(name);
    Dialog d;
    Open(d, Fixture(name));
    Open(d, Fixture(name), QStringLiteral("Feuil1"));
    EXPECT_EQ(d.messages,
              QStringList{kBadFormat + QStringLiteral("\n\nFeuilles du classeur : Mesures, Notes")});
    EXPECT_EQ(d.Control<QTableWidget>(IDC_LIST)->columnCount(), 4);
  }
}

TEST(ParluxDialog, NoSheetNameAsksForOneAmongTheWorkbooksSheets) {
  for (const char* name : {"mesures.xlsx", "mesures.ods"}) {
    SCOPED_TRACE(name);
    Dialog d;
    Open(d, Fixture(name), QString());
    EXPECT_EQ(d.messages, QStringList{QStringLiteral("Nommez dans « Feuille de calcul » la feuille de « %1 » à lire : "
                                                     "Mesures, Notes.")
                                          .arg(Fixture(name))});
  }
}

TEST(ParluxDialog, AWorkbookPastACapIsRefusedNamingTheCap) {
  std::string text = "t;x\n";
  for (int i = 0; i < 600'000; ++i) text += "1;2\n";
  parlux_test::WriteAll("many.csv", text);
  Dialog d;
  Open(d, QStringLiteral("many.csv"));
  EXPECT_EQ(d.messages, QStringList{QStringLiteral("Le classeur « many.csv » est refusé : une de ses feuilles a plus "
                                                   "de 1 000 000 cellules, le plus que Parlux lise.")});
}

// The list shows the start of a long sheet and tells how many rows follow; the curve takes
// every row.
TEST(ParluxDialog, ALongSheetShowsItsStartAndSavesEveryRow) {
  constexpr int kRows = 70'000;
  std::string text = "t;x\n";
  for (int i = 0; i < kRows; ++i) text += std::to_string(i) + ";" + std::to_string(i % 13) + "\n";
  parlux_test::WriteAll("long.csv", text);
  Dialog d;
  Open(d, QStringLiteral("long.csv"));
  auto* list = d.Control<QTableWidget>(IDC_LIST);
  ASSERT_EQ(list->rowCount(), 5001);
  // The count of the rows not shown is written across the last row, where it can be seen, and
  // the columns share the width the vertical scroll bar leaves: no horizontal one.
  EXPECT_EQ(list->item(5000, 0)->text(), QStringLiteral("… + 65000 lignes"));
  EXPECT_EQ(list->columnSpan(5000, 0), 2);
  EXPECT_TRUE(list->verticalHeader()->isHidden());
  QApplication::processEvents();
  EXPECT_TRUE(list->verticalScrollBar()->isVisible());
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width() / 2 * 2);
  d.dlg.ToggleTick(1);
  Save(d, QStringLiteral("long.crb"));
  EXPECT_TRUE(d.messages.isEmpty());
  stavelo::CurveFileData curve;
  ASSERT_TRUE(stavelo::ReadCurveFile(L"long.crb", curve));
  ASSERT_EQ(curve.x.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(curve.y.back(), (kRows - 1) % 13);
}

// Five data rows and nothing below them: the time column lists every row of the sheet.
QString FiveRows() {
  parlux_test::WriteAll("five.csv", "t;angle\n0,0;0\n0,25;10\n0,5;20\n0,75;30\n1,0;40\n");
  return QStringLiteral("five.csv");
}

TEST(ParluxDialog, TimeColumnRunsEvenlyFromZeroToTheSpan) {
  Dialog d;
  Open(d, FiveRows());
  TimeColumn(d, QStringLiteral("10"));
  auto* list = d.Control<QTableWidget>(IDC_LIST);
  EXPECT_TRUE(d.Control<QWidget>(IDC_TIME_SPAN)->isEnabled());
  EXPECT_TRUE(d.Control<QWidget>(IDC_REFRESH)->isEnabled());
  EXPECT_EQ(Headings(list), (QStringList{"Temps", "t", "angle"}));
  EXPECT_EQ(ColumnTexts(list, 0), (QStringList{"0.000", "2.500", "5.000", "7.500", "10.000"}));
  EXPECT_EQ(d.dlg.TickedColumns(), std::vector<int>{0});

  // The refresh button reads the workbook again with a new span.
  d.Control<QLineEdit>(IDC_TIME_SPAN)->setText(QStringLiteral("4"));
  d.Control<QToolButton>(IDC_REFRESH)->click();
  EXPECT_EQ(ColumnTexts(list, 0), (QStringList{"0.000", "1.000", "2.000", "3.000", "4.000"}));

  // Unticking the box takes the column away again.
  d.Control<QCheckBox>(IDC_TIME_COLUMN)->click();
  EXPECT_EQ(Headings(list).first(), "t");
  EXPECT_FALSE(d.Control<QWidget>(IDC_TIME_SPAN)->isEnabled());
  EXPECT_TRUE(d.messages.isEmpty());
}

// Row i's time is "%.3lf" of i x T / (n - 1), written with a point as the data beside it,
// whatever the user's locale: T over five data rows.
TEST(ParluxDialog, TimesKeepTheirPointUnderAFrenchLocale) {
  tvk_test::FrenchNumbers french;
  if (!french.Active()) GTEST_SKIP() << "no fr_FR.UTF-8 locale";
  const struct {
    const char* span;
    QStringList times;
  } cases[] = {
      {"10", {"0.000", "2.500", "5.000", "7.500", "10.000"}},
      {"1", {"0.000", "0.250", "0.500", "0.750", "1.000"}},
      {"3", {"0.000", "0.750", "1.500", "2.250", "3.000"}},
      {"5000", {"0.000", "1250.000", "2500.000", "3750.000", "5000.000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.span);
    Dialog d;
    Open(d, FiveRows());
    TimeColumn(d, QString::fromLatin1(c.span));
    auto* list = d.Control<QTableWidget>(IDC_LIST);
    EXPECT_EQ(ColumnTexts(list, 0), c.times);
    EXPECT_EQ(ColumnTexts(list, 1), (QStringList{"0", "0.25", "0.5", "0.75", "1"}));
  }
}

// A heading wider than its column is cut at its end with "…" in the room its check image
// leaves, and read whole in the column's tip; a cell's text too stays on one line, cut with
// "…", whole in the cell's tip.
TEST(ParluxDialog, ALongHeadingOrCellIsCutAtItsEndAndWholeInItsTip) {
  const QString note = QStringLiteral("Mesure du 4 juillet, banc numéro deux");
  parlux_test::WriteAll("long-heading.csv",
                        "Angle de manivelle;Couple moteur mesuré;v\n0;1;2\n1;" + note.toStdString() + ";3\n");
  Dialog d;
  d.dlg.resize(520, 400);
  Open(d, QStringLiteral("long-heading.csv"));
  auto* list = d.Control<QTableWidget>(IDC_LIST);
  ASSERT_EQ(list->columnCount(), 3);
  EXPECT_EQ(list->horizontalHeaderItem(0)->toolTip(), QStringLiteral("Angle de manivelle"));
  ASSERT_NE(list->item(1, 1), nullptr);
  EXPECT_EQ(list->item(1, 1)->text(), note);
  EXPECT_EQ(list->item(1, 1)->toolTip(), note);
  EXPECT_EQ(list->item(1, 2)->toolTip(), QStringLiteral("3"));
  EXPECT_LT(list->columnWidth(1), QFontMetrics(list->font()).horizontalAdvance(note));
  EXPECT_FALSE(list->wordWrap());  // cut, not given a second line the row has no room for
  EXPECT_EQ(list->textElideMode(), Qt::ElideRight);
  EXPECT_EQ(list->horizontalHeader()->defaultAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
  // The label the style draws: the heading's start, then "…", within the column.
  QStyleOptionHeader option;
  option.initFrom(list->horizontalHeader());
  option.rect = QRect(0, 0, list->columnWidth(0), list->horizontalHeader()->height());
  option.text = QStringLiteral("Angle de manivelle");
  option.icon = list->horizontalHeaderItem(0)->icon();
  option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  QImage image(option.rect.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  list->horizontalHeader()->style()->drawControl(QStyle::CE_HeaderLabel, &option, &painter, list->horizontalHeader());
  painter.end();
  // Ink reaches neither edge of the column: the cut text keeps inside the room left.
  auto inkAt = [&](int x) {
    for (int y = 0; y < image.height(); ++y) {
      if (qGray(image.pixel(x, y)) < 128) return true;
    }
    return false;
  };
  EXPECT_FALSE(inkAt(image.width() - 1));
  EXPECT_FALSE(inkAt(image.width() - 2));
}

TEST(ParluxDialog, TimeColumnOverOneDataRowShowsZero) {
  parlux_test::WriteAll("one.csv", "t;v\n3;4\n");
  Dialog d;
  Open(d, QStringLiteral("one.csv"));
  TimeColumn(d, QStringLiteral("10"));
  EXPECT_EQ(ColumnTexts(d.Control<QTableWidget>(IDC_LIST), 0), QStringList{"0.000"});
}

// A span is taken with a point or a comma and shown with the point the list's times have.
TEST(ParluxDialog, TimeSpanOutsideOneToFiveThousandIsRefused) {
  const struct {
    const char* span;
    bool accepted;
    const char* shown;  ///< the field's text once accepted
  } cases[] = {{"1", true, "1"},       {"5000", true, "5000"}, {"2,5", true, "2.5"},   {"2,75", true, "2.75"},
               {" 3.25 ", true, "3.25"}, {"0.999", false, ""},  {"5000.5", false, ""}, {"0", false, ""},
               {"0,5", false, ""},     {"99999", false, ""},  {"-10", false, ""},    {"abc", false, ""},
               {"", false, ""}};
  for (const auto& [span, accepted, shown] : cases) {
    SCOPED_TRACE(span);
    Dialog d;
    Open(d, Fixture("mesures.ods"));
    TimeColumn(d, QString::fromLatin1(span));
    auto* list = d.Control<QTableWidget>(IDC_LIST);
    if (accepted) {
      EXPECT_TRUE(d.messages.isEmpty());
      EXPECT_EQ(Headings(list).first(), "Temps");
      EXPECT_EQ(d.Control<QLineEdit>(IDC_TIME_SPAN)->text(), QString::fromLatin1(shown));
    } else {
      EXPECT_EQ(d.messages, QStringList{"Entrez un nombre compris entre 1 et 5000."});
      EXPECT_EQ(Headings(list).first(), "t");
    }
  }
}

TEST(ParluxDialog, AThirdTickDisablesSavingAndClearsThePreview) {
  Dialog d;
  Open(d, Fixture("mesures.xlsx"));
  d.dlg.ToggleTick(1);
  EXPECT_TRUE(d.Control<QWidget>(IDC_SAVE)->isEnabled());
  EXPECT_TRUE(d.dlg.Preview()->HasCurve());
  d.dlg.ToggleTick(2);
  EXPECT_FALSE(d.Control<QWidget>(IDC_SAVE)->isEnabled());
  EXPECT_FALSE(d.dlg.Preview()->HasCurve());
  d.dlg.ToggleTick(2);
  EXPECT_TRUE(d.Control<QWidget>(IDC_SAVE)->isEnabled());
  EXPECT_TRUE(d.dlg.Preview()->HasCurve());
  EXPECT_EQ(d.dlg.DefaultOutputName(), "angle");
}

// The suggested file name is the ordinate's heading and ".crb", without the blanks an office
// suite leaves around a heading.
TEST(ParluxDialog, TheSuggestedNameHasNoBlankBeforeItsExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"t;angle \n0;1\n1;2\n", "angle.crb"},
      {"t;  angle (deg)  \n0;1\n1;2\n", "angle (deg).crb"},
  };
  for (const auto& [text, suggested] : cases) {
    SCOPED_TRACE(text);
    parlux_test::WriteAll("blanks.csv", text);
    Dialog d;
    Open(d, QStringLiteral("blanks.csv"));
    d.dlg.ToggleTick(1);
    EXPECT_EQ(Save(d, QStringLiteral("blanks.crb")), QString::fromUtf8(suggested));
  }
}

TEST(ParluxDialog, TheCurveFileHoldsTheCellsNumbers) {
  const std::pair<const char*, const char*> units[] = {
      {"deg", "deg\r\n"}, {"", ""}};
  for (const auto& [unit, unitLine] : units) {
    SCOPED_TRACE(unit);
    Dialog d;
    Open(d, Fixture("mesures.xls"));
    d.dlg.ToggleTick(1);
    d.Control<QLineEdit>(IDC_UNIT)->setText(QString::fromLatin1(unit));
    d.Control<QComboBox>(IDC_SMOOTHING)->setCurrentText(QStringLiteral("Akima"));
    d.Control<QCheckBox>(IDC_PERIODIC)->setChecked(true);
    EXPECT_EQ(Save(d, QStringLiteral("angle.crb")), "angle.crb");
    EXPECT_TRUE(d.messages.isEmpty());
    EXPECT_EQ(parlux_test::ReadAll("angle.crb"),
              std::string("20020704\r\n2\r\n1\r\n5\r\n"
                          "0.000000 0.000000\r\n0.250000 12.500000\r\n0.500000 30.0000001\r\n"
                          "0.750000 52.500000\r\n1.000000 80.000000\r\n") +
                  unitLine);
  }
}

// The unit line is written in Windows-1252: a unit it holds whole is written, one with a
// character the code page lacks is refused naming that character, and nothing is written.
TEST(ParluxDialog, AUnitTheCurveFileCannotHoldIsRefusedNamingItsCharacter) {
  const struct {
    const char* unit;  ///< UTF-8
    const char* lacking;  ///< the character named, "" when the unit is written
    const char* unitLine;  ///< Windows-1252
  } cases[] = {
      {"N·m", "", "N\xB7m\r\n"},
      {"€/m³", "", "\x80/m\xB3\r\n"},
      {"N·m Ω", "Ω", ""},
      {"rad/s²", "", "rad/s\xB2\r\n"},
      {"µm → mm", "→", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    std::remove("unit.crb");
    Dialog d;
    Open(d, Fixture("mesures.xls"));
    d.dlg.ToggleTick(1);
    d.Control<QLineEdit>(IDC_UNIT)->setText(QString::fromUtf8(c.unit));
    bool asked = false;
    d.dlg.SetSaveChooser([&asked](const QString&) {
      asked = true;
      return QStringLiteral("unit.crb");
    });
    d.Control<QToolButton>(IDC_SAVE)->click();
    const std::string written = parlux_test::ReadAll("unit.crb");
    if (*c.lacking == '\0') {
      EXPECT_TRUE(d.messages.isEmpty()) << d.messages.join('\n').toStdString();
      ASSERT_GE(written.size(), std::string(c.unitLine).size());
      EXPECT_EQ(written.substr(written.size() - std::string(c.unitLine).size()), c.unitLine);
    } else {
      ASSERT_EQ(d.messages.size(), 1);
      EXPECT_TRUE(d.messages[0].contains(QStringLiteral("« %1 »").arg(QString::fromUtf8(c.lacking))))
          << d.messages[0].toStdString();
      EXPECT_TRUE(d.messages[0].contains(QString::fromUtf8(c.unit))) << d.messages[0].toStdString();
      EXPECT_FALSE(asked);
      EXPECT_TRUE(written.empty());
    }
  }
  std::remove("unit.crb");
}

TEST(ParluxDialog, TimesAreWrittenExactlyWhereTheirTextsRepeat) {
  // 2002 rows over 1 s: steps of 1/2001 s, below 0.0005, so shown times repeat.
  constexpr int kRows = 2002;
  std::string text = "v\n";
  for (int i = 0; i < kRows; ++i) text += std::to_string(i % 7) + "\n";
  parlux_test::WriteAll("fine.csv", text);
  Dialog d;
  Open(d, QStringLiteral("fine.csv"));
  TimeColumn(d, QStringLiteral("1"));
  auto* list = d.Control<QTableWidget>(IDC_LIST);
  ASSERT_EQ(list->rowCount(), kRows);
  EXPECT_EQ(list->item(0, 0)->text(), list->item(1, 0)->text());
  d.dlg.ToggleTick(1);
  Save(d, QStringLiteral("fine.crb"));
  EXPECT_TRUE(d.messages.isEmpty());
  stavelo::CurveFileData curve;
  ASSERT_TRUE(stavelo::ReadCurveFile(L"fine.crb", curve));
  ASSERT_EQ(curve.x.size(), static_cast<std::size_t>(kRows));
  for (int i = 0; i < kRows; ++i) EXPECT_EQ(curve.x[i], i * 1.0 / (kRows - 1)) << i;
}

TEST(ParluxDialog, CellsWithoutANumberAreReportedByHeadingAndRow) {
  // With the time column, "Temps" and the first sheet column are the two ticked; without it
  // the rows stop at the first column's first empty cell, so its holes need the time column.
  const struct {
    const char* text;
    bool time;
    const char* message;
  } cases[] = {
      {"t;v\n0;1\n1;2\n2;\n3;4\n", false, "La colonne « v » n'a pas de nombre à la ligne 4."},
      {"t;v\n0;1\n1;abc\n2;3\n", false, "La colonne « v » n'a pas de nombre à la ligne 3."},
      {"t;v\n0;1\n;2\n2;3\n", true, "La colonne « t » n'a pas de nombre à la ligne 3."},
      {"t;v\n0;1\n1;2\n\n3;4\n", true, "La colonne « t » n'a pas de nombre à la ligne 4."}};
  for (const auto& [text, time, message] : cases) {
    SCOPED_TRACE(text);
    parlux_test::WriteAll("holes.csv", text);
    Dialog d;
    if (time) TimeColumn(d, QStringLiteral("1"));
    Open(d, QStringLiteral("holes.csv"));
    d.dlg.ToggleTick(1);
    EXPECT_EQ(d.messages, QStringList{QString::fromUtf8(message)});
    EXPECT_FALSE(d.Control<QWidget>(IDC_SAVE)->isEnabled());
    EXPECT_FALSE(d.dlg.Preview()->HasCurve());
  }
}

// Without the time column the rows run down the first sheet column to its first empty cell;
// with it, down to the sheet's last row holding a cell, empty rows included.
TEST(ParluxDialog, DataRowsFollowTheFirstColumnOrEverySheetRow) {
  // The first sheet column is a text column with a hole; a note lies below an empty row.
  parlux_test::WriteAll("names.csv", "nom;t;v\nA;0;1\nB;1;2\n;2;3\n\nnote;;\n");
  const struct {
    bool time;
    QStringList t, v;
  } cases[] = {{false, {"0", "1"}, {"1", "2"}},
               {true, {"0", "1", "2", "", ""}, {"1", "2", "3", "", ""}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    Dialog d;
    Open(d, QStringLiteral("names.csv"));
    if (c.time) TimeColumn(d, QStringLiteral("2"));
    auto* list = d.Control<QTableWidget>(IDC_LIST);
    EXPECT_EQ(list->rowCount(), c.t.size());
    // Each list column holds its own sheet column, the text column being left out.
    EXPECT_EQ(Headings(list).mid(c.time ? 1 : 0), (QStringList{"t", "v"}));
    EXPECT_EQ(ColumnTexts(list, c.time ? 1 : 0), c.t);
    EXPECT_EQ(ColumnTexts(list, list->columnCount() - 1), c.v);
  }
}

TEST(ParluxDialog, AbscissasThatDoNotIncreaseAreRefused) {
  parlux_test::WriteAll("back.csv", "t;v\n0;1\n2;2\n2;3\n3;4\n");
  Dialog d;
  Open(d, QStringLiteral("back.csv"));
  d.dlg.ToggleTick(1);
  ASSERT_TRUE(d.dlg.Preview()->HasCurve());
  bool asked = false;
  d.dlg.SetSaveChooser([&asked](const QString&) {
    asked = true;
    return QStringLiteral("back.crb");
  });
  d.Control<QToolButton>(IDC_SAVE)->click();
  EXPECT_FALSE(asked);
  EXPECT_FALSE(std::filesystem::exists("back.crb"));
  EXPECT_EQ(d.messages, QStringList{QString::fromUtf8(
                            "Les abscisses de la colonne « t » ne sont pas strictement croissantes "
                            "(ligne 4) : le fichier courbe n'est pas écrit.")});
}

TEST(ParluxDialog, AFileThatCannotBeWrittenIsReported) {
  Dialog d;
  Open(d, Fixture("mesures.ods"));
  d.dlg.ToggleTick(1);
  Save(d, QStringLiteral("no-such-folder/angle.crb"));
  EXPECT_EQ(d.messages, QStringList{QString::fromUtf8(
                            "Impossible d'écrire le fichier courbe « no-such-folder/angle.crb » : dossier introuvable.")});
}

// A file the process's write guard keeps (one a program sharing the process holds) is
// refused with its text and left as it was.
TEST(ParluxDialog, AFileTheWriteGuardKeepsIsRefused) {
  parlux_test::WriteAll("tenu.crb", "held");
  tvk::SetWriteGuard([](const std::filesystem::path& chosen) {
    return chosen.filename() == "tenu.crb" ? std::wstring(L"Impossible : fichier tenu") : std::wstring();
  });
  Dialog d;
  Open(d, Fixture("mesures.ods"));
  d.dlg.ToggleTick(1);
  Save(d, QStringLiteral("tenu.crb"));
  tvk::SetWriteGuard({});
  EXPECT_EQ(d.messages, QStringList{QStringLiteral("Impossible : fichier tenu")});
  std::ifstream kept("tenu.crb", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "held");
}

TEST(ParluxDialog, TheContextMenuOpensTheAboutBox) {
  Dialog d;
  EXPECT_EQ(d.dlg.contextMenuPolicy(), Qt::ActionsContextMenu);
  QAction* about = nullptr;
  for (QAction* action : d.dlg.actions())
    if (action->text() == "&A propos de Parlux...") about = action;
  ASSERT_NE(about, nullptr);
  QString seenName, seenTitle;
  bool handCursors = false;
  OnNextModal([&](QDialog* box) {
    seenTitle = box->windowTitle();
    seenName = box->findChild<QLabel*>("name")->text();
    auto* web = box->findChild<QLabel*>("1008");
    auto* mail = box->findChild<QLabel*>("1009");
    handCursors = web != nullptr && mail != nullptr && web->cursor().shape() == Qt::PointingHandCursor &&
                  mail->cursor().shape() == Qt::PointingHandCursor &&
                  mail->text().contains("mailto:") && web->text().contains("https://");
  });
  about->trigger();
  EXPECT_EQ(seenTitle, "About Parlux");
  EXPECT_EQ(seenName, "Parlux 1.0.0.4");
  EXPECT_TRUE(handCursors);
}

TEST(ParluxDialog, TheHelpButtonOpensTheHelpBox) {
  Dialog d;
  QString id, caption, page;
  OnNextModal([&](QDialog* box) {
    id = box->objectName();
    caption = box->windowTitle();
    page = box->findChild<QTextBrowser*>()->toPlainText();
  });
  d.Control<QToolButton>(IDHELP)->click();
  EXPECT_EQ(id, "143");
  EXPECT_EQ(caption, "Aide Vuvedud");
  EXPECT_TRUE(page.contains("Parlux 1.0.0.4"));
}

}  // namespace

// The dialog on a workbook, its columns listed, with the pinned fonts: no text cut or
// elided, no control over another.
TEST(ParluxDialog, TheDialogCanBeRead) {
  Dialog d;
  Open(d, Fixture("mesures.ods"));
  // The columns are the workbook's own, headed as it heads them: no unit is known to check.
  tvk_test::LayoutCheckOptions options;
  options.checkUnits = false;
  const std::vector<std::string> faults = tvk_test::LayoutFaults(d.dlg, options);
  EXPECT_TRUE(faults.empty()) << tvk_test::JoinFaults(faults);
}

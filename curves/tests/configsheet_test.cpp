// The options sheet: its buttons, the enabling of "Imprimer les labels", the spins' ranges,
// imports shown on every page, the copy it edits, unit lists selected by prefix, and the
// unit dialog of one curve.
#include "curves/configsheet.h"

#include "numeric_controls/num_edit.h"
#include "curves/tests/window_support.h"
#include "curves/units.h"
#include "shared/controls/buttonst.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using namespace curvano_test;

// Drives the options sheet and the unit dialog through their controls, as a user would, and checks
// the record that comes back. Controls are found by their number, kept as the object name,
// together with the widget type; null means there is none. The page given as parent matters,
// because a number can recur: 1085 is a spin on the general page and a combo box on the colours
// page. File choosers are answered by installed functions, so no window waits.
template <class W = QWidget>
W* Find(QWidget* parent, int id) {
  return parent->findChild<W*>(QString::number(id));
}

class OptionsSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the catalogue is built, since that constructor is given no path.
    UseShippedUnits();
    catalogue = std::make_unique<CUnitTranslator>();
    record.SetDefaults();
    sheet.SetConfig(record, catalogue.get());
  }
  ApplicationScope application;
  Answers answers;
  // The sheet receives only a plain pointer to the catalogue. Members are destroyed in reverse
  // order, so the sheet, declared last, goes before it.
  std::unique_ptr<CUnitTranslator> catalogue;
  CConfigStruct record;
  CConfigSheet sheet{QStringLiteral("Options de Curvano")};
};

TEST_F(OptionsSheet, HasFourPagesAndNoApply) {
  auto* tabs = Find<QTabWidget>(&sheet, 12320);
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("Générales"));
  EXPECT_EQ(tabs->tabText(3), QString::fromUtf8("Unités II"));
  // The missing control is the Apply button; number 1 is OK, which a later test clicks.
  EXPECT_EQ(Find(&sheet, 12321), nullptr);
  EXPECT_NE(Find(&sheet, 1), nullptr);
}

// The units page frames its lists "Linéaires", "Angulaires" and "Efforts"; the attributes page
// frames the markers' two colours "Couleur" inside "Marqueurs".
TEST_F(OptionsSheet, TheUnitsAndTheMarkersStandInTheirFrames) {
  const struct {
    QWidget* page;
    int control;
    const char* frame;
    const char* outer;
  } cases[] = {{sheet.Units(), 1116, "Linéaires", nullptr},   {sheet.Units(), 1118, "Linéaires", nullptr},
               {sheet.Units(), 1119, "Angulaires", nullptr},  {sheet.Units(), 1121, "Angulaires", nullptr},
               {sheet.Units(), 1123, "Efforts", nullptr},     {sheet.Units(), 1124, "Efforts", nullptr},
               {sheet.Colours(), 1080, "Couleur", "Marqueurs"}, {sheet.Colours(), 1079, "Couleur", "Marqueurs"},
               {sheet.Colours(), 1085, "Marqueurs", nullptr}};
  for (const auto& c : cases) {
    QWidget* control = Find(c.page, c.control);
    ASSERT_NE(control, nullptr) << c.control;
    // The frame must be the control's direct parent, so a control merely placed over a frame would
    // fail here.
    auto* frame = qobject_cast<QGroupBox*>(control->parentWidget());
    ASSERT_NE(frame, nullptr) << c.control;
    EXPECT_EQ(frame->title(), QString::fromUtf8(c.frame)) << c.control;
    // Only the two colour pickers stand in a frame within a frame.
    if (c.outer == nullptr) continue;
    auto* outer = qobject_cast<QGroupBox*>(frame->parentWidget());
    ASSERT_NE(outer, nullptr) << c.control;
    EXPECT_EQ(outer->title(), QString::fromUtf8(c.outer)) << c.control;
  }
  auto* dimension = Find(sheet.Units(), 1119)->parentWidget()->findChild<QLabel*>();
  ASSERT_NE(dimension, nullptr);
  EXPECT_EQ(dimension->text(), QStringLiteral("Dimension"));
}

TEST_F(OptionsSheet, UntickingTheMarksGreysTheirLabelsAndKeepsTheTick) {
  auto* marks = Find<QCheckBox>(sheet.General(), 1113);
  auto* labels = Find<QCheckBox>(sheet.General(), 1114);
  marks->setChecked(true);
  labels->setChecked(true);
  EXPECT_TRUE(labels->isEnabled());
  // Unlike setChecked, click() also emits the clicked signal, as a user's click does.
  marks->click();
  EXPECT_FALSE(labels->isEnabled());
  CConfigStruct out;
  sheet.GetConfig(out);
  EXPECT_EQ(out.ShowMinmax, 0);
  // Greying a box does not clear it, so the label option is still saved as 1 while the marks are
  // off.
  EXPECT_EQ(out.PrintMinmax, 1);
}

TEST_F(OptionsSheet, SpinsStopAtTheirBounds) {
  const struct {
    int spin;
    double low, high;
  } cases[] = {{1081, 1, 3}, {1082, 1, 6}, {1085, 1, 6}};
  for (const auto& c : cases) {
    auto* spin = Find<CNumSpinCtrl>(sheet.General(), c.spin);
    // The widest range, 1 to 6, needs five steps, so ten must run into the bound from any start,
    // and ten back into the other.
    for (int i = 0; i < 10; ++i) spin->Step(1);
    EXPECT_EQ(spin->GetPos(), c.high) << c.spin;
    for (int i = 0; i < 10; ++i) spin->Step(-1);
    EXPECT_EQ(spin->GetPos(), c.low) << c.spin;
  }
}

TEST_F(OptionsSheet, AnImportShowsOnEveryPageAndCancelLeavesTheCallersRecord) {
  CConfigStruct imported;
  imported.SetDefaults();
  imported.DecimalNumber = 3;
  imported.CurveColor = 0x00FF00;
  imported.MarkerShape = 5;
  imported.Distance = L"mm";
  imported.Time = L"ms";
  const QString file = QDir::current().filePath(QStringLiteral("imported.cfg"));
  ASSERT_TRUE(imported.SaveToFile(file.toStdWString()));
  sheet.show();
  // The installed chooser answers every request with the prepared file, so the import button below
  // reads it at once.
  answers.Set({.chooseFile = [&](QWidget*, const QString&, const QString&, const QString&, bool) { return file; }});
  Find<QPushButton>(sheet.General(), 1126)->click();
  EXPECT_EQ(Find<CNumSpinCtrl>(sheet.General(), 1081)->GetPos(), 3);
  EXPECT_EQ(Find<CColourPickerXP>(sheet.Colours(), 1077)->GetColor(), 0x00FF00u);
  EXPECT_EQ(Find<QComboBox>(sheet.Colours(), 1085)->currentIndex(), 5);
  // The file holds the short "mm", while the list shows the full name it selects.
  EXPECT_EQ(Find<QComboBox>(sheet.Units(), 1116)->currentText(), QString::fromUtf8("millimètre(mm)"));
  EXPECT_EQ(Find<QComboBox>(sheet.Units2(), 1122)->currentText(), QString::fromUtf8("milliseconde(ms)"));
  // The caller's record is its own until it reads the sheet after OK.
  EXPECT_EQ(record.DecimalNumber, CConfigStruct().DecimalNumber);
  // OK with "Unités I" shown: its full names; "Unités II", never shown, keeps the imported text.
  Find<QTabWidget>(&sheet, 12320)->setCurrentWidget(sheet.Units());
  Find<QPushButton>(&sheet, 1)->click();
  CConfigStruct out;
  sheet.GetConfig(out);
  EXPECT_EQ(out.DecimalNumber, 3);
  EXPECT_EQ(out.Distance, L"millimètre(mm)");
  EXPECT_EQ(out.Time, L"ms");
}

TEST_F(OptionsSheet, ExportWritesTheRecordAsOpenedNotThePagesEdits) {
  const QString file = QDir::current().filePath(QStringLiteral("exported.cfg"));
  answers.Set({.chooseFile = [&](QWidget*, const QString&, const QString&, const QString&, bool) { return file; }});
  // This edit reaches only the page. The export that follows writes the record given to SetConfig,
  // so the saved value must still be the old one.
  Find<QCheckBox>(sheet.General(), 1088)->click();
  Find<QPushButton>(sheet.General(), 1127)->click();
  CConfigStruct written;
  ASSERT_TRUE(written.LoadFromFile(file.toStdWString()));
  EXPECT_EQ(written.YOnly, record.YOnly);
}

TEST_F(OptionsSheet, AStoredShortNameSelectsItsUnitByPrefix) {
  CConfigStruct stored = record;
  stored.Distance = L"m";
  stored.Time = L"nothing known";
  // The lists still select units when the catalogue passed is null.
  sheet.SetConfig(stored, nullptr);
  EXPECT_EQ(Find<QComboBox>(sheet.Units(), 1116)->currentText(), QString::fromUtf8("mètre(m)"));
  // A text that matches no unit falls back to the first entry instead of leaving the list without
  // a selection.
  EXPECT_EQ(Find<QComboBox>(sheet.Units2(), 1122)->currentIndex(), 0);
}

TEST_F(OptionsSheet, UnitDialogListsTheQuantitysUnitsOrSansUnite) {
  CDlgUnits dialog;
  // "?" stands for no unit: the Y list is disabled and shows one explanatory entry, while X lists
  // the units of the quantity that "ms" belongs to.
  ASSERT_TRUE(dialog.SetUnits(catalogue.get(), L"ms", L"?"));
  EXPECT_EQ(dialog.XList()->currentItem()->text(), QString::fromUtf8("milliseconde(ms)"));
  EXPECT_FALSE(dialog.YList()->isEnabled());
  EXPECT_EQ(dialog.YList()->item(0)->text(), QString::fromUtf8("Sans unité"));
  dialog.XList()->setCurrentRow(0);
  std::wstring x, y;
  dialog.GetUnits(x, y);
  // The list shows full names, but the dialog gives back the short one; the disabled side returns
  // its "?" untouched.
  EXPECT_EQ(x, L"s");
  EXPECT_EQ(y, L"?");
  // With no unit on either axis there is nothing to choose, and SetUnits reports that by returning
  // false.
  EXPECT_FALSE(dialog.SetUnits(catalogue.get(), L"?", L"?"));
}

}  // namespace

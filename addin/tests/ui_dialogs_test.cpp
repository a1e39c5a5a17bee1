// The options sheet over the settings store, the part sheet's mass properties of a known
// solid, the property text's shape and the result display increment, offscreen.
#include "addin/cad/cad_context.h"
#include "addin/host/about_dialog.h"
#include "addin/cad/document_assembly.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/model/result_store.h"
#include "addin/services/model_context.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/dlg_property.h"
#include "addin/ui/options_sheet.h"
#include "addin/ui/part_define_sheet.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/num_edit.h"
#include "platform/cad/memory_model.h"
#include "platform/desktop/desktop_service.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"
#include "platform/ui/message_service.h"
#include "shared/controls/hyperlink.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace torvik_10102006;

namespace {

template <typename T = QWidget>
T* Find(QWidget* parent, int id)
{
  return parent->findChild<T*>(QString::number(id));
}

// ---- the options sheet ----

class OptionsSheetTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    UseFreshConfigHome();
    COptions::GetData().SetDefaults();
    messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    previous = tvk::ui::SetMessageService(messages);
    mechanism.SetSymbolSize(COptions::GetSymbolSize());
  }
  void TearDown() override
  {
    tvk::ui::SetMessageService(previous);
    COptions::GetData().SetDefaults();
  }
  /// Runs the sheet in millimetres; `act` works on it from its event loop and ends it.
  int Run(const std::function<void(COptionsSheet&)>& act)
  {
    COptionsSheet sheet(&mechanism, LengthUnit{0.001, L"mm"});
    QTimer::singleShot(0, [&] { act(sheet); });
    return sheet.DoModal();
  }
  static void Press(QWidget* parent, int id) { Find<QPushButton>(parent, id)->click(); }
  /// The page "Divers" shown, with 1440 ticked: its limits and increments editable.
  static QWidget* ThinningShown(COptionsSheet& sheet)
  {
    sheet.Tabs()->setCurrentIndex(2);
    QWidget* misc = sheet.Tabs()->widget(2);
    Find<QAbstractButton>(misc, 1440)->click();
    return misc;
  }
  /// Options changed from the defaults and saved, as a user's store would hold them.
  void StoreOwnOptions()
  {
    COptionsData& data = COptions::GetData();
    data.pressureAngle = 25;
    data.threadPitch = 0.002;
    data.positionLimit1 = 50;
    data.resultIncrement3 = 9;
    data.symbolSize = 4;
    data.isolatedPartAlone = 0;
    COptions::Save();
    mechanism.SetSymbolSize(4);
  }
  static COptionsData Stored()
  {
    COptionsData& data = COptions::GetData();
    const COptionsData kept = data;
    data.SetDefaults();
    data.pressureAngle = -1;
    COptions::Load();
    COptionsData read = data;
    data = kept;
    return read;
  }

  CMechanism mechanism;
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages;
  std::shared_ptr<tvk::ui::MessageService> previous;
};

}  // namespace

TEST_F(OptionsSheetTest, PagesShowTheirControlsAndThePitchInTheDocumentsUnit)
{
  QString caption, pitchLabel, pitch, restore;
  int pages = 0;
  Run([&](COptionsSheet& sheet) {
    caption = sheet.windowTitle();
    pages = sheet.Tabs()->count();
    pitchLabel = Find<QLabel>(sheet.Tabs()->widget(0), 1059)->text();
    pitch = Find<QLineEdit>(sheet.Tabs()->widget(0), 1216)->text();
    auto* all = Find<QPushButton>(&sheet, 1196);
    restore = all->text();
    // Left edge 15, right edge 17 plus the width of its text; "Annuler"'s top and height.
    const QRect cancel = Find<QPushButton>(&sheet, 2)->geometry();
    const int right = 17 + sheet.fontMetrics().horizontalAdvance(restore);
    EXPECT_EQ(all->geometry(), QRect(QPoint(15, cancel.top()), QPoint(right - 1, cancel.bottom())));
    EXPECT_TRUE(all->isVisible());
    sheet.reject();
  });
  EXPECT_EQ(caption, QString("Options de Torvik"));
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(pitchLabel, QString("Pas (mm):"));
  EXPECT_EQ(pitch.toDouble(), 5.0);
  EXPECT_EQ(restore, QString("Tout &restaurer"));
}

TEST_F(OptionsSheetTest, RestoreAllThenOkStoresTheDefaultsAndCancelKeepsTheOptions)
{
  StoreOwnOptions();
  // Restore-all then Cancel, and a moved size then Cancel: nothing changes.
  for (bool restore : {true, false}) {
    EXPECT_EQ(Run([&](COptionsSheet& sheet) {
                if (restore) {
                  Press(&sheet, 1196);
                } else {
                  sheet.Tabs()->setCurrentIndex(1);
                  Find<CNumSpinCtrl>(sheet.Tabs()->widget(1), 1011)->Step(5);
                  EXPECT_NEAR(mechanism.GetSymbolSize(), 4.5, 1e-9);  // previewed live
                }
                Press(&sheet, 2);
              }),
              COptionsSheet::kIdCancel);
    EXPECT_EQ(COptions::GetPressureAngle(), 25.0);
    EXPECT_EQ(COptions::GetSymbolSize(), 4.0);
    EXPECT_EQ(mechanism.GetSymbolSize(), 4.0);
    EXPECT_EQ(Stored().pressureAngle, 25.0);
  }
  EXPECT_EQ(Run([&](COptionsSheet& sheet) {
              Press(&sheet, 1196);
              Press(&sheet, 1);
            }),
            COptionsSheet::kIdOk);
  const COptionsData stored = Stored();
  EXPECT_EQ(stored.pressureAngle, 20.0);
  EXPECT_EQ(stored.wormHelixAngle, 20.0);
  EXPECT_EQ(stored.helixAngle, 0.0);
  EXPECT_EQ(stored.threadPitch, 0.005);
  EXPECT_EQ((std::array<int, 6>{stored.positionLimit1, stored.positionLimit2, stored.positionLimit3, stored.resultIncrement1,
                                 stored.resultIncrement2, stored.resultIncrement3}),
            (std::array<int, 6>{100, 500, 1000, 2, 3, 5}));
  EXPECT_EQ(stored.symbolSize, 10.0);
  EXPECT_EQ(stored.isolatedPartAlone, 1);
  EXPECT_EQ(mechanism.GetSymbolSize(), 10.0);
}

TEST_F(OptionsSheetTest, TypedValuesAreCheckedAndStoredInTheirUnits)
{
  StoreOwnOptions();
  // A pitch of 5 mm is stored as 0.005 m; "Divers" never opened keeps its options.
  Run([&](COptionsSheet& sheet) {
    *Find<CDoubleEdit>(sheet.Tabs()->widget(0), 1216) = L"5";
    Press(&sheet, 1);
  });
  EXPECT_EQ(Stored().threadPitch, 0.005);
  EXPECT_EQ(Stored().positionLimit1, 50);
  EXPECT_EQ(Stored().isolatedPartAlone, 0);
  // A number out of its bounds keeps the page with the edit's own message, one that is none
  // is named; nothing is saved.
  const std::pair<int, const wchar_t*> refused[][2] = {
      {{1212, L"95"}, {0, L"La valeur est trop grande !"}},
      {{1212, L"-1"}, {0, L"La valeur est trop petite !"}},
      {{1216, L"0"}, {0, L"La valeur est trop petite !"}},
      {{1212, L"abc"}, {0, L"Le champ « Angle de pression » doit contenir un nombre !"}}};
  for (const auto& c : refused) {
    SCOPED_TRACE(QString::fromWCharArray(c[0].second).toStdString());
    bool stayed = false;
    Run([&](COptionsSheet& sheet) {
      *Find<CDoubleEdit>(sheet.Tabs()->widget(0), c[0].first) = c[0].second;
      Press(&sheet, 1);
      stayed = sheet.isVisible();
      sheet.Tabs()->setCurrentIndex(2);
      stayed = stayed && sheet.Tabs()->currentIndex() == 0;
      Press(&sheet, 2);
    });
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(messages->Messages().empty());
    EXPECT_EQ(messages->Messages().back().text, c[1].second);
    EXPECT_EQ(Stored().pressureAngle, 25.0);
    EXPECT_EQ(Stored().threadPitch, 0.005);
  }
  // Limits are typed digit by digit and taken whole, when the field is left or on OK: "600"
  // above the second limit (500) puts the first back to 50, never "60"; "800" as the third is
  // 800, never "100080".
  const auto type = [](QWidget* page, int id, const char* digits) {
    auto* edit = Find<QLineEdit>(page, id);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, digits);
    return edit;
  };
  Run([&](COptionsSheet& sheet) {
    sheet.Tabs()->setCurrentIndex(2);
    QWidget* misc = sheet.Tabs()->widget(2);
    Find<QAbstractButton>(misc, 1440)->click();
    QLineEdit* first = type(misc, 1441, "600");
    EXPECT_EQ(first->text(), QString("600")) << "as typed while it is typed";
    emit first->editingFinished();
    EXPECT_EQ(first->text(), QString("50"));
    QLineEdit* third = type(misc, 1443, "800");
    EXPECT_EQ(third->text(), QString("800"));
    Press(&sheet, 1);
  });
  EXPECT_EQ(Stored().positionLimit1, 50);
  EXPECT_EQ(Stored().positionLimit2, 500);
  EXPECT_EQ(Stored().positionLimit3, 800);
  // A limit typed equal to its neighbour goes back; a good one is taken, also still focused.
  Run([&](COptionsSheet& sheet) {
    sheet.Tabs()->setCurrentIndex(2);
    QWidget* misc = sheet.Tabs()->widget(2);
    Find<QAbstractButton>(misc, 1440)->click();
    emit type(misc, 1441, "500")->editingFinished();
    EXPECT_EQ(Find<QLineEdit>(misc, 1441)->text(), QString("50"));
    emit type(misc, 1443, "500")->editingFinished();
    EXPECT_EQ(Find<QLineEdit>(misc, 1443)->text(), QString("800"));
    type(misc, 1442, "600");
    Press(&sheet, 1);
  });
  EXPECT_EQ(Stored().positionLimit1, 50);
  EXPECT_EQ(Stored().positionLimit2, 600);
  EXPECT_EQ(Stored().positionLimit3, 800);
  // A count of positions is whole: a fraction keeps the sheet open naming the field, and
  // nothing is stored rounded.
  const int increment = Stored().resultIncrement1;
  const std::size_t before = messages->Messages().size();
  bool stayed = false;
  Run([&](COptionsSheet& sheet) {
    QWidget* misc = ThinningShown(sheet);
    emit type(misc, 1444, "4.5")->editingFinished();
    Press(&sheet, 1);
    stayed = sheet.isVisible();
    Press(&sheet, 2);
  });
  EXPECT_TRUE(stayed);
  ASSERT_EQ(messages->Messages().size(), before + 1);
  EXPECT_EQ(messages->Messages().back().text,
            L"Le champ « N'afficher qu'une position sur (1) » doit contenir un nombre entier !");
  EXPECT_EQ(Stored().resultIncrement1, increment);
}

TEST_F(OptionsSheetTest, ASpinArrowTakesItsStepAtOnceAndMarksThePageModified)
{
  // Each row: the spin, its arrow, how many clicks, then the field's text and whether
  // "Appliquer" is enabled after them. Limits 100, 500, 1000 and increments 2, 5, 10 by
  // default.
  const struct {
    int spin;
    const char* arrow;
    int clicks;
    const char* text;
    bool modified;
  } cases[] = {
      {1448, "up", 1, "101", true},     {1448, "down", 3, "97", true},  {1450, "up", 2, "1002", true},
      {1449, "down", 1, "499", true},   {1451, "up", 1, "3", true},     {1453, "down", 1, "4", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.spin) + c.arrow);
    std::array<int, 6> stored{};
    COptions::GetData().SetDefaults();
    Run([&](COptionsSheet& sheet) {
      QWidget* misc = ThinningShown(sheet);
      auto* apply = Find<QPushButton>(&sheet, 12321);
      ASSERT_FALSE(apply->isEnabled());
      auto* arrow = Find<QWidget>(misc, c.spin)->findChild<QToolButton*>(c.arrow);
      for (int k = 0; k < c.clicks; ++k) arrow->click();
      EXPECT_EQ(Find<QLineEdit>(misc, c.spin - 7)->text(), QString(c.text));
      EXPECT_EQ(apply->isEnabled(), c.modified);
      apply->click();
      const COptionsData& data = COptions::GetData();
      stored = {data.positionLimit1, data.positionLimit2, data.positionLimit3,
                data.resultIncrement1, data.resultIncrement2, data.resultIncrement3};
      Press(&sheet, 2);
    });
    EXPECT_EQ(stored[static_cast<std::size_t>(c.spin - 1448)], std::atoi(c.text));
  }
  // Digits typed are taken once the field is left, not one by one; a step onto the next
  // limit is refused at once: the first limit stays below the second.
  COptions::GetData().SetDefaults();
  Run([&](COptionsSheet& sheet) {
    QWidget* misc = ThinningShown(sheet);
    auto* apply = Find<QPushButton>(&sheet, 12321);
    auto* first = Find<QLineEdit>(misc, 1441);
    first->setFocus();
    first->selectAll();
    QTest::keyClicks(first, "499");
    EXPECT_FALSE(apply->isEnabled());
    emit first->editingFinished();
    EXPECT_TRUE(apply->isEnabled());
    Find<QWidget>(misc, 1448)->findChild<QToolButton*>("up")->click();
    EXPECT_EQ(first->text(), QString("499"));
    Press(&sheet, 1);
  });
  EXPECT_EQ(Stored().positionLimit1, 499);
}

// ---- the result display increment ----

namespace {

struct CountedResults : IResultStoreFactory {
  struct File : IResultFile {
    explicit File(int n) : count(n) {}
    bool IsUpToDate() override { return true; }
    int GetAnalysisKind() override { return 0; }
    int GetRecordCount() override { return count; }
    bool GetFirstPartMotion(std::vector<double>&) override { return false; }
    int count;
  };
  std::unique_ptr<IResultFile> OpenForReading(CMechanism&) override { return std::make_unique<File>(records); }
  int records = 0;
};

}  // namespace

TEST(ResultIncrement, FollowsTheRecordCountThroughTheLimits)
{
  COptions::GetData().SetDefaults();
  CountedResults results;
  ModelContext context;
  context.results = &results;
  ModelContextScope scope(context);
  CMechanism mechanism;
  mechanism.SetResultsValid(TRUE);
  for (auto [records, increment] : {std::pair{37, 1}, {99, 1}, {100, 2}, {150, 2}, {600, 3}, {999, 3}, {1000, 5}, {1200, 5}}) {
    results.records = records;
    mechanism.UpdateResultIncrement();
    EXPECT_EQ(mechanism.GetDisplayIncrement(), increment) << records;
  }
}

// ---- the property text ----

TEST(PropertyText, EachLineGetsABlankAndCrLf)
{
  struct Case {
    const wchar_t* text;
    const wchar_t* shown;
  };
  for (const Case& c : {Case{L"a\n\nb", L" a\r\n\r\n b"}, Case{L"a\n", L" a\r\n "}, Case{L"", L" "}}) {
    EXPECT_EQ(CDlgProperty::ShapeText(c.text), c.shown);
  }
}

// ---- the part sheet's mass properties ----

// A report's file named without an extension gets "txt"; a name with its own keeps it.
TEST(PropertyText, AReportNamedWithoutExtensionGetsTxt)
{
  EXPECT_EQ(std::wstring(CDlgProperty::kDefaultExtension), L"txt");
  struct Case {
    const wchar_t* chosen;
    const wchar_t* saved;
  };
  for (const Case& c : {Case{L"/tmp/rapport", L"/tmp/rapport.txt"}, Case{L"rapport", L"rapport.txt"},
                        Case{L"/tmp/rapport.txt", L"/tmp/rapport.txt"}, Case{L"/tmp/rapport.csv", L"/tmp/rapport.csv"},
                        Case{L"/tmp/v1.2/rapport", L"/tmp/v1.2/rapport.txt"},
                        Case{L"/tmp/props-Bati é", L"/tmp/props-Bati é.txt"},
                        Case{L"/tmp/Études/Bâti<1>.csv", L"/tmp/Études/Bâti<1>.csv"}}) {
    EXPECT_EQ(CDlgProperty::WithDefaultExtension(c.chosen), c.saved);
  }
}

TEST(PartSheetMass, ASteelBoxGivesItsClosedFormMassProperties)
{
  UseFreshConfigHome();
  auto application = tvk::cad::CreateApplication();
  CCadContext cad(application);
  CadContextScope cadScope(cad);
  std::string error;
  // A steel box of 100 x 20 x 10 mm along x, y, z; the second one turned by 90 degrees about z.
  auto document = tvk::cad::OpenDocumentText(application, R"({
  "format": "tvkasm", "version": 1, "type": "assembly", "length_unit": "mm",
  "parts": [{"name": "Boite", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": 0.1, "size_y": 0.02, "size_z": 0.01}}]}],
  "components": [{"name": "Boite-1", "part": "Boite", "placement": {"origin": [0.2, 0.03, 0], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}},
                 {"name": "Boite-2", "part": "Boite", "placement": {"origin": [0, 0, 0.5], "x_dir": [0, 1, 0], "y_dir": [-1, 0, 0]}}]
})", "Boites.tvkasm", &error);
  ASSERT_NE(document, nullptr) << error;
  CDocumentAssembly assembly(document);
  CMechanism mechanism;
  ModelContext context;
  context.assembly = &assembly;
  context.mechanism = &mechanism;
  ModelContextScope scope(context);
  QWidget parent;
  CPartDefineSheet* sheet = CPartDefineSheet::ShowModeless(&parent);
  ASSERT_NE(sheet, nullptr);
  const double m = 7800 * 0.1 * 0.02 * 0.01;
  const double a = 0.1, b = 0.02, c = 0.01;
  struct Case {
    const char* component;
    double centre[3];  // mm
    double ix, iy, iz;
    double axes[9];
  };
  const Case cases[] = {
      {"Boite<1>", {200, 30, 0}, m * (b * b + c * c) / 12, m * (a * a + c * c) / 12, m * (a * a + b * b) / 12, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"Boite<2>", {0, 0, 500}, m * (a * a + c * c) / 12, m * (b * b + c * c) / 12, m * (a * a + b * b) / 12, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
  };
  EXPECT_NEAR(m, 0.156, 1e-12);
  EXPECT_NEAR(cases[0].ix, 6.5e-6, 1e-12);
  EXPECT_NEAR(cases[0].iy, 1.313e-4, 1e-9);
  EXPECT_NEAR(cases[0].iz, 1.352e-4, 1e-9);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.component);
    sheet->SetPart(new CPart, false);  // a new part, the sheet's until added
    sheet->SetActivePage(0);
    Find<QLineEdit>(&sheet->DefinePage(), 1025)->setText(k.component);
    Find<QAbstractButton>(&sheet->DefinePage(), 1027)->setChecked(false);
    sheet->SetActivePage(1);
    QWidget* page = &sheet->PropertyPage();
    // "Calculer" with the automatic update off shows the computed values.
    ASSERT_TRUE(Find<QPushButton>(page, 1023)->isEnabled());
    Find<QPushButton>(page, 1023)->click();
    auto value = [&](int id) { return Find<CDbleEdit>(page, id)->GetValue(); };
    EXPECT_EQ(Find<QWidget>(page, 1045)->property("title").toString(), QString::fromUtf8("Centre de gravité (mm)"));
    EXPECT_NEAR(value(1044), m, 1e-9);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(value(1018 + i), k.centre[i], 1e-6);
      EXPECT_NEAR(value(1032 + i), k.centre[i], 1e-6);  // the base frame at the centre
    }
    EXPECT_NEAR(value(1021), k.ix, 1e-9);
    EXPECT_NEAR(value(1027), k.iy, 1e-9);
    EXPECT_NEAR(value(1031), k.iz, 1e-9);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(value(1035 + i), k.axes[i], 1e-12) << i;
  }
  sheet->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(CPartDefineSheet::Get(), nullptr);
}

TEST(AboutBox, ItsLinksOpenTheMakersAddressesThroughTheDesktop)
{
  auto recording = std::make_shared<tvk::desktop::RecordingDesktopService>();
  const auto previous = tvk::desktop::SetDesktopService(recording);
  CDlgAbout about(nullptr, 21);
  about.show();
  std::vector<std::wstring> expected;
  for (const auto& [id, address] : {std::pair{CDlgAbout::kIdMail, CDlgAbout::kMailAddress},
                                    std::pair{CDlgAbout::kIdWebSite, CDlgAbout::kWebSite}}) {
    auto* link = about.findChild<CHyperLink*>(QString::number(id));
    ASSERT_NE(link, nullptr) << id;
    EXPECT_TRUE(link->font().underline()) << id;
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor) << id;
    QTest::mouseClick(link, Qt::LeftButton);
    expected.push_back(address);
  }
  EXPECT_EQ(recording->Addresses(), expected);
  // The version shown is the build's.
  EXPECT_EQ(about.findChild<QLabel*>("1180")->text(), QString("Torvik v") + CDlgAbout::kProductVersion);
  // The system is the one the version tests name (the stand-in answers 6.2: Eight), with the
  // bit count of the process.
  const std::wstring line = L"Version " + QString(CDlgAbout::kProductVersion).toStdWString() + L" - Eight " +
                            std::to_wstring(sizeof(void*) * 8) + L" bits";
  EXPECT_EQ(CDlgAbout::VersionLine(), line);
  EXPECT_EQ(about.findChild<QLabel*>("1207")->text().toStdWString(), line);
  // The template's picture, drawn (not blank) above the version line.
  auto* picture = about.findChild<QLabel*>("picture");
  ASSERT_NE(picture, nullptr);
  const QImage image = picture->pixmap().toImage();
  ASSERT_EQ(image.size(), QSize(CDlgAbout::kPictureSize, CDlgAbout::kPictureSize));
  EXPECT_NE(image.pixelColor(image.width() * 15 / 64, image.height() * 9 / 16), QColor(Qt::white));  // the crank
  EXPECT_EQ(image.pixelColor(image.width() - 1, 0), QColor(Qt::white));
  EXPECT_EQ(QString::fromStdWString(CDlgAbout::kFileVersion).section('.', 0, 1), QString(CDlgAbout::kProductVersion));
  tvk::desktop::SetDesktopService(previous);
}

// The calculation window over the add-in's real conditions and solver: the four-bar example
// analysed, edited, run from the window and by the headless driver, and read back from its
// result file.
#include "addin/bridge/vorta.h"
#include "addin/model/result_file.h"
#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/calcul_info_page.h"
#include "calcwindow/calcul/cursor_properties.h"
#include "calcwindow/calcul/grids.h"
#include "calcwindow/calcul/piloting.h"
#include "numeric_controls/control_id.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/error_list_dialog.h"
#include "numeric_controls/joystick.h"
#include "numeric_controls/num_edit.h"
#include "four_bar_fixture.h"
#include "study_fixtures.h"
#include "platform/tests/qt_test_app.h"
#include "platform/settings/settings.h"
#include "platform/ui/message_service.h"
#include "shared/pictures/pictures.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <fstream>
#include <iterator>
#include <numbers>

namespace tvk_model_test {
namespace {

namespace fs = std::filesystem;
const fs::path kExample = fs::path(TORVIK_SOURCE_DIR) / "examples" / "four-bar";

/// One value of every record of the study's result file, read from its parts and links.
template <class Read>
std::vector<double> RecordValues(CMechanism* mechanism, const fs::path& trs, Read read)
{
  std::vector<double> out;
  CTvkResult result(mechanism, trs.wstring());
  if (!result.Open(CTvkResult::kReading) || !result.SeekRecord(0)) return out;
  for (int k = 0; k < result.GetRecordCount(); ++k) {
    double parameter = 0;
    std::vector<res_piece_struct> parts(4);
    std::vector<res_liaison_struct> links(4);
    if (!result.ReadRecord(&parameter, parts.data(), links.data(), nullptr)) break;
    out.push_back(read(parts, links));
  }
  result.Close();
  return out;
}

/// The rocker's angle about z at every record of the study's result file.
std::vector<double> RockerAngles(CMechanism* mechanism, const fs::path& trs)
{
  return RecordValues(mechanism, trs, [](const auto& parts, const auto&) { return parts[3].angles[2]; });
}

/// The relative rotation of a pivot (its one coordinate, the first) at every record.
std::vector<double> PivotAngles(CMechanism* mechanism, const fs::path& trs, std::size_t link)
{
  return RecordValues(mechanism, trs, [link](const auto&, const auto& links) { return links.at(link).angles[0]; });
}

/// No joystick, whatever the machine has.
class NoJoysticks : public kinomat::CJoystickDevice {
 public:
  int DeviceCount() override { return 0; }
  bool ReadPosition(int, kinomat::JoystickPosition&) override { return false; }
  bool ReadCaps(int, unsigned&) override { return false; }
};

class FourBarWindowTest : public FourBarTest {
 protected:
  FourBarWindowTest()
  {
    kinomat::CalcSeams seams;
    seams.runDialog = [this](QDialog& dialog) {
      if (auto* info = dynamic_cast<CCalculInfoPage*>(&dialog)) {
        summary = kinomat::FindControl<QPlainTextEdit>(info, CCalculInfoPage::IDC_SUMMARY)->toPlainText();
      }
      return 1;
    };
    previous = kinomat::SetCalcSeams(seams);
  }
  ~FourBarWindowTest() override { kinomat::SetCalcSeams(previous); }
  template <class W = QWidget>
  W* Control(int id)
  {
    return kinomat::FindControl<W>(window.data(), id);
  }
  /// The four-bar built, its study folder holding the example's conditions.
  fs::path ExampleStudy()
  {
    BuildFourBar();
    const fs::path study = folder / "etude";
    fs::create_directories(study);
    fs::copy_file(kExample / "four-bar.vsc", study / "four-bar.vsc");
    return study;
  }
  void Run()
  {
    QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
    ASSERT_TRUE(tvk_test::WaitUntil([this] { return !window->IsRunning(); }, 60000));
  }

  QPointer<CCalculCfgPage> window;
  QString summary;
  kinomat::CalcSeams previous;
};

TEST_F(FourBarWindowTest, TheStudyIsAnalysedEditedAndRunFromTheWindowAsByTheHeadlessDriver)
{
  const fs::path study = ExampleStudy();
  CTvkVorta bridge(mechanism.get(), study.string(), L"four-bar");
  ASSERT_TRUE(bridge.IsReady());
  ASSERT_TRUE(bridge.PrepareConditions(true));
  CTvkAnalyzeCondition* condition = bridge.GetCondition();
  ASSERT_NE(condition, nullptr);

  window = static_cast<CCalculCfgPage*>(DoCalculation(bridge.GetModule(), static_cast<CCondition*>(condition), nullptr));
  ASSERT_TRUE(window);
  EXPECT_TRUE(summary.contains(QString::fromUtf8("Le mécanisme est hyperstatique de degré 3"))) << summary.toStdString();
  EXPECT_TRUE(summary.contains(QString::fromUtf8("et possède un degré de mobilité égal à : 1"))) << summary.toStdString();
  EXPECT_EQ(Control<QComboBox>(CCalculCfgPage::IDC_KIND)->currentText(), QString::fromUtf8("Géométrique"));
  EXPECT_TRUE(Control<QLineEdit>(CCalculCfgPage::IDC_POSITIONS)->text().startsWith("10"));
  EXPECT_FALSE(Control(CCalculCfgPage::IDC_DURATION)->isVisibleTo(window));
  auto* grid = Control<QTableWidget>(CCineGridCtrl::IDC);
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(grid->item(0, 3)->text(), "Uniforme");
  EXPECT_EQ(grid->item(0, 4)->text(), "0.000000");
  EXPECT_EQ(grid->item(0, 5)->text(), "57.295780");

  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  auto before = tvk::ui::SetMessageService(messages);
  window->TestMobility();
  tvk::ui::SetMessageService(before);
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, L"Les mouvements pilotes sont correctement définis");

  Run();
  auto angles = RockerAngles(mechanism.get(), study / "four-bar.trs");
  ASSERT_EQ(angles.size(), 11u);
  EXPECT_NEAR(angles[5] - angles[0], -0.137383805, 1e-9);

  // Kinematic: 60 in "Vitesse", 1 s over 12 positions.
  auto* kinds = Control<QComboBox>(CCalculCfgPage::IDC_KIND);
  kinds->setCurrentIndex(kinds->findData(1));
  emit kinds->activated(kinds->currentIndex());
  EXPECT_EQ(grid->columnCount(), 6);
  grid->item(0, 4)->setText("60");
  *kinomat::FindControl<CDoubleEdit>(window.data(), CCalculCfgPage::IDC_DURATION) = 1.0;
  *kinomat::FindControl<CIntegerEdit>(window.data(), CCalculCfgPage::IDC_POSITIONS) = 12;
  Run();
  const auto windowAngles = RockerAngles(mechanism.get(), study / "four-bar.trs");
  ASSERT_EQ(windowAngles.size(), 13u);
  EXPECT_NEAR(windowAngles[6] - windowAngles[0], 0.724956696, 1e-9);

  EXPECT_EQ(kinomat::RunHeadless(*condition), 0);
  EXPECT_EQ(RockerAngles(mechanism.get(), study / "four-bar.trs"), windowAngles);
  EXPECT_TRUE(bridge.AreResultsAvailable());
  delete window.data();
}

std::string FileBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The four-bar's kinematic study run one position a turn, Pause pressed a millisecond in (the
// press waits in the queue behind the position being computed, as a user's does):
// nothing is computed once the press is answered, and the resumed run ends with the bytes of
// an uninterrupted one. Stop pressed likewise keeps the records computed, the first records
// of the same file.
TEST_F(FourBarWindowTest, APausedRunResumesToTheSameResultFileAndAStoppedRunKeepsItsFirstRecords)
{
  BuildFourBar();
  const fs::path study = folder / "etude";
  fs::create_directories(study);
  fs::copy_file(kExample / "four-bar-kinematic.vsc", study / "four-bar.vsc");
  CTvkVorta bridge(mechanism.get(), study.string(), L"four-bar");
  ASSERT_TRUE(bridge.PrepareConditions(true));
  window = static_cast<CCalculCfgPage*>(
      DoCalculation(bridge.GetModule(), static_cast<CCondition*>(bridge.GetCondition()), nullptr));
  ASSERT_TRUE(window);
  constexpr int kPositions = 2000;
  *kinomat::FindControl<CIntegerEdit>(window.data(), CCalculCfgPage::IDC_POSITIONS) = kPositions;
  const fs::path trs = study / "four-bar.trs";
  Run();
  ASSERT_EQ(window->GetComputedPositions(), kPositions + 1);
  const std::string whole = FileBytes(trs);
  const std::size_t record = (whole.size() - 16) / (kPositions + 1);
  ASSERT_EQ(whole.size(), 16 + record * (kPositions + 1));

  auto* pause = Control<QPushButton>(CCalculCfgPage::IDC_PAUSE);
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  QTimer::singleShot(1, pause, &QPushButton::click);
  ASSERT_TRUE(tvk_test::WaitUntil([&] { return pause->isChecked(); }, 60000));
  const int atPause = window->GetComputedPositions();
  EXPECT_GT(atPause, 0);
  EXPECT_LT(atPause, kPositions + 1);
  for (int i = 0; i < 50; ++i) QApplication::processEvents();
  EXPECT_EQ(window->GetComputedPositions(), atPause);
  EXPECT_TRUE(window->IsRunning());
  pause->click();
  ASSERT_TRUE(tvk_test::WaitUntil([this] { return !window->IsRunning(); }, 60000));
  EXPECT_EQ(bridge.GetLastStatus(), 0u);
  EXPECT_TRUE(FileBytes(trs) == whole);

  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  QTimer::singleShot(1, Control<QPushButton>(CCalculCfgPage::IDC_STOP), &QPushButton::click);
  ASSERT_TRUE(tvk_test::WaitUntil([this] { return !window->IsRunning(); }, 60000));
  const int kept = window->GetComputedPositions();
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, kPositions + 1);
  EXPECT_EQ(bridge.GetLastStatus(), 0u);
  const std::string stopped = FileBytes(trs);
  ASSERT_EQ(stopped.size(), 16 + record * static_cast<std::size_t>(kept));
  EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(stopped[0]) | static_cast<unsigned char>(stopped[1]) << 8 |
                             static_cast<unsigned char>(stopped[2]) << 16),
            kept);
  EXPECT_TRUE(stopped.compare(4, std::string::npos, whole, 4, stopped.size() - 4) == 0);
  delete window.data();
}

// The crank's uniform motion driven by a position cursor without filter: the values sent after
// position k govern position k + 1, a bar moved between positions moves the crank, and a run
// stopped (Stop, or Escape during the cursor delay) keeps what it computed as results.
class FourBarCursorTest : public FourBarWindowTest {
 protected:
  FourBarCursorTest() : previousDevice(kinomat::SetJoystickDevice(std::make_shared<NoJoysticks>())) {}
  ~FourBarCursorTest() override { kinomat::SetJoystickDevice(previousDevice); }
  /// The window over the kinematic study, 10 positions over 1 s, its crank on a position
  /// cursor of range 0..180 held at 90, set through "Propriétés Curseur".
  void OpenOnCursor(CTvkVorta& bridge)
  {
    condition = bridge.GetCondition();
    window = static_cast<CCalculCfgPage*>(DoCalculation(bridge.GetModule(), static_cast<CCondition*>(condition), nullptr));
    ASSERT_TRUE(window);
    auto* kinds = Control<QComboBox>(CCalculCfgPage::IDC_KIND);
    kinds->setCurrentIndex(kinds->findData(1));
    emit kinds->activated(kinds->currentIndex());
    auto* grid = Control<QTableWidget>(CCineGridCtrl::IDC);
    grid->item(0, 4)->setText("90");
    *kinomat::FindControl<CDoubleEdit>(window.data(), CCalculCfgPage::IDC_DURATION) = 1.0;
    *kinomat::FindControl<CIntegerEdit>(window.data(), CCalculCfgPage::IDC_POSITIONS) = 10;
    kinomat::CalcSeams seams;
    seams.runDialog = [](QDialog& dialog) {
      auto* properties = dynamic_cast<CScrollBarPropertyDlg*>(&dialog);
      if (properties == nullptr) return 1;
      *kinomat::FindControl<CDoubleEdit>(properties, CScrollBarPropertyDlg::IDC_MAXIMUM) = 180.0;
      *kinomat::FindControl<CIntegerEdit>(properties, CScrollBarPropertyDlg::IDC_STEPS) = 180;
      kinomat::FindControl<QRadioButton>(properties, CScrollBarPropertyDlg::IDC_MOVEMENT)->click();  // "Position"
      properties->accept();
      return properties->result();
    };
    kinomat::SetCalcSeams(seams);
    grid->setCurrentCell(0, 5);
    grid->editItem(grid->item(0, 5));
    ASSERT_TRUE(tvk_test::WaitUntil([this] { return !condition->GetCurrentStudy()->motions[0]->law.empty(); }));
    EXPECT_EQ(condition->GetCurrentStudy()->motions[0]->law, L"0.000000;180.000000;5.000000;180;0;0;0;0;20");
    crank = condition->GetCurrentStudy()->motions[0]->link;
  }
  void StartRun() { QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton); }
  bool WaitForPositions(int n)
  {
    return tvk_test::WaitUntil([this, n] { return window->GetComputedPositions() >= n; }, 60000);
  }
  fs::path Results() const { return fs::path(condition->GetStudyPath() + L".trs"); }
  // The run said it was cut: in the mechanism's list, or in the error list shown at its end.
  bool Stopped() const
  {
    for (const auto& e : mechanism->GetErrors()) {
      if (e.m_message.find(L"Calcul interrompu par l'utilisateur") != std::wstring::npos) return true;
    }
    return dialogs.Count(L"CDlgGlobalErrors") > 0;
  }

  std::shared_ptr<kinomat::CJoystickDevice> previousDevice;
  CTvkAnalyzeCondition* condition = nullptr;
  std::size_t crank = 0;
};

TEST_F(FourBarCursorTest, TheCrankFollowsItsBarAndAStoppedRunKeepsItsResults)
{
  CTvkVorta bridge(mechanism.get(), ExampleStudy().string(), L"four-bar");
  ASSERT_TRUE(bridge.IsReady());
  ASSERT_TRUE(bridge.PrepareConditions(true));
  OpenOnCursor(bridge);
  const double quarter = std::numbers::pi / 2, third = 2 * std::numbers::pi / 3;

  // Held at 90: every position after the first, computed before any value is sent.
  Run();
  std::vector<double> angles = PivotAngles(mechanism.get(), Results(), crank);
  ASSERT_EQ(angles.size(), 11u);
  for (std::size_t k = 1; k < angles.size(); ++k) EXPECT_NEAR(angles[k], quarter, 1e-9) << k;
  EXPECT_EQ(bridge.GetLastStatus(), 0u);
  EXPECT_EQ(window->GetPilotingWindow(), nullptr);

  // Moved to 120 while paused after m positions: position m was governed by the values sent
  // before the move, the next ones by 120.
  StartRun();
  ASSERT_TRUE(WaitForPositions(3));
  auto* pause = Control<QPushButton>(CCalculCfgPage::IDC_PAUSE);
  pause->click();
  const int m = window->GetComputedPositions();
  CScrollBarControlDlg* piloting = window->GetPilotingWindow();
  ASSERT_NE(piloting, nullptr);
  auto* edit = kinomat::FindControl<CValidateEdit>(piloting->GetBar(0), CScrollBarDialog::IDC_VALUE);
  edit->setText("120");
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
  pause->click();
  ASSERT_TRUE(tvk_test::WaitUntil([this] { return !window->IsRunning(); }, 60000));
  angles = PivotAngles(mechanism.get(), Results(), crank);
  ASSERT_EQ(angles.size(), 11u);
  ASSERT_LT(m + 1, 11);
  for (int k = 1; k <= m; ++k) EXPECT_NEAR(angles[static_cast<std::size_t>(k)], quarter, 1e-9) << k;
  for (int k = m + 1; k < 11; ++k) EXPECT_NEAR(angles[static_cast<std::size_t>(k)], third, 1e-9) << k;

  // Stop: status 0, the positions computed are the results, nothing says the run was cut.
  StartRun();
  ASSERT_TRUE(WaitForPositions(2));
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_STOP), Qt::LeftButton);
  ASSERT_TRUE(tvk_test::WaitUntil([this] { return !window->IsRunning(); }, 60000));
  EXPECT_EQ(bridge.GetLastStatus(), 0u);
  EXPECT_TRUE(bridge.AreResultsAvailable());
  EXPECT_FALSE(Stopped());
  EXPECT_EQ(PivotAngles(mechanism.get(), Results(), crank).size(), static_cast<std::size_t>(window->GetComputedPositions()));
  delete window.data();
}

TEST_F(FourBarCursorTest, EscapeDuringTheCursorDelayStopsAfterTheWaitAndTheRecordsStay)
{
  const std::uint32_t delay = 1000;  // ample: the Escape comes well within the wait
  tvk::settings::SetBinary(tvk::settings::Scope::User, CCalculCfgPage::kSettingsKey, L"Cursor delay",
                           {static_cast<std::uint8_t>(delay), static_cast<std::uint8_t>(delay >> 8), 0, 0});
  CTvkVorta bridge(mechanism.get(), ExampleStudy().string(), L"four-bar");
  ASSERT_TRUE(bridge.PrepareConditions(true));
  OpenOnCursor(bridge);
  StartRun();
  ASSERT_TRUE(WaitForPositions(2));
  const int computed = window->GetComputedPositions();
  QTest::keyClick(window.data(), Qt::Key_Escape);
  EXPECT_TRUE(window->IsRunning());
  ASSERT_TRUE(tvk_test::WaitUntil([this] { return !window->IsRunning(); }, 60000));
  EXPECT_EQ(window->GetComputedPositions(), computed);
  EXPECT_EQ(bridge.GetLastStatus(), 0u);
  EXPECT_FALSE(Stopped());
  const std::vector<double> angles = PivotAngles(mechanism.get(), Results(), crank);
  ASSERT_EQ(angles.size(), static_cast<std::size_t>(computed));
  for (std::size_t k = 1; k < angles.size(); ++k) EXPECT_NEAR(angles[k], std::numbers::pi / 2, 1e-9) << k;
  delete window.data();
}

// The crank driven by a position curve: before anything runs, the window names an unsmoothed
// curve when it opens, a curve in the wrong units when "Calcul" is pressed, and a curve that
// moved along with the assembly is found where it went.
TEST_F(FourBarWindowTest, ACurveLawIsCheckedBeforeTheRun)
{
  struct Case {
    const char* what;
    const char* lawPath;    // the law the study names, from the assembly folder
    const char* filePath;   // where the curve file is
    const char* curve;      // its smoothing kind and unit lines around three points
    const char* atOpening;  // what the opening list says (empty: no list)
    const char* onRun;      // what "Avertissements" lists on "Calcul" (empty: nothing)
  };
  const Case cases[] = {
      {"unsmoothed", "lois/manivelle.crb", "lois/manivelle.crb", "0|deg",
       "La courbe <manivelle.crb> définissant le mouvement variable associée à une liaison pilote n'est pas lissée", ""},
      {"wrong units", "lois/manivelle.crb", "lois/manivelle.crb", "3|mm", "",
       "Les unités du fichier de courbe @lois/manivelle.crb sont incorrectes"},
      {"moved", "ancien/lois/manivelle.crb", "lois/manivelle.crb", "3|deg",
       "Le fichier <@ancien/lois/manivelle.crb>  a été remplacé par <@lois/manivelle.crb>", ""},
  };
  BuildFourBar();
  std::ofstream(folder / "units.ini", std::ios::binary) << "[Angle]\r\nDegr\xE9 (deg)=57.29577951308232\r\n"
                                                         << "[Distance]\r\nMillim\xE8tre (mm)=1000\r\n";
  tvk::settings::SetString(tvk::settings::Scope::Machine, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home",
                           L"Support", folder.wstring());
  std::string vsc = FileBytes(kExample / "four-bar-kinematic.vsc");
  vsc.replace(vsc.find("Uniforme"), 8, "Pos. Variable");
  const std::size_t law = vsc.find("Vitesse initiale\r\n") + 18;  // the empty law line
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path assembly = folder / ("assemblage" + std::to_string(index++));
    const fs::path study = assembly / "{etude}";
    fs::create_directories(study);
    const auto at = [&assembly](std::string text) {
      for (std::size_t p; (p = text.find('@')) != std::string::npos;) text.replace(p, 1, assembly.string() + "/");
      return QString::fromUtf8(text.c_str());
    };
    const std::string curve = c.curve;
    const std::string lawFile = (assembly / c.lawPath).string();
    fs::create_directories((assembly / c.filePath).parent_path());
    std::ofstream(assembly / c.filePath, std::ios::binary)
        << "20020704\n" << curve.substr(0, curve.find('|')) << "\n0\n3\n0 0\n0.5 180\n1 360\n"
        << curve.substr(curve.find('|') + 1) << "\n";
    std::string text = vsc;
    text.insert(law, lawFile);
    std::ofstream(study / "four-bar.vsc", std::ios::binary) << text;

    CTvkVorta bridge(mechanism.get(), study.string(), L"four-bar");
    ASSERT_TRUE(bridge.PrepareConditions(true));
    std::vector<QString> listed;
    kinomat::CalcSeams seams = kinomat::SetCalcSeams({});
    seams.runDialog = [&listed](QDialog& dialog) {
      if (auto* errors = dynamic_cast<CDlgGlobalErrors*>(&dialog)) {
        errors->InitDialog();
        EXPECT_TRUE(errors->GetHelpFile().ends_with(L"XR_Errors.chm"));  // the messages' help
        listed.push_back(kinomat::FindControl<QLabel>(errors, CDlgGlobalErrors::IDC_LABEL)->text());
        auto* list = kinomat::FindControl<QListWidget>(errors, CDlgGlobalErrors::IDC_LIST);
        for (int i = 0; list != nullptr && i < list->count(); ++i) listed.push_back(list->item(i)->text());
      }
      return 1;
    };
    kinomat::SetCalcSeams(seams);
    window = static_cast<CCalculCfgPage*>(
        DoCalculation(bridge.GetModule(), static_cast<CCondition*>(bridge.GetCondition()), nullptr));
    ASSERT_TRUE(window);
    if (*c.atOpening == 0) {
      EXPECT_TRUE(listed.empty()) << (listed.empty() ? "" : listed.back().toStdString());
    } else {
      ASSERT_EQ(listed.size(), 2u);
      EXPECT_EQ(listed[0], QString::fromUtf8("Les évènements suivants sont survenus lors de l'initialisation du calcul"));
      EXPECT_TRUE(listed[1].contains(at(c.atOpening))) << listed[1].toStdString();
    }
    // The grid and the study name the file where it is.
    auto* grid = Control<QTableWidget>(CCineGridCtrl::IDC);
    EXPECT_EQ(grid->item(0, 5)->text(), QString::fromStdString((assembly / c.filePath).string()));
    EXPECT_EQ(bridge.GetCondition()->GetCurrentStudy()->motions[0]->law, (assembly / c.filePath).wstring());

    listed.clear();
    if (*c.onRun != 0) {
      QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
      EXPECT_FALSE(window->IsRunning());
      ASSERT_EQ(listed.size(), 2u);
      EXPECT_EQ(listed[0], "Avertissements");
      EXPECT_TRUE(listed[1].contains(at(c.onRun))) << listed[1].toStdString();
    } else {
      std::vector<CErrorItem*> problems;
      EXPECT_FALSE(bridge.GetCondition()->FindErrors(problems));
      for (CErrorItem* item : problems) delete item;
    }
    delete window.data();
    kinomat::SetCalcSeams(previous);
  }
}

// The add-in's calculation command: the mechanism's bridge opens the window as the add-in's
// open dialog; closing it hands the results back through 32877.
class CalculationCommandTest : public FourBarWindowTest {
 protected:
  /// The calculation started; with a study, from the example's conditions.
  void Start(const char* study = nullptr)
  {
    BuildFourBar();
    application = tvk::cad::CreateApplication();
    context.document = NewExampleDocument(application);
    ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
    if (study != nullptr) {
      fs::create_directories(fs::path(studyFolder));
      fs::copy_file(kExample / study, fs::path(studyFolder) / (base + L".vsc"));
    }
    ASSERT_TRUE(mechanism->StartCalculation());
    ASSERT_NE(mechanism->GetBridge(), nullptr);
    window = static_cast<CCalculCfgPage*>(mechanism->GetBridge()->GetCalculationWindow());
  }
  ~CalculationCommandTest() override
  {
    mechanism.reset();
    std::error_code ignored;
    if (!studyFolder.empty()) fs::remove_all(fs::path(studyFolder), ignored);
  }
  const RecordingNotifier::Notice* Closed() const
  {
    for (const auto& notice : notifier.notices) {
      if (notice.code == 32877) return &notice;
    }
    return nullptr;
  }

  std::shared_ptr<tvk::cad::Application> application;
  std::wstring studyFolder, base;
};

TEST_F(CalculationCommandTest, TheWindowIsTheOpenDialogAndItsClosingHandsTheResultsBack)
{
  Start();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(context.dialogOpen);  // the tree greys what would change the mechanism
  EXPECT_TRUE(summary.contains(QString::fromUtf8("hyperstatique de degré 3")));
  *kinomat::FindControl<CIntegerEdit>(window.data(), CCalculCfgPage::IDC_POSITIONS) = 4;
  Run();
  EXPECT_EQ(Closed(), nullptr);
  window->close();
  ASSERT_TRUE(tvk_test::WaitUntil([this] { return window.isNull(); }));
  ASSERT_NE(Closed(), nullptr);
  EXPECT_EQ(notifier.Count(32877), 1);
  EXPECT_TRUE(Closed()->posted);
  EXPECT_EQ(Closed()->param, 1);  // results available
  EXPECT_FALSE(context.dialogOpen);
  mechanism->EndCalculation(Closed()->param != 0);
  EXPECT_EQ(mechanism->GetBridge(), nullptr);
  EXPECT_TRUE(mechanism->AreResultsValid());
  std::unique_ptr<IResultFile> file = context.results->OpenForReading(*mechanism);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetRecordCount(), 5);
}

TEST_F(CalculationCommandTest, ClosedWithoutARunTheWindowSaysNoResults)
{
  Start();
  ASSERT_TRUE(window);
  window->close();
  ASSERT_TRUE(tvk_test::WaitUntil([this] { return window.isNull(); }));
  ASSERT_NE(Closed(), nullptr);
  EXPECT_EQ(Closed()->param, 0);
  mechanism->EndCalculation(FALSE);
  EXPECT_FALSE(mechanism->AreResultsValid());
}

TEST_F(CalculationCommandTest, CancelledAtStartTheWindowIsNeverShownAndClosesOnce)
{
  kinomat::CalcSeams seams;
  seams.runDialog = [](QDialog&) { return 0; };  // "Annuler" in the analysis dialog
  kinomat::SetCalcSeams(seams);
  Start();
  ASSERT_TRUE(tvk_test::WaitUntil([this] { return Closed() != nullptr; }));
  EXPECT_FALSE(window && window->isVisible());
  QTest::qWait(20);
  EXPECT_EQ(notifier.Count(32877), 1);
  EXPECT_FALSE(context.dialogOpen);
}

TEST_F(CalculationCommandTest, ABridgeDeletedMidRunEndsTheRunAndTakesItsWindowAlong)
{
  Start();
  ASSERT_TRUE(window);
  *kinomat::FindControl<CIntegerEdit>(window.data(), CCalculCfgPage::IDC_POSITIONS) = 1000;
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  ASSERT_TRUE(window->IsRunning());
  mechanism->EndCalculation(FALSE);  // the bridge goes with the window open
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(notifier.Count(32877), 0);  // nobody is left to take results
  EXPECT_FALSE(context.dialogOpen);
  QTest::qWait(20);  // nothing left over runs later
}

// The window at rest on the four-bar as the README shows it, against the reference picture
// (regenerated after a deliberate change of the window with
//  QT_QPA_PLATFORM=offscreen build/ci/bin/calc-demo --grab calcwindow/tests/reference/calculation-window.png).
TEST_F(CalculationCommandTest, TheWindowAtRestMatchesTheReferencePicture)
{
  const std::string fontError = kinomat::UsePictureLook();
  ASSERT_EQ(fontError, "");
  Start("four-bar.vsc");
  ASSERT_TRUE(window);
  kinomat::SizeForPicture(*window);
  const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage reference(QStringLiteral(TORVIK_SOURCE_DIR "/calcwindow/tests/reference/calculation-window.png"));
  ASSERT_FALSE(reference.isNull());
  ASSERT_EQ(shot.size(), reference.size());
  const QImage ref = reference.convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y), q = ref.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 48) ++differing;
    }
  }
  EXPECT_LT(differing, shot.width() * shot.height() / 200);
}

// The window's buttons show their icons (normal, and the disabled one while disabled) and the
// hand cursor 3060.
TEST_F(CalculationCommandTest, TheButtonsShowTheirIconsAndTheHand)
{
  Start("four-bar.vsc");
  ASSERT_TRUE(window);
  const struct {
    int control, icon, disabled;
  } buttons[] = {{CCalculCfgPage::IDC_HELP, 3058, 3059},      {CCalculCfgPage::IDC_ANALYSIS, 3031, 3036},
                 {CCalculCfgPage::IDC_ANIMATION, 3048, 3049}, {CCalculCfgPage::IDC_RUN, 3042, 3043},
                 {CCalculCfgPage::IDC_PAUSE, 3040, 3041},     {CCalculCfgPage::IDC_STOP, 3035, 3045},
                 {CCalculCfgPage::IDC_CLOSE, 3033, 3037}};
  const auto picture = [](int id) { return pictures::Bitmap(pictures::PictureOwner::Kinomat, id, 16).toImage(); };
  for (const auto& b : buttons) {
    auto* button = Control<QPushButton>(b.control);
    ASSERT_NE(button, nullptr) << b.control;
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << b.control;
    // The button shows the icon of its state: the disabled one while disabled.
    const bool enabled = button->isEnabled();
    button->setEnabled(true);
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage(), picture(b.icon)) << b.control;
    button->setEnabled(false);
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage(), picture(b.disabled)) << b.control;
    button->setEnabled(enabled);
  }
}

TEST_F(CalculationCommandTest, AVariableMotionWithoutAFileIsListedAndTheEarlierResultsStay)
{
  Start("four-bar.vsc");
  ASSERT_TRUE(window);
  Run();
  const fs::path trs = fs::path(mechanism->GetBridge()->GetStudyPath() + L".trs");
  std::ifstream before(trs, std::ios::binary);
  const std::string stored((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(stored.empty());

  std::vector<QString> listed;
  kinomat::CalcSeams seams;
  seams.runDialog = [&listed](QDialog& dialog) {
    if (auto* errors = dynamic_cast<CDlgGlobalErrors*>(&dialog)) {
      errors->InitDialog();
      listed.push_back(kinomat::FindControl<QLabel>(errors, CDlgGlobalErrors::IDC_LABEL)->text());
      auto* list = kinomat::FindControl<QListWidget>(errors, CDlgGlobalErrors::IDC_LIST);
      for (int i = 0; list != nullptr && i < list->count(); ++i) listed.push_back(list->item(i)->text());
    }
    return 1;
  };
  kinomat::SetCalcSeams(seams);
  auto* grid = Control<QTableWidget>(CCineGridCtrl::IDC);
  grid->item(0, 3)->setText("Pos. Variable");
  listed.clear();  // what the kind change itself listed
  QTest::mouseClick(Control<QPushButton>(CCalculCfgPage::IDC_RUN), Qt::LeftButton);
  EXPECT_FALSE(window->IsRunning());
  ASSERT_GE(listed.size(), 2u);
  EXPECT_EQ(listed[0], "Avertissements");
  EXPECT_TRUE(listed[1].contains(QString::fromUtf8("Le fichier de courbe n'est pas défini pour le mouvement No. 1")))
      << listed[1].toStdString();
  std::ifstream after(trs, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), stored);
}

TEST_F(CalculationCommandTest, TheTreesSelectedLinkReachesTheSelectedLinkCells)
{
  Start("four-bar.vsc");
  ASSERT_TRUE(window);
  auto* grid = Control<QTableWidget>(CCineGridCtrl::IDC);
  grid->setCurrentCell(0, 1);
  // Pivot B then a part selected in the tree: the last link selected counts.
  notifier.selection = {mechanism->GetLinks().GetAt(1), mechanism->GetParts().GetAt(2)};
  mechanism->GetBridge()->SendToWindow(32858);
  EXPECT_EQ(grid->item(0, 1)->text(), "Pivot B");
  std::wstring name;
  mechanism->GetBridge()->GetCondition()->GetMotionLinkName(0, name);
  EXPECT_EQ(name, L"Pivot B");
  notifier.selection.clear();  // nothing selected: nothing changes
  mechanism->GetBridge()->SendToWindow(32858);
  EXPECT_EQ(grid->item(0, 1)->text(), "Pivot B");
}

}  // namespace
}  // namespace tvk_model_test

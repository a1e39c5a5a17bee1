// The calculation window over the add-in's real conditions and solver: the four-bar example
// analysed, edited, run from the window and by the headless driver, and read back from its
// result file.
#include "addin/bridge/vorta.h"
#include "addin/results/result.h"
#include "calcwindow/calcul/calc_cfg_page.h"
#include "calcwindow/calcul/calcul_info_page.h"
#include "calcwindow/calcul/grids.h"
#include "calcwindow/controls/control_id.h"
#include "calcwindow/controls/double_edit.h"
#include "four_bar_fixture.h"
#include "platform/tests/qt_test_app.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace tvk_model_test {
namespace {

namespace fs = std::filesystem;
const fs::path kExample = fs::path(TORVIK_SOURCE_DIR) / "examples" / "four-bar";

/// The rocker's angle about z at every record of the study's result file.
std::vector<double> RockerAngles(CMechanism* mechanism, const fs::path& trs)
{
  std::vector<double> out;
  CTvkResult result(mechanism, trs.wstring());
  if (!result.Open(CTvkResult::kReading) || !result.SeekRecord(0)) return out;
  for (int k = 0; k < result.GetRecordCount(); ++k) {
    double parameter = 0;
    std::vector<res_piece_struct> parts(4);
    std::vector<res_liaison_struct> links(4);
    if (!result.ReadRecord(&parameter, parts.data(), links.data(), nullptr)) break;
    out.push_back(parts[3].angles[2]);
  }
  result.Close();
  return out;
}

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
  BuildFourBar();
  const fs::path study = folder / "etude";
  fs::create_directories(study);
  fs::copy_file(kExample / "four-bar.vsc", study / "four-bar.vsc");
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

}  // namespace
}  // namespace tvk_model_test

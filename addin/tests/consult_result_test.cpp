// The consultation dialog offscreen on the four-bar's kinematic study run by the solver: the
// rocker's rate and acceleration handed to Curvano, the pages refused by the study kind, the
// nothing-ticked message.
#include "addin/bridge/curvano_bridge.h"
#include "addin/bridge/vorta.h"
#include "addin/results/consult_result.h"
#include "addin/results/result.h"
#include "shared/tables/tvktable.h"
#include "four_bar_fixture.h"
#include "curves/curvanodlg.h"
#include "curves/datafile.h"
#include "curves/seams.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/tests/qt_test_app.h"
#include "study_fixtures.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <cmath>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

template <class W>
W* Control(QWidget& dialog, int id)
{
  return dialog.findChild<W*>(QString::number(id));
}

class ConsultDialogTest : public FourBarTest {
 protected:
  ConsultDialogTest() { previous = CCurvano::SetWindows(&curvano); }
  ~ConsultDialogTest() override
  {
    CCurvano::SetWindows(previous);
    std::error_code ignored;
    if (!studyFolder.empty()) fs::remove_all(fs::path(studyFolder), ignored);
  }
  void RunKinematicStudy()
  {
    BuildFourBar();
    application = tvk::cad::CreateApplication();
    context.document = NewExampleDocument(application);
    ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
    fs::create_directories(fs::path(studyFolder));
    fs::copy_file(fs::path(TORVIK_SOURCE_DIR) / "examples" / "four-bar" / "four-bar-kinematic.vsc",
                  fs::path(studyFolder) / (base + L".vsc"), fs::copy_options::overwrite_existing);
    {
      CTvkVorta bridge(mechanism.get(), fs::path(studyFolder).string(), base);
      ASSERT_TRUE(bridge.PrepareConditions(true));
      ASSERT_EQ(DriveRun(*bridge.GetCondition()), 0);
    }
    mechanism->SetResultsValid(TRUE);
    mechanism->SetResultStudyKind(1);
  }
  RecordingCurvano curvano;
  ICurvanoWindows* previous = nullptr;
  std::shared_ptr<tvk::cad::Application> application;
  std::wstring studyFolder, base;
};

TEST_F(ConsultDialogTest, TheRockersRotationRateAndAccelerationReachCurvanoOverTheDialog)
{
  RunKinematicStudy();
  CConsultResult dialog;
  EXPECT_TRUE(context.dialogOpen);
  dialog.SetObject(mechanism->GetParts().FindByName(L"Balancier", FALSE), 0);
  EXPECT_EQ(dialog.GetPage(), 0);
  for (int quantity : {1078, 1079}) {
    SCOPED_TRACE(quantity);
    Control<QRadioButton>(dialog, quantity)->click();
    Control<QRadioButton>(dialog, 1528)->click();  // "Rotation"
    for (int id : {1524, 1525, 1527}) Control<QCheckBox>(dialog, id)->setChecked(false);
    Control<QCheckBox>(dialog, 1526)->setChecked(true);
    Control<QPushButton>(dialog, 1071)->click();
  }
  ASSERT_EQ(curvano.shown.size(), 2u);
  CTvkResult store(mechanism.get());
  ASSERT_TRUE(store.Open(CTvkResult::kReading));
  std::vector<std::vector<res_piece_struct>> parts;
  ASSERT_TRUE(store.SeekRecord(0));
  for (int k = 0; k < store.GetRecordCount(); ++k) {
    parts.emplace_back(4);
    double parameter = 0;
    ASSERT_TRUE(store.ReadRecord(&parameter, parts.back().data(), nullptr, nullptr));
  }
  store.Close();
  for (int n = 0; n < 2; ++n) {
    const RecordingCurvano::Shown& shown = curvano.shown[static_cast<std::size_t>(n)];
    EXPECT_EQ(shown.parent, reinterpret_cast<QWidget*>(&dialog));
    EXPECT_EQ(shown.mode, 0);
    ASSERT_NE(shown.data, nullptr);
    ASSERT_EQ(shown.data->m_rows.size(), 37u);
    ASSERT_GE(shown.data->m_columnHeads.size(), 2u);
    EXPECT_EQ(shown.data->m_columnHeads[0].substr(0, 9), L"Temps(#x)");
    for (std::size_t k = 0; k < 37; ++k) {
      const auto& row = shown.data->m_rows[k];
      ASSERT_EQ(row.size(), 2u);
      const double stored = n == 0 ? parts[k][3].vitesse_angulaire[2] : parts[k][3].acceleration_angulaire[2];
      EXPECT_NEAR(row[1], stored, 1e-12);
    }
  }
  EXPECT_NEAR(curvano.shown[0].data->m_rows[0][1], -M_PI, 1e-9);
  EXPECT_NEAR(curvano.shown[1].data->m_rows[0][1], 30.219368432, 1e-9);
  EXPECT_NEAR(curvano.shown[0].data->m_rows[9][1], 2.599892961, 1e-9);
  EXPECT_NEAR(curvano.shown[1].data->m_rows[9][1], 3.987674497, 1e-9);
}

TEST_F(ConsultDialogTest, TheLoadsPageIsRefusedInAKinematicStudyAndNothingTickedShowsNothing)
{
  RunKinematicStudy();
  CConsultResult dialog;
  auto* tab = Control<QTabBar>(dialog, 1085);
  tab->setCurrentIndex(1);
  EXPECT_EQ(dialog.GetPage(), 1);
  Control<QRadioButton>(dialog, 1078)->click();
  tab->setCurrentIndex(2);
  EXPECT_EQ(tab->currentIndex(), 1);
  EXPECT_EQ(dialog.GetPage(), 1);
  EXPECT_EQ(dialog.GetQuantity(), 1078);
  // Power and forces are not computed in a kinematic study.
  EXPECT_FALSE(Control<QRadioButton>(dialog, 1081)->isEnabled());

  dialog.SetObject(mechanism->GetParts().FindByName(L"Balancier", FALSE), 0);
  EXPECT_EQ(tab->currentIndex(), 0);
  // The potential energy needs gravity; the kinetic energy is there in a kinematic study.
  EXPECT_FALSE(Control<QRadioButton>(dialog, 1082)->isEnabled());
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1081)->isEnabled());
  for (int id : {1524, 1525, 1526, 1527}) Control<QCheckBox>(dialog, id)->setChecked(false);
  Control<QPushButton>(dialog, 1071)->click();
  EXPECT_TRUE(curvano.shown.empty());
  ASSERT_FALSE(messages->Messages().empty());
  EXPECT_EQ(messages->Messages().back().text, L"Rien à afficher !!");
}

// Curvano's own window, offscreen, with the shipped unit file (SI display units): each
// "Consulter..." opens it over the dialog on one page of the 37 stored times.
TEST_F(ConsultDialogTest, EachConsultationOpensCurvanosWindowOnOnePageOfThirtySevenTimes)
{
  const fs::path home = UseFreshConfigHome();
  const fs::path support = home / "support";
  fs::create_directories(support);
  fs::copy_file(fs::path(TORVIK_SOURCE_DIR) / "curves" / "support" / "Units.ini", support / "Units.ini");
  tvk::settings::SetString(tvk::settings::Scope::Machine, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home",
                           L"Support", support.wstring());
  RunKinematicStudy();
  CCurvano::SetWindows(nullptr);
  struct Seen {
    QWidget* parent;
    int pages;
    std::int64_t points;
    std::wstring xHeading;
    double first;
    double quarter;
  };
  std::vector<Seen> seen;
  const curvano::Seams previousSeams = curvano::SetSeams({.runDialog = [&](QDialog& window) {
    auto* curves = dynamic_cast<CCurvanoDlg*>(&window);
    if (curves == nullptr || curves->GetDataFile() == nullptr || curves->GetDataFile()->GetCurve(0) == nullptr) {
      seen.push_back({window.parentWidget(), -1, -1, {}, 0, 0});
      return 0;
    }
    const CDataBlock* curve = curves->GetDataFile()->GetCurve(0);
    Seen entry{window.parentWidget(), curves->GetPageCount(), curve->GetPointCount(), curve->GetXHeading(), 0, 0};
    double x = 0;
    curve->GetPoint(0, x, entry.first);
    curve->GetPoint(9, x, entry.quarter);
    seen.push_back(entry);
    return 0;
  }});
  {
    CConsultResult dialog;
    dialog.SetObject(mechanism->GetParts().FindByName(L"Balancier", FALSE), 0);
    for (int quantity : {1078, 1079}) {
      Control<QRadioButton>(dialog, quantity)->click();
      Control<QRadioButton>(dialog, 1528)->click();  // "Rotation"
      for (int id : {1524, 1525, 1527}) Control<QCheckBox>(dialog, id)->setChecked(false);
      Control<QCheckBox>(dialog, 1526)->setChecked(true);
      Control<QPushButton>(dialog, 1071)->click();
    }
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& window : seen) {
      EXPECT_EQ(window.parent, reinterpret_cast<QWidget*>(&dialog));
      EXPECT_EQ(window.pages, 1);
      EXPECT_EQ(window.points, 37);
      // The heads are written in fixed-width columns: the window keeps their trailing blanks.
      EXPECT_EQ(window.xHeading.substr(0, window.xHeading.find_last_not_of(L' ') + 1), L"Temps(s)");
    }
  }
  curvano::SetSeams(previousSeams);
  EXPECT_NEAR(seen[0].first, -M_PI, 1e-9);
  EXPECT_NEAR(seen[0].quarter, 2.599892961, 1e-9);
  EXPECT_NEAR(seen[1].first, 30.219368432, 1e-9);
  EXPECT_NEAR(seen[1].quarter, 3.987674497, 1e-9);
}

}  // namespace
}  // namespace tvk_model_test

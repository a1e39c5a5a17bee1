// The gravity typed in its dialog drives a dynamic study through the real solver: a point
// bob of 1 kg on a pivot at L = 0.5 m, released at 0.01 rad, swings with the period of the
// simple pendulum 2π√(L/g) under the weight the dialog's OK adds, for g = 9.81 and 1.62 m/s².
#include "addin/bridge/vorta.h"
#include "addin/model/collections.h"
#include "addin/model/load.h"
#include "addin/model/result_file.h"
#include "addin/ui/load_gravity_dialog.h"
#include "numeric_controls/double_edit.h"
#include "four_bar_fixture.h"
#include "platform/tests/qt_test_app.h"
#include "study_fixtures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace tvk_model_test {
namespace {

namespace fs = std::filesystem;

constexpr double kLength = 0.5;   // m, pivot to bob
constexpr double kRelease = 0.01;  // rad from the downward vertical

class PendulumTest : public FourBarTest {
 protected:
  ~PendulumTest() override
  {
    std::error_code ignored;
    if (!studyFolder.empty()) fs::remove_all(fs::path(studyFolder), ignored);
  }

  /// The pendulum assembled at its release angle, its gravity typed in the dialog.
  void Build(const char* gravity)
  {
    CPart* frame = tvk_four_bar::AddMassivePart(*mechanism, L"Bati", 0.0, 0, 0, {0, 0, 0});
    const double x = kLength * std::sin(kRelease), y = -kLength * std::cos(kRelease);
    // A bob all but a point: 1e-6 kg.m² about its centre, which changes the period by 1e-6.
    const double own = 1e-6;
    CPart* bob = tvk_four_bar::AddMassivePart(*mechanism, L"Pendule", 1.0, x, y,
                                              {own + y * y, own + x * x, own + x * x + y * y});
    AddPivot(L"Pivot", frame, bob, 0, 0);
    context.mechanism = mechanism.get();
    CColLoad& loads = mechanism->GetLoads();
    loads.OnCommand(kCmdGravity, nullptr);  // the weights counted as the command opens
    CDlgGravity dialog(loads);
    dialog.show();
    auto* edit = dialog.findChild<CDoubleEdit*>("1129");
    ASSERT_NE(edit, nullptr);
    edit->setText(gravity);
    dialog.OnCommand(CHelpDialog::kIdOk);
    ASSERT_EQ(loads.GetCount(), 1);
    ASSERT_EQ(loads.GetAt(0)->GetKind(), 32);
  }

  /// The free swing over 15 s in 1500 steps; the pivot's angle at every record.
  void Swing(std::vector<double>& times, std::vector<double>& angles)
  {
    application = tvk::cad::CreateApplication();
    context.document = NewExampleDocument(application);
    ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
    fs::create_directories(fs::path(studyFolder));
    std::ofstream(fs::path(studyFolder) / (base + L".vsc"), std::ios::binary)
        << "0x151\r\nDynamique\r\n1\r\nLibre\r\n1\r\n1\r\n"
           " 0.00000000000000E+000     Position initiale\r\n"
           " 0.00000000000000E+000     Position finale\r\n"
           " 0.00000000000000E+000     Vitesse initiale\r\n\r\n1500\r\n 1.50000000000000E+001\r\n0\r\n";
    {
      CTvkVorta bridge(mechanism.get(), fs::path(studyFolder).string(), base);
      ASSERT_TRUE(bridge.IsReady());
      ASSERT_TRUE(bridge.PrepareConditions(true));
      ASSERT_EQ(bridge.GetCondition()->GetStudyKind(), 4);
      ASSERT_EQ(DriveRun(*bridge.GetCondition()), 0);
      ASSERT_TRUE(bridge.AreResultsAvailable());
    }
    CTvkResult result(mechanism.get(), (fs::path(studyFolder) / (base + L".trs")).wstring());
    ASSERT_TRUE(result.Open(CTvkResult::kReading));
    ASSERT_TRUE(result.SeekRecord(0));
    for (int k = 0; k < result.GetRecordCount(); ++k) {
      double time = 0.0;
      std::vector<res_piece_struct> parts(2);
      std::vector<res_liaison_struct> links(1);
      std::vector<res_effort_struct> loads(1);
      ASSERT_TRUE(result.ReadRecord(&time, parts.data(), links.data(), loads.data()));
      times.push_back(time);
      angles.push_back(links[0].angles[0]);
    }
    result.Close();
  }

  /// The mean time between upward crossings of the swing's middle, linearly interpolated.
  static double Period(const std::vector<double>& times, const std::vector<double>& angles)
  {
    const auto [low, high] = std::minmax_element(angles.begin(), angles.end());
    const double middle = (*low + *high) / 2;
    std::vector<double> crossings;
    for (std::size_t k = 1; k < angles.size(); ++k) {
      const double a = angles[k - 1] - middle, b = angles[k] - middle;
      if (a < 0 && b >= 0) crossings.push_back(times[k - 1] + (times[k] - times[k - 1]) * a / (a - b));
    }
    if (crossings.size() < 2) return 0.0;
    return (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
  }

  /// Builds, swings and checks the period and the span for the gravity typed.
  void CheckPeriod(const char* typed, double g)
  {
    Build(typed);
    std::vector<double> times, angles;
    Swing(times, angles);
    ASSERT_GT(times.size(), 1000u);
    EXPECT_NEAR(times.back(), 15.0, 1e-9);
    // Released at rest 0.01 rad from the vertical: the swing spans twice that.
    const auto [low, high] = std::minmax_element(angles.begin(), angles.end());
    EXPECT_NEAR(*high - *low, 2 * kRelease, 1e-5);
    const double expected = 2 * std::numbers::pi * std::sqrt(kLength / g);
    EXPECT_NEAR(Period(times, angles), expected, 1e-4 * expected);
  }

  std::shared_ptr<tvk::cad::Application> application;
  std::wstring studyFolder, base;
};

TEST_F(PendulumTest, OnEarthTheGravityTypedInTheDialogSetsThePeriod) { CheckPeriod("-9.81", 9.81); }

TEST_F(PendulumTest, OnTheMoonTheGravityTypedInTheDialogSetsThePeriod) { CheckPeriod("-1.62", 1.62); }

}  // namespace
}  // namespace tvk_model_test

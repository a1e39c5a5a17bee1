// Links put together by hand in the CAD program: a cadhost script adds the slider-crank's
// parts and links through their sheets (no automatic construction) and saves; the saved
// assembly, opened with the add-in as the CAD program hosts it, runs its kinematic study
// through the real solver, and the piston follows the slider-crank's closed form.
#include "addin/bridge/vorta.h"
#include "addin/host/fmview.h"
#include "addin/host/torvik_app.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/result_file.h"
#include "cadhost_script.h"
#include "four_bar_fixture.h"
#include "platform/cad/memory_model.h"
#include "platform/cad/testing/addin_harness.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>

namespace fs = std::filesystem;
using namespace torvik_10102006;

namespace tvk_model_test {
namespace {

TEST(LinksByHand, TheSliderCrankBuiltFromTheSheetsComputesItsClosedForm)
{
  const fs::path folder = fs::temp_directory_path() / ("tvk-links-by-hand-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path assembly = folder / "bielle-manivelle.tvkasm";
  fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/slider-crank.tvkasm", assembly);
  const CadhostRun run =
      RunCadhostScript(folder, assembly, TORVIK_SOURCE_DIR "/addin/tests/scripts/addin-links-by-hand.script");
  ASSERT_TRUE(run.ended);
  const std::string& output = run.output;
  ASSERT_EQ(run.exitCode, 0) << run.errors << output;
  // No message box met on the way (a refused page or a window not built would show one).
  EXPECT_EQ(output.find("message \""), std::string::npos) << output;

  const std::shared_ptr<tvk::cad::Application> application = tvk::cad::CreateApplication();
  tvk::cad::testing::AddinHarness harness(application);
  std::string error;
  ASSERT_TRUE(harness.Load(TORVIK_BINARY_DIR "/lib/libtorvik.so", &error)) << error;
  ASSERT_TRUE(harness.User().Open(assembly.string(), &error)) << error;
  CFMView* view = TheApplication->GetActiveFMView();
  ASSERT_NE(view, nullptr);
  CMechanism* mechanism = view->GetCurrentMechanism();
  ASSERT_NE(mechanism, nullptr);
  ModelContextScope scope(view->Context());
  ASSERT_EQ(mechanism->GetParts().GetCount(), 4);
  struct Expected {
    const wchar_t* name;
    int kind;
    const wchar_t* part1;
    const wchar_t* part2;
  };
  const Expected expected[] = {{L"Pivot1", 14, L"Bati<1>", L"Manivelle<1>"},
                               {L"Pivot2", 14, L"Manivelle<1>", L"Bielle<1>"},
                               {L"Pivot3", 14, L"Bielle<1>", L"Piston<1>"},
                               {L"Glissière1", 16, L"Bati<1>", L"Piston<1>"}};
  ASSERT_EQ(mechanism->GetLinks().GetCount(), 4);
  for (int i = 0; i < 4; ++i) {
    auto* link = dynamic_cast<CLink*>(mechanism->GetLinks().GetAt(i));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetName(), expected[i].name);
    EXPECT_EQ(link->GetKind(), expected[i].kind) << i;
    std::set<std::wstring> parts{link->GetPart(0)->GetName(), link->GetPart(1)->GetName()};
    EXPECT_EQ(parts, (std::set<std::wstring>{expected[i].part1, expected[i].part2})) << i;
  }

  // The example's kinematic study: Pivot1 turning at 60 tr/min, 36 positions over 1 s.
  std::wstring studyFolder, base;
  ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
  fs::create_directories(fs::path(studyFolder));
  fs::copy_file(TORVIK_SOURCE_DIR "/examples/slider-crank/slider-crank.vsc", fs::path(studyFolder) / (base + L".vsc"),
                fs::copy_options::overwrite_existing);
  {
    CTvkVorta bridge(mechanism, fs::path(studyFolder).string(), base);
    ASSERT_TRUE(bridge.IsReady());
    ASSERT_TRUE(bridge.PrepareConditions(true));
    ASSERT_EQ(bridge.GetCondition()->GetStudyKind(), 1);
    ASSERT_EQ(bridge.GetCondition()->GetMobilityDegree(), 1);
    ASSERT_EQ(DriveRun(*bridge.GetCondition()), 0);
    ASSERT_TRUE(bridge.AreResultsAvailable());
  }
  CTvkResult result(mechanism, (fs::path(studyFolder) / (base + L".trs")).wstring());
  ASSERT_TRUE(result.Open(CTvkResult::kReading));
  ASSERT_EQ(result.GetRecordCount(), 37);
  ASSERT_TRUE(result.SeekRecord(0));
  // Crank r = 0.1 m, rod l = 0.4 m: the piston's pin, and its centre of gravity above it,
  // lies at x = r cos θ + √(l² − r² sin² θ) from the crank's pivot, θ = 2π t.
  const double r = 0.1, l = 0.4;
  std::vector<double> pistonX;
  for (int k = 0; k < 37; ++k) {
    double parameter = -1;
    std::vector<res_piece_struct> parts(4);
    std::vector<res_liaison_struct> links(4);
    ASSERT_TRUE(result.ReadRecord(&parameter, parts.data(), links.data(), nullptr));
    EXPECT_NEAR(parameter, k / 36.0, 1e-12);
    const double theta = 2 * std::numbers::pi * parameter;
    const double s = std::sin(theta);
    EXPECT_NEAR(parts[3].centre[0], r * std::cos(theta) + std::sqrt(l * l - r * r * s * s), 1e-9) << "t = " << parameter;
    pistonX.push_back(parts[3].centre[0]);
  }
  result.Close();
  EXPECT_NEAR(pistonX[9], 0.387298335, 1e-9);
  harness.Unload();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tvk_model_test

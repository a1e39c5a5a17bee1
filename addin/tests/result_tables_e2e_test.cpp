// The four-bar's kinematic study computed by the real solver and read back as result tables
// and as a curve file: the rocker's angle, rate and acceleration against their closed forms.
#include "addin/bridge/vorta.h"
#include "addin/results/curve_items.h"
#include "addin/model/result_file.h"
#include "addin/results/resutilit.h"
#include "shared/splines/curvefile.h"
#include "shared/tables/tvktable.h"
#include "four_bar_kinematic_fixture.h"

#include <cmath>
#include <memory>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

/// The rocker of the four-bar (a = 0.1, b = 0.35, c = 0.25, d = 0.3 m) with the crank at
/// θ = 2π t: from the loop a e^{iθ} + b e^{iβ} = d + c e^{iφ}, β the coupler's angle,
///   φ̇ = a θ̇ sin(θ − β) / (c sin(φ − β)),  β̇ = a θ̇ sin(θ − φ) / (b sin(φ − β)),
///   φ̈ = (a θ̇² cos(θ − β) + b β̇² − c φ̇² cos(φ − β)) / (c sin(φ − β)).
struct Rocker {
  double phi, rate, acceleration;
};
Rocker ClosedForm(double t)
{
  const double a = 0.1, b = 0.35, c = 0.25, d = 0.3, w = 2 * M_PI, th = w * t;
  const double bx = a * std::cos(th), by = a * std::sin(th);
  const double dx = d - bx, dy = -by, l = std::hypot(dx, dy);
  const double x = (b * b - c * c + l * l) / (2 * l), h = std::sqrt(b * b - x * x);
  const double cx = bx + x * dx / l - h * dy / l, cy = by + x * dy / l + h * dx / l;
  const double phi = std::atan2(cy, cx - d), beta = std::atan2(cy - by, cx - bx);
  const double rate = a * w * std::sin(th - beta) / (c * std::sin(phi - beta));
  const double betaRate = a * w * std::sin(th - phi) / (b * std::sin(phi - beta));
  const double acc = (a * w * w * std::cos(th - beta) + b * betaRate * betaRate -
                      c * rate * rate * std::cos(phi - beta)) / (c * std::sin(phi - beta));
  return {phi, rate, acc};
}

using ResultTablesE2E = FourBarKinematicTest;

TEST_F(ResultTablesE2E, TheRockerReadsAsItsClosedFormsInTheTablesAndTheCurveFile)
{
  RunKinematicStudy();
  // Rate and acceleration of the rocker about z, relative to the frame.
  std::unique_ptr<CTvkTable> rate(CResUtilit::GetResultTable(mechanism.get(), 6, 1, 6, L"Balancier", L"Bati"));
  std::unique_ptr<CTvkTable> acc(CResUtilit::GetResultTable(mechanism.get(), 6, 2, 6, L"Balancier", L"Bati"));
  std::unique_ptr<CTvkTable> angle(CResUtilit::GetResultTable(mechanism.get(), 6, 0, 6, L"Balancier", L"Bati"));
  ASSERT_NE(rate, nullptr);
  ASSERT_NE(acc, nullptr);
  ASSERT_NE(angle, nullptr);
  ASSERT_EQ(rate->GetRecordNumber(), 37);
  ASSERT_EQ(acc->GetRecordNumber(), 37);
  std::wstring head, xUnit, yUnit;
  EXPECT_EQ(rate->GetFieldHead(0, head), L"Temps(#x)  ");
  rate->GetUnits(xUnit, yUnit);
  EXPECT_EQ(xUnit, L"s");
  EXPECT_EQ(yUnit, L"rad/s");
  std::wstring title;
  EXPECT_EQ(rate->GetTitle(title), L"Vitesse du centre d'inertie de Balancier par rapport à Bati");

  // Each value is the solver's own, read straight from the file.
  CTvkResult store(mechanism.get());
  ASSERT_TRUE(store.Open(CTvkResult::kReading));
  ASSERT_TRUE(store.SeekRecord(0));
  const double phi0 = ClosedForm(0).phi;
  for (int k = 0; k < 37; ++k) {
    double parameter = 0;
    std::vector<res_piece_struct> parts(4);
    ASSERT_TRUE(store.ReadRecord(&parameter, parts.data(), nullptr, nullptr));
    const double t = k / 36.0;
    const double* r = rate->GetRecord(k);
    const double* a = acc->GetRecord(k);
    EXPECT_NEAR(r[0], t, 1e-12);
    EXPECT_NEAR(r[3], parts[3].vitesse_angulaire[2], 1e-12) << k;
    EXPECT_NEAR(a[3], parts[3].acceleration_angulaire[2], 1e-12) << k;
    const Rocker expected = ClosedForm(t);
    EXPECT_NEAR(r[3], expected.rate, 1e-9) << "t = " << t;
    EXPECT_NEAR(a[3], expected.acceleration, 1e-9) << "t = " << t;
    EXPECT_NEAR(angle->GetRecord(k)[3], std::remainder(expected.phi - phi0, 2 * M_PI), 1e-8) << "t = " << t;
  }
  store.Close();
  EXPECT_NEAR(rate->GetRecord(0)[3], -M_PI, 1e-9);
  EXPECT_NEAR(acc->GetRecord(0)[3], 30.219368432, 1e-9);
  EXPECT_NEAR(rate->GetRecord(9)[3], 2.599892961, 1e-9);
  EXPECT_NEAR(acc->GetRecord(9)[3], 3.987674497, 1e-9);
  EXPECT_NEAR(angle->GetRecord(9)[3], 0.135368868, 1e-8);

  // The frame seen from the rocker in its pivot turns the other way.
  std::unique_ptr<CTvkTable> pivot(CResUtilit::GetObjectResultTable(mechanism.get(), L"Pivot D", L"Bati", 1, 1077, 1));
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(pivot->GetFieldNumber(), 4);
  EXPECT_NEAR(pivot->GetRecord(9)[1], -0.135368868, 1e-8);

  // The rate column as a curve file, read back by Stavelo to the last bit.
  std::wstring path;
  ASSERT_TRUE(CResUtilit::WriteCurveFile(mechanism.get(), CResUtilit::GetResultTable(mechanism.get(), 6, 1, 6, L"Balancier", L"Bati"), 6, path));
  EXPECT_EQ(fs::path(path).filename().string().rfind("PRE", 0), 0u);
  stavelo::CurveFileData curve;
  ASSERT_TRUE(stavelo::ReadCurveFile(path, curve));
  ASSERT_EQ(curve.x.size(), 37u);
  for (int k = 0; k < 37; ++k) {
    EXPECT_EQ(curve.x[static_cast<std::size_t>(k)], rate->GetRecord(k)[0]);
    EXPECT_EQ(curve.y[static_cast<std::size_t>(k)], rate->GetRecord(k)[3]);
  }
  fs::remove(fs::path(path));
}

/// One trajectory, "Trajectoire C": the rocker's end C, seen from the frame.
class PointC : public IResultTrajectory, public IResultTrajectories {
 public:
  std::array<double, 3> GetResultPoint() const override { return {0.35, 0.2449489742783178, 0.0}; }
  std::wstring GetResultPartName() const override { return L"Balancier"; }
  std::wstring GetResultReferenceName() const override { return L"Bati"; }
  const IResultTrajectory* FindTrajectory(CMechanism*, const std::wstring& name) const override
  {
    return name == L"Trajectoire C" ? this : nullptr;
  }
};

TEST_F(ResultTablesE2E, TheRockersEndFollowsItsCircleAsATrajectory)
{
  RunKinematicStudy();
  mechanism->SetResultStudyKind(1);
  PointC trajectory;
  // Without the trajectory items nothing is found.
  EXPECT_EQ(CResUtilit::GetResultTable(mechanism.get(), 34, 0, 0, L"Trajectoire C", L""), nullptr);
  IResultTrajectories* previous = CResUtilit::SetTrajectories(&trajectory);
  std::unique_ptr<CTvkTable> position(CResUtilit::GetResultTable(mechanism.get(), 34, 0, 0, L"Trajectoire C", L""));
  std::unique_ptr<CTvkTable> velocity(
      CResUtilit::GetObjectResultTable(mechanism.get(), L"Trajectoire C", L"", 0, 1078, 3));
  std::unique_ptr<CTvkTable> header(CResUtilit::GetCurveTable(mechanism.get(), L"Trajectoire C", L"", 0, 1083, 3));
  EXPECT_EQ(CResUtilit::GetResultTable(mechanism.get(), 34, 0, 0, L"Trajectoire B", L""), nullptr);
  CResUtilit::SetTrajectories(previous);
  ASSERT_NE(position, nullptr);
  ASSERT_NE(velocity, nullptr);
  ASSERT_NE(header, nullptr);
  std::wstring title;
  EXPECT_EQ(header->GetTitle(title).rfind(L"Accélération tangente de (", 0), 0u);
  ASSERT_EQ(position->GetRecordNumber(), 37);
  ASSERT_EQ(velocity->GetRecordNumber(), 37);
  // C turns about D (0.3, 0) on a circle of radius c = 0.25 m at the rocker's rate.
  const double c = 0.25;
  for (int k : {0, 9, 20}) {
    SCOPED_TRACE(k);
    const Rocker rocker = ClosedForm(k / 36.0);
    const double* p = position->GetRecord(k);
    EXPECT_NEAR(p[1], 0.3 + c * std::cos(rocker.phi), 1e-9);
    EXPECT_NEAR(p[2], c * std::sin(rocker.phi), 1e-9);
    const double* v = velocity->GetRecord(k);
    EXPECT_NEAR(v[1], -c * rocker.rate * std::sin(rocker.phi), 1e-9);
    EXPECT_NEAR(v[2], c * rocker.rate * std::cos(rocker.phi), 1e-9);
    EXPECT_NEAR(v[4], c * std::abs(rocker.rate), 1e-9);
  }
}

}  // namespace
}  // namespace tvk_model_test

// Trajectories over the four-bar's kinematic study computed by the real solver: the coupler's
// centre of gravity, the middle of B and C, followed as seen from the frame, against the
// four-bar's closed form; its velocity arrows; its ".trj" text, workbook and CAD curve; its
// stored form; the collection's common scale.
#include "addin/model/collections.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "addin/model/trajectory.h"
#include "addin/results/resutilit.h"
#include "addin/results/trajectory_lookup.h"
#include "addin/services/dyn_params.h"
#include "shared/tables/tvktable.h"
#include "four_bar_kinematic_fixture.h"

#include <clocale>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

/// The middle M of B and C and its velocity at time t: crank AB = 0.1 m about A (0, 0) at
/// 1 turn a second, coupler BC = 0.35 m, rocker DC = 0.25 m about D (0.3, 0), C above;
/// the rocker's rate ω4 = ω2 (AB × BC) / (DC × BC).
struct Middle {
  double x, y, vx, vy;
};
Middle ClosedForm(double t)
{
  const double w = 2 * M_PI, th = w * t;
  const double bx = 0.1 * std::cos(th), by = 0.1 * std::sin(th);
  const double dx = 0.3 - bx, dy = -by, d = std::hypot(dx, dy);
  const double a = (0.35 * 0.35 - 0.25 * 0.25 + d * d) / (2 * d), h = std::sqrt(0.35 * 0.35 - a * a);
  const double mx = bx + a * dx / d, my = by + a * dy / d;
  double cx = mx - h * dy / d, cy = my + h * dx / d;
  if (my - h * dx / d > cy) cx = mx + h * dy / d, cy = my - h * dx / d;
  const double w4 = w * (bx * (cy - by) - by * (cx - bx)) / ((cx - 0.3) * (cy - by) - cy * (cx - bx));
  const double vbx = -w * by, vby = w * bx, vcx = -w4 * cy, vcy = w4 * (cx - 0.3);
  return {(bx + cx) / 2, (by + cy) / 2, (vbx + vcx) / 2, (vby + vcy) / 2};
}

/// The farthest point of an arrow from its start: its tip.
std::array<double, 3> Tip(const CDisplayList& arrow, const std::array<double, 3>& start)
{
  std::array<double, 3> tip = start;
  double best = -1;
  for (int k = 0; k < arrow.GetPrimitiveCount(); ++k) {
    for (const auto& p : arrow.GetPrimitive(k).points) {
      const double d = std::hypot(p[0] - start[0], p[1] - start[1], p[2] - start[2]);
      if (d > best) best = d, tip = p;
    }
  }
  return tip;
}

class TrajectoryE2E : public FourBarKinematicTest {
 protected:
  void SetUp() override
  {
    RunKinematicStudy();
    mechanism->SetResultsValid(TRUE);
    trajectory = std::make_shared<CTrajectory>();
    trajectory->SetPart(Part(L"Bielle"));
    trajectory->SetReferencePart(Part(L"Bati"));
    trajectory->SetPoint(Part(L"Bielle")->GetCentreOfGravity());
    trajectory->SetFieldType(CTrajectory::kVelocity);
    trajectory->SetScale(0.1);
    mechanism->GetTrajectories().AddItem(trajectory);
    trajectory->Register(TRUE);
    work = fs::path(studyFolder) / "exports";
    fs::create_directories(work);
  }
  void TearDown() override { CDynParams::Get() = CDynParams(); }
  CPart* Part(const std::wstring& name)
  {
    return dynamic_cast<CPart*>(mechanism->GetParts().FindByName(name, FALSE));
  }
  std::string Read(const fs::path& path)
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::shared_ptr<CTrajectory> trajectory;
  fs::path work;
};

TEST_F(TrajectoryE2E, TheCouplerCurveIsTheMiddleOfBAndCWithItsVelocityArrows)
{
  CTvkTable* positions = trajectory->GetPositionTable();
  ASSERT_NE(positions, nullptr);
  ASSERT_EQ(positions->GetRecordNumber(), 37);
  for (int k = 0; k < 37; ++k) {
    const double t = k / 36.0;
    const Middle m = ClosedForm(t);
    const double* r = positions->GetRecord(k);
    EXPECT_NEAR(r[0], t, 1e-12);
    EXPECT_NEAR(r[1], m.x, 1e-9) << "t = " << t;
    EXPECT_NEAR(r[2], m.y, 1e-9) << "t = " << t;
  }
  EXPECT_NEAR(positions->GetRecord(0)[1], 0.225, 1e-9);
  EXPECT_NEAR(positions->GetRecord(0)[2], 0.122474487, 1e-9);
  EXPECT_NEAR(positions->GetRecord(9)[1], 0.158242646, 1e-9);
  EXPECT_NEAR(positions->GetRecord(9)[2], 0.174727939, 1e-9);

  // The drawing: 37 points, 37 arrows 0.1 x |v| long along v.
  trajectory->UpdateDisplay();
  ASSERT_EQ(trajectory->GetPolyline().GetPointCount(), 37);
  ASSERT_EQ(trajectory->GetArrows().GetSize(), 37);
  for (int k : {0, 9}) {
    const Middle m = ClosedForm(k / 36.0);
    const CDisplayList* arrow = trajectory->GetArrows().GetAt(k);
    ASSERT_NE(arrow, nullptr);
    const auto& start = trajectory->GetPolyline().points[static_cast<std::size_t>(k)];
    const auto tip = Tip(*arrow, start);
    EXPECT_NEAR(tip[0] - start[0], 0.1 * m.vx, 1e-9) << k;
    EXPECT_NEAR(tip[1] - start[1], 0.1 * m.vy, 1e-9) << k;
  }
  const Middle quarter = ClosedForm(0.25);
  EXPECT_NEAR(quarter.vx, -0.638438556, 1e-9);
  EXPECT_NEAR(quarter.vy, 0.021429998, 1e-9);
  EXPECT_NEAR(std::hypot(quarter.vx, quarter.vy), 0.638798117, 1e-9);
  EXPECT_NEAR(std::hypot(ClosedForm(0).vx, ClosedForm(0).vy), 0.451176895, 1e-9);

  // The result utilities reach it by name once the lookup is installed.
  CTrajectoryLookup lookup;
  IResultTrajectories* previous = CResUtilit::SetTrajectories(&lookup);
  std::unique_ptr<CTvkTable> table(
      CResUtilit::GetResultTable(mechanism.get(), kResultTrajectory, 0, 1, trajectory->GetName(), L"Bati"));
  CResUtilit::SetTrajectories(previous);
  ASSERT_NE(table, nullptr);
  EXPECT_NEAR(table->GetRecord(9)[1], 0.158242646, 1e-9);
}

TEST_F(TrajectoryE2E, UniformisationReplacesEveryScaleByTheCommonOne)
{
  CDynParams& params = CDynParams::Get();
  params.uniformisation = 1;
  params.vectorParameter = 2;
  params.vectorScale = 0.5;
  mechanism->GetTrajectories().OnCommand(CColTrajectory::kCmdRescale, nullptr);
  const auto& start = trajectory->GetPolyline().points[9];
  const auto tip = Tip(*trajectory->GetArrows().GetAt(9), start);
  EXPECT_NEAR(std::hypot(tip[0] - start[0], tip[1] - start[1]), 0.5 * 0.638798117, 1e-9);
  // The largest of the trajectories' factors, then the smallest.
  auto other = std::make_shared<CTrajectory>();
  other->SetScale(3.0);
  mechanism->GetTrajectories().AddItem(other);
  params.vectorParameter = 0;
  mechanism->GetTrajectories().OnCommand(CColTrajectory::kCmdRescale, nullptr);
  EXPECT_EQ(params.vectorScale, 3.0);
  params.vectorParameter = 1;
  mechanism->GetTrajectories().OnCommand(CColTrajectory::kCmdRescale, nullptr);
  EXPECT_EQ(params.vectorScale, 0.1);
  // Switched off, each trajectory keeps its own factor and the common one stays.
  params.uniformisation = 0;
  params.vectorParameter = 0;
  mechanism->GetTrajectories().OnCommand(CColTrajectory::kCmdRescale, nullptr);
  EXPECT_EQ(params.vectorScale, 0.1);
}

TEST_F(TrajectoryE2E, FieldTypesArrowsAndScalesAsATable)
{
  struct Case {
    std::int32_t field;
    double scale;
    int arrows;         // arrow slots
    bool alongX;        // every arrow along X with length scale |ax|
  };
  const Case cases[] = {
      {CTrajectory::kAccelerationX, 0.01, 37, true},
      {CTrajectory::kVelocity, 1e-11, 0, false},
      {CTrajectory::kFieldNone, 1.0, 0, false},
  };
  for (const Case& c : cases) {
    trajectory->SetFieldType(c.field);
    trajectory->SetScale(c.scale);
    trajectory->OnModified();
    trajectory->UpdateDisplay();
    EXPECT_EQ(trajectory->GetPolyline().GetPointCount(), 37) << c.field;
    ASSERT_EQ(trajectory->GetArrows().GetSize(), c.arrows) << c.field;
    if (!c.alongX) continue;
    CTvkTable* vectors = trajectory->GetVectorTable();
    ASSERT_NE(vectors, nullptr);
    for (int k = 0; k < 37; ++k) {
      const double* v = vectors->GetRecord(k);
      EXPECT_EQ(v[2], 0.0);
      EXPECT_EQ(v[3], 0.0);
      EXPECT_EQ(v[4], v[1]);
      const CDisplayList* arrow = trajectory->GetArrows().GetAt(k);
      if (std::fabs(v[1]) < 1e-20) {
        EXPECT_EQ(arrow, nullptr);
        continue;
      }
      ASSERT_NE(arrow, nullptr);
      const auto& start = trajectory->GetPolyline().points[static_cast<std::size_t>(k)];
      const auto tip = Tip(*arrow, start);
      EXPECT_NEAR(tip[0] - start[0], c.scale * v[1], 1e-12);
      EXPECT_NEAR(tip[1] - start[1], 0.0, 1e-12);
    }
  }
}

TEST_F(TrajectoryE2E, MarkingThePositionShownAgainAsksForNoRedraw)
{
  const int redraws = assembly.redrawCount;
  trajectory->ShowPosition(9);
  EXPECT_EQ(trajectory->GetShownPosition(), 9);
  EXPECT_EQ(assembly.redrawCount, redraws + 1);
  // The consultation window marks it again on every repaint of the view.
  trajectory->ShowPosition(9);
  EXPECT_EQ(assembly.redrawCount, redraws + 1);
  trajectory->ShowPosition(-1);
  EXPECT_EQ(trajectory->GetShownPosition(), -1);
  EXPECT_EQ(assembly.redrawCount, redraws + 2);
}

TEST_F(TrajectoryE2E, TheTrjTextHoldsThePointsUnderAnyLocale)
{
  const fs::path bare = work / "coupler";
  ASSERT_TRUE(trajectory->WriteTrajectoryFile(bare.wstring()));
  const std::string text = Read(work / "coupler.trj");
  // The same numbers under a comma-decimal locale.
  const char* comma = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  if (comma == nullptr) comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  ASSERT_TRUE(trajectory->WriteTrajectoryFile((work / "upper.TRJ").wstring()));
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_TRUE(fs::exists(work / "upper.TRJ"));
  EXPECT_FALSE(fs::exists(work / "upper.TRJ.trj"));
  const std::string upper = Read(work / "upper.TRJ");
  EXPECT_EQ(upper.substr(upper.find("\r\n")), text.substr(text.find("\r\n")));

  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "// Fichier Trajectoire : " + (work / "coupler.trj").string() + "\r");
  std::getline(lines, line);
  EXPECT_EQ(line, "\r");
  std::getline(lines, line);
  EXPECT_EQ(line, "37\r");
  for (int k = 0; k < 37; ++k) {
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream values(line);
    double x = 0, y = 0, z = 0;
    values >> x >> y >> z;
    const Middle m = ClosedForm(k / 36.0);
    // Six digits after the point in the exponent form.
    EXPECT_NEAR(x, m.x, 5e-7 * std::fabs(m.x) + 1e-12) << line;
    EXPECT_NEAR(y, m.y, 5e-7 * std::fabs(m.y) + 1e-12) << line;
    EXPECT_EQ(line.find(','), std::string::npos) << line;
  }

  // An unwritable path: the message names the file and the reason, nothing else.
  EXPECT_FALSE(trajectory->WriteTrajectoryFile(L"/proc/no-such-folder/coupler"));
  EXPECT_EQ(Texts().back(), L"Impossible d'écrire le fichier « /proc/no-such-folder/coupler.trj » : dossier introuvable.");
}

TEST_F(TrajectoryE2E, WithoutResultsNoFileIsTouched)
{
  const fs::path existing = work / "kept.trj";
  std::ofstream(existing) << "kept";
  mechanism->SetResultsValid(FALSE);
  EXPECT_FALSE(trajectory->WriteTrajectoryFile(existing.wstring()));
  EXPECT_EQ(Read(existing), "kept");
  EXPECT_FALSE(trajectory->WriteWorkbook((work / "none").wstring()));
  EXPECT_FALSE(fs::exists(work / "none.xlsx"));
}

TEST_F(TrajectoryE2E, TheWorkbookAndTheCadCurveGoThroughThePoints)
{
  ASSERT_TRUE(trajectory->WriteWorkbook((work / "coupler").wstring()));
  EXPECT_GT(fs::file_size(work / "coupler.xlsx"), 0u);
  ASSERT_TRUE(trajectory->CreateSpline());
  ASSERT_EQ(assembly.curvePoints.size(), 37u);
  EXPECT_NEAR(assembly.curvePoints[9][0], 0.158242646, 1e-9);
  assembly.refuseCurves = true;
  EXPECT_FALSE(trajectory->CreateSpline());
  EXPECT_EQ(Texts().back(), CTrajectory::kSplineFailed);
}

TEST_F(TrajectoryE2E, StoredAndReadBackItFollowsTheSamePoints)
{
  trajectory->SetEntityNames({L"Sommet1@Bielle-1"});
  const Bytes bytes = Store(*trajectory);
  CTrajectory reread;
  ASSERT_TRUE(LoadAll(reread, bytes));
  reread.ResolveReferences();
  EXPECT_EQ(reread.GetPart(), Part(L"Bielle"));
  EXPECT_EQ(reread.GetReferencePart(), Part(L"Bati"));
  EXPECT_EQ(reread.GetEntityNames(), std::vector<std::wstring>{L"Sommet1@Bielle-1"});
  EXPECT_EQ(reread.GetMissingFlags(), std::vector<std::uint16_t>{0});
  EXPECT_EQ(reread.GetFieldType(), CTrajectory::kVelocity);
  EXPECT_EQ(reread.GetScale(), 0.1);
  std::wstring label;
  EXPECT_EQ(reread.GetLabel(label), reread.GetName() + L" ( Bielle / Bati )");
  // The component renamed in the CAD program: the entity follows it.
  EXPECT_TRUE(reread.RenameReference(2, L"Bielle-1", L"Coupleur-1"));
  EXPECT_EQ(reread.GetEntityNames(), std::vector<std::wstring>{L"Sommet1@Coupleur-1"});
}

TEST_F(TrajectoryE2E, AStudyWithTrajectoriesIsReadWithItsPlacementAndWithoutRecords)
{
  // The whole mechanism stored and read again: the trajectory comes back bound, placed by
  // the frame's first record (the identity), with the same points.
  const Bytes bytes = Store(*mechanism);
  auto reread = std::make_unique<CMechanism>();
  context.mechanism = reread.get();
  ASSERT_TRUE(LoadAll(*reread, bytes));
  ASSERT_EQ(reread->GetTrajectories().GetCount(), 1);
  auto* back = dynamic_cast<CTrajectory*>(reread->GetTrajectories().GetAt(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetPlacementMatrix(), IdentityMatrix());
  context.mechanism = mechanism.get();
}

TEST_F(TrajectoryE2E, AWorkbookNameTakesTheExtensionOfItsFormatOnce)
{
  struct Case {
    const char* typed;
    const char* written;
  };
  const Case cases[] = {
      {"plain", "plain.xlsx"}, {"typed.xls", "typed.xlsx"}, {"upper.XLS", "upper.XLSX"}, {"full.xlsx", "full.xlsx"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const fs::path folder = work / ("workbook" + std::to_string(n++));
    fs::create_directories(folder);
    ASSERT_TRUE(trajectory->WriteWorkbook((folder / c.typed).wstring()));
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{c.written});
  }
}

// The four-bar's kinematic study computed, then the rocker's model put 1 cm right and 2 cm up
// of where the results have it (its centre of gravity moved): the rocker's first position is
// not where the model has it.
class TrajectoryFromTheRocker : public FourBarKinematicTest {
 protected:
  void SetUp() override
  {
    RunKinematicStudy();
    mechanism->SetResultsValid(TRUE);
    const CTvkPoint3d centre = Part(L"Balancier")->GetCentreOfGravity();
    Part(L"Balancier")->SetCentreOfGravity(CTvkPoint3d(centre.x + kShift[0], centre.y + kShift[1], centre.z));
  }
  CPart* Part(const std::wstring& name)
  {
    return dynamic_cast<CPart*>(mechanism->GetParts().FindByName(name, FALSE));
  }
  static constexpr double kShift[2] = {0.01, 0.02};
};

// A point placed by a trajectory's placement (column-major, as OpenGL takes it).
std::array<double, 3> Placed(const Matrix16& m, const double* p)
{
  std::array<double, 3> q{};
  for (int r = 0; r < 3; ++r) q[static_cast<std::size_t>(r)] = m[12 + r] + m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2];
  return q;
}

TEST_F(TrajectoryFromTheRocker, ReadAgainItIsDrawnWhereTheCouplerIs)
{
  auto coupler = std::make_shared<CTrajectory>();
  coupler->SetPart(Part(L"Bielle"));
  coupler->SetReferencePart(Part(L"Balancier"));
  coupler->SetPoint(Part(L"Bielle")->GetCentreOfGravity());
  mechanism->GetTrajectories().AddItem(coupler);
  coupler->Register(TRUE);
  // Stored and read again as a saved and reopened assembly is.
  const Bytes bytes = Store(*mechanism);
  auto reread = std::make_unique<CMechanism>();
  context.mechanism = reread.get();
  ASSERT_TRUE(LoadAll(*reread, bytes));
  ASSERT_TRUE(reread->AreResultsValid());
  auto* back = dynamic_cast<CTrajectory*>(reread->GetTrajectories().GetAt(0));
  ASSERT_NE(back, nullptr);
  CTvkTable* positions = back->GetPositionTable();
  ASSERT_NE(positions, nullptr);
  ASSERT_EQ(positions->GetRecordNumber(), 37);
  // Taken to where the first position has the rocker: back by the shift, not turned.
  const Matrix16& placement = back->GetPlacementMatrix();
  EXPECT_NEAR(placement[12], -kShift[0], 1e-9);
  EXPECT_NEAR(placement[13], -kShift[1], 1e-9);
  EXPECT_NEAR(placement[14], 0.0, 1e-9);
  for (int k : {0, 5, 10}) EXPECT_NEAR(placement[static_cast<std::size_t>(k)], 1.0, 1e-9);
  // Its first point, seen from the rocker, drawn there: the middle of B and C at t = 0.
  const Middle first = ClosedForm(0);
  const auto drawn = Placed(placement, positions->GetRecord(0) + 1);
  EXPECT_NEAR(drawn[0], first.x, 1e-9);
  EXPECT_NEAR(drawn[1], first.y, 1e-9);
  context.mechanism = mechanism.get();
}

}  // namespace
}  // namespace tvk_model_test

// The bridge against the real solver, found beside libtorvik.so.
#include "addin/bridge/library_loader.h"
#include "addin/bridge/solver_callbacks.h"
#include "addin/bridge/vorta.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "platform/texts/encoding.h"
#include "addin/model/part.h"
#include "model_fixtures.h"
#include "platform/tests/config_home.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <filesystem>

namespace tvk_model_test {
namespace {

struct InertiaCase {
  const char* what;
  std::array<double, 9> inertia;  // at the centre of gravity, global axes
  double turn;                    // base frame turned about x by this angle
};

class BridgeSolverTest : public ModelTest {
 protected:
  BridgeSolverTest()
  {
    UseFreshConfigHome();
    CLibraryLoader::ForgetInstallationFolder();
  }
  CPart* AddPart(const std::wstring& name, double x, double y)
  {
    auto* part = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
    part->SetName(name);
    part->SetMass(1.0);
    CTvkPoint3d c;
    c.SetCoord(x, y, 0.0);
    part->SetCentreOfGravity(c);
    part->SetFramePoint(c);
    CTvkMatrix3x3 inertia;
    const double diag[9] = {0.01, 0, 0, 0, 0.01, 0, 0, 0, 0.01};
    inertia.SetValue(diag);
    part->SetInertia(inertia);
    return part;
  }
  /// The mechanism sent to the solver and a kinematic study of `positions` set up, its first
  /// link turned uniformly 3 rad in 1 s; a step that fails fails the test.
  static void StartDrivenStudy(CTvkVorta& bridge, int positions);
  /// Spins a rotor on a pivot, computed by the solver working in `folder` under `name`, and
  /// checks its kinetic energy; the solver's study file then lands in that folder.
  void SpinAndCheck(const InertiaCase& k, const std::filesystem::path& folder = std::filesystem::absolute("."),
                    const std::wstring& name = L"rotor");
  CLink* AddPivot(const std::wstring& name, CPart* a, CPart* b, double x, double y)
  {
    auto* link = static_cast<CLink*>(mechanism->GetLinks().Add(std::make_shared<CLink>()));
    link->SetKind(14, FALSE);
    link->SetName(name);
    link->SetPart(0, a);
    link->SetPart(1, b);
    CTvkPoint3d p;
    p.SetCoord(x, y, 0.0);
    link->SetPoint(p);
    // Pivot axis z: the frame's first axis, as the joint rotates about its x.
    const double axes[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    CTvkMatrix3x3 m;
    m.SetValue(axes);
    link->SetOrientation(m);
    return link;
  }
};

TEST_F(BridgeSolverTest, AFourBarIsOneClosedChainOfItsFourPivotsWithHyperstatismThree)
{
  CPart* frame = AddPart(L"Bâti", 0, 0);
  CPart* crank = AddPart(L"Manivelle", 0, 0.5);
  CPart* rod = AddPart(L"Bielle", 1, 1);
  CPart* rocker = AddPart(L"Balancier", 2, 0.5);
  AddPivot(L"A", frame, crank, 0, 0);
  AddPivot(L"B", crank, rod, 0, 1);
  AddPivot(L"C", rod, rocker, 2, 1);
  AddPivot(L"D", rocker, frame, 2, 0);
  {
    CTvkVorta bridge(mechanism.get(), std::filesystem::absolute(".").string(), L"quatre");
    ASSERT_TRUE(bridge.IsReady());
    int open = -1, closed = -1;
    ASSERT_EQ(bridge.GetChainCounts(open, closed), 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(open, 0);
    std::vector<std::int32_t> links;
    ASSERT_EQ(bridge.GetSimpleStructure(0, links), 4);
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(bridge.AnalyseHyperstatism(nullptr, 0, false), 3);
  }
  EXPECT_EQ(CCurveRegister::Count(), 0);
}

TEST_F(BridgeSolverTest, ASinglePivotIsIsostatic)
{
  CPart* frame = AddPart(L"Bâti", 0, 0);
  CPart* crank = AddPart(L"Manivelle", 0, 0.5);
  AddPivot(L"A", frame, crank, 0, 0);
  CTvkVorta bridge(mechanism.get(), std::filesystem::absolute(".").string(), L"pivot");
  ASSERT_TRUE(bridge.IsReady());
  EXPECT_EQ(bridge.AnalyseHyperstatism(nullptr, 0, false), 0);
  ASSERT_FALSE(messages->Messages().empty());
  EXPECT_EQ(messages->Messages().back().text, L"Le mécanisme est isostatique\nCette analyse est inutile");
}

template <class F>
F Bound(void* module, const char* name)
{
  return reinterpret_cast<F>(dlsym(module, name));
}

void BridgeSolverTest::StartDrivenStudy(CTvkVorta& bridge, int positions)
{
  ASSERT_TRUE(bridge.IsReady());
  analyse_struct analysis{};
  ASSERT_TRUE(bridge.ResetModel());
  ASSERT_TRUE(bridge.TransferModel());
  ASSERT_TRUE(bridge.AnalysePreliminaire(analysis));
  ASSERT_EQ(analysis.degre_mobilite, 1);
  void* solver = bridge.GetModule();
  type_etude_struct study{positions, etude_cinematique, 1.0};
  Bound<decltype(&ajoute_type_etude)>(solver, "ajoute_type_etude")(&study);
  mobilite_struct motion{};
  ASSERT_EQ(Bound<decltype(&info_mobilite)>(solver, "info_mobilite")(1, &motion), 0);
  motion.position_initiale = 0.0;
  motion.position_finale = 3.0;  // uniform: 3 rad in 1 s
  motion.vitesse_initiale = 3.0;
  motion.type_mouvement = 0;
  ASSERT_EQ(Bound<decltype(&ajoute_mobilite)>(solver, "ajoute_mobilite")(1, &motion), 0);
  ASSERT_EQ(Bound<decltype(&init_calcul)>(solver, "init_calcul")(), 0);
  ASSERT_EQ(Bound<decltype(&verification_donnees)>(solver, "verification_donnees")(&analysis), 0);
}

void BridgeSolverTest::SpinAndCheck(const InertiaCase& k, const std::filesystem::path& folder, const std::wstring& name)
{
  CPart* frame = AddPart(L"Bâti", 0, 0);
  CPart* rotor = AddPart(L"Rotor", 0.3, 0.1);
  const double* ig = k.inertia.data();
  CTvkMatrix3x3 inertia;
  inertia.SetValue(ig);
  rotor->SetInertia(inertia);
  rotor->SetMass(2.0);
  CTvkPoint3d origin;
  origin.SetCoord(-0.1, 0.4, 0.2);
  rotor->SetFramePoint(origin);
  const double c = std::cos(k.turn), s = std::sin(k.turn);
  const double axes[9] = {1, 0, 0, 0, c, s, 0, -s, c};
  CTvkMatrix3x3 base;
  base.SetValue(axes);
  rotor->SetFrameMatrix(base);
  AddPivot(L"A", frame, rotor, 0, 0);

  CTvkVorta bridge(mechanism.get(), folder.string(), name);
  StartDrivenStudy(bridge, 10);
  if (HasFatalFailure()) return;
  void* solver = bridge.GetModule();
  ASSERT_EQ(Bound<decltype(&position_suivante)>(solver, "position_suivante")(0, nullptr), 0);
  res_piece_struct result{};
  Bound<decltype(&resultats_piece)>(solver, "resultats_piece")(2, &result);
  double w[3], v[3];
  std::memcpy(w, result.vitesse_angulaire, sizeof w);
  std::memcpy(v, result.vitesse, sizeof v);
  ASSERT_GT(std::abs(w[2]), 1e-6);
  double iw = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) iw += w[i] * ig[i * 3 + j] * w[j];
  const double expected = 0.5 * 2.0 * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + 0.5 * iw;
  EXPECT_NEAR(w[2] * w[2], 9.0, 1e-9);
  EXPECT_NEAR(result.energie_cinetique, expected, 1e-9 * std::max(1.0, expected));
  // ½·Izz·9 for the spin alone: the tensor term about z reached the solver unchanged.
  EXPECT_NEAR(result.energie_cinetique - 0.5 * 2.0 * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 4.5 * ig[8], 1e-9);
  const std::filesystem::path studyFile = folder / tvk::WidePath(name + L".vsc");
  std::filesystem::remove(studyFile);
  Bound<decltype(&enregistrement_conditions_initiales)>(solver, "enregistrement_conditions_initiales")();
  EXPECT_TRUE(std::filesystem::is_regular_file(studyFile)) << studyFile;
}

// Two wheels of module 2 mm, Z1 = 30 on frame pivot A (the first link, driven) and Z2 = 50 on
// frame pivot B, meshed by a gear pair whose frame stands at the pitch point with its first
// axis along the wheels' axes and its second from wheel I's centre to the pitch point. Rolling
// without slip: outside, ω2 / ω1 = −Z1 / Z2 (the other way); inside a ring, the same way and
// ω2 / ω1 = +Z1 / Z2 when the ring is wheel II, +Z1 / Z2 with Z1 = 50 when wheel I is the ring.
TEST_F(BridgeSolverTest, AnInternalGearPairTurnsItsWheelsTheSameWayInTheRatioOfTheirTeeth)
{
  constexpr double kModule = 0.002;
  const struct {
    const char* what;
    int teeth1, teeth2;
    int external;
    double ratio;  // ω of wheel II over ω of wheel I
  } cases[] = {
      {"outside", 30, 50, 1, -30.0 / 50.0},
      {"inside, wheel II the ring", 30, 50, 0, 30.0 / 50.0},
      {"inside, wheel I the ring", 50, 30, 0, 50.0 / 30.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mechanism->GetLinks().DeleteAll();
    mechanism->GetParts().DeleteAll();
    const double r1 = kModule * c.teeth1 / 2, r2 = kModule * c.teeth2 / 2;
    // Wheel II's centre on the line from wheel I's centre through the pitch point.
    const double centre2 = c.external != 0 ? r1 + r2 : r1 - r2;
    CPart* frame = AddPart(L"Bâti", 0, 0);
    CPart* first = AddPart(L"Roue I", 0, 0);
    CPart* second = AddPart(L"Roue II", centre2, 0);
    AddPivot(L"A", frame, first, 0, 0);
    AddPivot(L"B", frame, second, centre2, 0);
    CLink* pair = AddPivot(L"Engrenage", first, second, r1, 0);
    pair->SetKind(18, FALSE);
    auto* gear = dynamic_cast<CPignonRoueData*>(pair->GetData());
    ASSERT_NE(gear, nullptr);
    gear->SetPinionRadius(r1);
    gear->SetWheelRadius(r2);
    gear->SetExternal(c.external);
    gear->SetPressureAngle(20.0);
    gear->SetHelixAngle(0.0);
    CTvkVorta bridge(mechanism.get(), std::filesystem::absolute(".").string(), L"engrenage");
    StartDrivenStudy(bridge, 10);
    if (HasFatalFailure()) return;
    void* solver = bridge.GetModule();
    for (int n = 1; n <= 10; ++n) {
      ASSERT_EQ(Bound<decltype(&position_suivante)>(solver, "position_suivante")(0, nullptr), 0) << n;
      res_piece_struct wheel1{}, wheel2{};
      Bound<decltype(&resultats_piece)>(solver, "resultats_piece")(2, &wheel1);
      Bound<decltype(&resultats_piece)>(solver, "resultats_piece")(3, &wheel2);
      // The solver drives whichever pivot it chose as the motion's joint, 3 rad/s.
      ASSERT_NEAR(std::max(std::abs(wheel1.vitesse_angulaire[2]), std::abs(wheel2.vitesse_angulaire[2])), 3.0, 1e-9)
          << n;
      EXPECT_NEAR(wheel2.vitesse_angulaire[2] / wheel1.vitesse_angulaire[2], c.ratio, 1e-9) << n;
    }
  }
}

TEST_F(BridgeSolverTest, KineticEnergyUsesTheModelInertiaWhateverTheBaseFrame)
{
  const InertiaCase cases[] = {
      // A full tensor whose largest principal moment is not about z, on a turned base frame.
      {"full tensor, turned frame", {0.8, 0.05, 0.02, 0.05, 0.2, -0.03, 0.02, -0.03, 0.5}, 0.7},
      // Principal moments not in ascending axis order stay on their axes.
      {"principal moments 5, 1, 3", {5.0, 0, 0, 0, 1.0, 0, 0, 0, 3.0}, 0.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    mechanism->GetLinks().DeleteAll();
    mechanism->GetParts().DeleteAll();
    SpinAndCheck(k);
  }
}

// An assembly in a folder whose path is 240 bytes, its study folder ("{GUID}") inside it and a
// mechanism named with 60 bytes: past the solver's 256-byte path fields, the study computes
// there all the same.
TEST_F(BridgeSolverTest, AStudyInAFolderLongerThanTheSolversPathFieldComputes)
{
  constexpr std::size_t kFolderBytes = 240, kNameBytes = 60, kLongestComponent = 100;
  const std::filesystem::path top = std::filesystem::absolute("long-study-folder");
  std::filesystem::remove_all(top);
  std::filesystem::path folder = top;
  ASSERT_LT(folder.string().size() + 2, kFolderBytes);
  while (folder.string().size() < kFolderBytes) {
    const std::size_t room = kFolderBytes - folder.string().size() - 1;  // after the '/'
    folder /= std::string(room > kLongestComponent + 20 ? kLongestComponent : room, 'd');
  }
  ASSERT_EQ(folder.string().size(), kFolderBytes);
  const std::filesystem::path studyFolder = folder / "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}";
  std::filesystem::create_directories(studyFolder);
  const std::wstring name = L"mecanisme-" + std::wstring(kNameBytes - 10, L'n');
  SpinAndCheck({"principal moments 1, 1, 2", {1.0, 0, 0, 0, 1.0, 0, 0, 0, 2.0}, 0.0}, studyFolder, name);
  EXPECT_TRUE(messages->Messages().empty()) << tvk::WideToUtf8(messages->Messages().front().text);
  std::filesystem::remove_all(top);
}

TEST_F(BridgeSolverTest, ChainBuffersAreSizedFromTheSolverLengths)
{
  // A ring of 40 parts joined by 40 pivots: one closed chain longer than 32 links.
  constexpr int kCount = 40;
  std::vector<CPart*> parts;
  for (int i = 0; i < kCount; ++i) {
    const double angle = 2 * 3.141592653589793 * i / kCount;
    parts.push_back(AddPart(L"P" + std::to_wstring(i), std::cos(angle), std::sin(angle)));
  }
  for (int i = 0; i < kCount; ++i) {
    const double angle = 2 * 3.141592653589793 * (i + 0.5) / kCount;
    AddPivot(L"L" + std::to_wstring(i), parts[i], parts[(i + 1) % kCount], std::cos(angle), std::sin(angle));
  }
  CTvkVorta bridge(mechanism.get(), std::filesystem::absolute(".").string(), L"anneau");
  ASSERT_TRUE(bridge.IsReady());
  int open = -1, closed = -1;
  ASSERT_EQ(bridge.GetChainCounts(open, closed), 1);
  ASSERT_EQ(closed, 1);
  std::vector<std::int32_t> links;
  ASSERT_EQ(bridge.GetSimpleStructure(0, links), kCount);
  std::sort(links.begin(), links.end());
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(links[static_cast<std::size_t>(i)], i + 1);
  EXPECT_EQ(bridge.GetSimpleStructure(1, links), -1);
}

TEST_F(BridgeSolverTest, ARefusedLoadFailsTheTransferNamingIt)
{
  CPart* frame = AddPart(L"Bâti", 0, 0);
  CPart* crank = AddPart(L"Manivelle", 0, 0.5);
  AddPivot(L"A", frame, crank, 0, 0);
  auto* load = static_cast<CLoad*>(mechanism->GetLoads().Add(std::make_shared<CLoad>()));
  load->SetKind(27, FALSE);
  load->SetName(L"Couple");  // acts on no link
  CTvkVorta bridge(mechanism.get(), std::filesystem::absolute(".").string(), L"refus");
  ASSERT_TRUE(bridge.ResetModel());
  EXPECT_FALSE(bridge.TransferModel());
  const std::wstring text = messages->Messages().back().text;
  EXPECT_NE(text.find(L"Effort Couple moteur \"Couple\""), std::wstring::npos) << tvk::WideToUtf8(text);
}

TEST_F(BridgeSolverTest, ARefusedLinkFailsTheTransferNamingIt)
{
  CPart* frame = AddPart(L"Bâti", 0, 0);
  CPart* crank = AddPart(L"Manivelle", 0, 0.5);
  AddPivot(L"A", frame, crank, 0, 0);
  CLink* bad = AddPivot(std::wstring(150, L'n'), frame, crank, 1, 0);
  (void)bad;
  CTvkVorta bridge(mechanism.get(), std::filesystem::absolute(".").string(), L"refus");
  ASSERT_TRUE(bridge.IsReady());
  EXPECT_TRUE(bridge.ResetModel());
  EXPECT_FALSE(bridge.TransferModel());
  EXPECT_NE(messages->Messages().back().text.find(L"Liaison Pivot"), std::wstring::npos);
}

}  // namespace
}  // namespace tvk_model_test

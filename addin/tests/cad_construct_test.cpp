// Mates and their analysis, the automatic construction of the example mechanisms (each computed
// with the driven motions its analysis proposes) and the rebuild commands.
#include "addin/cad/cam_utility.h"
#include "addin/cad/contact_mate_offer.h"
#include "addin/bridge/library_loader.h"
#include "addin/bridge/vorta.h"
#include "addin/model/constructor.h"
#include "addin/cad/document_assembly.h"
#include "addin/cad/mate.h"
#include "addin/cad/mate_analyser.h"
#include "addin/cad/selection_analyser.h"
#include "addin/cad/entity_names.h"
#include "addin/cad/entity_analyser.h"
#include "addin/services/model_context.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/linksloads/linkdata.h"
#include "platform/texts/encoding.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/model/result_file.h"
#include "cad_fixtures.h"
#include "four_bar_fixture.h"
#include "platform/tests/config_home.h"
#include "platform/texts/encoding.h"
#include "platform/cad/contact_mates.h"
#include "platform/cad/definition.h"
#include "platform/cad/math.h"
#include "platform/ui/message_service.h"

#include <cmath>
#include <functional>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <numbers>

namespace tvk_model_test {

namespace {

/// A record: point, axis, radius, extent, second axis.
CTvkMate::Geometry Record(std::array<double, 3> p, std::array<double, 3> a, double r = 0.0, double extent = 0.0,
                          std::array<double, 3> s = {0, 0, 1})
{
  return {p[0], p[1], p[2], a[0], a[1], a[2], r, 0.0, extent, s[0], s[1], s[2]};
}

std::unique_ptr<CTvkMate> MakeMate(int type, int code0, const CTvkMate::Geometry& g0, int code1,
                                   const CTvkMate::Geometry& g1, bool swapped = false)
{
  auto mate = std::make_unique<CTvkMate>();
  mate->SetType(type);
  mate->SetEntityName(0, swapped ? L"B<1>" : L"A<1>");
  mate->SetEntityName(1, swapped ? L"A<1>" : L"B<1>");
  mate->IsBetween(L"A<1>", L"B<1>");
  mate->SetEntityGeometry(0, code0, g0.data());
  mate->SetEntityGeometry(1, code1, g1.data());
  return mate;
}

/// Restores the global options when a test ends.
class OptionsGuard {
 public:
  OptionsGuard() : m_saved(COptions::GetData()) {}
  ~OptionsGuard() { COptions::GetData().CopyFrom(m_saved); }

 private:
  COptionsData m_saved;
};

}  // namespace

TEST(MateTest, CombinationKindsFollowTheTableInEitherOrder)
{
  struct Case {
    int type, code0, code1, kind;
  } cases[] = {
      {0, 3, 0, 8}, {0, 0, 3, 8}, {0, 3, 4, 1}, {1, 4, 4, 16}, {1, 0, 4, 17}, {3, 1, 3, 14},
      {4, 4, 3, 19}, {10, 4, 4, 34}, {13, 3, 4, 40}, {9, 4, 3, 35}, {8, 3, 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CTvkMate::CombinationOf(c.type, c.code0, c.code1), c.kind) << c.type << " " << c.code0 << " " << c.code1;
  }
  EXPECT_EQ(CTvkMate::CombinationName(8), L"Coincident Plane / Point");
  EXPECT_EQ(CTvkMate::CombinationName(37), L"TODO");
}

TEST(MateTest, FramesOfConcentricGearRackAndCamMates)
{
  CTvkPoint3d o;
  CTvkMatrix3x3 f;
  // Concentric cylinders of extents 30 and 10 mm: the frame of the 10 mm one.
  auto concentric = MakeMate(1, 4, Record({0, 0, 0.015}, {0, 0, 1}, 0.005, 0.03), 4,
                             Record({0, 0, 0.035}, {0, 0, 1}, 0.005, 0.01));
  ASSERT_TRUE(concentric->ComputeFrame(o, f));
  EXPECT_NEAR(o[2], 0.035, 1e-12);
  // Gears 100 mm apart with values 1 and 3: A 75, B 25, external, origin 75 from entity 0.
  auto gear = MakeMate(10, 4, Record({0, 0, 0}, {0, 0, 1}, 0.075), 4, Record({0.1, 0, 0}, {0, 0, 1}, 0.025));
  gear->SetDistance(1.0);
  gear->SetSecondValue(3.0);
  ASSERT_TRUE(gear->ComputeFrame(o, f));
  EXPECT_NEAR(gear->GetValue(0), 0.075, 1e-12);
  EXPECT_NEAR(gear->GetValue(1), 0.025, 1e-12);
  EXPECT_EQ(gear->GetExternalFlag(), 1);
  EXPECT_NEAR(o[0], 0.075, 1e-12);
  // Coaxial gears: no frame.
  auto coaxial = MakeMate(10, 4, Record({0, 0, 0}, {0, 0, 1}, 0.075), 4, Record({0, 0, 0.02}, {0, 0, 1}, 0.025));
  coaxial->SetDistance(1.0);
  coaxial->SetSecondValue(3.0);
  EXPECT_FALSE(coaxial->ComputeFrame(o, f));
  // A rack face in either entity order: its radius as A, the pitch point on the face below the
  // pinion, Y towards the face and the travel Z along the face, across the pinion's axis.
  for (const bool pinionFirst : {true, false}) {
    const auto pinion = Record({0, 0, 0}, {0, 0, 1}, 0.005);
    const auto rack = Record({0, -0.005, 0}, {0, 1, 0}, 0.0, 0.0, {1, 0, 0});
    auto mate = pinionFirst ? MakeMate(13, 4, pinion, 3, rack) : MakeMate(13, 3, rack, 4, pinion);
    EXPECT_TRUE(mate->ComputeFrame(o, f)) << pinionFirst;
    EXPECT_NEAR(mate->GetValue(0), 0.005, 1e-12) << pinionFirst;
    EXPECT_NEAR(o[0], 0.0, 1e-12) << pinionFirst;
    EXPECT_NEAR(o[1], -0.005, 1e-12) << pinionFirst;
    EXPECT_NEAR(f(0, 2), -1.0, 1e-12) << pinionFirst;
    EXPECT_NEAR(f(1, 1), -1.0, 1e-12) << pinionFirst;
    EXPECT_NEAR(std::fabs(f(2, 0)), 1.0, 1e-12) << pinionFirst;
  }
  // A cam-follower mate reports no frame, whatever the values held before.
  auto cam = MakeMate(9, 4, Record({0, 0, 0}, {0, 0, 1}, 0.04), 3, Record({0, 0.05, 0}, {0, 1, 0}));
  o = CTvkPoint3d(1, 2, 3);
  EXPECT_FALSE(cam->ComputeFrame(o, f));
  CMateAnalyser analyser(CMateAnalyser::kAnyKind, CTvkConstructor::GetMateAnalysisOptions());
  analyser.AddEntity(cam.get());
  EXPECT_EQ(analyser.Analyse(0), 1);
  EXPECT_EQ(analyser.GetResultCount(), 0);
}

TEST(MateAnalyserTest, CrossingPlanesMakeASliderOrTwoPlanarContacts)
{
  OptionsGuard guard;
  auto bottom = MakeMate(0, 3, Record({0, 0, 0}, {0, 0, 1}, 0, 0, {1, 0, 0}), 3,
                         Record({0, 0, 0}, {0, 0, -1}, 0, 0, {1, 0, 0}));
  auto side = MakeMate(0, 3, Record({0, 0.02, 0}, {0, 1, 0}, 0, 0, {1, 0, 0}), 3,
                       Record({0, 0.02, 0}, {0, -1, 0}, 0, 0, {1, 0, 0}));
  for (const int detect : {1, 0}) {
    COptions::GetData().detectSliders = detect;
    CMateAnalyser analyser(CMateAnalyser::kAnyKind, CTvkConstructor::GetMateAnalysisOptions());
    analyser.AddEntity(bottom.get());
    analyser.AddEntity(side.get());
    ASSERT_EQ(analyser.Analyse(0), 1);
    double r[19];
    if (detect != 0) {
      ASSERT_EQ(analyser.GetResultCount(), 1);
      analyser.GetResult(r, 0);
      EXPECT_EQ(r[12], 16);
      EXPECT_NEAR(std::fabs(r[3]), 1.0, 1e-12);  // X along the planes' intersection
    } else {
      ASSERT_EQ(analyser.GetResultCount(), 2);
      for (int i = 0; i < 2; ++i) {
        analyser.GetResult(r, i);
        EXPECT_EQ(r[12], 12);
      }
    }
  }
  // Perpendicular gears make a bevel gear.
  auto bevel = MakeMate(10, 4, Record({0, 0, 0}, {0, 0, 1}, 0.05), 4, Record({0, 0.1, 0.1}, {0, 1, 0}, 0.05));
  bevel->SetDistance(1.0);
  bevel->SetSecondValue(1.0);
  COptions::GetData().createGears = 1;
  CMateAnalyser analyser(CMateAnalyser::kAnyKind, CTvkConstructor::GetMateAnalysisOptions());
  analyser.AddEntity(bevel.get());
  analyser.Analyse(0);
  ASSERT_EQ(analyser.GetResultCount(), 1);
  double r[19];
  analyser.GetResult(r, 0);
  EXPECT_EQ(r[12], 35);
  EXPECT_EQ(CLink::GetKindName(35), L"Engrenage conique");
}

/// An example assembly opened with the model's context over it, the options restored at the
/// end.
class ConstructTest : public ExampleModelFixture {
 protected:
  // The belt example built, then a belt link by objects on the two pulleys' sides (their
  // marked names in `first` and `second`), verified.
  CLink* AddBeltOnThePulleys(std::wstring& first, std::wstring& second)
  {
    CTvkConstructor(&mechanism).BuildAll(true);
    EXPECT_EQ(mechanism.GetLinks().GetCount(), 2);  // two pivots: no mate makes a belt
    first = Mark("Poulie1-1", "side");
    second = Mark("Poulie2-1", "side");
    auto* belt = static_cast<CLink*>(mechanism.GetLinks().Add(std::make_shared<CLink>()));
    belt->SetKind(60, FALSE);
    belt->SetName(L"Lien souple3");
    belt->SetPart(0, Part(1));
    belt->SetPart(1, Part(2));
    belt->GetData()->SetDefinitionMode(1);
    belt->GetData()->SetEntityNames({first, second});
    belt->Verify();
    return belt;
  }

  OptionsGuard guard;
};

TEST_F(ConstructTest, TheFourBarGetsFourPartsAndFourPivots)
{
  Open("four-bar");
  mechanism.GetLoads().GetGravity().SetVector(CTvkVector3d(0, -9.81, 0));
  CTvkConstructor constructor(&mechanism);
  ASSERT_EQ(constructor.BuildAll(true), 1);
  ASSERT_EQ(mechanism.GetParts().GetCount(), 4);
  const wchar_t* parts[] = {L"Bati<1>", L"Manivelle<1>", L"Bielle<1>", L"Balancier<1>"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Part(i)->GetName(), parts[i]);
  struct Expected {
    const wchar_t* name;
    double x, y;
    const wchar_t* part1;
    const wchar_t* part2;
  } links[] = {
      {L"Pivot1", 0.0, 0.0, L"Bati<1>", L"Manivelle<1>"},
      {L"Pivot2", 0.3, 0.0, L"Bati<1>", L"Balancier<1>"},
      {L"Pivot3", 0.1, 0.0, L"Manivelle<1>", L"Bielle<1>"},
      {L"Pivot4", 0.35, 0.244948974278318, L"Bielle<1>", L"Balancier<1>"},
  };
  ASSERT_EQ(mechanism.GetLinks().GetCount(), 4);
  for (int i = 0; i < 4; ++i) {
    CLink* link = Link(i);
    EXPECT_EQ(link->GetName(), links[i].name);
    EXPECT_EQ(link->GetKind(), 14);
    EXPECT_EQ(link->GetPartName(0), links[i].part1);
    EXPECT_EQ(link->GetPartName(1), links[i].part2);
    EXPECT_NEAR(link->GetPoint()[0], links[i].x, 1e-9) << i;
    EXPECT_NEAR(link->GetPoint()[1], links[i].y, 1e-9) << i;
    EXPECT_NEAR(std::fabs(link->GetOrientation()(0, 2)), 1.0, 1e-12) << i;
    EXPECT_EQ(link->GetData()->GetEntityNames().size(), 2u) << i;
  }
  // Pivot1's cylinders are of equal height: the first one's middle, in the frame plate.
  EXPECT_NEAR(Link(0)->GetPoint()[2], 0.005, 1e-9);
  // A weight per part.
  EXPECT_EQ(mechanism.GetLoads().GetCount(), 4);
}

/// A tree window that records its wait windows: the animation asked for, and how many parts
/// and links the mechanism held when each went.
class WaitRecorder : public RecordingNotifier {
 public:
  struct Wait {
    int animation;
    int partsAtEnd = -1, linksAtEnd = -1;
  };
  explicit WaitRecorder(CMechanism& mechanism) : m_mechanism(mechanism) {}
  std::shared_ptr<void> ShowWaitWindow(int animation) override
  {
    waits.push_back({animation});
    const std::size_t index = waits.size() - 1;
    return std::shared_ptr<void>(nullptr, [this, index](void*) {
      waits[index].partsAtEnd = m_mechanism.GetParts().GetCount();
      waits[index].linksAtEnd = m_mechanism.GetLinks().GetCount();
    });
  }
  std::vector<Wait> waits;

 private:
  CMechanism& m_mechanism;
};

// Each construction shows the wait window "Construction du mécanisme ..." (animation 0) for
// its whole call, once: it goes only after the last part and link were made. The links-only
// rebuild asks for it with its wait flag; the links built by BuildAll show no second one.
TEST_F(ConstructTest, EveryConstructionShowsItsWaitWindowForTheWholeCall)
{
  struct Case {
    const char* what;
    std::function<void(CMechanism&)> run;
    int waits, parts, links;
  };
  const Case cases[] = {
      {"BuildAll with the links", [](CMechanism& m) { CTvkConstructor(&m).BuildAll(true); }, 1, 4, 4},
      {"BuildAll, parts only", [](CMechanism& m) { CTvkConstructor(&m).BuildAll(false); }, 1, 4, 0},
      {"BuildLinks with the wait flag", [](CMechanism& m) {
         CTvkConstructor(&m).BuildAll(false);
         CTvkConstructor(&m).BuildLinks(true);
       }, 2, 4, 4},
      {"BuildLinks without it", [](CMechanism& m) {
         CTvkConstructor(&m).BuildAll(false);
         CTvkConstructor(&m).BuildLinks(false);
       }, 1, 4, 0},
      {"the links-only rebuild", [](CMechanism& m) {
         CTvkConstructor(&m).BuildAll(false);
         m.RebuildLinks();
       }, 2, 4, 4},
  };
  Open("four-bar");
  for (const Case& c : cases) {
    mechanism.Delete();
    WaitRecorder tree(mechanism);
    model.notifier = &tree;
    c.run(mechanism);
    model.notifier = nullptr;
    ASSERT_EQ(static_cast<int>(tree.waits.size()), c.waits) << c.what;
    const WaitRecorder::Wait& last = tree.waits.back();
    EXPECT_EQ(last.animation, CTvkConstructor::kConstructionWaitKind) << c.what;
    EXPECT_EQ(last.partsAtEnd, c.parts) << c.what;
    EXPECT_EQ(last.linksAtEnd, c.links) << c.what;
  }
  EXPECT_EQ(CTvkConstructor::kConstructionWaitKind, 0);
}

TEST_F(ConstructTest, OptionsAndConfigurationsChangeTheLinks)
{
  Open("four-bar");
  COptions::GetData().detectPivots = 0;
  ASSERT_EQ(mechanism.Rebuild(TRUE), 1);
  int sliding = 0, planar = 0;
  for (int i = 0; i < mechanism.GetLinks().GetCount(); ++i) {
    sliding += Link(i)->GetKind() == 15;
    planar += Link(i)->GetKind() == 12;
  }
  EXPECT_EQ(sliding, 4);
  EXPECT_EQ(planar, 4);

  COptions::GetData().detectPivots = 1;
  ASSERT_TRUE(document->ShowConfiguration("Sans balancier"));
  messages->QueueAnswer(tvk::ui::ButtonYes);
  ASSERT_EQ(mechanism.Rebuild(TRUE), 1);
  EXPECT_EQ(mechanism.GetParts().GetCount(), 3);
  EXPECT_EQ(mechanism.GetLinks().GetCount(), 2);
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, L"Le mécanisme en cours sera perdu, continuer ?");

  // No changes nothing.
  messages->QueueAnswer(tvk::ui::ButtonNo);
  ASSERT_TRUE(document->ShowConfiguration("Défaut"));
  EXPECT_EQ(mechanism.Rebuild(TRUE), 1);
  EXPECT_EQ(mechanism.GetParts().GetCount(), 3);
}

TEST_F(ConstructTest, SliderCrankAndGears)
{
  Open("slider-crank");
  CTvkConstructor(&mechanism).BuildAll(true);
  ASSERT_EQ(mechanism.GetLinks().GetCount(), 4);
  const wchar_t* names[] = {L"Pivot1", L"Glissière2", L"Pivot3", L"Pivot4"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Link(i)->GetName(), names[i]);
  EXPECT_NEAR(std::fabs(Link(1)->GetOrientation()(0, 0)), 1.0, 1e-12);

  mechanism.Delete();
  Open("gear-pair");
  CTvkConstructor(&mechanism).BuildAll(true);
  ASSERT_EQ(mechanism.GetLinks().GetCount(), 3);
  EXPECT_EQ(Link(0)->GetName(), L"Pivot1");
  EXPECT_EQ(Link(1)->GetName(), L"Pivot2");
  EXPECT_EQ(Link(2)->GetName(), L"Pignon / roue3");
  auto* gear = static_cast<CPignonRoueData*>(Link(2)->GetData());
  EXPECT_NEAR(*gear->GetPinionRadius(), 0.075, 1e-9);
  EXPECT_NEAR(*gear->GetWheelRadius(), 0.025, 1e-9);
  EXPECT_EQ(gear->IsExternal(), 1);

  COptions::GetData().createGears = 0;
  messages->QueueAnswer(tvk::ui::ButtonYes);
  mechanism.Rebuild(TRUE);
  ASSERT_EQ(mechanism.GetLinks().GetCount(), 3);
  EXPECT_EQ(Link(2)->GetName(), L"Friction cylindrique3");
}

TEST_F(ConstructTest, RebuildingLinksKeepsThePartsAndAsksFirst)
{
  Open("four-bar");
  EXPECT_EQ(mechanism.RebuildLinks(), 0);
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, L"Pas de pièces détectées !!!");
  CTvkConstructor(&mechanism).BuildAll(true);
  CPart* frame = Part(0);
  messages->QueueAnswer(tvk::ui::ButtonYes);
  EXPECT_EQ(mechanism.RebuildLinks(), 1);
  EXPECT_EQ(messages->Messages().back().text, L"Seules les pièces du mécanisme seront conservées");
  EXPECT_EQ(Part(0), frame);
  EXPECT_EQ(mechanism.GetLinks().GetCount(), 4);
  EXPECT_EQ(Link(0)->GetName(), L"Pivot1");

  // The collections' own commands: the links again, then the parts alone.
  messages->QueueAnswer(tvk::ui::ButtonYes);
  mechanism.GetLinks().OnCommand(kCmdAutoBuild, nullptr);
  EXPECT_EQ(mechanism.GetLinks().GetCount(), 4);
  messages->QueueAnswer(tvk::ui::ButtonYes);
  mechanism.GetParts().OnCommand(kCmdAutoBuild, nullptr);
  EXPECT_EQ(mechanism.GetParts().GetCount(), 4);
  EXPECT_EQ(mechanism.GetLinks().GetCount(), 0);
}

TEST_F(ConstructTest, TheBuiltFourBarHasMobilityOneAndHyperstatismThreeInTheSolver)
{
  UseFreshConfigHome();
  CLibraryLoader::ForgetInstallationFolder();
  Open("four-bar");
  CTvkConstructor(&mechanism).BuildAll(true);
  ASSERT_EQ(mechanism.GetLinks().GetCount(), 4);
  CTvkVorta bridge(&mechanism, std::filesystem::absolute(".").string(), L"quatre");
  ASSERT_TRUE(bridge.IsReady());
  analyse_struct analysis{};
  ASSERT_TRUE(bridge.ResetModel());
  ASSERT_TRUE(bridge.TransferModel());
  ASSERT_TRUE(bridge.AnalysePreliminaire(analysis));
  EXPECT_EQ(analysis.degre_mobilite, 1);
  EXPECT_EQ(analysis.degre_hyperstaticite, 3);
  int open = -1, closed = -1;
  ASSERT_EQ(bridge.GetChainCounts(open, closed), 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(open, 0);
}

// Every bundled assembly after "Construction automatique": the solver's analysis, the driven
// motions it proposes as the calculation window takes them, the window's study as proposed
// computed with them, then a kinematic study of 12 positions.
TEST_F(ConstructTest, EveryExampleComputesTheDrivenMotionsItsAnalysisProposes)
{
  UseFreshConfigHome();
  CLibraryLoader::ForgetInstallationFolder();
  struct Case {
    const char* example;
    std::vector<std::wstring> proposed;  // the links of the proposed driven motions, in order
    double travel = 0.0;  // the last part's travel along x in the kinematic study, when checked
  } const cases[] = {
      {"belt", {L"Pivot2", L"Pivot1"}},
      {"cam", {L"Glissière2", L"Pivot1"}},
      {"gear-pair", {L"Pivot2"}},
      // The pinion of radius 5 mm turned once moves the rack by its pitch circle.
      {"rack", {L"Pivot1"}, 2.0 * std::numbers::pi * 0.005},
      {"slider-crank", {L"Pivot3"}},
      {"four-bar", {L"Pivot3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    mechanism.Delete();
    Open(c.example);
    ASSERT_EQ(CTvkConstructor(&mechanism).BuildAll(true), 1);
    const std::wstring base = L"exemple-" + tvk::Utf8ToWide(c.example);
    const std::filesystem::path folder = std::filesystem::absolute(".");
    std::filesystem::remove(folder / (base + L".vsc"));
    std::filesystem::remove(folder / (base + L".tsc"));
    CTvkVorta bridge(&mechanism, folder.string(), base);
    ASSERT_TRUE(bridge.IsReady());
    ASSERT_TRUE(bridge.PrepareConditions(true));
    CTvkAnalyzeCondition& condition = *bridge.GetCondition();
    ASSERT_EQ(condition.GetMobilityDegree(), static_cast<int>(c.proposed.size()));
    for (int i = 0; i < condition.GetMobilityDegree(); ++i) {
      CMotionCondition* motion = nullptr;
      condition.GetMotion(i, motion);
      ASSERT_NE(motion, nullptr);
      EXPECT_EQ(Link(static_cast<int>(motion->link))->GetName(), c.proposed[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(DriveRun(condition), 0) << "the window's study, kind " << condition.GetStudyKind();
    condition.SetStudyKind(1);
    condition.SetPositionCount(12);
    condition.SetDuration(1.0);
    if (c.travel != 0.0) condition.SetMotionInitialVelocity(0, L"60");  // tr/min: one turn
    ASSERT_EQ(DriveRun(condition), 0);
    CTvkResult result(&mechanism, (folder / (base + L".trs")).wstring());
    ASSERT_TRUE(result.Open(CTvkResult::kReading));
    ASSERT_EQ(result.GetRecordCount(), 13);
    ASSERT_TRUE(result.SeekRecord(0));
    std::vector<res_piece_struct> parts(static_cast<std::size_t>(mechanism.GetParts().GetCount()));
    double parameter = 0.0, start = 0.0;
    for (int k = 0; k < 13; ++k) {
      ASSERT_TRUE(result.ReadRecord(&parameter, parts.data(), nullptr, nullptr)) << k;
      if (k == 0) start = parts.back().centre[0];
    }
    if (c.travel != 0.0) {
      EXPECT_NEAR(std::fabs(parts.back().centre[0] - start), c.travel, 1e-9);
    }
  }
}

// The mates collected between two components follow the document: a mate renamed, a component
// renamed, a mate added, a mate's part moved by a program (its geometry read afresh), a
// component suppressed.
TEST_F(ConstructTest, CollectedMatesFollowTheDocumentsChanges)
{
  Open("four-bar");
  auto collected = [&](const std::wstring& first, const std::wstring& second) {
    std::vector<std::unique_ptr<CTvkMate>> mates;
    CollectMates(Data(), mates, first, second);
    std::vector<std::wstring> names;
    for (const auto& mate : mates) names.push_back(mate->GetName());
    return names;
  };
  using Names = std::vector<std::wstring>;
  EXPECT_EQ(collected(L"Bati<1>", L"Manivelle<1>"), (Names{L"Coaxialité1", L"Coïncidence1"}));
  EXPECT_EQ(collected(L"Manivelle<1>", L"Bati<1>"), (Names{L"Coaxialité1", L"Coïncidence1"}));
  EXPECT_TRUE(collected(L"Bati<1>", L"Bielle<1>").empty());
  ASSERT_TRUE(tvk::cad::RenameFeature(document, "Coaxialité1", "Axe manivelle"));
  EXPECT_EQ(collected(L"Bati<1>", L"Manivelle<1>"), (Names{L"Axe manivelle", L"Coïncidence1"}));
  ASSERT_TRUE(tvk::cad::RenameFeature(document, "Manivelle-1", "Levier-1"));
  EXPECT_TRUE(collected(L"Bati<1>", L"Manivelle<1>").empty());
  EXPECT_EQ(collected(L"Levier<1>", L"Bati<1>"), (Names{L"Axe manivelle", L"Coïncidence1"}));
  tvk::cad::MateDef added;
  added.name = "Coïncidence5";
  added.type = tvk::cad::kMateCoincident;
  added.entities = {"Bati-1#top", "Bielle-1#bottom"};
  ASSERT_TRUE(tvk::cad::AddMates(document, {added}));
  EXPECT_EQ(collected(L"Bati<1>", L"Bielle<1>"), (Names{L"Coïncidence5"}));
  // Moved by a program (no rebuild): the hole's axis read where the part now stands.
  std::vector<std::unique_ptr<CTvkMate>> before, after;
  CollectMates(Data(), before, L"Bati<1>", L"Levier<1>");
  const auto lever = tvk::cad::FindComponentByPath(document, "Levier-1");
  ASSERT_NE(lever, nullptr);
  tvk::cad::Placement moved = lever->GetPlacement();
  moved[9] += 0.25;
  ASSERT_TRUE(lever->SetPlacement(moved));
  CollectMates(Data(), after, L"Bati<1>", L"Levier<1>");
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(after.size(), 2u);
  const int side = before[0]->GetEntityName(0) == L"Levier<1>" ? 0 : 1;
  EXPECT_NEAR(after[0]->GetEntityGeometry(side)[0] - before[0]->GetEntityGeometry(side)[0], 0.25, 1e-12);
  ASSERT_TRUE(tvk::cad::SuppressComponent(document, "Bielle-1", true));
  EXPECT_TRUE(collected(L"Bati<1>", L"Bielle<1>").empty());
}

TEST_F(ConstructTest, ASwappedGearMateMakesTheSecondPartPartOne)
{
  std::ifstream in(std::string(TORVIK_SOURCE_DIR) + "/examples/assemblies/gear-pair.tvkasm");
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  const std::string wheel = "\"Roue-1#side\"", pinion = "\"Pignon-1#side\"";
  const auto a = text.find(wheel);
  const auto b = text.find(pinion);
  ASSERT_TRUE(a != std::string::npos && b != std::string::npos && a < b);
  text.replace(b, pinion.size(), wheel);
  text.replace(a, wheel.size(), pinion);
  document = OpenText(text, "Swapped.tvkasm");
  assembly = std::make_unique<CDocumentAssembly>(document);
  model.assembly = assembly.get();
  CTvkConstructor(&mechanism).BuildAll(true);
  ASSERT_EQ(mechanism.GetLinks().GetCount(), 3);
  EXPECT_EQ(Link(2)->GetKind(), 18);
  EXPECT_EQ(Link(2)->GetPartName(0), L"Pignon<1>");
  EXPECT_EQ(Link(2)->GetPartName(1), L"Roue<1>");
}

TEST_F(ConstructTest, TheCamMakesNoCamLinkAndNoNaN)
{
  Open("cam");
  CTvkConstructor(&mechanism).BuildAll(true);
  for (int i = 0; i < mechanism.GetLinks().GetCount(); ++i) {
    EXPECT_NE(Link(i)->GetKind(), 52);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(std::isnan(Link(i)->GetPoint()[k])) << i;
  }
  EXPECT_EQ(mechanism.GetLinks().GetCount(), 2);
}

TEST_F(ConstructTest, AStoredNameNoLongerFoundKeepsItsFlag)
{
  Open("four-bar");
  CEntityAnalyser analyser(14);
  CSelectionAnalyser selection(&analyser, L"Bati<1>", L"Manivelle<1>");
  std::vector<std::uint16_t> flags{1};
  int count = -1;
  EXPECT_TRUE(selection.AnalyseNames({L"Tvk0000000000"}, flags, count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(flags[0], 1);
}

// A two-part analysis or pick leaves the selection's part filter on; a later use without
// parts (a gravity or load frame on the assembly's own plane) turns it off again.
TEST_F(ConstructTest, TheAssemblyPlaneIsFoundAndPickedAfterATwoPartUse)
{
  Open("four-bar");
  std::array<double, 12> frame{};
  std::vector<std::uint16_t> flags{1};
  ASSERT_TRUE(assembly->FindFrame({L"Plan de face@"}, flags, frame));
  struct Before {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Before> befores = {
      {"a link analysis by objects", [&] {
         std::vector<std::uint16_t> linkFlags;
         std::vector<LinkRecord> results;
         assembly->AnalyseEntities(14, L"Bati<1>", L"Manivelle<1>", {}, linkFlags, results);
       }},
      {"a pick between two parts", [&] { assembly->PrepareEntitySelection(L"Bati<1>", L"Manivelle<1>"); }},
      {"a pick on one part", [&] { assembly->PrepareEntitySelection(L"Bati<1>", L""); }},
  };
  auto plane = document->FeatureByName("Plan de face");
  ASSERT_NE(plane, nullptr);
  for (const Before& before : befores) {
    before.run();
    flags = {1};
    EXPECT_TRUE(assembly->FindFrame({L"Plan de face@"}, flags, frame)) << before.what;
    EXPECT_EQ(flags[0], 0) << before.what;
    before.run();
    document->ClearSelection();
    plane->Select(true, 0);
    std::vector<std::wstring> names;
    EXPECT_EQ(assembly->MarkSelectedEntities(L"", L"", names), 1) << before.what;
    EXPECT_EQ(names.size(), 1u) << before.what;
  }
}

TEST_F(ConstructTest, AnalysingStoredNamesKeepsTheNamesThePicksRegistered)
{
  Open("four-bar");
  CAssemblyDocData* data = context.GetAssemblyDocData();
  ASSERT_NE(data, nullptr);
  std::wstring picked;
  ASSERT_TRUE(data->GetMarkerName(Mark("Bati-1", "top"), picked));
  CEntityAnalyser analyser(14);
  CSelectionAnalyser selection(&analyser, L"Bati<1>", L"Manivelle<1>");
  std::vector<std::unique_ptr<CTvkEntity>> entities;
  std::vector<std::wstring> names;
  int count = -1;
  selection.AnalyseNamedEntities(entities, names, {Mark("Manivelle-1", "top")}, count);
  std::unique_ptr<CTvkEntity> record;
  EXPECT_TRUE(data->GetNamedEntity(picked, record));
  EXPECT_NE(record, nullptr);
}

// A stored entity of a component that is neither of the link's parts is refused: its flag
// stays up and the link by objects reports it.
TEST_F(ConstructTest, AStoredEntityOfAThirdPartIsRefused)
{
  Open("four-bar");
  std::vector<std::uint16_t> flags{1, 1};
  std::vector<LinkRecord> results;
  assembly->AnalyseEntities(14, L"Bati<1>", L"Manivelle<1>", {Mark("Bati-1", "hole_a"), Mark("Bielle-1", "hole_a")},
                            flags, results);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 1) << "the connecting rod's hole is not one of the link's";

  CTvkConstructor(&mechanism).BuildAll(true);
  CLink* link = nullptr;
  for (int i = 0; i < mechanism.GetLinks().GetCount() && link == nullptr; ++i) {
    CLink* candidate = Link(i);
    if (candidate->GetPart(0) == Part(0) && candidate->GetPart(1) == Part(1)) link = candidate;
  }
  ASSERT_NE(link, nullptr);
  link->GetData()->SetDefinitionMode(1);
  link->GetData()->SetEntityNames({Mark("Bati-1", "hole_a"), Mark("Bielle-1", "hole_b")});
  link->Verify();
  std::wstring text;
  link->GetErrorText(text);
  EXPECT_NE(link->GetErrorFlags(), 0);
  EXPECT_NE(text.find(L"appartenant à d'autres composants"), std::wstring::npos) << tvk::WideToUtf8(text);
}

TEST_F(ConstructTest, ABeltByObjectsOnThePulleysVerifies)
{
  Open("belt");
  std::wstring first, second;
  auto* data = static_cast<CCourroieData*>(AddBeltOnThePulleys(first, second)->GetData());
  EXPECT_EQ(data->GetStatusFlags(), 0);
  EXPECT_NEAR(*data->GetFirstRadius(), 0.1, 1e-9);
  EXPECT_NEAR(*data->GetSecondRadius(), 0.05, 1e-9);
  EXPECT_NEAR(*data->GetCentreDistance(), 0.3, 1e-9);
  const auto& points = LinkAnalysisSettings().beltPoints;
  EXPECT_NEAR(std::hypot(points[9] - points[6], points[10] - points[7], points[11] - points[8]), 0.295803989, 1e-9);
}

// A pulley the model no longer finds leaves no belt drawn but its drawing on: once the pulley
// is found again, the belt is drawn again.
TEST_F(ConstructTest, ABeltWhosePulleyIsLostIsDrawnAgainOnceItIsFound)
{
  Open("belt");
  std::wstring first, second;
  CLink* belt = AddBeltOnThePulleys(first, second);
  auto* data = static_cast<CCourroieData*>(belt->GetData());
  ASSERT_NE(data->GetBelt(), nullptr);
  data->SetEntityNames({first, L"Tvk999@Poulie2-1"});
  belt->Verify();
  EXPECT_EQ(data->GetBelt(), nullptr);
  EXPECT_EQ(data->GetDrawingEnabled(), 1);
  data->SetEntityNames({first, second});
  belt->Verify();
  EXPECT_NE(data->GetBelt(), nullptr);
  EXPECT_EQ(data->GetDrawingEnabled(), 1);
}

TEST_F(ConstructTest, MarkedEntitiesAreSelectedInPlaceOfTheSelectionOrAfterIt)
{
  Open("belt");
  const std::wstring first = Mark("Poulie1-1", "side"), second = Mark("Poulie2-1", "side");
  const auto selection = document->GetSelectionMgr();
  const struct {
    std::wstring name;
    bool append;
    int count;
  } steps[] = {{first, false, 1}, {second, true, 2}, {second, false, 1}};
  for (const auto& step : steps) {
    assembly->HighlightEntities({step.name}, step.append);
    EXPECT_EQ(selection->GetSelectedObjectCount(), step.count);
  }
  EXPECT_EQ(selection->GetSelectedObject(0), EntityOf(document, "Poulie2-1", "side"));
}

// The cam example: a disc R = 0.04 m whose centre lies e = 0.01 m from its pivot, a flat
// follower touching it from above.
TEST_F(ConstructTest, TheCamsNearestPointsComeFromItsFaces)
{
  Open("cam");
  const auto cam = tvk::cad::FindComponentByPath(document, "Came-1");
  ASSERT_NE(cam, nullptr);
  const tvk::cad::Placement placement = cam->GetPlacement();
  const tvk::cad::Placement inverse = *tvk::cad::InvertPlacement(placement);
  auto face = [&](const char* name) { return tvk::cad::As<tvk::cad::Face>(EntityOf(document, "Came-1", name)); };
  CamContact record;
  record.point = {0, 0.1, 0.015};
  ASSERT_TRUE(CCamUtility::FindClosestPoint({face("side")}, placement, inverse, record));
  const std::array<double, 3> nearest{0, 0.05, 0.015}, up{0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(record.point[i], nearest[i], 1e-12) << i;
    EXPECT_NEAR(record.normal[i], up[i], 1e-12) << i;
  }
  EXPECT_NEAR(record.distance, 0.05, 1e-12);
  // Halfway between the disc's two flat faces (in the disc's own coordinates, where the
  // halves are exactly equal): the earlier face in the list wins.
  const tvk::cad::Placement own = tvk::cad::IdentityPlacement();
  for (const auto& [first, second, z] : {std::tuple{"top", "bottom", 0.01}, std::tuple{"bottom", "top", 0.0}}) {
    CamContact middle;
    middle.point = {0, 0, 0.005};
    ASSERT_TRUE(CCamUtility::FindClosestPoint({face(first), face(second)}, own, own, middle));
    EXPECT_NEAR(middle.point[2], z, 1e-12) << first;
    EXPECT_NEAR(middle.distance, 0.005, 1e-12) << first;
  }
  // No face answers: nothing found, the record keeps its input.
  CamContact none;
  none.point = {1, 2, 3};
  EXPECT_FALSE(CCamUtility::FindClosestPoint({}, placement, inverse, none));
  EXPECT_EQ(none.point, (std::array<double, 3>{1, 2, 3}));

  // The flat follower's contact by minimum distance: the face's point, its outward normal.
  CamContact flat;
  ASSERT_TRUE(CCamUtility::FindContactAlongRay(*document, EntityOf(document, "Poussoir-1", "side_0"),
                                               {face("side")}, placement, inverse, false, flat));
  EXPECT_NEAR(flat.point[1], 0.05, 1e-9);
  EXPECT_NEAR(flat.normal[1], 1.0, 1e-9);
  EXPECT_NEAR(flat.distance, 0.0, 1e-9);

  // The smooth contour: no neighbour within 0 degrees, every face of the disc within 360.
  CamFaces faces;
  CCamUtility::CollectSmoothFaces(face("side"), faces, 0.0);
  EXPECT_EQ(faces.size(), 1u);
  faces.clear();
  CCamUtility::CollectSmoothFaces(face("side"), faces, 2 * 3.141592653589793);
  const auto body = face("side")->GetBody();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(faces.size(), body->GetFaces().size());
  EXPECT_EQ(CCamUtility::SelectSmoothFaces(face("side"), 0.0), 0);
  EXPECT_EQ(CCamUtility::SelectSmoothFaces(face("side"), 360.0), static_cast<int>(body->GetFaces().size()) - 1);
  // Stopped (Escape) after its first face: that face stays selected, no other is.
  ASSERT_GT(body->GetFaces().size(), 2u);
  EXPECT_EQ(CCamUtility::SelectSmoothFaces(face("side"), 360.0, [] { return true; }), 1);
}

// A roller of radius 5 mm lying along -x on a plate's top face (z = 0.01), its axis 15 mm
// up: the axis runs along the face, so the contact lies under the axis.
TEST_F(ConstructTest, ARollerFollowerTouchesAlongItsAxis)
{
  document = OpenText(R"({
  "format": "tvkasm", "version": 1, "type": "assembly", "length_unit": "mm",
  "parts": [
    {"name": "Plaque", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": 0.1, "size_y": 0.1, "size_z": 0.01}}]},
    {"name": "Galet", "bodies": [{"name": "Corps", "generator": {"kind": "cylinder", "radius": 0.005, "length": 0.02}}]}
  ],
  "components": [
    {"name": "Plaque-1", "part": "Plaque"},
    {"name": "Galet-1", "part": "Galet", "placement": {"origin": [0.03, 0.02, 0.015], "x_dir": [0, 0, 1], "y_dir": [0, 1, 0]}}
  ]
}
)");
  ASSERT_NE(document, nullptr);
  const auto plate = tvk::cad::FindComponentByPath(document, "Plaque-1");
  const auto roller = tvk::cad::FindComponentByPath(document, "Galet-1");
  const tvk::cad::Placement cam = plate->GetPlacement(), camInverse = *tvk::cad::InvertPlacement(cam);
  const tvk::cad::Placement follower = roller->GetPlacement();
  const tvk::cad::Placement followerInverse = *tvk::cad::InvertPlacement(follower);
  const CamFaces faces{tvk::cad::As<tvk::cad::Face>(EntityOf(document, "Plaque-1", "top"))};
  const auto side = EntityOf(document, "Galet-1", "side");
  for (const auto& [centre, onSurface, z] : {std::tuple{false, false, 0.015}, std::tuple{true, true, 0.01}}) {
    CamContact record;
    ASSERT_TRUE(CCamUtility::FindFollowerContact(*document, side, faces, follower, followerInverse, cam, camInverse,
                                                 centre, onSurface, record));
    EXPECT_NEAR(record.point[1], 0.02, 1e-9);
    EXPECT_NEAR(record.point[2], z, 1e-9);
    EXPECT_GE(record.point[0], 0.01 - 1e-9);
    EXPECT_LE(record.point[0], 0.03 + 1e-9);
    EXPECT_NEAR(record.distance, 0.01, 1e-9);  // from the axis to the plate
    EXPECT_NEAR(record.normal[2], 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(record.tangent[0]), 1.0, 1e-9);
  }
  // A plane is no roller, nor is a straight edge: only a cylinder's face gives an axis.
  const auto edges = tvk::cad::As<tvk::cad::Face>(EntityOf(document, "Plaque-1", "top"))->GetEdges();
  ASSERT_FALSE(edges.empty());
  ASSERT_EQ(edges.front()->GetCurve()->GetKind(), tvk::cad::CurveKind::kLine);
  for (const std::shared_ptr<tvk::cad::Entity>& entity :
       {EntityOf(document, "Galet-1", "top"), std::shared_ptr<tvk::cad::Entity>(edges.front())}) {
    CamContact none;
    EXPECT_FALSE(CCamUtility::FindFollowerContact(*document, entity, faces, follower, followerInverse, cam, camInverse,
                                                  false, false, none));
  }
}

TEST_F(ConstructTest, ACamByObjectsGetsItsFrameAndADeletedFaceOnlySetsFlags)
{
  Open("cam");
  CTvkConstructor(&mechanism).BuildAll(false);
  ASSERT_EQ(mechanism.GetParts().GetCount(), 3);
  CEntityMarker marker(document, context.GetEntityMarkerDef());
  std::wstring follower, side;
  ASSERT_TRUE(marker.MarkEntity(EntityOf(document, "Poussoir-1", "side_0"), 2, nullptr, follower));
  ASSERT_TRUE(marker.MarkEntity(EntityOf(document, "Came-1", "side"), 2, nullptr, side));
  auto* link = static_cast<CLink*>(mechanism.GetLinks().Add(std::make_shared<CLink>()));
  link->SetKind(52, FALSE);
  link->SetName(L"Came1");
  link->SetPart(0, Part(2));
  link->SetPart(1, Part(1));
  auto* data = static_cast<CCameData*>(link->GetData());
  data->SetDefinitionMode(1);
  data->SetEntityNames({follower, side});
  link->Verify();
  EXPECT_EQ(data->GetStatusFlags(), 0);
  // The contact at the top of the disc, X along the cam's normal there.
  EXPECT_NEAR(link->GetPoint()[1], 0.05, 1e-9);
  EXPECT_NEAR(link->GetOrientation()(0, 1), 1.0, 1e-9);
  EXPECT_EQ(data->GetFollowerShape(), 1);
  EXPECT_EQ(data->GetContactMode(), 1);
  EXPECT_EQ(data->GetCamFaces().size(), 1u);

  // The cam's face gone: flags, no crash.
  data->SetEntityNames({follower, L"Tvk0000000000"});
  link->Verify();
  EXPECT_NE(data->GetStatusFlags() & CLinkData::kObjectsMissing, 0);
  EXPECT_NE(link->GetErrorFlags(), 0);
}

TEST_F(ConstructTest, TwoPointContactsOfAPairTakeSuccessiveNumbers)
{
  document = OpenText(R"({
  "format": "tvkasm", "version": 1, "type": "assembly", "length_unit": "mm",
  "parts": [
    {"name": "Socle", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": 0.1, "size_y": 0.1, "size_z": 0.01}}]},
    {"name": "Patin", "bodies": [{"name": "Corps", "generator": {"kind": "box", "size_x": 0.02, "size_y": 0.02, "size_z": 0.01}}]}
  ],
  "components": [
    {"name": "Socle-1", "part": "Socle"},
    {"name": "Patin-1", "part": "Patin", "placement": {"origin": [0, 0, 0.01], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0]}}
  ],
  "mates": [
    {"name": "Point1", "type": "coincident", "entities": ["Socle-1#top", "Patin-1#bottom_0"]},
    {"name": "Point2", "type": "coincident", "entities": ["Patin-1#bottom_1", "Socle-1#top"]}
  ]
}
)");
  assembly = std::make_unique<CDocumentAssembly>(document);
  model.assembly = assembly.get();
  model.messages = messages;
  model.mechanism = &mechanism;
  CTvkConstructor(&mechanism).BuildAll(true);
  ASSERT_EQ(mechanism.GetLinks().GetCount(), 2);
  EXPECT_EQ(Link(0)->GetName(), L"Ponctuelle1");
  EXPECT_EQ(Link(1)->GetName(), L"Ponctuelle2");
  EXPECT_EQ(Link(0)->GetKind(), 9);
}

TEST_F(ConstructTest, EachMateEntityIsReadAfresh)
{
  Open("cam");
  std::vector<std::unique_ptr<CTvkMate>> mates;
  CollectMates(Data(), mates, L"Came<1>", L"Poussoir<1>");
  ASSERT_EQ(mates.size(), 1u);
  EXPECT_EQ(mates[0]->GetName(), L"Came1");
  EXPECT_EQ(mates[0]->GetEntityCode(0), 4);
  EXPECT_NEAR(mates[0]->GetEntityGeometry(0)[6], 0.04, 1e-12);
  EXPECT_EQ(mates[0]->GetEntityCode(1), 3);
  EXPECT_EQ(mates[0]->GetEntityGeometry(1)[6], 0.0);  // the plane has no radius of its own
  EXPECT_EQ(mates[0]->GetCombinationKind(), 35);
}

TEST_F(ConstructTest, ResultEntitiesOfStoredNamesStayReadableWhileTheSelectionAnalyserLives)
{
  Open("belt");
  const std::wstring first = Mark("Poulie1-1", "side"), second = Mark("Poulie2-1", "side");
  CEntityAnalyser analyser(60);
  CSelectionAnalyser selection(&analyser, L"Poulie1<1>", L"Poulie2<1>");
  std::vector<std::uint16_t> flags{1, 1};
  int count = 0;
  selection.AnalyseNames({first, second}, flags, count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(flags, (std::vector<std::uint16_t>{0, 0}));
  const std::vector<void*>* sources = analyser.GetResultEntities(0);
  ASSERT_NE(sources, nullptr);
  ASSERT_EQ(sources->size(), 2u);
  EXPECT_EQ(static_cast<CTvkEntity*>((*sources)[0])->GetOwnerName(), L"Poulie1<1>");
  EXPECT_EQ(static_cast<CTvkEntity*>((*sources)[1])->GetOwnerName(), L"Poulie2<1>");
}

// An assembly without mates, as a STEP file comes: "Construction automatique" offers the mates
// its parts' contacts give, adds the ticked ones and builds the links from them.
class ContactOfferTest : public ConstructTest {
 protected:
  ~ContactOfferTest() override { SetContactMateChooser({}); }

  void OpenStripped(const std::string& example)
  {
    std::ifstream in(std::string(TORVIK_SOURCE_DIR) + "/examples/assemblies/" + example + ".tvkasm");
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string error;
    auto def = tvk::cad::ParseAssemblyText(buffer.str(), &error);
    ASSERT_TRUE(def) << error;
    def->top.mates.clear();
    Use(OpenText(tvk::cad::WriteAssemblyText(*def), example + ".tvkasm"));
  }
  /// A STEP fixture of examples/step, read through the reader helper: no mate in it.
  void OpenStep(const std::string& fixture)
  {
    std::string error;
    auto step = application->OpenDoc(std::string(TORVIK_SOURCE_DIR) + "/examples/step/" + fixture + ".step", &error);
    ASSERT_NE(step, nullptr) << error;
    Use(step);
  }
  void Use(const std::shared_ptr<tvk::cad::ModelDoc>& opened)
  {
    document = opened;
    assembly = std::make_unique<CDocumentAssembly>(document);
    model.assembly = assembly.get();
    model.messages = messages;
    model.mechanism = &mechanism;
  }
  /// The chooser answers `accept`, unticking the mates between the two components.
  void Choose(bool accept, const std::string& first = {}, const std::string& second = {})
  {
    SetContactMateChooser([this, accept, first, second](const tvk::cad::ContactFindings& found, std::vector<bool>& ticked) {
      shown = found;
      for (std::size_t i = 0; i < found.mates.size(); ++i) {
        const std::string a = found.mates[i].entities[0], b = found.mates[i].entities[1];
        const bool between = (a.starts_with(first + "#") && b.starts_with(second + "#")) ||
                             (a.starts_with(second + "#") && b.starts_with(first + "#"));
        if (!first.empty() && between) ticked[i] = false;
      }
      return accept;
    });
  }
  /// The kinds of the mechanism's links, in order.
  std::vector<int> LinkKinds()
  {
    std::vector<int> kinds;
    for (int i = 0; i < mechanism.GetLinks().GetCount(); ++i) kinds.push_back(Link(i)->GetKind());
    return kinds;
  }
  int Structure(int& mobility, int& open, int& closed)
  {
    CTvkVorta bridge(&mechanism, std::filesystem::absolute(".").string(), L"contacts");
    analyse_struct analysis{};
    if (!bridge.IsReady() || !bridge.ResetModel() || !bridge.TransferModel() || !bridge.AnalysePreliminaire(analysis)) {
      return 0;
    }
    mobility = analysis.degre_mobilite;
    return bridge.GetChainCounts(open, closed);
  }

  tvk::cad::ContactFindings shown;
};

TEST_F(ContactOfferTest, TheStrippedFourBarAcceptedGivesFourPivotsOneClosedChainMobilityOne)
{
  UseFreshConfigHome();
  CLibraryLoader::ForgetInstallationFolder();
  OpenStripped("four-bar");
  Choose(true);
  ASSERT_EQ(mechanism.Rebuild(TRUE), 1);
  EXPECT_EQ(shown.mates.size(), 8u);
  EXPECT_TRUE(shown.unrecognised.empty());
  EXPECT_TRUE(tvk::cad::DocumentHasMates(document));
  ASSERT_EQ(mechanism.GetLinks().GetCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Link(i)->GetKind(), 14) << i;
  int mobility = -1, open = -1, closed = -1;
  ASSERT_EQ(Structure(mobility, open, closed), 1);
  EXPECT_EQ(mobility, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(open, 0);
}

TEST_F(ContactOfferTest, UntickedMatesLeaveTheirLinkOut)
{
  OpenStripped("four-bar");
  Choose(true, "Bielle-1", "Balancier-1");
  ASSERT_EQ(mechanism.Rebuild(TRUE), 1);
  ASSERT_EQ(mechanism.GetLinks().GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(Link(i)->GetPartName(0) == L"Bielle<1>" && Link(i)->GetPartName(1) == L"Balancier<1>") << i;
  }
  // The document holds the ticked mates only, and is offered nothing more next time.
  int shownBefore = static_cast<int>(shown.mates.size());
  shown = {};
  messages->QueueAnswer(tvk::ui::ButtonYes);
  ASSERT_EQ(mechanism.Rebuild(TRUE), 1);
  EXPECT_EQ(shownBefore, 8);
  EXPECT_TRUE(shown.mates.empty());
  EXPECT_EQ(mechanism.GetLinks().GetCount(), 3);
}

TEST_F(ContactOfferTest, AHiddenComponentsContactsAreLeftOutAsItsPart)
{
  OpenStripped("four-bar");
  COptions::GetData().convertHiddenParts = 0;  // hidden components are not converted
  ASSERT_TRUE(tvk::cad::HideComponent(document, "Balancier-1", true));
  Choose(true);
  ASSERT_EQ(mechanism.Rebuild(TRUE), 1);
  ASSERT_EQ(shown.mates.size(), 4u);
  for (const tvk::cad::ContactMate& mate : shown.mates) {
    for (const std::string& entity : mate.entities) EXPECT_FALSE(entity.starts_with("Balancier-1#")) << entity;
  }
  EXPECT_EQ(mechanism.GetParts().GetCount(), 3);
  EXPECT_EQ(mechanism.GetLinks().GetCount(), 2);
}

TEST_F(ContactOfferTest, ACancelledOfferBuildsNothingAndAddsNothing)
{
  OpenStripped("four-bar");
  Choose(false);
  ASSERT_EQ(mechanism.Rebuild(TRUE), 1);
  EXPECT_EQ(mechanism.GetParts().GetCount(), 0);
  EXPECT_FALSE(tvk::cad::DocumentHasMates(document));
}

// The STEP fixtures, which hold no mate, built by "Construction automatique" from their
// contacts, every mate found accepted: their links, chains and mobility.
TEST_F(ContactOfferTest, StepFixturesGiveTheirLinksChainsAndMobility)
{
  UseFreshConfigHome();
  CLibraryLoader::ForgetInstallationFolder();
  const struct {
    const char* fixture;
    std::vector<int> kinds;
    int mobility, open, closed;
  } cases[] = {
      // Four pivots, each from two holes end to end and the faces pressed together.
      {"four-bar", {14, 14, 14, 14}, 1, 0, 1},
      // The same exported part by part, each part's file in its own unit.
      {"external/four-bar", {14, 14, 14, 14}, 1, 0, 1},
      // The frame's pivot with the crank, the piston's slider (on the frame and against its
      // rail), the crank's and the piston's pivots with the rod.
      {"slider-crank-guided", {14, 16, 14, 14}, 1, 0, 1},
      // Without the rail the piston only rests on the frame (its drawn guide is a mate between
      // flush faces, which touch nowhere): a plane joint, the piston free to turn and slide.
      {"slider-crank", {14, 12, 14, 14}, 3, 0, 1},
      // A block resting by a flat face on a plate: a plane joint, three degrees of freedom.
      {"block-on-plate", {12}, 3, 1, 0},
      // The guided slider-crank whose frame is a sub-assembly of a plate and two rails: the
      // frame one part, its links those of the flat one.
      {"two-level-slider-crank", {14, 16, 14, 14}, 1, 0, 1},
      // The four-bar whose frame is a sub-assembly holding the frame's plate.
      {"two-level-frame", {14, 14, 14, 14}, 1, 0, 1},
      // The four-bar whose crank and coupler make a sub-assembly "Bras", one rigid part: its
      // pivots with the frame and with the rocker, and the frame's with the rocker, a triangle
      // that does not move.
      {"two-level", {14, 14, 14}, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    OpenStep(c.fixture);
    if (mechanism.GetParts().GetCount() > 0) messages->QueueAnswer(tvk::ui::ButtonYes);  // the last case's lost
    Choose(true);
    ASSERT_EQ(mechanism.Rebuild(TRUE), 1);
    EXPECT_TRUE(shown.unrecognised.empty());
    EXPECT_TRUE(tvk::cad::DocumentHasMates(document));
    EXPECT_EQ(LinkKinds(), c.kinds);
    int mobility = -1, open = -1, closed = -1;
    ASSERT_EQ(Structure(mobility, open, closed), 1);
    EXPECT_EQ(mobility, c.mobility);
    EXPECT_EQ(open, c.open);
    EXPECT_EQ(closed, c.closed);
  }
}

// Two parts that touch only along a general surface: no mate, the pair named as a contact
// not recognised; the parts are built, no link.
TEST_F(ContactOfferTest, PartsTouchingAlongAGeneralSurfaceAreNamedAndGetNoLink)
{
  OpenStep("curved-contact");
  Choose(true);
  ASSERT_EQ(mechanism.Rebuild(TRUE), 1);
  EXPECT_TRUE(shown.mates.empty());
  ASSERT_EQ(shown.unrecognised.size(), 1u);
  EXPECT_EQ(shown.unrecognised[0].components[0], "Dessous-1");
  EXPECT_EQ(shown.unrecognised[0].components[1], "Dessus-1");
  EXPECT_EQ(mechanism.GetParts().GetCount(), 2);
  EXPECT_EQ(mechanism.GetLinks().GetCount(), 0);
  EXPECT_FALSE(tvk::cad::DocumentHasMates(document));
}

}  // namespace tvk_model_test

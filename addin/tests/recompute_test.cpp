// Tests of recomputation through the assembly: link frames from mates and marked entities
// (scripted 19-value records), part exchange, hints, the cam's plane follower, jack anchors,
// and the belt shape placed on its pulleys.
#include "addin/linksloads/linkkinds.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "lumetra/glshapes.h"
#include "model_fixtures.h"

#include "platform/texts/encoding.h"

#include <gtest/gtest.h>

#include <functional>

namespace tvk_model_test {
namespace {

// A record: point (1, 2, 3), axes x -> y, y -> -x, z, kind values as given.
LinkRecord Record(double swap = 0.0)
{
  LinkRecord r{};
  r[0] = 1;
  r[1] = 2;
  r[2] = 3;
  const double rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  std::copy(rows, rows + 9, r.begin() + 3);
  r[13] = swap;
  return r;
}

class RecomputeTest : public ModelTest {
 protected:
  RecomputeTest()
  {
    for (auto [name, component] : {std::pair{L"P1", L"A-1"}, std::pair{L"P2", L"B-1"}}) {
      auto part = std::make_shared<CPart>();
      part->SetName(name);
      part->SetComponentName(component);
      mechanism->GetParts().Add(part);
      parts.push_back(part.get());
    }
    link.SetName(L"L");
    link.SetKind(14, FALSE);
    link.SetPart(0, parts[0]);
    link.SetPart(1, parts[1]);
  }

  // An unknown jack between the two parts, anchored on an entity of each, which the point
  // analyser places at x = 0.1 and x = 0.4.
  CVerinIncData* MakeJack(CLoad& jack)
  {
    jack.SetName(L"J");
    jack.SetKind(30, FALSE);
    auto* data = static_cast<CVerinIncData*>(jack.GetData());
    data->SetComponents({parts[0], parts[1]});
    data->SetAnchorEntityNames({L"Tvk1@A-1", L"Tvk2@B-1"});
    assembly.entities[L"Tvk1@A-1"] = EntityGeometry{};
    assembly.entities[L"Tvk2@B-1"] = EntityGeometry{};
    assembly.pointResults = {{0.1, 0, 0}, {0.4, 0, 0}};
    return data;
  }

  std::vector<CPart*> parts;
  CLink link;
};

TEST_F(RecomputeTest, LinkFramesFromMates)
{
  struct Case {
    std::vector<std::wstring> stored;
    std::vector<std::wstring> present;
    std::uint16_t status;
    bool frameApplied;
  };
  const Case cases[] = {
      {{}, {L"Coaxial1"}, 8, false},                                // no names: no analyser input
      {{L"Coaxial1", L"Coinc2"}, {L"Coaxial1", L"Coinc2"}, 0, true},  // all found
      {{L"Coaxial1", L"Coinc2"}, {L"Coaxial1"}, 2, true},            // one deleted, frame applied
      {{L"Coinc2"}, {L"Coaxial1"}, 2 | 8, false},                    // none left
  };
  for (const Case& c : cases) {
    link.SetPoint(CTvkPoint3d());
    assembly.mates[{L"A-1", L"B-1"}] = c.present;
    assembly.linkResults = {Record()};
    link.GetData()->SetDefinitionMode(0);
    link.GetData()->SetEntityNames(c.stored);
    link.Verify();
    EXPECT_EQ(link.GetErrorFlags(), c.status) << c.stored.size() << " " << c.present.size();
    EXPECT_EQ(link.GetPoint().z, c.frameApplied ? 3.0 : 0.0);
    if (c.frameApplied) {
      EXPECT_EQ(link.GetOrientation()(1, 0), -1.0);
    }
  }
  std::wstring text;
  EXPECT_NE(link.GetErrorText(text).find(L"Des contraintes effacées"), std::wstring::npos);
  std::wstring description;
  link.GetData()->AppendDescription(description);
  EXPECT_NE(description.find(L"\n  Coinc2 (  Effacée ou appliquée sur d'autres composants ! )"), std::wstring::npos);
}

TEST_F(RecomputeTest, ElementThirteenSwapsThePartsAndObjectsModeFlagsMissingNames)
{
  assembly.entities[L"Tvk1@A-1"] = EntityGeometry{};
  assembly.linkResults = {Record(1.0)};
  link.GetData()->SetDefinitionMode(1);
  link.GetData()->SetEntityNames({L"Tvk1@A-1", L"Tvk9@B-1"});
  link.Verify();
  EXPECT_EQ(link.GetPart(0), parts[1]);
  EXPECT_EQ(link.GetPartName(0), L"P2");
  EXPECT_EQ(link.GetErrorFlags(), CLinkData::kObjectsMissing);
  EXPECT_EQ(link.GetData()->GetNameFlags(), (std::vector<std::uint16_t>{0, 1}));
  // Without kind data a link has error flags 16.
  CLink bare;
  bare.Verify();
  EXPECT_EQ(bare.GetErrorFlags(), CLink::kNoData);
}

TEST_F(RecomputeTest, KindsHandTheirHintsAndTakeTheirValues)
{
  link.SetKind(18, FALSE);
  auto* gear = static_cast<CPignonRoueData*>(link.GetData());
  gear->SetPinionRadius(0.03);
  gear->SetTeethCount2(50);
  gear->SetDefinitionMode(0);
  gear->SetEntityNames({L"Coaxial1"});
  assembly.mates[{L"A-1", L"B-1"}] = {L"Coaxial1"};
  LinkRecord r = Record();
  r[12] = 18;    // the kind
  r[14] = 0.04;  // radius I
  r[15] = 0.12;  // radius II
  r[16] = 0.0;   // internal tangency
  assembly.linkResults = {r};
  link.Verify();
  EXPECT_EQ(assembly.hints.radius1, 0.03);
  EXPECT_EQ(assembly.hints.teeth2, 50);
  EXPECT_EQ(*gear->GetPinionRadius(), 0.04);
  EXPECT_EQ(*gear->GetWheelRadius(), 0.12);
  EXPECT_EQ(gear->IsExternal(), 0);

  link.SetKind(9, FALSE);
  auto* point = static_cast<CPonctuelleData*>(link.GetData());
  point->SetDefinitionMode(0);
  point->SetEntityNames({L"Coaxial1"});
  for (int i = 0; i < 5; ++i) r[14 + i] = 0.1 * (i + 1);
  r[12] = 47;
  assembly.linkResults = {r};
  link.Verify();
  EXPECT_EQ(point->GetSubKind(), 47);
  EXPECT_EQ(*point->GetRadius1(), 0.1);
  EXPECT_EQ(point->GetContactSide(), 0);
  EXPECT_EQ(*point->GetConeAngle(), 0.4);
  EXPECT_EQ(point->GetContactOffset(), 0.5);
}

TEST_F(RecomputeTest, APlaneFollowerTakesItsRadiusOnce)
{
  link.SetKind(52, FALSE);
  auto* cam = static_cast<CCameData*>(link.GetData());
  cam->SetDefinitionMode(1);
  cam->SetEntityNames({L"Plan@B-1", L"Face@A-1"});
  assembly.entities[L"Plan@B-1"] = EntityGeometry{2, 0.0, L"B-1"};
  assembly.entities[L"Face@A-1"] = EntityGeometry{5, 0.0, L"A-1"};
  LinkRecord r = Record();
  r[18] = 0.5;
  assembly.linkResults = {r};
  for (int i = 0; i < 3; ++i) {
    link.Verify();
    EXPECT_EQ(cam->GetContactDistance(), 10.5) << i;
  }
  EXPECT_EQ(cam->GetFollowerShape(), 1);
  EXPECT_EQ(cam->GetFollowerRadius(), 10.0);
  EXPECT_EQ(cam->GetContactMode(), 1);
  EXPECT_EQ(cam->GetCamFaces(), std::vector<std::wstring>{L"Face@A-1"});
  // An update without a new analysis leaves the distance alone.
  EXPECT_TRUE(cam->UpdateCamGeometry());
  EXPECT_EQ(cam->GetContactDistance(), 10.5);
  // A cylinder follower takes its radius.
  assembly.entities[L"Plan@B-1"] = EntityGeometry{1, 0.004, L"B-1"};
  link.Verify();
  EXPECT_EQ(cam->GetFollowerShape(), 2);
  EXPECT_EQ(cam->GetFollowerRadius(), 0.004);
  EXPECT_EQ(cam->GetContactDistance(), 0.5);
}

TEST_F(RecomputeTest, JackAnchorsFollowTheirEntities)
{
  CLoad jack;
  CVerinIncData* data = MakeJack(jack);
  jack.Verify();
  EXPECT_EQ(jack.GetErrorFlags(), 0);
  EXPECT_EQ(data->GetAnchorPoint(1).x, 0.4);
  // One part missing: the anchors stay, no flag 8, every name marked missing.
  data->SetComponents({parts[0], nullptr});
  assembly.pointResults = {{9, 9, 9}, {9, 9, 9}};
  jack.Verify();
  EXPECT_EQ(jack.GetErrorFlags(), CLoadData::kEntitiesMissing);
  EXPECT_EQ(data->GetAnchorPoint(0).x, 0.1);
  EXPECT_EQ(data->GetAnchorFlags(), (std::vector<std::uint16_t>{1, 1}));
  std::wstring text;
  EXPECT_EQ(jack.GetErrorText(text), L"\nEffort : J \n\n  Des objets effacés ou appartenant à d'autres composants");
  assembly.entityTexts[L"Tvk1@A-1"] = L"Face1 de A<1>";
  std::wstring description;
  data->AppendDescription(description);
  EXPECT_NE(description.find(L"\n\n  Défini par:\n  Face1 de A<1> (  Effacée ! )\n  Objet effacé ou appartenant à "
                             L"d'autres composants!"),
            std::wstring::npos)
      << description;
}

// The jack's anchors are where its two entities attach (a hole's axis meets the other end),
// the point analyser's only when the model cannot tell.
TEST_F(RecomputeTest, JackAnchorsAreWhereTheirEntitiesAttach)
{
  CLoad jack;
  CVerinIncData* data = MakeJack(jack);
  assembly.attachment = {{0, 0, 0.015}, {0.3, 0, 0.015}, {0, 0, 1}};
  struct Case {
    bool attached;
    double ax, az, bx;
  };
  for (const Case& c : {Case{true, 0.0, 0.015, 0.3}, Case{false, 0.1, 0.0, 0.4}}) {
    assembly.attachmentFound = c.attached;
    jack.Verify();
    EXPECT_EQ(jack.GetErrorFlags(), 0) << c.attached;
    EXPECT_EQ(data->GetAnchorPoint(0).x, c.ax) << c.attached;
    EXPECT_EQ(data->GetAnchorPoint(0).z, c.az) << c.attached;
    EXPECT_EQ(data->GetAnchorPoint(1).x, c.bx) << c.attached;
  }
}

// A description names its own entities: the model is prepared for the parts of the link or
// load described, not left as the last analysis (of other parts) had it. A reference frame
// may be on any component.
TEST_F(RecomputeTest, DescriptionsNameTheEntitiesOfTheirOwnParts)
{
  const struct {
    const wchar_t* name;
    const wchar_t* owner;
    const wchar_t* text;
  } entities[] = {{L"Tvk1@A-1", L"A-1", L"Face <1@A-1>"},
                  {L"Tvk2@B-1", L"B-1", L"Face <2@B-1>"},
                  {L"Tvk3@C-1", L"C-1", L"Face <3@C-1>"}};
  for (const auto& e : entities) {
    assembly.entityTexts[e.name] = e.text;
    assembly.entityOwners[e.name] = e.owner;
  }
  const std::wstring deleted = L"Objet effacé ou appartenant à d'autres composants!";
  struct Case {
    const char* what;
    std::function<std::wstring()> describe;
    std::vector<std::wstring> named;
  };
  CLoad force, jack;
  force.SetKind(20, FALSE);
  auto* known = static_cast<CInconnuData*>(force.GetData());
  known->SetComponents({parts[0]});
  known->SetPointNames({L"Tvk1@A-1"});
  known->SetFrameNames({L"Tvk3@C-1"});
  CVerinIncData* anchors = MakeJack(jack);
  link.GetData()->SetDefinitionMode(1);
  link.GetData()->SetEntityNames({L"Tvk1@A-1", L"Tvk2@B-1"});
  const Case cases[] = {
      {"link", [&] { std::wstring t; return link.GetData()->AppendDescription(t); },
       {L"Face <1@A-1>", L"Face <2@B-1>"}},
      {"force", [&] { std::wstring t; return known->AppendDescription(t); }, {L"Face <1@A-1>", L"Face <3@C-1>"}},
      {"jack", [&] { std::wstring t; return anchors->AppendDescription(t); }, {L"Face <1@A-1>", L"Face <2@B-1>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Another link, between other parts, was analysed last.
    assembly.PrepareEntitySelection(L"X-1", L"Y-1");
    const std::wstring text = c.describe();
    for (const std::wstring& name : c.named) EXPECT_NE(text.find(L"\n  " + name), std::wstring::npos) << tvk::WideToUtf8(text);
    EXPECT_EQ(text.find(deleted), std::wstring::npos) << tvk::WideToUtf8(text);
  }
}

// A belt link between pulleys of radii 0.1 and 0.05 m whose centres the assembly finds
// 0.3 m apart along x, their axes along z.
class BeltDrawingTest : public RecomputeTest {
 protected:
  BeltDrawingTest()
  {
    link.SetKind(60, FALSE);
    belt = static_cast<CCourroieData*>(link.GetData());
    belt->SetDefinitionMode(1);
    belt->SetEntityNames({L"Tvk1@A-1", L"Tvk2@B-1"});
    belt->SetFirstRadius(0.1);
    belt->SetSecondRadius(0.05);
    assembly.attachment = {{0, 0, 0.015}, {0.3, 0, 0.015}, {0, 0, 1}};
    assembly.attachmentFound = true;
  }
  ~BeltDrawingTest() override { COptions::GetData().showFlexibleWire = savedWire; }
  // The belt's placement: its origin and its first axis.
  std::array<double, 6> Placement() const
  {
    const double* m = belt->GetBelt()->GetMatrix();
    return {m[12], m[13], m[14], m[0], m[1], m[2]};
  }
  CGLColor Colour() const { return const_cast<CGLBelt*>(belt->GetBelt())->ColorGet(); }

  CCourroieData* belt = nullptr;
  std::int32_t savedWire = COptions::GetData().showFlexibleWire;
};

TEST_F(BeltDrawingTest, TheVerifiedBeltIsPlacedOnItsPulleys)
{
  link.Verify();
  ASSERT_NE(belt->GetBelt(), nullptr);
  // Origin at the first pulley, first axis towards the second, the pulleys' axis as third.
  EXPECT_EQ(Placement(), (std::array<double, 6>{0, 0, 0.015, 1, 0, 0}));
  const double* m = belt->GetBelt()->GetMatrix();
  EXPECT_EQ((std::array<double, 3>{m[4], m[5], m[6]}), (std::array<double, 3>{0, 1, 0}));
  EXPECT_EQ((std::array<double, 3>{m[8], m[9], m[10]}), (std::array<double, 3>{0, 0, 1}));
  EXPECT_EQ(belt->GetBelt()->GetBType(), 8);  // type "A": one outer strand
  EXPECT_EQ(belt->GetDrawingEnabled(), 1);
}

TEST_F(BeltDrawingTest, APulleyMovedByAMicrometreOrLessLeavesTheBeltWhereItIs)
{
  struct Case {
    double move;  // of the first pulley along y, metres
    bool placedAgain;
  };
  const Case cases[] = {{5e-7, false}, {1e-6, false}, {2e-6, true}, {0.01, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    assembly.attachment.a = {0, 0, 0.015};
    belt->BuildRepresentation();
    belt->DrawRepresentation(0, FALSE, -1);
    assembly.attachment.a = {0, c.move, 0.015};
    belt->DrawRepresentation(0, FALSE, -1);
    EXPECT_EQ(Placement()[1], c.placedAgain ? c.move : 0.0);
    EXPECT_EQ(Placement()[4] != 0.0, c.placedAgain);
  }
}

// The belt drawn again around moved pulleys spans their new centre distance, not the one it
// was built with.
TEST_F(BeltDrawingTest, APulleyMovedGivesTheBeltItsNewCentreDistance)
{
  struct Case {
    std::array<double, 3> b;  // the second pulley's centre, the first staying at the origin
    double distance;
  };
  const Case cases[] = {
      {{0.31, 0, 0.015}, 0.31},       // 10 mm further along AB
      {{0.3, 0.4, 0.015}, 0.5},       // turned about the first pulley: 3-4-5
      {{0.3 + 5e-7, 0, 0.015}, 0.3},  // a move of a micrometre or less changes nothing
  };
  COptions::GetData().showFlexibleWire = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    assembly.attachment.b = {0.3, 0, 0.015};
    belt->BuildRepresentation();
    belt->DrawRepresentation(0, FALSE, -1);
    ASSERT_NE(belt->GetBelt(), nullptr);
    EXPECT_DOUBLE_EQ(belt->GetBelt()->GetEntraxe(), 0.3);
    assembly.attachment.b = c.b;
    belt->DrawRepresentation(0, FALSE, -1);
    EXPECT_NEAR(belt->GetBelt()->GetEntraxe(), c.distance, 1e-12);
  }
}

TEST_F(BeltDrawingTest, TheWireOptionAndThePageDecideWhetherTheBeltIsDrawnGreenWhenHighlighted)
{
  struct Case {
    int wireOption, drawingEnabled;
    BOOL highlighted;
    bool drawn;
    COLORREF colour;
  };
  const Case cases[] = {
      {1, 1, FALSE, true, 12632256}, {1, 1, TRUE, true, 65280},
      {0, 1, TRUE, false, 0},         // "afficher lien souple filaire" off
      {1, 0, TRUE, false, 0},         // the belt's page is open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wireOption * 10 + c.drawingEnabled);
    belt->SetDrawingEnabled(1);
    belt->BuildRepresentation();
    COptions::GetData().showFlexibleWire = c.wireOption;
    belt->SetDrawingEnabled(c.drawingEnabled);
    const int queries = assembly.attachmentQueries;
    belt->DrawRepresentation(0, c.highlighted, -1);
    EXPECT_EQ(assembly.attachmentQueries > queries, c.drawn);
    if (c.drawn) {
      EXPECT_EQ(Colour(), CGLColor::FromColorRef(c.colour));
    }
  }
}

TEST_F(BeltDrawingTest, PulleysThatCannotBeReadLeaveNoBeltUntilTheNextVerificationFindsThem)
{
  // Fewer than two entities: no belt.
  belt->SetEntityNames({L"Tvk1@A-1"});
  belt->BuildRepresentation();
  EXPECT_EQ(belt->GetBelt(), nullptr);
  // The assembly cannot read them: no belt.
  belt->SetEntityNames({L"Tvk1@A-1", L"Tvk2@B-1"});
  assembly.attachmentFound = false;
  belt->BuildRepresentation();
  EXPECT_EQ(belt->GetBelt(), nullptr);
  // Read at build time, lost at drawing time: the belt goes, and nothing asks again.
  assembly.attachmentFound = true;
  belt->BuildRepresentation();
  ASSERT_NE(belt->GetBelt(), nullptr);
  assembly.attachmentFound = false;
  COptions::GetData().showFlexibleWire = 1;
  belt->DrawRepresentation(0, FALSE, -1);
  EXPECT_EQ(belt->GetBelt(), nullptr);
  const int queries = assembly.attachmentQueries;
  belt->DrawRepresentation(0, FALSE, -1);
  EXPECT_EQ(assembly.attachmentQueries, queries);
  // The pulleys found again: the next verification draws the belt; the page's flag never
  // changed.
  assembly.attachmentFound = true;
  link.Verify();
  EXPECT_NE(belt->GetBelt(), nullptr);
  EXPECT_EQ(belt->GetDrawingEnabled(), 1);
}

}  // namespace
}  // namespace tvk_model_test

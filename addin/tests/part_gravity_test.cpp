// Tests of the part (mass properties, missing components, renames, stored versions) and of
// the gravity (frame verification, texts, legacy names).
#include "addin/cad/entity_names.h"
#include "addin/model/gravity.h"
#include "addin/model/part.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

namespace tvk_model_test {
namespace {

// A quarter turn about -z: the frame's x axis along -y, its y axis along x.
const std::array<double, 16> kQuarterTurn{0, -1, 0, 1, 0, 0, 0, 0, 1, 5, 6, 7, 1, 0, 0, 0};

class ModelPartTest : public ModelTest {
 protected:
  ModelPartTest()
  {
    assembly.components[L"Bras<1>"].placement = kQuarterTurn;
    part.SetComponentName(L"Bras<1>");
  }
  CPart part;
};

TEST_F(ModelPartTest, AManualPartKeepsTypedValuesWhileItsFrameFollowsTheComponent)
{
  part.SetAutoMassProperties(0);
  part.SetMass(3.5);
  part.SetCentreOfGravity(CTvkPoint3d(1, 2, 3));
  CTvkMatrix3x3 inertia;
  // Symmetric, and exact in binary, so the checks can ask for equality.
  const double values[9] = {4, 0.5, 0.25, 0.5, 5, 0.125, 0.25, 0.125, 6};
  inertia.SetValue(values);
  part.SetInertia(inertia);
  // Repeated so that a frame turned again at each pass, instead of set from the placement, would
  // show up.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(part.Verify());
  EXPECT_EQ(part.GetMass(), 3.5);
  EXPECT_EQ(part.GetCentreOfGravity().y, 2.0);
  double got[9];
  part.GetInertia().GetValue(got);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], values[i]) << i;
  EXPECT_EQ(part.GetFrameMatrix()(0, 1), -1.0);
  EXPECT_EQ(part.GetFrameMatrix()(1, 0), 1.0);
  // The frame takes its axes from the placement but not its origin: z is 3 from the typed centre,
  // not the placement's 7.
  EXPECT_EQ(part.GetFramePoint().z, 3.0);  // the centre of gravity
  EXPECT_EQ(part.GetErrorFlags(), 0);
}

TEST_F(ModelPartTest, AnAutomaticPartTakesTheComponentsRecord)
{
  MassRecord& record = assembly.components[L"Bras<1>"].automatic;
  // In the record, entry 5 is the mass, 0 the centre's x and 9 the product of inertia Ixy, which
  // fills both (0, 1) and (1, 0).
  record[5] = 7.0;
  record[0] = 0.5;
  record[9] = 0.25;
  part.SetAutoMassProperties(1);
  part.Verify();
  EXPECT_EQ(part.GetMass(), 7.0);
  EXPECT_EQ(part.GetCentreOfGravity().x, 0.5);
  EXPECT_EQ(part.GetInertia()(0, 1), 0.25);
  EXPECT_EQ(part.GetInertia()(1, 0), 0.25);
  EXPECT_EQ(part.GetGraf().mass, 7.0);
}

TEST_F(ModelPartTest, AMissingComponentSetsErrorBitZeroAndKeepsTheValues)
{
  part.SetMass(2.0);
  assembly.components.clear();
  EXPECT_TRUE(part.Verify());
  EXPECT_EQ(part.GetErrorFlags(), CPart::kComponentMissing);
  EXPECT_EQ(part.IsComponentPresent(), 0);
  EXPECT_EQ(part.GetMass(), 2.0);
  // No mass is asked for once the component is gone, so nothing can overwrite the 2.0.
  EXPECT_EQ(assembly.massQueries, 0);
  std::wstring text;
  EXPECT_EQ(part.GetErrorText(text), L"\nPièce : Pièce \n\n  Composant SolidWorks Bras<1> effacé");
  text.clear();
  EXPECT_NE(part.GetProperties(text).find(L"Bras<1> ( Effacé ! )"), std::wstring::npos);
}

TEST_F(ModelPartTest, AComponentRenameRenamesThePartOnlyWhenItsNameFollows)
{
  for (int follow : {0, 1}) {
    CPart p;
    p.SetName(L"Manivelle");
    p.SetComponentName(L"Bras<1>");
    p.SetNameFromComponent(follow);
    EXPECT_TRUE(p.RenameReference(CEntityMarker::kComponentRename, L"Bras<1>", L"Levier<1>"));
    EXPECT_EQ(p.GetComponentName(), L"Levier<1>");
    EXPECT_EQ(p.GetName(), follow ? L"Levier<1>" : L"Manivelle");
    // The old name matches the component by now, so it is the kind 5 that makes the part refuse.
    EXPECT_FALSE(p.RenameReference(5, L"Levier<1>", L"Autre<1>"));
  }
}

// A stored part body after the header, as a given version writes it.
Bytes StoredPart(int version, bool marker)
{
  ByteBuilder b;
  b.Header(6, L"Bielle").Doubles({1, 2, 3}).Identity3x3().Doubles({1, 2, 3}).Identity3x3().Identity3x3();
  b.WStr(L"Acier").F64(4.5).Strings({L"Pivot1"}).Strings({L"Effort1"});
  // Later versions add lists in the middle, so a body must hold exactly the fields its version
  // knows, or what follows is read from the wrong place.
  if (version >= 5) b.Strings({L"Trajectoire1"});
  if (version >= 9) b.Strings({L"Courbe1"});
  b.WStr(L"Bielle-1").I32(0).I32(1);
  if (version >= 25) {
    // The marker may or may not come before the placement; both forms have to give placed 1.
    if (marker) b.I32(CPart::kPlacedMarker);
    b.I32(1).I32(40).I32(-30);
  }
  return b.bytes();
}

struct VersionCase {
  int version;
  bool marker;
  std::size_t links, trajectories, curves;
  int placed;
};

TEST_F(ModelPartTest, PartsStoredAtOlderVersionsReadRight)
{
  const VersionCase cases[] = {
      {1, false, 0, 0, 0, 0}, {4, false, 1, 0, 0, 0}, {9, false, 1, 1, 1, 0},
      {25, false, 1, 1, 1, 1}, {25, true, 1, 1, 1, 1},
  };
  for (const VersionCase& c : cases) {
    // The version is set apart from the bytes, so it must be given before the load and agree with
    // the one StoredPart writes for.
    ReadAsVersion(c.version);
    CPart p;
    // At version 1 the link list is in the bytes but comes back empty: it has to be read past, or
    // the loads after it would be misread.
    EXPECT_TRUE(LoadAll(p, StoredPart(c.version, c.marker))) << c.version;
    EXPECT_EQ(p.GetLinkUsers().size(), c.links) << c.version;
    EXPECT_EQ(p.GetLoadUsers().size(), 1u);
    EXPECT_EQ(p.GetTrajectoryUsers().size(), c.trajectories) << c.version;
    EXPECT_EQ(p.GetCurveUsers().size(), c.curves) << c.version;
    EXPECT_EQ(p.GetGraf().placed, c.placed) << c.version;
    EXPECT_EQ(p.GetMass(), 4.5);
    EXPECT_EQ(p.GetGraf().mass, 4.5);
    EXPECT_EQ(p.GetComponentName(), L"Bielle-1");
    EXPECT_EQ(p.GetNameFromComponent(), 1);
    if (c.version >= 25) {
      EXPECT_EQ(p.GetGraf().y, -30);
    }
  }
}

TEST_F(ModelPartTest, PropertiesShowLengthsInTheDocumentsUnit)
{
  // One unit is 0.001 metre, so the stored 0.25 m is shown as 0.25 / 0.001 = 250, printed
  // 2.500000e+02.
  assembly.unit = LengthUnit{0.001, L"mm"};
  part.SetCentreOfGravity(CTvkPoint3d(0.25, 0, 0));
  std::wstring text;
  part.GetProperties(text);
  EXPECT_NE(text.find(L"\n\nCentre de gravité : 2.500000e+02 "), std::wstring::npos) << std::string(text.begin(), text.end());
  EXPECT_NE(text.find(L"( mm )"), std::wstring::npos);
  EXPECT_NE(text.find(L"\nMasse : 1.000000e+00 "), std::wstring::npos);
  EXPECT_NE(text.find(L"\nEtat : Actif"), std::wstring::npos);
}

TEST_F(ModelPartTest, ThePartMenuFollowsTheKindOfTheLastResults)
{
  // Kind 1 opens only the torsor entry, 2 only the isolate entry, 4 both and 0 neither.
  struct MenuCase {
    int kind;
    bool isolateGreyed, torsorGreyed;
  } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {4, false, false}};
  mechanism->SetResultsValid(TRUE);
  for (const MenuCase& c : cases) {
    mechanism->SetResultStudyKind(c.kind);
    const auto menu = part.GetContextMenu();
    EXPECT_EQ(menu->Find(kCmdIsolate)->greyed, c.isolateGreyed) << c.kind;
    EXPECT_EQ(menu->Find(kCmdKinematicTorsor)->greyed, c.torsorGreyed) << c.kind;
  }
}

TEST_F(ModelPartTest, ResultPositionTurnsTheFrameAboutTheCentre)
{
  part.SetCentreOfGravity(CTvkPoint3d(0, 0, 0));
  part.SetFramePoint(CTvkPoint3d(1, 0, 0));
  // The first three numbers are the new centre, the other nine the images of the axes by rows. The
  // frame point lies at (1, 0, 0) from the old centre, is turned to (0, 1, 0), and ends at (10, 1,
  // 0).
  const double record[12] = {10, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
  part.SetPositionFromRecord(record);
  EXPECT_EQ(part.GetCentreOfGravity().x, 10.0);
  EXPECT_NEAR(part.GetFramePoint().x, 10.0, 1e-12);
  EXPECT_NEAR(part.GetFramePoint().y, 1.0, 1e-12);
}

using ModelGravityTest = ModelTest;

TEST_F(ModelGravityTest, NoNamesGiveTheIdentityFrameWithoutError)
{
  CGravity gravity;
  CTvkMatrix3x3 turned;
  // A frame other than identity and error bits 8 and 4 are put in first, so that passing needs
  // Verify to reset both.
  turned(0, 0) = 0;
  gravity.SetFrame(turned);
  gravity.SetErrorFlags(12);
  EXPECT_TRUE(gravity.Verify());
  CTvkMatrix3x3 frame;
  gravity.GetFrame(frame);
  EXPECT_EQ(frame(0, 0), 1.0);
  EXPECT_EQ(gravity.GetErrorFlags(), 0);
}

TEST_F(ModelGravityTest, FoundEntitiesGiveTheFramesAxes)
{
  CGravity gravity;
  gravity.SetEntityNames({L"Tvk1", L"Tvk2"});
  assembly.knownEntities = {L"Tvk1", L"Tvk2"};
  assembly.frameFound = true;
  // The x axis lies along global y, the y axis along global -x, the origin at (9, 9, 9). The local
  // vector (1, 0, 0) becomes (0, 1, 0): the origin plays no part for a direction.
  assembly.frame = {0, 1, 0, -1, 0, 0, 0, 0, 1, 9, 9, 9};
  EXPECT_TRUE(gravity.Verify());
  EXPECT_EQ(gravity.GetErrorFlags(), 0);
  gravity.SetVector(CTvkVector3d(1, 0, 0));
  CTvkVector3d global;
  gravity.GetVectorInFrame(global);
  EXPECT_EQ(global.y, 1.0);
}

TEST_F(ModelGravityTest, AllEntitiesGoneKeepTheLastFrameWithErrorsEightAndFour)
{
  CGravity gravity;
  CTvkMatrix3x3 last;
  last(0, 0) = -1;
  gravity.SetFrame(last);
  gravity.SetEntityNames({L"Tvk1", L"Tvk2"});
  // Only the first lost entity has a text in the assembly; the second, without one, is listed by
  // the general line about erased or foreign objects.
  assembly.entityTexts[L"Tvk1"] = L"Face<1>";
  EXPECT_TRUE(gravity.Verify());
  EXPECT_EQ(gravity.GetErrorFlags(), CGravity::kFrameFailed | CGravity::kEntityMissing);
  CTvkMatrix3x3 frame;
  gravity.GetFrame(frame);
  EXPECT_EQ(frame(0, 0), -1.0);
  std::wstring text;
  gravity.GetProperties(text);
  EXPECT_NE(text.find(L"\n\n  Défini par:\n  Face<1> (  Effacée ! )\n  Objet effacé ou appartenant à d'autres composants!"),
            std::wstring::npos);
  text.clear();
  EXPECT_EQ(gravity.GetErrorText(text), L"\n\n  Des objets effacés ou appartenant à d'autres composants");
}

TEST_F(ModelGravityTest, NamesOfVersionSixAreConvertedOfVersionSevenKept)
{
  // One stream serves both versions, so a difference can only come from the version. A name
  // without a slash, as Tvk5, stays the same in both.
  const Bytes stored = ByteBuilder().Doubles({0, 0, -9.81}).Identity3x3().Strings({L"Piece1-1/Plan1", L"Tvk5"}).bytes();
  for (int version : {6, 7}) {
    ReadAsVersion(version);
    CGravity gravity;
    EXPECT_TRUE(LoadAll(gravity, stored));
    ASSERT_EQ(gravity.GetEntityNames().size(), 2u);
    // At version 6 the piece before the slash goes behind an @ on reading: Piece1-1/Plan1 becomes
    // Plan1@Piece1-1.
    EXPECT_EQ(gravity.GetEntityNames()[0], version == 6 ? L"Plan1@Piece1-1" : L"Piece1-1/Plan1");
    EXPECT_EQ(gravity.GetEntityNames()[1], L"Tvk5");
    // The stream holds no flags, yet there must be one for each name, set to 0.
    EXPECT_EQ(gravity.GetEntityFlags(), (std::vector<std::uint16_t>{0, 0}));
  }
}

}  // namespace
}  // namespace tvk_model_test

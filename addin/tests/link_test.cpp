// Tests of links: the kind table, kinds and their data, flipped axis texts, stored forms of
// every kind (identical bytes after a round trip) and older streams of every version gate.
#include "addin/host/utility.h"
#include "addin/model/namelists.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/model/link.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tvk_model_test {
namespace {

using LinkTest = ModelTest;

// An expected row, typed in by hand apart from the table under test, so a change to a mask there
// has to be repeated here. In most rows transmitted is 63 minus motion, as in 63 - 55 = 8 for kind
// 9; the rows with 32 (18, 19, 35, 36 and 60) do not follow that rule.
struct KindRow {
  int code;
  const wchar_t* name;
  const char* dataClass;
  // A freedom of -1 means the freedom mask is not compared; only the cam, kind 52, uses it. The
  // other three values are compared for every row.
  int freedom, motion, transmitted, friction;
};

// The table as the system settles it; 51 and 78 take their masks from their data (63 by
// default), 52 and 9 their motion from their data.
const KindRow kLinkKinds[] = {
    {9, L"Ponctuelle", "CPonctuelleData", 55, 55, 8, 7},
    {10, L"Linéaire annulaire", "CLinkData", 15, 15, 48, 14},
    {11, L"Linéaire rectiligne", "CLinkData", 51, 51, 12, 0},
    {12, L"Appui plan", "CLinkData", 49, 49, 14, 6},
    {13, L"Rotule", "CLinkData", 7, 7, 56, 6},
    {14, L"Pivot", "CLinkData", 1, 1, 62, 14},
    {15, L"Pivot glissant", "CLinkData", 9, 9, 54, 14},
    {16, L"Glissière", "CLinkData", 8, 8, 55, 14},
    {17, L"Helicoïdale", "CHelicoidaleData", 9, 1, 62, 14},
    {18, L"Pignon / roue", "CPignonRoueData", 1, 1, 32, 0},
    {19, L"Pignon / crémaillère", "CPignonCremData", 1, 1, 32, 0},
    {35, L"Engrenage conique", "CEngrenageConiqueData", 1, 1, 32, 0},
    {36, L"Roue / vis", "CRoueVisData", 1, 1, 32, 1},
    {37, L"Friction cylindrique", "CFrictionCylindriqueData", 1, 1, 62, 0},
    {38, L"Friction conique", "CFrictionConiqueData", 1, 1, 62, 0},
    {39, L"Friction cylindre / plan", "CFrictionCylindrePlanData", 1, 1, 62, 0},
    {40, L"Encastrement", "CLinkData", 0, 0, 63, 0},
    {51, L"Généralisée", "CMobilityData", 63, 63, 0, 14},
    {52, L"Came", "CCameData", -1, 55, 8, 7},
    {60, L"Lien souple", "CCourroieData", 1, 1, 32, 0},
    {73, L"Pivot Anti Retour", "CAntiRetourData", 1, 1, 62, 14},
    {74, L"Glissière Anti Retour", "CAntiRetourData", 8, 8, 55, 14},
    {78, L"Elastique", "CElasticData", 63, 63, 0, 14},
};

// Sets each kind on a fresh link and compares both the static lookups by code and the answers of
// the link itself, so the two ways to reach the table must agree.
TEST_F(LinkTest, TheKindTableGivesNameDataClassMasksAndFriction)
{
  // Comparing the sizes first makes a kind added to the table without a row here fail; the loop
  // alone would pass over it.
  ASSERT_EQ(CLink::KindTable().size(), std::size(kLinkKinds));
  for (const KindRow& row : kLinkKinds) {
    SCOPED_TRACE(row.code);
    CLink link;
    link.SetKind(row.code, FALSE);
    ASSERT_NE(link.GetData(), nullptr);
    EXPECT_EQ(CLink::GetKindName(row.code), row.name);
    EXPECT_EQ(link.GetTypeName(), row.name);
    EXPECT_STREQ(link.GetData()->GetClassName(), row.dataClass);
    // The data must point back to the link that owns it, since masks such as those of kinds 9 and
    // 51 are asked of the link but settled by its data.
    EXPECT_EQ(link.GetData()->GetLink(), &link);
    if (row.freedom >= 0) {
      EXPECT_EQ(link.GetFreedomMask(), row.freedom);
    }
    EXPECT_EQ(link.GetMotionMask(), row.motion);
    EXPECT_EQ(link.GetTransmittedComponents(), row.transmitted);
    // Any bit in the friction mask counts as friction: the worm drive, kind 36, has only the value
    // 1 and must still answer true.
    EXPECT_EQ(CLink::HasFriction(row.code), row.friction != 0);
    EXPECT_EQ(CLink::FindKind(row.code)->frictionMask, row.friction);
  }
  // The gear family and the friction drive report the class of their base.
  for (int code : {35, 36, 37, 38}) {
    CLink link;
    link.SetKind(code, FALSE);
    // GetClassName and the runtime class differ on purpose here: kind 36 gives CRoueVisData
    // through the first, as the table above checks, and CPignonRoueData through the second.
    EXPECT_STREQ(link.GetData()->GetRuntimeClass().m_lpszClassName, "CPignonRoueData") << code;
  }
  CLink drive;
  drive.SetKind(39, FALSE);
  EXPECT_STREQ(drive.GetData()->GetRuntimeClass().m_lpszClassName, "CPignonCremData");
  // An unknown code is not an error: the name is empty, the link ends up without data, and the
  // freedom mask has to be 0 rather than go through the null data pointer.
  EXPECT_EQ(CLink::GetKindName(99), L"");
  CLink outside;
  outside.SetKind(99, FALSE);
  EXPECT_EQ(outside.GetData(), nullptr);
  EXPECT_EQ(outside.GetFreedomMask(), 0);
}

// Changes the data after SetKind and asks for the masks again, so a mask computed once and kept by
// the link would fail.
TEST_F(LinkTest, MasksThatHangOnTheData)
{
  struct Case {
    int forced;
    double radius2, offset;
    int motion;
  };
  // Point contact: 63 only without forced contact and with the radius beyond 1e-4 of the offset.
  for (const Case& c : {Case{1, 0.5, 0.0, 55}, Case{0, 0.5, 0.0, 63}, Case{0, 0.5, 0.5 - 5e-5, 55},
                        Case{0, 0.5, 0.5 - 2e-4, 63}}) {
    CLink link;
    link.SetKind(9, FALSE);
    auto* data = static_cast<CPonctuelleData*>(link.GetData());
    data->SetForcedContact(c.forced);
    data->SetRadius2(c.radius2);
    // With radius 0.5, an offset of 0.5 - 5e-5 lies within the 1e-4 tolerance and gives 55, while
    // 0.5 - 2e-4 lies outside it and gives 63. The first case has a gap of 0.5 but forced contact,
    // which wins and keeps 55.
    data->SetContactOffset(c.offset);
    EXPECT_EQ(link.GetMotionMask(), c.motion) << c.forced << " " << c.offset;
  }
  CLink cam;
  cam.SetKind(52, FALSE);
  auto* camData = static_cast<CCameData*>(cam.GetData());
  camData->SetForcedContact(0);
  // The cam needs both settings to reach 63: no forced contact and a distance from the contact.
  // With its default data the kind table expects 55.
  camData->SetContactDistance(0.25);
  EXPECT_EQ(cam.GetMotionMask(), 63);
  CLink free;
  free.SetKind(51, FALSE);
  static_cast<CMobilityData*>(free.GetData())->SetMobilityMask(9);
  EXPECT_EQ(free.GetFreedomMask(), 9);
  EXPECT_EQ(free.GetMotionMask(), 9);
  // The transmitted components are the bits missing from the motion mask: 63 - 9 = 54.
  EXPECT_EQ(free.GetTransmittedComponents(), 54);
}

TEST_F(LinkTest, SetKindKeepsTheDataOnlyWithTheKeepFlagAndTheSameKind)
{
  CLink link;
  link.SetKind(17, FALSE);
  auto* helical = static_cast<CHelicoidaleData*>(link.GetData());
  helical->SetPitch(0.042);
  link.SetKind(17, TRUE);
  // With the keep flag and an unchanged kind the very same object must remain, so pointers held by
  // callers stay valid.
  EXPECT_EQ(link.GetData(), helical);
  EXPECT_EQ(*static_cast<CHelicoidaleData*>(link.GetData())->GetPitch(), 0.042);
  link.SetKind(17, FALSE);
  // Without the keep flag the data go back to their defaults even for the same kind. The pitch is
  // compared and not the address, because a new object may land where the old one was. The pointer
  // taken earlier is not used from here on.
  EXPECT_NE(*static_cast<CHelicoidaleData*>(link.GetData())->GetPitch(), 0.042);
  static_cast<CHelicoidaleData*>(link.GetData())->SetPitch(0.042);
  // The keep flag does not carry data across kinds: going from 17 to 14 must give plain CLinkData,
  // as a pivot has no pitch.
  link.SetKind(14, TRUE);
  EXPECT_STREQ(link.GetData()->GetClassName(), "CLinkData");
  EXPECT_EQ(link.GetKind(), 14);
}

TEST_F(LinkTest, AFlippedLinkReversesXAndZButNotY)
{
  CLink link;
  CTvkMatrix3x3 frame;
  // The rows are the axes: X is (0, 0, 1), Y is (0, 1, 0) and Z is (-1, 0, 0). None of X and Z
  // lies on its own world axis, so mixing up rows and columns would show in the texts.
  const double rows[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  frame.SetValue(rows);
  link.SetOrientation(frame);
  link.SetFlip(1);
  // Each coordinate written as "%-15.6e": the number, then blanks up to 15 characters.
  std::wstring text;
  // X (0, 0, 1) turns into (0, 0, -1). The zeros must print without a sign, so a plain negation
  // that leaves -0.0 would fail this comparison. Reversing two axes and keeping the third leaves
  // the frame right-handed.
  EXPECT_EQ(link.GetAxisText(kRx, text, TRUE), L"Rx ( 0.000000e+00    , 0.000000e+00    , -1.000000e+00  )");
  EXPECT_EQ(link.GetAxisText(kTy, text, TRUE), L"Ty ( 0.000000e+00    , 1.000000e+00    , 0.000000e+00   )");
  EXPECT_EQ(link.GetAxisText(kTz, text, TRUE), L"Tz ( 1.000000e+00    , 0.000000e+00    , 0.000000e+00   )");
  // 64 lies beyond the six component bits, whose sum is 63, so it names no axis and the text is
  // empty.
  EXPECT_EQ(link.GetAxisText(64, text, TRUE), L"");
  // With FALSE the same component codes give the names of efforts: a translation reads as F and a
  // rotation as M.
  EXPECT_EQ(link.GetAxisShortText(kTx, text, FALSE), L"Fx");
  EXPECT_EQ(link.GetAxisShortText(kRx, text, FALSE), L"Mx");
  EXPECT_EQ(link.GetAxisShortText(kRz, text, FALSE), L"Mz");
  std::wstring properties;
  link.GetProperties(properties);
  // Builds the expected line with the same number formatter as the program, so this check covers
  // the directions and their order, not the number format.
  auto row = [](const wchar_t* axis, double x, double y, double z) {
    return std::wstring(L"\n   ") + axis + L" : " + CTvkUtility::Number(x) + L" " + CTvkUtility::Number(y) + L" " +
           CTvkUtility::Number(z);
  };
  // The three rows are searched as one string, so they must follow each other directly in the
  // order X, Y, Z.
  EXPECT_NE(properties.find(row(L"X", 0, 0, -1) + row(L"Y", 0, 1, 0) + row(L"Z", 1, 0, 0)), std::wstring::npos)
      << properties;
  link.SetFlip(0);
  EXPECT_EQ(link.GetAxisText(kRx, text, TRUE), L"Rx ( 0.000000e+00    , 0.000000e+00    , 1.000000e+00   )");
}

// Fills a link of a kind with values that differ from every default.
void Fill(CLink& link, int code)
{
  // The kind comes first because SetKind creates the data object; the pointer taken below and
  // every value set through it belong to that object.
  link.SetKind(code, FALSE);
  link.SetName(L"L" + std::to_wstring(code));
  link.SetPoint(CTvkPoint3d(1, 2, 3));
  link.SetFlip(1);
  link.SetDryFriction(0.1);
  link.SetViscousFriction(2.5);
  link.SetEquivalentRadius(7);
  link.SetEquivalentLength(9);
  link.GetGraf().placed = 1;
  link.GetGraf().x = 40;
  link.GetGraf().y = -3;
  CLinkData* data = link.GetData();
  data->SetDefinitionMode(1);
  data->SetEntityNames({L"Tvk1@A-1", L"Tvk2@B-1"});
  // The casts go by class and not by code, so a derived data class also receives the values of its
  // base, and a class that matches several casts is filled by each.
  if (auto* d = dynamic_cast<CPignonRoueData*>(data)) {
    d->SetTeethCount1(12);
    d->SetTeethCount2(40);
    d->SetHelixDirection(0);
  }
  if (auto* d = dynamic_cast<CPonctuelleData*>(data)) {
    d->SetSurface(CPonctuelleData::kCone);
    d->SetConeAngle(0.3);
    d->SetContactOffset(0.01);
  }
  if (auto* d = dynamic_cast<CCameData*>(data)) {
    d->SetContactOption2(1);
    d->SetRestitution(0.5);
  }
  if (auto* d = dynamic_cast<CCourroieData*>(data)) {
    d->SetBeltType(4);
    d->SetForceValues(1);
  }
  if (auto* d = dynamic_cast<CAntiRetourData*>(data)) d->SetDirection(0);
  if (auto* d = dynamic_cast<CMobilityData*>(data)) d->SetMobilityMask(5);
  if (auto* d = dynamic_cast<CElasticData*>(data)) {
    // Single entries away from the start, such as 35 in the damping, reveal an array that is cut
    // short or shifted when stored.
    d->GetStiffness()[7] = 3;
    d->GetDamping()[35] = 4;
    d->GetFurtherValues()[5] = 6;
  }
}

TEST_F(LinkTest, EveryKindWritesReadsAndWritesTheSameBytes)
{
  // Runs over the program's own table rather than the rows above, so a new kind is covered as soon
  // as it is registered.
  for (const LinkKindInfo& info : CLink::KindTable()) {
    SCOPED_TRACE(info.code);
    CLink link;
    Fill(link, info.code);
    const Bytes first = Store(link);
    CLink read;
    ASSERT_TRUE(LoadAll(read, first));
    EXPECT_EQ(read.GetKind(), info.code);
    EXPECT_STREQ(read.GetData()->GetClassName(), info.dataClass);
    // The byte comparison cannot see a value that is left out both when writing and when reading,
    // so a few values are also checked through their getters.
    EXPECT_EQ(read.GetFlip(), 1);
    EXPECT_EQ(read.GetEquivalentLength(), 9.0);
    EXPECT_EQ(Store(read), first);
  }
}

// The stored bytes of a pivot-like link as an archive of a given version holds them.
ByteBuilder OlderLink(int version, int kind, int mode = 1)
{
  // The fields must be appended in stream order, each behind the version that introduced it. The
  // caller has to set the same version with ReadAsVersion, or the reader will expect another
  // layout.
  ByteBuilder b;
  b.Header(kind, L"L").Doubles({1, 2, 3}).Identity3x3().WStr(L"P1").WStr(L"P2").Strings({});
  if (version >= 9) b.Strings({});
  if (version >= 10) b.F64(0.1).F64(2.0).F64(3.0);
  // From version 15 this is the equivalent length; the tests expect 4.0 back.
  if (version >= 15) b.F64(4.0);
  if (version >= 25) b.I32(1).I32(5).I32(6);
  // From version 45 this is the flip, stored as 1 so that it differs from the 0 older streams
  // give.
  if (version >= 45) b.I32(1);
  // The builder ends with the part common to all kinds; callers append the data of their own kind
  // after it.
  b.I32(mode).Strings({L"Tvk1@A-1"});
  return b;
}

TEST_F(LinkTest, OlderStreamsReadAtEveryVersionGate)
{
  struct Case {
    int version;
    int kind;
    int mode;
    bool extra20;  // an int32 and two doubles that are read and dropped
    double length;
    int flip;
    int readMode;
  };
  // The versions stand on both sides of each gate: 14 and 15 for the length, 35 and 36 and then 37
  // and 38 for the skipped bytes, 44 and 45 for the flip.
  const Case cases[] = {
      {9, 14, 0, false, -1.0, 0, 0},    // no friction at all
      {14, 14, 1, false, -1.0, 0, 1},   // three friction values, the length kept
      {15, 14, 1, false, 4.0, 0, 1},    // four values
      {35, 14, 1, false, 4.0, 0, 1},    // no skipped bytes
      {36, 14, 1, true, 4.0, 0, 1},     // a pivot skips 20 bytes
      {37, 16, 1, true, 4.0, 0, 1},     // so does a slider
      {37, 15, 1, false, 4.0, 0, 1},    // not a sliding pivot
      {38, 16, 1, false, 4.0, 0, 1},    // none any more
      {44, 14, 2, false, 4.0, 0, 1},    // no flip yet; mode 2 reads as 1
      {45, 14, 1, false, 4.0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ReadAsVersion(c.version);
    ByteBuilder b = OlderLink(c.version, c.kind, c.mode);
    // One int32 and two doubles make the 20 bytes: 4 + 8 + 8.
    if (c.extra20) b.I32(77).F64(1.5).F64(2.5);
    CLink link;
    // The preset -1.0 shows whether loading touches the length: it must survive for versions 9 and
    // 14 and be replaced by 4.0 from version 15.
    link.SetEquivalentLength(-1.0);
    ASSERT_TRUE(LoadAll(link, b.bytes()));
    EXPECT_EQ(link.GetEquivalentLength(), c.length);
    EXPECT_EQ(link.GetDryFriction(), c.version >= 10 ? 0.1 : 0.0);
    EXPECT_EQ(link.GetFlip(), c.flip);
    EXPECT_EQ(link.GetData()->GetDefinitionMode(), c.readMode);
    // The stream built here holds one point, (1, 2, 3), and the second point must take its z from
    // it.
    EXPECT_EQ(link.GetSecondPoint().z, 3.0);
  }
}

TEST_F(LinkTest, OlderKindDataReadAtTheirGates)
{
  // A gear of version 7 with helix -15: 15 degrees, left hand; written back as 15 and 0.
  ReadAsVersion(7);
  CLink gear;
  ASSERT_TRUE(LoadAll(gear, OlderLink(7, 18).F64(0.1).F64(0.2).F64(20).F64(-15).I32(1).bytes()));
  auto* pair = static_cast<CPignonRoueData*>(gear.GetData());
  // The old format keeps the hand in the sign of the angle. Loading splits -15 into the angle 15
  // and the direction 0, so later code can rely on a positive angle.
  EXPECT_EQ(*pair->GetHelixAngle(), 15.0);
  EXPECT_EQ(pair->GetHelixDirection(), 0);
  ReadAsVersion(47);
  Bytes written = Store(gear);
  const Bytes tail = ByteBuilder().F64(15).I32(1).I32(0).I32(0).I32(0).bytes();
  // Only the last 24 bytes are compared, 8 for the angle and 16 for four integers. The size check
  // must come first, since the subtraction below would otherwise step before the start of the
  // buffer.
  ASSERT_GE(written.size(), tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), written.end() - tail.size()));

  // A rack of version 7 with helix -10: 10 degrees, left hand.
  ReadAsVersion(7);
  CLink rack;
  ASSERT_TRUE(LoadAll(rack, OlderLink(7, 19).F64(0.1).F64(20).F64(-10).bytes()));
  EXPECT_EQ(*static_cast<CPignonCremData*>(rack.GetData())->GetHelixAngle(), 10.0);
  EXPECT_EQ(static_cast<CPignonCremData*>(rack.GetData())->GetHelixDirection(), 0);

  // A point contact of version 9 keeps the plane and the shock defaults.
  ReadAsVersion(9);
  CLink point;
  // Nothing follows the common part, so the reader must not look for contact data at this version
  // and the constructor's values remain.
  ASSERT_TRUE(LoadAll(point, OlderLink(9, 9).bytes()));
  auto* contact = static_cast<CPonctuelleData*>(point.GetData());
  EXPECT_EQ(contact->GetSubKind(), 9);
  EXPECT_EQ(contact->GetForcedContact(), 1);
  EXPECT_EQ(contact->GetLimitRebound(), 0.001);
  // A sphere stores no cone angle.
  ReadAsVersion(20);
  CLink sphere;
  // The sub-kind 46 is the sphere, and the values after it include no cone angle. Reading one
  // anyway would shift all the fields behind it.
  ASSERT_TRUE(LoadAll(sphere, OlderLink(20, 9)
                                  .I32(46).F64(0.1).F64(0.2).I32(1)
                                  .F64(0.01).F64(0.4).F64(0.02).I32(0).I32(0)
                                  .bytes()));
  EXPECT_EQ(*static_cast<CPonctuelleData*>(sphere.GetData())->GetConeAngle(), 0.0);
  std::wstring name;
  EXPECT_EQ(sphere.GetData()->GetSubKindName(name), L"Sphère");

  // A cam of version 20 keeps forced contact 1, restitution 0, limit rebound 0.001.
  CLink cam;
  // The version is still 20 from the sphere above, so this block depends on its place after it.
  ASSERT_TRUE(LoadAll(cam, OlderLink(20, 52).I32(1).I32(59).bytes()));
  auto* camData = static_cast<CCameData*>(cam.GetData());
  EXPECT_EQ(camData->GetForcedContact(), 1);
  EXPECT_EQ(camData->GetRestitution(), 0.0);
  EXPECT_EQ(camData->GetLimitRebound(), 0.001);
  EXPECT_EQ(camData->GetContactMode(), 1);

  // An elastic link of version 43 has zero further values.
  ReadAsVersion(43);
  ByteBuilder elastic = OlderLink(43, 78).I32(7);
  // The 72 doubles are 36 stiffness values followed by 36 damping values. All are 1.0, so a
  // further value of 0.0 shows that it was not taken from them.
  for (int i = 0; i < 72; ++i) elastic.F64(1.0);
  CLink spring;
  ASSERT_TRUE(LoadAll(spring, elastic.bytes()));
  EXPECT_EQ(static_cast<CElasticData*>(spring.GetData())->GetFurtherValues()[0], 0.0);
  EXPECT_EQ(static_cast<CElasticData*>(spring.GetData())->GetStiffness()[35], 1.0);

  // A belt type 3 reads as 1, type 8 stays.
  for (auto [stored, read] : {std::pair{3.0, 1}, std::pair{8.0, 8}, std::pair{-1.0, 1}}) {
    ReadAsVersion(47);
    // The belt type is stored as a double, hence the double cases: 3.0 and -1.0 fall back to 1,
    // and 8.0 is kept.
    ByteBuilder belt = OlderLink(47, 60).F64(0.1).F64(0.2).F64(0.5).I32(1).I32(1).I32(255).F64(stored).F64(1.0);
    for (int i = 0; i < 4; ++i) belt.F64(0.0);
    CLink link;
    ASSERT_TRUE(LoadAll(link, belt.bytes()));
    EXPECT_EQ(static_cast<CCourroieData*>(link.GetData())->GetBeltType(), read) << stored;
  }
}

TEST_F(LinkTest, TheGearFamilyDescribesTheLinesOfItsKind)
{
  struct Case {
    int code;
    bool worm, tangency, angles;
  };
  for (const Case& c : {Case{18, false, true, true}, Case{35, false, false, true}, Case{36, true, false, true},
                        Case{37, false, true, false}, Case{38, false, false, false}}) {
    CLink link;
    link.SetKind(c.code, FALSE);
    std::wstring text;
    link.GetData()->AppendDescription(text);
    // Comparing the search result with a flag checks both that a line is there for its kinds and
    // that it is missing for the others. Only kind 36 names a worm, and there that line replaces
    // the one for the first wheel.
    EXPECT_EQ(text.find(L"Rayon de la vis") != std::wstring::npos, c.worm) << c.code;
    EXPECT_EQ(text.find(L"Rayon de la première roue") != std::wstring::npos, !c.worm) << c.code;
    EXPECT_NE(text.find(L"\nRayon de la seconde roue : "), std::wstring::npos) << c.code;
    EXPECT_EQ(text.find(L"Tangence entre les deux roues : Extérieure ") != std::wstring::npos, c.tangency) << c.code;
    EXPECT_EQ(text.find(L"Angle de pression") != std::wstring::npos, c.angles) << c.code;
    EXPECT_EQ(text.find(L"Direction d'hélice : Droite ") != std::wstring::npos, c.angles) << c.code;
    EXPECT_NE(text.find(L"\n\nMode de définition : Contraintes"), std::wstring::npos) << c.code;
  }
  CLink free;
  free.SetKind(51, FALSE);
  static_cast<CMobilityData*>(free.GetData())->SetMobilityMask(0);
  std::wstring text;
  // With mask 0 the heading for the degrees of freedom stays but no entry follows it, and the
  // definition mode still closes the text.
  EXPECT_EQ(free.GetData()->AppendDescription(text), L"\n\nDégrés de mobilité :\n\nMode de définition : Contraintes");
}

TEST_F(LinkTest, AWormByMatesInAVersionElevenFileAddsAWarning)
{
  for (int version : {10, 11}) {
    ReadAsVersion(version);
    // The fixture's mechanism is shared by both passes and collects errors, so the count is taken
    // anew before each load.
    const std::size_t before = mechanism->GetErrors().size();
    CLink worm;
    // Mode 0 is the definition by mates that triggers the warning. Version 11 also holds two more
    // integers, 1 and 30, which version 10 must not contain.
    ASSERT_TRUE(LoadAll(worm, OlderLink(version, 36, 0)
                                  .F64(0.1).F64(0.2).F64(20).F64(5).I32(1).I32(1)
                                  .Raw(version >= 11 ? ByteBuilder().I32(1).I32(30).bytes() : Bytes{})
                                  .bytes()));
    // This stops the test when no message was added, so the call to back() below cannot hit an
    // empty list or an older message.
    ASSERT_EQ(mechanism->GetErrors().size(), before + (version >= 11 ? 1 : 0));
    if (version >= 11) {
      EXPECT_NE(mechanism->GetErrors().back().m_message.find(L"La liaison roue vis <L> définie par contraintes"),
                std::wstring::npos);
      EXPECT_EQ(mechanism->GetErrors().back().m_kind, 0);
    }
  }
}

TEST_F(LinkTest, TheMenuOffersFrictionBeltAndTorsorByKindAndResults)
{
  CLink pivot;
  pivot.SetKind(14, FALSE);
  auto menu = pivot.GetContextMenu();
  // Presence is asserted before Find is dereferenced. Command 32838 belongs to the pivot and 32846
  // to the belt, and each must be missing from the other's menu.
  ASSERT_TRUE(menu->Contains(32838));
  EXPECT_FALSE(menu->Find(32838)->greyed);
  EXPECT_FALSE(menu->Contains(32846));
  EXPECT_TRUE(menu->Find(kCmdKinematicTorsor)->greyed);
  mechanism->SetResultsValid(TRUE);
  for (auto [study, greyed] : {std::pair{0, true}, std::pair{1, false}, std::pair{2, true}, std::pair{4, false}}) {
    // The menu is fetched again on every pass, because greying is settled when it is built. Valid
    // results are not enough: only study kinds 1 and 4 of those tried enable the torsor.
    mechanism->SetResultStudyKind(study);
    EXPECT_EQ(pivot.GetContextMenu()->Find(kCmdKinematicTorsor)->greyed, greyed) << study;
  }
  CLink belt;
  belt.SetKind(60, FALSE);
  menu = belt.GetContextMenu();
  EXPECT_TRUE(menu->Contains(32846));
  EXPECT_FALSE(menu->Contains(32838));
  // An open dialog greys the belt command but leaves it in the menu, so a new menu is fetched to
  // see the change.
  context.dialogOpen = true;
  EXPECT_TRUE(belt.GetContextMenu()->Find(32846)->greyed);
}

}  // namespace
}  // namespace tvk_model_test

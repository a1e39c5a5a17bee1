// Tests of loads: the kind table, stored forms of every kind (identical bytes after a round
// trip), older streams, application objects, weights and variable loads' curve files.
#include "addin/model/namelists.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tvk_model_test {
namespace {

// A mechanism with two parts P1 (2 kg), P2 and two pivots L1, L2 between them.
class LoadTest : public ModelTest {
 protected:
  // Both parts come before the links because AddLink fills its two sides from p1 and p2, which are
  // null until then.
  LoadTest()
  {
    p1 = AddPart(L"P1", L"A-1");
    p2 = AddPart(L"P2", L"B-1");
    p1->SetMass(2.0);
    l1 = AddLink(L"L1", 14);
    l2 = AddLink(L"L2", 14);
  }

  // The local shared_ptr ends with the call, so the returned pointer stays good only while the
  // mechanism's list holds the part.
  CPart* AddPart(const wchar_t* name, const wchar_t* component)
  {
    auto part = std::make_shared<CPart>();
    part->SetName(name);
    part->SetComponentName(component);
    mechanism->GetParts().Add(part);
    return part.get();
  }

  // P1 goes to side 0 and P2 to side 1; the motor test below expects FindNameIndex to give these
  // same numbers.
  CLink* AddLink(const wchar_t* name, int kind)
  {
    auto link = std::make_shared<CLink>();
    link->SetName(name);
    link->SetKind(kind, FALSE);
    link->SetPart(0, p1);
    link->SetPart(1, p2);
    mechanism->GetLinks().Add(link);
    return link.get();
  }

  // The order matters: SetKind creates the data that SetComponents fills, and Register then enters
  // the load under its name with the objects it acts on, as the GetLoadUsers checks show. Kind 62
  // has no data, hence the null test.
  CLoad* AddLoad(const wchar_t* name, int kind, std::vector<CTvkObject*> objects)
  {
    auto load = std::make_shared<CLoad>();
    load->SetName(name);
    load->SetKind(kind, FALSE);
    if (load->GetData() != nullptr) load->GetData()->SetComponents(objects);
    load->Register(TRUE);
    mechanism->GetLoads().Add(load);
    return load.get();
  }

  // Borrowed pointers, owned through the mechanism's lists. A test that removes an object from its
  // list should no longer dereference the pointer kept here.
  CPart* p1 = nullptr;
  CPart* p2 = nullptr;
  CLink* l1 = nullptr;
  CLink* l2 = nullptr;
};

TEST_F(LoadTest, TheKindTableSettlesNamesAndDataClasses)
{
  struct Row {
    int code;
    const wchar_t* name;
    const char* dataClass;  // null: no data
  };
  const Row rows[] = {
      {20, L"Constant et fixe", "CConnuData"},
      {21, L"Constant et lié à la pièce", "CConnuData"},
      {22, L"Variable et fixe", "CVariableData"},
      {23, L"Variable et lié à la pièce", "CVariableData"},
      {24, L"Ressort", "CRessortData"},
      {25, L"Amortisseur", "CAmortisseurData"},
      {26, L"Verin", "CVerinData"},
      {27, L"Couple moteur", "CMoteurData"},
      {28, L"Inconnu et fixe", "CInconnuData"},
      {29, L"Inconnu et lié à la pièce", "CInconnuData"},
      {30, L"Verin inconnu", "CVerinIncData"},
      {31, L"Couple moteur inconnu", "CMoteurIncData"},
      {32, L"Poids propre", "CWeightData"},
      {41, L"Verin variable", "CVerinVarData"},
      {42, L"Couple moteur variable", "CMoteurVarData"},
      {48, L"Barre de torsion", "CBarreTorsionVarData"},
      {56, L"Ressort variable", "CRessortVarData"},
      {57, L"Amortisseur variable", "CAmortisseurVarData"},
      {62, L"Frein variable", nullptr},
      {78, L"Elastique", "CElasticLoadData"},
  };
  // The loop walks only the rows, so without this count a kind added to the table but not listed
  // here would go unnoticed.
  ASSERT_EQ(CLoad::KindTable().size(), std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    CLoad load;
    load.SetKind(row.code, FALSE);
    EXPECT_EQ(CLoad::GetKindName(row.code), row.name);
    if (row.dataClass == nullptr) {
      EXPECT_EQ(load.GetData(), nullptr);
      load.Verify();
      // The whole flag word is compared, so a load without data must raise this flag and no other.
      EXPECT_EQ(load.GetErrorFlags(), CLoad::kNoData);
      std::wstring text;
      EXPECT_EQ(load.GetErrorText(text), L"\nEffort : Effort \n  Donneés non définies");
    } else {
      ASSERT_NE(load.GetData(), nullptr);
      // GetClassName is the name that tells known from unknown loads; the runtime class would not
      // do, since kind 20 reports "CInconnuData" there.
      EXPECT_STREQ(load.GetData()->GetClassName(), row.dataClass);
      EXPECT_EQ(load.GetData()->GetLoad(), &load);
    }
  }
  // The known load reports the unknown load's class.
  CLoad known;
  known.SetKind(20, FALSE);
  EXPECT_STREQ(known.GetData()->GetRuntimeClass().m_lpszClassName, "CInconnuData");
  // The keep flag with the same kind keeps the data; otherwise new data.
  CLoad motor;
  motor.SetKind(27, FALSE);
  // The torque of 5 marks this data object, so that its replacement can be recognised below.
  static_cast<CMoteurData*>(motor.GetData())->SetTorque(5);
  CLoadData* before = motor.GetData();
  motor.SetKind(27, TRUE);
  EXPECT_EQ(motor.GetData(), before);
  motor.SetKind(27, FALSE);
  // The value is compared rather than the pointer, because a new object may be given the address
  // of the one just freed. Fresh data has torque 0, not 5.
  EXPECT_EQ(*static_cast<CMoteurData*>(motor.GetData())->GetTorque(), 0.0);
}

// Each kind is filled with values other than the defaults, stored, read into an empty load and
// stored again, both before and after its names are resolved to objects. All three byte strings
// must agree.
TEST_F(LoadTest, EveryKindWritesReadsAndWritesTheSameBytes)
{
  for (const LoadKindInfo& info : CLoad::KindTable()) {
    // The constant spring is read, never written (below).
    if (info.code == 24) continue;
    SCOPED_TRACE(info.code);
    // The damper (25) and the motors (27, 31, 42) act on one link, the other kinds here on two
    // parts. This choice also sets the expected name count, 1 or 2, and the expected first
    // component, l1 or p1.
    const bool onLink = info.code == 25 || info.code == 27 || info.code == 31 || info.code == 42;
    CLoad* load = AddLoad(L"E", info.code, onLink ? std::vector<CTvkObject*>{l1} : std::vector<CTvkObject*>{p1, p2});
    load->GetGraf().placed = 1;
    load->GetGraf().angle = 0.75;
    // These blocks do not exclude one another: the data of a variable force takes both a resultant
    // here and a curve file further down. For kind 62 the data is null, and dynamic_cast of null
    // gives null, so every block is skipped.
    if (auto* d = dynamic_cast<CInconnuData*>(load->GetData())) {
      d->SetResultant(CTvkVector3d(1, 2, 3));
      d->SetPointNames({L"Tvk1@A-1"});
      d->SetFrameNames({L"Tvk2@A-1", L"Tvk3@A-1"});
    }
    if (auto* d = dynamic_cast<CVerinIncData*>(load->GetData())) {
      d->SetAnchorPoint(1, CTvkPoint3d(4, 5, 6));
      d->SetAnchorEntityNames({L"Tvk1@A-1", L"Tvk1@B-1"});
    }
    if (auto* d = dynamic_cast<CVariableDataBase*>(load->GetData())) {
      // The parameter link is l2 while a motor acts on l1, so mixing up the two stored link names
      // would change the result.
      d->SetLink(l2);
      d->SetComponent(8);
      d->SetMode(0);
      d->SetCurveFile(L"force.crb");
    }
    if (auto* d = dynamic_cast<CRessortVarData*>(load->GetData())) {
      d->SetCharacteristic(1, 0.3, 250);
      d->SetDrawingValues(1, 1, 2, 255, 0.02, 0.002, 8, 30);
    }
    if (auto* d = dynamic_cast<CAmortisseurData*>(load->GetData())) d->SetDampingCoefficient(7);
    if (auto* d = dynamic_cast<CVerinData*>(load->GetData())) d->SetThrust(12);
    if (auto* d = dynamic_cast<CMoteurData*>(load->GetData())) d->SetTorque(-3);
    const Bytes first = Store(*load);
    CLoad read;
    ASSERT_TRUE(LoadAll(read, first));
    EXPECT_EQ(read.GetKind(), info.code);
    EXPECT_EQ(read.GetGraf().angle, 0.75);
    if (read.GetData() != nullptr) {
      EXPECT_EQ(read.GetData()->GetNames().size(), onLink ? 1u : 2u);
    }
    // Stored before ResolveReferences, so the names read from the stream must be enough to write
    // it again.
    EXPECT_EQ(Store(read), first);
    read.ResolveReferences();
    if (read.GetData() != nullptr) {
      EXPECT_EQ(read.GetData()->GetComponent(0), onLink ? static_cast<CTvkObject*>(l1) : p1);
    }
    // Stored once more with the components resolved, which must yield the same names as before.
    EXPECT_EQ(Store(read), first);
  }
}

// Each stream is built by hand as its version laid it out, and every gate is tried with the last
// version before it and the first one after it.
TEST_F(LoadTest, OlderStreamsReadAtEveryVersionGate)
{
  // Loads at 8 read no curve users, at 24 no graph placement.
  for (int version : {8, 24, 25}) {
    ReadAsVersion(version);
    ByteBuilder b;
    b.Header(31, L"M");
    // The optional fields sit between the header and the component names. Version 8 goes straight
    // from "M" to "L1", version 24 has the curve users between them, and version 25 has the curve
    // users and then the placement.
    if (version >= 9) b.Strings({L"Courbe1"});
    if (version >= 25) b.I32(1).F64(0.5);
    b.Strings({L"L1"});
    CLoad load;
    ASSERT_TRUE(LoadAll(load, b.bytes())) << version;
    EXPECT_EQ(load.GetCurveUsers().size(), version >= 9 ? 1u : 0u);
    EXPECT_EQ(load.GetGraf().placed, version >= 25 ? 1 : 0);
  }
  // Variable loads at 5 have mode 1 (position).
  for (int version : {5, 6}) {
    ReadAsVersion(version);
    ByteBuilder b;
    b.Header(42, L"M").Strings({L"L1"}).WStr(L"L2").I32(8).WStr(L"").WStr(L"");
    // The mode is the last field. Version 6 stores 0, which differs from the 1 given to version 5,
    // so the two cases cannot be confused.
    if (version > 5) b.I32(0);
    CLoad load;
    ASSERT_TRUE(LoadAll(load, b.bytes())) << version;
    EXPECT_EQ(static_cast<CMoteurVarData*>(load.GetData())->GetMode(), version > 5 ? 0 : 1);
  }
  // Names of unknown loads and jacks at 6 are converted from component/entity.
  for (int version : {6, 7}) {
    ReadAsVersion(version);
    ByteBuilder unknown;
    unknown.Header(28, L"U").Strings({L"P1"}).Doubles({0, 0, 0}).Identity3x3().Doubles({1, 0, 0});
    unknown.Doubles({0, 0, 0}).Strings({L"Bras-1/Face1"}).Strings({L"Bras-1/Arete2"});
    CLoad u;
    ASSERT_TRUE(LoadAll(u, unknown.bytes()));
    auto* data = static_cast<CInconnuData*>(u.GetData());
    // At version 6 the text after the slash moves to the front: "Bras-1/Face1" becomes
    // "Face1@Bras-1". At version 7 the same text is kept as it stands.
    EXPECT_EQ(data->GetPointNames()[0], version == 6 ? L"Face1@Bras-1" : L"Bras-1/Face1");
    EXPECT_EQ(data->GetFrameNames()[0], version == 6 ? L"Arete2@Bras-1" : L"Bras-1/Arete2");
    ByteBuilder jack;
    jack.Header(30, L"J").Strings({L"P1", L"P2"}).Doubles({0, 0, 0}).Doubles({0, 0, 0});
    jack.Strings({L"Bras-1/Face1", L"Bati-1/Face3"});
    CLoad j;
    ASSERT_TRUE(LoadAll(j, jack.bytes()));
    // The second name is the one checked, so the conversion has to go through the whole list and
    // not just its first entry.
    EXPECT_EQ(static_cast<CVerinIncData*>(j.GetData())->GetAnchorEntityNames()[1],
              version == 6 ? L"Face3@Bati-1" : L"Bati-1/Face3");
  }
  // A spring's stored quality 0 reads as 20.
  ReadAsVersion(47);
  ByteBuilder spring;
  // Version 47 lies past the gates at 9 and 25, so the empty curve user list and the placement
  // have to be written before the part names.
  spring.Header(56, L"R").Strings({}).I32(0).F64(0).Strings({L"P1", L"P2"}).Doubles({0, 0, 0}).Doubles({0, 0, 0}).Strings({});
  spring.WStr(L"").I32(1).WStr(L"").WStr(L"").I32(1);
  spring.F64(0.1).F64(100).I32(0).I32(0).I32(1).I32(0).I32(0).I32(255).I32(5).F64(0.0).F64(0.02).F64(0.002);
  CLoad r;
  ASSERT_TRUE(LoadAll(r, spring.bytes()));
  auto* data = static_cast<CRessortVarData*>(r.GetData());
  EXPECT_EQ(data->GetQuality(), 20);
  EXPECT_TRUE(data->IsDrawingReady());
  EXPECT_EQ(*data->GetCoefficient(), 100.0);
}

TEST_F(LoadTest, ADeletedPartLeavesANullEntryAndOneNameFewer)
{
  CLoad* jack = AddLoad(L"J", 30, {p1, p2});
  // Shows that AddLoad registered the jack with its parts before one of them is removed.
  EXPECT_EQ(p2->GetLoadUsers().count(L"J"), 1u);
  mechanism->GetParts().RemoveItem(p1);
  CLoadData* data = jack->GetData();
  // The slot of the removed part stays, so P2 keeps index 1; closing the gap would shift the
  // components after it. Only GetNames leaves the null entry out.
  ASSERT_EQ(data->GetComponentCount(), 2);
  EXPECT_EQ(data->GetComponent(0), nullptr);
  EXPECT_EQ(data->GetComponent(1), p2);
  EXPECT_EQ(data->GetNames(), std::vector<std::wstring>{L"P2"});
  // An index outside the list is allowed: it gives an empty name or a null component.
  EXPECT_EQ(data->GetComponentName(5), L"");
  EXPECT_EQ(data->GetComponent(-1), nullptr);
  // Storing writes only the live names.
  const Bytes stored = Store(*jack);
  // The expected run is an empty curve user list, a zero placement and a list holding P2 alone. It
  // is searched for within the stream because the bytes around it are not under test.
  const Bytes names = ByteBuilder().Strings({}).I32(0).F64(0).Strings({L"P2"}).bytes();
  EXPECT_NE(std::search(stored.begin(), stored.end(), names.begin(), names.end()), stored.end());
  std::wstring label;
  EXPECT_EQ(jack->GetLabel(label), L"J");
}

TEST_F(LoadTest, ANameWithoutPartResolvesToNullInPlace)
{
  ByteBuilder b;
  // Three names with the unknown one in the middle: if it were dropped instead of kept as null, P2
  // would move from index 2 to 1.
  b.Header(30, L"J").Strings({}).I32(0).F64(0).Strings({L"p1", L"Absent", L"P2"}).Doubles({0, 0, 0});
  b.Doubles({0, 0, 0}).Strings({});
  CLoad load;
  ASSERT_TRUE(LoadAll(load, b.bytes()));
  load.ResolveReferences();
  EXPECT_EQ(load.GetData()->GetComponent(0), p1);  // names are found without case
  EXPECT_EQ(load.GetData()->GetComponent(1), nullptr);
  EXPECT_EQ(load.GetData()->GetComponent(2), p2);
}

TEST_F(LoadTest, AWeightFollowsTheGravityInTheAssemblyFrame)
{
  CLoad orphan;
  orphan.SetKind(CLoad::kWeight, FALSE);
  auto* none = static_cast<CWeightData*>(orphan.GetData());
  CTvkPoint3d point(7, 7, 7);
  CTvkVector3d force(1, 1, 1);
  // This weight has no part, so both calls must leave their arguments alone; the 7s and 1s set
  // beforehand show that nothing was written.
  none->GetApplicationPoint(point);
  none->GetForce(force);
  EXPECT_EQ(point.x, 7.0);
  EXPECT_EQ(force.z, 1.0);

  CGravity& gravity = mechanism->GetLoads().GetGravity();
  gravity.SetVector(CTvkVector3d(0, 0, -9.81));
  CTvkMatrix3x3 frame;  // the gravity's z axis along the assembly's -y
  // The third row is the gravity's z axis, (0, -1, 0). The vector (0, 0, -9.81) thus becomes (0,
  // 9.81, 0) in the assembly, and a mass of 2 kg gives a force of 19.62 along +y. A transposed
  // frame would turn the sign round.
  const double rows[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
  frame.SetValue(rows);
  gravity.SetFrame(frame);
  p1->SetCentreOfGravity(CTvkPoint3d(0.1, 0.2, 0.3));
  // CreateWeight hands ownership to the caller. The weight is not added to the mechanism's loads
  // here, yet it is already registered with its part, as the user count below shows.
  std::unique_ptr<CLoad> weight(CLoad::CreateWeight(L"W", p1));
  ASSERT_NE(weight, nullptr);
  auto* data = static_cast<CWeightData*>(weight->GetData());
  data->GetApplicationPoint(point);
  data->GetForce(force);
  EXPECT_EQ(point.y, 0.2);
  EXPECT_NEAR(force.x, 0.0, 1e-12);
  EXPECT_NEAR(force.y, 2.0 * 9.81, 1e-12);
  EXPECT_NEAR(force.z, 0.0, 1e-12);
  EXPECT_EQ(p1->GetLoadUsers().count(L"W"), 1u);
  // Too light a part gets no weight.
  p2->SetMass(1e-9);
  EXPECT_EQ(CLoad::CreateWeight(L"W2", p2), nullptr);
  // A weight offers neither modification nor deletion.
  auto menu = weight->GetContextMenu();
  EXPECT_TRUE(menu->Find(kCmdModify)->greyed);
  EXPECT_TRUE(menu->Find(kCmdDeleteOrReset)->greyed);
}

TEST_F(LoadTest, AVariableForceNeedsOnlyTheFilesOfItsDirections)
{
  { std::ofstream(std::filesystem::path("resultant.crb")) << "0 0\n1 1\n"; }
  CLoad* load = AddLoad(L"V", 22, {p1});
  auto* data = static_cast<CVariableData*>(load->GetData());
  // With a resultant and no moment, the first curve file is enough.
  data->SetResultant(CTvkVector3d(1, 0, 0));
  data->SetCurveFile(L"resultant.crb");
  load->Verify();
  // Masked, so that other status flags do not affect the check.
  EXPECT_EQ(data->GetStatusFlags() & CLoadData::kCurveMissing, 0);
  // A moment that is not zero calls for the second curve file, which has not been named yet;
  // Verify is run again to bring the status up to date.
  data->SetMoment(CTvkVector3d(0, 0, 1));
  load->Verify();
  EXPECT_EQ(data->GetStatusFlags() & CLoadData::kCurveMissing, CLoadData::kCurveMissing);
  std::wstring text;
  EXPECT_NE(load->GetErrorText(text).find(L"\nFichier de courbe non trouvé !"), std::wstring::npos);
  data->SetSecondCurveFile(L"moment.crb");
  std::vector<std::wstring> files;
  data->GetFileNames(files);
  // The moment's file is listed first although it was set last. It was not created on disk, so the
  // list holds names whether or not their files exist.
  EXPECT_EQ(files, (std::vector<std::wstring>{L"moment.crb", L"resultant.crb"}));
}

TEST_F(LoadTest, DeletingTheParameterLinkGivesATimeParameterAfterReading)
{
  CLoad* load = AddLoad(L"V", 23, {p1});
  auto* data = static_cast<CVariableData*>(load->GetData());
  data->SetLink(l2);
  // AddLoad registered the load before it had a parameter link, so it is registered again to be
  // counted on l2. The count must be 1.
  load->Register(TRUE);
  EXPECT_EQ(l2->GetLoadCount(), 1);
  EXPECT_FALSE(data->IsTimeParameter());
  mechanism->GetLinks().RemoveItem(l2);
  EXPECT_TRUE(data->IsTimeParameter());
  EXPECT_EQ(data->GetLinkName(), L"L2");  // the stored name stays until saved
  const Bytes stored = Store(*load);
  CLoad read;
  ASSERT_TRUE(LoadAll(read, stored));
  read.ResolveReferences();
  auto* again = static_cast<CVariableData*>(read.GetData());
  EXPECT_EQ(again->GetLinkName(), L"");
  EXPECT_TRUE(again->IsTimeParameter());
}

TEST_F(LoadTest, APartAttachedLoadTurnsWithItsPartAndAMotorKnowsTheSides)
{
  // The last nine numbers hold the turned axes row by row: x becomes (0, 1, 0), y becomes (-1, 0,
  // 0) and z stays.
  const double quarter[12] = {0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};  // x -> y, y -> -x
  for (auto [kind, turns] : {std::pair{20, false}, std::pair{21, true}, std::pair{23, true}, std::pair{29, true}}) {
    CLoad* load = AddLoad(L"F", kind, {p1});
    auto* data = static_cast<CInconnuData*>(load->GetData());
    data->SetResultant(CTvkVector3d(1, 0, 0));
    load->SetPositionFromRecord(quarter);
    // For the kinds attached to the part, (1, 0, 0) turns into (0, 1, 0), so y is 1; for the fixed
    // kind 20 it stays 0.
    EXPECT_EQ(data->GetResultant().y, turns ? 1.0 : 0.0) << kind;
  }
  CLoad* framed = AddLoad(L"G", 29, {p1});
  auto* data = static_cast<CInconnuData*>(framed->GetData());
  // Kind 29 turned in the loop above, but with a frame named the resultant keeps its direction, so
  // x is still 1 after the same record.
  data->SetFrameNames({L"Tvk5@A-1"});
  data->SetResultant(CTvkVector3d(1, 0, 0));
  framed->SetPositionFromRecord(quarter);
  EXPECT_EQ(data->GetResultant().x, 1.0);

  CLoad* motor = AddLoad(L"M", 31, {l1});
  // The motor's only component is the link, yet the search answers with the side of that link on
  // which the part stands; a part on neither side gives -1.
  EXPECT_EQ(motor->FindNameIndex(L"P1"), 0);
  EXPECT_EQ(motor->FindNameIndex(L"P2"), 1);
  EXPECT_EQ(motor->FindNameIndex(L"P3"), -1);
  std::wstring label;
  EXPECT_EQ(motor->GetLabel(label), L"M ( L1 )");
}


// The loads of older documents asked for what they never give: the damper's page, the
// constant spring's page, description and storing each say so (and give nothing): a stored
// constant spring is its jack's body alone; its values are read after that body, where the
// first versions wrote them.
TEST_F(LoadTest, TheOlderDampersAndSpringsSayTheyGiveNoPage)
{
  CLoad* damper = AddLoad(L"D", 25, {l1});
  EXPECT_EQ(damper->GetData()->CreatePage(), nullptr);
  EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Should'nt happen !!!"});

  CLoad* spring = AddLoad(L"S", 24, {p1, p2});
  auto* data = dynamic_cast<CRessortData*>(spring->GetData());
  ASSERT_NE(data, nullptr);
  data->SetValues(0.2, 500);
  // The damper has already left a message, so the spring's own are counted from here.
  const std::size_t before = Texts().size();
  EXPECT_EQ(data->CreatePage(), nullptr);
  std::wstring text = L"kept";
  EXPECT_EQ(data->AppendDescription(text), L"kept");
  EXPECT_EQ(data->Verify(), 1);
  const Bytes stored = Store(*data);
  const std::vector<std::wstring> all = Texts();
  const std::vector<std::wstring> said(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  // Three messages for the page, the description and the storing; Verify adds none.
  EXPECT_EQ(said, std::vector<std::wstring>(3, L"Should NOT happen !!!!"));
  CVerinIncData jack;
  // The jack takes over only the part of the data it shares with the spring. Equal bytes therefore
  // show that the length and stiffness set above are not stored.
  jack.CopyFrom(*data);
  EXPECT_EQ(stored, Store(jack));
  CLoad read;
  // Plain storing leaves the spring's values out, so the stream is made in the first layout to
  // have 0.2 and 500 to read back.
  ASSERT_TRUE(LoadAll(read, StoreWithFirstSpringLayout(*spring, *spring)));
  const auto* back = dynamic_cast<CRessortData*>(read.GetData());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetFreeLength(), 0.2);
  EXPECT_EQ(back->GetStiffness(), 500);
}

}  // namespace
}  // namespace tvk_model_test

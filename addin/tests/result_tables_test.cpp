// Result tables on small hand-made result files: heads and units by study kind, the kinds
// each table refuses, relative quantities, the spring's value, the placement table, the
// point's title, and the curve blocks built from tables.
#include "addin/linksloads/loaddata.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/results/curve_items.h"
#include "addin/model/result_file.h"
#include "addin/results/resutilit.h"
#include "shared/tables/tvktable.h"
#include "model_fixtures.h"
#include "study_fixtures.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "records.h"

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

// Each test fills a few slots of a result file by hand, lets CTvkResult turn that file into
// tables, and compares the fields with numbers worked out beforehand. The fixture builds a
// mechanism of two parts, a link and a load; Write stores records for it at one path, and Read
// opens a new store on that path. A record's slots follow the order in which the objects were
// added, so the fixture and the fill functions must agree on it. The later tests pass hand-made
// tables and stub curve members to CResUtilit and check the blocks it builds.
class ResultTablesTest : public ModelTest {
 protected:
  ResultTablesTest()
  {
    // The process number and the running test's name keep the folders apart when several test
    // processes run at once.
    folder = fs::temp_directory_path() / ("tvk-tables-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    path = (folder / "study.trs").wstring();
    // The order fixes the slots: Bati becomes part 0 and is filled through p[0], Rotor becomes
    // part 1 and is filled through p[1]. Swapping the names would exchange part and reference in
    // the expected values.
    for (const wchar_t* name : {L"Bati", L"Rotor"}) {
      auto* part = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
      part->SetName(name);
    }
    auto* link = static_cast<CLink*>(mechanism->GetLinks().Add(std::make_shared<CLink>()));
    link->SetName(L"Pivot");
    link->SetPart(0, static_cast<CPart*>(mechanism->GetParts().GetAt(0)));
    link->SetPart(1, static_cast<CPart*>(mechanism->GetParts().GetAt(1)));
    spring = static_cast<CLoad*>(mechanism->GetLoads().Add(std::make_shared<CLoad>()));
    spring->SetName(L"Ressort");
    // The spring test casts this load's data to CRessortVarData, so the kind chosen here must keep
    // giving data of that type.
    spring->SetKind(56, FALSE);
  }
  ~ResultTablesTest() override
  {
    // The overload taking an error code does not report a failed removal by throwing, which in a
    // destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  /// Writes records of the study kind; fill sets the slots of record k.
  void Write(int kind, int records,
             const std::function<void(int, res_piece_struct*, res_liaison_struct*, res_effort_struct*)>& fill = {})
  {
    // A failed ASSERT here returns from Write alone; the calling test goes on and then fails on
    // what it reads.
    CTvkResult store(mechanism.get(), path);
    ASSERT_TRUE(store.Open(CTvkResult::kWriting));
    ASSERT_TRUE(store.BeginWrite(kind));
    for (int k = 0; k < records; ++k) {
      // The arrays are zeroed afresh for each record and sized for the fixture's two parts, one
      // link and one load. A test that adds parts has to write its own file, as the motion table
      // test does.
      res_piece_struct parts[2]{};
      res_liaison_struct links[1]{};
      res_effort_struct loads[1]{};
      // A matrix of zeros is no rotation, so parts and link frames start unturned and a fill
      // function sets only what it wants to differ.
      for (auto& p : parts) p.rotation[0][0] = p.rotation[1][1] = p.rotation[2][2] = 1.0;
      links[0].repere[0][0] = links[0].repere[1][1] = links[0].repere[2][2] = 1.0;
      if (fill) fill(k, parts, links, loads);
      std::memcpy(store.GetPartBuffer(), parts, sizeof parts);
      std::memcpy(store.GetLinkBuffer(), links, sizeof links);
      // The store may have no load buffer, in which case the load values are dropped.
      if (store.GetLoadBuffer() != nullptr) std::memcpy(store.GetLoadBuffer(), loads, sizeof loads);
      // Record k stands at abscissa 0.1 k, so record 1 reads 0.1 in the first field of a table
      // that carries the abscissa.
      ASSERT_TRUE(store.AppendRecord(k * 0.1));
    }
    ASSERT_TRUE(store.Close());
  }
  // Gives a newly opened store to the caller, who owns it. The tests call store.reset() before
  // store = Read(), because the assignment alone would open the file a second time before the old
  // store is destroyed. EXPECT is used since ASSERT cannot return from a function that yields a
  // value.
  std::unique_ptr<CTvkResult> Read()
  {
    auto store = std::make_unique<CTvkResult>(mechanism.get(), path);
    EXPECT_TRUE(store->Open(CTvkResult::kReading));
    return store;
  }
  fs::path folder;
  std::wstring path;
  CLoad* spring = nullptr;
};

TEST_F(ResultTablesTest, EachStudyKindGivesItsAbscissaAndRefusesWhatItDoesNotCompute)
{
  using Builder = std::function<CTvkTable*(CTvkResult&)>;
  // One way of building a table, with the study kinds that must yield it: given[kind] is compared
  // with whether the builder returned a table. Part velocity, {0, 1, 0, 1, 1}, must be null for
  // kinds 0 and 2.
  struct Case {
    const char* what;
    Builder build;
    bool given[5];  // kinds 0 to 4
  } cases[] = {
      {"part position", [](CTvkResult& r) { return r.GetPartPositionTable(L"Rotor", L"Bati", 0); }, {1, 1, 1, 1, 1}},
      {"part velocity", [](CTvkResult& r) { return r.GetPartVelocityTable(L"Rotor", L"Bati", 0); }, {0, 1, 0, 1, 1}},
      {"part acceleration", [](CTvkResult& r) { return r.GetPartAccelerationTable(L"Rotor", L"Bati", 1); }, {0, 1, 0, 1, 1}},
      {"kinetic energy", [](CTvkResult& r) { return r.GetPartKineticEnergyTable(L"Rotor", L"Bati"); }, {0, 1, 0, 1, 1}},
      {"potential energy", [](CTvkResult& r) { return r.GetPartPotentialEnergyTable(L"Rotor"); }, {0, 1, 0, 1, 1}},
      {"link velocity", [](CTvkResult& r) { return r.GetLinkVelocityTable(L"Pivot", 0); }, {0, 1, 0, 1, 1}},
      {"link power", [](CTvkResult& r) { return r.GetLinkPowerTable(L"Pivot"); }, {0, 0, 1, 1, 1}},
      {"link centre", [](CTvkResult& r) { return r.GetLinkCentreTable(L"Pivot", L"Bati"); }, {1, 1, 1, 1, 1}},
  };
  for (int kind = 0; kind <= 4; ++kind) {
    // The same path is rewritten for every kind. This works because the store of each case is
    // local to the inner loop and gone before the next Write.
    Write(kind, 3);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " kind " + std::to_string(kind));
      std::unique_ptr<CTvkResult> store = Read();
      std::unique_ptr<CTvkTable> table(c.build(*store));
      std::unique_ptr<CTvkTable> empty;
      ASSERT_EQ(table != nullptr, c.given[kind]);
      // A refused table has been checked by the line above and has no heads or units to read.
      if (!table) continue;
      EXPECT_EQ(table->GetRecordNumber(), 3);
      std::wstring head, x, y;
      table->GetUnits(x, y);
      // Kinds 1, 3 and 4 run over time, while 0 and 2 run over positions. The link power table at
      // kind 2 shows that a table can be given and still have no time abscissa.
      const bool timed = kind == 1 || kind == 3 || kind == 4;
      EXPECT_EQ(table->GetFieldHead(0, head), timed ? L"Temps(#x)  " : L"Position   ");
      EXPECT_EQ(x, timed ? L"s" : L"x");
    }
  }
  // The templates follow the kind they are given and hold no record.
  CTvkResult store(mechanism.get(), path);
  // This store is never opened: a template takes its kind from the argument. The file was last
  // written with kind 4, yet the velocity template for kind 2 below is still refused.
  std::unique_ptr<CTvkTable> dynamic(store.MakePartVelocityTemplate(4, L"Rotor", L"Bati", 0));
  ASSERT_NE(dynamic, nullptr);
  EXPECT_EQ(dynamic->GetRecordNumber(), 0);
  std::wstring head;
  EXPECT_EQ(dynamic->GetFieldHead(0, head), L"Temps(#x)  ");
  EXPECT_EQ(store.MakePartVelocityTemplate(2, L"Rotor", L"Bati", 0), nullptr);
  // The refusal matches the link power row above, whose entry for kind 1 is 0.
  EXPECT_EQ(store.MakeLinkPowerTemplate(1, L"Pivot"), nullptr);
  EXPECT_EQ(store.MakePartPositionTemplate(2, L"", L"Bati", 0), nullptr);
}

TEST_F(ResultTablesTest, RelativeQuantitiesOfARotatingPartSeenFromARotatingReference)
{
  // The reference turns at 3 rad/s about z; the part turns at 2 rad/s about the x axis of
  // the reference, so its absolute angular acceleration is ωr × ωrel = (0, 6, 0).
  Write(1, 2, [](int, res_piece_struct* p, res_liaison_struct*, res_effort_struct*) {
    p[0].vitesse_angulaire[2] = 3.0;
    p[1].vitesse_angulaire[0] = 2.0;
    p[1].vitesse_angulaire[2] = 3.0;
    p[1].acceleration_angulaire[1] = 6.0;
    p[1].centre[0] = 0.5;
    p[1].vitesse[1] = 1.5;  // the centre carried by the reference's rotation
  });
  std::unique_ptr<CTvkResult> store = Read();
  std::unique_ptr<CTvkTable> alpha(store->GetPartAccelerationTable(L"Rotor", L"Bati", 1));
  ASSERT_NE(alpha, nullptr);
  // The reference has no angular acceleration, so the relative value is (0, 6, 0) less ωr × ωrel =
  // (0, 0, 3) × (2, 0, 0) = (0, 6, 0), which is zero. A plain difference of the two parts would
  // leave 6 in field 2 and in the norm, field 4.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(alpha->GetRecord(1)[i], 0.0) << i;
  store.reset();
  store = Read();
  std::unique_ptr<CTvkTable> omega(store->GetPartVelocityTable(L"Rotor", L"Bati", 1));
  // (2, 0, 3) less the reference's (0, 0, 3) leaves (2, 0, 0), so the x component and the norm are
  // both 2.
  EXPECT_EQ(omega->GetRecord(1)[1], 2.0);
  EXPECT_EQ(omega->GetRecord(1)[4], 2.0);
  store.reset();
  store = Read();
  std::unique_ptr<CTvkTable> v(store->GetPartVelocityTable(L"Rotor", L"Bati", 0));
  // The rotation carries the centre at 3 × 0.5 = 1.5 m/s along y, exactly the velocity written, so
  // nothing is left relative to the reference.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(v->GetRecord(1)[i], 0.0) << i;
  // A part relative to itself stands still.
  for (int angular : {0, 1}) {
    store.reset();
    store = Read();
    std::unique_ptr<CTvkTable> self(store->GetPartPositionTable(L"Rotor", L"Rotor", angular));
    ASSERT_NE(self, nullptr);
    // The loop starts at 1 because field 0 holds the abscissa, and it runs to the table's own
    // field count, so no width is assumed for either value of angular.
    for (int i = 1; i < self->GetFieldNumber(); ++i) EXPECT_EQ(self->GetRecord(1)[i], 0.0);
    store.reset();
    store = Read();
    std::unique_ptr<CTvkTable> selfAcc(store->GetPartAccelerationTable(L"Rotor", L"Rotor", angular));
    for (int i = 1; i < selfAcc->GetFieldNumber(); ++i) EXPECT_EQ(selfAcc->GetRecord(1)[i], 0.0);
  }
}

TEST_F(ResultTablesTest, TheSpringsValueIsItsTensionAndAStaticPlacementTableHasARowPerObject)
{
  // Ends 0.12 m apart, free length 0.1 m, 1000 N/m: the force on the first end pulls it
  // towards the second with 20 N.
  auto* data = dynamic_cast<CRessortVarData*>(spring->GetData());
  ASSERT_NE(data, nullptr);
  data->SetCharacteristic(0, 0.1, 1000.0);
  Write(2, 2, [](int, res_piece_struct*, res_liaison_struct*, res_effort_struct* f) {
    f[0].point_1[0] = 0.12;
    // The second end stays at the origin, so the pull towards it points along -x: 1000 × (0.12 -
    // 0.1) = 20 N.
    f[0].force[0] = -20.0;
  });
  std::unique_ptr<CTvkResult> store = Read();
  std::unique_ptr<CTvkTable> value(store->GetLoadValueTable(L"Ressort"));
  ASSERT_NE(value, nullptr);
  // The stretched spring reads as -20, so the sign is part of what is checked: extension beyond
  // the free length gives a negative value.
  EXPECT_NEAR(value->GetRecord(0)[1], -(0.12 - 0.1) * 1000.0, 1e-12);
  store.reset();
  store = Read();
  std::unique_ptr<CTvkTable> positions(store->GetPositionTable(1));
  ASSERT_NE(positions, nullptr);
  // Two parts, one link and one load.
  EXPECT_EQ(positions->GetRecordNumber(), 2 + 1 + 1);
  // The load's row comes last and begins with the x of its first end; this table has no abscissa
  // in field 0.
  EXPECT_EQ(positions->GetRecord(3)[0], 0.12);
  // An inactive load has no slot: no table.
  spring->SetInactive(1);
  CTvkResult other(mechanism.get(), path);
  EXPECT_EQ(other.FindLoadIndex(L"Ressort"), -1);
  EXPECT_EQ(other.GetLoadValueTable(L"Ressort"), nullptr);
  spring->SetInactive(0);
}

TEST_F(ResultTablesTest, APointIsTitledInTheDocumentsUnitWithADecimalPoint)
{
  assembly.unit = LengthUnit{0.001, L"mm"};
  // setlocale returns null when the French locale is not installed. The test then still checks the
  // unit, but no longer the decimal sign.
  const char* comma = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  CTvkResult store(mechanism.get(), path);
  std::unique_ptr<CTvkTable> table(store.MakePointPositionTemplate(1, {0.1, 0.05, 0.0}, L"Rotor", L"Bati"));
  // The locale belongs to the whole process, so it is put back before any assertion can leave the
  // test and pass the comma on to later ones.
  if (comma != nullptr) std::setlocale(LC_NUMERIC, "C");
  ASSERT_NE(table, nullptr);
  std::wstring title;
  // The point is given in metres and divided by the unit's 0.001: 0.1 becomes 100.00 and 0.05
  // becomes 50.00.
  EXPECT_EQ(table->GetTitle(title), L"Position de ( 100.00,50.00,0.00  mm ) appartenant à Rotor");
}

TEST_F(ResultTablesTest, APartsCentreIsMeasuredFromTheReferencesCentreAndAPointFromTheAssemblysOrigin)
{
  // The four-bar at its assembly position: the frame is a 0.3 m bar whose centre of inertia
  // is at (0.15, 0, 0.005); the coupler's centre lies at 0.175 m along its axis from
  // (0.1, 0, 0.02), at cos = 5/7: (0.225, 0.12247, 0.025).
  const double s = std::sqrt(1.0 - 25.0 / 49.0);
  const CTvkPoint3d frame(0.15, 0.0, 0.005), coupler(0.1 + 0.175 * 5.0 / 7.0, 0.175 * s, 0.025);
  // The model's centres and the only record's centres are the same, so the parts stand at their
  // assembly position and a point given in assembly coordinates must read back unchanged.
  static_cast<CPart*>(mechanism->GetParts().GetAt(0))->SetCentreOfGravity(frame);
  static_cast<CPart*>(mechanism->GetParts().GetAt(1))->SetCentreOfGravity(coupler);
  Write(0, 1, [&](int, res_piece_struct* p, res_liaison_struct*, res_effort_struct*) {
    p[0].centre[0] = frame.x, p[0].centre[1] = frame.y, p[0].centre[2] = frame.z;
    p[1].centre[0] = coupler.x, p[1].centre[1] = coupler.y, p[1].centre[2] = coupler.z;
  });
  std::unique_ptr<CTvkResult> store = Read();
  std::unique_ptr<CTvkTable> centre(store->GetPartPositionTable(L"Rotor", L"Bati", 0));
  store.reset();
  store = Read();
  std::unique_ptr<CTvkTable> point(store->GetPointPositionTable({coupler.x, coupler.y, coupler.z}, L"Rotor", L"Bati"));
  ASSERT_NE(centre, nullptr);
  ASSERT_NE(point, nullptr);
  // The same point: 0.075 from the frame's centre of inertia, 0.225 from the origin.
  const double fromCentre[] = {0.075, 0.175 * s, 0.02}, fromOrigin[] = {0.225, 0.175 * s, 0.025};
  // Record fields are shifted by one because field 0 is the abscissa. In z the two origins differ
  // by the frame's 0.005: 0.02 from its centre, 0.025 from the assembly's origin.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(centre->GetRecord(0)[i + 1], fromCentre[i], 1e-12) << i;
    EXPECT_NEAR(point->GetRecord(0)[i + 1], fromOrigin[i], 1e-12) << i;
  }
  // Both tables bear the quantity's own title.
  std::wstring title;
  EXPECT_EQ(centre->GetTitle(title), L"Position du centre d'inertie de Rotor par rapport à Bati");
  // The template for angles is made for the same part and reference, and its title does not change
  // with the angular argument.
  std::unique_ptr<CTvkTable> angles(store->MakePartPositionTemplate(0, L"Rotor", L"Bati", 1));
  EXPECT_EQ(angles->GetTitle(title), L"Position du centre d'inertie de Rotor par rapport à Bati");
}

TEST_F(ResultTablesTest, CurveBlocksRefuseAConstantAbscissaAndStopAtTheShortestTable)
{
  CTvkTable flat, rising, shorter;
  for (CTvkTable* t : {&flat, &rising, &shorter}) t->SetFieldNumber(5);
  for (int k = 0; k < 4; ++k) {
    // In flat, only the abscissa varies. In rising, fields 1 and 4 follow k while 2 and 3 stay
    // zero, so reading the wrong field shows up at once.
    const double f[5] = {k * 1.0, 2.0, 2.0, 2.0, 2.0};
    const double r[5] = {k * 1.0, k * 1.0, 0, 0, k * 1.0};
    flat.AddRecord(f);
    rising.AddRecord(r);
    if (k < 2) shorter.AddRecord(r);
  }
  // The first table supplies the X axis, and field 1 of flat is 2.0 in all four records. The call
  // must return null and leave exactly one message.
  EXPECT_EQ(CResUtilit::BuildCurveData(mechanism.get(), flat, 1, L"A", L"Position", L"Gx", rising, 1, L"B",
                                       L"Position", L"Gx", L"Bati"),
            nullptr);
  ASSERT_EQ(messages->Messages().size(), 1u);
  EXPECT_EQ(messages->Messages()[0].text, L"Toutes les abscisses sont identiques");
  EXPECT_EQ(messages->Messages()[0].icon, tvk::ui::MessageIcon::None);  // a plain box
  // With the tables exchanged the constant one is on the Y axis, which is allowed. The number
  // after each table is a field index: field 1 of rising varies, whereas field 2 would be refused
  // as constant.
  std::unique_ptr<CCrbDataStruct> yx(CResUtilit::BuildCurveData(mechanism.get(), rising, 1, L"A", L"Position", L"Gx",
                                                                flat, 2, L"B", L"Position", L"Gy", L"Bati"));
  ASSERT_NE(yx, nullptr);
  EXPECT_EQ(yx->m_kind, 0x4003);
  EXPECT_EQ(yx->m_rows.size(), 4u);
  EXPECT_EQ(yx->m_sourceText, L"Position [Gy] de B % Position [Gx] de A");
  // Here the number counts components from 0, one less than the field: 3 reads field 4 and 0 reads
  // field 1. The entries point at the local tables, which must outlive the call.
  const CResCurve curves[2] = {{&rising, 3, L"Position", L"A"}, {&shorter, 0, L"Position", L"B"}};
  // Several curves are kept in the document's folder, never in the study folder beside it,
  // and named after the document without its extension.
  context.documentFolder = folder.wstring();
  const auto application = tvk::cad::CreateApplication();
  context.document = NewExampleDocument(application);
  std::unique_ptr<CCrbDataStruct> multi(CResUtilit::BuildMultiCurveData(mechanism.get(), 2, 0, L"", 0, curves));
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->m_windowTitle, L"four-bar");
  EXPECT_EQ(multi->m_title, L"four-bar");
  EXPECT_EQ(multi->m_kind, 0x4002);
  EXPECT_EQ(multi->m_sourceText, L"Courbes multiples");
  EXPECT_EQ(multi->m_subtitle, folder.wstring());
  // The first curve has four records and the second two, so only two rows can be complete.
  ASSERT_EQ(multi->m_rows.size(), 2u);
  // Abscissa 1, then field 4 of rising and field 1 of shorter, both 1 at k = 1.
  EXPECT_EQ(multi->m_rows[1], (std::vector<double>{1.0, 1.0, 1.0}));
}

TEST_F(ResultTablesTest, EachActivePartMovesWithItsOwnSlotInTheMotionTable)
{
  // An inactive part before an active one: the active one has slot 2, not slot 3.
  for (auto [name, active] : {std::pair{L"Ghost", false}, std::pair{L"Arm", true}}) {
    auto* part = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
    part->SetName(name);
    if (!active) part->SetInactive(1);
  }
  {
    CTvkResult store(mechanism.get(), path);
    ASSERT_TRUE(store.Open(CTvkResult::kWriting));
    ASSERT_TRUE(store.BeginWrite(1));
    res_piece_struct parts[4]{};
    for (auto& p : parts) p.rotation[0][0] = p.rotation[1][1] = p.rotation[2][2] = 1.0;
    // Slot 2 belongs to Arm, the fourth part, because Ghost is inactive and takes no slot.
    parts[2].centre[0] = 1.0;
    parts[2].centre[1] = 2.0;
    parts[2].centre[2] = 3.0;
    std::memcpy(store.GetPartBuffer(), parts, sizeof parts);
    ASSERT_TRUE(store.AppendRecord(0.0));
    ASSERT_TRUE(store.Close());
  }
  std::unique_ptr<CTvkResult> store = Read();
  std::unique_ptr<CTvkTable> motion(store->GetPartMotionTable(L"Bati", {nullptr, nullptr, nullptr, nullptr}));
  ASSERT_NE(motion, nullptr);
  // An abscissa, then 28 fields for every part of the mechanism, inactive ones included.
  ASSERT_EQ(motion->GetFieldNumber(), 1 + 28 * 4);
  const double* row = motion->GetRecord(0);
  // Blocks in the table go by part index, not by slot: Ghost is at 2 and Arm at 3, although Arm's
  // values came from slot 2. Mixing the two numberings would give Ghost the centre (1, 2, 3).
  const double* ghost = row + 1 + 28 * 2;
  const double* arm = row + 1 + 28 * 3;
  EXPECT_EQ(arm[12], 1.0);
  EXPECT_EQ((std::vector<double>(arm + 25, arm + 28)), (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ((std::vector<double>(arm + 9, arm + 12)), (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ((std::vector<double>(ghost + 25, ghost + 28)), (std::vector<double>{0.0, 0.0, 0.0}));
  // An inactive part still gets a usable placement, with a diagonal term of 1 and its centre at
  // the origin, rather than a block of zeros.
  EXPECT_EQ(ghost[16], 1.0);
}

TEST_F(ResultTablesTest, LinkPlacementsKinematicStatesAndActionsOnAnIsolatedPart)
{
  // The reference turned a quarter turn about z, its centre moved to (1, 0, 0); the link's
  // frame turned with it, its centre at (1, 1, 0) and its point at (2, 0, 0). The load pulls
  // along x at its first end (0.3, 0, 0); its second end is at (0, 0.4, 0).
  Write(2, 2, [](int k, res_piece_struct* p, res_liaison_struct* l, res_effort_struct* f) {
    // The rows of the matrix are the part's axes in the ground: local x is (0, 1, 0) and local y
    // is (-1, 0, 0).
    p[1].rotation[0][0] = p[1].rotation[1][1] = 0.0;
    p[1].rotation[0][1] = 1.0;
    p[1].rotation[1][0] = -1.0;
    p[1].centre[0] = 1.0;
    // The speed depends on k, so a table that returned record 0 in place of record 1 would show 2
    // instead of 3.
    p[1].vitesse[1] = 2.0 + k;
    p[1].vitesse_angulaire[2] = 3.0;
    l[0].centre[0] = l[0].centre[1] = 1.0;
    l[0].point[0] = 2.0;
    l[0].force[0] = 5.0;
    l[0].moment[2] = 7.0;
    // The link frame turned a quarter turn about z: its local x is the ground's y.
    l[0].repere[0][0] = l[0].repere[1][1] = 0.0;
    l[0].repere[0][1] = 1.0;
    l[0].repere[1][0] = -1.0;
    f[0].point_1[0] = 0.3;
    f[0].point_2[1] = 0.4;
    f[0].force[0] = 10.0;
    f[0].moment[1] = 2.0;
  });
  std::unique_ptr<CTvkResult> store = Read();
  std::unique_ptr<CTvkTable> links(store->GetLinkMotionTable(L"Rotor", 5));
  ASSERT_NE(links, nullptr);
  // The abscissa, nine matrix terms, three coordinates of the link's centre and three of its
  // point.
  ASSERT_EQ(links->GetFieldNumber(), 1 + 15);
  const double* row = links->GetRecord(1);
  EXPECT_EQ(row[0], 0.1);
  // Seen from the reference, the frame that turned with it stands still.
  EXPECT_EQ((std::vector<double>(row + 1, row + 10)), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // From the reference's centre to the link's centre is (0, 1, 0) in the ground, which is the
  // reference's own x axis, hence (1, 0, 0).
  EXPECT_EQ((std::vector<double>(row + 10, row + 13)), (std::vector<double>{1, 0, 0}));
  // The point lies at (1, 0, 0) from the reference's centre in the ground; its component on local
  // y, (-1, 0, 0), is -1.
  EXPECT_EQ((std::vector<double>(row + 13, row + 16)), (std::vector<double>{0, -1, 0}));
  store.reset();
  store = Read();
  EXPECT_EQ(store->GetLinkMotionTable(L"Nowhere", 1), nullptr);

  const auto* pivot = static_cast<CLink*>(mechanism->GetLinks().GetAt(0));
  for (const CLink* link : {pivot, static_cast<const CLink*>(nullptr)}) {
    store.reset();
    store = Read();
    std::unique_ptr<CTvkTable> states(store->GetPartKinematicsTable({L"Rotor", L"Bati"}, link));
    ASSERT_NE(states, nullptr);
    // Three coordinates of a point come first, then nine values for each named part; there is no
    // abscissa.
    ASSERT_EQ(states->GetFieldNumber(), 3 + 9 * 2);
    row = states->GetRecord(1);
    // With a link the row begins with that link's point, (2, 0, 0); without one it begins with the
    // origin.
    EXPECT_EQ((std::vector<double>(row, row + 3)),
              link != nullptr ? (std::vector<double>{2, 0, 0}) : (std::vector<double>{0, 0, 0}));
    // Rotor's centre, velocity and angular velocity in turn; the velocity is 2 + k = 3 at record
    // 1. They are ground values, not turned into Rotor's axes.
    EXPECT_EQ((std::vector<double>(row + 3, row + 12)), (std::vector<double>{1, 0, 0, 0, 3, 0, 0, 0, 3}));
    EXPECT_EQ((std::vector<double>(row + 12, row + 21)), (std::vector<double>(9, 0.0)));
  }
  store.reset();
  store = Read();
  // One unknown name refuses the whole table, even though Rotor exists.
  EXPECT_EQ(store->GetPartKinematicsTable({L"Rotor", L"Ghost"}, nullptr), nullptr);

  // The load on each side, then the link carried out of its frame on side 1.
  CLoadOnPart first, second, joint, stray;
  // Type 8 picks a load and type 7 a link. The side chooses which of the two bodies receives the
  // action; first keeps the default side, and the expected values show it to be side 0.
  first.SetType(8);
  second.SetType(8);
  second.SetSide(1);
  joint.SetType(7);
  joint.SetSide(1);
  EXPECT_EQ(first.GetKept(), 1);
  store.reset();
  store = Read();
  std::unique_ptr<CTvkTable> actions(store->GetActionsOnPartTable({&first, &second, &joint}));
  ASSERT_NE(actions, nullptr);
  ASSERT_EQ(actions->GetFieldNumber(), 27);
  row = actions->GetRecord(0);
  // Nine values for each entry: force, moment, point of application. Side 0 takes the load as
  // written, at its first end.
  EXPECT_EQ((std::vector<double>(row, row + 9)), (std::vector<double>{10, 0, 0, 0, 2, 0, 0.3, 0, 0}));
  // Side 1 receives the opposite force and moment, applied at the second end.
  EXPECT_EQ((std::vector<double>(row + 9, row + 18)), (std::vector<double>{-10, 0, 0, 0, -2, 0, 0, 0.4, 0}));
  // The link's force is stored in its own frame: 5 along local x is 5 along the ground's y, and
  // side 1 reverses it to (0, -5, 0). The moment about z is untouched by the turn and only changes
  // sign. Both act at the link's centre.
  EXPECT_EQ((std::vector<double>(row + 18, row + 27)), (std::vector<double>{0, -5, 0, 0, 0, -7, 1, 1, 0}));
  // An entry naming no slot of the file gives no table rather than another record's bytes.
  stray.SetType(7);
  // The mechanism has a single link, in slot 0, so index 1 lies past the end.
  stray.SetIndex(1);
  store.reset();
  store = Read();
  EXPECT_EQ(store->GetActionsOnPartTable({&first, &stray}), nullptr);
}

/// A member curve of an inter-study curve, answering with a copy of its block.
struct Member : ISuperCurveMember {
  Member(int kind, std::optional<CCrbDataStruct> block, std::wstring study, int mask = 0)
      : kind(kind), block(std::move(block)), study(std::move(study)), mask(mask) {}
  int GetKindCode() const override { return kind; }
  // Each call hands out a new heap copy, so the stored block is unaffected by what the builder
  // does with it. A member without a block answers null, like a study with no results.
  CCrbDataStruct* BuildResultCurveData() override { return block ? new CCrbDataStruct(*block) : nullptr; }
  std::wstring GetStudyLabel() const override { return study; }
  int GetComponentMask() const override { return mask; }
  bool IsRotation() const override { return false; }
  int kind;
  std::optional<CCrbDataStruct> block;
  std::wstring study;
  int mask;
};

// A list of members standing in for an inter-study curve. It does not own the pointers, accepts
// null entries, and does not check the index, which must lie below GetMemberCount().
struct Gathered : ISuperCurve {
  int GetMemberCount() const override { return static_cast<int>(members.size()); }
  ISuperCurveMember* GetMember(int i) const override { return members[static_cast<std::size_t>(i)]; }
  std::vector<ISuperCurveMember*> members;
};

// A multiple curve of two entries with a formula. The array of curves passed beside it must hold
// at least the two that GetCurveCount() announces, and mechanism must be set before use.
struct Definition : IMultiCurveDefinition {
  CMechanism* GetResultMechanism() const override { return mechanism; }
  int GetCurveCount() const override { return 2; }
  int GetCombine() const override { return 1; }
  int GetFormulaOption() const override { return 1; }
  std::wstring GetFormula() const override { return L"c0+c1"; }
  CMechanism* mechanism = nullptr;
};

TEST_F(ResultTablesTest, CurvesOfSeveralStudiesEachKeepTheirOwnAbscissa)
{
  // A simple curve of X and Norme over two times, a multiple curve of one column over three.
  CCrbDataStruct simple;
  simple.m_kind = 0x3000;
  simple.m_sourceText = L"Vitesse de A";
  simple.m_columnHeads = {L"Temps(#x)", L"Vx(#y)", L"Norme(#y)"};
  simple.m_xUnits = {L"s"};
  simple.m_yUnits = {L"m/s"};
  simple.m_refSystems = {L"Bati"};
  simple.m_rows = {{0.0, 1.0, 2.0}, {0.5, 3.0, 4.0}};
  CCrbDataStruct multiple;
  multiple.m_kind = 0x4002;
  multiple.m_columnHeads = {L"Temps(#x)", L"Position [Gz] de B|Gz(#y)"};
  multiple.m_xUnits = {L"s"};
  multiple.m_yUnits = {L"m"};
  multiple.m_refSystems = {L"Rotor"};
  multiple.m_rows = {{0.0, 5.0}, {0.1, 6.0}, {0.2, 7.0}};
  // In the mask, 2 selects Vx and 16 selects Norme, so the simple curve yields two curves. The
  // multiple one yields its column with a mask of 0.
  Member first(66, simple, L"Etude 1", 2 | 16), second(68, multiple, L"Etude 2"), empty(66, std::nullopt, L"Etude 3");
  Gathered curve;
  // The null entry and the member without a block are skipped and leave no gap in the names, heads
  // or rows.
  curve.members = {&first, nullptr, &empty, &second};
  std::unique_ptr<CCrbDataStruct> block(CResUtilit::BuildSuperCurveData(curve));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->m_kind, 0x4004);
  EXPECT_EQ(block->m_sourceText, L"Courbes multiples");
  // There is one name for each curve, not for each member, so Etude 1 appears twice.
  EXPECT_EQ(block->m_sourceNames, (std::vector<std::wstring>{L"Etude 1", L"Etude 1", L"Etude 2"}));
  // One abscissa head is shared, then each curve adds its column head and its legend. The multiple
  // curve's head is split at the bar: the part after it becomes the head and the part before it
  // the legend.
  EXPECT_EQ(block->m_columnHeads,
            (std::vector<std::wstring>{L"Temps(#x)", L"Vx(#y)", L"Vitesse de A [Tx]", L"Norme(#y)",
                                       L"Vitesse de A [Norme]", L"Gz(#y)", L"Position [Gz] de B"}));
  EXPECT_EQ(block->m_yUnits, (std::vector<std::wstring>{L"m/s", L"m/s", L"m"}));
  EXPECT_EQ(block->m_refSystems, (std::vector<std::wstring>{L"Bati", L"Bati", L"Rotor"}));
  ASSERT_EQ(block->m_rows.size(), 3u);
  // Each row is a whole curve rather than one abscissa: its number of points, then its (x, y)
  // pairs. Norme has two points, (0, 2) and (0.5, 4). Curves with two and three points can so
  // stand in one block without sharing abscissas.
  EXPECT_EQ(block->m_rows[1], (std::vector<double>{2, 0.0, 2.0, 0.5, 4.0}));
  EXPECT_EQ(block->m_rows[2], (std::vector<double>{3, 0.0, 5.0, 0.1, 6.0, 0.2, 7.0}));

  // Members that give nothing leave no block.
  curve.members = {&empty, nullptr};
  EXPECT_EQ(CResUtilit::BuildSuperCurveData(curve), nullptr);

  // A multiple curve hands its own count and formula.
  CTvkTable table;
  table.SetFieldNumber(5);
  const double row[5] = {0, 1, 2, 3, 4};
  table.AddRecord(row);
  const CResCurve curves[2] = {{&table, 0, L"Position", L"A"}, {&table, 2, L"Position", L"B"}};
  Definition definition;
  definition.mechanism = mechanism.get();
  std::unique_ptr<CCrbDataStruct> combined(CResUtilit::BuildMultiCurveDataOfCurve(definition, curves));
  ASSERT_NE(combined, nullptr);
  EXPECT_EQ(combined->m_formula, L"c0+c1");
  EXPECT_EQ(combined->m_formulaFlag, 1);
  EXPECT_EQ(combined->m_formulaOption, 1);
  // Components 0 and 2 read fields 1 and 3 behind the abscissa, giving 0, 1, 3. The formula c0+c1
  // is only carried along: its sum does not appear in the row.
  EXPECT_EQ(combined->m_rows[0], (std::vector<double>{0, 1, 3}));
}

}  // namespace
}  // namespace tvk_model_test

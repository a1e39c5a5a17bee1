// Links put together by hand in the CAD program: a cadhost script adds an example's parts
// and links through their sheets (no automatic construction) and saves; the saved assembly,
// opened with the add-in as the CAD program hosts it, runs its kinematic study through the
// real solver: the slider-crank's piston follows its closed form, the gear pair's pinion
// turns at −3 times the wheel's speed. The slider-crank's loads added by hand, known or
// unknown, constant or read from curves in their own units, balance by virtual work in its
// static studies; a study the solver refuses is listed with the reason it gave. Torsion bars,
// of constant stiffness or read from a curve, give the same torques after the assembly is
// saved and opened again.
#include "addin/bridge/translator.h"
#include "addin/bridge/vorta.h"
#include "addin/host/fmview.h"
#include "addin/host/torvik_app.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/result_file.h"
#include "addin/ui/load_define_sheet.h"
#include "cadhost_script.h"
#include "four_bar_fixture.h"
#include "platform/cad/memory_model.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/texts/encoding.h"
#include "platform/cad/testing/addin_harness.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <numbers>
#include <set>
#include <tuple>
#include <utility>

namespace fs = std::filesystem;
using namespace torvik_10102006;

namespace tvk_model_test {
namespace {

struct Record {
  double parameter = -1;
  std::vector<res_piece_struct> parts;
  std::vector<res_effort_struct> loads;
};

/// The error-list window's stand-in: the messages the mechanism's list held when shown.
struct ErrorListSeen : IDialogService {
  explicit ErrorListSeen(CMechanism& shown) : mechanism(shown) {}
  int Open(const DialogRequest& request) override
  {
    if (request.dialog == L"CDlgGlobalErrors")
      for (const CErrorItem& item : mechanism.GetErrors()) listed.push_back(item.m_message);
    return 1;
  }
  CMechanism& mechanism;
  std::vector<std::wstring> listed;
};

class LinksByHand : public ::testing::Test {
 protected:
  // Settings of the test's own: the support folder a test sets is not another's.
  LinksByHand() { UseFreshConfigHome(); }
  ~LinksByHand() override
  {
    scope.reset();
    if (harness) harness->Unload();
    harness.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  /// Runs the script in cadhost on a copy of the example assembly, then opens the saved
  /// copy with the add-in as the CAD program hosts it.
  /// `edit`, when given, changes the example's text before the script runs on it.
  /// `messages`: the message boxes the script meets, in order (none by default).
  void BuildByScript(const std::string& example, const std::string& script,
                     const std::function<void(std::string&)>& edit = {}, const std::vector<std::string>& messages = {})
  {
    folder = fs::temp_directory_path() / ("tvk-links-by-hand-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path assembly = folder / (example + ".tvkasm");
    fs::copy_file(TORVIK_SOURCE_DIR "/examples/assemblies/" + example + ".tvkasm", assembly);
    if (edit) {
      std::string text = Written(assembly.filename().string());
      edit(text);
      std::ofstream(assembly, std::ios::binary) << text;
    }
    const CadhostRun run =
        RunCadhostScript(folder, assembly, std::string(TORVIK_SOURCE_DIR "/addin/tests/scripts/") + script);
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    // No message box met on the way but those expected (a refused page or a window not built
    // would show one).
    std::size_t from = 0;
    for (const std::string& text : messages) {
      const std::size_t at = run.out.find("message \"Torvik\" -> ok: " + text, from);
      ASSERT_NE(at, std::string::npos) << text << "\n" << run.out;
      from = at + 1;
    }
    EXPECT_EQ(run.out.find("message \"", from), std::string::npos) << run.out;

    application = tvk::cad::CreateApplication();
    harness = std::make_unique<tvk::cad::testing::AddinHarness>(application);
    std::string error;
    ASSERT_TRUE(harness->Load(TORVIK_BINARY_DIR "/lib/libtorvik.so", &error)) << error;
    ASSERT_TRUE(harness->User().Open(assembly.string(), &error)) << error;
    CFMView* view = TheApplication->GetActiveFMView();
    ASSERT_NE(view, nullptr);
    mechanism = view->GetCurrentMechanism();
    ASSERT_NE(mechanism, nullptr);
    scope = std::make_unique<ModelContextScope>(view->Context());
  }

  CLink* Link(int i) const { return dynamic_cast<CLink*>(mechanism->GetLinks().GetAt(i)); }

  /// The assembly saved, closed and opened again as the CAD program does; `mechanism` is the
  /// reopened one (null when the document did not come back).
  void SaveCloseAndReopen()
  {
    scope.reset();
    mechanism = nullptr;
    std::string error;
    const std::string path = harness->User().Document()->GetPathName();
    ASSERT_TRUE(harness->User().Save(&error)) << error;
    ASSERT_TRUE(harness->User().Close());
    ASSERT_TRUE(harness->User().Open(path, &error)) << error;
    CFMView* view = TheApplication->GetActiveFMView();
    ASSERT_NE(view, nullptr);
    mechanism = view->GetCurrentMechanism();
    ASSERT_NE(mechanism, nullptr);
    scope = std::make_unique<ModelContextScope>(view->Context());
  }

  /// A file the script wrote in its folder, whole.
  std::string Written(const std::string& name) const
  {
    std::ifstream in(folder / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  /// A support folder whose unit file holds those sections, for the curves read by the run.
  void UseUnitFile(const std::string& sections)
  {
    const fs::path support = folder / "support";
    fs::create_directories(support);
    std::ofstream(support / "units.ini", std::ios::binary) << sections;
    ASSERT_TRUE(tvk::settings::SetString(tvk::settings::Scope::Machine, kHome, L"Support", support.wstring()));
  }

  /// An entity of a component of the hosted assembly by its CAD path and generator name.
  std::shared_ptr<tvk::cad::Entity> Edge(const std::string& path, const std::string& name) const
  {
    const auto component = tvk::cad::FindComponentByPath(harness->User().Document(), path);
    const auto model = component != nullptr ? component->GetModelDoc() : nullptr;
    auto entity = model != nullptr ? model->EntityByName(name) : nullptr;
    EXPECT_NE(entity, nullptr) << path << "#" << name;
    return entity;
  }

  CLoad* Load(int i) const { return dynamic_cast<CLoad*>(mechanism->GetLoads().GetAt(i)); }

  /// A curve file of 37 points, the abscissas 0 to 360 by 10, the ordinates by their index.
  template <class Ordinate>
  fs::path WriteCurve(const std::string& name, Ordinate ordinate, const std::string& unit)
  {
    const fs::path curve = folder / name;
    std::ofstream out(curve, std::ios::binary);
    out << "20020704\r\n1\r\n0\r\n37\r\n";
    for (int k = 0; k <= 36; ++k) out << 10 * k << " " << ordinate(k) << "\r\n";
    out << unit << "\r\n";
    return curve;
  }

  /// The script's force on the piston turned into a load of that kind along -x at the same
  /// point; null when it is not there. The caller completes the data, then registers and
  /// verifies the load.
  template <class Data>
  Data* RefitPistonForce(int kind)
  {
    CLoad* force = Load(0);
    const auto* known = force != nullptr ? dynamic_cast<CConnuData*>(force->GetData()) : nullptr;
    if (known == nullptr) return nullptr;
    const CTvkPoint3d point = known->GetReductionPoint();
    const std::vector<std::wstring> names = known->GetPointNames();
    CTvkObject* piston = known->GetComponent(0);
    force->Register(FALSE);
    force->SetKind(kind, FALSE);
    auto* data = dynamic_cast<Data*>(force->GetData());
    if (data == nullptr) return nullptr;
    data->SetComponents({piston});
    data->SetPointNames(names);
    data->SetReductionPoint(point);
    data->SetResultant(CTvkVector3d(-1, 0, 0));
    return data;
  }

  /// The script's loads turned round: the force on the piston becomes an unknown one, and
  /// the unknown torque on Pivot1 a variable one of 100000 N.mm, read from a curve against
  /// Pivot1's rotation.
  void HoldPistonByVariableMotor()
  {
    UseUnitFile("[Angle]\r\nDegr\xE9 (deg)=57.29577951308232\r\nRadian (rad)=1\r\n[Torque]\r\n"
                "Newton m\xE8tre (N.m)=1\r\nNewton millim\xE8tre (N.mm)=1000\r\n");
    const fs::path curve = WriteCurve("couple.crb", [](int) { return 100000; }, "N.mm");
    ASSERT_NE(RefitPistonForce<CInconnuData>(28), nullptr);
    Load(0)->Register(TRUE);
    Load(0)->Verify();
    CLoad* torque = Load(1);
    ASSERT_NE(torque, nullptr);
    torque->Register(FALSE);
    torque->SetKind(42, FALSE);
    auto* motor = dynamic_cast<CMoteurVarData*>(torque->GetData());
    ASSERT_NE(motor, nullptr);
    motor->SetComponents({Link(0)});
    motor->SetLink(Link(0));
    motor->SetComponent(1);
    motor->SetMode(1);
    motor->SetCurveFile(curve.wstring());
    torque->Register(TRUE);
    torque->Verify();
    EXPECT_EQ(motor->GetStatusFlags() & CLoadData::kCurveMissing, 0);
  }

  /// The example's kinematic study (its first link turning at 60 tr/min, 36 positions over
  /// 1 s) run through the real solver; the parts of every record.
  void RunKinematicStudy(std::vector<Record>& records)
  {
    std::ifstream in(TORVIK_SOURCE_DIR "/examples/slider-crank/slider-crank.vsc", std::ios::binary);
    std::stringstream study;
    study << in.rdbuf();
    RunStudy(study.str(), 1, records);
    for (std::size_t k = 0; k < records.size(); ++k) EXPECT_NEAR(records[k].parameter, k / 36.0, 1e-12);
  }

  /// The kinematic study run on a gear pair: at every position the wheel (part 2) turns one
  /// turn a second and the pinion (part 3) `ratio` times as fast.
  void ExpectPinionToWheel(double ratio)
  {
    std::vector<Record> records;
    RunKinematicStudy(records);
    ASSERT_EQ(records.size(), 37u);
    for (const Record& record : records) {
      const double wheel = record.parts[1].vitesse_angulaire[2];
      const double pinion = record.parts[2].vitesse_angulaire[2];
      ASSERT_NEAR(std::fabs(wheel), 2 * std::numbers::pi, 1e-9) << "t = " << record.parameter;
      EXPECT_NEAR(pinion / wheel, ratio, 1e-12) << "t = " << record.parameter;
    }
  }

  /// A static study (Pivot1 turned 0 to 360° over 36 positions, the slider's three
  /// components out of the plane of motion imposed at 0) run through the real solver. The
  /// slider's frame found from its mates has X along the slide, Y along global z and Z along
  /// −y: the components imposed are Fy, Mx and Mz (2, 4, 6).
  void RunStaticStudy(std::vector<Record>& records) { RunStudy(StaticStudy(0, 360, 36), 2, records); }

  /// The text of that static study from one angle of Pivot1 to another (degrees) in so many
  /// steps.
  static std::string StaticStudy(int from, int to, int steps)
  {
    return "0x151\r\nStatique\r\n1\r\nUniforme\r\n1\r\n1\r\n" + std::to_string(from) +
           "     Position initiale\r\n" + std::to_string(to) +
           "     Position finale\r\n"
           " 0.00000000000000E+000     Vitesse initiale\r\n\r\n" +
           std::to_string(steps) +
           "\r\n 1.00000000000000E+000\r\n3\r\n"
           "4\r\n2\r\n 0.00000000000000E+000\r\n4\r\n4\r\n 0.00000000000000E+000\r\n"
           "4\r\n6\r\n 0.00000000000000E+000\r\n";
  }

  /// The study (the text of its file) of that kind run through the real solver; the parts
  /// and loads of its records (37 unless told).
  void RunStudy(const std::string& studyText, int kind, std::vector<Record>& records, int count = 37)
  {
    std::wstring studyFolder, base;
    ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
    fs::create_directories(fs::path(studyFolder));
    std::ofstream(fs::path(studyFolder) / (base + L".vsc"), std::ios::binary) << studyText;
    {
      CTvkVorta bridge(mechanism, fs::path(studyFolder).string(), base);
      ASSERT_TRUE(bridge.IsReady());
      ASSERT_TRUE(bridge.PrepareConditions(true));
      ASSERT_EQ(bridge.GetCondition()->GetStudyKind(), kind);
      ASSERT_EQ(bridge.GetCondition()->GetMobilityDegree(), 1);
      ASSERT_EQ(DriveRun(*bridge.GetCondition()), 0);
      ASSERT_TRUE(bridge.AreResultsAvailable());
    }
    CTvkResult result(mechanism, (fs::path(studyFolder) / (base + L".trs")).wstring());
    ASSERT_TRUE(result.Open(CTvkResult::kReading));
    ASSERT_EQ(result.GetRecordCount(), count);
    ASSERT_TRUE(result.SeekRecord(0));
    const auto partCount = static_cast<std::size_t>(mechanism->GetParts().GetCount());
    const auto linkCount = static_cast<std::size_t>(mechanism->GetLinks().GetCount());
    const auto loadCount = static_cast<std::size_t>(mechanism->GetLoads().GetCount());
    for (int k = 0; k < count; ++k) {
      Record record;
      record.parts.resize(partCount);
      record.loads.resize(loadCount);
      std::vector<res_liaison_struct> links(linkCount);
      ASSERT_TRUE(result.ReadRecord(&record.parameter, record.parts.data(), links.data(),
                                    loadCount > 0 ? record.loads.data() : nullptr));
      records.push_back(record);
    }
    result.Close();
  }

  static constexpr const wchar_t* kHome = L"Software\\Brano\\Torvik SolidWorks\\v13\\Home";
  fs::path folder;
  std::shared_ptr<tvk::cad::Application> application;
  std::unique_ptr<tvk::cad::testing::AddinHarness> harness;
  CMechanism* mechanism = nullptr;
  std::unique_ptr<ModelContextScope> scope;
};

struct Expected {
  const wchar_t* name;
  int kind;
  const wchar_t* part1;
  const wchar_t* part2;
};

void ExpectLinks(CMechanism& mechanism, const std::vector<Expected>& expected)
{
  ASSERT_EQ(mechanism.GetLinks().GetCount(), static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    auto* link = dynamic_cast<CLink*>(mechanism.GetLinks().GetAt(static_cast<int>(i)));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetName(), expected[i].name);
    EXPECT_EQ(link->GetKind(), expected[i].kind) << i;
    std::set<std::wstring> parts{link->GetPart(0)->GetName(), link->GetPart(1)->GetName()};
    EXPECT_EQ(parts, (std::set<std::wstring>{expected[i].part1, expected[i].part2})) << i;
  }
}

TEST_F(LinksByHand, TheSliderCrankBuiltFromTheSheetsComputesItsClosedForm)
{
  BuildByScript("slider-crank", "addin-links-by-hand.script");
  ASSERT_NE(mechanism, nullptr);
  ASSERT_EQ(mechanism->GetParts().GetCount(), 4);
  ExpectLinks(*mechanism,
              {{L"Pivot1", 14, L"Bati<1>", L"Manivelle<1>"},
               {L"Pivot2", 14, L"Manivelle<1>", L"Bielle<1>"},
               {L"Pivot3", 14, L"Bielle<1>", L"Piston<1>"},
               {L"Glissière1", 16, L"Bati<1>", L"Piston<1>"}});
  // Pivot2 by the two holes picked in the model, the others by their mates.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Link(i)->GetData()->GetDefinitionMode(), i == 1 ? 1 : 0) << i;
  EXPECT_EQ(Link(1)->GetData()->GetEntityNames().size(), 2u);
  EXPECT_EQ(Link(3)->GetData()->GetEntityNames(), (std::vector<std::wstring>{L"Coïncidence4", L"Coïncidence5"}));
  std::vector<Record> records;
  RunKinematicStudy(records);
  ASSERT_EQ(records.size(), 37u);
  // Crank r = 0.1 m, rod l = 0.4 m: the piston's pin, and its centre of gravity above it,
  // lies at x = r cos θ + √(l² − r² sin² θ) from the crank's pivot, θ = 2π t.
  const double r = 0.1, l = 0.4;
  for (const Record& record : records) {
    const double theta = 2 * std::numbers::pi * record.parameter;
    const double s = std::sin(theta);
    EXPECT_NEAR(record.parts[3].centre[0], r * std::cos(theta) + std::sqrt(l * l - r * r * s * s), 1e-9)
        << "t = " << record.parameter;
  }
  EXPECT_NEAR(records[9].parts[3].centre[0], 0.387298335, 1e-9);
}

TEST_F(LinksByHand, TheGearPairBuiltFromTheSheetsTurnsThePinionThreeTimesAsFastTheOtherWay)
{
  BuildByScript("gear-pair", "addin-gear-by-hand.script");
  ASSERT_NE(mechanism, nullptr);
  ASSERT_EQ(mechanism->GetParts().GetCount(), 3);
  ExpectLinks(*mechanism,
              {{L"Pivot1", 14, L"Bati<1>", L"Roue<1>"},
               {L"Pivot2", 14, L"Bati<1>", L"Pignon<1>"},
               {L"Pignon / roue1", 18, L"Roue<1>", L"Pignon<1>"}});
  // The gear mate's wheels: 75 and 25 mm, touching outside.
  auto* gear = dynamic_cast<CPignonRoueData*>(Link(2)->GetData());
  ASSERT_NE(gear, nullptr);
  const std::set<double> radii{*gear->GetPinionRadius(), *gear->GetWheelRadius()};
  ASSERT_EQ(radii.size(), 2u);
  EXPECT_NEAR(*radii.begin(), 0.025, 1e-9);
  EXPECT_NEAR(*radii.rbegin(), 0.075, 1e-9);
  EXPECT_EQ(gear->IsExternal(), 1);
  // Rolling without slip: ω_Pignon / ω_Roue = −z_Roue / z_Pignon = −75 / 25.
  ExpectPinionToWheel(-3.0);
}

// The gear pair in a metre document whose wheels do not touch (the wheel's radius 80 mm for
// pitch circles 0.1 m apart), given by its teeth, 180 and 60: the page shows the module,
// 2 a / (Z1 + Z2) = 0.000833 m, and finishes; the pitch radii follow from the teeth, and the
// pinion turns three times as fast the other way.
TEST_F(LinksByHand, AGearInAMetreDocumentIsFinishedFromItsTeethAndTurnsThePinionAsTheyTell)
{
  BuildByScript("gear-pair", "addin-gear-teeth-metres.script", [](std::string& text) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"length_unit\": \"mm\"", "\"length_unit\": \"m\""},
                                   {"\"radius\": 0.075", "\"radius\": 0.080"}}) {
      const std::size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
  });
  ASSERT_NE(mechanism, nullptr);
  // The wheels picked apart, before any teeth: the page asks for the teeth.
  const std::string picked = Written("gear-picked.txt");
  EXPECT_NE(picked.find("QGroupBox 1056 \"Dentures\""), std::string::npos) << picked;
  EXPECT_NE(picked.find("CIntegerEdit 32870 \"0\"\n"), std::string::npos) << picked;
  const std::string page = Written("gear-teeth.txt");
  EXPECT_NE(page.find("CDoubleEdit 32874 \"0.000833333\""), std::string::npos) << page;
  ASSERT_EQ(mechanism->GetLinks().GetCount(), 3);
  auto* gear = dynamic_cast<CPignonRoueData*>(Link(2)->GetData());
  ASSERT_NE(gear, nullptr);
  EXPECT_EQ(gear->GetTeethCount1(), 180);
  EXPECT_EQ(gear->GetTeethCount2(), 60);
  EXPECT_NEAR(*gear->GetPinionRadius(), 0.075, 1e-12);
  EXPECT_NEAR(*gear->GetWheelRadius(), 0.025, 1e-12);
  // Rolling without slip: ω_Pignon / ω_Roue = −Z_Roue / Z_Pignon = −180 / 60.
  ExpectPinionToWheel(-3.0);
}

TEST_F(LinksByHand, ALoadAddedByHandIsHeldByTheUnknownTorqueOfVirtualWork)
{
  BuildByScript("slider-crank", "addin-loads-by-hand.script");
  ASSERT_NE(mechanism, nullptr);
  ASSERT_EQ(mechanism->GetLoads().GetCount(), 2);
  auto* force = dynamic_cast<CLoad*>(mechanism->GetLoads().GetAt(0));
  auto* torque = dynamic_cast<CLoad*>(mechanism->GetLoads().GetAt(1));
  ASSERT_NE(force, nullptr);
  ASSERT_NE(torque, nullptr);
  EXPECT_EQ(force->GetName(), L"Constant et fixe1");
  EXPECT_EQ(force->GetKind(), 20);
  EXPECT_EQ(force->GetData()->GetComponentName(0), L"Piston<1>");
  EXPECT_EQ(torque->GetName(), L"Couple moteur inconnu2");
  EXPECT_EQ(torque->GetKind(), 31);
  EXPECT_EQ(torque->GetData()->GetComponentName(0), L"Pivot1");
  // The force at the pin, along -x.
  auto* known = dynamic_cast<CConnuData*>(force->GetData());
  ASSERT_NE(known, nullptr);
  EXPECT_NEAR(known->GetReductionPoint().x, 0.5, 1e-9);
  EXPECT_NEAR(known->GetReductionPoint().y, 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(known->GetResultantDirection().x, -1000.0);

  std::vector<Record> records;
  RunStaticStudy(records);
  ASSERT_EQ(records.size(), 37u);
  // Crank r = 0.1 m, rod l = 0.4 m, F = 1000 N towards the crank: by virtual work the torque
  // that holds the piston is T = F r sin θ (1 + r cos θ / √(l² − r² sin² θ)).
  const double r = 0.1, l = 0.4, f = 1000.0;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const double theta = 2 * std::numbers::pi * static_cast<double>(k) / 36.0;
    const double s = std::sin(theta);
    const double expected = f * r * s * (1 + r * std::cos(theta) / std::sqrt(l * l - r * r * s * s));
    EXPECT_NEAR(std::fabs(records[k].loads[1].moment[2]), std::fabs(expected), 1e-8 * f * r) << "θ = " << theta;
  }
  EXPECT_NEAR(std::fabs(records[3].loads[1].moment[2]), 60.910894512, 1e-8);
  EXPECT_NEAR(std::fabs(records[9].loads[1].moment[2]), 100.0, 1e-8);
  EXPECT_NEAR(std::fabs(records[12].loads[1].moment[2]), 75.514221314, 1e-8);
}

TEST_F(LinksByHand, AVariableForceReadsItsCurveAgainstTheCranksAngleInDegrees)
{
  // A support folder whose unit file knows degrees; the force F = 1000 + 10 θ N, θ the
  // crank's angle in degrees, 37 points from 0 to 360°.
  BuildByScript("slider-crank", "addin-loads-by-hand.script");
  ASSERT_NE(mechanism, nullptr);
  UseUnitFile("[Angle]\r\nDegr\xE9 (deg)=57.29577951308232\r\nRadian (rad)=1\r\n[Force]\r\nNewton (N)=1\r\n");
  // The unit line names the force's unit: the abscissas, whose unit it does not name, take
  // the angle's default, degrees (only the ordinate's lookup decides the conversion).
  const fs::path curve = WriteCurve("force.crb", [](int k) { return 1000 + 100 * k; }, "N");
  // The constant force becomes a variable one along -x at the same point, driven by Pivot1's
  // rotation Rx.
  auto* variable = RefitPistonForce<CVariableData>(22);
  ASSERT_NE(variable, nullptr);
  variable->SetLink(Link(0));
  variable->SetComponent(1);
  variable->SetMode(1);
  variable->SetCurveFile(curve.wstring());
  Load(0)->Register(TRUE);
  Load(0)->Verify();
  EXPECT_EQ(variable->GetStatusFlags() & CLoadData::kCurveMissing, 0);

  std::vector<Record> records;
  RunStaticStudy(records);
  ASSERT_EQ(records.size(), 37u);
  // At 90° the force is 1000 + 900 N on the crank's arm r = 0.1 m.
  EXPECT_NEAR(std::fabs(records[9].loads[1].moment[2]), 190.0, 1e-6);
  EXPECT_NEAR(std::fabs(records[9].loads[0].force[0]), 1900.0, 1e-6);
}

// The loads are tested in the reference position, the crank's dead centre, wherever the study
// starts: there no force on the piston holds a torque on the crank, and the study is refused.
TEST_F(LinksByHand, AStudyWhoseReferencePositionIsTheDeadCentreIsRefusedAndListedWithTheSolversReason)
{
  BuildByScript("slider-crank", "addin-loads-by-hand.script");
  ASSERT_NE(mechanism, nullptr);
  HoldPistonByVariableMotor();
  std::wstring studyFolder, base;
  ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
  fs::create_directories(fs::path(studyFolder));
  for (const auto& [from, to, steps] : {std::tuple{0, 360, 36}, std::tuple{30, 150, 12}}) {
    SCOPED_TRACE(from);
    fs::remove(fs::path(studyFolder) / (base + L".tsc"));
    std::ofstream(fs::path(studyFolder) / (base + L".vsc"), std::ios::binary) << StaticStudy(from, to, steps);
    ErrorListSeen seen(*mechanism);
    IDialogService* const dialogs = std::exchange(TheApplication->GetActiveFMView()->Context().dialogs, &seen);
    {
      CTvkVorta bridge(mechanism, fs::path(studyFolder).string(), base);
      ASSERT_TRUE(bridge.PrepareConditions(true));
      EXPECT_EQ(DriveRun(*bridge.GetCondition()), -1);
      EXPECT_FALSE(bridge.AreResultsAvailable());
    }
    TheApplication->GetActiveFMView()->Context().dialogs = dialogs;
    ASSERT_EQ(seen.listed.size(), 1u);
    const std::wstring& listed = seen.listed[0];
    // The study's name, then the reason.
    ASSERT_NE(mechanism->GetOwnerStudy(), nullptr);
    EXPECT_EQ(listed.rfind(mechanism->GetOwnerStudy()->GetName() + L"\n" + std::wstring(kAnalysisRefusedText) + L"\n", 0),
              0u)
        << tvk::WideToUtf8(listed);
    EXPECT_NE(listed.find(L"Le nombre d'efforts inconnus est incorrect"), std::wstring::npos) << tvk::WideToUtf8(listed);
    EXPECT_FALSE(fs::exists(fs::path(studyFolder) / (base + L".trs")));
  }
}

// The frame picked, then the crank picked in place of it in the CAD selection: both are listed
// and the pivot between them is made from their coaxial mate.
TEST_F(LinksByHand, APivotsPartsPickedOneAfterTheOtherAreBothListed)
{
  BuildByScript("slider-crank", "addin-pivot-two-picks.script");
  ASSERT_NE(mechanism, nullptr);
  const std::string picked = Written("parts-picked.txt");
  EXPECT_NE(picked.find("item \"Bati<1>\""), std::string::npos) << picked;
  EXPECT_NE(picked.find("item \"Manivelle<1>\""), std::string::npos) << picked;
  ExpectLinks(*mechanism, {{L"Pivot1", 14, L"Bati<1>", L"Manivelle<1>"}});
  EXPECT_EQ(Link(0)->GetData()->GetEntityNames(), std::vector<std::wstring>{L"Coaxialité1"});
  EXPECT_EQ(Link(0)->GetErrorFlags(), 0);
}

// A variable force's parameter link picked in the tree while its link edit has the focus: the
// tree also selects the link's parts in the model, and the force's point picked before stays.
TEST_F(LinksByHand, AParameterLinkPickedInTheTreeLeavesTheForcesPointAsPicked)
{
  BuildByScript("slider-crank", "addin-variable-force-link-pick.script");
  ASSERT_NE(mechanism, nullptr);
  const std::string page = Written("variable-force.txt");
  EXPECT_NE(page.find("CSymbolList 1109\n          item \"Face <1@Piston-1>\"\n"), std::string::npos) << page;
  EXPECT_NE(page.find("CColorEdit 1132 \"Pivot1\"\n"), std::string::npos) << page;
  EXPECT_NE(page.find("QRadioButton 1198 \"Position\" [coché]"), std::string::npos) << page;
}

// The empty "Repère de référence" list pressed takes the pick of the frame's top face: the
// force keeps its point at the pin's hole and has that face's frame, which its description
// names. Each list was given one pick more than its analysis uses: each keeps one; so do a
// spring's anchors and the gravity's frame.
TEST_F(LinksByHand, AForcesReferenceFrameIsPickedOnItsEmptyList)
{
  BuildByScript("slider-crank", "addin-force-frame-pick.script");
  ASSERT_NE(mechanism, nullptr);
  const std::string page = Written("force-frame.txt");
  ASSERT_GE(mechanism->GetLoads().GetCount(), 2);
  // The spring keeps the two holes its anchors stand on, the gravity one entity of its frame.
  CRessortVarData* spring = nullptr;
  for (int i = 0; i < mechanism->GetLoads().GetCount() && spring == nullptr; ++i)
    spring = dynamic_cast<CRessortVarData*>(Load(i)->GetData());
  ASSERT_NE(spring, nullptr);
  EXPECT_EQ(spring->GetAnchorEntityNames().size(), 2u);
  EXPECT_EQ(mechanism->GetLoads().GetGravity().GetEntityNames().size(), 1u);
  auto* force = dynamic_cast<CConnuData*>(Load(0)->GetData());
  ASSERT_NE(force, nullptr);
  EXPECT_EQ(force->GetPointNames().size(), 1u) << page;
  ASSERT_EQ(force->GetFrameNames().size(), 1u) << page;
  EXPECT_EQ(Load(0)->GetErrorFlags(), 0);
  // The pin's hole at x = 0.5 m; the top face's frame has its normal, z, as third axis.
  EXPECT_NEAR(force->GetReductionPoint().x, 0.5, 1e-9);
  EXPECT_NEAR(std::fabs(force->GetFrame()(2, 2)), 1.0, 1e-9);
  std::wstring description;
  force->AppendDescription(description);
  const std::size_t frame = description.find(L"Repère de référence");
  ASSERT_NE(frame, std::wstring::npos);
  const std::size_t definedBy = description.find(L"Défini par:", frame);
  ASSERT_NE(definedBy, std::wstring::npos) << tvk::WideToUtf8(description);
  EXPECT_NE(description.find(L"@Bati-1>", definedBy), std::wstring::npos) << tvk::WideToUtf8(description);
  EXPECT_NE(description.find(L"@Piston-1>"), std::wstring::npos) << tvk::WideToUtf8(description);
  EXPECT_EQ(description.find(L"Objet effacé"), std::wstring::npos) << tvk::WideToUtf8(description);
}

// Picks that define nothing are refused at "Terminer" and never stored: a force's point on a
// plane face alone, a spring's anchors on one hole alone; the gravity's frame picked on a
// hole keeps no entity and is the assembly's.
TEST_F(LinksByHand, PicksThatDefineNothingAreRefusedAndNeverStored)
{
  BuildByScript("slider-crank", "addin-picks-defining-nothing.script", {},
                {"Aucun objet valide n'est sélectionné pour définir le point de réduction !",
                 "Aucun objet valide n'est sélectionné pour définir les points d'ancrage !"});
  ASSERT_NE(mechanism, nullptr);
  for (int i = 0; i < mechanism->GetLoads().GetCount(); ++i) {
    CLoadData* data = Load(i)->GetData();
    EXPECT_EQ(dynamic_cast<CConnuData*>(data), nullptr) << i;
    EXPECT_EQ(dynamic_cast<CRessortVarData*>(data), nullptr) << i;
  }
  const CGravity& gravity = mechanism->GetLoads().GetGravity();
  EXPECT_TRUE(gravity.GetEntityNames().empty());
  EXPECT_DOUBLE_EQ(gravity.GetVector().y, -9.81);
  CTvkMatrix3x3 frame;
  gravity.GetFrame(frame);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(frame(r, c), r == c ? 1.0 : 0.0) << r << c;
  }
}

// Two pivots defined by their holes one after the other, the first one's picks with the frame's
// top face besides: the first one's properties name its own two holes only, never "Objet
// effacé", and its data page lists them by their display names.
TEST_F(LinksByHand, ThePropertiesOfAPivotByObjectsNameItsOwnObjects)
{
  BuildByScript("slider-crank", "addin-pivots-by-objects.script");
  ASSERT_NE(mechanism, nullptr);
  ExpectLinks(*mechanism,
              {{L"Pivot1", 14, L"Bati<1>", L"Manivelle<1>"}, {L"Pivot2", 14, L"Manivelle<1>", L"Bielle<1>"}});
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Link(i)->GetData()->GetDefinitionMode(), 1) << i;
    EXPECT_EQ(Link(i)->GetData()->GetEntityNames().size(), 2u) << i;
    EXPECT_EQ(Link(i)->GetErrorFlags(), 0) << i;
  }
  const std::string properties = Written("pivot1-properties.txt");
  const std::size_t objects = properties.find("Mode de définition : Objets");
  ASSERT_NE(objects, std::string::npos) << properties;
  EXPECT_NE(properties.find("@Bati-1>", objects), std::string::npos) << properties;
  EXPECT_NE(properties.find("@Manivelle-1>", objects), std::string::npos) << properties;
  // The frame's top face, picked with the holes, is not among them: one object on the frame.
  EXPECT_EQ(properties.find("@Bati-1>", properties.find("@Bati-1>", objects) + 1), std::string::npos) << properties;
  EXPECT_EQ(properties.find("Objet effacé"), std::string::npos) << properties;
  const std::string page = Written("pivot1-objects.txt");
  const std::size_t list = page.find("CSymbolList 1054");
  ASSERT_NE(list, std::string::npos) << page;
  EXPECT_NE(page.find("item \"Face <", list), std::string::npos) << page;
  EXPECT_NE(page.find("@Bati-1>\"", list), std::string::npos) << page;
  EXPECT_EQ(page.find("item \"Tvk"), std::string::npos) << page;
}

// A torsion bar between the crank and the rod whose stiffness comes from a curve against time:
// modified through its page (Finish), then the assembly saved, closed and opened again, it is
// still defined by its curve and the solver is sent the very same torsion bar as before.
TEST_F(LinksByHand, ATorsionBarByCurveStaysSoThroughItsPageAndTheSavedDocument)
{
  BuildByScript("slider-crank", "addin-links-by-hand.script");
  ASSERT_NE(mechanism, nullptr);
  const fs::path curve = WriteCurve("raideur.crb", [](int k) { return 10 + k; }, "s");
  auto held = std::make_shared<CLoad>();
  CLoad* bar = held.get();
  mechanism->GetLoads().Add(held);
  bar->SetName(L"Barre de torsion1");
  bar->SetKind(48, FALSE);
  auto* data = dynamic_cast<CRessortVarData*>(bar->GetData());
  ASSERT_NE(data, nullptr);
  // Anchored on Pivot2's two holes, one on each part.
  data->SetComponents({Link(1)->GetPart(0), Link(1)->GetPart(1)});
  data->SetAnchorEntityNames(Link(1)->GetData()->GetEntityNames());
  data->SetCharacteristic(1, 0.25, 0.0);
  data->SetCurveFile(curve.wstring());
  bar->Register(TRUE);
  bar->Verify();
  effort_struct before{};
  ASSERT_TRUE(CTvkVortaTranslator(mechanism).TranslateLoad(*bar, before));
  EXPECT_EQ(before.mode_hote, mode_effort_variable);

  CLoadDefineSheet* sheet = CLoadDefineSheet::Open(nullptr);
  ASSERT_NE(sheet, nullptr);
  sheet->SetLoad(bar, true);
  sheet->SetActivePage(1);
  ASSERT_TRUE(sheet->OnCommand(CModelessSheet::kIdWizardNext));
  ASSERT_NE(sheet->GetDataPage(), nullptr);
  ASSERT_TRUE(sheet->OnCommand(CModelessSheet::kIdWizardFinish));
  EXPECT_EQ(CLoadDefineSheet::GetOpen(), nullptr);
  EXPECT_EQ(data->IsByCurve(), 1);

  SaveCloseAndReopen();
  ASSERT_NE(mechanism, nullptr);
  auto* reopened = dynamic_cast<CLoad*>(mechanism->GetLoads().FindByName(L"Barre de torsion1", TRUE));
  ASSERT_NE(reopened, nullptr);
  auto* back = dynamic_cast<CRessortVarData*>(reopened->GetData());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->IsByCurve(), 1);
  EXPECT_EQ(back->GetCurveFile(), curve.wstring());
  effort_struct after{};
  ASSERT_TRUE(CTvkVortaTranslator(mechanism).TranslateLoad(*reopened, after));
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_STREQ(after.fichier_courbe_1, before.fichier_courbe_1);
  EXPECT_EQ(after.mode_hote, mode_effort_variable);
}

// Two torsion bars between the crank and the rod of the slider-crank held by the unknown torque
// on Pivot1, one of constant stiffness, one whose stiffness is read from a curve against
// Pivot1's angle: in the static study each bar's torque is its stiffness times its twist past
// the free angle, and after the assembly is saved, closed and opened again the same study
// computes the same torques at every position.
TEST_F(LinksByHand, TorsionBarsComputeTheSameTorqueAfterTheAssemblyIsSavedAndOpenedAgain)
{
  BuildByScript("slider-crank", "addin-loads-by-hand.script");
  ASSERT_NE(mechanism, nullptr);
  ASSERT_EQ(mechanism->GetLoads().GetCount(), 2);
  UseUnitFile("[Angle]\r\nDegr\xE9 (deg)=57.29577951308232\r\nRadian (rad)=1\r\n[Torque]\r\n"
              "Newton m\xE8tre (N.m)=1\r\n");
  // k = 10 + φ / 10 N·m/rad for Pivot1 at φ degrees: 10 + k at the study's position k.
  // The unit line names the ordinate's unit; the abscissas take the angle's default, degrees.
  const fs::path curve = WriteCurve("raideur.crb", [](int k) { return 10 + k; }, "N.m");
  const double freeAngle = 0.25;
  struct Bar {
    const wchar_t* name;
    int byCurve;
    double coefficient;  // N·m/rad, sent only when not by curve
    double (*stiffness)(int position);
  };
  const Bar bars[] = {
      {L"Barre constante", 0, 20.0, [](int) { return 20.0; }},
      {L"Barre par courbe", 1, 0.0, [](int k) { return 10.0 + k; }},
  };
  for (const Bar& bar : bars) {
    auto held = std::make_shared<CLoad>();
    CLoad* load = held.get();
    mechanism->GetLoads().Add(held);
    load->SetName(bar.name);
    load->SetKind(48, FALSE);
    auto* data = dynamic_cast<CRessortVarData*>(load->GetData());
    ASSERT_NE(data, nullptr);
    // Anchored as the page anchors it on the outer circles of Pivot2's holes picked in the
    // model: the crank's hole at its bottom face z = 0.01 m, the rod's at its top z = 0.03 m.
    auto* crank = dynamic_cast<CPart*>(Link(1)->GetPart(0));
    auto* rod = dynamic_cast<CPart*>(Link(1)->GetPart(1));
    ASSERT_NE(crank, nullptr);
    ASSERT_NE(rod, nullptr);
    data->SetComponents({crank, rod});
    ASSERT_TRUE(Edge("Bielle-1", "hole_a_top")->Select(false, 0));
    ASSERT_TRUE(Edge("Manivelle-1", "hole_b_bottom")->Select(true, 0));
    std::vector<std::wstring> picked;
    ASSERT_EQ(ActiveAssembly()->MarkSelectedEntities(crank->GetComponentName(), rod->GetComponentName(), picked), 2);
    harness->User().Document()->ClearSelection();
    data->SetAnchorEntityNames(picked);
    data->SetCharacteristic(bar.byCurve, freeAngle, bar.coefficient);
    if (bar.byCurve != 0) {
      data->SetLink(Link(0));
      data->SetComponent(1);
      data->SetMode(1);
      data->SetCurveFile(curve.wstring());
    }
    load->Register(TRUE);
    load->Verify();
    EXPECT_EQ(load->GetErrorFlags(), 0) << tvk::WideToUtf8(bar.name);
    EXPECT_NEAR(data->GetAnchorPoint(0).z, 0.01, 1e-12);
    EXPECT_NEAR(data->GetAnchorPoint(1).z, 0.03, 1e-12);
  }
  ASSERT_EQ(Load(2)->GetData()->GetComponentName(0), L"Manivelle<1>");
  ASSERT_EQ(Load(2)->GetData()->GetComponentName(1), L"Bielle<1>");

  std::vector<Record> before, after;
  RunStaticStudy(before);
  ASSERT_EQ(before.size(), 37u);
  SaveCloseAndReopen();
  ASSERT_NE(mechanism, nullptr);
  ASSERT_EQ(mechanism->GetLoads().GetCount(), 4);
  RunStaticStudy(after);
  ASSERT_EQ(after.size(), 37u);

  // Crank r = 0.1 m, rod l = 0.4 m; the crank at φ turns the rod to β with sin β = −r sin φ / l,
  // so the rod turns by β − φ about z relative to the crank. The bar measures that twist about
  // its axis u, from its crank's anchor back to its rod's, and gives the crank the torque
  // k (θ − θ0) about u: its z component is k ((β − φ) − θ0 u_z).
  const double r = 0.1, l = 0.4;
  // Pivot1 turns the crank one way or the other about z: the sign of its centre's y at 90°.
  const double turn = before[9].parts[1].centre[1] > 0 ? 1.0 : -1.0;
  for (std::size_t b = 0; b < std::size(bars); ++b) {
    SCOPED_TRACE(tvk::WideToUtf8(bars[b].name));
    const std::size_t slot = 2 + b;
    for (std::size_t k = 0; k < before.size(); ++k) {
      const res_effort_struct& load = before[k].loads[slot];
      const double axis = load.point_1[2] - load.point_2[2];
      ASSERT_GT(std::fabs(axis), 1e-3) << "k = " << k;
      const double uz = axis > 0 ? 1.0 : -1.0;
      const double phi = turn * 2 * std::numbers::pi * static_cast<double>(k) / 36.0;
      const double beta = -std::asin(r * std::sin(phi) / l);
      const double expected = bars[b].stiffness(static_cast<int>(k)) * ((beta - phi) - freeAngle * uz);
      EXPECT_NEAR(load.moment[2], expected, 1e-9 * std::fabs(expected) + 1e-9) << "k = " << k;
      EXPECT_NEAR(after[k].loads[slot].moment[2], load.moment[2], 1e-12) << "k = " << k;
    }
  }
  // Half a turn: the rod is back along x, twisted by a half turn against the crank, and the
  // curve gives 28 N·m/rad at 180°.
  EXPECT_NEAR(after[18].loads[3].moment[2], 28.0 * (-turn * std::numbers::pi + freeAngle), 1e-9);
}

TEST_F(LinksByHand, TheCamByObjectsLiftsItsFlatFollowerAsItsClosedForm)
{
  BuildByScript("cam", "addin-cam-by-hand.script");
  ASSERT_NE(mechanism, nullptr);
  ASSERT_EQ(mechanism->GetParts().GetCount(), 3);
  ExpectLinks(*mechanism, {{L"Pivot1", 14, L"Bati<1>", L"Came<1>"},
                           {L"Glissière1", 16, L"Bati<1>", L"Poussoir<1>"},
                           {L"Came1", 52, L"Poussoir<1>", L"Came<1>"}});
  // The cam's frame from the picked faces: at the top of the disc, X up its normal.
  CLink* cam = Link(2);
  auto* data = dynamic_cast<CCameData*>(cam->GetData());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetDefinitionMode(), 1);
  EXPECT_EQ(data->GetEntityNames().size(), 2u);
  EXPECT_EQ(data->GetFollowerShape(), 1);
  EXPECT_NEAR(cam->GetPoint()[1], 0.05, 1e-9);
  EXPECT_NEAR(cam->GetOrientation()(0, 1), 1.0, 1e-9);
  std::vector<Record> records;
  RunKinematicStudy(records);
  ASSERT_EQ(records.size(), 37u);
  // Disc R = 0.04 m whose centre turns at e = 0.01 m about the pivot; the flat follower is
  // the solver's roller of radius ρ = 10 m: its face rises by e cos θ + √((R + ρ)² − e² sin² θ)
  // − ρ, its centre of gravity 0.05 m above its face.
  const double e = 0.01, R = 0.04, rho = 10.0;
  for (const Record& record : records) {
    const double theta = 2 * std::numbers::pi * record.parameter;
    const double s = std::sin(theta);
    const double lift = e * std::cos(theta) + std::sqrt((R + rho) * (R + rho) - e * e * s * s) - rho;
    EXPECT_NEAR(record.parts[2].centre[1], lift + 0.05, 1e-7) << "t = " << record.parameter;
  }
}

}  // namespace
}  // namespace tvk_model_test

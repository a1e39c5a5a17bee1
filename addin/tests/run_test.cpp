// A study run end to end: the four-bar example built as a model, its study read by the
// conditions, run through the real solver as the calculation window drives it, and read
// back from the result file; the same example run by the solver from its text files.
#include "addin/bridge/calculation_log.h"
#include "addin/bridge/library_loader.h"
#include "addin/bridge/vorta.h"
#include "addin/model/load.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/result_file.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "platform/tests/file_size_limit.h"
#include "four_bar_fixture.h"
#include "study_fixtures.h"
#include "platform/tests/config_home.h"

#include <dlfcn.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace tvk_model_test {
namespace {

const fs::path kExample = fs::path(TORVIK_SOURCE_DIR) / "examples" / "four-bar";

struct Positions {
  std::vector<double> parameters;
  std::vector<std::vector<res_piece_struct>> parts;
  std::vector<std::vector<res_liaison_struct>> links;
};

/// The example run by the solver itself from "four-bar.DAT" and "four-bar.vsc", as vorta-run
/// runs it.
Positions RunFromTextFiles(const fs::path& work)
{
  Positions out;
  fs::copy_file(kExample / "four-bar.DAT", work / "four-bar.DAT", fs::copy_options::overwrite_existing);
  fs::copy_file(kExample / "four-bar.vsc", work / "four-bar.vsc", fs::copy_options::overwrite_existing);
  const std::string library = CLibraryLoader::InstallationFolder() + "/libvorta64.so";
  void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return out;
  auto bind = [&](const char* name) { return dlsym(module, name); };
  donnees_init_struct init{};
  std::strncpy(init.repertoire_solveur, CLibraryLoader::InstallationFolder().c_str(), 255);
  std::strncpy(init.repertoire_travail, work.string().c_str(), 255);
  std::strncpy(init.nom_mecanisme, "four-bar", 255);
  reinterpret_cast<decltype(&init_donnees)>(bind("init_donnees"))(&init);
  reinterpret_cast<decltype(&R_a_Z)>(bind("R_a_Z"))();
  analyse_struct analysis{};
  const std::string name = (work / "four-bar").string();
  if (reinterpret_cast<decltype(&lecture_fichier_mecanisme)>(bind("lecture_fichier_mecanisme"))(name.c_str()) == 0 &&
      reinterpret_cast<decltype(&analyse_preliminaire)>(bind("analyse_preliminaire"))(&analysis) == 0 &&
      reinterpret_cast<decltype(&lecture_conditions_initiales)>(bind("lecture_conditions_initiales"))() == 0 &&
      reinterpret_cast<decltype(&init_calcul)>(bind("init_calcul"))() == 0 &&
      reinterpret_cast<decltype(&verification_donnees)>(bind("verification_donnees"))(&analysis) == 0) {
    auto next = reinterpret_cast<decltype(&position_suivante)>(bind("position_suivante"));
    auto parts = reinterpret_cast<decltype(&resultats_piece)>(bind("resultats_piece"));
    auto links = reinterpret_cast<decltype(&resultats_liaison)>(bind("resultats_liaison"));
    const double step = analysis.duree / analysis.nb_positions;
    for (int i = 0; i <= analysis.nb_positions && next(i, nullptr) >= 0; ++i) {
      out.parameters.push_back(i * step);
      out.parts.emplace_back(4);
      out.links.emplace_back(4);
      for (int p = 0; p < 4; ++p) parts(p + 1, &out.parts.back()[static_cast<std::size_t>(p)]);
      for (int l = 0; l < 4; ++l) links(l + 1, &out.links.back()[static_cast<std::size_t>(l)]);
    }
  }
  reinterpret_cast<decltype(&end_donnees)>(bind("end_donnees"))();
  dlclose(module);
  return out;
}

class RunTest : public FourBarTest {};

TEST_F(RunTest, TheFourBarRunsIntoItsResultFileAsTheSolverComputesIt)
{
  BuildFourBar();
  const fs::path study = folder / "etude";
  fs::create_directories(study);
  fs::copy_file(kExample / "four-bar.vsc", study / "four-bar.vsc");
  const std::string logPath = (folder / "four-bar.log").string();
  Positions read;
  {
    CCalculationLog log(logPath);
    CTvkVorta bridge(mechanism.get(), study.string(), L"four-bar");
    ASSERT_TRUE(bridge.IsReady());
    bridge.SetLog(&log);
    ASSERT_TRUE(bridge.PrepareConditions(true));
    CTvkAnalyzeCondition* condition = bridge.GetCondition();
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(condition->GetStudyKind(), 0);
    EXPECT_EQ(condition->GetPositionCount(), 10);
    EXPECT_EQ(condition->GetMobilityDegree(), 1);
    ASSERT_EQ(DriveRun(*condition), 0);
    EXPECT_TRUE(bridge.AreResultsAvailable());
    EXPECT_EQ(bridge.GetStudyKind(), 0);

    CTvkResult result(mechanism.get(), (study / "four-bar.trs").wstring());
    ASSERT_TRUE(result.Open(CTvkResult::kReading));
    ASSERT_EQ(result.GetRecordCount(), 11);
    EXPECT_EQ(result.GetAnalysisKind(), 0);
    ASSERT_TRUE(result.SeekRecord(0));
    for (int k = 0; k < 11; ++k) {
      double parameter = -1;
      std::vector<res_piece_struct> parts(4);
      std::vector<res_liaison_struct> links(4);
      ASSERT_TRUE(result.ReadRecord(&parameter, parts.data(), links.data(), nullptr));
      read.parameters.push_back(parameter);
      read.parts.push_back(parts);
      read.links.push_back(links);
    }
    result.Close();

    // A new condition finds the study in the motion-conditions file.
    auto reread = std::make_unique<CTvkAnalyzeCondition>((study / "four-bar").wstring());
    reread->SetLinks(&mechanism->GetLinks());
    reread->SetMobilityDegree(1);
    std::filesystem::remove(study / "four-bar.vsc");
    ASSERT_TRUE(reread->LoadConditions());
    EXPECT_EQ(reread->GetPositionCount(), 10);
    CMotionCondition* motion = nullptr;
    reread->GetMotion(0, motion);
    ASSERT_NE(motion, nullptr);
    EXPECT_NEAR(motion->finalPosition, 57.2957795130823, 1e-12);
  }
  for (int k = 0; k < 11; ++k) EXPECT_EQ(read.parameters[static_cast<std::size_t>(k)], k);
  // The rocker at θ = 0.5 rad has turned by φ(0.5) − φ(0).
  EXPECT_NEAR(read.parts[5][3].angles[2], -0.137383805, 1e-9);

  const Positions expected = RunFromTextFiles(folder);
  ASSERT_EQ(expected.parts.size(), 11u);
  auto compare = [](const double* a, const double* b, std::size_t count, const char* what, int k) {
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_NEAR(a[i], b[i], 1e-12) << what << " record " << k << " value " << i;
    }
  };
  for (std::size_t k = 0; k < 11; ++k) {
    for (std::size_t p = 0; p < 4; ++p) {
      compare(read.parts[k][p].angles, expected.parts[k][p].angles, 24, "part", static_cast<int>(k));
      compare(read.parts[k][p].rotation[0], expected.parts[k][p].rotation[0], 10, "part", static_cast<int>(k));
      compare(read.links[k][p].angles, expected.links[k][p].angles, 40, "link", static_cast<int>(k));
    }
  }

  std::ifstream logFile(logPath);
  std::stringstream log;
  log << logFile.rdbuf();
  std::size_t at = 0;
  for (const char* line : {"Début du calcul", "Nombre de positions : 10", "Simulation inactivée",
                           "Lecture des conditions initiales", "Fin du calcul"}) {
    const std::size_t found = log.str().find(std::string("\t") + line + "\n", at);
    EXPECT_NE(found, std::string::npos) << line;
    if (found != std::string::npos) at = found;
  }
}

struct Seen {
  ScriptedAssembly* assembly;
  std::vector<std::array<double, 16>> crank, rocker;
};

void RecordPlacements(int, unsigned int, void* data)
{
  auto* seen = static_cast<Seen*>(data);
  seen->crank.push_back(seen->assembly->components[L"Manivelle-1"].placement);
  seen->rocker.push_back(seen->assembly->components[L"Balancier-1"].placement);
}

/// A study of the four-bar in `study` whose crank follows the curve file `name` holding `text`:
/// its curve and the initial conditions of ten positions over one second that name it.
void WriteCurveDrivenStudy(const fs::path& study, const char* name, const char* text)
{
  fs::create_directories(study);
  std::ofstream(study / name, std::ios::binary) << text;
  std::ofstream(study / "four-bar.vsc", std::ios::binary)
      << "0x151\r\nCin\xE9matique\r\n1\r\nPos. Variable\r\n1\r\n1\r\n 0.0E+000\r\n 0.0E+000\r\n"
         " 0.0E+000\r\n"
      << (study / name).string() << "\r\n10\r\n 1.0E+000\r\n0\r\n";
}

// The window opened on a disk that takes nothing: the solver's default study cannot be written,
// and the empty file it leaves is no study of the user's: it goes, and the window holds the
// default study, whose write "Calcul" will name.
TEST_F(RunTest, UnderALimitOfZeroTheWindowLeavesNoEmptyStudyFile)
{
  BuildFourBar();
  const fs::path study = folder / "etude-pleine";
  fs::create_directories(study);
  CTvkVorta bridge(mechanism.get(), study.string(), L"four-bar");
  ASSERT_TRUE(bridge.IsReady());
  {
    FileSizeLimit limit(0);
    ASSERT_TRUE(bridge.PrepareConditions(true));
  }
  ASSERT_NE(bridge.GetCondition(), nullptr);
  EXPECT_FALSE(bridge.GetCondition()->StudyFileRefused());
  EXPECT_FALSE(fs::exists(study / "four-bar.vsc"));
}

// A study file of the user's that is refused (a position no finite number) is never written
// over when the window opens: it goes aside whole before the solver writes its default study.
TEST_F(RunTest, ARefusedStudyFileIsKeptWhenTheWindowOpens)
{
  BuildFourBar();
  const fs::path study = folder / "etude-refusee";
  fs::create_directories(study);
  std::ifstream in(kExample / "four-bar.vsc", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string finalLine = " 5.72957795130823E+001     Position finale";
  ASSERT_NE(text.find(finalLine), std::string::npos);
  text.replace(text.find(finalLine), finalLine.size(), " 1e999     Position finale");
  std::ofstream(study / "four-bar.vsc", std::ios::binary) << text;
  CTvkVorta bridge(mechanism.get(), study.string(), L"four-bar");
  ASSERT_TRUE(bridge.IsReady());
  ASSERT_TRUE(bridge.PrepareConditions(true));
  ASSERT_NE(bridge.GetCondition(), nullptr);
  // Never written over: the user's bytes are kept whole under the name the message gives.
  std::ifstream after(study / fs::u8path("four-bar-refusé.vsc"), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), text);
}

TEST_F(RunTest, AStudyWhoseCurveCannotBeLoadedIsRefusedWithoutResults)
{
  // The crank driven by a position curve in "y", a unit the unit file does not know: the
  // study's check names the curve's units before anything runs; a run begun all the same is
  // refused by the solver with a box naming the curve and why. No result file is written.
  BuildFourBar();
  const fs::path study = folder / "etude";
  WriteCurveDrivenStudy(study, "rampe.crb", "20020704\r\n0\r\n0\r\n2\r\n0 0\r\n1 1\r\ny\r\n");
  const std::string curve = (study / "rampe.crb").string();
  CTvkVorta bridge(mechanism.get(), study.string(), L"four-bar");
  ASSERT_TRUE(bridge.IsReady());
  ASSERT_TRUE(bridge.PrepareConditions(true));
  CTvkAnalyzeCondition* condition = bridge.GetCondition();
  ASSERT_NE(condition, nullptr);
  std::vector<::CErrorItem*> problems;
  EXPECT_TRUE(condition->FindErrors(problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0]->m_message, L"  Les unités du fichier de courbe " + tvk::Utf8ToWide(curve) + L" sont incorrectes ...\n");
  for (auto* problem : problems) delete problem;
  EXPECT_EQ(DriveRun(*condition), -1);
  const std::size_t before = messages->Messages().size();
  EXPECT_FALSE(condition->BeginCalculation(condition->GetPositionCount(), condition->GetDuration(), 0, nullptr, nullptr));
  ASSERT_GT(messages->Messages().size(), before);
  const std::wstring text = messages->Messages().back().text;
  EXPECT_NE(text.find(L"La courbe « " + tvk::Utf8ToWide(curve) + L" »"), std::wstring::npos) << tvk::WideToUtf8(text);
  EXPECT_NE(text.find(L"l'unité \"y\" est inconnue"), std::wstring::npos) << tvk::WideToUtf8(text);
  EXPECT_FALSE(bridge.AreResultsAvailable());
  EXPECT_FALSE(fs::exists(study / "four-bar.trs"));
}

TEST_F(RunTest, WithSimulationTheComponentsFollowThePositionsAndComeBack)
{
  BuildFourBar();
  for (const wchar_t* name : {L"Bati", L"Manivelle", L"Bielle", L"Balancier"}) {
    auto* part = static_cast<CPart*>(mechanism->GetParts().FindByName(name, TRUE));
    part->SetComponentName(std::wstring(name) + L"-1");
    assembly.components[part->GetComponentName()] = {};
  }
  const fs::path study = folder / "etude";
  fs::create_directories(study);
  fs::copy_file(kExample / "four-bar.vsc", study / "four-bar.vsc");
  const std::array<double, 16> identity{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  Seen seen{&assembly, {}, {}};
  {
    CTvkVorta bridge(mechanism.get(), study.string(), L"four-bar");
    ASSERT_TRUE(bridge.PrepareConditions(true));
    ASSERT_EQ(DriveRun(*bridge.GetCondition(), 1, &RecordPlacements, &seen), 0);
  }
  ASSERT_EQ(seen.crank.size(), 11u);
  // θ = 0.5 rad: the crank turned by θ about A = (0, 0, 0), the rocker by φ about D.
  const double theta = 0.5, phi = -0.137383805;
  const auto& crank = seen.crank[5];
  EXPECT_NEAR(crank[0], std::cos(theta), 1e-9);
  EXPECT_NEAR(crank[1], std::sin(theta), 1e-9);
  EXPECT_NEAR(crank[3], -std::sin(theta), 1e-9);
  for (int i : {9, 10, 11}) EXPECT_NEAR(crank[static_cast<std::size_t>(i)], 0.0, 1e-9);
  const auto& rocker = seen.rocker[5];
  EXPECT_NEAR(rocker[0], std::cos(phi), 1e-9);
  EXPECT_NEAR(rocker[1], std::sin(phi), 1e-9);
  // D stays where it is: D·R + v = D.
  EXPECT_NEAR(0.3 * rocker[0] + rocker[9], 0.3, 1e-9);
  EXPECT_NEAR(0.3 * rocker[1] + rocker[10], 0.0, 1e-9);
  // Back in place after the run; the moves did not void the results.
  for (const auto& [name, component] : assembly.components) EXPECT_EQ(component.placement, identity);
  EXPECT_EQ(mechanism->GetChangeCount(), 1);
}

TEST_F(RunTest, TheMechanismStartsTheCalculationAndTakesItsResults)
{
  BuildFourBar();
  auto application = tvk::cad::CreateApplication();
  context.document = NewExampleDocument(application);
  std::wstring studyFolder, base;
  ASSERT_TRUE(mechanism->GetStudyFolder(studyFolder, base));
  ASSERT_TRUE(mechanism->StartCalculation());
  CTvkVorta* bridge = mechanism->GetBridge();
  ASSERT_NE(bridge, nullptr);
  CTvkAnalyzeCondition* condition = bridge->GetCondition();
  ASSERT_NE(condition, nullptr);
  condition->SetPositionCount(4);
  const int kind = condition->GetStudyKind();  // the solver's own default study
  ASSERT_EQ(DriveRun(*condition), 0);
  condition->CloseCalculation();
  EXPECT_EQ(notifier.Count(32877), 1);
  mechanism->EndCalculation(bridge->AreResultsAvailable());
  EXPECT_EQ(mechanism->GetBridge(), nullptr);
  EXPECT_TRUE(mechanism->AreResultsValid());
  EXPECT_EQ(mechanism->GetResultStudyKind(), kind);
  // A stored study opens its result file through the context's store.
  std::unique_ptr<IResultFile> file = context.results->OpenForReading(*mechanism);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsUpToDate());
  EXPECT_EQ(file->GetRecordCount(), 5);
  file.reset();
  std::error_code ignored;
  fs::remove_all(fs::path(studyFolder), ignored);
}

// Runs on a stand-in solver whose results name the object and the position.
class FakeRunTest : public RunTest {
 protected:
  FakeRunTest()
  {
    const std::string fake = std::string(TORVIK_BINARY_DIR) + "/fake-solvers/v401";
    tvk::settings::SetString(tvk::settings::Scope::Machine, kInstallationKey, kInstallationValue, tvk::Utf8ToWide(fake));
    CLibraryLoader::ForgetInstallationFolder();
    CPart* frame = AddPart(L"Bati");
    AddPart(L"Inactive")->SetInactive(1);
    CPart* crank = AddPart(L"Manivelle");
    AddPivot(L"A", frame, crank, 0, 0);
    auto* weight = static_cast<CLoad*>(mechanism->GetLoads().Add(std::make_shared<CLoad>()));
    weight->SetKind(32, FALSE);
    weight->SetName(L"Poids");
    crank->SetMass(2.0);
    weight->GetData()->SetComponents({crank});
    study = folder / "etude";
  }
  ~FakeRunTest() override { CLibraryLoader::ForgetInstallationFolder(); }
  /// Sets the stand-in's study kind and failing position, prepares the conditions.
  void Prepare(CTvkVorta& bridge, int kind, int positions, double duration, int failAt = -1)
  {
    ASSERT_TRUE(bridge.IsReady());
    reinterpret_cast<void (*)(int32_t, int32_t)>(dlsym(bridge.GetModule(), "fake_set_run"))(kind, failAt);
    ASSERT_TRUE(bridge.PrepareConditions(true));
    CTvkAnalyzeCondition* c = bridge.GetCondition();
    c->SetStudyKind(kind);
    c->SetPositionCount(positions);
    c->SetDuration(duration);
  }
  std::vector<double> Parameters(int expectedKind)
  {
    std::vector<double> parameters;
    CTvkResult result(mechanism.get(), (study / "study.trs").wstring());
    if (!result.Open(CTvkResult::kReading)) return parameters;
    EXPECT_EQ(result.GetAnalysisKind(), expectedKind);
    result.SeekRecord(0);
    std::vector<res_piece_struct> parts(3);
    std::vector<res_effort_struct> loads(1);
    double parameter = 0;
    while (result.ReadRecord(&parameter, parts.data(), nullptr, loads.data())) {
      const int k = static_cast<int>(parameters.size());
      parameters.push_back(parameter);
      EXPECT_EQ(parts[0].angles[0], 1);  // solver part 1: the frame
      EXPECT_EQ(parts[1].angles[0], 2);  // solver part 2: the crank, second active part
      EXPECT_EQ(parts[1].angles[1], k);
      EXPECT_EQ(parts[2].angles[0], 0);  // the slot beyond the active parts stays zero
      if (CTvkResult::StoresLoads(expectedKind)) {
        EXPECT_EQ(loads[0].point_1[0], 1);
        EXPECT_EQ(loads[0].point_1[1], k);
      }
    }
    return parameters;
  }
  int LoadCalls(CTvkVorta& bridge)
  {
    return reinterpret_cast<int (*)()>(dlsym(bridge.GetModule(), "fake_load_result_calls"))();
  }
  fs::path study;
};

TEST_F(FakeRunTest, EachKindStoresItsParameterAndItsBlocks)
{
  struct Case {
    int kind;
    int positions;
    double duration;
    std::vector<double> parameters;
    bool loads;
  } cases[] = {
      {0, 4, 2.0, {0, 1, 2, 3, 4}, false},
      {1, 4, 2.0, {0, 0.5, 1.0, 1.5, 2.0}, false},
      {2, 2, 1.0, {0, 1, 2}, true},
      {3, 2, 1.0, {0, 0.5, 1.0}, true},
      {4, 8, 1.0, {0.01, 0.135, 0.26, 0.385, 0.51, 0.635, 0.76, 0.885, 1.01}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CTvkVorta bridge(mechanism.get(), study.string(), L"study");
    Prepare(bridge, c.kind, c.positions, c.duration);
    ASSERT_EQ(DriveRun(*bridge.GetCondition()), 0);
    EXPECT_TRUE(bridge.AreResultsAvailable());
    EXPECT_EQ(bridge.GetStudyKind(), c.kind);
    EXPECT_EQ(LoadCalls(bridge) > 0, c.loads);
    const std::vector<double> parameters = Parameters(c.kind);
    ASSERT_EQ(parameters.size(), c.parameters.size());
    for (std::size_t k = 0; k < parameters.size(); ++k) EXPECT_NEAR(parameters[k], c.parameters[k], 1e-15);
    CTvkResult sized(mechanism.get(), (study / "study.trs").wstring());
    ASSERT_TRUE(sized.Open(CTvkResult::kReading));
    EXPECT_EQ(fs::file_size(study / "study.trs"),
              static_cast<std::uintmax_t>(16 + sized.GetRecordSize() * static_cast<std::int64_t>(c.parameters.size())));
    EXPECT_EQ(sized.GetRecordSize(), 8 + 3 * 272 + 320 + (c.loads ? 104 : 0));
  }
}

// The error-list window's stand-in: what the mechanism's list held when it was shown.
struct ErrorListCapture : RecordingDialogs {
  explicit ErrorListCapture(CMechanism& shown) : mechanism(shown) {}
  int Open(const DialogRequest& request) override
  {
    if (request.dialog == L"CDlgGlobalErrors") {
      titles.push_back(request.text != nullptr ? *request.text : L"");
      lists.push_back(mechanism.GetErrors());
    }
    return RecordingDialogs::Open(request);
  }
  CMechanism& mechanism;
  std::vector<std::wstring> titles;
  std::vector<std::vector<CErrorItem>> lists;
};

TEST_F(RunTest, ACurveThatFailsMidRunStopsTheRunWithTheSolversMessageListed)
{
  // The crank driven by a curve in radians, flat up to 0.35 s, then too steep for a double:
  // from the fifth position (t = 0.4 s) it has no finite value, which the solver does not take:
  // it stops the study with a box naming the curve, and the list gives that box with the failed
  // position. The result file holds the four positions computed before.
  ASSERT_TRUE(tvk::settings::SetString(tvk::settings::Scope::Machine, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home",
                                       L"Support", TORVIK_BINARY_DIR L"/share/torvik/support"));
  ErrorListCapture shown(*mechanism);
  context.dialogs = &shown;
  BuildFourBar();
  const fs::path study = folder / "etude";
  WriteCurveDrivenStudy(study, "raide.crb", "20020704\r\n0\r\n0\r\n3\r\n0 0\r\n0.35 0\r\n0.45 1e308\r\nrad\r\n");
  const std::string curve = (study / "raide.crb").string();
  {
    CTvkVorta bridge(mechanism.get(), study.string(), L"four-bar");
    ASSERT_TRUE(bridge.IsReady());
    ASSERT_TRUE(bridge.PrepareConditions(true));
    EXPECT_EQ(DriveRun(*bridge.GetCondition()), 256 + 4);
    ASSERT_EQ(shown.lists.size(), 1u);
    ASSERT_EQ(shown.lists[0].size(), 1u);
    const std::wstring& listed = shown.lists[0][0].m_message;
    EXPECT_NE(listed.find(L"Position n° 4 impossible à atteindre !"), std::wstring::npos) << tvk::WideToUtf8(listed);
    EXPECT_NE(listed.find(L"La courbe « " + tvk::Utf8ToWide(curve) + L" » du mouvement imposé de la liaison « "),
              std::wstring::npos)
        << tvk::WideToUtf8(listed);
    EXPECT_NE(listed.find(L" ne peut pas être évaluée à la position n° 4 (t = 0.4 s) : le calcul s'arrête."),
              std::wstring::npos)
        << tvk::WideToUtf8(listed);
    EXPECT_EQ(shown.lists[0][0].m_kind, 1);
  }
  CTvkResult result(mechanism.get(), (study / "four-bar.trs").wstring());
  ASSERT_TRUE(result.Open(CTvkResult::kReading));
  EXPECT_EQ(result.GetRecordCount(), 4);
  context.dialogs = &dialogs;
}

TEST_F(FakeRunTest, AFailedPositionAndAStopAreReportedInOneListThatIsEmptiedAfterwards)
{
  ErrorListCapture shown(*mechanism);
  context.dialogs = &shown;
  {
    CTvkVorta bridge(mechanism.get(), study.string(), L"study");
    Prepare(bridge, 0, 20, 1.0, 12);
    EXPECT_EQ(DriveRun(*bridge.GetCondition()), 256 + 12);
    ASSERT_EQ(shown.lists.size(), 1u);
    ASSERT_EQ(shown.lists[0].size(), 1u);
    EXPECT_NE(shown.lists[0][0].m_message.find(L"Position n° 12 impossible à atteindre !"), std::wstring::npos);
    EXPECT_EQ(shown.lists[0][0].m_kind, 1);
    EXPECT_EQ(shown.lists[0][0].m_helpContext, -1);
    EXPECT_EQ(Parameters(0).size(), 12u);
  }
  CTvkVorta bridge(mechanism.get(), study.string(), L"study");
  Prepare(bridge, 0, 4, 1.0);
  CTvkAnalyzeCondition* c = bridge.GetCondition();
  ASSERT_TRUE(c->BeginCalculation(4, 4.0, 0, nullptr, nullptr));
  double time = 0;
  ASSERT_EQ(c->ComputePosition(0, time), 1);
  c->EndCalculation(1);
  ASSERT_EQ(shown.lists.size(), 2u);
  EXPECT_EQ(shown.titles[1], L"Liste des erreurs et avertissements");
  ASSERT_EQ(shown.lists[1].size(), 1u);
  EXPECT_NE(shown.lists[1][0].m_message.find(L"Calcul interrompu par l'utilisateur"), std::wstring::npos);
  EXPECT_EQ(shown.lists[1][0].m_kind, 0);
  EXPECT_TRUE(mechanism->GetErrors().empty());
  EXPECT_EQ(Parameters(0).size(), 1u);
  context.dialogs = &dialogs;
}

// While positions are computed the trajectories are not drawn; the run's end, normal or
// stopped, shows them again as they were.
TEST_F(FakeRunTest, TheTrajectoriesAreHiddenWhileTheRunLastsAndShownAsTheyWereAfter)
{
  ErrorListCapture shown(*mechanism);
  context.dialogs = &shown;
  for (const BOOL before : {TRUE, FALSE}) {
    for (const unsigned status : {0u, 1u}) {
      SCOPED_TRACE(before * 10 + static_cast<int>(status));
      mechanism->SetShowTrajectories(before);
      CTvkVorta bridge(mechanism.get(), study.string(), L"study");
      Prepare(bridge, 0, 4, 1.0);
      CTvkAnalyzeCondition* c = bridge.GetCondition();
      ASSERT_TRUE(c->BeginCalculation(4, 4.0, 0, nullptr, nullptr));
      EXPECT_EQ(mechanism->GetShowTrajectories(), FALSE);
      double time = 0;
      ASSERT_EQ(c->ComputePosition(0, time), 1);
      EXPECT_EQ(mechanism->GetShowTrajectories(), FALSE);
      c->EndCalculation(status);
      EXPECT_EQ(mechanism->GetShowTrajectories(), before);
    }
  }
  mechanism->SetShowTrajectories(TRUE);
  context.dialogs = &dialogs;
}

TEST_F(FakeRunTest, ARunThatCannotStartIsListedAsAnErrorWithTheSolversReason)
{
  // The solver's verification refusing the study, with or without a box of its own, and a
  // result file held by a reader: the run does not start and the list says why.
  ErrorListCapture shown(*mechanism);
  context.dialogs = &shown;
  const std::wstring refused = kAnalysisRefusedText;
  struct Case {
    const char* refusal;  // the solver's box, none when empty
    bool held;            // the result file open for reading meanwhile
    std::wstring listed;
  } cases[] = {
      {"", false, refused},
      {"Choix des mouvements pilotes incorrect.\rL'\xE9tude ne sera pas effectu\xE9" "e.", false,
       refused + L"\nChoix des mouvements pilotes incorrect.\nL'étude ne sera pas effectuée."},
      {"", true, kResultWriteText + (study / "study.trs").wstring()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tvk::WideToUtf8(c.listed));
    shown.lists.clear();
    CTvkVorta bridge(mechanism.get(), study.string(), L"study");
    Prepare(bridge, 2, 4, 1.0);
    std::optional<CTvkResult> reader;
    if (c.held) {
      ASSERT_EQ(DriveRun(*bridge.GetCondition()), 0);
      reader.emplace(mechanism.get(), (study / "study.trs").wstring());
      ASSERT_TRUE(reader->Open(CTvkResult::kReading));
    } else {
      reinterpret_cast<void (*)(int32_t, const char*)>(dlsym(bridge.GetModule(), "fake_set_verification"))(
          -1, c.refusal);
    }
    shown.lists.clear();
    EXPECT_EQ(DriveRun(*bridge.GetCondition()), -1);
    ASSERT_EQ(shown.lists.size(), 1u);
    ASSERT_EQ(shown.lists[0].size(), 1u);
    EXPECT_EQ(shown.lists[0][0].m_message, L"\n" + c.listed);
    EXPECT_EQ(shown.lists[0][0].m_kind, 1);
    EXPECT_EQ(shown.titles.back(), L"Liste des erreurs et avertissements");
    // A refused run leaves the results as they were: none, or those of the run before.
    EXPECT_EQ(bridge.AreResultsAvailable(), c.held);
    EXPECT_TRUE(mechanism->GetErrors().empty());
  }
  context.dialogs = &dialogs;
}

TEST_F(FakeRunTest, AVerificationAboveZeroLetsTheRunGo)
{
  CTvkVorta bridge(mechanism.get(), study.string(), L"study");
  Prepare(bridge, 2, 4, 1.0);
  const auto setVerification =
      reinterpret_cast<void (*)(int32_t, const char*)>(dlsym(bridge.GetModule(), "fake_set_verification"));
  setVerification(1, "");
  EXPECT_EQ(DriveRun(*bridge.GetCondition()), 0);
  EXPECT_TRUE(bridge.AreResultsAvailable());
  setVerification(0, "");
}

TEST_F(FakeRunTest, AStudyFileTheSolverRefusesStopsTheRunAndIsListedByItsName)
{
  // The solver refuses its study file without a word: the run does not start and the list
  // names the file (the study written here fits the analysis, so no line is at fault).
  ErrorListCapture shown(*mechanism);
  context.dialogs = &shown;
  CTvkVorta bridge(mechanism.get(), study.string(), L"study");
  Prepare(bridge, 1, 4, 1.0);
  const auto setStudyRead = reinterpret_cast<void (*)(int32_t)>(dlsym(bridge.GetModule(), "fake_set_study_read"));
  setStudyRead(-1);
  EXPECT_EQ(DriveRun(*bridge.GetCondition()), -1);
  setStudyRead(0);
  context.dialogs = &dialogs;
  ASSERT_EQ(shown.lists.size(), 1u);
  ASSERT_EQ(shown.lists[0].size(), 1u);
  EXPECT_EQ(shown.lists[0][0].m_message,
            L"\nFichier d'étude " + (study / "study.vsc").wstring() + L" refusé par le module de calcul.");
  EXPECT_FALSE(bridge.AreResultsAvailable());
  EXPECT_FALSE(fs::exists(study / "study.trs"));
}

// A study file the window cannot read goes aside under the name its message gives, and the
// study shown instead is computed: no "Calcul" refused until the file is mended by hand.
TEST_F(FakeRunTest, AStudyFileTheWindowCannotReadGoesAsideAndTheStudyShownRuns)
{
  const std::string bad = "pas une étude\n1e999\n";
  fs::create_directories(study);
  std::ofstream(study / "study.vsc", std::ios::binary) << bad;
  CTvkVorta bridge(mechanism.get(), study.string(), L"study");
  Prepare(bridge, 1, 4, 1.0);
  CTvkAnalyzeCondition* condition = bridge.GetCondition();
  ASSERT_NE(condition, nullptr);
  EXPECT_FALSE(condition->StudyFileRefused());
  const fs::path aside = study / fs::u8path("study-refusé.vsc");
  std::ifstream kept(aside, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), bad);
  const std::vector<std::wstring>& messages = condition->GetMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Fichier d'étude " + tvk::PathText(study / "study.vsc") +
                             L" refusé : il ne peut pas être lu.\nIl est gardé sous le nom " + tvk::PathText(aside) +
                             L" pour y être corrigé ; l'étude montrée est l'étude par défaut.");
  EXPECT_EQ(DriveRun(*condition), 0);
  EXPECT_TRUE(bridge.AreResultsAvailable());
}

// A study file that cannot be written (a full disk, a file-size limit): the run does not start,
// and the list names that file and the system's reason instead of a line the solver could not
// read; no study file, empty or partial, nor a temporary is left in the study's folder.
TEST_F(FakeRunTest, AStudyFileThatCannotBeWrittenIsNamedWithItsReason)
{
  ErrorListCapture shown(*mechanism);
  context.dialogs = &shown;
  CTvkVorta bridge(mechanism.get(), study.string(), L"study");
  Prepare(bridge, 1, 4, 1.0);
  fs::remove(study / "study.vsc");
  fs::remove(study / "study.tsc");
  {
    FileSizeLimit limit(0);
    EXPECT_EQ(DriveRun(*bridge.GetCondition()), -1);
  }
  context.dialogs = &dialogs;
  ASSERT_EQ(shown.lists.size(), 1u);
  ASSERT_EQ(shown.lists[0].size(), 1u);
  EXPECT_EQ(shown.lists[0][0].m_message, L"\nLe fichier d'étude " + (study / "study.vsc").wstring() +
                                             L" ne peut pas être écrit : fichier trop volumineux.");
  EXPECT_FALSE(bridge.AreResultsAvailable());
  for (const auto& entry : fs::directory_iterator(study)) {
    EXPECT_NE(entry.path().extension(), ".vsc") << entry.path();
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(FakeRunTest, AResultFileThatCannotBeWrittenEndsTheRunWithoutResults)
{
  fs::create_directories(study);
  CTvkVorta bridge(mechanism.get(), study.string(), L"study");
  Prepare(bridge, 1, 4, 1.0);
  mechanism->SetResultsValid(TRUE);
  // The study file is in place before the disk fills: the run reaches its result file.
  ASSERT_TRUE(bridge.GetCondition()->SaveInitialConditions());
  const std::size_t before = messages->Messages().size();
  {
    FileSizeLimit limit(8);  // not even the result file's header can be written
    EXPECT_EQ(DriveRun(*bridge.GetCondition()), -1);
  }
  EXPECT_FALSE(bridge.AreResultsAvailable());
  EXPECT_FALSE(mechanism->AreResultsValid());
  ASSERT_EQ(messages->Messages().size(), before + 1);
  EXPECT_NE(messages->Messages().back().text.find(L"Le fichier de résultats ne peut pas être écrit"), std::wstring::npos);
  // The file and the system's reason.
  EXPECT_NE(messages->Messages().back().text.find(L"study.trs (fichier trop volumineux)"), std::wstring::npos)
      << tvk::WideToUtf8(messages->Messages().back().text);
}

TEST_F(FakeRunTest, ClosingTheWindowPostsTheResultsToTheMechanism)
{
  CTvkVorta bridge(mechanism.get(), study.string(), L"study");
  Prepare(bridge, 0, 2, 1.0);
  context.dialogOpen = true;
  ASSERT_EQ(DriveRun(*bridge.GetCondition()), 0);
  bridge.GetCondition()->CloseCalculation();
  EXPECT_FALSE(context.dialogOpen);
  EXPECT_EQ(notifier.Count(32877), 1);
  EXPECT_TRUE(bridge.AreResultsAvailable());
  EXPECT_NE(bridge.GetCondition(), nullptr);  // deleted with the bridge, not by the window
}

}  // namespace
}  // namespace tvk_model_test

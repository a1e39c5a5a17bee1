// The solver's callbacks as the add-in answers them, the curve register and the log.
#include "addin/bridge/calculation_log.h"
#include "addin/bridge/solver_callbacks.h"
#include "addin/bridge/translator.h"
#include "model_fixtures.h"
#include "shared/splines/spline.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace tvk_model_test {
namespace {

using namespace tvk::ui;

using BridgeCallbackTest = ModelTest;

struct BoxCase {
  std::int32_t type;
  std::int32_t buttons;
  MessageIcon icon;
  std::uint32_t shown;
  MessageButton answer;
  std::int32_t code;
};

TEST_F(BridgeCallbackTest, MessagesShowTheAddInBoxAndReturnTheSolverCode)
{
  const BoxCase cases[] = {
      {message_simple, bouton_ok, MessageIcon::Information, ButtonOk, ButtonOk, mr_ok},
      {message_avertissement, bouton_oui | bouton_non, MessageIcon::Warning, ButtonYes | ButtonNo, ButtonNo, mr_non},
      {message_erreur, bouton_oui | bouton_annuler, MessageIcon::Error, ButtonYes | ButtonNo | ButtonCancel,
       ButtonCancel, mr_annuler},
      {message_information, bouton_annuler | bouton_reessayer, MessageIcon::Information,
       ButtonAbort | ButtonRetry | ButtonIgnore, ButtonIgnore, mr_ignorer},
      {message_confirmation, bouton_ok | bouton_annuler | bouton_aide, MessageIcon::Information,
       ButtonOk | ButtonCancel | ButtonHelp, ButtonCancel, mr_annuler},
      {message_simple, bouton_annuler, MessageIcon::Information, ButtonOk, ButtonOk, mr_ok},
      {message_simple, bouton_oui_a_tous, MessageIcon::Information, ButtonYes | ButtonNo | ButtonYesToAll,
       ButtonYesToAll, mr_oui_a_tous},
      {message_simple, bouton_non_a_tous, MessageIcon::Information, ButtonYes | ButtonNo | ButtonNoToAll,
       ButtonNoToAll, mr_non_a_tous},
      {message_simple, bouton_oui, MessageIcon::Information, ButtonYes | ButtonNo, ButtonYes, mr_oui},
  };
  for (const auto& c : cases) {
    messages->QueueAnswer(c.answer);
    EXPECT_EQ(OnSolverMessage("Calcul termin\xE9", c.type, c.buttons, 0), c.code);
    const Message shown = messages->Messages().back();
    EXPECT_EQ(shown.icon, c.icon);
    EXPECT_EQ(shown.buttons, c.shown);
    EXPECT_EQ(shown.caption, L"Information Calcul");
    EXPECT_EQ(shown.text, L"Calcul terminé");
  }
}

class CurveTest : public ModelTest {
 protected:
  CurveTest() { CCurveRegister::Clear(); }
  ~CurveTest() override { CCurveRegister::Clear(); }

  std::string WriteCurve(const std::string& name, bool periodic)
  {
    const auto path = std::filesystem::absolute(name).string();
    std::ofstream(path) << "20020704\n1\n" << (periodic ? 1 : 0) << "\n3\n0 0\n1 1\n2 4\n";
    return path;
  }
  courbe_struct Block(int request, const std::string& file)
  {
    courbe_struct block{};
    block.requete = request;
    std::strncpy(block.fichier, file.c_str(), sizeof block.fichier - 1);
    block.unite_abscisse = unite_temps;
    block.unite_ordonnee = unite_force;
    return block;
  }
};

TEST_F(CurveTest, HandlesArePlacesInTheRegisterAndOutOfRangeIsReportedOncePerRun)
{
  courbe_struct block = Block(0, WriteCurve("law.crb", false));
  ASSERT_EQ(OnSolverCurve(&block), 1);
  EXPECT_EQ(block.reference, 1);
  EXPECT_EQ(CCurveRegister::Count(), 1);
  block.requete = 1;
  block.abscisse = 1.0;
  EXPECT_EQ(OnSolverCurve(&block), 1);
  EXPECT_NEAR(block.valeur_1, 1.0, 1e-9);
  for (int i = 0; i < 10; ++i) {
    block.abscisse = 5.0 + i;
    EXPECT_EQ(OnSolverCurve(&block), 1);
  }
  const auto& errors = mechanism->GetErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find(L"law.crb : Point hors du domaine de définition [abs = 5.000]"), std::wstring::npos);
  EXPECT_EQ(errors[0].code, 100);

  courbe_struct periodic = Block(0, WriteCurve("cycle.crb", true));
  ASSERT_EQ(OnSolverCurve(&periodic), 1);
  EXPECT_EQ(periodic.reference, 2);
  periodic.requete = 1;
  periodic.abscisse = 7.5;
  EXPECT_EQ(OnSolverCurve(&periodic), 1);
  EXPECT_EQ(mechanism->GetErrors().size(), 1u);

  // Release keeps the curve; unknown handles, requests and names give 0.
  block.requete = 2;
  EXPECT_EQ(OnSolverCurve(&block), 1);
  EXPECT_EQ(CCurveRegister::Count(), 2);
  courbe_struct unknown = Block(1, "");
  unknown.reference = 3;
  EXPECT_EQ(OnSolverCurve(&unknown), 0);
  unknown.requete = 7;
  EXPECT_EQ(OnSolverCurve(&unknown), 0);
  courbe_struct empty = Block(0, "");
  EXPECT_EQ(OnSolverCurve(&empty), 0);
  courbe_struct missing = Block(0, "/nowhere/none.crb");
  EXPECT_EQ(OnSolverCurve(&missing), 0);
  EXPECT_EQ(missing.reference, 0);
  EXPECT_EQ(OnSolverCurve(nullptr), 0);

  // A new run clears the marks: the warning comes again, once.
  CCurveRegister::SetMark(2);
  CCurveRegister::PrepareRun();
  block.requete = 1;
  block.abscisse = 9.0;
  OnSolverCurve(&block);
  EXPECT_EQ(mechanism->GetErrors().size(), 2u);
}

TEST_F(CurveTest, ARunStartDropsTheCurvesLoadedAfterTheTransfer)
{
  const std::string file = WriteCurve("law.crb", false);
  for (int i = 0; i < 3; ++i) {
    courbe_struct block = Block(0, file);
    ASSERT_EQ(OnSolverCurve(&block), 1);
  }
  CCurveRegister::SetMark(1);
  CCurveRegister::PrepareRun();
  EXPECT_EQ(CCurveRegister::Count(), 1);
  CCurveRegister::Clear();
  EXPECT_EQ(CCurveRegister::Count(), 0);
  EXPECT_EQ(CCurveRegister::GetMark(), 0);
}

TEST_F(BridgeCallbackTest, CamCallbackRefusesAnUnknownContext)
{
  bloc_contact_came block{};
  EXPECT_EQ(CTvkVortaTranslator::CamContactCallback(0, &block), 0);
  EXPECT_EQ(CTvkVortaTranslator::CamContactCallback(42, &block), 0);
  EXPECT_EQ(CTvkVortaTranslator::CamContactCallback(1, nullptr), 0);
}

std::string ReadAll(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CalculationLogTest, LinesAreDatedAppendedAndSafeFromTwoThreads)
{
  const std::string path = CCalculationLog::PathFor(std::filesystem::absolute(".").string(), "Etude");
  std::filesystem::remove(path);
  {
    std::ofstream(path) << "earlier session\n";
    CCalculationLog log(path);
    ASSERT_TRUE(log.IsOpen());
    std::thread other([&] {
      for (int i = 0; i < 200; ++i) WriteLogLine(&log, "Position %d", i);
    });
    for (int i = 0; i < 200; ++i) log.WriteLine("Début du calcul");
    other.join();
  }
  const std::string text = ReadAll(path);
  EXPECT_EQ(text.rfind("earlier session\n", 0), 0u);
  EXPECT_NE(text.find("\n===============Init Logging================\n\n"), std::string::npos);
  EXPECT_NE(text.find("\n===============Finish Logging================\n\n"), std::string::npos);
  const std::regex line(R"(\d\d/\d\d/\d{4} - \d\d:\d\d:\d\d \t(Position \d+|Début du calcul))");
  std::istringstream lines(text);
  int dated = 0;
  for (std::string l; std::getline(lines, l);)
    if (std::regex_match(l, line)) ++dated;
  EXPECT_EQ(dated, 400);
}

TEST(CalculationLogTest, RelativeOrEmptyPathsAreNeverOpened)
{
  EXPECT_EQ(CCalculationLog::PathFor("relative", "Etude"), "");
  EXPECT_EQ(CCalculationLog::PathFor("/tmp", ""), "");
  CCalculationLog log("Autre.log");
  EXPECT_FALSE(log.IsOpen());
  WriteLogLine(&log, "nothing %d", 1);
  WriteLogLine(nullptr, "nothing");
  EXPECT_FALSE(std::filesystem::exists("Autre.log"));
}

}  // namespace
}  // namespace tvk_model_test

// The solver's callbacks as the add-in answers them, the curve register and the log.
#include "addin/bridge/calculation_log.h"
#include "addin/bridge/solver_callbacks.h"
#include "addin/bridge/translator.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/model/link.h"
#include "addin/model/part.h"
#include "model_fixtures.h"
#include "platform/tests/mutations.h"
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

// One row: the type and buttons the solver sends, the icon and buttons the box must show, the
// button pressed, and the code the solver gets back.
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
  // The solver's button sets are widened or reduced to sets the box offers: Yes with Cancel
  // becomes Yes/No/Cancel, Cancel with Retry becomes Abort/Retry/Ignore, and Cancel or Abort alone
  // becomes OK. The code returned follows the button pressed, even one the solver did not name,
  // such as Ignore in the fourth row.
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
      // The solver's sliding-stop warning: Abort stops the calculation, Ignore goes on.
      {message_avertissement, bouton_abandonner | bouton_ignorer, MessageIcon::Warning, ButtonAbort | ButtonIgnore,
       ButtonAbort, mr_abandonner},
      {message_avertissement, bouton_abandonner | bouton_ignorer, MessageIcon::Warning, ButtonAbort | ButtonIgnore,
       ButtonIgnore, mr_ignorer},
      {message_avertissement, bouton_abandonner, MessageIcon::Warning, ButtonOk, ButtonOk, mr_ok},
  };
  for (const auto& c : cases) {
    messages->QueueAnswer(c.answer);
    // The solver's text holds é as the single byte E9, as in Latin-1. Read as UTF-8 it would be
    // invalid, so the wide text checked below proves the conversion.
    EXPECT_EQ(OnSolverMessage("Calcul termin\xE9", c.type, c.buttons, 0), c.code);
    const Message shown = messages->Messages().back();
    EXPECT_EQ(shown.icon, c.icon);
    EXPECT_EQ(shown.buttons, c.shown);
    EXPECT_EQ(shown.caption, L"Information Calcul");
    EXPECT_EQ(shown.text, L"Calcul terminé");
  }
}

TEST_F(BridgeCallbackTest, AHelpContextGivesTheHelpButtonTheCalculationMessagesPage)
{
  struct Case {
    std::int32_t buttons;
    std::int32_t context;
    bool help;
  };
  // Help needs both the help button and a context other than -1; either one alone gives a box
  // without help.
  const Case cases[] = {{bouton_ok | bouton_aide, 701, true}, {bouton_ok | bouton_aide, -1, false},
                        {bouton_ok, 701, false}};
  for (const Case& c : cases) {
    // The box is first built without being shown, so its help can be checked for each row; the
    // callback is then run once to see that it shows the same help.
    const Message box = SolverMessageBox("Choix des mouvements pilotes incorrect.", message_erreur, c.buttons, c.context);
    // An assertion, because the lines below read the optional's content and must not run when it
    // is missing.
    ASSERT_EQ(box.help.has_value(), c.help) << c.buttons << " " << c.context;
    if (!c.help) continue;
    EXPECT_EQ(box.help->helpFile.filename(), "XR_Errors.chm");
    EXPECT_EQ(box.help->context, 701u);
  }
  messages->QueueAnswer(ButtonOk);
  OnSolverMessage("Choix des mouvements pilotes incorrect.", message_erreur, bouton_ok | bouton_aide, 701);
  ASSERT_TRUE(messages->Messages().back().help.has_value());
  EXPECT_EQ(messages->Messages().back().help->context, 701u);
}

// The curve register is shared by the whole process, so it is emptied before and after each test;
// otherwise the places checked here would depend on the tests run earlier.
class CurveTest : public ModelTest {
 protected:
  CurveTest() { CCurveRegister::Clear(); }
  ~CurveTest() override { CCurveRegister::Clear(); }

  // Writes three points, (0,0), (1,1) and (2,4), so the curve is defined from 0 to 2. The third
  // line of the file carries the periodic flag and the fourth the number of points.
  std::string WriteCurve(const std::string& name, bool periodic)
  {
    const auto path = std::filesystem::absolute(name).string();
    std::ofstream(path) << "20020704\n1\n" << (periodic ? 1 : 0) << "\n3\n0 0\n1 1\n2 4\n";
    return path;
  }
  // Request 0 loads the named file and puts its place in reference, 1 reads the curve at abscisse
  // into valeur_1, and 2 releases it. Blocks start zeroed, so reference and mode are 0 unless a
  // test sets them.
  courbe_struct Block(int request, const std::string& file)
  {
    courbe_struct block{};
    block.requete = request;
    // One byte less than the field is copied, so the zero set above remains as terminator even
    // when a path is too long and gets cut.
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
  // Places count from 1, which leaves 0 free to mean that no curve was loaded.
  EXPECT_EQ(block.reference, 1);
  EXPECT_EQ(CCurveRegister::Count(), 1);
  block.requete = 1;
  block.abscisse = 1.0;
  EXPECT_EQ(OnSolverCurve(&block), 1);
  EXPECT_NEAR(block.valeur_1, 1.0, 1e-9);
  // Ten points from 5 to 14, each beyond the end at 2, are still answered with 1. One error is
  // recorded, and it carries the first abscissa, 5.000.
  for (int i = 0; i < 10; ++i) {
    block.abscisse = 5.0 + i;
    EXPECT_EQ(OnSolverCurve(&block), 1);
  }
  const auto& errors = mechanism->GetErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].m_message.find(L"law.crb : Point hors du domaine de définition [abs = 5.000]"), std::wstring::npos);
  EXPECT_EQ(errors[0].m_helpContext, 100);

  courbe_struct periodic = Block(0, WriteCurve("cycle.crb", true));
  ASSERT_EQ(OnSolverCurve(&periodic), 1);
  EXPECT_EQ(periodic.reference, 2);
  periodic.requete = 1;
  // 7.5 is also beyond 2, but a periodic curve repeats, so no second error is added.
  periodic.abscisse = 7.5;
  EXPECT_EQ(OnSolverCurve(&periodic), 1);
  EXPECT_EQ(mechanism->GetErrors().size(), 1u);

  // Release keeps the curve; unknown handles, requests and names give 0.
  block.requete = 2;
  EXPECT_EQ(OnSolverCurve(&block), 1);
  EXPECT_EQ(CCurveRegister::Count(), 2);
  courbe_struct unknown = Block(1, "");
  // Two curves are registered, so 3 is the first place that does not exist.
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

TEST_F(CurveTest, DamagedCurveFilesAndTextsAreAnsweredWithoutHarm)
{
  const std::string valid = "20020704\n1\n0\n4\n0 0\n1 1\n2 4\n3 9\n";
  tvk_test::Mutator mutator(valid, 26);
  const auto path = std::filesystem::absolute("damaged.crb").string();
  for (const std::string& copy : mutator.Take(200)) {
    // The same path is rewritten for each copy. The stream closes at the end of the statement, so
    // the load below sees the complete new content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << copy;
    const int before = CCurveRegister::Count();
    courbe_struct block = Block(0, path);
    const std::int32_t loaded = OnSolverCurve(&block);
    // A damaged copy may still be readable. Then it must take the next place, even though the path
    // was loaded before, and answer at each abscissa; otherwise the register and the reference
    // must stay untouched.
    if (loaded == 1) {
      EXPECT_EQ(block.reference, before + 1);
      block.requete = 1;
      // -1 and 50 lie outside the 0 to 3 of the undamaged file, so the ends are tried as well as
      // the inside.
      for (double x : {-1.0, 0.5, 2.5, 50.0}) {
        block.abscisse = x;
        EXPECT_EQ(OnSolverCurve(&block), 1);
      }
    } else {
      EXPECT_EQ(loaded, 0);
      EXPECT_EQ(block.reference, 0);
      EXPECT_EQ(CCurveRegister::Count(), before);
    }
    messages->QueueAnswer(ButtonOk);
    // The same damaged text also goes through the message path, up to its first zero byte, and
    // must still come back with the OK code.
    EXPECT_EQ(OnSolverMessage(copy.c_str(), message_erreur, bouton_ok, 0), mr_ok);
  }
  // A file field filled to its end without a terminating zero is read within the field.
  courbe_struct full{};
  // The request stays 0, so this is a load. No file bears this name, and the answer is the plain
  // refusal.
  std::memset(full.fichier, 'a', sizeof full.fichier);
  EXPECT_EQ(OnSolverCurve(&full), 0);
}

TEST_F(CurveTest, ARunStartDropsTheCurvesLoadedAfterTheTransfer)
{
  const std::string file = WriteCurve("law.crb", false);
  // Each load takes a new place even for the same file, so the register holds three entries here.
  for (int i = 0; i < 3; ++i) {
    courbe_struct block = Block(0, file);
    ASSERT_EQ(OnSolverCurve(&block), 1);
  }
  // The mark at 1 plays the state after a transfer that loaded one curve; the two later ones count
  // as loaded during a run and are dropped.
  CCurveRegister::SetMark(1);
  CCurveRegister::PrepareRun();
  EXPECT_EQ(CCurveRegister::Count(), 1);
  CCurveRegister::Clear();
  EXPECT_EQ(CCurveRegister::Count(), 0);
  // Clear takes the mark back to 0 as well, so an old mark cannot point past the end of an empty
  // register.
  EXPECT_EQ(CCurveRegister::GetMark(), 0);
}

// A variable spring's stiffness read in integral form: k(x) = 1000 x N/m (a file in mm and
// N/mm, the quantities' default units), so that I(2) - I(1) is the integral of the stiffness
// from 1 m to 2 m, 1000 (4 - 1) / 2 = 1500 N, the spring's force at 2 m from a free length of
// 1 m; read as a value, the curve gives the stiffness itself.
TEST_F(CurveTest, AStiffnessReadInIntegralFormGivesTheIntegralOfTheCurve)
{
  const auto path = std::filesystem::absolute("stiffness.crb").string();
  std::ofstream(path) << "20020704\n1\n0\n4\n0 0\n1000 1\n2000 2\n3000 3\n";
  courbe_struct block = Block(0, path);
  block.unite_abscisse = unite_distance;
  block.unite_ordonnee = unite_raideur;
  // The integral form is chosen when the curve is loaded. The second block below leaves mode at 0
  // and reads plain values from the same file.
  block.mode = 1;
  ASSERT_EQ(OnSolverCurve(&block), 1);
  block.requete = 1;
  double integral[2] = {};
  for (int i = 0; i < 2; ++i) {
    block.abscisse = 1.0 + i;
    ASSERT_EQ(OnSolverCurve(&block), 1);
    integral[i] = block.valeur_1;
  }
  // An integral is fixed only up to a constant, so the difference is tested and not each value.
  // With I(x) = 500 x² it is 2000 - 500 = 1500.
  EXPECT_NEAR(integral[1] - integral[0], 1500.0, 1e-6);
  courbe_struct value = Block(0, path);
  value.unite_abscisse = unite_distance;
  value.unite_ordonnee = unite_raideur;
  ASSERT_EQ(OnSolverCurve(&value), 1);
  value.requete = 1;
  value.abscisse = 2.0;
  ASSERT_EQ(OnSolverCurve(&value), 1);
  // The row "2000 2" is 2000 mm and 2 N/mm, which in the solver's units is 2000 N/m at 2 m.
  EXPECT_NEAR(value.valeur_1, 2000.0, 1e-6);
}

TEST_F(BridgeCallbackTest, CamCallbackRefusesAnUnknownContext)
{
  bloc_contact_came block{};
  // With no cam link made in this test, neither 0 nor 42 names one, and a null block is refused as
  // well.
  EXPECT_EQ(CTvkVortaTranslator::CamContactCallback(0, &block), 0);
  EXPECT_EQ(CTvkVortaTranslator::CamContactCallback(42, &block), 0);
  EXPECT_EQ(CTvkVortaTranslator::CamContactCallback(1, nullptr), 0);
}

TEST_F(BridgeCallbackTest, CamCallbackGivesTheNearestPointOfTheCamFaces)
{
  auto* cam = static_cast<CLink*>(mechanism->GetLinks().Add(std::make_shared<CLink>()));
  // The kind is set before the data is fetched, because the cast below relies on the link holding
  // cam data.
  cam->SetKind(52, FALSE);
  cam->SetName(L"Came");
  auto* data = static_cast<CCameData*>(cam->GetData());
  // Follower, then two faces of the cam part placed at x = 1: planes z = 0 and y = 2 of its
  // own frame.
  assembly.components[L"Arbre-1"].placement = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0};
  assembly.entities[L"Galet"] = EntityGeometry{1, 0.01, L"Poussoir-1"};
  assembly.entities[L"Face1"] = EntityGeometry{3, 0.0, L"Arbre-1"};
  assembly.entities[L"Face2"] = EntityGeometry{3, 0.0, L"Arbre-1"};
  assembly.planeFaces[L"Face1"] = {0, 0, 0, 0, 0, 1};
  assembly.planeFaces[L"Face2"] = {0, 2, 0, 0, 1, 0};
  // The order matters: the first name is the follower, those after it are the cam's faces.
  data->SetEntityNames({L"Galet", L"Face1", L"Face2"});
  // The geometry is taken from the assembly here, so the placement, entities and faces above must
  // be in place first.
  ASSERT_TRUE(data->UpdateCamGeometry());
  CTvkVortaTranslator translator(mechanism.get());
  // The handle is what the solver later passes back as context; the first link of the mechanism
  // gets 1.
  const int context = translator.LinkHandle(*cam);
  ASSERT_EQ(context, 1);

  // The record: parts swapped, origin moved by c along the first axis, context and callback.
  auto* follower = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
  follower->SetName(L"Poussoir");
  auto* shaft = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
  shaft->SetName(L"Arbre");
  // The follower is the link's first part and the shaft its second. The record lists them the
  // other way round, so nom_piece_1 is the shaft.
  cam->SetPart(0, follower);
  cam->SetPart(1, shaft);
  data->SetContactMode(1);
  data->SetForcedContact(1);
  data->SetContactDistance(0.25);
  // The first row, (0, 1, 0), is the link's first axis. A contact distance of 0.25 therefore moves
  // the origin along y, which is why centre[1] is 0.25 and centre[0] stays 0.
  const double axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  CTvkMatrix3x3 frame;
  frame.SetValue(axes);
  cam->SetOrientation(frame);
  liaison_struct record{};
  ASSERT_TRUE(translator.TranslateLink(*cam, record));
  EXPECT_EQ(record.code_liaison_hote, 23);
  EXPECT_STREQ(record.nom_piece_1, "Arbre");
  EXPECT_STREQ(record.nom_piece_2, "Poussoir");
  double centre[3];
  // The centre is read by its byte offset in the record, so this also fixes the layout handed to
  // the solver. Copying the bytes avoids any need for alignment.
  std::memcpy(centre, reinterpret_cast<const char*>(&record) + 4, sizeof centre);
  EXPECT_DOUBLE_EQ(centre[1], 0.25);
  EXPECT_DOUBLE_EQ(centre[0], 0.0);
  EXPECT_EQ(record.reference_came, context);
  EXPECT_EQ(record.contact_came, &CTvkVortaTranslator::CamContactCallback);

  bloc_contact_came block{};
  const double query[3] = {1.5, 1.5, 3.0};  // 3 above Face1, 0.5 below Face2
  // The block begins with the query point, and the callback writes the nearest point over it, so
  // the query must be filled in again before another call.
  std::memcpy(&block, query, sizeof query);
  ASSERT_EQ(CTvkVortaTranslator::CamContactCallback(context, &block), 1);
  double point[3], normal[3], distance;
  std::memcpy(point, &block, sizeof point);
  std::memcpy(normal, reinterpret_cast<const char*>(&block) + 40, sizeof normal);
  std::memcpy(&distance, reinterpret_cast<const char*>(&block) + 116, sizeof distance);
  // Face2 wins with 0.5 against 3, so the query is moved onto y = 2 and keeps its x and z. The
  // normal is (0, -1, 0), from the face towards the query and opposite to the normal stored for
  // Face2.
  EXPECT_DOUBLE_EQ(point[0], 1.5);
  EXPECT_DOUBLE_EQ(point[1], 2.0);
  EXPECT_DOUBLE_EQ(point[2], 3.0);
  EXPECT_DOUBLE_EQ(normal[1], -1.0);
  EXPECT_DOUBLE_EQ(distance, 0.5);
  // A context that is not a cam link gives false.
  auto* pivot = static_cast<CLink*>(mechanism->GetLinks().Add(std::make_shared<CLink>()));
  // This is the second link, reached as context 2; its kind differs from the cam's 52.
  pivot->SetKind(14, FALSE);
  EXPECT_EQ(CTvkVortaTranslator::CamContactCallback(2, &block), 0);
}

// Returns the whole file as text, or an empty string when it cannot be opened.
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
    // The file exists before the log opens it, so finding this line still at the start shows that
    // the log appends and does not truncate.
    std::ofstream(path) << "earlier session\n";
    CCalculationLog log(path);
    ASSERT_TRUE(log.IsOpen());
    std::thread other([&] {
      for (int i = 0; i < 200; ++i) WriteLogLine(&log, "Position %d", i);
    });
    // Both threads write to the same log at once, one through the formatting function and one
    // directly. The join must come before the log is destroyed at the end of the block.
    for (int i = 0; i < 200; ++i) log.WriteLine("Début du calcul");
    other.join();
  }
  const std::string text = ReadAll(path);
  EXPECT_EQ(text.rfind("earlier session\n", 0), 0u);
  EXPECT_NE(text.find("\n===============Init Logging================\n\n"), std::string::npos);
  // The closing banner is written when the log is destroyed, which is why the file is read after
  // the inner block.
  EXPECT_NE(text.find("\n===============Finish Logging================\n\n"), std::string::npos);
  // The whole line has to match: date, time, tab and one complete message. Two lines mixed
  // together by the threads would match neither form and leave the count below 200 + 200 = 400.
  const std::regex line(R"(\d\d/\d\d/\d{4} - \d\d:\d\d:\d\d \t(Position \d+|Début du calcul))");
  std::istringstream lines(text);
  int dated = 0;
  for (std::string l; std::getline(lines, l);)
    if (std::regex_match(l, line)) ++dated;
  EXPECT_EQ(dated, 400);
}

TEST(CalculationLogTest, RelativeOrEmptyPathsAreNeverOpened)
{
  // An empty path is the answer both for a folder that is not absolute and for an empty study
  // name.
  EXPECT_EQ(CCalculationLog::PathFor("relative", "Etude"), "");
  EXPECT_EQ(CCalculationLog::PathFor("/tmp", ""), "");
  CCalculationLog log("Autre.log");
  EXPECT_FALSE(log.IsOpen());
  // Writing to a log that is not open, or to none, is dropped quietly, so callers need not check
  // first. The last line confirms that no file was created.
  WriteLogLine(&log, "nothing %d", 1);
  WriteLogLine(nullptr, "nothing");
  EXPECT_FALSE(std::filesystem::exists("Autre.log"));
}

}  // namespace
}  // namespace tvk_model_test

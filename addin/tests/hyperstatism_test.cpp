// The hyperstatism assistant without its window: the block, the pages and their texts over
// the stand-in solver.
#include "addin/bridge/hyperstatism.h"
#include "addin/bridge/library_loader.h"
#include "addin/bridge/vorta.h"
#include "addin/model/link.h"
#include "fake_solver_control.h"
#include "four_bar_builder.h"
#include "model_fixtures.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/texts/encoding.h"

#include <filesystem>
#include <functional>
#include <map>

namespace tvk_model_test {
namespace {

// n pivots between the frame and one part, or the four-bar.
class HyperstatismTest : public ModelTest {
 protected:
  // Starts from fresh settings and a forgotten folder, so that the installation folder one test
  // writes with UseFolder does not reach the next.
  HyperstatismTest()
  {
    UseFreshConfigHome();
    CLibraryLoader::ForgetInstallationFolder();
  }
  ~HyperstatismTest() override { CLibraryLoader::ForgetInstallationFolder(); }

  // Writes the folder into the machine settings, then makes the loader forget the one it holds;
  // without the second step a folder found earlier could still be used. Call it before the search
  // is opened.
  void UseFolder(const std::string& folder)
  {
    ASSERT_TRUE(tvk::settings::SetString(tvk::settings::Scope::Machine, kInstallationKey, kInstallationValue,
                                         tvk::Utf8ToWide(folder)));
    CLibraryLoader::ForgetInstallationFolder();
  }
  // Links "L1" ... "Ln" between the frame and a second part; kinds as given.
  void BuildLinks(const std::vector<int>& kinds)
  {
    CPart* frame = tvk_four_bar::AddPart(*mechanism, L"Bati");
    CPart* part = tvk_four_bar::AddPart(*mechanism, L"Piece");
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      CLink* link = tvk_four_bar::AddLink(*mechanism, L"L" + std::to_wstring(i + 1), kinds[i]);
      link->SetPart(0, frame);
      link->SetPart(1, part);
    }
  }
};

// Has no line end after the last "=": a page without changes is exactly this text, and each change
// line brings its own leading \r\n.
std::wstring Heading(int degree)
{
  return L"Degré d'hyperstaticité = " + std::to_wstring(degree) + L"\r\n\r\nModifications :\r\n============";
}

// Scans a range that runs past both ends of the table, so the gaps are tested as well as the
// entries: code 4 must give 11, while 3, which is not listed, must give 0.
TEST_F(HyperstatismTest, JointCodesTurnBackIntoLinkTypes)
{
  const std::map<int, int> table = {{0, 14},  {1, 13},  {2, 16},   {4, 11},   {5, 10},  {6, 12},  {7, 15},
                                    {8, 17},  {9, 18},  {10, 35},  {11, 36},  {12, 19}, {13, 37}, {14, 38},
                                    {16, 39}, {20, 40}, {21, 52},  {28, 9},   {29, 45}, {30, 46}, {31, 47},
                                    {35, 60}, {40, 51}, {100, 73}, {101, 74}};
  for (int code = -1; code <= 102; ++code) {
    const auto found = table.find(code);
    EXPECT_EQ(LinkTypeOfJointCode(code), found != table.end() ? found->second : 0) << code;
  }
}

// Several types may share an icon (24 and 56 both give 60), and types without one, such as 2 and
// 99, give 0.
TEST_F(HyperstatismTest, IconsFollowTheLinkType)
{
  const std::pair<int, int> cases[] = {{14, 33}, {15, 30}, {13, 27}, {24, 60}, {56, 60}, {51, 129},
                                       {78, 129}, {52, 126}, {73, 156}, {74, 159}, {2, 0},  {99, 0}};
  for (auto [type, image] : cases) EXPECT_EQ(HyperIconIndex(type), image) << type;
}

// One case of the search over the stand-in solver.
struct SearchCase {
  // Shown in the trace of a failure, to tell which case of the table it belongs to.
  const char* what;
  std::vector<int> kinds;          // the links, "L1" ... in order
  std::vector<int> inactive;       // 0-based places of inactive links
  std::vector<int> ticked;         // 0-based places among the listed (active) links
  std::vector<int> ballJoints;     // listed places set to "Rotule"
  int solutions = 1;
  // Run after the solver has its default solutions, to replace single ones; empty when the
  // defaults will do.
  std::function<void(const FakeSolver&)> script;
  // Queued only when the case expects the question.
  tvk::ui::MessageButton answer = tvk::ui::ButtonYes;
  // expected
  bool asked = false;
  // How many searches the solver must have counted; with 0 the checks of the case end there.
  int searches = 1;
  std::vector<std::int32_t> block;  // empty: not checked
  std::vector<std::wstring> titles;
  std::vector<std::wstring> texts;  // compared with the pages in order, when given
};

TEST_F(HyperstatismTest, BlockAndPagesOverTheStandInSolver)
{
  UseFolder(FakeFolder("v401"));
  const std::vector<int> six(6, 14);
  const auto titles = [](int n) {
    std::vector<std::wstring> t;
    for (int j = 1; j <= n; ++j) t.push_back(L"Solution " + std::to_wstring(j) + L" : h = 0");
    return t;
  };
  // The block starts with a 0 followed by one entry per listed link: 1 when ticked, -1 when ticked
  // as a ball joint, 0 when not ticked. Four links with places 0, 1 and 3 ticked and place 1 a
  // ball joint give {0, 1, -1, 0, 1}. In the scripted solutions the two numbers after the
  // solution's own are the unknowns and the rank, 7 and 5 giving h = 2, and the list holds one
  // joint code per listed link.
  const SearchCase cases[] = {
      {"six ticks ask, No searches nothing", six, {}, {0, 1, 2, 3, 4, 5}, {}, 1, {}, tvk::ui::ButtonNo, true, 0},
      {"six ticks ask, Yes searches", six, {}, {0, 1, 2, 3, 4, 5}, {}, 1, {}, tvk::ui::ButtonYes, true, 1,
       {0, 1, 1, 1, 1, 1, 1}, titles(1)},
      {"five ticks do not ask", six, {}, {0, 1, 2, 3, 4}, {}, 1, {}, tvk::ui::ButtonYes, false, 1,
       {0, 1, 1, 1, 1, 1, 0}, titles(1)},
      {"a ball joint is -1, a sliding pivot 1, unticked 0", {14, 14, 14, 16}, {}, {0, 1, 3}, {1}, 1, {},
       tvk::ui::ButtonYes, false, 1, {0, 1, -1, 0, 1}, titles(1)},
      {"40 solutions give 32 pages", {14, 14}, {}, {0}, {}, 40, {}, tvk::ui::ButtonYes, false, 1, {}, titles(32)},
      {"h is unknowns less rank", {14, 14}, {}, {0}, {}, 1,
       [](const FakeSolver& s) { s.ScriptSolution(1, 7, 5, {}); }, tvk::ui::ButtonYes, false, 1, {},
       {L"Solution 1 : h = 2"}, {Heading(2)}},
      {"an unchanged solution shows its heading only", {14, 14}, {}, {0}, {}, 1, {}, tvk::ui::ButtonYes, false, 1, {},
       titles(1), {Heading(0)}},
      {"an unreadable solution gets no page", {14, 14}, {}, {0}, {}, 3,
       [](const FakeSolver& s) { s.ScriptSolution(2, 20, 20, {}, false); }, tvk::ui::ButtonYes, false, 1, {},
       {L"Solution 1 : h = 0", L"Solution 3 : h = 0"}},
      {"no solution, no page", {14, 14}, {}, {0}, {}, 0, {}, tvk::ui::ButtonYes, false, 1, {}, {}},
      {"an inactive second link shifts no name", {14, 14, 14, 14}, {1}, {0, 1, 2}, {}, 1,
       [](const FakeSolver& s) { s.ScriptSolution(1, 20, 20, {0, 1, 7}); }, tvk::ui::ButtonYes, false, 1,
       {0, 1, 1, 1}, titles(1), {Heading(0) + L"\r\nL3 : Pivot -> Rotule\r\nL4 : Pivot -> Pivot glissant"}},
      {"no code or an unknown code is shown as ?", {14, 16, 14}, {}, {0, 1}, {}, 1,
       [](const FakeSolver& s) { s.ScriptSolution(1, 20, 20, {-1, 3, 0}); }, tvk::ui::ButtonYes, false, 1, {},
       titles(1), {Heading(0) + L"\r\nL1 : Pivot -> ?\r\nL2 : Glissière -> ?"}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The context is cleared first because the assignment below destroys the old mechanism, and
    // the context would otherwise point at it meanwhile.
    context.mechanism = nullptr;
    mechanism = std::make_unique<CMechanism>();
    context.mechanism = mechanism.get();
    BuildLinks(c.kinds);
    // These places count all the links, whereas the ticked places below count the rows, which
    // leave the inactive links out. With L2 inactive, row 1 is L3.
    for (int place : c.inactive) mechanism->GetLinks().GetAt(place)->SetInactive(1);
    FakeSolver solver("v401");
    solver.SetHyperstatism(3, c.solutions);
    if (c.script) c.script(solver);

    CHyperstatismSearch search(mechanism.get());
    ASSERT_EQ(search.Open(), 3);
    ASSERT_EQ(search.Rows().size(), c.kinds.size() - c.inactive.size());
    for (int place : c.ticked) search.Rows()[static_cast<std::size_t>(place)].ticked = true;
    for (int place : c.ballJoints) search.Rows()[static_cast<std::size_t>(place)].equivalence = kBallJoint;
    // The messages pile up over the cases, so each case compares with the count it started from.
    const std::size_t before = messages->Messages().size();
    if (c.asked) messages->QueueAnswer(c.answer);
    std::vector<HyperSolution> pages;
    // As in use, the search runs only if the question, when there is one, was answered Yes.
    if (search.ConfirmSearch()) pages = search.Analyse(2);
    const auto& shown = messages->Messages();
    ASSERT_EQ(shown.size(), before + (c.asked ? 1 : 0));
    if (c.asked) {
      EXPECT_EQ(shown.back().text, kLongSearchText);
      EXPECT_EQ(shown.back().icon, tvk::ui::MessageIcon::Error);
      EXPECT_EQ(shown.back().buttons, tvk::ui::ButtonYes | tvk::ui::ButtonNo);
    }
    EXPECT_EQ(solver.Searches(), c.searches);
    // Without a search the solver has received no maximum and no block to compare.
    if (c.searches == 0) continue;
    EXPECT_EQ(solver.Maximum(), 2);
    if (!c.block.empty()) {
      EXPECT_EQ(solver.Parameters(), c.block);
    }
    std::vector<std::wstring> titles;
    for (const HyperSolution& page : pages) titles.push_back(page.title);
    EXPECT_EQ(titles, c.titles);
    // Bounded by both sizes so that a missing page is reported by the titles above and does not
    // lead to a read past the end.
    for (std::size_t i = 0; i < c.texts.size() && i < pages.size(); ++i) EXPECT_EQ(pages[i].text, c.texts[i]);
  }
}

// Open still gets its degree from this solver; it is Analyse that fails, with a message and an
// empty result, so a caller must cope with having no page after a successful Open.
TEST_F(HyperstatismTest, AMissingSearchExportIsToldAndGivesNoPage)
{
  UseFolder(FakeFolder("nohyper"));
  FakeSolver solver("nohyper");
  solver.SetHyperstatism(2, 4);
  BuildLinks({14, 14});
  CHyperstatismSearch search(mechanism.get());
  ASSERT_EQ(search.Open(), 2);
  search.Rows()[0].ticked = true;
  EXPECT_TRUE(search.Analyse(2).empty());
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), L"Le fichier libvorta64.so est introuvable !");
}

// Degree 0 comes with a message of its own, so a caller that gets 0 from Open has nothing more to
// tell the user.
TEST_F(HyperstatismTest, AnIsostaticMechanismOpensNoSearch)
{
  UseFolder(FakeFolder("v401"));
  FakeSolver solver("v401");
  solver.SetHyperstatism(0, 0);
  BuildLinks({14});
  CHyperstatismSearch search(mechanism.get());
  EXPECT_EQ(search.Open(), 0);
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), L"Le mécanisme est isostatique\nCette analyse est inutile");
}

}  // namespace
}  // namespace tvk_model_test

// The hyperstatism assistant over the real solver: every solution of the four-bar leaves it
// isostatic with one mobility, and a search over too many links is refused.
#include "addin/bridge/hyperstatism.h"
#include "addin/bridge/library_loader.h"
#include "addin/bridge/vorta.h"
#include "addin/model/link.h"
#include "four_bar_builder.h"
#include "model_fixtures.h"
#include "platform/tests/config_home.h"
#include "platform/texts/encoding.h"

#include <filesystem>
#include <map>
#include <sstream>

namespace tvk_model_test {
namespace {

// Checks the hyperstatism search by feeding its answers back into the mechanism. The text of each
// page is parsed into link names and new kinds, those kinds are set on the links, and a separate
// preliminary analysis through CTvkVorta must then find degree 0 and mobility 1. Heading, Changes
// and KindNamed do the parsing and depend on the exact page layout, so a change of wording or line
// ends shows up there first. The other test ticks thirteen links and expects a message in place of
// pages.
class HyperstatismSolverTest : public ModelTest {
 protected:
  HyperstatismSolverTest()
  {
    UseFreshConfigHome();
    CLibraryLoader::ForgetInstallationFolder();
  }
  ~HyperstatismSolverTest() override { CLibraryLoader::ForgetInstallationFolder(); }
};

std::wstring Heading(int degree)
{
  return L"Degré d'hyperstaticité = " + std::to_wstring(degree) + L"\r\n\r\nModifications :\r\n============";
}

// "<name> : <kind> -> <new kind>" lines of a page, as (name, new kind).
std::vector<std::pair<std::wstring, std::wstring>> Changes(const std::wstring& text)
{
  std::vector<std::pair<std::wstring, std::wstring>> changes;
  std::wistringstream in(text);
  std::wstring line;
  int index = 0;
  while (std::getline(in, line)) {
    // Pages end their lines with \r\n and getline splits at \n only; a \r left behind would stay
    // on the kind's name and KindNamed would not find it.
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (index++ < 4) continue;  // the degree, a blank line and the heading
    const auto colon = line.find(L" : ");
    const auto arrow = line.find(L" -> ");
    // A malformed line fails the test but does not stop the parsing, so the remaining changes of
    // the page are still returned.
    if (colon == std::wstring::npos || arrow == std::wstring::npos) {
      ADD_FAILURE() << "not a change line: " << tvk::WideToUtf8(line);
      continue;
    }
    // The arrow with its spaces is four characters long: "Pivot A : Pivot -> Rotule" gives ("Pivot
    // A", "Rotule"). The old kind in between is dropped.
    changes.emplace_back(line.substr(0, colon), line.substr(arrow + 4));
  }
  return changes;
}

// Looks the displayed name up in the kind table to get its code back; 0 means that no kind has
// that name, which the caller counts as a failure.
int KindNamed(const std::wstring& name)
{
  for (const LinkKindInfo& info : CLink::KindTable()) {
    if (name == info.name) return info.code;
  }
  return 0;
}

TEST_F(HyperstatismSolverTest, EveryFourBarSolutionLeavesItIsostaticAndMobile)
{
  // 4 pivots of 5 unknowns against 3 moving parts of 6 equations, one mobility:
  // h = 20 - (18 - 1) = 3.
  tvk_four_bar::BuildFourBar(*mechanism);
  // Declared outside the block so that the pages outlive the search, which is gone before the
  // links' kinds are changed below.
  std::vector<HyperSolution> pages;
  {
    CHyperstatismSearch search(mechanism.get());
    ASSERT_EQ(search.Open(), 3);
    ASSERT_EQ(search.Rows().size(), 4u);
    for (HyperLinkRow& row : search.Rows()) row.ticked = true;
    search.Rows()[1].equivalence = kBallJoint;
    pages = search.Analyse(0);
  }
  ASSERT_FALSE(pages.empty());
  // The search changed nothing.
  for (int i = 0; i < mechanism->GetLinks().GetCount(); ++i) EXPECT_EQ(mechanism->GetLinks().GetAt(i)->GetKind(), 14);

  for (const HyperSolution& page : pages) {
    SCOPED_TRACE(tvk::WideToUtf8(page.title));
    EXPECT_EQ(page.title, SolutionTitle(page.number, 0));
    EXPECT_EQ(page.text.substr(0, Heading(0).size()), Heading(0));
    const auto changes = Changes(page.text);
    EXPECT_FALSE(changes.empty());
    std::map<std::wstring, int> kinds;
    for (const auto& [name, kind] : changes) {
      EXPECT_EQ(name.substr(0, 5), L"Pivot");
      EXPECT_NE(KindNamed(kind), 0) << tvk::WideToUtf8(kind);
      kinds[name] = KindNamed(kind);
    }
    // The page's changes made: isostatic, one mobility.
    for (int i = 0; i < mechanism->GetLinks().GetCount(); ++i) {
      // Every link is set again for each page, those the page does not name going back to 14;
      // otherwise the changes of one solution would carry over into the next.
      auto* link = static_cast<CLink*>(mechanism->GetLinks().GetAt(i));
      const auto found = kinds.find(link->GetName());
      link->SetKind(found != kinds.end() ? found->second : 14, FALSE);
    }
    CTvkVorta bridge(mechanism.get(), std::filesystem::absolute(".").string(), L"quatre");
    analyse_struct analysis{};
    ASSERT_TRUE(bridge.ResetModel() && bridge.TransferModel() && bridge.AnalysePreliminaire(analysis));
    EXPECT_EQ(analysis.degre_hyperstaticite, 0);
    EXPECT_EQ(analysis.degre_mobilite, 1);
  }
}

TEST_F(HyperstatismSolverTest, ThirteenTickedLinksAreRefusedByTheSolver)
{
  // Thirteen pivots between the frame and one part.
  CPart* frame = tvk_four_bar::AddPart(*mechanism, L"Bati");
  CPart* part = tvk_four_bar::AddPart(*mechanism, L"Piece");
  for (int i = 1; i <= 13; ++i) {
    CLink* link = tvk_four_bar::AddLink(*mechanism, L"L" + std::to_wstring(i));
    link->SetPart(0, frame);
    link->SetPart(1, part);
  }
  CHyperstatismSearch search(mechanism.get());
  ASSERT_GT(search.Open(), 0);
  for (HyperLinkRow& row : search.Rows()) row.ticked = true;
  // The answer has to be queued before ConfirmSearch, which asks its question when this many links
  // are ticked.
  messages->QueueAnswer(tvk::ui::ButtonYes);
  ASSERT_TRUE(search.ConfirmSearch());
  EXPECT_TRUE(search.Analyse(search.GetDegree()).empty());
  ASSERT_FALSE(Texts().empty());
  EXPECT_NE(Texts().back().find(L"12"), std::wstring::npos) << tvk::WideToUtf8(Texts().back());
  EXPECT_NE(Texts().back().find(L"13"), std::wstring::npos);
}

}  // namespace
}  // namespace tvk_model_test

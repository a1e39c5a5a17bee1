// The "Résultats" node's menu by validity and study kind and its commands, the stored curve
// description, and the bridge that hands curve blocks to Curvano.
#include "addin/results/curvano_bridge.h"
#include "addin/services/open_dialog.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/results/result_node.h"
#include "shared/tables/tvktable.h"
#include "model_fixtures.h"

#include <algorithm>

namespace tvk_model_test {
namespace {

// Checks the results node, the curve hand-over and the stored curve description against the
// mechanism and context of the fixture. Menu and command tests set the results' validity, the
// study kind and the dialog flag, then question the node. Curves go through CCurvano to a
// recording double installed for each test, which keeps what it was given for later checks.
// Descriptions are stored to bytes and loaded back, both in the current layout and as older
// document versions.
class ResultNodeTest : public ModelTest {
 protected:
  ResultNodeTest() { previous = CCurvano::SetWindows(&curvano); }
  // The previous windows return before the members are destroyed, so CCurvano is never left
  // pointing at a dead double.
  ~ResultNodeTest() override { CCurvano::SetWindows(previous); }
  RecordingCurvano curvano;
  ICurvanoWindows* previous = nullptr;
};

TEST_F(ResultNodeTest, TheMenuFollowsTheResultsAndTheOpenDialog)
{
  // Each case checks all ten ids, so an id absent from its greyed list must be enabled; 32835 is
  // in no list and stays enabled even without results.
  const std::uint32_t all[] = {32780, 32781, 32810, 32811, 32835, 32807, 32849, 32933, 32881, 32808};
  struct Case {
    const char* what;
    bool valid;
    int kind;
    bool dialogOpen;
    std::vector<std::uint32_t> greyed;
  } cases[] = {
      {"static", true, 2, false, {32849, 32933, 32881}},
      {"dynamic", true, 4, false, {}},
      {"geometric", true, 0, false, {32807, 32849, 32933, 32881}},
      {"kinematic", true, 1, false, {32807}},
      {"dialog open", true, 4, true, {32780, 32781, 32810, 32811, 32807, 32849, 32933, 32881, 32808}},
      {"no results", false, 4, false, {32780, 32781, 32810, 32811, 32807, 32849, 32933, 32881, 32808}},
  };
  // One node serves all the cases, so its menu has to follow the current state rather than the
  // state at construction.
  CResult node;
  EXPECT_EQ(node.GetName(), L"Résultats");
  EXPECT_FALSE(node.CanRename());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mechanism->SetResultsValid(c.valid);
    mechanism->SetResultStudyKind(c.kind);
    context.dialogOpen = c.dialogOpen;
    std::unique_ptr<CMenuModel> menu = node.GetContextMenu();
    EXPECT_EQ(menu->ResourceId(), 17855u);
    EXPECT_FALSE(menu->Contains(32878));
    EXPECT_FALSE(menu->Contains(32879));
    for (std::uint32_t id : all) {
      // Stops the test before the next check dereferences a missing item.
      ASSERT_NE(menu->Find(id), nullptr) << id;
      const bool greyed = std::find(c.greyed.begin(), c.greyed.end(), id) != c.greyed.end();
      EXPECT_EQ(menu->Find(id)->greyed, greyed) << id;
    }
  }
  context.dialogOpen = false;
}

TEST_F(ResultNodeTest, SimpleCurvesOpenTheConsultationAndUnitsReachCurvano)
{
  CResult node;
  EXPECT_TRUE(node.OnCommand(32781, &node));
  EXPECT_EQ(dialogs.Count(L"CConsultResult"), 1);
  EXPECT_TRUE(node.OnCommand(32835, &node));
  EXPECT_EQ(curvano.units, 1);
  node.OnCommand(32808, &node);
  EXPECT_EQ(dialogs.Count(L"CChangeRefPos"), 1);
}

TEST_F(ResultNodeTest, ACurveIsShownOverTheOpenDialogElseTheTab)
{
  // Windows stand as addresses only: the recording double never touches them.
  int dialogSlot = 0, tabSlot = 0;
  auto* dialog = reinterpret_cast<QWidget*>(&dialogSlot);
  auto* tab = reinterpret_cast<QWidget*>(&tabSlot);
  COpenDialog::SetTabWindow(tab);
  {
    auto* block = new CCrbDataStruct;
    block->m_title = L"one";
    // The CCurvano temporary dies at the end of this statement, yet the block's title is read from
    // the recording further down, so the block must outlive it.
    CCurvano(block).ShowGraph(0);
  }
  // The tab window stays set here, which makes the second curve prove that an open dialog takes
  // precedence.
  COpenDialog::Set(dialog);
  CCurvano(new CCrbDataStruct).ShowGraph(1);
  // Both windows are static state and point at locals of this test, so they are cleared before it
  // ends.
  COpenDialog::Set(nullptr);
  COpenDialog::SetTabWindow(nullptr);
  ASSERT_EQ(curvano.shown.size(), 2u);
  EXPECT_EQ(curvano.shown[0].parent, tab);
  EXPECT_EQ(curvano.shown[0].data->m_title, L"one");
  EXPECT_EQ(curvano.shown[0].mode, 0);
  EXPECT_EQ(curvano.shown[1].parent, dialog);
  EXPECT_EQ(curvano.shown[1].mode, 1);
  EXPECT_EQ(curvano.shown[1].increment, mechanism->GetDisplayIncrement());
}

TEST_F(ResultNodeTest, ACurveDescriptionIsStoredWithItsCodeAndReadFromOlderDocuments)
{
  // The link belongs to the mechanism because only its name is stored; loading has to find the
  // same object again by "L1".
  auto* link = static_cast<CLink*>(mechanism->GetLinks().Add(std::make_shared<CLink>()));
  link->SetName(L"L1");
  CResStruct norm;
  norm.m_nObjectType = 7;
  norm.m_nQuantityCode = 2;
  norm.m_strQuantity = L"Vitesse";
  norm.m_strComponent = L"Norme(m/s)";
  norm.m_pObject = link;
  norm.m_nItemData = (3 << 16) | 1001;
  const Bytes stored = Store(norm);
  // The first integer packs the quantity code above the object type: 2 * 128 + 7 = 263.
  const Bytes expected = ByteBuilder()
                             .I32(263)
                             .WStr(L"Vitesse")
                             .WStr(L"Norme(m/s)")
                             .WStr(L"L1")
                             .I32((3 << 16) | 1001)
                             .bytes();
  EXPECT_EQ(stored, expected);
  CResStruct back;
  ASSERT_TRUE(LoadAll(back, stored));
  EXPECT_EQ(back.m_pObject, link);
  EXPECT_EQ(back.m_nQuantityCode, 2);

  // Every row is fed item data with low half 1003. Only version 28 with code 6 turns it into 1004;
  // code 4, or version 29, keeps it. In the version 47 rows the first value is below 128 and so
  // carries no code, yet 7 and 5 are expected.
  struct Case {
    int version;
    std::int32_t first;
    const wchar_t* quantity;
    int type, code;
    std::int32_t data;
  } cases[] = {
      {28, 6 * 128 + 7, L"Effort (base globale)", 7, 6, (2 << 16) | 1004},
      {28, 4 * 128 + 7, L"Centre", 7, 4, (2 << 16) | 1003},
      {29, 6 * 128 + 7, L"Effort (base globale)", 7, 6, (2 << 16) | 1003},
      {47, 7, L"Effort (base locale)", 7, 7, (2 << 16) | 1003},
      {47, 8, L"Quelque chose", 8, 5, (2 << 16) | 1003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ReadAsVersion(c.version);
    CResStruct read;
    ASSERT_TRUE(LoadAll(read, ByteBuilder()
                                  .I32(c.first)
                                  .WStr(c.quantity)
                                  .WStr(L"Fzi(N)")
                                  .WStr(L"absent")
                                  .I32((2 << 16) | 1003)
                                  .bytes()));
    EXPECT_EQ(read.m_nObjectType, c.type);
    EXPECT_EQ(read.m_nQuantityCode, c.code);
    EXPECT_EQ(read.m_nItemData, c.data);
    // No object is named "absent": the load still succeeds and leaves the pointer null.
    EXPECT_EQ(read.m_pObject, nullptr);
  }
}

}  // namespace
}  // namespace tvk_model_test

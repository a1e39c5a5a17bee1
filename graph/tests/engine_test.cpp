// The layout engine: nodes and edges, the exchange records' bytes, the force rounds.
#include "graph/engine.h"

#include "platform/archive/archive.h"
#include "platform/archive/file.h"
#include "platform/tests/mutations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// The bytes are copied in the machine's own order, while appendInt writes the lowest byte first.
// The two agree on a little-endian machine.
void appendDouble(std::vector<std::uint8_t>& out, double v) {
  std::uint8_t raw[8];
  std::memcpy(raw, &v, 8);
  out.insert(out.end(), raw, raw + 8);
}

void appendInt(std::vector<std::uint8_t>& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
}

// The page's record for parts (10, 20), (30, 40) and one link from the first to the second.
std::vector<std::uint8_t> twoPartRecord() {
  // The record opens with four fixed bytes, the part count and four zero bytes. Then come x and y
  // of each part as doubles, and for each part its link count followed by the zero-based indexes
  // of the parts it links to: 12 + 32 + 12 = 56 bytes.
  std::vector<std::uint8_t> out = bytesOf({0x01, 0x10, 0x04, 0x20, 2, 0, 0, 0, 0, 0, 0, 0});
  for (double v : {10.0, 20.0, 30.0, 40.0}) appendDouble(out, v);
  appendInt(out, 1);
  appendInt(out, 1);
  appendInt(out, 0);
  return out;
}

TEST(GraphNodes, NamesAreUniqueAndCutToTenCharacters) {
  Graph g(100, 100);
  EXPECT_EQ(g.AddNode("a"), 1);
  // A name already taken adds nothing and uses up no id, so the next new node gets id 2.
  EXPECT_EQ(g.AddNode("a"), 0);
  EXPECT_EQ(g.AddNode("abcdefghijKLM"), 1);
  EXPECT_STREQ(g.GetCurrent()->name, "abcdefghij");
  EXPECT_EQ(g.GetCurrent()->id, 2);
  EXPECT_EQ(g.FindNode("zz"), 0);
  EXPECT_EQ(g.FindNode("a"), 1);
  EXPECT_EQ(g.GetNodeCount(), 2);
}

TEST(GraphEdges, OneEdgePerPairStoredOnTheLowerId) {
  Graph g(100, 100);
  g.AddNode("0");
  g.AddNode("1");
  g.AddNode("2");
  // FindNode makes "2" the current node and SelectPair then names the other end. SetEdge works on
  // that pair, so these calls have to come in this order.
  ASSERT_EQ(g.FindNode("2"), 1);
  EXPECT_EQ(g.SelectPair("0"), 0);  // node 0 has no edges yet
  g.SetEdge("r0", 3.0);
  EXPECT_EQ(g.SelectPair("2"), 1);
  g.SetEdge("r1", 5.0);  // overwrites
  ASSERT_EQ(g.FindNode("0"), 1);
  // Node "0" now has an edge, but it leads to "2". The answer is 3, unlike the 0 given while the
  // node had no edge, and unlike the 0 for a name that does not exist.
  EXPECT_EQ(g.SelectPair("1"), 3);
  EXPECT_EQ(g.SelectPair("missing"), 0);
  const Graph::Node* n0 = g.GetHead();
  ASSERT_NE(n0->edges, nullptr);
  EXPECT_EQ(n0->edges->next, nullptr);
  EXPECT_STREQ(n0->edges->name, "r1");
  EXPECT_DOUBLE_EQ(n0->edges->weight, 5.0);
  // Ids count from 1 in the order of adding, so "2" has id 3. The edge was set from node "2", yet
  // it hangs on node "0", the lower id.
  EXPECT_EQ(n0->edges->target->id, 3);
}

TEST(GraphExchange, LoadThenSaveGivesTheEngineRecord) {
  const auto page = twoPartRecord();
  ASSERT_EQ(page.size(), 56u);
  CMemFile in(page);
  Graph g(720, 480);
  g.Load(in);
  ASSERT_EQ(g.GetNodeCount(), 2);
  EXPECT_DOUBLE_EQ(g.GetHead()->x, 10);
  EXPECT_DOUBLE_EQ(g.GetHead()->next->y, 40);
  CMemFile out;
  g.Save(out);
  std::vector<std::uint8_t> expected = bytesOf({0x01, 0x10, 0x04, 0x20, 2, 0, 0, 0});
  for (double v : {10.0, 20.0, 30.0, 40.0}) appendDouble(expected, v);
  appendInt(expected, 1);
  appendInt(expected, 1);
  appendInt(expected, 0);
  // Saving leaves out the four zero bytes that follow the count in the page's record: 56 - 4 = 52.
  EXPECT_EQ(out.Bytes().size(), 52u);
  EXPECT_EQ(out.Bytes(), expected);
}

TEST(GraphExchange, ThreeLinksBetweenTwoPartsMakeOneEdge) {
  std::vector<std::uint8_t> page = bytesOf({0x01, 0x10, 0x04, 0x20, 2, 0, 0, 0, 0, 0, 0, 0});
  for (double v : {10.0, 20.0, 30.0, 40.0}) appendDouble(page, v);
  appendInt(page, 2);  // two links listed under the first part
  appendInt(page, 1);
  appendInt(page, 1);
  appendInt(page, 1);  // one under the second part, back to the first
  appendInt(page, 0);
  CMemFile in(page);
  Graph g(700, 500);
  g.Load(in);
  const Graph::Node* a = g.GetHead();
  const Graph::Edge* edge = g.EdgeBetween(a, a->next);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->next, nullptr);
  EXPECT_EQ(a->next->edges, nullptr);
  // The weight counts the links in both directions: two from the first part and one back make 3.
  EXPECT_DOUBLE_EQ(edge->weight, 3.0);
  // Rest lengths: (10 - w) x W / 35 + W / 7.
  const double W = g.GetWidth();
  // With W = 700 this is (10 - 3) x 20 + 100 = 240, and without an edge 10 x 20 + 100 = 300, so
  // linked parts come to rest closer together.
  EXPECT_NEAR((10 - edge->weight) * (W / 3.5 / 10) + W / 7, 12 * W / 35, 1e-9);
  EXPECT_NEAR(10 * (W / 3.5 / 10) + W / 7, 3 * W / 7, 1e-9);
}

TEST(GraphExchange, AnIndexNamingNoNodeJoinsNothing) {
  std::vector<std::uint8_t> page = bytesOf({0x01, 0x10, 0x04, 0x20, 2, 0, 0, 0, 0, 0, 0, 0});
  for (double v : {10.0, 20.0, 30.0, 40.0}) appendDouble(page, v);
  // Two nodes leave 0 and 1 as usable indexes. One entry lies below that range and one above it;
  // both are skipped and the rest of the record is still read.
  appendInt(page, 2);
  appendInt(page, -1);
  appendInt(page, 7);
  appendInt(page, 0);
  CMemFile in(page);
  Graph g(700, 500);
  g.Load(in);
  EXPECT_EQ(g.GetNodeCount(), 2);
  EXPECT_EQ(g.GetHead()->edges, nullptr);
  EXPECT_EQ(g.GetHead()->next->edges, nullptr);
}

TEST(GraphExchange, WrongMagicGivesAnEmptyGraph) {
  auto page = twoPartRecord();
  page[0] = 0;
  CMemFile in(page);
  Graph g(700, 500);
  g.Load(in);
  EXPECT_EQ(g.GetNodeCount(), 0);
  // Arranging a graph without nodes gives 0, the same answer as a run that settles.
  EXPECT_EQ(g.Arrange(), 0);
}

TEST(GraphExchange, DamagedRecordsNeverCrash) {
  const auto page = twoPartRecord();
  tvk_test::Mutator mutator(std::string(page.begin(), page.end()), 31);
  for (int i = 0; i < 300; ++i) {
    const std::string bad = mutator.Next();
    CMemFile in(std::vector<std::uint8_t>(bad.begin(), bad.end()));
    Graph g(700, 500);
    g.Load(in);
    // Damage may hit the count itself, so the number of nodes made must stay within the two that
    // the undamaged record holds.
    EXPECT_LE(g.GetNodeCount(), 2);
  }
}

TEST(GraphRelax, TwoCloseUnlinkedNodesDivergeInTheFirstRound) {
  Graph g(2400, 1600);
  g.AddNode("0");
  g.AddNode("1");
  g.GetHead()->x = 1195;
  g.GetHead()->y = 800;
  g.GetHead()->next->x = 1205;
  g.GetHead()->next->y = 800;
  EXPECT_EQ(g.Relax(2), 1);
  // (3W/7 - 10) / 10 x 10 / 2, the pair force of the first round.
  EXPECT_NEAR(g.GetLastMaxForce(), (3 * 2400.0 / 7 - 10) / 2, 1e-9);
  EXPECT_GT(g.GetLastMaxForce(), 500);
}

TEST(GraphRelax, BoundaryPushesBackInward) {
  Graph g(1000, 1000);
  g.AddNode("0");
  g.GetHead()->x = -5;
  g.GetHead()->y = 500;
  g.Relax(1);
  EXPECT_GT(g.GetHead()->x, -5);
}

TEST(GraphArrange, OnePartSettlesInsideTheArea) {
  Graph g(720, 480, [] { return 16383; });
  g.AddNode("0");
  EXPECT_EQ(g.Arrange(), 0);
  EXPECT_NEAR(g.GetHead()->x, 360, 72);
  EXPECT_NEAR(g.GetHead()->y, 240, 72);
}

TEST(GraphArrange, TwoUnlinkedPartsSettleNearTheirRestLength) {
  int k = 0;
  const int sequence[4] = {0, 32767, 9000, 20000};
  // The generator walks through the four numbers again and again, so the run repeats exactly. It
  // holds k by reference, so k must outlive the graph.
  Graph g(1000, 700, [&] { return sequence[k++ % 4]; });
  g.AddNode("0");
  g.AddNode("1");
  EXPECT_EQ(g.Arrange(), 0);
  const Graph::Node* a = g.GetHead();
  const Graph::Node* b = a->next;
  const double d = std::hypot(a->x - b->x, a->y - b->y);
  // The rest length is about 428.6, and the test asks for 80 percent of it, about 343, because the
  // borders also push the parts inward.
  EXPECT_GT(d, 3 * 1000.0 / 7 * 0.8);
  for (const Graph::Node* n : {a, b}) {
    EXPECT_GT(n->x, 0);
    EXPECT_LT(n->x, 1000);
    EXPECT_GT(n->y, 0);
    EXPECT_LT(n->y, 700);
  }
}

}  // namespace

// A spring load's helix drawn into an offscreen OpenGL context and read back: blue along its
// anchors, none once its 3-D representation is switched off (its arrows stay), and a move of
// the anchors by 1e-6 or less recompiles nothing.
#include "addin/model/load.h"
#include "addin/model/part.h"
#include "addin/tests/model_fixtures.h"
#include "lumetra/glshapes.h"
#include "offscreen_view.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

using namespace torvik_10102006;
using namespace tvk_model_test;

namespace {

constexpr int kSize = 64;
// Half the width of the square of the assembly the image shows (metres).
constexpr double kHalfView = 0.1;

class SpringDrawingTest : public ModelTest {
 protected:
  void SetUp() override
  {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    gl = tvk_gl_test::OffscreenView(kSize, kSize, -kHalfView, kHalfView, -kHalfView, kHalfView);
    ASSERT_TRUE(gl->ok()) << gl->error();
    glEnable(GL_DEPTH_TEST);
    Clear();
    for (const wchar_t* name : {L"Bâti", L"Piston"}) {
      auto* part = static_cast<CPart*>(mechanism->GetParts().Add(std::make_shared<CPart>()));
      part->SetName(name);
      part->SetComponentName(std::wstring(name) + L"-1");
      parts.push_back(part);
    }
    // Anchors A = (-0.06, 0, 0) and B = (0.06, 0, 0); a spring of De 20 mm, d 2 mm, 10 turns.
    assembly.entities[L"A@Bâti-1"] = EntityGeometry{};
    assembly.pointResults = {{-0.06, 0.0, 0.0}, {0.06, 0.0, 0.0}};
    auto held = std::make_shared<CLoad>();
    load = held.get();
    mechanism->GetLoads().Add(held);
    load->SetKind(56, FALSE);
    spring = dynamic_cast<CRessortVarData*>(load->GetData());
    ASSERT_NE(spring, nullptr);
    spring->SetComponents({parts[0], parts[1]});
    // Two anchors the model places where the verification found them.
    spring->SetAnchorEntityNames({L"A@Bâti-1", L"B@Piston-1"});
    assembly.attachmentFound = true;
    assembly.attachment.a = {-0.06, 0.0, 0.0};
    assembly.attachment.b = {0.06, 0.0, 0.0};
    assembly.attachment.direction = {0.0, 0.0, 1.0};
    spring->SetCharacteristic(0, 0.1, 1000.0);
    spring->SetDrawingValues(1, 0, 0, 0xFF0000, 0.02, 0.002, 10, 20);
    load->Verify();
  }
  static void Clear()
  {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Blue pixels of the image row through y = 0 between A and B.
  int BlueAlongAB() const
  {
    int blue = 0;
    for (int x = kSize / 5; x < kSize - kSize / 5; ++x) {
      const lumetra_offscreen::Pixel p = gl->pixel(x, kSize / 2);
      blue += p.b > 100 && p.r < 50 && p.g < 50 ? 1 : 0;
    }
    return blue;
  }

  std::unique_ptr<lumetra_offscreen::OffscreenGL> gl;
  std::vector<CPart*> parts;
  CLoad* load = nullptr;
  CRessortVarData* spring = nullptr;
};

}  // namespace

TEST_F(SpringDrawingTest, TheHelixIsDrawnInItsColourAlongItsAnchors)
{
  ASSERT_NE(spring->GetSpring(), nullptr);
  spring->DrawRepresentation(0, FALSE, -1);
  glFinish();
  EXPECT_GT(BlueAlongAB(), 10);
  // Highlighted: green.
  Clear();
  spring->DrawRepresentation(0, TRUE, -1);
  glFinish();
  EXPECT_EQ(BlueAlongAB(), 0);
  const lumetra_offscreen::Pixel centre = gl->pixel(kSize / 2 + 3, kSize / 2);
  EXPECT_EQ(centre.r, 0);
  EXPECT_EQ(centre.b, 0);
}

TEST_F(SpringDrawingTest, WithoutItsThreeDRepresentationOnlyTheArrowsStay)
{
  spring->SetDrawingValues(0, 0, 0, 0xFF0000, 0.02, 0.002, 10, 20);
  load->Verify();
  EXPECT_EQ(spring->GetSpring(), nullptr);
  spring->DrawRepresentation(0, FALSE, -1);
  glFinish();
  EXPECT_EQ(BlueAlongAB(), 0);
  CLoadSymbolLists lists;
  spring->BuildDisplayLists(lists, 0.01);
  EXPECT_TRUE(lists[0] && lists[1]);
}

// The helix is drawn as the view shows the model: filled tubes when shaded, their edges in
// wires otherwise, as the belt is; a change of the view's mode builds it again.
TEST_F(SpringDrawingTest, TheHelixTakesTheViewsDisplayMode)
{
  for (const int mode : {0, 1, 0}) {
    mechanism->DrawAll(mode, nullptr);
    ASSERT_NE(spring->GetSpring(), nullptr) << mode;
    EXPECT_EQ(spring->GetSpring()->GetShadedMode(), mode);
  }
}

TEST_F(SpringDrawingTest, AMoveOfAMicrometreOrLessRecompilesNothing)
{
  spring->DrawRepresentation(0, FALSE, -1);
  const unsigned compiled = spring->GetSpring()->CompileCount();
  assembly.attachment.b = {0.06 + 5e-7, 0.0, 0.0};
  spring->DrawRepresentation(0, FALSE, -1);
  EXPECT_EQ(spring->GetSpring()->CompileCount(), compiled);
  assembly.attachment.b = {0.07, 0.0, 0.0};
  spring->DrawRepresentation(0, FALSE, -1);
  EXPECT_EQ(spring->GetSpring()->CompileCount(), compiled + 1);
  EXPECT_NEAR(spring->GetSpring()->GetLength(), 0.13, 1e-12);
}

// Anchored on two entities the CAD model can place, the helix follows them as the parts move
// (a simulation moves the components, not the verified anchors), turned so that the first
// entity's reference direction is its second axis; the stored anchors stay as verified.
TEST_F(SpringDrawingTest, TheHelixFollowsItsAnchorsWhereTheModelHasThemNow)
{
  spring->SetAnchorEntityNames({L"A@Bâti-1", L"B@Piston-1"});
  assembly.attachmentFound = true;
  assembly.attachment.a = {-0.06, 0.0, 0.0};
  assembly.attachment.b = {0.06, 0.0, 0.0};
  assembly.attachment.direction = {0.0, 0.0, 2.0};
  load->Verify();
  ASSERT_NE(spring->GetSpring(), nullptr);
  const CTvkPoint3d verifiedB = spring->GetAnchorPoint(1);

  struct Case {
    std::array<double, 3> b;
    double length;
  };
  for (const Case& c : {Case{{0.06, 0.0, 0.0}, 0.12}, Case{{0.06, 0.05, 0.0}, 0.13}, Case{{0.02, 0.0, 0.0}, 0.08}}) {
    assembly.attachment.b = c.b;
    Clear();
    spring->DrawRepresentation(0, FALSE, -1);
    glFinish();
    EXPECT_NEAR(spring->GetSpring()->GetLength(), c.length, 1e-12);
    const auto& m = spring->GetSpring()->GetMatrix();
    // The axis (third column) along AB, the reference direction (second column) along z.
    EXPECT_NEAR(m[2][0], (c.b[0] + 0.06) / c.length, 1e-12);
    EXPECT_NEAR(m[2][1], c.b[1] / c.length, 1e-12);
    EXPECT_NEAR(m[1][2], 1.0, 1e-12);
    EXPECT_NEAR(m[3][0], -0.06, 1e-12);
  }
  // Shortened to B = (0.02, 0, 0): no blue beyond it, at x = 0.06.
  const int beyond = static_cast<int>((0.06 + kHalfView) / (2 * kHalfView) * kSize);
  const lumetra_offscreen::Pixel p = gl->pixel(beyond, kSize / 2);
  EXPECT_FALSE(p.b > 100 && p.r < 50 && p.g < 50);
  EXPECT_EQ((spring->GetAnchorPoint(1) - verifiedB).GetLength(), 0.0);

  // A model that cannot place them draws nothing, and the helix is not moved.
  assembly.attachmentFound = false;
  Clear();
  spring->DrawRepresentation(0, FALSE, -1);
  glFinish();
  EXPECT_EQ(BlueAlongAB(), 0);
  EXPECT_NEAR(spring->GetSpring()->GetLength(), 0.08, 1e-12);
}

// Anchors that cannot be had take the helix away: fewer than two names build none and leave
// the drawing ready; two that the model cannot read clear the drawing-ready flag too, until
// the drawing is set again.
TEST_F(SpringDrawingTest, AMissingOrUnreadableAnchorTakesTheHelixAway)
{
  ASSERT_NE(spring->GetSpring(), nullptr);
  spring->SetAnchorEntityNames({L"A@Bâti-1"});
  spring->BuildRepresentation();
  EXPECT_EQ(spring->GetSpring(), nullptr);
  EXPECT_TRUE(spring->IsDrawingReady());
  spring->SetAnchorEntityNames({L"A@Bâti-1", L"B@Piston-1"});
  assembly.attachmentFound = false;
  spring->BuildRepresentation();
  EXPECT_EQ(spring->GetSpring(), nullptr);
  EXPECT_FALSE(spring->IsDrawingReady());
  spring->DrawRepresentation(0, FALSE, -1);
  glFinish();
  EXPECT_EQ(BlueAlongAB(), 0);
  assembly.attachmentFound = true;
  spring->SetDrawingValues(1, 0, 0, 0xFF0000, 0.02, 0.002, 10, 20);
  spring->BuildRepresentation();
  EXPECT_TRUE(spring->IsDrawingReady());
  EXPECT_NE(spring->GetSpring(), nullptr);
}

// A helix needs anchors more than a micrometre apart (its frame along AB divides by their
// distance) and a wire, a coil and a turn; without them the spring keeps its plain symbol, and
// anchors too close keep its drawing ready for the next ones.
TEST_F(SpringDrawingTest, NoHelixForAnchorsTogetherOrWithoutWireCoilOrTurns)
{
  struct Case {
    const char* what;
    double gap;  // B's distance from A = (0.01, 0, 0) along x
    double outer, wire;
    int turns;
    bool ready, helix;
  };
  const Case cases[] = {
      {"anchors together", 0.0, 0.02, 0.002, 10, true, false},
      {"anchors half a micrometre apart", 5e-7, 0.02, 0.002, 10, true, false},
      {"anchors two micrometres apart", 2e-6, 0.02, 0.002, 10, true, true},
      {"no wire", 0.05, 0.02, 0.0, 10, false, false},
      {"no coil", 0.05, 0.002, 0.002, 10, false, false},
      {"no turn", 0.05, 0.02, 0.002, 0, false, false},
      {"fewer turns than none", 0.05, 0.02, 0.002, -3, true, false},
  };
  for (const Case& c : cases) {
    assembly.attachment.a = {0.01, 0.0, 0.0};
    assembly.attachment.b = {0.01 + c.gap, 0.0, 0.0};
    spring->SetDrawingValues(1, 0, 0, 0xFF0000, c.outer, c.wire, c.turns, 20);
    load->Verify();
    EXPECT_EQ(spring->IsDrawingReady(), c.ready) << c.what;
    EXPECT_EQ(spring->GetSpring() != nullptr, c.helix) << c.what;
    if (c.helix) {
      EXPECT_NEAR(spring->GetSpring()->GetLength(), c.gap, 1e-15) << c.what;
      continue;
    }
    Clear();
    spring->DrawRepresentation(0, FALSE, -1);
    glFinish();
    EXPECT_EQ(BlueAlongAB(), 0) << c.what;
    if (c.gap > 1e-6) {
      CLoadSymbolLists lists;
      spring->BuildDisplayLists(lists, 0.01);
      EXPECT_TRUE(lists[0] && lists[1]) << c.what;
    }
  }
}

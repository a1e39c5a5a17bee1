// The belt of the belt example drawn into an offscreen OpenGL context and read back: a belt
// link by objects on the two pulleys' sides, highlighted, shows green on the outer strand its
// type picks, at that strand's middle, and nothing on the other, whichever side was picked
// first.
#include "addin/linksloads/linkkinds.h"
#include "addin/model/constructor.h"
#include "addin/model/link.h"
#include "cad_fixtures.h"
#include "offscreen_view.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tvk_model_test {
namespace {

constexpr int kSize = 128;
// The image shows x from -0.05 to 0.35 m and y from -0.2 to 0.2 m.
constexpr double kLeft = -0.05, kBottom = -0.2, kWidth = 0.4;

// Pulleys of radii R = 0.1 and r = 0.05 m, centres D = 0.3 m apart: the outer strands touch
// them at the angle acos((R - r) / D) from the line of centres, their middles are at
// x = ((R + r) cos a + D) / 2, y = +-(R + r) sin a / 2.
const double kAngle = std::acos(0.05 / 0.3);
const double kMiddleX = (0.15 * std::cos(kAngle) + 0.3) / 2;
const double kMiddleY = 0.15 * std::sin(kAngle) / 2;

class BeltGLTest : public ExampleModelFixture {
 protected:
  void SetUp() override
  {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    gl = tvk_gl_test::OffscreenView(kSize, kSize, kLeft, kLeft + kWidth, kBottom, kBottom + kWidth);
    ASSERT_TRUE(gl->ok()) << gl->error();
    Open("belt");
    CTvkConstructor(&mechanism).BuildAll(true);
    names = {Mark("Poulie1-1", "side"), Mark("Poulie2-1", "side")};
    belt = static_cast<CLink*>(mechanism.GetLinks().Add(std::make_shared<CLink>()));
    belt->SetKind(60, FALSE);
    belt->SetName(L"Lien souple3");
    belt->SetPart(0, Part(1));
    belt->SetPart(1, Part(2));
    data = static_cast<CCourroieData*>(belt->GetData());
    data->SetDefinitionMode(1);
  }
  // Draws the belt of that type, highlighted, on black; the second pulley's side named first
  // when asked (the order of picking).
  void Draw(int type, bool secondFirst = false)
  {
    data->SetEntityNames(secondFirst ? std::vector<std::wstring>{names[1], names[0]} : names);
    data->SetBeltType(type);
    belt->Verify();
    ASSERT_NE(data->GetBelt(), nullptr);
    belt->SetHighlighted(TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    belt->BuildSymbol(-1);
    glFinish();
  }
  // Whether a pixel of that colour lies within a pixel of the point (metres); pure green
  // by default.
  bool ColourNear(double x, double y, lumetra_offscreen::Pixel colour = {0, 255, 0}) const
  {
    const int px = static_cast<int>((x - kLeft) / kWidth * kSize);
    const int py = static_cast<int>((y - kBottom) / kWidth * kSize);
    for (int i = px - 1; i <= px + 1; ++i) {
      for (int j = py - 1; j <= py + 1; ++j) {
        const lumetra_offscreen::Pixel p = gl->pixel(i, j);
        if (p.r == colour.r && p.g == colour.g && p.b == colour.b) return true;
      }
    }
    return false;
  }

  std::unique_ptr<lumetra_offscreen::OffscreenGL> gl;
  CLink* belt = nullptr;
  CCourroieData* data = nullptr;
  std::vector<std::wstring> names;  // the pulleys' sides, first pulley first
};

}  // namespace

TEST_F(BeltGLTest, TheHighlightedBeltIsGreenAlongTheOuterStrandOfItsType)
{
  struct Case {
    int type;  // "A" or "D"
    double side;
    bool secondFirst;
  };
  for (const Case& c : {Case{1, -1.0, false}, Case{8, 1.0, false}, Case{1, -1.0, true}}) {
    SCOPED_TRACE(c.type * 10 + (c.secondFirst ? 1 : 0));
    Draw(c.type, c.secondFirst);
    EXPECT_TRUE(ColourNear(kMiddleX, c.side * kMiddleY));
    EXPECT_FALSE(ColourNear(kMiddleX, -c.side * kMiddleY));
  }
}

TEST_F(BeltGLTest, NotHighlightedTheBeltTakesItsOwnColour)
{
  Draw(1);
  belt->SetHighlighted(FALSE);
  glClear(GL_COLOR_BUFFER_BIT);
  belt->BuildSymbol(-1);
  glFinish();
  EXPECT_FALSE(ColourNear(kMiddleX, -kMiddleY));
  EXPECT_TRUE(ColourNear(kMiddleX, -kMiddleY, {192, 192, 192}));  // light grey 12632256
}

}  // namespace tvk_model_test

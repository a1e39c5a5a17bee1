// Display lists drawn into an offscreen OpenGL context and read back, one case a row: a
// surface kind left open is a line strip at half alpha; 0x0000FF is pure red (red in the
// low byte); a hidden list draws nothing and leaves the matrix stack as it was; a cleared list
// keeps its placement; a primitive drawn with at most 2 of its 5 points draws one segment.
#include "addin/services/displaylist.h"
#include "addin/services/vector_display.h"
#include "offscreen_view.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace torvik_10102006;

namespace {

constexpr int kSize = 64;

// A point of the square [-1, 1]² the image shows, and the colour expected about it.
struct Probe {
  double x, y;
  int red, green, blue;
};

struct Case {
  const char* name;
  std::function<void()> draw;
  std::vector<Probe> probes;
};

class DisplayListGl : public ::testing::Test {
 protected:
  void SetUp() override
  {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    gl = tvk_gl_test::OffscreenView(kSize, kSize, -1, 1, -1, 1);
    ASSERT_TRUE(gl->ok()) << gl->error();
    // Half alpha shows as half the colour over black.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  // The brightest pixel within a pixel of the point (a one-pixel line may fall beside it).
  lumetra_offscreen::Pixel Around(double x, double y) const
  {
    const int px = static_cast<int>((x + 1) / 2 * kSize), py = static_cast<int>((y + 1) / 2 * kSize);
    lumetra_offscreen::Pixel best{0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int cx = std::clamp(px + dx, 0, kSize - 1), cy = std::clamp(py + dy, 0, kSize - 1);
        const lumetra_offscreen::Pixel p = gl->pixel(cx, cy);
        if (p.r + p.g + p.b > best.r + best.g + best.b) best = p;
      }
    }
    return best;
  }

  std::unique_ptr<lumetra_offscreen::OffscreenGL> gl;
};

// A list of one primitive through the points, ended with the kind (none: left open).
std::unique_ptr<CDisplayList> List(const std::vector<std::array<double, 2>>& points, int kind = -1)
{
  auto list = std::make_unique<CDisplayList>();
  list->BeginPrimitive(static_cast<int>(points.size()));
  for (const auto& p : points) list->AddPoint(p[0], p[1], 0);
  if (kind >= 0) list->EndPrimitive(kind);
  return list;
}

}  // namespace

TEST_F(DisplayListGl, EachCaseDrawsWhatItsPixelsShow)
{
  // Three sides of a square; the fourth, from (0.5, 0.5) back to (-0.5, 0.5), is drawn only
  // by a closed loop.
  const std::vector<std::array<double, 2>> sides = {{-0.5, 0.5}, {-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}};
  const auto strip = List(sides, 3);
  const auto loop = List(sides, 0);
  auto hidden = List(sides);
  hidden->SetVisible(false);
  // Placed 0.5 to the right, cleared, then refilled with a vertical segment at x = 0.
  auto placed = List({{-0.8, 0}, {0.8, 0}});
  Matrix16 right = IdentityMatrix();
  right[12] = 0.5;
  placed->SetMatrix(right);
  placed->Clear();
  placed->AddPoint(0, -0.5, 0);
  placed->AddPoint(0, 0.5, 0);
  // Five points along a zigzag: (-0.8, 0) (-0.4, 0.5) (0, 0) (0.4, 0.5) (0.8, 0).
  CLaf zigzag;
  CLaf2 movedZigzag;
  for (int i = 0; i < 5; ++i) {
    zigzag.AddPoint(-0.8 + 0.4 * i, i % 2 == 0 ? 0.0 : 0.5, 0);
    movedZigzag.AddPoint(-0.8 + 0.4 * i, i % 2 == 0 ? 0.0 : 0.5, 0);
  }
  Matrix16 down = IdentityMatrix();
  down[13] = -0.5;
  movedZigzag.SetMatrix(down);

  const Case cases[] = {
      {"kind 3: an open strip at half alpha",
       [&] { strip->Draw(1, 1, 1, false); },
       {{-0.5, 0, 128, 128, 128}, {0, -0.5, 128, 128, 128}, {0, 0.5, 0, 0, 0}}},
      {"kind 0: a closed loop, opaque",
       [&] { loop->Draw(1, 1, 1, false); },
       {{-0.5, 0, 255, 255, 255}, {0, 0.5, 255, 255, 255}}},
      {"0x0000FF: pure red",
       [&] { loop->DrawPacked(0x0000FF, false); },
       {{-0.5, 0, 255, 0, 0}, {0.5, 0, 255, 0, 0}}},
      {"0xFF0000: pure blue",
       [&] { loop->DrawPacked(0xFF0000, false); },
       {{-0.5, 0, 0, 0, 255}}},
      {"hidden: nothing",
       [&] { hidden->DrawPacked(0xFFFFFF, false); },
       {{-0.5, 0, 0, 0, 0}, {0, -0.5, 0, 0, 0}}},
      {"cleared: refilled where the placement puts it",
       [&] { placed->DrawPacked(0xFFFFFF, false); },
       {{0.5, 0.25, 255, 255, 255}, {0, 0.25, 0, 0, 0}, {-0.6, 0, 0, 0, 0}}},
      {"CLaf: 2 of 5 points, one segment",
       [&] { zigzag.Draw(0xFFFFFF, false, 2); },
       {{-0.6, 0.25, 255, 255, 255}, {-0.2, 0.25, 0, 0, 0}, {0.6, 0.25, 0, 0, 0}}},
      {"CLaf: all 5 points",
       [&] { zigzag.Draw(0xFFFFFF, false, 5); },
       {{-0.6, 0.25, 255, 255, 255}, {-0.2, 0.25, 255, 255, 255}, {0.6, 0.25, 255, 255, 255}}},
      {"CLaf2: 2 of 5 points under its placement",
       [&] { movedZigzag.Draw(0x00FF00, false, 2); },
       {{-0.6, -0.25, 0, 255, 0}, {-0.2, -0.25, 0, 0, 0}, {-0.6, 0.25, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    c.draw();
    glFinish();
    // Whatever it draws, the model-view matrix and its stack are as they were.
    GLint after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
    EXPECT_EQ(after, depth) << c.name;
    GLdouble matrix[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, matrix);
    EXPECT_EQ(matrix[12], 0.0) << c.name;
    EXPECT_EQ(matrix[13], 0.0) << c.name;
    for (const Probe& p : c.probes) {
      const lumetra_offscreen::Pixel seen = Around(p.x, p.y);
      EXPECT_NEAR(seen.r, p.red, 2) << c.name << " at " << p.x << ", " << p.y;
      EXPECT_NEAR(seen.g, p.green, 2) << c.name << " at " << p.x << ", " << p.y;
      EXPECT_NEAR(seen.b, p.blue, 2) << c.name << " at " << p.x << ", " << p.y;
    }
  }
}

// A trajectory's drawing read back from an offscreen OpenGL context, one case a row, on the
// four-bar's kinematic study computed by the solver (the coupler's centre of gravity seen
// from the frame): the polyline's points and the arrows each display switch draws, the arrows
// where the vector table and the scale put them (the X acceleration along X, |X| long), none
// below a scale of 1e-10, the shown one in green.
#include "addin/model/collections.h"
#include "addin/model/part.h"
#include "addin/model/trajectory.h"
#include "addin/services/dyn_params.h"
#include "shared/tables/tvktable.h"
#include "four_bar_kinematic_fixture.h"
#include "offscreen_view.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tvk_model_test {
namespace {

constexpr std::uint32_t kLine = 0x0000FF;     // red
constexpr std::uint32_t kVectors = 0xFF0000;  // blue
constexpr double kPixelsPerMetre = 800.0;

using Point = std::array<double, 2>;
struct Segment {
  Point a, b;
};

double Distance(const Point& p, const Segment& s)
{
  const double dx = s.b[0] - s.a[0], dy = s.b[1] - s.a[1];
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p[0] - s.a[0]) * dx + (p[1] - s.a[1]) * dy) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p[0] - s.a[0] - t * dx, p[1] - s.a[1] - t * dy);
}

double Distance(const Point& p, const std::vector<Segment>& segments)
{
  double best = 1e9;
  for (const Segment& s : segments) best = std::min(best, Distance(p, s));
  return best;
}

class TrajectoryDrawing : public FourBarKinematicTest {
 protected:
  void SetUp() override
  {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    RunKinematicStudy();
    mechanism->SetResultsValid(TRUE);
    auto held = std::make_shared<CTrajectory>();
    trajectory = held.get();
    trajectory->SetPart(Part(L"Bielle"));
    trajectory->SetReferencePart(Part(L"Bati"));
    trajectory->SetPoint(Part(L"Bielle")->GetCentreOfGravity());
    trajectory->SetColour(kLine);
    trajectory->SetVectorColour(kVectors);
    mechanism->GetTrajectories().AddItem(held);
    trajectory->Register(TRUE);
    // The picture: the curve and every arrow of the cases with a margin, 800 pixels a metre.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (auto [field, scale] : {std::pair{CTrajectory::kVelocity, 0.1}, std::pair{CTrajectory::kAccelerationX, 0.01}}) {
      Use(field, scale);
      for (int k = 0; k < 37; ++k) {
        for (const Point& p : {Position(k), Tip(k)}) {
          x0 = std::min(x0, p[0]), y0 = std::min(y0, p[1]), x1 = std::max(x1, p[0]), y1 = std::max(y1, p[1]);
        }
      }
    }
    origin = {x0 - 0.02, y0 - 0.02};
    const int width = static_cast<int>((x1 - x0 + 0.04) * kPixelsPerMetre);
    const int height = static_cast<int>((y1 - y0 + 0.04) * kPixelsPerMetre);
    gl = tvk_gl_test::OffscreenView(width, height, origin[0], origin[0] + width / kPixelsPerMetre, origin[1],
                                    origin[1] + height / kPixelsPerMetre);
    ASSERT_TRUE(gl->ok()) << gl->error();
  }
  void TearDown() override { CDynParams::Get() = CDynParams(); }
  CPart* Part(const std::wstring& name)
  {
    return dynamic_cast<CPart*>(mechanism->GetParts().FindByName(name, FALSE));
  }
  void Use(std::int32_t field, double scale)
  {
    trajectory->SetFieldType(field);
    trajectory->SetScale(scale);
    trajectory->OnModified();
    trajectory->UpdateDisplay();
  }
  // Position k in metres (the frame is fixed: its placement is the identity).
  Point Position(int k)
  {
    const double* r = trajectory->GetPositionTable()->GetRecord(k);
    return {r[1], r[2]};
  }
  // Where the vector table and the scale put the tip of arrow k.
  Point Tip(int k)
  {
    const double* v = trajectory->GetVectorTable()->GetRecord(k);
    const Point p = Position(k);
    return {p[0] + trajectory->GetScale() * v[1], p[1] + trajectory->GetScale() * v[2]};
  }
  Point Pixel(const Point& p) const
  {
    return {(p[0] - origin[0]) * kPixelsPerMetre, (p[1] - origin[1]) * kPixelsPerMetre};
  }
  // The segments of arrow k as drawn, in pixels.
  std::vector<Segment> ArrowSegments(int k)
  {
    std::vector<Segment> segments;
    const CDisplayList* arrow = trajectory->GetArrows().GetAt(k);
    if (arrow == nullptr) return segments;
    for (int i = 0; i < arrow->GetPrimitiveCount(); ++i) {
      const CLaf& primitive = arrow->GetPrimitive(i);
      const auto& q = primitive.points;
      for (std::size_t j = 0; j < q.size(); ++j) {
        if (j + 1 == q.size() && primitive.mode != CLaf::kLineLoop) break;
        const auto& a = q[j];
        const auto& b = q[(j + 1) % q.size()];
        segments.push_back({Pixel({a[0], a[1]}), Pixel({b[0], b[1]})});
      }
    }
    return segments;
  }
  // A pixel within r of p whose colour is the COLORREF's within 40 on each channel.
  bool ColourNear(const Point& p, int r, std::uint32_t colour) const
  {
    const int red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        const int x = static_cast<int>(p[0]) + dx, y = static_cast<int>(p[1]) + dy;
        if (x < 0 || y < 0 || x >= gl->width() || y >= gl->height()) continue;
        const lumetra_offscreen::Pixel c = gl->pixel(x, y);
        if (std::abs(c.r - red) <= 40 && std::abs(c.g - green) <= 40 && std::abs(c.b - blue) <= 40) return true;
      }
    }
    return false;
  }

  // The pixels of the COLORREF's colour within 40 on each channel.
  int CountColour(std::uint32_t colour) const
  {
    const int red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    const std::vector<std::uint8_t> rgb = gl->readRgbTopDown();
    int count = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
      count += std::abs(rgb[i] - red) <= 40 && std::abs(rgb[i + 1] - green) <= 40 && std::abs(rgb[i + 2] - blue) <= 40;
    }
    return count;
  }

  CTrajectory* trajectory = nullptr;
  Point origin{};
  std::unique_ptr<lumetra_offscreen::OffscreenGL> gl;
};

}  // namespace

TEST_F(TrajectoryDrawing, EachDisplaySwitchDrawsItsPointsAndArrows)
{
  struct Case {
    const char* name;
    // The display switches: the player open, "Affichage dynamique", "Isolés", "Seuls",
    // "Affichage champs".
    int simulation, dynamic, isolated, alone, fields;
    std::int32_t field;
    double scale;
    int position, shown;
    // What is drawn: the polyline's first points, the arrows first to end - 1.
    int points, firstArrow, endArrow;
  };
  const Case cases[] = {
      {"velocity at scale 0.1", 0, 0, 0, 0, 1, CTrajectory::kVelocity, 0.1, -1, -1, 37, 0, 37},
      {"the shown position's arrow in green", 0, 0, 0, 0, 1, CTrajectory::kVelocity, 0.1, -1, 9, 37, 0, 37},
      {"X acceleration: along X, |X| long", 0, 0, 0, 0, 1, CTrajectory::kAccelerationX, 0.01, -1, -1, 37, 0, 37},
      {"a scale below 1e-10: the polyline alone", 0, 0, 0, 0, 1, CTrajectory::kVelocity, 1e-11, -1, -1, 37, 0, 0},
      {"Affichage dynamique at 20: 21 points", 1, 1, 0, 0, 1, CTrajectory::kFieldNone, 0.1, 20, -1, 21, 0, 0},
      {"Affichage dynamique at 20: 21 arrows", 1, 1, 0, 0, 1, CTrajectory::kVelocity, 0.1, 20, -1, 21, 0, 21},
      {"Isolés with Affichage champs at 20: its arrow only", 1, 0, 1, 0, 1, CTrajectory::kVelocity, 0.1, 20, 20,
       21, 20, 21},
      {"Seuls: the arrows without the polyline", 1, 0, 0, 1, 1, CTrajectory::kVelocity, 0.1, 20, -1, 0, 0, 37},
      {"the player without Affichage champs: no arrow", 1, 0, 0, 0, 0, CTrajectory::kVelocity, 0.1, 20, -1, 37, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDynParams& params = CDynParams::Get();
    params.simulation = c.simulation;
    params.dynamicTrajectories = c.dynamic;
    params.unitTrajectoryFields = c.isolated;
    params.trajectoryFieldsOnly = c.alone;
    params.trajectoryFieldsShown = c.fields;
    Use(c.field, c.scale);
    trajectory->ShowPosition(c.shown);
    ASSERT_EQ(trajectory->GetShownPosition(), c.shown);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    trajectory->Render(c.position);
    glFinish();

    std::vector<Segment> line, drawnArrows;
    for (int k = 0; k + 1 < c.points; ++k) line.push_back({Pixel(Position(k)), Pixel(Position(k + 1))});
    for (int k = c.firstArrow; k < c.endArrow; ++k) {
      const auto segments = ArrowSegments(k);
      drawnArrows.insert(drawnArrows.end(), segments.begin(), segments.end());
    }
    // The polyline: the middle of each chord drawn is red where no arrow covers it (the
    // velocity's arrows lie along the chords); the middle of each chord left out shows no red
    // where no drawn chord passes.
    int seen = 0, absent = 0;
    for (int k = 0; k + 1 < 37; ++k) {
      const Point middle = Pixel({(Position(k)[0] + Position(k + 1)[0]) / 2, (Position(k)[1] + Position(k + 1)[1]) / 2});
      if (k + 1 < c.points) {
        if (Distance(middle, drawnArrows) < 3) continue;
        EXPECT_TRUE(ColourNear(middle, 1, kLine)) << "chord " << k;
        ++seen;
      } else if (Distance(middle, line) > 3) {
        EXPECT_FALSE(ColourNear(middle, 1, kLine)) << "chord " << k;
        ++absent;
      }
    }
    if (c.points > 1 && c.endArrow == c.firstArrow) {
      EXPECT_GT(seen, 0);
    }
    if (c.points < 37) {
      EXPECT_GT(absent, 0);
    }
    // Green only for a shown arrow among those drawn.
    EXPECT_EQ(CountColour(CTrajectory::kShownArrowColour) > 0, c.shown >= c.firstArrow && c.shown < c.endArrow);
    if (trajectory->GetVectorTable() == nullptr) continue;
    // The arrows: each drawn one's tip where the vector table puts it, in the vector colour or
    // green for the shown one, unless an arrow of the other colour crosses it; no colour of
    // an arrow at the tip of one left out.
    int tips = 0, missing = 0;
    for (int k = 0; k < 37; ++k) {
      const Point tip = Pixel(Tip(k));
      const bool drawn = k >= c.firstArrow && k < c.endArrow;
      if (drawn) {
        ASSERT_NE(trajectory->GetArrows().GetAt(k), nullptr) << k;
        const std::uint32_t colour = k == c.shown ? CTrajectory::kShownArrowColour : kVectors;
        if (c.shown >= 0 && k != c.shown && Distance(tip, ArrowSegments(c.shown)) < 3) continue;
        EXPECT_TRUE(ColourNear(tip, 1, colour)) << "arrow " << k;
        ++tips;
      } else if (Distance(tip, drawnArrows) > 3) {
        EXPECT_FALSE(ColourNear(tip, 1, kVectors) || ColourNear(tip, 1, CTrajectory::kShownArrowColour))
            << "arrow " << k;
        ++missing;
      }
    }
    if (c.endArrow > c.firstArrow) {
      EXPECT_GT(tips, 0);
    }
    if (c.endArrow - c.firstArrow < 37) {
      EXPECT_GT(missing, 0);
    }
    // An arrow of the X acceleration lies along X: its tip on the row of its start.
    if (c.field == CTrajectory::kAccelerationX) {
      for (int k = 0; k < 37; ++k) EXPECT_EQ(Tip(k)[1], Position(k)[1]) << k;
    }
  }
}

}  // namespace tvk_model_test

// A trajectory over the model, end to end in cadhost under Xvfb: the README's picture script
// computes the four-bar's kinematic study, adds a trajectory of the coupler's centre of
// gravity seen from the frame with its velocity arrows at scale 0.1 through the dialog, and
// marks the position at t = 0.25 s from "Consulter...". The view shows the coupler curve over
// the model with its 37 arrows, the marked one in green and the others in their own colour.
#include "addin/host/fmview.h"
#include "addin/host/torvik_app.h"
#include "addin/model/mechanism.h"
#include "addin/model/trajectory.h"
#include "addin/services/dyn_params.h"
#include "addin/services/model_context.h"
#include "hosted_four_bar.h"
#include "platform/cadhost/script.h"
#include "platform/cadhost/tests/support.h"
#include "platform/tests/config_home.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

using namespace torvik_10102006;
namespace fs = std::filesystem;

namespace {

struct Rgb {
  int r, g, b;
};

// A pixel of that colour within 40 on each channel (smoothed lines blend at their edges).
bool Near(const QColor& c, const Rgb& colour)
{
  return std::abs(c.red() - colour.r) <= 40 && std::abs(c.green() - colour.g) <= 40 &&
         std::abs(c.blue() - colour.b) <= 40;
}

Rgb FromColorref(std::uint32_t colour)
{
  return {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
          static_cast<int>((colour >> 16) & 0xFF)};
}

// A pixel of the colour within r pixels of p.
bool ColourNear(const QImage& image, const std::array<double, 2>& p, int r, const Rgb& colour)
{
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      const int x = static_cast<int>(std::lround(p[0])) + dx, y = static_cast<int>(std::lround(p[1])) + dy;
      if (image.valid(x, y) && Near(image.pixelColor(x, y), colour)) return true;
    }
  }
  return false;
}

class TrajectoryOverTheModel : public ::testing::Test {
 protected:
  void SetUp() override
  {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    const std::string problem = cadhost_test::GlContextProblem("xcb");
    ASSERT_TRUE(problem.empty()) << problem;
    UseFreshConfigHome();
    host = std::make_unique<cadhost_test::Host>("xcb", false);
    // A copy of the example whose study folder holds the kinematic study's conditions.
    tvk_model_test::OpenHostedFourBar(*host, fs::absolute("trajectory-view"), view, mechanism);
    if (HasFatalFailure()) return;
    // The script writes its picture under docs/pictures, as the README's command does.
    fs::create_directories("docs/pictures");
  }
  // A model point as the view shows it (pixels).
  std::array<double, 2> Pixel(std::array<double, 3> p) const
  {
    TransformPoint(trajectory->GetPlacementMatrix(), p[0], p[1], p[2]);
    const auto shown = host->View()->GetCamera().Project({p[0], p[1], p[2]});
    return {shown[0], shown[1]};
  }
  QImage Frame() const
  {
    host->View()->Redraw();
    QApplication::processEvents();
    return host->View()->Grab();
  }

  std::unique_ptr<cadhost_test::Host> host;
  CFMView* view = nullptr;
  CMechanism* mechanism = nullptr;
  CTrajectory* trajectory = nullptr;
};

}  // namespace

TEST_F(TrajectoryOverTheModel, TheCouplerCurveWithItsArrowsTheMarkedOneInGreen)
{
  // The picture script up to the consultation's closing: the marked position is looked at with
  // the consultation still open.
  std::ifstream whole(TORVIK_SOURCE_DIR "/examples/scripts/torvik-trajectory-picture.txt");
  std::ofstream open("trajectory-picture-open.txt");
  for (std::string line; std::getline(whole, line) && line != "window 17832 close";) open << line << '\n';
  open.close();
  std::ostringstream err;
  ASSERT_EQ(tvk::cadhost::RunScript(*host->window, "trajectory-picture-open.txt", *host->messages, err), 0)
      << err.str();
  ASSERT_EQ(mechanism->GetTrajectories().GetCount(), 1);
  trajectory = dynamic_cast<CTrajectory*>(mechanism->GetTrajectories().GetAt(0));
  ASSERT_NE(trajectory, nullptr);
  EXPECT_EQ(trajectory->GetFieldType(), CTrajectory::kVelocity);
  EXPECT_EQ(trajectory->GetScale(), 0.1);
  EXPECT_EQ(trajectory->GetShownPosition(), 9);
  const CLaf2& curve = trajectory->GetPolyline();
  const CDisplayListArray& arrows = trajectory->GetArrows();
  ASSERT_EQ(curve.GetPointCount(), 37);
  ASSERT_EQ(arrows.GetSize(), 37);
  // The middle of B and C at t = 0.25 s.
  EXPECT_NEAR(curve.points[9][0], 0.158242646, 1e-9);
  EXPECT_NEAR(curve.points[9][1], 0.174727939, 1e-9);

  const QImage image = Frame();

  // The curve alone (the symbols hidden, the player's "Affichage champs" off): each point
  // shows in the trajectory's colour; the centre of gravity at t = 0 lies on the coupler, so
  // the curve is drawn over the model.
  const BOOL symbols = mechanism->SetShowSymbols(FALSE);
  CDynParams& params = CDynParams::Get();
  const CDynParams kept = params;
  params.simulation = 1;
  params.trajectoryFieldsShown = 0;
  const QImage alone = Frame();
  params = kept;
  mechanism->SetShowTrajectories(FALSE);
  const QImage bare = Frame();
  mechanism->SetShowTrajectories(TRUE);
  mechanism->SetShowSymbols(symbols);
  ASSERT_EQ(alone.size(), bare.size());
  const QColor background = bare.pixelColor(2, 2);
  const Rgb line = FromColorref(trajectory->GetColour());
  for (int k = 0; k < 37; ++k) EXPECT_TRUE(ColourNear(alone, Pixel(curve.points[k]), 1, line)) << "point " << k;
  const auto start = Pixel(curve.points[0]);
  EXPECT_NE(bare.pixelColor(static_cast<int>(std::lround(start[0])), static_cast<int>(std::lround(start[1]))),
            background);

  // Every arrow: its tip in the vector colour (the options' one, then another), the marked
  // one's in green; every green pixel of the view lies about the marked arrow.
  const Rgb green = FromColorref(CTrajectory::kShownArrowColour);
  std::vector<std::array<double, 2>> tips;
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  for (int k = 0; k < 37; ++k) {
    const CDisplayList* arrow = arrows.GetAt(k);
    ASSERT_NE(arrow, nullptr) << k;
    // The tip: the arrow's point farthest from where it starts.
    const auto& from = curve.points[static_cast<std::size_t>(k)];
    std::array<double, 3> tip = from;
    double farthest = -1;
    for (int p = 0; p < arrow->GetPrimitiveCount(); ++p) {
      for (const auto& q : arrow->GetPrimitive(p).points) {
        const double d = std::hypot(q[0] - from[0], q[1] - from[1], q[2] - from[2]);
        if (d > farthest) farthest = d, tip = q;
        if (k == 9) {
          const auto shown = Pixel(q);
          left = std::min(left, shown[0]), right = std::max(right, shown[0]);
          top = std::min(top, shown[1]), bottom = std::max(bottom, shown[1]);
        }
      }
    }
    tips.push_back(Pixel(tip));
    // At t = 0.25 s the velocity is 0.638798117 m/s.
    if (k == 9) {
      EXPECT_NEAR(farthest, 0.1 * 0.638798117, 1e-9);
    }
  }
  EXPECT_EQ(trajectory->GetVectorColour(), 0x0000FFu);
  const QImage magenta = [&] {
    trajectory->SetVectorColour(0xFF00FF);
    return Frame();
  }();
  for (const auto& [frame, colour] : {std::pair{&image, 0x0000FFu}, std::pair{&magenta, 0xFF00FFu}}) {
    for (int k = 0; k < 37; ++k) {
      EXPECT_TRUE(ColourNear(*frame, tips[static_cast<std::size_t>(k)], 2, k == 9 ? green : FromColorref(colour)))
          << "arrow " << k << " in " << std::hex << colour;
    }
  }
  int greens = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.green() < 240 || c.red() > 20 || c.blue() > 20) continue;
      ++greens;
      EXPECT_TRUE(x >= left - 3 && x <= right + 3 && y >= top - 3 && y <= bottom + 3) << x << ", " << y;
    }
  }
  EXPECT_GT(greens, 20);
}

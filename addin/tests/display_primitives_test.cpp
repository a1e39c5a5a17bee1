// The drawing builders shared by trajectories and consultation windows: an arrow is as long
// as the scale times the vector and points along it; a trajectory's display keeps one arrow
// entry per position; a primitive keeps its own placement.
#include "addin/services/vector_display.h"
#include "shared/tables/tvktable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace torvik_10102006;

namespace {

// The farthest point of a list along a unit direction from an origin, and the farthest
// distance from that line.
void Extent(const CDisplayList& list, const CTvkPoint3d& origin, const CTvkVector3d& unit, double& along,
            double& across)
{
  along = -std::numeric_limits<double>::infinity();
  across = 0.0;
  for (int k = 0; k < list.GetPrimitiveCount(); ++k) {
    for (const auto& p : list.GetPrimitive(k).points) {
      const double d[3] = {p[0] - origin.x, p[1] - origin.y, p[2] - origin.z};
      const double t = d[0] * unit.x + d[1] * unit.y + d[2] * unit.z;
      along = std::max(along, t);
      const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - t * t;
      across = std::max(across, std::sqrt(std::max(0.0, r2)));
    }
  }
}

}  // namespace

TEST(DisplayPrimitives, AnArrowIsScaleTimesTheVectorLongAndPointsAlongIt)
{
  struct Case {
    CTvkVector3d v;
    double scale;
  };
  const Case cases[] = {{{0, 0, 2}, 0.5}, {{3, 0, 0}, 0.1}, {{1, -2, 2}, 0.25}, {{0, 0.01, 0}, 100.0}};
  const CTvkPoint3d at(1, 2, 3);
  for (const Case& c : cases) {
    CDisplayList list;
    CTrajectoryDisplay::DrawVectorArrow(c.v, c.scale, at, list);
    ASSERT_FALSE(list.IsEmpty());
    const double length = c.v.GetLength();
    CTvkVector3d unit(c.v.x / length, c.v.y / length, c.v.z / length);
    double along = 0, across = 0;
    Extent(list, at, unit, along, across);
    EXPECT_NEAR(along, c.scale * length, 1e-12) << c.v.x << " " << c.v.y << " " << c.v.z;
    // The shaft starts at the point and the tip is narrow beside the length.
    const auto& shaft = list.GetPrimitive(0).points;
    EXPECT_NEAR(shaft.front()[0], at.x, 1e-12);
    EXPECT_NEAR(shaft.front()[1], at.y, 1e-12);
    EXPECT_NEAR(shaft.front()[2], at.z, 1e-12);
    EXPECT_LT(across, 0.2 * c.scale * length);
  }
}

TEST(DisplayPrimitives, NoArrowForANullVectorOrATinyScale)
{
  CDisplayList list;
  CTrajectoryDisplay::DrawVectorArrow(CTvkVector3d(0, 0, 0), 1.0, CTvkPoint3d(0, 0, 0), list);
  CTrajectoryDisplay::DrawVectorArrow(CTvkVector3d(1, 0, 0), 1e-21, CTvkPoint3d(0, 0, 0), list);
  CTrajectoryDisplay::DrawVectorArrow(CTvkVector3d(1, 0, 0), std::nan(""), CTvkPoint3d(0, 0, 0), list);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(DisplayPrimitives, TheDisplayKeepsOneArrowEntryPerPosition)
{
  CTvkTable positions, vectors;
  positions.SetFieldNumber(5);
  vectors.SetFieldNumber(5);
  const double p[3][5] = {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 1}, {2, 1, 1, 0, 1.4}};
  const double v[3][5] = {{0, 1, 0, 0, 1}, {1, 0, 0, 0, 0}, {2, 0, 2, 0, 2}};
  for (int i = 0; i < 3; ++i) {
    positions.AddRecord(p[i]);
    vectors.AddRecord(v[i]);
  }
  CLaf2 polyline;
  polyline.AddPoint(9, 9, 9);
  CArrowLists arrows;
  CTrajectoryDisplay::BuildDisplay(&positions, &vectors, 0.5, polyline, arrows);
  ASSERT_EQ(polyline.GetPointCount(), 3);
  EXPECT_EQ(polyline.points[2][1], 1.0);
  ASSERT_EQ(arrows.size(), 3u);
  EXPECT_NE(arrows[0], nullptr);
  EXPECT_EQ(arrows[1], nullptr);  // a null vector: no arrow, the entry stays
  ASSERT_NE(arrows[2], nullptr);
  double along = 0, across = 0;
  Extent(*arrows[2], CTvkPoint3d(1, 1, 0), CTvkVector3d(0, 1, 0), along, across);
  EXPECT_NEAR(along, 1.0, 1e-12);  // 0.5 x 2 from the third position

  // A common scale replaces the trajectory's own one.
  const double common = 2.0;
  CTrajectoryDisplay::BuildDisplay(&positions, &vectors, 0.5, polyline, arrows, &common);
  Extent(*arrows[2], CTvkPoint3d(1, 1, 0), CTvkVector3d(0, 1, 0), along, across);
  EXPECT_NEAR(along, 4.0, 1e-12);

  // A scale below 1e-10, or no vector table, draws the polyline alone.
  for (const CTvkTable* table : {static_cast<const CTvkTable*>(&vectors), static_cast<const CTvkTable*>(nullptr)}) {
    CTrajectoryDisplay::BuildDisplay(&positions, table, table ? 1e-11 : 1.0, polyline, arrows);
    EXPECT_EQ(polyline.GetPointCount(), 3);
    EXPECT_TRUE(arrows.empty());
  }
  // Without a position table nothing changes.
  CTrajectoryDisplay::BuildDisplay(nullptr, &vectors, 1.0, polyline, arrows);
  EXPECT_EQ(polyline.GetPointCount(), 3);
}

TEST(DisplayPrimitives, APrimitiveKeepsItsPlacementWhenCleared)
{
  CLaf2 line;
  Matrix16 m = IdentityMatrix();
  m[12] = 4.0;
  line.SetMatrix(m);
  line.AddPoint(0, 0, 0);
  line.mode = CLaf::kLineLoop;
  line.Clear();
  EXPECT_EQ(line.GetPointCount(), 0);
  EXPECT_EQ(line.GetMatrix()[12], 4.0);
  EXPECT_EQ(line.mode, CLaf::kLineLoop);
  line.Draw(0x0000FF, true, 10);  // nothing to draw, no context: no effect
  EXPECT_EQ(CLaf2().GetMatrix(), IdentityMatrix());
}

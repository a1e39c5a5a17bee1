// The owning array of display lists: slots kept for empty positions, placements set on every
// list, ranges outside the array drawn as far as lists exist, points moved into place.
#include "addin/services/displaylist.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace torvik_10102006;

TEST(DisplayListArrayTest, SlotsPlacementsAndRangesOutsideTheArray)
{
  CDisplayListArray arrows;
  auto list = std::make_unique<CDisplayList>();
  list->AddPoint(1, 2, 3);
  arrows.Add(std::move(list));
  arrows.Add(nullptr);
  ASSERT_EQ(arrows.GetSize(), 2);
  EXPECT_EQ(arrows.GetAt(1), nullptr);
  EXPECT_THROW(arrows.GetAt(2), std::invalid_argument);
  EXPECT_THROW(arrows.GetAt(-1), std::invalid_argument);
  Matrix16 shifted = IdentityMatrix();
  shifted[12] = 5.0;
  arrows.SetMatrix(shifted);
  EXPECT_EQ(arrows.GetAt(0)->GetMatrix(), shifted);
  // Without a context, and past the array's end, a repaint neither draws nor throws.
  EXPECT_NO_THROW(arrows.DrawRange(-3, 40, 0x0000FF, false));
  EXPECT_NO_THROW(arrows.DrawRangeHighlight(0, 40, 0x0000FF, 0x00FF00, 1, true));
  arrows.DeleteAll();
  EXPECT_EQ(arrows.GetSize(), 0);
}

TEST(DisplayListArrayTest, TransformPointsMovesEveryPoint)
{
  std::vector<std::array<double, 3>> points = {{1, 0, 0}, {0, 1, 0}};
  Matrix16 turn = IdentityMatrix();  // a quarter turn about Z, then 2 along X
  turn[0] = 0, turn[1] = 1, turn[4] = -1, turn[5] = 0, turn[12] = 2;
  TransformPoints(points, turn);
  EXPECT_EQ(points[0], (std::array<double, 3>{2, 1, 0}));
  EXPECT_EQ(points[1], (std::array<double, 3>{1, 0, 0}));
}

}  // namespace

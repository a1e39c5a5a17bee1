// Tests of Lumetra's shapes and scene that need no OpenGL context: colours,
// placements, ownership, settings and belt profiles.
#include "lumetra/glshapes.h"
#include "../src/spring_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

namespace {

/// A shape that counts its destructions.
class CountedShape : public CGLObject {
public:
    // The counter is held by reference and written in the destructor, so the int must outlive the
    // shape; the tests declare it before the block that holds the owner.
    explicit CountedShape(int& deaths) : deaths_(deaths) {}
    ~CountedShape() override { ++deaths_; }

private:
    int& deaths_;
};

/// A belt whose profile can be built without drawing.
class ProfiledBelt : public CGLBelt {
public:
    using CGLBelt::CGLBelt;
    using CGLBelt::BuildProfile;
};

// Channels run from 0 to 1. The checks are not fatal, so one wrong colour reports every channel
// that differs.
void expectColor(const CGLColor& c, double r, double g, double b, double a)
{
    EXPECT_DOUBLE_EQ(c.Red(), r);
    EXPECT_DOUBLE_EQ(c.Green(), g);
    EXPECT_DOUBLE_EQ(c.Blue(), b);
    EXPECT_DOUBLE_EQ(c.Alpha(), a);
}

TEST(CGLObject, DefaultColours)
{
    CGLObject shape;
    expectColor(shape.ColorGet(), 0.5, 0.5, 0.5, 1);
    expectColor(shape.HLColorGet(), 0, 1, 0, 1);
    EXPECT_TRUE(shape.IsVisible());
    EXPECT_FALSE(shape.IsSelected());
}

TEST(CGLObject, PackedColourHasRedInTheLowByte)
{
    CGLObject shape;
    // An integer is read as a packed colour: 0x0000FF has 255 in its low byte, which becomes red
    // 1.
    shape.ColorSet(0x0000FF);
    expectColor(shape.ColorGet(), 1, 0, 0, 1);
    // 65280 is 255 x 256, so only the second byte is set and the colour is pure green.
    shape.ColorSet(65280);
    expectColor(shape.ColorGet(), 0, 1, 0, 1);
    shape.AlphaSet(0.25);
    // A double sets one grey level for red, green and blue, and the alpha of 0.25 set just before
    // must survive it.
    shape.ColorSet(0.2);
    expectColor(shape.ColorGet(), 0.2, 0.2, 0.2, 0.25);
    shape.AlphaOff();
    EXPECT_FALSE(shape.ColorGet().IsTransparent());
}

TEST(CGLObject, PlacementOperations)
{
    CGLObject shape;
    shape.Move(1, 1, 1);
    EXPECT_TRUE(shape.GetMatrix().cmp(mat4x4().loadTranslate(1, 1, 1), 0));
    shape.RotateZ(0.5);
    // MoveTo replaces the whole matrix: neither the earlier move nor the rotation by 0.5 is left,
    // hence the exact comparison with a pure translation.
    shape.MoveTo(1, 2, 3);
    EXPECT_TRUE(shape.GetMatrix().cmp(mat4x4().loadTranslate(1, 2, 3), 0));
    // RotateZTo replaces the matrix in the same way, so the translation (1, 2, 3) is gone.
    shape.RotateZTo(0.7);
    EXPECT_TRUE(shape.GetMatrix().cmp(mat4x4().loadRotateZ(0.7), 1e-15));
    shape.ScaleTo(2);
    // A scale by 1, a move by 0 and a rotation by 0 must leave the matrix exactly as it was,
    // without rounding drift.
    shape.Scale(1, 1, 1);
    shape.Move(0, 0, 0);
    shape.Rotate(0, 0, 0);
    EXPECT_TRUE(shape.GetMatrix().cmp(mat4x4().loadScale(2, 2, 2), 0));
}

TEST(CGLScene, OwnsAndDeletesItsShapes)
{
    // Declared outside the block, because the scene's destructor still increments it when the
    // block ends.
    int deaths = 0;
    {
        CGLScene scene;
        auto* a = new CountedShape(deaths);
        auto* b = new CountedShape(deaths);
        EXPECT_EQ(scene.AddGLShape(a), 1);
        // Adding a shape twice also answers 1, yet the count below is 2 and not 3: the duplicate
        // is not stored, which would otherwise lead to a double deletion.
        EXPECT_EQ(scene.AddGLShape(a), 1);
        EXPECT_EQ(scene.AddGLShape(b), 1);
        EXPECT_EQ(scene.GetCount(), 2u);
        EXPECT_EQ(scene.DeleteGLShape(a), 1);
        EXPECT_EQ(deaths, 1);
        // The pointer a dangles here. The call must answer 0 and leave the count at 1, so the
        // shape is not destroyed a second time.
        EXPECT_EQ(scene.DeleteGLShape(a), 0);
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(scene.AddGLShape(nullptr), 0);
    }
    // One death from DeleteGLShape and one from the scene's destructor, which deletes b.
    EXPECT_EQ(deaths, 2);
}

TEST(CGLScene, SelectsShowsAndPlacesOnlyItsShapes)
{
    CGLScene scene;
    // The scene takes ownership of this shape, so it comes from new; the one on the stack is never
    // added, since the scene would delete it.
    auto* inside = new CGLPolyline;
    CGLPolyline outside;
    scene.AddGLShape(inside);
    scene.SelectGLShape(inside, 1);
    scene.ShowGLShape(inside, 0);
    // Calls naming a shape the scene does not hold are ignored: it keeps its defaults, visible and
    // not selected.
    scene.SelectGLShape(&outside, 1);
    scene.ShowGLShape(&outside, 0);
    EXPECT_TRUE(inside->IsSelected());
    EXPECT_FALSE(inside->IsVisible());
    EXPECT_FALSE(outside.IsSelected());
    EXPECT_TRUE(outside.IsVisible());
    scene.SetMatrix(mat4x4().loadTranslate(4, 5, 6));
    EXPECT_TRUE(inside->GetMatrix().cmp(mat4x4().loadTranslate(4, 5, 6), 0));
    scene.ResetGLShapes();
    EXPECT_EQ(scene.GetCount(), 0u);
    // A second reset, on a scene that is already empty, must do no harm.
    scene.ResetGLShapes();
}

TEST(CGLGroup, DeletesItsMembersAndPassesColourOn)
{
    int deaths = 0;
    {
        CGLGroup group;
        auto* a = new CountedShape(deaths);
        // Add answers the new member's index, 0 then 1, and -1 for null, unlike the scene's
        // AddGLShape, which answers 1 or 0.
        EXPECT_EQ(group.Add(a), 0);
        EXPECT_EQ(group.Add(new CountedShape(deaths)), 1);
        EXPECT_EQ(group.Add(nullptr), -1);
        // 0xFF0000 has 255 in its third byte, which is blue; the member must show it although only
        // the group was told.
        group.ColorSet(0xFF0000);
        expectColor(a->ColorGet(), 0, 0, 1, 1);
        group.Select(true);
        EXPECT_TRUE(a->IsSelected());
        // Selecting a group marks its members, while the group's own flag stays off.
        EXPECT_FALSE(group.IsSelected());
    }
    EXPECT_EQ(deaths, 2);
}

TEST(CGLPolyline, AddsVerticesInOrder)
{
    CGLPolyline line;
    const double xyz[6] = {1, 2, 3, 4, 5, 6};
    // The count is in vertices, not doubles: 2 vertices use up all 6 values.
    EXPECT_TRUE(line.AddVertex(2, xyz));
    EXPECT_TRUE(line.AddVertex(CGLPoint(7, 8, 9)));
    // The cast gives nullptr the type CGLPoint*, so that the overload taking a pointer to a point
    // is the one tested.
    EXPECT_FALSE(line.AddVertex(static_cast<CGLPoint*>(nullptr)));
    EXPECT_FALSE(line.AddVertex(1, nullptr));
    // Two vertices from the array and one point make 3; the refused calls add nothing. The check
    // is fatal because the lines below index the vertices.
    ASSERT_EQ(line.VertexCount(), 3);
    EXPECT_EQ(line.Vertex(1).Y(), 5);
    EXPECT_EQ(line.Vertex(2).Z(), 9);
    EXPECT_TRUE(line.InitVertex());
    EXPECT_EQ(line.VertexCount(), 0);
}

TEST(CGLPoint, ArithmeticAndGuardedDivision)
{
    CGLPoint p(2, 4, 8);
    p /= 0.0;
    EXPECT_TRUE(p == CGLPoint(2, 4, 8));
    // One zero divisor cancels the whole division: x and z stay 2 and 8 instead of becoming 1 and
    // 4.
    p /= CGLPoint(2, 0, 2);
    EXPECT_TRUE(p == CGLPoint(2, 4, 8));
    p /= CGLPoint(2, 4, 8);
    // Comparing a point with a number asks whether all its coordinates equal it; here each was
    // divided by itself.
    EXPECT_TRUE(p == 1.0);
    p.Translate(1, 2, 3);
    EXPECT_TRUE(p == CGLPoint(2, 3, 4));
    p.MoveZTo(0);
    EXPECT_EQ(p.TranslateZGet(), 0);
}

// A value given to SetBType and the code that GetBType must then return.
struct BeltTypeCase {
    int type;
    int code;
};

TEST(CGLBelt, BeltTypeCodes)
{
    // For 1, 2, 4 and 8 the code is 8 divided by the type, so the order is reversed; the other
    // values tried, 0, 3 and 16, read back as 16.
    const BeltTypeCase cases[] = {{1, 8}, {2, 4}, {4, 2}, {8, 1}, {3, 16}, {0, 16}, {16, 16}};
    for (const BeltTypeCase& c : cases) {
        CGLBelt belt;
        belt.SetBType(c.type);
        EXPECT_EQ(belt.GetBType(), c.code) << "type " << c.type;
    }
}

/// Quality outside 10 to 50 is ignored, the bounds are accepted.
template <typename Shape> void ExpectQualityRange(Shape& shape)
{
    struct Step {
        int set, expected;
    };
    // The order matters: the refused 60 and 9 come first, while the shape still has its initial
    // quality of 20. After an accepted value they would have to leave that value instead.
    for (const Step step : {Step{60, 20}, Step{9, 20}, Step{10, 10}, Step{50, 50}}) {
        // Starts at 0, which no step expects, so a GetQuality that wrote nothing would fail.
        int q = 0;
        shape.SetQuality(step.set);
        shape.GetQuality(&q);
        EXPECT_EQ(q, step.expected) << "after SetQuality(" << step.set << ")";
    }
}

TEST(CGLBelt, QualityAndSection)
{
    CGLBelt belt;
    ExpectQualityRange(belt);
    EXPECT_TRUE(belt.SetSection(3, 0, 0, 0));
    EXPECT_FALSE(belt.SetSection(4, 0, 0, 0));
}

TEST(CGLSpring, QualityAndLength)
{
    CGLSpring spring;
    ExpectQualityRange(spring);
    spring.ScaleLength(2);
    EXPECT_DOUBLE_EQ(spring.GetLength(), 10);
}

// An extension spring's wire: (c, 0, -1), twelve Bézier points from (c, 0, 0) sampled at
// t = 0, 0.1, ... 1.1 (the eleventh is the third helix point, the twelfth lies past it), the
// helix from its fourth point, and twelve more out to the top hook, turned by the extra half
// turn, the last one past the hook's end.
TEST(CGLSpring, ExtensionPathHasTwelveBezierPointsAtEachEnd)
{
    using lumetra_detail::ExtensionSpringPath;
    const double w = 0.1, c = 1, L = 10, n = 4;
    const int type2 = 2, quality = 10;   // half a turn more: 4.5 turns
    const std::vector<lumetra_detail::SpringPoint> path = ExtensionSpringPath(w, c, L, n, type2, quality);
    const int m = 45;                    // floor(4.5 turns x 10)
    // With these numbers hook = 1.8, coilLength = 8.2 and step = 1620 / 46, about 35.2 degrees.
    // Dividing by m + 1 puts helix(m) one step before the end of the coils.
    const double hook = 2 * (c - w), coilLength = L - hook, step = 4.5 * 360 / (m + 1);
    // Point j of the helix: z climbs evenly from hook / 2 = 0.9 and would reach 9.1 at the full
    // 1620 degrees.
    auto helix = [&](int j) {
        const double a = j * step * std::numbers::pi / 180;
        return lumetra_detail::SpringPoint{c * std::cos(a), c * std::sin(a), hook / 2 + coilLength * j * step / (4.5 * 360)};
    };
    auto expectAt = [&](std::size_t i, const lumetra_detail::SpringPoint& p) {
        // A fatal check leaves only this lambda, which is enough to keep the loop from reading
        // past the end of the path.
        ASSERT_LT(i, path.size());
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(path[i][k], p[k], 1e-12) << "point " << i << ", coordinate " << k;
    };
    // 1 + 12 + 43 + 12 = 68 points. The 43 in the middle are helix(2) to helix(44); helix(1) and
    // helix(45) belong to the curves.
    ASSERT_EQ(path.size(), static_cast<std::size_t>(1 + 12 + (m - 2) + 12));
    expectAt(0, {c, 0, -1});
    expectAt(1, {c, 0, 0});
    // Index 1 is t = 0, so index 11 is t = 1, where the bottom curve meets the helix.
    expectAt(11, helix(1));
    EXPECT_GT(path[12][2], path[11][2]) << "the twelfth point lies past the helix point";
    expectAt(13, helix(2));
    // Index 56 is the top curve's first sample, t = 0, which starts on helix(45).
    expectAt(1 + 12 + (m - 2), helix(m));
    expectAt(path.size() - 2, {-c, 0, L});   // the hook's end, turned by half a turn
    EXPECT_GT(path.back()[2], L);
    // A length of 1.9 leaves 0.1 for the coils, less than the 2w = 0.2 that the pitch angle below
    // takes off, and the path comes back empty.
    EXPECT_TRUE(ExtensionSpringPath(w, c, hook + w, n, type2, quality).empty()) << "too short for its hooks";
    // Each curve's middle sample (t = 0.5) is (P0 + 3 P1 + 3 P2 + P3) / 8: the inner control
    // points stand cos φ·w/2 along +y and sin φ·w/2 up (bottom) or down (top) from the wire's
    // axis, the top ones turned with the extra half turn (x, y) -> (-x, -y).
    const double phi = std::atan2((coilLength - 2 * w) / 4.5 * 0.5, 2 * (w + c));
    // Here φ is about 22 degrees, which gives along ≈ 0.046 and rise ≈ 0.019.
    const double along = std::cos(phi) * w / 2, rise = std::sin(phi) * w / 2;
    auto middle = [](const lumetra_detail::SpringPoint& p0, const lumetra_detail::SpringPoint& p1,
                     const lumetra_detail::SpringPoint& p2, const lumetra_detail::SpringPoint& p3) {
        lumetra_detail::SpringPoint b{};
        for (int k = 0; k < 3; ++k)
            b[k] = (p0[k] + 3 * p1[k] + 3 * p2[k] + p3[k]) / 8;
        return b;
    };
    // Index 6 is 1 + 5, the sample at t = 0.5 of the bottom curve.
    expectAt(6, middle({c, 0, 0}, {c, 0, hook / 2}, {c, along, hook / 2 + rise}, helix(1)));
    expectAt(1 + 12 + (m - 2) + 5, middle(helix(m), {-c, -along, hook / 2 + coilLength - rise},
                                          {-c, 0, hook / 2 + coilLength}, {-c, 0, L}));
}

/// Distance from point p to the centre (cx, 0, 0).
double distanceTo(const CGLPoint& p, double cx) { return std::hypot(p.X() - cx, p.Y()); }

// Pulley 1 has radius r1 and its centre at the origin, pulley 2 has radius r2 and its centre at
// (d, 0); count is the number of vertices expected, 0 where no belt can be laid.
struct BeltCase {
    const char* name;
    double r1, r2, d;
    int count;
};

// GoogleTest finds this by argument lookup and prints the case's name on a failure instead of the
// struct's raw bytes.
void PrintTo(const BeltCase& c, std::ostream* os) { *os << c.name; }

class BeltProfile : public ::testing::TestWithParam<BeltCase> {};

TEST_P(BeltProfile, WholeBeltWrapsBothPulleys)
{
    const BeltCase& c = GetParam();
    ProfiledBelt belt(c.r1, c.r2, c.d);
    belt.BuildProfile();
    ASSERT_EQ(belt.VertexCount(), c.count);
    if (c.count == 0)
        return;
    const CGLPoint& first = belt.Vertex(0);
    const CGLPoint& last = belt.Vertex(c.count - 1);
    // The belt is a closed line: its last vertex repeats the first.
    EXPECT_NEAR(first.X(), last.X(), 1e-9);
    EXPECT_NEAR(first.Y(), last.Y(), 1e-9);
    // Vertex 1 and the pulley-1 arc lie on pulley 1; the rest, and vertex 0, on pulley 2.
    for (int i = 1; i < c.count; ++i) {
        const bool onFirst = std::fabs(distanceTo(belt.Vertex(i), 0) - c.r1) < 1e-9;
        const bool onSecond = std::fabs(distanceTo(belt.Vertex(i), c.d) - c.r2) < 1e-9;
        EXPECT_TRUE(onFirst || onSecond) << "vertex " << i;
    }
    EXPECT_NEAR(distanceTo(first, c.d), c.r2, 1e-9);
    // The straight strand from vertex 0 to vertex 1 touches both pulleys: the distance from
    // each centre to the strand's line equals that pulley's radius.
    const double dx = belt.Vertex(1).X() - first.X(), dy = belt.Vertex(1).Y() - first.Y();
    const double len = std::hypot(dx, dy);
    // The cross product of the strand's direction with the vector from vertex 0 to the centre,
    // divided by the strand's length, is the centre's perpendicular distance from the line.
    auto lineDistance = [&](double cx) { return std::fabs((cx - first.X()) * dy - (0 - first.Y()) * dx) / len; };
    EXPECT_NEAR(lineDistance(0), c.r1, 1e-9);
    EXPECT_NEAR(lineDistance(c.d), c.r2, 1e-9);
}

// Counts are 2 plus the vertices on pulley 1 and on pulley 2. In close_pulleys the strand's slope
// has sine (3 - 1) / 5, so the belt wraps about 227 and 133 degrees; at 18 degrees a vertex,
// rounded up, that is 13 and 8. The cases with 0 have a centre distance no greater than the
// difference of the radii, or a negative radius.
INSTANTIATE_TEST_SUITE_P(Pulleys, BeltProfile,
    ::testing::Values(BeltCase{"larger_first", 2, 1, 10, 2 + 11 + 10},
                      BeltCase{"larger_second", 1, 2, 10, 2 + 10 + 11},
                      BeltCase{"close_pulleys", 3, 1, 5, 2 + 13 + 8},
                      BeltCase{"one_inside_the_other", 2, 1, 0.5, 0},
                      BeltCase{"inner_contact", 2, 1, 1, 0},
                      BeltCase{"coincident_centres", 1, 1, 0, 0},
                      BeltCase{"negative_radius", 1, -1, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CGLBelt, SingleStrandsRunFromPulleyTwoToPulleyOne)
{
    // Each of these types draws one strand, so the profile is two vertices, one on each pulley.
    for (int type : {1, 2, 4, 8}) {
        ProfiledBelt belt(2, 1, 10);
        belt.SetBType(type);
        belt.BuildProfile();
        ASSERT_EQ(belt.VertexCount(), 2) << "type " << type;
        EXPECT_NEAR(distanceTo(belt.Vertex(0), 10), 1, 1e-9);
        EXPECT_NEAR(distanceTo(belt.Vertex(1), 0), 2, 1e-9);
    }
}

TEST(CGLBelt, InnerStrandsNeedPulleysApart)
{
    for (int type : {2, 4}) {
        // The radii add up to 3, more than the distance 2.5, so the circles overlap and no inner
        // tangent exists, though an outer one still would.
        ProfiledBelt belt(2, 1, 2.5);
        belt.SetBType(type);
        belt.BuildProfile();
        EXPECT_EQ(belt.VertexCount(), 0) << "type " << type;
    }
}

} // namespace

// Tests of Lumetra's math kit: vectors, matrices (inversion, rotations, projections,
// CAD transforms) and quaternion interpolation, checked against closed forms.
#include "lumetra/glmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

namespace {

constexpr double kPi = std::numbers::pi;
/// Agreement expected of short closed-form computations in doubles.
constexpr double kTight = 1e-12;

// The checks are non-fatal, so one call reports each component that is off and the test goes on.
// The tolerance is absolute: callers working with larger values or longer computations pass their
// own.
void expectNear(const vec3d& actual, const vec3d& expected, double tol = kTight)
{
    EXPECT_NEAR(actual.x(), expected.x(), tol);
    EXPECT_NEAR(actual.y(), expected.y(), tol);
    EXPECT_NEAR(actual.z(), expected.z(), tol);
}

// Opposite quaternions stand for the same rotation but count as different here. A caller that
// cannot know which of the two it gets must settle the sign first, as the matrix round trip below
// does.
void expectNear(const MQuat& actual, const MQuat& expected, double tol = kTight)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << "component " << i;
}

// Sets the diagonal alone and relies on a new mat4x4 being the identity for the zeros elsewhere.
mat4x4 diag(double a, double b, double c, double d)
{
    mat4x4 m;
    m.set(0, 0, a);
    m.set(1, 1, b);
    m.set(2, 2, c);
    m.set(3, 3, d);
    return m;
}

/// A rotation about a skew axis followed by a translation.
mat4x4 placement()
{
    mat4x4 m;
    m.loadTranslate(3, -2, 7);
    // The turn is multiplied on the right, so it acts on a point before the translation does, and
    // column 3 stays (3, -2, 7).
    m.rotate(vec3d(1, 2, 3), 0.7);
    return m;
}

TEST(Vec3d, NormalizeGuardsTinyVectors)
{
    // A length of 1e-11 falls under the guard and gives the zero vector, not the unit vector (0,
    // 0, 1).
    expectNear(vec3d(0, 0, 1e-11).normalize(), vec3d(0, 0, 0));
    expectNear(vec3d(3, 0, 4).normalize(), vec3d(0.6, 0, 0.8));
}

TEST(Vec3d, PerpZeroesTheSmallestComponent)
{
    expectNear(vec3d().perp(vec3d(0, 0, 1)), vec3d(0, 1, 0));
    // The smallest component, x, becomes 0 and the other two swap with one sign changed: (0, 3,
    // -2), whose dot product with (1, 2, 3) is 6 - 6 = 0.
    expectNear(vec3d().perp(vec3d(1, 2, 3)), vec3d(0, 3, -2).normalize());
    EXPECT_NEAR(vec3d().perp(vec3d(-4, 1, 0.5)).dot(vec3d(-4, 1, 0.5)), 0, kTight);
}

TEST(Vec3d, FromHomogeneousPointAtInfinityIsOrigin)
{
    // With w = 0 there is nothing to divide by, and the result is the origin; with w = 2 the
    // components are halved.
    expectNear(vec3d(vec4d(1, 2, 3, 0)), vec3d(0, 0, 0));
    expectNear(vec3d(vec4d(2, 4, 6, 2)), vec3d(1, 2, 3));
}

TEST(Vec3d, EqualityUsesStrictTolerance)
{
    // A difference of exactly 1e-10 already counts as unequal, so the bound itself is excluded.
    EXPECT_FALSE(vec3d(0, 0, 0) == vec3d(1e-10, 0, 0));
    EXPECT_TRUE(vec3d(0, 0, 0) == vec3d(0.5e-10, 0, 0));
}

TEST(Vec3d, CubicHermiteHitsItsEnds)
{
    // The tangents have no weight at parameters 0 and 1. They are non-zero here so that a tangent
    // leaking into an end point would show.
    const vec3d p0(1, 2, 3), t0(1, 0, 0), t1(0, 1, 0), p1(-2, 5, 0);
    expectNear(vec3d().cubic(p0, t0, t1, p1, 0), p0);
    expectNear(vec3d().cubic(p0, t0, t1, p1, 1), p1);
}

TEST(Vec3d, CrossAndNormal)
{
    expectNear(vec3d().cross(vec3d(1, 0, 0), vec3d(0, 1, 0)), vec3d(0, 0, 1));
    expectNear(vec3d().normal(vec3d(0, 1, 0), vec3d(0, 0, 0), vec3d(1, 0, 0)), vec3d(0, 0, 1));
}

// The pivots' running product is tested against 1e-7 whatever the matrix's own scale.
TEST(Mat4x4, InversionRefusesASmallDeterminant)
{
    const struct {
        const char* name;
        mat4x4 m;
        bool inverts;
    } cases[] = {
        {"scale 0.001", diag(0.001, 0.001, 0.001, 1), false},     // determinant 1e-9
        {"scale 0.01", diag(0.01, 0.01, 0.01, 1), true},          // 1e-6
        {"scale 0.1", diag(0.1, 0.1, 0.1, 1), true},              // 1e-3
        {"scale 1000", diag(1000, 1000, 1000, 1), true},
    };
    for (const auto& c : cases) {
        mat4x4 m = c.m;
        // inv() works in place, which is why c.m is kept apart: it is needed both for the product
        // and to show that a refused matrix is unchanged, compared with tolerance 0.
        EXPECT_EQ(m.inv(), c.inverts) << c.name;
        if (c.inverts)
            EXPECT_TRUE((m * c.m).cmp(mat4x4(), kTight)) << c.name;
        else
            EXPECT_TRUE(m.cmp(c.m, 0)) << c.name << ": left as it was";
    }
}

TEST(Mat4x4, InvertsAPlacement)
{
    const mat4x4 m = placement();
    mat4x4 inverse = m;
    ASSERT_TRUE(inverse.inv());
    EXPECT_TRUE((m * inverse).cmp(mat4x4(), kTight));
    EXPECT_TRUE((inverse * m).cmp(mat4x4(), kTight));
}

TEST(Mat4x4, RefusesASingularMatrixAndKeepsIt)
{
    mat4x4 m = placement();
    m.setCol(2, m.getCol(0) * 2.0);   // two dependent columns
    const mat4x4 before = m;
    EXPECT_FALSE(m.inv());
    EXPECT_TRUE(m.cmp(before, 0));
    mat4x4 z;
    z.zero();
    EXPECT_FALSE(z.inv());
}

TEST(Mat4x4, DeterminantAndAdjoint)
{
    EXPECT_NEAR(diag(2, 3, 4, 1).det(), 24, kTight);
    // An adjoint is the inverse times the determinant. The placement has determinant 1 and the
    // scales give 2 * 1 * 0.5 = 1, so that factor is 1 up to rounding.
    const mat4x4 m = placement() * diag(2, 1, 0.5, 1);
    mat4x4 adj = m, inverse = m;
    adj.adjoint();
    ASSERT_TRUE(inverse.inv());
    EXPECT_TRUE(adj.cmp(inverse * m.det(), 1e-10));
}

TEST(Mat4x4, AxisAngleRotationTurnsTheOtherWay)
{
    const vec3d p(1, 0, 0);
    // The axis-angle form takes +X to -Y, while loadRotateZ takes it to +Y. Replacing one by the
    // other means negating the angle.
    expectNear(mat4x4().loadRotate(vec3d(0, 0, 1), kPi / 2) * p, vec3d(0, -1, 0));
    expectNear(mat4x4().loadRotateZ(kPi / 2) * p, vec3d(0, 1, 0));
    for (double a : {-2.5, -0.3, 0.0, 0.4, 1.0, 3.0})
        EXPECT_TRUE(mat4x4().loadRotate(vec3d(0, 0, 1), a).cmp(mat4x4().loadRotateZ(-a), kTight)) << a;
}

TEST(Mat4x4, RotationsAboutEachAxis)
{
    expectNear(mat4x4().loadRotateX(kPi / 2) * vec3d(0, 1, 0), vec3d(0, 0, 1));
    expectNear(mat4x4().loadRotateY(kPi / 2) * vec3d(0, 0, 1), vec3d(1, 0, 0));
    mat4x4 m;
    // Chained calls multiply on the right, so the last one, the turn about Z, acts on a point
    // first.
    m.rotateX(0.3).rotateY(-0.2).rotateZ(1.1);
    EXPECT_TRUE(m.cmp(mat4x4().loadRotateX(0.3) * mat4x4().loadRotateY(-0.2) * mat4x4().loadRotateZ(1.1), kTight));
}

TEST(Mat4x4, EqualityToleratesTinyDifferences)
{
    mat4x4 a, b;
    // Matrices are compared more loosely than vectors: 1e-10 still counts as equal here, but not
    // for vec3d.
    b.set(3, 0, 1e-10);
    EXPECT_TRUE(a == b);
    b.set(3, 0, 1e-9);
    EXPECT_TRUE(a != b);
}

TEST(Mat4x4, XformRoundTrip)
{
    // Nine rotation entries, one transformed axis after another, then the translation and the
    // scale. The X axis goes to (0, 1, 0), doubled and moved to (10, 22, 30).
    const double xform[13] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30, 2};
    mat4x4 m;
    m.loadXform(xform);
    double back[13] = {};
    m.getXform(back);
    // The scale comes back multiplied into the nine entries, with 1 in its own place: the same
    // transform, but not the same thirteen numbers.
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(back[i], xform[i] * 2) << i;
    for (int i = 9; i < 12; ++i)
        EXPECT_DOUBLE_EQ(back[i], xform[i]) << i;
    EXPECT_EQ(back[12], 1.0);
    expectNear(m * vec3d(1, 0, 0), vec3d(10, 22, 30));
}

TEST(Mat4x4, HomogeneousProductAndTransformAgree)
{
    const mat4x4 m = placement();
    // With w at 0.25 the translation counts for a quarter, so both routes must take w into
    // account. transform() overwrites v, so the product is taken first.
    vec4d v(1, -2, 0.5, 0.25);
    const vec4d product = m * v;
    m.transform(v);
    EXPECT_TRUE(product.cmp(v, kTight));
}

TEST(Mat4x4, TranslateAndScaleMultiplyOnTheRight)
{
    mat4x4 m;
    m.loadRotateZ(kPi / 2).translate(1, 0, 0).scale(2, 3, 4);
    // The scale acts first, giving (2, 3, 4), then the translation, (3, 3, 4), then the quarter
    // turn, (-3, 3, 4).
    expectNear(m * vec3d(1, 1, 1), vec3d(-3, 3, 4));
}

TEST(Mat4x4, ReorthogonalizeRestoresARotation)
{
    mat4x4 m = placement();
    m.set(0, 0, m[0][0] + 0.01);
    m.set(1, 2, m[1][2] - 0.01);
    m.reorthogonalize(10);
    mat4x4 r = m;
    // The first index is the column, so this clears the translation. Left in, it would make the
    // last diagonal element of rt * r 1 + 9 + 4 + 49 = 63 instead of 1.
    for (int i = 0; i < 3; ++i)
        r.set(3, i, 0);
    mat4x4 rt = r;
    rt.transpose();
    EXPECT_TRUE((rt * r).cmp(mat4x4(), 1e-6));
    expectNear(m.getCol(3), vec3d(3, -2, 7));
}

TEST(Mat4x4, OrientPutsTheEyeAtTheOriginLookingDownMinusZ)
{
    // The eye already looks down -Z, so the view only shifts by -eye, and the centre, 8 units
    // away, lands at z = -8.
    const vec3d eye(1, 2, 3), center(1, 2, -5);
    mat4x4 m;
    EXPECT_EQ(m.loadOrient(eye, center, vec3d(0, 1, 0)), 1);
    expectNear(m * eye, vec3d(0, 0, 0));
    expectNear(m * center, vec3d(0, 0, -8));
    expectNear(m * vec3d(1, 3, 3), vec3d(0, 1, 0));
}

TEST(Mat4x4, ProjectionSetsItsFiveElements)
{
    const double fovy = 0.8, nearZ = 2, farZ = 50, aspect = 1.5;
    mat4x4 p;
    p.loadProj(fovy, nearZ, farZ, aspect);
    const double t = std::tan(fovy / 2);
    mat4x4 expected;
    // A new matrix is the identity, so without this the last diagonal element would stay 1.
    expected.zero();
    expected.set(0, 0, 2 / t);                 // element 0: 2 near / (t near)
    expected.set(1, 1, 2 * aspect / t);        // element 5: 2 near / (t near / aspect)
    expected.set(2, 2, -52.0 / 48);            // element 10: -(near + far) / (far - near)
    expected.set(2, 3, -200.0 / 48);           // element 11: -2 far near / (far - near)
    expected.set(3, 2, -1);                    // element 14
    EXPECT_TRUE(p.cmp(expected, kTight));
    EXPECT_EQ(p[2][3], -200.0 / 48);
    EXPECT_EQ(p[3][2], -1);
}

TEST(Mat4x4, MirrorReflectsAcrossThePlaneOfTheNormal)
{
    mat4x4 m;
    // The normal has length 2, yet the reflection does not stretch: only its direction counts.
    m.loadMirror(vec3d(0, 0, 2));
    expectNear(m * vec3d(0, 0, 1), vec3d(0, 0, -1));
    expectNear(m * vec3d(2, 3, 0), vec3d(2, 3, 0));
    const vec3d n = vec3d(1, 1, 0).normalize();
    m.loadMirror(n);
    // p - 2(p.n)n with p.n = 1/sqrt(2) gives (1, 0, 0) - (1, 1, 0) = (0, -1, 0).
    expectNear(m * vec3d(1, 0, 0), vec3d(0, -1, 0));
    expectNear(m * vec3d(0, 0, 5), vec3d(0, 0, 5));
}

// R x C, R with the rows of u's frame and C with the columns of v's: for x and y, whose
// frames are (x, -z, y) and (y, -z, -x), a quarter turn about y taking x to z, not the
// turn C x R about z that would take x onto y.
TEST(Mat4x4, AlignIsTheRowsOfTheFirstFrameTimesTheColumnsOfTheSecond)
{
    mat4x4 m;
    EXPECT_EQ(m.loadAlign(vec3d(1, 2, 3), vec3d(1, 2, 3)), 1);
    EXPECT_TRUE(m.cmp(mat4x4(), kTight));
    EXPECT_EQ(m.loadAlign(vec3d(2, 0, 0), vec3d(0, 3, 0)), 1);
    expectNear(m * vec3d(1, 0, 0), vec3d(0, 0, 1));
    expectNear(m * vec3d(0, 1, 0), vec3d(0, 1, 0));
    expectNear(m * vec3d(0, 0, 1), vec3d(-1, 0, 0));
    mat4x4 other;
    other.loadAlign(vec3d(1, 2, 3), vec3d(-2, 0, 1));
    // Determinant 1 rules out a reflection, which would give -1.
    EXPECT_NEAR(other.det(), 1, kTight);
}

TEST(Mat4x4, AlignMapsTheSecondFrameOntoTheFirst)
{
    mat4x4 m;
    const vec3d a(0, 0, 0), b(0, 1, 0), c(0, 0, -1);
    EXPECT_EQ(m.loadAlign(a, b, c, a, b, c), 1);
    EXPECT_TRUE(m.cmp(mat4x4(), kTight));
    // The first three points are the target and the last three the source, so the source's (1, 0,
    // 0) must land on the target's (0, 1, 0).
    EXPECT_EQ(m.loadAlign(a, b, c, a, vec3d(1, 0, 0), c), 1);
    expectNear(m * vec3d(1, 0, 0), vec3d(0, 1, 0));
    // Three coinciding points span no frame, which is reported by returning 0.
    EXPECT_EQ(m.loadAlign(a, a, a, a, b, c), 0);
}

struct SlerpCase {
    const char* name;
    MQuat p;
    MQuat q;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the bytes
// of the struct.
void PrintTo(const SlerpCase& c, std::ostream* os) { *os << c.name; }

class SlerpEnds : public ::testing::TestWithParam<SlerpCase> {};

TEST_P(SlerpEnds, ReturnsItsEnds)
{
    const SlerpCase& c = GetParam();
    expectNear(MQuat::slerp(c.p, c.q, 0), c.p);
    // The end must be q itself, sign included. In the negative_dot case a slerp that flipped q to
    // take the shorter arc would end at -q and fail.
    expectNear(MQuat::slerp(c.p, c.q, 1), c.q);
}

const MQuat kQuarterZ(vec3d(0, 0, 1), kPi / 2);
const MQuat kSkew(vec3d(1, -2, 0.5), 2.0);

INSTANTIATE_TEST_SUITE_P(Quaternions, SlerpEnds,
    ::testing::Values(SlerpCase{"identity_to_quarter", MQuat(), kQuarterZ},
                      SlerpCase{"quarter_to_skew", kQuarterZ, kSkew},
                      SlerpCase{"same", kSkew, kSkew},
                      SlerpCase{"negative_dot", kQuarterZ, -kSkew}),
    [](const auto& info) { return std::string(info.param.name); });

// Opposite quaternions turn a quarter circle from p towards (-y, x, -w, z), not to q.
TEST(MQuat, SlerpOfOppositesTurnsTowardsThePerpendicular)
{
    const MQuat& p = kSkew;
    // Perpendicular to p because the products cancel in pairs: -xy + yx - zw + wz = 0. It has p's
    // length as well.
    const MQuat perp(-p.y(), p.x(), -p.w(), p.z());
    const double r = std::sqrt(0.5);
    const struct {
        double t;
        MQuat expected;
    } cases[] = {{0, p}, {0.5, p * r + perp * r}, {1, perp}};
    for (const auto& c : cases)
        expectNear(MQuat::slerp(p, -p, c.t), c.expected);
}

TEST(MQuat, SlerpHalfwayIsHalfTheAngle)
{
    const MQuat half = MQuat::slerp(MQuat(), kQuarterZ, 0.5);
    // The constructor takes the full turning angle, so halfway to a quarter turn is pi / 4.
    expectNear(half, MQuat(vec3d(0, 0, 1), kPi / 4));
}

TEST(MQuat, MatrixRoundTrip)
{
    // The last two turns are close to half a turn, where w is nearly 0 (cos 1.5 is about 0.07) and
    // the vector part dominates.
    for (const MQuat& q : {kQuarterZ, kSkew, MQuat(vec3d(0, 1, 0), 3.0), MQuat(vec3d(1, 0, 0), -3.1)}) {
        const MQuat back(mat4x4().loadRotate(q));
        // q and -q give the same matrix, so the way back may return either; the sign of the dot
        // product brings it to q's side before comparing.
        const double sign = back.dot(q) < 0 ? -1.0 : 1.0;
        expectNear(back * sign, q, 1e-12);
    }
}

TEST(MQuat, ExpUndoesLog)
{
    expectNear(kSkew.log().exp(), kSkew);
    expectNear((kQuarterZ * kQuarterZ.inverse()), MQuat());
}

TEST(MRot, QuaternionRoundTrip)
{
    // Unlike the way through a matrix, this one is expected to keep the quaternion's sign, so none
    // is corrected.
    expectNear(MQuat(MRot(kSkew)), kSkew);
}

} // namespace

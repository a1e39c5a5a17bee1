// The column-major 4x4 matrix of Lumetra's math kit: products, inversion,
// rotations, viewing and alignment frames, and the CAD transform layout.
#include "lumetra/glmath.h"

#include <array>
#include <cmath>
#include <ostream>
#include <utility>

namespace {

/// The running product of the pivots (the determinant, up to its sign) below which a
/// matrix counts as singular. The test is absolute, the library's singularity threshold:
/// a placement whose volume scale is that small (a uniform scale of 0.001 has 1e-9) is
/// refused, as the symbols it would place are too small to draw anyway.
constexpr double kSingularPivotProduct = 1e-7;

/// Binomial coefficients of (1 + x)^(-1/2), the series of (AᵀA)^(-1/2).
constexpr std::array<double, 10> kInvSqrtSeries = {
    1.0, -0.5, 0.375, -0.3125, 0.2734375, -0.24609375, 0.2255859375,
    -0.20947265625, 0.196380615234375, -0.1854705810546875};

/// Determinant of the 3x3 minor of m without row r and column c.
double minor3(const mat4x4& m, int r, int c)
{
    // Gathers the three remaining indices in rising order, so r = 1 leaves rows 0, 2 and 3. e()
    // takes row then column and swaps them, as m is indexed by column first.
    int rows[3], cols[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != r)
            rows[k++] = i;
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != c)
            cols[k++] = i;
    auto e = [&](int i, int j) { return m[cols[j]][rows[i]]; };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1))
         - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0))
         + e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

double cofactor(const mat4x4& m, int r, int c)
{
    return ((r + c) % 2 == 0 ? 1.0 : -1.0) * minor3(m, r, c);
}

/// Row-major working copy for elimination.
using Rows = std::array<std::array<double, 4>, 4>;

Rows toRows(const mat4x4& m)
{
    Rows a{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a[r][c] = m[c][r];
    return a;
}

/// Gauss-Jordan inversion with full pivoting; false as soon as the running product of
/// the pivots falls below kSingularPivotProduct in magnitude (or is not a number).
bool invertRows(Rows& a)
{
    // pivotRow and pivotCol record the swaps for the last step. One used flag covers a row and a
    // column together, because each pivot is moved onto the diagonal.
    std::array<int, 4> pivotRow{}, pivotCol{};
    std::array<bool, 4> used{};
    double product = 1;
    for (int k = 0; k < 4; ++k) {
        int pr = -1, pc = -1;
        // Starting below zero lets a zero entry be picked, so a zero matrix fails at the product
        // test; pr stays -1 only when all the candidates are NaN.
        double big = -1;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (!used[r] && !used[c] && std::fabs(a[r][c]) > big) {
                    big = std::fabs(a[r][c]);
                    pr = r;
                    pc = c;
                }
        if (pr < 0)
            return false;
        product *= a[pr][pc];
        // The negated comparison makes NaN fail too. For diag(0.001, 0.001, 0.001, 1) the product
        // runs 1, 1e-3, 1e-6, 1e-9 and is refused at the fourth pivot.
        if (!(std::fabs(product) >= kSingularPivotProduct))
            return false;
        used[pc] = true;
        std::swap(a[pr], a[pc]);
        pivotRow[k] = pr;
        pivotCol[k] = pc;
        const double inv = 1.0 / a[pc][pc];
        // The inverse is built in place: storing 1 before the scaling leaves 1 / pivot here, and
        // the 0 stored in the other rows lets them collect their part of the inverse in the same
        // column.
        a[pc][pc] = 1.0;
        for (double& v : a[pc])
            v *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == pc)
                continue;
            const double f = a[r][pc];
            a[r][pc] = 0.0;
            for (int c = 0; c < 4; ++c)
                a[r][c] -= a[pc][c] * f;
        }
    }
    // The row swaps leave the inverse with its columns exchanged; undoing them from the last to
    // the first restores the order.
    for (int k = 3; k >= 0; --k)
        if (pivotRow[k] != pivotCol[k])
            for (auto& row : a)
                std::swap(row[pivotRow[k]], row[pivotCol[k]]);
    return true;
}

/// The matrix whose rows 0-2 are a, b, c (row and column 3 of the identity).
mat4x4 fromRows(const vec3d& a, const vec3d& b, const vec3d& c)
{
    mat4x4 m;
    m.setRow(0, a);
    m.setRow(1, b);
    m.setRow(2, c);
    return m;
}

// The counterpart of fromRows(): for three perpendicular unit vectors, the two matrices are
// inverses of each other.
mat4x4 fromCols(const vec3d& a, const vec3d& b, const vec3d& c)
{
    mat4x4 m;
    m.setCol(0, a);
    m.setCol(1, b);
    m.setCol(2, c);
    return m;
}

/// Unit u with two unit vectors completing it to a frame: (û, perp(û), û x perp(û)).
std::array<vec3d, 3> frameAround(const vec3d& u)
{
    vec3d n = u;
    n.normalize();
    vec3d p, q;
    p.perp(n);
    q.cross(n, p);
    return {n, p, q};
}

} // namespace

mat4x4& mat4x4::zero()
{
    for (double& v : m_)
        v = 0;
    return *this;
}

mat4x4& mat4x4::identity()
{
    zero();
    m_[0] = m_[5] = m_[10] = m_[15] = 1;
    return *this;
}

// The fourth element is left out, so getRow() drops the translation of a placement while getCol(3)
// returns it.
vec3d mat4x4::getRow(int i) const { return {m_[i], m_[i + 4], m_[i + 8]}; }
vec3d mat4x4::getCol(int i) const { return {m_[4 * i], m_[4 * i + 1], m_[4 * i + 2]}; }

// The fourth element is written as well, 1 for row 3 and 0 otherwise, so setting row 0 this way
// clears the x translation in m_[12].
void mat4x4::setRow(int i, const vec3d& v) { setRow(i, vec4d(v.x(), v.y(), v.z(), i == 3 ? 1.0 : 0.0)); }

void mat4x4::setRow(int i, const vec4d& v)
{
    for (int c = 0; c < 4; ++c)
        m_[4 * c + i] = v[c];
}

// Column 3 gets a final 1 and so acts as a position; the others get 0 and act as directions.
void mat4x4::setCol(int i, const vec3d& v) { setCol(i, vec4d(v.x(), v.y(), v.z(), i == 3 ? 1.0 : 0.0)); }

void mat4x4::setCol(int i, const vec4d& v)
{
    for (int r = 0; r < 4; ++r)
        m_[4 * i + r] = v[r];
}

mat4x4 mat4x4::operator+(const mat4x4& o) const
{
    mat4x4 r;
    for (int i = 0; i < 16; ++i)
        r.m_[i] = m_[i] + o.m_[i];
    return r;
}

mat4x4 mat4x4::operator-(const mat4x4& o) const { return *this + -o; }
mat4x4& mat4x4::operator+=(const mat4x4& o) { return *this = *this + o; }
mat4x4& mat4x4::operator-=(const mat4x4& o) { return *this = *this - o; }
mat4x4& mat4x4::add(const mat4x4& a, const mat4x4& b) { return *this = a + b; }
mat4x4& mat4x4::sub(const mat4x4& a, const mat4x4& b) { return *this = a - b; }
mat4x4 mat4x4::operator-() const { return *this * -1.0; }

mat4x4& mat4x4::abs()
{
    for (double& v : m_)
        v = std::fabs(v);
    return *this;
}

// The right operand acts first on a vector. The sum goes into a separate matrix, so operator*= can
// assign the product back to an operand.
mat4x4 mat4x4::operator*(const mat4x4& o) const
{
    mat4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += m_[4 * k + row] * o.m_[4 * c + k];
            r.m_[4 * c + row] = s;
        }
    return r;
}

mat4x4 mat4x4::operator*(double s) const
{
    mat4x4 r;
    for (int i = 0; i < 16; ++i)
        r.m_[i] = m_[i] * s;
    return r;
}

mat4x4& mat4x4::operator*=(double s) { return *this = *this * s; }

// Treats p as a point: the translation is added, and the bottom row is ignored, with no division
// by w.
vec3d mat4x4::operator*(const vec3d& p) const
{
    vec3d r;
    for (int row = 0; row < 3; ++row)
        r[row] = m_[row] * p.x() + m_[4 + row] * p.y() + m_[8 + row] * p.z() + m_[12 + row];
    return r;
}

vec4d mat4x4::operator*(const vec4d& v) const
{
    vec4d r;
    for (int row = 0; row < 4; ++row)
        r[row] = m_[row] * v.x() + m_[4 + row] * v.y() + m_[8 + row] * v.z() + m_[12 + row] * v.w();
    return r;
}

mat4x4& mat4x4::transpose()
{
    // Starting right of the diagonal visits each pair once; a full loop would swap everything
    // back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(m_[4 * c + r], m_[4 * r + c]);
    return *this;
}

// Expands along row 0, whose elements lie at m_[0], m_[4], m_[8] and m_[12].
double mat4x4::det() const
{
    double d = 0;
    for (int c = 0; c < 4; ++c)
        d += m_[4 * c] * cofactor(*this, 0, c);
    return d;
}

// The result is the determinant times the inverse and needs no division, so it exists for singular
// matrices too. It is built aside because the cofactors still read the old elements.
mat4x4& mat4x4::adjoint()
{
    mat4x4 adj;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            adj.set(r, c, cofactor(*this, r, c));   // column r, row c: the transpose
    return *this = adj;
}

bool mat4x4::inv()
{
    // Elimination runs on a copy, so the matrix is unchanged when this returns false.
    Rows a = toRows(*this);
    if (!invertRows(a))
        return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_[4 * c + r] = a[r][c];
    return true;
}

// Replaces the 3x3 part A by A (AᵀA)^(-1/2), summed as a series in X = AᵀA - I. n counts the terms
// including the constant one, up to 10; with 1 or less nothing changes. The series needs a nearly
// orthonormal A: for A = 1.1 I, X is 0.21 I, and n = 3 gives the factor 1 - 0.105 + 0.0165 =
// 0.9115, bringing 1.1 to about 1.0027.
void mat4x4::reorthogonalize(int n)
{
    const int terms = std::min(n, static_cast<int>(kInvSqrtSeries.size()));
    if (terms <= 1)
        return;
    mat4x4 a = *this;
    // Translation and bottom row are cleared in the working copy to keep them out of AᵀA; *this
    // keeps its own, as only the 3x3 part is written back.
    for (int i = 0; i < 3; ++i)
        a.m_[12 + i] = a.m_[3 + 4 * i] = 0;
    a.m_[15] = 1;
    mat4x4 at = a;
    at.transpose();
    mat4x4 x = at * a;
    for (int i = 0; i < 3; ++i)
        x.m_[5 * i] -= 1;
    x.m_[15] = 0;
    // Both have to start as the identity: sum then already holds the constant term, and power is X
    // to the power 0.
    mat4x4 sum, power;
    for (int i = 1; i < terms; ++i) {
        power *= x;
        sum += power * kInvSqrtSeries[static_cast<std::size_t>(i)];
    }
    const mat4x4 r = a * sum;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m_[4 * c + row] = r.m_[4 * c + row];
}

mat4x4& mat4x4::loadTranslate(double x, double y, double z)
{
    identity();
    m_[12] = x;
    m_[13] = y;
    m_[14] = z;
    return *this;
}

mat4x4& mat4x4::loadScale(double x, double y, double z)
{
    identity();
    m_[0] = x;
    m_[5] = y;
    m_[10] = z;
    return *this;
}

// Gives *this times a translation without the full product. The bottom row is not updated, which
// agrees with that product while it is 0 0 0 1.
mat4x4& mat4x4::translate(double x, double y, double z)
{
    for (int row = 0; row < 3; ++row)
        m_[12 + row] += m_[row] * x + m_[4 + row] * y + m_[8 + row] * z;
    return *this;
}

// Scales columns 0 to 2, which is a product on the right: the scale acts before the existing
// placement, and the translation in column 3 stays.
mat4x4& mat4x4::scale(double x, double y, double z)
{
    const double f[3] = {x, y, z};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 4; ++row)
            m_[4 * c + row] *= f[c];
    return *this;
}

// The angle is in radians; a quarter turn takes +Y to +Z.
mat4x4& mat4x4::loadRotateX(double a)
{
    identity();
    m_[5] = std::cos(a);
    m_[6] = std::sin(a);
    m_[9] = -std::sin(a);
    m_[10] = std::cos(a);
    return *this;
}

mat4x4& mat4x4::loadRotateY(double a)
{
    identity();
    m_[0] = std::cos(a);
    // The signs are the reverse of those for X and Z, so that a quarter turn takes +Z to +X and
    // the rotation stays right-handed.
    m_[2] = -std::sin(a);
    m_[8] = std::sin(a);
    m_[10] = std::cos(a);
    return *this;
}

mat4x4& mat4x4::loadRotateZ(double a)
{
    identity();
    m_[0] = std::cos(a);
    m_[1] = std::sin(a);
    m_[4] = -std::sin(a);
    m_[5] = std::cos(a);
    return *this;
}

// The new turn goes on the right and so acts before the transforms already in the matrix.
mat4x4& mat4x4::rotateX(double a) { return *this *= mat4x4().loadRotateX(a); }
mat4x4& mat4x4::rotateY(double a) { return *this *= mat4x4().loadRotateY(a); }
mat4x4& mat4x4::rotateZ(double a) { return *this *= mat4x4().loadRotateZ(a); }

mat4x4& mat4x4::loadRotate(const MQuat& q)
{
    const double x = q.x(), y = q.y(), z = q.z(), w = q.w();
    const double n = x * x + y * y + z * z + w * w;
    // Dividing by the squared length makes a quaternion of another length give a pure rotation: x,
    // y, z, w = 0, 0, 2, 2 has n = 8 and s = 0.25, so the first row is 0, -1, 0, a quarter turn
    // about Z. Near zero length, s = 1 avoids the division and gives nearly the identity.
    const double s = std::fabs(n) < kGLMathEpsilon ? 1.0 : 2.0 / n;
    identity();
    const double rows[3][3] = {{1 - s * (y * y + z * z), s * (x * y - z * w), s * (x * z + y * w)},
                               {s * (x * y + z * w), 1 - s * (x * x + z * z), s * (y * z - x * w)},
                               {s * (x * z - y * w), s * (y * z + x * w), 1 - s * (x * x + y * y)}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_[4 * c + r] = rows[r][c];
    return *this;
}

mat4x4& mat4x4::rotate(const MQuat& q) { return *this *= mat4x4().loadRotate(q); }
mat4x4& mat4x4::loadRotate(const vec3d& axis, double angle) { return loadRotate(MQuat(axis, angle)); }
mat4x4& mat4x4::rotate(const vec3d& axis, double angle) { return rotate(MQuat(axis, angle)); }
mat4x4& mat4x4::loadRotate(const MRot& r) { return loadRotate(MQuat(r)); }
mat4x4& mat4x4::rotate(const MRot& r) { return rotate(MQuat(r)); }

mat4x4& mat4x4::loadProj(double fovy, double nearZ, double farZ, double aspect)
{
    const double t = std::tan(fovy / 2);
    zero();
    m_[0] = 2 * nearZ / (t * nearZ);
    m_[5] = 2 * nearZ / (t * nearZ / aspect);
    m_[10] = -(nearZ + farZ) / (farZ - nearZ);
    m_[11] = -2 * farZ * nearZ / (farZ - nearZ);
    m_[14] = -1;
    return *this;
}

mat4x4& mat4x4::proj(double fovy, double nearZ, double farZ, double aspect)
{
    return *this *= mat4x4().loadProj(fovy, nearZ, farZ, aspect);
}

// Builds a viewing matrix whose rows are the right, up and backward axes; the dot products bring
// eye to the origin and center onto the -Z axis. From eye (0, 0, 5) with center at the origin,
// center lands at z = -5. y is derived from a and x, so up need not be perpendicular to the view,
// but it must not be parallel to it.
int mat4x4::loadOrient(const vec3d& eye, const vec3d& center, const vec3d& up)
{
    vec3d a = eye - center, x, y;
    a.normalize();
    x.cross(up, a).normalize();
    y.cross(a, x).normalize();
    identity();
    setRow(0, vec4d(x.x(), x.y(), x.z(), -x.dot(eye)));
    setRow(1, vec4d(y.x(), y.y(), y.z(), -y.dot(eye)));
    setRow(2, vec4d(a.x(), a.y(), a.z(), -a.dot(eye)));
    return 1;
}

int mat4x4::loadAlign(const vec3d& a, const vec3d& b, const vec3d& c,
                      const vec3d& d, const vec3d& e, const vec3d& f)
{
    mat4x4 first, second;
    first.loadOrient(a, c - a, b - a);
    second.loadOrient(d, f - d, e - d);
    identity();
    if (!first.inv())
        return 0;
    *this = first * second;
    return 1;
}

int mat4x4::loadAlign(const vec3d& u, const vec3d& v)
{
    const auto fu = frameAround(u);
    const auto fv = frameAround(v);
    *this = fromRows(fu[0], fu[1], fu[2]) * fromCols(fv[0], fv[1], fv[2]);
    return 1;
}

mat4x4& mat4x4::loadMirror(const vec3d& n)
{
    const auto f = frameAround(n);
    // The right factor takes a vector's components in the frame of n, and the left one rebuilds it
    // with the component along n negated: n = (0, 0, 1) turns (1, 2, 3) into (1, 2, -3). The
    // mirror plane passes through the origin.
    return *this = fromCols(-f[0], f[1], f[2]) * fromRows(f[0], f[1], f[2]);
}

mat4x4& mat4x4::loadXform(const double* xform)
{
    // The array holds the three axes in 0 to 8, the translation in 9 to 11 and the scale in 12.
    // The scale multiplies the axes only, so a scale of 2 doubles the size and leaves the position
    // alone.
    const double s = xform[12];
    identity();
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m_[4 * c + row] = xform[3 * c + row] * s;
    for (int row = 0; row < 3; ++row)
        m_[12 + row] = xform[9 + row];
    return *this;
}

void mat4x4::getXform(double* xform) const
{
    // Leaves out 3, 7, 11 and 15, the bottom row. Any scale remains in the axes and 1 is written
    // for it, so loading the result again does not apply it twice.
    constexpr int kElements[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    for (int i = 0; i < 12; ++i)
        xform[i] = m_[kElements[i]];
    xform[12] = 1.0;
}

bool mat4x4::cmp(const mat4x4& o, double tol) const
{
    // The tolerance is absolute and the same for axes and translation; a difference of exactly tol
    // still passes.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m_[i] - o.m_[i]) > tol)
            return false;
    return true;
}

std::ostream& operator<<(std::ostream& os, const mat4x4& m)
{
    // Each output line is one column, so the translation is on the last line.
    for (int c = 0; c < 4; ++c)
        os << m[c][0] << " " << m[c][1] << " " << m[c][2] << " " << m[c][3] << "\n";
    return os;
}

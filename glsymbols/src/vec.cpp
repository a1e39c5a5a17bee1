// The 3- and 4-vectors of Lumetra's math kit: arithmetic, interpolation,
// normalisation and homogeneous forms.
#include "lumetra/glmath.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

/// Hermite basis weights (h00, h10, h11, h01) at s.
struct HermiteWeights {
    double h00, h10, h11, h01;
};

HermiteWeights hermite(double s)
{
    // At s = 0 only h00 is 1 and at s = 1 only h01 is, so a curve meets its end points. At s = 0.5
    // the weights are 0.5, 0.125, -0.125 and 0.5.
    const double s2 = s * s, s3 = s2 * s;
    return {2 * s3 - 3 * s2 + 1, s3 - 2 * s2 + s, s3 - s2, 3 * s2 - 2 * s3};
}

/// Index of the component of smallest magnitude, the first one on ties.
int smallestComponent(const vec3d& v)
{
    const double ax = std::fabs(v.x()), ay = std::fabs(v.y()), az = std::fabs(v.z());
    if (ax <= ay && ax <= az)
        return 0;
    return ay <= az ? 1 : 2;
}

} // namespace

vec3d::vec3d(const vec4d& h)
{
    // The perspective divide; with w near zero there is no finite point and the components keep
    // their defaults.
    if (std::fabs(h.w()) >= kGLMathEpsilon)
        set(h.x() / h.w(), h.y() / h.w(), h.z() / h.w());
}

// The arguments come by value, so callers may compute them from this vector's own components, as
// cross and rationalize do.
vec3d& vec3d::set(double x, double y, double z)
{
    v_[0] = x;
    v_[1] = y;
    v_[2] = z;
    return *this;
}

vec3d vec3d::operator+(const vec3d& o) const { return {v_[0] + o.v_[0], v_[1] + o.v_[1], v_[2] + o.v_[2]}; }
vec3d vec3d::operator-(const vec3d& o) const { return {v_[0] - o.v_[0], v_[1] - o.v_[1], v_[2] - o.v_[2]}; }
vec3d vec3d::operator-() const { return {-v_[0], -v_[1], -v_[2]}; }
vec3d& vec3d::operator+=(const vec3d& o) { return *this = *this + o; }
vec3d& vec3d::operator-=(const vec3d& o) { return *this = *this - o; }
vec3d vec3d::operator*(double s) const { return {v_[0] * s, v_[1] * s, v_[2] * s}; }
vec3d& vec3d::operator*=(double s) { return *this = *this * s; }
double vec3d::dot(const vec3d& o) const { return v_[0] * o.v_[0] + v_[1] * o.v_[1] + v_[2] * o.v_[2]; }
vec3d& vec3d::add(const vec3d& a, const vec3d& b) { return *this = a + b; }
vec3d& vec3d::sub(const vec3d& a, const vec3d& b) { return *this = a - b; }

vec3d& vec3d::abs()
{
    for (double& c : v_)
        c = std::fabs(c);
    return *this;
}

vec3d& vec3d::cross(const vec3d& a, const vec3d& b)
{
    // All three components are computed before set writes any, so a or b may be this vector
    // itself.
    return set(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x());
}

// t is not clamped: values outside 0 to 1 extrapolate along the line.
vec3d& vec3d::lerp(const vec3d& a, const vec3d& b, double t) { return *this = a + (b - a) * t; }

vec3d& vec3d::min(const vec3d& o)
{
    // Works per component, so the result may equal neither input, as when growing the lower corner
    // of a bounding box. A NaN in o is passed over, since std::min then keeps its first argument.
    for (int i = 0; i < 3; ++i)
        v_[i] = std::min(v_[i], o.v_[i]);
    return *this;
}

vec3d& vec3d::max(const vec3d& o)
{
    for (int i = 0; i < 3; ++i)
        v_[i] = std::max(v_[i], o.v_[i]);
    return *this;
}

// A Hermite segment from p0 to p1 with tangents t0 and t1; the weights must pair with the points
// in the order used here.
vec3d& vec3d::cubic(const vec3d& p0, const vec3d& t0, const vec3d& t1, const vec3d& p1, double s)
{
    const HermiteWeights h = hermite(s);
    return *this = p0 * h.h00 + t0 * h.h10 + t1 * h.h11 + p1 * h.h01;
}

vec3d& vec3d::linear_comb(double a, const vec3d& u, double b, const vec3d& v) { return *this = u * a + v * b; }

double vec3d::length() const { return std::sqrt(squared()); }

vec3d& vec3d::normalize()
{
    const double len = length();
    // Too short to have a usable direction, so the result is the zero vector rather than a
    // division by almost zero.
    if (len < kGLMathEpsilon)
        return zero();
    return *this *= 1.0 / len;
}

vec3d& vec3d::normal(const vec3d& a, const vec3d& b, const vec3d& c)
{
    // The normal points to the side from which a, b, c run counter-clockwise: (1, 0, 0), the
    // origin and (0, 1, 0) run clockwise seen from +Z and give (0, 0, -1). Collinear points give
    // the zero vector.
    cross(c - b, a - b);
    return normalize();
}

vec3d& vec3d::perp(const vec3d& v)
{
    // Dropping the smallest component keeps the two larger ones, so the result is not needlessly
    // short. They are swapped and one is negated, which makes the dot product zero: (1, 2, 3)
    // gives (0, 3, -2) before normalising.
    const int e = smallestComponent(v);
    const int i = e == 0 ? 1 : 0;
    const int j = e == 2 ? 1 : 2;
    // Component e is not assigned below, so this relies on a default vec3d being zero.
    vec3d r;
    r[i] = v[j];
    r[j] = -v[i];
    return *this = r.normalize();
}

vec3d& vec3d::rationalize()
{
    // The third component serves as the weight of a 2D homogeneous point: (4, 6, 2) becomes (2, 3,
    // 1). A weight near zero gives the zero vector.
    if (std::fabs(v_[2]) < kGLMathEpsilon)
        return zero();
    return set(v_[0] / v_[2], v_[1] / v_[2], 1.0);
}

// Multiplies x and y by the weight and keeps it, so (2, 3, 2) becomes (4, 6, 2). After rationalize
// the weight is 1 and this changes nothing.
vec3d& vec3d::homogenize() { return set(v_[0] * v_[2], v_[1] * v_[2], v_[2]); }

bool vec3d::cmp(const vec3d& o, double tol) const
{
    // The comparison is strict, so a tolerance of 0 rejects even equal vectors; NaN fails as well.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(v_[i] - o.v_[i]) < tol))
            return false;
    return true;
}

vec4d& vec4d::set(double x, double y, double z, double w)
{
    v_[0] = x;
    v_[1] = y;
    v_[2] = z;
    v_[3] = w;
    return *this;
}

vec4d vec4d::operator+(const vec4d& o) const { return {v_[0] + o.v_[0], v_[1] + o.v_[1], v_[2] + o.v_[2], v_[3] + o.v_[3]}; }
vec4d vec4d::operator-(const vec4d& o) const { return {v_[0] - o.v_[0], v_[1] - o.v_[1], v_[2] - o.v_[2], v_[3] - o.v_[3]}; }
vec4d vec4d::operator-() const { return {-v_[0], -v_[1], -v_[2], -v_[3]}; }
vec4d& vec4d::operator+=(const vec4d& o) { return *this = *this + o; }
vec4d& vec4d::operator-=(const vec4d& o) { return *this = *this - o; }
vec4d vec4d::operator*(double s) const { return {v_[0] * s, v_[1] * s, v_[2] * s, v_[3] * s}; }
vec4d& vec4d::operator*=(double s) { return *this = *this * s; }

double vec4d::dot(const vec4d& o) const
{
    return v_[0] * o.v_[0] + v_[1] * o.v_[1] + v_[2] * o.v_[2] + v_[3] * o.v_[3];
}

vec4d& vec4d::abs()
{
    for (double& c : v_)
        c = std::fabs(c);
    return *this;
}

vec4d& vec4d::cartesianize()
{
    // A point with w near zero becomes all zeros, so w = 0 in the result tells it from a converted
    // point, whose w is 1.
    if (std::fabs(v_[3]) < kGLMathEpsilon)
        return set(0, 0, 0, 0);
    return set(v_[0] / v_[3], v_[1] / v_[3], v_[2] / v_[3], 1.0);
}

vec4d& vec4d::homogenize() { return set(v_[0] * v_[3], v_[1] * v_[3], v_[2] * v_[3], v_[3]); }
vec4d& vec4d::lerp(const vec4d& a, const vec4d& b, double t) { return *this = a + (b - a) * t; }

vec4d& vec4d::min(const vec4d& o)
{
    // w takes part like the other components; no divide by w happens first.
    for (int i = 0; i < 4; ++i)
        v_[i] = std::min(v_[i], o.v_[i]);
    return *this;
}

vec4d& vec4d::max(const vec4d& o)
{
    for (int i = 0; i < 4; ++i)
        v_[i] = std::max(v_[i], o.v_[i]);
    return *this;
}

vec4d& vec4d::cubic(const vec4d& p0, const vec4d& t0, const vec4d& t1, const vec4d& p1, double s)
{
    const HermiteWeights h = hermite(s);
    return *this = p0 * h.h00 + t0 * h.h10 + t1 * h.h11 + p1 * h.h01;
}

double vec4d::length() const { return std::sqrt(squared()); }

vec4d& vec4d::normalize()
{
    const double len = length();
    // Unlike vec3d, a vector that is too short keeps its w and loses only x, y and z. Otherwise w
    // is scaled along with the rest.
    if (len < kGLMathEpsilon)
        return set(0, 0, 0, v_[3]);
    return *this *= 1.0 / len;
}

bool vec4d::cmp(const vec4d& o, double tol) const
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(v_[i] - o.v_[i]) < tol))
            return false;
    return true;
}

std::ostream& operator<<(std::ostream& os, const vec3d& v)
{
    return os << "(" << v.x() << ", " << v.y() << ", " << v.z() << ")";
}

std::ostream& operator<<(std::ostream& os, const vec4d& v)
{
    // No space follows the comma before w, the same layout as the quaternion's output.
    return os << "(" << v.x() << ", " << v.y() << ", " << v.z() << "," << v.w() << ")";
}

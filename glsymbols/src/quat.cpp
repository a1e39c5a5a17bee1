// Quaternions and axis-angle rotations of Lumetra's math kit: construction from
// axes and matrices, products, logarithms and spherical interpolation.
#include "lumetra/glmath.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

namespace {

/// Element (row r, column c) of a column-major matrix.
double at(const mat4x4& m, int r, int c) { return m[c][r]; }

} // namespace

// The angle enters negated, and MRot's constructor from a quaternion negates it back. Axis (0, 0,
// 2) with angle π/2 gives k = sin(-π/4) / 2 = -0.354, hence z = -0.707 and w = 0.707. Dividing by
// the length lets the axis have any size; one that is nearly zero leaves the members at their
// defaults.
MQuat::MQuat(const vec3d& axis, double angle)
{
    const double len = axis.length();
    if (len < kGLMathEpsilon)
        return;
    const double k = std::sin(-angle / 2) / len;
    *this = MQuat(axis.x() * k, axis.y() * k, axis.z() * k, std::cos(-angle / 2));
}

MQuat::MQuat(const mat4x4& m)
{
    // For a rotation matrix the trace is 4w² - 1, so s is 2w and the off-diagonal differences give
    // x, y and z. The identity has trace 3, s = 2 and w = 1.
    const double trace = at(m, 0, 0) + at(m, 1, 1) + at(m, 2, 2);
    if (trace > 0) {
        const double s = std::sqrt(trace + 1);
        q_[3] = s / 2;
        q_[0] = (at(m, 2, 1) - at(m, 1, 2)) * 0.5 / s;
        q_[1] = (at(m, 0, 2) - at(m, 2, 0)) * 0.5 / s;
        q_[2] = (at(m, 1, 0) - at(m, 0, 1)) * 0.5 / s;
        return;
    }
    // Here w may be near zero and useless as a divisor, so the largest diagonal element picks the
    // largest of x, y and z instead. A half turn about Z has the diagonal (-1, -1, 1): i = 2, s =
    // 2, z = 1 and w = 0.
    int i = at(m, 1, 1) > at(m, 0, 0) ? 1 : 0;
    if (at(m, 2, 2) > at(m, i, i))
        i = 2;
    // The cyclic order of i, j and k gives the difference used for w its right sign.
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const double s = std::sqrt(at(m, i, i) - (at(m, j, j) + at(m, k, k)) + 1);
    if (s < kGLMathEpsilon)
        return;
    q_[i] = s / 2;
    q_[3] = (at(m, k, j) - at(m, j, k)) * 0.5 / s;
    q_[j] = (at(m, j, i) + at(m, i, j)) * 0.5 / s;
    q_[k] = (at(m, k, i) + at(m, i, k)) * 0.5 / s;
}

MQuat::MQuat(const MRot& r) : MQuat(r.axis(), r.angle()) {}

// The Hamilton product; it does not commute, so the order of the operands matters.
MQuat MQuat::operator*(const MQuat& b) const
{
    const double ax = q_[0], ay = q_[1], az = q_[2], aw = q_[3];
    return {aw * b.x() + ax * b.w() + ay * b.z() - az * b.y(),
            aw * b.y() - ax * b.z() + ay * b.w() + az * b.x(),
            aw * b.z() + ax * b.y() - ay * b.x() + az * b.w(),
            aw * b.w() - ax * b.x() - ay * b.y() - az * b.z()};
}

MQuat MQuat::operator+(const MQuat& b) const { return {q_[0] + b.q_[0], q_[1] + b.q_[1], q_[2] + b.q_[2], q_[3] + b.q_[3]}; }
MQuat MQuat::operator-(const MQuat& b) const { return {q_[0] - b.q_[0], q_[1] - b.q_[1], q_[2] - b.q_[2], q_[3] - b.q_[3]}; }
MQuat MQuat::operator*(double s) const { return {q_[0] * s, q_[1] * s, q_[2] * s, q_[3] * s}; }

MQuat& MQuat::abs()
{
    for (double& c : q_)
        c = std::fabs(c);
    return *this;
}

double MQuat::dot(const MQuat& b) const { return q_[0] * b.q_[0] + q_[1] * b.q_[1] + q_[2] * b.q_[2] + q_[3] * b.q_[3]; }
double MQuat::norm() const { return std::sqrt(squared()); }

MQuat& MQuat::normalize()
{
    const double n = norm();
    return *this = n < kGLMathEpsilon ? MQuat() : *this * (1.0 / n);
}

MQuat MQuat::inverse() const
{
    const double n = norm();
    if (n < kGLMathEpsilon)
        return {};
    return MQuat(-q_[0], -q_[1], -q_[2], q_[3]) * (1.0 / n);
}

// The result is the unit axis times the half angle, with w = 0: (0, 0, 0.707, 0.707) gives z =
// π/4. As atan2 uses only the ratio of its arguments, the quaternion's length does not matter.
MQuat MQuat::log() const
{
    const vec3d v(q_[0], q_[1], q_[2]);
    const double len = v.length();
    if (len < kGLMathEpsilon)
        return {0, 0, 0, 0};
    const double k = std::atan2(len, q_[3]) / len;
    return {v.x() * k, v.y() * k, v.z() * k, 0};
}

MQuat MQuat::exp() const
{
    const double a = vec3d(q_[0], q_[1], q_[2]).length();
    // sin(a) / a tends to 1 as a goes to 0, which avoids dividing by zero. The input's w is
    // ignored.
    const double k = a < kGLMathEpsilon ? 1.0 : std::sin(a) / a;
    return {q_[0] * k, q_[1] * k, q_[2] * k, std::cos(a)};
}

MQuat MQuat::logDiff(const MQuat& a, const MQuat& b) { return (a.inverse() * b).log(); }

MQuat MQuat::slerp(const MQuat& p, const MQuat& q, double t)
{
    // Rounding can push the dot product of unit quaternions just past 1, where acos would return
    // NaN.
    const double c = std::clamp(p.dot(q), -1.0, 1.0);
    if (c + 1 > kGLMathEpsilon) {
        const double theta = std::acos(c);
        const double s = std::sin(theta);
        // These linear weights stay in use when the two are almost equal and sin(theta) is too
        // small to divide by. Otherwise a dot product of 0 at t = 0.5 gives both weights 0.707. A
        // negative dot product is not flipped, so the path may take the longer way round.
        double w1 = 1 - t, w2 = t;
        if (std::fabs(s) > kGLMathEpsilon) {
            w1 = std::sin((1 - t) * theta) / s;
            w2 = std::sin(t * theta) / s;
        }
        return p * w1 + q * w2;
    }
    // Opposite quaternions: the quarter circle from p towards the quaternion
    // perpendicular to it, (-y, x, -w, z), which t = 1 reaches in place of q.
    const MQuat perp(-p.y(), p.x(), -p.w(), p.z());
    const double h = std::sin((1 - t) * std::numbers::pi / 2), l = std::sin(t * std::numbers::pi / 2);
    return p * h + perp * l;
}

MQuat MQuat::squad(const MQuat& q1, const MQuat& s1, const MQuat& s2, const MQuat& q2, double t)
{
    // The blend factor is 0 at both ends and 0.5 in the middle, so the curve meets q1 and q2 while
    // s1 and s2 only pull on it in between.
    return slerp(slerp(q1, q2, t), slerp(s1, s2, t), 2 * t * (1 - t));
}

MQuat MQuat::spline(const MQuat& qPrev, const MQuat& qi, const MQuat& qNext)
{
    // Gives the inner control point for squad at qi. With evenly spaced neighbours on one arc the
    // two logarithms cancel and the result is qi itself.
    const MQuat sum = logDiff(qi, qNext) + logDiff(qi, qPrev);
    return qi * (sum * -0.25).exp();
}

bool MQuat::cmp(const MQuat& b, double tol) const
{
    // The negated test makes a NaN component count as different. q and -q differ here too,
    // although they stand for the same rotation.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(q_[i] - b.q_[i]) < tol))
            return false;
    return true;
}

MRot::MRot(const MQuat& q)
{
    const double half = std::acos(std::clamp(q.w(), -1.0, 1.0));
    // The angle lies between -2π and 0: w = 0.707 gives -π/2. Near a zero or full turn the sine
    // vanishes and axis_ keeps its default.
    angle_ = -2 * half;
    const double s = std::sin(half);
    if (std::fabs(s) > kGLMathEpsilon)
        axis_.set(q.x() / s, q.y() / s, q.z() / s);
}

bool MRot::cmp(const MRot& o, double tol) const
{
    return axis_.cmp(o.axis_, tol) && std::fabs(angle_ - o.angle_) < tol;
}

std::ostream& operator<<(std::ostream& os, const MQuat& q)
{
    return os << "(" << q.x() << ", " << q.y() << ", " << q.z() << "," << q.w() << ")";
}

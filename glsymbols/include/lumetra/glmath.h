// Lumetra's linear-algebra kit for placing symbols in OpenGL: 3- and 4-vectors,
// the column-major 4x4 matrix, quaternions and axis-angle rotations.
#pragma once

#include <iosfwd>

class vec4d;
class mat4x4;
class MQuat;
class MRot;

/// Common epsilon of the kit: guards normalisations and divisions by w and is the
/// tolerance of the equality operators (far below any length the symbols use).
inline constexpr double kGLMathEpsilon = 1e-10;

/// Three doubles x, y, z; a point or a direction. Default (0, 0, 0).
class vec3d {
public:
    vec3d() = default;
    vec3d(double x, double y, double z) : v_{x, y, z} {}
    /// The point (x/w, y/w, z/w); (0, 0, 0) when |w| < kGLMathEpsilon.
    explicit vec3d(const vec4d& h);

    vec3d& set(double x, double y, double z);
    vec3d& copy(const vec3d& o) { return *this = o; }
    vec3d& zero() { return set(0, 0, 0); }

    double& x() { return v_[0]; }
    double& y() { return v_[1]; }
    double& z() { return v_[2]; }
    double x() const { return v_[0]; }
    double y() const { return v_[1]; }
    double z() const { return v_[2]; }
    double& get(int i) { return v_[i]; }
    double get(int i) const { return v_[i]; }
    double& operator[](int i) { return v_[i]; }
    double operator[](int i) const { return v_[i]; }
    operator double*() { return v_; }
    operator const double*() const { return v_; }

    vec3d operator+(const vec3d& o) const;
    vec3d operator-(const vec3d& o) const;
    vec3d operator+() const { return *this; }
    vec3d operator-() const;
    vec3d& operator+=(const vec3d& o);
    vec3d& operator-=(const vec3d& o);
    vec3d operator*(double s) const;
    vec3d& operator*=(double s);
    /// Dot product.
    double operator*(const vec3d& o) const { return dot(o); }
    double dot(const vec3d& o) const;

    vec3d& add(const vec3d& a, const vec3d& b);   ///< this = a + b
    vec3d& sub(const vec3d& a, const vec3d& b);   ///< this = a - b
    vec3d& scalar(double s) { return *this *= s; }
    vec3d& neg() { return *this = -*this; }
    vec3d& abs();                                  ///< absolute value of each component
    vec3d& cross(const vec3d& a, const vec3d& b);  ///< this = a x b
    vec3d& lerp(const vec3d& a, const vec3d& b, double t);
    vec3d& min(const vec3d& o);                    ///< component-wise minimum
    vec3d& max(const vec3d& o);                    ///< component-wise maximum
    /// Hermite interpolation between p0 and p1 with tangents t0, t1 at s in [0, 1].
    vec3d& cubic(const vec3d& p0, const vec3d& t0, const vec3d& t1, const vec3d& p1, double s);
    vec3d& linear_comb(double a, const vec3d& u, double b, const vec3d& v);
    double squared() const { return dot(*this); }
    double length() const;
    /// Divides by the length; a vector shorter than kGLMathEpsilon becomes (0, 0, 0).
    vec3d& normalize();
    /// this = normalize((c - b) x (a - b)).
    vec3d& normal(const vec3d& a, const vec3d& b, const vec3d& c);
    /// this = a unit vector perpendicular to v, with v's smallest component zeroed.
    vec3d& perp(const vec3d& v);
    /// Homogeneous 2-D point (x, y, z): divides x and y by z and sets z = 1 (all 0 when z ~ 0).
    vec3d& rationalize();
    vec3d& cartesianize() { return rationalize(); }
    vec3d& homogenize();   ///< x and y multiplied by z
    /// True when every component differs from o's by strictly less than tol.
    bool cmp(const vec3d& o, double tol) const;
    bool operator==(const vec3d& o) const { return cmp(o, kGLMathEpsilon); }
    bool operator!=(const vec3d& o) const { return !(*this == o); }

private:
    double v_[3] = {0, 0, 0};
};

/// Four doubles x, y, z, w; a homogeneous point. Default (0, 0, 0, 0).
class vec4d {
public:
    vec4d() = default;
    vec4d(double x, double y, double z, double w) : v_{x, y, z, w} {}
    /// The point p with w = 1.
    explicit vec4d(const vec3d& p) : v_{p.x(), p.y(), p.z(), 1.0} {}

    vec4d& set(double x, double y, double z, double w);
    double& x() { return v_[0]; }
    double& y() { return v_[1]; }
    double& z() { return v_[2]; }
    double& w() { return v_[3]; }
    double x() const { return v_[0]; }
    double y() const { return v_[1]; }
    double z() const { return v_[2]; }
    double w() const { return v_[3]; }
    double& operator[](int i) { return v_[i]; }
    double operator[](int i) const { return v_[i]; }
    operator double*() { return v_; }
    operator const double*() const { return v_; }

    vec4d operator+(const vec4d& o) const;
    vec4d operator-(const vec4d& o) const;
    vec4d operator-() const;
    vec4d& operator+=(const vec4d& o);
    vec4d& operator-=(const vec4d& o);
    vec4d operator*(double s) const;
    vec4d& operator*=(double s);
    double operator*(const vec4d& o) const { return dot(o); }
    double dot(const vec4d& o) const;
    vec4d& abs();
    /// The point (x/w, y/w, z/w); (0, 0, 0) when |w| < kGLMathEpsilon.
    vec3d point() const { return vec3d(*this); }
    /// In place: x, y, z divided by w and w = 1; all four 0 when |w| < kGLMathEpsilon.
    vec4d& cartesianize();
    vec4d& homogenize();   ///< x, y, z multiplied by w
    vec4d& lerp(const vec4d& a, const vec4d& b, double t);
    vec4d& min(const vec4d& o);
    vec4d& max(const vec4d& o);
    vec4d& cubic(const vec4d& p0, const vec4d& t0, const vec4d& t1, const vec4d& p1, double s);
    double squared() const { return dot(*this); }
    double length() const;
    /// Divides all four by the length; below kGLMathEpsilon x, y, z become 0 (w kept).
    vec4d& normalize();
    bool cmp(const vec4d& o, double tol) const;
    bool operator==(const vec4d& o) const { return cmp(o, kGLMathEpsilon); }
    bool operator!=(const vec4d& o) const { return !(*this == o); }

private:
    double v_[4] = {0, 0, 0, 0};
};

/// Quaternion (x, y, z, w): vector part first, scalar last; identity (0, 0, 0, 1).
class MQuat {
public:
    MQuat() = default;
    MQuat(double x, double y, double z, double w) : q_{x, y, z, w} {}
    /// Rotation by -angle about axis (the sign the matrix calls rely on); the identity for a null axis.
    MQuat(const vec3d& axis, double angle);
    /// The rotation held in the upper 3x3 of m.
    explicit MQuat(const mat4x4& m);
    explicit MQuat(const MRot& r);

    double x() const { return q_[0]; }
    double y() const { return q_[1]; }
    double z() const { return q_[2]; }
    double w() const { return q_[3]; }
    double& operator[](int i) { return q_[i]; }
    double operator[](int i) const { return q_[i]; }

    MQuat operator*(const MQuat& b) const;   ///< Hamilton product
    MQuat& operator*=(const MQuat& b) { return *this = *this * b; }
    MQuat operator+(const MQuat& b) const;
    MQuat operator-(const MQuat& b) const;
    MQuat operator*(double s) const;
    MQuat operator-() const { return *this * -1.0; }
    MQuat& abs();
    double dot(const MQuat& b) const;
    double squared() const { return dot(*this); }
    double norm() const;
    /// Unit quaternion; the identity when the norm is below kGLMathEpsilon.
    MQuat& normalize();
    /// Normalised conjugate; the identity for a null quaternion.
    MQuat inverse() const;
    MQuat log() const;   ///< pure quaternion v·atan2(|v|, w)/|v|
    MQuat exp() const;   ///< of a pure quaternion
    static MQuat logDiff(const MQuat& a, const MQuat& b);   ///< log(inverse(a)·b)
    /// Spherical interpolation from p (t = 0) to q (t = 1); the shorter arc is not chosen.
    /// Opposite quaternions (p·q within 1e-10 of -1) turn from p towards (-p.y, p.x, -p.w,
    /// p.z), reached at t = 1, with the weights sin((1 - t)·π/2) and sin(t·π/2).
    static MQuat slerp(const MQuat& p, const MQuat& q, double t);
    static MQuat squad(const MQuat& q1, const MQuat& s1, const MQuat& s2, const MQuat& q2, double t);
    /// Spline control point at qi between its neighbours qPrev and qNext.
    static MQuat spline(const MQuat& qPrev, const MQuat& qi, const MQuat& qNext);
    bool cmp(const MQuat& b, double tol) const;
    bool operator==(const MQuat& b) const { return cmp(b, kGLMathEpsilon); }
    bool operator!=(const MQuat& b) const { return !(*this == b); }

private:
    double q_[4] = {0, 0, 0, 1};
};

/// Axis-angle rotation: axis (x, y, z) and angle in radians.
class MRot {
public:
    MRot() = default;
    MRot(const vec3d& axis, double angle) : axis_(axis), angle_(angle) {}
    /// Angle -2·acos(w); axis (x, y, z)/sin(acos(w)), left null when that sine is ~0.
    explicit MRot(const MQuat& q);

    const vec3d& axis() const { return axis_; }
    double angle() const { return angle_; }
    bool cmp(const MRot& o, double tol) const;
    bool operator==(const MRot& o) const { return cmp(o, kGLMathEpsilon); }
    bool operator!=(const MRot& o) const { return !(*this == o); }

private:
    vec3d axis_;
    double angle_ = 0;
};

/// 4x4 matrix of sixteen doubles in OpenGL's column-major order: element (row r,
/// column c) at index 4c + r, translation at 12, 13, 14. "this x M" below means M
/// multiplied on the right, so that M applies to points first.
class mat4x4 {
public:
    /// The identity.
    mat4x4() { identity(); }

    mat4x4& copy(const mat4x4& o) { return *this = o; }
    mat4x4& zero();
    mat4x4& identity();
    /// Writes element 4i + j (column i, row j).
    void set(int i, int j, double value) { m_[4 * i + j] = value; }
    double* operator[](int i) { return m_ + 4 * i; }          ///< start of column i
    const double* operator[](int i) const { return m_ + 4 * i; }
    operator double*() { return m_; }
    operator const double*() const { return m_; }

    vec3d getRow(int i) const;   ///< (elements i, i + 4, i + 8)
    vec3d getCol(int i) const;   ///< (elements 4i, 4i + 1, 4i + 2)
    /// Row i, columns 0-2 = v; column 3 of the row = 1 for row 3, else 0.
    void setRow(int i, const vec3d& v);
    void setRow(int i, const vec4d& v);
    /// Column i, rows 0-2 = v; row 3 of the column = 1 for column 3, else 0.
    void setCol(int i, const vec3d& v);
    void setCol(int i, const vec4d& v);

    mat4x4 operator+(const mat4x4& o) const;
    mat4x4 operator-(const mat4x4& o) const;
    mat4x4& operator+=(const mat4x4& o);
    mat4x4& operator-=(const mat4x4& o);
    mat4x4& add(const mat4x4& a, const mat4x4& b);
    mat4x4& sub(const mat4x4& a, const mat4x4& b);   ///< this = a - b
    mat4x4 operator+() const { return *this; }
    mat4x4 operator-() const;
    mat4x4& neg() { return *this = -*this; }
    mat4x4& abs();
    mat4x4 operator*(const mat4x4& o) const;   ///< this x o
    mat4x4& operator*=(const mat4x4& o) { return *this = *this * o; }
    mat4x4& mul(const mat4x4& a, const mat4x4& b) { return *this = a * b; }
    mat4x4 operator*(double s) const;
    mat4x4& operator*=(double s);
    mat4x4& scalar(double s) { return *this *= s; }
    /// The point p: rotation and scale part applied plus translation (no division by w).
    vec3d operator*(const vec3d& p) const;
    void transform(vec3d& p) const { p = *this * p; }
    /// Full product with the column vector (x, y, z, w).
    vec4d operator*(const vec4d& v) const;
    void transform(vec4d& v) const { v = *this * v; }

    mat4x4& transpose();
    mat4x4& swap() { return transpose(); }
    double det() const;
    /// Replaces the matrix by its adjugate (transpose of the cofactor matrix).
    mat4x4& adjoint();
    /// Inverts in place (Gauss-Jordan, full pivoting). False (matrix unchanged) when the
    /// running product of the pivots falls below 1e-7 in magnitude: an absolute test, so a
    /// uniform scale of 0.001 (determinant 1e-9) is refused as singular.
    bool inv();
    /// Replaces the upper 3x3 A by A·(AᵀA)^(-1/2), the nearest orthogonal matrix, with
    /// min(n, 10) terms of its binomial series; translation and row 3 are kept.
    void reorthogonalize(int n);

    mat4x4& loadTranslate(double x, double y, double z);
    mat4x4& loadScale(double x, double y, double z);
    /// this x translation; only rows 0-2 of column 3 change (affine matrices).
    mat4x4& translate(double x, double y, double z);
    mat4x4& translate(const vec3d& v) { return translate(v.x(), v.y(), v.z()); }
    mat4x4& translateNeg(const vec3d& v) { return translate(-v.x(), -v.y(), -v.z()); }
    /// this x diag(x, y, z, 1).
    mat4x4& scale(double x, double y, double z);
    mat4x4& scale(const vec3d& v) { return scale(v.x(), v.y(), v.z()); }
    /// Counter-clockwise rotations by a radians for column vectors.
    mat4x4& loadRotateX(double a);
    mat4x4& loadRotateY(double a);
    mat4x4& loadRotateZ(double a);
    mat4x4& rotateX(double a);
    mat4x4& rotateY(double a);
    mat4x4& rotateZ(double a);
    /// The quaternion's rotation (a non-unit quaternion still gives a rotation).
    mat4x4& loadRotate(const MQuat& q);
    mat4x4& rotate(const MQuat& q);
    /// Through MQuat(axis, angle): the rotation by -angle about the axis, so
    /// loadRotate((0, 0, 1), a) equals loadRotateZ(-a).
    mat4x4& loadRotate(const vec3d& axis, double angle);
    mat4x4& rotate(const vec3d& axis, double angle);
    mat4x4& loadRotate(const MRot& r);
    mat4x4& rotate(const MRot& r);
    /// With t = tan(fovy / 2), all elements 0 but 0 = 2 near / (t near), 5 = 2 near /
    /// (t near / aspect), 10 = -(near + far) / (far - near), 11 = -2 far near / (far - near)
    /// and 14 = -1: the library's own projection layout, not gluPerspective's (twice its
    /// scales, aspect on the vertical one, and elements 11 and 14 the other way round).
    mat4x4& loadProj(double fovy, double nearZ, double farZ, double aspect);
    mat4x4& proj(double fovy, double nearZ, double farZ, double aspect);
    /// Viewing matrix looking from eye towards center with the given up direction; returns 1.
    int loadOrient(const vec3d& eye, const vec3d& center, const vec3d& up);
    /// inverse(orient(a, c - a, b - a)) x orient(d, f - d, e - d), orient being loadOrient:
    /// carries the viewing frame built at d onto the one built at a. Returns 1, or 0
    /// (identity left) when the first frame is degenerate.
    int loadAlign(const vec3d& a, const vec3d& b, const vec3d& c,
                  const vec3d& d, const vec3d& e, const vec3d& f);
    /// R x C, R having the rows û, perp(û), û x perp(û) (û = u normalised) and C the columns
    /// v̂, perp(v̂), v̂ x perp(v̂): the rotation taking coordinates in v's frame to coordinates
    /// in u's frame. Returns 1.
    int loadAlign(const vec3d& u, const vec3d& v);
    /// Reflection across the plane through the origin with normal n (any length).
    mat4x4& loadMirror(const vec3d& n);
    /// Loads the CAD transform layout: r0..r8 (three axes), translation, scale s.
    mat4x4& loadXform(const double* xform);
    /// Writes elements 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14 and 1.0 as the scale.
    void getXform(double* xform) const;

    /// True when no element differs from o's by more than tol.
    bool cmp(const mat4x4& o, double tol) const;
    bool operator==(const mat4x4& o) const { return cmp(o, kGLMathEpsilon); }
    bool operator!=(const mat4x4& o) const { return !(*this == o); }

private:
    double m_[16];
};

std::ostream& operator<<(std::ostream& os, const vec3d& v);
std::ostream& operator<<(std::ostream& os, const vec4d& v);
std::ostream& operator<<(std::ostream& os, const MQuat& q);
std::ostream& operator<<(std::ostream& os, const mat4x4& m);

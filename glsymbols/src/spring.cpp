// Lumetra's spring and torus: helical compression and extension springs as GLE
// tubes or flat line symbols, and tori, all emitted in the shape's coordinates.
#include "lumetra/glshapes.h"
#include "spring_path.h"

#include <GL/gl.h>
#include <GL/gle.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kMinQuality = 10;
constexpr int kMaxQuality = 50;
/// Bit of the sub-type that selects the flat line symbol.
constexpr int kFlatSymbolBit = 8;
/// Steps of the flat symbol's hook arcs, in degrees.
constexpr int kArcStepDegrees = 10;
/// Step of the parameter along the Bézier ends of an extension spring.
constexpr double kBezierStep = 0.1;

/// GLE's drawing mode as the last spring drawn set it (1 filled triangle strips, 0 their
/// edges as lines): the drawing-mode switch GLE itself lacks, which tori follow as they
/// follow GLE's facet count.
int g_gleShadedMode = 1;

/// Helix without end caps (ends meet the closing rings) and with them.
constexpr int kOpenTube = TUBE_NORM_PATH_EDGE | TUBE_JN_ANGLE;
constexpr int kCappedTube = TUBE_NORM_PATH_EDGE | TUBE_JN_CAP | TUBE_JN_ANGLE;
constexpr int kTorusStyle = TUBE_NORM_EDGE | TUBE_JN_CAP | TUBE_JN_ANGLE;

using lumetra_detail::kBezierSamples;
using Point = lumetra_detail::SpringPoint;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

/// A flat ring of the wire (radius w) around +Z at height z, from start over sweep degrees.
void ring(double w, double c, double z, double start, double sweep)
{
    gleHelicoid(w, c, 0, z, 0, nullptr, nullptr, start, sweep);
}

/// Cubic Bézier point of p0..p3 at s.
Point bezier(const Point& p0, const Point& p1, const Point& p2, const Point& p3, double s)
{
    const double a = (1 - s) * (1 - s) * (1 - s), b = 3 * s * (1 - s) * (1 - s);
    const double c = 3 * s * s * (1 - s), d = s * s * s;
    Point r{};
    for (int i = 0; i < 3; ++i)
        r[i] = a * p0[i] + b * p1[i] + c * p2[i] + d * p3[i];
    return r;
}

/// Appends the Bézier curve sampled at s = 0, 0.1, ... 1.1 (one sample past its end).
void appendBezier(std::vector<Point>& path, const Point& p0, const Point& p1, const Point& p2, const Point& p3)
{
    for (int i = 0; i < kBezierSamples; ++i)
        path.push_back(bezier(p0, p1, p2, p3, i * kBezierStep));
}

/// Filled strips or their edges as lines, as GLE's drawing mode says.
void applyGleDrawingMode()
{
    glPolygonMode(GL_FRONT_AND_BACK, g_gleShadedMode == 0 ? GL_LINE : GL_FILL);
}

/// p turned about +Z by a degrees.
Point turnedZ(const Point& p, double degrees)
{
    const double a = radians(degrees);
    return {p[0] * std::cos(a) - p[1] * std::sin(a), p[0] * std::sin(a) + p[1] * std::cos(a), p[2]};
}

/// Line arc of radius c in the XY plane from a0 to a1 degrees by fixed steps.
void lineArc(double c, int a0, int a1)
{
    glBegin(GL_LINE_STRIP);
    for (int a = a0; a <= a1; a += kArcStepDegrees)
        glVertex3d(c * std::cos(radians(a)), c * std::sin(radians(a)), 0);
    glEnd();
}

/// Draws the two hooks of an extension spring of length L whose top end is turned by
/// q turns: one hanging below the origin, one above the top end.
template <typename DrawArc>
void hooks(double L, double q, DrawArc drawArc)
{
    glPushMatrix();
    glRotated(-90, 1, 0, 0);
    drawArc(0, 200);
    glPopMatrix();
    glPushMatrix();
    glTranslated(0, 0, L);
    glRotated(90, 1, 0, 0);
    glRotated(q * 360 - 180, 0, 1, 0);
    drawArc(-20, 180);
    glPopMatrix();
}

bool positiveFinite(double v) { return std::isfinite(v) && v > 0; }

} // namespace

CGLSpring::CGLSpring(double wireRadius, double coilRadius, double coilRadius2, double length, double coils,
                     double startAngle)
    : m_dWireRadius(wireRadius),
      m_dCoilRadius(coilRadius),
      m_dCoilRadius2(coilRadius2),
      m_dLength(length),
      m_dStartAngle(startAngle),
      m_dCoils(coils)
{
}

void CGLSpring::SetLength(double length) { ChangeGeometry(m_dLength, length); }
void CGLSpring::ScaleLength(double factor) { ChangeGeometry(m_dLength, m_dLength * factor); }
void CGLSpring::SetType(int type) { m_nType = type; }
void CGLSpring::SetType2(int type2) { m_nType2 = type2; }
void CGLSpring::SetShadedMode(int mode) { m_nShadedMode = mode; }

void CGLSpring::SetQuality(int q)
{
    if (q >= kMinQuality && q <= kMaxQuality)
        m_nQuality = q;
}

void CGLSpring::GetQuality(int* q) const
{
    if (q != nullptr)
        *q = m_nQuality;
}

bool CGLSpring::IsDrawable() const
{
    return positiveFinite(m_dWireRadius) && positiveFinite(m_dCoilRadius) && positiveFinite(m_dLength)
        && positiveFinite(m_dCoils) && std::isfinite(m_dStartAngle);
}

void CGLSpring::DrawSpring()
{
    gleSetNumSides(m_nQuality);
    g_gleShadedMode = m_nShadedMode;
    if (!IsDrawable() || (m_nType != 0 && m_nType != 1))
        return;
    const bool flat = (m_nType2 & kFlatSymbolBit) != 0;
    if (flat) {
        if (m_nType == 0)
            DrawFlatCompression();
        else
            DrawFlatExtension();
        return;
    }
    glPushAttrib(GL_POLYGON_BIT);
    applyGleDrawingMode();
    if (m_nType == 0)
        DrawCompressionTube();
    else
        DrawExtensionTube();
    glPopAttrib();
}

void CGLSpring::DrawCompressionTube() const
{
    const double w = m_dWireRadius, c = m_dCoilRadius, L = m_dLength, n = m_dCoils;
    gleSetJoinStyle(m_nType2 != 0 ? kOpenTube : kCappedTube);
    gleHelicoid(w, c, 0, 0, L / n, nullptr, nullptr, m_dStartAngle, n * 360);
    if (m_nType2 == 0)
        return;
    gleSetJoinStyle(kCappedTube);
    ring(w, c, 0, 0, 360);
    ring(w, c, L, 0, 360);
}

void CGLSpring::DrawExtensionTube() const
{
    const double w = m_dWireRadius, c = m_dCoilRadius, L = m_dLength;
    std::vector<Point> path = lumetra_detail::ExtensionSpringPath(w, c, L, m_dCoils, m_nType2, m_nQuality);
    if (path.empty())
        return;
    gleSetJoinStyle(kOpenTube);
    glePolyCylinder(static_cast<int>(path.size()), reinterpret_cast<gleDouble(*)[3]>(path.data()), nullptr, w);
    gleSetJoinStyle(kCappedTube);
    hooks(L, m_nType2 * 0.25, [w, c](int a0, int a1) { ring(w, c, 0, a0, a1 - a0); });
}

void CGLSpring::DrawFlatCompression() const
{
    const double c = m_dCoilRadius, L = m_dLength, n = m_dCoils;
    const bool bars = m_nType2 != kFlatSymbolBit;
    glBegin(GL_LINE_STRIP);
    if (bars) {
        glVertex3d(-c, 0, 0);
        glVertex3d(c, 0, 0);
    }
    for (int i = 0; i < n; ++i) {
        glVertex3d(-c, 0, i * L / n);
        glVertex3d(c, 0, i * L / n + L / (2 * n));
    }
    glVertex3d(-c, 0, L);
    if (bars)
        glVertex3d(c, 0, L);
    glEnd();
}

void CGLSpring::DrawFlatExtension() const
{
    const double c = m_dCoilRadius, L = m_dLength, n = m_dCoils;
    const double q = (m_nType2 - kFlatSymbolBit) * 0.25;
    const double e = (L - 2 * c) / (n + q);
    if (!positiveFinite(e))
        return;
    glBegin(GL_LINE_STRIP);
    glVertex3d(c, 0, 0);
    glVertex3d(c, 0, c - e / 2);
    for (int i = 0; i <= n; ++i) {
        glVertex3d(-c, 0, i * e + c);
        glVertex3d(c, 0, i * e + c + e / 2);
    }
    if (q == 0.5) {
        glVertex3d(-c, 0, (n + 1) * e + c);
        glVertex3d(-c, 0, L);
    } else {
        glVertex3d(c, 0, L);
    }
    glEnd();
    hooks(L, q, [c](int a0, int a1) { lineArc(c, a0, a1); });
}

CGLTorus::CGLTorus(double innerRadius, double outerRadius, double startAngle, double sweepAngle)
    : m_dInner(innerRadius), m_dOuter(outerRadius), m_dStart(startAngle), m_dSweep(sweepAngle)
{
}

void CGLTorus::DrawGeometry()
{
    if (!positiveFinite(m_dInner) || !positiveFinite(m_dOuter) || !std::isfinite(m_dStart)
        || !std::isfinite(m_dSweep) || m_dSweep == 0)
        return;
    gleSetJoinStyle(kTorusStyle);
    glPushAttrib(GL_POLYGON_BIT);
    applyGleDrawingMode();
    gleToroid(m_dInner, m_dOuter, 0, 0, 0, nullptr, nullptr, m_dStart, m_dSweep);
    glPopAttrib();
}

std::vector<lumetra_detail::SpringPoint> lumetra_detail::ExtensionSpringPath(double w, double c, double L, double n,
                                                                             int type2, int quality)
{
    const double q = type2 * 0.25;
    const double hook = 2 * (c - w);
    const double coilLength = L - hook;
    const double turns = n + q;
    if (hook <= 0 || coilLength <= 2 * w || !(turns > 0))
        return {};
    const int m = static_cast<int>(std::floor(turns * quality));
    const double step = turns * 360 / (m + 1);
    // The helix point at the angle j·step.
    auto helix = [&](int j) {
        const double a = j * step;
        return Point{c * std::cos(radians(a)), c * std::sin(radians(a)), hook / 2 + coilLength * a / (turns * 360)};
    };
    const double phi = std::atan2((coilLength - 2 * w) / turns * 0.5, 2 * (w + c));
    const double along = std::cos(phi) * w / 2, rise = std::sin(phi) * w / 2;
    const double endTurn = q * 360;

    std::vector<Point> path{{c, 0, -1}};
    appendBezier(path, {c, 0, 0}, {c, 0, hook / 2}, {c, along, hook / 2 + rise}, helix(1));
    for (int j = 2; j < m; ++j)
        path.push_back(helix(j));
    appendBezier(path, helix(m), turnedZ({c, along, hook / 2 + coilLength - rise}, endTurn),
                 turnedZ({c, 0, hook / 2 + coilLength}, endTurn), turnedZ({c, 0, L}, endTurn));
    return path;
}

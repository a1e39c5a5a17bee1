// Lumetra's belt: the profile of a belt around two pulleys (whole belt or one
// strand) built from the radii and the centre distance, drawn as a line strip.
#include "lumetra/glshapes.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

/// Lengths below this (in the caller's units) count as contact or coincidence of the
/// pulleys: half a thousandth of the usual millimetre-sized pulleys.
constexpr double kBeltContactTolerance = 5e-4;
constexpr int kMinQuality = 10;
constexpr int kMaxQuality = 50;
constexpr double kTwoPi = 2 * std::numbers::pi;

/// Belt-type code of each belt type (one strand per type, the whole belt otherwise).
struct BeltTypeCode {
    int type;
    int code;
};
constexpr std::array<BeltTypeCode, 4> kBeltTypeCodes = {{{1, 8}, {2, 4}, {4, 2}, {8, 1}}};
constexpr int kWholeBelt = 16;
constexpr int kOuterStrandPlus = 1;
constexpr int kOuterStrandMinus = 8;
constexpr int kInnerStrandPlus = 2;
constexpr int kInnerStrandMinus = 4;

/// v turned counter-clockwise about +Z by a radians.
vec3d rotated(const vec3d& v, double a)
{
    return {v.x() * std::cos(a) - v.y() * std::sin(a), v.x() * std::sin(a) + v.y() * std::cos(a), 0};
}

/// Angle of v from +X about +Z, in (-pi, pi].
double polarAngle(const vec3d& v) { return std::atan2(v.y(), v.x()); }

/// x brought into [0, 2 pi).
double normalizedAngle(double x)
{
    const double r = std::fmod(x, kTwoPi);
    return r < 0 ? r + kTwoPi : r;
}

/// A pulley: centre and radius.
struct Pulley {
    vec3d centre;
    double radius;
};

/// A straight strand from its point on pulley 1 to its point on pulley 2.
struct Strand {
    vec3d onFirst;
    vec3d onSecond;
};

/// The pulleys' geometry seen from the larger one towards the smaller one.
class BeltGeometry {
public:
    BeltGeometry(const Pulley& first, const Pulley& second) : first_(first), second_(second)
    {
        firstIsLarger_ = first.radius >= second.radius;
        const Pulley& large = firstIsLarger_ ? first : second;
        const Pulley& small = firstIsLarger_ ? second : first;
        d_ = (small.centre - large.centre).length();
        R_ = large.radius;
        r_ = small.radius;
        u_ = small.centre - large.centre;
        u_.normalize();
    }

    /// False when the pulleys give no belt: coincident, one inside the other, in inner
    /// contact, or with a negative or non-finite size.
    bool Feasible() const
    {
        if (!(r_ >= 0) || !std::isfinite(R_) || !std::isfinite(d_) || d_ < kBeltContactTolerance)
            return false;
        return r_ + d_ - R_ >= kBeltContactTolerance;
    }

    bool Apart() const { return d_ > R_ + r_ + kBeltContactTolerance; }

    /// Outer tangent on side s (+1 or -1).
    Strand Outer(int s) const
    {
        const double alpha = std::acos((R_ - r_) / d_);
        return Oriented(rotated(u_, s * alpha), rotated(u_, s * alpha));
    }

    /// Inner tangent on side s (+1 or -1); only for pulleys apart.
    Strand Inner(int s) const
    {
        const double beta = std::acos((R_ + r_) / d_);
        return Oriented(rotated(u_, s * beta), rotated(u_, s * (beta - std::numbers::pi)));
    }

    /// Whether side +1 comes first on the whole belt: only when the side -1 strand turns
    /// clockwise from u.
    bool PlusFirst() const
    {
        const Strand minus = Outer(-1);
        vec3d dir = minus.onSecond - minus.onFirst, c;
        return c.cross(u_, dir).z() < 0;
    }

    const Pulley& first() const { return first_; }
    const Pulley& second() const { return second_; }

private:
    /// The strand from the larger pulley's point along dirLarge to the smaller's along dirSmall,
    /// taken from pulley 1 to pulley 2.
    Strand Oriented(const vec3d& dirLarge, const vec3d& dirSmall) const
    {
        const Pulley& large = firstIsLarger_ ? first_ : second_;
        const Pulley& small = firstIsLarger_ ? second_ : first_;
        const vec3d onLarge = large.centre + dirLarge * R_;
        const vec3d onSmall = small.centre + dirSmall * r_;
        return firstIsLarger_ ? Strand{onLarge, onSmall} : Strand{onSmall, onLarge};
    }

    Pulley first_, second_;
    bool firstIsLarger_ = true;
    double d_ = 0, R_ = 0, r_ = 0;
    vec3d u_;
};

/// Arc vertices on a pulley from angle a over the signed sweep, k + 1 points for
/// k = trunc(|sweep| / 2 pi x quality) segments (none when k < 0).
void addArc(GLVertexStrip& strip, const Pulley& p, double a, double sweep, int quality)
{
    const int k = static_cast<int>(std::fabs(sweep) / kTwoPi * quality);
    for (int i = 0; i <= k; ++i) {
        const double t = k == 0 ? a : a + sweep * i / k;
        strip.Add(new CGLPoint(p.centre.x() + p.radius * std::cos(t), p.centre.y() + p.radius * std::sin(t), 0));
    }
}

void addPoint(GLVertexStrip& strip, const vec3d& p) { strip.Add(new CGLPoint(p.x(), p.y(), p.z())); }

} // namespace

CGLBelt::CGLBelt(double radius1, double radius2, double entraxe)
    : m_dRadius1(radius1), m_dRadius2(radius2), m_dEntraxe(entraxe)
{
}

void CGLBelt::SetEntraxe(double d) { ChangeGeometry(m_dEntraxe, d); }

void CGLBelt::SetQuality(int q)
{
    if (q >= kMinQuality && q <= kMaxQuality)
        ChangeGeometry(m_nQuality, q);
}

void CGLBelt::GetQuality(int* q) const
{
    if (q != nullptr)
        *q = m_nQuality;
}

bool CGLBelt::SetSection(int section, double, double, double)
{
    m_nSection = section;
    return section >= 0 && section <= 3;
}

void CGLBelt::SetBType(int type)
{
    int code = kWholeBelt;
    for (const BeltTypeCode& entry : kBeltTypeCodes)
        if (entry.type == type)
            code = entry.code;
    ChangeGeometry(m_nBType, code);
}

bool CGLBelt::InitVertex()
{
    m_Vertices.Clear();
    return true;
}

bool CGLBelt::AddVertex(double x, double y, double z) { return m_Vertices.Add(new CGLPoint(x, y, z)); }
bool CGLBelt::AddVertex(const CGLPoint& p) { return m_Vertices.Add(new CGLPoint(p)); }
bool CGLBelt::AddVertex(CGLPoint* p) { return m_Vertices.Add(p); }

void CGLBelt::BuildProfile()
{
    m_Vertices.Clear();
    const BeltGeometry g({vec3d(0, 0, 0), m_dRadius1}, {vec3d(m_dEntraxe, 0, 0), m_dRadius2});
    if (!g.Feasible())
        return;
    if (m_nBType != kWholeBelt) {
        const bool inner = m_nBType == kInnerStrandPlus || m_nBType == kInnerStrandMinus;
        if (inner && !g.Apart())
            return;
        Strand s;
        switch (m_nBType) {
        case kOuterStrandPlus: s = g.Outer(1); break;
        case kOuterStrandMinus: s = g.Outer(-1); break;
        case kInnerStrandPlus: s = g.Inner(1); break;
        case kInnerStrandMinus: s = g.Inner(-1); break;
        default: return;
        }
        addPoint(m_Vertices, s.onSecond);
        addPoint(m_Vertices, s.onFirst);
        return;
    }
    const bool plusFirst = g.PlusFirst();
    const Strand t = g.Outer(plusFirst ? 1 : -1);
    const Strand tp = g.Outer(plusFirst ? -1 : 1);
    addPoint(m_Vertices, tp.onSecond);
    addPoint(m_Vertices, tp.onFirst);
    const double e = polarAngle(tp.onFirst - g.first().centre);
    const double f = polarAngle(t.onFirst - g.first().centre);
    addArc(m_Vertices, g.first(), e, normalizedAngle(f - e), m_nQuality);
    const double gAngle = polarAngle(t.onSecond - g.second().centre);
    const double h = polarAngle(tp.onSecond - g.second().centre);
    addArc(m_Vertices, g.second(), gAngle, h - gAngle, m_nQuality);
}

void CGLBelt::DrawGeometry()
{
    BuildProfile();
    m_Vertices.Draw();
}

int CGLBelt::DrawDirect()
{
    if (!IsVisible() || DrawStart() != 1)
        return 0;
    m_Vertices.Draw();
    DrawFinish();
    return 1;
}

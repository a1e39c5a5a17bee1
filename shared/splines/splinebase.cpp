// Spline coefficients of the four kinds (slopes, then Hermite cubics), range handling with
// periodic wrapping, and evaluation of value, derivatives and integral.
#include "shared/splines/splinebase.h"

#include "platform/ui/message_service.h"

#include <algorithm>
#include <cmath>

namespace {

// An abscissa this far beyond an end still counts as inside the range: it absorbs the
// rounding of abscissas read from text or shifted by whole periods.
constexpr double kRangeTolerance = 1e-6;

// Three-point, shape-preserving end slope from the two intervals next to an end
// (h0, d0 the end interval, h1, d1 the next one).
double endSlope(double h0, double h1, double d0, double d1) {
  double e = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
  if (e * d0 <= 0.0) return 0.0;
  if (d0 * d1 < 0.0 && std::fabs(e) > std::fabs(3.0 * d0)) return 3.0 * d0;
  return e;
}

// Interval widths h_i and slopes d_i of the n points.
struct Secants {
  std::vector<double> h, d;
  Secants(int n, const double* x, const double* y) : h(n - 1), d(n - 1) {
    for (int i = 0; i + 1 < n; ++i) {
      h[i] = x[i + 1] - x[i];
      d[i] = (y[i + 1] - y[i]) / h[i];
    }
  }
  double startSlope() const { return endSlope(h[0], h[1], d[0], d[1]); }
  double finishSlope() const {
    size_t m = h.size();
    return endSlope(h[m - 1], h[m - 2], d[m - 1], d[m - 2]);
  }
};

// C2 cubic spline with both end slopes fixed: a tridiagonal system in the slopes, solved by
// forward elimination and back substitution (diagonally dominant, no pivoting needed).
std::vector<double> cubicSlopes(const Secants& s) {
  const int n = static_cast<int>(s.h.size()) + 1;
  std::vector<double> lower(n, 0.0), diag(n, 2.0), upper(n, 0.0), rhs(n);
  rhs[0] = 2.0 * s.startSlope();
  rhs[n - 1] = 2.0 * s.finishSlope();
  for (int i = 1; i < n - 1; ++i) {
    double lambda = s.h[i] / (s.h[i - 1] + s.h[i]);
    lower[i] = lambda;
    upper[i] = 1.0 - lambda;
    rhs[i] = 3.0 * (lambda * s.d[i - 1] + (1.0 - lambda) * s.d[i]);
  }
  for (int i = 1; i < n; ++i) {
    double f = lower[i] / diag[i - 1];
    diag[i] -= f * upper[i - 1];
    rhs[i] -= f * rhs[i - 1];
  }
  std::vector<double> slope(n);
  slope[n - 1] = rhs[n - 1] / diag[n - 1];
  for (int i = n - 2; i >= 0; --i) slope[i] = (rhs[i] - upper[i] * slope[i + 1]) / diag[i];
  return slope;
}

std::vector<double> akimaSlopes(const Secants& s) {
  const int n = static_cast<int>(s.h.size()) + 1;
  std::vector<double> w(n), slope(n);
  for (int i = 1; i < n - 1; ++i) w[i] = std::fabs(s.d[i] - s.d[i - 1]);
  w[0] = w[1];
  w[n - 1] = w[n - 2];
  for (int i = 1; i < n - 1; ++i) {
    double den = w[i + 1] + w[i - 1];
    slope[i] = den == 0.0 ? (s.d[i - 1] + s.d[i]) / 2.0
                          : (w[i + 1] * s.d[i - 1] + w[i - 1] * s.d[i]) / den;
  }
  slope[0] = (3.0 * s.d[0] - s.d[1]) / 2.0;
  slope[n - 1] = (3.0 * s.d[n - 2] - s.d[n - 3]) / 2.0;
  return slope;
}

// Fritsch-Carlson monotone slopes with the weighted harmonic mean of Fritsch and Butland.
std::vector<double> carlsonSlopes(const Secants& s) {
  const int n = static_cast<int>(s.h.size()) + 1;
  std::vector<double> slope(n);
  for (int i = 1; i < n - 1; ++i) {
    double d0 = s.d[i - 1], d1 = s.d[i];
    if (d0 * d1 <= 0.0) continue;
    double hs = s.h[i - 1] + s.h[i];
    double w1 = (hs + s.h[i - 1]) / (3.0 * hs), w2 = (hs + s.h[i]) / (3.0 * hs);
    double dmax = std::max(std::fabs(d0), std::fabs(d1));
    double dmin = std::min(std::fabs(d0), std::fabs(d1));
    slope[i] = dmin / (w1 * d0 / dmax + w2 * d1 / dmax);
  }
  slope[0] = s.startSlope();
  slope[n - 1] = s.finishSlope();
  return slope;
}

// Hermite cubic of each interval from the slopes; the last point gets the end curvature.
void hermite(const Secants& s, const double* y, const std::vector<double>& slope, double* c) {
  const int n = static_cast<int>(slope.size());
  for (int i = 0; i + 1 < n; ++i) {
    double h = s.h[i], d = s.d[i];
    c[4 * i] = y[i];
    c[4 * i + 1] = slope[i];
    c[4 * i + 2] = 2.0 * (3.0 * d - 2.0 * slope[i] - slope[i + 1]) / h;
    c[4 * i + 3] = 6.0 * (slope[i] + slope[i + 1] - 2.0 * d) / (h * h);
  }
  double* last = c + 4 * (n - 1);
  const double* before = last - 4;
  last[0] = y[n - 1];
  last[1] = slope[n - 1];
  last[3] = before[3];
  last[2] = before[2] + s.h[n - 2] * before[3];
}

bool strictlyIncreasing(int n, const double* x) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(x[i])) return false;
    if (i > 0 && !(x[i] > x[i - 1])) return false;
  }
  return true;
}

// Coefficients of every kind into c (4 per point); false for an unknown kind or abscissas
// that do not increase strictly.
bool fillCoefficients(spl_type kind, int n, const double* x, const double* y, double* c) {
  if (kind < SPL_NONE || kind > SPL_CARLSON) return false;
  if (n < 1 || !strictlyIncreasing(n, x)) return false;
  std::fill(c, c + 4 * n, 0.0);
  for (int i = 0; i < n; ++i) c[4 * i] = y[i];
  if (n == 1) return true;
  Secants s(n, x, y);
  if (kind == SPL_NONE || n == 2) {
    for (int i = 0; i < n; ++i) c[4 * i + 1] = s.d[std::min(i, n - 2)];
    return true;
  }
  switch (kind) {
    case SPL_CUBIC: hermite(s, y, cubicSlopes(s), c); break;
    case SPL_AKIMA: hermite(s, y, akimaSlopes(s), c); break;
    default: hermite(s, y, carlsonSlopes(s), c); break;
  }
  return true;
}

}  // namespace

void ComputeCarlsonCoeffs(int n, const double* x, const double* y, double* records) {
  fillCoefficients(SPL_CARLSON, n, x, y, records);
}

CSplineBase::CSplineBase() = default;

CSplineBase::CSplineBase(int n) { SetSize(n); }

CSplineBase::~CSplineBase() = default;

void CSplineBase::SetSize(int n) {
  m_capacity = std::max(n, 0);
  m_count = 0;
  m_x.assign(m_capacity, 0.0);
  m_y.assign(m_capacity, 0.0);
  m_coeffs.assign(4 * static_cast<size_t>(m_capacity), 0.0);
  m_integral.clear();
  m_hasCoeffs = false;
}

bool CSplineBase::Add(double x, double y) {
  if (m_count >= m_capacity) return false;
  m_x[m_count] = x;
  m_y[m_count] = y;
  ++m_count;
  m_hasCoeffs = false;
  return true;
}

bool CSplineBase::GetPoint(int i, double& x, double& y) const {
  if (i < 0 || i >= m_count) return false;
  x = m_x[i];
  y = m_y[i];
  return true;
}

bool CSplineBase::SetValue(int i, double y) {
  if (i < 0 || i >= m_count) return false;
  m_y[i] = y;
  ComputeCoeffs();
  return true;
}

bool CSplineBase::ComputeCoeffs() {
  if (m_kind < SPL_NONE || m_kind > SPL_CARLSON) {
    tvk::ui::ShowMessage({L"Spline @#!!!", L"", tvk::ui::MessageIcon::Warning, tvk::ui::ButtonOk});
    return false;
  }
  std::vector<double> coeffs(4 * static_cast<size_t>(m_capacity), 0.0);
  if (!fillCoefficients(m_kind, m_count, m_x.data(), m_y.data(), coeffs.data())) {
    m_hasCoeffs = false;
    return false;
  }
  m_coeffs = std::move(coeffs);
  m_integral.assign(m_count, 0.0);
  for (int i = 1; i < m_count; ++i)
    m_integral[i] = m_integral[i - 1] + polynomial(i - 1, X(i) - X(i - 1), -1);
  m_hasCoeffs = true;
  return true;
}

double CSplineBase::polynomial(int i, double d, int order) const {
  const double* c = &m_coeffs[4 * static_cast<size_t>(i)];
  switch (order) {
    case 0: return c[0] + d * (c[1] + d * (c[2] / 2.0 + d * c[3] / 6.0));
    case 1: return c[1] + d * (c[2] + d * c[3] / 2.0);
    case 2: return c[2] + d * c[3];
    default: return d * (c[0] + d * (c[1] / 2.0 + d * (c[2] / 6.0 + d * c[3] / 24.0)));
  }
}

double CSplineBase::wrapIntoRange(double x) const {
  // fmod is exact, so even an abscissa many periods away lands in one step.
  const double x0 = X(0), xn = X(m_count - 1), period = xn - x0;
  double r = std::fmod(x - x0, period);
  if (r < 0.0) r += period;
  if (x > xn && r == 0.0) return xn;  // a whole number of periods above: the last point
  return std::min(x0 + r, xn);
}

int CSplineBase::findInterval(double& x, bool& outside) const {
  outside = false;
  if (m_count < 2 || std::isnan(x)) return -1;
  const double x0 = X(0), xn = X(m_count - 1);
  const bool wraps = m_periodic && xn > x0 && std::isfinite(x);
  if (x0 - x > kRangeTolerance || x - xn > kRangeTolerance) {
    outside = true;
    x = wraps ? wrapIntoRange(x) : std::clamp(x, x0, xn);
  }
  auto first = m_x.begin() + 1, end = m_x.begin() + m_count;
  auto it = std::lower_bound(first, end, x);
  if (it != end) return static_cast<int>(it - first);
  return outside ? -1 : m_count - 2;
}

int CSplineBase::intervalOf(double t) const {
  auto first = m_x.begin() + 1, end = m_x.begin() + m_count - 1;
  return static_cast<int>(std::lower_bound(first, end, t) - first);
}

double CSplineBase::integralInRange(double t) const {
  int i = intervalOf(t);
  return m_integral[i] + polynomial(i, t - X(i), -1);
}

double CSplineBase::polynomialIntegral(double t) const {
  const int i = intervalOf(std::clamp(t, X(0), X(m_count - 1)));
  return m_integral[i] + polynomial(i, t - X(i), -1);
}

double CSplineBase::continuedIntegral(double t) const {
  const double x0 = X(0), xn = X(m_count - 1);
  if (t < x0) return (t - x0) * Y(0);
  if (t > xn) return m_integral[m_count - 1] + (t - xn) * Y(m_count - 1);
  return integralInRange(t);
}

double CSplineBase::periodicIntegral(double t) const {
  const double x0 = X(0), xn = X(m_count - 1), period = xn - x0;
  double r = std::fmod(t - x0, period);
  if (r < 0.0) r += period;
  double periods = std::round((t - x0 - r) / period);
  return periods * m_integral[m_count - 1] + integralInRange(std::min(x0 + r, xn));
}

bool CSplineBase::evaluate(int mode, double& x, double& r0, double& r1, double& r2) {
  const double given = x;
  bool outside = false;
  int i = evaluable() ? findInterval(x, outside) : -1;
  m_outside = m_outside || outside;
  if (i < 0) return false;
  const bool flat = outside && !m_periodic;
  const double d = x - X(i);
  if (mode == 0) {
    r0 = polynomial(i, d, 0);
    r1 = flat ? 0.0 : polynomial(i, d, 1);
    r2 = flat ? 0.0 : polynomial(i, d, 2);
    return true;
  }
  r1 = polynomial(i, d, 0);
  r2 = flat ? 0.0 : polynomial(i, d, 1);
  const bool wraps = m_periodic && X(m_count - 1) > X(0);
  if (wraps) {
    r0 = periodicIntegral(given) - periodicIntegral(0.0);
  } else {
    // A curve that starts before 0 measures from 0 by its own polynomials, the end one
    // prolonged when the whole curve lies below 0; one that starts at or after 0 by the
    // constant continuation of its first value.
    const double origin = X(0) < 0.0 ? polynomialIntegral(0.0) : continuedIntegral(0.0);
    r0 = continuedIntegral(given) - origin;
  }
  return true;
}

double CSplineBase::derivative(double& x, int order) {
  bool outside = false;
  int i = evaluable() ? findInterval(x, outside) : -1;
  m_outside = m_outside || outside;
  return i < 0 ? 0.0 : polynomial(i, x - X(i), order);
}

double CSplineBase::y(double& x) { return derivative(x, 0); }
double CSplineBase::yprim(double& x) { return derivative(x, 1); }
double CSplineBase::ysec(double& x) { return derivative(x, 2); }

void CSplineBase::Init() {
  SetSize(0);
  m_kind = SPL_NONE;
  m_outside = m_closed = m_periodic = false;
  m_offset = 0.0;
}

void CSplineBase::InitData() {
  m_count = 0;
  m_hasCoeffs = false;
  m_integral.clear();
}

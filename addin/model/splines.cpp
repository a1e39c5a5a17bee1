// Cubic spline smoothing of polylines: a tridiagonal (or cyclic) system per coordinate
// for the derivatives, then Hermite segments sampled uniformly.
#include "addin/model/splines.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace torvik_10102006 {

namespace {

// Countdown to one forced allocation failure; 0 turns it off. With 3, two allocations succeed, the
// third returns null, and later ones work again because the count has reached 0.
int g_failAfter = 0;

void* Allocate(std::size_t bytes)
{
  if (g_failAfter > 0 && --g_failAfter == 0) return nullptr;
  return std::malloc(bytes);
}

double* AllocateDoubles(long long count)
{
  // A zero count still asks for one double, so a null result means failure and not an empty
  // request. A one-point open polyline gets here with 0 samples.
  if (count <= 0) count = 1;
  return static_cast<double*>(Allocate(static_cast<std::size_t>(count) * sizeof(double)));
}

void NoMemory(const char* text)
{
  std::fputs(text, stderr);
}

// Row i of the system is stored as three consecutive doubles: sub-diagonal, diagonal,
// super-diagonal. In a cyclic system, A of row 0 multiplies the last unknown and C of the last row
// the first one.
double& A(double* rows, int i) { return rows[3 * i]; }
double& B(double* rows, int i) { return rows[3 * i + 1]; }
double& C(double* rows, int i) { return rows[3 * i + 2]; }

}  // namespace

void SetSplineAllocationFailure(int count)
{
  g_failAfter = count > 0 ? count : 0;
}

// The derivatives are per unit of t, t running from 0 to 1 over the segment. At t = 1 the terms in
// d0 and d1 cancel and leave y0 + delta, which is y1.
double SplineHermiteValue(double y0, double y1, double d0, double d1, double t)
{
  const double delta = y1 - y0;
  return (((d0 - 2.0 * delta + d1) * t + 3.0 * delta - 2.0 * d0 - d1) * t + d0) * t + y0;
}

// Forward elimination without pivoting, overwriting rows and r. Two entries lie outside the three
// diagonals: f[i] is row i's coefficient in the last column, and g is the last row's leftmost
// nonzero coefficient, pushed one column right at each step. Needs m >= 3.
void SplineEliminate(int m, double* rows, double* r, double* f)
{
  double g = C(rows, m - 1);
  for (int i = 0; i <= m - 4; ++i) {
    const double l = A(rows, i + 1) / B(rows, i);
    B(rows, i + 1) -= l * C(rows, i);
    f[i + 1] = -l * f[i];
    r[i + 1] -= l * r[i];
    const double h = g / B(rows, i);
    B(rows, m - 1) -= h * f[i];
    r[m - 1] -= h * r[i];
    g = -h * C(rows, i);
  }
  // Done apart from the loop because the extra entries now meet the diagonals: the last column is
  // row m-2's own C, and column m-2 is the last row's own A.
  const int i = m - 3;
  const double l = A(rows, m - 2) / B(rows, i);
  B(rows, m - 2) -= l * C(rows, i);
  C(rows, m - 2) -= l * f[i];
  r[m - 2] -= l * r[i];
  const double h = g / B(rows, i);
  A(rows, m - 1) -= h * C(rows, i);
  B(rows, m - 1) -= h * f[i];
  r[m - 1] -= h * r[i];
  const double last = A(rows, m - 1) / B(rows, m - 2);
  B(rows, m - 1) -= last * C(rows, m - 2);
  r[m - 1] -= last * r[m - 2];
}

void SplineBackSubstitute(int m, double* rows, double* r, double* f)
{
  r[m - 1] = r[m - 1] / B(rows, m - 1);
  r[m - 2] = (r[m - 2] - C(rows, m - 2) * r[m - 1]) / B(rows, m - 2);
  // These rows also depend on the last unknown through f, so r[m - 1] must already be solved.
  for (int i = m - 3; i >= 0; --i) r[i] = (r[i] - C(rows, i) * r[i + 1] - f[i] * r[m - 1]) / B(rows, i);
}

int SplineSolveCyclic(int m, double* rows, double* r)
{
  if (m < 3) return 1;
  double* f = AllocateDoubles(m);
  if (f == nullptr) {
    // The caller fails and frees its own work: the process goes on.
    NoMemory("No memory in ZHVSpline.\n");
    return 0;
  }
  std::memset(f, 0, static_cast<std::size_t>(m) * sizeof(double));
  f[0] = A(rows, 0);
  SplineEliminate(m, rows, r, f);
  SplineBackSubstitute(m, rows, r, f);
  std::free(f);
  return 1;
}

// Each interior row states d[i-1] + 4 d[i] + d[i+1] = 3 (y[i+1] - y[i-1]), which makes the second
// derivative continuous. For y = 0, 1, 2 the right-hand sides are 3, 6, 3 and every derivative is
// 1.
int SplineDerivatives(int n, const double* y, double* d)
{
  if (n < 2) return 0;
  double* rows = AllocateDoubles(3LL * n);
  if (rows == nullptr) {
    NoMemory("No memory available in ZHVSpline.\n");
    return 0;
  }
  for (int i = 1; i <= n - 2; ++i) {
    A(rows, i) = 1.0;
    B(rows, i) = 4.0;
    C(rows, i) = 1.0;
    d[i] = 3.0 * (y[i + 1] - y[i - 1]);
  }
  int size = n;
  const bool periodic = y[0] == y[n - 1];
  if (!periodic) {
    // Open ends take a zero second derivative. The zero corner entries keep f and g at zero, so
    // the cyclic solver works as a plain tridiagonal one.
    A(rows, 0) = 0.0;
    B(rows, 0) = 2.0;
    C(rows, 0) = 1.0;
    d[0] = 3.0 * (y[1] - y[0]);
    A(rows, n - 1) = 1.0;
    B(rows, n - 1) = 2.0;
    C(rows, n - 1) = 0.0;
    d[n - 1] = 3.0 * (y[n - 1] - y[n - 2]);
  } else {
    // The last value repeats the first, so it is no separate unknown: the neighbour before point 0
    // is point n-2, and d[n - 1] is copied after solving.
    size = n - 1;
    A(rows, 0) = 1.0;
    B(rows, 0) = 4.0;
    C(rows, 0) = 1.0;
    d[0] = 3.0 * (y[1] - y[n - 2]);
    C(rows, n - 2) = 1.0;
  }
  const int solved = SplineSolveCyclic(size, rows, d);
  if (solved && periodic) d[n - 1] = d[0];
  std::free(rows);
  return solved;
}

int SplineSample(int n, const double* y, double* output, int m)
{
  if (n <= 2 || m <= 0) return 0;
  // Equal ends would leave two unknowns, fewer than the cyclic elimination needs.
  if (n == 3 && y[0] == y[2]) return 0;
  double* d = AllocateDoubles(n);
  if (d == nullptr) {
    NoMemory("No memory available in ZHVSpline\n");
    return 0;
  }
  if (!SplineDerivatives(n, y, d)) {
    std::free(d);
    return 0;
  }
  // Writes m values per segment, (n - 1) * m in all, starting at each segment's first point; the
  // final y[n - 1] is left to the caller.
  for (int j = 0; j <= n - 2; ++j) {
    for (int k = 0; k < m; ++k) {
      output[static_cast<long long>(j) * m + k] =
          SplineHermiteValue(y[j], y[j + 1], d[j], d[j + 1], static_cast<double>(k) / m);
    }
  }
  std::free(d);
  return 1;
}

int SplineSmoothPolyline(int n, const SplinePoint* points, SplinePoint** output, int m, int closed)
{
  if (output == nullptr) return -1;
  *output = nullptr;
  if (points == nullptr || n <= 0 || m <= 0) return -1;
  // A closed polyline repeats its first point as an extra value. Four points with m = 5 give 16
  // output points when open (15 samples and the end point) and 20 when closed.
  const long long values = closed ? static_cast<long long>(n) + 1 : n;
  const long long samples = static_cast<long long>(m) * (values - 1);
  const long long count = closed ? samples : samples + 1;
  if (values > INT_MAX || count > INT_MAX) return -1;
  double* xs = AllocateDoubles(values);
  double* ys = AllocateDoubles(values);
  double* sx = AllocateDoubles(samples);
  double* sy = AllocateDoubles(samples);
  auto* result = static_cast<SplinePoint*>(Allocate(static_cast<std::size_t>(count) * sizeof(SplinePoint)));
  int answer = -1;
  if (xs != nullptr && ys != nullptr && sx != nullptr && sy != nullptr && result != nullptr) {
    for (int i = 0; i < n; ++i) {
      xs[i] = points[i].x;
      ys[i] = points[i].y;
    }
    if (closed) {
      xs[n] = points[0].x;
      ys[n] = points[0].y;
    }
    const int size = static_cast<int>(values);
    if (SplineSample(size, xs, sx, m) && SplineSample(size, ys, sy, m)) {
      for (long long i = 0; i < samples; ++i) result[i] = SplinePoint{sx[i], sy[i]};
      if (!closed) result[samples] = points[n - 1];
      *output = result;
      // Ownership has passed to the caller, so the common cleanup below must free only null here.
      result = nullptr;
      answer = static_cast<int>(count);
    }
  } else {
    NoMemory("No memory available in ZHVSpline\n");
  }
  std::free(result);
  std::free(sy);
  std::free(sx);
  std::free(ys);
  std::free(xs);
  return answer;
}

}  // namespace torvik_10102006

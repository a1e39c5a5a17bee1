// Smoothing of a 2-D polyline by cubic splines: each coordinate is interpolated over a
// uniform parameter (one unit per segment) and sampled a fixed number of times per segment.
// Work arrays and results come from the C allocator; a result belongs to the caller, who
// frees it with free().
#pragma once

namespace torvik_10102006 {

struct SplinePoint {
  double x = 0.0;
  double y = 0.0;
};

/// Smooths n points with m samples per segment into a new array (*output, freed by the
/// caller). Answers the number of points: m (n - 1) + 1 for an open polyline (the last
/// input point appended), m n for a closed one; -1, nothing allocated, when a coordinate
/// cannot be sampled or memory runs out.
int SplineSmoothPolyline(int n, const SplinePoint* points, SplinePoint** output, int m, int closed);
/// Samples n values into (n - 1) m values: 1 on success, 0 on failure (n <= 2, three values
/// with equal ends, no memory).
int SplineSample(int n, const double* values, double* output, int m);
/// The derivatives of the interpolating spline at the n values: natural ends, or periodic
/// when the first and last values are equal. 1, or 0 when memory runs out.
int SplineDerivatives(int n, const double* values, double* derivatives);
/// Solves the cyclic tridiagonal system of size m in place (rows of a, b, c; corners a of
/// row 0 and c of row m - 1). Below size 3 nothing is solved. 1, or 0 when memory runs out.
int SplineSolveCyclic(int m, double* rows, double* rhs);
/// Forward elimination carrying the last column's fill-in in fill.
void SplineEliminate(int m, double* rows, double* rhs, double* fill);
/// Back substitution with the fill column.
void SplineBackSubstitute(int m, double* rows, double* rhs, double* fill);
/// The cubic Hermite segment of unit length through y0, y1 with slopes d0, d1, at t.
double SplineHermiteValue(double y0, double y1, double d0, double d1, double t);

/// For tests: the count-th allocation from now on fails (1 = the next); 0 restores.
void SetSplineAllocationFailure(int count);

}  // namespace torvik_10102006

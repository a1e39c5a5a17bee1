// Piecewise cubic interpolation of a curve given by points (broken line, cubic, Akima,
// Carlson), with its value, two derivatives and integral, and periodic wrapping.
#pragma once

#include <vector>

/// Kind of interpolation of a curve, as stored in curve files.
enum spl_type : int {
  SPL_NONE = 0,     ///< "aucun": broken line
  SPL_CUBIC = 1,    ///< "cubique": C2 cubic spline with shape-preserving end slopes
  SPL_AKIMA = 2,    ///< "akima"
  SPL_CARLSON = 3,  ///< "carlson": monotone cubic of Fritsch and Carlson
};

/// Fills records[4 * i .. 4 * i + 3] with the value, first, second and third derivative at
/// x[i] of the shape-preserving (Carlson) cubic through the n points. One point gives its
/// value and three zeros; two points the secant slope at both and zero curvature. Abscissas
/// must increase strictly; the caller owns the arrays.
void ComputeCarlsonCoeffs(int n, const double* x, const double* y, double* records);

/// A curve through points (x_i, y_i) with strictly increasing abscissas.
///
/// On [x_i, x_i+1], with d = x - x_i and the coefficients c0..c3 of point i,
/// S(x) = c0 + c1 d + c2 d^2 / 2 + c3 d^3 / 6. Outside [x_0, x_n-1] a periodic curve wraps
/// by the period x_n-1 - x_0; any other is clamped to its end and the sticky outside flag
/// is set. Every operation taking x by reference writes back the abscissa actually used.
/// Copies duplicate the points and coefficients.
class CSplineBase {
 public:
  CSplineBase();
  /// Room for n points, none held.
  explicit CSplineBase(int n);
  CSplineBase(const CSplineBase&) = default;
  CSplineBase& operator=(const CSplineBase&) = default;
  virtual ~CSplineBase();

  /// Room for n points; the points held are dropped.
  void SetSize(int n);
  /// Number of points held.
  int GetSize() const { return m_count; }
  /// Appends a point; false when the capacity is reached.
  bool Add(double x, double y);
  /// False when i is outside 0..count-1.
  bool GetPoint(int i, double& x, double& y) const;
  /// Replaces y_i and recomputes every coefficient; false when i is out of range.
  bool SetValue(int i, double y);

  void SetType(spl_type kind) { m_kind = kind; }
  spl_type GetType() const { return m_kind; }
  void setPeriodic(bool periodic) { m_periodic = periodic; }
  bool isPeriodic() const { return m_periodic; }
  void close(bool closed = true) { m_closed = closed; }
  bool isClosed() const { return m_closed; }
  void setOutside(bool outside) { m_outside = outside; }
  bool isOutside() const { return m_outside; }
  void SetOffset(double offset) { m_offset = offset; }
  double GetOffset() const { return m_offset; }

  /// Fills the coefficients from the points by the current kind. A kind outside 0..3
  /// shows "Spline @#!!!" and returns false with the coefficients unchanged.
  bool ComputeCoeffs();
  /// True once `ComputeCoeffs` has succeeded on the points held.
  bool HasCoeffs() const { return m_hasCoeffs; }

  /// Mode 0: r0 = S(x), r1 = S'(x), r2 = S''(x) (derivatives 0 outside a non-periodic
  /// curve's range). Other modes: r0 = integral of the curve from 0 to x as given, r1 = S(x),
  /// r2 = S'(x); below and above the range a non-periodic curve continues with its end
  /// values, a periodic one repeats. For a non-periodic curve starting below 0 the integral
  /// from 0 to x_0 is that of the curve's own polynomials (the last one prolonged up to 0
  /// when every abscissa is negative). False when fewer than two points or no coefficients.
  bool evaluate(int mode, double& x, double& r0, double& r1, double& r2);
  /// S(x), S'(x), S''(x) after the same range handling; outside a non-periodic curve the end
  /// polynomial's value, slope and curvature at the end abscissa; 0 when not evaluable.
  double y(double& x);
  double yprim(double& x);
  double ysec(double& x);

  /// Drops the points, capacity 0, kind 0, flags false, offset 0.
  void Init();
  /// Drops the points, keeping the capacity.
  void InitData();

 protected:
  /// Abscissa and ordinate of point i, writable for unit conversion and shifting.
  double& X(int i) { return m_x[i]; }
  double& Y(int i) { return m_y[i]; }
  double X(int i) const { return m_x[i]; }
  double Y(int i) const { return m_y[i]; }

 private:
  int findInterval(double& x, bool& outside) const;
  double wrapIntoRange(double x) const;
  bool evaluable() const { return m_count >= 2 && m_hasCoeffs; }
  // Polynomial of interval i at d = x - x_i: value (order 0), derivatives, integral (-1).
  double polynomial(int i, double d, int order) const;
  // Integral from x_0 to t of the polynomial of the interval holding t (the end interval
  // when t is outside the range), prolonged to t itself.
  double polynomialIntegral(double t) const;
  // Integral from x_0 of the curve continued by its end values (non-periodic).
  double continuedIntegral(double t) const;
  // Integral from x_0 of the periodic repetition of the curve.
  double periodicIntegral(double t) const;
  // Integral of S from x_0 to t, t inside the range.
  double integralInRange(double t) const;
  // Interval holding t inside the range, by bisection.
  int intervalOf(double t) const;
  // S or one of its derivatives after the range handling of `evaluate`.
  double derivative(double& x, int order);

  bool m_outside = false;
  bool m_closed = false;
  bool m_periodic = false;
  spl_type m_kind = SPL_NONE;
  int m_capacity = 0;
  int m_count = 0;
  std::vector<double> m_x, m_y;    // the points held
  std::vector<double> m_coeffs;    // groups of c0..c3, one per point
  std::vector<double> m_integral;  // integral of S from x_0 to each x_i
  double m_offset = 0.0;
  bool m_hasCoeffs = false;
};

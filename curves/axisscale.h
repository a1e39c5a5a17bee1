// The linear map between world values and device coordinates along one chart axis, with
// its decade exponent and the placement of ticks.
#pragma once

/// One axis of a chart: screen start and end correspond to world start and end (either may
/// run against the other). Holds five numbers and nothing else.
class CAxisScale {
 public:
  /// Most ticks one computation returns.
  static constexpr int kMaxTicks = 128;

  CAxisScale(double screenStart, double screenEnd, double worldStart, double worldEnd);

  /// The device coordinate of a world value; the screen start when either range is flat.
  double ToScreen(double world) const;
  /// The world value of a device coordinate; the world start when the world range is flat.
  double ToWorld(double screen) const;
  /// a <= v <= b, or b <= v <= a when b < a; bounds included.
  static bool IsBetween(double v, double a, double b);
  bool ContainsScreen(double screen) const { return IsBetween(screen, m_screenStart, m_screenEnd); }
  /// The decade of a value: trunc(log10|x|) from 1 up, -trunc(|log10|x|| + 1) below 1, 0 for 0,
  /// logarithms as natural logarithms over ln 10 (1000 gives 2).
  static int DecadeExponent(double x);
  /// The smallest of 0.1, 0.2, 0.5, 1, 2, 5, 10, 20 ... (0.1 and 0.2 in single precision)
  /// that is at least |a - b| / n; the single-precision 0.1 for n = 0.
  static double TickStep(int n, double a, double b);
  /// Ticks for about n intervals: exponent E, step (scaled by 10^-E), count, and new[]-ed
  /// arrays of screen positions and world values (null when the count is 0), at most 128.
  /// The caller deletes the arrays with delete[].
  void ComputeTicks(int n, int& exponent, double& step, int& count, double*& screen, double*& world) const;

  double ScreenStart() const { return m_screenStart; }
  double ScreenEnd() const { return m_screenEnd; }
  double WorldStart() const { return m_worldStart; }
  double WorldEnd() const { return m_worldEnd; }

 private:
  double m_screenStart, m_screenEnd, m_worldStart, m_worldEnd, m_slope;
};

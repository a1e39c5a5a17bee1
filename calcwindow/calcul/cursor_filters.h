// The filters of the piloting cursors: the fourth-order Runge-Kutta integrators of a first- and
// a second-order equation, and the filter of one cursor built on them (none, first-order lag,
// critically damped second-order lag), advanced one time step per computed position.
#pragma once

#include <cstdint>

/// Integrator of y' = f(x, y) by the classic fourth-order Runge-Kutta scheme. Exported.
class CRungeKutta {
 public:
  /// f(user data, x, y).
  using Function = double (*)(std::uint64_t userData, double x, double y);

  CRungeKutta() = default;
  CRungeKutta(Function f, std::uint64_t userData, double h, double x0, double y0);
  CRungeKutta(const CRungeKutta&) = default;
  CRungeKutta& operator=(const CRungeKutta&) = default;
  virtual ~CRungeKutta() = default;

  /// The callback, the user data it gets back, the step, the start abscissa and value.
  void SetParameters(Function f, std::uint64_t userData, double h, double x0, double y0);
  /// One step of h; nothing without a callback.
  void Next();
  double GetX() const { return m_x; }
  double GetY() const { return m_y; }
  /// True when a callback is set.
  bool IsValid() const { return m_f != nullptr; }

 private:
  Function m_f = nullptr;
  std::uint64_t m_userData = 0;
  double m_h = 0.0;
  double m_x = 0.0;
  double m_y = 0.0;
};

/// Integrator of y'' = f(x, y, y') by the fourth-order Runge-Kutta scheme applied to the pair
/// (y, y'). Exported.
class CRungeKutta2 {
 public:
  /// f(user data, x, y, v) with v = y'.
  using Function = double (*)(std::uint64_t userData, double x, double y, double v);

  CRungeKutta2() = default;
  CRungeKutta2(Function f, std::uint64_t userData, double h, double x0, double y0, double v0);
  CRungeKutta2(const CRungeKutta2&) = default;
  CRungeKutta2& operator=(const CRungeKutta2&) = default;
  virtual ~CRungeKutta2() = default;

  /// The callback, the user data, the step, the start abscissa, value and derivative.
  void SetParameters(Function f, std::uint64_t userData, double h, double x0, double y0, double v0);
  /// One step of h; nothing without a callback.
  void Next();
  double GetX() const { return m_x; }
  double GetY() const { return m_y; }
  double GetV() const { return m_v; }
  bool IsValid() const { return m_f != nullptr; }

 private:
  Function m_f = nullptr;
  std::uint64_t m_userData = 0;
  double m_h = 0.0;
  double m_v = 0.0;
  double m_y = 0.0;
  double m_x = 0.0;
};

/// The filter of one cursor. Without a filter a new cursor value passes straight through;
/// with one it only moves the target, and each step hands on the integrator's value before
/// the step (the output lags one time step behind the integrator).
class CCursorContainer {
 public:
  enum Kind : int { kNone = 0, kOrder1 = 1, kOrder2 = 2 };

  CCursorContainer() = default;
  /// The integrators call back with this object's address: neither copied nor moved.
  CCursorContainer(const CCursorContainer&) = delete;
  CCursorContainer& operator=(const CCursorContainer&) = delete;
  virtual ~CCursorContainer() = default;

  /// The kind, the time constant in time steps (below 1 it counts as 1: the lag divides by
  /// it), the time step in seconds and the start value.
  void SetFilter(int kind, int tauSteps, double dt, double startValue);
  /// A new cursor value: the target of a filter, else the value itself. A filter given the
  /// value it already hands on sets the value and keeps its target.
  void SetValue(double x);
  /// Advances one time step; afterwards GetValue is the value to use.
  void Step();
  double GetValue() const { return m_value; }
  double GetTarget() const { return m_target; }
  /// The time constant in seconds.
  double GetTau() const { return m_tau; }

 private:
  static double FirstOrder(std::uint64_t self, double x, double y);
  static double SecondOrder(std::uint64_t self, double x, double y, double v);

  double m_tau = 0.0;
  double m_target = 0.0;
  CRungeKutta m_order1;
  CRungeKutta2 m_order2;
  int m_kind = kNone;
  int m_tauSteps = 0;
  double m_value = 0.0;
};

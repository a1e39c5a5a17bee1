// The Runge-Kutta steps of the two integrators and the cursor filter's lags: first order
// y' = (target - y) / tau, critically damped second order y'' = -2 y' / tau - (y - target) / tau².
#include "calcwindow/calcul/cursor_filters.h"

#include <algorithm>
#include <cmath>

CRungeKutta::CRungeKutta(Function f, std::uint64_t userData, double h, double x0, double y0)
{
  SetParameters(f, userData, h, x0, y0);
}

void CRungeKutta::SetParameters(Function f, std::uint64_t userData, double h, double x0, double y0)
{
  m_f = f;
  m_userData = userData;
  m_h = h;
  m_x = x0;
  m_y = y0;
}

void CRungeKutta::Next()
{
  if (m_f == nullptr) return;
  const double h = m_h, x = m_x, y = m_y;
  const double k1 = m_f(m_userData, x, y);
  const double k2 = m_f(m_userData, x + h / 2, y + h * k1 / 2);
  const double k3 = m_f(m_userData, x + h / 2, y + h * k2 / 2);
  const double k4 = m_f(m_userData, x + h, y + h * k3);
  m_y = y + h * (k1 + 2 * k2 + 2 * k3 + k4) / 6;
  m_x = x + h;
}

CRungeKutta2::CRungeKutta2(Function f, std::uint64_t userData, double h, double x0, double y0, double v0)
{
  SetParameters(f, userData, h, x0, y0, v0);
}

void CRungeKutta2::SetParameters(Function f, std::uint64_t userData, double h, double x0, double y0, double v0)
{
  m_f = f;
  m_userData = userData;
  m_h = h;
  m_x = x0;
  m_y = y0;
  m_v = v0;
}

void CRungeKutta2::Next()
{
  if (m_f == nullptr) return;
  const double h = m_h, x = m_x, y = m_y, v = m_v;
  const double k1 = m_f(m_userData, x, y, v);
  const double k2 = m_f(m_userData, x + h / 2, y + h * v / 2, v + h * k1 / 2);
  const double k3 = m_f(m_userData, x + h / 2, y + h * v / 2 + h * h * k1 / 4, v + h * k2 / 2);
  const double k4 = m_f(m_userData, x + h, y + h * v + h * h * k2 / 2, v + h * k3);
  m_y = y + h * v + h * h * (k1 + k2 + k3) / 6;
  m_v = v + h * (k1 + 2 * k2 + 2 * k3 + k4) / 6;
  m_x = x + h;
}

double CCursorContainer::FirstOrder(std::uint64_t self, double, double y)
{
  const auto* filter = reinterpret_cast<const CCursorContainer*>(static_cast<std::uintptr_t>(self));
  return (filter->m_target - y) / filter->m_tau;
}

double CCursorContainer::SecondOrder(std::uint64_t self, double, double y, double v)
{
  const auto* filter = reinterpret_cast<const CCursorContainer*>(static_cast<std::uintptr_t>(self));
  const double tau = filter->m_tau;
  return -2 * v / tau - (y - filter->m_target) / (tau * tau);
}

void CCursorContainer::SetFilter(int kind, int tauSteps, double dt, double startValue)
{
  // The lags divide by the time constant: one step is the shortest there is. Without a time
  // step (a run of no duration), or for a kind that is no filter, the value passes through.
  const bool lag = kind == kOrder1 || kind == kOrder2;
  m_kind = lag && std::isfinite(dt) && dt > 0 ? kind : kNone;
  m_tauSteps = std::max(tauSteps, 1);
  m_value = startValue;
  if (m_kind == kNone) return;
  m_target = startValue;
  m_tau = m_tauSteps * dt;
  const auto self = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this));
  m_order1.SetParameters(&CCursorContainer::FirstOrder, self, dt, 0.0, startValue);
  m_order2.SetParameters(&CCursorContainer::SecondOrder, self, dt, 0.0, startValue, 0.0);
}

void CCursorContainer::SetValue(double x)
{
  if (m_kind != kNone && x != m_value) {
    m_target = x;
  } else {
    m_value = x;
  }
}

void CCursorContainer::Step()
{
  if (m_kind == kOrder1 && m_order1.IsValid()) {
    m_value = m_order1.GetY();
    m_order1.Next();
  } else if (m_kind == kOrder2 && m_order2.IsValid()) {
    m_value = m_order2.GetY();
    m_order2.Next();
  }
}

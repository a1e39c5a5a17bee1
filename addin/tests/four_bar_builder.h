// The four-bar of the examples built into a mechanism of the add-in's model, as its text file
// describes it: shared by the end-to-end tests and the calculation window's demo program.
#pragma once

#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace tvk_four_bar {

using namespace torvik_10102006;

inline CPart* AddPart(CMechanism& mechanism, const std::wstring& name)
{
  auto* part = static_cast<CPart*>(mechanism.GetParts().Add(std::make_shared<CPart>()));
  part->SetName(name);
  return part;
}

/// A link whose frame's axes are X = (0, 0, 1), Y = (1, 0, 0), Z = (0, 1, 0).
inline CLink* AddLink(CMechanism& mechanism, const std::wstring& name, int kind = 14, bool active = true)
{
  auto* link = static_cast<CLink*>(mechanism.GetLinks().Add(std::make_shared<CLink>()));
  link->SetKind(kind, FALSE);
  link->SetName(name);
  const double axes[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  CTvkMatrix3x3 m;
  m.SetValue(axes);
  link->SetOrientation(m);
  if (!active) link->SetInactive(1);
  return link;
}

inline CPart* AddMassivePart(CMechanism& mechanism, const std::wstring& name, double mass, double x, double y,
                             const std::array<double, 3>& inertia)
{
  CPart* part = AddPart(mechanism, name);
  part->SetMass(mass);
  CTvkPoint3d c;
  c.SetCoord(x, y, 0.0);
  part->SetCentreOfGravity(c);
  // The text file gives the inertia about its base frame's origin (0, 0, 0); the model keeps
  // it at the centre of gravity d: I_G = I_O - m (|d|² E - d dᵀ).
  const double d[3] = {x, y, 0.0};
  const double d2 = x * x + y * y;
  double values[9] = {inertia[0], 0, 0, 0, inertia[1], 0, 0, 0, inertia[2]};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) values[3 * i + j] -= mass * ((i == j ? d2 : 0.0) - d[i] * d[j]);
  }
  CTvkMatrix3x3 m;
  m.SetValue(values);
  part->SetInertia(m);
  return part;
}

inline CLink* AddPivot(CMechanism& mechanism, const std::wstring& name, CPart* a, CPart* b, double x, double y)
{
  CLink* link = AddLink(mechanism, name);
  link->SetPart(0, a);
  link->SetPart(1, b);
  CTvkPoint3d p;
  p.SetCoord(x, y, 0.0);
  link->SetPoint(p);
  return link;
}

/// Frame, crank, coupler and rocker joined by the pivots A to D.
inline void BuildFourBar(CMechanism& mechanism)
{
  CPart* frame = AddMassivePart(mechanism, L"Bati", 0.0, 0, 0, {0, 0, 0});
  CPart* crank = AddMassivePart(mechanism, L"Manivelle", 1.0, 0.05, 0, {0.0001, 0.001, 0.001});
  CPart* rod = AddMassivePart(mechanism, L"Bielle", 2.0, 0.22499999999999998, 0.1224744871391589, {0.0001, 0.02, 0.02});
  CPart* rocker =
      AddMassivePart(mechanism, L"Balancier", 1.5, 0.32499999999999996, 0.1224744871391589, {0.0001, 0.01, 0.01});
  AddPivot(mechanism, L"Pivot A", frame, crank, 0, 0);
  AddPivot(mechanism, L"Pivot B", crank, rod, 0.1, 0);
  AddPivot(mechanism, L"Pivot C", rod, rocker, 0.35, 0.2449489742783178);
  AddPivot(mechanism, L"Pivot D", rocker, frame, 0.3, 0);
}

/// The rocker's angle φ(θ) for the crank's angle θ, from the loop equation (ground 0.3 m,
/// crank 0.1 m, coupler 0.35 m, rocker 0.25 m), the branch of the assembly (C above the
/// ground): the angle of DC.
inline double RockerAngle(double theta)
{
  const double a = 0.1, b = 0.35, c = 0.25, d = 0.3;
  // B = (a cos θ, a sin θ), D = (d, 0); C lies b from B and c from D.
  const double bx = a * std::cos(theta), by = a * std::sin(theta);
  const double ex = bx - d, ey = by, e = std::hypot(ex, ey);
  return std::atan2(ey, ex) - std::acos((c * c + e * e - b * b) / (2 * c * e));
}

}  // namespace tvk_four_bar

// The four-bar of the example "four-bar" built as a model (frame, crank, rod, rocker and four
// pivots), in a fresh settings folder, with the solver looked up afresh.
#pragma once

#include "addin/bridge/library_loader.h"
#include "condition_fixtures.h"
#include "platform/tests/config_home.h"

#include <array>

namespace tvk_model_test {

class FourBarTest : public ConditionTest {
 protected:
  FourBarTest()
  {
    UseFreshConfigHome();
    CLibraryLoader::ForgetInstallationFolder();
  }
  CPart* AddMassivePart(const std::wstring& name, double mass, double x, double y, const std::array<double, 3>& inertia)
  {
    CPart* part = AddPart(name);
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
  CLink* AddPivot(const std::wstring& name, CPart* a, CPart* b, double x, double y)
  {
    CLink* link = AddLink(name);
    link->SetPart(0, a);
    link->SetPart(1, b);
    CTvkPoint3d p;
    p.SetCoord(x, y, 0.0);
    link->SetPoint(p);
    return link;
  }
  /// The four-bar of the example, as its text file describes it.
  void BuildFourBar()
  {
    CPart* frame = AddMassivePart(L"Bati", 0.0, 0, 0, {0, 0, 0});
    CPart* crank = AddMassivePart(L"Manivelle", 1.0, 0.05, 0, {0.0001, 0.001, 0.001});
    CPart* rod = AddMassivePart(L"Bielle", 2.0, 0.22499999999999998, 0.1224744871391589, {0.0001, 0.02, 0.02});
    CPart* rocker = AddMassivePart(L"Balancier", 1.5, 0.32499999999999996, 0.1224744871391589, {0.0001, 0.01, 0.01});
    AddPivot(L"Pivot A", frame, crank, 0, 0);
    AddPivot(L"Pivot B", crank, rod, 0.1, 0);
    AddPivot(L"Pivot C", rod, rocker, 0.35, 0.2449489742783178);
    AddPivot(L"Pivot D", rocker, frame, 0.3, 0);
  }
};

}  // namespace tvk_model_test

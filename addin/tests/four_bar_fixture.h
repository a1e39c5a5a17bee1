// The four-bar of the examples built as a model, and a study run as the calculation window
// drives it.
#pragma once

#include "addin/bridge/library_loader.h"
#include "condition_fixtures.h"
#include "four_bar_builder.h"
#include "platform/tests/config_home.h"

#include <array>

namespace tvk_model_test {

/// What the window does on "Calculer": check, save, begin, compute until the span is
/// covered, end. Returns the status given to EndCalculation, or -1 when the run did not start.
inline int DriveRun(CAnalyzeCondition& condition, int simulate = 0, CalculationProgress progress = nullptr,
             void* userData = nullptr)
{
  std::vector<::CErrorItem*> errors;
  if (condition.FindErrors(errors)) {
    for (auto* e : errors) delete e;
    return -1;
  }
  condition.SaveConditions();
  const int kind = condition.GetStudyKind();
  const int positions = condition.GetPositionCount();
  const bool timed = kind == 1 || kind == 3 || kind == 4;
  const double span = timed ? condition.GetDuration() : static_cast<double>(positions);
  if (!condition.BeginCalculation(positions, span, simulate, progress, userData)) return -1;
  double current = 0.0;
  int index = 0;
  unsigned int status = 0;
  while (span - current > span / positions / 100) {
    double value = 0.0;
    if (condition.ComputePosition(index, value) == 0) {
      status = 256 + static_cast<unsigned int>(index);
      break;
    }
    ++index;
    current = value;
  }
  condition.EndCalculation(status);
  return static_cast<int>(status);
}

class FourBarTest : public ConditionTest {
 protected:
  FourBarTest()
  {
    UseFreshConfigHome();
    CLibraryLoader::ForgetInstallationFolder();
  }
  CLink* AddPivot(const std::wstring& name, CPart* a, CPart* b, double x, double y)
  {
    return tvk_four_bar::AddPivot(*mechanism, name, a, b, x, y);
  }
  /// The four-bar of the example, as its text file describes it.
  void BuildFourBar() { tvk_four_bar::BuildFourBar(*mechanism); }
};

}  // namespace tvk_model_test

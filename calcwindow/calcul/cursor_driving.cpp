// The cursors of a study and the values they impose: unit conversion, the history of each
// cursor and the shape-preserving spline that gives its velocity and acceleration.
#include "calcwindow/calcul/cursor_driving.h"

#include "calcwindow/calcul/solver_choices.h"
#include "shared/splines/splinebase.h"

#include <algorithm>

namespace kinomat {
namespace {

/// Object and quantities of the solver's imposed-value entry.
constexpr int kJointObject = 2;
constexpr int kPositionQuantity = 1, kVelocityQuantity = 2, kAccelerationQuantity = 3;
/// Values per sample of the spline's records: value and three derivatives.
constexpr int kSplineRecord = 4;

}  // namespace

// Entries of kinds follow the motions, while cursors holds only the driven ones, each with its
// motion's index. If motions 0 and 2 of three have cursors, kinds has kNoCursor in the middle and
// cursors[1] belongs to motion 2.
CursorPlan PlanCursors(CCondition& condition)
{
  CursorPlan plan;
  const int motions = std::max(condition.GetMobilityDegree(), 0);
  for (int j = 0; j < motions; ++j) {
    // Pushed before any continue, so that kinds[j] exists for each motion, skipped or not.
    plan.kinds.push_back(kNoCursor);
    std::wstring settings;
    if (!condition.IsMotionUniform(j)) continue;
    condition.GetMotionCursorSettings(j, settings);
    torvik_10102006::CMotionCondition* motion = nullptr;
    condition.GetMotion(j, motion);
    if (settings.empty() || motion == nullptr) continue;
    std::wstring link, component;
    condition.GetMotionLinkName(j, link);
    condition.GetMotionComponentName(j, component);
    const std::wstring label = link + L"[" + component.substr(0, 2) + L"]";
    // The loop goes on past the limit to collect the remaining labels; those motions keep
    // kNoCursor.
    if (static_cast<int>(plan.cursors.size()) == kMostCursors) {
      plan.leftOut.push_back(label);
      continue;
    }
    CursorPlan::Cursor cursor{j, label, MakeRunCursor(motion->initialVelocity, settings)};
    plan.kinds.back() = cursor.cursor.settings.movement;
    plan.cursors.push_back(std::move(cursor));
  }
  return plan;
}

std::wstring LeftOutCursorsText(const std::vector<std::wstring>& labels)
{
  if (labels.empty()) return {};
  std::wstring text = L"Seuls les " + std::to_wstring(kMostCursors) +
                      L" premiers mouvements pilotés par curseur ont un curseur.\nLes mouvements suivants gardent "
                      L"leur loi uniforme :";
  for (const auto& label : labels) text += L"\n" + label;
  return text;
}

void CursorHistory::Add(double time, double value)
{
  // The stored time stays even if the new one is earlier: after (0.5, 2), adding (0.4, 3) leaves
  // (0.5, 3). The negated test also sends a NaN time here.
  if (count > 0 && !(time > times[static_cast<std::size_t>(count - 1)])) {
    values[static_cast<std::size_t>(count - 1)] = value;
    return;
  }
  if (count == kMostSamples) {
    // Moving samples 1 to 14 down to 0 to 13 frees the last place; the forward copy is valid
    // because the destination starts before the source.
    std::copy(times.begin() + 1, times.begin() + count, times.begin());
    std::copy(values.begin() + 1, values.begin() + count, values.begin());
    --count;
  }
  times[static_cast<std::size_t>(count)] = time;
  values[static_cast<std::size_t>(count)] = value;
  ++count;
}

void CCursorDrive::Clear()
{
  // Resetting the count is enough, since samples beyond it are not read.
  for (auto& history : m_histories) history.count = 0;
}

int CCursorDrive::Drive(bool positionCursor, int linkNumber, int componentBit, int cursorIndex, int filterKind,
                        double d, double currentTime, double previousTime)
{
  // Refused calls leave the histories untouched.
  if (m_set == nullptr || cursorIndex < 0 || cursorIndex >= kMostCursors) return 0;
  CursorHistory& history = m_histories[static_cast<std::size_t>(cursorIndex)];
  history.Add(currentTime, ToSolverUnits(componentBit, positionCursor, d));
  const int n = history.count;
  double p = history.values[static_cast<std::size_t>(n - 1)], slope = 0.0, curvature = 0.0;
  // A spline needs two samples; with one, the value is sent with zero slope and curvature.
  if (n >= 2) {
    std::array<double, kSplineRecord * CursorHistory::kMostSamples> records{};
    ComputeCarlsonCoeffs(n, history.times.data(), history.values.data(), records.data());
    // Each sample has four numbers, so with 15 samples the last record starts at 56.
    const double* last = records.data() + kSplineRecord * (n - 1);
    p = last[0];
    slope = last[1];
    curvature = filterKind != 0 ? last[2] : 0.0;
  }
  const int component = MotionNumberOfBit(componentBit);
  // For a velocity cursor the slope of the samples is already the acceleration; for a position
  // cursor it is the velocity, and the curvature takes over below.
  double acceleration = slope;
  if (positionCursor) {
    // The position is carried back along the tangent to the previous time: p = 10, slope 4 and
    // times 0.5 and 0.25 send 10 - 4 * 0.25 = 9.
    m_set(kJointObject, kPositionQuantity, linkNumber, component, p - slope * (currentTime - previousTime));
    m_set(kJointObject, kVelocityQuantity, linkNumber, component, slope);
    acceleration = curvature;
  } else {
    m_set(kJointObject, kVelocityQuantity, linkNumber, component, p);
  }
  m_set(kJointObject, kAccelerationQuantity, linkNumber, component, acceleration);
  return 1;
}

}  // namespace kinomat

// The window-free run of a study: the loop of positions until the span is covered, with its
// pause, stop and status rules.
#include "calcwindow/calcul/calculation_run.h"

namespace kinomat {

namespace {
/// A value within this fraction of one step of the span counts as the span reached: the time
/// the solver returns for the last position carries rounding of the steps added.
constexpr double kSpanReachedFraction = 0.01;
}  // namespace

CCalculationRun::~CCalculationRun() { End(); }

double CCalculationRun::SpanOf(int studyKind, int positions, double duration)
{
  return IsTimedKind(studyKind) ? duration : static_cast<double>(positions);
}

bool CCalculationRun::Begin(int positions, double span, int simulate)
{
  if (m_state != State::Idle) return false;
  if (!m_condition.BeginCalculation(positions, span, simulate, nullptr, nullptr)) return false;
  m_positions = positions;
  m_span = span;
  m_current = 0.0;
  m_previous = 0.0;
  m_index = 0;
  m_status = kRunComplete;
  m_bStopAsked = false;
  m_state = State::Running;
  if (SpanCovered()) m_state = State::Finished;
  return true;
}

bool CCalculationRun::SpanCovered() const
{
  // Without positions there is no step: nothing is asked (the step size would divide by 0).
  if (m_positions <= 0) return true;
  return !(m_span - m_current > m_span / m_positions * kSpanReachedFraction);
}

void CCalculationRun::Finish(unsigned int status)
{
  m_status = status;
  m_state = State::Finished;
}

bool CCalculationRun::Step()
{
  if (m_state != State::Running) return false;
  if (m_bStopAsked) {
    Finish(kRunStopped);
    return false;
  }
  if (m_bPaused) return true;
  double value = 0.0;
  if (m_condition.ComputePosition(m_index, value) == 0) {
    Finish(kRunFailedBase + static_cast<unsigned int>(m_index));
    return false;
  }
  const int computed = m_index++;
  m_previous = m_current;
  m_current = value;
  if (afterPosition) afterPosition(computed);
  if (SpanCovered()) {
    Finish(kRunComplete);
    return false;
  }
  return true;
}

void CCalculationRun::End()
{
  if (m_state != State::Running && m_state != State::Finished) return;
  if (m_state == State::Running) m_status = kRunStopped;  // ended before its span was covered
  m_state = State::Ended;
  m_condition.EndCalculation(m_status);
}

int RunHeadless(CCondition& condition, int simulate)
{
  const int positions = condition.GetPositionCount();
  const double span = CCalculationRun::SpanOf(condition.GetStudyKind(), positions, condition.GetDuration());
  CCalculationRun run(condition);
  if (!run.Begin(positions, span, simulate)) return -1;
  while (run.Step()) {
  }
  run.End();
  return static_cast<int>(run.GetStatus());
}

}  // namespace kinomat

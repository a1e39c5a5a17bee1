// The run of a study without a window: begin, one position per step, pause, stop, end and
// the status given to the condition. The calculation window advances it one position per
// turn of the event loop; the headless driver advances it in a plain loop.
#pragma once

#include "calcwindow/calcul/condition_contract.h"

#include <functional>

namespace kinomat {

/// Statuses a run ends with, as the condition's EndCalculation receives them.
enum RunStatus : unsigned int {
  kRunComplete = 0,
  kRunStopped = 0,         ///< stopped by the user (Stop or Escape): what was computed is kept
  kRunFailedBase = 256,    ///< + the index of the position that could not be computed
};

/// One run of the condition's current study. Nothing here shows a window or pumps events:
/// the caller decides when the next position is computed.
class CCalculationRun {
 public:
  enum class State { Idle, Running, Finished, Ended };

  explicit CCalculationRun(CCondition& condition) : m_condition(condition) {}
  ~CCalculationRun();
  CCalculationRun(const CCalculationRun&) = delete;
  CCalculationRun& operator=(const CCalculationRun&) = delete;

  /// The span the run covers: the duration in seconds for the timed kinds (kinematic, mixed,
  /// dynamic), the position count for the others.
  static double SpanOf(int studyKind, int positions, double duration);
  static bool IsTimedKind(int studyKind) { return studyKind == 1 || studyKind == 3 || studyKind == 4; }

  /// Asks the condition to begin (BeginCalculation with the positions, the span and the
  /// simulate flag). False when it refuses: the run stays idle and is never ended.
  bool Begin(int positions, double span, int simulate);
  /// Computes the next position unless paused or over. Returns false once nothing is left to
  /// compute (span covered, a position failed, stop asked); the run then waits for End.
  bool Step();
  /// A paused run computes nothing on Step; unpausing resumes at the next index.
  void SetPaused(bool paused) { m_bPaused = paused; }
  bool IsPaused() const { return m_bPaused; }
  /// Asks the run to stop: the next Step computes nothing and finishes the run.
  void Stop() { m_bStopAsked = true; }
  /// Ends a begun run once (EndCalculation with the status); nothing otherwise.
  void End();

  State GetState() const { return m_state; }
  bool IsActive() const { return m_state == State::Running || m_state == State::Finished; }
  /// 0 complete or stopped, 256 + index of the failed position.
  unsigned int GetStatus() const { return m_status; }
  /// The index the next Step computes (also the count of positions computed).
  int GetNextIndex() const { return m_index; }
  /// The value reached by the last position: time (timed kinds) or index.
  double GetCurrentValue() const { return m_current; }
  /// The value reached before the last position.
  double GetPreviousValue() const { return m_previous; }
  double GetSpan() const { return m_span; }

  /// Called after each computed position with its index; where cursor-driven motions plug
  /// in. Empty by default.
  std::function<void(int index)> afterPosition;

 private:
  bool SpanCovered() const;
  void Finish(unsigned int status);

  CCondition& m_condition;
  State m_state = State::Idle;
  int m_positions = 0;
  double m_span = 0.0;
  double m_current = 0.0;
  double m_previous = 0.0;
  int m_index = 0;
  unsigned int m_status = kRunComplete;
  bool m_bPaused = false;
  bool m_bStopAsked = false;
};

/// The run of the current study in a plain loop, as the window runs it but without events:
/// positions and span from the condition's study. Returns the status given to EndCalculation,
/// or -1 when the condition refused to begin.
int RunHeadless(CCondition& condition, int simulate = 0);

}  // namespace kinomat

// Cursor-driven motions without a window: which driven motions of a study get a cursor, and
// the values a cursor imposes on the solver after each computed position (position or
// velocity, with the velocity and acceleration of a spline through its recent samples).
#pragma once

#include "calcwindow/calcul/condition_contract.h"
#include "calcwindow/calcul/cursor_settings.h"

#include <array>
#include <string>
#include <vector>

namespace kinomat {

/// The cursor kind of a driven motion that has no cursor.
constexpr int kNoCursor = 99;
/// The most cursors a run drives: the piloting window has as many filters and histories.
constexpr int kMostCursors = 16;

/// The cursors of the current study of a condition.
struct CursorPlan {
  struct Cursor {
    int motion = 0;     ///< index of the driven motion
    std::wstring label; ///< "%s[%s]": link name, first two characters of the component name
    RunCursor cursor;
  };
  /// One entry per driven motion: kNoCursor, or the movement of its cursor.
  std::vector<int> kinds;
  /// The cursors, in motion order, at most kMostCursors.
  std::vector<Cursor> cursors;
  /// The labels of the cursor motions beyond kMostCursors: no cursor, their uniform law.
  std::vector<std::wstring> leftOut;
};
/// Every uniform driven motion whose law holds cursor settings gets a cursor, up to
/// kMostCursors of them.
CursorPlan PlanCursors(CCondition& condition);
/// The warning naming the cursor motions left out; empty when none is.
std::wstring LeftOutCursorsText(const std::vector<std::wstring>& labels);

/// The recent samples of one cursor: at most 15 (time, value) pairs, the oldest first.
struct CursorHistory {
  static constexpr int kMostSamples = 15;
  std::array<double, 16> times{};
  std::array<double, 16> values{};
  int count = 0;
  /// Appends a sample, dropping the oldest one when 15 are held. A time not after the last
  /// sample's replaces that sample's value (the spline needs increasing times).
  void Add(double time, double value);
};

/// The solver's imposed-value entry: (object 2 = joint, 1 position / 2 velocity /
/// 3 acceleration, joint number, component number, value).
using SetParameterFunction = int (*)(int, int, int, int, double);

/// The values the cursors impose on the solver, one history per cursor index.
class CCursorDrive {
 public:
  explicit CCursorDrive(SetParameterFunction set = nullptr) : m_set(set) {}
  void SetSetter(SetParameterFunction set) { m_set = set; }
  /// Empties every history (at the start of a run).
  void Clear();
  /// Imposes a cursor's value d (user units) on the joint component: the history of the
  /// cursor gets (current time, d in solver units); a spline through the history gives
  /// value p, slope and curvature at the last sample (curvature 0 without filter). A
  /// position cursor sends position p - slope * (current - previous time) and velocity
  /// slope, a velocity cursor velocity p; then the acceleration (the curvature, resp. the
  /// slope). 1 when sent; 0 without the solver's entry or for a cursor index out of range.
  int Drive(bool positionCursor, int linkNumber, int componentBit, int cursorIndex, int filterKind, double d,
            double currentTime, double previousTime);
  const CursorHistory& History(int cursorIndex) const { return m_histories.at(static_cast<std::size_t>(cursorIndex)); }

 private:
  SetParameterFunction m_set;
  std::array<CursorHistory, kMostCursors> m_histories{};
};

}  // namespace kinomat

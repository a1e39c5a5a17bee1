// The settings text of a cursor-driven motion (range, increment, steps, elastic mode,
// movement, filter, joystick axis, time constant), its checks in the properties dialog, the
// units the user sees and their conversion to the solver's units.
#pragma once

#include <optional>
#include <string>

namespace kinomat {

/// Movements of a cursor.
enum CursorMovement : int { kCursorPosition = 0, kCursorVelocity = 1 };

/// The settings of one cursor, in the units the user sees (degrees or millimetres for a
/// position, "tr/min" or m/s for a velocity). Defaults: those of a cell that holds none.
struct CursorSettings {
  double minimum = 0.0;
  double maximum = 100.0;
  double increment = 5.0;  ///< the bar's page size
  int steps = 100;
  bool elastic = false;
  int movement = kCursorVelocity;
  int filter = 0;           ///< 0 none, 1 order 1, 2 order 2
  int axis = 0;             ///< joystick axis: 0 none, 1 X, 2 Y, 3 Z
  int timeConstant = 20;    ///< of the filter, in time steps
};

/// The settings of a law text of exactly nine numeric fields "min;max;increment;steps;
/// elastic;movement;filter;axis;time constant"; nothing for any other text.
std::optional<CursorSettings> ParseCursorSettings(const std::wstring& text);
/// The law text "%lf;%lf;%lf;%d;%d;%d;%d;%d;%d" (C locale).
std::wstring FormatCursorSettings(const CursorSettings& settings);

/// A cursor as a run builds it: its start value and settings.
struct RunCursor {
  double start = 0.0;
  CursorSettings settings;
};
/// The cursor of a motion from its initial velocity and its law text, read as "%lf;%s": with
/// exactly ten numeric fields, start = field 1, the range widened to hold it, the other
/// fields in order; any other text gives start 0, range 0..100, increment 5, 100 steps,
/// elastic off, a velocity without filter or axis and a time constant of 5.
RunCursor MakeRunCursor(double initialVelocity, const std::wstring& law);

/// What the properties dialog finds wrong with settings, in the order it looks.
enum class CursorCheck {
  Ok,
  MinimumAboveMaximum,   ///< "Minimum > Maximum"
  InitialAboveMaximum,   ///< "Valeur initiale > Maximum"
  InitialBelowMinimum,   ///< "Valeur initiale < Minimum"
  BadIncrement,          ///< "Valeur incorrecte de l'incrément"
  FewSteps,              ///< fewer steps than increments in the range: an increment is advised
};
CursorCheck CheckCursorSettings(double initial, const CursorSettings& settings);
/// The message of a refusal; empty for Ok and FewSteps.
std::wstring CursorCheckText(CursorCheck check);
/// The increment advised when the steps are too few: (maximum - minimum) * 2 / steps.
double AdvisedIncrement(const CursorSettings& settings);
/// The question that offers it ("Nombre de pas trop faible ...", "%.3lf").
std::wstring AdvisedIncrementQuestion(double increment);

/// Whether a component bit is a rotation (Rx 1, Ry 2, Rz 4).
inline bool IsRotationBit(int bit) { return bit < 8; }
/// The unit of a movement of a component: "deg" or "tr/min" for a rotation, "mm" or "m/s"
/// for a translation.
std::wstring CursorUnit(int componentBit, int movement);
/// A cursor value in the solver's units: radians, rad/s, metres, m/s.
double ToSolverUnits(int componentBit, bool position, double value);

}  // namespace kinomat

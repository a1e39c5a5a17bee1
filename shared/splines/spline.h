// A spline loaded from a curve file and converted to SI units through the unit file
// "units.ini" of the support folder, with the checks the add-in makes on a chosen file.
#pragma once

#include "shared/splines/splinebase.h"

#include <string>

/// Quantity codes of `CSpline::Load`: which unit-file sections convert the abscissa (X)
/// and the ordinate (Y). 0 angle, 1 angular speed, 2 distance, 3 linear speed (both axes);
/// 4 time on X only; 5 force, 6 torque, 7 stiffness, 8 damper constant on Y only; any other
/// code leaves the axis unconverted.
///
/// The unit file holds one section per quantity; a key is a label with the unit in
/// parentheses ("Degré (deg)") and its value the number of such units in one SI unit, so
/// the factor to SI is 1 / value. A curve without a unit line takes each quantity's default
/// factor (degrees, revolutions per minute, millimetres, newton-metres...), as does a
/// quantity whose section does not list the unit.
class CSpline : public CSplineBase {
 public:
  CSpline();
  CSpline(const CSpline&);
  CSpline& operator=(const CSpline&);
  ~CSpline() override;

  /// Reads the curve file, converts its values to SI for the two quantity codes, moves a
  /// periodic curve by whole periods so that its range reaches 0, and computes the
  /// coefficients. Both quantities are looked up with the file's one unit line, and only the
  /// last lookup made decides: when it finds the unit (or the unit line is empty) every value
  /// is converted by both factors, else nothing is. Without a unit file nothing is converted
  /// (factors 1). False, with the reason in `GetLastError`, when the file cannot be read or
  /// is malformed, when the last lookup does not find the unit, when a unit needs the missing
  /// unit file, when a periodic curve has a zero period, or when the kind is not 0 to 3
  /// ("Spline @#!!!" is shown, the spline keeps the kind).
  bool Load(const std::wstring& path, int xQuantity, int yQuantity);
  /// Why the last `Load` failed (French text for the user); empty after a success.
  const std::wstring& GetLastError() const { return m_lastError; }

  using CSplineBase::GetType;
  /// The spline kind a curve file declares; cubic (1) for the oldest layout and for a file
  /// that cannot be read.
  static int GetType(const std::wstring& path);

  /// The factor to SI of unit in section of the unit file iniPath. status = 0 when the unit
  /// is empty (defaultFactor) or found (1 / its value, defaultFactor for a value of 0);
  /// status = 2 with defaultFactor when the section has no such unit. The key names are
  /// read as into a buffer of 512 characters, so a unit listed past it is not found.
  static double GetFactor(const std::wstring& section, const std::wstring& unit,
                          const std::wstring& iniPath, double defaultFactor, int& status);

  /// True when the curve file's unit suits a quantity: type 1 a position, 2 a velocity
  /// (linear when a translation bit 8, 16 or 32 is in mask, else angular), 3 force, 4 torque,
  /// 5 stiffness, 6 damper constant, 7 angular stiffness. A file without unit is accepted;
  /// any other needs the unit file of an existing support folder to list the unit.
  static bool IsDataFileOk(const std::wstring& path, int type, int mask);

  /// The unit file ("units.ini", or "Units.ini") of the first support folder that holds
  /// one (the support files' lookup); empty when none does.
  static std::wstring GetUnitFilePath();

  std::wstring filename;  ///< the path loaded
  std::wstring unit;      ///< the unit line of the file
  double xFactor = 1.0;   ///< factor applied to the abscissas by the last `Load`
  double yFactor = 1.0;   ///< factor applied to the ordinates by the last `Load`

 private:
  bool ConvertUnits(int xQuantity, int yQuantity);
  bool MoveToZero();

  std::wstring m_lastError;
};

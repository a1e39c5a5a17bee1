// The add-in's static helpers that the model uses: placements of symbols, the wire symbols
// drawn into display lists, numbers and frames in property texts, and curve files.
#pragma once

#include "addin/cad/cad_utility.h"
#include "addin/services/displaylist.h"
#include "addin/services/types.h"
#include "shared/geometry/tvkgeometry.h"

#include <string>

namespace torvik_10102006 {

/// The model's part of the add-in's static helpers (`CTvkUtility` gathers them all).
class CTvkModelUtility : public CTvkCadUtility {
 public:
  // ---- geometry ----
  /// A placement whose Z axis is the direction (X from (0, 1, 0) x d near the global Z
  /// axis, else (0, 0, 1) x d) at the origin; FALSE, untouched, for a null direction.
  static BOOL AxisToMatrix(CTvkVector3d direction, CTvkPoint3d origin, Matrix16& matrix);
  /// The placement of an arrow symbol drawn along X: AxisToMatrix (direction, origin) times
  /// a uniform scale times a turn of -pi/2 about Y, so that X runs along the direction.
  /// FALSE, untouched, for a null direction.
  static BOOL ArrowMatrix(const CTvkVector3d& direction, const CTvkPoint3d& origin, double scale, Matrix16& matrix);
  /// Appends "\n   O : 0 0 0" and the rows X, Y, Z of the frame, numbers as
  /// CUtility::DoubleToCString writes them; returns text.
  static std::wstring& AppendFrameText(const CTvkMatrix3x3& frame, std::wstring& text);
  /// CUtility::DoubleToCString of x, as a new string.
  static std::wstring Number(double x);

  // ---- symbols (unit model space; each primitive transformed through the matrix when
  // one is given) ----
  static void DrawCircle(CDisplayList& list, int plane, double x, double y, double z, double radius);
  static void DrawArc(CDisplayList& list, int plane, double x, double y, double z, double radius, double sweep);
  static void DrawAxis(CDisplayList& list, int axis, const Matrix16* matrix);
  static void DrawFrame(CDisplayList& list);
  static void DrawRotationArrow(CDisplayList& list, const Matrix16* matrix);
  static void DrawSphere(CDisplayList& list, const CTvkPoint3d& centre, double radius, int meridians, int parallels);
  static void DrawCone(CDisplayList& list, double halfAngle, const Matrix16* matrix);

  // ---- files ----
  /// Seeks a curve file that is not found under the document's folder, keeping more and
  /// more of its old folder part ("\\" or "/" separated); replaces the path with the first
  /// candidate that exists (replaced = 1). Message form 0 or 1 names the load, above 1 not.
  static std::wstring& CheckLoadCurveFile(std::wstring& message, int form, const std::wstring& loadName,
                                          const std::wstring& documentFolder, std::wstring& path, int& replaced);
  /// True when the file system finds the path.
  static BOOL FileExists(const std::wstring& path);
};

/// printf-style formatting of a wide text ("%ls" for wide strings), numbers with a decimal
/// point whatever the process locale.
std::wstring FormatW(const wchar_t* format, ...);

}  // namespace torvik_10102006

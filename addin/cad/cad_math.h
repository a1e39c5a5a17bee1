// The add-in's point, vector and transform objects, shaped as the CAD program's math
// utility but computed in process over the placement arithmetic of the CAD layer, so that
// placements are composed without a call to the CAD program for every point. Every
// operation answers 0 for success; objects an operation creates are handed to the caller.
#pragma once

#include "platform/cad/interfaces.h"

#include <memory>

namespace torvik_10102006 {

class CMathTransform;

/// A point: rotation, then translation, act on it.
class CMathPoint {
 public:
  CMathPoint() = default;
  /// From three doubles.
  explicit CMathPoint(const double* xyz);
  virtual ~CMathPoint();

  int SetArrayData(const double* xyz);
  /// The three values into xyz.
  int GetArrayData(double* xyz) const;
  /// Moves the point in place: rotation, then translation (the scale is never applied).
  int MultiplyTransform(const CMathTransform& transform);
  int TransformedCopy(const CMathTransform& transform, std::unique_ptr<CMathPoint>& copy) const;

 protected:
  tvk::cad::Vec3 m_values{0, 0, 0};
};

/// A direction: the rotation alone acts on it.
class CMathVector : public CMathPoint {
 public:
  CMathVector() = default;
  explicit CMathVector(const double* xyz) : CMathPoint(xyz) {}
  CMathVector(double x, double y, double z);
  ~CMathVector() override;

  int GetLength(double& length) const;
  /// Turns the vector in place by the rotation alone.
  int MultiplyTransform(const CMathTransform& transform);
  int TransformedCopy(const CMathTransform& transform, std::unique_ptr<CMathVector>& copy) const;
  int Scale(double factor);
};

/// A placement as a 4 x 4 matrix stored row by row: the upper-left 3 x 3 block the
/// rotation, M[0..2][3] the translation, M[3][3] the scale (kept, reported, never applied).
class CMathTransform {
 public:
  CMathTransform();
  virtual ~CMathTransform();

  /// Identity, then the CAD placement array of 13 values (rotation a0..a8 by columns,
  /// translation a9..a11, scale a12): M[r][c] = a[3c + r], M[r][3] = a[9 + r], M[3][3] = a12.
  int SetArrayData(const double* placement);
  /// The 16 values of the CAD placement array (the last three 0).
  int GetArrayData(double* placement) const;
  /// A new transform holding the inverse; 1 and none for a singular rotation.
  int Inverse(std::unique_ptr<CMathTransform>& inverse) const;
  double At(int row, int column) const { return m_matrix[row][column]; }
  /// The CAD layer's form of the same placement.
  tvk::cad::Placement GetPlacement() const;
  void SetPlacement(const tvk::cad::Placement& placement) { SetArrayData(placement.data()); }

 private:
  double m_matrix[4][4];
};

/// The factory of points, vectors and transforms.
class CMathUtility {
 public:
  int CreatePoint(const double* xyz, std::unique_ptr<CMathPoint>& point) const;
  int CreateVector(const double* xyz, std::unique_ptr<CMathVector>& vector) const;
  /// From a CAD placement array of 13 values.
  int CreateTransform(const double* placement, std::unique_ptr<CMathTransform>& transform) const;
};

}  // namespace torvik_10102006

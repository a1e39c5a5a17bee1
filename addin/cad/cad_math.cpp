// Points, vectors and transforms of the add-in over the CAD layer's placement arithmetic.
#include "addin/cad/cad_math.h"

#include "platform/cad/math.h"

namespace torvik_10102006 {

// Keeps points and vectors as three doubles and a transform as a 4 x 4 matrix, and leaves the
// arithmetic to the CAD layer. To apply or invert a transform, the matrix is first turned back
// into the CAD layer's placement array by GetPlacement, the counterpart of SetArrayData. Both must
// therefore keep the same index mapping. The copying operations duplicate the object and transform
// the duplicate, leaving the source as it was.
CMathPoint::CMathPoint(const double* xyz) { SetArrayData(xyz); }

CMathPoint::~CMathPoint() = default;

int CMathPoint::SetArrayData(const double* xyz)
{
  m_values = {xyz[0], xyz[1], xyz[2]};
  return 0;
}

int CMathPoint::GetArrayData(double* xyz) const
{
  for (std::size_t i = 0; i < 3; ++i) xyz[i] = m_values[i];
  return 0;
}

int CMathPoint::MultiplyTransform(const CMathTransform& transform)
{
  m_values = tvk::cad::TransformPoint(transform.GetPlacement(), m_values);
  return 0;
}

int CMathPoint::TransformedCopy(const CMathTransform& transform, std::unique_ptr<CMathPoint>& copy) const
{
  copy = std::make_unique<CMathPoint>(*this);
  return copy->MultiplyTransform(transform);
}

CMathVector::CMathVector(double x, double y, double z) { m_values = {x, y, z}; }

CMathVector::~CMathVector() = default;

int CMathVector::GetLength(double& length) const
{
  length = tvk::cad::Norm(m_values);
  return 0;
}

// Hides the base version without overriding it: called through a CMathPoint reference, the base
// one runs and adds the translation.
int CMathVector::MultiplyTransform(const CMathTransform& transform)
{
  m_values = tvk::cad::TransformVector(transform.GetPlacement(), m_values);
  return 0;
}

int CMathVector::TransformedCopy(const CMathTransform& transform, std::unique_ptr<CMathVector>& copy) const
{
  copy = std::make_unique<CMathVector>(*this);
  return copy->MultiplyTransform(transform);
}

int CMathVector::Scale(double factor)
{
  m_values = tvk::cad::Mul(m_values, factor);
  return 0;
}

// The matrix has no initializer of its own, so it is filled here before anything can read it.
CMathTransform::CMathTransform() { SetPlacement(tvk::cad::IdentityPlacement()); }

CMathTransform::~CMathTransform() = default;

int CMathTransform::SetArrayData(const double* placement)
{
  // The bottom row's first three values come only from this fill; the loops below never write
  // them.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m_matrix[r][c] = r == c ? 1.0 : 0.0;
  }
  for (int r = 0; r < 3; ++r) {
    // The array runs by columns: placement[3] is row 0, column 1, and placement[1] is row 1,
    // column 0.
    for (int c = 0; c < 3; ++c) m_matrix[r][c] = placement[3 * c + r];
    m_matrix[r][3] = placement[9 + r];
  }
  m_matrix[3][3] = placement[12];
  return 0;
}

// Writes the full array of 16 values, although SetArrayData reads only 13, so the caller's buffer
// needs room for all of them.
int CMathTransform::GetArrayData(double* placement) const
{
  const tvk::cad::Placement values = GetPlacement();
  for (std::size_t i = 0; i < values.size(); ++i) placement[i] = values[i];
  return 0;
}

tvk::cad::Placement CMathTransform::GetPlacement() const
{
  tvk::cad::Placement values{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) values[static_cast<std::size_t>(3 * c + r)] = m_matrix[r][c];
    values[static_cast<std::size_t>(9 + r)] = m_matrix[r][3];
  }
  values[12] = m_matrix[3][3];
  return values;
}

int CMathTransform::Inverse(std::unique_ptr<CMathTransform>& inverse) const
{
  // Cleared first so that a failed inversion leaves no older result behind. The argument must not
  // be the pointer that owns this transform, which is read afterwards.
  inverse.reset();
  const auto values = tvk::cad::InvertPlacement(GetPlacement());
  if (!values) return 1;
  inverse = std::make_unique<CMathTransform>();
  inverse->SetPlacement(*values);
  return 0;
}

int CMathUtility::CreatePoint(const double* xyz, std::unique_ptr<CMathPoint>& point) const
{
  point = std::make_unique<CMathPoint>(xyz);
  return 0;
}

int CMathUtility::CreateVector(const double* xyz, std::unique_ptr<CMathVector>& vector) const
{
  vector = std::make_unique<CMathVector>(xyz);
  return 0;
}

int CMathUtility::CreateTransform(const double* placement, std::unique_ptr<CMathTransform>& transform) const
{
  transform = std::make_unique<CMathTransform>();
  return transform->SetArrayData(placement);
}

}  // namespace torvik_10102006

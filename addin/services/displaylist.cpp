// Display list data: primitives built point by point and moved into place.
#include "addin/services/displaylist.h"

#include <algorithm>
#include <stdexcept>

namespace torvik_10102006 {

Matrix16 IdentityMatrix()
{
  Matrix16 m{};
  m[0] = m[5] = m[10] = m[15] = 1.0;
  return m;
}

Matrix16 MultiplyMatrix(const Matrix16& a, const Matrix16& b)
{
  Matrix16 m{};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0.0;
      // Element (row r, column c) sits at c * 4 + r, so this is row r of a times column c of b.
      // Applied to a point, the product has the effect of b first, then a: with pure translations
      // along X of 2 in a and 3 in b, m[12] = 1 * 3 + 2 * 1 = 5.
      for (int k = 0; k < 4; ++k) sum += a[static_cast<std::size_t>(k * 4 + r)] * b[static_cast<std::size_t>(c * 4 + k)];
      m[static_cast<std::size_t>(c * 4 + r)] = sum;
    }
  }
  return m;
}

void TransformPoint(const Matrix16& m, double& x, double& y, double& z)
{
  // The coordinates are references that the next lines overwrite, so y and z must be computed from
  // saved values.
  const double px = x, py = y, pz = z;
  x = m[0] * px + m[4] * py + m[8] * pz + m[12];
  y = m[1] * px + m[5] * py + m[9] * pz + m[13];
  z = m[2] * px + m[6] * py + m[10] * pz + m[14];
}

void CDisplayList::BeginPrimitive(int n)
{
  m_primitives.emplace_back();
  if (n > 0) m_primitives.back().points.reserve(static_cast<std::size_t>(n));
}

void CDisplayList::AddPoint(double x, double y, double z)
{
  // Only an empty list starts a primitive here; the closed flag is not tested, so points added
  // after EndPrimitive still join that primitive until BeginPrimitive is called.
  if (m_primitives.empty()) BeginPrimitive(0);
  m_primitives.back().points.push_back({x, y, z});
}

void CDisplayList::EndPrimitive(int kind)
{
  if (m_primitives.empty()) return;
  CLaf& primitive = m_primitives.back();
  primitive.kind = kind;
  primitive.closed = true;
  switch (kind) {
    case 0: primitive.mode = CLaf::kLineLoop; break;
    case 1: primitive.mode = CLaf::kPolygon; break;
    case 2: primitive.mode = CLaf::kTriangleStrip; break;
    default: break;
  }
}

void CDisplayList::TransformLastPrimitive(const Matrix16& m)
{
  if (m_primitives.empty()) return;
  // The stored points themselves change, so repeated calls accumulate; the list's own matrix is
  // left as it is.
  for (auto& p : m_primitives.back().points) TransformPoint(m, p[0], p[1], p[2]);
}

int CDisplayList::GetPointCount() const
{
  int count = 0;
  for (const auto& primitive : m_primitives) count += static_cast<int>(primitive.points.size());
  return count;
}

void TransformPoints(std::vector<std::array<double, 3>>& points, const Matrix16& m)
{
  for (auto& p : points) TransformPoint(m, p[0], p[1], p[2]);
}

int CDisplayListArray::Add(std::unique_ptr<CDisplayList> list)
{
  m_lists.push_back(std::move(list));
  return GetSize() - 1;
}

CDisplayList* CDisplayListArray::GetAt(int i) const
{
  // The test comes before the cast, which would turn a negative index into a huge unsigned one.
  if (i < 0 || i >= GetSize()) throw std::invalid_argument("display list index outside the array");
  return m_lists[static_cast<std::size_t>(i)].get();
}

void CDisplayListArray::SetMatrix(const Matrix16& m)
{
  for (const auto& list : m_lists) {
    if (list) list->SetMatrix(m);
  }
}

void CDisplayListArray::DrawRange(int start, int end, std::uint32_t colour, bool smooth) const
{
  // -1 matches no list, as the loop's index starts at 0 or above.
  DrawRangeHighlight(start, end, colour, colour, -1, smooth);
}

void CDisplayListArray::DrawRangeHighlight(int start, int end, std::uint32_t colour, std::uint32_t highlight, int n,
                                           bool smooth) const
{
  // With 4 lists, a range of -2 to 10 draws lists 0 to 3; a start at or past the end draws
  // nothing.
  const int first = std::max(start, 0);
  const int last = std::min(end, GetSize());
  for (int i = first; i < last; ++i) {
    if (const CDisplayList* list = m_lists[static_cast<std::size_t>(i)].get()) {
      list->DrawPacked(i == n ? highlight : colour, smooth);
    }
  }
}

}  // namespace torvik_10102006

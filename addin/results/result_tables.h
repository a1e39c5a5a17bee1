// Small vector helpers shared by the result tables: three doubles, the solver's row-by-row
// frames, and the reading of one slot of a record block.
#pragma once

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace torvik_10102006::results {

/// Three doubles (a vector or a point).
struct V3 {
  double v[3];
  double& operator[](std::size_t i) { return v[i]; }
  double operator[](std::size_t i) const { return v[i]; }
};

inline V3 ToV3(const double* v) { return {v[0], v[1], v[2]}; }
inline V3 operator+(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline V3 operator-(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V3 operator*(double s, const V3& a) { return {s * a[0], s * a[1], s * a[2]}; }
inline double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Norm(const V3& a) { return std::sqrt(Dot(a, a)); }
inline V3 Cross(const V3& a, const V3& b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
/// u expressed in a frame whose axes are the rows of m (orthonormal): its components along
/// the rows.
inline V3 Express(const double (&m)[3][3], const V3& u)
{
  return {Dot(ToV3(m[0]), u), Dot(ToV3(m[1]), u), Dot(ToV3(m[2]), u)};
}
/// u given on the rows of m carried into the parent frame: the sum of u_i times row i.
inline V3 Carry(const double (&m)[3][3], const V3& u)
{
  V3 out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[j] += u[i] * m[i][j];
  return out;
}

/// Slot i of a block of records of type T (a copy: the block holds unaligned bytes).
template <class T>
T Slot(const std::uint8_t* block, int i)
{
  T value{};
  if (block != nullptr && i >= 0) std::memcpy(&value, block + sizeof(T) * static_cast<std::size_t>(i), sizeof(T));
  return value;
}

}  // namespace torvik_10102006::results

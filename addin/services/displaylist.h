// The data of a display list: the primitives a symbol is drawn with, each a list of points
// in model space, with a placement and a visibility switch. Drawing them belongs to the
// view; this part builds and transforms them, and is what tests read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace torvik_10102006 {

/// A placement of 16 doubles in OpenGL column order: 0-2 the X axis, 4-6 Y, 8-10 Z, 12-14
/// the origin, 15 one.
using Matrix16 = std::array<double, 16>;
/// The identity placement.
Matrix16 IdentityMatrix();
/// a b, both in OpenGL column order.
Matrix16 MultiplyMatrix(const Matrix16& a, const Matrix16& b);
/// p := m p (rotation part applied, translation added).
void TransformPoint(const Matrix16& m, double& x, double& y, double& z);

/// One primitive: a line strip until it is ended as a closed loop (0), a polygon (1) or a
/// triangle strip (2); other kinds stay line strips. Kinds 1 and up are surfaces.
class CLaf {
 public:
  enum Mode : int { kLineStrip = 3, kLineLoop = 2, kPolygon = 9, kTriangleStrip = 5 };
  CLaf() = default;
  virtual ~CLaf() = default;
  CLaf(const CLaf&) = default;
  CLaf& operator=(const CLaf&) = default;

  /// Draws the first maxPoints points in its mode in the COLORREF colour (alpha 1), with line
  /// smoothing while drawing when asked. Nothing without points or GL context.
  virtual void Draw(std::uint32_t colour, bool smooth, int maxPoints) const;
  /// Empties the points; kind, mode and closed state stay.
  void Clear() { points.clear(); }
  void Reserve(int n) { points.reserve(n > 0 ? static_cast<std::size_t>(n) : 0u); }
  void AddPoint(double x, double y, double z) { points.push_back({x, y, z}); }
  int GetPointCount() const { return static_cast<int>(points.size()); }

  std::vector<std::array<double, 3>> points;
  int kind = 0;
  bool closed = false;
  int mode = kLineStrip;
};

class CDisplayList {
 public:
  CDisplayList() : m_matrix(IdentityMatrix()) {}
  virtual ~CDisplayList() = default;

  /// Appends an empty primitive with room for n points.
  void BeginPrimitive(int n);
  /// Appends a point to the last primitive (a first primitive is begun when there is none).
  void AddPoint(double x, double y, double z);
  /// Sets the last primitive's kind and closes it; its mode follows the kind.
  void EndPrimitive(int kind);
  /// Maps the last primitive's points through the placement.
  void TransformLastPrimitive(const Matrix16& m);
  void SetMatrix(const Matrix16& m) { m_matrix = m; }
  const Matrix16& GetMatrix() const { return m_matrix; }
  void SetVisible(bool visible) { m_visible = visible; }
  bool IsVisible() const { return m_visible; }
  /// Destroys every primitive; placement and visibility stay.
  void Clear() { m_primitives.clear(); }
  bool IsEmpty() const { return m_primitives.empty(); }
  int GetPrimitiveCount() const { return static_cast<int>(m_primitives.size()); }
  const CLaf& GetPrimitive(int i) const { return m_primitives.at(static_cast<std::size_t>(i)); }
  /// The points of every primitive.
  int GetPointCount() const;

  /// Draws the primitives into the current OpenGL context, in immediate mode: the placement
  /// multiplied onto the model-view matrix, lines opaque and surfaces (kind 1 and up) at
  /// half alpha, line smoothing while drawing when asked. Nothing when hidden.
  void Draw(float red, float green, float blue, bool smooth) const;
  /// The same with a COLORREF (red in the low byte).
  void DrawPacked(std::uint32_t colour, bool smooth) const;

 private:
  std::vector<CLaf> m_primitives;
  Matrix16 m_matrix;
  bool m_visible = true;
};

/// An owning array of display lists drawn by index range; entries may be null (a slot kept
/// for a position that has nothing to draw).
class CDisplayListArray {
 public:
  CDisplayListArray() = default;
  virtual ~CDisplayListArray() = default;
  CDisplayListArray(const CDisplayListArray&) = delete;
  CDisplayListArray& operator=(const CDisplayListArray&) = delete;

  /// Appends a list (null keeps a slot); returns its index.
  int Add(std::unique_ptr<CDisplayList> list);
  int GetSize() const { return static_cast<int>(m_lists.size()); }
  /// List i, null for an empty slot; throws std::invalid_argument outside the array.
  CDisplayList* GetAt(int i) const;
  /// Deletes every list; the size becomes 0.
  void DeleteAll() { m_lists.clear(); }
  /// The same placement on every list.
  void SetMatrix(const Matrix16& m);
  /// The lists themselves, to be filled by the builders (one entry per position).
  std::vector<std::unique_ptr<CDisplayList>>& Lists() { return m_lists; }
  /// Lists start to end - 1 in the COLORREF colour; the part of the range outside the
  /// array and the empty slots are skipped, so a repaint never fails on a range.
  void DrawRange(int start, int end, std::uint32_t colour, bool smooth) const;
  /// The same, list n in the highlight colour.
  void DrawRangeHighlight(int start, int end, std::uint32_t colour, std::uint32_t highlight, int n,
                          bool smooth) const;

 private:
  std::vector<std::unique_ptr<CDisplayList>> m_lists;
};

/// Every point replaced by m x point (a built polyline moved into place).
void TransformPoints(std::vector<std::array<double, 3>>& points, const Matrix16& m);

/// True when an OpenGL context is current on this thread: drawing calls are made only then.
bool HasCurrentGLContext();
/// The first count points as one line strip in the COLORREF colour (a chain's polyline).
void DrawLineStrip(const std::vector<std::array<double, 3>>& points, std::uint32_t colour, bool smooth, int count);

}  // namespace torvik_10102006

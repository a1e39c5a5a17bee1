// Drawing display lists into the CAD view's OpenGL context: every repaint replays the
// primitives in immediate mode, so a list refilled since is drawn in its new shape.
#include "addin/services/displaylist.h"
#include "addin/services/vector_display.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

// GLX's current context (its header's X11 macros clash with ours).
extern "C" struct __GLXcontextRec* glXGetCurrentContext();

namespace torvik_10102006 {

namespace {

void SplitColour(std::uint32_t colour, float rgb[3])
{
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<float>((colour >> (8 * i)) & 0xFFu) / 255.0f;
}

// The normal of a surface: (p1 - p0) x (p2 - p1), normalised; zero for fewer than three
// points or a degenerate start.
void SurfaceNormal(const CLaf& primitive, double normal[3])
{
  normal[0] = normal[1] = normal[2] = 0.0;
  if (primitive.points.size() < 3) return;
  const auto& p0 = primitive.points[0];
  const auto& p1 = primitive.points[1];
  const auto& p2 = primitive.points[2];
  const double a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double b[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length < 1e-20) return;
  for (int i = 0; i < 3; ++i) normal[i] = n[i] / length;
}

// The first count points of a primitive in its mode; a polygon with its normal first.
void DrawVertices(const CLaf& primitive, std::size_t count)
{
  if (primitive.mode == CLaf::kPolygon) {
    double normal[3];
    SurfaceNormal(primitive, normal);
    glNormal3dv(normal);
  }
  glBegin(static_cast<GLenum>(primitive.mode));
  const std::size_t n = std::min(primitive.points.size(), count);
  for (std::size_t i = 0; i < n; ++i) glVertex3d(primitive.points[i][0], primitive.points[i][1], primitive.points[i][2]);
  glEnd();
}

}  // namespace

bool HasCurrentGLContext()
{
  return glXGetCurrentContext() != nullptr;
}

void CDisplayList::Draw(float red, float green, float blue, bool smooth) const
{
  if (!m_visible || !HasCurrentGLContext()) return;
  glPushMatrix();
  glMultMatrixd(m_matrix.data());
  if (smooth) glEnable(GL_LINE_SMOOTH);
  for (const CLaf& primitive : m_primitives) {
    glColor4f(red, green, blue, primitive.kind >= 1 ? 0.5f : 1.0f);
    DrawVertices(primitive, primitive.points.size());
  }
  if (smooth) glDisable(GL_LINE_SMOOTH);
  glPopMatrix();
}

void CDisplayList::DrawPacked(std::uint32_t colour, bool smooth) const
{
  float rgb[3];
  SplitColour(colour, rgb);
  Draw(rgb[0], rgb[1], rgb[2], smooth);
}

void DrawLineStrip(const std::vector<std::array<double, 3>>& points, std::uint32_t colour, bool smooth, int count)
{
  if (points.empty() || count <= 0 || !HasCurrentGLContext()) return;
  float rgb[3];
  SplitColour(colour, rgb);
  if (smooth) glEnable(GL_LINE_SMOOTH);
  glColor4f(rgb[0], rgb[1], rgb[2], 1.0f);
  glBegin(GL_LINE_STRIP);
  const std::size_t n = std::min(points.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < n; ++i) glVertex3d(points[i][0], points[i][1], points[i][2]);
  glEnd();
  if (smooth) glDisable(GL_LINE_SMOOTH);
}

void CLaf::Draw(std::uint32_t colour, bool smooth, int maxPoints) const
{
  if (points.empty() || maxPoints <= 0 || !HasCurrentGLContext()) return;
  float rgb[3];
  SplitColour(colour, rgb);
  if (smooth) glEnable(GL_LINE_SMOOTH);
  glColor4f(rgb[0], rgb[1], rgb[2], 1.0f);
  DrawVertices(*this, static_cast<std::size_t>(maxPoints));
  if (smooth) glDisable(GL_LINE_SMOOTH);
}

void CLaf2::Draw(std::uint32_t colour, bool smooth, int maxPoints) const
{
  if (points.empty() || maxPoints <= 0 || !HasCurrentGLContext()) return;
  glPushMatrix();
  glMultMatrixd(m_matrix.data());
  CLaf::Draw(colour, smooth, maxPoints);
  glPopMatrix();
}

}  // namespace torvik_10102006

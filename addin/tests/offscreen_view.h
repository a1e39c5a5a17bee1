// An offscreen OpenGL context looking down on a rectangle of the XY plane, for the tests that
// draw into it and read the pixels back.
#pragma once

#include "offscreen_gl.h"

#include <GL/gl.h>

#include <memory>

namespace tvk_gl_test {

/// A width x height context, made current, showing [left, right] x [bottom, top] of the XY
/// plane (depth -1 to 1) with the identity model-view matrix; ok() says whether it came.
inline std::unique_ptr<lumetra_offscreen::OffscreenGL> OffscreenView(int width, int height, double left, double right,
                                                                     double bottom, double top)
{
  auto gl = std::make_unique<lumetra_offscreen::OffscreenGL>(width, height);
  if (!gl->ok()) return gl;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(left, right, bottom, top, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  return gl;
}

}  // namespace tvk_gl_test

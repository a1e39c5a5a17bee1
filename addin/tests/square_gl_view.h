// The drawing tests' view: an offscreen OpenGL context looking straight down at a square of
// the plane z = 0.
#pragma once

#include "offscreen_gl.h"

#include <GL/gl.h>

#include <memory>

namespace tvk_model_test {

/// A size x size pixel context, made current, whose image shows the square of the plane from
/// (left, bottom), width wide (metres), depths -1 to 1. Check its ok() and error().
inline std::unique_ptr<lumetra_offscreen::OffscreenGL> OpenSquareView(int size, double left, double bottom,
                                                                      double width)
{
  auto gl = std::make_unique<lumetra_offscreen::OffscreenGL>(size, size);
  if (!gl->ok()) return gl;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(left, left + width, bottom, bottom + width, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  return gl;
}

}  // namespace tvk_model_test

// The view's camera: an orthographic projection in assembly metres, turned, moved and zoomed
// by the mouse, fitted to a box, and the standard views.
#pragma once

#include <array>
#include <vector>

#include "platform/cad/interfaces.h"

namespace tvk::cadhost {

using cad::Vec3;

enum class StandardView { kFront, kTop, kRight, kIsometric };

class Camera {
 public:
  void SetViewport(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  /// Turns the view to a standard direction, keeping centre and zoom.
  void SetStandardView(StandardView view);
  /// Centres the points as seen in the view and zooms so that they fill it with a margin;
  /// nothing for no points.
  void FitPoints(const std::vector<Vec3>& points);
  /// Turns the model about the centre by a mouse drag (pixels).
  void Orbit(double dx, double dy);
  /// Moves the model with the mouse (pixels).
  void Pan(double dx, double dy);
  /// Zooms by a factor (above 1 nearer) keeping the model point under the pixel in place.
  void Zoom(double factor, double px, double py);

  /// Column-major matrices for glLoadMatrixd.
  std::array<double, 16> Projection() const;
  std::array<double, 16> ModelView() const;
  /// Pixel coordinates of a point (x from the left, y from the top, pixel centres at .5) and
  /// its depth (larger further away).
  Vec3 Project(const Vec3& world) const;
  /// The line of sight through a pixel: a point on it and its unit direction into the scene.
  void Ray(double px, double py, Vec3& origin, Vec3& direction) const;
  /// Pixels per metre.
  double Scale() const { return height_ / (2 * half_height_); }

 private:
  // Rows: the view's right, up and towards-the-viewer axes in assembly coordinates.
  std::array<Vec3, 3> axes_{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Vec3 centre_{0, 0, 0};
  double half_height_ = 0.1;  // metres
  double depth_ = 10;         // metres either side of the centre
  int width_ = 1, height_ = 1;
};

}  // namespace tvk::cadhost

// The orthographic camera.
#include "platform/cadhost/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/cad/math.h"

namespace tvk::cadhost {

using namespace tvk::cad;

namespace {

// v turned about the unit axis by angle a (Rodrigues).
Vec3 Turn(const Vec3& v, const Vec3& axis, double a) {
  // The axis must have length 1, or the result is scaled as well as turned. Turning (1, 0, 0)
  // about (0, 1, 0) by a quarter turn gives c = 0, s = 1 and so (0, 0, -1).
  const double c = std::cos(a), s = std::sin(a);
  return Add(Add(Mul(v, c), Mul(Cross(axis, v), s)), Mul(axis, Dot(axis, v) * (1 - c)));
}

}  // namespace

void Camera::SetViewport(int width, int height) {
  // At least one pixel each way keeps the aspect ratio and Scale() finite and above zero.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void Camera::SetStandardView(StandardView view) {
  // Each triple is right-handed and orthonormal (right x up = towards the viewer); the projections
  // and Ray rely on this.
  switch (view) {
    case StandardView::kFront:
      axes_ = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      break;
    case StandardView::kTop:
      axes_ = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
      break;
    case StandardView::kRight:
      axes_ = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
      break;
    case StandardView::kIsometric: {
      const Vec3 z = Unit({1, 1, 1});
      // Crossing with the assembly's y axis keeps the right axis level: (1, 0, -1) / sqrt 2.
      const Vec3 x = Unit(Cross({0, 1, 0}, z));
      axes_ = {{x, Cross(z, x), z}};
      break;
    }
  }
}

void Camera::FitPoints(const std::vector<Vec3>& points) {
  if (points.empty()) return;
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (const Vec3& p : points) {
    for (int k = 0; k < 3; ++k) {
      const double d = Dot(p, axes_[k]);
      lo[k] = std::min(lo[k], d);
      hi[k] = std::max(hi[k], d);
    }
  }
  centre_ = {0, 0, 0};
  // The axes are orthonormal, so the middles measured along them add up to a point in assembly
  // coordinates.
  for (int k = 0; k < 3; ++k) centre_ = Add(centre_, Mul(axes_[k], (lo[k] + hi[k]) / 2));
  const double aspect = static_cast<double>(width_) / height_;
  // The width counts through the aspect: in a 200 x 100 view, points 6 wide and 2 high need max(1,
  // 3 / 2) = 1.5, then 1.65 with the margin. The floor keeps a single point from giving a zero
  // height, by which Scale() divides.
  half_height_ = std::max({(hi[1] - lo[1]) / 2, (hi[0] - lo[0]) / 2 / aspect, 1e-6}) * 1.1;
  depth_ = std::max(1e-3, 2 * std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                        (hi[2] - lo[2]) * (hi[2] - lo[2])));
}

void Camera::Orbit(double dx, double dy) {
  const double k = 0.01;  // radians a pixel
  // A copy, because the loop turns axes_[1] too. The axes turn against the drag so that the model
  // follows it.
  const Vec3 up = axes_[1];
  for (auto& a : axes_) a = Turn(a, up, -dx * k);
  const Vec3 right = axes_[0];
  for (auto& a : axes_) a = Turn(a, right, -dy * k);
  // Rebuilds an orthonormal set, so rounding does not build up over many small drags.
  axes_[0] = Unit(axes_[0]);
  axes_[2] = Unit(Cross(axes_[0], axes_[1]));
  axes_[1] = Cross(axes_[2], axes_[0]);
}

void Camera::Pan(double dx, double dy) {
  const double m = 1 / Scale();
  centre_ = Sub(centre_, Add(Mul(axes_[0], dx * m), Mul(axes_[1], -dy * m)));
}

void Camera::Zoom(double factor, double px, double py) {
  // Written as a negation so that NaN is refused too.
  if (!(factor > 0) || !std::isfinite(factor)) return;
  const double m = 1 / Scale();
  const Vec3 under = Add(centre_, Add(Mul(axes_[0], (px - width_ / 2.0) * m), Mul(axes_[1], (height_ / 2.0 - py) * m)));
  half_height_ = std::clamp(half_height_ / factor, 1e-7, 1e6);
  const double m2 = 1 / Scale();
  // Solves for the centre that puts the same point under the pixel at the new scale. At 500 pixels
  // per metre, a pixel 50 right of the middle is 0.1 m off; after factor 2 it is 0.05 m off, so
  // the centre moves 0.05 m right.
  centre_ = Sub(under, Add(Mul(axes_[0], (px - width_ / 2.0) * m2), Mul(axes_[1], (height_ / 2.0 - py) * m2)));
}

std::array<double, 16> Camera::Projection() const {
  const double t = half_height_, r = half_height_ * width_ / height_, f = depth_;
  return {1 / r, 0, 0, 0, 0, 1 / t, 0, 0, 0, 0, -1 / f, 0, 0, 0, 0, 1};
}

std::array<double, 16> Camera::ModelView() const {
  std::array<double, 16> m{};
  for (int r = 0; r < 3; ++r) {
    // The axes are the rows of the rotation, while storage runs by columns, hence c * 4 + r.
    for (int c = 0; c < 3; ++c) m[c * 4 + r] = axes_[r][c];
    m[12 + r] = -Dot(axes_[r], centre_);
  }
  m[15] = 1;
  return m;
}

Vec3 Camera::Project(const Vec3& world) const {
  const Vec3 d = Sub(world, centre_);
  const double k = Scale();
  return {width_ / 2.0 + Dot(d, axes_[0]) * k, height_ / 2.0 - Dot(d, axes_[1]) * k, -Dot(d, axes_[2])};
}

void Camera::Ray(double px, double py, Vec3& origin, Vec3& direction) const {
  const double m = 1 / Scale();
  origin = Add(centre_, Add(Mul(axes_[0], (px - width_ / 2.0) * m), Mul(axes_[1], (height_ / 2.0 - py) * m)));
  // Starts the ray depth_ nearer the viewer than the centre plane, the near limit of Projection().
  origin = Add(origin, Mul(axes_[2], depth_));
  direction = Mul(axes_[2], -1);
}

}  // namespace tvk::cadhost

// The 3-D view of a document: a window holding a compatibility-profile OpenGL widget that
// draws the scene (shaded or wireframe, the selection highlighted) and lets the add-ins draw
// over it on each repaint; the window turns, moves and zooms with the mouse, picks, and
// renders its image into a DIB. On a platform without OpenGL (offscreen) it has no GL
// widget: it keeps its place and answers picks.
#pragma once

#include <QImage>
#include <QOpenGLWidget>
#include <QPoint>
#include <memory>
#include <vector>

#include "platform/cad/interfaces.h"
#include "platform/cadhost/camera.h"
#include "platform/cadhost/picking.h"
#include "platform/cadhost/scene.h"

namespace tvk::cadhost {

class CadView;

/// The GL widget that fills the view.
class GlSurface : public QOpenGLWidget {
 public:
  explicit GlSurface(CadView* owner);

 protected:
  void paintGL() override;

 private:
  CadView* owner_;
};

class CadView : public QWidget {
  Q_OBJECT
 public:
  CadView(std::shared_ptr<cad::ModelDoc> doc, QWidget* parent = nullptr);
  ~CadView() override;

  Camera& GetCamera() { return camera_; }
  SceneOptions& Options() { return options_; }
  bool Shaded() const { return shaded_; }
  void SetShaded(bool shaded);
  PickFilter& Filter() { return filter_; }
  /// Fits the model into the view (also done on the first showing).
  void FitAll();
  void SetStandardView(StandardView view);
  /// What lies under a pixel of the view.
  Pick PickPixel(double x, double y);
  /// The view's image as a Windows DIB (40-byte header, 24-bit rows bottom-up, padded to 4
  /// bytes), rendered through a framebuffer object; empty without a GL context.
  std::vector<std::uint8_t> ImageDib();
  /// Asks for a repaint.
  void Redraw();
  /// The last frame drawn, as an image; null without OpenGL.
  QImage Grab();
  /// The GL widget; null without OpenGL.
  GlSurface* Surface() const { return surface_; }
  /// Draws the scene and the add-ins' overlay into the current GL target.
  void Draw(int width, int height);

 signals:
  /// A click without drag at a pixel, with Ctrl held or not.
  void Clicked(double x, double y, bool append);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  std::shared_ptr<cad::ModelDoc> doc_;
  GlSurface* surface_ = nullptr;
  Camera camera_;
  SceneOptions options_;
  Scene scene_;
  PickFilter filter_;
  bool shaded_ = true;
  bool fitted_ = false;
  QPoint press_, last_;
  bool dragged_ = false;
};

}  // namespace tvk::cadhost

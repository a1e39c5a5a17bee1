// The OpenGL view: fixed-function drawing of the scene, the add-ins' overlay, mouse and DIB.
#include "platform/cadhost/view.h"

#include <GL/gl.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/cad/memory_model.h"

namespace tvk::cadhost {

using namespace tvk::cad;

namespace {

// Replaces the object's own colour wherever the selection is drawn: faces, edges, sketch lines,
// curves and points.
constexpr float kHighlight[3] = {0.30f, 0.75f, 1.0f};

// Collects the addresses of the selected objects, which the drawing code only compares, so an
// entity counts as selected by identity and not by equal content. A null document or a missing
// selection manager gives an empty set, and nothing is highlighted.
std::set<const Object*> SelectedObjects(const std::shared_ptr<ModelDoc>& doc) {
  std::set<const Object*> out;
  auto sel = doc ? doc->GetSelectionMgr() : nullptr;
  if (!sel) return out;
  for (int i = 0; i < sel->GetSelectedObjectCount(); ++i) {
    auto o = sel->GetSelectedObject(i);
    out.insert(o.get());
    // A selected feature also enters its specific feature, so geometry that refers to either of
    // the two objects is highlighted.
    if (auto f = As<Feature>(o)) out.insert(f->GetSpecificFeature().get());
  }
  return out;
}

// The document's curves through points, each a polyline; a selected one highlighted.
void DrawCurves(const std::vector<SceneCurve>& curves, const std::set<const Object*>& selected) {
  for (const auto& c : curves) {
    glLineWidth(2);
    glColor3fv(selected.count(c.feature.get()) ? kHighlight : kCurveColour.data());
    glBegin(GL_LINE_STRIP);
    for (const auto& p : c.points) glVertex3dv(p.data());
    glEnd();
  }
  glLineWidth(1);
}

// Writes v at byte offset at, lowest byte first, as DIB headers need on any host. A width of 800
// (0x320) becomes the bytes 20 03 00 00 in hex. The caller must have sized b to at least at + 4.
void Put32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

GlSurface::GlSurface(CadView* owner) : QOpenGLWidget(owner), owner_(owner) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  setFormat(format);
  // The view is opaque: with no alpha in the image it draws into, the window shows it as it
  // is, whatever alpha an add-in's smoothed lines write.
  setTextureFormat(GL_RGB8);
  setObjectName("glSurface");
  // Mouse events pass through to the CadView underneath, whose handlers turn, pan, zoom and click.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlSurface::paintGL() { owner_->Draw(width(), height()); }

CadView::CadView(std::shared_ptr<ModelDoc> doc, QWidget* parent) : QWidget(parent), doc_(std::move(doc)) {
  setObjectName("graphicsView");
  setFocusPolicy(Qt::ClickFocus);
  camera_.SetStandardView(StandardView::kFront);
  // The offscreen platform composes no OpenGL.
  if (QGuiApplication::platformName() != "offscreen") surface_ = new GlSurface(this);
}

CadView::~CadView() = default;

void CadView::Redraw() {
  if (surface_) surface_->update();
}

QImage CadView::Grab() { return surface_ ? surface_->grabFramebuffer() : QImage(); }

void CadView::resizeEvent(QResizeEvent*) {
  if (surface_) surface_->setGeometry(rect());
  camera_.SetViewport(width(), height());
  // Only a view not yet fitted is fitted here; later resizes keep the user's camera.
  if (!fitted_) FitAll();
}

void CadView::SetShaded(bool shaded) {
  shaded_ = shaded;
  Redraw();
}

void CadView::FitAll() {
  camera_.SetViewport(width(), height());
  // Fitted to what is seen from this side, not to the box, which a turned view shows wider.
  const Scene s = BuildScene(doc_, options_);
  std::vector<Vec3> points;
  for (const auto& f : s.faces) {
    // Corners are a flat x, y, z list, hence the step of three; the k + 2 bound leaves out an
    // incomplete last triple.
    for (size_t k = 0; k + 2 < f.corners.size(); k += 3) points.push_back({f.corners[k], f.corners[k + 1], f.corners[k + 2]});
  }
  for (const auto* list : {&s.sketch_lines}) {
    for (const auto& l : *list) points.insert(points.end(), l.points.begin(), l.points.end());
  }
  for (const auto& r : s.references) points.insert(points.end(), r.outline.begin(), r.outline.end());
  for (const auto& c : s.curves) points.insert(points.end(), c.points.begin(), c.points.end());
  camera_.FitPoints(points);
  fitted_ = true;
  Redraw();
}

void CadView::SetStandardView(StandardView view) {
  camera_.SetStandardView(view);
  // The fit depends on the direction of view, so it must follow the turn.
  FitAll();
}

// Rebuilds the scene and viewport rather than relying on the last paint, so a pick sees the
// document as it is now and works where nothing is ever painted.
Pick CadView::PickPixel(double x, double y) {
  if (!fitted_) FitAll();
  camera_.SetViewport(width(), height());
  scene_ = BuildScene(doc_, options_);
  return PickAt(scene_, camera_, x, y, filter_);
}

void CadView::Draw(int width, int height) {
  camera_.SetViewport(width, height);
  scene_ = BuildScene(doc_, options_);
  const auto selected = SelectedObjects(doc_);
  auto is_selected = [&](const std::shared_ptr<Object>& e, const std::shared_ptr<Component>& c) {
    return selected.count(e.get()) || (c && selected.count(c.get()));
  };
  glViewport(0, 0, width, height);
  glClearColor(0.90f, 0.92f, 0.95f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(camera_.Projection().data());
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // A head light: a face that looks at the viewer shows its own colour.
  const float position[4] = {0, 0, 1, 0}, ambient[4] = {0.3f, 0.3f, 0.3f, 1}, diffuse[4] = {0.7f, 0.7f, 0.7f, 1},
              none[4] = {0, 0, 0, 1};
  // OpenGL transforms a light's position by the modelview matrix current at this call. Setting it
  // under the identity, before the camera's matrix is loaded, keeps the light fixed to the viewer.
  // The last component, 0, makes it directional.
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);
  // OpenGL's default scene ambient would add to the light's 0.3 ambient and 0.7 diffuse, which
  // already sum to 1 for a face seen head-on.
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glLoadMatrixd(camera_.ModelView().data());
  // Unshaded, no face is drawn or enters the depth buffer, so the lines behind the model show
  // through as a wireframe.
  if (shaded_) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the faces slightly back in depth, so the edges drawn later on the same surfaces win
    // the depth test instead of flickering through.
    glPolygonOffset(1, 1);
    // Opaque faces first; then the see-through ones blended over them, without hiding what
    // lies behind them from the depth test.
    auto faces = [&](bool opaque) {
      glBegin(GL_TRIANGLES);
      for (const auto& f : scene_.faces) {
        if ((f.opacity >= 1.0f) != opaque) continue;
        // The three-component colour sets alpha to 1, so a selected see-through face is drawn
        // solid in the second pass.
        if (is_selected(f.face, nullptr) || (f.component && selected.count(f.component.get()))) glColor3fv(kHighlight);
        else glColor4f(f.colour[0], f.colour[1], f.colour[2], f.opacity);
        for (size_t k = 0; k + 2 < f.corners.size(); k += 3) {
          glNormal3fv(&f.normals[k]);
          glVertex3fv(&f.corners[k]);
        }
      }
      glEnd();
    };
    faces(true);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    faces(false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_LIGHTING);
  }
  auto lines = [&](const std::vector<SceneLine>& list, const float* colour) {
    for (const auto& l : list) {
      const bool sel = is_selected(l.entity, nullptr);
      glLineWidth(sel ? 3 : 1);
      glColor3fv(sel ? kHighlight : colour);
      glBegin(GL_LINE_STRIP);
      for (const auto& p : l.points) glVertex3dv(p.data());
      glEnd();
    }
  };
  const float edge[3] = {0.15f, 0.15f, 0.18f}, sketch[3] = {0.1f, 0.2f, 0.8f};
  lines(scene_.edges, edge);
  lines(scene_.sketch_lines, sketch);
  DrawCurves(scene_.curves, selected);
  glLineWidth(1);
  glPointSize(7);
  glBegin(GL_POINTS);
  for (const auto* list : {&scene_.vertices, &scene_.sketch_points}) {
    for (const auto& p : *list) {
      // Model vertices appear only while selected; sketch points of the one selection type below
      // show at all times.
      if (is_selected(p.entity, nullptr)) {
        glColor3fv(kHighlight);
        glVertex3dv(p.point.data());
      } else if (p.selection_type == kSelExtSketchPoint) {
        glColor3fv(sketch);
        glVertex3dv(p.point.data());
      }
    }
  }
  glEnd();
  glPointSize(1);
  glColor3f(0.2f, 0.55f, 0.25f);
  for (const auto& r : scene_.references) {
    // Three or more points close into an outline; two make a single segment.
    glBegin(r.outline.size() > 2 ? GL_LINE_LOOP : GL_LINES);
    for (const auto& p : r.outline) glVertex3dv(p.data());
    glEnd();
  }
  // The add-ins draw over the model in assembly metres; whatever state they change is put
  // back afterwards.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  // The attribute stack saves the matrix mode but not the matrices, so both are pushed separately.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  RepaintView(doc_, surface_ ? surface_->context() : nullptr);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

std::vector<std::uint8_t> CadView::ImageDib() {
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return {};
  if (!surface_) return {};
  surface_->makeCurrent();
  if (!surface_->context() || !surface_->context()->isValid()) return {};
  std::vector<std::uint8_t> dib;
  {
    // The inner block destroys the framebuffer object while the context is still current, before
    // doneCurrent below.
    QOpenGLFramebufferObject fbo(w, h, QOpenGLFramebufferObject::Depth);
    if (!fbo.isValid() || !fbo.bind()) {
      surface_->doneCurrent();
      return {};
    }
    Draw(w, h);
    glFinish();
    // Rows are padded to a multiple of four bytes: 801 pixels take 2403 bytes, stored as 2404. The
    // pack alignment of 4 set below makes OpenGL write the same padding.
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    dib.assign(40 + stride * h, 0);
    Put32(dib, 0, 40);
    Put32(dib, 4, static_cast<std::uint32_t>(w));
    Put32(dib, 8, static_cast<std::uint32_t>(h));
    dib[12] = 1;   // planes
    dib[14] = 24;  // bits a pixel
    Put32(dib, 20, static_cast<std::uint32_t>(stride * h));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // OpenGL's rows run bottom-up, as a DIB's do.
    glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, dib.data() + 40);
    fbo.release();
  }
  surface_->doneCurrent();
  return dib;
}

void CadView::mousePressEvent(QMouseEvent* e) {
  press_ = last_ = e->position().toPoint();
  dragged_ = false;
}

void CadView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // Movement of up to 3 pixels still counts as a click. As last_ stays at the press point until
  // then, the first drag step covers the whole distance: from (100, 100) through (102, 101) to
  // (104, 101), it moves by (4, 1).
  if ((p - press_).manhattanLength() > 3) dragged_ = true;
  if (!dragged_) return;
  const QPoint d = p - last_;
  last_ = p;
  if (e->buttons() & Qt::LeftButton) camera_.Orbit(d.x(), d.y());
  else if (e->buttons() & (Qt::MiddleButton | Qt::RightButton)) camera_.Pan(d.x(), d.y());
  Redraw();
}

void CadView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && !dragged_) {
    emit Clicked(e->position().x(), e->position().y(), e->modifiers() & Qt::ControlModifier);
  }
  dragged_ = false;
}

void CadView::wheelEvent(QWheelEvent* e) {
  // A usual wheel notch reports 120, so one notch scales by 1.2, two by 1.44 and one backwards by
  // about 0.83; finer wheels give fractional steps.
  const double steps = e->angleDelta().y() / 120.0;
  camera_.Zoom(std::pow(1.2, steps), e->position().x(), e->position().y());
  Redraw();
}

}  // namespace tvk::cadhost

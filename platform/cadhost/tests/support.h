// Shared by the CAD program's tests: the application object, the example files, a window
// with the four-bar open, and where a model point shows in the view.
#pragma once

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/cad/math.h"
#include "platform/cad/memory_model.h"
#include "platform/cad/testing/recording_sink.h"
#include "platform/cadhost/window.h"
#include "platform/tests/picture_font.h"
#include "platform/ui/message_service.h"

namespace cadhost_test {

inline std::string Source(const std::string& rel) { return std::string(TORVIK_SOURCE_DIR) + "/" + rel; }
inline std::string FourBar() { return Source("examples/assemblies/four-bar.tvkasm"); }
inline std::string Probe() { return std::string(TORVIK_BINARY_DIR) + "/lib/libtvkcad_probe_addin.so"; }
/// The school edition's stand-in, an add-in with a menu "&Torvik Melvar".
inline std::string School() { return std::string(TORVIK_BINARY_DIR) + "/lib/melvar/hullox.so"; }
inline std::string Program() { return std::string(TORVIK_BINARY_DIR) + "/bin/cadhost"; }

/// The process's one application object, on the given platform ("offscreen" or "xcb"),
/// drawing with the pinned fonts.
inline QApplication& App(const char* platform) {
  static int argc = 1;
  static char name[] = "cadhost_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [platform] {
    qputenv("QT_QPA_PLATFORM", platform);
    return new QApplication(argc, argv);
  }();
  tvk_test::PinPictureFont();
  return *app;
}

/// Why no OpenGL context comes on the display (empty when one does): the view's format, made
/// current on an offscreen surface. With a display set, the drawing tests fail on it rather
/// than skip.
inline std::string GlContextProblem(const char* platform) {
  App(platform);
  const char* display = std::getenv("DISPLAY");
  const std::string where = std::string(" on display ") + (display ? display : "(none)");
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  QOpenGLContext context;
  context.setFormat(format);
  if (!context.create()) return "no OpenGL context" + where;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!context.makeCurrent(&surface)) return "the OpenGL context cannot be made current" + where;
  context.doneCurrent();
  return {};
}

/// A window of its own CAD application, with scripted message boxes and the four-bar open
/// in an 800 x 600 view.
struct Host {
  explicit Host(const char* platform, bool open = true) {
    App(platform);
    previous = tvk::ui::SetMessageService(messages);
    window = std::make_unique<tvk::cadhost::CadWindow>(app);
    window->show();
    if (open) Open(FourBar());
  }
  ~Host() {
    window.reset();
    tvk::ui::SetMessageService(previous);
  }
  void Open(const std::string& path) {
    std::string error;
    window->OpenFile(path, &error);
    window->SetViewSize(800, 600);
    window->ActivePage()->View()->FitAll();
    QApplication::processEvents();
  }
  std::shared_ptr<tvk::cad::ModelDoc> Doc() const { return window->ActivePage()->Document(); }
  tvk::cadhost::CadView* View() const { return window->ActivePage()->View(); }
  /// Where a point of a component's part shows in the view (pixels).
  tvk::cad::Vec3 Pixel(const std::string& component, const tvk::cad::Vec3& local) const {
    auto c = tvk::cad::FindComponentByPath(Doc(), component);
    return View()->GetCamera().Project(tvk::cad::TransformPoint(c->GetPlacement(), local));
  }
  std::shared_ptr<tvk::cad::Application> app = tvk::cad::CreateApplication();
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  std::shared_ptr<tvk::ui::MessageService> previous;
  std::unique_ptr<tvk::cadhost::CadWindow> window;
};

/// Centres of the bars' top faces in their parts' coordinates (bars lie along x from 0,
/// 20 mm wide about y = 0, 10 mm thick).
struct Bar {
  const char* component;
  double length;
};
inline constexpr Bar kBars[] = {{"Bati-1", 0.3}, {"Manivelle-1", 0.1}, {"Bielle-1", 0.35}, {"Balancier-1", 0.25}};

}  // namespace cadhost_test

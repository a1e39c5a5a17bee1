// The CAD program's drawing under Xvfb, read back as pixels: the four-bar fitted in its
// colours and against a reference image, a configuration, the probe's overlay, a curve
// through points, the view's DIB after the video page's resize, an add-in's smoothed lines in
// the window as in the view, a script's capture, and the pointer parked away from the buttons
// a picture shows.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <GL/gl.h>

#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/cadhost/tests/support.h"
#include "platform/ui/picture_file.h"

namespace {

using namespace tvk::cad;
using cadhost_test::Host;
using cadhost_test::kBars;

constexpr const char* kPlatform = "xcb";

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

QImage Frame(Host& h) {
  h.View()->Redraw();
  QApplication::processEvents();
  return h.View()->Grab();
}

QColor At(const QImage& image, const Vec3& p) {
  return image.pixelColor(static_cast<int>(p[0]), static_cast<int>(p[1]));
}

bool Near(const QColor& c, int r, int g, int b, int tolerance = 4) {
  return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance && std::abs(c.blue() - b) <= tolerance;
}

class CadhostGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) {
      GTEST_SKIP() << "no display";
    }
    const std::string problem = cadhost_test::GlContextProblem(kPlatform);
    ASSERT_TRUE(problem.empty()) << problem;
  }
};

TEST_F(CadhostGl, TheFourBarOpensFittedInItsColoursAndMatchesTheReference) {
  Host h(kPlatform);
  const QImage image = Frame(h);
  ASSERT_EQ(image.size(), QSize(800, 600));
  for (size_t i = 0; i < std::size(kBars); ++i) {
    const Vec3 p = h.Pixel(kBars[i].component, {kBars[i].length / 2, 0, 0.01});
    ASSERT_TRUE(p[0] > 0 && p[0] < 800 && p[1] > 0 && p[1] < 600) << kBars[i].component;
    // Lit from the viewer, a top face shows its colour exactly.
    const auto colour = tvk::cadhost::PaletteColour(static_cast<int>(i));
    EXPECT_TRUE(Near(At(image, p), colour[0] * 255, colour[1] * 255, colour[2] * 255))
        << kBars[i].component << ": " << At(image, p).name().toStdString();
  }
  // The whole drawing, fitted with a margin on the limiting side, against the reference.
  const std::string reference = cadhost_test::Source("platform/cadhost/tests/reference/four-bar.png");
  if (std::getenv("CADHOST_UPDATE_REFERENCE")) {
    ASSERT_TRUE(image.save(QString::fromStdString(reference)));
  }
  const QImage expected(QString::fromStdString(reference));
  ASSERT_EQ(expected.size(), image.size());
  long differing = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor a = image.pixelColor(x, y), b = expected.pixelColor(x, y);
      if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24) ++differing;
    }
  }
  EXPECT_LT(differing, image.width() * image.height() / 200);  // under 0.5 % of the pixels
}

// A component given a transparency (as the add-in makes the other parts see-through) is
// drawn blended over what lies behind it: here the coupler made red and 80 % transparent
// over the background.
TEST_F(CadhostGl, ASeeThroughComponentShowsWhatLiesBehindIt) {
  Host h(kPlatform);
  auto coupler = FindComponentByPath(h.Doc(), "Bielle-1");
  ASSERT_NE(coupler, nullptr);
  const Vec3 p = h.Pixel("Bielle-1", {0.175, 0, 0.01});
  const QColor background = Frame(h).pixelColor(2, 2);
  ASSERT_TRUE(coupler->SetMaterialValues({1.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.4, 0.8, 0.0}));
  for (const auto& f : tvk::cadhost::BuildScene(h.Doc(), {}).faces) {
    if (f.component == coupler) {
      EXPECT_FLOAT_EQ(f.opacity, 0.2f);
    }
  }
  const QImage image = Frame(h);
  if (const char* folder = std::getenv("CADHOST_PICTURES")) image.save(QString(folder) + "/see-through.png");
  // Seen through its top face and its bottom face, each 20 % red over what lies behind.
  const auto blend = [](double over, double under) { return 0.2 * over + 0.8 * under; };
  const auto twice = [&](double over, int under) { return static_cast<int>(std::lround(blend(over, blend(over, under)))); };
  EXPECT_TRUE(Near(At(image, p), twice(255, background.red()), twice(0, background.green()),
                   twice(0, background.blue()), 8))
      << At(image, p).name().toStdString() << " over " << background.name().toStdString();
  ASSERT_TRUE(coupler->SetMaterialValues({1.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.4, 0.0, 0.0}));
  EXPECT_TRUE(Near(At(Frame(h), p), 255, 0, 0)) << "opaque again";
}

TEST_F(CadhostGl, TheConfigurationWithoutRockerRemovesItFromTheView) {
  Host h(kPlatform);
  const Vec3 rocker = h.Pixel("Balancier-1", {0.125, 0, 0.01});
  const QColor background = Frame(h).pixelColor(2, 2);
  EXPECT_NE(At(Frame(h), rocker), background);
  ASSERT_TRUE(h.window->ShowConfiguration("Sans balancier"));
  EXPECT_EQ(At(Frame(h), rocker), background);
}

TEST_F(CadhostGl, TheProbeOverlayShowsRedOverTheModelAndTheNextFrameIsStillLit) {
  Host plain(kPlatform);
  const Vec3 crank = plain.Pixel("Manivelle-1", {0.05, 0, 0.01});
  const QColor lit = At(Frame(plain), crank);

  Host h(kPlatform, false);
  ASSERT_TRUE(h.window->LoadAddin(cadhost_test::Probe()));
  h.Open(cadhost_test::FourBar());
  std::array<double, 6> box{};
  ASSERT_TRUE(h.Doc()->GetBox(0, box));
  const Vec3 middle = h.View()->GetCamera().Project({(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, box[5]});
  const QImage first = Frame(h);
  EXPECT_TRUE(Near(At(first, middle), 255, 0, 0, 0)) << At(first, middle).name().toStdString();
  const QImage second = Frame(h);
  EXPECT_TRUE(Near(At(second, middle), 255, 0, 0, 0));
  EXPECT_EQ(At(second, crank), lit) << At(second, crank).name().toStdString();  // lighting came back
  // A move by the add-in schedules a repaint: the view draws again, overlay included.
  void* self = dlopen(cadhost_test::Probe().c_str(), RTLD_NOW | RTLD_NOLOAD);
  auto overlays = reinterpret_cast<int (*)()>(dlsym(self, "ProbeOverlayCount"));
  const int drawn = overlays();
  auto crank_comp = FindComponentByPath(h.Doc(), "Manivelle-1");
  Placement moved = crank_comp->GetPlacement();
  moved[9] += 0.01;
  ASSERT_TRUE(crank_comp->SetPlacement(moved));
  for (int i = 0; i < 5 && overlays() == drawn; ++i) QApplication::processEvents();
  EXPECT_GT(overlays(), drawn);
  dlclose(self);
}

// Whether a pixel within one of p has the colour (a line two pixels wide passes there).
bool ColourAround(const QImage& image, const Vec3& p, const tvk::cadhost::Colour& colour) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const QColor c = image.pixelColor(static_cast<int>(p[0]) + dx, static_cast<int>(p[1]) + dy);
      const auto channel = [&](int k) { return static_cast<int>(std::lround(colour[k] * 255)); };
      if (Near(c, channel(0), channel(1), channel(2))) return true;
    }
  }
  return false;
}

TEST_F(CadhostGl, ACurveThroughPointsShowsInItsGreyOnlyOnceTheDocumentHasOne) {
  Host h(kPlatform);
  // Above the crank and left of the coupler, where the view shows the background.
  const std::vector<Vec3> points = {{0, 0.1, 0.005}, {0.05, 0.17, 0.005}, {0.1, 0.2, 0.005}};
  std::vector<Vec3> shown;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    for (double t : {0.25, 0.5, 0.75}) {
      const Vec3& a = points[i];
      const Vec3& b = points[i + 1];
      shown.push_back(h.View()->GetCamera().Project(
          {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])}));
    }
  }
  const QImage before = Frame(h);
  const QColor background = before.pixelColor(2, 2);
  for (const Vec3& p : shown) EXPECT_EQ(At(before, p), background);
  ASSERT_TRUE(h.Doc()->InsertCurveFileBegin());
  for (const auto& p : points) ASSERT_TRUE(h.Doc()->InsertCurveFilePoint(p[0], p[1], p[2]));
  ASSERT_TRUE(h.Doc()->InsertCurveFileEnd());
  const QImage drawn = Frame(h);
  for (const Vec3& p : shown) EXPECT_TRUE(ColourAround(drawn, p, tvk::cadhost::kCurveColour)) << p[0] << ", " << p[1];
  // Everything else as before: the curve alone changed pixels, near its segments.
  ASSERT_EQ(drawn.size(), before.size());
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      if (drawn.pixelColor(x, y) == before.pixelColor(x, y)) continue;
      const Vec3 a = h.View()->GetCamera().Project(points.front()), b = h.View()->GetCamera().Project(points.back());
      EXPECT_TRUE(x >= std::min(a[0], b[0]) - 3 && x <= std::max(a[0], b[0]) + 3 && y >= std::min(a[1], b[1]) - 3 &&
                  y <= std::max(a[1], b[1]) + 3)
          << x << ", " << y;
    }
  }
  // Selected, it shows in the highlight colour.
  ASSERT_TRUE(h.Doc()->FeatureByName("Courbe1")->Select(false, 0));
  const QImage selected = Frame(h);
  for (const Vec3& p : shown) EXPECT_FALSE(ColourAround(selected, p, tvk::cadhost::kCurveColour));
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST_F(CadhostGl, TheViewImageAfterTheVideoResizeIsAWindowsDib) {
  Host h(kPlatform);
  h.window->SetViewSize(803, 601);
  auto view = h.Doc()->GetActiveView();
  auto* window = static_cast<QWidget*>(view->GetWindowHandle());
  ASSERT_TRUE(window);
  // The video page's resize: multiples of 4, placed at the parent's bottom right.
  const QSize client = window->parentWidget()->size();
  ASSERT_EQ(client, QSize(803, 601));
  const int w = client.width() / 4 * 4, hgt = client.height() / 4 * 4;
  window->setGeometry(client.width() - w, client.height() - hgt, w, hgt);
  QApplication::processEvents();
  EXPECT_EQ(window->geometry(), QRect(3, 1, 800, 600));
  const auto dib = view->imageDib();
  ASSERT_EQ(dib.size(), 40u + 800 * 3 * 600);
  EXPECT_EQ(U32(dib, 0), 40u);
  EXPECT_EQ(U32(dib, 4), 800u);
  EXPECT_EQ(U32(dib, 8), 600u);
  EXPECT_EQ(dib[12] | dib[13] << 8, 1);
  EXPECT_EQ(dib[14] | dib[15] << 8, 24);
  EXPECT_EQ(U32(dib, 16), 0u);
  EXPECT_EQ(U32(dib, 20), 800u * 3 * 600);
  // Rows bottom-up, blue-green-red: the crank's top in its colour.
  const Vec3 crank = h.Pixel("Manivelle-1", {0.05, 0, 0.01});
  const size_t at = 40 + (599 - static_cast<size_t>(crank[1])) * 2400 + static_cast<size_t>(crank[0]) * 3;
  const auto colour = tvk::cadhost::PaletteColour(1);
  EXPECT_NEAR(dib[at + 2], colour[0] * 255, 4);
  EXPECT_NEAR(dib[at + 1], colour[1] * 255, 4);
  EXPECT_NEAR(dib[at], colour[2] * 255, 4);
  // A width that is no multiple of 4 pads each row.
  window->setGeometry(0, 0, 801, 600);
  QApplication::processEvents();
  const auto padded = view->imageDib();
  ASSERT_EQ(padded.size(), 40u + 2404 * 600);
  EXPECT_EQ(U32(padded, 20), 2404u * 600);
}

// On each repaint, a pure blue line one pixel wide across the view on the border between two
// rows of pixels, each covered in part, smoothed as an add-in draws a highlighted symbol, and
// blended or not.
class LineDrawer : public EventSink {
 public:
  LineDrawer(int row, bool blend) : row_(row), blend_(blend) {}
  long onEvent(int dispid, const std::vector<EventArg>&) override {
    if (dispid != 5) return 0;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, viewport[2], viewport[3], 0, -1, 1);  // y down, as the images' rows run
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_LINE_SMOOTH);
    if (blend_) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glLineWidth(1);
    glColor4f(0, 0, 1, 1);
    glBegin(GL_LINES);
    glVertex2d(0, row_);
    glVertex2d(viewport[2], row_);
    glEnd();
    return 0;
  }

 private:
  int row_;
  bool blend_;
};

TEST_F(CadhostGl, AnAddinsSmoothedLineShowsInTheWindowAsInTheView) {
  for (const bool blend : {false, true}) {
    SCOPED_TRACE(blend ? "blended" : "not blended");
    Host h(kPlatform);
    constexpr int kRow = 20;  // over the background, clear of the model
    auto drawer = std::make_shared<LineDrawer>(kRow, blend);
    auto source = As<EventSource>(h.Doc()->GetActiveView());
    ASSERT_TRUE(source && source->Advise(drawer));
    const QImage view = Frame(h).convertToFormat(QImage::Format_RGB32);
    const QImage window = h.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = h.View()->mapTo(h.window.get(), QPoint(0, 0));
    ASSERT_EQ(view.size(), QSize(800, 600));
    ASSERT_TRUE(window.rect().contains(QRect(origin, view.size())));
    // The line in its colour in the view: pure blue where nothing is blended, mostly blue
    // over the background where it is.
    const QColor drawn = view.pixelColor(400, kRow);
    EXPECT_TRUE(blend || Near(drawn, 0, 0, 255)) << drawn.name().toStdString();
    EXPECT_GT(drawn.blue(), 2 * drawn.red()) << drawn.name().toStdString();
    // And the window shows every pixel of the view as the view has it.
    long differing = 0;
    QString first;
    for (int y = 0; y < view.height(); ++y) {
      for (int x = 0; x < view.width(); ++x) {
        const QColor a = view.pixelColor(x, y), b = window.pixelColor(origin + QPoint(x, y));
        if (Near(a, b.red(), b.green(), b.blue(), 2)) continue;
        if (differing++ == 0) first = QString("(%1, %2): %3 in the window, %4 in the view").arg(x).arg(y).arg(b.name(), a.name());
      }
    }
    EXPECT_EQ(differing, 0) << first.toStdString();
    ASSERT_TRUE(source->Unadvise(drawer));
  }
}

TEST_F(CadhostGl, AScriptOpensSelectsCapturesAndQuits) {
  std::ofstream("capture.txt") << "open " << cadhost_test::FourBar()
                               << "\nselect Manivelle-1#top\nclick 5 5 ctrl\ncapture view.png\nquit\n";
  QProcess p;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString(cadhost_test::Program()), {"--script", "capture.txt", "--size", "640x480"});
  ASSERT_TRUE(p.waitForFinished(120000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QImage image("view.png");
  EXPECT_EQ(image.size(), QSize(640, 480));
}

// A window system starts the pointer mid-screen, where a centred dialog has its buttons: one
// under it is drawn hovered or not depending on when the window system told the dialog. The
// programs that make pictures park the pointer in a corner first.
TEST_F(CadhostGl, APointerParkedForPicturesLeavesACentredButtonUnhovered) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->geometry();
  const auto settle = [](QPushButton& button, bool hovered) {
    QElapsedTimer waited;
    waited.start();
    while (button.underMouse() != hovered && waited.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  for (const bool parked : {false, true}) {
    SCOPED_TRACE(parked ? "parked" : "mid-screen");
    QCursor::setPos(screen, area.center());
    if (parked) tvk::ui::ParkPointer();
    QPushButton button("OK");
    button.setGeometry(QRect(QPoint(), QSize(200, 100)).translated(area.center() - QPoint(100, 50)));
    button.show();
    settle(button, !parked);
    EXPECT_EQ(button.underMouse(), !parked);
    if (parked) {
      EXPECT_EQ(QCursor::pos(screen), area.bottomRight());
    }
  }
}

}  // namespace

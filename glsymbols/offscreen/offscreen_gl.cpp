// Offscreen OpenGL through plain Xlib and GLX: a GLX pixmap as drawable, made
// current on the calling thread, and read back with glReadPixels.
#include "offscreen_gl.h"

#include <algorithm>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace lumetra_offscreen {

namespace {

/// Set by the X error handler while a context is being created.
bool g_xError = false;

int recordXError(Display*, XErrorEvent*)
{
    g_xError = true;
    return 0;
}

/// The X connection, opened once and kept for the life of the process: closing it
/// unloads the Mesa driver, whose own allocations would then be reported as leaks
/// without any library name to recognise them by.
Display* sharedDisplay()
{
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

} // namespace

struct OffscreenGL::X {
    Display* display = nullptr;
    XVisualInfo* visual = nullptr;
    Pixmap pixmap = 0;
    GLXPixmap glxPixmap = 0;
    GLXContext context = nullptr;
};

OffscreenGL::OffscreenGL(int width, int height) : width_(width), height_(height), x_(std::make_unique<X>())
{
    auto* previous = XSetErrorHandler(recordXError);
    g_xError = false;
    ok_ = create() && !g_xError;
    if (!ok_ && error_.empty())
        error_ = "X error while creating the GLX context";
    XSetErrorHandler(previous);
}

bool OffscreenGL::create()
{
    x_->display = sharedDisplay();
    if (x_->display == nullptr) {
        error_ = "no X display";
        return false;
    }
    int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, None};
    const int screen = DefaultScreen(x_->display);
    x_->visual = glXChooseVisual(x_->display, screen, attributes);
    if (x_->visual == nullptr) {
        error_ = "no single-buffered RGB visual with depth";
        return false;
    }
    x_->pixmap = XCreatePixmap(x_->display, RootWindow(x_->display, screen), static_cast<unsigned>(width_),
                               static_cast<unsigned>(height_), static_cast<unsigned>(x_->visual->depth));
    x_->glxPixmap = glXCreateGLXPixmap(x_->display, x_->visual, x_->pixmap);
    x_->context = glXCreateContext(x_->display, x_->visual, nullptr, True);
    if (x_->context == nullptr) {
        error_ = "glXCreateContext failed";
        return false;
    }
    if (!glXMakeCurrent(x_->display, x_->glxPixmap, x_->context)) {
        error_ = "glXMakeCurrent failed";
        return false;
    }
    XSync(x_->display, False);
    glViewport(0, 0, width_, height_);
    return true;
}

OffscreenGL::~OffscreenGL()
{
    if (x_->display == nullptr)
        return;
    glXMakeCurrent(x_->display, None, nullptr);
    if (x_->context != nullptr)
        glXDestroyContext(x_->display, x_->context);
    if (x_->glxPixmap != 0)
        glXDestroyGLXPixmap(x_->display, x_->glxPixmap);
    if (x_->pixmap != 0)
        XFreePixmap(x_->display, x_->pixmap);
    if (x_->visual != nullptr)
        XFree(x_->visual);
    XSync(x_->display, False);
}

std::vector<std::uint8_t> OffscreenGL::readRgbTopDown() const
{
    const std::size_t row = static_cast<std::size_t>(width_) * 3;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFinish();
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < height_; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height_ - 1 - y)),
                    row, topDown.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    return topDown;
}

Pixel OffscreenGL::pixel(int x, int y) const
{
    std::uint8_t rgb[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFinish();
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

} // namespace lumetra_offscreen

// An OpenGL compatibility context drawing into an offscreen X pixmap, with the
// pixels read back; used by Lumetra's drawing tests and its symbol gallery.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumetra_offscreen {

/// An RGB pixel read back from the framebuffer.
struct Pixel {
    std::uint8_t r, g, b;
};

/// A width x height RGB context with a depth buffer, made current on construction.
/// When it cannot be created (no X display, no GLX), ok() is false and error() says why.
class OffscreenGL {
public:
    OffscreenGL(int width, int height);
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// All pixels, rows from the top of the image down (the order image files use).
    std::vector<std::uint8_t> readRgbTopDown() const;
    /// The pixel at (x, y), y counted from the bottom as OpenGL does.
    Pixel pixel(int x, int y) const;

private:
    struct X;
    bool create();

    int width_;
    int height_;
    bool ok_ = false;
    std::string error_;
    std::unique_ptr<X> x_;
};

/// Writes an 8-bit RGB image (rows top-down) as a PNG file, in place of any earlier file once
/// complete; false, the earlier file kept, when it cannot be written (the reason when asked).
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string* reason = nullptr);

} // namespace lumetra_offscreen

// lumetra-demo: draws one of each Lumetra shape kind into a tile of an offscreen
// image, lit and seen at an angle, and writes the gallery as a PNG file.
#include "lumetra/glshapes.h"
#include "offscreen_gl.h"
#include "platform/files/checked_output.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The image is 4 x 220 = 880 pixels wide and 3 x 220 = 660 high, and its 12 places match the 12
// entries of tiles(). A thirteenth would fall in row 3, whose viewport starts at y = -220, outside
// the image, so kRows has to grow with the list.
constexpr int kTile = 220;
constexpr int kColumns = 4;
constexpr int kRows = 3;
/// Exit status that tells CTest the gallery was skipped (no X display).
constexpr int kSkipped = 77;

/// One tile: a caption for the console, whether it is lit, and the shape.
struct Tile {
    const char* caption;
    bool lit;
    std::function<CGLObject*()> make;
};

// Hands the same pointer back so that the calls can be nested in a tile's factory. A COLORREF has
// red in its low byte: 0x2020E0 is mostly red.
CGLObject* coloured(CGLObject* shape, COLORREF colour)
{
    shape->ColorSet(colour);
    return shape;
}

/// Lowers a shape that rises along +Z from the origin so that it sits in the tile's middle.
CGLObject* centred(CGLObject* shape, double height)
{
    // The height must be the one given to the shape: an arrow of 1.6 goes down by 0.8 and then
    // spans -0.8 to 0.8.
    shape->Move(0, 0, -height / 2);
    return shape;
}

CGLObject* spiralPolyline()
{
    auto* line = new CGLPolyline;
    for (int i = 0; i <= 200; ++i) {
        // t runs from 0 to 12 radians, nearly two turns. The radius grows to 0.12 x 12 = 1.44,
        // just inside the view's 1.5, and z climbs from -0.6 to 0.6.
        const double t = i * 0.06;
        line->AddVertex(0.12 * t * std::cos(t), 0.12 * t * std::sin(t), 0.1 * t - 0.6);
    }
    return coloured(line, 0x00FFFF);
}

CGLObject* spring(int type, int type2, int shaded, COLORREF colour)
{
    auto* s = new CGLSpring(0.06, 0.4, 0.4, 2.0, 6, 0);
    s->SetType(type);
    s->SetType2(type2);
    s->SetShadedMode(shaded);
    s->Move(0, 0, -1.0);
    return coloured(s, colour);
}

CGLObject* belt(int type)
{
    auto* b = new CGLBelt(0.6, 0.3, 1.4);
    b->SetBType(type);
    b->Move(-0.6, 0, 0);
    return coloured(b, 0x40C0FF);
}

const std::vector<Tile>& tiles()
{
    // The list holds factories, not shapes: no shape exists until drawTile calls make, by which
    // time main has its OpenGL context.
    static const std::vector<Tile> all = {
        {"arrow", true, [] { return centred(coloured(new CGLArrow(1.6, 0.25, false, 2), 0x2020E0), 1.6); }},
        {"axis", true, [] { return new CGLAxis(1.2, 0.08); }},
        {"cylinder", true, [] { return centred(coloured(new CGLCylinder(0.6, 1.4, true), 0xE08020), 1.4); }},
        {"cone", true, [] { return centred(coloured(new CGLCone(0.7, 1.4, true), 0x20A0E0), 1.4); }},
        {"sphere (selected)", true, [] {
             auto* s = new CGLSphere(0.9);
             s->Select(true);
             return static_cast<CGLObject*>(s);
         }},
        {"polyline", false, spiralPolyline},
        {"compression spring", true, [] { return spring(0, 1, 1, 0x3030D0); }},
        {"extension spring", true, [] { return spring(1, 2, 1, 0x30B030); }},
        {"spring edges", true, [] { return spring(0, 0, 0, 0xB0B0B0); }},
        {"flat spring symbol", false, [] { return spring(0, 9, 1, 0xFFFFFF); }},
        {"torus", true, [] { return coloured(new CGLTorus(0.2, 0.8, 0, 270), 0x8040C0); }},
        {"belt", false, [] { return belt(0); }},
    };
    return all;
}

void setUpLighting()
{
    // The last component, 0, makes this a direction rather than a place. OpenGL transforms it by
    // the modelview matrix at the time of the glLightfv call, so setting it before the tiles'
    // rotations keeps the light fixed to the viewer.
    const GLfloat direction[] = {0.4f, -0.6f, 1.0f, 0.0f};
    const GLfloat ambient[] = {0.35f, 0.35f, 0.35f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
}

/// Draws one shape into tile (column, row), seen from above at an angle.
void drawTile(const Tile& tile, int column, int row)
{
    // OpenGL counts y from the bottom, so the row is reversed: row 0 starts at y = 440, the top of
    // the image, and row 2 at 0.
    glViewport(column * kTile, (kRows - 1 - row) * kTile, kTile, kTile);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Equal ranges on a square tile keep the proportions; one unit is 220 / 3, about 73 pixels.
    glOrtho(-1.5, 1.5, -1.5, 1.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The call made last applies to the points first: a shape is turned by -30 degrees about Z,
    // then tilted by -60 about X.
    glRotated(-60, 1, 0, 0);
    glRotated(-30, 0, 0, 1);
    // The lighting state carries over from the tile before, so it is set in both cases.
    if (tile.lit)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    // The tile owns its shape only for this call, so it is deleted while the context still exists.
    std::unique_ptr<CGLObject> shape(tile.make());
    shape->Draw();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string first = argc > 1 ? argv[1] : "";
    // Help counts only as the sole argument; with a second one the usage goes to standard error
    // and the status is 2. A lone "-" is taken as a file name.
    if (first == "--help" || first == "-h" || argc > 2 || (first.size() > 1 && first[0] == '-')) {
        (argc == 2 && (first == "--help" || first == "-h") ? std::cout : std::cerr)
            << "usage: lumetra-demo [PNG]\n"
               "  draws the gallery of the OpenGL symbols into PNG (lumetra-gallery.png by default)\n"
               "  on an X display, naming each tile on standard output\n"
               "  exit status: 0 written, 1 no OpenGL context or PNG cannot be written, 2 bad\n"
               "  arguments, "
            << kSkipped << " no X display\n";
        return argc == 2 && (first == "--help" || first == "-h") ? tvk::FinishStandardOutput("lumetra-demo", 0) : 2;
    }
    const std::string output = argc > 1 ? argv[1] : "lumetra-gallery.png";
    // Tested before the context is created, so that a missing display ends as skipped and not as a
    // failure with status 1.
    if (std::getenv("DISPLAY") == nullptr) {
        std::cerr << "lumetra-demo: no X display (run it under xvfb-run)\n";
        return kSkipped;
    }
    lumetra_offscreen::OffscreenGL gl(kTile * kColumns, kTile * kRows);
    if (!gl.ok()) {
        std::cerr << "lumetra-demo: " << gl.error() << "\n";
        return 1;
    }
    glClearColor(0.08f, 0.09f, 0.12f, 1);
    // One clear serves the whole image, since drawTile clears nothing and the tiles do not
    // overlap.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setUpLighting();
    int index = 0;
    for (const Tile& tile : tiles()) {
        // Tiles fill the rows from left to right: index 5 goes to column 1, row 1.
        drawTile(tile, index % kColumns, index / kColumns);
        std::cout << index << ": " << tile.caption << "\n";
        ++index;
    }
    std::string reason;
    if (!lumetra_offscreen::writePng(output, gl.width(), gl.height(), gl.readRgbTopDown(), &reason)) {
        std::cerr << "lumetra-demo: " << tvk::CannotWriteMessage(output, reason) << "\n";
        return 1;
    }
    std::cout << "wrote " << output << "\n";
    return tvk::FinishStandardOutput("lumetra-demo", 0);
}

// Drawing tests of Lumetra: every shape drawn into an offscreen OpenGL context and
// read back, checking colours, visibility, display-list rebuilds and GLE geometry.
#include "lumetra/glshapes.h"
#include "offscreen_gl.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <numbers>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using lumetra_offscreen::OffscreenGL;
using lumetra_offscreen::Pixel;

constexpr int kSize = 64;
/// Half the width of the square of model space the image shows.
constexpr double kHalfView = 2.0;
/// Read-back colours may differ from the exact value by rounding to 8 bits.
constexpr int kColourTolerance = 2;

/// A context showing the square [-2, 2] x [-2, 2] seen down -Z, unlit, cleared black.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a display the drawing cannot be tested; with one, a missing context is a
        // fault of the machine's OpenGL that must show.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        gl_ = std::make_unique<OffscreenGL>(kSize, kSize);
        ASSERT_TRUE(gl_->ok()) << "no offscreen OpenGL on display " << std::getenv("DISPLAY")
                               << ": " << gl_->error();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kHalfView, kHalfView, -kHalfView, kHalfView, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        Clear();
    }

    void TearDown() override
    {
        if (gl_ && gl_->ok()) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }

    static void Clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    /// The pixel showing model point (x, y).
    Pixel At(double x, double y) const
    {
        const auto px = static_cast<int>((x + kHalfView) / (2 * kHalfView) * kSize);
        const auto py = static_cast<int>((y + kHalfView) / (2 * kHalfView) * kSize);
        return gl_->pixel(px, py);
    }

    /// Number of pixels that are not black.
    int LitPixels() const
    {
        const std::vector<std::uint8_t> rgb = gl_->readRgbTopDown();
        int lit = 0;
        for (std::size_t i = 0; i < rgb.size(); i += 3)
            lit += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0;
        return lit;
    }

    /// Lit pixels in the image row showing model height y.
    int LitInRow(double y) const
    {
        int lit = 0;
        for (int i = 0; i < kSize; ++i) {
            const Pixel p = At(-kHalfView + (i + 0.5) * 2 * kHalfView / kSize, y);
            lit += (p.r | p.g | p.b) != 0;
        }
        return lit;
    }

    std::unique_ptr<OffscreenGL> gl_;
};

void ExpectColour(const Pixel& p, int r, int g, int b)
{
    EXPECT_NEAR(p.r, r, kColourTolerance);
    EXPECT_NEAR(p.g, g, kColourTolerance);
    EXPECT_NEAR(p.b, b, kColourTolerance);
}

struct ColourCase {
    const char* name;
    std::function<void(CGLObject&)> change;
    int r, g, b;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ShapeColour : public DrawTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ShapeColour, SphereDrawsInItsColour)
{
    CGLSphere sphere(1.0);
    GetParam().change(sphere);
    sphere.Draw();
    ExpectColour(At(0, 0), GetParam().r, GetParam().g, GetParam().b);
    ExpectColour(At(1.5, 1.5), 0, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(Colours, ShapeColour,
    ::testing::Values(ColourCase{"default_grey", [](CGLObject&) {}, 128, 128, 128},
                      ColourCase{"selected_green", [](CGLObject& s) { s.Select(true); }, 0, 255, 0},
                      ColourCase{"packed_red", [](CGLObject& s) { s.ColorSet(0x0000FF); }, 255, 0, 0},
                      ColourCase{"highlight_blue", [](CGLObject& s) { s.HLColorSet(0xFF0000); s.Select(true); }, 0, 0, 255},
                      ColourCase{"deselected", [](CGLObject& s) { s.Select(true); s.Select(false); }, 128, 128, 128}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTest, HiddenSceneDrawsNothingAndKeepsItsLists)
{
    CGLScene scene;
    auto* sphere = new CGLSphere(1.0);
    scene.AddGLShape(sphere);
    scene.DrawGLShapes();
    EXPECT_GT(LitPixels(), 0);
    EXPECT_EQ(sphere->CompileCount(), 1u);

    Clear();
    scene.ShowGLShapes(0);
    scene.DrawGLShapes();
    EXPECT_EQ(LitPixels(), 0);

    scene.ShowGLShapes(1);
    scene.ShowGLShape(sphere, 0);
    scene.DrawGLShapes();
    EXPECT_EQ(LitPixels(), 0);

    scene.ShowGLShape(sphere, 1);
    scene.DrawGLShapes();
    EXPECT_GT(LitPixels(), 0);
    EXPECT_EQ(sphere->CompileCount(), 1u);
}

TEST_F(DrawTest, PlacementMovesTheShape)
{
    CGLSphere sphere(0.5);
    sphere.Move(1, 1, 0);
    sphere.Draw();
    ExpectColour(At(1, 1), 128, 128, 128);
    ExpectColour(At(-1, -1), 0, 0, 0);
}

struct RebuildCase {
    const char* name;
    std::function<CGLObject*()> make;
    std::function<void(CGLObject&)> change;
    unsigned compilations;
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class ShapeRebuild : public DrawTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(ShapeRebuild, ChangesRecompileAndSameValuesDoNot)
{
    std::unique_ptr<CGLObject> shape(GetParam().make());
    shape->Draw();
    ASSERT_EQ(shape->CompileCount(), 1u);
    GetParam().change(*shape);
    shape->Draw();
    EXPECT_EQ(shape->CompileCount(), GetParam().compilations);
}

CGLObject* twoPointLine()
{
    auto* line = new CGLPolyline;
    line->AddVertex(-1, 0, 0);
    line->AddVertex(1, 0, 0);
    return line;
}

CGLObject* smallSpring() { return new CGLSpring(0.05, 0.5, 0.5, 1.5, 3, 0); }
CGLObject* smallBelt() { return new CGLBelt(0.5, 0.25, 2); }

template <typename Shape> std::function<void(CGLObject&)> on(std::function<void(Shape&)> change)
{
    return [change](CGLObject& shape) { change(static_cast<Shape&>(shape)); };
}

INSTANTIATE_TEST_SUITE_P(Changes, ShapeRebuild,
    ::testing::Values(
        RebuildCase{"line_nothing", twoPointLine, [](CGLObject&) {}, 1},
        RebuildCase{"line_colour", twoPointLine, [](CGLObject& s) { s.ColorSet(0x0000FF); }, 2},
        RebuildCase{"line_same_colour", twoPointLine, [](CGLObject& s) { s.ColorSet(0.5); }, 1},
        RebuildCase{"line_highlight", twoPointLine, [](CGLObject& s) { s.HLColorSet(0xFF0000); }, 2},
        RebuildCase{"line_same_highlight", twoPointLine, [](CGLObject& s) { s.HLColorSet(0x00FF00); }, 1},
        RebuildCase{"line_alpha", twoPointLine, [](CGLObject& s) { s.AlphaSet(0.5); }, 2},
        RebuildCase{"line_same_alpha", twoPointLine, [](CGLObject& s) { s.AlphaSet(1.0); }, 1},
        RebuildCase{"line_alpha_off", twoPointLine, [](CGLObject& s) { s.AlphaOff(); }, 1},
        RebuildCase{"line_selection", twoPointLine, [](CGLObject& s) { s.Select(true); }, 2},
        RebuildCase{"line_same_selection", twoPointLine, [](CGLObject& s) { s.Select(false); }, 1},
        RebuildCase{"line_matrix", twoPointLine, [](CGLObject& s) { s.SetMatrix(mat4x4().loadRotateZ(1)); }, 1},
        RebuildCase{"line_move", twoPointLine, [](CGLObject& s) { s.Move(1, 2, 3); }, 2},
        RebuildCase{"line_move_nothing", twoPointLine, [](CGLObject& s) { s.Move(0, 0, 0); }, 1},
        RebuildCase{"line_move_to", twoPointLine, [](CGLObject& s) { s.MoveTo(0, 0, 0); }, 2},
        RebuildCase{"line_scale", twoPointLine, [](CGLObject& s) { s.Scale(2, 1, 1); }, 2},
        RebuildCase{"line_scale_nothing", twoPointLine, [](CGLObject& s) { s.Scale(1, 1, 1); }, 1},
        RebuildCase{"line_scale_to", twoPointLine, [](CGLObject& s) { s.ScaleTo(1, 1, 1); }, 2},
        RebuildCase{"line_rotate", twoPointLine, [](CGLObject& s) { s.RotateX(0.3); }, 2},
        RebuildCase{"line_rotate_nothing", twoPointLine, [](CGLObject& s) { s.Rotate(0, 0, 0); }, 1},
        RebuildCase{"line_rotate_to", twoPointLine, [](CGLObject& s) { s.RotateTo(0, 0, 0); }, 2},
        RebuildCase{"line_add_vertex", twoPointLine, on<CGLPolyline>([](CGLPolyline& s) { s.AddVertex(0, 1, 0); }), 2},
        RebuildCase{"line_init_vertex", twoPointLine, on<CGLPolyline>([](CGLPolyline& s) { s.InitVertex(); }), 2},
        RebuildCase{"spring_colour", smallSpring, [](CGLObject& s) { s.ColorSet(0.25); }, 2},
        RebuildCase{"spring_length", smallSpring, on<CGLSpring>([](CGLSpring& s) { s.SetLength(1.0); }), 2},
        RebuildCase{"spring_same_length", smallSpring, on<CGLSpring>([](CGLSpring& s) { s.SetLength(1.5); }), 1},
        // The type, sub-type, quality and shaded mode are set before the first draw.
        RebuildCase{"spring_type", smallSpring, on<CGLSpring>([](CGLSpring& s) { s.SetType(1); }), 1},
        RebuildCase{"spring_type2", smallSpring, on<CGLSpring>([](CGLSpring& s) { s.SetType2(8); }), 1},
        RebuildCase{"spring_quality", smallSpring, on<CGLSpring>([](CGLSpring& s) { s.SetQuality(30); }), 1},
        RebuildCase{"spring_shaded", smallSpring, on<CGLSpring>([](CGLSpring& s) { s.SetShadedMode(0); }), 1},
        RebuildCase{"belt_selection", smallBelt, [](CGLObject& s) { s.Select(true); }, 2},
        RebuildCase{"belt_entraxe", smallBelt, on<CGLBelt>([](CGLBelt& s) { s.SetEntraxe(1.5); }), 2},
        RebuildCase{"belt_type", smallBelt, on<CGLBelt>([](CGLBelt& s) { s.SetBType(1); }), 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTest, DirectDrawingDoesNotLeaveAStaleList)
{
    // Heights at the centres of pixel rows, so that each line lights exactly one row.
    const double above = 1.03125, below = -0.96875;
    CGLPolyline line;
    line.AddVertex(-1.5, above, 0);
    line.AddVertex(1.5, above, 0);
    line.Draw();
    EXPECT_GT(LitInRow(above), 20);

    line.InitVertex();
    line.AddVertex(-1.5, below, 0);
    line.AddVertex(1.5, below, 0);
    Clear();
    line.DrawDirect();
    EXPECT_EQ(LitInRow(above), 0);
    EXPECT_GT(LitInRow(below), 20);

    Clear();
    line.Draw();
    EXPECT_EQ(LitInRow(above), 0);
    EXPECT_GT(LitInRow(below), 20);
}

// Drawn at once only while the vertices changed: the drawing compiles the list as it
// draws, so the mark is cleared and a Draw that follows shows the same strip.
TEST_F(DrawTest, PolylineDrawsDirectlyOnlyWhileMarked)
{
    const double row = 1.03125;   // the centre of a pixel row
    CGLPolyline line;
    line.AddVertex(-1.5, row, 0);
    line.AddVertex(1.5, row, 0);
    EXPECT_EQ(line.DrawDirect(), 1);
    EXPECT_GT(LitInRow(row), 20);
    EXPECT_EQ(line.CompileCount(), 1u);

    Clear();
    EXPECT_EQ(line.DrawDirect(), 0);
    EXPECT_EQ(LitPixels(), 0) << "not marked any more";
    line.Draw();
    EXPECT_GT(LitInRow(row), 20);
    EXPECT_EQ(line.CompileCount(), 1u) << "the direct drawing left the list current";
}

// A moved polyline is marked again: drawn at once, it draws where it now is.
TEST_F(DrawTest, PolylineDrawsDirectlyAgainAfterAMove)
{
    const double row = 1.03125;
    CGLPolyline line;
    line.AddVertex(-1.5, 0, 0);
    line.AddVertex(1.5, 0, 0);
    EXPECT_EQ(line.DrawDirect(), 1);
    Clear();
    line.Move(0, row, 0);
    EXPECT_EQ(line.DrawDirect(), 1);
    EXPECT_GT(LitInRow(row), 20);
}

TEST_F(DrawTest, EmptiedPolylineDrawsNothing)
{
    CGLPolyline line;
    line.AddVertex(-1.5, 0, 0);
    line.AddVertex(1.5, 0, 0);
    line.Draw();
    line.InitVertex();
    Clear();
    EXPECT_EQ(line.DrawDirect(), 0);
    line.Draw();
    EXPECT_EQ(LitPixels(), 0);
}

struct ArrowSetter {
    const char* name;
    std::function<void(CGLArrow&)> change;
};

void PrintTo(const ArrowSetter& c, std::ostream* os) { *os << c.name; }

class ArrowRebuild : public DrawTest, public ::testing::WithParamInterface<ArrowSetter> {};

// The arrow's setters are made before its first draw: they leave the list as it is.
TEST_P(ArrowRebuild, SetterDoesNotMarkForRebuild)
{
    CGLArrow arrow;
    arrow.Draw();
    ASSERT_EQ(arrow.CompileCount(), 1u);
    GetParam().change(arrow);
    arrow.Draw();
    EXPECT_EQ(arrow.CompileCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Setters, ArrowRebuild,
    ::testing::Values(ArrowSetter{"length", [](CGLArrow& a) { a.SetLength(2); }},
                      ArrowSetter{"radius", [](CGLArrow& a) { a.SetRadius(0.5); }},
                      ArrowSetter{"frac_length", [](CGLArrow& a) { a.SetFracLength(0.5); }},
                      ArrowSetter{"frac_radius", [](CGLArrow& a) { a.SetFracRadius(0.2); }},
                      ArrowSetter{"heads", [](CGLArrow& a) { a.SetArrowNum(2); }},
                      ArrowSetter{"lite", [](CGLArrow& a) { a.SetLite(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTest, ArrowSetBeforeItsFirstDrawTakesItsLength)
{
    CGLArrow arrow(0.5, 0.3);
    arrow.SetLength(1.5);
    arrow.RotateX(-std::numbers::pi / 2);   // +Z turned onto +Y
    arrow.Draw();
    ExpectColour(At(0, 1.4), 128, 128, 128);
}

TEST_F(DrawTest, ArrowPointsAlongZ)
{
    CGLArrow arrow(1.5, 0.3);
    arrow.RotateX(-std::numbers::pi / 2);   // +Z turned onto +Y
    arrow.Draw();
    ExpectColour(At(0, 0.6), 128, 128, 128);
    ExpectColour(At(0, 1.4), 128, 128, 128);
    ExpectColour(At(0, -0.5), 0, 0, 0);
}

TEST_F(DrawTest, BeltDrawsAroundItsPulleys)
{
    CGLBelt belt(0.5, 0.25, 2.5);
    belt.Move(-1.25, 0, 0);
    belt.Draw();
    EXPECT_EQ(belt.VertexCount(), 2 + 11 + 10);
    EXPECT_GT(LitPixels(), 0);
    ExpectColour(At(0, 0), 0, 0, 0);
}

TEST_F(DrawTest, DegenerateBeltDrawsNothing)
{
    CGLBelt belt(1, 0.5, 1.0);
    belt.SetEntraxe(0.25);
    belt.Draw();
    EXPECT_EQ(belt.VertexCount(), 0);
    EXPECT_EQ(LitPixels(), 0);
}

TEST_F(DrawTest, BeltMadeDegenerateStopsDrawing)
{
    CGLBelt belt(0.5, 0.25, 2.5);
    belt.Draw();
    belt.SetEntraxe(0.1);
    Clear();
    belt.Draw();
    EXPECT_EQ(LitPixels(), 0);
}

// Drawn at once, a belt draws the vertices it holds as they are: the two points the caller
// gave, not the profile its list is compiled from.
TEST_F(DrawTest, BeltDrawsItsCurrentVerticesDirectly)
{
    const double row = 1.03125;   // the centre of a pixel row
    CGLBelt belt(0.5, 0.25, 2.5);
    belt.AddVertex(-1.5, row, 0);
    belt.AddVertex(1.5, row, 0);
    EXPECT_EQ(belt.DrawDirect(), 1);
    EXPECT_EQ(belt.VertexCount(), 2);
    EXPECT_GT(LitInRow(row), 20);
    EXPECT_EQ(belt.CompileCount(), 0u);
    Clear();
    belt.Draw();
    EXPECT_EQ(belt.VertexCount(), 2 + 11 + 10);
    EXPECT_EQ(LitInRow(row), 0);
}

struct SpringCase {
    const char* name;
    std::function<CGLSpring*()> make;
};

void PrintTo(const SpringCase& c, std::ostream* os) { *os << c.name; }

class DegenerateSpring : public DrawTest, public ::testing::WithParamInterface<SpringCase> {};

TEST_P(DegenerateSpring, DrawsNothing)
{
    std::unique_ptr<CGLSpring> spring(GetParam().make());
    spring->Draw();
    EXPECT_EQ(LitPixels(), 0);
}

INSTANTIATE_TEST_SUITE_P(Springs, DegenerateSpring,
    ::testing::Values(SpringCase{"no_coils", [] { return new CGLSpring(0.1, 0.5, 0.5, 2, 0, 0); }},
                      SpringCase{"no_length", [] { return new CGLSpring(0.1, 0.5, 0.5, 0, 3, 0); }},
                      SpringCase{"no_wire", [] { return new CGLSpring(0, 0.5, 0.5, 2, 3, 0); }},
                      SpringCase{"unknown_type", [] {
                          auto* s = new CGLSpring(0.1, 0.5, 0.5, 2, 3, 0);
                          s->SetType(2);
                          return s;
                      }},
                      SpringCase{"extension_too_short", [] {
                          auto* s = new CGLSpring(0.1, 0.5, 0.5, 0.5, 3, 0);
                          s->SetType(1);
                          return s;
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

/// Counts of feedback tokens of one drawing.
struct Primitives {
    int polygons = 0;
    int lines = 0;
};

/// Draws through feedback mode and counts the polygons and lines that reach it.
Primitives Feedback(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    Primitives p;
    for (GLint i = 0; i < used;) {
        const auto token = static_cast<GLint>(buffer[static_cast<std::size_t>(i)]);
        if (token == GL_POLYGON_TOKEN) {
            const auto n = static_cast<GLint>(buffer[static_cast<std::size_t>(i) + 1]);
            ++p.polygons;
            i += 2 + 3 * n;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            ++p.lines;
            i += 7;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN
                   || token == GL_COPY_PIXEL_TOKEN) {
            i += 4;
        } else {
            i += 2;   // pass-through token and its value
        }
    }
    return p;
}

struct TubeCase {
    const char* name;
    int type;
    int type2;
};

void PrintTo(const TubeCase& c, std::ostream* os) { *os << c.name; }

class SpringTube : public DrawTest, public ::testing::WithParamInterface<TubeCase> {};

TEST_P(SpringTube, IsAGleTubeFilledOrAsEdges)
{
    auto spring = [this](int shaded) {
        auto made = std::make_unique<CGLSpring>(0.1, 0.6, 0.6, 3, 4, 0);
        made->SetType(GetParam().type);
        made->SetType2(GetParam().type2);
        made->SetShadedMode(shaded);
        made->RotateX(-std::numbers::pi / 2);
        made->Move(0, 0, -1.5);
        return made;
    };
    const auto filledSpring = spring(1);
    const Primitives filled = Feedback([&] { filledSpring->Draw(); });
    EXPECT_GT(filled.polygons, 100);
    EXPECT_EQ(filled.lines, 0);

    const auto edgeSpring = spring(0);
    const Primitives edges = Feedback([&] { edgeSpring->Draw(); });
    EXPECT_EQ(edges.polygons, 0);
    EXPECT_GT(edges.lines, 100);

    filledSpring->Draw();
    EXPECT_GT(LitPixels(), 200);
}

INSTANTIATE_TEST_SUITE_P(Types, SpringTube,
    ::testing::Values(TubeCase{"compression", 0, 0}, TubeCase{"compression_closed", 0, 1},
                      TubeCase{"extension", 1, 0}, TubeCase{"extension_half_turn", 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

/// Draws a spring of that quality and shaded mode, which leaves GLE's facets and drawing
/// mode so, then a torus; the torus's primitives.
Primitives TorusAfterSpring(int quality, int shaded)
{
    CGLSpring spring(0.1, 0.6, 0.6, 3, 4, 0);
    spring.SetQuality(quality);
    spring.SetShadedMode(shaded);
    spring.Draw();
    CGLTorus torus(0.2, 1.2);
    return Feedback([&] { torus.Draw(); });
}

TEST_F(DrawTest, SpringQualityIsTheTubeFacetCount)
{
    auto polygons = [](int quality) {
        CGLSpring spring(0.1, 0.6, 0.6, 3, 4, 0);
        spring.SetQuality(quality);
        return Feedback([&] { spring.Draw(); }).polygons;
    };
    const int coarse = polygons(10), fine = polygons(40);
    // GLE divides both the wire's circumference and the helix path by the facet count,
    // so the triangles grow with its square.
    EXPECT_NEAR(static_cast<double>(fine) / coarse, 16.0, 0.8);
}

// A torus is drawn with GLE's current facets and drawing mode: those the last spring set.
TEST_F(DrawTest, TorusTakesTheFacetsAndModeTheLastSpringLeft)
{
    const Primitives wire = TorusAfterSpring(12, 0);
    EXPECT_EQ(wire.polygons, 0);
    EXPECT_GT(wire.lines, 100);
    const Primitives coarse = TorusAfterSpring(12, 1), fine = TorusAfterSpring(24, 1);
    EXPECT_EQ(coarse.lines, 0);
    // Twice the facets around the tube and along the ring: four times the triangles.
    EXPECT_NEAR(static_cast<double>(fine.polygons) / coarse.polygons, 4.0, 0.3);
    EXPECT_EQ(TorusAfterSpring(12, 1).polygons, coarse.polygons);
}

TEST_F(DrawTest, FlatSpringSymbolsAreLines)
{
    for (const TubeCase& c : {TubeCase{"zigzag", 0, 8}, TubeCase{"zigzag_bars", 0, 9}, TubeCase{"extension", 1, 8}}) {
        CGLSpring spring(0.1, 0.5, 0.5, 3, 4, 0);
        spring.SetType(c.type);
        spring.SetType2(c.type2);
        spring.RotateX(-std::numbers::pi / 2);
        spring.Move(0, 0, -1.5);
        const Primitives p = Feedback([&] { spring.Draw(); });
        EXPECT_EQ(p.polygons, 0) << c.name;
        EXPECT_GE(p.lines, 8) << c.name;
    }
}

TEST_F(DrawTest, ZigzagBarsAddTwoLines)
{
    auto lines = [](int type2) {
        CGLSpring spring(0.1, 0.5, 0.5, 3, 4, 0);
        spring.SetType2(type2);
        return Feedback([&] { spring.Draw(); }).lines;
    };
    // Four coils make eight zigzag strokes; the bars add a stroke at each end and the
    // step from the bottom bar into the zigzag.
    EXPECT_EQ(lines(8), 2 * 4);
    EXPECT_EQ(lines(9), 2 * 4 + 3);
}

TEST_F(DrawTest, TorusIsAGleRing)
{
    TorusAfterSpring(20, 1);   // GLE's facets and drawing mode as they are before any spring
    Clear();
    CGLTorus torus(0.2, 1.2);
    const Primitives p = Feedback([&] { torus.Draw(); });
    EXPECT_GT(p.polygons, 100);
    torus.Draw();
    ExpectColour(At(0, 0), 0, 0, 0);
    ExpectColour(At(1.2, 0), 128, 128, 128);
    ExpectColour(At(0, -1.2), 128, 128, 128);
}

TEST_F(DrawTest, QuadricsCoverTheirOutline)
{
    CGLCylinder cylinder(0.5, 1, true);
    cylinder.Move(-1, 0, 0);
    CGLCone cone(0.5, 1, true);
    cone.Move(1, 0, 0);
    cylinder.Draw();
    cone.Draw();
    ExpectColour(At(-1, 0.4), 128, 128, 128);
    ExpectColour(At(1, 0.4), 128, 128, 128);
    ExpectColour(At(0, 0), 0, 0, 0);
}

TEST_F(DrawTest, AxisDrawsThreeArrowsInItsColour)
{
    CGLAxis axis(1.5, 0.1);
    axis.ColorSet(0x0000FF);
    axis.Draw();
    ExpectColour(At(1.0, 0), 255, 0, 0);
    ExpectColour(At(0, 1.0), 255, 0, 0);
    ExpectColour(At(-1.0, -1.0), 0, 0, 0);
    Clear();
    axis.DrawDirect();
    ExpectColour(At(1.0, 0), 255, 0, 0);
}

// Arrows and polylines carry their own colour, opaque, in their geometry. Unlit, a selected
// one shows that colour, its alpha left out even when blending; lit (the light model's ambient
// only, so that a face shows its material as it is), the material set at each draw colours
// it: the highlight colour when selected.
struct LineColourCase {
    const char* name;
    bool arrow;
    bool lit;
    bool selected;
    int r, g, b;
};

void PrintTo(const LineColourCase& c, std::ostream* os) { *os << c.name; }

class LineColour : public DrawTest, public ::testing::WithParamInterface<LineColourCase> {};

TEST_P(LineColour, ArrowsAndPolylinesDrawInTheirOwnColourUnlitAndInTheMaterialLit)
{
    const LineColourCase& c = GetParam();
    std::unique_ptr<CGLObject> shape;
    if (c.arrow) {
        auto arrow = std::make_unique<CGLArrow>(1.5, 0.3);
        arrow->RotateX(-std::numbers::pi / 2);   // +Z turned onto +Y
        shape = std::move(arrow);
    } else {
        auto polyline = std::make_unique<CGLPolyline>();
        // Down the middle of the pixel column that shows x = 0.
        const double middle = kHalfView / kSize;
        polyline->AddVertex(middle, -1.5, 0);
        polyline->AddVertex(middle, 1.5, 0);
        shape = std::move(polyline);
    }
    shape->ColorSet(0x0000FF);   // red
    shape->AlphaSet(0.25);
    shape->Select(c.selected);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float whole[4] = {1, 1, 1, 1}, usual[4] = {0.2f, 0.2f, 0.2f, 1};
    if (c.lit) {
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, whole);
        glBlendFunc(GL_ONE, GL_ZERO);   // the material's alpha is the highlight's, 1, or the shape's
        glEnable(GL_LIGHTING);
    }
    shape->Draw();
    glDisable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, usual);
    glDisable(GL_BLEND);
    ExpectColour(At(0.0, 0.6), c.r, c.g, c.b);
}

INSTANTIATE_TEST_SUITE_P(Selection, LineColour,
    ::testing::Values(LineColourCase{"unlit_selected_polyline", false, false, true, 255, 0, 0},
                      LineColourCase{"unlit_polyline", false, false, false, 255, 0, 0},
                      LineColourCase{"unlit_selected_arrow", true, false, true, 255, 0, 0},
                      LineColourCase{"lit_selected_arrow", true, true, true, 0, 255, 0},
                      LineColourCase{"lit_arrow", true, true, false, 255, 0, 0},
                      LineColourCase{"lit_selected_polyline", false, true, true, 0, 255, 0}),
    [](const ::testing::TestParamInfo<LineColourCase>& info) { return std::string(info.param.name); });

TEST_F(DrawTest, ClippingPlanesRoundTrip)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 2, 40);
    glMatrixMode(GL_MODELVIEW);
    // OpenGL keeps its matrices in single precision.
    constexpr double kFloatTolerance = 1e-5;
    double nearZ = 0, farZ = 0;
    ASSERT_TRUE(CGLParams::GetClippingPlanes(nearZ, farZ));
    EXPECT_NEAR(nearZ, 2, 2 * kFloatTolerance);
    EXPECT_NEAR(farZ, 40, 40 * kFloatTolerance);
    ASSERT_TRUE(CGLParams::SetClippingPlanes(-5, 7));
    ASSERT_TRUE(CGLParams::GetClippingPlanes(nearZ, farZ));
    EXPECT_NEAR(nearZ, -5, 5 * kFloatTolerance);
    EXPECT_NEAR(farZ, 7, 7 * kFloatTolerance);
    EXPECT_FALSE(CGLParams::SetClippingPlanes(3, 3));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

} // namespace

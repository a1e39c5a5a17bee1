// Lumetra's shape base and scene: colours, points, the display-listed shape
// CGLObject, the owning scene and the clipping-plane helpers.
#pragma once

#include "lumetra/glmath.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

/// Packed RGB colour with red in the low byte (0x00BBGGRR).
using COLORREF = std::uint32_t;

/// RGBA colour of doubles, handed to OpenGL as floats. Default grey (0.5, 0.5, 0.5, 1).
class CGLColor {
public:
    CGLColor() = default;
    CGLColor(double r, double g, double b, double a) : c_{r, g, b, a} {}
    /// Grey (x, x, x, 1).
    explicit CGLColor(double x) : c_{x, x, x, 1.0} {}
    /// (red byte, green byte, blue byte) / 255 with alpha 1.
    static CGLColor FromColorRef(COLORREF c);

    CGLColor& operator=(const CGLColor& o) = default;
    /// Sets red, green and blue to x; alpha kept.
    CGLColor& operator=(double x);
    /// All four components exactly equal.
    bool operator==(const CGLColor& o) const;
    /// Red, green and blue equal x (alpha ignored).
    bool operator==(double x) const;
    bool operator!=(const CGLColor& o) const { return !(*this == o); }
    bool operator!=(double x) const { return !(*this == x); }

    double Red() const { return c_[0]; }
    double Green() const { return c_[1]; }
    double Blue() const { return c_[2]; }
    double Alpha() const { return c_[3]; }
    double AlphaGet() const { return c_[3]; }
    int AlphaSet(double a);
    operator double*() { return c_; }
    operator const double*() const { return c_; }
    bool IsTransparent() const { return c_[3] != 1.0; }
    /// Makes this the current drawing colour: glColor for unlit drawing, and the
    /// ambient and diffuse material of front and back faces for lit drawing.
    void GLColor();

private:
    double c_[4] = {0.5, 0.5, 0.5, 1.0};
    float f_[4] = {0.5f, 0.5f, 0.5f, 1.0f};
};

/// A triple x, y, z used as an amount of translation, rotation (degrees) or scale.
/// The Move and Translate families add to the components, their To forms replace them.
class CGLPoint {
public:
    CGLPoint() = default;
    CGLPoint(double x, double y, double z) : x_(x), y_(y), z_(z) {}
    CGLPoint(const CGLPoint&) = default;
    CGLPoint& operator=(const CGLPoint&) = default;
    virtual ~CGLPoint() = default;

    double X() const { return x_; }
    double Y() const { return y_; }
    double Z() const { return z_; }
    int XSet(double v) { x_ = v; return 1; }
    int YSet(double v) { y_ = v; return 1; }
    int ZSet(double v) { z_ = v; return 1; }
    int GLTranslate() const;   ///< glTranslatef(x, y, z)
    int GLRotate() const;      ///< x degrees about X, then y about Y, then z about Z
    int GLScale() const;       ///< glScalef(x, y, z)

    bool operator==(const CGLPoint& o) const { return x_ == o.x_ && y_ == o.y_ && z_ == o.z_; }
    bool operator==(double v) const { return x_ == v && y_ == v && z_ == v; }
    CGLPoint& operator=(double v);
    CGLPoint& operator+=(const CGLPoint& o);
    CGLPoint& operator-=(const CGLPoint& o);
    CGLPoint& operator*=(const CGLPoint& o);
    CGLPoint& operator+=(double v);
    CGLPoint& operator-=(double v);
    CGLPoint& operator*=(double v);
    /// Divides by v; unchanged when v is 0.
    CGLPoint& operator/=(double v);
    /// Divides component-wise; unchanged when a component of o is 0.
    CGLPoint& operator/=(const CGLPoint& o);

    virtual int Move(double x, double y, double z);
    virtual int Move(const CGLPoint& p);
    virtual int MoveTo(double x, double y, double z);
    virtual int MoveTo(const CGLPoint& p);
    virtual int MoveX(double v);
    virtual int MoveY(double v);
    virtual int MoveZ(double v);
    virtual int MoveXTo(double v);
    virtual int MoveYTo(double v);
    virtual int MoveZTo(double v);
    virtual CGLPoint& MoveGet();
    virtual double MoveXGet() const;
    virtual double MoveYGet() const;
    virtual double MoveZGet() const;
    virtual int Translate(double x, double y, double z) { return Move(x, y, z); }
    virtual int Translate(const CGLPoint& p) { return Move(p); }
    virtual int TranslateTo(double x, double y, double z) { return MoveTo(x, y, z); }
    virtual int TranslateTo(const CGLPoint& p) { return MoveTo(p); }
    virtual int TranslateX(double v) { return MoveX(v); }
    virtual int TranslateY(double v) { return MoveY(v); }
    virtual int TranslateZ(double v) { return MoveZ(v); }
    virtual int TranslateXTo(double v) { return MoveXTo(v); }
    virtual int TranslateYTo(double v) { return MoveYTo(v); }
    virtual int TranslateZTo(double v) { return MoveZTo(v); }
    virtual CGLPoint& TranslateGet() { return MoveGet(); }
    virtual double TranslateXGet() const { return MoveXGet(); }
    virtual double TranslateYGet() const { return MoveYGet(); }
    virtual double TranslateZGet() const { return MoveZGet(); }

private:
    double x_ = 0, y_ = 0, z_ = 0;
};

/// A shape drawn into the caller's current OpenGL context: a placement matrix, a colour,
/// a highlight colour used while selected, visibility, and one display list holding the
/// shape's geometry in its own coordinates. The list is compiled lazily on the first draw
/// after a change of the shape's geometry; placement, colour, alpha and selection are
/// applied around the list at every draw and never force a recompilation.
/// Shapes are not copyable (a copy would share the display list).
class CGLObject {
public:
    CGLObject();
    CGLObject(const CGLObject&) = delete;
    CGLObject& operator=(const CGLObject&) = delete;
    /// Deletes the display list in the current context.
    virtual ~CGLObject();

    /// Placement: multiply on the right by a translation (nothing for a null amount).
    virtual int Move(double v);
    virtual int Move(double x, double y, double z);
    virtual int Move(const CGLPoint& p);
    /// Placement becomes the pure translation (rotation and scale lost).
    virtual int MoveTo(double v);
    virtual int MoveTo(double x, double y, double z);
    virtual int MoveTo(const CGLPoint& p);
    /// Multiply on the right by a scale (nothing for unit factors).
    virtual int Scale(double v);
    virtual int Scale(double x, double y, double z);
    virtual int Scale(const CGLPoint& p);
    /// Placement becomes the pure scale.
    virtual int ScaleTo(double v);
    virtual int ScaleTo(double x, double y, double z);
    virtual int ScaleTo(const CGLPoint& p);
    /// Apply rotateX(x), rotateY(y), rotateZ(z) in radians (nothing for null angles).
    virtual int Rotate(double x, double y, double z);
    virtual int Rotate(const CGLPoint& p);
    /// Placement becomes rotX(x) x rotY(y) x rotZ(z).
    virtual int RotateTo(double x, double y, double z);
    virtual int RotateTo(const CGLPoint& p);
    virtual int RotateX(double a) { return Rotate(a, 0, 0); }
    virtual int RotateY(double a) { return Rotate(0, a, 0); }
    virtual int RotateZ(double a) { return Rotate(0, 0, a); }
    virtual int RotateXTo(double a) { return RotateTo(a, 0, 0); }
    virtual int RotateYTo(double a) { return RotateTo(0, a, 0); }
    virtual int RotateZTo(double a) { return RotateTo(0, 0, a); }
    /// Copies the sixteen column-major values into the placement.
    virtual int SetMatrix(const mat4x4& m);
    virtual int SetMatrix(const double* m);
    const mat4x4& GetMatrix() const { return m_Matrix; }

    /// Colour setters; every form ends in ColorSet(const CGLColor&).
    virtual int ColorSet(double r, double g, double b, double a);
    /// Packed colour, red in the low byte: 0x0000FF is red.
    virtual int ColorSet(COLORREF c);
    /// Grey (v, v, v), alpha kept.
    virtual int ColorSet(double v);
    virtual int ColorSet(const CGLColor& c);
    /// A packed colour written as an integer literal (0x0000FF, 65280).
    int ColorSet(int c) { return ColorSet(static_cast<COLORREF>(c)); }
    /// The same forms for the highlight colour (green at construction).
    virtual int HLColorSet(double r, double g, double b, double a);
    virtual int HLColorSet(COLORREF c);
    virtual int HLColorSet(double v);
    virtual int HLColorSet(const CGLColor& c);
    int HLColorSet(int c) { return HLColorSet(static_cast<COLORREF>(c)); }
    virtual CGLColor& ColorGet() { return m_Color; }
    virtual CGLColor& HLColorGet() { return m_HLColor; }
    virtual int AlphaSet(double a);
    /// Alpha back to 1.
    virtual int AlphaOff();
    virtual double AlphaGet() const { return m_Color.Alpha(); }

    /// True when the shape holds a display list name in the current context.
    virtual bool DisplayListsAllocate();
    /// Recompiles the display list when the geometry changed: returns 1 when nothing was
    /// to do, 0 after compiling or when no list name could be obtained.
    virtual int DisplayListMake();
    /// Draws the shape through its display list (recompiled first when needed).
    virtual int Draw();
    /// Draws the current geometry at once, without the display list; 1 when drawn.
    virtual int DrawDirect();
    /// Selected shapes draw in the highlight colour.
    virtual int Select(bool flag);
    virtual bool IsSelected() const { return m_bSelected; }
    virtual int SetVisible(bool flag);
    virtual bool IsVisible() const { return m_bVisible; }

    /// The shape's identifier: its own address.
    std::uint64_t GetID() const { return reinterpret_cast<std::uintptr_t>(this); }
    /// How many times this shape compiled its display list (a diagnostic for callers
    /// checking that only geometry changes cost a recompilation).
    unsigned CompileCount() const { return m_nCompiles; }

    /// Slices and stacks given to quadric shapes at their construction.
    static int s_nSlices4New;
    static int s_nStacks4New;

protected:
    /// Pushes the model-view matrix, applies the placement and sets the colour; 1 on success.
    virtual int DrawStart();
    virtual void DrawTransform();
    virtual void DrawFinish();
    virtual int DrawSelection() { return 0; }
    /// Emits the kind's geometry in the shape's own coordinates (list or immediate mode).
    virtual void DrawGeometry() {}
    /// Compiles the geometry into the display list (executing it at once too when asked)
    /// and clears the rebuild mark; false, mark kept, when no list name can be obtained.
    bool CompileList(bool execute);
    /// A kind calls this whenever a parameter of its geometry changes.
    void MarkForRebuild() { m_bRebuild = true; }
    /// Sets a geometry parameter, marking for rebuild when its value changes.
    template <typename T> void ChangeGeometry(T& field, T value)
    {
        if (field != value) {
            field = value;
            MarkForRebuild();
        }
    }
    bool NeedsRebuild() const { return m_bRebuild; }

    mat4x4 m_Matrix;
    CGLColor m_Color;
    CGLColor m_HLColor;
    int m_nList = -1;
    bool m_bVisible = true;
    bool m_bSelected = false;
    bool m_bRebuild = true;
    int m_nSlices;
    int m_nStacks;

private:
    unsigned m_nCompiles = 0;
};

/// The set of shapes drawn together into the caller's current context. The scene owns
/// its shapes and deletes them when they are removed, reset or when it is destroyed.
/// Shapes are visited in no particular order.
class CGLScene {
public:
    CGLScene();
    CGLScene(const CGLScene&) = delete;
    CGLScene& operator=(const CGLScene&) = delete;
    virtual ~CGLScene();

    /// Takes ownership of the shape; adding it again keeps one entry. 0 for a null shape.
    int AddGLShape(CGLObject* shape);
    /// Removes and deletes the shape: 1, or 0 (nothing deleted) when it is not in the scene.
    int DeleteGLShape(CGLObject* shape);
    /// Select or show a shape of the scene; nothing for a shape not in it.
    void SelectGLShape(CGLObject* shape, int flag);
    void ShowGLShape(CGLObject* shape, int flag);
    /// Enables (non-zero) or disables drawing of the whole scene.
    void ShowGLShapes(int flag) { m_bDraw = flag; }
    /// Draws every shape when drawing is enabled.
    void DrawGLShapes();
    /// Gives every shape that placement.
    int SetMatrix(const mat4x4& m);
    int SetMatrix(const double* m);
    /// Deletes every shape and empties the scene.
    void ResetGLShapes();
    std::size_t GetCount() const { return m_Shapes.size(); }

private:
    /// Bucket count of the shape table.
    static constexpr std::size_t kBuckets = 512;

    int m_bDraw = 1;
    std::unordered_map<std::uint64_t, std::unique_ptr<CGLObject>> m_Shapes;
};

/// Near and far clipping planes of the current orthographic projection.
class CGLParams {
public:
    virtual ~CGLParams() = default;
    /// Reads them from the projection matrix; false when it holds no depth range.
    static bool GetClippingPlanes(double& nearZ, double& farZ);
    /// Writes them into the projection matrix and returns to model-view mode;
    /// false (nothing changed) when near equals far.
    static bool SetClippingPlanes(double nearZ, double farZ);
};

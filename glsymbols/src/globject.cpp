// CGLColor, CGLPoint and the shape base CGLObject: placement, colours, selection
// and the lazily compiled display list.
#include "lumetra/globject.h"

#include <GL/gl.h>

// Keeps each shape's placement, colours and flags, and replays its geometry from a display list
// that Draw() recompiles only while m_bRebuild is set. Draw() runs DrawStart(), which pushes the
// modelview matrix and applies placement and colour, then DisplayListMake(), glCallList() and
// DrawFinish(), which pops the matrix; DrawDirect() calls DrawGeometry() in between instead of
// using a list. The overloads of a setter funnel into one version that does the work. Drawing,
// compiling and deleting a list need a current OpenGL context.
CGLColor CGLColor::FromColorRef(COLORREF c)
{
    auto byte = [c](int shift) { return ((c >> shift) & 0xFFu) / 255.0; };
    return {byte(0), byte(8), byte(16), 1.0};
}

CGLColor& CGLColor::operator=(double x)
{
    // Alpha keeps its value; operator==(double) leaves it out of the comparison in the same way.
    c_[0] = c_[1] = c_[2] = x;
    return *this;
}

bool CGLColor::operator==(const CGLColor& o) const
{
    return c_[0] == o.c_[0] && c_[1] == o.c_[1] && c_[2] == o.c_[2] && c_[3] == o.c_[3];
}

bool CGLColor::operator==(double x) const { return c_[0] == x && c_[1] == x && c_[2] == x; }

int CGLColor::AlphaSet(double a)
{
    c_[3] = a;
    return 1;
}

void CGLColor::GLColor()
{
    for (int i = 0; i < 4; ++i)
        f_[i] = static_cast<float>(c_[i]);
    glColor4fv(f_);
    // glColor4fv takes effect without lighting and the material with it, so the colour holds in
    // both cases.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, f_);
}

int CGLPoint::GLTranslate() const
{
    glTranslatef(static_cast<float>(x_), static_cast<float>(y_), static_cast<float>(z_));
    return 1;
}

// The angles are in degrees, as glRotatef takes them, unlike those of CGLObject::Rotate(), whose
// matrix uses radians. Each call multiplies on the right, so a vertex is turned about Z first,
// then Y, then X.
int CGLPoint::GLRotate() const
{
    glRotatef(static_cast<float>(x_), 1, 0, 0);
    glRotatef(static_cast<float>(y_), 0, 1, 0);
    glRotatef(static_cast<float>(z_), 0, 0, 1);
    return 1;
}

int CGLPoint::GLScale() const
{
    glScalef(static_cast<float>(x_), static_cast<float>(y_), static_cast<float>(z_));
    return 1;
}

CGLPoint& CGLPoint::operator=(double v)
{
    x_ = y_ = z_ = v;
    return *this;
}

CGLPoint& CGLPoint::operator+=(const CGLPoint& o) { Move(o); return *this; }
CGLPoint& CGLPoint::operator-=(const CGLPoint& o) { Move(-o.x_, -o.y_, -o.z_); return *this; }

CGLPoint& CGLPoint::operator*=(const CGLPoint& o)
{
    x_ *= o.x_;
    y_ *= o.y_;
    z_ *= o.z_;
    return *this;
}

CGLPoint& CGLPoint::operator+=(double v) { Move(v, v, v); return *this; }
CGLPoint& CGLPoint::operator-=(double v) { Move(-v, -v, -v); return *this; }
CGLPoint& CGLPoint::operator*=(double v) { return *this *= CGLPoint(v, v, v); }

CGLPoint& CGLPoint::operator/=(double v)
{
    // Division by zero leaves the point as it is.
    if (v != 0)
        *this *= 1.0 / v;
    return *this;
}

CGLPoint& CGLPoint::operator/=(const CGLPoint& o)
{
    // One zero divisor leaves all three coordinates unchanged: (4, 6, 8) /= (2, 0, 2) stays (4, 6,
    // 8).
    if (o.x_ != 0 && o.y_ != 0 && o.z_ != 0) {
        x_ /= o.x_;
        y_ /= o.y_;
        z_ /= o.z_;
    }
    return *this;
}

int CGLPoint::Move(double x, double y, double z)
{
    x_ += x;
    y_ += y;
    z_ += z;
    return 1;
}

int CGLPoint::Move(const CGLPoint& p) { return Move(p.x_, p.y_, p.z_); }

int CGLPoint::MoveTo(double x, double y, double z)
{
    x_ = x;
    y_ = y;
    z_ = z;
    return 1;
}

int CGLPoint::MoveTo(const CGLPoint& p) { return MoveTo(p.x_, p.y_, p.z_); }
int CGLPoint::MoveX(double v) { return Move(v, 0, 0); }
int CGLPoint::MoveY(double v) { return Move(0, v, 0); }
int CGLPoint::MoveZ(double v) { return Move(0, 0, v); }
int CGLPoint::MoveXTo(double v) { return XSet(v); }
int CGLPoint::MoveYTo(double v) { return YSet(v); }
int CGLPoint::MoveZTo(double v) { return ZSet(v); }
CGLPoint& CGLPoint::MoveGet() { return *this; }
double CGLPoint::MoveXGet() const { return x_; }
double CGLPoint::MoveYGet() const { return y_; }
double CGLPoint::MoveZGet() const { return z_; }

// The constructor copies these defaults, so a change applies to shapes made afterwards and not to
// existing ones.
int CGLObject::s_nSlices4New = 128;
int CGLObject::s_nStacks4New = 8;

CGLObject::CGLObject()
    : m_HLColor(CGLColor::FromColorRef(0x00FF00)),
      m_nSlices(s_nSlices4New),
      m_nStacks(s_nStacks4New)
{
}

CGLObject::~CGLObject()
{
    // A failed allocation stores -1, so only a positive name is released.
    if (m_nList > 0)
        glDeleteLists(static_cast<GLuint>(m_nList), 1);
}

int CGLObject::Move(double v) { return Move(v, v, v); }

// The translation is multiplied on the right and so follows the shape's own axes and scale: after
// Scale(2), Move(1, 0, 0) shifts it by 2 units in the surrounding space. A zero move avoids a
// needless rebuild.
int CGLObject::Move(double x, double y, double z)
{
    if (x != 0 || y != 0 || z != 0) {
        MarkForRebuild();
        m_Matrix.translate(x, y, z);
    }
    return 1;
}

int CGLObject::Move(const CGLPoint& p) { return Move(p.X(), p.Y(), p.Z()); }
int CGLObject::MoveTo(double v) { return MoveTo(v, v, v); }

// Loads a fresh matrix, so earlier rotation and scale are lost along with the old position;
// ScaleTo() and RotateTo() likewise discard what was there.
int CGLObject::MoveTo(double x, double y, double z)
{
    MarkForRebuild();
    m_Matrix.loadTranslate(x, y, z);
    return 1;
}

int CGLObject::MoveTo(const CGLPoint& p) { return MoveTo(p.X(), p.Y(), p.Z()); }
int CGLObject::Scale(double v) { return Scale(v, v, v); }

int CGLObject::Scale(double x, double y, double z)
{
    if (x != 1 || y != 1 || z != 1) {
        MarkForRebuild();
        m_Matrix.scale(x, y, z);
    }
    return 1;
}

int CGLObject::Scale(const CGLPoint& p) { return Scale(p.X(), p.Y(), p.Z()); }
int CGLObject::ScaleTo(double v) { return ScaleTo(v, v, v); }

int CGLObject::ScaleTo(double x, double y, double z)
{
    MarkForRebuild();
    m_Matrix.loadScale(x, y, z);
    return 1;
}

int CGLObject::ScaleTo(const CGLPoint& p) { return ScaleTo(p.X(), p.Y(), p.Z()); }

int CGLObject::Rotate(double x, double y, double z)
{
    if (x != 0 || y != 0 || z != 0) {
        MarkForRebuild();
        // The angles are in radians, and as each factor goes on the right, the geometry is turned
        // about Z first and about X last.
        m_Matrix.rotateX(x).rotateY(y).rotateZ(z);
    }
    return 1;
}

int CGLObject::Rotate(const CGLPoint& p) { return Rotate(p.X(), p.Y(), p.Z()); }

int CGLObject::RotateTo(double x, double y, double z)
{
    MarkForRebuild();
    m_Matrix.loadRotateX(x).rotateY(y).rotateZ(z);
    return 1;
}

int CGLObject::RotateTo(const CGLPoint& p) { return RotateTo(p.X(), p.Y(), p.Z()); }

int CGLObject::SetMatrix(const mat4x4& m)
{
    // The list stays valid without a rebuild mark, because DrawStart() applies this matrix outside
    // it.
    m_Matrix = m;
    return 1;
}

int CGLObject::SetMatrix(const double* m)
{
    if (m == nullptr)
        return 0;
    // m is column-major as in OpenGL, with the translation in m[12] to m[14].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            m_Matrix.set(c, r, m[4 * c + r]);
    return 1;
}

int CGLObject::ColorSet(double r, double g, double b, double a) { return ColorSet(CGLColor(r, g, b, a)); }
int CGLObject::ColorSet(COLORREF c) { return ColorSet(CGLColor::FromColorRef(c)); }
// The grey takes over the current alpha, whereas the COLORREF overload resets alpha to 1.
int CGLObject::ColorSet(double v) { return ColorSet(CGLColor(v, v, v, m_Color.Alpha())); }

int CGLObject::ColorSet(const CGLColor& c)
{
    if (m_Color != c) {
        MarkForRebuild();
        m_Color = c;
    }
    return 1;
}

int CGLObject::HLColorSet(double r, double g, double b, double a) { return HLColorSet(CGLColor(r, g, b, a)); }
int CGLObject::HLColorSet(COLORREF c) { return HLColorSet(CGLColor::FromColorRef(c)); }
int CGLObject::HLColorSet(double v) { return HLColorSet(CGLColor(v, v, v, m_HLColor.Alpha())); }

int CGLObject::HLColorSet(const CGLColor& c)
{
    if (m_HLColor != c) {
        MarkForRebuild();
        m_HLColor = c;
    }
    return 1;
}

int CGLObject::AlphaSet(double a)
{
    if (a != m_Color.Alpha())
        MarkForRebuild();
    return m_Color.AlphaSet(a);
}
int CGLObject::AlphaOff() { return m_Color.AlphaSet(1.0); }

bool CGLObject::DisplayListsAllocate()
{
    // glIsList also rules out a name that the current context does not know; a new one is then
    // generated.
    if (m_nList > 0 && glIsList(static_cast<GLuint>(m_nList)))
        return true;
    const GLuint name = glGenLists(1);
    m_nList = name == 0 ? -1 : static_cast<int>(name);
    return m_nList != -1;
}

// Returns 1 when the list was already up to date and 0 when a compile was attempted, whether or
// not it succeeded.
int CGLObject::DisplayListMake()
{
    if (!m_bRebuild)
        return 1;
    CompileList(false);
    return 0;
}

// The rebuild flag is cleared only after a list has been recorded, so a failed allocation is tried
// again on the next Draw(). DrawGeometry() must not compile a list of its own, as OpenGL does not
// allow one glNewList inside another.
bool CGLObject::CompileList(bool execute)
{
    if (!DisplayListsAllocate())
        return false;
    glNewList(static_cast<GLuint>(m_nList), execute ? GL_COMPILE_AND_EXECUTE : GL_COMPILE);
    DrawGeometry();
    glEndList();
    m_bRebuild = false;
    ++m_nCompiles;
    return true;
}

int CGLObject::Draw()
{
    if (!m_bVisible || DrawStart() != 1)
        return 1;
    DisplayListMake();
    // Without an up-to-date list nothing is drawn, but DrawFinish() still has to pop the matrix
    // that DrawStart() pushed.
    if (m_nList >= 0 && !m_bRebuild)
        glCallList(static_cast<GLuint>(m_nList));
    DrawFinish();
    return 1;
}

int CGLObject::DrawDirect()
{
    // A hidden shape gives 0 here, while Draw() returns 1 for it.
    if (!m_bVisible || DrawStart() != 1)
        return 0;
    DrawGeometry();
    DrawFinish();
    return 1;
}

int CGLObject::Select(bool flag)
{
    if (flag != m_bSelected) {
        m_bSelected = flag;
        MarkForRebuild();
    }
    return 1;
}

int CGLObject::SetVisible(bool flag)
{
    m_bVisible = flag;
    return 1;
}

// Each successful call needs one DrawFinish(), or the matrix stack fills up. An override that
// returns anything but 1 must leave nothing pushed, since the callers then skip DrawFinish().
int CGLObject::DrawStart()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    DrawTransform();
    (m_bSelected ? m_HLColor : m_Color).GLColor();
    return 1;
}

void CGLObject::DrawTransform() { glMultMatrixd(m_Matrix); }

void CGLObject::DrawFinish()
{
    // The mode is set again because glPopMatrix acts on the current stack and the geometry may
    // have selected another.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

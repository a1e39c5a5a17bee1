// Lumetra's composite shapes: the group of owned members, the axis symbol built
// from three arrows and a cube, and the box itself.
#include "box.h"
#include "lumetra/glshapes.h"

#include <GL/gl.h>

#include <numbers>

// Draws several shapes as one: the group's matrix is in force while each member multiplies in its
// own, so moving the group moves them together. The group owns its members and passes colours and
// selection down to them; they keep their own display lists and the group compiles none. The axis
// symbol is such a group, and the box supplies the cube at its origin.
CGLGroup::~CGLGroup() = default;

// Takes ownership and returns the member's index, counted from 0, or -1 for null.
int CGLGroup::Add(CGLObject* shape)
{
    if (shape == nullptr)
        return -1;
    m_Members.emplace_back(shape);
    return static_cast<int>(m_Members.size()) - 1;
}

int CGLGroup::ColorSet(const CGLColor& c)
{
    for (auto& member : m_Members)
        member->ColorSet(c);
    return CGLObject::ColorSet(c);
}

int CGLGroup::HLColorSet(const CGLColor& c)
{
    for (auto& member : m_Members)
        member->HLColorSet(c);
    return CGLObject::HLColorSet(c);
}

int CGLGroup::DisplayListMake()
{
    for (auto& member : m_Members)
        member->DisplayListMake();
    return 1;
}

int CGLGroup::Draw()
{
    if (!m_bVisible || DrawStart() != 1)
        return 1;
    for (auto& member : m_Members)
        member->Draw();
    DrawFinish();
    return 1;
}

int CGLGroup::DrawDirect()
{
    if (!m_bVisible || DrawStart() != 1)
        return 0;
    for (auto& member : m_Members)
        member->DrawDirect();
    DrawFinish();
    return 1;
}

int CGLGroup::Select(bool flag)
{
    for (auto& member : m_Members)
        member->Select(flag);
    return 1;
}

CGLAxis::CGLAxis(double length, double radius, bool lite)
{
    auto* x = new CGLArrow(length, radius, lite, 1, 0.8, 0.4);
    // A quarter turn in radians that takes +Z to +X; the one below takes +Z to +Y, and the third
    // arrow stays unturned.
    x->RotateY(std::numbers::pi / 2);
    Add(x);
    auto* y = new CGLArrow(length, radius, lite, 2, 0.8, 0.4);
    y->RotateX(-std::numbers::pi / 2);
    Add(y);
    Add(new CGLArrow(length, radius, lite, 3, 0.8, 0.4));
    Add(new CGLCube(radius));
}

void CGLBox::DrawGeometry()
{
    const double x = m_dX / 2, y = m_dY / 2, z = m_dZ / 2;
    struct Face {
        double n[3];
        double v[4][3];
    };
    // Each face lists its corners counter-clockwise as seen from outside, which OpenGL takes as
    // the front by default; face culling depends on that order.
    const Face faces[6] = {
        {{0, 0, 1}, {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}}},
        {{0, 0, -1}, {{-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z}}},
        {{0, 1, 0}, {{-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}}},
        {{0, -1, 0}, {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}}},
        {{1, 0, 0}, {{x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}}},
        {{-1, 0, 0}, {{-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}}},
    };
    glBegin(GL_QUADS);
    for (const Face& f : faces) {
        glNormal3dv(f.n);
        for (const auto& v : f.v)
            glVertex3dv(v);
    }
    glEnd();
}

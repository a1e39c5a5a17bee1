// The GLU quadric shapes of Lumetra: arrows, cylinders, cones and spheres.
#include "lumetra/glshapes.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

/// Facets of arrow heads and disks in line ("lite") mode, where a coarse outline suffices.
constexpr int kLiteSlices = 4;
constexpr int kLiteStacks = 2;

/// A disk of the given radius facing -Z (inside) or +Z (outside).
void drawDisk(GLUquadric* q, double radius, int slices, bool outside)
{
    // The orientation stays set on the quadric after this returns, so a caller must choose
    // GLU_OUTSIDE again before its next cylinder.
    gluQuadricOrientation(q, outside ? GLU_OUTSIDE : GLU_INSIDE);
    gluDisk(q, 0, radius, slices, 1);
}

} // namespace

CGLQuadric::CGLQuadric() : m_pQuadric(gluNewQuadric()) {}

// The quadric belongs to this object from constructor to destructor. gluNewQuadric returns null
// when memory runs out, which is why the draw methods test m_pQuadric first.
CGLQuadric::~CGLQuadric()
{
    if (m_pQuadric != nullptr)
        gluDeleteQuadric(m_pQuadric);
}

CGLArrow::CGLArrow(double length, double radius, bool lite, int heads, double fracLength, double fracRadius)
    : m_dLength(length),
      m_dRadius(radius),
      m_bLite(lite),
      m_nHeads(heads),
      m_dFracLength(fracLength),
      m_dFracRadius(fracRadius)
{
}

void CGLArrow::SetLength(double length) { m_dLength = length; }
void CGLArrow::SetRadius(double radius) { m_dRadius = radius; }
void CGLArrow::SetFracLength(double frac) { m_dFracLength = frac; }
void CGLArrow::SetFracRadius(double frac) { m_dFracRadius = frac; }
void CGLArrow::SetArrowNum(int heads) { m_nHeads = heads; }
void CGLArrow::SetLite(bool lite) { m_bLite = lite; }

void CGLArrow::DrawArrow()
{
    if (m_pQuadric == nullptr)
        return;
    // The arrow's own colour, opaque, goes with its geometry: unlit, it shows that colour
    // whether selected or not; lit, the material set at each draw (the highlight colour when
    // selected) colours it.
    glColor3d(m_Color.Red(), m_Color.Green(), m_Color.Blue());
    glPushMatrix();
    // The fraction splits the length between shaft and head: length 10 with fraction 0.7 gives a
    // shaft of 7 and a head length of 3.
    const double shaft = m_dLength * m_dFracLength;
    DrawShaft(shaft);
    glTranslated(0, 0, shaft);
    DrawHeads((1 - m_dFracLength) * m_dLength);
    // Drops the shift to the shaft's end and also the shifts DrawHeads leaves behind between its
    // heads.
    glPopMatrix();
}

void CGLArrow::DrawShaft(double length)
{
    // In lite mode the shaft is a bare line, so neither the radius nor the quadric is used.
    if (m_bLite) {
        glBegin(GL_LINES);
        glVertex3d(0, 0, 0);
        glVertex3d(0, 0, length);
        glEnd();
        return;
    }
    // The shaft's radius is a fraction of the head's: 2 and 0.5 give 1.
    const double r = m_dRadius * m_dFracRadius;
    gluQuadricOrientation(m_pQuadric, GLU_OUTSIDE);
    gluCylinder(m_pQuadric, r, r, length, m_nSlices, m_nStacks);
    drawDisk(m_pQuadric, r, m_nSlices, false);
    glPushMatrix();
    glTranslated(0, 0, length);
    drawDisk(m_pQuadric, r, m_nSlices, true);
    glPopMatrix();
}

void CGLArrow::DrawHeads(double headLength)
{
    const int slices = m_bLite ? kLiteSlices : m_nSlices;
    const int stacks = m_bLite ? kLiteStacks : m_nStacks;
    for (int i = 0; i < m_nHeads; ++i) {
        // The last head runs to a point at full height. Those before it are frustums of half the
        // height, narrowing to half the radius, so two heads of length 3 take 1.5 and then 3. With
        // no heads the loop draws nothing.
        const bool last = i == m_nHeads - 1;
        const double height = last ? headLength : headLength * 0.5;
        gluQuadricOrientation(m_pQuadric, GLU_OUTSIDE);
        gluCylinder(m_pQuadric, m_dRadius, last ? 0.0 : m_dRadius * 0.5, height, slices, stacks);
        drawDisk(m_pQuadric, m_dRadius, slices, false);
        // Each further head starts where the frustum before it ended; the caller's matrix pop
        // undoes these moves.
        if (!last)
            glTranslated(0, 0, height);
    }
}

CGLCylinder::CGLCylinder(double radius, double height, bool closed)
    : CGLCylinder(radius, radius, height, closed)
{
}

CGLCylinder::CGLCylinder(double base, double top, double height, bool closed)
    : m_dBase(base), m_dTop(top), m_dHeight(height), m_bClosed(closed)
{
}

void CGLCylinder::DrawGeometry()
{
    if (m_pQuadric == nullptr)
        return;
    // Must be set at each draw: a closed cone ends with its base disk, which leaves the quadric at
    // GLU_INSIDE.
    gluQuadricOrientation(m_pQuadric, GLU_OUTSIDE);
    gluCylinder(m_pQuadric, m_dBase, m_dTop, m_dHeight, m_nSlices, m_nStacks);
    if (!m_bClosed)
        return;
    // An end of radius 0 is already a point and gets no cap, so a closed cone has a base disk
    // only.
    if (m_dBase > 0)
        drawDisk(m_pQuadric, m_dBase, m_nSlices, false);
    if (m_dTop > 0) {
        glPushMatrix();
        glTranslated(0, 0, m_dHeight);
        drawDisk(m_pQuadric, m_dTop, m_nSlices, true);
        glPopMatrix();
    }
}

// A top radius of 0 makes the inherited cylinder taper to its tip at z = height.
CGLCone::CGLCone(double radius, double height, bool closed) : CGLCylinder(radius, 0.0, height, closed) {}

CGLCone::CGLCone(double base, double top, double height, bool closed) : CGLCylinder(base, top, height, closed) {}

CGLSphere::CGLSphere(double radius) : m_dRadius(radius) {}

void CGLSphere::DrawGeometry()
{
    if (m_pQuadric == nullptr)
        return;
    gluQuadricOrientation(m_pQuadric, GLU_OUTSIDE);
    gluSphere(m_pQuadric, m_dRadius, m_nSlices, m_nStacks);
}

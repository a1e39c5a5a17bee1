// Lumetra's polyline: an owned list of vertices drawn as one line strip, through its
// display list or at once while the vertices changed.
#include "lumetra/glshapes.h"

#include <GL/gl.h>

bool GLVertexStrip::Add(CGLPoint* p)
{
    if (p == nullptr)
        return false;
    m_Points.emplace_back(p);
    return true;
}

void GLVertexStrip::Draw() const
{
    if (m_Points.empty())
        return;
    glBegin(GL_LINE_STRIP);
    for (const auto& p : m_Points)
        glVertex3d(p->X(), p->Y(), p->Z());
    glEnd();
}

bool CGLPolyline::InitVertex()
{
    m_Vertices.Clear();
    MarkForRebuild();
    return true;
}

bool CGLPolyline::AddVertex(double x, double y, double z) { return AddVertex(new CGLPoint(x, y, z)); }
bool CGLPolyline::AddVertex(const CGLPoint& p) { return AddVertex(new CGLPoint(p)); }

bool CGLPolyline::AddVertex(CGLPoint* p)
{
    if (!m_Vertices.Add(p))
        return false;
    MarkForRebuild();
    return true;
}

bool CGLPolyline::AddVertex(int count, const double* xyz)
{
    if (xyz == nullptr && count > 0)
        return false;
    for (int i = 0; i < count; ++i)
        if (!AddVertex(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]))
            return false;
    return true;
}

void CGLPolyline::DrawGeometry()
{
    glColor3d(m_Color.Red(), m_Color.Green(), m_Color.Blue());
    m_Vertices.Draw();
}

int CGLPolyline::DrawDirect()
{
    // Without vertices there is nothing to draw, and the list keeps its mark so that the
    // next Draw does not show the strip the vertices were deleted from.
    if (!NeedsRebuild() || m_Vertices.Count() == 0 || !IsVisible() || DrawStart() != 1)
        return 0;
    if (!CompileList(true))
        DrawGeometry();
    DrawFinish();
    return 1;
}

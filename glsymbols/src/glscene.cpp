// CGLScene, the owning set of shapes drawn together, and CGLParams, the
// clipping planes of the current projection.
#include "lumetra/globject.h"

#include <GL/gl.h>

// Keeps shapes in a map keyed by address, draws them together and destroys them on removal or with
// the scene. Adding a shape hands over its ownership; the other methods look a pointer up by its
// address alone, so one that is not in the scene is ignored. The clipping-plane functions work on
// OpenGL's projection matrix and undo each other for an orthographic projection.
CGLScene::CGLScene() : m_Shapes(kBuckets) {}

CGLScene::~CGLScene() { ResetGLShapes(); }

int CGLScene::AddGLShape(CGLObject* shape)
{
    if (shape == nullptr)
        return 0;
    auto [it, inserted] = m_Shapes.try_emplace(shape->GetID());
    // A shape already present must not get a second owner, so adding it again changes nothing and
    // still returns 1.
    if (inserted)
        it->second.reset(shape);
    return 1;
}

int CGLScene::DeleteGLShape(CGLObject* shape)
{
    const auto it = m_Shapes.find(reinterpret_cast<std::uintptr_t>(shape));
    if (it == m_Shapes.end())
        return 0;
    // This destroys the shape, so the caller's pointer must not be used afterwards.
    m_Shapes.erase(it);
    return 1;
}

void CGLScene::SelectGLShape(CGLObject* shape, int flag)
{
    const auto it = m_Shapes.find(reinterpret_cast<std::uintptr_t>(shape));
    if (it != m_Shapes.end())
        it->second->Select(flag != 0);
}

void CGLScene::ShowGLShape(CGLObject* shape, int flag)
{
    const auto it = m_Shapes.find(reinterpret_cast<std::uintptr_t>(shape));
    if (it != m_Shapes.end())
        it->second->SetVisible(flag != 0);
}

void CGLScene::DrawGLShapes()
{
    if (!m_bDraw)
        return;
    for (auto& entry : m_Shapes)
        entry.second->Draw();
}

int CGLScene::SetMatrix(const mat4x4& m)
{
    for (auto& entry : m_Shapes)
        entry.second->SetMatrix(m);
    return 1;
}

int CGLScene::SetMatrix(const double* m)
{
    if (m == nullptr)
        return 0;
    for (auto& entry : m_Shapes)
        entry.second->SetMatrix(m);
    return 1;
}

void CGLScene::ResetGLShapes() { m_Shapes.clear(); }

bool CGLParams::GetClippingPlanes(double& nearZ, double& farZ)
{
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    if (p[10] == 0)
        return false;
    // Solves p[10] = -2 / (far - near) and p[14] = -(far + near) / (far - near): planes 1 and 5
    // give -0.5 and -1.5, from which near = -0.5 / -0.5 = 1 and far = 1 + 4 = 5.
    nearZ = (p[14] + 1) / p[10];
    farZ = nearZ - 2 / p[10];
    return true;
}

bool CGLParams::SetClippingPlanes(double nearZ, double farZ)
{
    if (farZ == nearZ)
        return false;
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    p[10] = -2 / (farZ - nearZ);
    p[14] = -(farZ + nearZ) / (farZ - nearZ);
    // Only the two depth terms differ from the matrix just read. The mode ends as GL_MODELVIEW,
    // whatever it was before.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMultMatrixd(p);
    glMatrixMode(GL_MODELVIEW);
    return true;
}

// The belt link's drawing over the CAD view: a belt shape around the two pulleys found at
// the ends of its marked entities, placed again when a pulley moves.
#include "addin/linksloads/anchored_shape.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/services/displaylist.h"
#include "addin/services/model_context.h"
#include "lumetra/glshapes.h"

namespace torvik_10102006 {

namespace {

// Points per turn of a pulley's arc.
constexpr int kBeltQuality = 36;

CTvkPoint3d PointOf(const std::array<double, 3>& p) { return CTvkPoint3d(p[0], p[1], p[2]); }

}  // namespace

bool CCourroieData::ReadPulleys(CTvkPoint3d& a, CTvkPoint3d& b, CTvkVector3d& u)
{
  std::wstring component1, component2;
  ICadAssembly* assembly = ActiveAssembly();
  AttachmentPoints points;
  if (assembly == nullptr || m_names.size() < 2 || !OwnerComponents(component1, component2) ||
      !assembly->GetAttachmentPoints(component1, component2, m_names[0], m_names[1], points)) {
    // No belt until a verification finds the pulleys again; the drawing flag stays the
    // page's alone.
    m_belt.reset();
    return false;
  }
  a = PointOf(points.a);
  b = PointOf(points.b);
  u = CTvkVector3d(points.direction[0], points.direction[1], points.direction[2]);
  return true;
}

void CCourroieData::PlaceBelt(const CTvkPoint3d& a, const CTvkPoint3d& b, const CTvkVector3d& u)
{
  CTvkVector3d x = b - a;
  CTvkVector3d z = u;
  if (!x.Normalize() || !z.Normalize()) return;
  const CTvkVector3d y = z.CrossProduct(x);
  m_belt->SetMatrix(FrameMatrix(x, y, z, a).data());
}

void CCourroieData::BuildRepresentation()
{
  if (m_nDrawing == 0) return;
  m_belt.reset();
  std::wstring component1, component2;
  if (!OwnerComponents(component1, component2) || m_names.size() < 2) return;
  CTvkPoint3d a, b;
  CTvkVector3d u;
  if (!ReadPulleys(a, b, u)) return;
  m_belt = std::make_unique<CGLBelt>(m_dRadius1, m_dRadius2, (b - a).GetLength());
  m_belt->AddVertex(a.x, a.y, a.z);
  m_belt->AddVertex(b.x, b.y, b.z);
  m_belt->SetBType(m_nType);
  m_belt->SetQuality(kBeltQuality);
  const CMechanism* mechanism = CurrentModelContext().mechanism;
  m_belt->SetShadedMode(mechanism != nullptr ? mechanism->GetViewValue() : 1);
  PlaceBelt(a, b, u);
  // The next drawing places the belt on the pulleys as they are then.
  m_lastA = CTvkPoint3d();
  m_lastB = CTvkPoint3d();
}

void CCourroieData::DrawRepresentation(COLORREF colour, BOOL highlighted, int position)
{
  (void)colour, (void)position;
  if (m_nDrawing == 0 || !COptions::GetShowFlexibleWire() || !m_belt) return;
  CTvkPoint3d a, b;
  CTvkVector3d u;
  if (!ReadPulleys(a, b, u)) return;
  if (AnchorsMoved(a, b, m_lastA, m_lastB)) {
    m_belt->InitVertex();
    m_belt->AddVertex(a.x, a.y, a.z);
    m_belt->AddVertex(b.x, b.y, b.z);
    m_belt->SetEntraxe((b - a).GetLength());
    PlaceBelt(a, b, u);
    m_lastA = a;
    m_lastB = b;
  }
  m_belt->ColorSet(static_cast<COLORREF>(highlighted ? kAnchoredHighlight : static_cast<COLORREF>(m_nColour)));
  if (HasCurrentGLContext()) m_belt->Draw();
}

}  // namespace torvik_10102006

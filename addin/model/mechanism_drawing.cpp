// The mechanism over the CAD view: on every repaint each object rebuilds its symbol, the
// scene's shapes are drawn with the model, then the symbols over it (depth cleared,
// lighting off) so that they show through the solids: the general frame, parts' and links'
// frame triads, loads' arrows, the chains, and the open dialog's overlay.
#include "addin/services/model_context.h"
#include "addin/services/utility.h"
#include "addin/model/cycle.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "lumetra/globject.h"

#include <GL/gl.h>

#include <cmath>

namespace torvik_10102006 {

namespace {

// Builds and draws the symbols of the mechanism and its objects. DrawAll has parts, links, loads
// and trajectories build their symbols, then passes to DrawOverlay, which renders each family
// according to the display switches. Display lists are made on first use: a Render that finds none
// has it created before drawing. Sizes come from the current mechanism through SymbolLength and
// are built into matrices or arrows, so they have to be refreshed when the symbol size changes.
constexpr double kTinyLength = 1e-6;
// The general frame is drawn at 1.5 symbol lengths.
constexpr double kFrameScale = 1.5;

// Without a current mechanism the length is 0, which parts and loads treat as too small to draw
// with.
double SymbolLength()
{
  const CMechanism* mechanism = CurrentModelContext().mechanism;
  return mechanism != nullptr ? mechanism->GetSymbolLength() : 0.0;
}

bool Highlighted(const CTvkObject& object)
{
  // Only the bit of value 2 counts: flags 2 and 3 are highlighted, 1 and 4 are not.
  return (object.GetDisplayFlags() & 2u) != 0;
}

void RenderAll(CTvkCollection& collection, int position)
{
  for (int i = 0; i < collection.GetCount(); ++i) collection.GetAt(i)->Render(position);
}

}  // namespace

// ---- parts: the frame triad at the frame point, carried by the placement ----

void CPart::CreateDisplayList()
{
  // The list holds no length; UpdateDisplay puts it into the matrix, so a new symbol size needs a
  // new matrix but not a new list.
  m_pDisplayList = std::make_unique<CDisplayList>();
  CTvkModelUtility::DrawFrame(*m_pDisplayList);
}

void CPart::UpdateDisplay()
{
  if (!m_pDisplayList) CreateDisplayList();
  const double length = SymbolLength();
  // A near-zero length would flatten the triad to a point; the list keeps the matrix it had.
  if (std::fabs(length) < kTinyLength) return;
  Matrix16 frame = IdentityMatrix();
  for (int c = 0; c < 3; ++c) {
    CTvkVector3d row;
    m_frameMatrix.GetVector(c, row);
    // Each axis fills one group of four elements and the origin goes into 12 to 14: component 2 of
    // axis 1 lands in element 6.
    for (int r = 0; r < 3; ++r) frame[static_cast<std::size_t>(c * 4 + r)] = row[r] * length;
    frame[static_cast<std::size_t>(12 + c)] = m_framePoint[c];
  }
  // The placement stays unscaled. With the length in it as well, the frame point's distance from
  // the part's origin would be scaled along with the triad.
  Matrix16 placement = IdentityMatrix();
  CTvkMatrix3x3 rotation;
  CTvkVector3d translation;
  m_placement.GetTransformation(rotation);
  m_placement.GetTranslation(translation);
  for (int c = 0; c < 3; ++c) {
    CTvkVector3d row;
    rotation.GetVector(c, row);
    for (int r = 0; r < 3; ++r) placement[static_cast<std::size_t>(c * 4 + r)] = row[r];
    placement[static_cast<std::size_t>(12 + c)] = translation[c];
  }
  m_pDisplayList->SetMatrix(MultiplyMatrix(placement, frame));
}

void CPart::Render(int position)
{
  CTvkObject::Render(position);
  if (!IsActive() || !IsVisible()) return;
  // No second test is needed before drawing, because UpdateDisplay creates the list before it can
  // return early.
  if (!m_pDisplayList) UpdateDisplay();
  m_pDisplayList->DrawPacked(m_colour, Highlighted(*this));
}

// ---- links: the frame triad of the ideal frame ----

void CLink::CreateDisplayList()
{
  m_pDisplayList = std::make_unique<CDisplayList>();
  CTvkModelUtility::DrawFrame(*m_pDisplayList);
  // The matrix is copied from m_symbol only here, so a later change of m_symbol does not reach the
  // list through this method.
  m_pDisplayList->SetMatrix(m_symbol);
}

void CLink::BuildSymbol(int position)
{
  CTvkObject::BuildSymbol(position);
  if (IsActive() && m_pData) m_pData->DrawRepresentation(m_colour, Highlighted(*this), position);
}

void CLink::Render(int position)
{
  CTvkObject::Render(position);
  if (!IsActive() || !IsVisible()) return;
  if (!m_pDisplayList) UpdateDisplay();
  if (m_pDisplayList) m_pDisplayList->DrawPacked(m_colour, Highlighted(*this));
}

// ---- loads: the kind's arrows ----

void CLoad::CreateDisplayList()
{
  // Emptied first, so that a tiny length or absent data leaves no outdated arrows; Render then
  // finds both lists empty and tries again next time.
  for (auto& list : m_lists) list.reset();
  const double length = SymbolLength();
  if (std::fabs(length) >= kTinyLength && m_pData) m_pData->BuildDisplayLists(m_lists, length);
}

void CLoad::BuildSymbol(int position)
{
  CTvkObject::BuildSymbol(position);
  if (IsActive() && m_pData) m_pData->DrawRepresentation(m_colour, Highlighted(*this), position);
}

void CLoad::Render(int position)
{
  CTvkObject::Render(position);
  if (!IsActive() || !IsVisible() || !m_pData) return;
  // A load read from a document has its arrows built on its first drawing.
  if (!m_lists[0] && !m_lists[1]) CreateDisplayList();
  // Tested again because the creation above may have left both lists empty.
  if (m_lists[0] || m_lists[1]) m_pData->DrawDisplayLists(m_lists, Highlighted(*this), m_colour);
}

// ---- the mechanism ----

CGLScene& CMechanism::GetScene()
{
  // Created at the first request; DrawAll tests the pointer itself and so does not create a scene
  // just to repaint.
  if (!m_pScene) m_pScene = std::make_unique<CGLScene>();
  return *m_pScene;
}

void CMechanism::CreateDisplayList()
{
  m_pFrameList = std::make_unique<CDisplayList>();
  CTvkModelUtility::DrawFrame(*m_pFrameList);
}

void CMechanism::UpdateDisplay()
{
  if (!m_pFrameList) CreateDisplayList();
  Matrix16 scale = IdentityMatrix();
  // Elements 0, 5 and 10 are the diagonal: a symbol length of 10 gives axes scaled by 15. No
  // translation is set, so the general frame stays at the origin.
  scale[0] = scale[5] = scale[10] = kFrameScale * GetSymbolLength();
  m_pFrameList->SetMatrix(scale);
}

void CMechanism::Render(int position)
{
  CTvkObject::Render(position);
  if (!IsVisible()) return;
  if (!m_pFrameList) UpdateDisplay();
  m_pFrameList->DrawPacked(m_colour, Highlighted(*this));
}

void CMechanism::SetSymbolSize(double percent)
{
  m_dSymbolSize = percent;
  // Needed because the old length is still held in the matrices and in the loads' arrows.
  RefreshAll();
}

// Returns the former setting so that a caller can restore it, and does not redraw; the two setters
// below work the same way.
BOOL CMechanism::SetShowSymbols(BOOL on)
{
  const BOOL previous = m_nShowSymbols;
  m_nShowSymbols = on;
  return previous;
}

BOOL CMechanism::SetDisplayFlagB(BOOL on)
{
  const BOOL previous = m_nSecondDisplay;
  m_nSecondDisplay = on;
  return previous;
}

BOOL CMechanism::SetShowTrajectories(BOOL on)
{
  const BOOL previous = m_nShowTrajectories;
  m_nShowTrajectories = on;
  return previous;
}

void CMechanism::DrawAll(int viewValue, IDialogOverlay* dialog)
{
  // Loads and trajectories are verified only when the view value differs from the last one drawn,
  // so plain repaints skip that work.
  const bool verify = viewValue != m_nViewValue;
  if (verify) m_nViewValue = viewValue;
  for (int i = 0; i < m_parts.GetCount(); ++i) m_parts.GetAt(i)->BuildSymbol(-1);
  for (int i = 0; i < m_links.GetCount(); ++i) m_links.GetAt(i)->BuildSymbol(-1);
  for (int i = 0; i < m_loads.GetCount(); ++i) {
    CTvkObject* load = m_loads.GetAt(i);
    if (verify) load->Verify();
    // Comes after Verify, so that the symbol is built from the verified load.
    load->BuildSymbol(-1);
  }
  for (int i = 0; i < m_trajectories.GetCount(); ++i) {
    CTvkObject* trajectory = m_trajectories.GetAt(i);
    if (verify) trajectory->Verify();
    trajectory->BuildSymbol(m_nShownPosition);
  }
  // Without a current GL context only the direct GL calls are skipped; the symbols are still built
  // and the dialog is still called.
  if (m_pScene && HasCurrentGLContext()) m_pScene->DrawGLShapes();
  if (dialog != nullptr) dialog->BuildOverlay();
  DrawOverlay(dialog);
}

void CMechanism::DrawOverlay(IDialogOverlay* dialog)
{
  if (HasCurrentGLContext()) {
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
  }
  // Stands at -1 unless a given position is to be shown; trajectories and chains receive it, while
  // the other objects are rendered with -1.
  const int position = m_nShowGivenPosition ? m_nShownPosition : -1;
  // Trajectories depend on valid results and their own switch, so they still appear when the
  // symbols are hidden or their size is 0.
  if (m_bResultsValid && m_nShowTrajectories) RenderAll(m_trajectories, position);
  if (m_dSymbolSize > 0.0 && m_nShowSymbols) {
    Render(-1);
    RenderAll(m_parts, -1);
    RenderAll(m_links, -1);
    RenderAll(m_loads, -1);
    RenderAll(m_cycles, position);
  }
  if (dialog != nullptr) dialog->DrawOverlay();
}

// ---- chains: their polyline in the chains' colour ----

void CCycle::Render(int position)
{
  CTvkObject::Render(position);
  if (!IsActive() || !IsVisible()) return;
  // At a given position the links may have moved, so the polyline is built again on each drawing;
  // at -1 the stored one is used.
  if (position != -1) BuildPolyline();
  if (m_polyline.empty()) return;
  std::vector<std::array<double, 3>> points;
  points.reserve(m_polyline.size());
  for (const CTvkPoint3d& p : m_polyline) points.push_back({p.x, p.y, p.z});
  DrawLineStrip(points, COptions::GetChainColour(), Highlighted(*this), static_cast<int>(points.size()));
}

}  // namespace torvik_10102006

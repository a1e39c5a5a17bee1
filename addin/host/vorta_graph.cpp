// The structure graph window of a tab: its records and the builder that fills it from the
// mechanism; opening and closing the window with the tree. The window is given copies of the
// objects' own records, so that an object deleted while it shows never leaves it a dangling
// record; the user's arrangement goes back to the objects before the window is emptied.
#include "addin/host/vorta_graph.h"

#include "addin/host/fmview.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"

namespace torvik_10102006 {

namespace {

template <class From, class To>
void CopyPlace(const From& from, To& to)
{
  to.placed = from.placed;
  to.x = from.x;
  to.y = from.y;
}

// The part name of a component name, or the name itself.
std::wstring PartNameOf(CMechanism& mechanism, const std::wstring& component)
{
  if (component.empty()) return component;
  if (CPart* part = mechanism.GetParts().FindByComponent(component)) return part->GetName();
  return component;
}

}  // namespace

void CGraphRecords::KeepArrangement() const
{
  for (const auto& [ref, record] : parts) {
    if (auto* part = dynamic_cast<CPart*>(ref.Get())) CopyPlace(*record, part->GetGraf());
  }
  for (const auto& [ref, record] : links) {
    if (auto* link = dynamic_cast<CLink*>(ref.Get())) CopyPlace(*record, link->GetGraf());
  }
  for (const auto& [ref, record] : loads) {
    if (auto* load = dynamic_cast<CLoad*>(ref.Get())) {
      load->GetGraf().placed = record->placed;
      load->GetGraf().angle = record->angle;
    }
  }
}

void CGraphRecords::Clear()
{
  parts.clear();
  links.clear();
  loads.clear();
}

CTvkVortaGraph::CTvkVortaGraph(CMechanism& mechanism, CFMView& view) : m_mechanism(mechanism), m_view(view) {}

int CTvkVortaGraph::BuildGraph()
{
  void* frame = m_view.GetGraphFrame();
  if (frame == nullptr) return 1;
  CGraphRecords& records = m_view.GraphRecords();
  records.KeepArrangement();
  InitMecanisme(frame);
  records.Clear();
  CColPart& parts = m_mechanism.GetParts();
  for (int i = 0; i < parts.GetCount(); ++i) {
    auto* part = static_cast<CPart*>(parts.GetAt(i));
    CPartGraf& own = part->GetGraf();
    own.name = part->GetName();
    own.index = i;
    auto record = std::make_unique<CPartGraf>(own);
    AddPart(frame, record.get());
    records.parts.emplace_back(part->Ref(), std::move(record));
  }
  CColLink& links = m_mechanism.GetLinks();
  for (int i = 0; i < links.GetCount(); ++i) {
    auto* link = static_cast<CLink*>(links.GetAt(i));
    CLinkGraf& own = link->GetGraf();
    own.index = i;
    own.name = link->GetName();
    own.kind = link->GetKind();
    own.part1 = link->GetPart(0) != nullptr ? link->GetPart(0)->GetName() : std::wstring();
    own.part2 = link->GetPart(1) != nullptr ? link->GetPart(1)->GetName() : std::wstring();
    auto record = std::make_unique<CLinkGraf>(own);
    AddLink(frame, record.get());
    records.links.emplace_back(link->Ref(), std::move(record));
  }
  CColLoad& loads = m_mechanism.GetLoads();
  for (int i = 0; i < loads.GetCount(); ++i) {
    auto* load = static_cast<CLoad*>(loads.GetAt(i));
    CLoadGraf& own = load->GetGraf();
    own.index = i;
    own.name = load->GetName();
    own.kind = load->GetKind();
    if (const CLoadData* data = load->GetData()) {
      own.object1 = PartNameOf(m_mechanism, data->GetComponentName(0));
      own.object2 = PartNameOf(m_mechanism, data->GetComponentName(1));
    }
    auto record = std::make_unique<CLoadGraf>(own);
    AddLoad(frame, record.get());
    records.loads.emplace_back(load->Ref(), std::move(record));
  }
  EvalueMecanisme(frame);
  return 1;
}

int CTvkVortaGraph::ShowGraph(QWidget* parent)
{
  const bool wasOpen = m_view.GraphFrameOpen();
  if (!m_view.OpenGraphFrame(parent)) return 1;
  if (!wasOpen) BuildGraph();
  return 1;
}

// ---- the tab's window ----

CGraphRecords& CFMView::GraphRecords()
{
  if (!m_graphRecords) m_graphRecords = std::make_unique<CGraphRecords>();
  return *m_graphRecords;
}

bool CFMView::OpenGraphFrame(QWidget* parent)
{
  if (m_graphFrame != nullptr) return true;
  // The window's notices come back as the tab's commands; its closing request closes it.
  m_graphFrame = CreateRereroPropFrame(parent, L"", L"Torvik", [this](int command, std::intptr_t value) {
    if (command == rerero::kNotifyClose) {
      CloseGraphFrame();
      return;
    }
    OnCommand(static_cast<std::uint32_t>(command), value);
  });
  return m_graphFrame != nullptr;
}

void CFMView::CloseGraphFrame()
{
  if (m_graphFrame == nullptr) return;
  void* frame = m_graphFrame;
  m_graphFrame = nullptr;
  if (m_graphRecords) m_graphRecords->KeepArrangement();
  InitMecanisme(frame);
  DestroyRereroPropFrame(frame);
  if (m_graphRecords) m_graphRecords->Clear();
}

void CFMView::BuildGraph()
{
  if (m_context.mechanism == nullptr) return;
  ModelContextScope scope(m_context);
  CTvkVortaGraph(*m_context.mechanism, *this).BuildGraph();
}

}  // namespace torvik_10102006

// The automatic construction of a mechanism from the assembly's components and mates.
#include "addin/model/constructor.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/mate.h"
#include "addin/cad/mate_analyser.h"
#include "addin/cad/model_doc_data.h"
#include "addin/linksloads/linkdata.h"
#include "addin/model/gravity.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"
#include "addin/services/model_context.h"
#include "shared/utility/utility.h"

#include <memory>

namespace torvik_10102006 {

namespace {

// Fetched anew at each call and null when there is no current context, so callers test the result
// before using it.
CAssemblyDocData* ActiveDocData()
{
  CCadContext* context = CurrentCadContext();
  return context != nullptr ? context->GetAssemblyDocData() : nullptr;
}

/// The gear kinds whose parts follow the gear mate's own order.
bool IsGearKind(int kind)
{
  return kind == 18 || kind == 35 || kind == 37 || kind == 38;
}

/// The wait window of the mechanism's construction over the tree window, shown until the
/// handle goes (none without a tree window).
std::shared_ptr<void> ShowConstructionWait()
{
  // The window lasts as long as the returned handle, so the caller must keep it in a local for the
  // whole construction.
  ITreeNotifier* tree = CurrentModelContext().notifier;
  return tree != nullptr ? tree->ShowWaitWindow(CTvkConstructor::kConstructionWaitKind) : nullptr;
}

}  // namespace

CTvkConstructor::~CTvkConstructor() = default;

CMateAnalysisOptions CTvkConstructor::GetMateAnalysisOptions()
{
  // The values are positional, in the order sliders, pivots, gears; each integer option becomes a
  // bool, any non-zero value counting as true.
  return {COptions::GetDetectSliders() != 0, COptions::GetDetectPivots() != 0, COptions::GetCreateGears() != 0};
}

// Makes one part per component name, then the links on request. Returns 0 without an assembly, a
// mechanism or any component name, 1 when only parts are asked for, and otherwise the result of
// BuildLinks.
int CTvkConstructor::BuildAll(bool links)
{
  const std::shared_ptr<void> wait = ShowConstructionWait();
  CAssemblyDocData* data = ActiveDocData();
  if (data == nullptr || m_pMechanism == nullptr) return 0;
  std::vector<std::wstring> names;
  data->GetComponentNames(names, COptions::GetData().convertHiddenParts != 0);
  if (names.empty()) return 0;
  for (const std::wstring& name : names) {
    if (CPart* part = CreatePart(name)) m_pMechanism->GetParts().Add(part);
  }
  // The parts must be in the collection by now, since BuildLinks pairs what it finds there. It
  // gets false because the wait window of this method is still shown.
  return links ? BuildLinks(false) : 1;
}

// The caller owns the returned part until it adds it to a collection. The component name is set
// before the mass properties are updated.
CPart* CTvkConstructor::CreatePart(const std::wstring& component)
{
  auto part = std::make_unique<CPart>();
  part->SetName(component);
  part->SetComponentName(component);
  part->SetComponentPresent(1);
  part->SetNameFromComponent(1);
  part->SetAutoMassProperties(1);
  part->UpdateMassProperties();
  return part.release();
}

// Works on the parts already in the mechanism: links for each pair joined by mates, then the
// weight loads. Returns 1 even when no mate gives a link.
int CTvkConstructor::BuildLinks(bool wait)
{
  const std::shared_ptr<void> shown = wait ? ShowConstructionWait() : nullptr;
  if (ActiveDocData() == nullptr || m_pMechanism == nullptr) return 0;
  CColPart& parts = m_pMechanism->GetParts();
  // Every mate read once, grouped by the pair of components it joins: each pair of parts
  // looks its own up, in the order of the parts as before.
  MatesByPair mates;
  CollectMatesByPair(*ActiveDocData(), mates);
  // An empty map skips the pairing but not the weights further down.
  for (int i = 0; i < parts.GetCount() && !mates.empty(); ++i) {
    auto* first = static_cast<CPart*>(parts.GetAt(i));
    // Starting at i + 1 takes each pair once and never a part with itself: 4 parts give 6 lookups.
    for (int j = i + 1; j < parts.GetCount(); ++j) {
      auto* second = static_cast<CPart*>(parts.GetAt(j));
      const std::wstring& a = first->GetComponentName();
      const std::wstring& b = second->GetComponentName();
      const auto found = mates.find(PairKey(a, b));
      if (found == mates.end()) continue;
      std::vector<CLink*> links;
      BuildLinksFromMates(first, second, found->second, links);
      for (CLink* link : links) m_pMechanism->GetLinks().Add(link);
    }
  }
  CColLoad& loads = m_pMechanism->GetLoads();
  CTvkVector3d gravity;
  loads.GetGravity().GetVectorInFrame(gravity);
  // Under a null gravity no weight load is made.
  if (!gravity.IsNull()) {
    for (int i = 0; i < parts.GetCount(); ++i) {
      std::wstring name;
      loads.MakeUniqueName(name);
      // A null result means no weight for that part, and the loop goes on with the next one.
      if (CLoad* weight = CLoad::CreateWeight(name, static_cast<CPart*>(parts.GetAt(i)))) loads.Add(weight);
    }
  }
  return 1;
}

// Collects the mates of this one pair instead of the whole assembly. The new links are handed over
// in the vector without being added to the mechanism, so the caller has to add them.
int CTvkConstructor::BuildLinksBetween(CPart* first, CPart* second, std::vector<CLink*>& links)
{
  links.clear();
  CAssemblyDocData* data = ActiveDocData();
  if (data == nullptr || first == nullptr || second == nullptr || m_pMechanism == nullptr) return 0;
  std::vector<std::unique_ptr<CTvkMate>> mates;
  CollectMates(*data, mates, first->GetComponentName(), second->GetComponentName());
  return BuildLinksFromMates(first, second, mates, links);
}

int CTvkConstructor::BuildLinksFromMates(CPart* first, CPart* second, const std::vector<std::unique_ptr<CTvkMate>>& mates,
                                         std::vector<CLink*>& links)
{
  links.clear();
  if (mates.empty() || m_pMechanism == nullptr) return 0;
  CMateAnalyser analyser(CMateAnalyser::kAnyKind, GetMateAnalysisOptions());
  for (const auto& mate : mates) {
    // Called for its effect on the mate, the result being ignored; it must come before the
    // analysis and before IsSwapped is read below.
    mate->IsBetween(first->GetComponentName(), second->GetComponentName());  // sides in the parts' order
    analyser.AddEntity(mate.get());
  }
  analyser.Analyse(0);
  CColLink& collection = m_pMechanism->GetLinks();
  for (int r = 0; r < analyser.GetResultCount(); ++r) {
    double record[19];
    analyser.GetResult(record, r);
    const int kind = static_cast<int>(record[12]);
    auto link = std::make_unique<CLink>();
    link->SetKind(kind, FALSE);
    CLinkData* linkData = link->GetData();
    // Ends the loop: the current link is freed by its unique_ptr, while those already in the
    // vector are kept and counted.
    if (linkData == nullptr) break;
    // Every link takes a number of its own from the collection's counter.
    std::wstring unique;
    collection.MakeUniqueName(unique);
    // Only the end number of the unique name is kept, behind the kind's name: an end number of 7
    // gives the kind name followed by 7.
    link->SetName(CLink::GetKindName(kind) + CUtility::GetEndNum(unique));
    const std::vector<void*>* sources = analyser.GetResultEntities(r);
    // A gear's parts follow the order of its own gear mate.
    bool swap = false;
    if (IsGearKind(kind) && sources != nullptr && !sources->empty()) {
      auto* mate = static_cast<CTvkMate*>(sources->front());
      // Only the first source mate decides. If it is of kind 34 and swapped, the second part goes
      // to side 0 and the first to side 1.
      swap = mate->GetCombinationKind() == 34 && mate->IsSwapped() != 0;
    }
    link->SetPart(0, swap ? second : first);
    link->SetPart(1, swap ? first : second);
    link->Register(TRUE);
    linkData->SetDefinitionMode(0);
    std::vector<std::wstring> names;
    if (sources != nullptr) {
      // The cast holds because only CTvkMate pointers were given to the analyser. Names are copied
      // since the mates belong to the caller's container and go with it.
      for (void* source : *sources) names.push_back(static_cast<CTvkMate*>(source)->GetName());
    }
    linkData->SetEntityNames(names);
    // Comes last, once the parts, definition mode and entity names are set.
    link->Verify();
    links.push_back(link.release());
  }
  return static_cast<int>(links.size());
}

}  // namespace torvik_10102006

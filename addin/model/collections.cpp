// The mechanism's collections: names, count texts, the part collection's ground and
// component lookups, the load collection's gravity, display orders and curve kinds.
#include "addin/model/collections.h"

#include "addin/services/model_context.h"
#include "addin/model/cycle.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/model/trajectory.h"
#include "addin/cad/assembly.h"
#include "addin/services/dyn_params.h"

#include <algorithm>

namespace torvik_10102006 {

// Gives the mechanism's typed collections their fixed names, copying, item creation, commands and
// context menus on top of the general collection. New links, loads, trajectories and curves stay
// with their dialog until it hands them over, so their CreateNewItem returns null even on success.
// The load collection also holds the gravity, kept outside the item list; OpenGravityDialog
// records whether weight loads exist, and ApplyGravity relies on that record to create or remove
// them. Display orders for links and loads are kept in the mechanism, where the menus read them
// back for the check mark.
void AppendPartPlacements(CColPart& parts, ICadAssembly* assembly, std::vector<std::wstring>& components,
                          std::vector<std::array<double, 16>>& placements)
{
  for (int i = 0; i < parts.GetCount(); ++i) {
    auto* part = dynamic_cast<CPart*>(parts.GetAt(i));
    std::array<double, 16> placement{};
    const bool found = part != nullptr && assembly != nullptr &&
                       assembly->GetComponentPlacement(part->GetComponentName(), placement);
    // Both lists grow by one entry per item, found or not, so that they stay in step. Without a
    // part or an assembly the entry is an empty name with sixteen zeros.
    components.push_back(found ? part->GetComponentName() : std::wstring());
    placements.push_back(placement);
  }
}

CNamedCollection::CNamedCollection(std::int32_t kind, const wchar_t* name, const wchar_t* typeName,
                                   const wchar_t* countText)
    : m_fixedName(name), m_typeName(typeName), m_countText(countText)
{
  m_nKind = kind;
  m_strName = name;
  m_nMaxCount = kMaxItems;
}

void CNamedCollection::Serialize(CArchive& ar)
{
  CTvkCollection::Serialize(ar);
  // The stored name is overridden after reading, so the label and the stem of new item names do
  // not depend on the document.
  m_strName = m_fixedName;
}

std::wstring CNamedCollection::CountText() const
{
  std::wstring text = m_countText;
  // The count replaces the first "%d" by plain text substitution: with 12 parts, "Nombre des
  // pièces: %d" ends in 12. A text without the mark is returned unchanged.
  const std::size_t at = text.find(L"%d");
  if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(GetCount()));
  return text;
}

std::wstring& CNamedCollection::GetProperties(std::wstring& text)
{
  text += CountText();
  return CTvkCollection::GetProperties(text);
}

// ---- parts ----

CColPart::CColPart() : CNamedCollection(3, L"Pièces", L"TOUTES LES PIECES", L"\nNombre des pièces: %d") {}

CPart* CColPart::FindByComponent(const std::wstring& component) const
{
  for (int i = 0; i < GetCount(); ++i) {
    auto* part = dynamic_cast<CPart*>(GetAt(i));
    if (part != nullptr && part->HasComponent(component)) return part;
  }
  return nullptr;
}

BOOL CColPart::IsComponentUsedElsewhere(const std::wstring& component, const CPart* part) const
{
  // Passing null as the part makes use by any part count, since a part that was found always
  // differs from null.
  const CPart* found = FindByComponent(component);
  return found != nullptr && found != part;
}

BOOL CColPart::SetGround(CPart* part)
{
  if (part == nullptr) return 0;
  // Moves the part to the front of the list: with A, B, C, choosing C gives C, A, B. Only active
  // items can be detached, so an inactive part leaves the order alone and returns 0. The local
  // reference keeps the part alive between removal and insertion.
  std::shared_ptr<CTvkObject> held = DetachByName(part->GetName());
  if (held == nullptr) return 0;
  InsertAt(0, std::move(held));
  Touch();
  return 1;
}

BOOL CColPart::CopyFrom(const CTvkCollection& other)
{
  // Base data come first, then a new object for each part, so the two collections share no items.
  // Nothing here empties the list, so copies go after what it already holds. The name counter is
  // not copied in this method; MakeUniqueName steps over copied names anyway.
  CTvkObject::CopyFrom(other);
  for (int i = 0; i < other.GetCount(); ++i) {
    if (auto* part = dynamic_cast<CPart*>(other.GetAt(i))) {
      auto copy = std::make_shared<CPart>();
      copy->CopyFrom(*part);
      Add(copy);
    }
  }
  return 1;
}

// ---- links ----

CColLink::CColLink() : CNamedCollection(4, L"Liaisons", L"TOUTES LES LIAISONS", L"\nNombre des liaisons: %d") {}

namespace {
int OrderOfCommand(std::uint32_t id)
{
  // These numbers are the order values GetSortedItems takes; an id other than the two named gives
  // creation order, 0. OrderCommand does the reverse for the menus, so both must change together.
  return id == kCmdAlphabeticalOrder ? 1 : (id == kCmdFamilyOrder ? 2 : 0);
}
}  // namespace

BOOL CColLink::SetDisplayOrder(std::uint32_t commandId)
{
  // The order belongs to the mechanism, not to this collection, so without a current mechanism the
  // choice is not kept.
  if (CMechanism* mechanism = CurrentModelContext().mechanism) mechanism->SetLinkDisplayOrder(OrderOfCommand(commandId));
  return 1;
}

BOOL CColLink::CopyFrom(const CTvkCollection& other)
{
  CTvkObject::CopyFrom(other);
  for (int i = 0; i < other.GetCount(); ++i) {
    if (auto* link = dynamic_cast<CLink*>(other.GetAt(i))) {
      // Each copy is a new CLink filled from its source and added silently; the caller announces
      // the change if it needs to.
      auto copy = std::make_shared<CLink>();
      copy->CopyFrom(*link);
      Add(copy);
    }
  }
  return 1;
}

CTvkObject* CColLink::CreateNewItem()
{
  auto link = std::make_unique<CLink>();
  std::wstring name;
  link->SetName(MakeUniqueName(name));
  // The link definition sheet keeps the new link: Finish puts it in this collection
  // (through the tree's insertion of the refreshed link), Cancel deletes it. Nothing is
  // added here; without a sheet the link goes at once.
  IDialogService* dialogs = CurrentModelContext().dialogs;
  // If the sheet does not open, the unique pointer deletes the link on return. The number its name
  // took stays used, so numbering may show gaps.
  if (dialogs == nullptr || !dialogs->Open(DialogRequest{L"CLinkDefineSheet", link.get(), CLink::kSheetAdd})) return nullptr;
  // From here the sheet owns the link; keeping ownership here as well would destroy it while the
  // sheet still uses it.
  link.release();
  return nullptr;
}

// ---- loads ----

CColLoad::CColLoad() : CNamedCollection(5, L"Efforts", L"TOUS LES EFFORTS", L"\nNombre des efforts: %d") {}

void CColLoad::Serialize(CArchive& ar)
{
  CNamedCollection::Serialize(ar);
  // Gravity follows the items and is always written. It is read only from archive version 1 on;
  // for an earlier one it must not be read, and it keeps its present value.
  if (ar.IsStoring() || CurrentArchiveVersion() >= 1) m_gravity.Serialize(ar);
}

BOOL CColLoad::SetDisplayOrder(std::uint32_t commandId)
{
  if (CMechanism* mechanism = CurrentModelContext().mechanism) mechanism->SetLoadDisplayOrder(OrderOfCommand(commandId));
  return 1;
}

BOOL CColLoad::RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName)
{
  // The single | makes both calls run. With || the gravity would keep an old name whenever a load
  // had already reported a change.
  const BOOL changed = CTvkCollection::RenameReference(kind, oldName, newName) | m_gravity.RenameReference(kind, oldName, newName);
  m_wErrors = m_gravity.GetErrorFlags();
  return changed;
}

std::wstring& CColLoad::GetErrorText(std::wstring& text)
{
  // The collection's error flags are copied from the gravity alone, so the text explaining them
  // comes from there too.
  return m_gravity.GetErrorText(text);
}

void CColLoad::CollectEntityNames(CNameMap& names)
{
  CTvkCollection::CollectEntityNames(names);
  m_gravity.CollectEntityNames(names);
}

BOOL CColLoad::Verify()
{
  const BOOL valid = CTvkCollection::Verify();
  // The gravity is verified even when a load has failed. Its outcome shows in the error flags
  // only; the value returned speaks for the loads.
  m_gravity.Verify();
  m_wErrors = m_gravity.GetErrorFlags();
  return valid;
}

void CColLoad::Highlight()
{
  m_gravity.Highlight();
  SetHighlighted(TRUE);
}

void CColLoad::DeleteAll()
{
  CTvkCollection::DeleteAll();
  // The gravity is not an item, so the base method does not reach it. As Delete calls this virtual
  // method, deleting the collection resets it as well.
  m_gravity.Reset();
}

std::wstring& CColLoad::GetProperties(std::wstring& text)
{
  text += CountText();
  m_gravity.GetProperties(text);
  // Calls the base of CNamedCollection directly, because that class would append the count a
  // second time.
  return CTvkCollection::GetProperties(text);
}

BOOL CColLoad::OpenGravityDialog()
{
  // The weights are counted before the dialog can answer: a dialog that applies the gravity
  // at once must find the switch as the collection stands now.
  m_nNoWeightLoads = 1;
  for (int i = 0; i < GetCount(); ++i) {
    // One load of the weight kind is enough to clear the switch. ApplyGravity reads it without
    // counting again, so this has to run first.
    if (GetAt(i)->GetKind() == kWeightKind) m_nNoWeightLoads = 0;
  }
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CDlgGravity", this, 0});
  return 0;
}

BOOL CColLoad::RemoveWeights()
{
  bool removed = false;
  // The index moves on only past a load that stays, because removal shifts the next one into its
  // place. With weights at 1 and 2, the index stays at 1 for both; advancing each time would skip
  // the second.
  for (int i = 0; i < GetCount();) {
    CTvkObject* item = GetAt(i);
    if (item->GetKind() != kWeightKind) {
      ++i;
      continue;
    }
    RemoveItem(item);
    removed = true;
  }
  if (removed) {
    // RemoveItem does not notify the mechanism, so this is done once after the loop, and only if
    // something was removed.
    if (CMechanism* mechanism = CurrentModelContext().mechanism) mechanism->OnModified(TRUE);
  }
  return 1;
}

BOOL CColLoad::CreateWeights()
{
  CMechanism* mechanism = CurrentModelContext().mechanism;
  if (mechanism == nullptr) return 0;
  CColPart& parts = mechanism->GetParts();
  for (int i = 0; i < parts.GetCount(); ++i) {
    auto* part = dynamic_cast<CPart*>(parts.GetAt(i));
    std::wstring name;
    MakeUniqueName(name);
    // The name is drawn before it is known whether the part yields a weight, so a part that gives
    // none still uses up a number.
    CLoad* load = CLoad::CreateWeight(name, part);
    if (load == nullptr) continue;
    // The headless model adds the load itself; the tree is told to show it.
    Add(load);
    // The load is refreshed after it has joined the list, so code run by the refresh can already
    // find it in the collection.
    load->Refresh();
    load->UpdateDisplay();
  }
  return 1;
}

BOOL CColLoad::ApplyGravity()
{
  const bool isNull = m_gravity.IsNull();
  // Loads change only when their presence disagrees with the gravity: none held and a non-null
  // gravity creates them, some held and a null gravity removes them. In the other two cases the
  // list stays as it is.
  if (m_nNoWeightLoads && !isNull) {
    CreateWeights();
  } else if (!m_nNoWeightLoads && isNull) {
    RemoveWeights();
  }
  Touch();
  const ModelContext& context = CurrentModelContext();
  if (context.mechanism != nullptr) context.mechanism->OnModified(TRUE);
  // The flags are taken over before the tree is told to update, so that the displayed state
  // matches the gravity just applied.
  m_wErrors = m_gravity.GetErrorFlags();
  if (context.notifier != nullptr) context.notifier->Send(kCmdUpdateItem, this);
  if (!isNull) {
    for (int i = 0; i < GetCount(); ++i) {
      CTvkObject* item = GetAt(i);
      // Weights are verified again whenever the gravity is not null, including those that existed
      // before and were not created by this call.
      if (item->GetKind() == kWeightKind) item->Verify();
    }
  }
  return 1;
}

BOOL CColLoad::SetSpringRepresentation(int show)
{
  for (int i = 0; i < GetCount(); ++i) {
    auto* load = dynamic_cast<CLoad*>(GetAt(i));
    if (load == nullptr || load->GetKind() != 56) continue;
    if (auto* spring = dynamic_cast<CRessortVarData*>(load->GetData())) spring->SetShow3D(show);
    // Verification runs for each load of kind 56, even when its data are of another type and the
    // display switch could not be set.
    load->Verify();
  }
  return 1;
}

CTvkObject* CColLoad::CreateNewItem()
{
  auto load = std::make_unique<CLoad>();
  std::wstring name;
  load->SetName(MakeUniqueName(name));
  // As for links: the load definition sheet keeps the new load until Finish hands it to
  // this collection (through the tree's insertion of the refreshed load); Cancel deletes it.
  if (!load->Define()) return nullptr;
  (void)load.release();
  return nullptr;
}

BOOL CColLoad::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if ((target == nullptr || target == this) && id == kCmdGravity) {
    OpenGravityDialog();
    return 1;
  }
  if ((target == nullptr || target == this) && (id == kCmdSpringsOn || id == kCmdSpringsOff)) {
    SetSpringRepresentation(id == kCmdSpringsOn ? 1 : 0);
    return 1;
  }
  return CTvkCollection::OnCommand(id, target);
}

BOOL CColLoad::CopyFrom(const CTvkCollection& other)
{
  CTvkObject::CopyFrom(other);
  if (const auto* loads = dynamic_cast<const CColLoad*>(&other)) {
    // The switch is copied along with the gravity it goes with. A source that is not a load
    // collection has neither, and only its loads are copied.
    m_nNoWeightLoads = loads->m_nNoWeightLoads;
    m_gravity.CopyFrom(loads->m_gravity);
  }
  for (int i = 0; i < other.GetCount(); ++i) {
    if (auto* load = dynamic_cast<CLoad*>(other.GetAt(i))) {
      auto copy = std::make_shared<CLoad>();
      copy->CopyFrom(*load);
      Add(copy);
    }
  }
  return 1;
}

// ---- trajectories, curves, chains ----

CColTrajectory::CColTrajectory()
    : CNamedCollection(33, L"Trajectoires", L"TOUTES LES TRAJECTOIRES", L"\nNombre des trajectoires: %d")
{
}

CTvkObject* CColTrajectory::CreateNewItem()
{
  auto trajectory = std::make_unique<CTrajectory>();
  std::wstring name;
  trajectory->SetName(MakeUniqueName(name));
  // The dialog keeps the new trajectory: OK puts it in this collection, Cancel deletes it.
  if (!trajectory->Define()) return nullptr;
  // The dialog owns the trajectory now. Null is returned because it is not yet part of the
  // collection.
  trajectory.release();
  return nullptr;
}

BOOL CColTrajectory::CopyFrom(const CTvkCollection& other)
{
  CTvkObject::CopyFrom(other);
  for (int i = 0; i < other.GetCount(); ++i) {
    if (auto* trajectory = dynamic_cast<CTrajectory*>(other.GetAt(i))) {
      auto copy = std::make_shared<CTrajectory>();
      copy->CopyFrom(*trajectory);
      Add(copy);
    }
  }
  return 1;
}

void CColTrajectory::Rescale()
{
  CDynParams& params = CDynParams::Get();
  // One scale for every trajectory only when the user asked for it.
  if (params.uniformisation != 0 && (params.vectorParameter == 0 || params.vectorParameter == 1)) {
    const bool largest = params.vectorParameter == 0;
    // The starting value is also the result for an empty collection. Scales 2, 5 and 3 give 5 as
    // the largest or 2 as the smallest; starting from 1000, the smallest can never exceed 1000.
    double scale = largest ? 0.0 : 1000.0;
    for (int i = 0; i < GetCount(); ++i) {
      if (auto* trajectory = dynamic_cast<CTrajectory*>(GetAt(i))) {
        scale = largest ? std::max(scale, trajectory->GetScale()) : std::min(scale, trajectory->GetScale());
      }
    }
    params.vectorScale = scale;
  }
  // The displays are updated after the common scale is set, so that they can take it up, and the
  // assembly is redrawn once at the end rather than per trajectory.
  for (int i = 0; i < GetCount(); ++i) GetAt(i)->UpdateDisplay();
  if (ICadAssembly* assembly = CurrentModelContext().assembly) assembly->Redraw();
}

BOOL CColTrajectory::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if ((target == nullptr || target == this) && id == kCmdRescale) {
    Rescale();
    return 1;
  }
  if ((target == nullptr || target == this) && id == kCmdVectorScale) {
    if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CTrajFactorDlg", this, 0});
    return 1;
  }
  return CTvkCollection::OnCommand(id, target);
}

CColCurve::CColCurve() : CNamedCollection(43, L"Courbes", L"TOUTES LES COURBES", L"\nNombre de courbes : %d") {}

CColCurve::~CColCurve() = default;

namespace {

// The curve classes by kind (the curves belong to the results; they are made by class name).
const char* CurveClassOfKind(std::int32_t kind)
{
  switch (kind) {
    case 66: return "CSimpleCurve";
    case 67: return "CParamCurve";
    case 68: return "CMultiCurve";
    default: return nullptr;
  }
}

std::shared_ptr<CTvkObject> NewCurve(std::int32_t kind)
{
  // Creation goes through the runtime class registry, so this code needs no curve header. The
  // result is null for an unknown kind, a class that is not registered, or an object that is not a
  // CTvkObject.
  const char* name = CurveClassOfKind(kind);
  const CRuntimeClass* type = name != nullptr ? CRuntimeClass::FromName(name) : nullptr;
  if (type == nullptr) return nullptr;
  std::unique_ptr<CObject> made = type->CreateObject();
  auto* curve = dynamic_cast<CTvkObject*>(made.get());
  if (curve == nullptr) return nullptr;
  // Ownership is given up only after the cast has succeeded; on the early return above, the object
  // is still deleted.
  made.release();
  return std::shared_ptr<CTvkObject>(curve);
}

}  // namespace

CTvkObject* CColCurve::CreateNewItem()
{
  // A curve left over from an earlier call and never adopted is dropped, so at most one waits at a
  // time.
  m_waiting.reset();
  if (m_nNextKind < 0 || m_nNextKind > 2) return nullptr;
  // The choice 0, 1 or 2 selects kind 66, 67 or 68: after the "Multiple" command, 2 gives 68 and
  // thus CMultiCurve.
  std::shared_ptr<CTvkObject> curve = NewCurve(66 + m_nNextKind);
  if (curve == nullptr) return nullptr;
  std::wstring name;
  curve->SetName(MakeUniqueName(name));
  // The curve is set waiting before its dialog opens, because AdoptNew accepts only this object
  // and may be called while Define is still running.
  m_waiting = curve;
  if (!curve->Define()) m_waiting.reset();
  return nullptr;
}

BOOL CColCurve::AdoptNew(CTvkObject* curve)
{
  // Null is tested separately, since it would equal an empty waiting pointer. Moving the pointer
  // out below empties it, so the same curve cannot be adopted twice.
  if (curve == nullptr || curve != m_waiting.get()) return FALSE;
  std::shared_ptr<CTvkObject> adopted = std::move(m_waiting);
  return AddItem(std::move(adopted));
}

BOOL CColCurve::CopyFrom(const CTvkCollection& other)
{
  CTvkObject::CopyFrom(other);
  for (int i = 0; i < other.GetCount(); ++i) {
    const CTvkObject* source = other.GetAt(i);
    // The source's kind selects the class, so each copy has the type of its original; an item that
    // is not one of the three curve kinds is left out.
    std::shared_ptr<CTvkObject> copy = source != nullptr ? NewCurve(source->GetKind()) : nullptr;
    if (copy == nullptr) continue;
    copy->CopyFrom(*source);
    Add(std::move(copy));
  }
  if (const auto* curves = dynamic_cast<const CColCurve*>(&other)) m_nNextKind = curves->m_nNextKind;
  return 1;
}

BOOL CColCurve::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if (target == nullptr || target == this) {
    // This test must stay ahead of the next one, which turns its ids into the plain add command;
    // placed after it, the kind would fall back to 0. The base then only asks the tree, and the
    // kind waits here until CreateNewItem uses it.
    if (id == kCmdAdd) m_nNextKind = 0;
    if (id == kCmdAddParametric || id == kCmdAddMultiple) {
      m_nNextKind = id == kCmdAddParametric ? 1 : 2;
      id = kCmdAdd;
    }
    // The curve window's units: a window of the results, asked of the dialog service.
    if (id == kCmdCurveUnits) {
      if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CCurvano", this, 0});
      return 1;
    }
  }
  return CTvkCollection::OnCommand(id, target);
}

CColCycle::CColCycle() : CNamedCollection(64, L"Chaines", L"TOUTES LES CHAINES", L"\nNombre de chaines : %d") {}

std::wstring& CColCycle::GetProperties(std::wstring& text)
{
  text += CountText();
  if (GetCount() > 0) {
    int closed = 0;
    for (int i = 0; i < GetCount(); ++i) {
      if (auto* cycle = dynamic_cast<CCycle*>(GetAt(i)); cycle != nullptr && cycle->IsClosed()) ++closed;
    }
    // Whatever is not a closed chain counts as open: 5 items with 2 closed give 3 open. An empty
    // collection shows neither line.
    text += L"\n - Ouvertes : " + std::to_wstring(GetCount() - closed);
    text += L"\n - Fermées : " + std::to_wstring(closed);
  }
  return CTvkCollection::GetProperties(text);
}

}  // namespace torvik_10102006

// ---- context menus ----

namespace torvik_10102006 {

namespace {


CMenuItem Item(std::uint32_t id, const wchar_t* text) { return CMenuItem{id, text}; }
CMenuItem Separator() { return CMenuItem{}; }

const ModelContext& Context() { return CurrentModelContext(); }

bool MechanismResultsValid()
{
  CMechanism* mechanism = Context().mechanism;
  return mechanism != nullptr && mechanism->AreResultsValid();
}

int MechanismCount(int (*count)(CMechanism&))
{
  CMechanism* mechanism = Context().mechanism;
  // Without a mechanism the count is 0, so menu rules that need parts or links grey their
  // commands.
  return mechanism != nullptr ? count(*mechanism) : 0;
}

int PartCount() { return MechanismCount([](CMechanism& m) { return m.GetParts().GetCount(); }); }
int LinkCount() { return MechanismCount([](CMechanism& m) { return m.GetLinks().GetCount(); }); }

// The rules the parts, links and loads menus share: the dialog rule on add, reset and
// properties (and the extra ids given), a full collection, an empty one, the errors.
void ApplyCommonRules(CMenuModel& menu, const CTvkCollection& collection, std::uint16_t errors,
                      std::initializer_list<std::uint32_t> dialogGreyed, std::initializer_list<std::uint32_t> emptyGreyed)
{
  if (Context().dialogOpen) {
    menu.Grey(kCmdAdd);
    menu.Grey(kCmdDeleteOrReset);
    for (std::uint32_t id : dialogGreyed) menu.Grey(id);
    // Properties stay usable during a dialog as long as the menu is available, whereas adding and
    // resetting do not.
    if (!Context().menuAvailable) menu.Grey(kCmdProperties);
  } else {
    if (collection.GetCount() >= collection.GetMaxCount()) menu.Grey(kCmdAdd);
    if (collection.GetCount() == 0) menu.Grey(kCmdDeleteOrReset);
  }
  if (errors == 0) menu.Remove(kCmdWhatIsWrong);
  // Applies whether or not a dialog is open, so the symbol commands are grey for an empty
  // collection in both cases.
  if (collection.GetCount() == 0) {
    for (std::uint32_t id : emptyGreyed) menu.Grey(id);
  }
}

std::uint32_t OrderCommand(int order)
{
  return order == 1 ? kCmdAlphabeticalOrder : (order == 2 ? kCmdFamilyOrder : kCmdCreationOrder);
}

CMenuItem DisplayOrderPopup()
{
  return MenuPopup(L"Affichage", {Item(kCmdCreationOrder, L"Ordre de création"),
                                  Item(kCmdAlphabeticalOrder, L"Ordre alphabétique"),
                                  Item(kCmdFamilyOrder, L"Par famille")});
}

CMenuItem SymbolsPopup()
{
  return MenuPopup(L"Symboles", {Item(kCmdShowSymbols, L"Afficher"), Item(kCmdHideSymbols, L"Cacher")});
}

}  // namespace

CTvkObject* CColPart::CreateNewItem()
{
  auto part = std::make_unique<CPart>();
  std::wstring name;
  part->SetName(MakeUniqueName(name));
  if (!part->Define()) return nullptr;
  // Unlike the links and loads, a defined part is handed to the caller, which owns it and must add
  // it to a collection; it is not in this one yet.
  return part.release();
}

std::unique_ptr<CMenuModel> CColPart::GetContextMenu()
{
  auto menu = std::make_unique<CMenuModel>(
      0, L"PIECES",
      std::vector<CMenuItem>{Item(kCmdAdd, L"Ajouter..."), Item(kCmdDeleteOrReset, L"Raz..."),
                             Item(kCmdProperties, L"Propriétés..."), Item(kCmdWhatIsWrong, L"Qu'est ce qui ne va pas ?"),
                             Separator(), Item(kCmdAutoBuild, L"Conversion automatique..."), Separator(),
                             Item(kCmdShowSymbols, L"Afficher les symboles"),
                             Item(kCmdHideSymbols, L"Cacher les symboles")});
  ApplyCommonRules(*menu, *this, m_wErrors, {kCmdAutoBuild}, {kCmdShowSymbols, kCmdHideSymbols});
  return menu;
}

std::unique_ptr<CMenuModel> CColLink::GetContextMenu()
{
  auto menu = std::make_unique<CMenuModel>(
      0, L"LIAISONS",
      std::vector<CMenuItem>{Item(kCmdAdd, L"Ajouter..."), Item(kCmdDeleteOrReset, L"Raz..."),
                             Item(kCmdProperties, L"Propriétés..."), DisplayOrderPopup(), Separator(), SymbolsPopup(),
                             Item(kCmdWhatIsWrong, L"Qu'est ce qui ne va pas ?"), Separator(),
                             Item(kCmdAutoBuild, L"Construction automatique...")});
  ApplyCommonRules(*menu, *this, m_wErrors, {kCmdAutoBuild}, {kCmdShowSymbols, kCmdHideSymbols});
  // Added to the common rules: adding or building links needs at least two parts, even when the
  // collection still has room.
  if (PartCount() < 2) {
    menu->Grey(kCmdAdd);
    menu->Grey(kCmdAutoBuild);
  }
  if (CMechanism* mechanism = Context().mechanism) menu->Check(OrderCommand(mechanism->GetLinkDisplayOrder()));
  return menu;
}

std::unique_ptr<CMenuModel> CColLoad::GetContextMenu()
{
  auto menu = std::make_unique<CMenuModel>(
      0, L"EFFORTS",
      std::vector<CMenuItem>{Item(kCmdAdd, L"Ajouter..."), Item(kCmdDeleteOrReset, L"Raz..."),
                             Item(kCmdProperties, L"Propriétés..."), DisplayOrderPopup(), Separator(), SymbolsPopup(),
                             MenuPopup(L"Ressorts 3D", {Item(kCmdSpringsOn, L"Afficher"), Item(kCmdSpringsOff, L"Cacher")}),
                             Item(kCmdWhatIsWrong, L"Qu'est ce qui ne va pas ?"), Separator(),
                             Item(kCmdGravity, L"Accélération de la pesanteur...")});
  ApplyCommonRules(*menu, *this, m_wErrors, {kCmdGravity},
                   {kCmdShowSymbols, kCmdHideSymbols, kCmdSpringsOn, kCmdSpringsOff});
  // A load can be added only once the mechanism has at least one part and one link.
  if (PartCount() == 0 || LinkCount() == 0) menu->Grey(kCmdAdd);
  if (CMechanism* mechanism = Context().mechanism) menu->Check(OrderCommand(mechanism->GetLoadDisplayOrder()));
  return menu;
}

std::unique_ptr<CMenuModel> CColTrajectory::GetContextMenu()
{
  auto menu = std::make_unique<CMenuModel>(
      0, L"TRAJECTOIRES",
      std::vector<CMenuItem>{Item(kCmdAdd, L"Ajouter..."), Item(kCmdDeleteOrReset, L"Raz..."),
                             Item(kCmdProperties, L"Propriétés..."), Item(kCmdWhatIsWrong, L"Qu'est ce qui ne va pas ?"),
                             Separator(), Item(kCmdVectorScale, L"Echelle globale des champs de vecteurs"), Separator(),
                             Item(kCmdShowSymbols, L"Afficher"), Item(kCmdHideSymbols, L"Cacher")});
  if (Context().dialogOpen) {
    menu->Grey(kCmdAdd);
    menu->Grey(kCmdDeleteOrReset);
    menu->Grey(kCmdVectorScale);
  } else {
    // Trajectories also need valid results, so a missing mechanism greys the command as well.
    // Properties are not greyed in this menu, even during a dialog.
    if (GetCount() >= GetMaxCount() || !MechanismResultsValid()) menu->Grey(kCmdAdd);
    if (GetCount() == 0) menu->Grey(kCmdDeleteOrReset);
  }
  if (m_wErrors == 0) menu->Remove(kCmdWhatIsWrong);
  if (GetCount() == 0) {
    menu->Grey(kCmdShowSymbols);
    menu->Grey(kCmdHideSymbols);
  }
  return menu;
}

std::unique_ptr<CMenuModel> CColCurve::GetContextMenu()
{
  auto menu = std::make_unique<CMenuModel>(
      0, L"COURBES",
      std::vector<CMenuItem>{MenuPopup(L"Ajouter", {Item(kCmdAdd, L"Simple..."), Item(kCmdAddParametric, L"Paramétrée..."),
                                                    Item(kCmdAddMultiple, L"Multiple...")}),
                             Item(kCmdDeleteOrReset, L"Raz..."), Item(kCmdProperties, L"Propriétés..."),
                             Item(kCmdWhatIsWrong, L"Qu'est ce qui ne va pas ?"), Separator(),
                             Item(kCmdCurveUnits, L"Unités")});
  const bool noAdd = Context().dialogOpen || GetCount() >= GetMaxCount() || !MechanismResultsValid();
  // The add command is a popup here, so the same condition is applied to each of its three
  // entries.
  for (std::uint32_t id : {kCmdAdd, kCmdAddParametric, kCmdAddMultiple}) {
    menu->Grey(id, noAdd);
  }
  menu->Grey(kCmdDeleteOrReset, Context().dialogOpen || GetCount() == 0);
  if (m_wErrors == 0) menu->Remove(kCmdWhatIsWrong);
  return menu;
}

std::unique_ptr<CMenuModel> CColCycle::GetContextMenu()
{
  auto menu = std::make_unique<CMenuModel>(
      0, L"CHAINES",
      std::vector<CMenuItem>{Item(kCmdProperties, L"Propriétés..."), Separator(), Item(kCmdShowSymbols, L"Afficher"),
                             Item(kCmdHideSymbols, L"Cacher")});
  // This menu offers no add or reset, so only the symbol commands depend on whether chains exist.
  if (GetCount() == 0) {
    menu->Grey(kCmdShowSymbols);
    menu->Grey(kCmdHideSymbols);
  }
  return menu;
}

}  // namespace torvik_10102006

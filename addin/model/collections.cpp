// The mechanism's collections: names, count texts, the part collection's ground and
// component lookups, the load collection's gravity, display orders and curve kinds.
#include "addin/model/collections.h"

#include "addin/host/model_context.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"

namespace torvik_10102006 {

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
  m_strName = m_fixedName;
}

std::wstring CNamedCollection::CountText() const
{
  std::wstring text = m_countText;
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
  const CPart* found = FindByComponent(component);
  return found != nullptr && found != part;
}

BOOL CColPart::SetGround(CPart* part)
{
  if (part == nullptr) return 0;
  std::shared_ptr<CTvkObject> held = DetachByName(part->GetName());
  if (held == nullptr) return 0;
  InsertAt(0, std::move(held));
  Touch();
  return 1;
}

BOOL CColPart::CopyFrom(const CTvkCollection& other)
{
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
  return id == kCmdAlphabeticalOrder ? 1 : (id == kCmdFamilyOrder ? 2 : 0);
}
}  // namespace

BOOL CColLink::SetDisplayOrder(std::uint32_t commandId)
{
  if (CMechanism* mechanism = CurrentModelContext().mechanism) mechanism->SetLinkDisplayOrder(OrderOfCommand(commandId));
  return 1;
}

// ---- loads ----

CColLoad::CColLoad() : CNamedCollection(5, L"Efforts", L"TOUS LES EFFORTS", L"\nNombre des efforts: %d") {}

void CColLoad::Serialize(CArchive& ar)
{
  CNamedCollection::Serialize(ar);
  if (ar.IsStoring() || CurrentArchiveVersion() >= 1) m_gravity.Serialize(ar);
}

BOOL CColLoad::SetDisplayOrder(std::uint32_t commandId)
{
  if (CMechanism* mechanism = CurrentModelContext().mechanism) mechanism->SetLoadDisplayOrder(OrderOfCommand(commandId));
  return 1;
}

BOOL CColLoad::RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName)
{
  const BOOL changed = CTvkCollection::RenameReference(kind, oldName, newName) | m_gravity.RenameReference(kind, oldName, newName);
  m_wErrors = m_gravity.GetErrorFlags();
  return changed;
}

std::wstring& CColLoad::GetErrorText(std::wstring& text)
{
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
  m_gravity.Reset();
}

std::wstring& CColLoad::GetProperties(std::wstring& text)
{
  text += CountText();
  m_gravity.GetProperties(text);
  return CTvkCollection::GetProperties(text);
}

BOOL CColLoad::OpenGravityDialog()
{
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CDlgGravity", this, 0});
  m_nNoWeightLoads = 1;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetAt(i)->GetKind() == 32) m_nNoWeightLoads = 0;
  }
  return 0;
}

BOOL CColLoad::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if ((target == nullptr || target == this) && id == kCmdGravity) {
    OpenGravityDialog();
    return 1;
  }
  return CTvkCollection::OnCommand(id, target);
}

BOOL CColLoad::CopyFrom(const CTvkCollection& other)
{
  CTvkObject::CopyFrom(other);
  if (const auto* loads = dynamic_cast<const CColLoad*>(&other)) {
    m_nNoWeightLoads = loads->m_nNoWeightLoads;
    m_gravity.CopyFrom(loads->m_gravity);
  }
  return 1;
}

// ---- trajectories, curves, chains ----

CColTrajectory::CColTrajectory()
    : CNamedCollection(33, L"Trajectoires", L"TOUTES LES TRAJECTOIRES", L"\nNombre des trajectoires: %d")
{
}

CColCurve::CColCurve() : CNamedCollection(43, L"Courbes", L"TOUTES LES COURBES", L"\nNombre de courbes : %d") {}

BOOL CColCurve::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if (target == nullptr || target == this) {
    if (id == kCmdAdd) m_nNextKind = 0;
    if (id == 32813 || id == 32814) {
      m_nNextKind = id == 32813 ? 1 : 2;
      id = kCmdAdd;
    }
  }
  return CTvkCollection::OnCommand(id, target);
}

CColCycle::CColCycle() : CNamedCollection(64, L"Chaines", L"TOUTES LES CHAINES", L"\nNombre de chaines : %d") {}

}  // namespace torvik_10102006

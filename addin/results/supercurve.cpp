// The inter-study curve: members by identifier, registration with them, the menu, the
// dialog requests and the block handed to Curvano.
#include "addin/results/supercurve.h"

#include "addin/model/mechanism.h"
#include "addin/model/collections.h"
#include "addin/model/supercurve_collection.h"
#include "addin/results/curvano_bridge.h"
#include "addin/results/curves.h"
#include "addin/results/resutilit.h"
#include "addin/services/menu_model.h"
#include "addin/services/model_context.h"
#include "shared/tables/tvktable.h"

namespace torvik_10102006 {

// Gathers curves of several mechanisms by reference and turns them into one data block for
// Curvano's window. The tie has two sides: the map here points at the member curves, and each
// member files this curve by name among its users. SetCurves can write both sides, Register writes
// the members' side and AddCurve the map alone. The map is not serialized, so BindInterStudyCurves
// has to run after reading to refill it from the names the members stored.
IMPLEMENT_SERIAL(CSuperMultiCurve, CTvkObject, 1)

namespace {

std::wstring KeyOf(const CCurve& curve)
{
  // The unsigned cast keeps a minus sign out of the key: an identifier of -1 would give
  // "4294967295". Keys sort as text, so "10" comes before "9" in the members' order.
  return std::to_wstring(static_cast<std::uint32_t>(curve.GetIdentifierValue()));
}

}  // namespace

bool IsCurveShowable(CCurve& curve)
{
  CMechanism* mechanism = curve.GetMechanism();
  return mechanism != nullptr && mechanism->AreResultsValid() && curve.IsActive() &&
         curve.IsAvailable(mechanism->GetResultStudyKind());
}

void BindInterStudyCurves(const std::vector<CMechanism*>& mechanisms, CTvkCollection& superCurves)
{
  if (superCurves.GetCount() == 0) return;
  for (CMechanism* mechanism : mechanisms) {
    CColCurve& curves = mechanism->GetCurves();
    for (int i = 0; i < curves.GetCount(); ++i) {
      auto* curve = dynamic_cast<CCurve*>(curves.GetAt(i));
      if (curve == nullptr) continue;
      std::vector<std::wstring> names;
      // The names are copied first because AddUser, called below, may change the container being
      // walked.
      for (const auto& [name, ref] : curve->GetUsers()) names.push_back(name);
      for (const std::wstring& name : names) {
        auto* super = dynamic_cast<CSuperMultiCurve*>(superCurves.FindByName(name, TRUE));
        if (super == nullptr) continue;
        curve->AddUser(super);
        super->AddCurve(curve);
      }
    }
  }
}

CSuperMultiCurve::CSuperMultiCurve() : CTvkObject(kTypeSuperCurve) { m_strName = L"SuperMultiCourbe"; }

CSuperMultiCurve::~CSuperMultiCurve()
{
  // Members are told before the map is cleared, since GetCurves finds them through it.
  for (CCurve* curve : GetCurves()) curve->DropReference(this);
  m_members.clear();
}

void CSuperMultiCurve::Serialize(CArchive& ar) { CTvkObject::Serialize(ar); }

std::vector<CCurve*> CSuperMultiCurve::GetCurves() const
{
  std::vector<CCurve*> curves;
  for (const auto& [key, ref] : m_members) {
    if (auto* curve = dynamic_cast<CCurve*>(ref.Get())) curves.push_back(curve);
  }
  return curves;
}

ISuperCurveMember* CSuperMultiCurve::GetMember(int i) const
{
  // The index counts map entries, members no longer live included, so an index in range can still
  // give null.
  if (i < 0 || i >= GetMemberCount()) return nullptr;
  auto it = m_members.begin();
  std::advance(it, i);
  return dynamic_cast<CCurve*>(it->second.Get());
}

void CSuperMultiCurve::Register(BOOL enter)
{
  for (CCurve* curve : GetCurves()) {
    if (enter) {
      curve->AddUser(this);
    } else {
      // Leaving goes by the current name, so it has to happen before a rename; SetName therefore
      // removes the old name itself.
      curve->RemoveUser(m_strName);
    }
  }
}

void CSuperMultiCurve::DropReference(CTvkObject* object)
{
  CTvkObject::DropReference(object);
  for (auto it = m_members.begin(); it != m_members.end();) {
    // erase returns the following entry, which keeps the walk valid after a removal.
    it = it->second.Address() == object ? m_members.erase(it) : std::next(it);
  }
}

void CSuperMultiCurve::SetName(const std::wstring& name)
{
  const std::wstring old = m_strName;
  CTvkObject::SetName(name);
  if (old.empty() || old == name) return;
  for (CCurve* curve : GetCurves()) {
    // The base class has already replaced m_strName, hence the saved name to leave by; AddUser
    // then enters this curve under the new one.
    curve->RemoveUser(old);
    curve->AddUser(this);
  }
}

void CSuperMultiCurve::SetCurves(const std::vector<CCurve*>& curves, bool registerWithThem)
{
  // The old members must be left while the map still lists them; the new ones are entered once it
  // is filled.
  if (registerWithThem) Register(FALSE);
  m_members.clear();
  for (CCurve* curve : curves) {
    // A curve given twice ends up as one entry, as both share a key.
    if (IsValid(curve)) m_members[KeyOf(*curve)] = CTvkRef(curve);
  }
  if (registerWithThem) Register(TRUE);
}

void CSuperMultiCurve::AddCurve(CCurve* curve)
{
  if (IsValid(curve)) m_members[KeyOf(*curve)] = CTvkRef(curve);
}

std::wstring& CSuperMultiCurve::GetLabel(std::wstring& text) { return text = m_strName + L" ( Inter Etudes ) "; }

std::wstring& CSuperMultiCurve::GetProperties(std::wstring& text)
{
  text += L"\nNom : " + m_strName;
  text += L"\nType : " + GetTypeName();
  text += std::wstring(L"\nEtat : ") + (IsActive() ? L"Actif" : L"Inactif");
  return text;
}

BOOL CSuperMultiCurve::Define()
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  return dialogs != nullptr && dialogs->Open({L"CSuperMultiResult", this, 0}) == IDOK ? 1 : 0;
}

BOOL CSuperMultiCurve::Edit()
{
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CSuperMultiResult", this, 1});
  return 1;
}

BOOL CSuperMultiCurve::BuildCurveData(CCrbDataStruct*& data)
{
  // Cleared first so that a failing return leaves the caller a null pointer.
  data = nullptr;
  if (m_members.empty()) return 0;
  data = CResUtilit::BuildSuperCurveData(*this);
  if (data == nullptr) return 0;
  data->m_windowTitle = m_strName;
  return 1;
}

void CSuperMultiCurve::Show()
{
  CCrbDataStruct* data = nullptr;
  if (!BuildCurveData(data) || data == nullptr) return;
  CCurvano(data).ShowGraph(0);
}

BOOL CSuperMultiCurve::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if (id == kCmdSuperShow) {
    Show();
    return 1;
  }
  if (id == kCmdSuperEdit) return Edit();
  return CTvkObject::OnCommand(id, target);
}

std::unique_ptr<CMenuModel> CSuperMultiCurve::GetContextMenu()
{
  auto menu = std::make_unique<CMenuModel>(
      18123, L"COURBE INTER ETUDES",
      std::vector<CMenuItem>{{kCmdSuperShow, L"Afficher"},
                             {kCmdSuperEdit, L"Modifier"},
                             {kCmdSuperDelete, L"Supprimer"},
                             {kCmdSuperProperties, L"Propriétés"}});
  const ModelContext& context = CurrentModelContext();
  if (context.dialogOpen) {
    for (std::uint32_t id : {kCmdSuperShow, kCmdSuperEdit, kCmdSuperDelete}) menu->Grey(id);
    if (!context.menuAvailable) menu->Grey(kCmdSuperProperties);
    return menu;
  }
  for (CCurve* curve : GetCurves()) {
    // One member that cannot be shown greys both commands for the whole curve; deleting and
    // properties stay available.
    if (!IsCurveShowable(*curve)) {
      menu->Grey(kCmdSuperShow);
      menu->Grey(kCmdSuperEdit);
      break;
    }
  }
  return menu;
}

}  // namespace torvik_10102006

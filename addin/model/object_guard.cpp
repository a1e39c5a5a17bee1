// The guards of model objects' lives: the holds of open windows, the refusal of a deletion
// that would take a held object, and the notice of a held object destroyed all the same.
#include "addin/model/object_guard.h"

#include "addin/model/tvkobject.h"
#include "addin/services/model_context.h"

#include <algorithm>

namespace torvik_10102006 {

namespace {

// Every guard alive, in creation order; few at a time (the open windows). Never destroyed:
// model objects of static storage still announce their end after the statics' destructors.
std::vector<CObjectGuard*>& Guards()
{
  static auto* guards = new std::vector<CObjectGuard*>;
  return *guards;
}

}  // namespace

CObjectGuard::CObjectGuard(std::wstring holder, GoneHandler gone) : m_holder(std::move(holder)), m_gone(std::move(gone))
{
  Guards().push_back(this);
}

CObjectGuard::~CObjectGuard()
{
  auto& guards = Guards();
  guards.erase(std::remove(guards.begin(), guards.end(), this), guards.end());
}

void CObjectGuard::Hold(CTvkObject* object)
{
  if (object != nullptr && !Holds(object)) m_held.push_back(object);
}

void CObjectGuard::Release(const CTvkObject* object)
{
  m_held.erase(std::remove(m_held.begin(), m_held.end(), object), m_held.end());
}

bool CObjectGuard::Holds(const CTvkObject* object) const
{
  return std::find(m_held.begin(), m_held.end(), object) != m_held.end();
}

const CObjectGuard* CObjectGuard::HolderOf(const CTvkObject* object)
{
  for (const CObjectGuard* guard : Guards()) {
    if (guard->Holds(object)) return guard;
  }
  return nullptr;
}

const CObjectGuard* CObjectGuard::WindowHolderOf(const CTvkObject* object)
{
  for (const CObjectGuard* guard : Guards()) {
    if (!guard->m_holder.empty() && guard->Holds(object)) return guard;
  }
  return nullptr;
}

std::wstring CObjectGuard::RefusalText(const std::wstring& object, const std::wstring& holder)
{
  const std::wstring window = holder.empty() ? L"une fenêtre de Torvik" : L"la fenêtre « " + holder + L" »";
  return L"« " + object + L" » est ouvert dans " + window + L".\nFermez d'abord cette fenêtre : rien n'a été effacé.";
}

bool CObjectGuard::RefuseDeletion(const std::vector<CTvkObject*>& objects)
{
  for (CTvkObject* object : objects) {
    const CObjectGuard* holder = HolderOf(object);
    if (holder == nullptr || !CTvkObject::IsValid(object)) continue;
    CurrentModelContext().ShowMessage(RefusalText(object->GetName(), holder->m_holder), tvk::ui::MessageIcon::Warning);
    return true;
  }
  return false;
}

void CObjectGuard::NotifyDestroyed(CTvkObject* object)
{
  // A handler may end other guards' holds, or its own guard: the list is walked on a copy,
  // each guard looked up again before it is told.
  const std::vector<CObjectGuard*> guards = Guards();
  for (CObjectGuard* guard : guards) {
    const auto& alive = Guards();
    if (std::find(alive.begin(), alive.end(), guard) == alive.end() || !guard->Holds(object)) continue;
    guard->Release(object);
    if (guard->m_gone) guard->m_gone(object);
  }
}

}  // namespace torvik_10102006

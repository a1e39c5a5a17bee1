// The deletion behind the "Confirmer effacer" dialog: its questions, its answers and the
// order in which an object and its dependants leave the mechanism.
#include "addin/ui/delete_confirmation.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/model_doc_data.h"
#include "addin/model/mechanism.h"
#include "addin/model/object_guard.h"

#include <algorithm>

namespace torvik_10102006 {

namespace {

// Object types in the order they are deleted: dependants first. Objects of other types are
// never deleted here.
constexpr std::uint32_t kDeletionOrder[] = {kTypeSuperCurve, kTypeTrajectory, kTypeCurve, kTypeLink,
                                            kTypeLoad,       kTypePart,       kTypeCollection, kTypeMechanism};

// CollectDependents does the gathering; withItself set to false only takes the object back out,
// and erasing a key that is not there does no harm. The map is then turned into an ordered array,
// which fixes the order of both the displayed list and the deletion within a type.
std::vector<CTvkObject*> Dependants(CTvkObject& object, bool withItself)
{
  CMapPtrToWord map;
  object.CollectDependents(map);
  if (!withItself) map.erase(&object);
  CPtrArray array;
  CUtility::MapToOrderedArray(map, array);
  std::vector<CTvkObject*> objects;
  for (void* pointer : array) objects.push_back(static_cast<CTvkObject*>(pointer));
  return objects;
}

}  // namespace

CDeleteConfirmation::CDeleteConfirmation(CMechanism& mechanism) : m_mechanism(mechanism) {}

void CDeleteConfirmation::SetObjects(const std::vector<CTvkObject*>& objects)
{
  // The pointers are copied, not owned. An object may die while it is still listed, which is why
  // validity is tested again before the listed objects are used for dependants or deletion.
  m_objects = objects;
}

std::wstring CDeleteConfirmation::Label(CTvkObject& object)
{
  return object.GetName() + L"  ( " + object.GetTypeName() + L" )";
}

std::wstring CDeleteConfirmation::CurrentLabel() const
{
  return m_objects.empty() ? std::wstring() : Label(*m_objects.back());
}

std::vector<std::wstring> CDeleteConfirmation::CurrentDependants() const
{
  std::vector<std::wstring> labels;
  if (m_objects.empty() || !CTvkObject::IsValid(m_objects.back())) return labels;
  for (CTvkObject* dependant : Dependants(*m_objects.back(), false)) {
    if (CTvkObject::IsValid(dependant)) labels.push_back(Label(*dependant));
  }
  return labels;
}

// Deletions are done at once, answer by answer; a later No or Cancel does not bring anything back.
// The result is that of the answer that closed the dialog, so Yes followed by No on the last
// object ends as kResultNo.
bool CDeleteConfirmation::Answer(int answer)
{
  switch (answer) {
    case kYes:
      // A Yes with nothing left changes nothing and leaves the dialog as it is.
      if (!CanYes()) return true;
      DeleteCurrent();
      m_mechanism.OnModified(m_structureChanged ? TRUE : FALSE);
      // One Yes can empty a longer list: if A and B are listed, B is in turn and A depends on it,
      // both leave together and the dialog ends.
      if (m_objects.empty()) m_result = kResultYes;
      return !m_objects.empty();
    case kYesToAll:
      if (!CanYesToAll()) return true;
      while (!m_objects.empty()) DeleteCurrent();
      // The mechanism is told once for the whole batch. The flag is never cleared, so after one
      // structural deletion later notifications also pass TRUE.
      m_mechanism.OnModified(m_structureChanged ? TRUE : FALSE);
      m_result = kResultYes;
      return false;
    case kNo:
      if (!m_objects.empty()) m_objects.pop_back();
      if (m_objects.empty()) m_result = kResultNo;
      return !m_objects.empty();
    // Any other identifier counts as Cancel, and the objects not yet answered for stay.
    default:
      m_result = kResultCancel;
      return false;
  }
}

int CDeleteConfirmation::Run(const std::function<int(const CDeleteConfirmation&)>& ask)
{
  // Starting from Cancel gives an empty list a result without asking anything.
  m_result = kResultCancel;
  while (!m_objects.empty() && Answer(ask(*this))) {
  }
  return m_result;
}

// The list must not be empty, as back() is taken unchecked. An object that has died meanwhile is
// only dropped from the list.
void CDeleteConfirmation::DeleteCurrent()
{
  CTvkObject* current = m_objects.back();
  if (!CTvkObject::IsValid(current)) {
    m_objects.pop_back();
    return;
  }
  std::vector<CTvkObject*> collected = Dependants(*current, true);
  std::vector<CTvkObject*> sequence;
  for (std::uint32_t type : kDeletionOrder) {
    if (collected.empty()) break;
    // Each pass moves the objects of one type to the end and from there into the sequence, keeping
    // their relative order. Part P, curve C and link L collected in that order become C, L, P.
    // Types absent from kDeletionOrder stay behind in collected and are not deleted.
    auto moved = std::stable_partition(collected.begin(), collected.end(),
                                       [type](CTvkObject* object) { return object->GetType() != type; });
    sequence.insert(sequence.end(), moved, collected.end());
    collected.erase(moved, collected.end());
  }
  // The object in turn is answered for, whether or not its type is one that is deleted, so
  // that every answer shortens the list.
  m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), current), m_objects.end());
  // An object an open window holds waits for that window: nothing of this answer goes.
  if (CObjectGuard::RefuseDeletion(sequence)) return;
  for (CTvkObject* object : sequence) {
    // Only pointer values are compared here, so this works for a dead object too. It keeps the
    // user from being asked later about something already gone.
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object), m_objects.end());
    // Deleting an earlier object of the sequence may have taken this one with it.
    if (!CTvkObject::IsValid(object)) continue;
    // This must be asked before DeleteObject, after which the pointer may no longer be used.
    if (object->AffectsStructure()) m_structureChanged = true;
    DeleteObject(object);
  }
}

void CDeleteConfirmation::DeleteObject(CTvkObject* object)
{
  switch (object->GetType()) {
    case kTypeMechanism:
    case kTypeCollection:
      object->Delete();
      break;
    case kTypePart:
      if (CCadContext* cad = CurrentCadContext()) {
        std::shared_ptr<tvk::cad::Component> component;
        CAssemblyDocData* data = cad->GetAssemblyDocData();
        // The component is looked up by the part's name, so its cached mass has to go before the
        // part is removed. Without a CAD context or a matching component, the part is removed all
        // the same.
        if (data != nullptr && data->FindComponent(object->GetName(), &component) && component) {
          cad->GetMassCache().Remove(component);
        }
      }
      m_mechanism.GetParts().RemoveItem(object);
      break;
    case kTypeLink:
      m_mechanism.GetLinks().RemoveItem(object);
      break;
    case kTypeLoad:
      m_mechanism.GetLoads().RemoveItem(object);
      break;
    case kTypeTrajectory:
      m_mechanism.GetTrajectories().RemoveItem(object);
      break;
    case kTypeCurve:
      m_mechanism.GetCurves().RemoveItem(object);
      break;
    case kTypeSuperCurve:
      // Without that collection the curve stays, though it has already left the list of questions.
      if (m_interStudyCurves != nullptr) m_interStudyCurves->RemoveItem(object);
      break;
    default:
      break;
  }
}

}  // namespace torvik_10102006

// The object collection: item ownership, name lookup and unique names, sorted views,
// commands, the base context menu and the stored form.
#include "addin/model/collection.h"

#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"

#include <algorithm>
#include <stdexcept>

namespace torvik_10102006 {

// Keeps an ordered list of shared model objects and serves as the base of the mechanism's typed
// collections. Commands arrive in OnCommand, which handles those for the collection itself and
// routes those for an item through OnItemCommand, with virtual steps in between that derived
// classes can replace. AddItem announces the change to the current mechanism, while Add, InsertAt
// and RemoveAt change the list silently for callers that announce once at the end. MakeUniqueName
// draws on a counter that is stored with the items and returns to 1 in DeleteAll. Lookups by name
// ignore case and take the first match in list order.
IMPLEMENT_SERIAL(CTvkCollection, CTvkObject, 5)

namespace {

// Kind codes in the order of the family view.
const std::int32_t kLinkFamilies[] = {9,  16, 74, 14, 73, 15, 10, 11, 13, 12, 17, 18,
                                      35, 36, 19, 37, 38, 39, 51, 78, 52, 60, 58, 40};
// GetSortedItems uses this table for object types other than links. A kind missing from the table
// in use does not show in the family view, so a new kind needs an entry at the place where it
// should appear.
const std::int32_t kLoadFamilies[] = {32, 20, 21, 26, 27, 22, 23, 41, 42, 28, 29, 30, 31, 56, 57, 62, 48};

void NotifyMechanism(BOOL invalidate)
{
  // The mechanism is looked up at each call, since the collection keeps no pointer to it; with
  // none current, the change goes unannounced.
  if (CMechanism* mechanism = CurrentModelContext().mechanism) mechanism->OnModified(invalidate);
}

}  // namespace

void CSortStringArray::Sort()
{
  if (size() < 2) return;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (std::size_t i = 0; i + 1 < size(); ++i) {
      // Only a strictly greater neighbour is swapped: swapping equal strings would keep the outer
      // loop running for ever. {"b", "A", "a"} becomes {"A", "a", "b"} in the first pass, and the
      // second pass, without a swap, ends the sort.
      if (CompareNoCase((*this)[i], (*this)[i + 1]) > 0) {
        std::swap((*this)[i], (*this)[i + 1]);
        swapped = true;
      }
    }
  }
}

CTvkCollection::CTvkCollection() : CTvkObject(kTypeCollection) {}

CTvkCollection::~CTvkCollection()
{
  m_items.clear();
}

// ---- stored form ----

void CTvkCollection::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    CTvkObject::Serialize(ar);
    ar << static_cast<std::int32_t>(m_nNameCounter);
    ar.WriteCount(m_items.size());
    for (const auto& item : m_items) ar.WriteObject(item.get());
    return;
  }
  // The collection may already hold items when it is read; they go first, so the list does not mix
  // old and stored ones.
  m_items.clear();
  try {
    CTvkObject::Serialize(ar);
    std::int32_t counter = 1;
    ar >> counter;
    // Every item takes at least its two-byte tag.
    const std::uint64_t count = ar.ReadCount(2);
    for (std::uint64_t i = 0; i < count; ++i) {
      auto item = std::dynamic_pointer_cast<CTvkObject>(ar.ReadObject(&RUNTIME_CLASS(CTvkObject)));
      if (item == nullptr) throw CArchiveException(CArchiveException::badIndex, "collection item missing");
      // Compared by identity, not by name. An archive can refer back to an object it has already
      // read, and RemoveItem, which stops at its first match, would take out only one of two
      // places held by the same object.
      const bool repeated = std::any_of(m_items.begin(), m_items.end(),
                                        [&](const auto& held) { return held == item; });
      if (repeated) throw CArchiveException(CArchiveException::badIndex, "collection item stored twice");
      m_items.push_back(std::move(item));
    }
    m_nNameCounter = counter;
  } catch (const CArchiveException&) {
    m_items.clear();
    m_nNameCounter = 1;
    throw;
  }
}

// ---- forwarding to the items ----

BOOL CTvkCollection::RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName)
{
  BOOL changed = 0;
  // The loop runs over a copy of the array, so an item may add or remove items during the call
  // without upsetting the iteration, and the copy keeps each one alive meanwhile. With |= the call
  // is made for each item, even after one has reported a change.
  for (const auto& item : std::vector(m_items)) changed |= item->RenameReference(kind, oldName, newName);
  return changed;
}

BOOL CTvkCollection::AfterCalculation()
{
  for (const auto& item : std::vector(m_items)) item->AfterCalculation();
  return 1;
}

std::uint32_t CTvkCollection::SetVisible(BOOL show)
{
  // Unlike AfterCalculation, this walks the live array, so an item's SetVisible must not add or
  // remove items here. The value returned is the collection's own, not the items'.
  for (const auto& item : m_items) item->SetVisible(show);
  return CTvkObject::SetVisible(show);
}

void CTvkCollection::UpdateDisplay()
{
  for (const auto& item : m_items) item->UpdateDisplay();
}

void CTvkCollection::CollectEntityNames(CNameMap& names)
{
  for (const auto& item : m_items) item->CollectEntityNames(names);
}

BOOL CTvkCollection::Verify()
{
  for (const auto& item : std::vector(m_items)) {
    if (!item->Verify()) return FALSE;
  }
  return TRUE;
}

void CTvkCollection::CollectDependents(CMapPtrToWord& map)
{
  CTvkObject::CollectDependents(map);
  for (const auto& item : m_items) item->CollectDependents(map);
}

// The name also supplies the stem for new items in UniqueNameBase, so renaming the collection
// would change the names given from then on.
BOOL CTvkCollection::CanRename() { return 0; }

std::wstring& CTvkCollection::GetReport(std::wstring& text)
{
  text += m_strName;
  GetProperties(text);
  for (const auto& item : m_items) {
    text += L"\n" + std::wstring(49, L'_') + L"\n";
    // Each item writes into a fresh string, so an item that assigns its text instead of appending
    // cannot wipe what is gathered so far.
    std::wstring report;
    text += item->GetReport(report);
  }
  return text;
}

void CTvkCollection::ResolveReferences()
{
  for (const auto& item : m_items) item->ResolveReferences();
}

void CTvkCollection::Delete()
{
  // DeleteAll is virtual, so a derived collection clears its extra data here too. The mechanism is
  // told once the list is empty, and the base deletion comes last.
  DeleteAll();
  NotifyMechanism(AffectsStructure());
  CTvkObject::Delete();
}

void CTvkCollection::ShowPropertiesDialog()
{
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CDlgProperty", this, 0});
}

// ---- commands ----

BOOL CTvkCollection::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if (target != nullptr && target != this) return OnItemCommand(id, target);
  switch (id) {
    case kCmdDeleteOrReset: AskReset(); break;
    case kCmdAdd: AddNew(); break;
    case kCmdCreationOrder:
    case kCmdAlphabeticalOrder:
    case kCmdFamilyOrder:
      // The order is set before the base class handles the same id, so that handling already finds
      // the new order in place.
      SetDisplayOrder(id);
      CTvkObject::OnCommand(id, target);
      break;
    default: CTvkObject::OnCommand(id, target); break;
  }
  return 1;
}

BOOL CTvkCollection::OnItemCommand(std::uint32_t id, CTvkObject* item)
{
  // Deletion and editing go through the collection's own virtual methods; other ids go to the item
  // as its own target. The item must not be null here; OnCommand has filtered that case.
  if (id == kCmdDeleteOrReset) return AskDeleteItem(item);
  if (id == kCmdModify) return EditItem(item);
  return item->OnCommand(id, item);
}

BOOL CTvkCollection::SetDisplayOrder(std::uint32_t) { return 0; }

BOOL CTvkCollection::AskReset()
{
  // An empty collection counts as confirmed without a question, while a missing dialog service
  // counts as refused.
  if (m_items.empty()) return TRUE;
  IDialogService* dialogs = CurrentModelContext().dialogs;
  return dialogs != nullptr && dialogs->Open({L"CDlgDelete", this, 0}) == IDYES;
}

BOOL CTvkCollection::AddNew()
{
  // Nothing is created here: the tree is only asked for a new item, and the result is 1 even
  // without a tree.
  if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Send(kCmdAddNewItem, this);
  return 1;
}

BOOL CTvkCollection::AskDeleteItem(CTvkObject* item)
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  return dialogs != nullptr && dialogs->Open({L"CDlgDelete", item, 0}) == IDYES;
}

BOOL CTvkCollection::EditItem(CTvkObject* item)
{
  return item->Edit();
}

BOOL CTvkCollection::RenameItem(CTvkObject* item, const std::wstring& newName)
{
  // The item itself is excepted, so a change of case alone, such as "Liaison1" to "LIAISON1", is
  // accepted.
  if (IsNameUsedElsewhere(newName, item)) return FALSE;
  item->SetName(newName);
  return TRUE;
}

BOOL CTvkCollection::AddItem(std::shared_ptr<CTvkObject> item)
{
  if (item == nullptr) return 0;
  m_items.push_back(std::move(item));
  Touch();
  NotifyMechanism(AffectsStructure());
  return 1;
}

BOOL CTvkCollection::NotifyChanged()
{
  Touch();
  return 1;
}

BOOL CTvkCollection::RemoveItem(CTvkObject* item)
{
  if (item == nullptr) return 0;
  // The item is told of its deletion while the list still holds it. Afterwards the pointer is only
  // compared, never followed, and may be dangling on return. The mechanism is not notified here;
  // RemoveWeights in the load collection does that itself.
  item->Delete();
  // By identity: items read from a document may share a name, and the name would then
  // remove another item.
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].get() == item) {
      RemoveAt(static_cast<int>(i));
      break;
    }
  }
  Touch();
  return 1;
}

CTvkObject* CTvkCollection::CreateNewItem() { return nullptr; }

void CTvkCollection::DeleteAll()
{
  // Items are deleted after they left the array, so that what they do on deletion sees a
  // consistent collection.
  std::vector<std::shared_ptr<CTvkObject>> items;
  items.swap(m_items);
  items.clear();
  // Numbering starts again at 1, which is possible because no held item can clash any more.
  m_nNameCounter = 1;
  Touch();
}

BOOL CTvkCollection::CopyFrom(const CTvkCollection& other)
{
  // Only the base data are copied, because the class of the items is not known here; typed
  // collections override this and make their own copies.
  return CTvkObject::CopyFrom(other);
}

// ---- items ----

CTvkObject* CTvkCollection::GetAt(int index) const
{
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[static_cast<std::size_t>(index)].get();
}

bool CTvkCollection::Holds(const CTvkObject* object) const
{
  return object != nullptr && std::any_of(m_items.begin(), m_items.end(),
                                          [object](const std::shared_ptr<CTvkObject>& item) { return item.get() == object; });
}

int CTvkCollection::FindIndexByName(const std::wstring& name, BOOL includeInactive)
{
  int position = 0;
  for (const auto& item : m_items) {
    // Skipped items do not advance the position. With an inactive A followed by active B and C,
    // searching for C among active items gives 1, whereas GetAt(1) is B; the result is a list
    // index only when inactive items are included.
    if (!includeInactive && !item->IsActive()) continue;
    if (EqualNoCase(item->GetName(), name)) return position;
    ++position;
  }
  return -1;
}

CTvkObject* CTvkCollection::FindByName(const std::wstring& name, BOOL includeInactive) const
{
  for (const auto& item : m_items) {
    if (!includeInactive && !item->IsActive()) continue;
    if (EqualNoCase(item->GetName(), name)) return item.get();
  }
  return nullptr;
}

BOOL CTvkCollection::IsNameUsedElsewhere(const std::wstring& name, const CTvkObject* except) const
{
  return std::any_of(m_items.begin(), m_items.end(), [&](const auto& item) {
    return item.get() != except && EqualNoCase(item->GetName(), name);
  });
}

std::wstring CTvkCollection::UniqueNameBase() const
{
  return m_strName.empty() ? std::wstring() : m_strName.substr(0, m_strName.size() - 1);
}

std::wstring& CTvkCollection::MakeUniqueName(std::wstring& name)
{
  const std::wstring base = UniqueNameBase();
  do {
    // Taken names are stepped over, inactive items included. In "Liaisons" with the counter at 3
    // and "Liaison3" held, the result is "Liaison4" and the counter stays at 5. A number is used
    // up even if the caller drops the new item.
    name = base + std::to_wstring(m_nNameCounter);
    ++m_nNameCounter;
  } while (FindByName(name, TRUE) != nullptr);
  return name;
}

CTvkObject* CTvkCollection::Add(std::shared_ptr<CTvkObject> item)
{
  if (item == nullptr) return nullptr;
  m_items.push_back(std::move(item));
  return m_items.back().get();
}

CTvkObject* CTvkCollection::InsertAt(int index, std::shared_ptr<CTvkObject> item)
{
  if (item == nullptr) return nullptr;
  if (index < 0 || index > GetCount()) throw std::invalid_argument("collection index out of range");
  auto it = m_items.insert(m_items.begin() + index, std::move(item));
  return it->get();
}

void CTvkCollection::RemoveAt(int index)
{
  // -1 is what FindIndexByName returns for an unknown name, so its result can be passed on
  // directly.
  if (index == -1) return;
  if (index < 0 || index >= GetCount()) throw std::invalid_argument("collection index out of range");
  // This reference keeps the item alive until the array is consistent again, so its destructor
  // cannot meet a half-changed list.
  std::shared_ptr<CTvkObject> removed = m_items[static_cast<std::size_t>(index)];
  m_items.erase(m_items.begin() + index);
}

void CTvkCollection::RemoveByName(const std::wstring& name)
{
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (EqualNoCase(m_items[i]->GetName(), name)) {
      RemoveAt(static_cast<int>(i));
      return;
    }
  }
}

std::shared_ptr<CTvkObject> CTvkCollection::DetachByName(const std::wstring& name)
{
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    // Only active items qualify here, whereas RemoveByName also takes inactive ones. The caller
    // receives the reference the list held.
    if (m_items[i]->IsActive() && EqualNoCase(m_items[i]->GetName(), name)) {
      std::shared_ptr<CTvkObject> item = m_items[i];
      m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
      return item;
    }
  }
  return nullptr;
}

void CTvkCollection::GetSortedItems(std::uint32_t objectType, std::vector<CTvkObject*>& out, int order) const
{
  if (order == 1) {
    CSortStringArray names;
    for (const auto& item : m_items) names.push_back(item->GetName());
    names.Sort();
    for (const std::wstring& name : names) {
      if (CTvkObject* item = FindByName(name, TRUE)) out.push_back(item);
    }
    return;
  }
  if (order == 2) {
    auto appendFamilies = [&](const auto& families) {
      // The table gives the outer order and the list the inner one: links of kinds 16, 9, 16 come
      // out as 9, then both 16s in creation order.
      for (std::int32_t kind : families) {
        for (const auto& item : m_items) {
          if (item->GetKind() == kind) out.push_back(item.get());
        }
      }
    };
    if (objectType == kTypeLink) {
      appendFamilies(kLinkFamilies);
    } else {
      appendFamilies(kLoadFamilies);
    }
    return;
  }
  for (const auto& item : m_items) out.push_back(item.get());
}

// ---- menu ----

std::unique_ptr<CMenuModel> CTvkCollection::BuildCollectionMenu()
{
  auto menu = std::make_unique<CMenuModel>(17774, L"COLLECTION",
                                           std::vector<CMenuItem>{{kCmdAdd, L"Ajouter..."},
                                                                  {kCmdDeleteOrReset, L"Raz..."},
                                                                  {kCmdProperties, L"Propriétés..."},
                                                                  {kCmdWhatIsWrong, L"Qu'est ce qui ne va pas ?"},
                                                                  {},
                                                                  {kCmdShowSymbols, L"Afficher les symboles"},
                                                                  {kCmdHideSymbols, L"Cacher les symboles"}});
  const ModelContext& context = CurrentModelContext();
  if (context.dialogOpen) {
    menu->Grey(kCmdAdd);
    menu->Grey(kCmdDeleteOrReset);
    if (!context.menuAvailable) menu->Grey(kCmdProperties);
  } else {
    // The limit acts by greying the command; AddItem does not test it. With the default of 0 the
    // command stays grey until a derived class sets a limit.
    if (GetCount() >= m_nMaxCount) menu->Grey(kCmdAdd);
    if (m_items.empty()) menu->Grey(kCmdDeleteOrReset);
  }
  if (m_wErrors == 0) menu->Remove(kCmdWhatIsWrong);
  if (m_items.empty()) {
    menu->Grey(kCmdShowSymbols);
    menu->Grey(kCmdHideSymbols);
  }
  return menu;
}

std::unique_ptr<CMenuModel> CTvkCollection::GetContextMenu()
{
  return BuildCollectionMenu();
}

}  // namespace torvik_10102006

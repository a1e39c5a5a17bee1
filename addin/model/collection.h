// The owning, ordered list of model objects that the mechanism keeps for each kind: lookup
// by name without case, unique names, sorted views, commands and the stored form.
#pragma once

#include "addin/model/tvkobject.h"

#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// A string array with a case-insensitive bubble sort (equal strings keep their order).
class CSortStringArray : public std::vector<std::wstring> {
 public:
  void Sort();
};

/// A collection of model objects; it owns its items.
class CTvkCollection : public CTvkObject {
  DECLARE_SERIAL(CTvkCollection)

 public:
  CTvkCollection();
  ~CTvkCollection() override;

  /// Header, name counter, then the items with their classes. A read that fails leaves the
  /// collection empty with its counter at 1 and passes the archive exception on.
  void Serialize(CArchive& ar) override;

  BOOL RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName) override;
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
  BOOL AfterCalculation() override;
  std::uint32_t SetVisible(BOOL show) override;
  void UpdateDisplay() override;
  void CollectEntityNames(CNameMap& names) override;
  /// Verifies the items in order, stopping at the first that fails.
  BOOL Verify() override;
  void CollectDependents(CMapPtrToWord& map) override;
  BOOL CanRename() override;
  std::wstring& GetReport(std::wstring& text) override;
  void ResolveReferences() override;
  void Delete() override;
  void ShowPropertiesDialog() override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;

  // ---- the collection's own virtual operations ----
  virtual BOOL SetDisplayOrder(std::uint32_t commandId);
  virtual BOOL AskReset();
  virtual BOOL AddNew();
  virtual BOOL AskDeleteItem(CTvkObject* item);
  virtual BOOL EditItem(CTvkObject* item);
  /// FALSE, nothing changed, when another item bears the new name (without case).
  virtual BOOL RenameItem(CTvkObject* item, const std::wstring& newName);
  /// Appends, touches and notifies the current mechanism.
  virtual BOOL AddItem(std::shared_ptr<CTvkObject> item);
  /// The same for an object made with new (a new item after its definition); the
  /// collection owns it from then on.
  BOOL AddItem(CTvkObject* item) { return AddItem(std::shared_ptr<CTvkObject>(item)); }
  virtual BOOL NotifyChanged();
  /// Takes the item's tree item out, then removes and deletes that very item.
  virtual BOOL RemoveItem(CTvkObject* item);
  /// A new item with a unique name, defined by the user; null when cancelled.
  virtual CTvkObject* CreateNewItem();
  /// Deletes every item; name counter 1.
  virtual void DeleteAll();
  /// Position of the named item among the items considered (all, or the active ones
  /// only), or -1.
  virtual int FindIndexByName(const std::wstring& name, BOOL includeInactive);
  virtual BOOL CopyFrom(const CTvkCollection& other);
  using CTvkObject::CopyFrom;

  // ---- items ----
  int GetCount() const { return static_cast<int>(m_items.size()); }
  /// The item at index; null out of range.
  CTvkObject* GetAt(int index) const;
  /// True when the collection holds that very object.
  bool Holds(const CTvkObject* object) const;
  CTvkObject* FindByName(const std::wstring& name, BOOL includeInactive) const;
  BOOL IsNameUsedElsewhere(const std::wstring& name, const CTvkObject* except) const;
  std::wstring& MakeUniqueName(std::wstring& name);
  /// Appends without notification; the collection owns the item.
  CTvkObject* Add(std::shared_ptr<CTvkObject> item);
  CTvkObject* Add(CTvkObject* item) { return Add(std::shared_ptr<CTvkObject>(item)); }
  /// Inserts without notification; an index outside 0..count throws std::invalid_argument.
  CTvkObject* InsertAt(int index, std::shared_ptr<CTvkObject> item);
  /// -1 is ignored; other indexes out of range throw std::invalid_argument.
  void RemoveAt(int index);
  void RemoveByName(const std::wstring& name);
  /// The active item of that name taken out without deleting it; null when none.
  std::shared_ptr<CTvkObject> DetachByName(const std::wstring& name);
  /// Appends the items in order 0 (creation), 1 (alphabetical) or 2 (by family: the link
  /// list for object type 7, else the load list; other kinds left out).
  void GetSortedItems(std::uint32_t objectType, std::vector<CTvkObject*>& out, int order) const;
  /// Routes a command aimed at an item.
  BOOL OnItemCommand(std::uint32_t id, CTvkObject* item);

  int GetMaxCount() const { return m_nMaxCount; }
  int GetNameCounter() const { return m_nNameCounter; }

 protected:
  /// The names `MakeUniqueName` gives: the collection's name less its last letter, then a
  /// number.
  std::wstring UniqueNameBase() const;
  /// The base collection menu "COLLECTION" with its greying rules.
  std::unique_ptr<CMenuModel> BuildCollectionMenu();

  int m_nMaxCount = 0;
  int m_nNameCounter = 1;
  std::vector<std::shared_ptr<CTvkObject>> m_items;
};

}  // namespace torvik_10102006

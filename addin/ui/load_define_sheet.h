// The load definition sheet: a modeless wizard over the CAD window that chooses the load's
// kind, its name and the parts or link it acts on, then the kind's data page; it edits the
// load in place, keeps a stored copy to restore on Cancel, and hands a new load to its
// collection on Finish.
#pragma once

#include "addin/ui/link_define_sheet.h"
#include "addin/ui/modeless_sheet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

class CLoad;
class CLoadDataPage;
class CSymbolList;
struct ModelContext;

/// The kind page (the link kind page's template): fifteen load kinds in four rows of four.
class CLoadTypePage : public CLinkTypePage {
 public:
  CLoadTypePage();

  int GetKindCount() const override;
  int GetBitmapId() const override { return 17817; }
  QSize GetButtonSize() const override { return {62, 38}; }
  const KindButton* GetKindTable() const override;
  bool OnSetActive() override;
};

/// The name and application objects page (template 17798): group 1105, name 1024, list 1135.
class CLoadComponentPage : public CHelpPropertyPage {
 public:
  enum : int { kTemplate = 17798, kIdGroup = 1105, kIdName = 1024, kIdList = 1135 };

  CLoadComponentPage();

  bool OnInitDialog() override;
  bool OnSetActive() override;

  /// The allowed object kinds (6: parts, else link kinds) and the required count; empties
  /// the objects.
  void SetComponentKinds(const std::vector<unsigned>& kinds, int count);
  const std::vector<unsigned>& GetComponentKinds() const { return m_kinds; }
  int GetRequiredCount() const { return m_count; }
  const std::vector<CTvkObject*>& GetComponents() const { return m_objects; }
  void SetComponents(const std::vector<CTvkObject*>& objects);
  std::wstring GetName() const;
  void SetName(const std::wstring& name);
  /// Objects picked in the tree: the last one, when of an allowed kind, takes the selected
  /// rows' place or is appended while the list is not full.
  void OnObjectsPicked(const std::vector<CTvkObject*>& selection);
  /// An object that went with its mechanism is forgotten; its row stays until the sheet closes.
  void ForgetComponent(const CTvkObject* object);
  /// The check of the objects: the refusal shown and false when fewer than required.
  bool CheckComponents() const;
  /// The group's text for the allowed kinds and count.
  std::wstring GroupText() const;

 private:
  void FillList();
  void OnRowsDeleted();

  CSymbolList* m_list = nullptr;
  std::vector<unsigned> m_kinds{6};
  int m_count = 1;
  std::vector<CTvkObject*> m_objects;
};

/// The sheet. One exists at a time (`GetOpen`); it is the add-in's open dialog while shown.
class CLoadDefineSheet : public CModelessSheet {
 public:
  /// The checks of the component page.
  static const wchar_t* const kNameUsed;
  static const wchar_t* const kPartMissing;
  static const wchar_t* const kLinkMissing;
  static const wchar_t* const kPartsMissing;

  /// The open sheet (its first page made active), else a new one shown over parent; null
  /// when it could not be shown.
  static CLoadDefineSheet* Open(QWidget* parent);
  static CLoadDefineSheet* GetOpen();

  /// The load to define: a new one (the sheet keeps it until Finish hands it to its
  /// collection or Cancel deletes it), or one of the mechanism modified in place.
  void SetLoad(CLoad* load, bool modify);
  CLoad* GetLoad() const { return m_load; }
  bool IsModifying() const { return m_modify; }

  CLoadTypePage& GetTypePage() { return *m_typePage; }
  CLoadComponentPage& GetComponentPage() { return *m_componentPage; }
  CLoadDataPage* GetDataPage() const { return m_dataPage; }

  ~CLoadDefineSheet() override;

  bool OnCommand(int id) override;
  void DrawOverlay() override;
  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;

  /// The component page became active: the kind settled, the data page made or kept.
  void SettleKind();
  /// The data page became active: it gets the component page's objects.
  void OnDataPageActive();
  void SetCancelText(const wchar_t* text);

 protected:
  void OnHelp() override;
  void OnOptions() override;
  void OnCancel() override;
  void closeEvent(QCloseEvent* event) override;
  void ForgetObject(CTvkObject* object) override;

 private:
  explicit CLoadDefineSheet(QWidget* parent);
  /// Holds the load modified and the objects chosen, in place of what the sheet held.
  void HoldEdited();
  /// The name and objects checks of the component page.
  bool CheckComponentPage();
  /// Finish: the checks, then everything into the load.
  bool Finish();
  /// Cancel: a new load deleted, a modified one read back from its copy.
  void CancelDefinition();
  void DropDataPage();

  CLoadTypePage* m_typePage;
  CLoadComponentPage* m_componentPage;
  CLoadDataPage* m_dataPage = nullptr;
  CLoad* m_load = nullptr;
  std::unique_ptr<CLoad> m_ownedLoad;  ///< a new load, until its collection takes it (never held)
  bool m_modify = false;
  bool m_firstTime = true;
  bool m_ended = false;
  std::vector<std::uint8_t> m_backup;
  ModelContext* m_context;  ///< the context of the tab that opened the sheet
};

}  // namespace torvik_10102006

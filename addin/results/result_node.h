// The "Résultats" node of the mechanism tree, and the stored description of one curve of a
// multiple curve.
#pragma once

#include "addin/services/commands.h"
#include "addin/model/tvkobject.h"

#include <cstdint>
#include <string>

namespace torvik_10102006 {

/// The node standing for the current study's results; its menu offers every way of seeing
/// them, enabled by whether valid results exist and of which study kind.
///
/// Placing it in the mechanism tree: the node keeps no state of its own (its menu and its
/// commands read the current mechanism and the open dialog from the model context), so one
/// node serves every tree. Add an item for `CResult::GetTreeNode()` as the last child of the
/// mechanism's item, after the loads, with its name ("Résultats") as its text; the tree
/// hands the node's context menu and commands to it as to any object.
class CResult : public CTvkObject {
 public:
  static constexpr std::uint32_t kType = 53;
  CResult();
  ~CResult() override;
  /// The node to place in the trees; made on first use, kept for the process's life.
  static CResult* GetTreeNode();
  /// Never: the node keeps its name.
  BOOL CanRename() override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;
  /// "Simples..." opens the consultation dialog (through the dialog service when one is
  /// installed), "Unités" Curvano's unit settings; the other commands open their window
  /// through the dialog service.
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;

  /// Opens the consultation dialog over the add-in's tab, when no dialog service is
  /// installed; the dialog installs it (none: nothing opens). True when it opened.
  using ConsultationOpener = bool (*)();
  static void SetConsultationOpener(ConsultationOpener opener);
};

/// One curve of a multiple curve: which quantity of which object.
class CResStruct : public CObject {
  DECLARE_SERIAL(CResStruct)

 public:
  CResStruct();
  /// Copies the other's fields and finds its object again by name in the current mechanism.
  int CopyFrom(const CResStruct& other);
  /// The code of the quantity named by the quantity label (5 for an unknown label).
  int GetQuantityCode() const;
  /// quantity code × 128 + object type, the two labels, the object's name, the item data.
  void Serialize(CArchive& ar) override;

  std::int32_t m_nObjectType = 0;
  std::int32_t m_nQuantityCode = 0;
  std::wstring m_strQuantity;
  std::wstring m_strComponent;
  CTvkObject* m_pObject = nullptr;
  std::int32_t m_nItemData = 0;
  /// The object's name as read, kept while no object of that name exists.
  std::wstring m_strObjectName;
};

}  // namespace torvik_10102006

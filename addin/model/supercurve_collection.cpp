// The inter-study curve collection: its stored form, commands, new items and menu.
#include "addin/model/supercurve_collection.h"

#include "addin/services/menu_model.h"
#include "addin/services/model_context.h"

namespace torvik_10102006 {

IMPLEMENT_SERIAL(CColSuperMultiCurve, CTvkCollection, 1)

CColSuperMultiCurve::CColSuperMultiCurve()
{
  m_uType = 80;
  m_nKind = 80;
  m_strName = L"Courbes";
}

void CColSuperMultiCurve::Serialize(CArchive& ar)
{
  CTvkCollection::Serialize(ar);
  m_strName = L"Courbes";
}

std::wstring& CColSuperMultiCurve::GetProperties(std::wstring& text)
{
  text += L"\nNombre de courbes : " + std::to_wstring(GetCount());
  return CTvkCollection::GetProperties(text);
}

CTvkObject* CColSuperMultiCurve::CreateNewItem()
{
  const CRuntimeClass* type = CRuntimeClass::FromName("CSuperMultiCurve");
  std::unique_ptr<CObject> made = type != nullptr ? type->CreateObject() : nullptr;
  auto* curve = dynamic_cast<CTvkObject*>(made.get());
  if (curve == nullptr) return nullptr;
  made.release();
  std::unique_ptr<CTvkObject> owned(curve);
  std::wstring name;
  owned->SetName(MakeUniqueName(name));
  if (!owned->Define()) return nullptr;
  return owned.release();
}

// TRUE exactly when the collection changed (a curve added, the collection emptied, a curve
// deleted): the tree then marks the document modified; a window cancelled or answered "Non"
// changes nothing.
BOOL CColSuperMultiCurve::OnCommand(std::uint32_t id, CTvkObject* target)
{
  const bool item = target != nullptr && target != this;
  switch (id) {
    case kCmdSuperAdd: {
      CTvkObject* created = CreateNewItem();
      if (created == nullptr) return FALSE;
      AddItem(created);
      created->Refresh();
      return TRUE;
    }
    case kCmdSuperReset:
      if (GetCount() == 0 || !AskReset()) return FALSE;
      DeleteAll();
      if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->SendMap(kCmdRemoveItems, {{this, 0}});
      return TRUE;
    case kCmdSuperDelete:
      // The delete window takes the curve out of this collection itself.
      return item && AskDeleteItem(target) ? TRUE : FALSE;
    case kCmdSuperProperties: (item ? target : this)->ShowPropertiesDialog(); return 1;
    default: return CTvkCollection::OnCommand(id, target);
  }
}

std::unique_ptr<CMenuModel> CColSuperMultiCurve::BuildMenu(bool addable)
{
  auto menu = std::make_unique<CMenuModel>(
      18120, L"COURBES INTER ETUDES",
      std::vector<CMenuItem>{{kCmdSuperAdd, L"Ajouter..."}, {kCmdSuperReset, L"Raz..."},
                             {kCmdSuperProperties, L"Propriétés..."}});
  if (CurrentModelContext().dialogOpen || !addable) {
    for (std::uint32_t id : {kCmdSuperAdd, kCmdSuperReset, kCmdSuperProperties}) menu->Grey(id);
  } else if (GetCount() == 0) {
    menu->Grey(kCmdSuperReset);
  }
  return menu;
}

}  // namespace torvik_10102006

// The collection of inter-study curves as the study list stores it. Its items, the
// inter-study curves (class "CSuperMultiCurve"), belong to the results and are made by class
// name.
#pragma once

#include "addin/services/commands.h"
#include "addin/model/collection.h"

namespace torvik_10102006 {

class CColSuperMultiCurve : public CTvkCollection {
  DECLARE_SERIAL(CColSuperMultiCurve)

 public:
  /// Object type 80, named "Courbes".
  CColSuperMultiCurve();
  /// The base stored form; the name is "Courbes" afterwards.
  void Serialize(CArchive& ar) override;
  BOOL AffectsStructure() override { return FALSE; }
  std::wstring GetTypeName() override { return L"TOUTES LES COURBES"; }
  std::wstring& GetProperties(std::wstring& text) override;
  /// 32940 adds (the new curve defined in its dialog), 32941 empties and 32945 deletes an
  /// item after confirmation, 32942 shows the properties; 32943 and 32944 go to the item.
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
  /// A new "CSuperMultiCurve" with a unique name, defined in its dialog; null when refused.
  CTvkObject* CreateNewItem() override;
  /// Menu 18120; `addable` tells whether some study offers curves (results up to date).
  std::unique_ptr<CMenuModel> BuildMenu(bool addable);
};

}  // namespace torvik_10102006

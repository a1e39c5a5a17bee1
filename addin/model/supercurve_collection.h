// The collection of inter-study curves as the study list stores it. Its items, the
// inter-study curves, belong to the results; until their class is registered a stored
// collection that holds any is refused as unreadable.
#pragma once

#include "addin/model/collection.h"

namespace torvik_10102006 {

class CColSuperMultiCurve : public CTvkCollection {
  DECLARE_SERIAL(CColSuperMultiCurve)

 public:
  /// Object type 80, named "Courbes".
  CColSuperMultiCurve();
  BOOL AffectsStructure() override { return FALSE; }
  std::wstring GetTypeName() override { return L"TOUTES LES COURBES"; }
};

}  // namespace torvik_10102006

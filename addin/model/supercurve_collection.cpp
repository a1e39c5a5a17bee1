// The inter-study curve collection as the study list stores it.
#include "addin/model/supercurve_collection.h"

namespace torvik_10102006 {

IMPLEMENT_SERIAL(CColSuperMultiCurve, CTvkCollection, 1)

CColSuperMultiCurve::CColSuperMultiCurve()
{
  m_uType = 80;
  m_nKind = 80;
  m_strName = L"Courbes";
}

}  // namespace torvik_10102006

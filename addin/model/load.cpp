// The load: the kind table, kind data, curve users, stored form with its version gates,
// weight loads, verification, texts and context menu.
#include "addin/model/load.h"

#include "addin/services/model_context.h"
#include "addin/model/namelists.h"
#include "addin/model/mechanism.h"
#include "addin/model/options.h"
#include "addin/model/part.h"

namespace torvik_10102006 {

// Implements a load as a common shell around a data object that does the work specific to its
// kind. SetKind picks a row of the kind table and builds the data from it; Serialize, CopyFrom and
// CreateWeight go through it before they fill that data. Kind 62 and unknown codes have no data,
// so methods test the pointer before they use it, and RenameReference and Verify record the lack
// as error flag 16. The load also keeps a map by name of the curves that use it, which
// ResolveReferences relinks and the destructor notifies.
IMPLEMENT_SERIAL(CLoad, CTvkObject, 1)

namespace {

// Gives a table row a plain function pointer that allocates its data class. The result is a raw
// owning pointer, which SetKind puts into m_pData at once.
template <class T>
CLoadData* Make()
{
  return new T();
}

}  // namespace

// Codes 24, 25 and 78 carry the text table's "Ressort", "Amortisseur" and the elastic
// link's "Elastique"; code 62 has a name but no data (its loads have error flags 16).
const std::vector<LoadKindInfo>& CLoad::KindTable()
{
  static const std::vector<LoadKindInfo> table = {
      {20, L"Constant et fixe", "CConnuData", &Make<CConnuData>},
      {21, L"Constant et lié à la pièce", "CConnuData", &Make<CConnuData>},
      {22, L"Variable et fixe", "CVariableData", &Make<CVariableData>},
      {23, L"Variable et lié à la pièce", "CVariableData", &Make<CVariableData>},
      {24, L"Ressort", "CRessortData", &Make<CRessortData>},
      {25, L"Amortisseur", "CAmortisseurData", &Make<CAmortisseurData>},
      {26, L"Verin", "CVerinData", &Make<CVerinData>},
      {27, L"Couple moteur", "CMoteurData", &Make<CMoteurData>},
      {28, L"Inconnu et fixe", "CInconnuData", &Make<CInconnuData>},
      {29, L"Inconnu et lié à la pièce", "CInconnuData", &Make<CInconnuData>},
      {30, L"Verin inconnu", "CVerinIncData", &Make<CVerinIncData>},
      {31, L"Couple moteur inconnu", "CMoteurIncData", &Make<CMoteurIncData>},
      {32, L"Poids propre", "CWeightData", &Make<CWeightData>},
      {41, L"Verin variable", "CVerinVarData", &Make<CVerinVarData>},
      {42, L"Couple moteur variable", "CMoteurVarData", &Make<CMoteurVarData>},
      {48, L"Barre de torsion", "CBarreTorsionVarData", &Make<CBarreTorsionVarData>},
      {56, L"Ressort variable", "CRessortVarData", &Make<CRessortVarData>},
      {57, L"Amortisseur variable", "CAmortisseurVarData", &Make<CAmortisseurVarData>},
      {62, L"Frein variable", "", nullptr},
      {78, L"Elastique", "CElasticLoadData", &Make<CElasticLoadData>},
  };
  return table;
}

const LoadKindInfo* CLoad::FindKind(int code)
{
  // The codes have gaps (32 is followed by 41), so a row is searched by code and not indexed. The
  // returned pointer stays valid because the static table is never changed after it is built.
  for (const LoadKindInfo& info : KindTable()) {
    if (info.code == code) return &info;
  }
  return nullptr;
}

std::wstring CLoad::GetKindName(int code)
{
  const LoadKindInfo* info = FindKind(code);
  return info != nullptr ? info->name : std::wstring();
}

CLoad::CLoad() : CTvkObject(kTypeLoad)
{
  m_strName = L"Effort";
  m_colour = COptions::GetLoadColour();
  m_nKind = 0;
}

CLoad::~CLoad()
{
  // Users are unregistered while the data still exist, since the data know the components. The
  // curves are then told to drop this load, so that they keep no reference to a destroyed object.
  if (m_pData) m_pData->RegisterUsers(FALSE);
  for (auto& [name, ref] : m_curves) {
    if (CTvkObject* curve = ref.Get()) curve->DropReference(this);
  }
  m_curves.clear();
}

void CLoad::SetKind(int code, BOOL keep)
{
  // On a load of kind 24 with data, SetKind(24, TRUE) keeps the values, SetKind(24, FALSE)
  // replaces them with a fresh object, and SetKind(62, TRUE) leaves kind 62 with a null pointer. A
  // pointer taken earlier from GetData is dead after a replacement.
  if (!(keep && code == m_nKind && m_pData)) {
    m_nKind = code;
    m_pData.reset();
    const LoadKindInfo* info = FindKind(code);
    if (info != nullptr && info->create != nullptr) m_pData.reset(info->create());
  }
  if (m_pData) m_pData->SetLoad(this);
  m_nKind = code;
}

CLoad* CLoad::CreateWeight(const std::wstring& name, CPart* part)
{
  // A mass of 1e-9 gives null, while exactly 1e-8 still gets a load.
  if (part == nullptr || part->GetMass() < kMinimumMass) return nullptr;
  auto load = std::make_unique<CLoad>();
  load->SetKind(kWeight, FALSE);
  if (load->GetData() == nullptr) return nullptr;
  load->SetName(name);
  load->GetData()->SetComponents({part});
  load->Register(TRUE);
  // Ownership passes to the caller here; until this point the unique_ptr frees the load on an
  // early return.
  return load.release();
}

int CLoad::FindNameIndex(const std::wstring& name) const
{
  return m_pData ? m_pData->FindNameIndex(name) : -1;
}

void CLoad::SetPositionFromRecord(const double* record)
{
  if (m_pData) m_pData->SetPosition(record);
}

void CLoad::AddCurve(CTvkObject* curve)
{
  // The key is the curve's name at the time of the call, so a second curve of the same name
  // replaces the first entry.
  if (curve != nullptr) m_curves[curve->GetName()] = CTvkRef(curve);
}

void CLoad::Serialize(CArchive& ar)
{
  CTvkObject::Serialize(ar);
  if (ar.IsStoring()) {
    SerializeNameMap(ar, m_curves);
    ar << m_graf.placed << m_graf.angle;
    if (m_pData) m_pData->Serialize(ar);
    return;
  }
  const int version = CurrentArchiveVersion();
  // Fields are read in the order they were stored. An archive of version 8 has neither field,
  // versions 9 to 24 have the curve map only, and from 25 on the graph placement and angle follow
  // it.
  if (version >= 9) SerializeNameMap(ar, m_curves);
  if (version >= 25) ar >> m_graf.placed >> m_graf.angle;
  // The data object must exist with the right class before it can read its own part, so it is
  // built from the kind code first.
  SetKind(m_nKind, FALSE);
  if (m_pData) m_pData->Serialize(ar);
}

BOOL CLoad::CopyFrom(const CLoad& other)
{
  CTvkObject::CopyFrom(other);
  SetKind(other.m_nKind, FALSE);
  m_graf.placed = other.m_graf.placed;
  m_graf.angle = other.m_graf.angle;
  m_graf.name = other.m_graf.name;
  m_graf.kind = other.m_graf.kind;
  m_graf.object1 = other.m_graf.object1;
  m_graf.object2 = other.m_graf.object2;
  if (m_pData && other.m_pData) {
    m_pData->CopyFrom(*other.m_pData);
    // The owner is set again after the copy, so that the data point to this load and not to the
    // source. Registration comes last because it works through the copied data. The source's curve
    // users are not taken over.
    m_pData->SetLoad(this);
  }
  UpdateDisplay();
  Register(TRUE);
  return 1;
}

BOOL CLoad::RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName)
{
  BOOL result = CTvkObject::RenameReference(kind, oldName, newName);
  if (!m_pData) {
    m_wErrors = kNoData;
    return result;
  }
  result |= m_pData->RenameReference(kind, oldName, newName);
  // A rename can change whether a component is found, so the flags are taken from the data again.
  m_wErrors = static_cast<std::uint16_t>(m_pData->GetStatusFlags());
  return result;
}

void CLoad::UpdateDisplay() { CreateDisplayList(); }

void CLoad::OnRepresentation3D()
{
  if (m_pData) m_pData->OnRepresentation3D();
  // FALSE keeps the calculated results, as only the representation has changed.
  if (CMechanism* mechanism = CurrentModelContext().mechanism) mechanism->OnModified(FALSE);
}

void CLoad::Register(BOOL enter)
{
  if (m_pData) m_pData->RegisterUsers(enter);
}

std::wstring& CLoad::GetErrorText(std::wstring& text)
{
  if (m_wErrors == 0) return text;
  text += L"\nEffort : " + m_strName + L" ";
  if (m_pData) {
    m_pData->AppendStatusText(text);
  } else {
    text += L"\n  Donneés non définies";
  }
  return text;
}

void CLoad::ResetUsers() { m_curves.clear(); }

void CLoad::CollectEntityNames(CNameMap& names)
{
  CTvkObject::CollectEntityNames(names);
  if (m_pData) m_pData->CollectEntityNames(names);
}

BOOL CLoad::Verify()
{
  const BOOL valid = CTvkObject::Verify();
  if (m_pData) {
    // Problems in the data reach the caller through m_wErrors; the returned value is that of the
    // base check alone.
    m_pData->Verify();
    m_wErrors = static_cast<std::uint16_t>(m_pData->GetStatusFlags());
  } else {
    m_wErrors = kNoData;
  }
  UpdateDisplay();
  return valid;
}

void CLoad::DropReference(CTvkObject* object)
{
  CTvkObject::DropReference(object);
  if (m_pData) m_pData->DropReference(object);
}

void CLoad::CollectDependents(CMapPtrToWord& map)
{
  CTvkObject::CollectDependents(map);
  for (auto& [name, ref] : m_curves) {
    if (CTvkObject* curve = ref.Get()) {
      // Curves already in the map are skipped, so one reached by another path is not walked twice.
      if (map.count(curve) == 0) curve->CollectDependents(map);
    }
  }
}

std::wstring& CLoad::GetLabel(std::wstring& text)
{
  text = m_strName;
  if (!m_pData) return text;
  CTvkObject* first = m_pData->GetComponent(0);
  if (first == nullptr) return text;
  // With the name "Effort" and components A and B the label is "Effort ( A , B )"; with A alone it
  // is "Effort ( A )".
  text += L" ( " + first->GetName();
  if (CTvkObject* second = m_pData->GetComponent(1)) text += L" , " + second->GetName();
  text += L" )";
  return text;
}

void CLoad::Highlight()
{
  if (m_pData) m_pData->SelectComponents();
  SetHighlighted(TRUE);
}

std::wstring& CLoad::GetProperties(std::wstring& text)
{
  text += L"\nNom : " + m_strName;
  text += L"\nType : " + GetKindName(m_nKind);
  text += std::wstring(L"\nEtat : ") + (IsActive() ? L"Actif" : L"Inactif");
  if (m_pData) m_pData->AppendDescription(text);
  return CTvkObject::GetProperties(text);
}

void CLoad::ResolveReferences()
{
  ResolveCurveNames(m_curves);
  if (m_pData) m_pData->ResolveComponents();
}

std::unique_ptr<CMenuModel> CLoad::GetContextMenu()
{
  std::unique_ptr<CMenuModel> menu = BuildObjectMenu();
  if (m_nKind == kWeight) {
    menu->Grey(kCmdModify);
    menu->Grey(kCmdDeleteOrReset);
  }
  if (CMechanism* mechanism = CurrentModelContext().mechanism) {
    const int study = mechanism->GetResultStudyKind();
    // Results are greyed for study kinds 0 and 1, and for an inactive load whatever the study.
    if (study == 0 || study == 1 || !IsActive()) menu->Grey(kCmdResults);
  }
  return menu;
}

BOOL CLoad::Define()
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  return dialogs != nullptr && dialogs->Open(DialogRequest{L"CLoadDefineSheet", this, kSheetAdd}) != 0 ? TRUE : FALSE;
}

BOOL CLoad::ShowResults()
{
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CConsultResult", this, 0});
  return 1;
}

void CLoad::ShowPropertiesDialog()
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  if (dialogs == nullptr) return;
  DialogRequest request{L"CDlgPropertyComposant", this, 0};
  if (m_pData != nullptr) m_pData->GetFileNames(request.files);
  dialogs->Open(request);
}

BOOL CLoad::Edit()
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  return dialogs != nullptr && dialogs->Open(DialogRequest{L"CLoadDefineSheet", this, kSheetModify}) != 0 ? TRUE
                                                                                                            : FALSE;
}

}  // namespace torvik_10102006

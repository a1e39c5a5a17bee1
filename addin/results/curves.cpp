// The curves of a study: stored forms with their version gates, name binding, users,
// availability by study kind, the data blocks from the result file, properties, the menu and
// "Afficher".
#include "addin/results/curves.h"

#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/namelists.h"
#include "addin/model/part.h"
#include "addin/model/trajectory.h"
#include "addin/results/curvano_bridge.h"
#include "addin/results/result_node.h"
#include "addin/results/resutilit.h"
#include "addin/services/commands.h"
#include "addin/services/menu_model.h"
#include "addin/services/model_context.h"
#include "shared/ini/inifile.h"
#include "shared/tables/tvktable.h"
#include "shared/text/replace.h"
#include "shared/utility/utility.h"

#include <cwctype>

namespace torvik_10102006 {

// Stores, binds, describes and draws the curves of a study. A curve refers to model objects by
// reference and by name, so that a name can still be saved when nothing is bound to it. Register
// enters the curve in the lists of the objects it uses, and it must leave them before its
// references are rebound. Show asks the virtual CreateCurveData for a block read from the results
// and hands it to CCurvano. A simple curve draws one table, a parametric curve sets one table
// against another, and a multiple curve gathers one table per description.
IMPLEMENT_SERIAL(CCurve, CTvkObject, 1)
IMPLEMENT_SERIAL(CSimpleCurve, CCurve, 1)
IMPLEMENT_SERIAL(CParamCurve, CCurve, 1)
IMPLEMENT_SERIAL(CMultiCurve, CCurve, 1)

namespace {

using tvk::text::ReplaceAll;

CTvkCollection* CollectionOfType(CMechanism& mechanism, int type)
{
  switch (type) {
    case kTypePart: return &mechanism.GetParts();
    case kTypeLink: return &mechanism.GetLinks();
    case kTypeLoad: return &mechanism.GetLoads();
    case kTypeTrajectory: return &mechanism.GetTrajectories();
    default: return nullptr;
  }
}

// The live object's name wins over the stored text, so a renamed object is shown and saved under
// its new name; the text serves while nothing is bound.
std::wstring NameOf(const CTvkRef& ref, const std::wstring& stored)
{
  CTvkObject* object = ref.Get();
  return object != nullptr ? object->GetName() : stored;
}

/// Binds a name: the object found (or nothing) and the name kept as text.
void Bind(CTvkRef& ref, std::wstring& stored, const std::wstring& name)
{
  stored = name;
  CTvkObject* object = CCurve::FindObjectByName(name);
  ref = object != nullptr ? CTvkRef(object) : CTvkRef();
}

std::wstring Format(const wchar_t* pattern, const std::wstring& value)
{
  std::wstring text(pattern);
  // Just the first %s is replaced and the inserted value is not scanned again, so an object name
  // that itself contains %s comes out unchanged.
  const std::size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, value);
  return text;
}

/// The table of a result choice of a descriptor: group and item from its item data.
CTvkTable* DescriptionTable(CMechanism* mechanism, const CResStruct& description, const std::wstring& reference)
{
  // The low 16 bits hold the group plus 1000 and the high 16 bits the item. For example 0x000203EA
  // splits into 0x03EA = 1002, giving group 2, and item 2.
  const auto data = static_cast<std::uint32_t>(description.m_nItemData);
  const int group = static_cast<int>(data & 0xFFFFu) - 1000;
  const int item = static_cast<int>(data >> 16);
  const std::wstring name = CTvkObject::IsValid(description.m_pObject) ? description.m_pObject->GetName()
                                                                        : description.m_strObjectName;
  return CResUtilit::GetResultTable(mechanism, description.m_nObjectType, group, item, name, reference);
}

int DescriptionItem(const CResStruct& description)
{
  return static_cast<int>(static_cast<std::uint32_t>(description.m_nItemData) >> 16);
}

}  // namespace

// ---- CCurve ---------------------------------------------------------------------------------

CCurve::CCurve() : CTvkObject(kTypeCurve) { m_strName = L"Courbe"; }

CCurve::~CCurve()
{
  // Walks a copy of the map, so that a user which calls back into RemoveUser while dropping this
  // curve does not invalidate the iteration.
  for (auto& [name, ref] : std::map(m_users)) {
    if (CTvkObject* user = ref.Get()) user->DropReference(this);
  }
  m_users.clear();
}

CPart* CCurve::GetReferencePart() const { return dynamic_cast<CPart*>(m_reference.Get()); }

std::wstring CCurve::GetReferenceName() const { return NameOf(m_reference, m_strReference); }

// The name is kept even when no part answers to it, so GetReferenceName still returns it and a
// later save does not lose it.
void CCurve::BindReference(CMechanism* mechanism, const std::wstring& reference)
{
  m_pMechanism = mechanism;
  m_strReference = reference;
  CTvkObject* part = mechanism != nullptr ? mechanism->GetParts().FindByName(reference, FALSE) : nullptr;
  m_reference = part != nullptr ? CTvkRef(part) : CTvkRef();
}

void CCurve::Serialize(CArchive& ar)
{
  CTvkObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << GetReferenceName();
    CTvkStringArray users;
    MapKeysToArray(users, m_users);
    users.Serialize(ar);
    return;
  }
  std::wstring reference;
  ar >> reference;
  BindReference(CurrentModelContext().mechanism, reference);
  // Archives up to version 46 hold no user list. Reading one there would consume the fields of the
  // derived class, which follow directly.
  if (CurrentArchiveVersion() > 46) {
    CTvkStringArray users;
    users.Serialize(ar);
    ArrayToMapKeys(users, m_users);
  }
}

// Enters the curve in, or removes it from, the list of whichever kind of object this is. Entering
// passes the curve itself, while leaving passes just its current name. A null or no longer valid
// object is skipped, so callers can pass an unbound reference.
void CCurve::RegisterWith(CTvkObject* object, BOOL enter)
{
  if (!IsValid(object)) return;
  if (auto* part = dynamic_cast<CPart*>(object)) {
    enter ? part->AddCurve(this) : part->RemoveCurve(m_strName);
  } else if (auto* link = dynamic_cast<CLink*>(object)) {
    enter ? link->AddCurve(this) : link->RemoveCurve(m_strName);
  } else if (auto* load = dynamic_cast<CLoad*>(object)) {
    enter ? load->AddCurve(this) : load->RemoveCurve(m_strName);
  } else if (auto* trajectory = dynamic_cast<CTrajectory*>(object)) {
    enter ? trajectory->AddCurve(this) : trajectory->RemoveCurve(m_strName);
  }
}

// Handles the reference part alone. The derived classes call this first, then add the objects they
// draw.
void CCurve::Register(BOOL enter) { RegisterWith(m_reference.Get(), enter); }

// The users are inter-study curves, which enter themselves again (`AddUser`) when the tree
// is read; a mechanism's own re-registration after reading leaves them, so that the names
// read survive until the tree binds them.
void CCurve::ResetUsers() {}

void CCurve::CollectDependents(CMapPtrToWord& map)
{
  CTvkObject::CollectDependents(map);
  for (auto& [name, ref] : m_users) {
    // A user already in the map is not descended into again, which keeps shared dependents from
    // being walked repeatedly.
    if (CTvkObject* user = ref.Get(); user != nullptr && map.count(user) == 0) user->CollectDependents(map);
  }
}

void CCurve::ResolveReferences() {}

void CCurve::DropReference(CTvkObject* object)
{
  CTvkObject::DropReference(object);
  for (auto it = m_users.begin(); it != m_users.end();) {
    // Entries are matched by address and not by key, so a user renamed since AddUser is still
    // found. erase returns the following iterator, which keeps the loop valid.
    it = it->second.Address() == object ? m_users.erase(it) : std::next(it);
  }
}

BOOL CCurve::RemoveUser(const std::wstring& name) { return m_users.erase(name) > 0 ? 1 : 0; }

void CCurve::AddUser(CTvkObject* user)
{
  // Replaces an entry of the same name, which is how a name read from an archive receives its live
  // object.
  if (user != nullptr) m_users[user->GetName()] = CTvkRef(user);
}

BOOL CCurve::CreateEmptyCurveData(CCrbDataStruct*& data)
{
  data = nullptr;
  return 0;
}

BOOL CCurve::CreateCurveData(CCrbDataStruct*& data)
{
  data = nullptr;
  return 0;
}

BOOL CCurve::IsAvailable(int) { return 0; }

// Searches parts, links, loads, then trajectories, and the first match wins when two kinds share a
// name. Inactive parts and links are passed over, while inactive loads and trajectories can be
// found.
CTvkObject* CCurve::FindObjectByName(const std::wstring& name)
{
  CMechanism* mechanism = CurrentModelContext().mechanism;
  if (mechanism == nullptr || name.empty()) return nullptr;
  CTvkObject* found = mechanism->GetParts().FindByName(name, FALSE);
  if (found == nullptr) found = mechanism->GetLinks().FindByName(name, FALSE);
  if (found == nullptr) found = mechanism->GetLoads().FindByName(name, TRUE);
  if (found == nullptr) found = mechanism->GetTrajectories().FindByName(name, TRUE);
  return IsValid(found) ? found : nullptr;
}

// Looks in the one collection of the given type, so a name shared between kinds is not ambiguous
// here. An unknown type, an empty name or the absence of a mechanism gives null.
CTvkObject* CCurve::FindObjectOfType(int type, const std::wstring& name)
{
  CMechanism* mechanism = CurrentModelContext().mechanism;
  CTvkCollection* collection = mechanism != nullptr ? CollectionOfType(*mechanism, type) : nullptr;
  if (collection == nullptr || name.empty()) return nullptr;
  // Parts and links have results only while active.
  return collection->FindByName(name, type == kTypeLoad || type == kTypeTrajectory);
}

// The quantity q counts from 0 in the order of QuantityLabel, so 3 is "Centre" and 6 the effort in
// the local frame. A part never offers those two. A link in study kind 2 offers 0 and 3 to 6,
// hence no speed or acceleration. A load accepts whatever q it is given once the study kind is
// neither 0 nor 1.
bool CCurve::IsQuantityAvailable(int objectType, int studyKind, int q)
{
  switch (objectType) {
    case kTypePart:
      if (studyKind == 0 || studyKind == 2) return q == 0;
      if (studyKind == 1) return q == 0 || q == 1 || q == 2 || q == 4;
      return q == 0 || q == 1 || q == 2 || q == 4 || q == 5;
    case kTypeLink:
      if (studyKind == 0) return q == 0 || q == 3;
      if (studyKind == 1) return q >= 0 && q <= 3;
      if (studyKind == 2) return q == 0 || q == 3 || q == 4 || q == 5 || q == 6;
      return true;
    case kTypeLoad: return studyKind != 0 && studyKind != 1;
    case kTypeTrajectory: return true;
    default: return false;
  }
}

std::unique_ptr<CMenuModel> CCurve::GetContextMenu()
{
  auto menu = std::make_unique<CMenuModel>(
      kMenuId, L"COURBE",
      std::vector<CMenuItem>{{kCmdShowSymbols, L"Afficher"},
                             {kCmdModify, L"Modifier..."},
                             {kCmdDeleteOrReset, L"Supprimer..."},
                             {kCmdProperties, L"Propriétés..."},
                             {kCmdWhatIsWrong, L"Qu'est ce qui ne va pas ?"}});
  if (m_wErrors == 0) menu->Remove(kCmdWhatIsWrong);
  const ModelContext& context = CurrentModelContext();
  // While a dialog is open the curve cannot be shown, edited or deleted, whatever the state of the
  // results, so the checks below are skipped.
  if (context.dialogOpen) {
    for (std::uint32_t id : {kCmdShowSymbols, kCmdModify, kCmdDeleteOrReset})
      menu->Grey(id);
    if (!context.menuAvailable) menu->Grey(kCmdProperties);
    return menu;
  }
  CMechanism* mechanism = context.mechanism;
  // Showing and editing need valid results, an active curve and quantities that the computed study
  // kind provides. Deletion and properties stay enabled, so a curve that can no longer be drawn
  // can still be inspected or removed.
  const bool showable = mechanism != nullptr && mechanism->AreResultsValid() && IsActive() &&
                        IsAvailable(mechanism->GetResultStudyKind());
  if (!showable) {
    menu->Grey(kCmdShowSymbols);
    menu->Grey(kCmdModify);
  }
  return menu;
}

void CCurve::Show()
{
  CCrbDataStruct* data = nullptr;
  if (!CreateCurveData(data) || data == nullptr) {
    delete data;
    return;
  }
  // The temporary CCurvano owns the block and deletes it at the end of this statement, although
  // the window is modeless. This works because ShowGraph's contract is that the window copies the
  // block.
  CCurvano(data).ShowGraph(1);
}

BOOL CCurve::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if (id == kCmdShowSymbols) {
    Show();
    return 1;
  }
  return CTvkObject::OnCommand(id, target);
}

BOOL CCurve::Refresh()
{
  // A new curve may not have a mechanism yet, in which case the current one adopts it.
  CMechanism* mechanism = m_pMechanism != nullptr ? m_pMechanism : CurrentModelContext().mechanism;
  if (mechanism != nullptr) mechanism->GetCurves().AdoptNew(this);
  return CTvkObject::Refresh();
}

BOOL CCurve::CopyOwnFields(const CCurve&) { return 1; }

BOOL CCurve::CopyFrom(const CTvkObject& other)
{
  const auto* curve = dynamic_cast<const CCurve*>(&other);
  // The runtime classes must be identical, not merely related: the CopyOwnFields overrides
  // downcast with static_cast and depend on this check.
  if (curve == nullptr || &curve->GetRuntimeClass() != &GetRuntimeClass()) return 0;
  CopyOwnFields(*curve);
  CTvkObject::CopyFrom(other);
  // The reference is looked up again by name in the current mechanism instead of being taken from
  // the source, so a copy refers to the objects of the model it lands in. Registration follows,
  // since it needs the references bound.
  BindReference(CurrentModelContext().mechanism, curve->GetReferenceName());
  Register(TRUE);
  return 1;
}

std::wstring& CCurve::AppendHead(std::wstring& text)
{
  text += Format(L"\nNom : %s", m_strName);
  text += Format(L"\nType : %s", GetTypeName());
  text += Format(L"\nEtat : %s", IsActive() ? L"Actif" : L"Inactif");
  text += Format(L"\n\nPièce de référence : %s", GetReferenceName());
  return text;
}

// Hands a block to a caller who then owns it, unlike Show, where CCurvano takes it over. A failed
// build frees whatever was made and gives null.
CCrbDataStruct* CCurve::BuildResultCurveData()
{
  CCrbDataStruct* data = nullptr;
  if (!CreateCurveData(data)) {
    delete data;
    return nullptr;
  }
  return data;
}

std::wstring CCurve::GetStudyLabel() const { return CResUtilit::StudyLabel(m_pMechanism); }

// ---- CSimpleCurve ---------------------------------------------------------------------------

CSimpleCurve::CSimpleCurve() { SetKind(kSimpleKind); }

// Unregistering has to happen here and not in the base destructor: by then m_object would be
// destroyed and the virtual call would reach CCurve::Register, leaving this curve in the object's
// list.
CSimpleCurve::~CSimpleCurve() { Register(FALSE); }

std::wstring CSimpleCurve::QuantityLabel(int quantity)
{
  static const wchar_t* const kLabels[] = {L"Position",  L"Vitesse",  L"Accélération",         L"Centre",
                                           L"Puissance", L"Effort (base globale)", L"Effort (base locale)"};
  // Quantities are button codes from 1077 to 1083, so 1080 gives index 3, "Centre". A code outside
  // the range gives an empty label.
  return quantity >= 1077 && quantity <= 1083 ? kLabels[quantity - 1077] : std::wstring();
}

std::wstring CSimpleCurve::GetObjectName() const { return NameOf(m_object, m_strObject); }

void CSimpleCurve::Serialize(CArchive& ar)
{
  CCurve::Serialize(ar);
  if (ar.IsStoring()) {
    // The quantity is saved counting from 0 and the mask as a single byte. The reading branch
    // below must take the fields in this same order and width.
    ar << GetObjectName() << static_cast<std::int32_t>(m_nRotation) << static_cast<std::uint8_t>(m_nMask)
       << static_cast<std::int32_t>(m_nQuantity - 1077) << static_cast<std::int32_t>(m_nFamily);
    return;
  }
  SetKind(kSimpleKind);
  const int version = CurrentArchiveVersion();
  std::wstring object;
  std::int32_t rotation = 0, quantity = 0, family = 0;
  // Archives before version 40 have no mask; 31 = 1 + 2 + 4 + 8 + 16 then shows the three
  // components and the norm.
  std::uint8_t mask = 31;
  ar >> object >> rotation;
  if (version >= 40) ar >> mask;
  ar >> quantity >> family;
  // Older documents numbered the link quantities after "Centre" one lower, and had one load
  // quantity, its force in the global frame.
  if (version < 29) {
    // For example a link quantity stored as 4 becomes 5 and ends up as code 1082, while a stored 3
    // stays 3 and gives 1080.
    if (family == 1 && quantity > 3) ++quantity;
    if (family == 2) quantity = 5;
  }
  Bind(m_object, m_strObject, object);
  m_nRotation = rotation;
  m_nMask = mask;
  m_nQuantity = quantity + 1077;
  m_nFamily = family;
}

void CSimpleCurve::Register(BOOL enter)
{
  CCurve::Register(enter);
  RegisterWith(m_object.Get(), enter);
}

void CSimpleCurve::SetDefinition(CMechanism* mechanism, const std::wstring& object, const std::wstring& reference,
                                 int rotation, int mask, int quantity, int family)
{
  // Must come before the binding: Register reads m_object, and once that is rebound the former
  // object could no longer be told to forget this curve.
  Register(FALSE);
  BindReference(mechanism, reference);
  Bind(m_object, m_strObject, object);
  m_nRotation = rotation;
  m_nMask = mask & 0xFF;
  m_nQuantity = quantity;
  m_nFamily = family;
  Register(TRUE);
}

BOOL CSimpleCurve::CopyOwnFields(const CCurve& other)
{
  const auto& curve = static_cast<const CSimpleCurve&>(other);
  // Binds by name in the current mechanism instead of copying the source's reference, as CopyFrom
  // does for the reference part.
  Bind(m_object, m_strObject, curve.GetObjectName());
  m_nRotation = curve.m_nRotation;
  m_nQuantity = curve.m_nQuantity;
  m_nFamily = curve.m_nFamily;
  m_nMask = curve.m_nMask;
  return 1;
}

std::wstring& CSimpleCurve::GetProperties(std::wstring& text)
{
  AppendHead(text);
  text += Format(L"\nParamètre : %s", GetObjectName());
  if (m_nQuantity >= 1077 && m_nQuantity <= 1083) text += Format(L"\nType : %s", QuantityLabel(m_nQuantity));
  text += Format(L"\nComposantes : %s", m_nRotation != 0 ? L"Rotation" : L"Translation");
  return text;
}

// Define and Edit open the same dialog, told apart by the last value, 0 here and 1 there. Without
// a dialog service nothing opens and the result is still 1.
BOOL CSimpleCurve::Define()
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  if (dialogs != nullptr) dialogs->Open({L"CConsultResult", this, 0});
  return 1;
}

BOOL CSimpleCurve::Edit()
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  if (dialogs != nullptr) dialogs->Open({L"CConsultResult", this, 1});
  return 1;
}

namespace {

/// The study's folder and base name on the block, and the study's label among its sources.
void NameBlock(CCrbDataStruct& block, CMechanism* mechanism, const std::wstring& curveName)
{
  block.m_windowTitle = curveName;
  std::wstring folder, base;
  // A study without a folder leaves title and subtitle as they were, but its label is still added
  // to the sources.
  if (mechanism != nullptr && mechanism->GetStudyFolder(folder, base)) {
    block.m_title = base;
    block.m_subtitle = folder;
  }
  block.m_sourceNames.push_back(CResUtilit::StudyLabel(mechanism));
}

/// A block of the table's ticked columns: a scalar table keeps its one value column.
CCrbDataStruct* BlockOfTable(const CTvkTable& table, int mask)
{
  // Bit 0 is forced so that the first column always goes along. Ticking X and Z gives 2 + 8, and
  // with bit 0 the mask is 11.
  unsigned char bits = static_cast<unsigned char>(mask | 1);
  if (table.GetFieldNumber() <= 2) bits = 3;
  return table.CreateDataStruct(bits);
}

}  // namespace

BOOL CSimpleCurve::CreateCurveData(CCrbDataStruct*& data)
{
  data = nullptr;
  if (m_pMechanism == nullptr || !m_pMechanism->AreResultsValid()) return 0;
  // The table is needed just while the block is built and is freed on return. The block passes to
  // the caller, who must delete it or give it to CCurvano.
  std::unique_ptr<CTvkTable> table(CResUtilit::GetObjectResultTable(m_pMechanism, GetObjectName(), GetReferenceName(),
                                                                    m_nRotation, m_nQuantity, m_nFamily));
  if (table == nullptr) return 0;
  data = BlockOfTable(*table, m_nMask);
  NameBlock(*data, m_pMechanism, m_strName);
  return 1;
}

// Takes its table from GetCurveTable and, unlike CreateCurveData, asks for a mechanism but not for
// valid results.
BOOL CSimpleCurve::CreateEmptyCurveData(CCrbDataStruct*& data)
{
  data = nullptr;
  if (m_pMechanism == nullptr) return 0;
  std::unique_ptr<CTvkTable> table(
      CResUtilit::GetCurveTable(m_pMechanism, GetObjectName(), GetReferenceName(), m_nRotation, m_nQuantity, m_nFamily));
  if (table == nullptr) return 0;
  data = BlockOfTable(*table, m_nMask);
  NameBlock(*data, m_pMechanism, m_strName);
  return 1;
}

BOOL CSimpleCurve::IsAvailable(int studyKind)
{
  static const int kTypes[] = {kTypePart, kTypeLink, kTypeLoad, kTypeTrajectory};
  // The family indexes this list, and the quantity code is brought back to count from 0. Family 1
  // with code 1080 asks for link quantity 3, which study kind 0 provides.
  const int type = m_nFamily >= 0 && m_nFamily < 4 ? kTypes[m_nFamily] : 0;
  return IsQuantityAvailable(type, studyKind, m_nQuantity - 1077) ? 1 : 0;
}

// ---- CParamCurve ----------------------------------------------------------------------------

std::wstring CParamCurve::Side::ObjectName() const { return NameOf(object, name); }

CParamCurve::CParamCurve() { SetKind(kParamKind); }

CParamCurve::~CParamCurve() { Register(FALSE); }

void CParamCurve::Serialize(CArchive& ar)
{
  CCurve::Serialize(ar);
  if (ar.IsStoring()) {
    for (const Side& side : m_sides) {
      // The abscissa is written first, then the ordinate. Quantity and component are narrowed to
      // 16 bits, so larger values would not survive a save.
      ar << side.ObjectName() << static_cast<std::int32_t>(side.type) << side.quantityLabel << side.componentLabel
         << static_cast<std::int16_t>(side.quantity) << static_cast<std::int16_t>(side.component);
    }
    return;
  }
  SetKind(kParamKind);
  for (Side& side : m_sides) {
    std::wstring name;
    std::int32_t type = 0;
    std::int16_t quantity = 0, component = 0;
    ar >> name >> type >> side.quantityLabel >> side.componentLabel >> quantity >> component;
    Bind(side.object, side.name, name);
    side.type = type;
    side.quantity = quantity;
    side.component = component;
  }
}

void CParamCurve::Register(BOOL enter)
{
  CCurve::Register(enter);
  for (Side& side : m_sides) RegisterWith(side.object.Get(), enter);
}

std::wstring& CParamCurve::GetLabel(std::wstring& text) { return text = m_strName + L" ( Paramétrée )"; }

void CParamCurve::SetDefinition(CMechanism* mechanism, const std::wstring& reference, const Side& abscissa,
                                const Side& ordinate)
{
  Register(FALSE);
  BindReference(mechanism, reference);
  m_sides[0] = abscissa;
  m_sides[1] = ordinate;
  // Name and destination are the same string here. Bind assigns it to itself without harm, then
  // replaces whatever reference the caller's side carried with the object found under that name.
  for (Side& side : m_sides) Bind(side.object, side.name, side.name);
  Register(TRUE);
}

BOOL CParamCurve::CopyOwnFields(const CCurve& other)
{
  const auto& curve = static_cast<const CParamCurve&>(other);
  for (int i = 0; i < 2; ++i) {
    // The plain copy brings labels and codes. The binding after it swaps the source's reference
    // for the object of that name in the current mechanism.
    m_sides[i] = curve.m_sides[i];
    Bind(m_sides[i].object, m_sides[i].name, curve.m_sides[i].ObjectName());
  }
  return 1;
}

std::wstring& CParamCurve::GetProperties(std::wstring& text)
{
  AppendHead(text);
  const wchar_t* heads[] = {L"\n\nAbscisse :", L"\n\nOrdonnée :"};
  for (int i = 0; i < 2; ++i) {
    text += heads[i];
    text += Format(L"\n\tObjet : %s", m_sides[i].ObjectName());
    text += Format(L"\n\tType : %s", m_sides[i].quantityLabel);
    text += Format(L"\n\tComposante : %s", m_sides[i].componentLabel);
  }
  return text;
}

BOOL CParamCurve::Define()
{
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CMixedResult", this, 0});
  return 1;
}

BOOL CParamCurve::Edit()
{
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CMixedResult", this, 1});
  return 1;
}

BOOL CParamCurve::CreateCurveData(CCrbDataStruct*& data)
{
  data = nullptr;
  if (m_pMechanism == nullptr || !m_pMechanism->AreResultsValid()) return 0;
  const Side& x = m_sides[0];
  const Side& y = m_sides[1];
  const std::wstring reference = GetReferenceName();
  std::unique_ptr<CTvkTable> xTable(
      CResUtilit::GetResultTable(m_pMechanism, x.type, x.quantity, x.component, x.ObjectName(), reference));
  if (xTable == nullptr) return 0;
  std::unique_ptr<CTvkTable> yTable(
      CResUtilit::GetResultTable(m_pMechanism, y.type, y.quantity, y.component, y.ObjectName(), reference));
  if (yTable == nullptr) return 0;
  // The two low bits of the component choose column 1 to 4 of the table, so column 0 is never
  // picked. Component 6, for example, gives (6 & 3) + 1 = 3.
  data = CResUtilit::BuildCurveData(m_pMechanism, *xTable, (x.component & 3) + 1, x.ObjectName(), x.quantityLabel,
                                    x.componentLabel, *yTable, (y.component & 3) + 1, y.ObjectName(),
                                    y.quantityLabel, y.componentLabel, reference);
  if (data == nullptr) return 0;
  data->m_windowTitle = m_strName;
  return 1;
}

// Both axes must be available, since a curve with one side missing cannot be drawn.
BOOL CParamCurve::IsAvailable(int studyKind)
{
  for (const Side& side : m_sides) {
    if (!IsQuantityAvailable(side.type, studyKind, side.quantity)) return 0;
  }
  return 1;
}

// ---- CMultiCurve ----------------------------------------------------------------------------

CMultiCurve::CMultiCurve() { SetKind(kMultiKind); }

CMultiCurve::~CMultiCurve() { Register(FALSE); }

void CMultiCurve::Serialize(CArchive& ar)
{
  CCurve::Serialize(ar);
  if (ar.IsStoring()) {
    // Two switches share one integer: bit 0 for combining, bit 1 for showing the combined curve
    // alone. Both set gives 3.
    ar << static_cast<std::int32_t>(m_descriptions.size())
       << static_cast<std::int32_t>((m_nCombine != 0 ? 1 : 0) | (m_nCombinedOnly != 0 ? 2 : 0)) << m_strFormula;
    for (const auto& description : m_descriptions) description->Serialize(ar);
    return;
  }
  SetKind(kMultiKind);
  std::int32_t count = 0, flags = 0;
  ar >> count >> flags >> m_strFormula;
  // Each description takes at least its number, three string lengths and its item data.
  if (count < 0 || static_cast<std::uint64_t>(count) > ar.Remaining() / 11)
    throw CArchiveException(CArchiveException::badIndex, "curve count beyond the stream");
  m_nCombine = flags & 1;
  m_nCombinedOnly = (flags & 2) != 0 ? 1 : 0;
  m_descriptions.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    auto description = std::make_unique<CResStruct>();
    description->Serialize(ar);
    m_descriptions.push_back(std::move(description));
  }
}

void CMultiCurve::Register(BOOL enter)
{
  CCurve::Register(enter);
  for (const auto& description : m_descriptions) {
    // Descriptions hold plain pointers, so validity is tested before use; a description whose
    // object has gone is skipped but keeps its stored name.
    if (IsValid(description->m_pObject)) RegisterWith(description->m_pObject, enter);
  }
}

std::wstring& CMultiCurve::GetLabel(std::wstring& text) { return text = m_strName + L" ( Multiple )"; }

void CMultiCurve::SetDefinition(CMechanism* mechanism, const std::wstring& reference, int combine,
                                const std::wstring& formula, int combinedOnly,
                                std::vector<std::unique_ptr<CResStruct>> descriptions)
{
  // Comes first because it walks the old descriptions, which the move below destroys.
  Register(FALSE);
  BindReference(mechanism, reference);
  m_nCombine = combine;
  m_strFormula = formula;
  m_nCombinedOnly = combinedOnly;
  m_descriptions = std::move(descriptions);
  Register(TRUE);
}

BOOL CMultiCurve::CopyOwnFields(const CCurve& other)
{
  const auto& curve = static_cast<const CMultiCurve&>(other);
  m_nCombine = curve.m_nCombine;
  m_nCombinedOnly = curve.m_nCombinedOnly;
  m_strFormula = curve.m_strFormula;
  m_descriptions.clear();
  for (const auto& description : curve.m_descriptions) {
    // Descriptions are owned by a single curve, so the copy gets new ones and neither curve can
    // alter or free those of the other.
    auto copy = std::make_unique<CResStruct>();
    copy->CopyFrom(*description);
    m_descriptions.push_back(std::move(copy));
  }
  return 1;
}

std::wstring& CMultiCurve::GetProperties(std::wstring& text)
{
  AppendHead(text);
  if (m_nCombine != 0) {
    std::wstring formula = m_strFormula;
    // The replacement below looks for a lower-case "c" followed by the row number, so a formula
    // typed as "C0+C1" must be folded first. Rows count from 0.
    for (wchar_t& c : formula) c = static_cast<wchar_t>(std::towlower(c));
    // Later rows first, so that "c1" is never taken for the start of "c12".
    for (int i = static_cast<int>(m_descriptions.size()) - 1; i >= 0; --i) {
      const CResStruct& description = *m_descriptions[static_cast<std::size_t>(i)];
      std::wstring head;
      std::unique_ptr<CTvkTable> table(DescriptionTable(m_pMechanism, description, GetReferenceName()));
      if (table != nullptr) {
        table->GetFieldHead((DescriptionItem(description) & 3) + 1, head);
        CUtility::StripBlanks(head);
        std::wstring xUnit, yUnit;
        table->GetUnits(xUnit, yUnit);
        // The column head carries the markers #x and #y, which are replaced by the units of the
        // table. Without a table the head stays empty and the brackets show nothing.
        ReplaceAll(head, L"#x", xUnit);
        ReplaceAll(head, L"#y", yUnit);
      }
      const std::wstring name = IsValid(description.m_pObject) ? description.m_pObject->GetName()
                                                                : description.m_strObjectName;
      ReplaceAll(formula, L"c" + std::to_wstring(i), L"{" + description.m_strQuantity + L" [" + head + L"] de " + name + L"}");
    }
    text += L"\n";
    text += Format(L"\n\nFormule : %s", formula);
    return text;
  }
  for (std::size_t i = 0; i < m_descriptions.size(); ++i) {
    const CResStruct& description = *m_descriptions[i];
    text += L"\n\nCourbe " + std::to_wstring(i) + L" : ";
    text += Format(L"\n\tObjet : %s", IsValid(description.m_pObject) ? description.m_pObject->GetName()
                                                                      : description.m_strObjectName);
    text += Format(L"\n\tType : %s", description.m_strQuantity);
    text += Format(L"\n\tComposante : %s", description.m_strComponent);
  }
  return text;
}

BOOL CMultiCurve::Define()
{
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CMultiResult", this, 0});
  return 1;
}

BOOL CMultiCurve::Edit()
{
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CMultiResult", this, 1});
  return 1;
}

BOOL CMultiCurve::Refresh()
{
  // The result is ignored on purpose of the flow: labels that could not be written do not stop the
  // curve from taking its place in the tree.
  WriteLabels();
  return CCurve::Refresh();
}

BOOL CMultiCurve::OnModified()
{
  WriteLabels();
  return CTvkObject::OnModified();
}

BOOL CMultiCurve::OnCommand(std::uint32_t id, CTvkObject* target)
{
  // A combined curve without a formula has nothing to compute, so the command ends here with a
  // message. Returning 1 marks it as handled, and Show is not reached.
  if (id == kCmdShowSymbols && m_nCombine != 0 && m_strFormula.empty()) {
    CurrentModelContext().ShowMessage(L"Entrez une formule S.V.P.!!", tvk::ui::MessageIcon::Information);
    return 1;
  }
  return CCurve::OnCommand(id, target);
}

BOOL CMultiCurve::CreateCurveData(CCrbDataStruct*& data)
{
  data = nullptr;
  if (m_pMechanism == nullptr || !m_pMechanism->AreResultsValid() || m_descriptions.empty()) return 0;
  // Owns the tables while the entries of curves point at them. Growing this vector moves the
  // owning pointers but not the tables, so the addresses already stored stay good. Both vectors
  // must live until the block is built.
  std::vector<std::unique_ptr<CTvkTable>> tables;
  std::vector<CResCurve> curves;
  const std::wstring reference = GetReferenceName();
  for (const auto& description : m_descriptions) {
    tables.emplace_back(DescriptionTable(m_pMechanism, *description, reference));
    // One missing table abandons the whole curve, since the formula and the column order count on
    // a table for each row.
    if (tables.back() == nullptr) return 0;
    CResCurve curve;
    curve.table = tables.back().get();
    // The item is the upper half of a 32-bit value, so it fits in 16 bits without loss. It is
    // passed whole, not reduced to a column.
    curve.component = static_cast<std::uint16_t>(DescriptionItem(*description));
    curve.quantity = description->m_strQuantity;
    curve.object = IsValid(description->m_pObject) ? description->m_pObject->GetName() : description->m_strObjectName;
    curves.push_back(curve);
  }
  data = CResUtilit::BuildMultiCurveDataOfCurve(*this, curves.data());
  if (data == nullptr) return 0;
  data->m_windowTitle = m_strName;
  return 1;
}

BOOL CMultiCurve::IsAvailable(int studyKind)
{
  for (const auto& description : m_descriptions) {
    // Here the quantity code counts from 1, so code 4 is checked as quantity 3. One unavailable
    // row makes the whole curve unavailable.
    if (!IsQuantityAvailable(description->m_nObjectType, studyKind, description->m_nQuantityCode - 1)) return 0;
  }
  return 1;
}

// Writes the column heads to the study's .ini file, in a section named after the curve's
// identifier. The heads come from a block built for the purpose, so without valid results or
// descriptions nothing is written and the result is 0.
BOOL CMultiCurve::WriteLabels()
{
  std::wstring folder, base;
  if (m_pMechanism == nullptr || !m_pMechanism->GetStudyFolder(folder, base)) return 0;
  CCrbDataStruct* raw = nullptr;
  if (!CreateCurveData(raw) || raw == nullptr) {
    delete raw;
    return 0;
  }
  // Takes over the block so that it is freed on each way out, including an exception from the
  // file.
  std::unique_ptr<CCrbDataStruct> data(raw);
  CIniFile ini(folder + L"/" + base + L".ini");
  const std::wstring section = std::to_wstring(GetIdentifierValue());
  // The labels are a convenience of the study's file: a file that cannot be written is
  // said to the user (and to the caller by the result), and the curve goes on without them.
  try {
    for (std::size_t i = 0; i < m_descriptions.size(); ++i) {
      const std::wstring key = L"Label #" + std::to_wstring(i + 1);
      // Head 0 belongs to the abscissa, so row 0 takes head 1 and is written as "Label #1". A row
      // without a head gets an empty label.
      const std::wstring head = i + 1 < data->m_columnHeads.size() ? data->m_columnHeads[i + 1] : std::wstring();
      ini.WritePrivateProfileStringW(section.c_str(), key.c_str(), head.c_str());
    }
  } catch (const CIniFile::SaveError& error) {
    CurrentModelContext().ShowMessage(error.Message() + L"\nLes légendes de la courbe « " + m_strName +
                                          L" » ne sont pas enregistrées.",
                                      tvk::ui::MessageIcon::Warning);
    return 0;
  }
  return 1;
}

}  // namespace torvik_10102006

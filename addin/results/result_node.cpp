// The "Résultats" node: its menu by validity and study kind, and its commands; the stored
// description of one curve of a multiple curve.
#include "addin/results/result_node.h"

#include "addin/results/curves.h"

#include "addin/results/curvano_bridge.h"
#include "addin/services/menu_model.h"
#include "addin/services/model_context.h"
#include "addin/model/collections.h"
#include "addin/model/mechanism.h"

namespace torvik_10102006 {

// Registers CResStruct with MFC serialization under schema 1. Differences between stored layouts
// are not told apart by this number: Serialize looks at the first integer and at the mechanism's
// archive version.
IMPLEMENT_SERIAL(CResStruct, CObject, 1)

namespace {
// Shared by the whole process and null until SetConsultationOpener is called. OnCommand tests it,
// so a missing opener makes the command return FALSE.
CResult::ConsultationOpener g_consultationOpener = nullptr;
}  // namespace

void CResult::SetConsultationOpener(ConsultationOpener opener) { g_consultationOpener = opener; }

CResult::CResult() : CTvkObject(kType) { SetName(L"Résultats"); }

CResult::~CResult() = default;

CResult* CResult::GetTreeNode()
{
  // Never deleted: trees may hold it until the process ends.
  static CResult* const node = new CResult;
  return node;
}

BOOL CResult::CanRename() { return FALSE; }

std::unique_ptr<CMenuModel> CResult::GetContextMenu()
{
  // The whole menu is built first and then cut down by command id, so the entries keep their order
  // whatever the state of the mechanism.
  auto menu = std::make_unique<CMenuModel>(
      17855, L"RESULTATS",
      std::vector<CMenuItem>{
          {kCmdSimulation, L"Simulation..."},
          MenuPopup(L"Courbes", {{kCmdSimpleCurves, L"Simples..."},
                                 {kCmdParamCurves, L"Paramétrées..."},
                                 {kCmdMultiCurves, L"Multiples..."},
                                 CMenuItem{},
                                 {kCmdCurveUnits, L"Unités"}}),
          CMenuItem{},
          {kCmdIsolate, L"Isolement de pièces..."},
          {kCmdKinematicTorsor, L"Torseurs cinématiques..."},
          {kCmdAxoids, L"Surfaces axoïdes"},
          {kCmdEquiprojectivity, L"Equiprojectivité..."},
          {kCmdBaseAndRolling, L"Base et roulante..."},
          {kCmdEnvelopes, L"Enveloppes..."},
          CMenuItem{},
          {kCmdReferencePosition, L"Position de référence..."}});
  // These two entries are taken out in every state, and OnCommand has no window for them in its
  // table.
  menu->Remove(kCmdBaseAndRolling);
  menu->Remove(kCmdEnvelopes);
  const ModelContext& context = CurrentModelContext();
  CMechanism* mechanism = context.mechanism;
  // Result commands stay enabled only with no dialog open, a current mechanism and valid results.
  // The study kind then greys what it cannot show: kind 0 loses part isolation and the three
  // kinematic entries, kind 1 only isolation, kind 2 only the kinematic entries, and other kinds
  // lose nothing.
  if (!context.dialogOpen && mechanism != nullptr && mechanism->AreResultsValid()) {
    const int kind = mechanism->GetResultStudyKind();
    if (kind == 0 || kind == 1) menu->Grey(kCmdIsolate);
    if (kind == 0 || kind == 2) {
      menu->Grey(kCmdKinematicTorsor);
      menu->Grey(kCmdAxoids);
      menu->Grey(kCmdEquiprojectivity);
    }
  } else {
    // The curve units command is left out of this list on purpose of use: it needs neither results
    // nor a mechanism, so it stays available.
    for (std::uint32_t id : std::initializer_list<std::uint32_t>{kCmdSimulation, kCmdSimpleCurves, kCmdParamCurves, kCmdMultiCurves, kCmdReferencePosition,
                             kCmdIsolate, kCmdKinematicTorsor, kCmdAxoids, kCmdEquiprojectivity})
      menu->Grey(id);
  }
  return menu;
}

BOOL CResult::OnCommand(std::uint32_t id, CTvkObject* target)
{
  // Handled ahead of the window table because it goes straight to Curvano and needs no dialog
  // service.
  if (id == kCmdCurveUnits) return CCurvano().ConfigUnits() != 0;
  // Without a dialog service the consultation dialog opens itself over the add-in's tab.
  if (id == kCmdSimpleCurves && CurrentModelContext().dialogs == nullptr)
    return g_consultationOpener != nullptr && g_consultationOpener();
  // Maps a command to the name under which the dialog service opens its window. A new result
  // command needs a row here as well as a menu entry, or it falls through to the base class.
  static const struct {
    std::uint32_t id;
    const wchar_t* dialog;
  } kWindows[] = {{kCmdSimpleCurves, L"CConsultResult"},   {kCmdSimulation, L"CSimulationDlg"},
                  {kCmdParamCurves, L"CMixedResult"},      {kCmdMultiCurves, L"CMultiResult"},
                  {kCmdIsolate, L"CConsultLoadsOnPartDlg"}, {kCmdKinematicTorsor, L"CConsultTorseurCinDlg"},
                  {kCmdAxoids, L"CAxoidesDlg"},            {kCmdEquiprojectivity, L"CEquiprojectiviteDlg"},
                  {kCmdReferencePosition, L"CChangeRefPos"}};
  for (const auto& w : kWindows) {
    if (w.id != id) continue;
    IDialogService* dialogs = CurrentModelContext().dialogs;
    // FALSE covers both a missing dialog service and a window that did not open.
    return dialogs != nullptr && dialogs->Open({w.dialog, nullptr, 0}) != 0;
  }
  return CTvkObject::OnCommand(id, target);
}

// ---- CResStruct -----------------------------------------------------------------------------


CResStruct::CResStruct() = default;

int CResStruct::CopyFrom(const CResStruct& other)
{
  m_nObjectType = other.m_nObjectType;
  m_strQuantity = other.m_strQuantity;
  m_nQuantityCode = other.m_nQuantityCode;
  m_strComponent = other.m_strComponent;
  m_nItemData = other.m_nItemData;
  // The live object's current name wins over the stored one, which may be out of date after a
  // rename. The stored name serves when the object was not found.
  m_strObjectName = other.m_pObject != nullptr ? other.m_pObject->GetName() : other.m_strObjectName;
  m_pObject = CCurve::FindObjectByName(m_strObjectName);
  return 1;
}

int CResStruct::GetQuantityCode() const
{
  // Two labels share code 6, so a label cannot be recovered from its code. The labels are matched
  // as text, so changing one here breaks the lookup for documents that store it.
  static const struct {
    const wchar_t* text;
    int code;
  } kCodes[] = {{L"Effort Extérieur", 6}, {L"Position", 1},  {L"Vitesse", 2},
                {L"Accélération", 3},     {L"Centre", 4},    {L"Puissance", 5},
                {L"Effort (base globale)", 6}, {L"Effort (base locale)", 7}};
  for (const auto& c : kCodes)
    if (EqualNoCase(m_strQuantity, c.text)) return c.code;
  return 5;
}

void CResStruct::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // Packs two numbers in one: quantity code 2 with object type 5 gives 2 × 128 + 5 = 261, which
    // reads back as 261 / 128 = 2 and 261 % 128 = 5. The object type must stay below 128.
    ar << static_cast<std::int32_t>(m_nQuantityCode * 128 + m_nObjectType);
    ar << m_strQuantity << m_strComponent;
    // Writing the kept name when the object is missing lets the reference survive a load and save.
    ar << (m_pObject != nullptr ? m_pObject->GetName() : m_strObjectName);
    ar << m_nItemData;
    return;
  }
  std::int32_t first = 0;
  ar >> first;
  ar >> m_strQuantity >> m_strComponent >> m_strObjectName;
  ar >> m_nItemData;
  // A small value is a bare object type with no code packed in. The code is then worked out from
  // the quantity label, which is why the strings are read before this test.
  if (first <= 128) {
    m_nObjectType = first;
    m_nQuantityCode = GetQuantityCode();
  } else {
    m_nObjectType = first % 128;
    m_nQuantityCode = first / 128;
  }
  CMechanism* mechanism = CurrentModelContext().mechanism;
  // Needs the quantity code settled just above, since only codes above 4 are shifted.
  if (mechanism != nullptr && mechanism->GetArchiveVersion() < 29 && m_nQuantityCode > 4) {
    // Older documents numbered the force groups one lower.
    const auto data = static_cast<std::uint32_t>(m_nItemData);
    // Adds one to the low 16 bits and leaves the high half alone: 0x00020003 becomes 0x00020004,
    // and a low half of 0xFFFF wraps to 0 without carrying.
    const std::uint32_t low = (data + 1u) & 0xFFFFu;
    m_nItemData = static_cast<std::int32_t>((data & 0xFFFF0000u) | low);
  }
  m_pObject = CCurve::FindObjectByName(m_strObjectName);
}

}  // namespace torvik_10102006

// The add-in's analysis conditions over the live mechanism.
#include "addin/bridge/analyze_condition.h"

#include "addin/bridge/vorta.h"
#include "addin/services/model_context.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/collection.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"

#include <dlfcn.h>

#include <cwchar>

namespace torvik_10102006 {

namespace {

// Answers the calculation window's questions about the live mechanism and passes the run on to the
// solver bridge. SetLinks keeps the active links in collection order, and a study names a link by
// its place in that list, so names, icons, units and components are found by going from a motion
// or hyperstatic entry of the current study to its link. SetStructureInfo supplies the two degrees
// that fix how many motions and entries a study has. Links and structure have to be set before
// studies are loaded, and the bridge before a run is begun.
bool IsTranslation(int bit) { return bit == kTx || bit == kTy || bit == kTz; }

// The format must hold exactly one %d, and the finished text must fit 256 characters with its
// terminator.
std::wstring Line(const wchar_t* format, int value)
{
  wchar_t buffer[256];
  std::swprintf(buffer, 256, format, value);
  return buffer;
}

constexpr const wchar_t* kEndOfLine = L"\r\n";

}  // namespace

// Without images m_images stays null, and GetImageList then returns null.
CTvkAnalyzeCondition::CTvkAnalyzeCondition(const std::wstring& path, bool withImages) : CAnalyzeCondition(path)
{
  if (withImages) {
    m_images = std::make_unique<CTvkImageList>();
    CTvkIconManager::CreateImageList(*m_images, 0xFFFFFF);
  }
}

CTvkAnalyzeCondition::~CTvkAnalyzeCondition() = default;

// Takes ownership of the info, but the analysis and module inside it are plain pointers that must
// outlive it. The degrees are copied to the base class, where NormalizeStudy uses them as list
// lengths. An info without analysis leaves the earlier degrees in place.
void CTvkAnalyzeCondition::SetStructureInfo(std::unique_ptr<CStructureInfo> info)
{
  m_info = std::move(info);
  // The test is on m_info because the move has just emptied info.
  if (m_info && m_info->analysis) {
    m_nMobility = m_info->analysis->degre_mobilite;
    m_nHyperstatism = m_info->analysis->degre_hyperstaticite;
  }
}

// Rebuilds three parallel lists: place i in each describes the same active link. The base class
// writes the references and names to the ".tsc" file and matches a loaded file against them. The
// link pointers are not owned, so this must be called again when links are added, removed or
// switched on or off.
void CTvkAnalyzeCondition::SetLinks(CTvkCollection* links)
{
  m_pLinks = links;
  m_activeLinks.clear();
  m_linkRefs.clear();
  m_linkNames.clear();
  if (links == nullptr) return;
  for (int i = 0; i < links->GetCount(); ++i) {
    auto* link = dynamic_cast<CLink*>(links->GetAt(i));
    // Skipping an inactive link shifts the later ones down: with links A, B (inactive) and C, C
    // gets index 1, not 2.
    if (link == nullptr || !link->IsActive()) continue;
    m_activeLinks.push_back(link);
    std::int32_t pair[2] = {0, 0};
    link->GetIdentifier(pair);
    m_linkRefs.emplace_back(pair[0], pair[1]);
    m_linkNames.push_back(link->GetName());
  }
}

// Stored link numbers come from files and may exceed the list, so callers must be ready for null.
CLink* CTvkAnalyzeCondition::GetActiveLink(unsigned int index) const
{
  return index < m_activeLinks.size() ? m_activeLinks[index] : nullptr;
}

CLink* CTvkAnalyzeCondition::MotionLink(int index) const
{
  CMotionCondition* motion = Motion(index);
  return motion ? GetActiveLink(motion->link) : nullptr;
}

CLink* CTvkAnalyzeCondition::HyperLink(int index) const
{
  CHyperCondition* entry = Hyper(index);
  return entry ? GetActiveLink(entry->link) : nullptr;
}

// ReadStudyRecords compares old displacements with this size to tell millimetres from metres. With
// no live mechanism the base class's value serves.
double CTvkAnalyzeCondition::GetModelDiagonal()
{
  CMechanism* mechanism = CurrentModelContext().mechanism;
  return mechanism != nullptr ? mechanism->GetModelDiagonal() : CAnalyzeCondition::GetModelDiagonal();
}

// Looks the function up by name in the solver module and calls it without arguments. The cast is
// unchecked, so the name must belong to a function of exactly this signature. A missing module or
// name gives false, as does a negative result.
bool CTvkAnalyzeCondition::CallSolverFunction(const char* name)
{
  if (!m_info || m_info->module == nullptr || name == nullptr) return false;
  auto function = reinterpret_cast<std::int32_t (*)()>(dlsym(m_info->module, name));
  return function != nullptr && function() >= 0;
}

// Lists the active loads that can serve as parameters. Five kinds qualify by their number alone;
// the other three depend on their data.
void CTvkAnalyzeCondition::GetParameterLoadNames(std::vector<std::wstring>& names)
{
  names.clear();
  if (m_pLoads == nullptr) return;
  for (int i = 0; i < m_pLoads->GetCount(); ++i) {
    auto* load = dynamic_cast<CLoad*>(m_pLoads->GetAt(i));
    if (load == nullptr || !load->IsActive()) continue;
    const int kind = load->GetKind();
    bool parameter = kind == 20 || kind == 21 || kind == 26 || kind == 27 || kind == 63;
    // For these kinds the load qualifies only when its data is of the expected class and is not
    // defined by a curve.
    if (kind == 48 || kind == 56 || kind == 57) {
      auto* data = dynamic_cast<CRessortVarData*>(load->GetData());
      parameter = data != nullptr && !data->IsByCurve();
    }
    if (parameter) names.push_back(load->GetName());
  }
}

// Gives one icon for each place in the collection, inactive loads included, so icon i belongs to
// load i.
void CTvkAnalyzeCondition::GetLoadIcons(std::vector<unsigned int>& icons)
{
  icons.clear();
  if (m_pLoads == nullptr) return;
  for (int i = 0; i < m_pLoads->GetCount(); ++i) {
    icons.push_back(static_cast<unsigned int>(CTvkIconManager::GetImageIndex(m_pLoads->GetAt(i))));
  }
}

// The first load of that exact name wins. An unknown name gives 0, which can't be told from image
// index 0.
int CTvkAnalyzeCondition::GetLoadIcon(const std::wstring& name)
{
  if (m_pLoads == nullptr) return 0;
  for (int i = 0; i < m_pLoads->GetCount(); ++i) {
    CTvkObject* load = m_pLoads->GetAt(i);
    if (load != nullptr && load->GetName() == name) return CTvkIconManager::GetImageIndex(load);
  }
  return 0;
}

// Covers the whole collection, inactive links too, so a position here is not a study's link index.
// GetLinkChoices gives the list that matches those indices.
void CTvkAnalyzeCondition::GetLinkNames(std::vector<std::wstring>& names)
{
  names.clear();
  if (m_pLinks == nullptr) return;
  for (int i = 0; i < m_pLinks->GetCount(); ++i) {
    std::wstring label;
    if (CTvkObject* link = m_pLinks->GetAt(i)) names.push_back(link->GetLabel(label));
  }
}

void CTvkAnalyzeCondition::GetLinkIcons(std::vector<unsigned int>& icons)
{
  icons.clear();
  if (m_pLinks == nullptr) return;
  for (int i = 0; i < m_pLinks->GetCount(); ++i) {
    icons.push_back(static_cast<unsigned int>(CTvkIconManager::GetImageIndex(m_pLinks->GetAt(i))));
  }
}

int CTvkAnalyzeCondition::GetHyperLinkIcon(int index)
{
  CHyperCondition* entry = Hyper(index);
  CLink* link = entry ? GetActiveLink(entry->link) : nullptr;
  return link ? CTvkIconManager::GetImageIndex(link) : 0;
}

int CTvkAnalyzeCondition::GetMotionLinkIcon(int index)
{
  CMotionCondition* motion = Motion(index);
  CLink* link = motion ? GetActiveLink(motion->link) : nullptr;
  return link ? CTvkIconManager::GetImageIndex(link) : 0;
}

// The component decides the unit: metres along an axis, degrees about one. An index out of range
// gives an empty text.
void CTvkAnalyzeCondition::GetMotionPositionUnit(int index, std::wstring& text)
{
  CMotionCondition* motion = Motion(index);
  text = motion == nullptr ? L"" : IsTranslation(motion->component) ? L"m" : L"degrés";
}

// Rotation speeds are in revolutions per minute, the unit to which ReadStudyText converts those of
// the old file form.
void CTvkAnalyzeCondition::GetMotionVelocityUnit(int index, std::wstring& text)
{
  CMotionCondition* motion = Motion(index);
  text = motion == nullptr ? L"" : IsTranslation(motion->component) ? L"m/s" : L"tours/min";
}

void CTvkAnalyzeCondition::GetHyperValueUnit(int index, std::wstring& text)
{
  CHyperCondition* entry = Hyper(index);
  text = entry == nullptr ? L"" : IsTranslation(entry->component) ? L"N" : L"Nm";
}

// A zero in statique_possible is the favourable value, as in GetStaticReport. Until an analysis is
// set the answer is false.
bool CTvkAnalyzeCondition::IsStaticStudyPossible()
{
  return m_info && m_info->analysis && m_info->analysis->statique_possible == 0;
}

bool CTvkAnalyzeCondition::GetSelectedLinkName(std::wstring& name)
{
  // The tree's selection, from the last selected back: the first live link.
  name.clear();
  const ITreeNotifier* tree = CurrentModelContext().notifier;
  if (tree == nullptr) return false;
  const std::vector<CTvkObject*> selection = tree->GetTreeSelection();
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    // Validity is tested first, so that GetType is never called on an entry that IsValid rejects.
    if (CTvkObject::IsValid(*it) && (*it)->GetType() == kTypeLink) {
      (*it)->GetLabel(name);
      return true;
    }
  }
  return false;
}

void CTvkAnalyzeCondition::CloseCalculation()
{
  if (m_pBridge) m_pBridge->CloseCalculation();
}

// The ".vsc" file is written before the bridge is started, because the solver reads the study from
// it, with the current study first.
bool CTvkAnalyzeCondition::BeginCalculation(int positions, double duration, int simulate,
                                            CalculationProgress progress, void* userData)
{
  SaveInitialConditions();
  if (m_pBridge == nullptr) return false;
  // The solver would read a file that is not the study (none, or an earlier one): the write
  // is named with its reason instead of the line the solver stops at.
  if (!StudyFileWriteFailure().empty()) return m_pBridge->RefuseRun(StudyFileWriteFailure());
  return m_pBridge->BeginCalculation(positions, duration, simulate, 0, progress, userData);
}

int CTvkAnalyzeCondition::ComputePosition(int index, double& time)
{
  return m_pBridge != nullptr ? m_pBridge->ComputeAndReportPosition(index, time) : 0;
}

int CTvkAnalyzeCondition::EndCalculation(unsigned int status)
{
  return m_pBridge != nullptr ? m_pBridge->EndCalculation(status) : 0;
}

// Uses the degrees kept by SetStructureInfo, so it reads the same whether or not the analysis is
// still held.
void CTvkAnalyzeCondition::GetMobilityReport(std::wstring& text)
{
  text = kEndOfLine;
  text += m_nHyperstatism == 0 ? std::wstring(L"Le mécanisme est isostatique")
                               : Line(L"Le mécanisme est hyperstatique de degré %d", m_nHyperstatism);
  text += kEndOfLine;
  text += Line(L"et possède un degré de mobilité égal à : %d", m_nMobility);
}

// The fixed frame is one of the parts and is left out of the count. With 4 parts the report gives
// 3 parts and 6 * 4 - 6 = 18 equations, six for each part that is not the frame.
void CTvkAnalyzeCondition::GetStaticReport(std::wstring& text)
{
  const int parts = m_info ? m_info->partCount : 0;
  const analyse_struct* a = m_info ? m_info->analysis : nullptr;
  text = Line(L"Le mécanisme comprend %d pièce(s)", parts - 1) + kEndOfLine;
  text += std::wstring(L"( bâti non compris ).") + kEndOfLine + kEndOfLine;
  text += std::wstring(L"Le système statique comporte:") + kEndOfLine;
  text += Line(L"   %d équation(s) et", 6 * parts - 6) + kEndOfLine;
  text += Line(L"   %d inconnue(s) de liaison(s) et", a ? a->nb_inconnues_statiques : 0) + kEndOfLine;
  text += Line(L"   %d inconnue(s) de effort(s) extérieur(s).", a ? a->nb_inconnues_efforts : 0) + kEndOfLine;
  text += kEndOfLine;
  text += (a && a->statique_possible != 0) ? L"Le mécanisme n'est pas en équilibre ..." : L"L'étude des efforts est possible...";
  text += kEndOfLine;
}

// Each independent cycle gives six equations, so 2 cycles are reported as 12.
void CTvkAnalyzeCondition::GetKinematicReport(std::wstring& text)
{
  const analyse_struct* a = m_info ? m_info->analysis : nullptr;
  const int cycles = a ? a->nb_cycles : 0;
  text = std::wstring(L"Le rerero de structure du mécanisme") + kEndOfLine;
  text += Line(L"présente %d cycle(s) indépendant(s):", cycles) + kEndOfLine + kEndOfLine;
  text += std::wstring(L"Le système cinématique comporte:") + kEndOfLine;
  text += Line(L"   %d équation(s) et", 6 * cycles) + kEndOfLine;
  text += Line(L"   %d inconnue(s) cinématique(s).", a ? a->nb_inconnues_cinematiques : 0) + kEndOfLine;
}

void CTvkAnalyzeCondition::GetMotionComponentName(int index, std::wstring& text)
{
  text.clear();
  // MotionLink is null whenever Motion is, so a link found here means that Motion(index) can be
  // dereferenced.
  if (CLink* link = MotionLink(index)) link->GetAxisText(Motion(index)->component, text, TRUE);
}

void CTvkAnalyzeCondition::GetMotionLinkName(int index, std::wstring& text)
{
  text.clear();
  if (CLink* link = MotionLink(index)) link->GetLabel(text);
}

// The names come in the order of the bits from GetHyperComponentsOfLink, so name i describes bit
// i. Hyperstatic entries use the short axis text, motions the longer one.
void CTvkAnalyzeCondition::GetHyperComponentNames(int index, std::vector<std::wstring>& names)
{
  names.clear();
  CHyperCondition* entry = Hyper(index);
  CLink* link = entry ? GetActiveLink(entry->link) : nullptr;
  if (link == nullptr) return;
  std::vector<unsigned int> bits;
  GetHyperComponentsOfLink(static_cast<int>(entry->link), bits);
  for (unsigned int bit : bits) {
    std::wstring text;
    names.push_back(link->GetAxisShortText(static_cast<int>(bit), text, TRUE));
  }
}

void CTvkAnalyzeCondition::GetMotionComponentNames(int index, std::vector<std::wstring>& names)
{
  names.clear();
  CMotionCondition* motion = Motion(index);
  CLink* link = motion ? GetActiveLink(motion->link) : nullptr;
  if (link == nullptr) return;
  std::vector<unsigned int> bits;
  GetMotionComponentsOfLink(static_cast<int>(motion->link), bits);
  for (unsigned int bit : bits) {
    std::wstring text;
    names.push_back(link->GetAxisText(static_cast<int>(bit), text, TRUE));
  }
}

// The position in this list is the link index that a study stores; FindLinkIndex relies on it to
// turn a chosen label back into an index.
void CTvkAnalyzeCondition::GetLinkChoices(std::vector<std::wstring>& names)
{
  names.clear();
  for (CLink* link : m_activeLinks) {
    std::wstring label;
    names.push_back(link->GetLabel(label));
  }
}

void CTvkAnalyzeCondition::GetHyperComponentName(int index, std::wstring& text)
{
  text.clear();
  if (CLink* link = HyperLink(index)) link->GetAxisShortText(Hyper(index)->component, text, TRUE);
}

void CTvkAnalyzeCondition::GetHyperLinkName(int index, std::wstring& text)
{
  text.clear();
  if (CLink* link = HyperLink(index)) link->GetLabel(text);
}

// Splits the link's mask into its single bits, lowest first. A mask of 9 gives 1 and 8. An empty
// list means that the link can't carry such an entry, and callers then refuse it or try another
// link.
void CTvkAnalyzeCondition::ComponentsOfMask(int index, bool motion, std::vector<unsigned int>& bits) const
{
  bits.clear();
  // The sign is tested before the cast, which would turn -1 into a huge index.
  CLink* link = index >= 0 ? GetActiveLink(static_cast<unsigned int>(index)) : nullptr;
  if (link == nullptr) return;
  const int mask = motion ? link->GetMotionMask() : link->GetTransmittedComponents();
  for (unsigned int bit = 1; bit <= 32; bit <<= 1) {
    if (mask & static_cast<int>(bit)) bits.push_back(bit);
  }
}

void CTvkAnalyzeCondition::GetHyperComponentsOfLink(int index, std::vector<unsigned int>& bits)
{
  ComponentsOfMask(index, false, bits);
}

void CTvkAnalyzeCondition::GetMotionComponentsOfLink(int index, std::vector<unsigned int>& bits)
{
  ComponentsOfMask(index, true, bits);
}

// Hyperstatic entries number the translations 1 to 3 and the rotations 4 to 6 in the ".vsc" file.
// Motions use the opposite order, so the two conversions must not be exchanged. An unknown bit
// gives 0.
int CTvkAnalyzeCondition::HyperComponentToFile(int bit)
{
  switch (bit) {
    case kRx: return 4;
    case kRy: return 5;
    case kRz: return 6;
    case kTx: return 1;
    case kTy: return 2;
    case kTz: return 3;
    default: return 0;
  }
}

int CTvkAnalyzeCondition::MotionComponentToFile(int bit)
{
  switch (bit) {
    case kRx: return 1;
    case kRy: return 2;
    case kRz: return 3;
    case kTx: return 4;
    case kTy: return 5;
    case kTz: return 6;
    default: return 0;
  }
}

// Replaces the file number by its component bit in place and returns the number less one. For 4
// the argument becomes kRx and the result is 3. A number outside 1 to 6 is left as it is.
int CTvkAnalyzeCondition::HyperComponentFromFile(int& number)
{
  static const int kBits[7] = {0, kTx, kTy, kTz, kRx, kRy, kRz};
  const int result = number - 1;
  if (number >= 1 && number <= 6) number = kBits[number];
  return result;
}

// Here the bits follow the file order, so a shift is enough: 4 becomes 1 << 3 = 8, the X
// translation, and the result is 3.
int CTvkAnalyzeCondition::MotionComponentFromFile(int& number)
{
  const int result = number - 1;
  if (number >= 1 && number <= 6) number = 1 << (number - 1);
  return result;
}

}  // namespace torvik_10102006

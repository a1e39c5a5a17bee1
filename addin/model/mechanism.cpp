// The mechanism: construction, change notification, verification against the assembly,
// renames of CAD items, ground change and texts.
#include "addin/model/mechanism.h"

#include "addin/cad/assembly.h"
#include "addin/cad/entity_names.h"
#include "addin/cad/model_doc_data.h"
#include "addin/services/advice.h"
#include "addin/services/model_context.h"
#include "addin/services/utility.h"
#include "addin/model/namelists.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/options.h"
#include "lumetra/globject.h"
#include "addin/model/part.h"

#include <cmath>
#include <ctime>
#include <random>

namespace torvik_10102006 {

// Implements the root object that owns the collections of parts, links, loads, trajectories,
// curves and cycles, and forwards whole-model operations to them. Changes end in OnModified, which
// voids the results when asked, refreshes the assembly and notifies the tree. Verify first
// compares the document's update stamp with the last one noted, so that a change made on the CAD
// side voids the results too. The assembly, tree notifier and dialogs come from the current model
// context at each use, and each may be null. Errors and warnings gather in a list until
// ShowErrorList empties it.
IMPLEMENT_SERIAL(CMechanism, CTvkObject, 30)

namespace {
const wchar_t* const kMechanismName = L"Mécanisme";
const wchar_t* const kReportSeparator = L"\n\n=================================================\n\n";

ICadAssembly* Assembly()
{
  return CurrentModelContext().assembly;
}

// Length of the box's diagonal, or 0 without a box.
double BoxDiagonal(ICadAssembly& assembly, int option)
{
  // The box holds the low corner in [0..2] and the high corner in [3..5]. Sides of 3, 4 and 12
  // give 13; an overflow or NaN gives 0, which the caller treats like a missing box.
  std::array<double, 6> box{};
  if (!assembly.GetBoundingBox(option, box)) return 0.0;
  const double dx = box[3] - box[0], dy = box[4] - box[1], dz = box[5] - box[2];
  const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
  return std::isfinite(d) ? d : 0.0;
}

// A component moved, or its masses computed anew, under the results: they no longer hold.
void VoidCurrentResults()
{
  // The mechanism is looked up when the handler runs, so the handler can be installed before one
  // exists.
  if (CMechanism* mechanism = CurrentModelContext().mechanism) mechanism->SetResultsValid(FALSE);
}
// The comma expression installs the handler during static initialisation and then yields true. The
// constant exists only for that side effect, so removing it as unused would leave results marked
// valid after a component moves.
[[maybe_unused]] const bool kResultsVoidedHandlerInstalled =
    (CModelDocData::SetResultsVoidedHandler(&VoidCurrentResults), true);
}  // namespace

CMechanism::CMechanism() : CTvkObject(kTypeMechanism)
{
  m_strName = kMechanismName;
  m_strStudyId = CreateGuid();
  m_dSymbolSize = COptions::GetSymbolSize();
  m_colour = COptions::GetFrameColour();
  // Paired with the release in the destructor, so each mechanism holds the library exactly once.
  AcquireAdviceLibrary();
  ComputeDiagonal();
}

CMechanism::~CMechanism()
{
  m_pBridge.reset();
  ReleaseAdviceLibrary();
}

void CMechanism::ComputeDiagonal()
{
  m_dDiagonal = 0.0;
  if (ICadAssembly* assembly = Assembly()) {
    m_dDiagonal = BoxDiagonal(*assembly, 0);
    // Option 2 is tried only when option 0 gives no usable size. If that fails too, or there is no
    // assembly, the default applies, so the diagonal is never left at zero.
    if (m_dDiagonal < kTinyDiagonal) m_dDiagonal = BoxDiagonal(*assembly, 2);
  }
  if (m_dDiagonal < kTinyDiagonal) m_dDiagonal = kDefaultDiagonal;
}

std::wstring CMechanism::CreateGuid()
{
  // Seeded once per process; later calls continue the same sequence instead of seeding again.
  static std::mt19937_64 generator{std::random_device{}()};
  const wchar_t* digits = L"0123456789abcdef";
  std::wstring guid = L"{";
  for (int i = 0; i < 32; ++i) {
    // Dashes go before digits 8, 12, 16 and 20, which gives groups of 8, 4, 4, 4 and 12 digits.
    // With the braces the text has 38 characters.
    if (i == 8 || i == 12 || i == 16 || i == 20) guid += L'-';
    guid += digits[generator() & 0xF];
  }
  return guid + L"}";
}

// ---- change notification and verification ----

void CMechanism::OnModified(BOOL invalidate)
{
  // With FALSE the results, cycles and change counter stay as they are, and the tree gets the
  // change message but no rebuild. Pass TRUE for a change that the calculated results depend on.
  if (invalidate) {
    m_bResultsValid = FALSE;
    m_cycles.DeleteAll();
    ++m_nChangeCounter;
  }
  Touch();
  ICadAssembly* assembly = Assembly();
  if (assembly != nullptr) {
    assembly->Refresh();
  }
  if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Send(kCmdMechanismChanged, this);
  if (assembly != nullptr) assembly->Redraw();
  if (invalidate) {
    if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Post(kCmdRebuildTree, this);
  }
}

int CMechanism::GetDocumentStamp() const
{
  ICadAssembly* assembly = Assembly();
  return assembly != nullptr ? assembly->GetUpdateStamp() : 0;
}

void CMechanism::AttachDocument()
{
  // Takes the present stamp as the baseline without voiding anything, so only document changes
  // after this call count in NoteDocumentChange.
  m_nDocumentStamp = GetDocumentStamp();
}

void CMechanism::NoteDocumentChange()
{
  const int stamp = GetDocumentStamp();
  // Only a difference matters, not its direction. The new stamp is stored below, so one document
  // change raises the counter once however often Verify runs.
  if (stamp == m_nDocumentStamp) return;
  ++m_nChangeCounter;
  m_nDocumentStamp = stamp;
  m_bResultsValid = FALSE;
}

BOOL CMechanism::Verify()
{
  NoteDocumentChange();
  // The && chain stops at the first collection that reports FALSE, so those after it are not
  // visited in that pass. The cycles are verified in either case and do not affect the returned
  // value.
  const BOOL valid = m_parts.Verify() && m_links.Verify() && m_loads.Verify() && m_trajectories.Verify() &&
                     m_curves.Verify();
  m_cycles.Verify();
  const ModelContext& context = CurrentModelContext();
  if (context.dialogOpen && context.notifier != nullptr) context.notifier->SendToOpenDialog(kCmdMechanismVerified);
  UpdateDisplay();
  return valid ? TRUE : FALSE;
}

BOOL CMechanism::RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName)
{
  std::wstring oldDisplay, newDisplay;
  // The collections are searched by display name, so both CAD names are converted once here before
  // they are passed on.
  CModelDocUtility::CadNameToDisplayName(oldName, oldDisplay);
  CModelDocUtility::CadNameToDisplayName(newName, newDisplay);
  BOOL changed = 0;
  // The |= operator does not short-circuit: each collection sees the rename even after an earlier
  // one has reported a change.
  changed |= m_parts.RenameReference(kind, oldDisplay, newDisplay);
  changed |= m_links.RenameReference(kind, oldDisplay, newDisplay);
  changed |= m_loads.RenameReference(kind, oldDisplay, newDisplay);
  changed |= m_trajectories.RenameReference(kind, oldDisplay, newDisplay);
  changed |= m_curves.RenameReference(kind, oldDisplay, newDisplay);
  m_cycles.Verify();
  return changed;
}

BOOL CMechanism::AfterCalculation()
{
  const BOOL done = m_parts.AfterCalculation() && m_links.AfterCalculation() && m_loads.AfterCalculation() &&
                    m_trajectories.AfterCalculation() && m_curves.AfterCalculation();
  if (m_trajectories.GetCount() > 0) m_trajectories.UpdateDisplay();
  return done ? TRUE : FALSE;
}

void CMechanism::CollectEntityNames(CNameMap& names)
{
  m_parts.CollectEntityNames(names);
  m_links.CollectEntityNames(names);
  m_loads.CollectEntityNames(names);
  m_trajectories.CollectEntityNames(names);
  m_curves.CollectEntityNames(names);
}

void CMechanism::CollectDependents(CMapPtrToWord& map)
{
  CTvkObject::CollectDependents(map);
  m_parts.CollectDependents(map);
  m_links.CollectDependents(map);
  // Curves used by a load are reached through the load itself, which walks its own curve map.
  m_loads.CollectDependents(map);
}

void CMechanism::EmptyCollections()
{
  // The order runs from users to what they use: loads act on parts or links and links join parts,
  // so the parts go after both. A load's destructor still reaches its curves and components
  // through references.
  m_curves.DeleteAll();
  m_trajectories.DeleteAll();
  m_loads.DeleteAll();
  m_links.DeleteAll();
  m_parts.DeleteAll();
  m_cycles.DeleteAll();
}

void CMechanism::Delete()
{
  EmptyCollections();
  // The notification goes to the mechanism of the current context, which need not be this object.
  if (CMechanism* current = CurrentModelContext().mechanism) current->OnModified(TRUE);
}

void CMechanism::ShowPropertiesDialog()
{
  if (IDialogService* dialogs = CurrentModelContext().dialogs) dialogs->Open({L"CDlgPropertyMec", this, 0});
}

void CMechanism::SetLinkDisplayOrder(int order) { ChangeDisplayOrder(m_nLinkOrder, order); }

void CMechanism::SetLoadDisplayOrder(int order) { ChangeDisplayOrder(m_nLoadOrder, order); }

void CMechanism::ChangeDisplayOrder(std::int32_t& shown, int order)
{
  // The order is stored with the mechanism: the document has a change to save, or the order
  // the user chose would be gone at the next opening.
  if (shown != order) {
    if (ICadAssembly* assembly = Assembly()) assembly->Refresh();
  }
  shown = order;
  // The rebuild is posted even when the order is unchanged; only the document refresh depends on a
  // difference.
  if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Post(kCmdRebuildTree, this);
}

void CMechanism::RefreshAll()
{
  UpdateDisplay();
  m_parts.UpdateDisplay();
  m_links.UpdateDisplay();
  m_loads.UpdateDisplay();
  if (ICadAssembly* assembly = Assembly()) assembly->Redraw();
}

BOOL CMechanism::ChangeGround(CPart* part)
{
  const BOOL moved = m_parts.SetGround(part);
  if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Send(kCmdGroundChanged, part);
  // The tree hears of the new ground first. Whether the results are voided depends on
  // AffectsStructure, not on whether the ground really moved.
  OnModified(AffectsStructure());
  return moved;
}

// ---- errors and texts ----

std::wstring CMechanism::ErrorText(const std::wstring& message) const
{
  // Each entry of the list starts with the name of the study it belongs to.
  const std::wstring study = m_pOwnerStudy != nullptr ? m_pOwnerStudy->GetName() : std::wstring();
  // Without an owner study the entry starts with an empty line, so the message is on the second
  // line in both cases.
  return study + L"\n" + message;
}

void CMechanism::AddError(const std::wstring& message, int code) { m_errors.emplace_back(ErrorText(message), 1, code); }

void CMechanism::AddWarning(const std::wstring& message, int code)
{
  // The middle argument separates the two sorts of entry: 0 for a warning, 1 for an error.
  m_errors.emplace_back(ErrorText(message), 0, code);
}

const wchar_t* const CMechanism::kErrorListTitle = L"Liste des erreurs et avertissements";

void CMechanism::ShowErrorList(const std::wstring& title)
{
  if (m_errors.empty()) return;
  if (IDialogService* dialogs = CurrentModelContext().dialogs) {
    std::wstring text = title;
    dialogs->Open(DialogRequest{L"CDlgGlobalErrors", this, 0, &text});
  }
  // The list is emptied even when no dialog service is there to show it, so old entries do not
  // return with the next list.
  m_errors.clear();
}

std::wstring CMechanism::FormatTime(std::int64_t seconds)
{
  static const wchar_t* const kMonths[] = {L"janvier", L"février", L"mars",      L"avril",   L"mai",      L"juin",
                                           L"juillet", L"août",    L"septembre", L"octobre", L"novembre", L"décembre"};
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  // The month is checked because it indexes the table of twelve names. A time that cannot be
  // converted gives an empty string.
  if (localtime_r(&time, &local) == nullptr || local.tm_mon < 0 || local.tm_mon > 11) return {};
  // tm_year counts from 1900 and tm_mon from 0: the values 124 and 2 on day 3 at 08:05:09 give
  // "08:05:09  le 03 mars 2024".
  return FormatW(L"%02d:%02d:%02d  le %02d ", local.tm_hour, local.tm_min, local.tm_sec, local.tm_mday) +
         kMonths[local.tm_mon] + L" " + std::to_wstring(local.tm_year + 1900);
}

std::wstring& CMechanism::GetProperties(std::wstring& text)
{
  text += L"\nIdentifieur : " + m_strStudyId + L"\n";
  text += L"\nNombre des pièces: " + std::to_wstring(m_parts.GetCount());
  text += L"\nNombre des liaisons: " + std::to_wstring(m_links.GetCount());
  text += L"\nNombre des efforts: " + std::to_wstring(m_loads.GetCount());
  text += L"\n\nDate de création: " + FormatTime(GetCreationTime());
  text += L"\nDate de la dernière modification: " + FormatTime(GetModificationTime());
  return CTvkObject::GetProperties(text);
}

std::wstring& CMechanism::GetReport(std::wstring& text)
{
  // The active document's path, without its extension.
  std::wstring path;
  CAssemblyDocData document;
  document.SetModelDoc(CurrentModelContext().document);
  document.GetPathNoExt(path);
  text += L"Nom du mécanisme: " + path + L"\n";
  GetProperties(text);
  for (CTvkCollection* collection : {static_cast<CTvkCollection*>(&m_parts), static_cast<CTvkCollection*>(&m_links),
                                     static_cast<CTvkCollection*>(&m_loads)}) {
    text += kReportSeparator;
    collection->GetReport(text);
  }
  return text;
}

// ---- older loads and belts ----

BOOL CMechanism::ConvertOldLoads()
{
  // Turns springs of kind 24 into kind 56 in place, and dampers of kind 25 into viscous friction
  // on the link they name. A load whose data or link is not found is left untouched, so calling
  // this again on a converted mechanism finds nothing more to do for the converted loads.
  bool converted = false;
  std::vector<CTvkObject*> dampers;
  for (int i = 0; i < m_loads.GetCount(); ++i) {
    auto* load = dynamic_cast<CLoad*>(m_loads.GetAt(i));
    if (load == nullptr) continue;
    if (load->GetKind() == 24) {
      auto* old = dynamic_cast<CRessortData*>(load->GetData());
      if (old == nullptr) continue;
      const double freeLength = old->GetFreeLength();
      const double stiffness = old->GetStiffness();
      // Everything needed is copied out by value before SetKind, which destroys the old data
      // object and leaves the pointer old dangling.
      const std::vector<CTvkObject*> objects = old->GetComponents();
      const std::vector<std::wstring> names = old->GetAnchorEntityNames();
      const CTvkPoint3d a = old->GetAnchorPoint(0);
      const CTvkPoint3d b = old->GetAnchorPoint(1);
      load->SetKind(56, FALSE);
      auto* spring = dynamic_cast<CRessortVarData*>(load->GetData());
      if (spring == nullptr) continue;
      spring->SetCharacteristic(0, freeLength, stiffness);
      spring->SetComponents(objects);
      spring->SetAnchorEntityNames(names);
      spring->SetAnchorPoint(0, a);
      spring->SetAnchorPoint(1, b);
      converted = true;
    } else if (load->GetKind() == 25) {
      auto* damper = dynamic_cast<CAmortisseurData*>(load->GetData());
      if (damper == nullptr) continue;
      auto* link = dynamic_cast<CLink*>(m_links.FindByName(damper->GetComponentName(0), FALSE));
      // Without its link the damper cannot become friction: it stays as it was read.
      if (link == nullptr) continue;
      // The message only informs the user: the existing coefficient is then replaced by the
      // damper's, not added to it.
      if (link->GetViscousFriction() != 0.0) {
        CurrentModelContext().ShowMessage(L"Attention : coef visqueux existe déjà !!!", tvk::ui::MessageIcon::Warning);
      }
      double coefficient = *damper->GetDampingCoefficient();
      const int kind = link->GetKind();
      // The divisor depends on the link kind. A damper value of 0.0031415926535897 becomes 1 on
      // kinds 15, 16 and 74, but 10000 on kinds 14 and 73; on other kinds it is taken over
      // unchanged.
      if (kind == 14 || kind == 73) {
        coefficient /= 3.1415926535897e-7;
      } else if (kind == 15 || kind == 16 || kind == 74) {
        coefficient /= 0.0031415926535897;
      }
      link->SetViscousFriction(coefficient);
      link->SetEquivalentRadius(10.0);
      link->SetEquivalentLength(50.0);
      // The damper is only noted here, because removing it now would shift the indices of the loop
      // over the loads.
      dampers.push_back(load);
    }
  }
  if (!dampers.empty()) {
    AddWarning(FormatW(L"Conversion de %u amortisseurs en frottement visqueux dans les liaisons associées",
                       static_cast<unsigned>(dampers.size())),
               -1);
    for (CTvkObject* damper : dampers) {
      // The position is searched afresh for each damper, since every removal moves the loads
      // behind it. The break is needed because the index no longer fits after RemoveAt.
      for (int i = 0; i < m_loads.GetCount(); ++i) {
        if (m_loads.GetAt(i) == damper) {
          m_loads.RemoveAt(i);
          break;
        }
      }
    }
    converted = true;
  }
  if (converted) {
    if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Post(kCmdRebuildTree, this);
    OnModified(TRUE);
  }
  return converted ? TRUE : FALSE;
}

CLink* CMechanism::AddSymmetricBelt(CLink* link)
{
  if (link == nullptr || link->GetKind() != 60) return nullptr;
  auto copy = std::make_shared<CLink>();
  // The copy enters its parts' maps under its own name only: under the original's, it would
  // take the original's place there.
  copy->CopyFrom(*link, FALSE);
  copy->SetName(FormatW(L"Symétrique de %ls", link->GetName().c_str()));
  copy->Register(TRUE);
  if (auto* belt = dynamic_cast<CCourroieData*>(copy->GetData())) {
    const int type = belt->GetBeltType();
    // Types 1 and 8 change places, as do 2 and 4, and other values stay as they are. Applying the
    // mapping twice gives back the original type.
    const int mirrored = type == 1 ? 8 : type == 8 ? 1 : type == 2 ? 4 : type == 4 ? 2 : type;
    belt->SetBeltType(mirrored);
  }
  m_links.Add(copy);
  // Verified only once it is in the collection, with its final name and belt type, so the error
  // flags describe the finished link.
  copy->Verify();
  if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Post(kCmdRebuildTree, this);
  OnModified(TRUE);
  return copy.get();
}

}  // namespace torvik_10102006

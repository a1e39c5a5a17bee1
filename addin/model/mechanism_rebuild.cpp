// Rebuilding the mechanism from the assembly: the whole mechanism, or its links only.
#include "addin/cad/cad_context.h"
#include "addin/cad/contact_mate_offer.h"
#include "addin/cad/model_doc_data.h"
#include "addin/model/constructor.h"
#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "addin/model/object_guard.h"
#include "addin/model/options.h"
#include "platform/texts/encoding.h"

namespace torvik_10102006 {

namespace {

CMechanism::StoredMechanismReader g_storedMechanismReader = nullptr;

bool Confirm(const std::wstring& text)
{
  tvk::ui::Message message{text, L"Confirmation", tvk::ui::MessageIcon::Warning,
                           tvk::ui::ButtonYes | tvk::ui::ButtonNo};
  const auto& context = CurrentModelContext();
  const tvk::ui::MessageButton answer =
      context.messages != nullptr ? context.messages->Show(message) : tvk::ui::ShowMessage(message);
  return answer == tvk::ui::ButtonYes;
}

void NoParts()
{
  CurrentModelContext().ShowMessage(L"Pas de pièces détectées !!!", tvk::ui::MessageIcon::Warning);
}

// An assembly without mates (a STEP file has none) is offered the mates its parts' contacts
// give before the links are built from the mates; false when the user cancels.
bool OfferContactMates()
{
  CCadContext* cad = CurrentCadContext();
  CAssemblyDocData* data = cad != nullptr ? cad->GetAssemblyDocData() : nullptr;
  if (data == nullptr) return true;
  std::string why;
  const ContactOffer offer =
      torvik_10102006::OfferContactMates(data->GetModelDoc(), COptions::GetData().convertHiddenParts != 0, &why);
  if (offer == ContactOffer::kFailed) {
    CurrentModelContext().ShowMessage(L"Les contraintes trouvées n'ont pu être ajoutées : " + tvk::Utf8ToWide(why),
                                      tvk::ui::MessageIcon::Warning);
  }
  return offer != ContactOffer::kCancelled;
}

}  // namespace

void CMechanism::ClearForRebuild(bool parts)
{
  m_colour = COptions::GetFrameColour();
  m_cycles.DeleteAll();
  m_curves.DeleteAll();
  m_trajectories.DeleteAll();
  m_loads.DeleteAll();
  m_links.DeleteAll();
  if (parts) m_parts.DeleteAll();
}

bool CMechanism::RefuseRebuild(bool parts) const
{
  const CTvkCollection* const collections[] = {&m_cycles, &m_curves, &m_trajectories, &m_loads, &m_links, &m_parts};
  // A window showing the mechanism's results holds the mechanism itself: emptying it would
  // take them away.
  std::vector<CTvkObject*> members{const_cast<CMechanism*>(this)};
  for (const CTvkCollection* collection : collections) {
    if (collection == &m_parts && !parts) continue;
    for (int i = 0; i < collection->GetCount(); ++i) members.push_back(collection->GetAt(i));
  }
  return CObjectGuard::RefuseDeletion(members);
}

int CMechanism::Rebuild(BOOL withLinks)
{
  if (RefuseRebuild(true)) return 1;
  if (m_parts.GetCount() > 0 && !Confirm(L"Le mécanisme en cours sera perdu, continuer ?")) return 1;
  if (withLinks != 0 && !OfferContactMates()) return 1;
  ClearForRebuild(true);
  CTvkConstructor constructor(this);
  const int built = constructor.BuildAll(withLinks != 0);
  if (m_parts.GetCount() == 0) NoParts();
  if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Post(kCmdRebuildTree, this);
  OnModified(TRUE);
  return built != 0 || m_parts.GetCount() > 0 ? 1 : 0;
}

int CMechanism::RebuildLinks()
{
  if (m_parts.GetCount() == 0) {
    NoParts();
    return 0;
  }
  if (RefuseRebuild(false)) return 1;
  if (m_links.GetCount() > 0 && !Confirm(L"Seules les pièces du mécanisme seront conservées")) return 1;
  if (!OfferContactMates()) return 1;
  ClearForRebuild(false);
  CTvkConstructor constructor(this);
  constructor.BuildLinks(true);
  if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Post(kCmdRebuildTree, this);
  OnModified(TRUE);
  return 1;
}

BOOL CColPart::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if (id == kCmdAutoBuild && (target == nullptr || target == this)) {
    if (CMechanism* mechanism = CurrentModelContext().mechanism) mechanism->Rebuild(FALSE);
    return 1;
  }
  return CTvkCollection::OnCommand(id, target);
}

BOOL CColLink::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if (id == kCmdAutoBuild && (target == nullptr || target == this)) {
    // The links go first, through the delete dialog; a refusal keeps them all, as does a
    // link an open window holds.
    CMechanism* mechanism = CurrentModelContext().mechanism;
    if ((mechanism != nullptr && mechanism->RefuseRebuild(false)) || !AskReset()) return 1;
    if (mechanism != nullptr) mechanism->RebuildLinks();
    return 1;
  }
  return CTvkCollection::OnCommand(id, target);
}

void CMechanism::SetStoredMechanismReader(StoredMechanismReader reader) { g_storedMechanismReader = reader; }

int CMechanism::Restore()
{
  if (RefuseRebuild(true)) return 0;
  if (m_parts.GetCount() > 0 && !Confirm(L"Le mécanisme en cours sera perdu, continuer ?")) {
    UpdateDisplay();
    return 0;
  }
  int result = 1;
  if (CurrentModelContext().document != nullptr) {
    ITreeNotifier* tree = CurrentModelContext().notifier;
    // The document's stream is read under a wait window (its "file read" animation).
    const std::shared_ptr<void> wait = tree != nullptr ? tree->ShowWaitWindow(4) : nullptr;
    result = g_storedMechanismReader != nullptr && g_storedMechanismReader(*this) ? 1 : 0;
    if (result != 0 && tree != nullptr) {
      tree->Post(kCmdRebuildTree, this);
      // An open structure graph shows the mechanism read.
      tree->Send(kCmdMechanismChanged, this);
    }
  }
  UpdateDisplay();
  return result;
}

}  // namespace torvik_10102006

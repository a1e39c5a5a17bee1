// The mechanism's context menu and its commands: routing to the collection that owns the
// target, then the mechanism's own table of commands.
#include "addin/services/commands.h"
#include "addin/services/menu_model.h"
#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"

namespace torvik_10102006 {

namespace {

// The dialog that a command of the mechanism opens on it.
struct DialogCommand {
  std::uint32_t id;
  const wchar_t* dialog;
};
// OnCommand searches this table only after its switch, so an id handled there would never reach a
// dialog listed here. Several ids may share a dialog, as showing and hiding the symbols do.
constexpr DialogCommand kDialogCommands[] = {
    {kCmdSimulation, L"CSimulationDlg"},
    {kCmdSimpleCurves, L"CConsultResult"},
    {kCmdIsolate, L"CConsultLoadsOnPartDlg"},
    {kCmdReferencePosition, L"CChangeRefPos"},
    {kCmdParamCurves, L"CMixedResult"},
    {kCmdMultiCurves, L"CMultiResult"},
    {kCmdKinematicTorsor, L"CConsultTorseurCinDlg"},
    {kCmdEquiprojectivity, L"CEquiprojectiviteDlg"},
    {kCmdAxoids, L"CAxoidesDlg"},
    {kCmdChangeGround, L"CDlgChangeSupport"},
    {kCmdShowSymbols, L"CDlgSymbole"},       {kCmdHideSymbols, L"CDlgSymbole"},
    {kCmdHyperstatism, L"CHyperstaticite"},
    {kCmdCurveUnits, L"CCurvano"},
};

// Gives 0 when there is no dialog service; AskInitialise then sees no IDYES and deletes nothing.
int OpenDialog(const wchar_t* dialog, CTvkObject* object)
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  return dialogs != nullptr ? dialogs->Open({dialog, object, 0}) : 0;
}

}  // namespace

// The first route that matches on either code wins. Null means that no collection owns the target,
// and OnCommand then treats the command as the mechanism's own.
CTvkCollection* CMechanism::CollectionOf(const CTvkObject& target)
{
  // A target is known by its collection's kind code or by its own object type.
  struct Route {
    std::int32_t kind;
    std::uint32_t type;
    CTvkCollection* collection;
  };
  // Built at each call because the rows hold the addresses of this mechanism's own collections.
  const Route routes[] = {{3, kTypePart, &m_parts},         {4, kTypeLink, &m_links},
                          {5, kTypeLoad, &m_loads},         {33, kTypeTrajectory, &m_trajectories},
                          {43, kTypeCurve, &m_curves},      {64, kTypeCycle, &m_cycles}};
  for (const Route& route : routes) {
    if (target.GetKind() == route.kind || target.GetType() == route.type) return route.collection;
  }
  return nullptr;
}

// A result of 1 does not mean that the command succeeded: a refused calculation, a cancelled
// dialog and an id found nowhere give 1 too. For a target in a collection, the collection's answer
// is returned instead.
BOOL CMechanism::OnCommand(std::uint32_t id, CTvkObject* target)
{
  if (target != nullptr && target != this) {
    if (CTvkCollection* collection = CollectionOf(*target)) return collection->OnCommand(id, target);
  }
  switch (id) {
    case kCmdCalculate: StartCalculation(); return 1;
    case kCmdInitialise: AskInitialise(); return 1;
    case kCmdRestore: Restore(); return 1;
    case kCmdAutoBuild: Rebuild(TRUE); return 1;
    case kCmdProperties: ShowPropertiesDialog(); return 1;
    case kCmdWhatIsWrong: ShowErrorsDialog(); return 1;
    case kCmdExportModel: return ExportModel();
    case kCmdStructureGraph:
      // The structure graph window belongs to the tree: the tree window is asked for it.
      if (ITreeNotifier* tree = CurrentModelContext().notifier) tree->Send(kCmdStructureGraph, this);
      return 1;
    default: break;
  }
  for (const DialogCommand& command : kDialogCommands) {
    if (command.id == id) {
      OpenDialog(command.dialog, this);
      break;
    }
  }
  return 1;
}

// The dialog only asks; the deletion happens here, and any answer other than IDYES leaves the
// mechanism untouched.
BOOL CMechanism::AskInitialise()
{
  if (OpenDialog(L"CDlgDelete", this) != IDYES) return FALSE;
  Delete();
  return TRUE;
}

// Builds a new menu at each call, so the greyed and removed items follow the state of that moment
// and nothing has to be reset.
std::unique_ptr<CMenuModel> CMechanism::GetContextMenu()
{
  auto menu = std::make_unique<CMenuModel>(
      17771, L"MECANISME",
      std::vector<CMenuItem>{{kCmdAutoBuild, L"Construction automatique..."},
                             {kCmdInitialise, L"Initialisation..."},
                             {kCmdRestore, L"Restauration..."},
                             {kCmdChangeGround, L"Changement de bâti..."},
                             {kCmdProperties, L"Propriétés..."},
                             {kCmdWhatIsWrong, L"Qu'est ce qui ne va pas ?"},
                             {},
                             {kCmdExportModel, L"Export vers Velkora..."},
                             {},
                             {kCmdShowSymbols, L"Affichage des symboles..."}});
  const ModelContext& context = CurrentModelContext();
  // An open dialog greys the commands that would change or export the mechanism under it. The
  // other three stay usable unless the menu is unavailable as well, and then every command is
  // grey.
  if (context.dialogOpen) {
    const std::uint32_t mechanismItems[] = {kCmdAutoBuild, kCmdInitialise, kCmdRestore, kCmdChangeGround,
                                            kCmdExportModel};
    for (std::uint32_t id : mechanismItems) menu->Grey(id);
    if (!context.menuAvailable) {
      const std::uint32_t otherItems[] = {kCmdProperties, kCmdWhatIsWrong, kCmdShowSymbols};
      for (std::uint32_t id : otherItems) menu->Grey(id);
    }
  } else {
    // Without parts both items are grey; with one part only the change of ground is, since it
    // needs a second part to change to; from two parts on both are open.
    menu->Grey(kCmdInitialise, m_parts.GetCount() == 0);
    menu->Grey(kCmdChangeGround, m_parts.GetCount() < 2);
  }
  // Done last, so that the greying above still finds the item in the menu.
  if (m_wErrors == 0) menu->Remove(kCmdWhatIsWrong);
  return menu;
}

}  // namespace torvik_10102006

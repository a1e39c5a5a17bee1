// The dispatcher's two tables and the small commands it runs itself: the curve editor and
// the converter, the curve window link, the structure graph's commands and the studies.
#include "addin/host/dispatcher.h"

#include "addin/services/commands.h"
#include "addin/bridge/graph_callback.h"
#include "addin/cad/cad_context.h"
#include "addin/cad/model_doc_data.h"
#include "addin/host/fmview.h"
#include "addin/host/fmview_widget.h"
#include "addin/model/namelists.h"
#include "addin/host/pending_dialogs.h"
#include "addin/host/programs.h"
#include "addin/host/vorta_graph.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/casestudy.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/ui/study_dialogs.h"
#include "platform/cad/interfaces.h"
#include "platform/texts/encoding.h"

#include <sstream>

namespace torvik_10102006 {

const wchar_t* const CTreeDispatcher::kOnlyStudyText = L"Impossible de supprimer l'unique étude ...";
// The "%s" must stay in this text: DeleteStudy replaces the two characters at the position find
// returns, and std::wstring::replace throws when that position is npos.
const wchar_t* const CTreeDispatcher::kConfirmStudyDeleteText = L"Confirmez-vous la suppression de l'étude %s";
const wchar_t* const CTreeDispatcher::kStudyNotFoundText = L"Erreur : Etude non trouvée !!!";

namespace {

// Reads a command's lParam as a text the sender owns, which must be null-terminated and live for
// the call. Zero becomes an empty string, so the programs started with it never receive a null
// pointer.
const wchar_t* ArgumentOf(std::intptr_t lParam)
{
  return lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"";
}

// Null for a pointer that IsValid rejects as well as for an object of another type. The validity
// test comes first because dynamic_cast reads the object.
CCaseStudy* AsStudy(CTvkObject* object)
{
  return CTvkObject::IsValid(object) ? dynamic_cast<CCaseStudy*>(object) : nullptr;
}

// The component name of the part a weight load acts on; empty when none.
std::wstring WeightComponent(const CLoad& load)
{
  // An empty name stands for "no component to compare" and covers other kinds of load, a weight
  // without data and a weight without a valid part. IsWeighed depends on this.
  if (load.GetKind() != CLoad::kWeight || load.GetData() == nullptr) return {};
  auto* part = dynamic_cast<CPart*>(load.GetData()->GetComponent(0));
  return CTvkObject::IsValid(part) ? part->GetComponentName() : std::wstring();
}

// A weight load on a component the mechanism already weighs (its part named without case).
bool IsWeighed(CMechanism& mechanism, const CLoad& load)
{
  const std::wstring component = WeightComponent(load);
  // The loop does not start for an empty component. Without that test a load that is no weight
  // would match the first other such load, since both give an empty name, and a merge would drop
  // it.
  for (int j = 0; !component.empty() && j < mechanism.GetLoads().GetCount(); ++j) {
    auto* existing = dynamic_cast<CLoad*>(mechanism.GetLoads().GetAt(j));
    if (existing != nullptr && EqualNoCase(WeightComponent(*existing), component)) return true;
  }
  return false;
}

// The name itself when the collection has no object of it, else "name (2)", "name (3)", ...:
// objects are referred to by name, so no two of a mechanism share one.
std::wstring FreeName(const CTvkCollection& collection, const std::wstring& name)
{
  std::wstring free = name;
  // The suffix is always added to the original name, so numbers do not pile up: with "Pivot" and
  // "Pivot (2)" taken, n = 2 gives a used name and n = 3 gives "Pivot (3)".
  for (int n = 2; collection.FindByName(free, TRUE) != nullptr; ++n) free = name + L" (" + std::to_wstring(n) + L")";
  return free;
}

// Parses "0\n2": the indexes the merge dialog hands back.
std::vector<int> ParseIndexes(const std::wstring& text)
{
  // Reading stops at the first token that is not a number. The merge dialog's text may also carry
  // the keep-duplicates line, so the indexes have to come before it.
  std::vector<int> indexes;
  std::wistringstream in(text);
  int index = 0;
  while (in >> index) indexes.push_back(index);
  return indexes;
}

}  // namespace

CTreeDispatcher::CTreeDispatcher(CFMView& view) : m_view(view)
{
  // A service already set on the context is kept. The default goes into the view's context rather
  // than a member, so other users of that context find it too.
  if (m_view.Context().dialogs == nullptr) m_view.Context().dialogs = PendingDialogs();
}

// Defined in this file because destroying the unique_ptr member needs the complete CGraphCallback
// type, whose header is included here.
CTreeDispatcher::~CTreeDispatcher() = default;

// ---- the tab's table ----

struct CTreeDispatcher::TabRow {
  // A row covers the ids from first to last, both included; a row for a single command repeats its
  // id.
  std::uint32_t first;
  std::uint32_t last;
  // lParam has no common meaning: depending on the command it is a text, an object, a window, a
  // map, a point number or a graph code, and each action casts it without a check. The sender must
  // pass what the action expects.
  int (CTreeDispatcher::*action)(std::uint32_t, std::intptr_t);
};

// The commands the tab handles here, the model's notices among them (32853 to 32857, 32864,
// 32865, 32868 with an object or a map of objects, and the change of the mechanism that an
// open structure graph follows); the calculation's start and end, the construction, the
// CAD selection and the result windows are the tab's own.
#define TAB_ROW(first, last, action) TabRow{first, last, &CTreeDispatcher::action}
// Ranges follow the numeric values of the ids: an id added between kCmdNewPart and kCmdNewLoad,
// for example, would go to CreateInCollection by itself. Should two ranges overlap, the earlier
// row wins, because HandleCommand returns at the first match.
const CTreeDispatcher::TabRow CTreeDispatcher::kTabRows[] = {
    TAB_ROW(kCmdCurveWindowPosition, kCmdCurveWindowClosed, CurveWindowLink),
    TAB_ROW(kCmdChooseEditor, kCmdChooseEditor, ChooseEditor),
    TAB_ROW(kCmdDeleteSelection, kCmdDeleteSelection, DeleteSelection),
    TAB_ROW(kCmdStartConverter, kCmdStartConverter, StartProgram),
    TAB_ROW(kCmdStartCurveEditor, kCmdStartCurveEditor, StartProgram),
    TAB_ROW(kCmdNewPart, kCmdNewLoad, CreateInCollection),
    TAB_ROW(kCmdNewTrajectory, kCmdNewTrajectory, CreateInCollection),
    TAB_ROW(kCmdMechanismVerified, kCmdMechanismVerified, VerifyWithoutInvalidating),
    TAB_ROW(kCmdVerifyAll, kCmdVerifyAll, VerifyInvalidating),
    TAB_ROW(kCmdGravity, kCmdGravity, Gravity),
    TAB_ROW(kCmdAddNewItem, kCmdAddNewItem, CreateInSelectedNode),
    TAB_ROW(kCmdRemoveItems, kCmdRemoveItems, RemoveObjectItems),
    TAB_ROW(kCmdInsertItem, kCmdInsertItem, InsertObjectItem),
    TAB_ROW(kCmdUpdateItem, kCmdUpdateItem, RefreshObjectItem),
    TAB_ROW(kCmdRebuildTree, kCmdRebuildTree, RebuildTree),
    TAB_ROW(kCmdItemActive, kCmdItemInactive, SetObjectItemActive),
    TAB_ROW(kCmdGroundChanged, kCmdGroundChanged, SelectObjectAlone),
    TAB_ROW(kCmdMechanismChanged, kCmdMechanismChanged, FollowMechanism),
    TAB_ROW(kCmdGraphSelect, kCmdGraphSelect, GraphObjectCommand),
    TAB_ROW(kCmdGraphClearSelection, kCmdGraphClearSelection, GraphClearSelection),
    TAB_ROW(kCmdGraphModify, kCmdGraphProperties, GraphObjectCommand),
    TAB_ROW(kCmdGraphClosed, kCmdGraphClosed, GraphClosed),
    TAB_ROW(kCmdGraphOpen, kCmdGraphOpen, GraphOpen),
    TAB_ROW(kCmdStructureGraph, kCmdStructureGraph, ShowStructureGraph),
    TAB_ROW(kCmdCalculate, kCmdCalculate, Calculate),
    TAB_ROW(kCmdCalculationClosed, kCmdCalculationClosed, CalculationClosed),
    TAB_ROW(kCmdHyperstatism, kCmdHyperstatism, MechanismCommand),
    TAB_ROW(kCmdReferencePosition, kCmdSymbols, MechanismCommand),
    TAB_ROW(kCmdCurveFile, kCmdCurveFile, ConsultCurveFile),
    TAB_ROW(kCmdResults, kCmdResults, SelectionResults),
    TAB_ROW(kCmdAutoBuild, kCmdAutoBuild, TabCommand),
    TAB_ROW(kCmdCadSelection, kCmdCadSelection, TabCommand),
    TAB_ROW(kCmdModifyOptions, kCmdModifyOptions, TabCommand),
    TAB_ROW(kCmdSimulation, kCmdSimpleCurves, ResultWindow),
    TAB_ROW(kCmdParamCurves, kCmdMultiCurves, ResultWindow),
    TAB_ROW(kCmdIsolate, kCmdIsolate, ResultWindow),
    TAB_ROW(kCmdKinematicTorsor, kCmdKinematicTorsor, ResultWindow),
    TAB_ROW(kCmdEquiprojectivity, kCmdEquiprojectivity, ResultWindow),
    TAB_ROW(kCmdAxoids, kCmdAxoids, ResultWindow),
};
#undef TAB_ROW

int CTreeDispatcher::HandleCommand(std::uint32_t id, std::intptr_t lParam)
{
  for (const TabRow& row : kTabRows) {
    if (row.first <= id && id <= row.last) return (this->*row.action)(id, lParam);
  }
  // An id without a row also answers 1, so the answer does not tell a caller whether the command
  // was known.
  return 1;
}

int CTreeDispatcher::Calculate(std::uint32_t, std::intptr_t)
{
  m_view.StartCalculation();
  return 1;
}

int CTreeDispatcher::CalculationClosed(std::uint32_t, std::intptr_t lParam)
{
  m_view.CalculationClosed(lParam);
  return 1;
}

// This overload takes the id and serves the tab's table; the one taking an object serves the
// context menu. The compiler picks between them from the type of the action member in each row.
int CTreeDispatcher::MechanismCommand(std::uint32_t id, std::intptr_t)
{
  m_view.MechanismCommand(id);
  return 1;
}

int CTreeDispatcher::ConsultCurveFile(std::uint32_t, std::intptr_t lParam)
{
  m_view.ConsultCurveFile(lParam);
  return 1;
}

int CTreeDispatcher::SelectionResults(std::uint32_t, std::intptr_t)
{
  m_view.ShowSelectionResults();
  return 1;
}

// An id routed here by the table needs its own test below, otherwise it does nothing and still
// answers 1.
int CTreeDispatcher::TabCommand(std::uint32_t id, std::intptr_t)
{
  if (id == kCmdAutoBuild) m_view.BuildAuto();
  if (id == kCmdCadSelection) m_view.SelectFromCad();
  if (id == kCmdModifyOptions) m_view.ModifyOptions();
  return 1;
}

int CTreeDispatcher::ResultWindow(std::uint32_t id, std::intptr_t)
{
  // The result windows the menu opens through the tab's dialog service.
  struct Window {
    std::uint32_t id;
    const wchar_t* window;
  };
  // The names must equal, letter for letter, those that CTabDialogs::Open compares; one that
  // differs ends up with PendingDialogs instead of opening its window.
  static constexpr Window kWindows[] = {
      {kCmdSimulation, L"CSimulationDlg"},
      {kCmdSimpleCurves, L"CConsultResult"},
      {kCmdParamCurves, L"CMixedResult"},
      {kCmdMultiCurves, L"CMultiResult"},
      {kCmdIsolate, L"CConsultLoadsOnPartDlg"},
      {kCmdKinematicTorsor, L"CConsultTorseurCinDlg"},
      {kCmdEquiprojectivity, L"CEquiprojectiviteDlg"},
      {kCmdAxoids, L"CAxoidesDlg"}};
  IDialogService* dialogs = m_view.Context().dialogs;
  for (const Window& entry : kWindows) {
    // The request carries no object and mode 0, so the windows open without a bound curve, part or
    // link, and not for editing.
    if (entry.id == id && dialogs != nullptr) dialogs->Open({entry.window, nullptr, 0});
  }
  return 1;
}

int CTreeDispatcher::CurveWindowLink(std::uint32_t id, std::intptr_t lParam)
{
  switch (id) {
    case kCmdCurveWindowOpened:
      // The window (lParam) is the open dialog while it lives; the callback keeps the
      // mechanism at its points.
      m_graphCallback.reset();
      // The former callback has been destroyed before this one is built. With a plain assignment
      // the new one would be built first and the old one's destructor would run after it.
      m_graphCallback = std::make_unique<CGraphCallback>();
      m_graphCallback->AttachWindow(reinterpret_cast<QWidget*>(lParam));
      break;
    case kCmdCurveWindowClosed:
      m_graphCallback.reset();
      break;
    // Any id of the row's range other than the two above arrives here, with the point's number in
    // lParam. A position that arrives while no curve window is attached is ignored.
    default:
      // A point of the synchronised curve window: the mechanism is shown at that position.
      if (m_graphCallback != nullptr) m_graphCallback->ShowPosition(static_cast<int>(lParam));
      break;
  }
  return 1;
}

int CTreeDispatcher::ChooseEditor(std::uint32_t, std::intptr_t)
{
  IDialogService* dialogs = m_view.Context().dialogs;
  if (dialogs == nullptr) return 1;
  // The dialog's radio buttons: 0 the first editor, 1 the second; the chosen one comes back.
  std::wstring choice = EqualNoCase(GetCurveEditorSetting(), kFirstEditor) ? L"0" : L"1";
  // The choice goes out twice, as the mode (0 or 1) and as text, and comes back only in the text.
  // A setting that is not the first editor, compared without case, counts as the second, and so
  // does any returned text other than "0". The setting is written only on IDOK.
  DialogRequest request{L"CEditorChoiceDlg", nullptr, choice == L"0" ? 0 : 1, &choice};
  if (dialogs->Open(request) == IDOK) SetCurveEditorSetting(choice == L"0" ? kFirstEditor : kSecondEditor);
  return 1;
}

int CTreeDispatcher::DeleteSelection(std::uint32_t, std::intptr_t)
{
  m_view.DeleteSelectedItems();
  return 1;
}

int CTreeDispatcher::StartProgram(std::uint32_t id, std::intptr_t lParam)
{
  if (id == kCmdStartConverter) {
    StartConverter(ArgumentOf(lParam));
  } else {
    StartCurveEditor(ArgumentOf(lParam));
  }
  return 1;
}

int CTreeDispatcher::CreateInCollection(std::uint32_t id, std::intptr_t)
{
  CMechanism* mechanism = m_view.GetCurrentMechanism();
  if (mechanism == nullptr) return 0;
  CTvkCollection* collection = nullptr;
  switch (id) {
    case kCmdNewPart: collection = &mechanism->GetParts(); break;
    case kCmdNewLink: collection = &mechanism->GetLinks(); break;
    case kCmdNewLoad: collection = &mechanism->GetLoads(); break;
    // kCmdNewTrajectory has its own table row and no case here. An id added to the part-to-load
    // range without a case would create a trajectory.
    default: collection = &mechanism->GetTrajectories(); break;
  }
  // The item belongs to its definition window until it is added (the window inserts it).
  return collection->CreateNewItem() != nullptr ? 1 : 0;
}

int CTreeDispatcher::CreateInSelectedNode(std::uint32_t, std::intptr_t lParam)
{
  // The collection that sent it ("Ajouter..."), else the node selected (the menu's command).
  const auto& selection = m_view.GetSelectedObjects();
  auto* sender = reinterpret_cast<CTvkObject*>(lParam);
  // A valid sender wins over the selection. The menu sends no object, so the first selected node
  // is taken; with nothing selected the node is null and the answer is 0.
  CTvkObject* node = CTvkObject::IsValid(sender) ? sender : (selection.empty() ? nullptr : selection.front());
  auto* collection = CTvkObject::IsValid(node) ? dynamic_cast<CTvkCollection*>(node) : nullptr;
  if (!CTvkObject::IsValid(collection)) return 0;
  return collection->CreateNewItem() != nullptr ? 1 : 0;
}

int CTreeDispatcher::VerifyWithoutInvalidating(std::uint32_t, std::intptr_t)
{
  m_view.VerifyAllStudies(false);
  return 1;
}

int CTreeDispatcher::VerifyInvalidating(std::uint32_t, std::intptr_t)
{
  m_view.VerifyAllStudies(true);
  return 1;
}

int CTreeDispatcher::Gravity(std::uint32_t id, std::intptr_t)
{
  CMechanism* mechanism = m_view.GetCurrentMechanism();
  // The command goes to the load collection as a whole, without a load, and the collection's own
  // answer is returned; 0 means no mechanism is current.
  return mechanism != nullptr ? mechanism->GetLoads().OnCommand(id, nullptr) : 0;
}

int CTreeDispatcher::RebuildTree(std::uint32_t, std::intptr_t)
{
  m_view.RebuildTree();
  return 1;
}

int CTreeDispatcher::RemoveObjectItems(std::uint32_t, std::intptr_t lParam)
{
  // reinterpret_cast checks nothing: the sender has to pass the address of a CMapPtrToWord that
  // stays alive until this call returns.
  m_view.RemoveObjectItems(reinterpret_cast<const CMapPtrToWord*>(lParam));
  return 1;
}

int CTreeDispatcher::RefreshObjectItem(std::uint32_t, std::intptr_t lParam)
{
  m_view.RefreshObjectItem(reinterpret_cast<CTvkObject*>(lParam));
  return 1;
}

int CTreeDispatcher::SetObjectItemActive(std::uint32_t id, std::intptr_t lParam)
{
  // Two notices share this action: kCmdItemActive passes true, and kCmdItemInactive, the other end
  // of the row's range, passes false.
  m_view.SetObjectItemActive(reinterpret_cast<CTvkObject*>(lParam), id == kCmdItemActive);
  return 1;
}

int CTreeDispatcher::FollowMechanism(std::uint32_t, std::intptr_t)
{
  m_view.QueueGraphRebuild();
  return 1;
}

int CTreeDispatcher::InsertObjectItem(std::uint32_t, std::intptr_t lParam)
{
  // An object a sheet defined and kept until now (a new link) joins its collection here.
  m_view.InsertObject(reinterpret_cast<CTvkObject*>(lParam));
  return 1;
}

int CTreeDispatcher::SelectObjectAlone(std::uint32_t, std::intptr_t lParam)
{
  auto* object = reinterpret_cast<CTvkObject*>(lParam);
  // The order counts: the selection is set, the tree is rebuilt, and only then does the widget
  // open and scroll to the node, since a node shown before the rebuild would be replaced. With an
  // invalid object the former selection stays and the tree is still rebuilt.
  if (CTvkObject::IsValid(object)) m_view.SelectObjects({object});
  m_view.RebuildTree();
  // Shown: its node opened and scrolled to.
  if (CTvkTreeWidget* widget = m_view.Widget()) widget->ShowSelection(m_view.GetSelectedObjects(), true);
  return 1;
}

// Finds the object behind a graph code, which packs the collection and the position as (position +
// 1) * 4 + collection. Code 9 gives 9 % 4 = 1, the links, and 9 / 4 - 1 = 1, the second link.
// Codes 0 to 3 give position -1 and therefore null.
CTvkObject* CTreeDispatcher::GraphObject(std::intptr_t code) const
{
  CMechanism* mechanism = m_view.GetCurrentMechanism();
  // Negative codes must be refused here, because in C++ the remainder of a negative number is
  // negative or zero and could index before the start of the array.
  if (mechanism == nullptr || code < 0) return nullptr;
  // The remainder picks the entry, so the order is part of the code's format. Remainders 2 and 3
  // both lead to the loads.
  CTvkCollection* collections[] = {&mechanism->GetParts(), &mechanism->GetLinks(), &mechanism->GetLoads(),
                                   &mechanism->GetLoads()};
  CTvkCollection& collection = *collections[code % 4];
  const std::intptr_t position = code / 4 - 1;
  if (position < 0 || position >= collection.GetCount()) return nullptr;
  CTvkObject* object = collection.GetAt(static_cast<int>(position));
  return CTvkObject::IsValid(object) ? object : nullptr;
}

int CTreeDispatcher::GraphObjectCommand(std::uint32_t id, std::intptr_t lParam)
{
  // Graph commands are dropped while a dialog is open, so the object it works on is not deleted or
  // modified from the graph.
  if (m_view.DialogOpen()) return 1;
  CTvkObject* object = GraphObject(lParam);
  if (object == nullptr) return 1;
  m_view.SelectObjects({object});
  switch (id) {
    // The current mechanism needs no null test here: GraphObject took the object from it and would
    // have returned null without one.
    case kCmdGraphModify: m_view.GetCurrentMechanism()->OnCommand(kCmdModify, object); break;
    case kCmdGraphDelete: m_view.DeleteObjects({object}); break;
    case kCmdGraphProperties: m_view.GetCurrentMechanism()->OnCommand(kCmdProperties, object); break;
    // kCmdGraphSelect ends here: the selection made above is its whole effect, apart from the
    // rebuild.
    default: break;
  }
  // The object may have been deleted by now, so nothing after the switch uses it.
  m_view.RebuildTree();
  return 1;
}

int CTreeDispatcher::GraphClearSelection(std::uint32_t, std::intptr_t)
{
  m_view.SelectObjects({});
  return 1;
}

int CTreeDispatcher::GraphClosed(std::uint32_t, std::intptr_t)
{
  m_view.CloseGraphFrame();
  return 1;
}

int CTreeDispatcher::GraphOpen(std::uint32_t, std::intptr_t lParam)
{
  // The window needs a widget application: headless there is none, and it says so.
  if (m_view.Widget() == nullptr) {
    m_view.Context().ShowMessage(L"Le graphe de structure ne peut s'afficher que dans une fenêtre : Rerero",
                                 tvk::ui::MessageIcon::Information);
    return 1;
  }
  m_view.OpenGraphFrame(reinterpret_cast<QWidget*>(lParam));
  return 1;
}

int CTreeDispatcher::ShowStructureGraph(std::uint32_t id, std::intptr_t)
{
  CMechanism* mechanism = m_view.GetCurrentMechanism();
  CTvkTreeWidget* widget = m_view.Widget();
  // The 0 stands for a null window. Without a tree widget GraphOpen only shows its message and
  // does not use it.
  if (mechanism == nullptr || widget == nullptr) return GraphOpen(id, 0);
  // The graph object is a temporary that ends with this statement, so nothing may keep a reference
  // to it after ShowGraph returns.
  return CTvkVortaGraph(*mechanism, m_view).ShowGraph(widget->window());
}

BOOL CTreeDispatcher::StructureGraphWindow(CTvkObject*)
{
  ShowStructureGraph(kCmdStructureGraph, 0);
  return TRUE;
}

// ---- the context-menu table ----

struct CTreeDispatcher::ContextRow {
  std::uint32_t id;
  // A non-zero answer means that something changed; together with "rebuilds" it decides whether
  // OnCommand marks the document and rebuilds the tree.
  BOOL (CTreeDispatcher::*action)(CTvkObject*);
  bool rebuilds;  ///< a change of what the document stores: the document is marked, the tree rebuilt
};

#define CONTEXT_ROW(id, action, rebuilds) ContextRow{id, &CTreeDispatcher::action, rebuilds}
// Here ids are matched singly, without ranges. An id with no row goes to MechanismCommand, so an
// object's ordinary commands need no entry.
const CTreeDispatcher::ContextRow CTreeDispatcher::kContextRows[] = {
    CONTEXT_ROW(kCmdStudyDuplicate, DuplicateStudy, true),
    CONTEXT_ROW(kCmdStudyDelete, DeleteStudyObject, true),
    CONTEXT_ROW(kCmdStudyActivate, SelectStudyObject, true),
    CONTEXT_ROW(kCmdStudyCreate, CreateStudy, true),
    CONTEXT_ROW(kCmdStudyPassword, EditPassword, true),
    CONTEXT_ROW(kCmdStudyConfiguration, StudyConfiguration, true),
    CONTEXT_ROW(kCmdStudyLinkedDocuments, LinkedDocuments, true),
    CONTEXT_ROW(kCmdStudyComment, EditComment, true),
    CONTEXT_ROW(kCmdStudyMerge, Merge, true),
    CONTEXT_ROW(kCmdSuperAdd, SuperCurveCollectionCommand, true),
    CONTEXT_ROW(kCmdSuperReset, SuperCurveCollectionCommand, true),
    CONTEXT_ROW(kCmdSuperProperties, SuperCurveCollectionCommand, false),
    CONTEXT_ROW(kCmdSuperDelete, SuperCurveCollectionCommand, true),
    CONTEXT_ROW(kCmdSuperShow, SuperCurveCommand, false),
    CONTEXT_ROW(kCmdSuperEdit, SuperCurveCommand, false),
    // The results of a part, link or load: through the mechanism like any object command.
    CONTEXT_ROW(kCmdResults, MechanismCommand, false),
    // The analysis node's structure graph: the window the tab holds.
    CONTEXT_ROW(kCmdStructureGraph, StructureGraphWindow, false),
};
#undef CONTEXT_ROW

BOOL CTreeDispatcher::OnCommand(std::uint32_t id)
{
  const auto& selection = m_view.GetSelectedObjects();
  // Only the first selected object receives the command, however many are selected.
  CTvkObject* object = selection.empty() ? nullptr : selection.front();
  if (!CTvkObject::IsValid(object)) return FALSE;
  // Actions receive the object but not the id. Those shared by several rows, and MechanismCommand,
  // read it from m_command, so it must be set before the action is called.
  m_command = id;
  const ContextRow* row = nullptr;
  for (const ContextRow& candidate : kContextRows) {
    if (candidate.id == id) row = &candidate;
  }
  const BOOL answer = row != nullptr ? (this->*row->action)(object) : MechanismCommand(object);
  // Marking and rebuilding need a row, its "rebuilds" flag and a non-zero answer. The object is
  // not used from here on, since a deletion may have destroyed it.
  if (answer != 0 && row != nullptr && row->rebuilds) {
    if (CCadContext* cad = CurrentCadContext()) {
      if (CAssemblyDocData* data = cad->GetAssemblyDocData()) data->Refresh();
    }
    m_view.RebuildTree();
  }
  // TRUE says that a valid object was selected, not that the action succeeded: a cancelled dialog
  // gives TRUE as well.
  return TRUE;
}

BOOL CTreeDispatcher::DuplicateStudy(CTvkObject* object)
{
  CCaseStudy* study = AsStudy(object);
  // The null test matters because NewStudy(nullptr) means "create a new study": without it,
  // duplicating something that is no study would add one.
  return study != nullptr && NewStudy(study);
}

BOOL CTreeDispatcher::DeleteStudyObject(CTvkObject* object)
{
  CCaseStudy* study = AsStudy(object);
  return study != nullptr && DeleteStudy(study);
}

BOOL CTreeDispatcher::SelectStudyObject(CTvkObject* object)
{
  CCaseStudy* study = AsStudy(object);
  return study != nullptr && SelectStudy(study);
}

BOOL CTreeDispatcher::CreateStudy(CTvkObject*)
{
  return NewStudy(nullptr);
}

BOOL CTreeDispatcher::EditPassword(CTvkObject* object)
{
  CCaseStudy* study = AsStudy(object);
  if (study == nullptr) return FALSE;
  // Read before EditPassword, which changes the lock. The FALSE returned after unlocking keeps
  // OnCommand from marking the document, which is why that path rebuilds the tree itself.
  const bool unlocking = study->IsLocked();
  if (!study->EditPassword()) return FALSE;
  if (!unlocking) return TRUE;  // a new password: the document stores it
  // Unlocked until the document is read again: nothing stored changed, the tree opens it.
  m_view.RebuildTree();
  return FALSE;
}

// Opens a dialog that edits a text in place and tells whether it was confirmed. The dialog writes
// through the pointer, so the callers pass a local copy and store it only on true. A null object
// gives false, which lets them hand over AsStudy's result untested.
bool CTreeDispatcher::EditText(const wchar_t* dialog, CTvkObject* object, std::wstring& text) const
{
  IDialogService* dialogs = m_view.Context().dialogs;
  return object != nullptr && dialogs != nullptr && dialogs->Open({dialog, object, 0, &text}) == IDOK;
}

BOOL CTreeDispatcher::StudyConfiguration(CTvkObject* object)
{
  CCaseStudy* study = AsStudy(object);
  std::wstring name = study != nullptr ? study->GetConfigurationName() : std::wstring();
  // SetConfiguration runs only after EditText succeeded, which implies a study that is not null; a
  // name it refuses leaves the document's view alone.
  if (!EditText(L"CConfigDlg", study, name) || !study->SetConfiguration(name)) return FALSE;
  const auto& document = m_view.Document();
  if (document != nullptr) {
    auto active = document->GetActiveConfiguration();
    // The document switches only when another configuration, or none, is active. The platform's
    // names are UTF-8 and the study's are wide, hence a conversion in each direction.
    if (active == nullptr || tvk::Utf8ToWide(active->GetName()) != name) document->ShowConfiguration(tvk::WideToUtf8(name));
  }
  return TRUE;
}

BOOL CTreeDispatcher::LinkedDocuments(CTvkObject* object)
{
  CCaseStudy* study = AsStudy(object);
  // The dialog edits a copy of the list, one path a line.
  std::wstring text;
  if (study != nullptr) {
    for (const std::wstring& path : study->GetLinkedDocuments()) text += path + L"\n";
  }
  if (!EditText(L"CDlgDocument", study, text)) return FALSE;
  std::vector<std::wstring> paths;
  std::wistringstream in(text);
  for (std::wstring line; std::getline(in, line);) {
    // Blank lines are dropped, so "a\n\nb" gives the two paths a and b, and a text emptied by the
    // user clears the list.
    if (!line.empty()) paths.push_back(line);
  }
  study->GetLinkedDocuments() = paths;
  return TRUE;
}

BOOL CTreeDispatcher::EditComment(CTvkObject* object)
{
  std::wstring comment = object->GetComment();
  // Works on any object, not just a study; OnCommand has already checked that the pointer is
  // valid.
  if (!EditText(L"CDlgEditor", object, comment)) return FALSE;
  object->SetComment(comment);
  return TRUE;
}

BOOL CTreeDispatcher::Merge(CTvkObject* object)
{
  // The dialog hands back the indexes of the chosen studies, one a line.
  std::wstring chosen;
  if (!EditText(L"CMergeStudyDlg", AsStudy(object), chosen)) return FALSE;
  std::vector<CCaseStudy*> studies;
  for (int index : ParseIndexes(chosen)) {
    // An index for which the list gives no study is skipped instead of failing the whole merge.
    if (CCaseStudy* each = m_view.Studies().GetAt(index)) studies.push_back(each);
  }
  // The option travels in the same text as the indexes, as a line of its own. It says "keep" while
  // MergeStudies takes "remove", hence the negation below.
  const bool keepDuplicates = chosen.find(CMergeStudyDlg::kKeepDuplicatesLine) != std::wstring::npos;
  // Without a chosen study MergeStudies is not called, since it would add an empty study before
  // looking at its sources.
  return !studies.empty() && MergeStudies(studies, !keepDuplicates);
}

BOOL CTreeDispatcher::SuperCurveCollectionCommand(CTvkObject* object)
{
  // The selected object is only the argument here; the study list's inter-study curve collection
  // runs the command, and m_command tells the four rows apart.
  return m_view.Studies().GetSuperCurves().OnCommand(m_command, object);
}

BOOL CTreeDispatcher::SuperCurveCommand(CTvkObject* object)
{
  return object->OnCommand(m_command, object);
}

BOOL CTreeDispatcher::MechanismCommand(CTvkObject* object)
{
  CMechanism* mechanism = m_view.GetCurrentMechanism();
  if (mechanism == nullptr) return FALSE;
  // Only a deletable object is deleted by the view; for any other the same command goes to the
  // mechanism. Both paths answer FALSE, so OnCommand adds no marking or rebuild of its own.
  if (m_command == kCmdDeleteOrReset && CFMView::IsDeletable(object)) {
    m_view.DeleteObjects({object});
    return FALSE;
  }
  mechanism->OnCommand(m_command, object);
  return FALSE;
}

// ---- studies ----

int CTreeDispatcher::IndexOf(const CCaseStudy* study) const
{
  // Compares addresses and never reads through the pointer, so it can also be asked about a study
  // that has left the list; the answer is then -1.
  CStudyList& studies = m_view.Studies();
  for (int i = 0; i < studies.GetCount(); ++i) {
    if (studies.GetAt(i) == study) return i;
  }
  return -1;
}

// Makes a study current in three steps that must keep their order: the list moves, the view takes
// over the new current mechanism, and that mechanism is attached to the document. Creating,
// deleting, selecting and merging studies end here.
void CTreeDispatcher::Activate(int index)
{
  m_view.Studies().SetCurrent(index);
  m_view.SyncCurrentMechanism();
  if (CCaseStudy* study = m_view.Studies().GetCurrent()) study->GetMechanism().AttachDocument();
}

int CTreeDispatcher::Ask(const std::wstring& text, std::uint32_t buttons) const
{
  return m_view.Context().ShowMessage(text, tvk::ui::MessageIcon::Question, buttons);
}

bool CTreeDispatcher::NewStudy(CCaseStudy* source)
{
  CStudyList& studies = m_view.Studies();
  if (source != nullptr && IndexOf(source) < 0) return false;
  CCaseStudy* created = nullptr;
  // A locked study is not copied: the request then adds a new study, as if no source had been
  // given, and its content stays behind the password.
  if (source != nullptr && !source->IsLocked()) {
    // Remembered because the duplication may have moved the current study by the time it fails;
    // Activate then puts the list and the view back on it.
    const int previous = studies.GetCurrentIndex();
    created = studies.DuplicateStudy(IndexOf(source));
    if (created == nullptr) {
      Activate(previous);
      return false;
    }
  } else {
    created = studies.AddStudy();
  }
  // Relies on the new study being the last in the list.
  Activate(studies.GetCount() - 1);
  return created != nullptr;
}

bool CTreeDispatcher::DeleteStudy(CCaseStudy* study)
{
  if (study == nullptr || study->IsLocked()) return false;
  CStudyList& studies = m_view.Studies();
  // At least one study has to remain, because Activate needs one to make current after the
  // removal.
  if (studies.GetCount() < 2) {
    m_view.Context().ShowMessage(kOnlyStudyText, tvk::ui::MessageIcon::None);
    return false;
  }
  // A study whose objects an open window holds waits for that window.
  if (study->GetMechanism().RefuseRebuild(true)) return false;
  std::wstring question = kConfirmStudyDeleteText;
  question.replace(question.find(L"%s"), 2, study->GetName());
  // The three boxes of a study's deletion are plain: no icon.
  if (m_view.Context().ShowMessage(question, tvk::ui::MessageIcon::None, tvk::ui::ButtonYes | tvk::ui::ButtonNo) !=
      tvk::ui::ButtonYes) {
    return true;
  }
  // Looked up after the question, so that a list changed while the box was open is taken into
  // account.
  const int index = IndexOf(study);
  if (index < 0) {
    m_view.Context().ShowMessage(kStudyNotFoundText, tvk::ui::MessageIcon::None);
    return false;
  }
  // The selection holds plain pointers that may lead into this study, so it is dropped before the
  // removal destroys them.
  m_view.ForgetSelection();
  studies.RemoveStudy(index);
  // The last study becomes current, whichever was deleted: of three, removing index 0 leaves two
  // and activates index 1.
  Activate(studies.GetCount() - 1);
  return true;
}

bool CTreeDispatcher::SelectStudy(CCaseStudy* study)
{
  const int index = IndexOf(study);
  // A locked study cannot be made current; it has to be unlocked through EditPassword first.
  if (index < 0 || study->IsLocked()) return false;
  Activate(index);
  return true;
}

bool CTreeDispatcher::MergeStudies(const std::vector<CCaseStudy*>& sources, bool removeDuplicates)
{
  CStudyList& studies = m_view.Studies();
  CCaseStudy* merged = studies.AddStudy();
  CMechanism& target = merged->GetMechanism();
  CMechanism* const previous = m_view.Context().mechanism;
  // The context points at the new mechanism while objects are copied and references resolved, so
  // code that asks the context finds the target and not the study on screen. The former value is
  // put back after the loop.
  m_view.Context().mechanism = &target;
  for (CCaseStudy* source : sources) {
    // Pointers no longer in the list are skipped before anything is read through them.
    if (IndexOf(source) < 0 || source == merged) continue;
    CMechanism& from = source->GetMechanism();
    // A component is one part of the mechanism, whichever study brings it.
    for (int i = 0; i < from.GetParts().GetCount(); ++i) {
      auto* part = dynamic_cast<CPart*>(from.GetParts().GetAt(i));
      // This test ignores removeDuplicates: a second part for the same component is left out even
      // when duplicates are kept.
      if (part == nullptr || target.GetParts().FindByComponent(part->GetComponentName()) != nullptr) continue;
      auto copy = std::make_shared<CPart>();
      copy->CopyFrom(*part);
      target.GetParts().Add(copy);
    }
    for (int i = 0; i < from.GetLinks().GetCount(); ++i) {
      auto* link = dynamic_cast<CLink*>(from.GetLinks().GetAt(i));
      // With two links named "Pivot", removing duplicates keeps the first one met; keeping them
      // gives "Pivot" and "Pivot (2)". The order of the sources therefore decides which definition
      // survives.
      if (link == nullptr || (removeDuplicates && target.GetLinks().FindByName(link->GetName(), TRUE) != nullptr)) continue;
      auto copy = std::make_shared<CLink>();
      copy->CopyFrom(*link);
      // Set after CopyFrom, which would otherwise bring the source's name back, and before Add, so
      // that FreeName does not meet the copy itself.
      copy->SetName(FreeName(target.GetLinks(), link->GetName()));
      target.GetLinks().Add(copy);
    }
    for (int i = 0; i < from.GetLoads().GetCount(); ++i) {
      auto* load = dynamic_cast<CLoad*>(from.GetLoads().GetAt(i));
      // Applies even when duplicates are kept: two weights on one component, whatever their names,
      // would count its weight twice.
      if (load == nullptr || IsWeighed(target, *load)) continue;
      if (removeDuplicates && target.GetLoads().FindByName(load->GetName(), TRUE) != nullptr) continue;
      auto copy = std::make_shared<CLoad>();
      copy->CopyFrom(*load);
      copy->SetName(FreeName(target.GetLoads(), load->GetName()));
      target.GetLoads().Add(copy);
    }
    // References are resolved once the parts, links and loads of a source are in, because copied
    // links and loads refer to parts. Doing it for each source also means IsWeighed looks at
    // resolved loads when the next one begins.
    target.GetParts().ResolveReferences();
    target.GetLinks().ResolveReferences();
    target.GetLoads().ResolveReferences();
  }
  m_view.Context().mechanism = previous;
  Activate(studies.GetCount() - 1);
  return true;
}

}  // namespace torvik_10102006

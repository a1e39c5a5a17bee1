// The add-in's tab of one assembly: the studies, the tree's items rebuilt from the model,
// and the dispatcher's table of commands.
#include "addin/ui/trajectory_dlg.h"
#include "addin/host/fmview.h"

#include "addin/bridge/vorta.h"
#include "addin/model/casestudy.h"
#include "addin/cad/cad_context.h"
#include "addin/host/fmview_widget.h"
#include "addin/host/dialog_service.h"
#include "addin/host/tree_nodes.h"
#include "addin/host/vorta_graph.h"
#include "addin/cad/model_doc_data.h"
#include "addin/host/dispatcher.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/services/commands.h"
#include "addin/services/open_dialog.h"
#include "addin/host/utility.h"
#include "addin/ui/consult_result.h"
#include "addin/ui/dlg_delete.h"
#include "addin/ui/help_dialog.h"
#include "addin/ui/modeless_sheet.h"
#include "addin/ui/options_sheet.h"
#include "addin/ui/part_define_sheet.h"
#include "platform/cad/interfaces.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "shared/preview/viewtip.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTreeWidgetItem>

#include <algorithm>
#include <ctime>
#include <exception>
#include <iterator>
#include <system_error>
#include <utility>

namespace torvik_10102006 {

namespace {

// The tab the curve preview tip sends its commands to, while it lives.
const CFMView* g_curveTipTarget = nullptr;

}  // namespace

const CTreeItem* CTreeItem::Child(const std::wstring& label) const
{
  for (const CTreeItem& child : children) {
    if (child.text == label) return &child;
  }
  return nullptr;
}

CFMView::CFMView(std::shared_ptr<tvk::cad::ModelDoc> document, std::shared_ptr<tvk::cad::FeatureManagerTab> tab)
    : m_document(std::move(document)), m_tab(std::move(tab)), m_assembly(m_document)
{
  m_context.notifier = this;
  m_dialogs = std::make_unique<CTabDialogs>([this]() -> QWidget* { return Widget(); },
                                            [this]() -> CStudyList* { return m_studies.get(); });
  m_context.dialogs = m_dialogs.get();
  m_context.assembly = &m_assembly;
  m_context.document = m_document;
  if (m_document) m_context.documentFolder = DocumentFolderOf(m_document->GetPathName());
  ModelContextScope scope(m_context);
  m_studies = std::make_unique<CStudyList>(m_context);
  m_dispatcher = std::make_unique<CTreeDispatcher>(*this);
  m_studies->InitTree();
  SyncCurrentMechanism();
  if (auto* window = m_tab ? static_cast<QWidget*>(m_tab->GetWindowHandle()) : nullptr) {
    m_widget = new CTvkTreeWidget(*this, window);
    // The CAD program may destroy its tab window (and the tree in it) first.
    m_widgetAlive = std::make_shared<bool>(true);
    std::weak_ptr<bool> alive = m_widgetAlive;
    QObject::connect(m_widget, &QObject::destroyed, [alive] {
      if (auto flag = alive.lock()) *flag = false;
    });
    m_widget->show();
  }
  RebuildTree();
}

CFMView::~CFMView()
{
  // The tab's picture file goes, unless it became a folder, a hidden or a read-only file.
  const QFileInfo tabBitmap(QString::fromStdString(m_tabBitmapFile));
  if (!m_tabBitmapFile.empty() && tabBitmap.isFile() && !tabBitmap.isHidden() && tabBitmap.isWritable()) {
    QFile::remove(tabBitmap.filePath());
  }
  if (g_curveTipTarget == this) {
    CViewTip::SetEditCmd(nullptr, 0, 0);
    g_curveTipTarget = nullptr;
  }
  m_lifetime.reset();  // a curve window left open, or the curve tip, no longer reaches the tab
  CPartDefineSheet::CloseFor(&m_context);
  CloseGraphFrame();
  if (CTvkTreeWidget* widget = Widget()) delete widget;
  m_widget = nullptr;
  ModelContextScope scope(m_context);
  m_dispatcher.reset();
  m_studies.reset();
  StampUserInterfaceConfiguration();
}

void CFMView::StampUserInterfaceConfiguration()
{
  // When the tab last went: the seconds since 1970, their lower 32 bits, little-endian.
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  const std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(now), static_cast<std::uint8_t>(now >> 8),
                                        static_cast<std::uint8_t>(now >> 16), static_cast<std::uint8_t>(now >> 24)};
  tvk::settings::SetBinary(tvk::settings::Scope::User, CRichTreeCtrl::kOptionsKey, kUserInterfaceValue, bytes);
}

CTvkTreeWidget* CFMView::Widget() const
{
  return m_widgetAlive && *m_widgetAlive ? m_widget : nullptr;
}

void CFMView::SyncCurrentMechanism()
{
  CCaseStudy* study = m_studies->GetCurrent();
  m_context.mechanism = study ? &study->GetMechanism() : nullptr;
}

void CFMView::RunGuarded(const std::function<void()>& work)
{
  ++m_commandDepth;
  try {
    work();
    RunPosted();
  } catch (const std::exception& error) {
    m_posted.clear();
    m_context.ShowMessage(tvk::Utf8ToWide(error.what()), tvk::ui::MessageIcon::Error);
  } catch (...) {
    m_posted.clear();
    m_context.ShowMessage(L"Erreur interne de Torvik", tvk::ui::MessageIcon::Error);
  }
  --m_commandDepth;
}

void CFMView::RegisterCurveTipTarget()
{
  if (g_curveTipTarget == this) return;
  g_curveTipTarget = this;
  std::weak_ptr<int> alive = m_lifetime;
  CViewTip::SetEditCmd(
      [this, alive](int id, const std::wstring& file) {
        if (alive.lock() == nullptr) return;
        // Posted, as the tip posts its command: the file name goes with it.
        auto run = [this, id, file] { OnCommand(static_cast<std::uint32_t>(id), reinterpret_cast<std::intptr_t>(file.c_str())); };
        if (CTvkTreeWidget* widget = Widget()) {
          QMetaObject::invokeMethod(widget, run, Qt::QueuedConnection);
        } else {
          run();
        }
      },
      static_cast<int>(kCmdStartCurveEditor), static_cast<int>(kCmdCurveFile));
}

bool CFMView::DialogOpen()
{
  FollowOpenDialogRule(m_context);
  return m_context.dialogOpen;
}

void CFMView::OnCommand(std::uint32_t id, std::intptr_t lParam)
{
  FollowOpenDialogRule(m_context);
  ModelContextScope scope(m_context);
  m_received.push_back(id);
  RegisterCurveTipTarget();
  RunGuarded([&] { Dispatch(id, lParam); });
}

void CFMView::Dispatch(std::uint32_t id, std::intptr_t lParam)
{
  // One route: the dispatcher's table. Any command it has no row for (32878 and 32879
  // among them) changes nothing here.
  m_dispatcher->HandleCommand(id, lParam);
}

void CFMView::StartCalculation()
{
  if (m_context.mechanism != nullptr) m_context.mechanism->StartCalculation();  // opens the window
}

void CFMView::CalculationClosed(std::intptr_t resultsAvailable)
{
  if (m_context.mechanism != nullptr) m_context.mechanism->EndCalculation(resultsAvailable != 0 ? TRUE : FALSE);
  if (resultsAvailable == 1) {
    // The results taken are the document's only once it is saved (the study's folder and its
    // valid results are stored in it): the document has a change to save, and quitting asks.
    if (m_context.assembly != nullptr) m_context.assembly->Refresh();
    RebuildTree();
  } else {
    // Without results the tree stays, but the window saved its conditions: the results
    // node names their study as the document opened again will.
    RenameResultsNode();
  }
}

void CFMView::MechanismCommand(std::uint32_t id)
{
  const std::uint32_t command = id == kCmdSymbols ? static_cast<std::uint32_t>(kCmdShowSymbols) : id;
  if (m_context.mechanism != nullptr) m_context.mechanism->OnCommand(command, m_context.mechanism);
}

void CFMView::ShowSelectionResults()
{
  CConsultResult::ShowResults(CTvkUtility::GetLastSelectedObjectOfKind(m_selection, 0), Widget());
}

void CFMView::ConsultCurveFile(std::intptr_t lParam)
{
  ModelContextScope scope(m_context);
  std::wstring path;
  if (lParam != 0) {
    path = reinterpret_cast<const wchar_t*>(lParam);
  } else {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    // Qt's own dialog, the same on every desktop, so that scripts can answer it.
    QFileDialog dialog(Widget(), QString::fromUtf8("Fichier courbe"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromUtf8("Fichiers courbes (*.crb)"));
    dialog.setDefaultSuffix(QStringLiteral("crb"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    path = dialog.selectedFiles().front().toStdWString();
  }
  CTvkUtility::ShowCurveFile(path);
}

void CFMView::RunPosted()
{
  if (m_dispatching) return;
  m_dispatching = true;
  while (!m_posted.empty()) {
    const auto [id, param] = m_posted.front();
    m_posted.pop_front();
    Dispatch(id, param);
  }
  m_dispatching = false;
}

void CFMView::BuildAuto()
{
  // The mechanism built is seen: the add-in's tab comes forward (from the CAD tree's, say).
  if (m_document && m_tab) m_document->ActivateFeatureManagerTab(m_tab);
  if (CMechanism* mechanism = m_context.mechanism) mechanism->Rebuild(TRUE);
}

void CFMView::RebuildTree()
{
  ModelContextScope scope(m_context);
  m_items = BuildTreeItems(*m_studies, Nodes());
  if (CTvkTreeWidget* widget = Widget()) {
    widget->ShowItems(m_items);
    widget->ShowSelection(m_selection);
  }
}

void CFMView::OnStudyDoubleClick(int index)
{
  if (DialogOpen() || GraphFrameOpen()) return;
  CCaseStudy* study = m_studies->GetAt(index);
  if (study == nullptr || study->IsLocked()) return;
  if (index != m_studies->GetCurrentIndex()) {
    SwitchStudy(index);
    return;
  }
  // The current study folds and unfolds as any other node; the next rebuild opens it again.
  if (static_cast<std::size_t>(index) >= m_items.size()) return;
  CTreeItem& root = m_items[static_cast<std::size_t>(index)];
  CTvkTreeWidget* widget = Widget();
  QTreeWidgetItem* item = widget != nullptr ? widget->topLevelItem(index) : nullptr;
  root.expanded = !(item != nullptr ? item->isExpanded() : root.expanded);
  if (item != nullptr) item->setExpanded(root.expanded);
}

bool CFMView::SwitchStudy(int index)
{
  if (DialogOpen() || GraphFrameOpen()) return false;
  if (CCaseStudy* study = m_studies->GetAt(index); study == nullptr || study->IsLocked()) return false;
  ModelContextScope scope(m_context);
  if (!m_studies->SetCurrent(index)) return false;
  SyncCurrentMechanism();
  RebuildTree();
  return true;
}

namespace {

// The collection item above an object's item; null for a root or a non-collection parent.
CTvkCollection* ParentCollection(const std::vector<CTreeItem>& items, const CTvkObject* object)
{
  for (const CTreeItem& item : items) {
    for (const CTreeItem& child : item.children) {
      if (child.object == object) return dynamic_cast<CTvkCollection*>(item.object);
    }
    if (CTvkCollection* found = ParentCollection(item.children, object)) return found;
  }
  return nullptr;
}

}  // namespace

bool CFMView::RenameObject(CTvkObject* object, const std::wstring& name)
{
  if (!CTvkObject::IsValid(object) || DialogOpen() || name.empty()) return false;
  ModelContextScope scope(m_context);
  if (dynamic_cast<CCaseStudy*>(object) != nullptr) {
    object->SetName(name);
    RebuildTree();
    return true;
  }
  CTvkCollection* collection = ParentCollection(m_items, object);
  if (!object->CanRename() || collection == nullptr || name == object->GetName()) return false;
  // References follow the new name: the object leaves its names' registers meanwhile.
  object->Register(FALSE);
  const bool renamed = collection->RenameItem(object, name) != 0;
  object->Register(TRUE);
  if (!renamed) return false;
  object->OnModified();
  RunPosted();
  RebuildTree();
  return true;
}

void CFMView::RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName)
{
  ModelContextScope scope(m_context);
  for (int i = 0; i < m_studies->GetCount(); ++i) {
    m_studies->GetAt(i)->GetMechanism().RenameReference(kind, oldName, newName);
  }
  RunPosted();
  RebuildTree();
}

void CFMView::UnhighlightAll()
{
  CMechanism* mechanism = m_context.mechanism;
  if (mechanism == nullptr) return;
  ModelContextScope scope(m_context);
  mechanism->Unhighlight();
  CTvkCollection* collections[] = {&mechanism->GetParts(),        &mechanism->GetLinks(),  &mechanism->GetLoads(),
                                   &mechanism->GetTrajectories(), &mechanism->GetCurves(), &mechanism->GetCycles()};
  for (CTvkCollection* collection : collections) {
    for (int i = 0; i < collection->GetCount(); ++i) {
      if (CTvkObject* object = collection->GetAt(i)) object->Unhighlight();
    }
  }
  if (CCadContext* cad = CurrentCadContext()) {
    if (CAssemblyDocData* data = cad->GetAssemblyDocData()) data->Redraw();
  }
}

void CFMView::RefreshFromDocument(CTvkObject* object)
{
  CCadContext* cad = CurrentCadContext();
  CAssemblyDocData* data = cad ? cad->GetAssemblyDocData() : nullptr;
  ModelContextScope scope(m_context);
  if (data != nullptr) data->ClearHighlightLists();
  UnhighlightAll();
  if (CTvkObject::IsValid(object)) object->Highlight();
  if (data != nullptr) data->HighlightLists(false);
}

void CFMView::SelectObjects(const std::vector<CTvkObject*>& objects)
{
  m_selection = objects;
  // What was highlighted for the previous selection goes, whatever the CAD document shows.
  UnhighlightAll();
  CCadContext* cad = CurrentCadContext();
  CAssemblyDocData* data = cad ? cad->GetAssemblyDocData() : nullptr;
  if (data == nullptr) return;
  ModelContextScope scope(m_context);
  m_busy = true;
  data->ClearHighlightLists();
  for (CTvkObject* object : m_selection) {
    if (CTvkObject::IsValid(object)) object->Highlight();
  }
  data->HighlightLists(false);
  SendToOpenDialog(kCmdObjectsPicked);
  m_busy = false;
}

void CFMView::SelectFromCad()
{
  // The part and link sheets follow the CAD selection.
  if (auto* sheet = dynamic_cast<CModelessSheet*>(COpenDialog::Get())) sheet->OnTreeCommand(kCmdCadSelection, m_selection);
  // The windows that take points or objects from the CAD selection (consultation, trajectory,
  // gravity, load pages).
  if (auto* dialog = dynamic_cast<CHelpDialog*>(COpenDialog::Get())) dialog->OnTreeCommand(kCmdCadSelection, m_selection);
  if (m_busy || m_context.mechanism == nullptr) return;
  CCadContext* cad = CurrentCadContext();
  CAssemblyDocData* data = cad ? cad->GetAssemblyDocData() : nullptr;
  if (data == nullptr) return;
  std::vector<std::wstring> names;
  data->GetSelectedComponents(names);
  UnhighlightAll();
  m_selection.clear();
  for (const std::wstring& name : names) {
    CPart* part = m_context.mechanism->GetParts().FindByComponent(name);
    if (part != nullptr && std::find(m_selection.begin(), m_selection.end(), part) == m_selection.end()) {
      m_selection.push_back(part);
    }
  }
  if (CTvkTreeWidget* widget = Widget()) widget->ShowSelection(m_selection, true);
  SendToOpenDialog(kCmdObjectsPicked);
}

bool CFMView::IsDeletable(const CTvkObject* object)
{
  if (!CTvkObject::IsValid(object)) return false;
  switch (object->GetType()) {
    case kTypeLoad: return object->GetKind() != CLoad::kWeight;
    case kTypePart:
    case kTypeLink:
    case kTypeTrajectory:
    case kTypeCurve: return true;
    default: return false;
  }
}

bool CFMView::DeleteSelectedItems()
{
  return DeleteObjects(m_selection);
}

bool CFMView::DeleteObjects(const std::vector<CTvkObject*>& objects)
{
  std::vector<CTvkObject*> deletable;
  std::copy_if(objects.begin(), objects.end(), std::back_inserter(deletable), IsDeletable);
  if (deletable.empty() || m_context.mechanism == nullptr) return false;
  ModelContextScope scope(m_context);
  int result = CDeleteConfirmation::kResultCancel;
  if (!m_askDelete && Widget() != nullptr) {
    CDlgDelete dialog(*m_context.mechanism, Widget());
    dialog.SetInterStudyCurves(&m_studies->GetSuperCurves());
    dialog.SetObjects(deletable);
    result = dialog.DoModal();
  } else {
    CDeleteConfirmation confirmation(*m_context.mechanism);
    confirmation.SetInterStudyCurves(&m_studies->GetSuperCurves());
    confirmation.SetObjects(deletable);
    result = confirmation.Run([this](const CDeleteConfirmation& c) { return AskDelete(c); });
  }
  m_selection.clear();
  RunPosted();
  RebuildTree();
  return result == CDeleteConfirmation::kResultYes;
}

BOOL CFMView::OnTreeCommand(std::uint32_t id)
{
  if (id == kCmdBackgroundColour) {
    if (CTvkTreeWidget* widget = Widget()) widget->ChooseBackgroundColour();
    return TRUE;
  }
  ModelContextScope scope(m_context);
  RegisterCurveTipTarget();
  BOOL handled = FALSE;
  bool node = false;
  RunGuarded([&] {
    // The results nodes answer their own menus; everything else is the dispatcher's.
    CTvkObject* object = m_selection.empty() ? nullptr : m_selection.front();
    const std::uint32_t type = CTvkObject::IsValid(object) ? object->GetType() : 0;
    node = type == kTypeResult || type == kTypeSuperResult;
    handled = node ? object->OnCommand(id, object) : m_dispatcher->OnCommand(id);
  });
  if (node && handled) RebuildTree();
  return handled;
}

int CFMView::AskDelete(const CDeleteConfirmation& confirmation)
{
  if (m_askDelete) return m_askDelete(confirmation);
  std::wstring text = L"Confirmez-vous l'effacement de " + confirmation.CurrentLabel() + L" ?";
  for (const std::wstring& dependant : confirmation.CurrentDependants()) text += L"\n" + dependant;
  switch (m_context.ShowMessage(text, tvk::ui::MessageIcon::Question,
                                tvk::ui::ButtonYes | tvk::ui::ButtonNo | tvk::ui::ButtonCancel)) {
    case tvk::ui::ButtonYes: return CDeleteConfirmation::kYes;
    case tvk::ui::ButtonNo: return CDeleteConfirmation::kNo;
    default: return CDeleteConfirmation::kCancel;
  }
}

bool CFMView::LoadStored()
{
  ModelContextScope scope(m_context);
  const bool stored = m_document != nullptr && m_document->OpenStream(CStudyList::kStreamName, false) != nullptr;
  if (stored) m_document->ReleaseStream(CStudyList::kStreamName);
  m_selection.clear();
  m_loading = true;
  m_studies->LoadFromDocument();
  m_loading = false;
  // The tree shows the studies read, then the messages met while reading come, in one list,
  // over that tree rather than the start-up study.
  SyncCurrentMechanism();
  RebuildTree();
  m_dialogs->ShowErrorList(m_studies->TakeLoadMessages(), CTabDialogs::kLoadMessagesHeading);
  return stored;
}

bool CFMView::Store()
{
  ModelContextScope scope(m_context);
  std::wstring failure;
  if (m_studies->StoreToDocument(&failure)) return true;
  if (!failure.empty()) m_context.ShowMessage(failure, tvk::ui::MessageIcon::Error);
  return false;
}

void CFMView::OnFileWritten(bool written)
{
  ModelContextScope scope(m_context);
  m_studies->OnFileWritten(written);
}

void CFMView::OnFileSaved(const std::string& fileName)
{
  ModelContextScope scope(m_context);
  m_studies->OnFileSaved(fileName);
  // Markers no study refers to any more go, so that the saved assembly keeps only its own.
  CAssemblyDocData data;
  data.SetModelDoc(m_document);
  std::vector<std::wstring> markers;
  if (data.ListMarkers(markers) == 0) return;
  CNameMap used;
  for (int i = 0; i < m_studies->GetCount(); ++i) m_studies->GetAt(i)->GetMechanism().CollectEntityNames(used);
  std::erase_if(markers, [&](const std::wstring& name) { return used.count(name) != 0; });
  m_deletingMarkers = true;
  data.DeleteMarkers(markers);
  m_deletingMarkers = false;
}

void CFMView::OnDocumentClose()
{
  ModelContextScope scope(m_context);
  m_studies->CleanStudyFolders();
}

void CFMView::Send(std::uint32_t code, CTvkObject* object)
{
  // Sent as WM_COMMAND with the object: the dispatcher's table, at once. Nothing reaches a
  // tab that is not yet made or already going.
  if (m_dispatcher == nullptr) return;
  Dispatch(code, reinterpret_cast<std::intptr_t>(object));
}

void CFMView::SendMap(std::uint32_t code, const CMapPtrToWord& objects)
{
  if (m_dispatcher == nullptr) return;
  Dispatch(code, reinterpret_cast<std::intptr_t>(&objects));
}

namespace {

// Drops the items of the objects `gone` answers for, with their children.
void EraseItems(std::vector<CTreeItem>& items, const std::function<bool(const CTvkObject*)>& gone)
{
  std::erase_if(items, [&](const CTreeItem& item) { return gone(item.object); });
  for (CTreeItem& item : items) EraseItems(item.children, gone);
}

}  // namespace

void CFMView::RemoveObjectItems(const CMapPtrToWord* objects)
{
  std::vector<const CTvkObject*> gone;
  bool collection = false;
  if (objects == nullptr) {
    gone.assign(m_selection.begin(), m_selection.end());
  } else {
    for (const auto& [key, order] : *objects) {
      auto* object = static_cast<CTvkObject*>(key);
      // A collection keeps its item and shows its members as they are now.
      if (CTvkObject::IsValid(object) && object->GetType() == kTypeCollection) {
        collection = true;
      } else {
        gone.push_back(object);
      }
    }
  }
  auto isGone = [&gone](const CTvkObject* object) {
    return object != nullptr && std::find(gone.begin(), gone.end(), object) != gone.end();
  };
  // The objects may be on their way out of their collections: no item nor the selection keeps
  // them, and the tree is not built again from the collections before they are out.
  std::erase_if(m_selection, isGone);
  EraseItems(m_items, isGone);
  if (CTvkTreeWidget* widget = Widget()) widget->RemoveObjectItems(isGone);
  if (collection && gone.empty()) RebuildTree();
}

void CFMView::RefreshObjectItem(CTvkObject* object)
{
  if (!CTvkObject::IsValid(object) || m_loading) return;
  RebuildTree();
}

void CFMView::InsertObject(CTvkObject* object)
{
  CMechanism* mechanism = m_context.mechanism;
  if (mechanism == nullptr || object == nullptr) return;
  CTvkCollection* collection = nullptr;
  switch (object->GetType()) {
    case kTypePart: collection = &mechanism->GetParts(); break;
    case kTypeLink: collection = &mechanism->GetLinks(); break;
    case kTypeLoad: collection = &mechanism->GetLoads(); break;
    case kTypeTrajectory: collection = &mechanism->GetTrajectories(); break;
    case kTypeCurve: collection = &mechanism->GetCurves(); break;
    default: break;
  }
  if (collection == nullptr) return;
  // One the collection holds already is only shown again.
  if (!collection->Holds(object)) collection->AddItem(object);
  KeepNodeOpen(*collection);
  RebuildTree();
}

void CFMView::ModifyOptions()
{
  CTvkTreeWidget* widget = Widget();
  if (widget == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  COptionsSheet sheet(m_context.mechanism, m_assembly.GetLengthUnit(), widget->window());
  sheet.DoModal();
}

void CFMView::QueueGraphRebuild()
{
  // The structure graph follows the mechanism while it is open: made again once the change
  // (maybe asked by the graph window itself) is over, once for many changes.
  CTvkTreeWidget* widget = Widget();
  if (m_graphFrame == nullptr || widget == nullptr || m_graphRebuildQueued) return;
  m_graphRebuildQueued = true;
  QMetaObject::invokeMethod(
      widget,
      [this] {
        m_graphRebuildQueued = false;
        if (m_graphFrame != nullptr) BuildGraph();
      },
      Qt::QueuedConnection);
}

std::function<void(std::uint32_t, std::intptr_t)> CFMView::CommandSink()
{
  std::weak_ptr<int> alive = m_lifetime;
  return [this, alive](std::uint32_t code, std::intptr_t param) {
    if (alive.lock() != nullptr) OnCommand(code, param);
  };
}

void CFMView::Post(std::uint32_t code, CTvkObject*)
{
  m_posted.emplace_back(code, 0);
  // Posted outside any command (by a dialog's button): handled once the event loop turns,
  // unless a command has begun meanwhile, which handles it at its end.
  CTvkTreeWidget* widget = Widget();
  if (widget == nullptr || m_commandDepth > 0 || m_postedQueued) return;
  m_postedQueued = true;
  QMetaObject::invokeMethod(
      widget,
      [this] {
        m_postedQueued = false;
        if (m_commandDepth > 0 || m_posted.empty()) return;
        ModelContextScope scope(m_context);
        RunGuarded([] {});
      },
      Qt::QueuedConnection);
}

void CFMView::PostParam(std::uint32_t code, std::intptr_t param)
{
  if (CTvkTreeWidget* widget = Widget()) {
    QMetaObject::invokeMethod(widget, [this, code, param] { OnCommand(code, param); }, Qt::QueuedConnection);
    return;
  }
  m_posted.emplace_back(code, param);
}

void CFMView::SendToOpenDialog(std::uint32_t code)
{
  m_dialogNotices.push_back(code);
  QWidget* open = COpenDialog::Get();
  if (auto* dialog = dynamic_cast<CHelpDialog*>(open)) dialog->OnTreeCommand(code, m_selection);
  if (auto* sheet = dynamic_cast<CModelessSheet*>(open)) sheet->OnTreeCommand(code, m_selection);
  // The calculation window is the open dialog while its bridge shows it.
  if (CTvkVorta* bridge = m_context.mechanism ? m_context.mechanism->GetBridge() : nullptr) bridge->SendToWindow(code);
}

}  // namespace torvik_10102006

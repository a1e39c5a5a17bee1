// The add-in's tab of one assembly: its studies, the window-free item model of the
// mechanism tree and the dispatcher of the commands that reach the tab.
#pragma once

#include "addin/cad/document_assembly.h"
#include "addin/ui/delete_confirmation.h"
#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/host/studylist.h"
#include "platform/files/replacing_file.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace tvk::cad {
class FeatureManagerTab;
class ModelDoc;
}  // namespace tvk::cad

namespace torvik_10102006 {

class CMechanism;
class CMenuModel;
class CTabDialogs;
class CTreeDispatcher;
class CTvkTreeWidget;
struct CTreeNodes;
struct CGraphRecords;

/// One item of the mechanism tree: its label, whether it shows bold (the current study),
/// the model object it stands for (null for none) and its children.
struct CTreeItem {
  std::wstring text;
  bool bold = false;
  CTvkObject* object = nullptr;
  std::vector<CTreeItem> children;
  /// Text colour as a COLORREF (0x00bbggrr); kNoColour for the tree's own.
  static constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;
  std::uint32_t colour = kNoColour;
  /// Shown open.
  bool expanded = false;
  /// The picture of the tree's image list and the state overlay drawn over it (-1, 0: none).
  int image = -1;
  int overlay = 0;

  /// The child labelled so; null when none.
  const CTreeItem* Child(const std::wstring& label) const;
};

/// The tab of one assembly. It works in a model context of its own (installed while it
/// handles a command), holds the assembly's studies and shows them as a tree of items.
class CFMView : public ITreeNotifier {
 public:
  /// The tab given by the CAD program (may be null in a harness); starts with one study.
  CFMView(std::shared_ptr<tvk::cad::ModelDoc> document, std::shared_ptr<tvk::cad::FeatureManagerTab> tab);
  ~CFMView() override;
  CFMView(const CFMView&) = delete;
  CFMView& operator=(const CFMView&) = delete;

  /// WM_COMMAND sent to the tab: the dispatcher's table; posted commands that the handling
  /// queued run afterwards. Nothing escapes: a failure is shown as a message.
  void OnCommand(std::uint32_t id, std::intptr_t lParam = 0);

  /// The document's load event: the stored studies, or one fresh study and a message when
  /// they cannot be read. False when the document has no stream of the add-in.
  bool LoadStored();
  /// The document's store event: the studies written into the document's stream (after a
  /// save notice with a new name, their study files copied into new folders beside the new
  /// file). False, with a message naming the file, when that cannot be done: the studies
  /// and the stream stay as they were.
  bool Store();
  /// A save notice (before the store event): the file name it is saved under is kept, and
  /// the entity markers that no study refers to are deleted from the assembly.
  void OnFileSaved(const std::string& fileName);
  /// The end of a save (document event 10): whether the file was written.
  void OnFileWritten(bool written);
  /// The document closes: the study folders of studies never saved are deleted.
  void OnDocumentClose();
  /// The save notice deletes unused markers: the CAD deletion it makes is its own.
  bool IsDeletingMarkers() const { return m_deletingMarkers; }

  CStudyList& Studies() { return *m_studies; }
  CMechanism* GetCurrentMechanism() const { return m_context.mechanism; }
  ModelContext& Context() { return m_context; }
  /// A window of the add-in (this tab's or another's) or of the planar edition is open: the
  /// tab's context follows the application's rule first. The tree then refuses label edits,
  /// the change of current study and the structure graph's object commands.
  bool DialogOpen();
  const std::shared_ptr<tvk::cad::ModelDoc>& Document() const { return m_document; }
  const std::shared_ptr<tvk::cad::FeatureManagerTab>& Tab() const { return m_tab; }
  /// The temporary picture file of the tab's bitmap, removed with the window, and its listing
  /// (the next start removes it when this process is killed), kept as long.
  void SetTabBitmapFile(std::string path, tvk::TemporaryListing listing = {})
  {
    m_tabBitmapFile = std::move(path);
    m_tabBitmapListing = std::move(listing);
  }
  const std::string& TabBitmapFile() const { return m_tabBitmapFile; }

  /// The Qt tree in the tab window; null when the CAD program gave no window.
  CTvkTreeWidget* Widget() const;

  /// The tree's root items, one per study.
  const std::vector<CTreeItem>& Items() const { return m_items; }
  /// Builds the items again from the studies.
  void RebuildTree();
  /// Makes a study current (refused while an add-in dialog is open); the tree follows.
  bool SwitchStudy(int index);
  /// A double click (or a click on its expand button) on a study's root: nothing while a
  /// dialog or the structure graph window is open or the study is locked; another study
  /// becomes the current one, shown open; the current study is folded or unfolded.
  void OnStudyDoubleClick(int index);
  /// Renames an object as label editing does: refused for an object that cannot be renamed
  /// or an empty name (a study takes any name).
  bool RenameObject(CTvkObject* object, const std::wstring& name);

  /// An item of the assembly was renamed (kind 2 a component): every study's mechanism
  /// follows, and the tree shows the new names.
  void RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName);

  /// Makes these objects the tree's selection, in order, and selects what they stand for in
  /// the CAD document (replacing its selection); the open dialog hears 32858 once.
  void SelectObjects(const std::vector<CTvkObject*>& objects);
  const std::vector<CTvkObject*>& GetSelectedObjects() const { return m_selection; }
  /// Takes the highlight off the current mechanism and every part, link, load, trajectory,
  /// curve and cycle of it, and has the CAD document redrawn.
  void UnhighlightAll();
  void RefreshFromDocument(CTvkObject* object) override;
  /// The Delete key: the selected parts, links, loads (weights aside), trajectories and curves
  /// go through the delete confirmation; false when none is deletable or nothing was deleted.
  bool DeleteSelectedItems();
  /// These objects (those that can be deleted) through the delete confirmation; false when
  /// none is deletable or nothing was deleted.
  bool DeleteObjects(const std::vector<CTvkObject*>& objects);
  /// A part, link, load other than a weight, trajectory or curve.
  static bool IsDeletable(const CTvkObject* object);
  /// A command of a context menu on the tree's first selected object: the results nodes'
  /// go to the node, the tree's background colour to the tree window, the others to the
  /// dispatcher's second table; FALSE when nothing is selected. Nothing escapes: a failure
  /// is shown as a message.
  BOOL OnTreeCommand(std::uint32_t id);
  /// The delete confirmation's answer source, for tests. Unless set, the "Confirmer effacer"
  /// dialog asks over the tree window (without a window, each object in turn is asked about
  /// in a message box: Yes, No or Cancel).
  using DeleteAsker = std::function<int(const CDeleteConfirmation&)>;
  void SetDeleteAsker(DeleteAsker ask) { m_askDelete = std::move(ask); }
  /// The tree has the keyboard focus (the CAD deletion then deletes the tree's objects).
  void SetFocus(bool focus) { m_hasFocus = focus; }
  bool HasFocus() const { return m_hasFocus; }
  /// Every command the tab received, in order.
  const std::vector<std::uint32_t>& ReceivedCommands() const { return m_received; }
  /// Codes sent to the open dialog, in order.
  const std::vector<std::uint32_t>& DialogNotices() const { return m_dialogNotices; }

  // ITreeNotifier: the model's notices to the tree window and to the open dialog.
  void Send(std::uint32_t code, CTvkObject* object) override;
  void SendMap(std::uint32_t code, const CMapPtrToWord& objects) override;
  void Post(std::uint32_t code, CTvkObject* object) override;
  /// With a tree window, handled from Qt's event loop (the calculation window closes outside
  /// any command); without one, queued after the command being handled.
  void PostParam(std::uint32_t code, std::intptr_t param) override;
  void SendToOpenDialog(std::uint32_t code) override;
  std::vector<CTvkObject*> GetTreeSelection() const override { return m_selection; }
  /// Stavelo's wait window (`CWaitAVIWnd`) over the tab window, titled with that kind's text
  /// and playing its clip (0 the construction: 149; 4 a file read: 4001); none without a
  /// tree window.
  std::shared_ptr<void> ShowWaitWindow(int animation) override;
  /// `OnCommand` while the tab lives.
  std::function<void(std::uint32_t, std::intptr_t)> CommandSink() override;

  // ---- the mechanism tree's nodes, menus, tooltips and windows (mechanism_tree.cpp) ----
  /// The nodes every study shows: the analysis node, the results node and the inter-study
  /// results node with its curves.
  CTreeNodes& Nodes();
  /// The context menu of an object's item as the object builds it (the study menu knows
  /// the number of studies and whether the structure graph is open); null for none.
  std::unique_ptr<CMenuModel> ContextMenuFor(CTvkObject* object);
  /// The tree's own menu, shown on a right click away from the items.
  static std::unique_ptr<CMenuModel> BackgroundMenu();
  /// The comment tooltip of an object's item: empty when comments are not shown, the
  /// object has no property text or is of a kind without one.
  static std::wstring TooltipFor(CTvkObject* object);
  /// Verifies every study in turn under a wait window, clearing their results when asked;
  /// rebuilds the tree when a verification found something. True when rebuilt.
  bool VerifyAllStudies(bool invalidate);
  /// The user opened or closed an item: the current mechanism keeps which of its nodes the
  /// tree shows open (the mechanism item, parts, links, loads, results, trajectories, curves
  /// and cycles), stored with it, so that a rebuild or a reopened document shows them so.
  void StoreExpansion();
  /// The node of that collection of the current mechanism is kept open from now on.
  void KeepNodeOpen(const CTvkObject& collection);
  /// Shows an object's item with its own pictures (active) or with its third one (greyed; a
  /// curve also while its quantities are not in the results of the mechanism's study kind).
  void SetObjectItemActive(CTvkObject* object, bool active);
  /// The items of these objects go (a collection keeps its item, shown again with its
  /// members); none: the selected items. The objects leave the selection.
  void RemoveObjectItems(const CMapPtrToWord* objects);
  /// The object's item shows its new label and pictures: the tree is built again (once the
  /// studies are read, while they are being read).
  void RefreshObjectItem(CTvkObject* object);
  /// The current study's results node names the motion study of the conditions saved now
  /// (the calculation window saves them, results or not); the rest of the tree stays.
  void RenameResultsNode();
  /// The user setting (under the "Options" key) that holds when a tab last went.
  static constexpr const wchar_t* kUserInterfaceValue = L"configuration interface utilisateur";
  /// The name of the wait window (`CWaitAVIWnd`'s) shown while the studies are verified,
  /// the mechanism built or read again.
  static constexpr const char* kWaitWindowName = "CWaitAVIWnd";
  /// The structure graph window (Rerero) of the tree; null while none is open.
  void* GetGraphFrame() const { return m_graphFrame; }
  bool GraphFrameOpen() const { return m_graphFrame != nullptr; }
  /// Opens the structure graph window when none is open; its notices come back to the tab
  /// as commands. False when it cannot be created.
  bool OpenGraphFrame(QWidget* parent);
  /// Empties, then destroys the structure graph window; the tree forgets it.
  void CloseGraphFrame();
  /// Fills the open structure graph window with the current mechanism's parts, links and
  /// loads; nothing when none is open.
  void BuildGraph();
  /// Has the open structure graph made again from the mechanism once the current work is over.
  void QueueGraphRebuild();
  /// The records the open structure graph window shows.
  CGraphRecords& GraphRecords();

 private:
  friend class CTreeDispatcher;
  void ForgetSelection() { m_selection.clear(); }
  void Dispatch(std::uint32_t id, std::intptr_t lParam);
  /// Runs a command's work, then the commands it posted; a failure drops the posted commands
  /// and is shown as a message: nothing escapes.
  void RunGuarded(const std::function<void()>& work);
  void RunPosted();
  void BuildAuto();
  void SyncCurrentMechanism();
  void SelectFromCad();
  /// "Options de Torvik" over the tab (nothing without a window).
  void ModifyOptions();
  /// The calculation of the current mechanism: its window opens.
  void StartCalculation();
  /// The calculation window closed (1: results available, the tree made again).
  void CalculationClosed(std::intptr_t resultsAvailable);
  /// The mechanism's own command (the hyperstatism assistant, the reference position, the
  /// symbols), run on the current mechanism.
  void MechanismCommand(std::uint32_t id);
  /// The result command of the selected part, link or load: the consultation dialog on its page.
  void ShowSelectionResults();
  /// 32773: the curve file named by lParam (a wide-character path), else the one chosen in
  /// the file dialog "Fichier courbe", shown in Curvano's window.
  void ConsultCurveFile(std::intptr_t lParam);
  /// Inserts an object that its definition window completed into its collection; its node
  /// opens and stays open.
  void InsertObject(CTvkObject* object);
  /// Makes the tab the target of the curve preview tip's "Consulter..." (32773) and
  /// "Editer..." (32778), with the tip's file; as every command reaches the tab.
  void RegisterCurveTipTarget();
  int AskDelete(const CDeleteConfirmation& confirmation);
  /// Writes the time now as the user setting kUserInterfaceValue.
  static void StampUserInterfaceConfiguration();

  std::shared_ptr<tvk::cad::ModelDoc> m_document;
  std::shared_ptr<tvk::cad::FeatureManagerTab> m_tab;
  std::string m_tabBitmapFile;
  tvk::TemporaryListing m_tabBitmapListing;
  CDocumentAssembly m_assembly;
  ModelContext m_context;
  std::unique_ptr<CStudyList> m_studies;
  std::vector<CTreeItem> m_items;
  std::deque<std::pair<std::uint32_t, std::intptr_t>> m_posted;
  bool m_dispatching = false;
  int m_commandDepth = 0;       // commands being handled (they run what is posted at their end)
  bool m_postedQueued = false;  // a run of the posted commands waits for the event loop
  std::vector<CTvkObject*> m_selection;
  bool m_busy = false;  // set while the tree pushes its selection to the CAD document
  bool m_graphRebuildQueued = false;
  /// Held while the tab lives: the command sinks it handed out check it.
  std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
  bool m_hasFocus = false;
  bool m_deletingMarkers = false;
  bool m_loading = false;  // the studies are being read from the document
  DeleteAsker m_askDelete;
  std::vector<std::uint32_t> m_dialogNotices;
  std::vector<std::uint32_t> m_received;
  CTvkTreeWidget* m_widget = nullptr;  // in the tab window the CAD program gave; none headless
  std::shared_ptr<bool> m_widgetAlive;
  std::unique_ptr<CTreeNodes> m_nodes;
  void* m_graphFrame = nullptr;
  std::unique_ptr<CGraphRecords> m_graphRecords;
  std::unique_ptr<CTreeDispatcher> m_dispatcher;
  std::unique_ptr<CTabDialogs> m_dialogs;
};

}  // namespace torvik_10102006

// The add-in's tab of one assembly: its studies, the window-free item model of the
// mechanism tree and the dispatcher of the commands that reach the tab.
#pragma once

#include "addin/cad/document_assembly.h"
#include "addin/host/model_context.h"
#include "addin/host/studylist.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tvk::cad {
class FeatureManagerTab;
class ModelDoc;
}  // namespace tvk::cad

namespace torvik_10102006 {

class CMechanism;

/// One item of the mechanism tree: its label, whether it shows bold (the current study),
/// the model object it stands for (null for none) and its children.
struct CTreeItem {
  std::wstring text;
  bool bold = false;
  CTvkObject* object = nullptr;
  std::vector<CTreeItem> children;

  /// The child labelled so; null when none.
  const CTreeItem* Child(const std::wstring& label) const;
};

/// Command codes that the application object sends to the tab.
enum TabCommand : std::uint32_t {
  kCmdCalculate = 32779,
  kCmdCalculationClosed = 32877,
  kCmdVerifyAll = 32880,
  kCmdCadSelection = 32791,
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
  /// they cannot be read.
  void LoadStored();
  /// The document's store event: the studies written into the document's stream.
  bool Store();

  CStudyList& Studies() { return *m_studies; }
  CMechanism* GetCurrentMechanism() const { return m_context.mechanism; }
  ModelContext& Context() { return m_context; }
  const std::shared_ptr<tvk::cad::ModelDoc>& Document() const { return m_document; }
  const std::shared_ptr<tvk::cad::FeatureManagerTab>& Tab() const { return m_tab; }

  /// The tree's root items, one per study.
  const std::vector<CTreeItem>& Items() const { return m_items; }
  /// Builds the items again from the studies.
  void RebuildTree();
  /// Makes a study current (refused while an add-in dialog is open); the tree follows.
  bool SwitchStudy(int index);
  /// Renames an object as label editing does: refused for an object that cannot be renamed
  /// or an empty name (a study takes any name).
  bool RenameObject(CTvkObject* object, const std::wstring& name);

  // ITreeNotifier: the model's notices to the tree window and to the open dialog.
  void Send(std::uint32_t code, CTvkObject* object) override;
  void SendMap(std::uint32_t code, const CMapPtrToWord& objects) override;
  void Post(std::uint32_t code, CTvkObject* object) override;
  void SendToOpenDialog(std::uint32_t code) override;

  /// The name of the window a command opens that this program does not show yet; empty
  /// for a command handled here or one without a window.
  static std::wstring PendingWindowName(std::uint32_t id);

 private:
  void Dispatch(std::uint32_t id, std::intptr_t lParam);
  void RunPosted();
  void BuildAuto();
  void VerifyAll();
  void SyncCurrentMechanism();

  std::shared_ptr<tvk::cad::ModelDoc> m_document;
  std::shared_ptr<tvk::cad::FeatureManagerTab> m_tab;
  CDocumentAssembly m_assembly;
  ModelContext m_context;
  std::unique_ptr<CStudyList> m_studies;
  std::vector<CTreeItem> m_items;
  std::deque<std::uint32_t> m_posted;
  bool m_dispatching = false;
};

}  // namespace torvik_10102006

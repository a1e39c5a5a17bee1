// The add-in's application object: the CAD application, the active assembly and its tab,
// the event sinks, the menus and toolbar, the update states and the one-open-dialog rule.
#pragma once

#include "addin/cad/cad_context.h"
#include "addin/services/advice.h"
#include "addin/services/dyn_params.h"
#include "addin/host/fmview.h"
#include "addin/services/open_dialog.h"
#include "platform/cad/interfaces.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// What an update callback asks; each export answers one of these.
enum class UpdateKind {
  kAddPart,          ///< no dialog
  kAddLink,          ///< two parts
  kAddLoad,          ///< one part
  kStructure,        ///< one link: structure graph, hyperstatism, calculation
  kResults,          ///< results
  kStaticResults,    ///< results of a static, mixed or dynamic study
  kKinematicResults, ///< results of a kinematic, mixed or dynamic study
  kMenuItem,         ///< no animation in the open window, no dialog of the planar edition
};

/// One menu item of the add-in: its menu path, text, callback and update callback (empty
/// for none) and hint; a separator has no text.
struct MenuItemSpec {
  const char* menu;
  const char* text;
  const char* callback;
  const char* update;
  const char* hint;
};

/// One toolbar button; a separator has no callback.
struct ToolbarButtonSpec {
  const char* callback;
  const char* update;
  const char* hint;
};

/// The menus in the order they are created, then the items in order.
const std::vector<std::string>& TorvikMenuPaths();
const std::vector<MenuItemSpec>& TorvikMenuItems();
const std::vector<ToolbarButtonSpec>& TorvikToolbarButtons();

/// A CAD event listener of the add-in: advised on its source when made, unadvised when
/// the application shuts down. Its handler never lets an exception out.
class CControlItem;

class CTrajectoryLookup;
class IResultTrajectories;

class CTorvikApp : public IOpenDialogRule {
 public:
  /// Module name and message caption.
  static constexpr const char* kModuleName = "Torvik";
  /// The registry key of the add-in and its open-dialog value.
  static const wchar_t* const kProductKey;
  static const wchar_t* const kOpenDialogValue;
  /// The planar edition's key and open-dialog value.
  static const wchar_t* const kPlanarKey;
  static const wchar_t* const kPlanarDialogValue;

  explicit CTorvikApp(std::shared_ptr<tvk::cad::Application> application);
  ~CTorvikApp();
  CTorvikApp(const CTorvikApp&) = delete;
  CTorvikApp& operator=(const CTorvikApp&) = delete;

  /// Start-up: the open-dialog value, the options, the lightweight-loading preference, the
  /// message for a document already open, the application's sink. Always true.
  bool Init();
  void SetRevision(double major, double minor, double service);
  /// The CAD program's major revision (0 before it was given).
  int GetMajorRevision() const { return static_cast<int>(m_revision[0]); }

  void EnsureMenus();
  void AddMenus();
  void AddToolbar();
  void RemoveMenus();
  void RemoveToolbar();
  int GetToolbarId() const { return m_toolbar; }

  /// The tab of the active assembly; null when none.
  CFMView* GetActiveFMView();
  /// The tab of a document; null when it has none.
  CFMView* GetFMView(const std::shared_ptr<tvk::cad::ModelDoc>& document) const;
  /// Why a file the user chose may not be written: it is a file an open document holds (its
  /// assembly, the design it was read from and its parts' files, its log, a study's file or
  /// folder, a document a study names); empty when none does. The process's write guard.
  std::wstring HeldFileRefusal(const std::filesystem::path& chosen) const;
  void RefreshActiveDocument();
  const std::shared_ptr<tvk::cad::ModelDoc>& GetActiveDocument() const { return m_active; }

  /// WM_COMMAND sent to the active tab; false when there is none.
  bool SendToActiveView(std::uint32_t id);
  /// Tells the user why a command did nothing on the active document, which has no tab
  /// (an assembly opened before the add-in started, or no assembly), and what to do.
  void ExplainWithoutTab() const;
  static const wchar_t* const kNoTabText;
  static const wchar_t* const kNoAssemblyText;
  /// The answer of an update callback: 1 available, 0 greyed.
  int Update(UpdateKind kind);

  /// The one-open-dialog rule: a dialog (or property sheet) registered while it is open;
  /// null unregisters. Its address goes to the registry value the planar edition reads.
  void SetOpenDialog(const void* window, bool isDialog, int animation) override;
  const void* GetOpenDialog() const override { return m_openDialog; }
  bool IsDialogOpen() const override;
  bool IsMenuAvailable() const override;
  bool IsAnimating() const override { return m_animation != 0; }

  // Reactions to CAD events.
  void OnDocumentOpened(const std::shared_ptr<tvk::cad::ModelDoc>& document);
  void OnDocumentClosing(const std::shared_ptr<tvk::cad::ModelDoc>& document);
  void OnActiveDocumentChanged();
  void OnSelectionChanged();
  int OnAfterRebuild();
  long RefuseWhileBusy();
  /// The components of the current mechanism's parts checked against the placement cache:
  /// a model changed, a component not cached, or one moved by more than 1e-6 in a transform
  /// value sends 32880 (verify every study) to the active tab once. True when it was sent.
  bool CheckComponentPlacements();
  /// The components were moved: the check, when the option asks for it and no result
  /// dialog of the current mechanism is open. 0.
  int RecheckPlacements();
  int RegenAll(bool confirm);
  /// Menus and toolbar removed, every sink unadvised, every CAD object let go.
  void Shutdown();
  /// The number of sinks listening to a CAD object (document, view or tab).
  std::size_t CountSinksOf(const std::shared_ptr<tvk::cad::Object>& source) const;
  /// A view of an assembly repaints (its value of kind 2): the current mechanism of the
  /// active tab draws its symbols into the view, then the open dialog's overlay.
  void ForwardViewEvent(int value);
  /// What the open dialog draws over the model; null when it draws nothing. It is used only
  /// while a dialog is registered.
  void SetOpenDialogOverlay(IDialogOverlay* overlay) { m_overlay = overlay; }
  IDialogOverlay* GetOpenDialogOverlay() const { return m_openDialog != nullptr ? m_overlay : nullptr; }

  /// The key of the user's options.
  static const wchar_t* const kOptionsKey;
  /// The option "destroy featuremanager view": a closing assembly's tab is removed by the
  /// add-in at once rather than left to the CAD program.
  static bool DestroysTabAtClose();

  /// The school edition's key and its open-dialog value (present and 0: it is running).
  /// The school edition's message closes by itself after 5 seconds.
  static constexpr int kSchoolMessageMs = 5000;
  static const wchar_t* const kSchoolKey;
  static const wchar_t* const kSchoolValue;
  /// The school edition's add-in file, in the folder its "DLLPath" names.
  static const char* const kSchoolFile;
  static const wchar_t* const kSchoolUnloadedText;
  static const wchar_t* const kSchoolRunningText;
  /// The first step of the start-up: with the school edition running, it is unloaded (its
  /// value deleted) or the user is warned. True when the school edition was running.
  bool CheckSchoolEdition();
  /// The About dialog, modal, over the active tab's pane; a message without windows.
  void ShowAbout();
  /// The archive command on the CAD program's active document: the assembly, its documents
  /// and its studies' files packed into a ".zip" file ("Archivage").
  void UnfragAndZip();
  /// The file of the toolbar's small (16 x 15) or large (22 x 22) image strip, beside the
  /// add-in's library; empty when it is missing.
  static std::string ToolbarBitmap(bool large);
  /// The display parameters record, made with the application and installed as
  /// `CDynParams::Get` for its life.
  CDynParams& GetDynParams() { return *m_dynParams; }

 private:
  void Advise(const std::shared_ptr<tvk::cad::Object>& source, std::shared_ptr<CControlItem> sink);
  void WatchDocument(const std::shared_ptr<tvk::cad::ModelDoc>& document);
  /// A sink on the document's active view, unless one listens to it already.
  void AttachViewSink(const std::shared_ptr<tvk::cad::ModelDoc>& document);
  /// Every sink of that source unadvised and let go.
  void DropSinksOf(const std::shared_ptr<tvk::cad::Object>& source);
  /// The CAD program removed a tab: its sink goes, and the tree of the document it showed.
  void OnTabDestroyed(const std::shared_ptr<tvk::cad::ModelDoc>& document,
                      const std::shared_ptr<tvk::cad::FeatureManagerTab>& tab);
  long OnApplicationEvent(int dispid, const std::vector<tvk::cad::EventArg>& args);
  long OnDocumentEvent(const std::shared_ptr<tvk::cad::ModelDoc>& document, int dispid,
                       const std::vector<tvk::cad::EventArg>& args);
  void WriteOpenDialogValue(std::uint64_t value);
  /// The rule's state given to every tab's context (`FollowOpenDialogRule`).
  void FollowOpenDialogInEveryTab();

  std::shared_ptr<tvk::cad::Application> m_application;
  std::unique_ptr<CDynParams> m_dynParams;
  CDynParams* m_previousDynParams = nullptr;
  std::unique_ptr<CTrajectoryLookup> m_trajectories;
  IResultTrajectories* m_previousTrajectories = nullptr;
  std::unique_ptr<CCadContext> m_cad;
  CCadContext* m_previousCad = nullptr;
  CAdvice::Viewer m_previousAdviceViewer;  ///< the viewer before the advice dialog was installed
  std::shared_ptr<tvk::cad::ModelDoc> m_active;
  bool m_menusAdded = false;
  int m_toolbar = 0;
  std::vector<std::shared_ptr<CControlItem>> m_sinks;
  std::vector<std::shared_ptr<CControlItem>> m_retired;  ///< dropped while their own event ran
  std::map<std::shared_ptr<tvk::cad::ModelDoc>, std::unique_ptr<CFMView>> m_views;
  const void* m_openDialog = nullptr;
  IDialogOverlay* m_overlay = nullptr;
  int m_animation = 0;
  /// The document the open dialog belongs to (null: none), and the one its user interface
  /// was blocked in (null: none blocked), which the dialog's end unblocks whatever is active.
  std::shared_ptr<tvk::cad::ModelDoc> m_dialogDocument;
  std::shared_ptr<tvk::cad::ModelDoc> m_blockedDocument;
  double m_revision[3] = {0, 0, 0};
  bool m_shutDown = false;
};

/// The one application object; null until the add-in started.
extern CTorvikApp* TheApplication;

/// The CAD program's revision text ("21.0.0") cut at "." by the string-list tokenizer: the
/// first three pieces read as numbers (major, minor, service); a missing piece reads 0.
std::array<double, 3> CadRevisionNumbers(const std::string& revision);

/// Starts the add-in on a CAD application as InitUserDLL3 does: 1 started, 0 refused
/// (a second start, a CAD revision below 20), each with its message.
int StartTorvik(const std::shared_ptr<tvk::cad::Application>& application);
/// Shuts the add-in down and deletes the application object (the library's unloading).
void StopTorvik();

}  // namespace torvik_10102006

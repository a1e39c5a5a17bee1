// The CAD program's main window: menus "Fichier", "Edition", "Affichage", "Outils", one tab
// per open document (on the left the feature tree "Arbre de création" beside the add-ins'
// tabs, on the right the 3-D view, placed without a layout), the status bar, and the add-ins
// with their menus, toolbars and tabs.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cad/addin_library.h"
#include "platform/cad/interfaces.h"
#include "platform/cadhost/held_files.h"
#include "platform/cadhost/view.h"

class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTimer;

namespace tvk::cadhost {

/// One open document: its tree and add-in tabs, its configuration box and its view.
class DocumentPage : public QWidget {
  Q_OBJECT
 public:
  DocumentPage(std::shared_ptr<cad::ModelDoc> doc, QWidget* parent);
  const std::shared_ptr<cad::ModelDoc>& Document() const { return doc_; }
  CadView* View() const { return view_; }
  QWidget* ViewArea() const { return area_; }
  QTabWidget* Pane() const { return pane_; }
  QTreeWidget* Tree() const { return tree_; }
  QComboBox* Configurations() const { return configs_; }
  /// Rebuilds the tree and the configuration box from the document.
  void RefreshTree();
  /// Takes the document's file as it is on disk now as the one this page read (after it was
  /// opened or saved), and lists it as held by this window.
  void TrackFile();
  /// True when the document's file on disk is no longer the one this page read or saved
  /// (another window saved it, or another program wrote it).
  bool FileChangedOnDisk() const;
  /// The same for any file this page read or wrote before (its earlier names, after a save
  /// under another one): false for a file it never read nor wrote.
  bool FileChangedOnDisk(const std::string& path) const;
  /// How many other windows hold the document's file open.
  int OthersHoldingFile() const { return held_.OthersHolding(); }

 private:
  std::shared_ptr<cad::ModelDoc> doc_;
  DiskStamp stamp_;
  // Every file read or written here (by its canonical path), as it was then.
  std::map<std::string, DiskStamp> seen_;
  HeldFile held_;
  QTabWidget* pane_;
  QTreeWidget* tree_;
  QComboBox* configs_;
  QWidget* area_;
  CadView* view_;
};

class CadWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit CadWindow(std::shared_ptr<cad::Application> app, QWidget* parent = nullptr);
  ~CadWindow() override;

  const std::shared_ptr<cad::Application>& App() const { return app_; }
  DocumentPage* ActivePage() const;
  DocumentPage* PageOf(const std::shared_ptr<cad::ModelDoc>& doc) const;

  // File commands; failures are told in a message box (and in *error when given).
  std::shared_ptr<cad::ModelDoc> NewAssembly();
  bool OpenFile(const std::string& path, std::string* error = nullptr);
  bool SaveActive(std::string* error = nullptr);
  bool SaveActiveAs(const std::string& path, std::string* error = nullptr);
  /// Closes the active document; a modified one is first the subject of the save question
  /// (`AskToSave`). False when nothing closed; *cancelled tells whether the user kept it.
  bool CloseActive(bool* cancelled = nullptr);
  /// The save question of each modified document ("Fichier > Quitter" asks it before it
  /// quits): true when every document may go, false when the user kept one open.
  bool AskToSaveAll();
  /// Closes every document, tells the add-ins the program closes, unloads them (no question).
  void Exit();

  // Add-ins.
  bool LoadAddin(const std::string& path, std::string* error = nullptr);
  /// Finds an add-in's export by name.
  void* AddinSymbol(const std::string& name) const;

  // Tree commands on a component (by name) or the item named.
  bool SetHidden(const std::string& component, bool hidden);
  bool SetSuppressed(const std::string& component, bool suppressed);
  /// A rename the file's reader would refuse is refused, its reason told (and in *error).
  bool RenameItem(const std::string& old_name, const std::string& new_name, std::string* error = nullptr);
  /// Moves a component by a translation (document units) and a turn about z (degrees).
  bool MoveComponent(const std::string& component, double dx, double dy, double dz, double rz_degrees);
  bool ShowConfiguration(const std::string& name);
  bool RebuildActive();
  /// The Delete key: the document's deletion of its selection (33 first); how many went.
  int DeleteSelection();
  /// A click in the view at a pixel (Ctrl: appended); answers whether something was taken.
  bool ClickView(double x, double y, bool append);

  /// Gives every document's view that size from now on (the window follows).
  void SetViewSize(int width, int height);
  /// Refreshes menus, toolbars, trees, states and status bar now, the page of the
  /// application's active document shown first (`ShowActiveDocument`).
  void RefreshAll();
  /// Asks the add-ins' update callbacks for the states of their menu items and buttons now,
  /// as the half-second timer does, so that a picture shows the states of that moment.
  void RefreshCommandStates();
  /// Menu bar and add-in menus as text, one item a line with its state.
  std::string DumpMenus() const;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  /// "Enregistrer les modifications apportées à TITLE ?" (Oui / Non / Annuler), a modal
  /// window of its own ("saveQuestion"), for a modified document made active: true when the
  /// document may go (saved by "Oui", its changes dropped by "Non"), false on "Annuler" or
  /// when the save fails.
  bool AskToSave(DocumentPage* page);
  // The question before writing over a file that changed on disk since the page read it: 0
  // another name, 1 replace, 2 cancel ("Enregistrer sous..." offered only when asked for).
  int AskChangedOnDisk(const std::string& path, bool offerOtherName);
  /// Before writing the page's document to `path` (its own file or another it read or wrote
  /// before) when that file changed on disk since the page last saw it: the question, then
  /// what it leads to. Empty when the write may go on ("Remplacer"); otherwise the outcome of
  /// the save (written under another name, or refused).
  std::optional<bool> SaveOverChangedFile(DocumentPage& page, const std::string& path, std::string* error);
  DocumentPage* EnsurePage(const std::shared_ptr<cad::ModelDoc>& doc);
  /// Shows the page of the application's active document. The document the user switched to
  /// may not be the active one: an add-in may make its own document active again (its open
  /// window keeps it), and the frame's menus, which belong to the active document, must
  /// belong to the page shown.
  void ShowActiveDocument();
  void RemovePage(const std::shared_ptr<cad::ModelDoc>& doc);
  void BuildMenus();
  void RebuildAddinFrame();
  void UpdateAddinStates();
  void UpdateStates();
  void UpdateStatus();
  void RunAddinCallback(const std::string& callback);
  void ScheduleRefresh();
  std::string CurrentComponentName() const;
  void OnTreeSelection(DocumentPage* page);

  std::shared_ptr<cad::Application> app_;
  std::unique_ptr<cad::AddinHost> addins_;
  std::shared_ptr<cad::EventSink> app_sink_;
  std::map<cad::ModelDoc*, std::shared_ptr<cad::EventSink>> doc_sinks_;
  QTabWidget* documents_ = nullptr;
  QLabel *status_type_ = nullptr, *status_name_ = nullptr, *status_component_ = nullptr, *status_unit_ = nullptr;
  std::map<std::string, QAction*> actions_;
  std::vector<QPointer<QMenu>> addin_menus_;
  std::vector<QPointer<QToolBar>> addin_toolbars_;
  std::map<QAction*, std::string> addin_updates_;  // action -> update callback
  QTimer* toolbar_timer_ = nullptr;
  bool refresh_pending_ = false;
  bool exiting_ = false;
  bool saving_active_ = false;  // SaveActive's own save: it asked already
  int new_count_ = 0;
  QSize view_size_;
};

}  // namespace tvk::cadhost

// The main window of the CAD program.
#include "platform/cadhost/window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QBitmap>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>

#include "platform/cad/math.h"
#include "platform/cad/mate_check.h"
#include "platform/cad/memory_model.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"

namespace tvk::cadhost {

using namespace tvk::cad;

namespace {

// What "Ouvrir" lists: assembly files and STEP assemblies, whatever the case of their extension.
constexpr const char* kOpenFilter =
    "Assemblages et fichiers STEP (*.tvkasm *.step *.stp *.STEP *.STP *.Step *.Stp);;Assemblages (*.tvkasm);;"
    "Fichiers STEP (*.step *.stp *.STEP *.STP *.Step *.Stp);;Tous (*)";
// RefreshTree writes these three values on each item. The name is the one the commands work with:
// a bare feature name, or "sketch@component" for a sketch listed under a component. The text on
// show may carry a state after it, so read the role and not the text.
constexpr int kRoleName = Qt::UserRole;
constexpr int kRoleType = Qt::UserRole + 1;
constexpr int kRoleState = Qt::UserRole + 2;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A file's name made absolute with its links and "." or ".." resolved (the file itself need
// not exist yet); empty when it cannot be.
std::string CanonicalName(const std::string& path) {
  // A document not saved yet has no path. The empty answer keeps it out of a page's remembered
  // files and makes it match no other name in SameFileName.
  if (path.empty()) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return {};
  // The weak form resolves the part of the path that exists and tidies the rest, so
  // "/tmp/x/../b.tvkasm" becomes "/tmp/b.tvkasm" even before b.tvkasm is written.
  const std::filesystem::path name = std::filesystem::weakly_canonical(absolute, error);
  return error ? std::string() : name.string();
}

// Whether two file names name one file.
bool SameFileName(const std::string& a, const std::string& b) {
  const std::string one = CanonicalName(a);
  // The test for empty matters: without it two names that cannot be resolved would both come out
  // empty and pass for one file.
  return !one.empty() && one == CanonicalName(b);
}

void Tell(const std::string& text) {
  tvk::ui::ShowMessage({tvk::Utf8ToWide(text), L"cadhost", tvk::ui::MessageIcon::Error});
}

// A document an add-in's window is open over is not saved (the window may change it still):
// the user is told why, so that a save asked for is never dropped in silence. True when refused.
bool RefusedUnderAddinWindow(const ModelDoc& doc, std::string* error) {
  // Block value 2 is the one this window treats throughout as "an add-in's window is open over the
  // document". Any other value lets the save go on.
  if (doc.GetUserInterfaceBlock() != 2) return false;
  const std::string title = doc.GetUserInterfaceBlockTitle();
  const std::string window = title.empty() ? "une fenêtre de complément" : "la fenêtre « " + title + " »";
  Tell("L'assemblage " + doc.GetTitle() + " n'est pas enregistré : " + window +
       " est ouverte dessus. Fermez-la, puis enregistrez.");
  // The error text is for a calling program and the message above is for the user; callers who
  // want only the message pass null.
  if (error) *error = "not saved: " + doc.GetPathName() + " while an add-in window is open over it";
  return true;
}

// The view area: the view fills it until someone places it otherwise.
class ViewPlace : public QWidget {
 public:
  using QWidget::QWidget;
  // Stays null until the page has built the view, which needs this widget as its parent first; a
  // resize arriving before that is ignored.
  QWidget* view = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override {
    // The view is sized only when the area itself is resized, so a position an add-in gave it
    // lasts until the next such resize.
    if (view) view->setGeometry(rect());
  }
};

// The window of an add-in's tab: the add-in's own windows put in it fill it.
class AddinTabWindow : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  bool event(QEvent* e) override {
    // ChildPolished is awaited rather than ChildAdded, because a child just added may still be
    // under construction and not yet be recognised as a QWidget by the cast in Fill.
    if (e->type() == QEvent::ChildPolished) Fill();
    return QWidget::event(e);
  }
  void resizeEvent(QResizeEvent*) override { Fill(); }

 private:
  void Fill() {
    for (QObject* child : children()) {
      // Children that are windows of their own, such as dialogs parented here, keep their place;
      // other QObjects fail the cast and are passed over.
      if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) w->setGeometry(rect());
    }
  }
};

// Hears a CAD object's events and hands each to the window (a refresh, mostly).
class RefreshSink : public EventSink {
 public:
  // The answer is the event's: negative refuses what the event announces.
  using Heard = std::function<long(int event, const std::vector<EventArg>& args)>;
  // The sink holds no state but this function. A function that captures the window must not be
  // called after the window is gone, hence the Unadvise calls in RemovePage and Exit.
  explicit RefreshSink(Heard heard) : heard_(std::move(heard)) {}
  long onEvent(int event, const std::vector<EventArg>& args) override { return heard_(event, args); }

 private:
  Heard heard_;
};

// A document's event once a save is over; its first argument is 1 when the file was written.
constexpr int kSaveOverEvent = 10;
// A document's notice that it is about to be saved where it is; a negative answer refuses it.
constexpr int kSavingEvent = 6;

// Takes out the keyboard mnemonic marks, so that "D&roite" is listed as "Droite" by DumpMenus.
std::string Plain(const QString& text) { return QString(text).remove('&').toStdString(); }

// The result goes straight into the status bar; a type not listed gives an empty text, which
// leaves the label blank.
const char* SelectionTypeName(int type) {
  switch (type) {
    case kSelFace: return "Face";
    case kSelEdge: return "Arête";
    case kSelVertex: return "Sommet";
    case kSelRefPlane: return "Plan";
    case kSelRefAxis: return "Axe";
    case kSelSketch: return "Esquisse";
    case kSelExtSketchSegment: return "Segment d'esquisse";
    case kSelExtSketchPoint: return "Point d'esquisse";
    case kSelComponent: return "Composant";
    case kSelMate: return "Contrainte";
    case kSelAttribute: return "Attribut";
    default: return "";
  }
}

}  // namespace

// ---- the document page ---------------------------------------------------------------------

DocumentPage::DocumentPage(std::shared_ptr<ModelDoc> doc, QWidget* parent) : QWidget(parent), doc_(std::move(doc)) {
  setObjectName(Q("document:" + doc_->GetTitle()));
  // The file's stamp is taken as the page is built, so that a change made by another program from
  // here on shows as a difference in FileChangedOnDisk.
  TrackFile();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(this);
  layout->addWidget(splitter);
  auto* left = new QWidget(splitter);
  left->setMinimumWidth(270);
  auto* left_layout = new QVBoxLayout(left);
  left_layout->setContentsMargins(0, 0, 0, 0);
  configs_ = new QComboBox(left);
  configs_->setObjectName("configurationBox");
  left_layout->addWidget(configs_);
  pane_ = new QTabWidget(left);
  pane_->setObjectName("featurePane");
  left_layout->addWidget(pane_);
  tree_ = new QTreeWidget(pane_);
  tree_->setObjectName("featureTree");
  tree_->setHeaderHidden(true);
  tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  pane_->addTab(tree_, "Arbre de création");
  auto* area = new ViewPlace(splitter);
  area->setObjectName("viewArea");
  area->setMinimumSize(200, 150);
  area_ = area;
  view_ = new CadView(doc_, area);  // no layout: the add-ins may move and resize the view
  // Set only now, since the view had to be created with the area as its parent.
  area->view = view_;
  splitter->addWidget(left);
  splitter->addWidget(area);
  // Only the second pane stretches: when the window widens, the extra width goes to the view and
  // the tree keeps its own.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({270, 800});
  // Must come last: it fills both the tree and the configuration box, which have to exist by then.
  RefreshTree();
}

// Rebuilds the tree and the configuration box from the document each time, rather than patching
// them. Items do not survive the call, so no QTreeWidgetItem pointer may be kept across a refresh.
void DocumentPage::RefreshTree() {
  // The tree shows the document's selection: features taken, and the components of entities.
  std::set<std::string> selected;
  if (auto sel = doc_->GetSelectionMgr()) {
    for (int i = 0; i < sel->GetSelectedObjectCount(); ++i) {
      auto o = sel->GetSelectedObject(i);
      if (auto f = As<Feature>(o)) selected.insert(f->Name());
      if (auto c = As<Component>(o)) selected.insert(c->Name());
      // An entity picked in the view, such as a face, has no line of its own in the tree; the
      // component it belongs to is marked in its place.
      if (auto c = sel->GetSelectedObjectsComponent(i)) selected.insert(c->Name());
    }
  }
  // Clearing and reselecting items would emit itemSelectionChanged, and OnTreeSelection would then
  // write the half-built tree's selection back into the document.
  const QSignalBlocker block(tree_);
  tree_->clear();
  // A lambda cannot name itself, so it is handed to itself as the last argument to go down through
  // the sub-features. A null parent makes a top-level item.
  auto add = [&](QTreeWidgetItem* parent, const std::shared_ptr<Feature>& f, auto& self) -> void {
    // Returning here leaves out the attribute feature and whatever lies under it.
    if (f->GetTypeName() == kFeatureAttribute) return;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, Q(f->Name()));
    item->setData(0, kRoleName, Q(f->Name()));
    item->setData(0, kRoleType, Q(f->GetTypeName()));
    if (auto c = As<Component>(f->GetSpecificFeature())) {
      QString state;
      // Suppression is tested first, so a component that is both suppressed and hidden is shown as
      // suppressed.
      if (c->IsSuppressed()) state = "suppressed";
      else if (c->IsHidden()) state = "hidden";
      item->setData(0, kRoleState, state);
      if (!state.isEmpty()) {
        item->setForeground(0, QColor(140, 140, 140));
        QFont font = item->font(0);
        font.setItalic(true);
        item->setFont(0, font);
        // Only the visible text gains the state; kRoleName keeps the bare name set above, so
        // renaming or moving a hidden component still works on its real name.
        item->setText(0, Q(f->Name()) + (c->IsSuppressed() ? " (supprimé)" : " (masqué)"));
      }
      // The sketches of its part, selected by name in the assembly.
      auto model = c->GetModelDoc();
      // A component without a model gets an empty list here and so no sketch lines.
      for (const auto& mf : model ? model->GetFeatures() : std::vector<std::shared_ptr<Feature>>{}) {
        if (mf->GetTypeName() != kFeatureSketch) continue;
        auto* sketch = new QTreeWidgetItem(item);
        sketch->setText(0, Q(mf->Name()));
        // For example "Esquisse1@Piece-1". OnTreeSelection adds "@" and the document's title to
        // make the full name SelectByID is given.
        sketch->setData(0, kRoleName, Q(mf->Name() + "@" + c->Name()));
        sketch->setData(0, kRoleType, kFeatureSketch);
      }
    }
    // Matched by name, since the selection was gathered as names; it has to follow the item's
    // insertion in the tree.
    if (selected.count(f->Name())) item->setSelected(true);
    for (const auto& sub : f->GetSubFeatures()) self(item, sub, self);
  };
  for (const auto& f : doc_->GetFeatures()) add(nullptr, f, add);
  tree_->expandAll();
  // Emptying and refilling the box changes its current text. Unblocked, each change would call
  // ShowConfiguration and switch the document's configuration during a mere refresh.
  const QSignalBlocker block_configs(configs_);
  configs_->clear();
  for (const auto& name : doc_->GetConfigurationNames()) configs_->addItem(Q(name));
  if (auto active = doc_->GetActiveConfiguration()) configs_->setCurrentText(Q(active->GetName()));
}

// ---- the window ----------------------------------------------------------------------------

CadWindow::CadWindow(std::shared_ptr<Application> app, QWidget* parent)
    : QMainWindow(parent), app_(std::move(app)), addins_(std::make_unique<AddinHost>(app_)) {
  setObjectName("cadhostWindow");
  // An add-in switched off by another takes its menus away: the frame is shown again.
  addins_->SetUnloadedHandler([this] { ScheduleRefresh(); });
  setWindowTitle("cadhost");
  documents_ = new QTabWidget(this);
  documents_->setObjectName("documentTabs");
  setCentralWidget(documents_);
  // The page chosen asks for its document to be active; the page shown is that of the
  // document active afterwards (RefreshAll), which an add-in may have kept.
  connect(documents_, &QTabWidget::currentChanged, this, [this](int) {
    // The new tab is already current when this signal comes, so ActivePage is the page just
    // chosen. RefreshAll may then move the tabs back, with signals blocked, so this handler is not
    // entered again.
    if (auto* page = ActivePage()) app_->ActivateDoc(page->Document());
    RefreshAll();
  });
  status_type_ = new QLabel(this);
  status_type_->setObjectName("statusSelectionType");
  status_name_ = new QLabel(this);
  status_name_->setObjectName("statusSelectionName");
  status_component_ = new QLabel(this);
  status_component_->setObjectName("statusComponent");
  status_unit_ = new QLabel(this);
  status_unit_->setObjectName("statusLengthUnit");
  statusBar()->addWidget(status_type_);
  statusBar()->addWidget(status_name_, 1);
  statusBar()->addPermanentWidget(status_component_);
  statusBar()->addPermanentWidget(status_unit_);
  // Has to precede anything that leads to UpdateStates, which looks up each command in actions_ by
  // name and uses the pointer without a test.
  BuildMenus();

  // The documents' views and the add-ins' tabs live in this window.
  SetTabWindowFactory(app_, [this](const std::shared_ptr<ModelDoc>& doc, const std::string& title) -> void* {
    // An add-in may ask for a tab before the document has been shown, so the page is made on
    // demand. Null is answered during shutdown or without a document.
    DocumentPage* page = EnsurePage(doc);
    if (!page) return nullptr;
    auto* tab = new AddinTabWindow(page->Pane());
    tab->setObjectName(Q("addinTab:" + title));
    page->Pane()->addTab(tab, Q(title));
    // Deferred on purpose to the event loop: RefreshAll removes tabs the document does not list,
    // and the caller receives this window only when the function returns.
    ScheduleRefresh();
    return tab;
  });
  ViewHost host;
  host.window = [this](const std::shared_ptr<ModelDoc>& doc) -> void* {
    DocumentPage* page = EnsurePage(doc);
    // Converted to QWidget* before it becomes a void*, so that reading it back as a QWidget* gives
    // the right address; a void* carries no type to adjust it by.
    return page ? static_cast<QWidget*>(page->View()) : nullptr;
  };
  host.image = [this](const std::shared_ptr<ModelDoc>& doc) {
    // Asking for an image does not create a page: a document without one gives an empty image.
    DocumentPage* page = PageOf(doc);
    return page ? page->View()->ImageDib() : std::vector<std::uint8_t>{};
  };
  host.redraw = [this](const std::shared_ptr<ModelDoc>& doc) {
    if (DocumentPage* page = PageOf(doc)) page->View()->Redraw();
  };
  host.show_tab = [this](const std::shared_ptr<ModelDoc>& doc, void* tab_window) {
    DocumentPage* page = PageOf(doc);
    // The index is -1 both when the document has no page and when the window is not one of its
    // tabs, and the caller is told false in either case.
    const int index = page ? page->Pane()->indexOf(static_cast<QWidget*>(tab_window)) : -1;
    if (index < 0) return false;
    page->Pane()->setCurrentIndex(index);
    return true;
  };
  SetViewHost(app_, host);
  app_sink_ = std::make_shared<RefreshSink>([this](int, const std::vector<EventArg>&) {
    ScheduleRefresh();
    // Zero lets the application's event go on; this sink only listens and refuses nothing.
    return 0L;
  });
  if (auto source = As<EventSource>(app_)) source->Advise(app_sink_);

  toolbar_timer_ = new QTimer(this);
  // Twice a second the add-ins are asked for their commands' states, which also catches changes
  // that no event announces. The update functions therefore run often, even when the user does
  // nothing.
  toolbar_timer_->setInterval(500);
  connect(toolbar_timer_, &QTimer::timeout, this, [this] {
    UpdateAddinStates();
    UpdateStates();
  });
  toolbar_timer_->start();
  resize(1100, 700);
}

CadWindow::~CadWindow() {
  // Exit runs while the hooks below are still in place, since closing documents and unloading
  // add-ins may use them. They are then taken out because they capture this window, and the shared
  // application may live longer.
  Exit();
  SetTabWindowFactory(app_, nullptr);
  SetViewHost(app_, ViewHost{});
}

// Null when no tab is open; callers test for it before touching a document.
DocumentPage* CadWindow::ActivePage() const { return qobject_cast<DocumentPage*>(documents_->currentWidget()); }

// Compares the document objects themselves, not their paths, so two unsaved documents are told
// apart.
DocumentPage* CadWindow::PageOf(const std::shared_ptr<ModelDoc>& doc) const {
  for (int i = 0; i < documents_->count(); ++i) {
    auto* page = qobject_cast<DocumentPage*>(documents_->widget(i));
    if (page && page->Document() == doc) return page;
  }
  return nullptr;
}

void DocumentPage::TrackFile() {
  const std::string path = doc_->GetPathName();
  stamp_ = StampOf(path);
  // Each file the page has read or written keeps its last known stamp under its resolved name.
  // After a Save As from a.tvkasm to b.tvkasm both are remembered, and a later save back over
  // a.tvkasm can still be checked.
  if (const std::string name = CanonicalName(path); !name.empty()) seen_[name] = stamp_;
  held_.Hold(path);
}

bool DocumentPage::FileChangedOnDisk() const {
  const std::string path = doc_->GetPathName();
  // A file that did not exist when this window read its document (the assembly file beside a
  // STEP design, not saved yet) and exists now was written by another window.
  return !path.empty() && StampOf(path) != stamp_;
}

bool DocumentPage::FileChangedOnDisk(const std::string& path) const {
  // The document's own file is judged by stamp_, which also covers a file that did not exist when
  // it was read; other names are judged by what seen_ remembers.
  if (SameFileName(path, doc_->GetPathName())) return FileChangedOnDisk();
  const auto seen = seen_.find(CanonicalName(path));
  // A name this page never read or wrote counts as unchanged, so SaveOverChangedFile asks nothing
  // about it.
  return seen != seen_.end() && StampOf(path) != seen->second;
}

DocumentPage* CadWindow::EnsurePage(const std::shared_ptr<ModelDoc>& doc) {
  // Once exiting_ is set no page may be made, or an add-in asking for a tab or view while
  // unloading would bring one back.
  if (!doc || exiting_) return nullptr;
  // Calling this again for the same document is harmless: the signals and the sink are connected
  // once, when the page is made. The page is not brought to the front; callers do that when they
  // want it.
  if (DocumentPage* page = PageOf(doc)) return page;
  auto* page = new DocumentPage(doc, documents_);
  connect(page->View(), &CadView::Clicked, this, [this](double x, double y, bool append) { ClickView(x, y, append); });
  connect(page->Tree(), &QTreeWidget::itemSelectionChanged, this, [this, page] { OnTreeSelection(page); });
  // The tree's context menu: the commands of "Edition" on its items.
  page->Tree()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(page->Tree(), &QWidget::customContextMenuRequested, this, [this, page](const QPoint& at) {
    // A right click on the empty part of the tree opens no menu.
    if (!page->Tree()->itemAt(at)) return;
    QMenu menu(this);
    // These are the very actions of the menu bar, so the states UpdateStates gave them, and their
    // shortcuts, hold here too.
    for (const char* name : {"actionRenommer", "actionMasquer", "actionAfficher", "actionSupprimer", "actionRetablir",
                             "actionDeplacer", "actionProprietesMasse"}) {
      menu.addAction(actions_[name]);
    }
    // The tree reports the click in the coordinates of its viewport, so the viewport does the
    // conversion; the tree's own origin includes its frame.
    menu.exec(page->Tree()->viewport()->mapToGlobal(at));
  });
  // Only a change made in the box by the user gets here, as RefreshTree blocks the box's signals
  // while refilling it.
  connect(page->Configurations(), &QComboBox::currentTextChanged, this,
          [this](const QString& name) { ShowConfiguration(name.toStdString()); });
  // A save made through the document's interface (an add-in's archiving saves it) is this
  // window's own: the file it wrote is the one the page holds, not a change by another. Over a
  // file another window wrote since, it asks first, as the window's own save does.
  auto sink = std::make_shared<RefreshSink>([this, kept = QPointer<DocumentPage>(page)](
                                                int event, const std::vector<EventArg>& args) -> long {
    // The page is held through a QPointer because the document's events may come after the page
    // has been deleted; the pointer is then null and the event only schedules a refresh.
    if (event == kSaveOverEvent && !args.empty() && args[0].number == 1 && kept) kept->TrackFile();
    ScheduleRefresh();
    // When saving_active_ is set, SaveActive has already put the question, and it is not asked
    // twice. Any answer but 1 (replace) returns -1, which refuses the save.
    if (event == kSavingEvent && !saving_active_ && kept && kept->FileChangedOnDisk() &&
        AskChangedOnDisk(kept->Document()->GetPathName(), false) != 1) {
      return -1;
    }
    return 0;
  });
  if (auto source = As<EventSource>(doc)) source->Advise(sink);
  // Kept so that RemovePage can unsubscribe the same sink. The raw pointer is only a key and the
  // entry must go when the document is closed.
  doc_sinks_[doc.get()] = sink;
  // Valid once SetViewSize has been called; pages made later then get the same fixed size as those
  // already open.
  if (view_size_.isValid()) page->ViewArea()->setFixedSize(view_size_);
  // The first tab added to an empty tab widget becomes current at once and would emit
  // currentChanged, activating the document and refreshing everything before the page is fully in
  // place.
  const QSignalBlocker block(documents_);
  documents_->addTab(page, Q(doc->GetTitle()));
  return page;
}

void CadWindow::RemovePage(const std::shared_ptr<ModelDoc>& doc) {
  DocumentPage* page = PageOf(doc);
  auto it = doc_sinks_.find(doc.get());
  if (it != doc_sinks_.end()) {
    // Unsubscribed before the entry is erased, and even when the document has no page, so that no
    // event reaches the window for a document it has let go.
    if (auto source = As<EventSource>(doc)) source->Unadvise(it->second);
    doc_sinks_.erase(it);
  }
  if (!page) return;
  {
    // Removing the current tab makes a neighbour current. Unblocked, that would activate the
    // neighbour's document in the middle of the closing; CloseActive chooses the next page itself.
    const QSignalBlocker block(documents_);
    documents_->removeTab(documents_->indexOf(page));
  }
  page->hide();
  // removeTab does not delete the page. Deletion waits for the event loop, as this call may have
  // started in a signal from one of the page's own widgets.
  page->deleteLater();
}

void CadWindow::BuildMenus() {
  // Creates a command, connects it and files it in actions_ under its object name, by which
  // UpdateStates and the tree's context menu find it again. A name changed here must be changed
  // there too.
  auto action = [this](QMenu* menu, const char* name, const QString& text, auto slot) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
    actions_[name] = a;
    return a;
  };
  QMenu* file = menuBar()->addMenu("&Fichier");
  file->setObjectName("menuFichier");
  action(file, "actionNouveau", "&Nouveau", [this] { NewAssembly(); })->setShortcut(QKeySequence::New);
  action(file, "actionOuvrir", "&Ouvrir...", [this] {
    const QString path = QFileDialog::getOpenFileName(this, "Ouvrir", {}, kOpenFilter);
    if (!path.isEmpty()) OpenFile(path.toStdString());
  })->setShortcut(QKeySequence::Open);
  action(file, "actionEnregistrer", "&Enregistrer", [this] { SaveActive(); })->setShortcut(QKeySequence::Save);
  action(file, "actionEnregistrerSous", "Enregistrer &sous...", [this] {
    const QString path = QFileDialog::getSaveFileName(this, "Enregistrer sous", {}, "Assemblages (*.tvkasm)");
    if (!path.isEmpty()) SaveActiveAs(path.toStdString());
  });
  action(file, "actionFermer", "&Fermer", [this] { CloseActive(); });
  file->addSeparator();
  action(file, "actionQuitter", "&Quitter", [this] { close(); });

  QMenu* edit = menuBar()->addMenu("&Edition");
  edit->setObjectName("menuEdition");
  QAction* del = action(edit, "actionEffacer", "&Effacer", [this] { DeleteSelection(); });
  del->setShortcut(QKeySequence::Delete);
  del->setShortcutContext(Qt::WindowShortcut);  // wherever the focus is in the window
  addAction(del);
  QAction* rename = action(edit, "actionRenommer", "&Renommer...", [this] {
    auto* page = ActivePage();
    auto* item = page ? page->Tree()->currentItem() : nullptr;
    if (!item) return;
    // The name comes from the role, so a hidden component is offered without the " (masqué)" its
    // line shows.
    const QString old = item->data(0, kRoleName).toString();
    bool ok = false;
    const QString name = QInputDialog::getText(this, "Renommer", "Nouveau nom :", QLineEdit::Normal, old, &ok);
    if (ok) RenameItem(old.toStdString(), name.toStdString());
  });
  rename->setShortcut(Qt::Key_F2);
  edit->addSeparator();
  action(edit, "actionMasquer", "&Masquer", [this] { SetHidden(CurrentComponentName(), true); });
  action(edit, "actionAfficher", "&Afficher", [this] { SetHidden(CurrentComponentName(), false); });
  action(edit, "actionSupprimer", "&Supprimer", [this] { SetSuppressed(CurrentComponentName(), true); });
  action(edit, "actionRetablir", "Ré&tablir", [this] { SetSuppressed(CurrentComponentName(), false); });
  action(edit, "actionDeplacer", "&Déplacer...", [this] {
    const std::string name = CurrentComponentName();
    if (name.empty()) return;
    bool ok = false;
    const QString text = QInputDialog::getText(this, "Déplacer", "dx dy dz (unité du document) et rotation z (degrés) :",
                                               QLineEdit::Normal, "0 0 0 0", &ok);
    std::istringstream in(text.toStdString());
    double dx = 0, dy = 0, dz = 0, rz = 0;
    // Three numbers are required and the turn is optional: "10 0 0" moves by 10 document units
    // along x with rz left at 0, while "10 0" does nothing.
    if (ok && (in >> dx >> dy >> dz)) {
      in >> rz;
      MoveComponent(name, dx, dy, dz, rz);
    }
  });
  action(edit, "actionProprietesMasse", "Propriétés de &masse...", [this] {
    auto* page = ActivePage();
    if (!page) return;
    std::shared_ptr<ModelDoc> model = page->Document();
    const std::string name = CurrentComponentName();
    // With a component chosen, its own model is measured; with none, or a name that is not found,
    // the whole document is. A component without a model leaves model null and the command ends
    // below.
    if (auto c = name.empty() ? nullptr : FindComponentByPath(model, name)) model = c->GetModelDoc();
    auto mp = model ? model->CreateMassProperty() : nullptr;
    if (!mp) return;
    const Vec3 g = mp->GetCenterOfMass();
    std::ostringstream text;
    text << (name.empty() ? page->Document()->GetTitle() : name) << "\nMasse : " << mp->GetMass()
         << " kg\nVolume : " << mp->GetVolume() << " m3\nCentre de gravité : (" << g[0] << ", " << g[1] << ", "
         << g[2] << ") m";
    tvk::ui::ShowMessage({tvk::Utf8ToWide(text.str()), L"Propriétés de masse"});
  });
  edit->addSeparator();
  action(edit, "actionReconstruire", "Re&construire", [this] { RebuildActive(); });

  QMenu* view = menuBar()->addMenu("&Affichage");
  view->setObjectName("menuAffichage");
  // Wraps a function on a view into a slot that finds the active page at the moment of the click,
  // not when the menu is built, and does nothing without a page.
  auto on_view = [this](auto f) {
    return [this, f] {
      if (auto* page = ActivePage()) f(page->View());
    };
  };
  action(view, "actionOmbre", "&Ombré", on_view([](CadView* v) { v->SetShaded(true); }));
  action(view, "actionFilaire", "&Filaire", on_view([](CadView* v) { v->SetShaded(false); }));
  QAction* refs = action(view, "actionGeometrieReference", "&Géométrie de référence", on_view([](CadView* v) {
                           v->Options().reference_geometry = !v->Options().reference_geometry;
                           v->Redraw();
                         }));
  refs->setCheckable(true);
  QAction* sketches = action(view, "actionEsquisses", "&Esquisses", on_view([](CadView* v) {
                               v->Options().sketches = !v->Options().sketches;
                               v->Redraw();
                             }));
  sketches->setCheckable(true);
  view->addSeparator();
  action(view, "actionAjuster", "&Ajuster", on_view([](CadView* v) { v->FitAll(); }))->setShortcut(Qt::Key_F);
  action(view, "actionVueFace", "&Face", on_view([](CadView* v) { v->SetStandardView(StandardView::kFront); }));
  action(view, "actionVueDessus", "&Dessus", on_view([](CadView* v) { v->SetStandardView(StandardView::kTop); }));
  action(view, "actionVueDroite", "D&roite", on_view([](CadView* v) { v->SetStandardView(StandardView::kRight); }));
  action(view, "actionVueIso", "&Isométrique", on_view([](CadView* v) { v->SetStandardView(StandardView::kIsometric); }));
  QMenu* filter = view->addMenu("Filtre de &sélection");
  filter->setObjectName("menuFiltre");
  for (const auto& [name, text, type] : {std::tuple{"actionFiltreFaces", "Faces", kSelFace},
                                          {"actionFiltreAretes", "Arêtes", kSelEdge},
                                          {"actionFiltreSommets", "Sommets", kSelVertex},
                                          {"actionFiltreEsquisses", "Esquisses", kSelExtSketchSegment}}) {
    // A plain copy, because a lambda cannot capture a structured binding before C++20.
    const int t = type;
    QAction* a = action(filter, name, text, [this, t] {
      auto* page = ActivePage();
      if (!page) return;
      PickFilter& f = page->View()->Filter();
      // The sketch filter covers segments and points together, so one menu line switches both
      // kinds.
      std::set<int> kinds = t == kSelExtSketchSegment ? std::set<int>{kSelExtSketchSegment, kSelExtSketchPoint}
                                                      : std::set<int>{t};
      // Testing t alone is enough, as the kinds of a line are put in and taken out together here.
      if (f.count(t)) {
        for (int k : kinds) f.erase(k);
      } else {
        f.insert(kinds.begin(), kinds.end());
      }
    });
    a->setCheckable(true);
  }

  QMenu* tools = menuBar()->addMenu("&Outils");
  tools->setObjectName("menuOutils");
  action(tools, "actionComplements", "&Compléments...", [this] {
    const QString path = QFileDialog::getOpenFileName(this, "Compléments", {}, "Compléments (*.so)");
    if (!path.isEmpty()) LoadAddin(path.toStdString());
  });
  // A menu opened shows the commands' states of that moment (a dialog closed just before may
  // have lifted a block), not those of the last refresh.
  for (QMenu* menu : {file, edit, tools}) connect(menu, &QMenu::aboutToShow, this, [this] { UpdateStates(); });
}

// ---- files ---------------------------------------------------------------------------------

std::shared_ptr<ModelDoc> CadWindow::NewAssembly() {
  // The number grows before the document is created and is not given back on failure, so this
  // window does not propose the same title twice.
  auto doc = app_->NewDocument(kDocAssembly, "Assemblage" + std::to_string(++new_count_));
  if (!doc) return nullptr;
  DocumentPage* page = EnsurePage(doc);
  // Needed because EnsurePage adds the tab with signals blocked and does not select it. If the tab
  // is already current no signal comes, and the RefreshAll below does the work.
  documents_->setCurrentWidget(page);
  RefreshAll();
  return doc;
}

bool CadWindow::OpenFile(const std::string& path, std::string* error) {
  // Resolved through links, so a file reached by two paths is recognised as one. The result is
  // empty for a file that does not exist; the search is then fruitless and OpenDoc reports the
  // reason.
  const QString wanted = QFileInfo(Q(path)).canonicalFilePath();
  for (const auto& doc : app_->Documents()) {
    if (!wanted.isEmpty() && QFileInfo(Q(doc->GetPathName())).canonicalFilePath() == wanted) {
      // The document may have been opened without a page, for example through the application's
      // interface, so one is made if need be. The file is not read again.
      EnsurePage(doc);
      app_->ActivateDoc(doc);
      RefreshAll();
      return true;
    }
  }
  std::string why;
  auto doc = app_->OpenDoc(path, &why);
  if (!doc) {
    Tell(why);
    if (error) *error = why;
    return false;
  }
  DocumentPage* page = EnsurePage(doc);
  documents_->setCurrentWidget(page);
  // The page is complete before the warnings below, whose dialogs let the event loop run. They are
  // information only: the file is open and the result is true whatever they say.
  RefreshAll();
  // Another window holding the file: each save there or here is checked against the disk,
  // but the user should know before changing it in both.
  if (page && page->OthersHoldingFile() > 0) {
    tvk::ui::ShowMessage({tvk::Utf8ToWide("L'assemblage " + doc->GetPathName() +
                                          " est déjà ouvert dans une autre fenêtre de cadhost. Si l'une "
                                          "l'enregistre, l'autre le signalera avant de l'enregistrer par-dessus."),
                          L"cadhost", tvk::ui::MessageIcon::Warning});
  }
  // What opening a STEP file changed (changed since the assembly was saved) or left out.
  if (const auto notices = OpenNotices(doc); !notices.empty()) {
    std::string text;
    for (const std::string& line : notices) text += (text.empty() ? "" : "\n") + line;
    tvk::ui::ShowMessage({tvk::Utf8ToWide(text), L"cadhost", tvk::ui::MessageIcon::Warning});
  }
  // Mates that do not hold: what is built from them (an add-in's links) would stand elsewhere.
  if (const auto broken = BrokenMates(doc); !broken.empty()) {
    std::string text = "Contraintes non respectées dans " + doc->GetTitle() + " :";
    for (const MateResidual& r : broken) text += "\n  " + DescribeResidual(r);
    tvk::ui::ShowMessage({tvk::Utf8ToWide(text), L"cadhost", tvk::ui::MessageIcon::Warning});
  }
  return true;
}

bool CadWindow::SaveActive(std::string* error) {
  auto* page = ActivePage();
  // Every refusal is decided before a dialog or a write is reached. Without a page the function
  // returns false and leaves the error text as it was.
  if (!page || RefusedUnderAddinWindow(*page->Document(), error)) return false;
  if (page->Document()->GetPathName().empty()) {
    const QString path = QFileDialog::getSaveFileName(this, "Enregistrer sous", {}, "Assemblages (*.tvkasm)");
    // Backing out of the file dialog is an ordinary false with no message; otherwise SaveActiveAs
    // does the rest, checks included.
    return !path.isEmpty() && SaveActiveAs(path.toStdString(), error);
  }
  // An outcome here is final: the user gave up, or the document was saved under another name. No
  // outcome means the save goes on below.
  if (const auto outcome = SaveOverChangedFile(*page, page->Document()->GetPathName(), error)) return *outcome;
  std::string why;
  const bool saved = [&] {
    // Tells the document's sink, which hears of the save during Save, that the question about a
    // changed file is settled. The flag returns to its former value on every way out, and is not
    // left set for an add-in's later save.
    const QScopedValueRollback<bool> asked(saving_active_, true);
    return page->Document()->Save(&why);
  }();
  if (!saved) {
    Tell(why);
    if (error) *error = why;
    return false;
  }
  // The file just written becomes the new reference. Otherwise the window's own save would look
  // like another's at the next one.
  page->TrackFile();
  RefreshAll();
  return true;
}

// Has three results: no value means nothing stands in the way and the caller should save; true
// means already saved under another name; false means not saved. The page must be the active one,
// as SaveActiveAs works on that.
std::optional<bool> CadWindow::SaveOverChangedFile(DocumentPage& page, const std::string& path,
                                                   std::string* error) {
  // The file on disk is no longer the one read or written here: saving would lose what another
  // window (or program) wrote. The user chooses.
  if (!page.FileChangedOnDisk(path)) return std::nullopt;
  // Held by shared pointer across the dialog: its event loop may close the document and delete the
  // page, and the reference to the page is not used after the question.
  const auto doc = page.Document();
  const int answer = AskChangedOnDisk(path, true);
  if (!PageOf(doc)) return false;
  if (answer == 0) {
    const QString path = QFileDialog::getSaveFileName(this, "Enregistrer sous", {}, "Assemblages (*.tvkasm)");
    // The new name goes through the full Save As, including this same check for that name. With
    // the file dialog cancelled, control falls to the "not saved" answer below, which names the
    // first path.
    if (!path.isEmpty()) return SaveActiveAs(path.toStdString(), error);
  }
  if (answer == 1) return std::nullopt;
  if (error) *error = "not saved: " + path + " changed on disk since it was read";
  return false;
}

// Returns 0 for "save under another name", 1 for "replace" and 2 for "cancel". Without
// offerOtherName the first button is absent and 0 cannot be returned.
int CadWindow::AskChangedOnDisk(const std::string& path, bool offerOtherName) {
  QMessageBox box(QMessageBox::Warning, "cadhost",
                  "Le fichier " + Q(path) +
                      " a changé sur le disque depuis que cette fenêtre l'a lu ou enregistré (une autre fenêtre "
                      "l'a peut-être enregistré). L'enregistrer ici remplacerait ces changements.",
                  QMessageBox::NoButton, this);
  box.setObjectName("changedOnDisk");
  QPushButton* other = offerOtherName ? box.addButton("Enregistrer sous...", QMessageBox::AcceptRole) : nullptr;
  QPushButton* replace = box.addButton("Remplacer", QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton("Annuler", QMessageBox::RejectRole);
  // The default is never "Remplacer", so pressing Enter without reading does not overwrite the
  // other window's work; Escape cancels.
  box.setDefaultButton(other != nullptr ? other : cancel);
  box.setEscapeButton(cancel);
  box.exec();
  if (other != nullptr && box.clickedButton() == other) return 0;
  return box.clickedButton() == replace ? 1 : 2;
}

bool CadWindow::SaveActiveAs(const std::string& path, std::string* error) {
  auto* page = ActivePage();
  if (!page || RefusedUnderAddinWindow(*page->Document(), error)) return false;
  // Saved under the name of its own file, or of one it read or wrote before, it is a save: over
  // what another window wrote there since this one last saw it, the same question first.
  if (const auto outcome = SaveOverChangedFile(*page, path, error)) return *outcome;
  std::string why;
  if (!page->Document()->SaveAs(path, &why)) {
    Tell(why);
    if (error) *error = why;
    return false;
  }
  // The document's path is the new one by now, so this records the new file's stamp and keeps the
  // old file's in seen_.
  page->TrackFile();
  // Tab titles are set when the tab is added and are not touched by RefreshAll, so the new title
  // has to be put here.
  documents_->setTabText(documents_->indexOf(page), Q(page->Document()->GetTitle()));
  RefreshAll();
  return true;
}

// True means the closing may go on: nothing to save, the user chose "Non", or the save succeeded.
// Cancel, or a save that failed or was given up, gives false and the document must stay open.
bool CadWindow::AskToSave(DocumentPage* page) {
  auto doc = page->Document();
  if (!doc->IsModified()) return true;
  // Shows the document the question is about; SaveActive also works on the current page only.
  documents_->setCurrentWidget(page);
  QMessageBox box(QMessageBox::Question, "cadhost",
                  "Enregistrer les modifications apportées à " + Q(doc->GetTitle()) + " ?", QMessageBox::NoButton, this);
  box.setObjectName("saveQuestion");
  QPushButton* yes = box.addButton("Oui", QMessageBox::YesRole);
  QPushButton* no = box.addButton("Non", QMessageBox::NoRole);
  QPushButton* cancel = box.addButton("Annuler", QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == no) return true;
  // The document may have been closed while the question was open, so its page is looked up again
  // rather than trusted from before.
  if (box.clickedButton() != yes || !PageOf(doc)) return false;
  documents_->setCurrentWidget(PageOf(doc));
  // Saved only when it is the document shown (an add-in's window may keep another active).
  return ActivePage() == PageOf(doc) && SaveActive();
}

bool CadWindow::AskToSaveAll() {
  for (const auto& doc : app_->Documents()) {
    DocumentPage* page = PageOf(doc);
    // The first refusal stops the whole round; documents already saved stay saved, and none has
    // been closed yet.
    if (page && !AskToSave(page)) return false;
  }
  return true;
}

bool CadWindow::CloseActive(bool* cancelled) {
  // Tells a refusal by the user from the other failures: with no page or an add-in window open,
  // the result is false but cancelled stays false.
  if (cancelled) *cancelled = false;
  auto* page = ActivePage();
  if (!page || page->Document()->GetUserInterfaceBlock() == 2) return false;
  // This copy keeps the document alive through CloseDoc, for RemovePage still needs it to find the
  // page and unsubscribe the sink.
  auto doc = page->Document();
  if (!AskToSave(page)) {
    if (cancelled) *cancelled = true;
    return false;
  }
  app_->CloseDoc(doc);
  RemovePage(doc);
  // The next page follows the application's choice of active document, not the neighbour the tab
  // widget picked when the tab was removed.
  if (auto active = app_->ActiveDoc()) {
    if (auto* next = PageOf(active)) documents_->setCurrentWidget(next);
  }
  RefreshAll();
  return true;
}

void CadWindow::Exit() {
  // Both closeEvent and the destructor come here; the flag makes the second call do nothing.
  if (exiting_) return;
  // The list is read afresh each time, since each CloseDoc alters it. No question about unsaved
  // changes is asked here: closeEvent does that beforehand.
  while (!app_->Documents().empty()) {
    auto doc = app_->Documents().back();
    app_->CloseDoc(doc);
    RemovePage(doc);
  }
  // From here on EnsurePage makes no page and refreshes already queued return at once, so nothing
  // touches the add-ins' menus while their libraries are being unloaded.
  exiting_ = true;
  // The add-ins let go of the CAD objects on the closing event; then their libraries go.
  NotifyApplicationClosing(app_);
  if (auto source = As<EventSource>(app_)) source->Unadvise(app_sink_);
  addins_->UnloadAll();
}

void CadWindow::closeEvent(QCloseEvent* e) {
  if (auto* page = ActivePage(); page && page->Document()->GetUserInterfaceBlock() == 2) {
    Tell("Une fenêtre de complément est ouverte sur " + page->Document()->GetTitle() +
         " : fermez-la avant de fermer cadhost.");
    e->ignore();
    return;
  }
  // Questions come before anything is closed, so one cancelled answer leaves the window and all
  // its documents as they were, apart from the saves made.
  if (!exiting_ && !AskToSaveAll()) {
    e->ignore();
    return;
  }
  Exit();
  e->accept();
}

// ---- add-ins -------------------------------------------------------------------------------

bool CadWindow::LoadAddin(const std::string& path, std::string* error) {
  std::string why;
  if (!addins_->Load(path, &why)) {
    Tell("Le complément n'a pas pu être chargé.\n" + why);
    if (error) *error = why;
    return false;
  }
  // The add-in's menus and toolbars appear only through the rebuild that a refresh performs.
  RefreshAll();
  return true;
}

void* CadWindow::AddinSymbol(const std::string& name) const {
  return addins_->Symbol(name);
}

void CadWindow::RunAddinCallback(const std::string& callback) {
  if (!addins_->Run(callback)) {
    std::cerr << "cadhost: no add-in exports \"" << callback << "\"\n";
  }
  RefreshAll();
}

// Drops all the add-ins' menus and toolbars and makes them again for the active document's type.
// It runs on each full refresh, so pointers to these menus or actions must not be kept elsewhere.
void CadWindow::RebuildAddinFrame() {
  for (auto& m : addin_menus_) {
    if (m) {
      menuBar()->removeAction(m->menuAction());
      delete m;
    }
  }
  addin_menus_.clear();
  for (auto& t : addin_toolbars_) delete t;
  addin_toolbars_.clear();
  // The keys are actions that belonged to the menus and bars just deleted; leaving them would have
  // UpdateAddinStates call into freed objects.
  addin_updates_.clear();
  auto frame = As<FrameContents>(app_);
  auto doc = app_->ActiveDoc();
  if (!frame || !doc || addins_->Empty()) return;
  const int type = doc->GetType();
  auto resolve = [this](const std::string& n) { return AddinSymbol(n); };
  std::map<std::string, QMenu*> menus;
  // A path without "@" is a top-level menu; otherwise the text before the first "@" is the submenu
  // and the rest is its parent's full path. "Export@Liens" puts "Export" under "Liens", and
  // "PDF@Export@Liens" looks up "Export@Liens". A parent must be listed before its submenus, or
  // they are left out.
  for (const auto& [doc_type, path] : frame->Menus()) {
    if (doc_type != type) continue;
    const size_t at = path.find('@');
    QMenu* menu = nullptr;
    if (at == std::string::npos) {
      menu = new QMenu(Q(path), this);
      const auto bar = menuBar()->actions();
      const int position = 5;
      if (position < bar.size()) menuBar()->insertMenu(bar[position], menu);
      else menuBar()->addMenu(menu);
      addin_menus_.push_back(menu);
      connect(menu, &QMenu::aboutToShow, this, [this] { UpdateAddinStates(); });
    } else {
      auto parent = menus.find(path.substr(at + 1));
      if (parent == menus.end()) continue;
      menu = parent->second->addMenu(Q(path.substr(0, at)));
    }
    menu->setObjectName(Q("addinMenu:" + path));
    menus[path] = menu;
  }
  // Static because this function runs on every refresh: each missing pair of functions is reported
  // once per run of the program, not each time the menus are rebuilt.
  static std::set<std::string> logged;
  for (const MenuEntry& e : ListAddinMenus(app_, type, resolve)) {
    auto m = menus.find(e.menu);
    if (m == menus.end()) continue;
    if (e.text.empty()) {
      m->second->addSeparator();
      continue;
    }
    QAction* a = m->second->addAction(Q(e.text));
    a->setObjectName(Q("addinItem:" + e.menu + ":" + e.text));
    a->setEnabled(e.enabled);
    // Only an item whose functions were found is connected and entered in addin_updates_; for the
    // others the state set above is not asked for again.
    if (e.resolved) {
      addin_updates_[a] = e.update;
      const std::string callback = e.callback;
      connect(a, &QAction::triggered, this, [this, callback] { RunAddinCallback(callback); });
    } else if (logged.insert(e.callback + "@" + e.update).second) {
      std::cerr << "cadhost: no add-in exports \"" << e.callback << "\" or \"" << e.update << "\"; its item is greyed\n";
    }
  }
  for (const FrameToolbar& t : frame->Toolbars()) {
    // The mask has one bit per document type: for type 2 the bit is 1 << 2 = 4, so a mask of 6
    // shows the bar for types 1 and 2 and hides it for type 3.
    if (t.module.empty() || !(t.doc_type_mask & (1 << type))) continue;
    auto* bar = new QToolBar(Q(t.title), this);
    bar->setObjectName(Q("addinToolbar:" + t.title));
    addToolBar(bar);
    addin_toolbars_.push_back(bar);
    // The add-in's large image strip, when it gave one: one 22 x 22 image per index, its
    // top-left pixel's colour shown as the toolbar's own.
    QImage strip(Q(t.large_bitmap));
    // The colour is read only from a strip that loaded, as a null image has no pixel to read; the
    // buttons then simply have no icon.
    const QColor keyed = strip.isNull() ? QColor() : QColor(strip.pixel(0, 0));
    for (const FrameCommand& c : frame->ToolbarCommands()) {
      if (c.toolbar != t.id) continue;
      if (c.callback.empty()) {
        bar->addSeparator();
        continue;
      }
      // The hint: a tooltip, a line break, a short text shown on the button.
      const size_t br = c.hint.find('\n');
      // "Trace les liens\nLiens" gives the tooltip "Trace les liens" and the button text "Liens".
      // Without a line break the whole hint serves as both, since substr(0, npos) takes it all.
      const std::string tip = c.hint.substr(0, br), text = br == std::string::npos ? c.hint : c.hint.substr(br + 1);
      QAction* a = bar->addAction(Q(text.empty() ? c.callback : text));
      a->setObjectName(Q("addinButton:" + c.callback + ":" + std::to_string(c.image)));
      a->setToolTip(Q(tip));
      // The image must fit whole in the strip: index 2 needs (2 + 1) * 22 = 66 pixels, so a strip
      // 64 wide gives that button no icon.
      if (!strip.isNull() && c.image >= 0 && (c.image + 1) * 22 <= strip.width()) {
        QPixmap image = QPixmap::fromImage(strip.copy(c.image * 22, 0, 22, 22));
        // The mask turns each pixel of the key colour transparent, wherever it lies in the image,
        // so the bar shows through.
        image.setMask(image.createMaskFromColor(keyed));
        a->setIcon(QIcon(image));
      }
      if (!resolve(c.callback)) {
        // Not entered in addin_updates_, so the periodic update cannot enable a button that has
        // nothing to call.
        a->setEnabled(false);
        continue;
      }
      addin_updates_[a] = c.update;
      const std::string callback = c.callback;
      connect(a, &QAction::triggered, this, [this, callback] { RunAddinCallback(callback); });
    }
  }
  // The new actions get their real states at once instead of waiting for the next tick of the
  // timer.
  UpdateAddinStates();
}

void CadWindow::UpdateAddinStates() {
  auto resolve = [this](const std::string& n) { return AddinSymbol(n); };
  // Runs an add-in function for each item, from the timer, on opening a menu and after a rebuild.
  for (auto& [action, update] : addin_updates_) action->setEnabled(AskUpdate(resolve, update));
}

// ---- states, status, refresh ---------------------------------------------------------------

void CadWindow::UpdateStates() {
  auto* page = ActivePage();
  // Only the active page's document counts, so changing to another document changes the states.
  const bool blocked = page && page->Document()->GetUserInterfaceBlock() == 2;
  const bool doc = page != nullptr;
  // A blocked document keeps its view and picking; files and tree edits wait.
  for (const char* name : {"actionNouveau", "actionOuvrir", "actionComplements"}) actions_[name]->setEnabled(!blocked);
  for (const char* name : {"actionEnregistrer", "actionEnregistrerSous", "actionFermer", "actionQuitter"}) {
    // Quitting is the one command of this group that needs no open document; all four wait while
    // an add-in's window is open.
    actions_[name]->setEnabled(!blocked && (doc || std::string(name) == "actionQuitter"));
  }
  for (const char* name : {"actionEffacer", "actionRenommer", "actionMasquer", "actionAfficher", "actionSupprimer",
                           "actionRetablir", "actionDeplacer", "actionReconstruire", "actionProprietesMasse"}) {
    actions_[name]->setEnabled(doc && !blocked);
  }
  if (page) {
    // Pages in the background keep the state they had; theirs is set once they become current and
    // this runs again.
    page->Tree()->setEnabled(!blocked);
    page->Configurations()->setEnabled(!blocked);
  }
}

void CadWindow::UpdateStatus() {
  auto* page = ActivePage();
  auto sel = page ? page->Document()->GetSelectionMgr() : nullptr;
  QString type, name, component, unit;
  if (page) unit = LengthUnitByCode(page->Document()->GetLengthUnit()).name;
  if (sel && sel->GetSelectedObjectCount() > 0) {
    // The bar describes the object selected last; with three selected, its name is followed by "
    // (3 objets)".
    const int last = sel->GetSelectedObjectCount() - 1;
    type = SelectionTypeName(sel->GetSelectedObjectType(last));
    auto o = sel->GetSelectedObject(last);
    if (auto e = As<Entity>(o)) name = Q(e->ModelName());
    else if (auto f = As<Feature>(o)) name = Q(f->Name());
    else if (auto c = As<Component>(o)) name = Q(c->Name());
    if (auto c = sel->GetSelectedObjectsComponent(last)) component = Q(c->Name());
    if (sel->GetSelectedObjectCount() > 1) name += QString(" (%1 objets)").arg(sel->GetSelectedObjectCount());
  }
  // The labels are written even when the texts are empty, which clears what an earlier selection
  // or a closed document left there.
  status_type_->setText(type);
  status_name_->setText(name);
  status_component_->setText(component);
  status_unit_->setText(unit);
}

void CadWindow::ScheduleRefresh() {
  // Joins bursts of events: ten changes in a row lead to one RefreshAll, run when control is back
  // in the event loop and the calling add-in or document has finished its work.
  if (refresh_pending_ || exiting_) return;
  refresh_pending_ = true;
  QTimer::singleShot(0, this, [this] { RefreshAll(); });
}

void CadWindow::ShowActiveDocument() {
  auto active = app_->ActiveDoc();
  DocumentPage* page = active ? PageOf(active) : nullptr;
  // An active document without a page leaves the tabs as they are; no page is made here.
  if (!page || documents_->currentWidget() == page) return;
  // Shown, not chosen: the document is active already.
  const QSignalBlocker block(documents_);
  documents_->setCurrentWidget(page);
}

void CadWindow::RefreshAll() {
  // Cleared first, so that a change announced during the refresh itself can schedule another and
  // is not lost.
  refresh_pending_ = false;
  if (exiting_) return;
  // Comes before the rest, because the menus, states and status bar below are worked out from the
  // page on show.
  ShowActiveDocument();
  for (int i = 0; i < documents_->count(); ++i) {
    auto* page = qobject_cast<DocumentPage*>(documents_->widget(i));
    if (!page) continue;
    page->RefreshTree();
    // The add-ins' tabs: their bitmaps, and those the document no longer has go.
    std::set<QWidget*> live;
    for (const auto& tab : page->Document()->GetFeatureManagerTabs()) {
      auto* w = static_cast<QWidget*>(tab->GetWindowHandle());
      live.insert(w);
      const int index = page->Pane()->indexOf(w);
      if (index >= 0 && QFileInfo::exists(Q(tab->GetBitmap()))) page->Pane()->setTabIcon(index, QIcon(Q(tab->GetBitmap())));
    }
    // Goes backwards, as removing tab k shifts those after it, and stops at 1 because tab 0 is the
    // creation tree, which is not an add-in's. The window is deleted separately, since removeTab
    // only takes it out.
    for (int k = page->Pane()->count() - 1; k >= 1; --k) {
      QWidget* w = page->Pane()->widget(k);
      if (!live.count(w)) {
        page->Pane()->removeTab(k);
        w->deleteLater();
      }
    }
    page->View()->Redraw();
  }
  RebuildAddinFrame();
  UpdateStates();
  UpdateStatus();
}

// The light form of a refresh: it asks for the commands' states again without rebuilding trees,
// menus or toolbars.
void CadWindow::RefreshCommandStates() {
  if (exiting_) return;
  UpdateAddinStates();
  UpdateStates();
}

std::string CadWindow::DumpMenus() const {
  std::ostringstream out;
  auto walk = [&](const QMenu* menu, const std::string& prefix, auto& self) -> void {
    // Sends the signal a menu gives on opening, so that the states listed are those a user would
    // see at this moment. The cast is needed because a signal cannot be emitted on a const object.
    emit const_cast<QMenu*>(menu)->aboutToShow();
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      const std::string path = prefix + ">" + Plain(a->text());
      if (a->menu()) {
        self(a->menu(), path, self);
        continue;
      }
      // Gives one line per command, such as "Fichier>Nouveau", with " [grisé]" added when
      // disabled; submenus lengthen the path and separators are left out.
      out << path << (a->isEnabled() ? "" : " [grisé]") << "\n";
    }
  };
  for (QAction* top : menuBar()->actions()) {
    if (top->menu()) walk(top->menu(), Plain(top->text()), walk);
  }
  for (const auto& bar : addin_toolbars_) {
    if (!bar) continue;
    for (QAction* a : bar->actions()) {
      if (a->isSeparator()) continue;
      out << "[" << bar->windowTitle().toStdString() << "]>" << Plain(a->text()) << (a->isEnabled() ? "" : " [grisé]") << "\n";
    }
  }
  return out.str();
}

void CadWindow::SetViewSize(int width, int height) {
  // Remembered as well as applied, because EnsurePage gives it to the pages opened later.
  view_size_ = QSize(width, height);
  if (!isVisible()) show();
  for (int i = 0; i < documents_->count(); ++i) {
    if (auto* page = qobject_cast<DocumentPage*>(documents_->widget(i))) page->ViewArea()->setFixedSize(view_size_);
  }
  adjustSize();
  // Lets the resize and layout events run before returning, so a caller that then picks or takes
  // an image works at the new size.
  QApplication::processEvents();
}

// ---- tree commands -------------------------------------------------------------------------

std::string CadWindow::CurrentComponentName() const {
  auto* page = ActivePage();
  if (!page) return {};
  // The tree's current item wins when it is a component; otherwise the first selected object
  // decides, by the component it belongs to or by being one itself. Empty when neither gives a
  // name.
  if (auto* item = page->Tree()->currentItem()) {
    if (item->data(0, kRoleType).toString() == kFeatureComponent) return item->data(0, kRoleName).toString().toStdString();
  }
  auto sel = page->Document()->GetSelectionMgr();
  if (sel && sel->GetSelectedObjectCount() > 0) {
    if (auto c = sel->GetSelectedObjectsComponent(0)) return c->Name();
    if (auto c = As<Component>(sel->GetSelectedObject(0))) return c->Name();
  }
  return {};
}

// Carries the tree's selection into the document. The first item that is taken replaces the old
// selection, as append is then false, and the following ones are added to it.
void CadWindow::OnTreeSelection(DocumentPage* page) {
  auto doc = page->Document();
  bool first = true;
  for (auto* item : page->Tree()->selectedItems()) {
    const std::string name = item->data(0, kRoleName).toString().toStdString();
    if (item->parent() && item->data(0, kRoleType).toString() == kFeatureSketch) {
      // The full name reads like "Esquisse1@Piece-1@Assemblage1". If it is not accepted, first
      // stays true, so the next item still replaces the old selection.
      if (doc->SelectByID(name + "@" + doc->GetTitle(), kSelectWordSketch, 0, 0, 0, !first, 0)) first = false;
    } else if (auto f = doc->FeatureByName(name)) {
      f->Select(!first, 0);
      first = false;
    }
  }
}

bool CadWindow::SetHidden(const std::string& component, bool hidden) {
  auto* page = ActivePage();
  // The block is tested here as well as in the menu states, since this can be called without the
  // menu. The refresh follows in any case, so the tree shows what the document really holds.
  const bool ok = page && page->Document()->GetUserInterfaceBlock() != 2 && HideComponent(page->Document(), component, hidden);
  RefreshAll();
  return ok;
}

bool CadWindow::SetSuppressed(const std::string& component, bool suppressed) {
  auto* page = ActivePage();
  const bool ok =
      page && page->Document()->GetUserInterfaceBlock() != 2 && SuppressComponent(page->Document(), component, suppressed);
  RefreshAll();
  return ok;
}

bool CadWindow::RenameItem(const std::string& old_name, const std::string& new_name, std::string* error) {
  auto* page = ActivePage();
  if (!page || page->Document()->GetUserInterfaceBlock() == 2) {
    // The refusal under a block goes only to the caller; a rename the document itself turns down
    // is also shown to the user.
    if (error) *error = "no document takes a rename now";
    return false;
  }
  std::string why;
  const bool ok = RenameFeature(page->Document(), old_name, new_name, &why);
  if (!ok) {
    Tell("Impossible de renommer \"" + old_name + "\" en \"" + new_name + "\" : " + why + ".");
    if (error) *error = "cannot rename " + old_name + ": " + why;
  }
  RefreshAll();
  return ok;
}

bool CadWindow::MoveComponent(const std::string& component, double dx, double dy, double dz, double rz_degrees) {
  auto* page = ActivePage();
  if (!page || page->Document()->GetUserInterfaceBlock() == 2) return false;
  auto c = FindComponentByPath(page->Document(), component);
  if (!c) return false;
  // The distances come in the document's unit and placements are in metres: in millimetres, a dx
  // of 10 becomes 0.01.
  const double f = LengthUnitByCode(page->Document()->GetLengthUnit()).to_metres;
  const double a = rz_degrees * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
  // Turned about z through its own origin, then moved.
  const Placement p = c->GetPlacement();
  Placement turn = IdentityPlacement();
  // The first nine numbers are the rotation, with each axis's image in a group of three, and the
  // last three the shift. This makes x' = ca*x - sa*y and y' = sa*x + ca*y.
  turn[0] = ca, turn[1] = sa, turn[3] = -sa, turn[4] = ca;
  const Vec3 o = PlacementOrigin(p);
  // The shift brings the component's origin back to where the turn took it from, then adds the
  // move. With the origin at (1, 0) and 90 degrees, the turn sends it to (0, 1); the shift of (1,
  // -1) returns it to (1, 0).
  turn[9] = o[0] - (ca * o[0] - sa * o[1]) + dx * f;
  turn[10] = o[1] - (sa * o[0] + ca * o[1]) + dy * f;
  // A turn about z leaves heights unchanged, so only the move itself counts here.
  turn[11] = dz * f;
  const bool ok = UserMoveComponent(page->Document(), component, ComposePlacements(turn, p));
  RefreshAll();
  return ok;
}

bool CadWindow::ShowConfiguration(const std::string& name) {
  auto* page = ActivePage();
  if (!page || page->Document()->GetUserInterfaceBlock() == 2) return false;
  auto active = page->Document()->GetActiveConfiguration();
  // Asking for the configuration already active succeeds without touching the document or
  // scheduling a refresh.
  if (active && active->GetName() == name) return true;
  const bool ok = page->Document()->ShowConfiguration(name);
  // Deferred, because this is usually called from the configuration box's own signal, and an
  // immediate refresh would empty and refill that box while it is still emitting.
  ScheduleRefresh();
  return ok;
}

bool CadWindow::RebuildActive() {
  auto* page = ActivePage();
  const bool ok = page && page->Document()->GetUserInterfaceBlock() != 2 && Rebuild(page->Document());
  RefreshAll();
  return ok;
}

int CadWindow::DeleteSelection() {
  auto* page = ActivePage();
  if (!page || page->Document()->GetUserInterfaceBlock() == 2) return 0;
  // The count comes from the document and is 0 when nothing was deleted; the refresh is made
  // either way.
  const int n = page->Document()->DeleteSelection();
  RefreshAll();
  return n;
}

bool CadWindow::ClickView(double x, double y, bool append) {
  auto* page = ActivePage();
  if (!page) return false;
  auto doc = page->Document();
  const Pick pick = page->View()->PickPixel(x, y);
  bool taken = false;
  if (!pick.entity) {
    // A click on empty space clears the selection, but with Ctrl held it leaves it alone, so a
    // missed click does not lose what was gathered.
    if (!append) UserClearSelection(doc);
  } else if (pick.selection_type == kSelExtSketchSegment || pick.selection_type == kSelExtSketchPoint) {
    // Sketch items are taken by name, as the sketch's own items.
    std::string word, item;
    std::shared_ptr<Sketch> sketch;
    if (auto seg = As<SketchSegment>(pick.entity)) {
      sketch = seg->GetSketch();
      // Builds the item's name from its kind and the second number of its identifier, such as
      // "Ligne3" or "Arc5".
      item = (seg->GetSegmentType() == kSegArc ? "Arc" : "Ligne") + std::to_string(seg->GetID()[1]);
      word = kSelectWordSketchSegment;
    } else if (auto pt = As<SketchPoint>(pick.entity)) {
      sketch = pt->GetSketch();
      item = "Point" + std::to_string(pt->GetID()[1]);
      word = kSelectWordSketchPoint;
    }
    // A sketch item is taken only with both its sketch and its component known, as the name needs
    // both: "Ligne3@Esquisse1@Piece-1@Assemblage1". Otherwise nothing is selected and the result
    // is false.
    if (sketch && pick.component) {
      taken = doc->SelectByID(item + "@" + sketch->Name() + "@" + pick.component->Name() + "@" + doc->GetTitle(), word, 0,
                              0, 0, append, 0);
    }
  } else {
    taken = pick.entity->Select(append, 0);
  }
  RefreshAll();
  return taken;
}

}  // namespace tvk::cadhost

// The in-memory model behind the CAD interfaces: documents opened from text, lookups by
// component path, and the definition a document would be saved as.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cad/definition.h"
#include "platform/cad/interfaces.h"
#include "platform/cad/mate_check.h"

namespace tvk::cad {

/// Opens a document from the text of an assembly file, as Application::OpenDoc opens a file:
/// on failure null, the reason in *error, the application's documents untouched. The
/// document has no path until saved with SaveAs. Null for an application of another
/// implementation.
std::shared_ptr<ModelDoc> OpenDocumentText(const std::shared_ptr<Application>& app, const std::string& text,
                                           const std::string& title, std::string* error);

/// What opening a document changed in it, one sentence a line, for its user: an assembly file
/// whose STEP file changed since it was saved (components, mates and markers dropped or
/// added). Empty for most documents.
std::vector<std::string> OpenNotices(const std::shared_ptr<ModelDoc>& doc);

/// A component by its CAD path below the root of the active configuration ("Sub-1/Pin-3"):
/// each piece is matched against the part of a child's name after its last "/"; a leading
/// "/" is ignored. Null when any piece names no child.
std::shared_ptr<Component> FindComponentByPath(const std::shared_ptr<ModelDoc>& doc, const std::string& path);
std::shared_ptr<Component> FindChildComponent(const std::shared_ptr<Component>& parent, const std::string& path);

/// The definition a document would be saved as now (components where they stand now,
/// configurations, curves, attributes and streams included); nothing for a document of
/// another implementation.
std::optional<DocumentDef> CurrentDefinition(const std::shared_ptr<ModelDoc>& doc);

/// What a user does in the CAD window, as the in-memory model takes it. Each is a rebuild:
/// it raises the document's update stamp (a move by the API, Component::SetPlacement, does
/// not). Each that changes what the file keeps (a suppression, a rename, a move, a component
/// hidden or shown, a deletion, another active configuration) marks the document modified,
/// so that closing it asks to save. False, and nothing changes, for a document of another
/// implementation, an unknown name or an invalid value.
/// Suppresses or restores a component (by CAD path) in the active configuration.
bool SuppressComponent(const std::shared_ptr<ModelDoc>& doc, const std::string& path, bool suppressed);
/// Renames a mate, an entity marker's feature or a top-level component that has no
/// components of its own (the mates that name it follow); the new name must be free and be one
/// the file's reader takes (NameRefusal, ComponentNameRefusal for a component), so that the
/// document always opens again. The document hears 19 (2, old name, new name). False with the
/// reason in *why.
bool RenameFeature(const std::shared_ptr<ModelDoc>& doc, const std::string& old_name, const std::string& new_name,
                   std::string* why = nullptr);
/// Adds mates to an assembly's mate group, as the user's mate command does (a rebuild): they
/// are saved with it. False with the reason in *why, and nothing added, when a name is taken
/// or refused or an entity cannot be found.
bool AddMates(const std::shared_ptr<ModelDoc>& doc, const std::vector<MateDef>& mates, std::string* why = nullptr);
/// Moves a component as the user drags it: the move, then a rebuild.
bool UserMoveComponent(const std::shared_ptr<ModelDoc>& doc, const std::string& path, const Placement& placement);
/// Hides or shows a component in the active configuration: no rebuild, a repaint.
bool HideComponent(const std::shared_ptr<ModelDoc>& doc, const std::string& path, bool hidden);
/// A click on nothing: the selection empties, and the document hears 5 when it held anything.
bool UserClearSelection(const std::shared_ptr<ModelDoc>& doc);
/// The program is closing: the application's sinks hear 3 (an add-in ends its work there,
/// before its library is unloaded).
bool NotifyApplicationClosing(const std::shared_ptr<Application>& app);
/// The rebuild command.
bool Rebuild(const std::shared_ptr<ModelDoc>& doc);
/// Rebuilds since the document was opened (what its view reports as value 2).
std::int64_t RebuildCount(const std::shared_ptr<ModelDoc>& doc);
/// A repaint of the document's view: the view's sinks hear 5 only when the caller draws
/// with a GL context (any non-null pointer; the in-memory model never touches it). False for
/// a document without a view.
bool RepaintView(const std::shared_ptr<ModelDoc>& doc, const void* gl_context);

/// Where the in-memory application's FeatureManager tabs get their windows: called with the
/// document and the tab's title when a tab is created. With none set (the default), tabs
/// have no window. False for an application of another implementation.
using TabWindowFactory = std::function<void*(const std::shared_ptr<ModelDoc>& doc, const std::string& title)>;
bool SetTabWindowFactory(const std::shared_ptr<Application>& app, TabWindowFactory factory);

/// Who unloads add-ins for the application (Application::UnloadAddIn answers what it
/// answers): the program that loaded them. With none set (the default) no add-in is loaded
/// here and every file answers 1. False for an application of another implementation.
using AddinUnloader = std::function<int(const std::string& file)>;
bool SetAddinUnloader(const std::shared_ptr<Application>& app, AddinUnloader unloader);

/// What a program that draws the documents lends their views: the view's window
/// (ModelView::GetWindowHandle), its image (ModelView::imageDib) and a repaint request, made by
/// ModelView::GraphicsRedraw, ModelDoc::GraphicsRedraw and every component move. Any may be
/// left empty; with none set (the default) views have no window and no image.
struct ViewHost {
  std::function<void*(const std::shared_ptr<ModelDoc>&)> window;
  std::function<std::vector<std::uint8_t>(const std::shared_ptr<ModelDoc>&)> image;
  std::function<void(const std::shared_ptr<ModelDoc>&)> redraw;
  /// Brings a tab window the factory gave forward in the document's pane; false when it cannot.
  std::function<bool(const std::shared_ptr<ModelDoc>&, void* tab_window)> show_tab;
};
bool SetViewHost(const std::shared_ptr<Application>& app, ViewHost host);

}  // namespace tvk::cad

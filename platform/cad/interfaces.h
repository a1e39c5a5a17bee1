// Abstract interfaces of the CAD system by role: application, documents, configurations,
// components, features, mates, entities and their geometry, selection, attributes, streams.
#pragma once

// Conventions shared by every interface here:
// - Objects are handed out as std::shared_ptr. One entity (face, edge, vertex, feature,
//   component, ...) is one object for its document's life, whatever route reached it, so
//   callers may key maps by the pointer.
// - A call that fails answers null, false or 0 and never throws.
// - Lengths are in metres and angles in radians. Entity queries answer in the coordinates
//   of the entity's component (its part's own coordinates); Component::GetPlacement maps
//   them into the assembly. One exception: mate values (Mate::GetValue) are in the document's
//   length unit, as the CAD system reports them.
// - A placement is 16 doubles: rotation a0..a8 (column by column: a point p goes to
//   p.x (a0,a1,a2) + p.y (a3,a4,a5) + p.z (a6,a7,a8) + (a9,a10,a11)), translation a9..a11,
//   a scale a12 that is kept but never applied, and a13..a15, always 0.
// - To ask an object for another interface, use As<T>(object): null when it has none.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cad/codes.h"

namespace tvk::cad {

using Vec3 = std::array<double, 3>;
using Placement = std::array<double, 16>;
using Appearance = std::array<double, kAppearanceCount>;

class Object;
class Application;
class ModelDoc;
class PartDoc;
class AssemblyDoc;
class ModelView;
class FeatureManagerTab;
class Configuration;
class Component;
class Feature;
class Mate;
class MateEntity;
class Entity;
class Face;
class Edge;
class Vertex;
class Body;
class Surface;
class Curve;
class Sketch;
class SketchSegment;
class SketchPoint;
class RefPlane;
class RefAxis;
class SelectionMgr;
class Attribute;
class AttributeDef;
class Stream;
class MassProperty;
class MathUtility;
class MathTransform;
class MathPoint;
class MathVector;

/// Root of every CAD object; asking for another interface is a dynamic cast (As<T>).
class Object {
 public:
  virtual ~Object();
};

template <class T, class U>
std::shared_ptr<T> As(const std::shared_ptr<U>& object) {
  return std::dynamic_pointer_cast<T>(object);
}

/// The CAD application: revision, open documents, attribute definitions, math utility,
/// user preferences.
class Application : public virtual Object {
 public:
  ~Application() override;
  /// Revision text, "20.0.0" unless set.
  virtual std::string RevisionNumber() const = 0;
  virtual void SetRevisionNumber(const std::string& revision) = 0;
  /// Build date code, "2012/01/10" unless set.
  virtual std::string DateCode() const = 0;
  virtual void SetDateCode(const std::string& code) = 0;
  /// The active document; null when none is open.
  virtual std::shared_ptr<ModelDoc> ActiveDoc() const = 0;
  /// Makes an open document the active one; false when it is not open here.
  virtual bool ActivateDoc(const std::shared_ptr<ModelDoc>& doc) = 0;
  /// Every open document, in opening order.
  virtual std::vector<std::shared_ptr<ModelDoc>> Documents() const = 0;
  /// Opens an assembly or part file and makes it active. On failure answers null, leaves the
  /// open documents untouched and puts the reason (with its key path) into *error.
  virtual std::shared_ptr<ModelDoc> OpenDoc(const std::string& path, std::string* error) = 0;
  /// A new empty document of the given type (1 part, 2 assembly), made active; null for other
  /// types.
  virtual std::shared_ptr<ModelDoc> NewDocument(int type, const std::string& title) = 0;
  /// Closes an open document; false when it is not open here.
  virtual bool CloseDoc(const std::shared_ptr<ModelDoc>& doc) = 0;
  /// A new attribute definition named `name`, not yet registered; null for an empty name.
  virtual std::shared_ptr<AttributeDef> DefineAttribute(const std::string& name) = 0;
  /// The factory of points, vectors and transforms.
  virtual std::shared_ptr<MathUtility> GetMathUtility() = 0;
  /// User preference toggles by number; unknown ones read false.
  virtual bool GetUserPreferenceToggle(int preference) const = 0;
  virtual void SetUserPreferenceToggle(int preference, bool value) = 0;

  // The CAD frame: an add-in's menus and toolbar, kept per document type (1 part,
  // 2 assembly, 3 drawing). A callback string is "module@Callback@UpdateCallback, hint"; the
  // update callback may be left out ("module@Callback, hint"), and a separator has no text
  // and no callback.
  /// Adds a menu: "&Torvik" at the top, or a sub-menu named by its path "&Sub@&Torvik" (each
  /// step a menu already added). Position -1 is the end. False for an empty or known path or
  /// a missing parent.
  virtual bool AddMenu(int doc_type, const std::string& path, int position) = 0;
  /// Adds an item to a menu (by path); false when the menu is unknown or the callback string
  /// is malformed.
  virtual bool AddMenuItem(int doc_type, const std::string& menu_path, const std::string& text, int position,
                           const std::string& callback) = 0;
  /// Removes a menu with its sub-menus and items; false when unknown.
  virtual bool RemoveMenu(int doc_type, const std::string& path) = 0;
  /// Creates a toolbar for the document types of a mask (bit 2 part, 4 assembly, 8 drawing);
  /// answers its identifier (above 0), or 0.
  virtual int AddToolbar(const std::string& module, const std::string& title, int position, int doc_type_mask) = 0;
  /// Adds a button (image index, "Callback@UpdateCallback,hint" or "Callback,hint", the hint
  /// a tooltip, a line break and a short text; empty for a separator); false for an unknown
  /// toolbar or a malformed string.
  virtual bool AddToolbarCommand(const std::string& module, int toolbar, int image, const std::string& callback) = 0;
  virtual bool RemoveToolbar(const std::string& module, int toolbar) = 0;
  /// AddToolbar with the toolbar's two image strips: image files holding the buttons'
  /// small (16 x 15) and large (22 x 22) images side by side, in image-index order. A frame
  /// that shows no images ignores them.
  virtual int AddToolbarWithBitmaps(const std::string& module, const std::string& title,
                                    const std::string& small_bitmap, const std::string& large_bitmap, int position,
                                    int doc_type_mask);

  /// Unloads the add-in the program loaded from `file` (one file is one add-in, however its
  /// path is written), as its user would switch it off: its library is closed, and the add-in
  /// ends there as any library ends when unloaded (it lets go of the CAD objects, menus,
  /// toolbars and sinks it holds). Answers 0 when it is unloaded; 1 when no add-in of that
  /// file is loaded here; 2 when its code is running now (it is starting, or a callback of its
  /// runs), so an add-in never unloads itself; 3 when its library was closed but stays in the
  /// process (another holder keeps it), the add-in's menus then being left to it.
  virtual int UnloadAddIn(const std::string& file) = 0;
};

/// One menu item or toolbar button of the frame, its callback string parsed.
struct FrameCommand {
  std::string menu;       // the menu's path; empty for a toolbar button
  std::string text;       // empty for a separator or a button
  int image = -1;         // buttons: image index
  std::string module, callback, update, hint;
  int toolbar = 0;        // buttons: the toolbar's identifier
};

/// One toolbar of the frame: its module, title and document-type mask (bit 2 part, 4
/// assembly, 8 drawing); a removed toolbar keeps its place with an empty module.
struct FrameToolbar {
  int id = 0;
  std::string module, title;
  int doc_type_mask = 0;
  std::string small_bitmap, large_bitmap;  // image strips; empty when none was given
};

/// The frame's contents as a test reads them: menus in order (each with its document type and
/// path) and commands in order.
class FrameContents : public virtual Object {
 public:
  ~FrameContents() override;
  virtual std::vector<std::pair<int, std::string>> Menus() const = 0;
  virtual std::vector<FrameCommand> MenuItems(int doc_type) const = 0;
  virtual std::vector<FrameCommand> ToolbarCommands() const = 0;
  /// The toolbars in creation order; none unless the implementation keeps them.
  virtual std::vector<FrameToolbar> Toolbars() const;
};

/// One document: a part (type 1) or an assembly (type 2), or the model of a component seen
/// through that component (its entities then report that component).
class ModelDoc : public virtual Object {
 public:
  ~ModelDoc() override;
  virtual int GetType() const = 0;
  /// File name without folder, with its extension ("four-bar.tvkasm"); for a document that was
  /// never saved, the title it was created with.
  virtual std::string GetTitle() const = 0;
  /// Full path of the file, absolute (a relative path given to `OpenDoc` or `SaveAs` is taken
  /// from the current folder); empty when never saved.
  virtual std::string GetPathName() const = 0;
  /// The files the document was read from besides its own, absolute: the STEP design its parts
  /// come from and the files that design keeps parts in; none for a document of its own.
  virtual std::vector<std::string> GetSourceFiles() const { return {}; }
  /// Length unit code (LengthUnit).
  virtual int GetLengthUnit() const = 0;
  virtual void SetLengthUnit(int unit) = 0;
  /// A number that grows with every rebuild of the model: a suppression, a configuration
  /// change, a unit change. Moving a component, selecting, markers and streams leave it.
  virtual std::int64_t GetUpdateStamp() const = 0;
  /// Tessellation quality of the faces, 1 (coarse) to 100 (fine): a whole turn of a curved
  /// face or of a circle gets 8 + ceil(1.2 q) segments. 20 (32 segments) unless set; a
  /// component's model answers its document's.
  virtual int GetTessellationQuality() const = 0;
  /// False outside 1..100, and nothing changes.
  virtual bool SetTessellationQuality(int quality) = 0;
  /// The document-level appearance; false when not given.
  virtual bool GetAppearance(Appearance& values) const = 0;
  /// The component through which this model was reached (Component::GetModelDoc); null for
  /// the document itself.
  virtual std::shared_ptr<Component> GetOwnerComponent() const = 0;

  /// Top-level features in tree order: reference planes, axes and sketches; then for a part
  /// one "Body" feature per body, for an assembly one "Reference" feature per top-level
  /// component and the "MateGroup"; then the curves through points ("CurveInFile"); last
  /// the "Attribute" features of entity markers, in creation order.
  virtual std::vector<std::shared_ptr<Feature>> GetFeatures() const = 0;
  /// A top-level feature (or a mate under the mate group) by exact name; null when none.
  virtual std::shared_ptr<Feature> FeatureByName(const std::string& name) const = 0;

  /// Configuration names in file order.
  virtual std::vector<std::string> GetConfigurationNames() const = 0;
  virtual std::shared_ptr<Configuration> GetActiveConfiguration() const = 0;
  virtual std::shared_ptr<Configuration> GetConfiguration(const std::string& name) const = 0;
  /// Activates a configuration; false when there is none of that name.
  virtual bool ShowConfiguration(const std::string& name) = 0;

  /// Solid bodies of a part document or of a component's part (none for an assembly).
  virtual std::vector<std::shared_ptr<Body>> GetBodies() const = 0;
  /// An entity of a part (or of a component's model) by the name its generator gave
  /// ("hole_a", "top", "hole_a_top"), a reference plane, axis or sketch by its name, a sketch
  /// item by sketch and identifier ("Esquisse1/3"); null when none.
  virtual std::shared_ptr<Entity> EntityByName(const std::string& name) const = 0;

  virtual std::shared_ptr<SelectionMgr> GetSelectionMgr() = 0;
  virtual void ClearSelection() = 0;
  /// Selects an object by name and type word ("MATE", "ATTRIBUTE", "COMPONENT",
  /// "EXTSKETCHSEGMENT", "EXTSKETCHPOINT", "PLANE", "AXIS", "SKETCH"); the point is ignored.
  /// Sketch items are named "Ligne3@Esquisse1@Comp-1@title" (kind word and identifier,
  /// sketch, component path with "/" steps, document title). False when nothing matches.
  virtual bool SelectByID(const std::string& name, const std::string& type_word, double x,
                          double y, double z, bool append, int mark) = 0;
  /// Deletes the selected attribute features; answers how many were deleted.
  virtual int DeleteSelection() = 0;

  /// Opens a named stream, for writing (truncated to 0 bytes) or reading; null for reading a
  /// stream that does not exist or for an empty name.
  virtual std::shared_ptr<Stream> OpenStream(const std::string& name, bool for_writing) = 0;
  /// Ends the use of a stream name; always allowed.
  virtual void ReleaseStream(const std::string& name) = 0;
  virtual std::vector<std::string> GetStreamNames() const = 0;

  /// Mass properties of the model (of the active configuration), in model coordinates. A part
  /// whose file gives its mass properties answers them; else they are computed from its
  /// bodies and its density.
  virtual std::shared_ptr<MassProperty> CreateMassProperty() = 0;
  /// Minimum distance between two faces, edges or vertices of this document, and the nearest
  /// point of each, in assembly coordinates (the document's own for a part), to 1e-9 m. False
  /// for other entities or entities of another document.
  virtual bool GetMinimumDistance(const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b,
                                  double& distance, Vec3& point_a, Vec3& point_b) const = 0;
  /// Axis-aligned box of the model: option 0 solid geometry, 2 also reference geometry and
  /// sketches. xmin, ymin, zmin, xmax, ymax, zmax; false when there is no geometry.
  virtual bool GetBox(int option, std::array<double, 6>& box) const = 0;

  /// Redraw requests and modification notices (recorded; the in-memory model draws nothing).
  virtual void GraphicsRedraw() = 0;
  virtual void SetModified() = 0;
  virtual bool IsModified() const = 0;

  /// Saves to the file the document was opened from (or last saved to); false on failure
  /// with the reason in *error. SaveAs changes the path.
  virtual bool Save(std::string* error) = 0;
  virtual bool SaveAs(const std::string& path, std::string* error) = 0;

  // A curve through XYZ points, as a CAD file of points would be inserted: begun, each point
  // added in the document's coordinates (metres), ended. The end makes a feature
  // "CurveInFile" named "Courbe1", "Courbe2"... (the first number no feature has), whose
  // specific feature is a ReferenceCurve; the document is then modified and hears 11 (the
  // feature's name). A component's model and a closed document refuse every call.
  /// Starts a curve, dropping one begun and not ended.
  virtual bool InsertCurveFileBegin();
  /// Adds a point to the curve begun; a point that is not finite, or one past the most a
  /// file holds (kMaxCurvePoints, definition.h), is refused and spoils the curve, which its
  /// end then refuses.
  virtual bool InsertCurveFilePoint(double x, double y, double z);
  /// Ends the curve begun and adds its feature; false, and the curve dropped, when it has
  /// fewer than two points or was spoiled; false when none was begun.
  virtual bool InsertCurveFileEnd();

  /// The view that shows the document: every open document has one from the moment it is
  /// opened or created until it is closed; null for a component's model and once closed.
  virtual std::shared_ptr<ModelView> GetActiveView() const = 0;

  // The model view manager's calls: the add-ins' tabs of the FeatureManager pane.
  /// Creates a tab showing a bitmap file and a title in a pane (1, the FeatureManager pane);
  /// null for a component's model or a document already closed.
  virtual std::shared_ptr<FeatureManagerTab> CreateFeatureManagerTab(const std::string& bitmap,
                                                                     const std::string& title, int pane) = 0;
  /// Removes a tab of this document (it fires its 3 first); false when it is not one.
  virtual bool RemoveFeatureManagerTab(const std::shared_ptr<FeatureManagerTab>& tab) = 0;
  /// The document's tabs in creation order.
  virtual std::vector<std::shared_ptr<FeatureManagerTab>> GetFeatureManagerTabs() const = 0;
  /// Brings one of this document's tabs forward in its pane, as a click on its title does;
  /// false when it is not one of them or the CAD program shows no pane.
  virtual bool ActivateFeatureManagerTab(const std::shared_ptr<FeatureManagerTab>& tab);

  /// Blocks the document's user interface while an add-in's dialog is open (the add-in asks
  /// for mode 2); false for a mode of 0 or less, when already blocked, or for a component's
  /// model. The in-memory model records the block and refuses no action for it.
  virtual bool BlockUserInterface(int mode) = 0;
  /// Lifts the block; false when there is none.
  virtual bool UnblockUserInterface() = 0;
  /// The mode of the block in force; 0 when the interface is free.
  virtual int GetUserInterfaceBlock() const = 0;
  /// Names the window the block is for (its title), which the CAD program names when it
  /// refuses an action for the block; false while no block is in force. Lifting the block
  /// drops the name.
  virtual bool SetUserInterfaceBlockTitle(const std::string& title) = 0;
  /// The name given to the block in force; empty when none was given or there is no block.
  virtual std::string GetUserInterfaceBlockTitle() const = 0;
};

// The document extension's calls (select by name, streams, mass properties, boxes) are part
// of ModelDoc; the part and assembly roles are asked for with As<PartDoc> / As<AssemblyDoc>.

/// The role of a part document (type 1), or of a component's model that is a part.
class PartDoc : public virtual ModelDoc {
 public:
  ~PartDoc() override;
};

/// The role of an assembly document (type 2), or of a component's model that is a
/// sub-assembly.
class AssemblyDoc : public virtual ModelDoc {
 public:
  ~AssemblyDoc() override;
  /// Its components: the top-level ones in feature-tree order, or every one at any depth
  /// (each followed by its own components); suppressed ones included.
  virtual std::vector<std::shared_ptr<Component>> GetComponents(bool top_level_only) const = 0;
  /// The display update that follows components moved by a program: the view repaints.
  virtual void displayUpdate();
};

/// A view of a document in the CAD window (As<EventSource> hears its events).
class ModelView : public virtual Object {
 public:
  ~ModelView() override;
  /// The view's native window; null when it has none (always, in the in-memory model).
  virtual void* GetWindowHandle() const = 0;
  /// A redraw request (counted; the in-memory model draws nothing and fires nothing).
  virtual void GraphicsRedraw() = 0;
  /// A value of the view by kind: kind 2 is the number of rebuilds of its document since it
  /// was opened; other kinds, or a view whose document is gone, answer 0.
  virtual int viewValue(int kind) const = 0;
  /// The view's image as a device-independent bitmap in Windows layout: a 40-byte header
  /// (width, positive height, 1 plane, 24 bits, no compression, image size), then the rows
  /// bottom-up, blue-green-red, each padded to a multiple of 4 bytes. Empty when the view is
  /// not drawn by a program (the in-memory model alone draws nothing).
  virtual std::vector<std::uint8_t> imageDib();
};

/// A tab of the FeatureManager pane that an add-in created (As<EventSource> hears its
/// events).
class FeatureManagerTab : public virtual Object {
 public:
  ~FeatureManagerTab() override;
  virtual std::string GetTitle() const = 0;
  virtual std::string GetBitmap() const = 0;
  /// The tab's window, where the add-in puts its own; null when the CAD program gave none.
  virtual void* GetWindowHandle() const = 0;
};

/// One configuration of a document.
class Configuration : public virtual Object {
 public:
  ~Configuration() override;
  virtual std::string GetName() const = 0;
  /// The assembly's root component (children: the top-level components); null for a part.
  virtual std::shared_ptr<Component> GetRootComponent() const = 0;
};

/// One placed component (or the root of an assembly). Its state (suppressed, hidden,
/// placement, referenced configuration) is that of the document's active configuration.
class Component : public virtual Object {
 public:
  ~Component() override;
  /// CAD name: base name, hyphen, instance number ("Bielle-1"); a sub-component's is the path
  /// of such names joined by "/" ("Sub-1/Pin-3"); empty for the root.
  virtual std::string Name() const = 0;
  /// Children in the order the CAD system gives them (an assembly's "child_order" when
  /// given); suppressed children included.
  virtual std::vector<std::shared_ptr<Component>> GetChildren() const = 0;
  /// The sub-assembly component holding this one; null for a top-level component or the root.
  virtual std::shared_ptr<Component> GetParent() const = 0;
  virtual bool IsSuppressed() const = 0;
  virtual bool IsHidden() const = 0;
  /// Hides the component or shows it again in the active configuration, as the CAD
  /// window's hide command does: no rebuild, the view repaints; a hidden component (and
  /// everything under it) is neither drawn nor picked. False for the root or when the
  /// implementation cannot.
  virtual bool SetHidden(bool hidden);
  /// Placement in the top assembly (16 values).
  virtual Placement GetPlacement() const = 0;
  /// Moves the component; the rotation must be orthonormal (within 1e-9), else false and
  /// nothing changes. Children move with it.
  virtual bool SetPlacement(const Placement& placement) = 0;
  /// The same from a transform object; false for none.
  virtual bool setTransform(const std::shared_ptr<MathTransform>& transform);
  /// The component's model, bound to this component: its entities report this component.
  /// Null for the root or a suppressed component.
  virtual std::shared_ptr<ModelDoc> GetModelDoc() const = 0;
  /// Name of the model's configuration this component uses.
  virtual std::string GetReferencedConfiguration() const = 0;
  /// The first solid body (null without geometry) and all bodies.
  virtual std::shared_ptr<Body> GetBody() const = 0;
  virtual std::vector<std::shared_ptr<Body>> GetBodies() const = 0;
  /// The component's own appearance; false when not given.
  virtual bool GetAppearance(Appearance& values) const = 0;
  /// Gives the component material values of its own for this session (the document keeps
  /// none), which its appearance then reports; false when it takes none.
  virtual bool SetMaterialValues(const Appearance& values);
  /// Drops the material values given by SetMaterialValues; false when there were none.
  virtual bool RemoveMaterialValues();
  /// Box in assembly coordinates; options as ModelDoc::GetBox.
  virtual bool GetBox(int option, std::array<double, 6>& box) const = 0;
  /// Selects the component.
  virtual bool Select(bool append, int mark) = 0;
};

/// A node of the feature tree. The features of reference planes, axes and sketches also
/// answer as Entity (As<Entity>): selecting a plane, axis or sketch selects its feature.
class Feature : public virtual Object {
 public:
  ~Feature() override;
  virtual std::string Name() const = 0;
  /// "Reference", "MateGroup", "Attribute", "RefPlane", "RefAxis", "ProfileFeature",
  /// "Body", "CurveInFile", or a mate type name ("MateCoincident", ...) under the mate group.
  virtual std::string GetTypeName() const = 0;
  virtual bool IsSuppressed() const = 0;
  /// The object behind the feature: Component, Mate, Attribute, RefPlane, RefAxis, Sketch or
  /// ReferenceCurve; null for a group or a body feature.
  virtual std::shared_ptr<Object> GetSpecificFeature() const = 0;
  /// Sub-features in order (the mates of the mate group).
  virtual std::vector<std::shared_ptr<Feature>> GetSubFeatures() const = 0;
  virtual bool Select(bool append, int mark) = 0;
};

/// A mate between entities of two components.
class Mate : public virtual Object {
 public:
  ~Mate() override;
  virtual int GetType() const = 0;
  virtual int GetEntityCount() const = 0;
  /// Mate entity 0 or 1; null outside.
  virtual std::shared_ptr<MateEntity> GetEntity(int index) const = 0;
  /// Numeric parameter: gear values 0 and 1, rack travel per revolution, screw pitch,
  /// distance, angle (radians). Lengths in the document's unit. 0 outside.
  virtual double GetValue(int index) const = 0;
  virtual int GetValueCount() const = 0;
  /// The boolean some mates carry (gear reversal, flip); false when it has none.
  virtual bool HasFlag() const = 0;
  virtual bool GetFlag() const = 0;
};

/// One side of a mate.
class MateEntity : public virtual Object {
 public:
  ~MateEntity() override;
  virtual std::shared_ptr<Component> GetComponent() const = 0;
  /// The entity mated (face, edge, vertex, reference plane or axis, sketch item).
  virtual std::shared_ptr<Entity> GetReferenceEntity() const = 0;
  /// Element code of the mated geometry.
  virtual int GetReferenceType() const = 0;
  /// The CAD parameters of the mated geometry in assembly coordinates, metres: point (3),
  /// direction (3), radius, second radius or angle (8 values).
  virtual std::vector<double> GetParameters() const = 0;
};

/// Anything that can be selected and marked: faces, edges, vertices, reference planes and
/// axes, sketches and their items.
class Entity : public virtual Object {
 public:
  ~Entity() override;
  /// Selection type of the entity (face 2, edge 1, vertex 3, plane 4, axis 5, sketch 9,
  /// sketch segment 10, sketch point 11).
  virtual int GetSelectionType() const = 0;
  /// The component the entity was reached through; null in a part document.
  virtual std::shared_ptr<Component> GetComponent() const = 0;
  /// The name its generator or its definition gave it.
  virtual std::string ModelName() const = 0;
  /// An attribute of that definition attached to the entity; null when none.
  virtual std::shared_ptr<Attribute> FindAttribute(const std::shared_ptr<AttributeDef>& def,
                                                   int instance) const = 0;
  virtual bool Select(bool append, int mark) = 0;
};

/// A bounded piece of surface.
class Face : public virtual Entity {
 public:
  ~Face() override;
  virtual std::shared_ptr<Surface> GetSurface() const = 0;
  /// True when the face's normal is opposite to its surface's (holes).
  virtual bool IsReversed() const = 0;
  virtual double GetArea() const = 0;
  /// umin, umax, vmin, vmax of the face on its surface. Curved faces cover their whole (u, v)
  /// rectangle.
  virtual std::array<double, 4> GetUVBounds() const = 0;
  virtual std::vector<std::shared_ptr<Edge>> GetEdges() const = 0;
  virtual std::shared_ptr<Body> GetBody() const = 0;
  virtual bool GetAppearance(Appearance& values) const = 0;
  /// Triangles of the face in component coordinates: nine corner coordinates per triangle
  /// appended to `corners`, the face's unit normal at each corner (away from the material)
  /// appended to `normals`, corners counter-clockwise seen from that side. Answers the number
  /// of triangles.
  virtual int GetTessellation(std::vector<double>& corners, std::vector<double>& normals) const = 0;
  /// The point of the face (bounded by its edges) nearest to p, component coordinates: exact
  /// on planes, cylinders, cones, spheres and tori. False for a mesh face or a point that is
  /// not finite.
  virtual bool GetClosestPointOn(const Vec3& p, Vec3& closest) const = 0;
  /// (u, v) of the face's point nearest to p: a point of the face gives its own parameters,
  /// any other point those of the face point nearest to it. False as GetClosestPointOn.
  virtual bool GetParametersAt(const Vec3& p, double& u, double& v) const = 0;
};

/// Analytic or mesh surface. Parameters: plane u, v along its x and y directions; cylinder
/// and cone u = angle about the axis from the x direction, v = distance along the axis;
/// sphere u = longitude, v = latitude; torus u = angle about the axis, v = angle about the
/// tube.
struct SurfaceGeometry {
  SurfaceKind kind = SurfaceKind::kPlane;
  Vec3 origin{};          // plane point, axis origin, sphere or torus centre
  Vec3 axis{0, 0, 1};     // plane normal or axis (unit)
  Vec3 x_dir{1, 0, 0};    // direction of u = 0 (unit, perpendicular to the axis)
  double radius = 0;      // cylinder, sphere; cone radius at the origin; torus major radius
  double radius2 = 0;     // torus minor radius
  double half_angle = 0;  // cone: the radius shrinks by tan(half_angle) per unit along axis
};

class Surface : public virtual Object {
 public:
  ~Surface() override;
  virtual SurfaceKind GetKind() const = 0;
  /// The analytic description; for a mesh, its kind only.
  virtual SurfaceGeometry GetGeometry() const = 0;
  /// Point and unit outward normal at (u, v); false for a mesh.
  virtual bool Evaluate(double u, double v, Vec3& point, Vec3& normal) const = 0;
  /// The same with the first derivatives of the point along u and along v (not normalised).
  virtual bool EvaluateDerivatives(double u, double v, Vec3& point, Vec3& du, Vec3& dv,
                                   Vec3& normal) const = 0;
  /// Triangles of a mesh surface, nine coordinates each; empty for analytic surfaces.
  virtual std::vector<double> GetMeshTriangles() const = 0;
  /// The point of the whole surface nearest to p, its outward normal and its (u, v); false for
  /// a mesh or a point that is not finite.
  virtual bool EvaluateAtPoint(const Vec3& p, Vec3& point, Vec3& normal, double& u, double& v) const = 0;
};

/// The curve under an edge or a sketch segment. Line parameter: distance from the origin
/// along the direction; circle and ellipse parameter: angle about the axis from x_dir (an
/// ellipse's point is origin + radius cos t x_dir + radius2 sin t (direction x x_dir)); other
/// curves: a polyline through their points, parameter 0 at the first point, 1 at the last.
struct CurveGeometry {
  CurveKind kind = CurveKind::kLine;
  Vec3 origin{};       // a point of the line, or the circle or ellipse centre
  Vec3 direction{};    // line direction or circle axis (unit)
  Vec3 x_dir{};        // circle: direction of parameter 0; ellipse: its major axis
  double radius = 0;   // circle radius, ellipse major radius
  double radius2 = 0;  // ellipse minor radius
  std::vector<Vec3> points;  // other curves: points along them, at equal parameter steps
};

class Curve : public virtual Object {
 public:
  ~Curve() override;
  virtual CurveKind GetKind() const = 0;
  virtual CurveGeometry GetGeometry() const = 0;
  virtual Vec3 Evaluate(double t) const = 0;
  virtual double GetLength(double t0, double t1) const = 0;
};

class Edge : public virtual Entity {
 public:
  ~Edge() override;
  virtual std::shared_ptr<Curve> GetCurve() const = 0;
  /// End vertices; null for a closed edge (a whole circle).
  virtual std::shared_ptr<Vertex> GetStartVertex() const = 0;
  virtual std::shared_ptr<Vertex> GetEndVertex() const = 0;
  /// Start and end parameters on the curve.
  virtual std::array<double, 2> GetParams() const = 0;
  virtual Vec3 GetStartPoint() const = 0;
  virtual Vec3 GetEndPoint() const = 0;
  virtual double GetLength() const = 0;
  /// The two faces that meet at the edge.
  virtual std::vector<std::shared_ptr<Face>> GetTwoAdjacentFaces() const = 0;
  /// The point of the edge nearest to p (component coordinates) and its curve parameter;
  /// false for a point that is not finite.
  virtual bool GetClosestPointOn(const Vec3& p, Vec3& closest, double& t) const = 0;
  /// Points along the edge from start to end, ends included: a line gives its two ends, an
  /// arc as many steps as its share of the document's segments a turn.
  virtual std::vector<Vec3> GetTessellation() const = 0;
};

class Vertex : public virtual Entity {
 public:
  ~Vertex() override;
  virtual Vec3 GetPoint() const = 0;
  virtual std::vector<std::shared_ptr<Edge>> GetEdges() const = 0;
};

/// A solid body of a part.
class Body : public virtual Object {
 public:
  ~Body() override;
  virtual std::string Name() const = 0;
  virtual std::vector<std::shared_ptr<Face>> GetFaces() const = 0;
  virtual std::vector<std::shared_ptr<Edge>> GetEdges() const = 0;
  virtual std::vector<std::shared_ptr<Vertex>> GetVertices() const = 0;
  virtual bool GetAppearance(Appearance& values) const = 0;
  /// The component the body was reached through; null in a part document.
  virtual std::shared_ptr<Component> GetComponent() const = 0;
  /// A temporary copy of the body, in the same coordinates, belonging to no document (it has
  /// no faces, edges or vertices to hand out); null when the body is gone.
  virtual std::shared_ptr<Body> Copy() const = 0;
  /// Moves a copy by a transform; false for a body of a document (bodies of documents move
  /// with their components) or a null transform.
  virtual bool ApplyTransform(const std::shared_ptr<MathTransform>& transform) = 0;
  /// A body operation with a tool body. Operation 15901 (interference) answers 1 when the
  /// two bodies share volume (faces that only touch do not count), else 0, and builds no
  /// body; other operations answer -1.
  virtual int Operations(int operation, const std::shared_ptr<Body>& tool) const = 0;
};

/// A curve through points of a document (the specific feature of a "CurveInFile" feature):
/// its points in the document's coordinates, metres, in order.
class ReferenceCurve : public virtual Object {
 public:
  ~ReferenceCurve() override;
  virtual std::vector<Vec3> GetPoints() const = 0;
};

/// A reference plane: T, D, N with the matrix M of rows D, N x D, N and T = -M^T origin, so
/// that origin = -(M T).
class RefPlane : public virtual Entity {
 public:
  ~RefPlane() override;
  virtual void GetTransform(Vec3& t, Vec3& d, Vec3& n) const = 0;
};

/// A reference axis through two points.
class RefAxis : public virtual Entity {
 public:
  ~RefAxis() override;
  virtual void GetPoints(Vec3& a, Vec3& b) const = 0;
};

/// A sketch on a plane of its model.
class Sketch : public virtual Entity {
 public:
  ~Sketch() override;
  virtual std::string Name() const = 0;
  /// Placement that maps the model into the sketch (the inverse of the sketch frame).
  virtual Placement GetModelToSketchTransform() const = 0;
  virtual std::vector<std::shared_ptr<SketchSegment>> GetSegments() const = 0;
  virtual std::vector<std::shared_ptr<SketchPoint>> GetPoints() const = 0;
  /// Lines as records of seven doubles: 0, start (3), end (3), in sketch coordinates.
  virtual std::vector<double> GetLines() const = 0;
};

/// A line or arc of a sketch, in sketch coordinates (z = 0).
class SketchSegment : public virtual Entity {
 public:
  ~SketchSegment() override;
  virtual int GetSegmentType() const = 0;
  virtual std::shared_ptr<Sketch> GetSketch() const = 0;
  /// Identifier pair: (sketch number, item identifier).
  virtual std::array<int, 2> GetID() const = 0;
  virtual Vec3 GetStartPoint() const = 0;
  virtual Vec3 GetEndPoint() const = 0;
  /// Arc centre and normal (0, 0, 1 counter-clockwise, 0, 0, -1 clockwise); line: zeros.
  virtual Vec3 GetCenterPoint() const = 0;
  virtual Vec3 GetNormal() const = 0;
  /// Full circle.
  virtual bool IsCircle() const = 0;
};

class SketchPoint : public virtual Entity {
 public:
  ~SketchPoint() override;
  virtual std::shared_ptr<Sketch> GetSketch() const = 0;
  virtual std::array<int, 2> GetID() const = 0;
  virtual Vec3 GetPoint() const = 0;
};

/// The document's selection, in selection order (index 0 first selected).
class SelectionMgr : public virtual Object {
 public:
  ~SelectionMgr() override;
  virtual int GetSelectedObjectCount() const = 0;
  /// Object at an index (Entity, Component, Feature); null outside.
  virtual std::shared_ptr<Object> GetSelectedObject(int index) const = 0;
  /// Selection type at an index; 0 outside.
  virtual int GetSelectedObjectType(int index) const = 0;
  virtual int GetSelectedObjectMark(int index) const = 0;
  /// The component the object at an index was selected in; null when none.
  virtual std::shared_ptr<Component> GetSelectedObjectsComponent(int index) const = 0;
};

/// One numeric parameter of an attribute.
class AttributeParameter : public virtual Object {
 public:
  ~AttributeParameter() override;
  virtual std::string Name() const = 0;
  virtual double GetDoubleValue() const = 0;
  virtual bool SetDoubleValue(double value) = 0;
};

/// An attribute instance attached to an entity; a feature of type "Attribute" of its
/// document.
class Attribute : public virtual Object {
 public:
  ~Attribute() override;
  virtual std::string Name() const = 0;
  virtual std::string DefinitionName() const = 0;
  /// The entity it is attached to; null when that entity is gone.
  virtual std::shared_ptr<Entity> GetEntity() const = 0;
  virtual std::shared_ptr<AttributeParameter> GetParameter(const std::string& name) const = 0;
  virtual std::shared_ptr<Feature> GetFeature() const = 0;
};

/// A definition of attributes: name and numeric parameters.
class AttributeDef : public virtual Object {
 public:
  ~AttributeDef() override;
  virtual std::string Name() const = 0;
  /// Adds a numeric parameter (type 0) with its default; false after registration, for a
  /// duplicate or an empty name.
  virtual bool AddParameter(const std::string& name, int type, double default_value,
                            int options) = 0;
  /// Registers the definition; instances can be created afterwards.
  virtual bool Register() = 0;
  /// Attaches a new instance named `name` to an entity of `doc` (an assembly or part, the
  /// entity reached in it). Null before registration, for a duplicate feature name, or when
  /// the entity does not belong to the document.
  virtual std::shared_ptr<Attribute> CreateInstance(const std::shared_ptr<ModelDoc>& doc,
                                                    const std::shared_ptr<Entity>& entity,
                                                    const std::string& name, int options,
                                                    int config_option) = 0;
};

/// A named stream inside a document.
class Stream : public virtual Object {
 public:
  ~Stream() override;
  /// Reads up to `count` bytes; answers how many were read.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  /// Writes all bytes at the position (growing the stream); false for a read-only stream.
  virtual bool Write(const void* data, std::size_t count) = 0;
  /// Moves the position; false beyond the end.
  virtual bool Seek(std::uint64_t position) = 0;
  virtual std::uint64_t GetPosition() const = 0;
  virtual std::uint64_t GetSize() const = 0;
};

/// Mass properties of a model. Values are in the coordinate system set last (model
/// coordinates until then).
class MassProperty : public virtual Object {
 public:
  ~MassProperty() override;
  /// Sets the coordinate system the values are expressed in, given by its placement in model
  /// coordinates: the inverse of a component's placement gives assembly coordinates. False
  /// for a null or singular transform.
  virtual bool SetCoordinateSystem(const std::shared_ptr<MathTransform>& transform) = 0;
  virtual double GetMass() const = 0;
  virtual double GetVolume() const = 0;
  virtual double GetSurfaceArea() const = 0;
  virtual Vec3 GetCenterOfMass() const = 0;
  /// Inertia about the centre of mass: Ixx, Iyy, Izz, Ixy, Ixz, Iyz, with Ixy = -integral of
  /// x y dm (the terms of the inertia tensor).
  virtual std::array<double, 6> GetMomentOfInertia() const = 0;
  /// Principal axes, three unit vectors one after the other, by ascending principal moment.
  virtual std::array<double, 9> GetPrincipalAxes() const = 0;
};

/// The factory of math objects.
class MathUtility : public virtual Object {
 public:
  ~MathUtility() override;
  /// A transform from 16 placement values (13 are enough: the rest read 0); null for a null
  /// array or too few values.
  virtual std::shared_ptr<MathTransform> CreateTransform(const double* values,
                                                         std::size_t count) = 0;
  virtual std::shared_ptr<MathPoint> CreatePoint(const double* xyz) = 0;
  virtual std::shared_ptr<MathVector> CreateVector(const double* xyz) = 0;
};

/// A placement: rotation, translation, and a scale that is kept but never applied.
class MathTransform : public virtual Object {
 public:
  ~MathTransform() override;
  /// The 16 values; they end with the scale, then three zeros.
  virtual Placement GetArrayData() const = 0;
  /// The inverse transform; null when the rotation is singular.
  virtual std::shared_ptr<MathTransform> Inverse() const = 0;
  /// This transform after another: p -> this(other(p)).
  virtual std::shared_ptr<MathTransform> Multiply(const MathTransform& other) const = 0;
};

class MathPoint : public virtual Object {
 public:
  ~MathPoint() override;
  virtual Vec3 GetArrayData() const = 0;
  /// The point moved by rotation and translation.
  virtual std::shared_ptr<MathPoint> MultiplyTransform(const MathTransform& transform) const = 0;
};

class MathVector : public virtual Object {
 public:
  ~MathVector() override;
  virtual Vec3 GetArrayData() const = 0;
  virtual double GetLength() const = 0;
  /// The vector turned by the rotation alone.
  virtual std::shared_ptr<MathVector> MultiplyTransform(const MathTransform& transform) const = 0;
  virtual std::shared_ptr<MathVector> Scale(double factor) const = 0;
};

/// One argument of an event: a number, a text or an object, as the event defines.
struct EventArg {
  long number = 0;
  std::string text;
  std::shared_ptr<Object> object;
};

/// A listener to the events of a CAD object. The answer of an event is its result: negative
/// means failure (for event 33 of a document, a refusal of the deletion).
class EventSink {
 public:
  virtual ~EventSink();
  virtual long onEvent(int dispid, const std::vector<EventArg>& args) = 0;
};

/// An object that fires events (As<EventSource> on the application, a document, a view or a
/// FeatureManager tab), to every
/// sink advised, synchronously, in the order the sinks were advised. A sink may unadvise
/// itself or others while an event runs; sinks advised then hear from the next event on.
///
/// The application fires 1 (file name) and then 5 when a document was opened, 2 (document,
/// type) for a new document, 5 when the active document changes. A document fires 8 once
/// opened (load stored data), 6 (file name) then 9 before a save, 7 (new name) then 9 before
/// a save under a new name (the file is written afterwards), 10 (1 when the file was written,
/// 0 when not; file name) once a save whose store was accepted is over, 2 when it is closing, 3 after a
/// rebuild, 5 when its selection changed, 19 (item kind 2, old name, new name) after a
/// rename, 11 (feature name) after a feature was added by the API (a curve through points),
/// 33 before the selection is deleted, 35 when the user moved components. A view
/// fires 5 when it is painted with a GL context (once when its document was opened, after
/// the document's 8) and 6 when it is destroyed; a FeatureManager tab fires 3 (one number
/// argument, 0) when it is destroyed. Closing a document fires its 2, its view's 6, then 3
/// on each of its tabs.
class EventSource : public virtual Object {
 public:
  ~EventSource() override;
  /// False for a null sink or one already advised.
  virtual bool Advise(const std::shared_ptr<EventSink>& sink) = 0;
  /// False for a sink not advised.
  virtual bool Unadvise(const std::shared_ptr<EventSink>& sink) = 0;
};

/// The in-memory CAD application. Each call creates a new, independent one.
std::shared_ptr<Application> CreateApplication();

}  // namespace tvk::cad

// The add-in's static helpers: frames and contact geometry of recognised entities, the wire
// symbols drawn into display lists, picking model objects from the tree's selection into a
// dialog's object list, display units, curve files and study folders.
#pragma once

#include "addin/cad/entity_records.h"
#include "addin/host/displaylist.h"
#include "addin/model/tvkobject.h"
#include "shared/geometry/tvkgeometry.h"

#include <memory>
#include <string>
#include <vector>

class CTvkTable;

namespace tvk::cad {
class Component;
class Object;
}

namespace torvik_10102006 {

/// One end of an element stretched between two components: the entity's record (its kind
/// tells a cylindrical end), the CAD entity, its selection type and the CAD name of its
/// component ("Sub-1/Pin-3"), whose placement brings the entity into assembly coordinates.
struct AttachmentEnd {
  const CTvkEntity* record = nullptr;
  std::shared_ptr<tvk::cad::Object> entity;
  int selectionType = 0;
  std::wstring componentName;
};

/// The object list of a dialog: one row per object, the row's text its name, and the rows
/// selected in the list.
struct CObjectListRows {
  std::vector<std::wstring> rows;
  std::vector<int> selected;
};

class CTvkUtility {
 public:
  // ---- geometry ----
  /// A placement whose Z axis is the direction (X from (0, 1, 0) x d near the global Z
  /// axis, else (0, 0, 1) x d) at the origin; FALSE, untouched, for a null direction.
  static BOOL AxisToMatrix(CTvkVector3d direction, CTvkPoint3d origin, Matrix16& matrix);
  /// The placement of an arrow symbol drawn along X: AxisToMatrix (direction, origin) times
  /// a uniform scale times a turn of -pi/2 about Y, so that X runs along the direction.
  /// FALSE, untouched, for a null direction.
  static BOOL ArrowMatrix(const CTvkVector3d& direction, const CTvkPoint3d& origin, double scale, Matrix16& matrix);
  /// The contact point of two gears with parallel axes; external when both radii are below
  /// the centre distance.
  static BOOL GetParallelCirclesContact(const CTvkEntity& first, const CTvkEntity& second,
                                        double pitchRadius1, double pitchRadius2, CTvkPoint3d& contact,
                                        int& external);
  /// Bevel gears (intersecting axes): radius, distance, contact point and frame.
  static BOOL GetBevelGearContact(const CTvkEntity& first, const CTvkEntity& second, int teeth1,
                                  int teeth2, double& radius, double& distance, CTvkPoint3d& contact,
                                  CTvkMatrix3x3& frame);
  /// Worm and wheel (perpendicular axes): both radii, the contact point and frame.
  static BOOL GetWormGearContact(const CTvkEntity& first, const CTvkEntity& second, int count1,
                                 int count2, double& radius1, double& radius2, double helixAngle,
                                 CTvkPoint3d& contact, CTvkMatrix3x3& frame);
  /// The end points of a spring, damper, jack or belt: each end's point and direction read
  /// in the active assembly (the CAD context's), then a cylindrical end (kind 1) projects
  /// the other end's point onto its axis line. FALSE when an end cannot be read.
  static BOOL GetAttachmentPoints(const AttachmentEnd& first, const AttachmentEnd& second, CTvkPoint3d& point1,
                                  CTvkPoint3d& point2, CTvkVector3d& direction1, CTvkVector3d& direction2);
  /// Appends "\n   O : 0 0 0" and the rows X, Y, Z of the frame, numbers as
  /// CUtility::DoubleToCString writes them; returns text.
  static std::wstring& AppendFrameText(const CTvkMatrix3x3& frame, std::wstring& text);
  /// CUtility::DoubleToCString of x, as a new string.
  static std::wstring Number(double x);
  /// Adds the masses of the leaf components' models below the component; the number of
  /// the component's children.
  static int SumComponentMass(const std::shared_ptr<tvk::cad::Component>& component, double& total);
  /// The centre of mass of the component's model; (0, 0, 0) without a model. Always 0.
  static int GetComponentCenterOfMass(const std::shared_ptr<tvk::cad::Component>& component, double centre[3]);

  // ---- symbols (unit model space; each primitive transformed through the matrix when
  // one is given) ----
  static void DrawCircle(CDisplayList& list, int plane, double x, double y, double z, double radius);
  static void DrawArc(CDisplayList& list, int plane, double x, double y, double z, double radius, double sweep);
  static void DrawAxis(CDisplayList& list, int axis, const Matrix16* matrix);
  static void DrawFrame(CDisplayList& list);
  static void DrawRotationArrow(CDisplayList& list, const Matrix16* matrix);
  static void DrawSphere(CDisplayList& list, const CTvkPoint3d& centre, double radius, int meridians, int parallels);
  static void DrawCone(CDisplayList& list, double halfAngle, const Matrix16* matrix);

  // ---- selection of the tree ----
  /// The last object of the selection that is live, active and of the kind (0: any).
  static CTvkObject* GetLastSelectedObjectOfKind(const std::vector<CTvkObject*>& selection, int kind);
  static CTvkObject* GetLastSelectedObjectOfType(const std::vector<CTvkObject*>& selection, int type);
  /// Puts the selection's last object into the object list: in place of the selected rows,
  /// or appended unless the list is full (then returned without being added). Null when it
  /// is not usable, not of an allowed kind, or already listed.
  static CTvkObject* AddSelectedObjectToList(const std::vector<CTvkObject*>& selection,
                                             std::vector<CTvkObject*>& objects,
                                             const std::vector<unsigned>& allowedKinds, unsigned maxRows,
                                             CObjectListRows& list);
  static CTvkObject* AddSelectedObjectOfKind(const std::vector<CTvkObject*>& selection,
                                             std::vector<CTvkObject*>& objects, unsigned kind, unsigned maxRows,
                                             CObjectListRows& list);

  // ---- tree icons (those of CTvkIconManager, passed on unchanged) ----
  static int GetImage(const CTvkObject* object);
  static int GetSelectedImage(const CTvkObject* object);
  static int GetExpandedImage(const CTvkObject* object);
  static int GetStateImage(const CTvkObject* object);

  // ---- files and units ----
  /// Seeks a curve file that is not found under the document's folder, keeping more and
  /// more of its old folder part ("\\" or "/" separated); replaces the path with the first
  /// candidate that exists (replaced = 1). Message form 0 or 1 names the load, above 1 not.
  static std::wstring& CheckLoadCurveFile(std::wstring& message, int form, const std::wstring& loadName,
                                          const std::wstring& documentFolder, std::wstring& path, int& replaced);
  /// True when the file system finds the path.
  static BOOL FileExists(const std::wstring& path);
  /// The user's display unit of a computation unit ("N" → the symbol of the force's
  /// display unit from the curve manager's settings); a unit of no quantity unchanged.
  static void TranslateUnit(const std::wstring& unit, std::wstring& display);
  /// Replaces "#x" and "#y" in the label by the table's units (its own, or their display
  /// units). Nothing else of the label changes: a "%" stays as it is.
  static void GetTableUnitLabels(std::wstring& label, const CTvkTable& table, BOOL ownUnits);

  // ---- study folders ----
  /// Deletes the folder with its files and sub-folders. A symbolic link is removed as a
  /// link, never followed; what cannot be deleted stays (and so does its folder).
  static void DeleteFolder(const std::wstring& folder);
  /// Appends the full path of every sub-folder whose name begins with "{" and ends with "}";
  /// files and symbolic links are skipped.
  static void ListStudyFolders(const std::wstring& folder, std::vector<std::wstring>& folders);
};

}  // namespace torvik_10102006

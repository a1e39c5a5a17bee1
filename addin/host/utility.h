// The add-in's static helpers: those of the CAD model (`addin/cad/cad_utility.h`) and of the
// model (`addin/services/utility.h`), and those of the tree and the windows: picking model
// objects from the tree's selection into a dialog's object list, tree icons, display units
// and study folders.
#pragma once

#include "addin/model/tvkobject.h"
#include "addin/services/utility.h"

#include <string>
#include <vector>

class CCrbDataStruct;
class CTvkTable;

namespace torvik_10102006 {

/// The object list of a dialog: one row per object, the row's text its name, and the rows
/// selected in the list.
struct CObjectListRows {
  std::vector<std::wstring> rows;
  std::vector<int> selected;
};

/// The add-in's static helpers: those of the CAD model and of the model, and those of the
/// tree and the windows.
class CTvkUtility : public CTvkModelUtility {
 public:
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

  // ---- units ----
  /// The user's display unit of a computation unit ("N" → the symbol of the force's
  /// display unit from the curve manager's settings); a unit of no quantity unchanged.
  static void TranslateUnit(const std::wstring& unit, std::wstring& display);
  /// Replaces "#x" and "#y" in the label by the table's units (its own, or their display
  /// units). Nothing else of the label changes: a "%" stays as it is.
  static void GetTableUnitLabels(std::wstring& label, const CTvkTable& table, BOOL ownUnits);

  // ---- curve files ----
  /// One curve (kind 0x4002) of a curve file's points: window title and title the active
  /// document's title, subtitle its folder, source "Courbe - " and the file's name, the
  /// current study's label, heads "X" and "Y". Null, with the reason in `error`, when the
  /// file cannot be read or holds no point. The caller owns the block.
  static CCrbDataStruct* BuildCurveFileData(const std::wstring& path, std::wstring& error);
  /// The curve file in Curvano's window (modal). TRUE when the window was opened; a file that
  /// cannot be read or holds no point gets a message naming it, and no window.
  static BOOL ShowCurveFile(const std::wstring& path);

  // ---- study folders ----
  /// Deletes the folder with its files and sub-folders. A symbolic link is removed as a
  /// link, never followed; what cannot be deleted stays (and so does its folder).
  static void DeleteFolder(const std::wstring& folder);
  /// Appends the full path of every sub-folder whose name begins with "{" and ends with "}";
  /// files and symbolic links are skipped.
  static void ListStudyFolders(const std::wstring& folder, std::vector<std::wstring>& folders);
};

}  // namespace torvik_10102006

// Name lists: the stored form of a name set (a string array), its conversion to and from
// the in-memory map of names to objects, and binding the names to live objects.
#pragma once

#include "addin/model/tvkobject.h"
#include "shared/geometry/tvkgeometry.h"

#include <string>
#include <vector>

namespace torvik_10102006 {

class CTvkCollection;

/// The stored form of a name set: a count, then the strings.
class CTvkStringArray : public std::vector<std::wstring> {
 public:
  void Serialize(CArchive& ar);
};

/// array = the map's keys in the map's order.
void MapKeysToArray(std::vector<std::wstring>& array, const CNameMap& map);
/// map = every string of the array as a key with no object.
void ArrayToMapKeys(const std::vector<std::wstring>& array, CNameMap& map);
/// Binds every key to the collection's item of that name (without case, inactive items
/// included), or to nothing; leaves the map as it is without a collection.
void ResolveNames(CNameMap& map, CTvkCollection* collection);
/// The same against the current mechanism's collections.
void ResolvePartNames(CNameMap& map);
void ResolveLinkNames(CNameMap& map);
void ResolveLoadNames(CNameMap& map);
void ResolveTrajectoryNames(CNameMap& map);
void ResolveCurveNames(CNameMap& map);

/// Writes a name map as its stored string array, or reads one into the map's keys.
void SerializeNameMap(CArchive& ar, CNameMap& map);

/// printf-style formatting of a wide text ("%ls" for wide strings).
std::wstring FormatW(const wchar_t* format, ...);

/// The add-in's text helpers used by the model's property texts.
class CTvkUtility {
 public:
  /// Appends "\n   O : 0 0 0" and the rows X, Y, Z of the frame, numbers as
  /// CUtility::DoubleToCString writes them; returns text.
  static std::wstring& AppendFrameText(const CTvkMatrix3x3& frame, std::wstring& text);
  /// CUtility::DoubleToCString of x, as a new string.
  static std::wstring Number(double x);
  /// Seeks a curve file that is not found under the document's folder, keeping more and
  /// more of its old folder part ("\\" or "/" separated); replaces the path with the first
  /// candidate that exists (replaced = 1). Message form 0 or 1 names the load, above 1 not.
  static std::wstring& CheckLoadCurveFile(std::wstring& message, int form, const std::wstring& loadName,
                                          const std::wstring& documentFolder, std::wstring& path, int& replaced);
  /// True when the file system finds the path.
  static BOOL FileExists(const std::wstring& path);

  // ---- study folders ----
  /// Deletes the folder with its files and sub-folders. A symbolic link is removed as a
  /// link, never followed; what cannot be deleted stays (and so does its folder).
  static void DeleteFolder(const std::wstring& folder);
  /// Appends the full path of every sub-folder whose name begins with "{" and ends with "}";
  /// files and symbolic links are skipped.
  static void ListStudyFolders(const std::wstring& folder, std::vector<std::wstring>& folders);
};

}  // namespace torvik_10102006

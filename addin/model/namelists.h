// Name lists: the stored form of a name set (a string array), its conversion to and from
// the in-memory map of names to objects, and binding the names to live objects.
#pragma once

#include "addin/model/tvkobject.h"
#include "addin/services/utility.h"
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

}  // namespace torvik_10102006

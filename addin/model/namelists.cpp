// Name lists.
#include "addin/model/namelists.h"

#include "addin/services/model_context.h"
#include "addin/model/mechanism.h"
#include "shared/geometry/tvkgeometry.h"

namespace torvik_10102006 {

void CTvkStringArray::Serialize(CArchive& ar)
{
  SerializeStringArray(ar, *this);
}

void MapKeysToArray(std::vector<std::wstring>& array, const CNameMap& map)
{
  array.clear();
  for (const auto& [name, object] : map) array.push_back(name);
}

// A string occurring twice gives a single key, so the map can hold fewer names than the array.
void ArrayToMapKeys(const std::vector<std::wstring>& array, CNameMap& map)
{
  map.clear();
  for (const std::wstring& name : array) map[name] = CTvkRef();
}

void ResolveNames(CNameMap& map, CTvkCollection* collection)
{
  if (collection == nullptr) return;
  // Each object is overwritten, so a name no longer found loses the binding it had.
  for (auto& [name, object] : map) object = CTvkRef(collection->FindByName(name, TRUE));
}

namespace {
// Shared by the five functions below, which differ only in the collection they pick. The picker is
// called only when there is a current mechanism; without one a null collection goes on and the map
// stays untouched.
template <typename Pick>
void ResolveAgainstCurrent(CNameMap& map, Pick pick)
{
  CMechanism* mechanism = CurrentModelContext().mechanism;
  ResolveNames(map, mechanism != nullptr ? &pick(*mechanism) : nullptr);
}
}  // namespace

void ResolvePartNames(CNameMap& map)
{
  ResolveAgainstCurrent(map, [](CMechanism& m) -> CTvkCollection& { return m.GetParts(); });
}
void ResolveLinkNames(CNameMap& map)
{
  ResolveAgainstCurrent(map, [](CMechanism& m) -> CTvkCollection& { return m.GetLinks(); });
}
void ResolveLoadNames(CNameMap& map)
{
  ResolveAgainstCurrent(map, [](CMechanism& m) -> CTvkCollection& { return m.GetLoads(); });
}
void ResolveTrajectoryNames(CNameMap& map)
{
  ResolveAgainstCurrent(map, [](CMechanism& m) -> CTvkCollection& { return m.GetTrajectories(); });
}
void ResolveCurveNames(CNameMap& map)
{
  ResolveAgainstCurrent(map, [](CMechanism& m) -> CTvkCollection& { return m.GetCurves(); });
}

// Only the names are stored. After a read the previous content is gone and no key has an object
// until one of the Resolve functions has run.
void SerializeNameMap(CArchive& ar, CNameMap& map)
{
  CTvkStringArray names;
  if (ar.IsStoring()) {
    MapKeysToArray(names, map);
    names.Serialize(ar);
  } else {
    names.Serialize(ar);
    ArrayToMapKeys(names, map);
  }
}

}  // namespace torvik_10102006

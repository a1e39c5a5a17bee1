// The scripted assembly: answers the model's questions from values set by hand.
#include "addin/cad/assembly.h"

#include <algorithm>

namespace torvik_10102006 {

// Answers the assembly interface from maps and fields filled beforehand, so a lookup that misses
// returns false or 0 instead of asking a CAD program. The frame finder and the mate, entity and
// point analyses share lastResolved: each overwrites it, and ResultNames reads it back unless
// resultNames is set, so the names must be fetched before the next analysis runs. KeptNames then
// narrows a caller's picks to those names, and InOrderOf puts a kept list into a stored order.
bool ScriptedAssembly::HasComponent(const std::wstring& name)
{
  return components.count(name) != 0;
}

bool ScriptedAssembly::GetComponentPlacement(const std::wstring& name, std::array<double, 16>& placement)
{
  auto it = components.find(name);
  if (it == components.end()) return false;
  placement = it->second.placement;
  return true;
}

bool ScriptedAssembly::SetComponentPlacement(const std::wstring& name, const std::array<double, 16>& placement)
{
  // find, not operator[], which would insert an unknown name and make HasComponent true for it.
  auto it = components.find(name);
  if (it == components.end()) return false;
  it->second.placement = placement;
  ++moveCount;
  return true;
}

std::vector<std::wstring> ScriptedAssembly::GetTopLevelComponentNames()
{
  std::vector<std::wstring> names;
  for (const auto& entry : components) names.push_back(entry.first);
  return names;
}

bool ScriptedAssembly::IsComponentHidden(const std::wstring& name)
{
  auto it = components.find(name);
  // An unknown component reads as not hidden, so false does not prove that it exists.
  return it != components.end() && it->second.hidden;
}

bool ScriptedAssembly::SetComponentHidden(const std::wstring& name, bool hidden)
{
  auto it = components.find(name);
  if (it == components.end()) return false;
  it->second.hidden = hidden;
  return true;
}

bool ScriptedAssembly::GetBoundingBox(int option, std::array<double, 6>& box)
{
  auto it = boxes.find(option);
  if (it == boxes.end()) return false;
  box = it->second;
  return true;
}

int ScriptedAssembly::GetMassProperties(const std::wstring& component, int automatic, double, MassRecord& record)
{
  // Counted before the lookup, so failed queries count too.
  ++massQueries;
  auto it = components.find(component);
  if (it == components.end() || it->second.massQueryFails) return 0;
  // Replaces the whole record, so it must come before the rotation is written. In manual mode the
  // caller's other values stay as they were handed in.
  if (automatic != 0) record = it->second.automatic;
  // Placement values 0 to 8 go to record 21 to 29; placement[4], for instance, lands in
  // record[25].
  for (int i = 0; i < 9; ++i) record[21 + static_cast<std::size_t>(i)] = it->second.placement[static_cast<std::size_t>(i)];
  return 1;
}

bool ScriptedAssembly::NearestPointOnFace(const std::wstring& name, const std::array<double, 3>& point,
                                          std::array<double, 3>& nearest)
{
  const auto found = planeFaces.find(name);
  if (found == planeFaces.end()) return false;
  const auto& plane = found->second;
  double height = 0.0;
  // Signed distance from the plane along its normal, which holds only while the scripted normal
  // has length 1. With plane point (0,0,3), normal (0,0,1) and point (1,2,5) the height is 2 and
  // the nearest point (1,2,3).
  for (int i = 0; i < 3; ++i) height += (point[i] - plane[i]) * plane[3 + i];
  for (int i = 0; i < 3; ++i) nearest[i] = point[i] - height * plane[3 + i];
  return true;
}

std::vector<std::wstring> NamesOfRecords(const std::vector<std::vector<std::wstring>>& perRecord, int records)
{
  std::vector<std::wstring> names;
  // A count beyond the list is cut to its size; zero or less gives no names.
  for (int r = 0; r < records && r < static_cast<int>(perRecord.size()); ++r) {
    for (const std::wstring& name : perRecord[static_cast<std::size_t>(r)]) {
      // The first appearance sets the position: records {a,b} and {b,c} give a, b, c.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

std::vector<std::wstring> KeptNames(const ICadAssembly& assembly, const std::vector<std::wstring>& picked, int records)
{
  // In the order of the results: a two-point analysis's first result is the first part's end.
  std::vector<std::wstring> kept;
  for (const std::wstring& name : assembly.ResultNames(records)) {
    // The second search is needed because ResultNames can repeat a name when it returns
    // lastResolved. Results b, a, b with picks a, b, c keep b, a.
    if (std::find(picked.begin(), picked.end(), name) != picked.end() &&
        std::find(kept.begin(), kept.end(), name) == kept.end())
      kept.push_back(name);
  }
  return kept;
}

// Walks order rather than kept, so a kept name missing from order is dropped: kept {c,a,x} with
// order {a,b,c} gives {a,c}.
std::vector<std::wstring> InOrderOf(const std::vector<std::wstring>& kept, const std::vector<std::wstring>& order)
{
  std::vector<std::wstring> ordered;
  for (const std::wstring& name : order) {
    if (std::find(kept.begin(), kept.end(), name) != kept.end() &&
        std::find(ordered.begin(), ordered.end(), name) == ordered.end())
      ordered.push_back(name);
  }
  return ordered;
}

std::vector<std::wstring> ScriptedAssembly::ResultNames(int records) const
{
  // A set but empty resultNames still wins and gives no names; records has no effect on
  // lastResolved.
  return resultNames ? NamesOfRecords(*resultNames, records) : lastResolved;
}

bool ScriptedAssembly::FindFrame(const std::vector<std::wstring>& names, std::vector<std::uint16_t>& flags,
                                 std::array<double, 12>& result)
{
  bool any = false;
  lastResolved.clear();
  for (std::size_t i = 0; i < names.size() && i < flags.size(); ++i) {
    if (std::find(knownEntities.begin(), knownEntities.end(), names[i]) != knownEntities.end()) {
      // Unresolved names keep the flag they came with, so the caller must set flags non-zero
      // beforehand to tell the two apart.
      flags[i] = 0;
      any = true;
      lastResolved.push_back(names[i]);
    }
  }
  // With names known but frameFound false, their flags stay cleared while lastResolved is emptied,
  // so a failed search leaves no names behind.
  if (!any || !frameFound) {
    lastResolved.clear();
    return false;
  }
  result = frame;
  return true;
}

bool ScriptedAssembly::GetEntityDisplayText(const std::wstring& name, std::wstring& text)
{
  auto it = entityTexts.find(name);
  if (it == entityTexts.end()) return false;
  if (!preparations.empty()) {
    // Only the latest preparation counts; earlier ones remain just as a log.
    const std::vector<std::wstring>& prepared = preparations.back();
    // True when both prepared names are empty, which lifts the restriction. After {A, ""}, an
    // entity owned by B is refused, while one without an entry in entityOwners is still named.
    const bool any = std::all_of(prepared.begin(), prepared.end(), [](const std::wstring& c) { return c.empty(); });
    const auto owner = entityOwners.find(name);
    if (!any && owner != entityOwners.end() &&
        std::find(prepared.begin(), prepared.end(), owner->second) == prepared.end())
      return false;
  }
  text = it->second;
  return true;
}

}  // namespace torvik_10102006

namespace torvik_10102006 {

namespace {

// Clears the flag of every name the scripted entities know; true when one was known.
bool ResolveScripted(const std::map<std::wstring, EntityGeometry>& entities, const std::vector<std::wstring>& names,
                     std::vector<std::uint16_t>& flags, std::vector<std::wstring>& resolved)
{
  // Cleared first, so a search that resolves nothing does not leave the previous analysis's names.
  resolved.clear();
  for (std::size_t i = 0; i < names.size() && i < flags.size(); ++i) {
    if (entities.count(names[i]) != 0) {
      flags[i] = 0;
      resolved.push_back(names[i]);
    }
  }
  return !resolved.empty();
}

}  // namespace

bool ScriptedAssembly::CollectMates(const std::wstring& component1, const std::wstring& component2,
                                    std::vector<std::wstring>& found)
{
  // The key is ordered: mates stored under (A, B) are not found for (B, A). A pair stored with an
  // empty list still returns true.
  auto it = mates.find({component1, component2});
  if (it == mates.end()) return false;
  found = it->second;
  return true;
}

int ScriptedAssembly::AnalyseMates(int, const std::vector<std::wstring>& input, std::vector<LinkRecord>& results)
{
  analysedMates.push_back(input);
  // Set before the empty check, so an empty input also clears the names of the analysis before it.
  lastResolved = input;
  if (input.empty()) return 0;
  results = linkResults;
  return static_cast<int>(results.size());
}

int ScriptedAssembly::AnalyseEntities(int, const std::wstring&, const std::wstring&,
                                      const std::vector<std::wstring>& names, std::vector<std::uint16_t>& flags,
                                      std::vector<LinkRecord>& results)
{
  // On 0 here results is left untouched, so the caller must go by the returned count, not by the
  // vector's size.
  if (!ResolveScripted(entities, names, flags, lastResolved)) return 0;
  results = linkResults;
  return static_cast<int>(results.size());
}

int ScriptedAssembly::AnalysePoints(const std::vector<std::wstring>&, const std::vector<std::wstring>& names,
                                    std::vector<std::uint16_t>& flags, std::vector<std::array<double, 3>>& points)
{
  // The component list is not consulted; any name in entities resolves, whichever component owns
  // it.
  if (!ResolveScripted(entities, names, flags, lastResolved)) return 0;
  points = pointResults;
  return static_cast<int>(points.size());
}

bool ScriptedAssembly::GetEntityComponentName(const std::wstring& name, std::wstring& component)
{
  auto it = entities.find(name);
  // Written even on failure: an unknown entity empties the caller's string, and an entity with no
  // component set also returns false.
  component = it != entities.end() ? it->second.component : std::wstring();
  return !component.empty();
}

bool ScriptedAssembly::GetEntityGeometry(const std::wstring& name, EntityGeometry& geometry)
{
  auto it = entities.find(name);
  if (it == entities.end()) return false;
  geometry = it->second;
  return true;
}

}  // namespace torvik_10102006

// Display names of picked entities.
#include "addin/cad/entity_selmgr.h"

#include "addin/cad/entity_names.h"
#include "platform/texts/encoding.h"

namespace torvik_10102006 {

namespace {

using tvk::cad::As;

// Gives picked CAD entities readable display names and finds the entity again from such a name.
// RegisterEntity turns the selection type into a word and a counter, works out the component path,
// applies the part filter, and only then creates a record or reuses the one keyed by the object.
// FindEntity goes back through the leading word, so the words written on registration must match
// the table in TypeOfWord. CollectSelection and CollectPartSelection set the part list to which
// the filter and the part indexes of the records refer. The enumerators index m_counters, so its
// size must follow them.
enum Counter { kFaceCounter, kEdgeCounter, kVertexCounter, kSketchCounter, kPlaneCounter, kPointCounter,
               kSegmentCounter, kAxisCounter };

// With display set, gives the word that opens the display name and that TypeOfWord must know;
// without it, the stem of the item name, to which the segment's number is added.
const wchar_t* SegmentWord(int type, bool display)
{
  switch (type) {
    case tvk::cad::kSegArc: return display ? L"Arc2D" : L"Arc";
    case tvk::cad::kSegEllipse: return display ? L"Ellipse2D" : L"Ellipse";
    case tvk::cad::kSegSpline: return display ? L"Spline2D" : L"Spline";
    case tvk::cad::kSegText: return display ? L"Texte2D" : L"Texte";
    case tvk::cad::kSegParabola: return display ? L"Parabole2D" : L"Parabole";
    default: return display ? L"Ligne2D" : L"Ligne";
  }
}

int TypeOfWord(const std::wstring& word)
{
  static const struct {
    const wchar_t* word;
    int type;
  } kWords[] = {{L"Face", 2},      {L"SurfaceRef", 27}, {L"FaceRef", 52},    {L"Arête", 1},
                {L"ArêteRef", 51}, {L"Sommet", 3},      {L"Esquisse", 9},    {L"Plan", 4},
                {L"Axe", 5},       {L"Ligne2D", 24},    {L"Arc2D", 24},      {L"Ellipse2D", 24},
                {L"Spline2D", 24}, {L"Texte2D", 24},    {L"Parabole2D", 24}, {L"Point2D", 25},
                {L"Point", 6}};
  for (const auto& row : kWords) {
    if (word == row.word) return row.type;
  }
  return -1;
}

// The registered type a selection type falls under (24 and 25 for sketch items).
int RegisteredType(int type)
{
  // Records keep the type that TypeOfWord answers, so a segment picked as type 10 is stored as 24
  // and FindEntity can still match it.
  if (type == tvk::cad::kSelSketchSegment) return tvk::cad::kSelExtSketchSegment;
  if (type == tvk::cad::kSelSketchPoint) return tvk::cad::kSelExtSketchPoint;
  return type;
}

}  // namespace

CEntitySelMgr::CEntitySelMgr(std::shared_ptr<tvk::cad::ModelDoc> document) : m_document(std::move(document)) {}

CEntitySelMgr::~CEntitySelMgr()
{
  Clear();
}

bool CEntitySelMgr::RegisterEntity(const std::shared_ptr<tvk::cad::Object>& entity, int selectionType,
                                   const std::wstring* hint, std::wstring& displayName, std::wstring& partName)
{
  if (entity == nullptr) return false;
  std::wstring word;
  std::wstring featureName;  // planes, axes and sketches
  std::wstring itemName;     // sketch items: word and number, "@", the sketch's name
  int counter = -1;
  std::array<int, 2> id{};
  std::shared_ptr<tvk::cad::Sketch> sketch;
  bool sketchItem = false;
  // Related types share a counter: after "Face <1@...>", the next new FaceRef gets number 2, not
  // 1.
  switch (selectionType) {
    case 1: word = L"Arête", counter = kEdgeCounter; break;
    case 51: word = L"ArêteRef", counter = kEdgeCounter; break;
    case 2: word = L"Face", counter = kFaceCounter; break;
    case 27: word = L"SurfaceRef", counter = kFaceCounter; break;
    case 52: word = L"FaceRef", counter = kFaceCounter; break;
    case 3: word = L"Sommet", counter = kVertexCounter; break;
    case 4:
    case 5:
    case 9:
      word = selectionType == 4 ? L"Plan" : selectionType == 5 ? L"Axe" : L"Esquisse";
      counter = selectionType == 4 ? kPlaneCounter : selectionType == 5 ? kAxisCounter : kSketchCounter;
      CModelDocUtility::GetFeatureName(entity, featureName);
      // An axis needs a feature name; an unnamed plane or sketch goes on and gets its number as
      // name further down.
      if (selectionType == 5 && featureName.empty()) return false;
      break;
    case 10:
    case 24: {
      const auto segment = As<tvk::cad::SketchSegment>(entity);
      if (segment == nullptr) return false;
      sketch = segment->GetSketch();
      id = segment->GetID();
      word = SegmentWord(segment->GetSegmentType(), true);
      itemName = std::wstring(SegmentWord(segment->GetSegmentType(), false)) + std::to_wstring(id[1]);
      counter = kSegmentCounter;
      sketchItem = true;
      break;
    }
    case 11:
    case 25: {
      const auto point = As<tvk::cad::SketchPoint>(entity);
      if (point == nullptr) return false;
      sketch = point->GetSketch();
      id = point->GetID();
      word = L"Point2D";
      itemName = L"Point" + std::to_wstring(id[1]);
      counter = kPointCounter;
      sketchItem = true;
      break;
    }
    default: return false;
  }
  // Without a sketch the item name ends in a bare "@", and the path stays empty unless a hint
  // supplies it.
  if (sketchItem) itemName += L"@" + (sketch != nullptr ? tvk::Utf8ToWide(sketch->Name()) : std::wstring());

  // The component path.
  std::wstring path;
  const bool hinted = hint != nullptr && (selectionType == 4 || selectionType == 5 || selectionType == 6 ||
                                          selectionType == 9 || selectionType == 10 || selectionType == 11 ||
                                          selectionType == 24 || selectionType == 25);
  if (hinted) {
    path = CEntityMarker::GetComponentPart(*hint);
  } else if (sketchItem) {
    if (sketch != nullptr) {
      const auto component = CModelDocUtility::GetEntityComponent(sketch);
      if (component == nullptr) return false;
      path = tvk::Utf8ToWide(component->Name());
    }
  } else {
    if (!CModelDocUtility::GetEntityComponentName(entity, path)) return false;
  }

  // The part filter.
  std::uint16_t partIndex = 0;
  // The filter runs before the lookup, so an entity registered earlier can still be refused here.
  // An empty path is refused even when the part list is empty.
  if (m_filter) {
    if (path.empty()) return false;
    if (!m_parts.empty()) {
      std::wstring top;
      // Only the top-level component counts: "Ens-1/Bielle-1" is compared by "Ens-1", and a path
      // without a slash is taken whole.
      CModelDocUtility::CadNameToDisplayName(path.substr(0, path.find(L'/')), top);
      bool matched = false;
      for (std::size_t i = 0; i < m_parts.size() && !matched; ++i) {
        if (m_parts[i] == top) {
          partIndex = static_cast<std::uint16_t>(i);
          matched = true;
        }
      }
      if (!matched) return false;
    }
  }

  // The map compares object addresses. Since the key also holds the object, its address cannot be
  // reused by another entity while the record exists.
  auto found = m_records.find(entity);
  if (found == m_records.end()) {
    // Numbers are used up only by new records, so picking an entity again keeps its name. Sketch
    // items advance their counter too, although their names use the segment or point ID instead.
    const std::uint16_t number = ++m_counters[static_cast<std::size_t>(counter)];
    std::wstring namePart = sketchItem ? itemName : featureName;
    if (!sketchItem && namePart.empty()) namePart = std::to_wstring(number);
    Record record;
    record.selectionType = RegisteredType(selectionType);
    record.id = id;
    record.number = number;
    record.partIndex = partIndex;
    record.displayName = word + L" <" + namePart + L"@" + path + L">";
    found = m_records.emplace(entity, record).first;
  }
  displayName = found->second.displayName;
  // partName is left as the caller passed it when the part list is empty.
  if (!m_parts.empty() && found->second.partIndex < m_parts.size()) partName = m_parts[found->second.partIndex];
  return true;
}

bool CEntitySelMgr::FindEntity(const std::wstring& displayName, std::shared_ptr<tvk::cad::Object>& entity,
                               int& selectionType, int& partIndex) const
{
  // The word ends at the first blank, so no word in the table may contain one. A name without a
  // blank is refused.
  const std::size_t blank = displayName.find(L' ');
  if (blank == std::wstring::npos) return false;
  const int type = TypeOfWord(displayName.substr(0, blank));
  if (type < 0) return false;
  for (const auto& [object, record] : m_records) {
    if (record.selectionType == type && record.displayName == displayName) {
      entity = object;
      selectionType = record.selectionType;
      partIndex = record.partIndex;
      return true;
    }
  }
  return false;
}

bool CEntitySelMgr::GetEntityName(const std::shared_ptr<tvk::cad::Object>& entity, std::wstring& text) const
{
  text.clear();
  const auto found = m_records.find(entity);
  if (found == m_records.end()) return false;
  text = CEntityMarker::GetComponentPart(CEntityMarker::ExtractInstance(found->second.displayName));
  return true;
}

const std::wstring* CEntitySelMgr::GetPartName(int index) const
{
  if (index < 0 || index >= static_cast<int>(m_parts.size())) return nullptr;
  return &m_parts[static_cast<std::size_t>(index)];
}

void CEntitySelMgr::CollectSelection(const std::wstring& part1, const std::wstring& part2)
{
  if (part1.empty() && part2.empty()) {
    // Only the filter is switched off; records, part list and counters stay, so names already
    // given can still be resolved.
    m_filter = false;
    return;
  }
  m_filter = true;
  const std::vector<std::wstring> wanted{part1, part2};
  if (m_parts == wanted) return;
  if (m_parts == std::vector<std::wstring>{part2, part1}) {
    // The records point into the part list by position, so swapping the two parts means exchanging
    // 0 and 1 in each record; the display names do not change.
    for (auto& [object, record] : m_records) record.partIndex = record.partIndex == 0 ? 1 : 0;
  } else {
    Clear();
  }
  m_parts = wanted;
}

void CEntitySelMgr::CollectPartSelection(const std::wstring& part)
{
  if (part.empty()) {
    m_filter = false;
    return;
  }
  m_filter = true;
  // Clear also empties m_parts, so the new part must be stored after it. Unlike CollectSelection,
  // this drops the records even when the part is the same.
  Clear();
  m_parts = {part};
}

void CEntitySelMgr::Clear()
{
  m_records.clear();
  m_parts.clear();
  m_counters.fill(0);
}

}  // namespace torvik_10102006

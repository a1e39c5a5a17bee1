// The wrapper of one open CAD document.
#include "addin/cad/model_doc_data.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/entity_data.h"
#include "addin/cad/entity_names.h"
#include "platform/archive/archive.h"
#include "platform/archive/file.h"
#include "platform/cad/definition.h"
#include "platform/texts/encoding.h"

#include <algorithm>
#include <set>

namespace torvik_10102006 {

namespace {

using tvk::cad::As;

// Loading and storing must use the same name, and documents already saved carry it: after a change
// their stream would not be found.
constexpr const char* kStreamName = "TorvikAssembly";

// Only the last dot counts: "Gear.v2.asm" becomes "Gear.v2". Text without a dot comes back whole.
std::wstring CutAtLastDot(const std::string& text)
{
  std::wstring wide = tvk::Utf8ToWide(text);
  const std::size_t dot = wide.rfind(L'.');
  if (dot != std::wstring::npos) wide.erase(dot);
  return wide;
}

// A document stream read or written through an archive.
class CStreamFile : public CFile {
 public:
  explicit CStreamFile(std::shared_ptr<tvk::cad::Stream> stream) : m_stream(std::move(stream)) {}
  // Drops this object's share of the stream; afterwards reads give 0 bytes and writes throw.
  void Close() override { m_stream.reset(); }
  std::size_t Read(void* buffer, std::size_t count) override
  {
    return m_stream != nullptr ? m_stream->Read(buffer, count) : 0;
  }
  void Write(const void* buffer, std::size_t count) override
  {
    // Write returns nothing, so an exception is the only way to tell the archive that bytes were
    // lost.
    if (m_stream == nullptr || !m_stream->Write(buffer, count)) {
      throw CArchiveException(CArchiveException::genericException, "the stream refused the bytes written");
    }
  }
  std::uint64_t GetLength() const override { return m_stream != nullptr ? m_stream->GetSize() : 0; }
  std::uint64_t GetPosition() const override { return m_stream != nullptr ? m_stream->GetPosition() : 0; }

 private:
  std::shared_ptr<tvk::cad::Stream> m_stream;
};

// Releases a stream name of a document when it goes out of scope.
class StreamNameRelease {
 public:
  // Keeps a reference and a bare pointer, so the document and the name must both outlive this
  // object.
  StreamNameRelease(tvk::cad::ModelDoc& document, const char* name) : m_document(document), m_name(name) {}
  ~StreamNameRelease() { m_document.ReleaseStream(m_name); }
  // A copy would release the same name a second time.
  StreamNameRelease(const StreamNameRelease&) = delete;
  StreamNameRelease& operator=(const StreamNameRelease&) = delete;

 private:
  tvk::cad::ModelDoc& m_document;
  const char* m_name;
};

// The component owning a selected object of a selection type; null when it has none.
std::shared_ptr<tvk::cad::Component> OwnerOfSelected(const std::shared_ptr<tvk::cad::Object>& object, int type)
{
  switch (type) {
    case 1:
    case 51:
    case 2:
    case 27:
    case 52:
    case 3: {
      const auto entity = As<tvk::cad::Entity>(object);
      return entity != nullptr ? entity->GetComponent() : nullptr;
    }
    case 9: {
      const auto feature = As<tvk::cad::Feature>(object);
      // The selected object may be a feature that wraps the sketch or the sketch itself; both
      // roads end at an entity that knows its component.
      const auto sketch = As<tvk::cad::Entity>(feature != nullptr ? feature->GetSpecificFeature() : object);
      return sketch != nullptr ? sketch->GetComponent() : nullptr;
    }
    case 10:
    case 24: {
      const auto segment = As<tvk::cad::SketchSegment>(object);
      const auto sketch = segment != nullptr ? segment->GetSketch() : nullptr;
      return sketch != nullptr ? sketch->GetComponent() : nullptr;
    }
    case 11:
    case 25: {
      const auto point = As<tvk::cad::SketchPoint>(object);
      const auto sketch = point != nullptr ? point->GetSketch() : nullptr;
      return sketch != nullptr ? sketch->GetComponent() : nullptr;
    }
    case 20: return As<tvk::cad::Component>(object);
    default: return nullptr;
  }
}

// Keeps the first occurrence of each name and the order of the list, which a sorted set would
// lose.
std::vector<std::wstring> Unique(const std::vector<std::wstring>& list)
{
  std::vector<std::wstring> result;
  for (const auto& name : list) {
    if (std::find(result.begin(), result.end(), name) == result.end()) result.push_back(name);
  }
  return result;
}

// Null when there is no current CAD context; the marker functions below then do nothing or report
// failure.
std::shared_ptr<tvk::cad::AttributeDef> MarkerDefinition()
{
  CCadContext* context = CurrentCadContext();
  return context != nullptr ? context->GetEntityMarkerDef() : nullptr;
}

}  // namespace

CModelDocData::CModelDocData() = default;

CModelDocData::~CModelDocData()
{
  // The selection manager was built on the document, so it goes first.
  m_selection.reset();
  m_document.reset();
}

// Binding the same document again keeps the registered names and the highlight lists; any other
// document, or null, drops them.
void CModelDocData::SetModelDoc(std::shared_ptr<tvk::cad::ModelDoc> document)
{
  if (document != m_document) {
    // Registrations and lists name objects of the document bound before.
    m_selection.reset();
    ClearHighlightLists();
  }
  m_document = std::move(document);
}

// Looks only at direct children of the root component, skipping suppressed ones, and compares CAD
// names in UTF-8. A null component pointer makes it a plain test of existence; otherwise the
// pointer is emptied first, so it is null whenever 0 comes back.
int CModelDocData::FindComponent(const std::wstring& displayName, std::shared_ptr<tvk::cad::Component>* component)
{
  if (component != nullptr) component->reset();
  if (m_document == nullptr) return 0;
  std::wstring cadName;
  CModelDocUtility::DisplayNameToCadName(displayName, cadName);
  const std::string wanted = tvk::WideToUtf8(cadName);
  const auto configuration = m_document->GetActiveConfiguration();
  const auto root = configuration != nullptr ? configuration->GetRootComponent() : nullptr;
  if (root == nullptr) return 0;
  for (const auto& child : root->GetChildren()) {
    if (child == nullptr || child->IsSuppressed()) continue;
    if (child->Name() == wanted) {
      if (component != nullptr) *component = child;
      return 1;
    }
  }
  return 0;
}

// Leaves name untouched when it returns 0, for a null component or one without a name.
int CModelDocData::GetComponentName(const std::shared_ptr<tvk::cad::Component>& component, std::wstring& name)
{
  if (component == nullptr) return 0;
  const std::string cadName = component->Name();
  if (cadName.empty()) return 0;
  CModelDocUtility::CadNameToDisplayName(tvk::Utf8ToWide(cadName), name);
  return 1;
}

// Asks GetSelectedComponents for one hit, which it finds from the end of the selection: the result
// is the owner of the last selected object that has a usable one.
int CModelDocData::GetSelectedComponent(std::wstring& name, std::shared_ptr<tvk::cad::Component>* component)
{
  std::vector<std::wstring> names;
  std::vector<std::shared_ptr<tvk::cad::Component>> components;
  if (!GetSelectedComponents(names, component != nullptr ? &components : nullptr, true)) return 0;
  // A nonzero return guarantees at least one name, so front is valid here.
  name = names.front();
  if (component != nullptr) *component = components.empty() ? nullptr : components.front();
  return 1;
}

int CModelDocData::GetSelectedComponents(std::vector<std::wstring>& names,
                                         std::vector<std::shared_ptr<tvk::cad::Component>>* components, bool firstOnly)
{
  if (m_document == nullptr) return 0;
  const auto selection = m_document->GetSelectionMgr();
  if (selection == nullptr) return 0;
  bool found = false;
  // Walks backwards and inserts at the front, so the lists follow the selection order: owners A,
  // B, C come out as A, B, C, placed before anything the lists already held. With firstOnly the
  // walk stops at C. A component appears once per selected object, so two of its faces list it
  // twice.
  for (int i = selection->GetSelectedObjectCount() - 1; i >= 0; --i) {
    const auto owner = OwnerOfSelected(selection->GetSelectedObject(i), selection->GetSelectedObjectType(i));
    // Objects without a component, such as those of the assembly itself, and suppressed owners are
    // passed over without ending the search.
    if (owner == nullptr || owner->IsSuppressed()) continue;
    std::wstring name;
    if (!GetComponentName(owner, name)) continue;
    names.insert(names.begin(), name);
    if (components != nullptr) components->insert(components->begin(), owner);
    found = true;
    if (firstOnly) break;
  }
  return found ? 1 : 0;
}

int CModelDocData::GetTitle(std::wstring& title) const
{
  title.clear();
  if (m_document == nullptr) return 0;
  title = CutAtLastDot(m_document->GetTitle());
  return 1;
}

int CModelDocData::GetPathNoExt(std::wstring& path) const
{
  path.clear();
  if (m_document == nullptr) return 0;
  path = CutAtLastDot(m_document->GetPathName());
  return 1;
}

std::int64_t CModelDocData::GetUpdateStamp() const
{
  return m_document != nullptr ? m_document->GetUpdateStamp() : 0;
}

// False means that there is no document or that the stream could not be opened. Exceptions from
// Serialize or from a refused write pass through to the caller, with the stream name still
// released.
bool CModelDocData::SerializeStorage(CObject& object, bool storing)
{
  if (m_document == nullptr) return false;
  // Declared before the file and the archive, so it is destroyed after them: the name is released
  // once nothing here uses the stream, including on the early return and on exceptions.
  StreamNameRelease release(*m_document, kStreamName);
  auto stream = m_document->OpenStream(kStreamName, storing);
  if (stream == nullptr) return false;
  CStreamFile file(std::move(stream));
  CArchive archive(file, storing ? CArchive::store : CArchive::load);
  object.Serialize(archive);
  // The archive closes first because it may still hold buffered bytes; after file.Close there is
  // no stream to take them.
  archive.Close();
  file.Close();
  return true;
}

// Reads the stream from the assembly file on disk, without a bound document. An unreadable file
// and a missing stream both give false with bytes empty, while a stream that exists but is empty
// gives true.
bool CModelDocData::ReadStreamOfFile(const std::string& path, const char* name, std::vector<std::uint8_t>& bytes)
{
  bytes.clear();
  if (path.empty()) return false;
  std::string error;
  const std::optional<tvk::cad::DocumentDef> file = tvk::cad::ReadAssemblyFile(path, &error);
  if (!file) return false;
  for (const tvk::cad::StreamRecord& stream : file->streams) {
    if (stream.name == name) {
      bytes = stream.bytes;
      return true;
    }
  }
  return false;
}

// The return value is the length of one unit in metres: multiplying 25 by the 0.001 of millimetres
// gives 0.025 m. Feet with inches count in inches, and an unlisted unit falls back to metres with
// the label "m".
double CModelDocData::GetLengthUnit(std::wstring& label) const
{
  label = L"m";
  if (m_document == nullptr) return 1.0;
  switch (m_document->GetLengthUnit()) {
    case tvk::cad::kUnitMillimetre: label = L"mm"; return 0.001;
    case tvk::cad::kUnitCentimetre: label = L"cm"; return 0.01;
    case tvk::cad::kUnitInch:
    case tvk::cad::kUnitFootInch: label = L"pouce"; return 0.0254;
    case tvk::cad::kUnitFoot: label = L"pied"; return 0.3048;
    default: return 1.0;
  }
}

// Joins two sources: the children of the root tell which components count, the feature list gives
// the order. A name must occur in both to be appended. The return is 1 even when no name
// qualifies.
int CModelDocData::GetComponentNames(std::vector<std::wstring>& names, bool withHidden)
{
  if (m_document == nullptr) return 0;
  const auto configuration = m_document->GetActiveConfiguration();
  const auto root = configuration != nullptr ? configuration->GetRootComponent() : nullptr;
  if (root == nullptr) return 0;
  // Filled in the first loop for lookup only; its alphabetical order never reaches the result.
  std::set<std::wstring> counted;
  for (const auto& child : root->GetChildren()) {
    if (child == nullptr || child->IsSuppressed() || (!withHidden && child->IsHidden())) continue;
    std::wstring name;
    if (GetComponentName(child, name)) counted.insert(name);
  }
  for (const auto& feature : m_document->GetFeatures()) {
    if (feature == nullptr || feature->GetTypeName() != tvk::cad::kFeatureComponent || feature->IsSuppressed()) continue;
    std::wstring name;
    CModelDocUtility::CadNameToDisplayName(tvk::Utf8ToWide(feature->Name()), name);
    // The child names and feature names go through the same conversion, which is what makes them
    // comparable here.
    if (counted.count(name) != 0) names.push_back(name);
  }
  return 1;
}

// True for an entity at any depth under the component. The path of the entity's component loses
// its last level until it matches: "A-1/B-2/C-1" is cut to "A-1/B-2", which equals the name
// sought. Levels are compared whole, so "A-1" does not match "A-10".
bool CModelDocData::IsEntityInComponent(const std::shared_ptr<tvk::cad::Component>& component,
                                        const std::shared_ptr<tvk::cad::Object>& entity) const
{
  if (component == nullptr) return false;
  std::wstring entityComponent;
  CModelDocUtility::GetEntityComponentName(entity, entityComponent);
  if (entityComponent.empty()) return false;
  const std::wstring name = tvk::Utf8ToWide(component->Name());
  for (;;) {
    if (entityComponent == name) return true;
    const std::size_t slash = entityComponent.rfind(L'/');
    if (slash == std::wstring::npos) return false;
    entityComponent.erase(slash);
  }
}

std::shared_ptr<tvk::cad::Component> CModelDocData::GetEntityComponent(const std::shared_ptr<tvk::cad::Object>& object) const
{
  return m_document != nullptr ? CModelDocUtility::GetEntityComponent(object) : nullptr;
}

// Gives up the caller's reference to the entity in every case, also when no component was found.
std::shared_ptr<tvk::cad::Component> CModelDocData::GetEntityComponentRelease(std::shared_ptr<tvk::cad::Object>& entity) const
{
  auto component = GetEntityComponent(entity);
  entity.reset();
  return component;
}

// Stores the CAD name, since HighlightLists looks the component up by its path. The name is not
// checked here; one that matches nothing is skipped when the lists are shown.
int CModelDocData::AddComponentToHighlight(const std::wstring& displayName)
{
  std::wstring cadName;
  CModelDocUtility::DisplayNameToCadName(displayName, cadName);
  m_componentsToHighlight.push_back(cadName);
  return 1;
}

int CModelDocData::AddMateToHighlight(const std::wstring& name)
{
  m_matesToHighlight.push_back(name);
  return 1;
}

// Expects the qualified name of a marker, which HighlightLists resolves through CEntityMarker.
int CModelDocData::AddMarkedEntityToHighlight(const std::wstring& name)
{
  m_markedToHighlight.push_back(name);
  return 1;
}

// Expects a name registered in m_selection; without a selection manager HighlightLists drops it.
int CModelDocData::AddNamedEntityToHighlight(const std::wstring& name)
{
  m_namedToHighlight.push_back(name);
  return 1;
}

void CModelDocData::ClearHighlightLists()
{
  m_componentsToHighlight.clear();
  m_matesToHighlight.clear();
  m_markedToHighlight.clear();
  m_namedToHighlight.clear();
}

// Adds the sketches of the component's own model to the current selection, then goes down into its
// children.
void CModelDocData::SelectComponentSketches(const std::shared_ptr<tvk::cad::Component>& component)
{
  if (component == nullptr) return;
  if (const auto model = component->GetModelDoc()) {
    for (const auto& feature : model->GetFeatures()) {
      if (feature != nullptr && feature->GetTypeName() == tvk::cad::kFeatureSketch) feature->Select(true, 0);
    }
  }
  for (const auto& child : component->GetChildren()) SelectComponentSketches(child);
}

// Adds one object to the selection. The document must be bound, as the sketch branch uses it
// unchecked; HighlightLists has tested it before.
void CModelDocData::SelectEntity(const std::shared_ptr<tvk::cad::Object>& object, int selectionType,
                                 const std::wstring& qualifiedName, const std::wstring& title)
{
  // Sketch segments and points are selected by name and type word, which needs the full assembly
  // path that FormatSelectionName builds. Other objects select themselves, and one that is neither
  // an entity nor a feature is ignored.
  if (selectionType == tvk::cad::kSelExtSketchSegment || selectionType == tvk::cad::kSelExtSketchPoint) {
    const char* word = selectionType == tvk::cad::kSelExtSketchSegment ? tvk::cad::kSelectWordSketchSegment
                                                                        : tvk::cad::kSelectWordSketchPoint;
    m_document->SelectByID(tvk::WideToUtf8(FormatSelectionName(qualifiedName, title)), word, 0, 0, 0, true, 0);
    return;
  }
  if (const auto entity = As<tvk::cad::Entity>(object)) {
    entity->Select(true, 0);
  } else if (const auto feature = As<tvk::cad::Feature>(object)) {
    feature->Select(true, 0);
  }
}

// Shows the four lists and empties them, so each request is shown once. Without a document it
// returns early and the lists stay for a later call.
void CModelDocData::HighlightLists(bool append)
{
  if (m_document == nullptr) return;
  // Every selection below adds to what is there, so this is the only point where an earlier
  // selection is cleared.
  if (!append) m_document->ClearSelection();
  std::wstring title;
  GetTitle(title);

  for (const auto& name : Unique(m_componentsToHighlight)) {
    const auto component = CModelDocUtility::FindComponentByPath(m_document, name);
    if (component == nullptr) continue;
    // A component with children or bodies can be selected as a whole. One with neither has only
    // its sketches to show, so these are selected instead.
    if (!component->GetChildren().empty() || component->GetBody() != nullptr || !component->GetBodies().empty()) {
      component->Select(true, 0);
    } else {
      SelectComponentSketches(component);
    }
  }
  m_componentsToHighlight.clear();

  for (const auto& name : Unique(m_matesToHighlight)) {
    m_document->SelectByID(tvk::WideToUtf8(name), tvk::cad::kSelectWordMate, 0, 0, 0, true, 0);
  }
  m_matesToHighlight.clear();

  if (const auto definition = MarkerDefinition()) {
    CEntityMarker marker(m_document, definition);
    for (const auto& name : Unique(m_markedToHighlight)) {
      std::shared_ptr<tvk::cad::Object> object;
      int type = 0;
      if (marker.FindByQualifiedName(name, object, type)) SelectEntity(object, type, name, title);
    }
  }
  // Emptied even when no marker definition was available, so old names do not turn up in a later
  // call.
  m_markedToHighlight.clear();

  if (m_selection != nullptr) {
    for (const auto& name : Unique(m_namedToHighlight)) {
      std::shared_ptr<tvk::cad::Object> object;
      int type = 0;
      int part = 0;
      if (m_selection->FindEntity(name, object, type, part)) {
        SelectEntity(object, type, CEntityMarker::ExtractInstance(name), title);
      }
    }
  }
  m_namedToHighlight.clear();
}

void CModelDocData::Redraw()
{
  if (m_document != nullptr) m_document->GraphicsRedraw();
}

// Only sets the modified state of the document; drawing is left to Redraw.
void CModelDocData::Refresh()
{
  if (m_document != nullptr) m_document->SetModified();
}

// Null without a document or an active view, so callers must test it before using the window.
void* CModelDocData::GetViewWindow() const
{
  const auto view = m_document != nullptr ? m_document->GetActiveView() : nullptr;
  return view != nullptr ? view->GetWindowHandle() : nullptr;
}

// Turns a qualified name into the form SelectByID takes, where each level names its parent. With
// title "Top", "Line1@Sketch1@Sub-1/Part-2" becomes "Line1@Sketch1@Sub-1@Top/Part-2@Sub". A name
// without a slash only gets the title: "Line1@Sketch1" gives "Line1@Sketch1@Top".
std::wstring CModelDocData::FormatSelectionName(const std::wstring& qualifiedName, const std::wstring& title)
{
  std::wstring owner;
  // Two or more @ signs mean that a component path follows the last one; in the example above the
  // owner is "Sub-1/Part-2".
  if (std::count(qualifiedName.begin(), qualifiedName.end(), L'@') > 1) {
    owner = qualifiedName.substr(qualifiedName.rfind(L'@') + 1);
  }
  const std::size_t firstSlash = qualifiedName.find(L'/');
  if (firstSlash == std::wstring::npos) return qualifiedName + L"@" + title;
  std::wstring result = qualifiedName.substr(0, firstSlash) + L"@" + title;
  std::wstring rest = qualifiedName.substr(firstSlash + 1);
  // Starts one level above rest, so each piece meets its parent: "Part-2" is paired with "Sub-1".
  // Both move down one level per turn.
  std::wstring ownerRest = owner;
  for (;;) {
    const std::size_t slash = rest.find(L'/');
    // On the last level slash is npos, and substr then takes all that remains.
    const std::wstring piece = rest.substr(0, slash);
    const std::size_t ownerSlash = ownerRest.find(L'/');
    std::wstring ownerPiece = ownerRest.substr(0, ownerSlash);
    ownerRest = ownerSlash == std::wstring::npos ? std::wstring() : ownerRest.substr(ownerSlash + 1);
    // Parents are written without their instance number. Only the last dash counts, so
    // "Left-arm-2" becomes "Left-arm".
    const std::size_t dash = ownerPiece.rfind(L'-');
    if (dash != std::wstring::npos) ownerPiece.erase(dash);
    result += L"/" + piece + L"@" + ownerPiece;
    if (slash == std::wstring::npos) break;
    rest = rest.substr(slash + 1);
  }
  return result;
}

// Registers every selected object and discards the names returned; the point is that FindEntity
// knows the objects afterwards. The caller must have checked the document.
void CModelDocData::RegisterSelection()
{
  const auto selection = m_document->GetSelectionMgr();
  if (selection == nullptr || m_selection == nullptr) return;
  for (int i = 0; i < selection->GetSelectedObjectCount(); ++i) {
    std::wstring display, part;
    m_selection->RegisterEntity(selection->GetSelectedObject(i), selection->GetSelectedObjectType(i), nullptr, display,
                                part);
  }
}

// Creates the selection manager on first use, which most of the named entity functions rely on.
// Null and empty part names mean the same. The return is 1 whenever a document is bound, even if
// nothing was registered.
int CModelDocData::AddNamedEntity(const wchar_t* part1, const wchar_t* part2, bool reset)
{
  if (m_document == nullptr) return 0;
  if (m_selection == nullptr) {
    m_selection = std::make_unique<CEntitySelMgr>(m_document);
  } else if (reset) {
    m_selection->Clear();
  }
  const std::wstring name1 = part1 != nullptr ? part1 : L"";
  const std::wstring name2 = part2 != nullptr ? part2 : L"";
  if (name1.empty() && name2.empty()) {
    // No part: the filter an earlier call set goes off, so the assembly's own planes, axes
    // and sketches are found and picked again.
    m_selection->CollectSelection(name1, name2);
    return 1;
  }
  if (!name1.empty() && !name2.empty()) {
    m_selection->CollectSelection(name1, name2);
  } else {
    // Exactly one name is filled in here, and it may be either of the two.
    m_selection->CollectPartSelection(name1.empty() ? name2 : name1);
  }
  RegisterSelection();
  return 1;
}

// Callers must have checked m_document and m_selection. Returns null when the object yields no
// geometry; otherwise the new entity carries the names passed in and the kind found with the
// geometry.
std::unique_ptr<CTvkEntity> CModelDocData::ReadEntity(const std::shared_ptr<tvk::cad::Object>& object,
                                                      int selectionType, const std::wstring& displayName,
                                                      const std::wstring& owner)
{
  std::wstring path;
  m_selection->GetEntityName(object, path);
  std::unique_ptr<double[]> placement;
  // An object with an empty path belongs to no component; placement then stays null and no
  // component transform is applied.
  if (!path.empty()) CModelDocUtility::GetComponentTransform(m_document, path, placement);
  CTvkEntity::Geometry record{};
  int kind = 0;
  if (!CEntityData::GetEntityGeometry(object, selectionType, nullptr, record.data(), &kind, placement.get())) {
    return nullptr;
  }
  auto entity = std::make_unique<CTvkEntity>();
  entity->SetName(displayName);
  entity->SetOwnerName(owner);
  entity->SetKind(kind);
  entity->SetGeometry(record.data());
  return entity;
}

// Needs the manager made by an earlier AddNamedEntity. Entities are appended from the last
// selected to the first. True only says that something was selected: objects that cannot be
// registered or have no geometry are left out, so the list may gain nothing.
bool CModelDocData::GetSelectedEntities(std::vector<std::unique_ptr<CTvkEntity>>& entities, const wchar_t* part1,
                                        const wchar_t* part2)
{
  if (m_document == nullptr || m_selection == nullptr) return false;
  const auto selection = m_document->GetSelectionMgr();
  if (selection == nullptr || selection->GetSelectedObjectCount() == 0) return false;
  // Sets the part filter for this call and keeps names registered earlier, as reset is false.
  AddNamedEntity(part1, part2, false);
  for (int i = selection->GetSelectedObjectCount() - 1; i >= 0; --i) {
    const auto object = selection->GetSelectedObject(i);
    const int type = selection->GetSelectedObjectType(i);
    std::wstring display, owner;
    // May meet objects AddNamedEntity has just registered; the call is repeated here for their
    // display and owner names.
    if (!m_selection->RegisterEntity(object, type, nullptr, display, owner)) continue;
    // When registration gives no part, the owner is the component the object lies in, under its
    // display name.
    if (owner.empty()) {
      std::wstring path;
      m_selection->GetEntityName(object, path);
      CModelDocUtility::CadNameToDisplayName(path, owner);
    }
    if (auto entity = ReadEntity(object, type, display, owner)) entities.push_back(std::move(entity));
  }
  return true;
}

// Returns 1 as soon as the name is known. The entity is replaced only if its geometry could be
// read, so a caller must not take 1 as proof of a new entity.
int CModelDocData::GetNamedEntity(const std::wstring& displayName, std::unique_ptr<CTvkEntity>& entity)
{
  if (m_document == nullptr || m_selection == nullptr) return 0;
  std::shared_ptr<tvk::cad::Object> object;
  int type = 0;
  int part = 0;
  if (!m_selection->FindEntity(displayName, object, type, part)) return 0;
  const std::wstring* owner = m_selection->GetPartName(part);
  // GetPartName may return null, which counts as an empty owner and leads to the component path
  // below.
  std::wstring ownerName = owner != nullptr ? *owner : std::wstring();
  if (ownerName.empty()) {
    std::wstring path;
    m_selection->GetEntityName(object, path);
    CModelDocUtility::CadNameToDisplayName(path, ownerName);
  }
  if (auto read = ReadEntity(object, type, displayName, ownerName)) entity = std::move(read);
  return 1;
}

// Names that cannot be marked are skipped, so markerNames may be shorter than displayNames and the
// positions need not correspond. True means at least one was marked.
bool CModelDocData::MarkEntities(const std::vector<std::wstring>& displayNames, std::vector<std::wstring>& markerNames)
{
  bool marked = false;
  for (const auto& name : displayNames) {
    std::wstring marker;
    if (MarkEntity(name, marker)) {
      markerNames.push_back(marker);
      marked = true;
    }
  }
  return marked;
}

// Works only on names m_selection already knows; an object must be registered before it can be
// marked.
int CModelDocData::MarkEntity(const std::wstring& displayName, std::wstring& markerName)
{
  const auto definition = MarkerDefinition();
  if (m_document == nullptr || m_selection == nullptr || definition == nullptr) return 0;
  std::shared_ptr<tvk::cad::Object> object;
  int type = 0;
  int part = 0;
  if (!m_selection->FindEntity(displayName, object, type, part)) return 0;
  CEntityMarker marker(m_document, definition);
  return marker.MarkEntity(object, type, &displayName, markerName) ? 1 : 0;
}

// Goes from a marker back to a display name by registering the marked object, so the call also
// changes m_selection and creates it if needed. The qualified name is passed along to the
// registration.
int CModelDocData::GetMarkerName(const std::wstring& qualifiedName, std::wstring& displayName)
{
  const auto definition = MarkerDefinition();
  if (m_document == nullptr || definition == nullptr) return 0;
  CEntityMarker marker(m_document, definition);
  std::shared_ptr<tvk::cad::Object> object;
  int type = 0;
  if (!marker.FindByQualifiedName(qualifiedName, object, type)) return 0;
  if (m_selection == nullptr) m_selection = std::make_unique<CEntitySelMgr>(m_document);
  std::wstring part;
  return m_selection->RegisterEntity(object, type, &qualifiedName, displayName, part) ? 1 : 0;
}

namespace {

// The type of out chooses the cast. An unknown name and an object of another type both give false
// with out null, so the caller cannot tell them apart.
template <class T>
bool NamedAs(const CEntitySelMgr* selection, const std::wstring& displayName, std::shared_ptr<T>& out)
{
  out.reset();
  if (selection == nullptr) return false;
  std::shared_ptr<tvk::cad::Object> object;
  int type = 0;
  int part = 0;
  if (!selection->FindEntity(displayName, object, type, part)) return false;
  out = As<T>(object);
  return out != nullptr;
}

}  // namespace

bool CModelDocData::GetNamedEntityAsEntity(const std::wstring& displayName, std::shared_ptr<tvk::cad::Entity>& out)
{
  return NamedAs(m_selection.get(), displayName, out);
}

bool CModelDocData::GetNamedEntityAsFace(const std::wstring& displayName, std::shared_ptr<tvk::cad::Face>& out)
{
  return NamedAs(m_selection.get(), displayName, out);
}

bool CModelDocData::GetNamedEntityAsEdge(const std::wstring& displayName, std::shared_ptr<tvk::cad::Edge>& out)
{
  return NamedAs(m_selection.get(), displayName, out);
}

bool CModelDocData::GetNamedEntityAsSketchSegment(const std::wstring& displayName,
                                                  std::shared_ptr<tvk::cad::SketchSegment>& out)
{
  return NamedAs(m_selection.get(), displayName, out);
}

bool CModelDocData::GetNamedEntityAsSketchPoint(const std::wstring& displayName,
                                                std::shared_ptr<tvk::cad::SketchPoint>& out)
{
  return NamedAs(m_selection.get(), displayName, out);
}

// Hands back the CAD path as it is, not converted to a display name as GetNamedEntity does for its
// owner.
bool CModelDocData::GetNamedEntityPath(const std::wstring& displayName, std::shared_ptr<tvk::cad::Object>& entity,
                                       int& selectionType, std::wstring& path)
{
  if (m_document == nullptr || m_selection == nullptr) return false;
  int part = 0;
  if (!m_selection->FindEntity(displayName, entity, selectionType, part)) return false;
  m_selection->GetEntityName(entity, path);
  return true;
}

// Needs no selection manager: the caller names the component, and the selection type comes from
// the entity itself. The record must have room for a whole CTvkEntity::Geometry, the layout
// ReadEntity passes to the same function.
int CModelDocData::GetEntityGeometryInAssembly(const std::wstring& componentCadName,
                                               const std::shared_ptr<tvk::cad::Object>& object, int& elementCode,
                                               double* record)
{
  const auto entity = As<tvk::cad::Entity>(object);
  if (m_document == nullptr || entity == nullptr || record == nullptr) return 0;
  std::unique_ptr<double[]> placement;
  CModelDocUtility::GetComponentTransform(m_document, componentCadName, placement);
  return CEntityData::GetEntityGeometry(object, entity->GetSelectionType(), &elementCode, record, nullptr,
                                        placement.get())
             ? 1
             : 0;
}

CAssemblyDocData::~CAssemblyDocData()
{
  // Released before the base destructor lets go of the document it was cast from.
  m_assembly.reset();
}

void CAssemblyDocData::SetModelDoc(std::shared_ptr<tvk::cad::ModelDoc> document)
{
  // Dropped first so that the assembly pointer never belongs to a document other than the one
  // bound.
  m_assembly.reset();
  CModelDocData::SetModelDoc(std::move(document));
  // Reads m_document because the argument has been moved from. The pointer is null for a document
  // that is not an assembly.
  m_assembly = As<tvk::cad::AssemblyDoc>(m_document);
}

// Returns the size of names after the call. A result of 0 may also mean that there is no document
// or no marker definition, in which case names is left as it was.
int CAssemblyDocData::ListMarkers(std::vector<std::wstring>& names)
{
  const auto definition = MarkerDefinition();
  if (m_document == nullptr || definition == nullptr) return 0;
  CEntityMarker marker(m_document, definition);
  marker.ListMarkers(names);
  return static_cast<int>(names.size());
}

// Does nothing, and reports nothing, without a document or a marker definition.
void CAssemblyDocData::DeleteMarkers(const std::vector<std::wstring>& names)
{
  const auto definition = MarkerDefinition();
  if (m_document == nullptr || definition == nullptr) return;
  CEntityMarker marker(m_document, definition);
  marker.DeleteMarkers(names);
}

}  // namespace torvik_10102006

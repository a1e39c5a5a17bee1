// The add-in's wrapper of one open CAD document: component names and lookup, the user's
// selection, named and marked entities, highlighting, the mechanism's stream, length unit
// and component mass properties.
#pragma once

#include "addin/cad/assembly.h"
#include "addin/cad/entity_records.h"
#include "addin/cad/entity_selmgr.h"
#include "platform/cad/interfaces.h"

#include <memory>
#include <string>
#include <vector>

class CObject;

namespace torvik_10102006 {

/// Wrapper of one document. Every operation answers its empty result (0, false, null or
/// an empty text) when no document is bound.
class CModelDocData {
 public:
  CModelDocData();
  CModelDocData(const CModelDocData&) = delete;
  CModelDocData& operator=(const CModelDocData&) = delete;

  /// The top-level, unsuppressed component of that display name.
  virtual int FindComponent(const std::wstring& displayName, std::shared_ptr<tvk::cad::Component>* component = nullptr);
  /// The display name of a component (of its top-level part); 0 when it gives none.
  virtual int GetComponentName(const std::shared_ptr<tvk::cad::Component>& component, std::wstring& name);
  /// The component of the most recently selected object that has one.
  virtual int GetSelectedComponent(std::wstring& name, std::shared_ptr<tvk::cad::Component>* component = nullptr);
  /// The components of the selected objects, in selection order.
  virtual int GetSelectedComponents(std::vector<std::wstring>& names,
                                    std::vector<std::shared_ptr<tvk::cad::Component>>* components = nullptr,
                                    bool firstOnly = false);
  virtual std::shared_ptr<tvk::cad::AssemblyDoc> GetAssemblyDoc() = 0;
  /// Binds the wrapper to a document.
  virtual void SetModelDoc(std::shared_ptr<tvk::cad::ModelDoc> document);
  virtual ~CModelDocData();

  const std::shared_ptr<tvk::cad::ModelDoc>& GetModelDoc() const { return m_document; }

  /// The title, cut at its last ".".
  int GetTitle(std::wstring& title) const;
  /// The path name, cut at its last ".".
  int GetPathNoExt(std::wstring& path) const;
  std::int64_t GetUpdateStamp() const;
  /// Reads or writes an object from or to the stream "TorvikAssembly". True when the
  /// stream could be opened. The stream and its name are released on every path; an
  /// archive error reaches the caller as its exception.
  bool SerializeStorage(CObject& object, bool storing);
  /// The bytes of a named stream as the document's file on disk holds it now (the file opened
  /// read-only, apart from any open document). False when the file cannot be read or holds no
  /// such stream.
  static bool ReadStreamOfFile(const std::string& path, const char* name, std::vector<std::uint8_t>& bytes);
  /// The factor from the document's length unit to metres, and its label.
  double GetLengthUnit(std::wstring& label) const;
  /// Display names of the top-level components in feature-tree order, suppressed ones
  /// left out, hidden ones too unless asked for (the option "conversion pièces non visibles").
  int GetComponentNames(std::vector<std::wstring>& names, bool withHidden);
  /// True when the entity belongs to the component or to one of its sub-components.
  bool IsEntityInComponent(const std::shared_ptr<tvk::cad::Component>& component,
                           const std::shared_ptr<tvk::cad::Object>& entity) const;
  std::shared_ptr<tvk::cad::Component> GetEntityComponent(const std::shared_ptr<tvk::cad::Object>& object) const;
  std::shared_ptr<tvk::cad::Component> GetEntityComponentRelease(std::shared_ptr<tvk::cad::Object>& entity) const;

  int AddComponentToHighlight(const std::wstring& displayName);
  int AddMateToHighlight(const std::wstring& name);
  int AddMarkedEntityToHighlight(const std::wstring& name);
  int AddNamedEntityToHighlight(const std::wstring& name);
  void ClearHighlightLists();
  /// Selects the listed objects (each once), appending to the selection or not, and empties
  /// the lists.
  void HighlightLists(bool append);
  int ReturnTrue(const std::wstring& = {}) const { return 1; }
  void Redraw();
  void Refresh();
  void* GetViewWindow() const;

  /// The selection string of a sketch item of a possibly nested component.
  static std::wstring FormatSelectionName(const std::wstring& qualifiedName, const std::wstring& title);

  /// Creates (or with reset, empties) the selection manager, then registers the selected
  /// entities of one part or of either of two parts (display names).
  int AddNamedEntity(const wchar_t* part1, const wchar_t* part2, bool reset);
  /// Records of the selected entities of the two parts, in assembly coordinates (owned by
  /// the caller), the last selected first; false without a selection manager or
  /// selection.
  bool GetSelectedEntities(std::vector<std::unique_ptr<CTvkEntity>>& entities, const wchar_t* part1,
                           const wchar_t* part2);
  /// The record of a registered display name; 1 when the name is registered, even when its
  /// geometry could not be read (entity then null).
  int GetNamedEntity(const std::wstring& displayName, std::unique_ptr<CTvkEntity>& entity);
  bool MarkEntities(const std::vector<std::wstring>& displayNames, std::vector<std::wstring>& markerNames);
  int MarkEntity(const std::wstring& displayName, std::wstring& markerName);
  /// The display name of a qualified (stored) name, registering its entity.
  int GetMarkerName(const std::wstring& qualifiedName, std::wstring& displayName);
  bool GetNamedEntityAsEntity(const std::wstring& displayName, std::shared_ptr<tvk::cad::Entity>& out);
  bool GetNamedEntityAsFace(const std::wstring& displayName, std::shared_ptr<tvk::cad::Face>& out);
  bool GetNamedEntityAsEdge(const std::wstring& displayName, std::shared_ptr<tvk::cad::Edge>& out);
  bool GetNamedEntityAsSketchSegment(const std::wstring& displayName, std::shared_ptr<tvk::cad::SketchSegment>& out);
  bool GetNamedEntityAsSketchPoint(const std::wstring& displayName, std::shared_ptr<tvk::cad::SketchPoint>& out);
  /// The registered entity, its selection type and its component's CAD path.
  bool GetNamedEntityPath(const std::wstring& displayName, std::shared_ptr<tvk::cad::Object>& entity,
                          int& selectionType, std::wstring& path);
  /// Element code and geometry record of an object of a component (CAD name).
  int GetEntityGeometryInAssembly(const std::wstring& componentCadName, const std::shared_ptr<tvk::cad::Object>& object,
                                  int& elementCode, double* record);
  /// The 30-value mass record of a component (display name): computed or from the
  /// context's cache. Without the automatic flag the caller's values 0-20 are kept. A moved
  /// component, or values computed anew, void the results (`SetResultsVoidedHandler`).
  int GetMassProperties(const std::wstring& displayName, int automatic, MassRecord& record);
  /// What voids the results computed with the masses served before: the model installs
  /// the clearing of the current mechanism's results flag. None by default.
  using ResultsVoidedHandler = void (*)();
  static void SetResultsVoidedHandler(ResultsVoidedHandler handler);

  CEntitySelMgr* GetSelectionManager() const { return m_selection.get(); }

  /// What `CollectMates` (mate.h) keeps of the document's mates between two of its calls: the
  /// mates grouped by the components they join, while the document's mates stay the same.
  struct MateIndex;
  std::shared_ptr<MateIndex>& MateIndexCache() { return m_mateIndex; }

 protected:
  std::shared_ptr<tvk::cad::ModelDoc> m_document;
  std::vector<std::wstring> m_componentsToHighlight;
  std::vector<std::wstring> m_matesToHighlight;
  std::vector<std::wstring> m_markedToHighlight;
  std::vector<std::wstring> m_namedToHighlight;
  std::unique_ptr<CEntitySelMgr> m_selection;
  std::shared_ptr<MateIndex> m_mateIndex;

 private:
  void RegisterSelection();
  std::unique_ptr<CTvkEntity> ReadEntity(const std::shared_ptr<tvk::cad::Object>& object, int selectionType,
                                         const std::wstring& displayName, const std::wstring& owner);
  void SelectComponentSketches(const std::shared_ptr<tvk::cad::Component>& component);
  void SelectEntity(const std::shared_ptr<tvk::cad::Object>& object, int selectionType,
                    const std::wstring& qualifiedName, const std::wstring& title);
};

/// The wrapper of an assembly document.
class CAssemblyDocData : public CModelDocData {
 public:
  CAssemblyDocData() = default;
  ~CAssemblyDocData() override;
  std::shared_ptr<tvk::cad::AssemblyDoc> GetAssemblyDoc() override { return m_assembly; }
  void SetModelDoc(std::shared_ptr<tvk::cad::ModelDoc> document) override;

  /// Names of every marker of the assembly; the count.
  int ListMarkers(std::vector<std::wstring>& names);
  void DeleteMarkers(const std::vector<std::wstring>& names);

 private:
  std::shared_ptr<tvk::cad::AssemblyDoc> m_assembly;
};

}  // namespace torvik_10102006

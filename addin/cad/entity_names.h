// Stored CAD names: qualified entity names (entity@component), the conversion of the older
// component/entity form, component renames, display names of components; the entity marker
// that gives faces, edges and vertices a name that lasts across saves; and the stateless
// helpers on component paths, features and entity owners.
#pragma once

#include "platform/cad/interfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// String rules of the names that model objects store for CAD entities and components, and
/// the markers (attributes of the add-in's definition) that name faces, edges and vertices.
/// A marker is a short-lived object built around one operation on one document.
class CEntityMarker {
 public:
  /// Name kinds passed by the objects: a component name, a mate name, a marker name.
  static constexpr int kComponentName = 20;
  static constexpr int kMateName = 21;
  static constexpr int kMarkerName = -3;
  /// The rename kind of a component rename.
  static constexpr int kComponentRename = 2;

  /// The marker attribute definition and its parameter.
  static constexpr const char* kDefinitionName = "tvkEntityMarquer";
  static constexpr const char* kParameterName = "tvkEntityType";

  CEntityMarker(std::shared_ptr<tvk::cad::ModelDoc> document, std::shared_ptr<tvk::cad::AttributeDef> definition);
  virtual ~CEntityMarker();

  /// Defines and registers "tvkEntityMarquer" with its parameter "tvkEntityType"; null when
  /// the CAD system refuses it.
  static std::shared_ptr<tvk::cad::AttributeDef> DefineMarkerAttribute(const std::shared_ptr<tvk::cad::Application>& app);

  /// The qualified name of an object of a selection type: feature@component for reference
  /// planes, axes and sketches, item@sketch@component for sketch items (from the display
  /// name when given), else the name of the entity's marker, created when missing.
  bool MarkEntity(const std::shared_ptr<tvk::cad::Object>& object, int selectionType, const std::wstring* displayName,
                  std::wstring& name, int option = 0);
  /// The marker name of an entity; a new marker when it has none.
  bool CreateMarker(const std::shared_ptr<tvk::cad::Entity>& entity, int selectionType, std::wstring& name,
                    int option = 0);
  /// The CAD object a qualified name designates, and its selection type.
  bool FindByQualifiedName(const std::wstring& name, std::shared_ptr<tvk::cad::Object>& object, int& selectionType);
  /// One name looked up as a feature of a document: a marker gives its entity, a sketch
  /// 9, a reference plane 4, a reference axis 5.
  bool FindMarkedEntity(const std::wstring& name, std::shared_ptr<tvk::cad::Object>& object, int& selectionType,
                        const std::shared_ptr<tvk::cad::ModelDoc>& document);
  /// 1 for a marker attribute feature with its entity and type, 0 for another feature,
  /// 2 when the entity or the parameter is missing.
  static int FindAttributeEntity(const std::shared_ptr<tvk::cad::Feature>& feature,
                                 std::shared_ptr<tvk::cad::Entity>& entity, int& selectionType);
  static bool IsMarkerAttribute(const std::shared_ptr<tvk::cad::Feature>& feature);
  /// Names of every marker feature of the document; false without a document.
  bool ListMarkers(std::vector<std::wstring>& names);
  /// Deletes the named marker features.
  void DeleteMarkers(const std::vector<std::wstring>& names);

  /// text keeps what precedes its last "@"; component gets what follows (empty without "@").
  static void SplitQualifiedName(std::wstring& text, std::wstring& component);
  /// Cuts text at its last ">", then keeps what follows its first "<" (when there is one).
  static std::wstring ExtractInstance(const std::wstring& text);
  /// "%s@%s": entity, then component.
  static void FormatQualifiedName(const std::wstring& entity, const std::wstring& component, std::wstring& out);
  /// The component part of a qualified name.
  static std::wstring GetComponentPart(const std::wstring& qualifiedName);
  /// Every name holding "/" becomes (after its last "/") "@" (before it); returns the count.
  static int ConvertLegacyNames(std::vector<std::wstring>& names);
  /// A stored component name (kind 20) equal to oldName becomes newName under a component
  /// rename (kind 2): true. Any other kind never changes.
  static bool RenameComponent(std::wstring& storedName, int nameKind, int renameKind,
                              const std::wstring& oldName, const std::wstring& newName);

 private:
  std::shared_ptr<tvk::cad::ModelDoc> m_document;
  std::shared_ptr<tvk::cad::AttributeDef> m_definition;
};

/// Component name forms and helpers on component paths, features and entity owners.
class CModelDocUtility {
 public:
  virtual ~CModelDocUtility() = default;

  /// "Bracket-2" gives "Bracket<2>"; a path keeps its top-level component ("Sub-1/Pin-3"
  /// gives "Sub<1>"); a name without "-" is unchanged.
  static void CadNameToDisplayName(const std::wstring& cadName, std::wstring& displayName);
  /// "Bracket<2>" gives "Bracket-2"; a name without "<" is unchanged.
  static void DisplayNameToCadName(const std::wstring& displayName, std::wstring& cadName);
  /// The sub-component of a component at a path of names ("Sub-1/Pin-3"); null when a piece
  /// names no child.
  static std::shared_ptr<tvk::cad::Component> FindChildComponent(const std::shared_ptr<tvk::cad::Component>& component,
                                                                  const std::wstring& path);
  /// The component at a path below the root of the active configuration.
  static std::shared_ptr<tvk::cad::Component> FindComponentByPath(const std::shared_ptr<tvk::cad::ModelDoc>& document,
                                                                  const std::wstring& path);
  /// The 16 placement values of the component at a path; false (and null) when not found.
  static int GetComponentTransform(const std::shared_ptr<tvk::cad::ModelDoc>& document, const std::wstring& path,
                                   std::unique_ptr<double[]>& placement);
  /// A feature of a part or assembly document by name; null for other documents.
  static std::shared_ptr<tvk::cad::Feature> FindFeature(const std::shared_ptr<tvk::cad::ModelDoc>& document,
                                                        const std::wstring& name);
  /// The name of a feature (of a reference plane, axis or sketch); false for other objects.
  static int GetFeatureName(const std::shared_ptr<tvk::cad::Object>& object, std::wstring& name);
  /// The component of an entity; null when none.
  static std::shared_ptr<tvk::cad::Component> GetEntityComponent(const std::shared_ptr<tvk::cad::Object>& object);
  /// The CAD name of an entity's component, or an empty text; always 1.
  static int GetEntityComponentName(const std::shared_ptr<tvk::cad::Object>& object, std::wstring& name);
};

}  // namespace torvik_10102006

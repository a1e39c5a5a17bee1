// The pure rules of stored CAD names: qualified entity names (entity@component), the
// conversion of the older component/entity form, component renames, display names.
#pragma once

#include <string>
#include <vector>

namespace torvik_10102006 {

/// String rules of the names that model objects store for CAD entities and components.
class CEntityMarker {
 public:
  /// Name kinds passed by the objects: a component name, a mate name, a marker name.
  static constexpr int kComponentName = 20;
  static constexpr int kMateName = 21;
  static constexpr int kMarkerName = -3;
  /// The rename kind of a component rename.
  static constexpr int kComponentRename = 2;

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
};

/// Component name forms.
class CModelDocUtility {
 public:
  /// "path/Name-3" gives "Name<3>": the path before the last "/" is dropped and a trailing
  /// "-number" becomes the number in angle brackets; other names lose only the path.
  static void CadNameToDisplayName(const std::wstring& cadName, std::wstring& displayName);
};

}  // namespace torvik_10102006

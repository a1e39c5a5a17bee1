// Readable names for the entities the user picks while a definition dialog is open
// ("Face <1@Bielle-1>"), with the part each belongs to, and the way back from a name.
#pragma once

#include "platform/cad/interfaces.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// The registrations of picked entities of one document. Each registered entity is held
/// until Clear.
class CEntitySelMgr {
 public:
  struct Record {
    int selectionType = 0;
    std::array<int, 2> id{};
    std::uint16_t number = 0;
    std::uint16_t partIndex = 0;
    std::wstring displayName;
  };

  explicit CEntitySelMgr(std::shared_ptr<tvk::cad::ModelDoc> document);
  CEntitySelMgr(const CEntitySelMgr&) = delete;
  CEntitySelMgr& operator=(const CEntitySelMgr&) = delete;
  virtual ~CEntitySelMgr();

  /// Registers an entity (or finds its registration): its display name, and its part's name
  /// when the part list is not empty. False for a type that is not named, an entity
  /// without component, or one the part filter refuses. A hint (a qualified name) gives the
  /// component path of planes, axes, sketches and sketch items.
  bool RegisterEntity(const std::shared_ptr<tvk::cad::Object>& entity, int selectionType, const std::wstring* hint,
                      std::wstring& displayName, std::wstring& partName);
  /// The entity registered under a display name, its selection type and part index.
  bool FindEntity(const std::wstring& displayName, std::shared_ptr<tvk::cad::Object>& entity, int& selectionType,
                  int& partIndex) const;
  /// The component path of a registered entity; false (empty) when not registered.
  bool GetEntityName(const std::shared_ptr<tvk::cad::Object>& entity, std::wstring& text) const;
  /// The part list's entry; null out of range.
  const std::wstring* GetPartName(int index) const;
  /// Filters on two parts (display names): the same parts keep the registrations, the two
  /// swapped flip their part indexes, others clear them. Both empty: no filter.
  void CollectSelection(const std::wstring& part1, const std::wstring& part2);
  /// Filters on one part and clears; an empty name: no filter.
  void CollectPartSelection(const std::wstring& part);
  /// Releases every registration, empties the part list, counters back to 0.
  void Clear();

  bool IsFiltering() const { return m_filter; }
  std::size_t GetCount() const { return m_records.size(); }
  const std::vector<std::wstring>& GetPartNames() const { return m_parts; }

 private:
  std::shared_ptr<tvk::cad::ModelDoc> m_document;
  std::map<std::shared_ptr<tvk::cad::Object>, Record> m_records;
  std::vector<std::wstring> m_parts;
  bool m_filter = false;
  // face, edge, vertex, sketch, plane, sketch point, sketch segment, axis
  std::array<std::uint16_t, 8> m_counters{};
};

}  // namespace torvik_10102006

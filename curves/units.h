// The physical units catalogue: thirteen quantities with their SI unit and the units of the
// unit file of the support folder, unit look-up by either form of a name, and conversions.
#pragma once

#include <memory>
#include <string>
#include <vector>

/// One unit: its full name as written in the catalogue ("millimètre(mm)"), its short name
/// (the text between the first "(" and the first ")"; the whole name without "("; empty when
/// the ")" is missing or comes first) and how many of it make one SI unit.
class CUnit {
 public:
  CUnit();
  CUnit(const std::wstring& fullName, double si2Unit);
  CUnit(const CUnit&);
  CUnit& operator=(const CUnit&);
  virtual ~CUnit();

  const std::wstring& GetName() const { return m_name; }
  const std::wstring& GetFullName() const { return m_fullName; }
  /// Units of this kind in one SI unit (1000 for a millimetre).
  double SI2Unit() const { return m_si2Unit; }
  /// SI units in one of this unit: 1 / SI2Unit.
  double Unit2SI() const { return m_unit2Si; }

 private:
  double m_si2Unit = 1.0;
  double m_unit2Si = 1.0;
  std::wstring m_fullName;
  std::wstring m_name;
};

/// One physical quantity: its name (the catalogue's section and the display options' value
/// name) and its units, the SI unit first. Owns its units.
class CUnitGroup {
 public:
  /// A nameless group; shows "UnitGroup name !!!".
  CUnitGroup();
  explicit CUnitGroup(const std::wstring& name);
  virtual ~CUnitGroup();
  CUnitGroup(const CUnitGroup&) = delete;
  CUnitGroup& operator=(const CUnitGroup&) = delete;

  /// Takes the unit, unless a unit of the group already answers to its short name, in which
  /// case the new one is deleted.
  void Add(CUnit* unit);
  /// The first unit whose short name equals name (case-sensitive) or whose full name equals
  /// it ignoring case; null when none.
  CUnit* FindUnit(const std::wstring& name) const;
  /// Appends the full names (short names) of the units; with siOnly, of factor exactly 1.
  void GetUnitList(std::vector<std::wstring>& list, bool siOnly = false) const;
  void GetShortUnitList(std::vector<std::wstring>& list, bool siOnly = false) const;
  std::wstring& GetName(std::wstring& name) const { return name = m_name; }
  const std::wstring& Name() const { return m_name; }
  /// The unit at index; throws std::invalid_argument outside the units.
  CUnit* GetUnit(int index) const;
  int GetSize() const { return static_cast<int>(m_units.size()); }

 private:
  std::wstring m_name;
  std::vector<std::unique_ptr<CUnit>> m_units;
};

/// The catalogue: the thirteen quantities in a fixed order, each with its SI unit and the
/// units of the unit file ("units.ini" or "Units.ini" of the support folder, as Stavelo
/// finds it). Read-only once built; owns its groups.
///
/// Names are looked up in either form: a short name exactly, or a full name in any case.
/// A catalogue key whose value is not a positive finite number is skipped, and conversions
/// that involve a name no group knows give 0: nothing ever divides by zero.
class CIniFile;

class CUnitTranslator {
 public:
  /// Builds the catalogue from the support folder's unit file (SI units only without one).
  CUnitTranslator();
  /// Builds the catalogue from the given unit file (SI units only when it is empty or missing).
  explicit CUnitTranslator(const std::wstring& unitFile);
  virtual ~CUnitTranslator();
  CUnitTranslator(const CUnitTranslator&) = delete;
  CUnitTranslator& operator=(const CUnitTranslator&) = delete;

  /// Units of the named unit in one SI unit; 0 when no group knows the name.
  double SI2Unit(const std::wstring& unit) const;
  /// SI units in one of the named unit; 0 when no group knows the name.
  double Unit2SI(const std::wstring& unit) const;
  /// The factor taking a value in source to target: SI2Unit(target) / SI2Unit(source);
  /// 0 when either is unknown.
  double Unit2Unit(const std::wstring& source, const std::wstring& target) const;

  /// The first group (in order) that knows the name; null when none.
  CUnitGroup* FindGroup(const std::wstring& unit) const;
  /// That unit within the group FindGroup returns; null when none.
  CUnit* FindUnit(const std::wstring& unit) const;
  /// The first group of that quantity name, ignoring case; null when none.
  CUnitGroup* FindGroupByName(const std::wstring& quantity) const;

  /// Appends a group (ownership passes).
  void Add(CUnitGroup* group);
  /// Appends a group holding its SI unit and, with a file name, that file's section.
  void AddGroup(const std::wstring& quantity, const std::wstring& siFullName, double factor,
                const std::wstring& unitFile);
  /// Reads the section of the unit file into the group: each key is a unit's full name and
  /// its value how many of that unit make one SI unit. "nil", and any value that is not a
  /// positive finite number, adds nothing.
  void FillExternalUnits(const std::wstring& unitFile, CUnitGroup* group, const std::wstring& section);
  /// Appends the group's full names (fullNames) or short names; nothing when it is unknown.
  void FillGroupList(const std::wstring& quantity, std::vector<std::wstring>& list, bool fullNames) const;
  /// Appends the SI units' full names of every group in order.
  void GetUnitList(std::vector<std::wstring>& list) const;
  /// The combined lists: an empty entry, then per listed quantity its heading and its units.
  const std::vector<std::wstring>& GetUnitList() const { return m_unitList; }
  const std::vector<std::wstring>& GetShortUnitList() const { return m_shortUnitList; }
  void FillEquivalences(const std::wstring&) {}
  /// The unit file the catalogue was read from; empty when none.
  const std::wstring& GetIniFilename() const { return m_iniFile; }

  int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
  CUnitGroup* GetGroup(int index) const;

 private:
  void Build();
  void FillSection(const CIniFile& file, CUnitGroup* group, const std::wstring& section);
  void FillGroupLists(const std::wstring& quantity, const std::wstring& heading);
  void FillUnitArray();

  std::wstring m_iniFile;
  std::vector<std::unique_ptr<CUnitGroup>> m_groups;
  std::vector<std::wstring> m_unitList;
  std::vector<std::wstring> m_shortUnitList;
};

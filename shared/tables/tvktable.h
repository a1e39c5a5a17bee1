// The table of numeric results (records of doubles with heads, units and a reference
// system) and the curve data block that a table or the add-in hands to the curve manager.
#pragma once

#include <string>
#include <vector>

/// Layouts of the rows of a `CCrbDataStruct`.
enum CrbKind : int {
  CRB_TABLE = 0x3000,    ///< each row is field 0 followed by the selected fields
  CRB_CURVE = 0x4002,    ///< one curve
  CRB_YX = 0x4003,       ///< Y against X, made of two curves
  CRB_STUDIES = 0x4004,  ///< several studies: each row is [n, x0, y0, x1, y1, ...]
};

/// The block of curve data handed to the curve manager. Whoever holds it owns it and all it
/// holds; the curve manager copies what it keeps. The members are filled by the builders.
class CCrbDataStruct {
 public:
  CCrbDataStruct();
  virtual ~CCrbDataStruct();

  int m_formulaFlag = 0;    ///< nonzero asks for a formula curve
  int m_formulaOption = 0;  ///< with the flag: nonzero shows the formula curve alone
  std::vector<std::wstring> m_xUnits;       ///< unit of each curve's abscissa
  std::vector<std::wstring> m_yUnits;       ///< unit of each curve's ordinate
  std::vector<std::wstring> m_sourceNames;  ///< names of the sources of the curves
  std::wstring m_title;
  std::wstring m_subtitle;
  std::wstring m_formula;  ///< over the variables "c0", "c1" ... and "t"
  std::vector<std::vector<double>> m_rows;  ///< the values, one row per record
  std::vector<std::wstring> m_refSystems;   ///< reference system of each curve
  std::vector<std::wstring> m_columnHeads;  ///< head of each value column of a row
  std::wstring m_sourceText;   ///< descriptive text of the source
  std::wstring m_windowTitle;  ///< caption of the curve window
  int m_kind = 0;              ///< a `CrbKind`
};

/// Records of doubles (field 0 is the abscissa, usually time), with a title, one head per
/// field (entry 0 heads the record-number column, entry k + 1 field k), a reference-system
/// text and the units of the abscissa and of the ordinates. While records are added the
/// table keeps the largest abscissa and the smallest and largest step between consecutive
/// abscissas (the first record's step measured from 0).
class CTvkTable {
 public:
  /// Two fields, units "x" and "y", no records.
  CTvkTable();
  virtual ~CTvkTable();
  CTvkTable(const CTvkTable&) = delete;
  CTvkTable& operator=(const CTvkTable&) = delete;

  void SetTitle(const std::wstring& title) { m_title = title; }
  std::wstring& GetTitle(std::wstring& title) const { return title = m_title; }
  void SetRefSystem(const std::wstring& text) { m_refSystem = text; }
  std::wstring& GetRefSystem(std::wstring& text) const { return text = m_refSystem; }
  void SetXUnit(std::wstring unit) { m_xUnit = std::move(unit); }
  void SetYUnit(std::wstring unit) { m_yUnit = std::move(unit); }
  void GetUnits(std::wstring& xUnit, std::wstring& yUnit) const;

  /// Doubles per record (at least 1; other values are ignored). Records already held are
  /// resized to it, new fields 0. Drops the minimum and maximum caches.
  void SetFieldNumber(int n);
  int GetFieldNumber() const { return m_fieldNumber; }

  /// Replaces every head from one heading line, split at the blanks from the right: each
  /// head keeps the blanks that followed it, so column widths survive.
  void SetFieldHead(const std::wstring& text);
  /// Sets the head of field i (head entry i + 1), growing the list.
  void SetFieldHead(int i, const std::wstring& text);
  /// Head of field i (i = -1: the record-number column); empty when out of range.
  std::wstring& GetFieldHead(int i, std::wstring& head) const;
  int GetHeadNumber() const { return static_cast<int>(m_heads.size()); }

  /// Appends a copy of the field-number doubles at values; null appends a null record.
  void AddRecord(const double* values);
  int GetRecordNumber() const { return static_cast<int>(m_records.size()); }
  /// Record i (null for a null record); throws std::invalid_argument (the framework's
  /// invalid-argument exception) when i is outside 0..count-1.
  double* GetRecord(int i) const;
  /// The records themselves.
  const std::vector<double*>& GetData() const { return m_records; }

  /// Field i of every record (and both cached bounds) becomes v; i out of range is ignored.
  void SetFieldValue(int i, double v);
  /// Field i := field j in every record and in the caches; out-of-range indices ignored.
  void CopyFieldValue(int i, int j);
  /// Bounds of field i over all records, widened to contain 0; 0 and 0 for an index out of
  /// range.
  void GetFieldMinMaxValue(int i, double& min, double& max);
  /// Values below 0.1 x the precision tolerance in magnitude become 0, up to the first null
  /// record.
  void FilterTinyValue();

  double GetMinInterval() const { return m_minStep; }
  double GetMaxInterval() const { return m_maxStep; }
  /// The largest abscissa added.
  double GetDelay() const { return m_delay; }

  /// Frees every record, two fields, no reference system; title, units, heads and step
  /// statistics stay.
  void Reset();

  /// A new kind 0x3000 block owned by the caller: field 0 and each field k (1 to 7) whose
  /// bit k is set in mask, with their heads, the table's title, units and reference system.
  /// Throws std::invalid_argument when the table has fewer than two heads.
  CCrbDataStruct* CreateDataStruct(unsigned char mask) const;

 private:
  void FreeRecords();
  void BuildCaches();
  bool ValidField(int i) const { return i >= 0 && i < m_fieldNumber; }

  std::wstring m_xUnit = L"x";
  std::wstring m_yUnit = L"y";
  std::wstring m_title;
  std::wstring m_refSystem;
  std::vector<std::wstring> m_heads;
  std::vector<double*> m_records;  // blocks of m_fieldNumber doubles from the C allocator
  int m_fieldNumber = 2;
  std::vector<double> m_min, m_max;  // per-field caches, empty until built
  double m_delay = 0.0;
  double m_minStep = 1e30;
  double m_maxStep = 0.0;
  double m_previous = 0.0;
};

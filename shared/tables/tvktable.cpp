// The value table: records from the C allocator, heads from an aligned heading line, step
// statistics, cached field bounds, and conversion into a curve data block.
#include "shared/tables/tvktable.h"

#include "shared/utility/message.h"
#include "shared/utility/utility.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Text of the shared library naming the window of a consulted table.
constexpr std::uint32_t kConsultationTitleId = 2007;
// Fields above this one never enter a curve data block (the mask has 8 bits).
constexpr int kLastMaskField = 7;
// Starting bounds of the field caches: beyond any value a table holds.
constexpr double kUnboundedValue = 1e300;
// Values this fraction of the precision tolerance are noise of the computation.
constexpr double kTinyValueFraction = 0.1;
// What separates the words of a heading line.
constexpr const wchar_t* kBlanks = L" \t";

struct FreeDeleter {
  void operator()(double* p) const { std::free(p); }
};

}  // namespace

CCrbDataStruct::CCrbDataStruct() = default;
CCrbDataStruct::~CCrbDataStruct() = default;

CTvkTable::CTvkTable() = default;

CTvkTable::~CTvkTable() { FreeRecords(); }

void CTvkTable::FreeRecords() {
  for (double* record : m_records) std::free(record);
  m_records.clear();
}

void CTvkTable::GetUnits(std::wstring& xUnit, std::wstring& yUnit) const {
  xUnit = m_xUnit;
  yUnit = m_yUnit;
}

void CTvkTable::SetFieldNumber(int n) {
  if (n < 1) return;
  for (double*& record : m_records) {
    if (!record) continue;
    auto* resized = static_cast<double*>(std::realloc(record, n * sizeof(double)));
    // A record that cannot grow would be read past its end: the count stays as it was.
    if (!resized) throw std::bad_alloc();
    std::fill(resized + std::min(n, m_fieldNumber), resized + n, 0.0);
    record = resized;
  }
  m_fieldNumber = n;
  m_min.clear();
  m_max.clear();
}

void CTvkTable::SetFieldHead(const std::wstring& heading) {
  m_heads.clear();
  std::wstring text = heading;
  while (!text.empty()) {
    size_t length = text.size();
    size_t kept = text.find_last_not_of(kBlanks);
    text.erase(kept == std::wstring::npos ? 0 : kept + 1);
    size_t removed = length - text.size();
    size_t lastBlank = text.find_last_of(kBlanks);
    size_t wordStart = lastBlank == std::wstring::npos ? 0 : lastBlank + 1;
    m_heads.insert(m_heads.begin(), text.substr(wordStart) + std::wstring(removed, L' '));
    text.erase(wordStart);
  }
}

void CTvkTable::SetFieldHead(int i, const std::wstring& text) {
  if (i < -1) return;
  size_t entry = static_cast<size_t>(i + 1);
  if (m_heads.size() <= entry) m_heads.resize(entry + 1);
  m_heads[entry] = text;
}

std::wstring& CTvkTable::GetFieldHead(int i, std::wstring& head) const {
  bool inRange = i >= -1 && i < GetHeadNumber() - 1;
  return head = inRange ? m_heads[static_cast<size_t>(i + 1)] : std::wstring();
}

void CTvkTable::AddRecord(const double* values) {
  m_records.reserve(m_records.size() + 1);
  if (!values) {
    m_records.push_back(nullptr);
    return;
  }
  std::unique_ptr<double, FreeDeleter> block(
      static_cast<double*>(std::malloc(m_fieldNumber * sizeof(double))));
  if (!block) return;
  std::memcpy(block.get(), values, m_fieldNumber * sizeof(double));
  m_records.push_back(block.release());
  if (!m_min.empty()) {
    for (int k = 0; k < m_fieldNumber; ++k) {
      if (values[k] < m_min[k]) {
        m_min[k] = values[k];
      } else if (values[k] > m_max[k]) {
        m_max[k] = values[k];
      }
    }
  }
  double step = values[0] - m_previous;
  m_minStep = std::min(m_minStep, step);
  m_maxStep = std::max(m_maxStep, step);
  m_previous = values[0];
  m_delay = std::max(m_delay, values[0]);
}

double* CTvkTable::GetRecord(int i) const {
  if (i < 0 || i >= GetRecordNumber()) {
    throw std::invalid_argument("CTvkTable::GetRecord: no record " + std::to_string(i));
  }
  return m_records[static_cast<size_t>(i)];
}

void CTvkTable::SetFieldValue(int i, double v) {
  if (!ValidField(i)) return;
  for (double* record : m_records) {
    if (record) record[i] = v;
  }
  if (!m_min.empty()) m_min[i] = m_max[i] = v;
}

void CTvkTable::CopyFieldValue(int i, int j) {
  if (!ValidField(i) || !ValidField(j)) return;
  for (double* record : m_records) {
    if (record) record[i] = record[j];
  }
  if (!m_min.empty()) {
    m_min[i] = m_min[j];
    m_max[i] = m_max[j];
  }
}

void CTvkTable::BuildCaches() {
  m_min.assign(m_fieldNumber, kUnboundedValue);
  m_max.assign(m_fieldNumber, -kUnboundedValue);
  for (const double* record : m_records) {
    if (!record) continue;
    for (int k = 0; k < m_fieldNumber; ++k) {
      m_min[k] = std::min(m_min[k], record[k]);
      m_max[k] = std::max(m_max[k], record[k]);
    }
  }
}

void CTvkTable::GetFieldMinMaxValue(int i, double& min, double& max) {
  if (!ValidField(i)) {
    min = max = 0.0;
    return;
  }
  if (m_min.empty()) BuildCaches();
  min = m_min[i];
  max = m_max[i];
  if (min == max) {
    min = std::min(min, 0.0);
    max = std::max(max, 0.0);
  }
}

void CTvkTable::FilterTinyValue() {
  double tolerance = 0.0;
  const double threshold = kTinyValueFraction * CUtility::GetPrecision(tolerance);
  for (double* record : m_records) {
    if (!record) return;
    for (int k = 0; k < m_fieldNumber; ++k) {
      if (std::abs(record[k]) < threshold) record[k] = 0.0;
    }
  }
}

void CTvkTable::Reset() {
  FreeRecords();
  SetFieldNumber(2);
  m_refSystem.clear();
}

CCrbDataStruct* CTvkTable::CreateDataStruct(unsigned char mask) const {
  if (m_heads.size() < 2) {
    throw std::invalid_argument("CTvkTable::CreateDataStruct: fewer than two heads");
  }
  auto block = std::make_unique<CCrbDataStruct>();
  block->m_kind = CRB_TABLE;
  const wchar_t* windowTitle = StaveloMessage().GetText(kConsultationTitleId);
  block->m_windowTitle = windowTitle ? windowTitle : L"";
  // The title names the quantity: it stays the block's source text when a caller puts a
  // file's name in the block's title.
  block->m_title = m_title;
  block->m_sourceText = m_title;
  block->m_xUnits = {m_xUnit};
  block->m_yUnits = {m_yUnit};
  block->m_refSystems = {m_refSystem};
  auto selected = [mask](int k) { return k >= 1 && k <= kLastMaskField && (mask >> k) & 1; };
  block->m_columnHeads.push_back(m_heads[1]);
  for (size_t entry = 2; entry < m_heads.size(); ++entry) {
    if (selected(static_cast<int>(entry) - 1)) block->m_columnHeads.push_back(m_heads[entry]);
  }
  for (const double* record : m_records) {
    if (!record) continue;
    std::vector<double> row = {record[0]};
    for (int k = 1; k < m_fieldNumber; ++k) {
      if (selected(k)) row.push_back(record[k]);
    }
    block->m_rows.push_back(std::move(row));
  }
  return block.release();
}

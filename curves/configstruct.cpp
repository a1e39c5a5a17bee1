// Display options: defaults and ranges, the settings store, and the ".cfg" archive in its
// three stamps; damaged files are refused whole.
#include "curves/configstruct.h"

#include "curves/texts.h"
#include "platform/archive/archive.h"
#include "platform/files/replacing_file.h"
#include "platform/files/write_guard.h"
#include "platform/texts/encoding.h"
#include "shared/utility/regkey.h"

#include <array>
#include <cstring>
#include <filesystem>

namespace {

// One row of the number table: the value's name in the store, its default and its inclusive
// limits. Loading checks against the limits; saving writes numbers as they are.
struct NumberField {
  const wchar_t* name;
  std::int32_t defaultValue;
  std::int32_t minimum;
  std::int32_t maximum;
};

// The largest 24-bit colour; as a maximum it turns away values whose top byte is set.
constexpr std::int32_t kWhite = 0xFFFFFF;
// Pen styles: solid, dash, dot, dash-dot.
constexpr std::int32_t kLastPenStyle = 3;

// The row order is also the index order of Number() and the order of the numbers in a ".cfg" file,
// so moving a row means changing the pointer table there and breaks the reading of existing files.
// Colours hold blue in the high byte: 0x0000FF is red, 0xFFFF00 is cyan.
constexpr NumberField kNumbers[CConfigStruct::kNumberCount] = {
    {L"GridColor", 0xFFFF00, 0, kWhite},
    {L"AxisColor", 0xFF0000, 0, kWhite},
    {L"MinMaxColor", 0xFF00FF, 0, kWhite},
    {L"CurveColor", 0x0000FF, 0, kWhite},
    {L"MarkerOnColor", 0xFF0000, 0, kWhite},
    {L"MarkerOffColor", 0x0000FF, 0, kWhite},
    {L"GridPenStyle", 2, 0, kLastPenStyle},
    {L"AxisPenStyle", 1, 0, kLastPenStyle},
    {L"MinMaxPenStyle", 2, 0, kLastPenStyle},
    {L"CurvePenStyle", 0, 0, kLastPenStyle},
    {L"MarkerShape", 0, 0, 7},
    {L"MarkerSize", 2, 1, 6},
    {L"DecimalNumber", 1, 1, 3},
    {L"PrinterDecimalNumber", 3, 1, 6},
    {L"ListDecimalNumber", 6, 1, 6},
    {L"YOnly", 0, 0, 1},
    {L"ShowMinmax", 0, 0, 1},
    {L"PrintMinmax", 0, 0, 1},
    {L"ZoomType", 0, 0, 1},
};

// Index of ListDecimalNumber, present only in files of the newest stamp.
constexpr int kListDecimalIndex = 14;
// Units of the oldest stamp: Time to Torque; the last four came with 0x27032004.
constexpr int kOldestUnitCount = 9;
constexpr std::int32_t kUnitsVersion = 0x27032004;

struct UnitField {
  const wchar_t* name;
  const wchar_t* defaultValue;
};

// Rows follow the pointer table in Unit() and the file order. The first nine are those the oldest
// stamp holds, so a row inserted among them would shift the units read from such files.
constexpr UnitField kUnits[CConfigStruct::kUnitCount] = {
    {L"Time", L"s"},
    {L"Distance", L"m"},
    {L"Linear speed", L"m/s"},
    {L"Linear acceleration", L"m/s²"},
    {L"Angle", L"rad"},
    {L"Angular speed", L"rad/s"},
    {L"Angular acceleration", L"rad/s²"},
    {L"Force", L"N"},
    {L"Torque", L"N.m"},
    {L"Stiffness", L"N/m"},
    {L"Damper constant", L"N.s/m"},
    {L"Kinetic energy", L"J"},
    {L"Power", L"W"},
};

// Bytes of one number in the store.
constexpr std::uint32_t kNumberBytes = 4;

bool inRange(int i, std::int32_t value) { return value >= kNumbers[i].minimum && value <= kNumbers[i].maximum; }

}  // namespace

// The number fields have no initialisers of their own, so without this loop they would start
// indeterminate.
CConfigStruct::CConfigStruct() {
  for (int i = 0; i < kNumberCount; ++i) Number(i) = kNumbers[i].defaultValue;
}

CConfigStruct::~CConfigStruct() = default;

void CConfigStruct::SetDefaults() {
  for (int i = 0; i < kNumberCount; ++i) Number(i) = kNumbers[i].defaultValue;
  for (int i = 0; i < kUnitCount; ++i) Unit(i) = kUnits[i].defaultValue;
}

// The index is not checked: i must lie in 0 to kUnitCount - 1. The address table is rebuilt on
// each call, so the record stores no pointers to itself and the default copy stays correct.
std::wstring& CConfigStruct::Unit(int i) {
  std::wstring* units[kUnitCount] = {&Time,   &Distance, &LinearSpeed, &LinearAcceleration, &Angle,
                                     &AngularSpeed, &AngularAcceleration, &Force, &Torque, &Stiffness,
                                     &DamperConstant, &KineticEnergy, &Power};
  return *units[i];
}

const std::wstring& CConfigStruct::Unit(int i) const { return const_cast<CConfigStruct*>(this)->Unit(i); }

const wchar_t* CConfigStruct::UnitName(int i) { return kUnits[i].name; }

// Same scheme as Unit(), with i from 0 to kNumberCount - 1; the order must match kNumbers, since
// defaults, limits and names are looked up by the same index.
std::int32_t& CConfigStruct::Number(int i) {
  std::int32_t* numbers[kNumberCount] = {
      &GridColor,    &AxisColor,     &MinMaxColor,       &CurveColor,           &MarkerOnColor,
      &MarkerOffColor, &GridPenStyle, &AxisPenStyle,     &MinMaxPenStyle,       &CurvePenStyle,
      &MarkerShape,  &MarkerSize,    &DecimalNumber,     &PrinterDecimalNumber, &ListDecimalNumber,
      &YOnly,        &ShowMinmax,    &PrintMinmax,       &ZoomType};
  return *numbers[i];
}

std::int32_t CConfigStruct::Number(int i) const { return const_cast<CConfigStruct*>(this)->Number(i); }

const wchar_t* CConfigStruct::NumberName(int i) { return kNumbers[i].name; }

// An out-of-range number goes to its default, not to the nearest limit: a MarkerSize of 9 becomes
// 2, not 6.
void CConfigStruct::ClampNumbers() {
  for (int i = 0; i < kNumberCount; ++i) {
    if (!inRange(i, Number(i))) Number(i) = kNumbers[i].defaultValue;
  }
}

void CConfigStruct::LoadFromRegistry(CKey& key) {
  const HKEY& handle = key.Handle();
  for (int i = 0; i < kNumberCount; ++i) {
    std::int32_t value = kNumbers[i].defaultValue;
    const auto bytes = handle ? tvk::settings::GetBinary(handle.scope, handle.path, kNumbers[i].name) : std::nullopt;
    // The size limit also keeps the shifts below at 24 bits or less. A longer value is ignored and
    // the default stands.
    if (bytes && bytes->size() <= kNumberBytes) {
      // The bytes present overwrite the start of the number, little-endian.
      std::uint32_t raw = static_cast<std::uint32_t>(value);
      for (size_t b = 0; b < bytes->size(); ++b) {
        // Clears byte b, then puts the stored byte there. With the GridColor default 0xFFFF00, a
        // single stored byte 0x80 gives 0xFFFF80; an empty value changes nothing.
        raw = (raw & ~(0xFFu << (8 * b))) | (static_cast<std::uint32_t>((*bytes)[b]) << (8 * b));
      }
      value = static_cast<std::int32_t>(raw);
    }
    // The range is checked after merging, because a short value mixed with default bytes can still
    // fall outside. A set top bit makes the number negative, which also fails.
    Number(i) = inRange(i, value) ? value : kNumbers[i].defaultValue;
  }
  for (int i = 0; i < kUnitCount; ++i) {
    std::wstring text;
    Unit(i) = key.GetStringValue(text, kUnits[i].name) ? text : kUnits[i].defaultValue;
  }
}

void CConfigStruct::SaveToRegistry(CKey& key) const {
  for (int i = 0; i < kNumberCount; ++i) {
    const std::uint32_t raw = static_cast<std::uint32_t>(Number(i));
    // Lowest byte first, the order LoadFromRegistry expects: 0xFFFF00 is written as 00 FF FF 00.
    const std::uint8_t bytes[kNumberBytes] = {static_cast<std::uint8_t>(raw), static_cast<std::uint8_t>(raw >> 8),
                                              static_cast<std::uint8_t>(raw >> 16),
                                              static_cast<std::uint8_t>(raw >> 24)};
    key.SetBinaryValue(bytes, kNumberBytes, kNumbers[i].name);
  }
  SaveUnitsToRegistry(key);
}

void CConfigStruct::SaveUnitsToRegistry(CKey& key) const {
  for (int i = 0; i < kUnitCount; ++i) key.SetStringValue(Unit(i), kUnits[i].name);
}

// The archive's direction picks the branch. Both walk the numbers, then the units, in table order,
// so the two loops must stay in step.
bool CConfigStruct::Serialize(CArchive& ar) {
  try {
    if (ar.IsStoring()) {
      ar << kVersion;
      for (int i = 0; i < kNumberCount; ++i) ar << Number(i);
      for (int i = 0; i < kUnitCount; ++i) ar << Unit(i);
      return true;
    }
    std::int32_t version = 0;
    ar >> version;
    if (version < kOldestVersion || version > kVersion) return false;
    // Read into a copy, so that a file ending early leaves this record as it was.
    CConfigStruct read(*this);
    for (int i = 0; i < kNumberCount; ++i) {
      // Older files have no such number, so nothing may be read here or every later field would
      // shift. The record keeps the value it had before loading.
      if (i == kListDecimalIndex && version <= kUnitsVersion) continue;
      ar >> read.Number(i);
    }
    // Stamp 0x27032003 gives 18 numbers and 9 units, 0x27032004 gives 18 and 13, 0x27032005 gives
    // 19 and 13. Units not in the file keep their current text.
    const int units = version >= kUnitsVersion ? kUnitCount : kOldestUnitCount;
    for (int i = 0; i < units; ++i) ar >> read.Unit(i);
    read.ClampNumbers();
    *this = read;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool CConfigStruct::SaveToFile(const std::wstring& path, std::wstring* error) {
  const std::filesystem::path target = tvk::WidePath(path);
  // Asked before anything is serialised, so a refused target is not touched.
  if (std::wstring refusal = tvk::WriteRefusal(target); !refusal.empty()) {
    if (error != nullptr) *error = refusal;
    return false;
  }
  try {
    // The whole archive is built in memory first, so a failure while serialising happens before
    // the target is opened.
    CMemFile bytes;
    CArchive ar(bytes, CArchive::store);
    if (!Serialize(ar)) return false;
    // Replaced whole: a write that fails leaves the previous file as it was.
    std::string reason;
    if (tvk::ReplacingFile::WriteWhole(target, bytes.Bytes().data(), bytes.Bytes().size(), &reason)) return true;
    if (error != nullptr) {
      *error = curvano::ReplaceAll(curvano::Text(curvano::IDS_CANNOT_CREATE_FILE), L"%s", path);
      if (!reason.empty()) *error += L" : " + tvk::Utf8ToWide(reason);
    }
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

bool CConfigStruct::LoadFromFile(const std::wstring& path) {
  try {
    CFile file;
    if (!file.Open(std::filesystem::path(tvk::WideToUtf8(path)), CFile::modeRead)) return false;
    CArchive ar(file, CArchive::load);
    return Serialize(ar);
  } catch (const std::exception&) {
    return false;
  }
}

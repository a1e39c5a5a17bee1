// Curve-file splines: loading, conversion to SI through the unit file's sections with their
// default factors, periodic shifting, and the static checks made on a chosen curve file.
#include "shared/splines/spline.h"

#include "shared/ini/inifile.h"
#include "shared/splines/curvefile.h"
#include "shared/text/textfile.h"
#include "shared/utility/support_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

// Sections of the unit file and the factor to SI used when a curve does not give its unit.
struct SectionDefault {
  const wchar_t* section;
  double factor;
};

constexpr SectionDefault kSectionDefaults[] = {
    {L"Angle", 0.01745329251994278},           // degrees to radians, as stored
    {L"Angular speed", 0.10471975511965666},   // revolutions per minute to rad/s, as stored
    {L"Distance", 0.001},                      // millimetres to metres
    {L"Linear speed", 1.0},
    {L"Time", 1.0},
    {L"Force", 1.0},
    {L"Torque", 1.0},
    {L"Stiffness", 1000.0},
    {L"Damper constant", 1.0},
    {L"Angular Stiffness", 1.0},
};

// Sections converting the abscissa and the ordinate for each quantity code of `Load`.
struct QuantitySections {
  const wchar_t* x;
  const wchar_t* y;
};

constexpr QuantitySections kQuantities[] = {
    {L"Angle", L"Angle"},
    {L"Angular speed", L"Angular speed"},
    {L"Distance", L"Distance"},
    {L"Linear speed", L"Linear speed"},
    {L"Time", nullptr},
    {nullptr, L"Force"},
    {nullptr, L"Torque"},
    {nullptr, L"Stiffness"},
    {nullptr, L"Damper constant"},
};

// Sections checked by `IsDataFileOk` for each type, for rotations and for translations.
struct TypeSections {
  const wchar_t* rotation;
  const wchar_t* translation;
};

constexpr TypeSections kFileTypes[] = {
    {L"Angle", L"Distance"},
    {L"Angular speed", L"Linear speed"},
    {L"Force", L"Force"},
    {L"Torque", L"Torque"},
    {L"Stiffness", L"Stiffness"},
    {L"Damper constant", L"Damper constant"},
    {L"Angular Stiffness", L"Angular Stiffness"},
};

// Sizes of the buffers into which a unit's lookup reads a section's key names and a key's
// value: a section listing more than fits is read up to there.
constexpr std::uint32_t kKeyListChars = 512;
constexpr std::uint32_t kValueChars = 128;

// Component-mask bits from which on the components are translations.
constexpr int kFirstTranslationBit = 8;

// The unit file's name, as written by installers on both sides of case sensitivity.
constexpr const wchar_t* kUnitFileNames[] = {L"units.ini", L"Units.ini"};

double defaultFactor(const wchar_t* section) {
  for (const auto& entry : kSectionDefaults) {
    if (std::wstring_view(entry.section) == section) return entry.factor;
  }
  return 1.0;
}

const QuantitySections* quantity(int code) {
  if (code < 0 || code >= static_cast<int>(std::size(kQuantities))) return nullptr;
  return &kQuantities[code];
}

// The unit between the first "(" and the first ")" of a unit-file key.
std::wstring unitOfKey(const std::wstring& key) {
  size_t open = key.find(L'(');
  size_t close = key.find(L')');
  if (open == std::wstring::npos || close == std::wstring::npos || close < open) return {};
  return key.substr(open + 1, close - open - 1);
}

// Leading number of a unit-file value, read as "%lf" in the C locale; nothing when none.
std::optional<double> leadingNumber(const std::wstring& value) {
  std::string text;
  for (wchar_t c : value) text.push_back(c > 0 && c < 128 ? static_cast<char>(c) : '\x01');
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  if (text[start] == '+') ++start;
  double number = 0.0;
  auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), number);
  if (ec != std::errc()) return std::nullopt;
  return number;
}

// The key names of a section as the profile call lists them into a buffer of
// kKeyListChars characters (each name and its terminator): names past the buffer are not
// seen, the one it cuts is seen cut.
std::vector<std::wstring> listedKeys(const CIniFile& file, const std::wstring& section) {
  std::vector<std::wstring> keys;
  const CSection* found = file.FindSection(section);
  if (!found) return keys;
  size_t room = kKeyListChars - 1;
  for (const auto& record : found->m_records) {
    if (record->m_comment || room == 0) continue;
    keys.push_back(record->m_key.substr(0, room));
    room -= std::min(room, record->m_key.size() + 1);
  }
  return keys;
}

// The value of a key as the profile call reads it into a buffer of kValueChars characters.
std::wstring profileValue(const CIniFile& file, const std::wstring& section, const std::wstring& key) {
  std::vector<wchar_t> buffer(kValueChars, L'\0');
  file.GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer.data(),
                                static_cast<std::uint32_t>(buffer.size()));
  return buffer.data();
}

}  // namespace

CSpline::CSpline() = default;
CSpline::CSpline(const CSpline&) = default;
CSpline& CSpline::operator=(const CSpline&) = default;
CSpline::~CSpline() = default;

std::wstring CSpline::GetUnitFilePath() {
  // Through the support files' lookup, so that a setting naming a folder without the unit
  // file never hides the one the program ships.
  for (const std::filesystem::path& folder : stavelo::SupportFolders()) {
    for (const wchar_t* name : kUnitFileNames) {
      const std::filesystem::path file = folder / stavelo::PathFromWide(name);
      std::error_code ec;
      if (std::filesystem::is_regular_file(file, ec)) return file.wstring();
    }
  }
  return {};
}

double CSpline::GetFactor(const std::wstring& section, const std::wstring& unit,
                          const std::wstring& iniPath, double defaultFactor, int& status) {
  status = 2;
  if (unit.empty()) {
    status = 0;
    return defaultFactor;
  }
  if (iniPath.empty()) return defaultFactor;
  const CIniFile units(iniPath);
  for (const std::wstring& key : listedKeys(units, section)) {
    if (unitOfKey(key) != unit) continue;
    status = 0;
    std::optional<double> perSi = leadingNumber(profileValue(units, section, key));
    // The factor is the count's inverse, a negative count's too (a unit counted against SI's
    // direction); a count that is no number, or so small that its inverse overflows, is as
    // unusable as zero.
    const double factor = perSi ? 1.0 / *perSi : 0.0;
    return (std::isfinite(factor) && factor != 0.0) ? factor : defaultFactor;
  }
  return defaultFactor;
}

bool CSpline::ConvertUnits(int xQuantity, int yQuantity) {
  const std::wstring iniPath = GetUnitFilePath();
  const QuantitySections* xq = quantity(xQuantity);
  const QuantitySections* yq = quantity(yQuantity);
  const wchar_t* xSection = xq ? xq->x : nullptr;
  const wchar_t* ySection = yq ? yq->y : nullptr;
  xFactor = yFactor = 1.0;
  if (iniPath.empty()) {
    // Without the unit file nothing is converted; a unit it would have to give is refused
    // rather than taken for SI.
    if (unit.empty() || (!xSection && !ySection)) return true;
    m_lastError = L"Fichier courbe " + filename + L" : l'unité \"" + unit +
                  L"\" est inconnue du fichier des unités (units.ini introuvable dans le dossier Support)";
    return false;
  }
  // Both lookups read the one unit line; only the last one made decides the conversion.
  int status = 0;
  const wchar_t* lastSection = nullptr;
  if (xSection) {
    xFactor = GetFactor(xSection, unit, iniPath, defaultFactor(xSection), status);
    lastSection = xSection;
  }
  if (ySection) {
    yFactor = GetFactor(ySection, unit, iniPath, defaultFactor(ySection), status);
    lastSection = ySection;
  }
  if (status != 0) {
    m_lastError = L"Fichier courbe " + filename + L" : l'unité \"" + unit +
                  L"\" est inconnue de la section [" + lastSection + L"] du fichier des unités " + iniPath;
    return false;
  }
  for (int i = 0; i < GetSize(); ++i) {
    X(i) *= xFactor;
    Y(i) *= yFactor;
  }
  return true;
}

bool CSpline::MoveToZero() {
  const int n = GetSize();
  const double period = n >= 2 ? X(n - 1) - X(0) : 0.0;
  if (!(period > 0.0) || !std::isfinite(period)) {
    m_lastError = L"Fichier courbe " + filename +
                  L" : une courbe périodique doit avoir au moins deux points et une période non nulle";
    return false;
  }
  double periods = 0.0;
  if (X(0) > 0.0) {
    periods = -std::ceil(X(0) / period);
    if (X(0) + periods * period > 0.0) periods -= 1.0;
  } else if (X(n - 1) < 0.0) {
    periods = std::floor(-X(n - 1) / period) + 1.0;
    if (X(n - 1) + periods * period <= 0.0) periods += 1.0;
  }
  for (int i = 0; i < n; ++i) X(i) += periods * period;
  return true;
}

bool CSpline::Load(const std::wstring& path, int xQuantity, int yQuantity) {
  m_lastError.clear();
  filename = path;
  xFactor = yFactor = 1.0;
  stavelo::CurveFileData curve;
  if (!stavelo::ReadCurveFile(path, curve, &m_lastError)) {
    SetSize(0);
    return false;
  }
  if (curve.x.empty()) {
    m_lastError = L"Fichier courbe " + path + L" : la courbe n'a aucun point";
    SetSize(0);
    return false;
  }
  SetSize(static_cast<int>(curve.x.size()));
  for (size_t i = 0; i < curve.x.size(); ++i) Add(curve.x[i], curve.y[i]);
  SetType(curve.kind);
  setPeriodic(curve.periodic);
  setOutside(false);
  unit = curve.unit;
  if (!ConvertUnits(xQuantity, yQuantity)) return false;
  if (isPeriodic() && !MoveToZero()) return false;
  if (!ComputeCoeffs()) {
    const int kind = static_cast<int>(GetType());
    m_lastError = L"Fichier courbe " + filename +
                  (kind < SPL_NONE || kind > SPL_CARLSON ? L" : type de lissage inconnu " + std::to_wstring(kind)
                                                         : std::wstring(L" : coefficients impossibles à calculer"));
    return false;
  }
  return true;
}

int CSpline::GetType(const std::wstring& path) { return stavelo::ReadCurveKind(path); }

bool CSpline::IsDataFileOk(const std::wstring& path, int type, int mask) {
  const std::wstring fileUnit = stavelo::ReadCurveUnit(path);
  if (fileUnit.empty()) return true;
  if (type < 1 || type > static_cast<int>(std::size(kFileTypes))) return false;
  // The unit file through the one lookup of the support files: a unit no unit file gives is
  // refused, and the file shipped with the program judges when no setting names a folder.
  const std::wstring unitFile = GetUnitFilePath();
  if (unitFile.empty()) return false;
  const TypeSections& sections = kFileTypes[type - 1];
  const wchar_t* section = mask >= kFirstTranslationBit ? sections.translation : sections.rotation;
  int status = 2;
  GetFactor(section, fileUnit, unitFile, 1.0, status);
  return status == 0;
}

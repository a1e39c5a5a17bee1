// The units catalogue: units and their names, quantity groups, the catalogue built from the
// SI units and the unit file, conversions and the combined unit lists of the option pages.
#include "curves/units.h"

#include "curves/texts.h"
#include "shared/ini/inifile.h"
#include "shared/splines/spline.h"
#include "shared/utility/utility.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

// The quantities of the catalogue, in order; their SI unit's name is the text that follows
// the second's.
constexpr const wchar_t* kQuantities[] = {
    L"Time",        L"Distance", L"Angle",  L"Angular speed",   L"Linear speed",
    L"Angular acceleration",     L"Linear acceleration",        L"Force",
    L"Torque",      L"Stiffness", L"Damper constant", L"Kinetic energy", L"Power",
};

// Headings of the combined lists and their quantities; quantities the catalogue does not
// build give no entry.
struct ListHeading {
  // Goes into both combined lists as an ordinary entry, ahead of the units it introduces.
  const wchar_t* heading;
  // Looked up with FindGroupByName, so it must match the group's name apart from case.
  const wchar_t* quantity;
};
// The order here is the order of the combined lists, independent of kQuantities. Time has no
// heading, so its units do not appear in those lists.
constexpr ListHeading kListHeadings[] = {
    {L"#Longueur____________", L"Distance"},
    {L"#Vit. linéaire_______", L"Linear speed"},
    {L"#Accél. linéaire_____", L"Linear acceleration"},
    {L"#Angle_______________", L"Angle"},
    {L"#Vit. angulaire______", L"Angular speed"},
    {L"#Accél. angulaire____", L"Angular acceleration"},
    {L"#Effort______________", L"Force"},
    {L"#Moment______________", L"Torque"},
    {L"#Masse_______________", L"Mass"},
    {L"#Surface_____________", L"Surface"},
    {L"#Volume______________", L"Volume"},
    {L"#Pression____________", L"Pressure"},
    {L"#Raideur_____________", L"Stiffness"},
    {L"#Raideur angulaire___", L"Angular Stiffness"},
    {L"#Amortissement_______", L"Damper constant"},
    {L"#Amort. angulaire____", L"Angular Damper constant"},
    {L"#Energie cin.________", L"Kinetic energy"},
    {L"#Puissance___________", L"Power"},
    {L"#Tension_____________", L"Voltage"},
    {L"#Intensité___________", L"Current"},
    {L"#Résistance__________", L"Resistance"},
    {L"#Inductance__________", L"Inductance"},
    {L"#Température_________", L"Temperature"},
    {L"#Débit_______________", L"Flow"},
};

// A catalogue value is read up to this many characters.
constexpr size_t kValueLength = 127;
// The value that switches a catalogue line off.
constexpr const wchar_t* kSwitchedOff = L"nil";

// Both parentheses are searched from the start of the name. "radian/sec(rad/s)" has them at 10 and
// 16, so the 5 characters from 11 on give "rad/s". A ")" ahead of the "(" gives an empty name even
// if another ")" follows.
std::wstring shortNameOf(const std::wstring& fullName) {
  const size_t open = fullName.find(L'(');
  if (open == std::wstring::npos) return fullName;
  const size_t close = fullName.find(L')');
  if (close == std::wstring::npos || close < open) return {};
  return fullName.substr(open + 1, close - open - 1);
}

// The leading number of a catalogue value, read in the C locale; 0 when it holds none.
double leadingNumber(const std::wstring& value) {
  std::string text;
  // Characters outside ASCII become a byte that cannot belong to a number, so parsing stops there
  // instead of reading a truncated code as a digit.
  for (wchar_t c : value.substr(0, kValueLength)) text.push_back(c > 0 && c < 128 ? static_cast<char>(c) : '\x01');
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return 0.0;
  // from_chars ignores the locale but accepts neither leading blanks nor a plus sign, so both are
  // skipped by hand.
  if (text[start] == '+') ++start;
  double number = 0.0;
  auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), number);
  // Text after the number is ignored: "1000 mm" gives 1000 and "1,5" gives 1. A number out of
  // range gives 0, which FillSection then skips.
  return ec == std::errc() ? number : 0.0;
}

}  // namespace

CUnit::CUnit() = default;

// The factor must not be zero, since its inverse is computed here once. A factor of 1000 stores
// 0.001 as the way back to SI.
CUnit::CUnit(const std::wstring& fullName, double si2Unit)
    : m_si2Unit(si2Unit), m_unit2Si(1.0 / si2Unit), m_fullName(fullName), m_name(shortNameOf(fullName)) {}

CUnit::CUnit(const CUnit&) = default;
CUnit& CUnit::operator=(const CUnit&) = default;
CUnit::~CUnit() = default;

CUnitGroup::CUnitGroup() { CUtility::MessageBoxW(L"UnitGroup name !!!", L"Curvano", 0); }
CUnitGroup::CUnitGroup(const std::wstring& name) : m_name(name) {}
CUnitGroup::~CUnitGroup() = default;

void CUnitGroup::Add(CUnit* unit) {
  // Ownership is taken before the tests, so a rejected unit is deleted on return; callers must not
  // use the pointer after Add. As the SI unit goes in first, a file line that repeats its short
  // name cannot replace it or its factor.
  std::unique_ptr<CUnit> owned(unit);
  if (!owned || FindUnit(owned->GetName())) return;
  m_units.push_back(std::move(owned));
}

CUnit* CUnitGroup::FindUnit(const std::wstring& name) const {
  for (const auto& unit : m_units) {
    // Both tests run on one unit before the next is tried, so an earlier unit's full name wins
    // over a later unit's short name.
    if (unit->GetName() == name || curvano::EqualsNoCase(unit->GetFullName(), name)) return unit.get();
  }
  return nullptr;
}

void CUnitGroup::GetUnitList(std::vector<std::wstring>& list, bool siOnly) const {
  for (const auto& unit : m_units) {
    // The exact comparison works because SI units are created with the literal 1.0. A unit read
    // from the file with value 1 passes too.
    if (!siOnly || unit->SI2Unit() == 1.0) list.push_back(unit->GetFullName());
  }
}

void CUnitGroup::GetShortUnitList(std::vector<std::wstring>& list, bool siOnly) const {
  for (const auto& unit : m_units) {
    if (!siOnly || unit->SI2Unit() == 1.0) list.push_back(unit->GetName());
  }
}

CUnit* CUnitGroup::GetUnit(int index) const {
  // Throws on a bad index, whereas CUnitTranslator::GetGroup returns null.
  if (index < 0 || index >= GetSize()) throw std::invalid_argument("CUnitGroup::GetUnit: index out of range");
  return m_units[static_cast<size_t>(index)].get();
}

// Build reads m_iniFile, so the path has to be set in the initialiser list.
CUnitTranslator::CUnitTranslator() : m_iniFile(CSpline::GetUnitFilePath()) { Build(); }

CUnitTranslator::CUnitTranslator(const std::wstring& unitFile) : m_iniFile(unitFile) { Build(); }

CUnitTranslator::~CUnitTranslator() = default;

void CUnitTranslator::Build() {
  // The file is read once for all the quantities.
  std::unique_ptr<CIniFile> file = m_iniFile.empty() ? nullptr : std::make_unique<CIniFile>(m_iniFile);
  for (size_t i = 0; i < std::size(kQuantities); ++i) {
    auto* group = new CUnitGroup(kQuantities[i]);
    // The same index picks the quantity and its SI name: 2 is "Angle" and text 2078,
    // "radian(rad)". Reordering kQuantities means reordering the texts.
    group->Add(new CUnit(curvano::Text(curvano::IDS_UNIT_SECOND + static_cast<std::uint32_t>(i)), 1.0));
    // The catalogue owns the group from here on. The raw pointer stays valid for FillSection,
    // since growth of the vector moves the owning pointers and not the groups.
    Add(group);
    if (file) FillSection(*file, group, kQuantities[i]);
  }
  // Has to come last, because the combined lists copy the names of groups that are already filled.
  FillUnitArray();
}

double CUnitTranslator::SI2Unit(const std::wstring& unit) const {
  const CUnit* found = FindUnit(unit);
  // 0 marks an unknown name, so callers must test for it before dividing by the result.
  return found ? found->SI2Unit() : 0.0;
}

double CUnitTranslator::Unit2SI(const std::wstring& unit) const {
  const CUnit* found = FindUnit(unit);
  return found ? found->Unit2SI() : 0.0;
}

double CUnitTranslator::Unit2Unit(const std::wstring& source, const std::wstring& target) const {
  const CUnit* from = FindUnit(source);
  const CUnit* to = FindUnit(target);
  // From millimetres (1000 per metre) to metres (1) the factor is 1 / 1000, so 5 mm gives 0.005 m.
  // The groups are not compared, so the caller must pair units of one quantity.
  return from && to ? to->SI2Unit() / from->SI2Unit() : 0.0;
}

CUnitGroup* CUnitTranslator::FindGroup(const std::wstring& unit) const {
  for (const auto& group : m_groups) {
    // When two quantities share a unit name, the group added first answers for it, so the order of
    // the groups matters.
    if (group->FindUnit(unit)) return group.get();
  }
  return nullptr;
}

CUnit* CUnitTranslator::FindUnit(const std::wstring& unit) const {
  const CUnitGroup* group = FindGroup(unit);
  return group ? group->FindUnit(unit) : nullptr;
}

CUnitGroup* CUnitTranslator::FindGroupByName(const std::wstring& quantity) const {
  for (const auto& group : m_groups) {
    if (curvano::EqualsNoCase(group->Name(), quantity)) return group.get();
  }
  return nullptr;
}

CUnitGroup* CUnitTranslator::GetGroup(int index) const {
  return index >= 0 && index < GetGroupCount() ? m_groups[static_cast<size_t>(index)].get() : nullptr;
}

void CUnitTranslator::Add(CUnitGroup* group) {
  if (group) m_groups.emplace_back(group);
}

void CUnitTranslator::AddGroup(const std::wstring& quantity, const std::wstring& siFullName, double factor,
                               const std::wstring& unitFile) {
  auto* group = new CUnitGroup(quantity);
  // The factor goes to the CUnit constructor unchecked, so it must be finite and not zero. The
  // combined lists are not rebuilt for a group added this way.
  group->Add(new CUnit(siFullName, factor));
  Add(group);
  if (!unitFile.empty()) FillExternalUnits(unitFile, group, quantity);
}

void CUnitTranslator::FillExternalUnits(const std::wstring& unitFile, CUnitGroup* group, const std::wstring& section) {
  if (!group || unitFile.empty()) return;
  // Opens the file anew on each call, while Build shares one CIniFile between its sections.
  FillSection(CIniFile(unitFile), group, section);
}

void CUnitTranslator::FillSection(const CIniFile& file, CUnitGroup* group, const std::wstring& section) {
  const CSection* found = file.FindSection(section);
  // Without the section the group simply keeps the units it already has.
  if (!found) return;
  for (const auto& record : found->m_records) {
    // The switch-off word is compared exactly; "NIL" gets past this test but reads as 0 and is
    // skipped below.
    if (record->m_comment || record->m_key.empty() || record->m_value == kSwitchedOff) continue;
    const double si2Unit = leadingNumber(record->m_value);
    // A unit needs a usable factor both ways: zero, negative or overflowing counts are skipped.
    if (!(si2Unit > 0.0) || !std::isfinite(si2Unit) || !std::isfinite(1.0 / si2Unit)) continue;
    // The key "millimètre(mm)" with value 1000 becomes the unit "mm" with factor 1000. Of two
    // lines with the same short name the first one stays, as Add drops the second.
    group->Add(new CUnit(record->m_key, si2Unit));
  }
}

void CUnitTranslator::FillGroupList(const std::wstring& quantity, std::vector<std::wstring>& list,
                                    bool fullNames) const {
  const CUnitGroup* group = FindGroupByName(quantity);
  if (!group) return;
  // Both calls append, so the caller clears the list first if it wants only this quantity.
  fullNames ? group->GetUnitList(list) : group->GetShortUnitList(list);
}

void CUnitTranslator::GetUnitList(std::vector<std::wstring>& list) const {
  for (const auto& group : m_groups) group->GetUnitList(list, true);
}

void CUnitTranslator::FillGroupLists(const std::wstring& quantity, const std::wstring& heading) {
  const CUnitGroup* group = FindGroupByName(quantity);
  if (!group) return;
  // The heading is added only once the group is known, so no heading stands without its quantity.
  // Both lists get the same entries in the same order, so one index means the same unit in each.
  m_unitList.push_back(heading);
  m_shortUnitList.push_back(heading);
  group->GetUnitList(m_unitList);
  group->GetShortUnitList(m_shortUnitList);
}

void CUnitTranslator::FillUnitArray() {
  // Resets each list to its single empty entry, which keeps index 0 blank in both.
  m_unitList.assign(1, std::wstring());
  m_shortUnitList.assign(1, std::wstring());
  for (const ListHeading& entry : kListHeadings) FillGroupLists(entry.quantity, entry.heading);
}

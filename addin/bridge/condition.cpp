// The studies of a mechanism: management, parsing, validation and the ".tsc" and ".vsc" files.
#include "addin/bridge/condition.h"
#include "addin/bridge/study_file_aside.h"

#include "addin/model/tvkobject.h"
#include "addin/services/replace_file.h"
#include "addin/services/utility.h"
#include "numeric_controls/edit_rules.h"
#include "platform/archive/archive.h"
#include "platform/archive/file.h"
#include "platform/texts/encoding.h"
#include "shared/splines/spline.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>

namespace fs = std::filesystem;

namespace torvik_10102006 {

namespace {

// Holds the studies of a mechanism, edits the current one from text, checks it, and keeps all of
// them in a binary ".tsc" and a text ".vsc" file. m_studies owns the studies, while m_nCurrent and
// m_pCurrent mark the current one and change through SetCurrent. LoadConditions tries the ".tsc",
// then the ".vsc", then makes a default study. NormalizeStudy fits what was read to the present
// links and degrees, so these must be set first. A refused ".vsc" sets m_bStudyFileRefused, which
// blocks both saves until that file is put aside.
const wchar_t* const kMotionKindLabels[4] = {L"Uniforme", L"Pos. Variable", L"Vit. Variable", L"Libre"};
// The position of a label is the kind number stored in both the study and the ".tsc" file, and the
// ".vsc" reader searches for these words. Reordering or rewording them changes how existing files
// are read.
const wchar_t* const kStudyKindLabels[5] = {L"Géométrique", L"Cinématique", L"Statique", L"Mixte", L"Dynamique"};
constexpr const wchar_t* kDefaultStudyName = L"Scénario 1";
/// The curve-file search's report form of driven motions (the file alone named).
constexpr int kMotionReportForm = 2;
constexpr const wchar_t* kUnsmoothedText =
    L"> définissant le mouvement variable associée à une liaison pilote n'est pas lissée. Celà signifie en "
    L"particulier que les dérivées secondes - et donc les accélérations - seront nulles";

/// A curve file there to read (not a folder).
bool IsCurveFile(const std::wstring& file)
{
  std::error_code error;
  const fs::path path = tvk::WidePath(file);
  return fs::exists(path, error) && !fs::is_directory(path, error);
}
constexpr const wchar_t* kConvertedText =
    L"Les unités de déplacement dans les conditions initiales ont été automatiquement\n"
    L"converties de millimètres en mètres pour les études géométriques\n"
    L"Il est conseillé de vérifier la validité de la conversion.";

std::wstring Lower(std::wstring text)
{
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

bool ContainsNoCase(const std::wstring& text, const std::wstring& word)
{
  return Lower(text).find(Lower(word)) != std::wstring::npos;
}

// A number in fixed notation with six decimals, locale-free (as "%lf" writes it).
std::wstring FormatFixed(double value)
{
  // A value whose text does not fit the 64 characters comes out as zero.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return L"0.000000";
  return std::wstring(buffer, result.ptr);
}

// A line break inside a name, comment or law would shift the lines that follow it in the ".vsc"
// file, which is read by line position. Each one therefore becomes a blank.
std::string OneLine(const std::wstring& text)
{
  std::string line = tvk::WideToWindows1252(text);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

void AddLine(std::string& out, const std::string& line) { out += line + "\r\n"; }

}  // namespace

CAnalyzeCondition::CAnalyzeCondition(const std::wstring& path)
{
  m_strPath = path;
  // The assembly folder: the path cut before the character preceding its last '{'.
  const std::size_t brace = path.rfind(L'{');
  // For "/a/b_{1}" the brace is at 5 and the folder is the first 4 characters, "/a/b". The test
  // for a brace at 0 keeps brace - 1 from wrapping round, which would take the whole path.
  m_strAssemblyFolder = brace != std::wstring::npos && brace > 0 ? path.substr(0, brace - 1) : std::wstring();
}

CAnalyzeCondition::~CAnalyzeCondition() = default;

std::wstring CAnalyzeCondition::StudyFilePath(const wchar_t* extension) const { return m_strPath + extension; }

// Gives null without a current study or for an index out of range; the editing methods rely on
// this instead of checking the index themselves.
CMotionCondition* CAnalyzeCondition::Motion(int index) const
{
  if (m_pCurrent == nullptr || index < 0 || index >= static_cast<int>(m_pCurrent->motions.size())) return nullptr;
  return m_pCurrent->motions[static_cast<std::size_t>(index)].get();
}

CHyperCondition* CAnalyzeCondition::Hyper(int index) const
{
  if (m_pCurrent == nullptr || index < 0 || index >= static_cast<int>(m_pCurrent->hypers.size())) return nullptr;
  return m_pCurrent->hypers[static_cast<std::size_t>(index)].get();
}

// ---- parsing and formatting ----

namespace {

// The number at the start of a line (blanks and a "+" skipped), and where it ends; nothing
// when the line starts with none.
std::optional<std::pair<double, const char*>> LeadingNumber(const std::string& line)
{
  std::size_t start = line.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return std::nullopt;
  // std::from_chars does not accept a leading "+", so it is stepped over here.
  if (line[start] == '+') ++start;
  double value = 0.0;
  const auto result = std::from_chars(line.data() + start, line.data() + line.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return std::pair{value, result.ptr};
}

// A decimal comma after the number, blanks skipped: read alone, "0,5" and "0, 5" would be 0.
// The label a number may have never starts with a comma.
bool FollowedByDecimalComma(const std::string& line, const char* end)
{
  const std::size_t at = line.find_first_not_of(" \t", static_cast<std::size_t>(end - line.data()));
  return at != std::string::npos && line[at] == ',';
}

}  // namespace

// Tells a bad text (nothing) from a zero. The formula evaluator is tried first; if it refuses, the
// number at the start of the text counts, so that a label may follow it, as in the position lines
// of the ".vsc" file. Empty or blank text is 0. A number that is not finite or has a decimal comma
// gives nothing.
std::optional<double> CAnalyzeCondition::ReadDouble(const std::wstring& text)
{
  if (text.empty()) return 0.0;
  double value = 0.0;
  if (EvaluateFormulaText(text, value) == 0 && std::isfinite(value)) return value;
  const std::string narrow = tvk::WideToWindows1252(text);
  const auto leading = LeadingNumber(narrow);
  if (!leading) return narrow.find_first_not_of(" \t\r\n") == std::string::npos ? std::optional(0.0) : std::nullopt;
  if (!std::isfinite(leading->first) || FollowedByDecimalComma(narrow, leading->second)) return std::nullopt;
  return leading->first;
}

double CAnalyzeCondition::ParseDouble(const std::wstring& text) { return ReadDouble(text).value_or(0.0); }

// Cuts the fraction and clamps to the range of int, because converting a larger double is
// undefined: "2.9" gives 2 and "3e10" gives INT_MAX. Text that can't be read gives 0.
int CAnalyzeCondition::ParseInt(const std::wstring& text)
{
  const double value = std::trunc(ParseDouble(text));
  // Written as a negated comparison so that a NaN, for which every ordering test is false, also
  // enters this branch.
  if (!(value >= static_cast<double>(INT_MIN))) return std::isnan(value) ? 0 : INT_MIN;
  if (value > static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}

// Returns the first kind whose label occurs in the text, whatever the case. No match gives 0, the
// same as the geometric kind, so ReadStudyText checks separately that a kind was named.
int CAnalyzeCondition::ParseStudyKind(const std::wstring& text)
{
  for (int kind = 0; kind < 5; ++kind) {
    if (ContainsNoCase(text, kStudyKindLabels[kind])) return kind;
  }
  return 0;
}

int CAnalyzeCondition::ParseMotionKindLabel(const std::wstring& text)
{
  for (int kind = 0; kind < 4; ++kind) {
    if (text.find(kMotionKindLabels[kind]) != std::wstring::npos) return kind;
  }
  return 0;
}

int CAnalyzeCondition::ParseMotionKind(const std::wstring& text) { return ParseMotionKindLabel(text); }

std::wstring CAnalyzeCondition::GetMotionKindLabel(int kind)
{
  return kind >= 0 && kind < 4 ? kMotionKindLabels[kind] : std::wstring();
}

// Gives the label as a study of this kind shows it. Geometric and static studies show a variable
// velocity as a variable position, and only a dynamic one shows a free motion as such; elsewhere
// it appears as uniform. WriteStudyText writes this label, not the stored kind number.
std::wstring CAnalyzeCondition::GetMotionKindText(int motionKind, int studyKind)
{
  const wchar_t* list[4] = {kMotionKindLabels[0], kMotionKindLabels[1],
                            (studyKind != 0 && studyKind != 2) ? kMotionKindLabels[2] : kMotionKindLabels[1],
                            studyKind == 4 ? kMotionKindLabels[3] : kMotionKindLabels[0]};
  return motionKind >= 0 && motionKind < 4 ? list[motionKind] : std::wstring();
}

std::wstring CAnalyzeCondition::GetStudyKindLabel(int kind)
{
  return kind >= 0 && kind < 5 ? kStudyKindLabels[kind] : std::wstring();
}

// Pads to 22 characters with 14 decimals: 1.0 takes 20 characters and gets two blanks in front. A
// value that is not finite is written as 0, since ReadStudyText would refuse the whole file for
// it.
std::string CAnalyzeCondition::FormatFileNumber(double value)
{
  if (!std::isfinite(value)) value = 0.0;
  // "%22.14e" without the locale: the decimal separator is a point whatever the user's.
  constexpr std::size_t kWidth = 22;
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, 14);
  const std::string written(buffer.data(), result.ptr);
  return std::string(written.size() < kWidth ? kWidth - written.size() : 0, ' ') + written;
}

// Reads the first two letters, whatever their case. T or F means a translation and anything else a
// rotation; X, Y and Z shift the base bit by 0, 1 or 2. So "TY" gives 8 << 1 = 16 and "RZ" gives 1
// << 2 = 4. Text shorter than two letters gives 0.
int CAnalyzeCondition::ParseComponent(const std::wstring& text)
{
  if (text.size() < 2) return 0;
  const wchar_t first = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[0])));
  const wchar_t second = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[1])));
  const bool translation = first == L'T' || first == L'F';
  int axis = second == L'X' ? 0 : second == L'Y' ? 1 : second == L'Z' ? 2 : -1;
  if (axis < 0) return 64;  // no component bit: no link allows it
  return (translation ? 8 : 1) << axis;
}

// ---- studies ----

std::unique_ptr<CStudyCondition> CAnalyzeCondition::MakeDefaultStudy() const
{
  auto study = std::make_unique<CStudyCondition>();
  study->name = kDefaultStudyName;
  return study;
}

// m_pCurrent is a plain pointer into m_studies. After a study is erased or the list replaced, this
// must run before the pointer is used again. Adding a study is harmless, because the studies
// themselves do not move. An index out of range means no current study.
void CAnalyzeCondition::SetCurrent(int index)
{
  if (index < 0 || index >= static_cast<int>(m_studies.size())) {
    m_pCurrent = nullptr;
    m_nCurrent = -1;
    return;
  }
  m_nCurrent = index;
  m_pCurrent = m_studies[static_cast<std::size_t>(index)].get();
}

void CAnalyzeCondition::ClearStudies()
{
  m_studies.clear();
  SetCurrent(-1);
}

// Names are compared without case, so "A" and "a" count as the same study when renaming or
// duplicating.
int CAnalyzeCondition::FindStudy(const std::wstring& name) const
{
  for (std::size_t i = 0; i < m_studies.size(); ++i) {
    if (EqualNoCase(m_studies[i]->name, name)) return static_cast<int>(i);
  }
  return -1;
}

// The last remaining study can't be deleted, so there is always one to show.
bool CAnalyzeCondition::DeleteStudy()
{
  if (m_studies.size() <= 1 || m_pCurrent == nullptr) return false;
  m_studies.erase(m_studies.begin() + m_nCurrent);
  // The index now denotes the study that followed the deleted one. If that was the last, the new
  // last is taken: deleting index 2 of 3 gives min(2, 1) = 1.
  SetCurrent(std::min(m_nCurrent, static_cast<int>(m_studies.size()) - 1));
  return true;
}

bool CAnalyzeCondition::RenameStudy(const std::wstring& name)
{
  if (m_pCurrent == nullptr) return false;
  const int found = FindStudy(name);
  // Finding the study itself is allowed, so that only the case of its own name can be changed.
  if (found >= 0 && found != m_nCurrent) return false;
  m_pCurrent->name = name;
  return true;
}

// Copies by writing the study to memory and reading it back, so a field added to SerializeStudy is
// copied too, while one left out of it is not. On failure the target may be partly filled and
// should be dropped.
bool CAnalyzeCondition::CopyStudy(CStudyCondition& from, CStudyCondition& to)
{
  try {
    CMemFile memory(StoreStudy(from));
    CArchive ar(memory, CArchive::load);
    SerializeStudy(ar, to);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The inner scope destroys the archive before the bytes are taken, so they are read only once the
// archive is done with the memory file.
std::vector<std::uint8_t> CAnalyzeCondition::StoreStudy(CStudyCondition& study)
{
  CMemFile memory;
  {
    CArchive ar(memory, CArchive::store);
    SerializeStudy(ar, study);
  }
  return memory.Bytes();
}

bool CAnalyzeCondition::DuplicateStudy()
{
  if (m_pCurrent == nullptr) return false;
  auto copy = std::make_unique<CStudyCondition>();
  if (!CopyStudy(*m_pCurrent, *copy)) return false;
  // This mark is not part of the stored form. Without it the copy would count as not yet fitted to
  // the mechanism.
  copy->fitted = m_pCurrent->fitted;
  // Takes the first free suffix: with "A" and "A_1" present, a copy of "A" becomes "A_2". A copy
  // of "A_1" becomes "A_1_1".
  for (int n = 1;; ++n) {
    wchar_t suffix[16];
    std::swprintf(suffix, 16, L"_%d", n);
    const std::wstring name = m_pCurrent->name + suffix;
    if (FindStudy(name) < 0) {
      copy->name = name;
      break;
    }
  }
  m_studies.push_back(std::move(copy));
  SetCurrent(static_cast<int>(m_studies.size()) - 1);
  return true;
}

bool CAnalyzeCondition::SelectStudy(int index)
{
  if (index < 0 || index >= static_cast<int>(m_studies.size())) return false;
  SetCurrent(index);
  return true;
}

void CAnalyzeCondition::GetStudyNames(std::vector<std::wstring>& names)
{
  names.clear();
  for (const auto& study : m_studies) names.push_back(study->name);
}

// Reports whether anything changed, so choosing the kind already set returns false. SetStudyKind
// stores without reporting.
bool CAnalyzeCondition::ChangeStudyKind(int kind)
{
  if (m_pCurrent == nullptr || m_pCurrent->kind == kind) return false;
  m_pCurrent->kind = kind;
  return true;
}

// The pointer leads into the current study and is valid only as long as that study exists.
std::wstring* CAnalyzeCondition::GetStudyComment() { return m_pCurrent ? &m_pCurrent->comment : nullptr; }
void CAnalyzeCondition::SetStudyComment(const std::wstring& text)
{
  if (m_pCurrent) m_pCurrent->comment = text;
}
int CAnalyzeCondition::GetStudyKind() { return m_pCurrent ? m_pCurrent->kind : 0; }
void CAnalyzeCondition::SetStudyKind(int kind)
{
  if (m_pCurrent) m_pCurrent->kind = kind;
}
int CAnalyzeCondition::GetPositionCount() { return m_pCurrent ? m_pCurrent->positions : 0; }
void CAnalyzeCondition::SetPositionCount(int count)
{
  if (m_pCurrent) m_pCurrent->positions = count;
}
double CAnalyzeCondition::GetDuration() { return m_pCurrent ? m_pCurrent->duration : 0.0; }
void CAnalyzeCondition::SetDuration(double seconds)
{
  if (m_pCurrent) m_pCurrent->duration = seconds;
}

// ---- motions and hyperstatic entries ----

void CAnalyzeCondition::GetMotion(int index, CMotionCondition*& motion) { motion = Motion(index); }
void CAnalyzeCondition::GetHyperComponent(int index, CHyperCondition*& entry) { entry = Hyper(index); }

// The base class knows no links and allows no component. A derived class must override this pair
// for ChangeComponent, ChangeLink and NormalizeStudy to accept anything.
void CAnalyzeCondition::GetHyperComponentsOfLink(int, std::vector<unsigned int>& bits) { bits.clear(); }
void CAnalyzeCondition::GetMotionComponentsOfLink(int, std::vector<unsigned int>& bits) { bits.clear(); }

// Compares labels exactly and takes the first match. A name that isn't found gives 0, the index of
// the first link.
int CAnalyzeCondition::FindLinkIndex(const std::wstring& name)
{
  std::vector<std::wstring> choices;
  GetLinkChoices(choices);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i] == name) return static_cast<int>(i);
  }
  return 0;
}

// Text that can't be read leaves the stored value as it was.
bool CAnalyzeCondition::SetHyperValue(int index, const std::wstring& text)
{
  CHyperCondition* entry = Hyper(index);
  const std::optional<double> value = ReadDouble(text);
  if (entry == nullptr || !value) return false;
  entry->value = *value;
  return true;
}

// Serves motions and hyperstatic entries alike; the flag selects which components the link allows.
// The entry changes only if the component is new and the link allows it. ParseComponent's 64 for
// an unknown axis fails here, because links offer bits up to 32 only.
template <class Entry>
bool CAnalyzeCondition::ChangeComponent(Entry* entry, const std::wstring& text, bool motion)
{
  if (entry == nullptr) return false;
  const int bit = ParseComponent(text);
  if (bit == entry->component) return false;
  std::vector<unsigned int> allowed;
  AllowedComponents(static_cast<int>(entry->link), motion, allowed);
  if (std::find(allowed.begin(), allowed.end(), static_cast<unsigned int>(bit)) == allowed.end()) return false;
  entry->component = bit;
  return true;
}

// Moves the entry to another link, provided that link allows at least one component. The component
// is kept if the new link has it too; otherwise the first allowed one is taken. With component 16
// and a link that allows 1 and 8, it becomes 1.
template <class Entry>
bool CAnalyzeCondition::ChangeLink(Entry* entry, const std::wstring& name, bool motion)
{
  if (entry == nullptr) return false;
  const int link = FindLinkIndex(name);
  if (static_cast<unsigned int>(link) == entry->link) return false;
  std::vector<unsigned int> allowed;
  AllowedComponents(link, motion, allowed);
  if (allowed.empty()) return false;
  entry->link = static_cast<unsigned int>(link);
  if (std::find(allowed.begin(), allowed.end(), static_cast<unsigned int>(entry->component)) == allowed.end()) {
    entry->component = static_cast<int>(allowed.front());
  }
  return true;
}

void CAnalyzeCondition::AllowedComponents(int link, bool motion, std::vector<unsigned int>& bits)
{
  if (motion)
    GetMotionComponentsOfLink(link, bits);
  else
    GetHyperComponentsOfLink(link, bits);
}

bool CAnalyzeCondition::SetHyperComponent(int index, const std::wstring& text)
{
  return ChangeComponent(Hyper(index), text, false);
}

bool CAnalyzeCondition::SetHyperLink(int index, const std::wstring& name) { return ChangeLink(Hyper(index), name, false); }

bool CAnalyzeCondition::SetMotionComponent(int index, const std::wstring& text)
{
  return ChangeComponent(Motion(index), text, true);
}

bool CAnalyzeCondition::SetMotionLink(int index, const std::wstring& name) { return ChangeLink(Motion(index), name, true); }

// The member pointer selects which number is written, so the three setters below share one check
// of index and text.
bool CAnalyzeCondition::SetMotionNumber(int index, double CMotionCondition::*field, const std::wstring& text)
{
  CMotionCondition* motion = Motion(index);
  const std::optional<double> value = ReadDouble(text);
  if (motion == nullptr || !value) return false;
  motion->*field = *value;
  return true;
}

bool CAnalyzeCondition::SetMotionFinalPosition(int index, const std::wstring& text)
{
  return SetMotionNumber(index, &CMotionCondition::finalPosition, text);
}

bool CAnalyzeCondition::SetMotionInitialPosition(int index, const std::wstring& text)
{
  return SetMotionNumber(index, &CMotionCondition::initialPosition, text);
}

bool CAnalyzeCondition::SetMotionInitialVelocity(int index, const std::wstring& text)
{
  return SetMotionNumber(index, &CMotionCondition::initialVelocity, text);
}

// Returns false when the new law differs only in case, and then keeps the old spelling.
// SetMotionLaw stores whatever it is given.
bool CAnalyzeCondition::ChangeMotionLaw(int index, const std::wstring& text)
{
  CMotionCondition* motion = Motion(index);
  if (motion == nullptr || EqualNoCase(motion->law, text)) return false;
  motion->law = text;
  return true;
}

bool CAnalyzeCondition::SetMotionLaw(int index, const std::wstring& text)
{
  CMotionCondition* motion = Motion(index);
  if (motion == nullptr) return false;
  motion->law = text;
  return true;
}

bool CAnalyzeCondition::SetMotionKind(int index, const std::wstring& label)
{
  CMotionCondition* motion = Motion(index);
  if (motion == nullptr) return false;
  const int kind = ParseMotionKindLabel(label);
  if (kind == motion->kind) return false;
  // Outside a dynamic study a free motion is displayed as uniform, so choosing "Uniforme" there is
  // no change. Without this test, merely confirming the shown label would lose the free kind.
  if (m_pCurrent->kind != 4 && motion->kind == kMotionFree && kind == kMotionUniform) return false;
  motion->kind = kind;
  return true;
}

bool CAnalyzeCondition::IsMotionVariable(int index)
{
  CMotionCondition* motion = Motion(index);
  return motion != nullptr && (motion->kind == kMotionPosition || motion->kind == kMotionVelocity);
}

bool CAnalyzeCondition::IsMotionUniform(int index)
{
  CMotionCondition* motion = Motion(index);
  return motion != nullptr && motion->kind == kMotionUniform;
}

void CAnalyzeCondition::FormatHyperValue(int index, std::wstring& text)
{
  CHyperCondition* entry = Hyper(index);
  text = entry ? FormatFixed(entry->value) : std::wstring();
}

void CAnalyzeCondition::FormatMotionFinalPosition(int index, std::wstring& text)
{
  CMotionCondition* motion = Motion(index);
  text = motion ? FormatFixed(motion->finalPosition) : std::wstring();
}

void CAnalyzeCondition::FormatMotionInitialPosition(int index, std::wstring& text)
{
  CMotionCondition* motion = Motion(index);
  text = motion ? FormatFixed(motion->initialPosition) : std::wstring();
}

void CAnalyzeCondition::FormatMotionInitialVelocity(int index, std::wstring& text)
{
  CMotionCondition* motion = Motion(index);
  text = motion ? FormatFixed(motion->initialVelocity) : std::wstring();
}

// Gives the curve file of a motion and any warnings about it. A law containing ";" holds cursor
// settings, not a file, and belongs to GetMotionCursorSettings. The call may alter the study: a
// file found elsewhere replaces the stored path. The warnings are cleared only once the law is
// known to name a file.
void CAnalyzeCondition::GetMotionCurveFile(int index, std::wstring& file, std::wstring& warnings)
{
  CMotionCondition* motion = Motion(index);
  file.clear();
  if (motion == nullptr || motion->law.empty() || motion->law.find(L';') != std::wstring::npos) return;
  warnings.clear();
  // A law file that is not where the study says is looked for from the assembly folder (it
  // may have moved with the assembly); the search's report is the warning.
  bool found = IsCurveFile(motion->law);
  if (!found) {
    int replaced = 0;
    std::wstring path = motion->law;
    CTvkModelUtility::CheckLoadCurveFile(warnings, kMotionReportForm, L"", m_strAssemblyFolder, path, replaced);
    if (replaced != 0) {
      motion->law = path;
      found = true;
    }
  }
  // An unsmoothed position curve has no second derivative: the accelerations come out nil.
  if (found && motion->kind == kMotionPosition && CSpline::GetType(motion->law) == 0) {
    // Both separators are searched, so that a path written with either kind is cut down to its
    // file name.
    const std::size_t split = motion->law.find_last_of(L"\\/");
    const std::wstring name = split == std::wstring::npos ? motion->law : motion->law.substr(split + 1);
    // A "|" separates this warning from the search report when there are both.
    if (!warnings.empty()) warnings += L'|';
    warnings += L"La courbe <" + name + kUnsmoothedText;
  }
  file = motion->law;
}

void CAnalyzeCondition::GetMotionCursorSettings(int index, std::wstring& text)
{
  CMotionCondition* motion = Motion(index);
  text = motion != nullptr && motion->law.find(L';') != std::wstring::npos ? motion->law : std::wstring();
}

void CAnalyzeCondition::GetMotionKindName(int index, std::wstring& text)
{
  CMotionCondition* motion = Motion(index);
  text = motion ? GetMotionKindText(motion->kind, m_pCurrent->kind) : std::wstring();
}

// Offers variable velocity for exactly the study kinds in which GetMotionKindText shows it, and
// the free kind for dynamic studies only. The two methods must be changed together.
void CAnalyzeCondition::GetMotionKindChoices(std::vector<std::wstring>& labels)
{
  labels = {kMotionKindLabels[0], kMotionKindLabels[1]};
  const int kind = GetStudyKind();
  if (kind == 1 || kind == 3 || kind == 4) labels.push_back(kMotionKindLabels[2]);
  if (kind == 4) labels.push_back(kMotionKindLabels[3]);
}

// ---- validation ----

bool CAnalyzeCondition::FindErrors(std::vector<CErrorItem*>& errors)
{
  if (m_pCurrent == nullptr) return false;
  const std::size_t before = errors.size();
  auto add = [&](const std::wstring& text) { errors.push_back(new CErrorItem(text, 1, -1)); };
  // Counts how often each pair of link and component is used. The table is sized by the largest
  // values present, so component 32 needs 33 columns. Three motions on link 2 and component 8 give
  // a single message with the count 3.
  auto countCells = [&](auto& entries, bool motions) {
    int maxLink = 0, maxComponent = 0;
    for (const auto& e : entries) {
      maxLink = std::max(maxLink, static_cast<int>(e->link));
      maxComponent = std::max(maxComponent, e->component);
    }
    CMatrix<int> counts(maxLink + 1, maxComponent + 1);
    CMatrix<int> last(maxLink + 1, maxComponent + 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& e = entries[i];
      if (e->component < 0) continue;
      ++counts[static_cast<int>(e->link)][e->component];
      // Any entry of the pair would do, since they share link and component; its index is what the
      // name methods need.
      last[static_cast<int>(e->link)][e->component] = static_cast<int>(i);
    }
    for (int l = 0; l <= maxLink; ++l) {
      for (int c = 0; c <= maxComponent; ++c) {
        if (counts[l][c] <= 1) continue;
        std::wstring component, link;
        wchar_t count[16];
        std::swprintf(count, 16, L"%d", counts[l][c]);
        if (motions) {
          GetMotionComponentName(last[l][c], component);
          GetMotionLinkName(last[l][c], link);
          add(L"  La composante cinématique " + component + L" de la liaison " + link + L" est pilotée " + count +
              L" fois ...\n");
        } else {
          GetHyperComponentName(last[l][c], component);
          GetHyperLinkName(last[l][c], link);
          add(L"  La composante hyperstatique " + component + L" de la liaison " + link + L" est imposée " + count +
              L" fois ...\n");
        }
      }
    }
  };
  std::vector<int> undefined;
  std::vector<std::wstring> missing, wrongUnits;
  // Several motions may use the same curve file, which should be reported once.
  auto collect = [](std::vector<std::wstring>& files, const std::wstring& file) {
    if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
  };
  for (std::size_t i = 0; i < m_pCurrent->motions.size(); ++i) {
    const CMotionCondition& motion = *m_pCurrent->motions[i];
    // Only the two variable kinds take their values from a curve.
    if (motion.kind != kMotionPosition && motion.kind != kMotionVelocity) continue;
    if (motion.law.empty()) {
      undefined.push_back(static_cast<int>(i));
    } else if (!IsCurveFile(motion.law)) {
      collect(missing, motion.law);
    } else if (!CSpline::IsDataFileOk(motion.law, motion.kind, motion.component)) {
      // A curve whose quantity is not the motion's (a distance for a rotation, a speed for a
      // position...) would be refused by the solver mid-way.
      collect(wrongUnits, motion.law);
    }
  }
  countCells(m_pCurrent->motions, true);
  // Hyperstatic entries matter from the static kind upwards, so the geometric and cinematic
  // studies are not checked for them.
  if (m_pCurrent->kind >= 2) countCells(m_pCurrent->hypers, false);
  for (int i : undefined) {
    wchar_t number[16];
    // Motions are numbered from 1 in the message.
    std::swprintf(number, 16, L"%d", i + 1);
    add(std::wstring(L"  Le fichier de courbe n'est pas défini pour le mouvement No. ") + number + L" ...\n");
  }
  for (const auto& file : missing) add(L"  Le fichier de courbe " + file + L" n'est pas trouvé ...\n");
  for (const auto& file : wrongUnits) add(L"  Les unités du fichier de courbe " + file + L" sont incorrectes ...\n");
  return errors.size() > before;
}

// ---- fitting to the mechanism ----

bool CAnalyzeCondition::RebindLink(unsigned int& link) const
{
  // Studies without a link table, such as those of a ".vsc" or the default one, keep their
  // indices.
  if (m_fileLinkRefs.empty() && m_fileLinkNames.empty()) return true;
  if (link < m_fileLinkRefs.size()) {
    const auto found = std::find(m_linkRefs.begin(), m_linkRefs.end(), m_fileLinkRefs[link]);
    if (found != m_linkRefs.end()) {
      link = static_cast<unsigned int>(found - m_linkRefs.begin());
      return true;
    }
  }
  if (link < m_fileLinkNames.size()) {
    for (std::size_t i = 0; i < m_linkNames.size(); ++i) {
      if (EqualNoCase(m_linkNames[i], m_fileLinkNames[link])) {
        link = static_cast<unsigned int>(i);
        return true;
      }
    }
  }
  return false;
}

// Fits the current study to the mechanism: rebinds its links, makes its lists as long as the
// degrees, and gives each record a link and component that are possible. False means that some
// record found no usable link; the loaders then drop the study.
bool CAnalyzeCondition::NormalizeStudy()
{
  CStudyCondition* study = m_pCurrent;
  if (study == nullptr) return false;
  // Once only: after the first pass the links carry present indices, and mapping them again as
  // file indices would point them to other links.
  if (study->fitted) return true;
  study->fitted = 1;

  // Each record is rebound; those whose link cannot be go to the end of the list, so that a
  // degree smaller than the list drops them first. Then the list is made as long as the degree.
  auto rebindAndCount = [this](auto& records, int degree, int& count) {
    using Record = typename std::remove_reference_t<decltype(records)>::value_type::element_type;
    // Order is kept within each group. With a mobility of 2 and three motions of which the first
    // can't be bound, the list becomes second, third, first, and cutting it to 2 drops the first.
    std::vector<std::unique_ptr<Record>> bound, unbound;
    for (auto& record : records) (RebindLink(record->link) ? bound : unbound).push_back(std::move(record));
    records = std::move(bound);
    for (auto& record : unbound) records.push_back(std::move(record));
    // A negative degree counts as 0 and so empties the list.
    const auto wanted = static_cast<std::size_t>(std::max(0, degree));
    while (records.size() < wanted) records.push_back(std::make_unique<Record>());
    records.resize(wanted);
    // Keeps the stored count equal to the length of the list.
    count = static_cast<int>(wanted);
  };
  rebindAndCount(study->motions, m_nMobility, study->motionCount);
  rebindAndCount(study->hypers, m_nHyperstatism, study->hyperCount);

  const int links = GetLinkCount();
  // Starts at the record's own link and goes round the others until one allows a component: with 4
  // links and link 3, the order is 3, 0, 1, 2. The present component is kept if allowed there,
  // otherwise the first allowed one is taken.
  auto fit = [&](unsigned int& link, int& component, bool motion) {
    if (links <= 0) return false;
    if (link >= static_cast<unsigned int>(links)) link = 0;
    for (int tried = 0; tried < links; ++tried) {
      const unsigned int candidate = (link + static_cast<unsigned int>(tried)) % static_cast<unsigned int>(links);
      std::vector<unsigned int> allowed;
      AllowedComponents(static_cast<int>(candidate), motion, allowed);
      if (allowed.empty()) continue;
      link = candidate;
      if (std::find(allowed.begin(), allowed.end(), static_cast<unsigned int>(component)) == allowed.end()) {
        component = static_cast<int>(allowed.front());
      }
      return true;
    }
    return false;
  };
  // A motion that can't be fitted is remembered rather than returned at once, so the hyperstatic
  // entries are still fitted.
  bool result = true;
  for (auto& motion : study->motions) {
    if (!fit(motion->link, motion->component, true)) {
      result = false;
      break;
    }
  }
  for (auto& hyper : study->hypers) {
    if (!fit(hyper->link, hyper->component, false)) return false;
  }
  return result;
}

// ---- the ".tsc" file ----

void CAnalyzeCondition::SerializeStudy(CArchive& ar, CStudyCondition& study)
{
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(study.hypers.size()) << static_cast<std::int32_t>(study.motions.size())
       << static_cast<std::int32_t>(study.positions) << study.comment << study.name << study.duration
       << static_cast<std::int32_t>(study.kind);
    for (const auto& m : study.motions) {
      ar << static_cast<std::int32_t>(m->component) << static_cast<std::int32_t>(m->link) << m->finalPosition
         << m->initialPosition << m->law << static_cast<std::int32_t>(m->kind) << m->initialVelocity;
    }
    for (const auto& h : study.hypers) {
      ar << static_cast<std::int32_t>(h->component) << h->value << static_cast<std::int32_t>(h->link);
    }
    return;
  }
  std::int32_t hypers = 0, motions = 0, positions = 0, kind = 0;
  ar >> hypers >> motions >> positions;
  // Each motion takes at least 36 bytes and each entry 16: refuse counts the bytes cannot hold.
  if (hypers < 0 || motions < 0 || static_cast<std::uint64_t>(motions) * 36 + static_cast<std::uint64_t>(hypers) * 16 >
                                       ar.Remaining()) {
    throw CArchiveException(CArchiveException::genericException, "study counts beyond the file");
  }
  ar >> study.comment >> study.name >> study.duration >> kind;
  study.positions = positions;
  study.kind = kind;
  study.motions.clear();
  study.hypers.clear();
  for (int i = 0; i < motions; ++i) {
    auto m = std::make_unique<CMotionCondition>();
    std::int32_t component = 0, link = 0, motionKind = 0;
    ar >> component >> link >> m->finalPosition >> m->initialPosition >> m->law >> motionKind >> m->initialVelocity;
    m->component = component;
    m->link = static_cast<unsigned int>(link);
    m->kind = motionKind;
    study.motions.push_back(std::move(m));
  }
  for (int i = 0; i < hypers; ++i) {
    auto h = std::make_unique<CHyperCondition>();
    std::int32_t component = 0, link = 0;
    ar >> component >> h->value >> link;
    h->component = component;
    h->link = static_cast<unsigned int>(link);
    study.hypers.push_back(std::move(h));
  }
  study.motionCount = motions;
  study.hyperCount = hypers;
}

// Reads a whole ".tsc" into the caller's list without touching m_studies. A wrong mark returns
// false, while impossible counts throw. The file's version, link names and references go to
// members, where RebindLink looks them up later.
bool CAnalyzeCondition::ReadStudyRecords(::CArchive& ar, std::vector<std::unique_ptr<CStudyCondition>>& read,
                                         std::int32_t& current)
{
  std::int32_t mark = 0, version = 0, refs = 0, studies = 0;
  ar >> mark;
  if (mark != kTscMark) return false;
  ar >> version >> refs >> studies >> current;
  // The sizes here are lower bounds for a reference and a study; the check comes before the loops
  // allocate anything for the counts.
  if (refs < 0 || studies < 0 || static_cast<std::uint64_t>(refs) * 8 + static_cast<std::uint64_t>(studies) * 24 >
                                     ar.Remaining()) {
    throw CArchiveException(CArchiveException::genericException, "study counts beyond the file");
  }
  m_nFileVersion = version;
  m_fileLinkNames.clear();
  SerializeStringArray(ar, m_fileLinkNames);
  m_fileLinkRefs.clear();
  for (int i = 0; i < refs; ++i) {
    LinkReference ref;
    ar >> ref.first >> ref.second;
    m_fileLinkRefs.push_back(ref);
  }
  for (int i = 0; i < studies; ++i) {
    auto study = std::make_unique<CStudyCondition>();
    SerializeStudy(ar, *study);
    if (version < 2) {
      // Files before version 2 may hold displacements in millimetres. One beyond 50 model
      // diagonals is taken for such: with a diagonal of 0.4 the limit is 20, so a final position
      // of 250 becomes 0.25. Both positions of the motion are scaled even if only one exceeds the
      // limit.
      const double limit = 50.0 * GetModelDiagonal();
      for (auto& m : study->motions) {
        if ((m->component == kBitTx || m->component == kBitTy || m->component == kBitTz) &&
            (std::fabs(m->finalPosition) > limit || std::fabs(m->initialPosition) > limit)) {
          m->finalPosition *= 0.001;
          m->initialPosition *= 0.001;
          // LoadConditions later tells the user about the conversion on the strength of this flag.
          m_bConverted = true;
        }
      }
    }
    read.push_back(std::move(study));
  }
  return true;
}

// Gives the law texts of all motions in a file and leaves the present studies alone. It does
// overwrite the file version and link table in the members, and may set the conversion flag, so it
// should not come between reading a file and fitting its studies.
std::vector<std::wstring> CAnalyzeCondition::ReadMotionLaws(::CArchive& ar)
{
  std::vector<std::wstring> laws;
  std::vector<std::unique_ptr<CStudyCondition>> read;
  std::int32_t current = 0;
  if (!ReadStudyRecords(ar, read, current)) return laws;
  for (const auto& study : read) {
    for (const auto& motion : study->motions) laws.push_back(motion->law);
  }
  return laws;
}

// Stores the present link table ahead of the studies, so that a later load can find each link
// again after the mechanism has changed. Loading replaces all studies and drops those that can't
// be fitted.
void CAnalyzeCondition::SerializeStudies(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << kTscMark << kTscVersion << static_cast<std::int32_t>(m_linkRefs.size())
       << static_cast<std::int32_t>(m_studies.size()) << static_cast<std::int32_t>(m_nCurrent);
    // A copy, because SerializeStringArray also serves for loading and takes a list that it may
    // change.
    std::vector<std::wstring> names = m_linkNames;
    SerializeStringArray(ar, names);
    for (const auto& ref : m_linkRefs) ar << ref.first << ref.second;
    for (auto& study : m_studies) SerializeStudy(ar, *study);
    return;
  }
  ClearStudies();
  m_bConverted = false;
  std::int32_t current = 0;
  std::vector<std::unique_ptr<CStudyCondition>> read;
  if (!ReadStudyRecords(ar, read, current)) return;
  m_studies = std::move(read);
  // Follows the study that was current when the file was written. With 2 stored and study 0
  // dropped it becomes 1. If that study is itself dropped, the one after it is taken, or the first
  // when none follows.
  int storedIndex = current;
  for (std::size_t i = 0; i < m_studies.size();) {
    // NormalizeStudy works on the current study, so each one is made current in turn. The pointer
    // is stale after an erase until the next SetCurrent, here or after the loop.
    SetCurrent(static_cast<int>(i));
    if (NormalizeStudy()) {
      ++i;
      continue;
    }
    m_studies.erase(m_studies.begin() + static_cast<std::ptrdiff_t>(i));
    if (static_cast<int>(i) < storedIndex) --storedIndex;
  }
  if (m_studies.empty())
    SetCurrent(-1);
  else
    SetCurrent(storedIndex >= 0 && storedIndex < static_cast<int>(m_studies.size()) ? storedIndex : 0);
}

bool CAnalyzeCondition::SaveConditions()
{
  // The studies of a refused ".vsc" are the default one: a ".tsc" of them would be read
  // before the user's file from then on, which stays the studies' file until it is mended.
  if (m_bStudyFileRefused) return false;
  try {
    // The bytes are completed in memory first, so an error while storing leaves the file on disk
    // untouched.
    CMemFile memory;
    {
      CArchive ar(memory, CArchive::store);
      SerializeStudies(ar);
    }
    const auto& bytes = memory.Bytes();
    return CReplacingFile::WriteWholeIfChanged(tvk::WidePath(StudyFilePath(L".tsc")), bytes.data(), bytes.size());
  } catch (const std::exception&) {
    return false;
  }
}

// The result says that a ".tsc" exists, not that it could be read; LoadConditions may still have
// ended with the default study.
bool CAnalyzeCondition::LoadConditionsIfPresent()
{
  std::error_code error;
  if (!fs::exists(tvk::WidePath(StudyFilePath(L".tsc")), error)) return false;
  LoadConditions();
  return true;
}

// Leaves at least one study in every case. The result is true when the studies came from a file
// and false when the default one had to be made.
bool CAnalyzeCondition::LoadConditions()
{
  ClearStudies();
  {
    // This scope closes the ".tsc" before SaveConditions below may write to the same path.
    CFile file;
    if (file.Open(tvk::WidePath(StudyFilePath(L".tsc")), CFile::modeRead)) {
      try {
        CArchive ar(file, CArchive::load);
        SerializeStudies(ar);
      } catch (const std::exception&) {
        ClearStudies();  // a damaged file gives no study
      }
      if (m_bConverted && m_pCurrent != nullptr) m_messages.push_back(kConvertedText);
    }
  }
  bool fromFile = m_pCurrent != nullptr;
  if (!fromFile && LoadInitialConditions()) {
    fromFile = true;
    m_fileLinkRefs.clear();
    m_fileLinkNames.clear();
    // Keeps the studies read from the text file as a ".tsc", which later loads try first.
    SaveConditions();
  } else if (!fromFile) {
    std::error_code error;
    // The ".vsc" exists but gave no study. The flag makes both save methods leave the disk alone,
    // so the user's file is neither overwritten nor hidden behind a new ".tsc".
    if (fs::exists(tvk::WidePath(StudyFilePath(L".vsc")), error)) m_bStudyFileRefused = true;
    // A line number is known only when a number was the cause. Other refusals get their message
    // from PutRefusedStudyFileAside.
    if (m_bStudyFileRefused && m_nonFiniteLine > 0) {
      m_studyFileProblem = L"Fichier d'étude " + StudyFilePath(L".vsc") + L" refusé : " + RefusedLineText();
      m_messages.push_back(m_studyFileProblem);
    }
  }
  if (!fromFile) {
    ClearStudies();
    m_studies.push_back(MakeDefaultStudy());
    SetCurrent(0);
    // The link table is emptied before the fitting, since the default study's links are not
    // numbered as in any file.
    m_fileLinkRefs.clear();
    m_fileLinkNames.clear();
    NormalizeStudy();
  }
  // The table applies only to the studies just read and must not be used to rebind a study added
  // later.
  m_fileLinkRefs.clear();
  m_fileLinkNames.clear();
  return fromFile;
}

std::wstring CAnalyzeCondition::RefusedLineText() const
{
  return L"la ligne " + std::to_wstring(m_nonFiniteLine) +
         (m_decimalComma ? L" tient un nombre à virgule décimale ; le séparateur décimal est le point."
                         : L" ne tient pas un nombre fini.");
}

// Tries to store the refused ".vsc" under another name, which frees its place for the studies now
// shown. Returns true once that is done. In both outcomes the earlier message is replaced, so the
// user sees one message about the file.
bool CAnalyzeCondition::PutRefusedStudyFileAside(const std::wstring& savedFolder)
{
  if (!m_bStudyFileRefused) return false;
  const StudyFileAside aside = PutStudyFileAside(tvk::WidePath(StudyFilePath(L".vsc")), tvk::WidePath(savedFolder));
  if (aside.aside.empty()) {
    // The file stays where it was, refused; the message says what could not be written.
    if (!aside.failure.empty() && m_studyFileProblem.find(aside.failure) == std::wstring::npos) {
      m_messages.erase(std::remove(m_messages.begin(), m_messages.end(), m_studyFileProblem), m_messages.end());
      if (m_studyFileProblem.empty()) {
        m_studyFileProblem = L"Fichier d'étude " + aside.shown + L" refusé : il ne peut pas être lu.";
      }
      m_studyFileProblem += L"\nIl ne peut pas être gardé à part : " + aside.failure;
      m_messages.push_back(m_studyFileProblem);
    }
    return false;
  }
  m_messages.erase(std::remove(m_messages.begin(), m_messages.end(), m_studyFileProblem), m_messages.end());
  m_studyFileProblem = L"Fichier d'étude " + aside.shown + L" refusé : " +
                       (m_nonFiniteLine > 0 ? RefusedLineText() : std::wstring(L"il ne peut pas être lu.")) +
                       L"\nIl est gardé sous le nom " + aside.aside +
                       L" pour y être corrigé ; l'étude montrée est l'étude par défaut.";
  m_messages.push_back(m_studyFileProblem);
  // From here on SaveConditions and SaveInitialConditions write again.
  m_bStudyFileRefused = false;
  return true;
}

// ---- the ".vsc" file ----

void CAnalyzeCondition::WriteStudyText(std::string& out, const CStudyCondition& study)
{
  AddLine(out, tvk::WideToWindows1252(GetStudyKindText(study.kind)));
  AddLine(out, std::to_string(study.motions.size()));
  for (const auto& m : study.motions) {
    AddLine(out, tvk::WideToWindows1252(GetMotionKindText(m->kind, study.kind)));
    // Widened before adding 1, so that the largest link value does not wrap to 0.
    AddLine(out, std::to_string(static_cast<long long>(m->link) + 1));
    AddLine(out, std::to_string(MotionComponentToFile(m->component)));
    AddLine(out, FormatFileNumber(m->initialPosition) + "     Position initiale");
    AddLine(out, FormatFileNumber(m->finalPosition) + "     Position finale");
    AddLine(out, FormatFileNumber(m->initialVelocity) + "     Vitesse initiale");
    AddLine(out, OneLine(m->law));
  }
  AddLine(out, std::to_string(study.positions));
  AddLine(out, tvk::WideToWindows1252(FormatFixed(study.duration)));
  AddLine(out, std::to_string(study.hypers.size()));
  for (const auto& h : study.hypers) {
    AddLine(out, std::to_string(static_cast<long long>(h->link) + 1));
    AddLine(out, std::to_string(HyperComponentToFile(h->component)));
    AddLine(out, FormatFileNumber(h->value));
  }
  AddLine(out, OneLine(study.name));
  AddLine(out, OneLine(study.comment));
}

// Writes the form tag, the current study, the number of the others, and then these. As the current
// study comes first, it is the one with index 0 when the file is read again. The count can't go
// below 0, since a current study implies a list that isn't empty.
bool CAnalyzeCondition::SaveInitialConditions()
{
  // A ".vsc" that was refused is the user's file, kept as it is: never the default study
  // written over it.
  if (m_pCurrent == nullptr || m_bStudyFileRefused) return false;
  std::string out;
  AddLine(out, "0x150");
  WriteStudyText(out, *m_pCurrent);
  AddLine(out, std::to_string(m_studies.size() - 1));
  for (const auto& study : m_studies) {
    if (study.get() != m_pCurrent) WriteStudyText(out, *study);
  }
  std::string reason;
  // Cleared before each write attempt, because BeginCalculation refuses the run while a reason is
  // present.
  m_studyFileWriteFailure.clear();
  if (CReplacingFile::WriteWholeIfChanged(tvk::WidePath(StudyFilePath(L".vsc")), out.data(), out.size(), &reason)) {
    return true;
  }
  m_studyFileWriteFailure = L"Le fichier d'étude " + StudyFilePath(L".vsc") + L" ne peut pas être écrit : " +
                            tvk::Utf8ToWide(reason) + L".";
  return false;
}

// Reads one study, line by line in the order of WriteStudyText. False means a missing line or one
// that can't be accepted; when a number caused it, m_nonFiniteLine holds its line, which makes the
// loader refuse the whole file. The study may then be half filled.
bool CAnalyzeCondition::ReadStudyText(CStudyTextReader& reader, CStudyCondition& study, int form)
{
  std::string line;
  auto wide = [&]() { return tvk::Windows1252ToWide(line); };
  // A line that must hold a count: a number first, blanks aside.
  auto counted = [&]() {
    const size_t at = line.find_first_not_of(" \t");
    return at != std::string::npos && (std::isdigit(static_cast<unsigned char>(line[at])) != 0 || line[at] == '-');
  };
  // A number line whose number is out of range or not a number ("1e999", "nan") would be
  // read as 0 and written back so, and one with a decimal comma ("0,5") as its whole part:
  // the file is refused, naming the line.
  auto finite = [&]() {
    std::size_t at = line.find_first_not_of(" \t");
    // A blank line passes and is read as 0.
    if (at == std::string::npos) return true;
    if (line[at] == '+') ++at;
    double value = 0.0;
    const auto result = std::from_chars(line.data() + at, line.data() + line.size(), value);
    const bool comma = result.ec == std::errc() && FollowedByDecimalComma(line, result.ptr);
    if (result.ec == std::errc::result_out_of_range || (result.ec == std::errc() && !std::isfinite(value)) || comma) {
      m_nonFiniteLine = reader.LineNumber();
      m_decimalComma = comma;
      return false;
    }
    return true;
  };
  if (!reader.ReadLine(line)) return false;
  study.kind = ParseStudyKind(wide());
  // Not a study at all: no kind of study named where it must be.
  bool named = false;
  // Needed because ParseStudyKind answers 0 for unknown text as well as for a geometric study.
  for (int kind = 0; kind < 5; ++kind) named = named || ContainsNoCase(wide(), kStudyKindLabels[kind]);
  if (!named) return false;
  if (!reader.ReadLine(line) || !counted()) return false;
  const int motions = ParseInt(wide());
  // The limit stops a damaged count from driving the loop; 10000 itself is still accepted.
  if (motions < 0 || motions > 10000) return false;
  study.motions.clear();
  for (int i = 0; i < motions; ++i) {
    auto m = std::make_unique<CMotionCondition>();
    if (!reader.ReadLine(line)) return false;
    m->kind = ParseMotionKind(wide());
    if (!reader.ReadLine(line)) return false;
    // File numbers start at 1, so 3 becomes index 2. Zero and negative numbers become the first
    // link.
    m->link = static_cast<unsigned int>(std::max(0, ParseInt(wide()) - 1));
    if (!reader.ReadLine(line)) return false;
    int component = ParseInt(wide());
    // Changes the number in place into the component bit, so 5 becomes 1 << 4 = 16. The returned
    // value is not needed.
    MotionComponentFromFile(component);
    m->component = component;
    double* values[3] = {&m->initialPosition, &m->finalPosition, &m->initialVelocity};
    for (double* value : values) {
      if (!reader.ReadLine(line) || !finite()) return false;
      *value = ParseDouble(wide());
    }
    // The old form holds radians per second, and the study keeps revolutions per minute: 6.283185
    // becomes 60.
    if (form == kFormOld) m->initialVelocity *= 60.0 / 6.283185307179586;
    if (!reader.ReadLine(line)) return false;
    m->law = wide();
    study.motions.push_back(std::move(m));
  }
  study.motionCount = motions;
  if (!reader.ReadLine(line) || !counted()) return false;
  study.positions = ParseInt(wide());
  if (!reader.ReadLine(line) || !finite()) return false;
  study.duration = ParseDouble(wide());
  if (!reader.ReadLine(line) || !counted()) return false;
  const int hypers = ParseInt(wide());
  if (hypers < 0 || hypers > 10000) return false;
  study.hypers.clear();
  for (int i = 0; i < hypers; ++i) {
    auto h = std::make_unique<CHyperCondition>();
    if (!reader.ReadLine(line)) return false;
    h->link = static_cast<unsigned int>(std::max(0, ParseInt(wide()) - 1));
    if (!reader.ReadLine(line)) return false;
    int component = ParseInt(wide());
    // The hyperstatic numbering differs from that of motions: here 1 is the X translation and 4
    // the X rotation.
    HyperComponentFromFile(component);
    h->component = component;
    if (!reader.ReadLine(line) || !finite()) return false;
    h->value = ParseDouble(wide());
    study.hypers.push_back(std::move(h));
  }
  study.hyperCount = hypers;
  // Name and comment may be missing at the end of the file; the study is then accepted under the
  // default name.
  study.name = kDefaultStudyName;
  if (reader.ReadLine(line)) {
    study.name = wide();
    if (reader.ReadLine(line)) study.comment = wide();
  }
  // This form has one more line after each study. It is read and ignored, so that the next study
  // starts at the right place.
  if (form == kFormSolver) reader.ReadLine(line);
  return true;
}

// Reads the ".vsc" file into m_studies. The first study must be readable, whereas a later one that
// fails only ends the reading. In every failure the list is left empty.
bool CAnalyzeCondition::LoadInitialConditions()
{
  std::ifstream file(tvk::WidePath(StudyFilePath(L".vsc")), std::ios::binary);
  ClearStudies();
  // Reset even when the file can't be opened, so that LoadConditions never reports a line from an
  // earlier attempt.
  m_nonFiniteLine = 0;
  m_decimalComma = false;
  if (!file) return false;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(file, line)) {
    // The file is opened as binary and getline cuts at the line feed, so the carriage return has
    // to be removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.empty()) return false;
  m_studies.push_back(std::make_unique<CStudyCondition>());
  SetCurrent(0);
  CStudyTextReader reader(std::move(lines));
  std::string first;
  reader.ReadLine(first);
  std::wstring tag = tvk::Windows1252ToWide(first);
  // The first line decides the form for all studies in the file: the tag means the current form,
  // an empty line the old one, and any other text the solver's.
  const int form = EqualNoCase(tag, L"0x150") ? kFormCurrent : first.empty() ? kFormOld : kFormSolver;
  if (!ReadStudyText(reader, *m_studies.front(), form)) {
    ClearStudies();
    return false;
  }
  std::string countLine;
  if (reader.ReadLine(countLine)) {
    const int others = ParseInt(tvk::Windows1252ToWide(countLine));
    for (int i = 0; i < others; ++i) {
      auto study = std::make_unique<CStudyCondition>();
      // Studies read before this one are kept, unless it stopped at a bad number, which is dealt
      // with below the loop.
      if (!ReadStudyText(reader, *study, form)) break;
      m_studies.push_back(std::move(study));
    }
  }
  // A bad number anywhere refuses the whole file. Keeping only the studies before it would lose
  // the rest at the next save.
  if (m_nonFiniteLine > 0) {
    ClearStudies();
    return false;
  }
  SetCurrent(0);
  if (!NormalizeStudy()) {
    ClearStudies();
    return false;
  }
  return true;
}

}  // namespace torvik_10102006

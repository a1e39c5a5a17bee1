// In-memory INI file: loading and classifying lines, the three profile calls answered from
// the image, and saving the whole image back.
#include "shared/ini/inifile.h"

#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

namespace {

// Case folding for name comparisons: ASCII and the Latin-1 letters of Windows-1252.
wchar_t foldCase(wchar_t c) {
  // Adding 32 turns A-Z into a-z. The next range does the same for U+00C0 to U+00DE, so É (0xC9)
  // becomes é (0xE9); 0xD7 is left out because it is the multiplication sign, not a letter.
  if (c >= L'A' && c <= L'Z') return c + (L'a' - L'A');
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  return c;
}

bool sameName(const std::wstring& a, const std::wstring& b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](wchar_t x, wchar_t y) { return foldCase(x) == foldCase(y); });
}

// Copies text into buffer as the profile calls do: at most size - 1 characters, then 0.
std::uint32_t copyOut(const std::wstring& text, wchar_t* buffer, std::uint32_t size) {
  // A zero size must leave here: size - 1 below would wrap to the largest unsigned value.
  if (!buffer || size == 0) return 0;
  // Longer text is cut: ten characters into a buffer of size 4 give three characters, a terminator
  // and a return value of 3.
  std::uint32_t count = static_cast<std::uint32_t>(std::min<size_t>(text.size(), size - 1));
  std::copy_n(text.begin(), count, buffer);
  buffer[count] = L'\0';
  return count;
}

// Leading signed decimal of text, after blanks; 0 when none; clamped to the int range.
int leadingInt(const std::wstring& text) {
  size_t i = text.find_first_not_of(L" \t");
  if (i == std::wstring::npos) return 0;
  bool negative = text[i] == L'-';
  if (text[i] == L'-' || text[i] == L'+') ++i;
  long long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    // The running value stops at 2147483648, one above INT_MAX, so that many digits cannot
    // overflow and INT_MIN stays reachable. "3000000000" ends as 2147483647 after the final clamp,
    // "-3000000000" as -2147483648.
    value = std::min<long long>(value * 10 + (text[i] - L'0'), 1LL + INT_MAX);
  }
  value = negative ? -value : value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The name of a section line: the line without all its leading "[" and trailing "]"; what
// follows a closing bracket (blanks included) stays part of the name.
std::wstring sectionName(const std::wstring& line) {
  const size_t first = line.find_first_not_of(L'[');
  const size_t last = line.find_last_not_of(L']');
  // "[[Main]]" gives "Main" and "[Main] x" gives "Main] x". For "[]" first is 1 and last is 0, so
  // the name is empty; a line of brackets of one kind only gives npos and ends here too.
  if (first == std::wstring::npos || last == std::wstring::npos || last < first) return std::wstring();
  return line.substr(first, last - first + 1);
}

// A name list built in the work string of the profile calls; longer ones are refused.
const std::wstring& checkedList(const std::wstring& list) {
  if (list.size() > CIniFile::kNameListChars) {
    throw std::invalid_argument("INI name list of " + std::to_string(list.size()) + " characters, more than " +
                                std::to_string(CIniFile::kNameListChars));
  }
  // This is the caller's own object, so a temporary passed in lives only until the end of the
  // calling expression; copy from it there and do not keep the reference.
  return list;
}

// A name without folder separators lies in the folder that stands for the Windows folder:
// the configuration folder of the settings store.
std::wstring resolvePath(const std::wstring& name) {
  if (name.find_first_of(L":\\/") != std::wstring::npos) return name;
  std::filesystem::path folder = tvk::settings::ScopeFile(tvk::settings::Scope::User).parent_path();
  return tvk::PathText(folder / stavelo::PathFromWide(name));
}

}  // namespace

CRecord::CRecord(std::wstring key, std::wstring value, bool comment)
    : m_key(std::move(key)), m_value(std::move(value)), m_comment(comment) {}

CRecord::~CRecord() = default;

CSection::CSection(std::wstring name) : m_name(std::move(name)) {}

CSection::~CSection() = default;

// The first match wins, so a later duplicate of a key is never returned. The section keeps
// ownership of the record.
CRecord* CSection::FindRecord(const std::wstring& key) const {
  for (const auto& record : m_records) {
    if (!record->m_comment && sameName(record->m_key, key)) return record.get();
  }
  return nullptr;
}

CIniFile::CIniFile() = default;

CIniFile::CIniFile(const std::wstring& name) { SetName(name); }

CIniFile::~CIniFile() = default;

// Loading does not clear the image: sections already held stay in front of those read from the new
// file, and lookups meet them first.
void CIniFile::SetName(const std::wstring& name) {
  m_path = resolvePath(name);
  Load();
}

void CIniFile::Load() {
  std::optional<stavelo::TextFileContent> content = stavelo::ReadTextFile(stavelo::PathFromWide(m_path));
  // Without content the image and the encoding stay as they were.
  if (!content) return;
  m_encoding = content->encoding;
  // The opening layout is taken only while the image is empty, because it belongs to the top of
  // the saved text.
  if (m_sections.empty() && !m_preamble && !m_filling) KeepOpening(content->lines);
  for (const std::wstring& line : content->lines) Parse(line);
  // No further header follows the last section, so it has to be closed here; otherwise lookups and
  // Save would miss it.
  EndSection();
}

// Remembers the blank lines and the indent that Parse drops, for Save to put back. The lines "", "
// ", "  [A]" leave two opening lines and an indent of two blanks. A text with nothing but blank
// lines keeps none.
void CIniFile::KeepOpening(const std::vector<std::wstring>& lines) {
  m_openingLines.clear();
  m_openingBlanks.clear();
  for (const std::wstring& line : lines) {
    size_t text = line.find_first_not_of(L" \t");
    if (text != std::wstring::npos) {
      m_openingBlanks = line.substr(0, text);
      return;
    }
    m_openingLines.push_back(line);
  }
  m_openingLines.clear();
}

void CIniFile::EndSection() {
  // The move leaves m_filling null, so a second call adds nothing.
  if (m_filling) m_sections.push_back(std::move(m_filling));
}

void CIniFile::Parse(const std::wstring& rawLine) {
  size_t start = rawLine.find_first_not_of(L" \t");
  if (start == std::wstring::npos) return;
  std::wstring line = rawLine.substr(start);
  if (line[0] == L'[') {
    EndSection();
    // A repeated header starts a separate section. Save writes both, but FindSection returns only
    // the first.
    m_filling = std::make_unique<CSection>(sectionName(line));
    return;
  }
  // Lines before the first header go to the preamble, which is not in m_sections: name lookups do
  // not see it, and Save writes it first, without a header.
  CSection* target = m_filling.get();
  if (!target) {
    if (!m_preamble) m_preamble = std::make_unique<CSection>(std::wstring());
    target = m_preamble.get();
  }
  if (line[0] == L';') {
    // A comment keeps its whole line, semicolon included, as the value.
    target->m_records.push_back(std::make_unique<CRecord>(std::wstring(), line, true));
    return;
  }
  size_t equals = line.find(L'=');
  if (equals == std::wstring::npos) {
    target->m_records.push_back(std::make_unique<CRecord>(std::wstring(), line));
  } else {
    // The split is at the first "=", and blanks around it are kept: "a =b=c" gives the key "a "
    // and the value "b=c".
    target->m_records.push_back(
        std::make_unique<CRecord>(line.substr(0, equals), line.substr(equals + 1)));
  }
}

CSection* CIniFile::FindSection(const std::wstring& name) const {
  for (const auto& section : m_sections) {
    if (sameName(section->m_name, name)) return section.get();
  }
  return nullptr;
}

// Each name ends in a zero and one more closes the list: sections A and B give A, 0, B, 0, 0.
std::wstring CIniFile::SectionList() const {
  std::wstring list;
  for (const auto& section : m_sections) list += section->m_name + L'\0';
  return list + L'\0';
}

std::uint32_t CIniFile::GetPrivateProfileStringW(const wchar_t* section, const wchar_t* key,
                                                 const wchar_t* defaultValue, wchar_t* buffer,
                                                 std::uint32_t size) const {
  if (!section) return copyOut(checkedList(SectionList()), buffer, size);
  CSection* found = FindSection(section);
  if (!key) {
    if (!found) return copyOut(std::wstring(), buffer, size);
    std::wstring list;
    for (const auto& record : found->m_records) {
      if (!record->m_comment) list += record->m_key + L'\0';
    }
    return copyOut(checkedList(list + L'\0'), buffer, size);
  }
  CRecord* record = found ? found->FindRecord(key) : nullptr;
  // A record with an empty value returns empty text; the default serves only when the section or
  // the key is not found.
  if (record) return copyOut(record->m_value, buffer, size);
  return copyOut(defaultValue ? defaultValue : L"", buffer, size);
}

int CIniFile::GetPrivateProfileIntW(const wchar_t* section, const wchar_t* key,
                                    int defaultValue) const {
  CSection* found = section ? FindSection(section) : nullptr;
  CRecord* record = (found && key) ? found->FindRecord(key) : nullptr;
  // A value that does not start with a number gives 0, not the default.
  return record ? leadingInt(record->m_value) : defaultValue;
}

bool CIniFile::WritePrivateProfileStringW(const wchar_t* section, const wchar_t* key,
                                          const wchar_t* value) {
  // Null arguments count as empty text, so a null value empties the record instead of removing it.
  std::wstring sectionName = section ? section : L"";
  CSection* target = FindSection(sectionName);
  if (!target) {
    m_sections.push_back(std::make_unique<CSection>(sectionName));
    target = m_sections.back().get();
  }
  std::wstring keyText = key ? key : L"", valueText = value ? value : L"";
  if (CRecord* record = target->FindRecord(keyText)) {
    record->m_value = valueText;
  } else {
    target->m_records.push_back(std::make_unique<CRecord>(keyText, valueText));
  }
  // Every write saves the whole file. When that fails SaveError leaves this call, with the new
  // value already in the image.
  Save();
  return true;
}

// The base class is initialised before the members, so path is still intact for the message when
// it is moved afterwards.
CIniFile::SaveError::SaveError(std::wstring path, std::wstring reason)
    : std::runtime_error(tvk::WideToUtf8(L"cannot write " + path + L": " + reason)),
      m_path(std::move(path)),
      m_reason(std::move(reason)) {}

std::wstring CIniFile::SaveError::Message() const {
  return L"Impossible d'écrire le fichier " + m_path + (m_reason.empty() ? L"" : L" : " + m_reason);
}

void CIniFile::Save() const {
  std::vector<std::wstring> lines;
  auto addRecords = [&lines](const CSection& section) {
    for (const auto& record : section.m_records) {
      lines.push_back(record->m_comment ? record->m_value
                                        : record->m_key + L'=' + record->m_value);
    }
  };
  if (m_preamble) addRecords(*m_preamble);
  for (const auto& section : m_sections) {
    // Parse dropped the blank lines between sections; one is written before each header unless the
    // header is the first output.
    if (!lines.empty()) lines.emplace_back();
    lines.push_back(L'[' + section->m_name + L']');
    addRecords(*section);
  }
  // The indent goes in before the opening lines are added, while front() is still the first line
  // with text.
  if (!lines.empty()) lines.front().insert(0, m_openingBlanks);
  lines.insert(lines.begin(), m_openingLines.begin(), m_openingLines.end());
  // Tested last, since only the final first line decides which bytes start the file.
  if (m_encoding == stavelo::TextEncoding::Windows1252 && !lines.empty() &&
      (lines.front().starts_with(L"\u00FF\u00FE") ||
       lines.front().starts_with(L"\u00EF\u00BB\u00BF"))) {
    // Bytes that a reader would take for a byte-order mark: an empty line keeps them text.
    lines.insert(lines.begin(), std::wstring());
  }
  std::string reason;
  if (!stavelo::WriteTextFile(stavelo::PathFromWide(m_path), lines, m_encoding, true, &reason)) {
    throw SaveError(m_path, tvk::Utf8ToWide(reason));
  }
}

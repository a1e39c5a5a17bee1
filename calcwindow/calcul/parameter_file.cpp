// Reading and writing the parameter file's sections: defaults from the motion, stored values
// kept only while the stored link and value still match it.
#include "calcwindow/calcul/parameter_file.h"

#include "calcwindow/calcul/texts.h"
#include "shared/ini/inifile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kinomat {

namespace {

/// Buffer sizes of a value read, terminating zero included.
constexpr std::uint32_t kValueSize = 127;
constexpr std::uint32_t kLoadValueSize = 16;
constexpr int kDefaultSteps = 250;
constexpr int kFewestSteps = 10;
constexpr int kComponentLabelFirst = 2026;  ///< "Mx"; loads and non-loads alternate

std::wstring Read(const CIniFile& file, const std::wstring& section, const wchar_t* key, const std::wstring& fallback,
                  std::uint32_t size = kValueSize)
{
  std::vector<wchar_t> buffer(size, L'\0');
  file.GetPrivateProfileStringW(section.c_str(), key, fallback.c_str(), buffer.data(), size);
  return std::wstring(buffer.data());
}

/// A finite number in the C locale; the fallback when the text is none (NaN and infinities
/// included: no bound or page size may come from them).
double ParseNumber(const std::wstring& text, double fallback)
{
  std::string narrow;
  for (wchar_t c : text) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
  const char* begin = narrow.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  if (*begin == '+') ++begin;
  double value = fallback;
  const auto result = std::from_chars(begin, narrow.c_str() + narrow.size(), value);
  return result.ec == std::errc() && std::isfinite(value) ? value : fallback;
}

}  // namespace

std::wstring ComponentLabel(int bit, bool asLoad)
{
  for (int i = 0; i < 6; ++i) {
    if (bit == 1 << i) return Text(static_cast<std::uint32_t>(kComponentLabelFirst + 2 * i + (asLoad ? 0 : 1)));
  }
  return L"Unknown";
}

std::wstring FormatFixed(double value)
{
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 6);
  *result.ptr = '\0';
  return std::wstring(text, result.ptr);
}

std::vector<DofPage> ReadDofPages(CCondition& condition, const CIniFile& file)
{
  std::vector<DofPage> pages;
  std::vector<std::wstring> links;
  condition.GetLinkChoices(links);
  const int count = condition.GetMobilityDegree();
  for (int i = 0; i < count; ++i) {
    torvik_10102006::CMotionCondition* motion = nullptr;
    condition.GetMotion(i, motion);
    if (motion == nullptr || motion->kind != torvik_10102006::kMotionUniform) continue;
    DofPage page;
    page.index = i;
    page.kind = motion->kind;
    page.link = motion->link < links.size() ? links[motion->link] : std::wstring();
    page.component = ComponentLabel(motion->component, false);
    page.translation = motion->component >= torvik_10102006::kBitTx;
    page.value = motion->initialVelocity;
    page.label = L"Composante " + page.component + L" de " + page.link;
    page.minimum = 0.9 * page.value;
    page.maximum = 1.1 * page.value;
    page.pageSize = (page.maximum - page.minimum) / 30;
    const std::wstring section = L"DOF #" + std::to_wstring(i);
    // A stored section counts only while it names the same link and the same value, as a
    // number at the file's six decimals ("2.5" for 2.500000). Without a section the defaults
    // stay exact, not re-read from their six-decimal texts.
    const std::wstring value = FormatFixed(page.value);
    const double stored = ParseNumber(Read(file, section, L"Value", value), std::nan(""));
    if (file.FindSection(section) != nullptr && Read(file, section, L"Link", page.link) == page.link &&
        !std::isnan(stored) && FormatFixed(stored) == value) {
      page.minimum = ParseNumber(Read(file, section, L"Min Value", FormatFixed(page.minimum)), page.minimum);
      if (page.value <= page.minimum) page.minimum = 0.9 * page.value;
      page.maximum = ParseNumber(Read(file, section, L"Max Value", FormatFixed(page.maximum)), page.maximum);
      if (page.value >= page.maximum) page.maximum = 1.1 * page.value;
      const int steps = file.GetPrivateProfileIntW(section.c_str(), L"Nb Steps", kDefaultSteps);
      page.steps = steps >= kFewestSteps ? steps : kDefaultSteps;
      const double range = page.maximum - page.minimum;
      const double size = ParseNumber(Read(file, section, L"Page Size", FormatFixed(range / 30)), range / 30);
      page.pageSize = size > 0 && size <= range / 6 ? size : range / 30;
      page.active = Read(file, section, L"Active", L"No") == L"Yes";
      page.displacement = Read(file, section, L"Position", L"No") == L"Yes" && page.value == 0.0;
      page.label = Read(file, section, L"Label", page.label);
    }
    if (page.minimum > page.maximum) std::swap(page.minimum, page.maximum);
    pages.push_back(page);
  }
  return pages;
}

std::vector<LoadItem> ReadLoadItems(CCondition& condition, const CIniFile& file)
{
  std::vector<std::wstring> names;
  condition.GetParameterLoadNames(names);
  std::vector<LoadItem> items;
  for (const auto& name : names) {
    items.push_back({name, condition.GetLoadIcon(name), Read(file, L"Loads", name.c_str(), L"No", kLoadValueSize) == L"Yes"});
  }
  return items;
}

bool WriteParameters(CIniFile& file, const std::vector<DofPage>& pages, const std::vector<LoadItem>& loads,
                     std::wstring* reason)
{
  auto write = [&](const std::wstring& section, const wchar_t* key, const std::wstring& value) {
    file.WritePrivateProfileStringW(section.c_str(), key, value.c_str());
  };
  auto yesNo = [](bool on) { return std::wstring(on ? L"Yes" : L"No"); };
  // Every key rewrites the whole file: the first write that fails says why, and the rest
  // would fail alike.
  try {
    for (const DofPage& page : pages) {
      const std::wstring section = L"DOF #" + std::to_wstring(page.index);
      write(section, L"Active", yesNo(page.active));
      write(section, L"Link", page.link);
      write(section, L"Component", page.component);
      write(section, L"Type", std::to_wstring(page.kind));
      write(section, L"Position", yesNo(page.displacement));
      write(section, L"Value", FormatFixed(page.value));
      write(section, L"Min Value", FormatFixed(std::min(page.minimum, page.maximum)));
      write(section, L"Max Value", FormatFixed(std::max(page.minimum, page.maximum)));
      write(section, L"Nb Steps", std::to_wstring(page.steps));
      write(section, L"Page Size", FormatFixed(page.pageSize));
      write(section, L"Label", page.label);
    }
    for (const LoadItem& load : loads) write(L"Loads", load.name.c_str(), yesNo(load.checked));
  } catch (const CIniFile::SaveError& error) {
    if (reason != nullptr) *reason = error.Reason();
    return false;
  }
  return true;
}

}  // namespace kinomat

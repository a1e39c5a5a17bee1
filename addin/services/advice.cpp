// The advice table: reading "Support.ini", finding and showing items, and the table shared
// by the mechanisms.
#include "addin/services/advice.h"

#include "platform/help/help_service.h"
#include "shared/ini/inifile.h"
#include "shared/text/textfile.h"
#include "shared/utility/support_files.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>

namespace torvik_10102006 {

namespace {

// Turns the comma-separated values of an ini section into advice items and finds them again by the
// link kind's display name. The first AcquireAdviceLibrary creates the shared table and has Load
// fill it through AddItem and AddMedia; later calls only count, so each needs its own
// ReleaseAdviceLibrary. ShowItem passes an item either to the help service or to the installed
// viewer, which is kept apart from the table and outlives it.
constexpr const wchar_t* kAdviceFile = L"Support.ini";
constexpr const wchar_t* kSection = L"Links";
constexpr const wchar_t* kLabelKey = L"Label";
// What the file's values are read with: "Label" up to 79 characters, an item up to 254.
constexpr std::uint32_t kLabelSize = 80;
constexpr std::uint32_t kItemSize = 255;

CAdvice::Viewer& TheViewer()
{
  // Built at the first call, so a viewer can be installed whatever the order in which other static
  // objects are initialised.
  static CAdvice::Viewer viewer;
  return viewer;
}

CAdvice* g_advice = nullptr;
int g_references = 0;

bool EndsWithNoCase(const std::wstring& text, const wchar_t* end)
{
  const std::wstring tail(end);
  // The length test keeps the iterator below from starting before the text. No dot is required:
  // "clip.AVI" matches "avi", and so does a name that merely ends in those letters.
  if (text.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

// Empty pieces are kept, so positions stay meaningful: "a,,b" gives "a", "" and "b". An empty
// value gives one empty piece, never an empty list.
std::vector<std::wstring> SplitAtCommas(const std::wstring& value)
{
  std::vector<std::wstring> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(L',', start);
    pieces.push_back(value.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
    if (comma == std::wstring::npos) return pieces;
    start = comma + 1;
  }
}

std::wstring ReadValue(const CIniFile& ini, const wchar_t* key, std::uint32_t size)
{
  std::vector<wchar_t> buffer(size, L'\0');
  ini.GetPrivateProfileStringW(kSection, key, L"", buffer.data(), size);
  return buffer.data();
}

}  // namespace

const std::vector<CAdvice::Key>& CAdvice::Keys()
{
  // These names are what FindItem compares with, so they must agree with the names callers ask
  // for. The numbering has no 121.
  static const std::vector<Key> keys = {
      {L"101", L"Ponctuelle"},          {L"102", L"Linéaire annulaire"},
      {L"103", L"Linéaire rectiligne"}, {L"104", L"Appui plan"},
      {L"105", L"Rotule"},              {L"106", L"Pivot"},
      {L"107", L"Pivot glissant"},      {L"108", L"Glissière"},
      {L"109", L"Helicoïdale"},         {L"110", L"Pignon / roue"},
      {L"111", L"Pignon / crémaillère"}, {L"112", L"Engrenage conique"},
      {L"113", L"Roue / vis"},          {L"114", L"Friction cylindrique"},
      {L"115", L"Friction conique"},    {L"116", L"Friction cylindre / plan"},
      {L"117", L"Encastrement"},        {L"118", L"Came"},
      {L"119", L"Généralisée"},         {L"120", L"Lien souple"},
      {L"122", L"Pivot Anti-Retour"},   {L"123", L"Glissière Anti-Retour"},
  };
  return keys;
}

CAdvice::Viewer CAdvice::SetViewer(Viewer viewer)
{
  // The old viewer is moved out before the new one takes its place. An empty viewer switches the
  // dialog off, as ShowItem tests for one.
  Viewer previous = std::move(TheViewer());
  TheViewer() = std::move(viewer);
  return previous;
}

void CAdvice::SetFolder(const std::wstring& folder)
{
  m_folder = folder;
  // File names are appended straight to the folder, so "C:/help" has to become "C:/help/".
  if (m_folder.empty() || m_folder.back() != L'/') m_folder += L'/';
}

void CAdvice::Load(const std::wstring& folder)
{
  // Without a support folder there is no file to read: the file system's root is no guess.
  if (folder.empty()) return;
  SetFolder(folder);
  const CIniFile ini(m_folder + kAdviceFile);
  const std::wstring prefix = ReadValue(ini, kLabelKey, kLabelSize);
  for (const Key& key : Keys()) {
    const std::vector<std::wstring> pieces = SplitAtCommas(ReadValue(ini, key.key, kItemSize));
    // A key without a value yields a single empty piece and is skipped here, so that link kind
    // gets no item.
    if (pieces.size() < 2) continue;
    // With the prefix "Aide", the value "Pivot,pivot.rtf,a.bmp,b.avi" gives the label "Aide Pivot"
    // and the page "pivot.rtf". AddItem files "a.bmp" as a picture, and the loop below files
    // "b.avi" as the video.
    AddItem(prefix + L" " + pieces[0], key.name, pieces[1], pieces.size() > 2 ? pieces[2] : std::wstring());
    for (std::size_t i = 3; i < pieces.size(); ++i) AddMedia(key.name, pieces[i]);
  }
}

bool CAdvice::AddItem(const std::wstring& label, const std::wstring& name, const std::wstring& file,
                      const std::wstring& media)
{
  auto item = std::make_unique<CAdviceItem>();
  item->name = name;
  item->label = label;
  if (!file.empty()) item->file = file;
  m_items.push_back(std::move(item));
  // AddMedia searches by name, so the item must already be in the list. If two items share a name,
  // the media goes to the earlier one.
  AddMedia(name, media);
  return true;
}

bool CAdvice::AddMedia(const std::wstring& name, const std::wstring& media)
{
  CAdviceItem* item = FindItem(name);
  if (item == nullptr) return false;
  if (media.empty()) return true;
  // A second video replaces the first, whereas pictures accumulate in the order given.
  if (EndsWithNoCase(media, L"avi")) item->video = media;
  else item->pictures.push_back(media);
  return true;
}

CAdviceItem* CAdvice::FindItem(const std::wstring& name) const
{
  // The link kinds call the non-return joints "Pivot Anti Retour" and "Glissière Anti
  // Retour", the advice "…Anti-Retour": asked by the kind's name, their advice could never
  // open.
  std::wstring hyphenated = name;
  const std::wstring spaced = L" Anti Retour";
  if (const std::size_t at = hyphenated.find(spaced); at != std::wstring::npos)
    hyphenated.replace(at, spaced.size(), L" Anti-Retour");
  for (const auto& item : m_items) {
    // Either spelling matches, and the earliest item wins. The table keeps ownership; the pointer
    // stays valid while items are added, because each is allocated separately.
    if (item->name == name || item->name == hyphenated) return item.get();
  }
  return nullptr;
}

bool CAdvice::HasItemFile(const std::wstring& name) const
{
  const CAdviceItem* item = FindItem(name);
  std::error_code error;
  // The error code overload makes a failed disk query count as false instead of throwing.
  return item != nullptr && std::filesystem::exists(stavelo::PathFromWide(m_folder + item->file), error);
}

bool CAdvice::ShowItem(const std::wstring& name) const
{
  const CAdviceItem* item = FindItem(name);
  if (item == nullptr) return false;
  if (EndsWithNoCase(item->file, L"hlp")) {
    tvk::help::HelpRequest request;
    request.helpFile = stavelo::PathFromWide(m_folder + item->file);
    tvk::help::CurrentHelpService()->Show(request);
    return true;
  }
  // The viewer's answer is not passed on: the result says that the item was found.
  if (TheViewer()) TheViewer()(m_folder, *item);
  return true;
}

std::wstring AdviceFolder()
{
  // The support folder that holds the table: the installation's, else the one shipped with
  // the program, whatever a setting written by an earlier run names.
  return stavelo::SupportFolderOf(L"Support.ini").wstring();
}

void AcquireAdviceLibrary()
{
  // The test sees the count before the increment, so only the call that finds 0 builds the table.
  if (g_references++ > 0) return;
  g_advice = new CAdvice;
  g_advice->Load(AdviceFolder());
}

void ReleaseAdviceLibrary()
{
  // A release at zero leaves the count alone. From 2 the count drops to 1 and the table stays;
  // from 1 it reaches 0 and the table goes.
  if (g_references == 0 || --g_references > 0) return;
  delete g_advice;
  // Reset so that GetAdviceLibrary returns null until the next first acquire builds a new table.
  g_advice = nullptr;
}

CAdvice* GetAdviceLibrary() { return g_advice; }

int GetAdviceReferenceCount() { return g_references; }

}  // namespace torvik_10102006

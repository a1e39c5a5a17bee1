// The curve editors and the converter started from the program folder: the stored names
// keep their ".exe", the files here have none; no shell ever sees the arguments.
#include "addin/host/programs.h"

#include "addin/bridge/library_loader.h"
#include "addin/services/model_context.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"

#include <unistd.h>

#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <mutex>

namespace torvik_10102006 {

namespace {

constexpr const wchar_t* kOptionsKey = L"Software\\Brano\\Torvik SolidWorks\\Options";
constexpr const wchar_t* kExeSuffix = L".exe";

std::mutex g_starterLock;
// Empty unless SetProcessStarter has installed one; Start then falls back to DefaultStart. Read
// and written only under g_starterLock.
ProcessStarter g_starter;

bool DefaultStart(const std::vector<std::string>& argv)
{
  return tvk::process::SpawnDetached(argv);
}

bool Start(const std::vector<std::string>& argv)
{
  ProcessStarter starter;
  {
    // The starter is copied under the lock and called after its release. Otherwise a starter that
    // calls SetProcessStarter would block on this non-recursive mutex.
    std::lock_guard<std::mutex> lock(g_starterLock);
    starter = g_starter;
  }
  return starter ? starter(argv) : DefaultStart(argv);
}

std::wstring Lower(std::wstring text)
{
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// Only `text` is lowered, so `suffix` must already be in lower case. The size test comes first
// because the subtraction would wrap for a shorter text.
bool EndsWithNoCase(const std::wstring& text, const std::wstring& suffix)
{
  return text.size() >= suffix.size() && Lower(text.substr(text.size() - suffix.size())) == suffix;
}

// Starts the program found for the stored name with the argument; a message says why it did
// not start.
bool StartProgram(const std::string& subFolder, const std::wstring& storedName, const std::wstring& argument)
{
  const std::string file = ProgramFileName(storedName);
  ModelContext& context = CurrentModelContext();
  if (file.empty()) {
    context.ShowMessage(L"Nom de programme refusé : " + storedName, tvk::ui::MessageIcon::Error);
    return false;
  }
  const std::string path = ProgramPath(subFolder, file);
  std::vector<std::string> argv{path};
  // The whole argument becomes one argv entry, spaces included; an empty one adds no entry.
  if (!argument.empty()) argv.push_back(tvk::WideToUtf8(argument));
  // Without an installation folder ProgramPath gives a bare file name. Testing the folder first
  // keeps that name from reaching the starter, and the message below is shown instead.
  if (!CLibraryLoader::InstallationFolder().empty() && Start(argv)) return true;
  context.ShowMessage(L"Impossible de lancer le programme " + tvk::Utf8ToWide(path), tvk::ui::MessageIcon::Error);
  return false;
}

}  // namespace

// Returns the starter it replaces, so that a caller can put it back later; an empty function
// restores the default start.
ProcessStarter SetProcessStarter(ProcessStarter starter)
{
  std::lock_guard<std::mutex> lock(g_starterLock);
  ProcessStarter previous = std::move(g_starter);
  g_starter = std::move(starter);
  return previous;
}

std::wstring GetCurveEditorSetting()
{
  const auto value = tvk::settings::GetString(tvk::settings::Scope::User, kOptionsKey, kCurveEditorValue);
  // A missing value and an empty one both select the first editor.
  return value && !value->empty() ? *value : std::wstring(kFirstEditor);
}

bool SetCurveEditorSetting(const std::wstring& name)
{
  using tvk::settings::Scope;
  // The setting is written only when the options key already exists; otherwise nothing is stored
  // and the caller gets false.
  if (!tvk::settings::KeyExists(Scope::User, kOptionsKey)) return false;
  return tvk::settings::SetString(Scope::User, kOptionsKey, kCurveEditorValue, name);
}

std::string ProgramPath(const std::string& subFolder, const std::string& file)
{
  const std::string& folder = CLibraryLoader::InstallationFolder();
  if (folder.empty()) return file;
  const std::filesystem::path installation(folder);
  // A build and an installed tree put the add-in in lib/ and the programs in bin/ beside it.
  const std::filesystem::path candidates[] = {installation, installation.parent_path() / "bin"};
  std::string first;
  for (const std::filesystem::path& candidate : candidates) {
    std::filesystem::path path = candidate;
    if (!subFolder.empty()) path /= subFolder;
    path /= file;
    std::error_code error;
    // A directory can pass the X_OK test too, hence the check for a regular file. The error_code
    // overload reports a failed lookup as false instead of throwing.
    if (std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0) return path.string();
    if (first.empty()) first = path.string();
  }
  // No candidate can be run: the path in the installation folder itself is returned, so that the
  // failure message can name it.
  return first;
}

std::string ProgramFileName(const std::wstring& storedName)
{
  // A name with a slash or two consecutive dots is refused, so the result stays a single file
  // name; "a..b" is refused as well. Callers recognise a refusal by the empty string.
  if (storedName.empty() || storedName.find(L'/') != std::wstring::npos || storedName.find(L"..") != std::wstring::npos) {
    return {};
  }
  std::wstring name = storedName;
  // "Name.EXE" becomes "Name", while a bare ".exe" leaves nothing and is refused below.
  if (EndsWithNoCase(name, kExeSuffix)) name.resize(name.size() - std::wcslen(kExeSuffix));
  if (name.empty()) return {};
  // The converter is installed under its lower-case name.
  if (Lower(name) == L"parlux") name = L"parlux";
  return tvk::WideToUtf8(name);
}

bool StartCurveEditor(const std::wstring& argument)
{
  return StartProgram(kEditorFolder, GetCurveEditorSetting(), argument);
}

bool StartConverter(const std::wstring& argument)
{
  return StartProgram({}, kConverterName, argument);
}

}  // namespace torvik_10102006

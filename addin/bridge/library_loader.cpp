// The solver library opened with dlopen by an absolute path only: a bare name would let the
// dynamic loader search LD_LIBRARY_PATH and the system folders and run a planted library.
#include "addin/bridge/library_loader.h"

#include "platform/settings/settings.h"
#include "platform/texts/encoding.h"
#include "vorta64.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

namespace {

std::mutex g_folderLock;
std::string g_folder;
bool g_folderRead = false;

// The folder holding the library this function is linked into (libtorvik.so).
std::string OwnFolder()
{
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code error;
  const auto path = std::filesystem::weakly_canonical(std::filesystem::path(info.dli_fname), error);
  return error ? std::string() : path.parent_path().string();
}

std::string ReadInstallationFolder()
{
  const auto setting =
      tvk::settings::GetString(tvk::settings::Scope::Machine, kInstallationKey, kInstallationValue);
  if (setting && !setting->empty()) {
    std::filesystem::path folder(tvk::WideToUtf8(*setting));
    if (folder.is_absolute()) {
      std::string text = folder.lexically_normal().string();
      while (text.size() > 1 && text.back() == '/') text.pop_back();
      return text;
    }
  }
  return OwnFolder();
}

}  // namespace

std::string CLibraryLoader::AddinFolder() { return OwnFolder(); }

const std::string& CLibraryLoader::InstallationFolder()
{
  std::lock_guard<std::mutex> lock(g_folderLock);
  if (!g_folderRead) {
    g_folder = ReadInstallationFolder();
    g_folderRead = true;
  }
  return g_folder;
}

void CLibraryLoader::ForgetInstallationFolder()
{
  std::lock_guard<std::mutex> lock(g_folderLock);
  g_folderRead = false;
  g_folder.clear();
}

CLibraryLoader::CLibraryLoader(const std::string& fileName) { Open(InstallationFolder(), fileName); }

CLibraryLoader::CLibraryLoader(const std::string& folder, const std::string& fileName) { Open(folder, fileName); }

void CLibraryLoader::Open(const std::string& folder, const std::string& fileName)
{
  if (folder.empty() || folder.front() != '/' || fileName.empty() || fileName.find('/') != std::string::npos) {
    m_error = "no installation folder for " + fileName;
    return;
  }
  m_path = folder + "/" + fileName;
  // The path holds a slash, so dlopen takes it as it is and searches nothing.
  m_module = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m_module == nullptr) {
    const char* reason = dlerror();
    m_error = reason ? reason : "cannot open " + m_path;
  }
}

CLibraryLoader::~CLibraryLoader() { Unload(); }

void CLibraryLoader::Unload()
{
  if (m_module != nullptr) dlclose(m_module);
  m_module = nullptr;
}

void* CLibraryLoader::GetProcAddress(const char* name) const
{
  return (m_module != nullptr && name != nullptr) ? dlsym(m_module, name) : nullptr;
}

const vorta64_version_struct* CLibraryLoader::GetVersion() const
{
  return static_cast<const vorta64_version_struct*>(GetProcAddress("vorta64_version"));
}

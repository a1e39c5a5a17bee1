// Loading the solver library at run time from the add-in's own installation, never from the
// dynamic loader's search path, and checking its version record before any of its code runs.
#pragma once

#include <string>

struct vorta64_version_struct;

/// Machine settings key and value naming the installation folder.
inline constexpr const wchar_t* kInstallationKey = L"Software\\Brano\\Torvik SolidWorks\\v13\\Home";
inline constexpr const wchar_t* kInstallationValue = L"DLLPath";
/// The solver library's file name, as messages name it.
inline constexpr const char* kSolverFileName = "libvorta64.so";

/// One loaded module, freed by the destructor. The library is opened only by an absolute
/// path made of the installation folder and the file name: the machine setting "DLLPath"
/// when it holds an absolute folder, else the folder holding libtorvik.so.
class CLibraryLoader {
 public:
  explicit CLibraryLoader(const std::string& fileName = kSolverFileName);
  /// A library of the add-in's own (not the solver): opened from that absolute folder.
  CLibraryLoader(const std::string& folder, const std::string& fileName);
  virtual ~CLibraryLoader();
  CLibraryLoader(const CLibraryLoader&) = delete;
  CLibraryLoader& operator=(const CLibraryLoader&) = delete;

  bool IsLoaded() const { return m_module != nullptr; }
  void* GetModule() const { return m_module; }
  /// The address of an export, or null (also when nothing is loaded).
  void* GetProcAddress(const char* name) const;
  /// The library's version record, or null when it has none.
  const vorta64_version_struct* GetVersion() const;
  /// The absolute path tried or loaded.
  const std::string& GetPath() const { return m_path; }
  /// Why loading failed (the loader's own text), empty when loaded.
  const std::string& GetError() const { return m_error; }
  /// Frees the module now.
  void Unload();

  /// The installation folder (no trailing slash), read once and cached for the process.
  static const std::string& InstallationFolder();
  /// The folder holding libtorvik.so, where the add-in's own libraries lie.
  static std::string AddinFolder();
  /// Forgets the cached folder so that the next call reads the settings again.
  static void ForgetInstallationFolder();

 private:
  void Open(const std::string& folder, const std::string& fileName);

  void* m_module = nullptr;
  std::string m_path;
  std::string m_error;
};

// Resource texts: CMessage loads texts of a module's string table into rotating buffers,
// CResourceHelper points resource lookups at a module for the length of a scope.
#pragma once

#include "platform/texts/string_table.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

/// A module handle: a string table (the stand-in for a loaded module's resources).
using HINSTANCE = const tvk::ResourceModule*;

class QMenu;

/// Loads texts from one module, owned (a resource library it opened) or not.
class CMessage {
 public:
  /// Number of rotating text buffers, and their size in characters with the terminator.
  static constexpr int kBufferCount = 6;
  static constexpr int kBufferLength = 256;

  CMessage() = default;
  virtual ~CMessage();
  CMessage(const CMessage&) = delete;
  CMessage& operator=(const CMessage&) = delete;

  /// Opens a resource library (a shared library exporting tvk_resource_module) and owns it;
  /// false when it cannot be opened or has no table.
  bool LoadResourceLibrary(const std::filesystem::path& path);
  /// Uses a module that is already loaded, without owning it.
  void SetResourceHandle(HINSTANCE module);
  /// The module in use, or null.
  HINSTANCE GetResourceHandle() const { return m_module; }
  /// Copies text id of the module (at most 255 characters) into the next buffer in turn
  /// and returns that buffer, or null when the module has no such text. A returned text
  /// stays valid until six further calls.
  const wchar_t* GetText(std::uint32_t id);
  /// Within a CResourceHelper scope, finds the module holding menu id (the scope's module,
  /// else this object's own) and fills the menu with it, in place of what it held (commands
  /// named by their identifiers; see tvk::ui::FillMenu); true on success, false, the menu
  /// untouched, when neither module has the menu. Defined in libstavelo_ui (Stavelo's windows).
  bool LoadMenu(QMenu& menu, std::uint32_t id);
  /// Frees the module when owned; no module afterwards.
  void FreeResourceLibrary();

 private:
  std::unique_ptr<tvk::ResourceLibrary> m_library;  ///< set when the module is owned
  HINSTANCE m_module = nullptr;
  std::array<std::array<wchar_t, kBufferLength>, kBufferCount> m_buffers{};
  int m_counter = 0;
};

/// For the length of a scope, the process's resource module is the given one (by default the
/// one given to SetResourceModule, else Stavelo's own); the previous one is back when the
/// scope ends.
class CResourceHelper {
 public:
  CResourceHelper();
  explicit CResourceHelper(HINSTANCE module);
  ~CResourceHelper();
  CResourceHelper(const CResourceHelper&) = delete;
  CResourceHelper& operator=(const CResourceHelper&) = delete;

 private:
  HINSTANCE m_saved;
};

/// Stores the module that a default-constructed CResourceHelper makes current; a library's
/// entry point calls it with its own module when it is loaded. Null goes back to Stavelo's
/// own table. The module is not owned and must outlive its use.
void SetResourceModule(HINSTANCE module);

/// Stavelo's own string table, and its CMessage instance (not owning the table).
HINSTANCE StaveloResourceHandle();
CMessage& StaveloMessage();

// An add-in library as a CAD program hosts it: loaded with dlopen and started with its
// InitUserDLL3, its callbacks found by name, its menu items listed with their update states.
// Shared by the CAD program and the headless harness of the tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cad/interfaces.h"

namespace tvk::cad {

/// The start function an add-in exports: it receives the CAD application and answers 1 when
/// it started, 0 when it refused.
using InitUserDll3Function = int (*)(const std::shared_ptr<Application>* app);
inline constexpr const char* kInitUserDll3 = "InitUserDLL3";

/// One menu item of an add-in as the frame shows it.
struct MenuEntry {
  std::string menu;  // the menu's path, "&Courbes@&Résultats@&Torvik"
  std::string text;  // empty for a separator
  std::string callback, update;
  bool enabled = true;   // the update callback answered non-zero, or there is none
  bool resolved = true;  // the callback (and the update callback, when named) is exported
};

class AddinLibrary {
 public:
  AddinLibrary() = default;
  ~AddinLibrary();
  AddinLibrary(const AddinLibrary&) = delete;
  AddinLibrary& operator=(const AddinLibrary&) = delete;

  /// Loads the library and calls its InitUserDLL3 with `app`. A library that cannot be
  /// loaded, has no entry point or whose entry point answers 0 is reported in *error
  /// ("path: reason") and unloaded.
  bool Load(const std::string& library, const std::shared_ptr<Application>& app, std::string* error);
  /// Unloads the library (the end of the process for it): call it after the application's
  /// closing event, once the add-in has let go of every CAD object.
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }
  const std::string& Path() const { return path_; }
  /// An exported symbol; null when absent or when nothing is loaded.
  void* Symbol(const std::string& name) const;

 private:
  void* handle_ = nullptr;
  std::string path_;
};

/// Finds an exported callback by name among the loaded add-ins; null when none has it.
using CallbackResolver = std::function<void*(const std::string& name)>;

/// The add-ins a CAD program loaded, in loading order. It answers the application's
/// `UnloadAddIn` for them while it lives (one add-in switching another off), and knows whose
/// code runs: the add-in being started and the one whose callback runs cannot be unloaded.
class AddinHost {
 public:
  explicit AddinHost(std::shared_ptr<Application> app);
  /// Withdraws from the application and unloads the add-ins left (without the closing event:
  /// call `UnloadAll` after it first).
  ~AddinHost();
  AddinHost(const AddinHost&) = delete;
  AddinHost& operator=(const AddinHost&) = delete;

  /// Loads one more add-in and starts it (AddinLibrary::Load); a refused one is reported in
  /// *error and left out.
  bool Load(const std::string& library, std::string* error);
  /// Unloads the add-in of that file, as Application::UnloadAddIn answers (0 unloaded, 1 none
  /// of that file, 2 its code runs, 3 closed but kept in the process by another holder).
  int Unload(const std::string& file);
  /// Called after `Unload` has closed an add-in's library (the program's menus and toolbars
  /// may then be rebuilt from the frame).
  void SetUnloadedHandler(std::function<void()> handler) { unloaded_ = std::move(handler); }
  /// Unloads every add-in in loading order: the end of the program, after the application's
  /// closing event.
  void UnloadAll();
  bool Empty() const { return libraries_.empty(); }
  /// The files of the add-ins loaded, in loading order, as they were given.
  std::vector<std::string> Paths() const;
  /// An export of the first add-in that has it; null when none has.
  void* Symbol(const std::string& name) const;
  CallbackResolver Resolver() const;
  /// Runs a command callback (void, no arguments) of the add-in that exports it, that add-in
  /// marked as running meanwhile; false when no add-in exports it.
  bool Run(const std::string& callback);

 private:
  std::shared_ptr<Application> app_;
  std::vector<std::unique_ptr<AddinLibrary>> libraries_;
  std::vector<const AddinLibrary*> running_;  // whose code is on the stack, innermost last
  std::function<void()> unloaded_;
};

/// An update callback's answer: true when `update` is empty or answers non-zero; false when
/// it answers 0 or cannot be found.
bool AskUpdate(const CallbackResolver& resolve, const std::string& update);

/// Items of a document type's menus in frame order, each asked for its update state; an
/// item whose callback cannot be found is greyed and marked unresolved.
std::vector<MenuEntry> ListAddinMenus(const std::shared_ptr<Application>& app, int doc_type,
                                      const CallbackResolver& resolve);

/// Runs a command callback (void, no arguments); false when it cannot be found.
bool RunCallback(const CallbackResolver& resolve, const std::string& callback);

}  // namespace tvk::cad

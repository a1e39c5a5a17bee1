// Loading and starting add-in libraries, and their callbacks by name.
#include "platform/cad/addin_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/cad/memory_model.h"

namespace tvk::cad {

AddinLibrary::~AddinLibrary() { Unload(); }

bool AddinLibrary::Load(const std::string& library, const std::shared_ptr<Application>& app, std::string* error) {
  // The previous library goes first, so a failed load leaves the object empty rather than holding
  // the old add-in.
  Unload();
  // RTLD_NOW makes an unresolved symbol fail here instead of at a later call. RTLD_LOCAL keeps
  // exports out of the global scope, so several add-ins may export the same names and each is
  // searched through its own handle.
  handle_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    if (error) *error = library + ": " + (why ? why : "cannot be loaded");
    return false;
  }
  // Set before the start function runs, so that AddinHost::Unload can already match this file and
  // answer 2 while it starts.
  path_ = library;
  auto init = reinterpret_cast<InitUserDll3Function>(Symbol(kInitUserDll3));
  if (!init) {
    if (error) *error = library + ": no " + kInitUserDll3;
    Unload();
    return false;
  }
  int started = 0;
  try {
    started = init(&app);
  } catch (...) {
    // An exception from the start function counts as a refusal, like the answer 0; other values
    // count as started.
    started = 0;
  }
  if (started == 0) {
    if (error) *error = library + ": " + kInitUserDll3 + " refused to start";
    Unload();
    return false;
  }
  return true;
}

void AddinLibrary::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
}

void* AddinLibrary::Symbol(const std::string& name) const {
  return handle_ && !name.empty() ? dlsym(handle_, name.c_str()) : nullptr;
}

bool AskUpdate(const CallbackResolver& resolve, const std::string& update) {
  if (update.empty()) return true;
  auto call = reinterpret_cast<int (*)()>(resolve ? resolve(update) : nullptr);
  if (!call) return false;
  try {
    return call() != 0;
  } catch (...) {
    return false;
  }
}

std::vector<MenuEntry> ListAddinMenus(const std::shared_ptr<Application>& app, int doc_type,
                                      const CallbackResolver& resolve) {
  std::vector<MenuEntry> out;
  auto frame = std::dynamic_pointer_cast<FrameContents>(app);
  if (!frame) return out;
  for (const FrameCommand& c : frame->MenuItems(doc_type)) {
    MenuEntry e{c.menu, c.text, c.callback, c.update, true, true};
    if (!c.text.empty()) {
      // The update callback is looked up only when it is named. An unresolved item skips AskUpdate
      // and stays greyed, while separators keep both flags true.
      e.resolved = resolve && resolve(c.callback) && (c.update.empty() || resolve(c.update));
      e.enabled = e.resolved && AskUpdate(resolve, c.update);
    }
    out.push_back(e);
  }
  return out;
}

bool RunCallback(const CallbackResolver& resolve, const std::string& callback) {
  auto run = reinterpret_cast<void (*)()>(resolve ? resolve(callback) : nullptr);
  if (!run) return false;
  try {
    run();
  } catch (...) {
  }
  // A callback that throws still counts as run; false is kept for one that was not found.
  return true;
}

// ---- the add-ins of a program ----------------------------------------------------------------

namespace {

// One file, however its path is written: absolute, "." and ".." resolved, links followed as
// far as they exist.
std::filesystem::path SameFile(const std::string& file) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::path(file), error);
  if (error) path = std::filesystem::absolute(std::filesystem::path(file), error).lexically_normal();
  return path;
}

// Marks a library as running for the time of a call into it.
class Running {
 public:
  Running(std::vector<const AddinLibrary*>& running, const AddinLibrary* library) : running_(running) {
    // Entries are removed from the back, so these objects must end in the reverse order of their
    // creation, as nested scopes do.
    running_.push_back(library);
  }
  ~Running() { running_.pop_back(); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  std::vector<const AddinLibrary*>& running_;
};

}  // namespace

AddinHost::AddinHost(std::shared_ptr<Application> app) : app_(std::move(app)) {
  // The callback captures this, so the destructor has to withdraw it before the members go.
  SetAddinUnloader(app_, [this](const std::string& file) { return Unload(file); });
}

AddinHost::~AddinHost() {
  SetAddinUnloader(app_, nullptr);
  UnloadAll();
}

bool AddinHost::Load(const std::string& library, std::string* error) {
  // Listed while it starts, so that its exports are found and it is known as running.
  libraries_.push_back(std::make_unique<AddinLibrary>());
  // The raw pointer stays valid when the vector grows during a nested Load, which a reference to
  // the list element would not.
  AddinLibrary* added = libraries_.back().get();
  bool loaded = false;
  {
    Running running(running_, added);
    loaded = added->Load(library, app_, error);
  }
  if (!loaded) {
    // Found again by pointer because the starting add-in may have loaded or unloaded others,
    // shifting positions.
    libraries_.erase(std::find_if(libraries_.begin(), libraries_.end(),
                                  [added](const std::unique_ptr<AddinLibrary>& l) { return l.get() == added; }));
  }
  return loaded;
}

int AddinHost::Unload(const std::string& file) {
  const std::filesystem::path wanted = SameFile(file);
  auto found = std::find_if(libraries_.begin(), libraries_.end(), [&wanted](const std::unique_ptr<AddinLibrary>& l) {
    return l->IsLoaded() && SameFile(l->Path()) == wanted;
  });
  if (found == libraries_.end()) return 1;
  if (std::find(running_.begin(), running_.end(), found->get()) != running_.end()) return 2;
  // Out of the list first: the add-in's ending code may call the program again.
  std::unique_ptr<AddinLibrary> library = std::move(*found);
  libraries_.erase(found);
  // Copied because Unload clears the library's path, which is needed for the check below.
  const std::string path = library->Path();
  library->Unload();
  int answer = 0;
  // RTLD_NOLOAD loads nothing: it yields a handle only if the library is still in the process.
  // That handle adds a reference, so it is closed at once.
  if (void* kept = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(kept);
    answer = 3;
  }
  if (unloaded_) unloaded_();
  return answer;
}

void AddinHost::UnloadAll() {
  // Takes the front anew each round instead of iterating, since an add-in's ending code may change
  // the list.
  while (!libraries_.empty()) {
    std::unique_ptr<AddinLibrary> library = std::move(libraries_.front());
    libraries_.erase(libraries_.begin());
    library->Unload();
  }
}

std::vector<std::string> AddinHost::Paths() const {
  std::vector<std::string> paths;
  for (const auto& l : libraries_) paths.push_back(l->Path());
  return paths;
}

void* AddinHost::Symbol(const std::string& name) const {
  for (const auto& l : libraries_) {
    if (void* s = l->Symbol(name)) return s;
  }
  return nullptr;
}

CallbackResolver AddinHost::Resolver() const {
  return [this](const std::string& name) { return Symbol(name); };
}

bool AddinHost::Run(const std::string& callback) {
  for (const auto& l : libraries_) {
    if (l->Symbol(callback) == nullptr) continue;
    Running running(running_, l.get());
    const AddinLibrary* library = l.get();
    // The lookup is bound to this one library, so the code that runs belongs to the add-in marked
    // as running.
    return RunCallback([library](const std::string& name) { return library->Symbol(name); }, callback);
  }
  return false;
}

}  // namespace tvk::cad

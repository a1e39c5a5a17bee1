// Loading and starting add-in libraries, and their callbacks by name.
#include "platform/cad/addin_library.h"

#include <dlfcn.h>

namespace tvk::cad {

AddinLibrary::~AddinLibrary() { Unload(); }

bool AddinLibrary::Load(const std::string& library, const std::shared_ptr<Application>& app, std::string* error) {
  Unload();
  handle_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    if (error) *error = library + ": " + (why ? why : "cannot be loaded");
    return false;
  }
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
  return true;
}

}  // namespace tvk::cad

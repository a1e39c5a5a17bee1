// The add-in harness: dlopen, InitUserDLL3, menus with their update states, items run by path.
#include "platform/cad/testing/addin_harness.h"

#include <dlfcn.h>

namespace tvk::cad::testing {

AddinHarness::AddinHarness(std::shared_ptr<Application> app)
    : app_(std::move(app)), messages_(std::make_shared<tvk::ui::ScriptedMessageService>()) {
  previous_ = tvk::ui::SetMessageService(messages_);
}

AddinHarness::~AddinHarness() {
  Unload();
  tvk::ui::SetMessageService(previous_);
}

bool AddinHarness::Load(const std::string& library, std::string* error) {
  Unload();
  handle_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    if (error) *error = library + ": " + dlerror();
    return false;
  }
  auto init = reinterpret_cast<InitUserDll3Function>(Symbol(kInitUserDll3));
  if (!init) {
    if (error) *error = library + ": no " + kInitUserDll3;
    Unload();
    return false;
  }
  if (init(&app_) == 0) {
    if (error) *error = library + ": " + kInitUserDll3 + " refused to start";
    Unload();
    return false;
  }
  return true;
}

void AddinHarness::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void* AddinHarness::Symbol(const std::string& name) const { return handle_ ? dlsym(handle_, name.c_str()) : nullptr; }

std::vector<MenuEntry> AddinHarness::ListMenus(int doc_type) const {
  std::vector<MenuEntry> out;
  auto frame = std::dynamic_pointer_cast<FrameContents>(app_);
  if (!frame) return out;
  for (const FrameCommand& c : frame->MenuItems(doc_type)) {
    MenuEntry e{c.menu, c.text, c.callback, c.update, true};
    if (!c.update.empty()) {
      auto update = reinterpret_cast<int (*)()>(Symbol(c.update));
      e.enabled = update && update() != 0;
    }
    out.push_back(e);
  }
  return out;
}

bool AddinHarness::RunMenuItem(const std::string& menu, const std::string& text, int doc_type) {
  for (const MenuEntry& e : ListMenus(doc_type)) {
    if (e.menu != menu || e.text != text || text.empty()) continue;
    if (!e.enabled) return false;
    auto run = reinterpret_cast<void (*)()>(Symbol(e.callback));
    if (!run) return false;
    run();
    return true;
  }
  return false;
}

}  // namespace tvk::cad::testing

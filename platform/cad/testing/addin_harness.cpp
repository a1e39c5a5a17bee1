// The add-in harness: dlopen, InitUserDLL3, menus with their update states, items run by path.
#include "platform/cad/testing/addin_harness.h"

#include "platform/cad/memory_model.h"

namespace tvk::cad::testing {

// The parameter is empty once moved from, so host_ is built from the member app_, which is
// declared before it and so already set.
AddinHarness::AddinHarness(std::shared_ptr<Application> app)
    : app_(std::move(app)), messages_(std::make_shared<tvk::ui::ScriptedMessageService>()), host_(app_) {
  previous_ = tvk::ui::SetMessageService(messages_);
}

// Add-ins go first, so a message box raised while they close still reaches the scripted service.
AddinHarness::~AddinHarness() {
  Unload();
  tvk::ui::SetMessageService(previous_);
}

bool AddinHarness::Load(const std::string& library, std::string* error) {
  Unload();
  return host_.Load(library, error);
}

bool AddinHarness::LoadAnother(const std::string& library, std::string* error) { return host_.Load(library, error); }

void AddinHarness::Unload() {
  if (host_.Empty()) return;
  // Sent while the libraries are still loaded, since their code has to run to hear it.
  NotifyApplicationClosing(app_);
  host_.UnloadAll();
}

CallbackResolver AddinHarness::Resolver() const { return host_.Resolver(); }

std::vector<MenuEntry> AddinHarness::ListMenus(int doc_type) const {
  return ListAddinMenus(app_, doc_type, Resolver());
}

// The first entry matching both names decides: if it is greyed, a later duplicate is not tried.
bool AddinHarness::RunMenuItem(const std::string& menu, const std::string& text, int doc_type) {
  for (const MenuEntry& e : ListMenus(doc_type)) {
    if (e.menu != menu || e.text != text || text.empty()) continue;
    return e.enabled && host_.Run(e.callback);
  }
  return false;
}

}  // namespace tvk::cad::testing

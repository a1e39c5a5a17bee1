// Hosts an add-in library headless against the in-memory CAD program: loads it, starts it
// with InitUserDLL3, lists its menus with their update states, runs items by menu path and
// answers its message boxes through the scripted message service.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/cad/addin_library.h"
#include "platform/cad/interfaces.h"
#include "platform/cad/testing/recording_sink.h"
#include "platform/ui/message_service.h"

namespace tvk::cad::testing {

using tvk::cad::InitUserDll3Function;
using tvk::cad::kInitUserDll3;
using tvk::cad::MenuEntry;

class AddinHarness {
 public:
  /// Installs a scripted message service for the harness's life (the previous one comes
  /// back afterwards).
  explicit AddinHarness(std::shared_ptr<Application> app);
  ~AddinHarness();
  AddinHarness(const AddinHarness&) = delete;
  AddinHarness& operator=(const AddinHarness&) = delete;

  /// Loads the library and calls its InitUserDLL3, after unloading the add-ins loaded before.
  /// A library that cannot be loaded, has no entry point or whose entry point answers 0 is
  /// reported in *error and unloaded.
  bool Load(const std::string& library, std::string* error);
  /// Loads one more add-in beside those loaded, as a program loads several: each may unload
  /// another through Application::UnloadAddIn.
  bool LoadAnother(const std::string& library, std::string* error);
  /// The application's closing event (3), then every library is unloaded.
  void Unload();
  bool IsLoaded() const { return !host_.Empty(); }
  /// The files of the add-ins loaded now, in loading order.
  std::vector<std::string> Loaded() const { return host_.Paths(); }

  /// Items of a document type's menus in frame order, each asked for its update state.
  std::vector<MenuEntry> ListMenus(int doc_type = kDocAssembly) const;
  /// Runs the item `text` of menu `menu` as a click does: false when there is none, when it
  /// is greyed or when its callback is not exported.
  bool RunMenuItem(const std::string& menu, const std::string& text, int doc_type = kDocAssembly);

  /// The user's actions in the CAD window on the active document (on none when no document
  /// is open; Open then gives it one).
  UserActions User() const { return UserActions(app_, app_ ? app_->ActiveDoc() : nullptr); }

  /// The message service that answers the add-in's message boxes.
  tvk::ui::ScriptedMessageService& Messages() { return *messages_; }

 private:
  CallbackResolver Resolver() const;
  std::shared_ptr<Application> app_;
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages_;
  std::shared_ptr<tvk::ui::MessageService> previous_;
  AddinHost host_;
};

}  // namespace tvk::cad::testing

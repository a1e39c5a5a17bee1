// The add-in harness on the probe add-in: menus nested by path, update states, items run by
// path, message boxes answered from the script, a refusal to start.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

#include "platform/cad/testing/addin_harness.h"

namespace {

using namespace tvk::cad;
using tvk::cad::testing::AddinHarness;
using tvk::cad::testing::MenuEntry;

const std::string kProbe = std::string(TORVIK_BINARY_DIR) + "/lib/libtvkcad_probe_addin.so";
const std::string kSchool = std::string(TORVIK_BINARY_DIR) + "/lib/melvar/hullox.so";

const MenuEntry* Find(const std::vector<MenuEntry>& menus, const std::string& text) {
  for (const auto& e : menus) {
    if (e.text == text) return &e;
  }
  return nullptr;
}

TEST(CadHarness, ProbeMenusNestAndUpdateStatesGreyItems) {
  auto app = CreateApplication();
  AddinHarness harness(app);
  std::string error;
  ASSERT_TRUE(harness.Load(kProbe, &error)) << error;
  auto frame = As<FrameContents>(app);
  ASSERT_TRUE(frame);
  const auto menus = frame->Menus();
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(menus[0].second, "&Torvik");
  EXPECT_EQ(menus[2].second, "&Courbes@&Résultats@&Torvik");  // nested under "&Torvik"
  // A sub-menu needs its parent.
  EXPECT_FALSE(app->AddMenu(2, "&X@&Absent", -1));
  EXPECT_FALSE(app->AddMenuItem(2, "&Torvik", "bad", -1, "Torvik"));

  const auto items = harness.ListMenus();
  ASSERT_EQ(items.size(), 4u);
  const MenuEntry* simulate = Find(items, "&Simulation...");
  const MenuEntry* simple = Find(items, "&Simples...");
  ASSERT_TRUE(simulate && simple);
  EXPECT_TRUE(simulate->enabled);
  EXPECT_FALSE(simple->enabled);  // its update answers 0: greyed
  EXPECT_EQ(simple->menu, "&Courbes@&Résultats@&Torvik");
  EXPECT_EQ(simple->callback, "ProbeExport");
  EXPECT_EQ(simple->update, "ProbeGreyed");
  EXPECT_TRUE(items[1].text.empty());  // the separator
  const auto buttons = frame->ToolbarCommands();
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].callback, "ProbeExport");
  EXPECT_EQ(buttons[0].update, "ProbeEnabled");
  EXPECT_EQ(buttons[0].module, "Torvik");  // the toolbar's
  EXPECT_EQ(buttons[0].hint, "Lance la simulation\nSimule");
  EXPECT_TRUE(buttons[1].callback.empty());  // a separator
  EXPECT_EQ(buttons[2].callback, "ProbeExport");
  EXPECT_TRUE(buttons[2].update.empty());
  EXPECT_FALSE(app->AddToolbarCommand("Torvik", 1, 0, "@Update,hint"));
  EXPECT_FALSE(app->AddToolbarCommand("Torvik", 7, 0, "Export,hint"));

  // Running an item calls its export once; a greyed one is not run.
  void* self = dlopen(kProbe.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_TRUE(self);
  auto count = reinterpret_cast<int (*)()>(dlsym(self, "ProbeExportCount"));
  ASSERT_TRUE(count);
  const int before = count();
  EXPECT_TRUE(harness.RunMenuItem("&Résultats@&Torvik", "&Simulation..."));
  EXPECT_EQ(count(), before + 1);
  EXPECT_FALSE(harness.RunMenuItem("&Courbes@&Résultats@&Torvik", "&Simples..."));
  EXPECT_FALSE(harness.RunMenuItem("&Torvik", "&Absent..."));
  EXPECT_EQ(count(), before + 1);
  // Its message box is answered from the script.
  harness.Messages().QueueAnswer(tvk::ui::ButtonNo);
  EXPECT_TRUE(harness.RunMenuItem("&Torvik", "&Symboles..."));
  EXPECT_EQ(count(), before + 1);
  harness.Messages().QueueAnswer(tvk::ui::ButtonYes);
  EXPECT_TRUE(harness.RunMenuItem("&Torvik", "&Symboles..."));
  EXPECT_EQ(count(), before + 2);
  ASSERT_EQ(harness.Messages().Messages().size(), 2u);
  EXPECT_EQ(harness.Messages().Messages()[0].text, L"Continuer ?");
  dlclose(self);

  EXPECT_TRUE(app->RemoveMenu(2, "&Résultats@&Torvik"));
  EXPECT_EQ(frame->Menus().size(), 1u);
  EXPECT_EQ(harness.ListMenus().size(), 1u);
}

TEST(CadHarness, AnEntryPointAnsweringZeroIsReportedAndUnloaded) {
  auto app = CreateApplication();
  AddinHarness harness(app);
  setenv("TVK_PROBE_REFUSE", "1", 1);
  std::string error;
  EXPECT_FALSE(harness.Load(kProbe, &error));
  unsetenv("TVK_PROBE_REFUSE");
  EXPECT_NE(error.find("InitUserDLL3 refused to start"), std::string::npos) << error;
  EXPECT_FALSE(harness.IsLoaded());
  EXPECT_FALSE(dlopen(kProbe.c_str(), RTLD_NOW | RTLD_NOLOAD));
  ASSERT_EQ(harness.Messages().Messages().size(), 1u);
  EXPECT_FALSE(harness.Load("/nonexistent/libnothing.so", &error));
  EXPECT_FALSE(error.empty());
}

bool HasMenu(const std::shared_ptr<Application>& app, const std::string& path) {
  for (const auto& menu : As<FrameContents>(app)->Menus()) {
    if (menu.second == path) return true;
  }
  return false;
}

TEST(CadAddinHost, OneAddinUnloadsAnotherWhichLetsGoOfItsMenuAndSink) {
  auto app = CreateApplication();
  AddinHarness harness(app);
  std::string error;
  ASSERT_TRUE(harness.Load(kSchool, &error)) << error;
  ASSERT_TRUE(harness.LoadAnother(kProbe, &error)) << error;
  EXPECT_TRUE(HasMenu(app, "&Torvik Melvar"));
  // No add-in of these files: nothing happens.
  EXPECT_EQ(app->UnloadAddIn("/nonexistent/hullox.so"), 1);
  EXPECT_EQ(app->UnloadAddIn(std::string(TORVIK_BINARY_DIR) + "/lib/hullox.so"), 1);
  EXPECT_EQ(harness.Loaded().size(), 2u);

  // The school edition's file however it is written: unloaded, its menu gone, its library
  // out of the process.
  const std::string other_spelling = std::string(TORVIK_BINARY_DIR) + "/lib/./melvar/../melvar/hullox.so";
  EXPECT_EQ(app->UnloadAddIn(other_spelling), 0);
  EXPECT_EQ(harness.Loaded(), std::vector<std::string>{kProbe});
  EXPECT_FALSE(HasMenu(app, "&Torvik Melvar"));
  EXPECT_TRUE(HasMenu(app, "&Torvik"));
  EXPECT_FALSE(dlopen(kSchool.c_str(), RTLD_NOW | RTLD_NOLOAD));
  // Its sink is gone too: the application's events reach the probe alone, and no code that
  // left the process.
  harness.User().Open(std::string(TORVIK_SOURCE_DIR) + "/examples/assemblies/four-bar.tvkasm", &error);
  EXPECT_EQ(app->UnloadAddIn(kSchool), 1);
  EXPECT_TRUE(harness.RunMenuItem("&Résultats@&Torvik", "&Simulation..."));
  harness.Unload();
  EXPECT_FALSE(dlopen(kProbe.c_str(), RTLD_NOW | RTLD_NOLOAD));
}

TEST(CadAddinHost, AnAddinWhoseCodeRunsIsNotUnloaded) {
  auto app = CreateApplication();
  {
    AddinHost host(app);
    std::string error;
    ASSERT_TRUE(host.Load(kProbe, &error)) << error;
    // The probe asks for its own file from its callback: refused, and it goes on.
    ASSERT_TRUE(host.Run("ProbeUnloadSelf"));
    auto answer = reinterpret_cast<int (*)()>(host.Symbol("ProbeSelfUnloadAnswer"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer(), 2);
    EXPECT_EQ(host.Paths(), std::vector<std::string>{kProbe});
    EXPECT_FALSE(host.Run("NoSuchCallback"));
    // Unloaded by the program, the probe lets go of the application at its library's end.
    EXPECT_EQ(app->UnloadAddIn(kProbe), 0);
    EXPECT_TRUE(host.Empty());
  }
  // A host gone answers for nothing.
  EXPECT_EQ(app->UnloadAddIn(kProbe), 1);
}

}  // namespace

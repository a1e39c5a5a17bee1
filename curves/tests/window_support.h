// Helpers of the curve window tests: a fresh settings store naming the shipped unit file,
// data blocks of the kinds the window shows, seams that answer at once, and a recorder of
// the notices a modeless window sends its owner.
#pragma once

#include "curves/curvano.h"
#include "curves/seams.h"
#include "curves/tests/gui_support.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/ui/message_service.h"

#include <filesystem>
#include <memory>

namespace curvano_test {

/// A fresh store whose machine settings name a support folder holding the shipped unit file.
inline std::filesystem::path UseShippedUnits() {
  const std::filesystem::path home = UseFreshConfigHome();
  const std::filesystem::path support = home / "support";
  std::filesystem::create_directories(support);
  std::filesystem::copy_file(std::filesystem::path(TORVIK_SOURCE_DIR) / "curves/support/Units.ini",
                             support / "Units.ini");
  tvk::settings::SetString(tvk::settings::Scope::Machine, L"Software\\Brano\\Torvik SolidWorks\\v13\\Home",
                           L"Support", support.wstring());
  return home;
}

/// A block of n curves of the kind over the abscissas, curve k being f(x) + k, in seconds
/// and metres.
inline CCrbDataStruct Block(int kind, int curves, const std::vector<double>& xs,
                            std::function<double(double)> f = [](double x) { return x; }) {
  std::vector<std::function<double(double)>> ys;
  for (int k = 0; k < curves; ++k) ys.push_back([f, k](double x) { return f(x) + k; });
  CCrbDataStruct block = Curves(xs, ys);
  block.m_kind = kind;
  block.m_refSystems.assign(static_cast<size_t>(curves), L"R0");
  block.m_xUnits.assign(static_cast<size_t>(curves), L"s");
  block.m_yUnits.assign(static_cast<size_t>(curves), L"m");
  block.m_windowTitle = L"Courbes";
  return block;
}

/// Installs seams and a scripted message service for the test's life.
struct Answers {
  Answers() {
    previousSeams = curvano::SetSeams({});
    messages = std::make_shared<tvk::ui::ScriptedMessageService>();
    previousMessages = tvk::ui::SetMessageService(messages);
  }
  ~Answers() {
    curvano::SetSeams(previousSeams);
    tvk::ui::SetMessageService(previousMessages);
  }
  void Set(curvano::Seams seams) { curvano::SetSeams(std::move(seams)); }

  curvano::Seams previousSeams;
  std::shared_ptr<tvk::ui::ScriptedMessageService> messages;
  std::shared_ptr<tvk::ui::MessageService> previousMessages;
};

/// The notices of a modeless window.
struct Owner {
  curvano::Notify Notify() {
    return [this](int command, std::intptr_t value) { notices.push_back({command, value}); };
  }
  std::vector<std::pair<int, std::intptr_t>> notices;
};

}  // namespace curvano_test

// Joysticks as a test scripts them (present or not, positions, Z axes), installed for the
// life of a test in place of the system's.
#pragma once

#include "numeric_controls/joystick.h"
#include "platform/tests/config_home.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

/// Joysticks as a test scripts them: present or not, their positions and Z axes.
class ScriptedJoysticks : public kinomat::CJoystickDevice {
 public:
  std::array<std::optional<kinomat::JoystickPosition>, 2> sticks;
  std::array<bool, 2> hasZ{true, true};

  int DeviceCount() override { return (sticks[0] ? 1 : 0) + (sticks[1] ? 1 : 0); }
  bool ReadPosition(int id, kinomat::JoystickPosition& position) override
  {
    if (id < 0 || id > 1 || !sticks[static_cast<std::size_t>(id)]) return false;
    position = *sticks[static_cast<std::size_t>(id)];
    return true;
  }
  bool ReadCaps(int id, unsigned& caps) override
  {
    if (id < 0 || id > 1 || !sticks[static_cast<std::size_t>(id)]) return false;
    caps = hasZ[static_cast<std::size_t>(id)] ? kHasZ : 0u;
    return true;
  }
};

/// Installs scripted joysticks for the life of the test.
class JoystickTest : public ::testing::Test {
 protected:
  JoystickTest() : previous(kinomat::SetJoystickDevice(joysticks)) { UseFreshConfigHome(); }
  ~JoystickTest() override { kinomat::SetJoystickDevice(previous); }
  std::shared_ptr<ScriptedJoysticks> joysticks = std::make_shared<ScriptedJoysticks>();
  std::shared_ptr<kinomat::CJoystickDevice> previous;
};

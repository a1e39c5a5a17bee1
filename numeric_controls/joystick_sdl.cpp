// The system's joysticks through SDL2's joystick functions: device ids 0 and 1 opened on
// first use, axis positions moved from SDL's -32768..32767 to 0..65535.
#include "numeric_controls/joystick.h"

#include <SDL.h>

#include <array>

namespace {

/// SDL's axis values start here; adding its opposite gives 0..65535.
constexpr int kSdlAxisLowest = -32768;
/// Joystick ids the control asks for.
constexpr int kIds = 2;

class CSdlJoystickDevice final : public kinomat::CJoystickDevice {
 public:
  CSdlJoystickDevice()
  {
    // Inside a Qt program: SDL must neither take the signals nor need the window's focus.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    m_ready = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  }
  ~CSdlJoystickDevice() override
  {
    for (SDL_Joystick*& joystick : m_open) Close(joystick);
    if (m_ready) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  CSdlJoystickDevice(const CSdlJoystickDevice&) = delete;
  CSdlJoystickDevice& operator=(const CSdlJoystickDevice&) = delete;

  int DeviceCount() override
  {
    if (!m_ready) return 0;
    SDL_JoystickUpdate();
    return SDL_NumJoysticks() > 0 ? SDL_NumJoysticks() : 0;
  }

  bool ReadPosition(int id, kinomat::JoystickPosition& position) override
  {
    SDL_Joystick* joystick = Open(id);
    if (joystick == nullptr) return false;
    SDL_JoystickUpdate();
    if (SDL_JoystickGetAttached(joystick) != SDL_TRUE) {
      Close(m_open[static_cast<std::size_t>(id)]);
      return false;
    }
    position.x = Axis(joystick, 0);
    position.y = Axis(joystick, 1);
    position.z = Axis(joystick, 2);
    return true;
  }

  bool ReadCaps(int id, unsigned& caps) override
  {
    SDL_Joystick* joystick = Open(id);
    if (joystick == nullptr) return false;
    caps = SDL_JoystickNumAxes(joystick) >= 3 ? kHasZ : 0u;
    return true;
  }

 private:
  SDL_Joystick* Open(int id)
  {
    if (!m_ready || id < 0 || id >= kIds) return nullptr;
    SDL_Joystick*& joystick = m_open[static_cast<std::size_t>(id)];
    if (joystick == nullptr && id < SDL_NumJoysticks()) joystick = SDL_JoystickOpen(id);
    return joystick;
  }
  static void Close(SDL_Joystick*& joystick)
  {
    if (joystick != nullptr) SDL_JoystickClose(joystick);
    joystick = nullptr;
  }
  /// An axis the stick lacks reads as centred.
  static unsigned Axis(SDL_Joystick* joystick, int axis)
  {
    if (axis >= SDL_JoystickNumAxes(joystick)) return 32767;
    return static_cast<unsigned>(SDL_JoystickGetAxis(joystick, axis) - kSdlAxisLowest);
  }

  bool m_ready = false;
  std::array<SDL_Joystick*, kIds> m_open{};
};

}  // namespace

std::shared_ptr<kinomat::CJoystickDevice> kinomat::MakeSystemJoystickDevice()
{
  return std::make_shared<CSdlJoystickDevice>();
}

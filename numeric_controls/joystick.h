// Joystick control of window controls: up to two joysticks, each axis bound to a registered
// control that scrolls once per poll by a step count growing with the axis's deflection. The
// joysticks come through a device interface: the system's (SDL2) or a scripted one in tests.
#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

namespace kinomat {

/// The X, Y and Z positions of a joystick, 0 to 65535 (the centre 32767).
struct JoystickPosition {
  unsigned x = 32767;
  unsigned y = 32767;
  unsigned z = 32767;
};

/// Where joysticks come from. Joystick ids 0 and 1 are the first two devices.
class CJoystickDevice {
 public:
  /// Capability flag: the joystick has a Z axis.
  static constexpr unsigned kHasZ = 1;

  virtual ~CJoystickDevice() = default;
  /// How many joystick devices the system has (0: none).
  virtual int DeviceCount() = 0;
  /// The positions of joystick id; false when it does not answer.
  virtual bool ReadPosition(int id, JoystickPosition& position) = 0;
  /// The capability flags of joystick id; false when they cannot be read.
  virtual bool ReadCaps(int id, unsigned& caps) = 0;
};

/// The system's joysticks, read through SDL2's joystick functions.
std::shared_ptr<CJoystickDevice> MakeSystemJoystickDevice();
/// The device every joystick control uses from its next Init: the system's unless one was
/// installed. Installing returns the previous one (tests install a scripted device).
std::shared_ptr<CJoystickDevice> CurrentJoystickDevice();
std::shared_ptr<CJoystickDevice> SetJoystickDevice(std::shared_ptr<CJoystickDevice> device);

}  // namespace kinomat

/// Lets up to two joysticks drive window controls. Axis slots in order J1x, J1y, J1z, J2x,
/// J2y, J2z are bound to control indexes (the order of AddControl). Each poll turns every
/// position into a deflection (-5 .. 6, 0 in the dead zone around the centre) and sends, for
/// each bound axis, scroll-negative or scroll-positive with the absolute deflection (the Y axis
/// reversed: pushed forward scrolls positive), or one scroll-end when the axis comes back;
/// begin and end framing them go to the parent of the last control. Messages are
/// `kinomat::CControlMessage`s sent at once; a message number 0 is not sent. Exported.
class CJoystickCtrl {
 public:
  static constexpr int kSlots = 6;

  CJoystickCtrl();
  virtual ~CJoystickCtrl() = default;
  CJoystickCtrl(const CJoystickCtrl&) = delete;
  CJoystickCtrl& operator=(const CJoystickCtrl&) = delete;

  /// Forgets the controls; the set of joysticks that answer: bit 1 joystick 1 (id 0), bit 2
  /// joystick 2 (id 1); 0 without any device.
  unsigned char Init(QWidget* parent);
  /// The joystick set of the last Init.
  unsigned char NumJoystick() const { return m_joysticks; }
  /// Whether joystick id has a Z axis; false when its capabilities cannot be read.
  bool GotZAxis(int id) const;
  /// The five message numbers, in this order.
  void SetScrollMsgs(int begin, int end, int negative, int positive, int endScroll);
  /// Appends a control; its index is the number of controls before it.
  void AddControl(QWidget* control) { m_controls.emplace_back(control); }
  /// Binds axis slot 0-5 to a control index (-1 unbinds).
  void SetData(int slot, int controlIndex);
  int GetData(int slot) const;
  /// Forgets every control.
  void Release() { m_controls.clear(); }
  /// One poll of the joysticks present, then Move.
  void UpdateStatus();
  /// Sends the messages of the current deflections.
  void Move();
  /// The last polled deflection of an axis slot.
  int GetDeflection(int slot) const;
  /// The deflection of a position: p = position / 4096; p - 5 below 5, p - 9 above 9, else 0.
  static int DeflectionOf(unsigned position);

 private:
  std::shared_ptr<kinomat::CJoystickDevice> m_device;
  std::vector<QPointer<QWidget>> m_controls;
  unsigned char m_joysticks = 0;
  std::array<int, kSlots> m_axisControl{};
  std::array<int, kSlots> m_deflection{};
  std::array<unsigned, 2> m_caps{};
  std::array<bool, kSlots> m_scrolling{};
  int m_begin = 0, m_end = 0, m_negative = 0, m_positive = 0, m_endScroll = 0;
};

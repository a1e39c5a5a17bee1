// The joystick poller: positions to deflections, deflections to scroll messages framed by
// begin and end, and the device that is installed.
#include "numeric_controls/joystick.h"

#include "numeric_controls/control_message.h"

#include <cstdlib>
#include <tuple>

namespace kinomat {
namespace {

// The function-local static is created on first use, and the returned reference lets both
// functions below read and replace the same pointer.
std::shared_ptr<CJoystickDevice>& InstalledDevice()
{
  static std::shared_ptr<CJoystickDevice> device;
  return device;
}

}  // namespace

// The system device is made on the first request, or on the next one after a null device was
// installed. If making it yields null, the next call tries again.
std::shared_ptr<CJoystickDevice> CurrentJoystickDevice()
{
  auto& device = InstalledDevice();
  if (!device) device = MakeSystemJoystickDevice();
  return device;
}

// The caller receives the previous device, possibly null, and can put it back later. Init fetches
// the installed device, so a control already initialised needs another Init to pick up the change.
std::shared_ptr<CJoystickDevice> SetJoystickDevice(std::shared_ptr<CJoystickDevice> device)
{
  auto previous = std::move(InstalledDevice());
  InstalledDevice() = std::move(device);
  return previous;
}

}  // namespace kinomat

namespace {

/// Joystick ids and their bits in the joystick set.
constexpr int kJoystickCount = 2;
constexpr unsigned char JoystickBit(int id) { return static_cast<unsigned char>(1u << id); }
/// Positions per deflection step, and the steps around the centre that count as no deflection.
constexpr unsigned kPositionsPerStep = 4096;
// Steps 5 to 9 are positions 20480 to 40959.
constexpr int kDeadZoneLow = 5, kDeadZoneHigh = 9;
/// Axes of a joystick in slot order; the Y axis scrolls the other way.
constexpr int kAxesPerJoystick = 3;
constexpr int kAxisY = 1;

}  // namespace

CJoystickCtrl::CJoystickCtrl() { m_axisControl.fill(-1); }

// The distance is counted from the edge of the dead zone, so deflections begin at 1 and not with a
// jump. Position 19000 is step 4 and gives -1; 41000 is step 10 and gives 1. A 16-bit position
// ranges from -5 at 0 to 6 at 65535.
int CJoystickCtrl::DeflectionOf(unsigned position)
{
  const int p = static_cast<int>(position / kPositionsPerStep);
  if (p < kDeadZoneLow) return p - kDeadZoneLow;
  if (p > kDeadZoneHigh) return p - kDeadZoneHigh;
  return 0;
}

// The control list is emptied, so controls have to be registered after this call. A joystick
// counts as present only if its position can be read now; UpdateStatus and Move skip the others.
// The result is 0 for none and 3 when both answer.
unsigned char CJoystickCtrl::Init(QWidget*)
{
  m_controls.clear();
  m_joysticks = 0;
  m_device = kinomat::CurrentJoystickDevice();
  if (!m_device || m_device->DeviceCount() <= 0) return 0;
  for (int id = 0; id < kJoystickCount; ++id) {
    kinomat::JoystickPosition position;
    if (!m_device->ReadPosition(id, position)) continue;
    m_joysticks |= JoystickBit(id);
    unsigned caps = 0;
    m_caps[static_cast<std::size_t>(id)] = m_device->ReadCaps(id, caps) ? caps : 0;
  }
  return m_joysticks;
}

bool CJoystickCtrl::GotZAxis(int id) const
{
  unsigned caps = 0;
  // The range test stands before ReadCaps so that the device is not asked about an id outside the
  // joystick set.
  return m_device && id >= 0 && id < kJoystickCount && m_device->ReadCaps(id, caps) &&
         (caps & kinomat::CJoystickDevice::kHasZ) != 0;
}

// A message number of 0 switches that message off, as Move sends nothing for it.
void CJoystickCtrl::SetScrollMsgs(int begin, int end, int negative, int positive, int endScroll)
{
  m_begin = begin;
  m_end = end;
  m_negative = negative;
  m_positive = positive;
  m_endScroll = endScroll;
}

// A slot is the joystick's id times 3 plus the axis, so slot 4 is the Y axis of joystick 1. The
// control index is stored unchecked, and Move tests it against the list at each use.
void CJoystickCtrl::SetData(int slot, int controlIndex)
{
  if (slot >= 0 && slot < kSlots) m_axisControl[static_cast<std::size_t>(slot)] = controlIndex;
}

int CJoystickCtrl::GetData(int slot) const
{
  return slot >= 0 && slot < kSlots ? m_axisControl[static_cast<std::size_t>(slot)] : -1;
}

int CJoystickCtrl::GetDeflection(int slot) const
{
  return slot >= 0 && slot < kSlots ? m_deflection[static_cast<std::size_t>(slot)] : 0;
}

void CJoystickCtrl::UpdateStatus()
{
  for (int id = 0; m_device && id < kJoystickCount; ++id) {
    kinomat::JoystickPosition position;
    // A joystick that does not answer keeps its previous deflections.
    if ((m_joysticks & JoystickBit(id)) == 0 || !m_device->ReadPosition(id, position)) continue;
    const std::size_t first = static_cast<std::size_t>(id * kAxesPerJoystick);
    m_deflection[first] = DeflectionOf(position.x);
    m_deflection[first + 1] = DeflectionOf(position.y);
    m_deflection[first + 2] = DeflectionOf(position.z);
  }
  // Move runs even if no position was read, so a deflection that is held keeps scrolling at every
  // poll.
  Move();
}

// Messages are first collected and then sent, so the controls and scrolling flags are not being
// walked while receivers run.
void CJoystickCtrl::Move()
{
  std::vector<std::tuple<QPointer<QWidget>, int, int>> queue;
  for (int id = 0; id < kJoystickCount; ++id) {
    if ((m_joysticks & JoystickBit(id)) == 0) continue;
    for (int axis = 0; axis < kAxesPerJoystick; ++axis) {
      const std::size_t slot = static_cast<std::size_t>(id * kAxesPerJoystick + axis);
      const int c = m_axisControl[slot];
      if (c < 0 || c >= kSlots || c >= static_cast<int>(m_controls.size())) continue;
      const int deflection = m_deflection[slot];
      bool& scrolling = m_scrolling[static_cast<std::size_t>(c)];
      int message = 0;
      if (deflection != 0) {
        // The comparison flips the sign for Y only: -3 on X sends the negative message, -3 on Y
        // the positive one.
        const bool negative = (deflection < 0) != (axis == kAxisY);
        message = negative ? m_negative : m_positive;
        scrolling = true;
      } else if (scrolling) {
        // The flag makes the end message go out once on the return to the centre, with 0 steps;
        // later polls at rest send nothing.
        message = m_endScroll;
        scrolling = false;
      } else {
        continue;
      }
      QWidget* control = m_controls[static_cast<std::size_t>(c)];
      if (message != 0 && control != nullptr) queue.emplace_back(control, message, std::abs(deflection));
    }
  }
  // With nothing to send, the parent gets no begin and end pair either.
  if (queue.empty()) return;
  // A receiver may go while the messages are sent: each is checked before its message.
  QPointer<QWidget> parent = std::get<0>(queue.back())->parentWidget();
  if (m_begin != 0) kinomat::SendControlMessage(parent, m_begin);
  for (const auto& [control, message, steps] : queue) {
    if (control) kinomat::SendControlMessage(control, message, steps);
  }
  if (m_end != 0) kinomat::SendControlMessage(parent, m_end);
}

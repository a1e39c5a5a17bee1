#include "platform/files/write_guard.h"

#include <mutex>
#include <utility>

namespace tvk {
namespace {

std::mutex& GuardLock()
{
  static std::mutex lock;
  return lock;
}

WriteGuard& Guard()
{
  static WriteGuard guard;
  return guard;
}

}  // namespace

void SetWriteGuard(WriteGuard guard)
{
  const std::lock_guard<std::mutex> held(GuardLock());
  Guard() = std::move(guard);
}

std::wstring WriteRefusal(const std::filesystem::path& chosen)
{
  WriteGuard guard;
  {
    const std::lock_guard<std::mutex> held(GuardLock());
    guard = Guard();
  }
  if (!guard) return {};
  try {
    return guard(chosen);
  } catch (...) {
    return {};  // a guard that fails leaves the write to say what it meets
  }
}

}  // namespace tvk

// The calculation library's sheet class: it keeps the module handle its host gives it. The
// library exports its setter for hosts that hand the handle over; the window itself takes its
// solver module through DoCalculation and never reads this one.
#pragma once

class __attribute__((visibility("default"))) CCalculSheet {
 public:
  /// Keeps the given module handle.
  void SetCalculInstance(void* module);
  void* GetCalculInstance() const { return m_calculInstance; }

 private:
  void* m_calculInstance = nullptr;
};

// The French numeric rules (decimal comma) for the C library while a test's scope lives, as a
// user's LANG=fr_FR.UTF-8 gives them to a program: what is written or read meanwhile must keep
// its point all the same.
#pragma once

#include <clocale>
#include <string>

namespace tvk_test {

class FrenchNumbers {
 public:
  FrenchNumbers() : m_saved(std::setlocale(LC_NUMERIC, nullptr)) {
    m_active = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
  }
  ~FrenchNumbers() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
  FrenchNumbers(const FrenchNumbers&) = delete;
  FrenchNumbers& operator=(const FrenchNumbers&) = delete;
  /// Whether the machine has the locale (package locales-all); tests skip without it.
  bool Active() const { return m_active; }

 private:
  std::string m_saved;
  bool m_active = false;
};

}  // namespace tvk_test

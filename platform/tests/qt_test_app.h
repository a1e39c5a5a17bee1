// One QApplication for every widget test of the executable (offscreen platform by default),
// created before the first test and kept until the end, drawing with the pinned fonts.
#pragma once

#include "platform/tests/picture_font.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace tvk_test {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "qt_widget_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    PinPictureFont();
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

// Registered once per executable, from the file that defines it.
inline ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

/// Lets the event loop run until `done` holds, at most `ms` milliseconds; whether it held.
template <class Condition>
bool WaitUntil(Condition done, int ms = 5000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

}  // namespace tvk_test

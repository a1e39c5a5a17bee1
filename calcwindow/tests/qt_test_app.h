// One QApplication for every widget test of the executable (offscreen platform by default),
// created before the first test and kept until the end.
#pragma once

#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace kinomat_test {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "kinomat_gui_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

// Registered once per executable, from the file that defines it.
inline ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace kinomat_test

// The one application of the tab tests' executable, made by whichever of its test files asks
// first and kept to the end of the process (Qt's own objects outlive the tests).
#pragma once

#include <QApplication>

inline QApplication& TabTestApplication()
{
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "torvik_tab_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
